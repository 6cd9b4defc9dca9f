#pragma once
// The client of a unit's dynamic crawl service. It builds the commands, sends
// each as one block over a connection it opens on demand and keeps open, and
// reports the unit's replies as events. Nothing waits: results arrive later.
//
// - A command issued while not connected waits for the connection, and later
//   ones wait behind it. While a command's reply is awaited, later commands
//   wait in order and go out one at a time, each after the reply (or the
//   error) of the one before.
// - A reply ends by its content (CrawlReplyCollector): a status reply once its
//   status line has ended and the line has been quiet for ReplyGapMs; a list
//   at an entry boundary once the line has been quiet for ListGapMs, as the
//   protocol gives no count of entries. Entries that come after a list was
//   handed on continue it, until a line that does not begin with a blank: the
//   whole list so far is handed on again. The next command waits until the
//   list has been quiet for ListSettleMs; entries that still come after it
//   went out continue the list, and its reply begins after them.
// - A list command answered by the first line alone, or by "404", is an empty
//   list.
// - A reply past its cap (CrawlReplyCollector) ends in CommandError before
//   any of it is decoded.
// - A reply stopped inside a line or an entry waits up to ReplyStallMs for the
//   rest, and otherwise ends in CommandError; so do a close before the reply
//   is whole, an unreadable reply and data nobody asked for. A failed reply
//   raises no other event.
// - A list cut by a reset or a socket error ends in CommandError
//   ErrListIncomplete, saying how many entries came; a clean close after an
//   entry is the list's end.
// - Each limit and gap, when it runs out, first takes what the connection already
//   holds (net::ReplyTimer): an answer that has arrived is never a silence.
// - A list's entries are parsed while the line is quiet (ParseQuietMs after the
//   last piece, then a slice of at most ParseSliceMs and ParseSliceEntries a
//   turn), so that reading keeps up with the unit and the parse fills the
//   quiet gap that ends the list; while more than ParseBacklogEntries wait, a
//   piece that comes is followed by slices until no more than that wait, so
//   that a long list never leaves more than that to its hand-on, which parses
//   what is left.
#include "manager/crawls/CrawlReplyCollector.h"
#include "manager/crawls/DynamicCrawlWire.h"
#include "manager/crawls/clsDynamicCrawls.h"
#include "platform/net/ReplyTimer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace net {
class TcpClient;
}

namespace crawls {

class clsTCPCrawl : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 9700;
    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int ReplyTimeoutMs = 4000;
    static constexpr int ReplyDurationMs = 60000;
    static constexpr int ReplyGapMs = 150;
    static constexpr int ListGapMs = 20;
    static constexpr int ListSettleMs = 800;
    static constexpr int ReplyStallMs = 3000;
    static constexpr int ParseQuietMs = 1;
    static constexpr int ParseSliceMs = 4;
    static constexpr int ParseSliceEntries = 4096;
    static constexpr int ParseBacklogEntries = 16384;
    static constexpr qsizetype ReplyCapBytes = CrawlReplyCollector::ListCapBytes;
    static constexpr qsizetype StatusCapBytes = CrawlReplyCollector::StatusCapBytes;

    // Error numbers of CommandError besides the socket's own.
    static constexpr qint32 ErrNoReply = 10060;        // the unit did not answer in time
    static constexpr qint32 ErrReplyTooLarge = 10040;  // the reply passed ReplyCapBytes
    static constexpr qint32 ErrBadReply = 10041;       // cut short, unreadable or not asked for
    static constexpr qint32 ErrListIncomplete = 10042; // a reset or an error ended a list

    explicit clsTCPCrawl(QObject* parent = nullptr);
    ~clsTCPCrawl() override; // closes an open connection

    // Stored values; no operation reads them.
    const QString& MessageGroup() const { return messageGroup_; }
    void setMessageGroup(const QString& value) { messageGroup_ = value; }
    int16_t MessageID() const { return messageId_; }
    void setMessageID(int16_t value) { messageId_ = value; }
    const QString& Message() const { return message_; }
    void setMessage(const QString& value) { message_ = value; }

    // The unit's address; the next connection uses it, an open one stays.
    const QString& IPAddress() const { return ipAddress_; }
    void setIPAddress(const QString& value) { ipAddress_ = value; }
    quint16 Port() const { return port_; }
    void setPort(quint16 value) { port_ = value; }
    // Shorter limits for tests; 0 keeps a limit's default.
    void setTimeLimits(int connectMs, int replyMs, int replyDurationMs = 0, int replyStallMs = 0);
    // Shorter list gaps for tests; 0 keeps a gap's default.
    void setListGaps(int gapMs, int settleMs = 0);

    void AddMessage(int16_t id, const QString& group, const QString& text);
    void ChangeMessage(int16_t id, const QString& group, const QString& text);
    void RemoveMessage(int16_t id);
    void List();

    // Starts connecting unless a connection is up or under way.
    void Connect();
    void Disconnect();

    // 0 closed, 2 connected, any other number not connected.
    qint32 State() const;

    // The command whose reply came last, or is awaited (None before the first).
    enum class Command { None, Add, Change, Remove, List };
    Command LastCommand() const { return lastCommand_; }

    // The commands that wait to go out, in order (not the one whose reply is awaited).
    std::vector<std::pair<Command, QByteArray>> waitingCommands() const;
    // Entries that have come and wait to be parsed, of the open list and the reply.
    int unparsedEntries() const { return collector_.unparsedEntries(); }

signals:
    void CommandError(qint32 number, const QString& description);
    void CommandSuccessful(const QString& reply);
    void CommandFailed(const QString& reply);
    void ListRetreived(crawls::clsDynamicCrawlsPtr crawls);

private:
    void send(Command kind, const QByteArray& command);
    // Sends at once when connected, else waits as the pending command and connects.
    void dispatch(Command kind, const QByteArray& command);
    void sendNext();
    void transmit(Command kind, const QByteArray& command);
    void onConnected();
    void onDataArrival();
    void onSocketError(qint32 number, const QString& description);
    void onClosed();
    void onReplyGap();
    void onReplyTimeout();
    void onSettled();
    void onListGap();
    // A slice of the parse of the entries that have come; true when some are left.
    bool parseSlice();
    // A slice, and another turn when some are left.
    void parseWhileQuiet();
    // Hands on the open list when it has grown since it was handed on last.
    void handOnList();
    // Ends the state of a list that could still go on.
    void closeList();
    // A reset, an error or a close: true when it cut a list, which is then reported.
    bool listCut(const QString& how);
    // The reply so far, whole: handed on; otherwise an error.
    void endReply(const QString& cutBy);
    void fail(qint32 number, const QString& description);

    net::TcpClient* tcp_;
    net::ReplyTimer gapTimer_{this, QStringLiteral("gapTimer")};
    net::ReplyTimer replyTimer_{this, QStringLiteral("replyTimer")};
    net::ReplyTimer settleTimer_{this, QStringLiteral("settleTimer")};
    net::ReplyTimer listTimer_{this, QStringLiteral("listTimer")}; // the open list's quiet gap
    QTimer parseTimer_;
    QString messageGroup_;
    int16_t messageId_ = 0;
    QString message_;
    QString ipAddress_;
    quint16 port_ = DefaultPort;
    int replyTimeoutMs_ = ReplyTimeoutMs;
    int replyDurationMs_ = ReplyDurationMs;
    int replyStallMs_ = ReplyStallMs;
    int listGapMs_ = ListGapMs;
    int listSettleMs_ = ListSettleMs;
    QByteArray pending_; // the command that waits for the connection
    Command pendingKind_ = Command::None;
    bool hasPending_ = false;
    Command lastCommand_ = Command::None;
    std::deque<std::pair<Command, QByteArray>> queue_; // waiting for the reply in flight
    CrawlReplyCollector collector_;
    bool listGrown_ = false; // the open list has entries not handed on yet
    bool settling_ = false;  // the open list has not been quiet for ListSettleMs yet
};

} // namespace crawls

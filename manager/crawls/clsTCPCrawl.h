#pragma once
// The client of a unit's dynamic crawl service. It builds the commands, sends
// each as one block over a connection it opens on demand and keeps open, and
// reports the unit's replies as events. Nothing waits: results arrive later.
//
// - A command issued while not connected waits as the pending command (a later
//   one replaces it) and goes out when the connection comes up.
// - A reply is everything that arrives until the line has been quiet for
//   ReplyGapMs, at most ReplyCapBytes; it is parsed whole.
// - Time limits: a connection attempt ends after ConnectTimeoutMs, a command
//   whose reply has not begun after ReplyTimeoutMs, a reply that has not ended
//   after ReplyDurationMs. Each ends with the link closed and CommandError.
// - AddMessage and ChangeMessage refuse, with vb::VbError 5 and nothing sent,
//   a group or a text that would not arrive as one field (crawlFieldProblem).
#include "manager/crawls/clsDynamicCrawls.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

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
    static constexpr int ReplyDurationMs = 30000;
    static constexpr int ReplyGapMs = 150;
    static constexpr qsizetype ReplyCapBytes = 1 << 20;

    // Error numbers of CommandError besides the socket's own.
    static constexpr qint32 ErrNoReply = 10060;       // the unit did not answer in time
    static constexpr qint32 ErrReplyTooLarge = 10040; // the reply passed ReplyCapBytes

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
    void setTimeLimits(int connectMs, int replyMs, int replyDurationMs = 0);

    void AddMessage(int16_t id, const QString& group, const QString& text);
    void ChangeMessage(int16_t id, const QString& group, const QString& text);
    void RemoveMessage(int16_t id);
    void List();

    // Starts connecting unless a connection is up or under way.
    void Connect();
    void Disconnect();

    // 0 closed, 2 connected, any other number not connected.
    qint32 State() const;

    // The last command that went out on the link (None before the first).
    enum class Command { None, Add, Change, Remove, List };
    Command LastCommand() const { return lastCommand_; }

signals:
    void CommandError(qint32 number, const QString& description);
    void CommandSuccessful(const QString& reply);
    void CommandFailed(const QString& reply);
    void ListRetreived(crawls::clsDynamicCrawlsPtr crawls);

private:
    void send(Command kind, const QByteArray& command);
    void transmit(Command kind, const QByteArray& command);
    void onConnected();
    void onDataArrival();
    void onSocketError(qint32 number, const QString& description);
    void onClosed();
    void onReplyGap();
    void onReplyTimeout();
    void endReply();
    void fail(qint32 number, const QString& description);

    net::TcpClient* tcp_;
    QTimer gapTimer_;
    QTimer replyTimer_;
    QString messageGroup_;
    int16_t messageId_ = 0;
    QString message_;
    QString ipAddress_;
    quint16 port_ = DefaultPort;
    int replyTimeoutMs_ = ReplyTimeoutMs;
    int replyDurationMs_ = ReplyDurationMs;
    QByteArray pending_;
    Command pendingKind_ = Command::None;
    bool hasPending_ = false;
    Command lastCommand_ = Command::None;
    QByteArray reply_;
    bool awaiting_ = false; // a command went out and its reply has not ended
};

} // namespace crawls

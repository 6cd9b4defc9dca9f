#pragma once
// The "Remote" link: the logo file and its name go in one block over TCP to
// port 50013 of the unit, and the unit's text replies ("PMax", "PVal",
// "Logo") drive the progress window and the status bar. The block is read from
// the file and handed to the connection SendBlockBytes at a time, as the unit
// takes it in, so a send takes the same memory whatever the file's size.
//
// Every wait is a state with a time limit: the connection (ConnectTimeoutMs),
// then the unit's replies until its "Logo" reply. ReplyTimeoutMs is the
// longest time without progress: each batch of bytes the unit takes in and
// each progress reply ("PMax", "PVal") restarts it, so a slow unit that keeps
// reading is never given up, while one that only sends other text is; a
// progress value counts only when it grows ("PVal:1" again is no progress),
// and "PMax" only the first time. When the limit
// runs out, what the connection already holds is taken first (net::ReplyTimer). A send
// that runs out of time, is cancelled (Cancel, the progress window's Cancel), or whose
// connection breaks before the "Logo" reply, closes the connection and the
// progress window and says so once. Each send starts from a fresh connection
// and a clean state: nothing of an earlier send (its block, its replies, its
// events) reaches it. A send asked for while one runs (Sending) is refused and
// never cuts it. "Send Complete!" follows the unit's own word that it has the
// whole block: once the block has all left and the unit's "PVal" has reached
// its "PMax"; what the sockets did with the bytes says nothing of it. The wait
// for the unit's last word starts again from there.
//
// The unit check of the network panel, with this link chosen, asks the unit as
// this link talks to it: a connection to its port, taken within UnitCheckMs
// (StudioState::HardwareCheckResult 0), or none (2).
//
// The send is a LogoSend made at the press: its file, its name and the unit's
// address are fixed there; the block is read from that open file, and a read
// that comes short of the checked length ends the send before the name field
// (the block's end) leaves.
#include "platform/net/ReplyTimer.h"
#include "platform/net/TcpClient.h"
#include "studio/link/LinkView.h"
#include "studio/link/LogoSend.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/model/StudioState.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace unitlink {

class TcpRemoteSend : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 RemotePort = 50013;
    // The name field at the end of the block.
    static constexpr int NameFieldBytes = 16;
    // One data event reads at most this much; the rest comes with the next.
    // No reply shown is longer: a longer one is cut here, and one still
    // growing beyond it is shown cut and dropped.
    static constexpr qint64 MaxReplyBytes = 4096;
    static constexpr int ConnectTimeoutMs = 20000;
    // Longest time without progress (nothing read by the unit, no progress
    // reply) while a send waits for its "Logo" reply.
    static constexpr int ReplyTimeoutMs = 30000;
    // The range of the progress values a unit names ("PMax", "PVal"): 0 to the
    // largest 32-bit file size; a value outside it is clamped to it.
    static constexpr float MaxProgressValue = 4294967296.f;
    // What the system may hold of the block beyond what the unit has taken.
    static constexpr int SendBufferBytes = 65536;
    // The file is read and queued this much at a time; the next part is read
    // once less than this waits to be sent.
    static constexpr qint64 SendBlockBytes = 1024 * 1024;

    // The unit check's time: as long as the FTP greeting's.
    static constexpr int UnitCheckMs = 1500;

    TcpRemoteSend(StudioState& state, LinkView& view, RemoteLinkView& remote, QObject* parent = nullptr);

    net::TcpClient& tcpClient() { return tcpClient_; }
    // The unit's port; tests point it at a listener of their own.
    void setRemotePort(quint16 port) { port_ = port; }
    void setReplyTimeoutMs(int ms) { replyTimer_.setInterval(ms); }

    // The block: the file's bytes, then 16 bytes holding the name's ANSI codes
    // right-aligned after zeros. Nothing for a name longer than the field.
    static std::optional<QByteArray> BuildTransferBlock(const QByteArray& file, const QString& name);
    // The block's last 16 bytes; nothing for a name longer than the field.
    static std::optional<QByteArray> NameField(const QString& name);

    // Sends the file of the file dialog under the name a unit stores it by
    // (unitfiles::storedName): a LogoSend of it, to the address boxes' unit.
    void SendFileTcp();
    // Sends send (its file, name and unit address) as the send command makes it.
    void SendFileTcp(std::shared_ptr<LogoSend> send);
    // Ends a running send at once: the connection closes and the send is not transferred.
    void Cancel();
    // The unit check: connects to the unit's port at address and closes again
    // at once, sending nothing; done runs from the event loop with
    // HardwareCheckResult set. A running send's open connection is the unit's
    // answer. False while a check runs.
    bool StartUnitCheck(const QString& address, std::function<void()> done);
    bool UnitCheckRunning() const { return probe_ != nullptr; }

    // Events of tcpClient.
    void tcpClient_DataArrival(qint32 bytesTotal);
    void tcpClient_SendComplete();
    void tcpClient_Error(qint32 number, const QString& description);
    // What one reply does: each marker is looked for on its own, at its first
    // occurrence ("PMax", "PVal", "Logo"; and "Remo" at the start),
    // case-sensitive. True when it holds "Logo", the unit's last word.
    bool ShowReply(const QString& text);
    // Replies carry no terminator: the text read is joined across data events,
    // and a reply ends where the next "PMax", "PVal" or "Logo" starts. The last
    // one may still grow, so it is shown again as more of it arrives.
    void TakeReplyText(const QByteArray& bytes);
    // The number a progress reply names after its marker at index marker,
    // within 0 to MaxProgressValue.
    static float ProgressNumber(const QString& text, qsizetype marker);
    // The same number unrounded, as the unit's count is held to its maximum.
    static double ProgressCount(const QString& text, qsizetype marker);
    // The text of the reply still growing.
    qsizetype HeldReplyBytes() const { return replyText_.size(); }

    // A block waits for the connection.
    bool Connecting() const { return connecting_; }
    // The block went out and the unit's "Logo" reply has not come yet.
    bool AwaitingUnit() const { return awaiting_; }
    // A send runs: from its connection to the unit's last reply or its failure.
    bool Sending() const { return connecting_ || awaiting_; }

private:
    void onConnected();
    void onBytesSent();
    void onConnectFailed(qint32 number, const QString& description);
    void onClosed();
    // "TCP State Error" with the state, then the reason the socket gave, when known.
    void stateMessage(const QString& reason = QString());
    void failSend(const QString& reason);
    // Queues the block's next parts until SendBlockBytes wait to be sent.
    void sendNextParts();
    void dropBlock();
    void endUnitCheck(qint32 result);
    // "Send Complete!" once the block has all left and the unit has counted it all.
    void checkUnitHasAll();

    StudioState& s_;
    LinkView& view_;
    RemoteLinkView& remote_;
    net::TcpClient tcpClient_;
    quint16 port_ = RemotePort;
    // The block being sent: the file from its next unsent byte, then the name field.
    std::shared_ptr<LogoSend> send_;
    qint64 fileBytesLeft_ = 0;
    QByteArray nameField_;
    QString sendingName_; // the logo's name as the running send's messages give it
    bool connecting_ = false;
    QByteArray replyText_; // the reply still growing
    net::ReplyTimer replyTimer_{this, QStringLiteral("replyTimer")};
    bool awaiting_ = false;
    float progressValue_ = 0; // the largest progress value the unit named
    bool progressMaxSeen_ = false;
    bool progressed_ = false; // set by ShowReply when a reply showed progress
    bool completeShown_ = false;
    double unitMax_ = 0;          // the unit's last "PMax"
    double unitCount_ = 0;        // the largest "PVal" the unit named
    QTcpSocket* probe_ = nullptr; // the unit check's connection
    QTimer probeTimer_;
    quint64 probeRun_ = 0; // counts the checks: a late error of an earlier one is dropped
    std::function<void()> probeDone_;
};

} // namespace unitlink

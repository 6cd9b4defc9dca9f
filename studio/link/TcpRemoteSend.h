#pragma once
// The "Remote" link: the logo file and its name go in one block over TCP to
// port 50013 of the unit, and the unit's text replies ("PMax", "PVal",
// "Logo") drive the progress window and the status bar.
//
// The connect wait is a state: SendFileTcp starts connecting and returns; the
// block goes out when the connection is up, and a connection that fails (or
// does not come up within the time limit) gives the state message.
#include "platform/net/TcpClient.h"
#include "studio/link/LinkView.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/model/StudioState.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace unitlink {

class TcpRemoteSend : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 RemotePort = 50013;
    // The name field at the end of the block.
    static constexpr int NameFieldBytes = 16;
    // One data event reads at most this much; the rest comes with the next.
    static constexpr qint64 MaxReplyBytes = 4096;
    static constexpr int ConnectTimeoutMs = 20000;

    TcpRemoteSend(StudioState& state, LinkView& view, RemoteLinkView& remote, QObject* parent = nullptr);

    net::TcpClient& tcpClient() { return tcpClient_; }
    // The unit's port; tests point it at a listener of their own.
    void setRemotePort(quint16 port) { port_ = port; }

    // The block: the file's bytes, then 16 bytes holding the name's ANSI codes
    // right-aligned after zeros. Nothing for a name longer than the field.
    static std::optional<QByteArray> BuildTransferBlock(const QByteArray& file, const QString& name);

    // Sends the file of the file dialog under the name CurrentFilePath.
    void SendFileTcp();

    // Events of tcpClient.
    void tcpClient_DataArrival(qint32 bytesTotal);
    void tcpClient_SendComplete();
    void tcpClient_Error(qint32 number, const QString& description);
    // What one data event does with the text it read: each marker is looked
    // for on its own, at its first occurrence ("PMax", "PVal", "Logo"; and
    // "Remo" at the start), case-sensitive. Replies split across events are
    // not joined.
    void ShowReply(const QString& text);

    // A block waits for the connection.
    bool Connecting() const { return !pendingBlock_.isEmpty(); }

private:
    void onConnected();
    void onConnectFailed();
    void stateMessage();

    StudioState& s_;
    LinkView& view_;
    RemoteLinkView& remote_;
    net::TcpClient tcpClient_;
    quint16 port_ = RemotePort;
    QByteArray pendingBlock_;
};

} // namespace unitlink

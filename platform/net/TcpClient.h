#pragma once
// The TCP client socket control: a remote host and port, connect and close, a
// state number, sending a block and reading what arrived, with the control's
// events (connected, data arrival, send complete, error, closed by the peer).
//
// Nothing blocks: Connect returns at once and the outcome arrives as
// Connected or Error. Received bytes wait in a buffer of at most
// ReadBufferBytes; while it is full the socket stops reading, so a peer that
// floods the connection cannot make it grow.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <utility>
#include <vector>

namespace net {

// States as the control numbers them.
enum TcpState : qint16 {
    sckClosed = 0,
    sckOpen = 1,
    sckListening = 2,
    sckConnectionPending = 3,
    sckResolvingHost = 4,
    sckHostResolved = 5,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8, // the peer closed; Close() ends it
    sckError = 9,
};

// Error numbers of the Error event and of the errors the calls raise.
enum TcpErrorNumber : qint32 {
    sckInvalidOperation = 40020, // raised by Connect outside the closed state
    sckBadState = 40006,         // raised by SendData when not connected
    sckNetworkUnreachable = 10051,
    sckConnectAborted = 10053,
    sckConnectionReset = 10054,
    sckTimedout = 10060,
    sckConnectionRefused = 10061,
    sckHostNotFound = 11001,
};

class TcpClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 ReadBufferBytes = 65536;

    explicit TcpClient(QObject* parent = nullptr);
    ~TcpClient() override;

    qint16 State() const { return state_; }
    const QString& RemoteHost() const { return remoteHost_; }
    void SetRemoteHost(const QString& host) { remoteHost_ = host; }
    quint16 RemotePort() const { return remotePort_; }
    void SetRemotePort(quint16 port) { remotePort_ = port; }
    // Time limit of a connection attempt; running over it is error 10060, unless the connection
    // has been made and only waits for the event loop, or the peer's refusal waits so (10061).
    // 0 leaves it to the operating system.
    void SetConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
    int ConnectTimeout() const { return connectTimeoutMs_; }
    // Bytes the operating system may hold for sending on the next connection
    // (0 leaves it to the system, which may take a whole block at once). A
    // small buffer keeps BytesSent in step with what the peer takes in.
    void SetSendBufferBytes(int bytes) { sendBufferBytes_ = bytes; }

    // Starts connecting to RemoteHost:RemotePort; vb::VbError 40020 unless closed.
    void Connect();
    // Ends the connection at once, in any state; the state becomes closed.
    void Close();
    // Queues the bytes for sending; vb::VbError 40006 unless connected.
    void SendData(const QByteArray& bytes);
    // Hands the queued bytes to the network now, as far as it takes them without a wait, rather
    // than at the event loop's next turn (which may come only after a window's first painting).
    // BytesSent, SendComplete and a failure's Error may then be raised from within the call.
    void Flush();
    // Bytes given to SendData that have not been handed to the network yet.
    qint64 BytesToSend() const;
    // Takes up to maxBytes of the received bytes (all with a negative count).
    QByteArray GetData(qint64 maxBytes = -1);
    qint64 BytesReceived() const;
    // The connected socket's descriptor; -1 without one.
    qintptr SocketDescriptor() const { return socket_ ? socket_->socketDescriptor() : -1; }
    // Raises now what the connection already holds, as its events would (net::takeSocketEvents):
    // bytes that have arrived (DataArrival, again while its handlers take some of them), room
    // for the bytes to send (BytesSent), the peer's close. A reply limit calls it before it
    // gives up (net::ReplyTimer).
    void TakeWaiting();
    // The peer ended the connection with a reset rather than a clean close
    // (Linux: the connection was gone, not half-closed, when it was seen to
    // end); false until it has ended.
    bool ClosedByReset() const { return closedByReset_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Connected();
    // Bytes are waiting; bytesTotal is how many.
    void DataArrival(qint32 bytesTotal);
    // Some of the bytes given to SendData have been handed to the network
    // (the peer is taking them); bytes is how many this time.
    void BytesSent(qint64 bytes);
    // Everything given to SendData has been handed to the network.
    void SendComplete();
    void Error(qint32 number, const QString& description);
    // The peer closed the connection (state sckClosing).
    void Closed();

private:
    void onConnected();
    void onReadyRead();
    void onBytesWritten(qint64 n);
    void onDisconnected();
    void onError();
    void onConnectTimeout();
    void dropSocket();
    // Releases a dropped socket: at once, or once the outermost socket handler has returned.
    void release(QTcpSocket* socket);
    void raiseDataArrival();
    // Notes a reset that has arrived, before the socket reads it as an end.
    void checkForReset();
    // The slot of a socket's signal: handler counted in socketEvents_.
    template <typename... Args>
    auto socketEvent(void (TcpClient::*handler)(Args...))
    {
        return [this, handler](Args... args) {
            QPointer<TcpClient> self(this);
            ++socketEvents_;
            const auto leave = qScopeGuard([&] {
                if (self && --socketEvents_ == 0)
                    for (const QPointer<QTcpSocket>& s : std::exchange(parked_, {}))
                        if (s)
                            s->deleteLater();
            });
            (this->*handler)(args...);
        };
    }

    QTcpSocket* socket_ = nullptr;
    // Socket handlers running. Their listeners may run a nested event loop (a
    // modal message box); a socket dropped meanwhile is released only once the
    // outermost handler has returned, so that no deferred delete frees it while
    // its own signal is still being emitted.
    int socketEvents_ = 0;
    std::vector<QPointer<QTcpSocket>> parked_;
    QTimer connectTimer_{this};
    QString remoteHost_;
    quint16 remotePort_ = 0;
    int connectTimeoutMs_ = 0;
    int sendBufferBytes_ = 0;
    qint16 state_ = sckClosed;
    bool arrivalPending_ = false;
    bool closedByReset_ = false;
};

} // namespace net

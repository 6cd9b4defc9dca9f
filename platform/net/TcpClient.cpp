#include "platform/net/TcpClient.h"

#include "platform/net/ReplyTimer.h"
#include "platform/vb/VbError.h"

#include <QEvent>
#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <cerrno>

#include <netinet/in.h>
#include <sys/socket.h>

#include <linux/tcp.h>

namespace net {

namespace {

const QString kSource = QStringLiteral("TcpClient");

qint32 errorNumber(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return sckConnectionRefused;
    case QAbstractSocket::HostNotFoundError: return sckHostNotFound;
    case QAbstractSocket::NetworkError: return sckNetworkUnreachable;
    case QAbstractSocket::SocketTimeoutError: return sckTimedout;
    case QAbstractSocket::RemoteHostClosedError: return sckConnectionReset;
    default: return sckConnectAborted;
    }
}

// The error waiting on a connection attempt the event loop has not served (SO_ERROR of the
// attempt's descriptor, which only its notifier names while it connects); 0 when none.
int waitingAttemptError(const QAbstractSocket& socket)
{
    if (socket.state() != QAbstractSocket::ConnectingState)
        return 0;
    for (const QSocketNotifier* n : socket.findChildren<QSocketNotifier*>()) {
        int error = 0;
        socklen_t length = sizeof error;
        if (n->socket() >= 0 && ::getsockopt(int(n->socket()), SOL_SOCKET, SO_ERROR, &error, &length) == 0
            && error != 0)
            return error;
    }
    return 0;
}

// The kernel's state of a closed TCP connection, as TCP_INFO gives it (TCP_CLOSE of
// <netinet/tcp.h>, whose definitions clash with <linux/tcp.h>, which the transfers need).
constexpr unsigned kTcpStateClosed = 7;

} // namespace

TcpClient::TcpClient(QObject* parent) : QObject(parent)
{
    connectTimer_.setObjectName(QStringLiteral("connectTimer"));
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, &TcpClient::onConnectTimeout);
}

TcpClient::~TcpClient()
{
    dropSocket();
}

void TcpClient::dropSocket()
{
    connectTimer_.stop();
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
        release(std::exchange(socket_, nullptr));
    }
}

void TcpClient::release(QTcpSocket* socket)
{
    if (socketEvents_ > 0)
        parked_.emplace_back(socket);
    else
        socket->deleteLater();
}

void TcpClient::Connect()
{
    if (state_ != sckClosed)
        throw vb::VbError(sckInvalidOperation, kSource, QStringLiteral("Invalid operation at current state"));
    closedByReset_ = false;
    socket_ = new QTcpSocket(this);
    socket_->setReadBufferSize(ReadBufferBytes);
    connect(socket_, &QTcpSocket::connected, this, socketEvent(&TcpClient::onConnected));
    connect(socket_, &QTcpSocket::readyRead, this, socketEvent(&TcpClient::onReadyRead));
    connect(socket_, &QTcpSocket::bytesWritten, this, socketEvent(&TcpClient::onBytesWritten));
    connect(socket_, &QTcpSocket::disconnected, this, socketEvent(&TcpClient::onDisconnected));
    connect(socket_, &QTcpSocket::errorOccurred, this, socketEvent(&TcpClient::onError));
    QHostAddress address;
    state_ = address.setAddress(remoteHost_) ? sckConnecting : sckResolvingHost;
    if (connectTimeoutMs_ > 0)
        connectTimer_.start(connectTimeoutMs_);
    socket_->connectToHost(remoteHost_, remotePort_);
    if (state_ == sckResolvingHost && socket_ && socket_->state() == QAbstractSocket::ConnectingState)
        state_ = sckConnecting;
}

void TcpClient::Close()
{
    dropSocket();
    arrivalPending_ = false;
    state_ = sckClosed;
}

void TcpClient::SendData(const QByteArray& bytes)
{
    if (state_ != sckConnected || !socket_)
        throw vb::VbError(
            sckBadState, kSource,
            QStringLiteral("Wrong protocol or connection state for the requested transaction or request"));
    socket_->write(bytes);
}

void TcpClient::Flush()
{
    if (state_ == sckConnected && socket_)
        socket_->flush();
}

qint64 TcpClient::BytesToSend() const
{
    return socket_ ? socket_->bytesToWrite() : 0;
}

QByteArray TcpClient::GetData(qint64 maxBytes)
{
    if (!socket_)
        return {};
    return maxBytes < 0 ? socket_->readAll() : socket_->read(maxBytes);
}

qint64 TcpClient::BytesReceived() const
{
    return socket_ ? socket_->bytesAvailable() : 0;
}

void TcpClient::TakeWaiting()
{
    if (!socket_)
        return;
    QPointer<TcpClient> self(this);
    takeSocketEvents(socket_);
    // What the handlers left of it is raised now too, for as long as they take some.
    while (self && socket_) {
        const qint64 before = socket_->bytesAvailable();
        if (before <= 0)
            return;
        emit DataArrival(qint32(qMin<qint64>(before, INT32_MAX)));
        if (!self || !socket_ || socket_->bytesAvailable() >= before)
            return;
    }
}

void TcpClient::onConnected()
{
    connectTimer_.stop();
    if (sendBufferBytes_ > 0 && socket_)
        socket_->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, sendBufferBytes_);
    state_ = sckConnected;
    // The socket reads a reset as an end of data; its read notifier is watched
    // so that the connection's state can be seen before that read.
    if (socket_)
        for (QSocketNotifier* n : socket_->findChildren<QSocketNotifier*>())
            if (n->type() == QSocketNotifier::Read)
                n->installEventFilter(this);
    emit Connected();
}

bool TcpClient::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::SockAct)
        checkForReset();
    return QObject::eventFilter(watched, event);
}

void TcpClient::checkForReset()
{
    if (!socket_ || state_ != sckConnected || closedByReset_)
        return;
    const qintptr fd = socket_->socketDescriptor();
    if (fd < 0)
        return;
    tcp_info info{};
    socklen_t size = sizeof info;
    // A clean close leaves the connection half-open (CLOSE_WAIT); a reset ends it.
    if (getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == kTcpStateClosed)
        closedByReset_ = true;
}

void TcpClient::raiseDataArrival()
{
    QPointer<TcpClient> self(this);
    while (socket_) {
        const qint64 before = socket_->bytesAvailable();
        if (before <= 0)
            return;
        emit DataArrival(qint32(qMin<qint64>(before, INT32_MAX)));
        if (!self || !socket_)
            return;
        // The handler read part of it: what is left is raised again, but from
        // the event loop, so other events are not starved.
        const qint64 after = socket_->bytesAvailable();
        if (after <= 0 || after >= before)
            return;
        if (!arrivalPending_) {
            arrivalPending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    arrivalPending_ = false;
                    raiseDataArrival();
                },
                Qt::QueuedConnection);
        }
        return;
    }
}

void TcpClient::onReadyRead()
{
    raiseDataArrival();
}

void TcpClient::onBytesWritten(qint64 n)
{
    QPointer<TcpClient> self(this);
    emit BytesSent(n);
    if (self && socket_ && socket_->bytesToWrite() == 0)
        emit SendComplete();
}

void TcpClient::onDisconnected()
{
    checkForReset();
    if (state_ == sckConnected) {
        state_ = sckClosing;
        emit Closed();
    }
}

void TcpClient::onError()
{
    if (!socket_)
        return;
    checkForReset();
    const auto e = socket_->error();
    if (e == QAbstractSocket::RemoteHostClosedError && state_ == sckConnected)
        return; // onDisconnected reports it
    connectTimer_.stop();
    state_ = sckError;
    emit Error(errorNumber(e), socket_->errorString());
}

void TcpClient::onConnectTimeout()
{
    // A busy machine may serve the limit before the connection's own event.
    takeSocketEvents(socket_);
    if (!socket_ || state_ == sckConnected || state_ == sckError)
        return; // connected, or its end told by its own event
    // The peer's refusal may wait unserved too: it answered in time.
    const bool refused = waitingAttemptError(*socket_) == ECONNREFUSED;
    QObject::disconnect(socket_, nullptr, this, nullptr);
    socket_->abort();
    release(std::exchange(socket_, nullptr));
    state_ = sckError;
    if (refused)
        emit Error(sckConnectionRefused, QStringLiteral("Connection refused"));
    else
        emit Error(sckTimedout, QStringLiteral("Connection timed out"));
}

} // namespace net

#include "platform/net/ReplyTimer.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>

#include <iterator>

#include <poll.h>

namespace net {

ReplyTimer::ReplyTimer(QObject* owner, const QString& name) : timer_(owner)
{
    timer_.setObjectName(name);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { expireAfterTaking(touches_, take_, expired_); });
}

void ReplyTimer::setInterval(int ms)
{
    // An interval set on a running timer restarts it.
    if (timer_.isActive())
        ++touches_;
    timer_.setInterval(ms);
}

void ReplyTimer::start()
{
    ++touches_;
    timer_.start();
}

void ReplyTimer::start(int ms)
{
    ++touches_;
    timer_.start(ms);
}

void ReplyTimer::stop()
{
    ++touches_;
    timer_.stop();
}

void expireAfterTaking(const quint64& touches, const std::function<void()>& take, const std::function<void()>& expired)
{
    const quint64 before = touches;
    if (take)
        take();
    if (touches == before && expired)
        expired();
}

namespace {

// The socket's notifier of that kind. While it connects the socket names no descriptor yet:
// the attempt's notifier is then the one.
QSocketNotifier* enabledNotifier(const QAbstractSocket& socket, QSocketNotifier::Type type)
{
    const qintptr descriptor = socket.socketDescriptor();
    const bool connecting = socket.state() == QAbstractSocket::ConnectingState;
    for (QSocketNotifier* n : socket.findChildren<QSocketNotifier*>())
        if (n->type() == type && n->isEnabled() && (n->socket() == descriptor || (descriptor < 0 && connecting)))
            return n;
    return nullptr;
}

bool due(const QSocketNotifier& notifier)
{
    const short wanted = notifier.type() == QSocketNotifier::Read ? POLLIN : POLLOUT;
    pollfd p{int(notifier.socket()), wanted, 0};
    return ::poll(&p, 1, 0) == 1 && !(p.revents & POLLNVAL);
}

} // namespace

bool takeSocketEvents(QAbstractSocket* socket)
{
    QPointer<QAbstractSocket> alive(socket);
    const bool connecting = socket && socket->state() == QAbstractSocket::ConnectingState;
    bool ran = false;
    // A connection attempt ends on the write side; what came with the connection is read after it.
    constexpr QSocketNotifier::Type order[] = {QSocketNotifier::Read, QSocketNotifier::Write, QSocketNotifier::Read};
    for (size_t i = 0; i < std::size(order); ++i) {
        if (!alive || (alive->socketDescriptor() < 0 && alive->state() != QAbstractSocket::ConnectingState))
            break;
        if (i == 2 && !(connecting && alive->state() == QAbstractSocket::ConnectedState))
            break;
        QSocketNotifier* notifier = enabledNotifier(*alive, order[i]);
        if (!notifier || !due(*notifier))
            continue;
        // The notifier's own event, as the event loop sends it.
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        ran = true;
    }
    return ran;
}

} // namespace net

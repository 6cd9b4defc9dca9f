#include "platform/net/ReplyTimer.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>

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

QSocketNotifier* enabledNotifier(const QAbstractSocket& socket, QSocketNotifier::Type type)
{
    for (QSocketNotifier* n : socket.findChildren<QSocketNotifier*>())
        if (n->type() == type && n->isEnabled() && n->socket() == socket.socketDescriptor())
            return n;
    return nullptr;
}

} // namespace

bool takeSocketEvents(QAbstractSocket* socket)
{
    QPointer<QAbstractSocket> alive(socket);
    bool ran = false;
    for (const auto type : {QSocketNotifier::Read, QSocketNotifier::Write}) {
        if (!alive || alive->socketDescriptor() < 0)
            break;
        QSocketNotifier* notifier = enabledNotifier(*alive, type);
        if (!notifier)
            continue;
        pollfd p{int(alive->socketDescriptor()), short(type == QSocketNotifier::Read ? POLLIN : POLLOUT), 0};
        if (::poll(&p, 1, 0) != 1)
            continue;
        // The notifier's own event, as the event loop sends it.
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        ran = true;
    }
    return ran;
}

} // namespace net

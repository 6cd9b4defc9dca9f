#include "studio/link/LinkTimer.h"
#include "studio/model/StudioLogging.h"

namespace unitlink {

QtLinkTimer::QtLinkTimer(int intervalMs) : interval_(intervalMs)
{
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { expired(); });
}

void QtLinkTimer::startAfter(int ms)
{
    touched();
    timer_.start(ms);
}

void QtLinkTimer::expired()
{
    // A first expiry moved by startAfter: the ones after it keep the interval.
    if (timer_.interval() != interval_)
        timer_.setInterval(interval_);
    if (!handler_)
        return;
    try {
        expire(handler_);
    } catch (...) {
        qCDebug(lcStudioLink) << "QtLinkTimer: tick handler failed";
        // a tick handler reports its own failures; none leaves the timer event
    }
}

bool ManualLinkTimer::fire()
{
    if (!active_)
        return false;
    expire(handler_);
    return true;
}

namespace {

template <typename T>
LinkTimers make()
{
    LinkTimers t;
    t.RetranTimer = std::make_unique<T>(LinkTimers::RetranInterval);
    t.AckPause = std::make_unique<T>(LinkTimers::AckPauseInterval);
    t.timeComCon = std::make_unique<T>(LinkTimers::ComConInterval);
    t.WaitTime = std::make_unique<T>(LinkTimers::WaitTimeInterval);
    t.USBTimer = std::make_unique<T>(LinkTimers::UsbInterval);
    t.ReadUSBTimer = std::make_unique<T>(LinkTimers::ReadUsbInterval);
    t.AckPause->start();
    return t;
}

} // namespace

LinkTimers LinkTimers::qt()
{
    return make<QtLinkTimer>();
}

LinkTimers LinkTimers::manual()
{
    return make<ManualLinkTimer>();
}

std::vector<LinkTimer*> LinkTimers::all() const
{
    return {RetranTimer.get(), AckPause.get(), timeComCon.get(), WaitTime.get(), USBTimer.get(), ReadUSBTimer.get()};
}

} // namespace unitlink

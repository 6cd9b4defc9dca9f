/*
 * Gives Qt timers and hand-driven ones the same expiry path, LinkTimer::expire, and builds the
 * window's set of either kind from one template, so both start in the same state.
 */
#include "studio/link/LinkTimer.h"
#include "studio/model/StudioLogging.h"

namespace unitlink {

QtLinkTimer::QtLinkTimer(int intervalMs) : interval_(intervalMs)
{
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { expired(); });
}

// Counts as a touch: called from the take step, it keeps that expiry's handler from running.
void QtLinkTimer::startAfter(int ms)
{
    touched();
    timer_.start(ms);
}

// QTimer repeats with the delay it was last started with, so after startAfter(20) a 100 ms timer
// gets its 100 back here. This precedes the handler, whose own startAfter would otherwise be
// overwritten. Without a handler the take step is skipped too.
void QtLinkTimer::expired()
{
    // A first expiry moved by startAfter: the ones after it keep the interval.
    if (timer_.interval() != interval_)
        timer_.setInterval(interval_);
    if (!hasHandler())
        return;
    try {
        expire();
    } catch (...) {
        qCDebug(lcStudioLink) << "QtLinkTimer: tick handler failed";
        // a tick handler reports its own failures; none leaves the timer event
    }
}

// The timer stays on afterwards, as a repeating one does, unless a handler stops it.
bool ManualLinkTimer::fire()
{
    if (!active_)
        return false;
    expire();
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

ManualLinkTimer& LinkTimers::holdByHand(std::unique_ptr<LinkTimer>& slot)
{
    // Handlers and running state are copied before slot is reassigned, which destroys the old
    // timer. The returned reference lasts until slot is replaced again.
    auto held = std::make_unique<ManualLinkTimer>(slot->interval());
    held->takeHandlersOf(*slot);
    if (slot->isActive())
        held->start();
    ManualLinkTimer& ref = *held;
    slot = std::move(held);
    return ref;
}

std::vector<LinkTimer*> LinkTimers::all() const
{
    return {RetranTimer.get(), AckPause.get(), timeComCon.get(), WaitTime.get(), USBTimer.get(), ReadUSBTimer.get()};
}

} // namespace unitlink

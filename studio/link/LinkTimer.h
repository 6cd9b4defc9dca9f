#pragma once
// Timers of the link as the main window keeps them. Each is a LinkTimer so that
// tests can drive time by hand (ManualLinkTimer) instead of waiting for it.
//
// A timer that waits for the unit has a take step (setTake) and keeps the promise of
// net::ReplyTimer: at each expiry what the line already holds is taken first, and the tick
// handler runs only if that neither restarted nor stopped the timer.
#include "platform/net/ReplyTimer.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace unitlink {

class LinkTimer {
public:
    using Handler = std::function<void()>;
    virtual ~LinkTimer() = default;
    virtual void start() = 0; // (re)starts with the interval
    // (Re)starts with a first expiry after ms; later expiries keep the interval.
    virtual void startAfter(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    // The tick handler; it runs on every expiry while the timer is on.
    virtual void setHandler(Handler handler) { handler_ = std::move(handler); }
    // What an expiry takes before its handler (the unit's answers waiting on the line).
    void setTake(Handler take) { take_ = std::move(take); }
    // The handler and take step of other, for a timer that stands in its place.
    void takeHandlersOf(const LinkTimer& other)
    {
        handler_ = other.handler_;
        take_ = other.take_;
    }

protected:
    // Every start and stop.
    void touched() { ++touches_; }
    // One expiry: the take step, then the handler unless that started or stopped the timer.
    void expire() const { net::expireAfterTaking(touches_, take_, handler_); }
    bool hasHandler() const { return bool(handler_); }

private:
    Handler handler_;
    Handler take_;
    quint64 touches_ = 0;
};

// A repeating Qt timer, as the window's timer controls are.
class QtLinkTimer : public LinkTimer {
public:
    explicit QtLinkTimer(int intervalMs);
    void start() override
    {
        touched();
        timer_.start(interval_);
    }
    void startAfter(int ms) override;
    void stop() override
    {
        touched();
        timer_.stop();
    }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return interval_; }

private:
    void expired();

    QTimer timer_;
    int interval_;
};

// A timer that only expires when a test says so.
class ManualLinkTimer : public LinkTimer {
public:
    explicit ManualLinkTimer(int intervalMs) : interval_(intervalMs) {}
    void start() override { startAfter(interval_); }
    void startAfter(int ms) override
    {
        touched();
        active_ = true;
        ++starts_;
        lastStartMs_ = ms;
    }
    void stop() override
    {
        touched();
        active_ = false;
    }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

    // Expires once when on, as a real expiry does; returns whether it was on.
    bool fire();
    int starts() const { return starts_; }
    // The delay of the last start.
    int lastStartMs() const { return lastStartMs_; }

private:
    int interval_;
    bool active_ = false;
    int starts_ = 0;
    int lastStartMs_ = 0;
};

// The link timers of the main window, with their fixed intervals.
struct LinkTimers {
    std::unique_ptr<LinkTimer> RetranTimer;  // 100 ms, acknowledgement time-out
    std::unique_ptr<LinkTimer> AckPause;     // 50 ms, gap after an ACK or NAK the PC sent
    std::unique_ptr<LinkTimer> timeComCon;   // 5000 ms, connection attempts
    std::unique_ptr<LinkTimer> WaitTime;     // 10000 ms, transfer confirmation
    std::unique_ptr<LinkTimer> USBTimer;     // 10000 ms, USB reply time-out
    std::unique_ptr<LinkTimer> ReadUSBTimer; // 1000 ms, USB polling

    static constexpr int RetranInterval = 100;
    static constexpr int AckPauseInterval = 50;
    static constexpr int ComConInterval = 5000;
    static constexpr int WaitTimeInterval = 10000;
    static constexpr int UsbInterval = 10000;
    static constexpr int ReadUsbInterval = 1000;

    // Real timers; all stopped except AckPause, which runs once after start-up.
    static LinkTimers qt();
    // Hand-driven timers for tests, in the same start state.
    static LinkTimers manual();
    // For a test through the window: a ManualLinkTimer takes slot's place, with its interval,
    // handlers and running state, and expires only when the test says so.
    static ManualLinkTimer& holdByHand(std::unique_ptr<LinkTimer>& slot);

    static ManualLinkTimer& manualOf(const std::unique_ptr<LinkTimer>& t) { return static_cast<ManualLinkTimer&>(*t); }
    // Every timer, for stopping them all.
    std::vector<LinkTimer*> all() const;
};

} // namespace unitlink

#pragma once
// The link's watch timers: the port check timeComCon (a serial-number poll
// every 5 seconds while the serial port is open), the USB reply time-out
// USBTimer and the transfer confirmation wait WaitTime. The packet link,
// the transfer driver and Open Port start and stop them; this class handles
// their ticks.
//
// A tick of the port check waits, at three points, for the link to settle
// (an acknowledgement, the serial buffers to empty). Each wait is a state that
// a short poll timer looks at again; the window stays responsive meanwhile.
// A tick that arrives while an earlier one still waits is skipped, and a tick
// whose waits run over the port check's own interval ends without a poll.
#include "studio/link/LinkTimer.h"
#include "studio/link/LinkView.h"
#include "studio/model/StudioState.h"

#include <QTimer>

namespace unitlink {

class UnitLink;

class PortCheck {
public:
    static constexpr int PollIntervalMs = 10;

    // Installs the tick handlers of timeComCon, USBTimer and WaitTime.
    PortCheck(StudioState& state, UnitLink& link, LinkTimers& timers, LinkView& view);
    ~PortCheck();
    PortCheck(const PortCheck&) = delete;
    PortCheck& operator=(const PortCheck&) = delete;

    void timeComCon_Timer();
    void USBTimer_Timer();
    void WaitTime_Timer();

    // A port-check tick is waiting for the link to settle.
    bool TickWaiting() const { return step_ != Step::None; }

private:
    enum class Step { None, AwaitAck, AwaitOutput, AwaitInput, AwaitRetransmission };

    void advance();
    void endTick();

    StudioState& s_;
    UnitLink& link_;
    LinkTimers& timers_;
    LinkView& view_;
    QTimer poll_;
    Step step_ = Step::None;
    int waitedMs_ = 0;
};

} // namespace unitlink

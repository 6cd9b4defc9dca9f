#include "studio/link/PortCheck.h"

#include "platform/forms/MsgBox.h"
#include "platform/serial/SerialComm.h"
#include "platform/vb/Vb.h"
#include "studio/link/UnitLink.h"
#include "studio/model/StudioLogging.h"

namespace unitlink {

PortCheck::PortCheck(StudioState& state, UnitLink& link, LinkTimers& timers, LinkView& view)
    : s_(state), link_(link), timers_(timers), view_(view)
{
    poll_.setInterval(PollIntervalMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
        waitedMs_ += PollIntervalMs;
        advance();
    });
    timers_.timeComCon->setHandler([this] { timeComCon_Timer(); });
    timers_.USBTimer->setHandler([this] { USBTimer_Timer(); });
    timers_.WaitTime->setHandler([this] { WaitTime_Timer(); });
    // A tick that waits when the link closes has nothing left to check.
    QObject::connect(&link_, &UnitLink::linkClosed, &poll_, [this] { endTick(); });
    // A tick that waits for an acknowledgement goes on as soon as the wait
    // ends, before the packet sender's next packet, as a nested wait would.
    QObject::connect(&link_, &UnitLink::ackWaitEnded, &poll_, [this] {
        if (step_ == Step::AwaitAck)
            advance();
    });
}

PortCheck::~PortCheck()
{
    timers_.timeComCon->setHandler({});
    timers_.USBTimer->setHandler({});
    timers_.WaitTime->setHandler({});
}

void PortCheck::timeComCon_Timer()
{
    if (step_ != Step::None)
        return;
    waitedMs_ = 0;
    step_ = Step::AwaitAck;
    advance();
}

void PortCheck::endTick()
{
    poll_.stop();
    step_ = Step::None;
}

// Runs the tick from where it waits; the flags are read anew after every wait.
void PortCheck::advance()
{
    try {
        serial::SerialComm& comm = link_.comm();
        if (waitedMs_ > timers_.timeComCon->interval()) {
            endTick();
            return;
        }
        switch (step_) {
        case Step::None: return;
        case Step::AwaitAck:
            // Only a packet that still waits for its acknowledgement is waited for; one
            // that went unacknowledged counts as a failed attempt, so a unit that
            // went silent ends the transfer start after its attempts.
            if (!s_.CanRunFlag && link_.protocol().IdentSent && link_.AckOutstanding()) {
                poll_.start();
                return;
            }
            if (!comm.PortOpen()) {
                endTick();
                timers_.timeComCon->stop();
                forms::MsgBox(QStringLiteral("Port not functioning, please try another port #1"), forms::vbOKOnly);
                return;
            }
            if (!link_.protocol().IdentSent) {
                endTick();
                timers_.timeComCon->stop();
                forms::MsgBox(QStringLiteral("Port not functioning, please try another port #2"), forms::vbOKOnly);
                try {
                    comm.SetPortOpen(false);
                } catch (...) {
                    qCDebug(lcStudioLink) << "PortCheck::advance: SetPortOpen failed";
                }
                return;
            }
            ++link_.protocol().SnCount;
            ++link_.protocol().ConnectAttempts;
            link_.NotifyStateChanged();
            view_.SetStatusText(3, QStringLiteral("SN Count ") + QString::number(link_.protocol().ConnectAttempts)
                                       + u' ' + vb::Str(link_.protocol().SnCount));
            step_ = Step::AwaitOutput;
            [[fallthrough]];
        case Step::AwaitOutput:
            if (comm.PortOpen() && comm.OutBufferCount() > 0) {
                poll_.start();
                return;
            }
            step_ = Step::AwaitInput;
            [[fallthrough]];
        case Step::AwaitInput:
            if (comm.PortOpen() && comm.InBufferCount() > 0) {
                poll_.start();
                return;
            }
            step_ = Step::AwaitRetransmission;
            [[fallthrough]];
        case Step::AwaitRetransmission:
            if (timers_.RetranTimer->isActive() && !s_.CanRunFlag) {
                poll_.start();
                return;
            }
            endTick();
            if (s_.CanRunFlag || !link_.protocol().IdentSent) {
                link_.SendPacket(link_.protocol().IdentPacket, PacketKindData);
                link_.protocol().SnCount = 0;
            }
            return;
        }
    } catch (...) {
        qCDebug(lcStudioLink) << "PortCheck::advance failed";
        // A failing port ends the tick; the next one looks again.
        endTick();
    }
}

void PortCheck::USBTimer_Timer()
{
    link_.protocol().UsbTimedOut = true;
    timers_.USBTimer->stop();
    link_.UsbStateChanged();
}

void PortCheck::WaitTime_Timer()
{
    try {
        if (link_.comm().PortOpen())
            link_.CloseLink(CloseReason::NotConfirmed);
    } catch (...) {
        qCDebug(lcStudioLink) << "PortCheck::WaitTime_Timer: closing the unconfirmed port failed";
    }
    timers_.WaitTime->stop();
}

} // namespace unitlink

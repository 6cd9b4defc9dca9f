// The port check, the USB reply time-out and the transfer confirmation wait.
#include "studio/link/PortCheck.h"
#include "tests/peers/FtpPeer.h"
#include "tests/studio/link/LinkTestSupport.h"

#include <gtest/gtest.h>

using unitlink::PortCheck;

namespace {

class PortCheckTest : public linktest::LinkFixture {
protected:
    PortCheckTest() : check(state, *link, timers, view) {}

    // The tick's waits look again on a short timer; this runs events until it has ended.
    bool tickEnds()
    {
        return testpeers::waitUntil([&] { return !check.TickWaiting(); }, testsupport::kEventWaitMs);
    }

    PortCheck check;
};

} // namespace

TEST_F(PortCheckTest, PollsTheUnitAndShowsTheCounters)
{
    openPort();
    link->protocol().IdentSent = true;
    link->protocol().SnCount = 0;
    link->protocol().ConnectAttempts = 11;
    ASSERT_TRUE(timer(timers.timeComCon).fire());
    ASSERT_TRUE(tickEnds());
    EXPECT_EQ(view.statusLog.filter(QStringLiteral("SN Count")).value(0), QStringLiteral("SN Count 12  1"));
    EXPECT_EQ(link->protocol().ConnectAttempts, 12);
    EXPECT_EQ(link->protocol().SnCount, 0); // reset after the poll
    EXPECT_FALSE(fake->written.isEmpty());  // IdentPacket went out
    EXPECT_TRUE(timer(timers.timeComCon).isActive());
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(PortCheckTest, PortClosedFromOutside)
{
    openPort();
    link->protocol().IdentSent = true;
    comm.SetPortOpen(false);
    link->protocol().SnCount = 3;
    link->protocol().ConnectAttempts = 4;
    ASSERT_TRUE(timer(timers.timeComCon).fire());
    ASSERT_TRUE(tickEnds());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Port not functioning, please try another port #1"));
    EXPECT_FALSE(timer(timers.timeComCon).isActive());
    EXPECT_EQ(link->protocol().SnCount, 3);
    EXPECT_EQ(link->protocol().ConnectAttempts, 4);
    EXPECT_TRUE(fake->written.isEmpty());
}

TEST_F(PortCheckTest, LinkThatNeverCameUpClosesThePort)
{
    openPort();
    link->protocol().IdentSent = false;
    ASSERT_TRUE(timer(timers.timeComCon).fire());
    ASSERT_TRUE(tickEnds());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Port not functioning, please try another port #2"));
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_FALSE(timer(timers.timeComCon).isActive());
}

TEST_F(PortCheckTest, WaitsForTheOutstandingAcknowledgementAndTheBuffers)
{
    openPort();
    sequenced();
    timer(timers.AckPause).stop();
    link->SendPacket(linktest::hex("41"), unitlink::PacketKindData); // waits for its acknowledgement
    const quint8 seq = link->protocol().TxSequence;
    fake->takeWritten();
    ASSERT_TRUE(timer(timers.timeComCon).fire());
    testpeers::waitUntil([] { return false; }, 60);
    EXPECT_TRUE(check.TickWaiting());
    EXPECT_TRUE(view.statusLog.filter(QStringLiteral("SN Count")).isEmpty());
    // A second tick while the first waits is skipped.
    ASSERT_TRUE(timer(timers.timeComCon).fire());

    fake->setHoldOutput(true);
    comm.Output("x");
    inject(linktest::unitFrame(0x42, QByteArray(1, char(seq)) + QByteArray(1, '\0'))); // the acknowledgement
    ASSERT_TRUE(testpeers::waitUntil([&] { return !view.statusLog.filter(QStringLiteral("SN Count")).isEmpty(); }));
    testpeers::waitUntil([] { return false; }, 60);
    EXPECT_TRUE(check.TickWaiting()); // now waiting for the output to leave
    EXPECT_EQ(view.statusLog.filter(QStringLiteral("SN Count")).size(), 1);
    fake->takeWritten();
    fake->setHoldOutput(false);
    ASSERT_TRUE(tickEnds());
    EXPECT_FALSE(fake->written.isEmpty());
    EXPECT_EQ(link->protocol().SnCount, 0);
}

TEST_F(PortCheckTest, UnacknowledgedPacketCountsAsAFailedAttempt)
{
    // The unit went silent: its last packet ended unacknowledged and nothing is outstanding.
    openPort();
    link->protocol().IdentSent = true;
    link->protocol().ConnectAttempts = 1;
    state.CanRunFlag = false;
    ASSERT_TRUE(timer(timers.timeComCon).fire());
    ASSERT_TRUE(tickEnds());
    EXPECT_EQ(link->protocol().ConnectAttempts, 2);
    EXPECT_TRUE(fake->written.isEmpty()); // no poll would be acknowledged
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(PortCheckTest, ClosingTheLinkEndsAWaitingTickQuietly)
{
    openPort();
    sequenced();
    link->SendPacket(linktest::hex("41"), unitlink::PacketKindData);
    ASSERT_TRUE(timer(timers.timeComCon).fire());
    EXPECT_TRUE(check.TickWaiting());
    link->CloseLink(unitlink::CloseReason::Cancelled);
    EXPECT_FALSE(check.TickWaiting());
    testpeers::waitUntil([] { return false; }, 40);
    EXPECT_TRUE(box.calls().empty()); // no "Port not functioning"
}

TEST_F(PortCheckTest, AcknowledgementOutstandingWithoutRetransmissionSendsNoPoll)
{
    openPort();
    link->protocol().IdentSent = true;
    link->protocol().SnCount = 4;
    fake->setHoldOutput(true);
    comm.Output("x");
    ASSERT_TRUE(timer(timers.timeComCon).fire());
    testpeers::waitUntil([] { return false; }, 40);
    state.CanRunFlag = false; // a packet went out meanwhile; no retransmission runs
    fake->takeWritten();
    fake->setHoldOutput(false);
    ASSERT_TRUE(tickEnds());
    EXPECT_TRUE(fake->written.isEmpty());
    EXPECT_EQ(link->protocol().SnCount, 5); // the value raised by the tick
}

TEST_F(PortCheckTest, UsbTimeOutAndTransferConfirmation)
{
    timer(timers.USBTimer).start();
    link->protocol().UsbTimedOut = false;
    ASSERT_TRUE(timer(timers.USBTimer).fire());
    EXPECT_TRUE(link->protocol().UsbTimedOut);
    EXPECT_FALSE(timer(timers.USBTimer).isActive());

    // Unconfirmed: the link closes with reason 15 and its message.
    openPort();
    timer(timers.WaitTime).start();
    ASSERT_TRUE(timer(timers.WaitTime).fire());
    EXPECT_FALSE(comm.PortOpen());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Logo Transfer not confirmed, Please resend logo. If problems persist, try transfer at "
                             "slower speed 15"));
    EXPECT_FALSE(timer(timers.WaitTime).isActive());

    // Confirmed (the port already closed): it only stops itself.
    box.clear();
    timer(timers.WaitTime).start();
    ASSERT_TRUE(timer(timers.WaitTime).fire());
    EXPECT_TRUE(box.calls().empty());
    EXPECT_FALSE(timer(timers.WaitTime).isActive());
}

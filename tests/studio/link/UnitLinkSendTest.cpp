// Sending, acknowledgement and retransmission.
#include "tests/studio/link/LinkTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace linktest;
using namespace unitlink;

namespace {

// Starts each test with an open port, sequenced frames and no gap running, so a packet goes out at
// once unless the test itself puts something in its way. Tests play the unit through ack() and
// nak(), read what the PC wrote with takeWritten(), and make time pass by firing the timers by
// hand.
class Sending : public LinkFixture {
protected:
    void SetUp() override
    {
        openPort();
        sequenced();
        timer(timers.AckPause).stop();
    }
    // The number must be the sequence number of the outstanding packet to have an effect. The zero
    // byte fills the place where a data frame has its own sequence number.
    void ack(quint8 n) { inject(unitFrame(0x42, QByteArray(1, char(n)) + QByteArray(1, '\0'))); }
    void nak(quint8 n) { inject(unitFrame(0x82, QByteArray(1, char(n)) + QByteArray(1, '\0'))); }
    // Sequence byte of a sequenced data frame written by the PC.
    static int sequenceOf(const QByteArray& frame) { return frame.size() > 3 ? quint8(frame[3]) : -1; }

    // Callbacks from several packets append to the same list, so its order shows which packet was
    // finished first.
    SendDone record()
    {
        return [this](SendOutcome o) { outcomes.push_back(o); };
    }
    std::vector<SendOutcome> outcomes;
};

} // namespace

TEST_F(Sending, SequenceTogglesOnlyAfterAnAcknowledgement)
{
    // The number is toggled before sending: from 0 the first packet carries 1. TxSequence then
    // holds the number of the packet in flight.
    link->protocol().TxSequence = 0; // as after start-up
    link->SendPacket(hex("41"), PacketKindData, record());
    EXPECT_EQ(sequenceOf(fake->takeWritten()), 1);
    ack(1);
    ASSERT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::Acknowledged});
    EXPECT_TRUE(state.CanRunFlag);

    link->SendPacket(hex("42"), PacketKindData, record());
    EXPECT_EQ(sequenceOf(fake->takeWritten()), 0);
    // Unit not yet identified: the time-out ends the wait without a repeat.
    link->protocol().IdentSent = false;
    // With IdentSent false a time-out reports NotAcknowledged instead of repeating the packet. The
    // number 0 was not confirmed, so it is not toggled for the next packet.
    EXPECT_TRUE(timer(timers.RetranTimer).fire());
    EXPECT_EQ(outcomes.back(), SendOutcome::NotAcknowledged);
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    // The next packet reuses the unacknowledged sequence number.
    link->SendPacket(hex("43"), PacketKindData);
    EXPECT_EQ(sequenceOf(fake->takeWritten()), 0);

    // After a close the first packet carries 0.
    link->CloseLink(CloseReason::PortClosed);
    // Closing sets TxSequence to 1, which the toggle of the next first packet turns into 0.
    EXPECT_EQ(link->protocol().TxSequence, 1);
    openPort();
    sequenced();
    link->SendPacket(hex("44"), PacketKindData);
    EXPECT_EQ(sequenceOf(fake->takeWritten()), 0);
}

TEST_F(Sending, AcknowledgementsThatDoNotMatchChangeNothing)
{
    link->protocol().TxSequence = 0;
    link->SendPacket(hex("41"), PacketKindData, record());
    // The outstanding packet carries 1, so acknowledgement 0 must neither finish it nor set
    // CanRunFlag.
    ack(0);
    EXPECT_FALSE(state.CanRunFlag);
    EXPECT_TRUE(outcomes.empty());
    ack(1);
    EXPECT_EQ(outcomes.size(), 1u);
    ack(1); // nothing outstanding
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(state.CanRunFlag);
}

TEST_F(Sending, NakRepeatsTheSamePacket)
{
    link->protocol().TxSequence = 0;
    link->SendPacket(hex("18 01 02"), PacketKindData, record());
    const QByteArray first = fake->takeWritten();
    // The repeat is byte for byte the first frame, sequence number included, so the unit can
    // recognise it as the same packet. It counts as an error and as a retry, and the
    // retransmission time-out runs again.
    nak(1);
    EXPECT_EQ(fake->takeWritten(), first);
    EXPECT_EQ(link->protocol().ErrorCount, 1);
    EXPECT_EQ(link->protocol().RetryCount, 1);
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("Nck In 1 1")));
    EXPECT_EQ(view.StatusText(4), QStringLiteral("Error Count:  1"));
    EXPECT_TRUE(timer(timers.RetranTimer).isActive());
    ack(1);
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::Acknowledged});
    // The acknowledgement clears the retries, so the next packet starts with the full number of
    // repeats.
    EXPECT_EQ(link->protocol().RetryCount, 0);

    link->SendPacket(hex("41"), PacketKindData); // carries 0
    fake->takeWritten();
    // The packet now in flight carries 0. A NAK for 1 does not match it and is only reported in
    // the status text, without a repeat.
    nak(1);
    EXPECT_EQ(view.StatusText(4), QStringLiteral("Problem 4"));
    EXPECT_TRUE(fake->takeWritten().isEmpty());
}

TEST_F(Sending, RetransmissionTimeoutStartsWhenTheFrameHasLeftThePort)
{
    // Holding the output keeps the frame in the port. CanRunFlag is already false in that time,
    // but the time-out must not start yet, or a slow port could use it up before the unit has seen
    // the frame.
    fake->setHoldOutput(true);
    link->SendPacket(hex("41"), PacketKindData);
    EXPECT_FALSE(timer(timers.RetranTimer).isActive());
    EXPECT_FALSE(state.CanRunFlag);
    fake->setHoldOutput(false);
    EXPECT_TRUE(timer(timers.RetranTimer).isActive());
}

TEST_F(Sending, SilentUnitEndsInTheMessageAfterFiveRepeats)
{
    link->SendPacket(hex("16 41 42"), PacketKindData, record());
    const QByteArray first = fake->takeWritten();
    // Time-outs one to five each repeat the identical frame and raise RetryCount by one. The
    // sixth, fired after the loop, writes nothing more and gives up.
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(timer(timers.RetranTimer).fire());
        EXPECT_EQ(fake->takeWritten(), first) << "repeat " << i;
        EXPECT_EQ(link->protocol().RetryCount, i);
    }
    ASSERT_TRUE(timer(timers.RetranTimer).fire());
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Error in communications, Retransmission failed. Retry "
                                                      "transfer at slower speed, or fade out Logos"));
    EXPECT_EQ(box.last().request.buttons, forms::vbOKOnly);
    // The callback gets one final outcome, not one for each repeat.
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::GivenUp});
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 2"));
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_EQ(link->protocol().LinkState, 4);
    EXPECT_EQ(link->protocol().SnCount, 0);
    // Giving up closes the link, and no timer may stay active that could fire into the closed
    // link.
    for (LinkTimer* t : timers.all())
        EXPECT_FALSE(t->isActive());
}

TEST_F(Sending, ConnectionAttemptsAboveNineGiveUpAtTheFirstTimeout)
{
    // Ten is the lowest count above nine. It takes away the five repeats, so a single time-out
    // leads to the message.
    link->protocol().SnCount = 10;
    link->SendPacket(hex("41"), PacketKindData, record());
    ASSERT_TRUE(timer(timers.RetranTimer).fire());
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::GivenUp});
    EXPECT_EQ(box.calls().size(), 1u);
}

TEST_F(Sending, DataWaitsForTheGapAfterAnAckButAcksDoNot)
{
    link->protocol().LinkUp = true;
    // The data packet is held back only while LinkUp is set and AckPause is running. Both are set
    // by hand here.
    timer(timers.AckPause).start();
    link->SendPacket(hex("41"), PacketKindData, record());
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    link->SendPacket(QByteArray(), PacketKindAck);
    // An acknowledgement passes the waiting data packet. Its seven bytes are STX, type,
    // acknowledgement number, a zero byte, two CRC bytes and ETX.
    EXPECT_EQ(fake->takeWritten().size(), 7);
    timer(timers.AckPause).fire();
    EXPECT_EQ(sequenceOf(fake->takeWritten()), link->protocol().TxSequence);
    EXPECT_FALSE(timer(timers.AckPause).isActive());
    // Without LinkUp no gap is kept.
    link->protocol().LinkUp = false;
    // The first packet has to be acknowledged before the second is sent. Otherwise the second
    // would wait for that and the check could not tell this wait from the gap.
    ack(link->protocol().TxSequence);
    timer(timers.AckPause).start();
    link->SendPacket(hex("42"), PacketKindData);
    EXPECT_FALSE(fake->takeWritten().isEmpty());
}

TEST_F(Sending, NaksCountTowardTheRetryLimit)
{
    link->SendPacket(hex("41"), PacketKindData, record());
    const quint8 seq = link->protocol().TxSequence;
    fake->takeWritten();
    for (int i = 0; i < 4; ++i)
        nak(seq);
    // Counting 02 counts frames, since a 02 inside a frame travels as 10 A2.
    EXPECT_EQ(fake->takeWritten().count(char(0x02)), 4); // each NAK brought a repeat
    // A time-out repeat counts toward the same limit.
    EXPECT_TRUE(timer(timers.RetranTimer).fire());
    EXPECT_EQ(link->protocol().RetryCount, 5);
    EXPECT_TRUE(box.calls().empty());
    nak(seq);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Error in communications, Retransmission failed. Retry transfer at slower speed, or fade "
                             "out Logos"));
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::GivenUp});
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 2"));
    EXPECT_EQ(comm.GetHandshaking(), serial::Handshaking::None);
}

TEST_F(Sending, NewPacketWaitsUntilTheOutstandingOneIsAcknowledged)
{
    // Two packets never share a sequence number: the second leaves after the first's acknowledgement.
    link->SendPacket(hex("41"), PacketKindData, [this](SendOutcome) { outcomes.push_back(SendOutcome::Written); });
    const int seq = sequenceOf(fake->takeWritten());
    link->SendPacket(hex("42"), PacketKindData, record());
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    ack(quint8(seq));
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::Written});
    // The acknowledgement itself sends the waiting packet, with the other sequence number: 0 after
    // 1, or 1 after 0.
    EXPECT_EQ(sequenceOf(fake->takeWritten()), seq ^ 1);
    EXPECT_EQ(link->protocol().LastDataPacket, hex("42"));
    ack(quint8(seq ^ 1));
    EXPECT_EQ(outcomes, (std::vector<SendOutcome>{SendOutcome::Written, SendOutcome::Acknowledged}));
}

TEST_F(Sending, NewPacketWaitsUntilTheOutstandingOneIsGivenUp)
{
    link->SendPacket(hex("41"), PacketKindData, record());
    link->SendPacket(hex("42"), PacketKindData, record());
    fake->takeWritten();
    // Six time-outs are enough to give up. The seventh must not do anything more, so there is
    // still just one message.
    for (int i = 0; i < 7; ++i)
        timer(timers.RetranTimer).fire();
    // The give-up closes the link: the waiting packet never goes out.
    EXPECT_EQ(outcomes, (std::vector<SendOutcome>{SendOutcome::Cancelled, SendOutcome::GivenUp}));
    EXPECT_EQ(box.calls().size(), 1u);
}

TEST_F(Sending, ClosedPortClosesTheLinkWithReasonTen)
{
    // The port is closed behind the link's back. SendPacket finds this out itself, reports NotSent
    // and closes the link.
    comm.SetPortOpen(false);
    link->SendPacket(hex("41"), PacketKindData, record());
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::NotSent});
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 10"));
}

TEST_F(Sending, PacketLogRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packets.bin"));
    ASSERT_TRUE(link->packetLog().open(path));
    link->protocol().TxSequence = 0;
    link->SendPacket(hex("01 2A"), PacketKindData); // body 00 01 01 2A
    link->SendPacket(QByteArray(), PacketKindAck);
    link->SendPacket(hex("01"), PacketKindResend); // body too short for a record
    // Closing the link also closes the log, which has to happen before the file is read back.
    link->CloseLink(CloseReason::Cancelled);
    EXPECT_FALSE(link->packetLog().isOpen());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The data record starts with the sequence number 1 and also holds the second data byte 2A and
    // the type C2. The closing 08 00 has no length or text behind it.
    EXPECT_EQ(f.readAll(), PacketLog::encodeRecord(QStringLiteral("1 0 2A C2 0"))
                               + PacketLog::encodeRecord(QStringLiteral("1 1 42 0B")) + hex("08 00"));
    // A record is 08 00, the length of the text as two bytes with the low byte first, and the
    // text. Here the text has 9 characters, so the length is 09 00.
    EXPECT_EQ(PacketLog::encodeRecord(QStringLiteral("1 1 42 0B")), hex("0800 0900") + QByteArray("1 1 42 0B"));
}

// Between the unit's acknowledgement and the PC's next frame nothing but the frame is written:
// each frame reaches the port before its packet log record goes to disk, data and ACKs alike.
TEST_F(Sending, EachFrameReachesThePortBeforeItsPacketLogRecord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packets.bin"));
    ASSERT_TRUE(link->packetLog().open(path));
    link->protocol().TxSequence = 0;
    QList<qint64> logAtWrite; // the log's size as each frame reaches the port
    // The size is read from the disk inside the write, so a record written too early would show up
    // as a larger number. The hook refers to local variables and is taken off again before they go
    // away.
    fake->onWrite = [&](const QByteArray&) { logAtWrite << QFileInfo(path).size(); };
    link->SendPacket(hex("01 2A"), PacketKindData);
    // Without this acknowledgement the second data packet would be held back and only two frames
    // would be seen.
    ack(1);
    link->SendPacket(QByteArray(), PacketKindAck);
    link->SendPacket(hex("01 2B"), PacketKindData);
    fake->onWrite = nullptr;
    const qint64 first = PacketLog::encodeRecord(QStringLiteral("1 0 2A C2 0")).size();
    const qint64 second = PacketLog::encodeRecord(QStringLiteral("1 1 42 0B")).size();
    // The records take 15 and 13 bytes, so the frames find 0, 15 and 28 bytes in the log. The last
    // record brings the file to 43.
    EXPECT_EQ(logAtWrite, QList<qint64>({0, first, first + second}));
    EXPECT_EQ(QFileInfo(path).size(), first + second + PacketLog::encodeRecord(QStringLiteral("0 0 2B C2 0")).size());
}

TEST_F(Sending, UsbPacketsGoOutBareWithoutWaiting)
{
    view.checked[LinkMenu::OverDrive] = true;
    // The packet takes the USB way with OverDrive ticked, a handle other than 0 and UsbReady set.
    link->protocol().UsbHandle = 7;
    link->protocol().UsbReady = true;
    link->SendPacket(hex("16 01 02"), PacketKindData, record());
    ASSERT_EQ(usb.sent.size(), 1);
    EXPECT_EQ(usb.sent[0], hex("16 01 02"));
    // The number in the status text is the command byte in decimal: 16 hex is 22.
    EXPECT_EQ(view.StatusText(1), QStringLiteral("USB Packet Out 22"));
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    EXPECT_FALSE(timer(timers.RetranTimer).isActive());
    // USB packets are not acknowledged, so the outcome is reported as soon as the packet is
    // written.
    EXPECT_EQ(outcomes.back(), SendOutcome::Written);

    // Not ready: the packet waits for the unit, then goes; a timed-out wait drops it.
    link->protocol().UsbReady = false;
    link->SendPacket(hex("18 01"), PacketKindData, record());
    EXPECT_EQ(usb.sent.size(), 1);
    link->protocol().UsbReady = true;
    // Setting the flags alone sends nothing. UsbStateChanged looks at them again and either sends
    // the waiting packet or, after a time-out, drops it with NotSent.
    link->UsbStateChanged();
    EXPECT_EQ(usb.sent.size(), 2);
    link->protocol().UsbReady = false;
    link->SendPacket(hex("18 02"), PacketKindData, record());
    link->protocol().UsbTimedOut = true;
    link->UsbStateChanged();
    EXPECT_EQ(usb.sent.size(), 2);
    EXPECT_EQ(outcomes.back(), SendOutcome::NotSent);
}

TEST_F(Sending, ShortUsbWriteIsAnUnconfirmedTransfer)
{
    view.checked[LinkMenu::OverDrive] = true;
    link->protocol().UsbHandle = 7;
    link->protocol().UsbReady = true;
    // The fake takes one byte less than it is given, here 2 of 3. The link treats this as a failed
    // transfer and closes the handle once.
    usb.shortBy = 1;
    usb.closeResult = 0;
    link->SendPacket(hex("18 01 02"), PacketKindData);
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 16"));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo Transfer not confirmed, Please resend logo. If problems "
                                                      "persist, try transfer at slower speed 16"));
    EXPECT_EQ(usb.closed, QList<qint32>{7});
    EXPECT_EQ(link->protocol().UsbHandle, 0);
}

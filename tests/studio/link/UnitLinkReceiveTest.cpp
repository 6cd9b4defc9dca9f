// Serial receive: frame collection, checks and the reactions.
#include "tests/studio/link/LinkTestSupport.h"

#include <QBuffer>

using namespace linktest;
using namespace unitlink;

namespace {

// The acknowledgement of sequence number 1: STX 02, type 42, acknowledgement number 1, a zero
// byte, two CRC bytes and ETX 03.
const QByteArray kAck1 = hex("02 42 01 00 A5 1A 03");

class Receiving : public LinkFixture {
protected:
    // AckPause is stopped here so that a test that finds it running later does not see a leftover
    // from opening the port.
    void SetUp() override
    {
        openPort();
        timer(timers.AckPause).stop();
    }
    // Hands the bytes over one at a time, so the receiver has to keep its frame state from one
    // read to the next.
    void injectBytewise(const QByteArray& bytes)
    {
        for (const char c : bytes)
            inject(QByteArray(1, c));
    }
    // A sequenced unit frame: acknowledgement number, sequence number, data.
    static QByteArray seqFrame(quint8 ackNo, quint8 seq, const QByteArray& data)
    {
        return unitFrame(0xC2, QByteArray(1, char(ackNo)) + QByteArray(1, char(seq)) + data);
    }
};

} // namespace

TEST_F(Receiving, GoodSequencedFrameInPiecesIsAckedTwiceAndHandled)
{
    sequenced();
    injectBytewise(seqFrame(0, 1, hex("05"))); // switch reset
    EXPECT_FALSE(link->protocol().CrcSwitchDone);
    // One good frame brings two identical acknowledgements. Both carry 1, the sequence number of
    // the frame and not its acknowledgement number 0.
    EXPECT_EQ(fake->takeWritten(), kAck1 + kAck1);
    EXPECT_EQ(link->protocol().RxSequence, 1);
    EXPECT_EQ(link->protocol().LastGoodSequence, 1);
    EXPECT_TRUE(timer(timers.AckPause).isActive());
    EXPECT_EQ(view.statusImage, 2);
    EXPECT_EQ(view.commInfo[0], QStringLiteral("16bit"));
    EXPECT_EQ(view.commInfo[1], QStringLiteral("True"));
    EXPECT_EQ(view.commInfo[2], QStringLiteral("Data"));
}

TEST_F(Receiving, ShortFramesAreIgnoredAndAStrayEtxHandsTheLastFrameOver)
{
    link->protocol().CheckMode = QStringLiteral("None");
    inject(hex("02 03"));
    inject(hex("02 41 03"));
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    // An ETX outside a frame processes the last frame again, and is not line noise.
    inject(hex("02 C4 00 10A2 10A2 03"));
    EXPECT_EQ(fake->takeWritten(), hex("02 C4 00 00 00 03"));
    // Each of the three ETX bytes brings the echo of the link test again. Three stray bytes could
    // close the port at these settings, so the count of 0 and the open port show that they were
    // not taken for noise.
    inject(hex("03 03 03"));
    EXPECT_EQ(fake->takeWritten(), hex("02 C4 00 00 00 03").repeated(3));
    EXPECT_EQ(link->StrayByteCount(), 0);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(Receiving, RawAckInsideAFrameIsDroppedSoTheCrcFails)
{
    sequenced();
    // The unit's CRC covers a data byte 06 that travels unescaped.
    const QByteArray body = hex("00 01 00 06 06");
    const quint16 crc = emu::unitCrc(QByteArray(1, char(0xC2)) + body);
    // The frame is put together by hand so that both 06 bytes go out raw. The receiver drops them
    // and computes its CRC over C2 00 01 00, while the CRC sent, high byte first, covers C2 00 01
    // 00 06 06.
    QByteArray frame = hex("02 C2") + body;
    frame.append(char(crc >> 8)).append(char(crc & 0xFF)).append(char(0x03));
    inject(frame);
    EXPECT_EQ(fake->takeWritten(), hex("02 82 01 00 7C 56 03")); // NAK, acknowledgement number 1
    EXPECT_TRUE(timer(timers.AckPause).isActive());
}

TEST_F(Receiving, DamagedRepeatOfTheLastGoodFrameGetsNoAnswer)
{
    sequenced();
    // The good frame makes 1 the last good sequence number. Its acknowledgements are taken out so
    // that the next check sees only the reaction to the damaged copy.
    inject(seqFrame(0, 1, hex("05")));
    fake->takeWritten();
    QByteArray damaged = seqFrame(0, 1, hex("05"));
    // Flips the lowest bit of the byte before the ETX, which belongs to the CRC. The sequence
    // number stays readable, and as it equals the last good one the frame counts as a repeat and
    // gets no NAK.
    damaged[damaged.size() - 2] = char(damaged[damaged.size() - 2] ^ 0x01);
    inject(damaged);
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    QByteArray other = seqFrame(0, 0, hex("05"));
    other[other.size() - 2] = char(other[other.size() - 2] ^ 0x01);
    inject(other);
    EXPECT_EQ(fake->takeWritten(), hex("02 82 00 00 7D 56 03")); // acknowledgement number 0 from that frame
    // Sequenced packets shorter than four bytes are ignored without an answer.
    inject(unitFrame(0x42, hex("01")).left(4) + hex("03"));
    EXPECT_TRUE(fake->takeWritten().isEmpty());
}

TEST_F(Receiving, UnitDataFrameAcknowledgesTheOutstandingPacket)
{
    sequenced();
    link->protocol().TxSequence = 0;
    link->SendPacket(hex("41"), PacketKindData); // carries 1
    fake->takeWritten();
    ASSERT_FALSE(state.CanRunFlag);
    // A data frame acknowledges as well as a plain ACK does: its first number, 1, matches the
    // packet sent above, and its second, 0, becomes RxSequence.
    inject(seqFrame(1, 0, hex("04"))); // acknowledgement number 1; command 4 is ignored
    EXPECT_TRUE(state.CanRunFlag);
    EXPECT_FALSE(timer(timers.RetranTimer).isActive());
    EXPECT_EQ(link->protocol().RxSequence, 0);
}

TEST_F(Receiving, UnitResetWhileIdleIsAnsweredAndResetsTheLink)
{
    sequenced();
    link->protocol().TxSequence = 0;
    // A 16 outside a frame is the unit's reset. With LinkUp false it is answered by a single 06
    // and the port stays in use.
    inject(hex("16"));
    EXPECT_EQ(fake->takeWritten(), hex("06"));
    EXPECT_EQ(link->protocol().TxSequence, 1);
    EXPECT_FALSE(link->protocol().ProtocolFlag);
    EXPECT_FALSE(link->protocol().IdentSent);
    EXPECT_EQ(link->protocol().CheckMode, QStringLiteral("None"));
    EXPECT_TRUE(state.CanRunFlag);
    // The reset dropped the sequenced state, so it is set up again before sending. TxSequence 1
    // then toggles, and the packet carries 0 in byte 3.
    sequenced();
    link->SendPacket(hex("41"), PacketKindData);
    EXPECT_EQ(quint8(fake->takeWritten()[3]), 0);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(Receiving, UnitResetDuringATransferClosesTheLink)
{
    sequenced();
    link->protocol().LinkUp = true;
    // With LinkUp set the same 16 ends the link. The frame behind it in the same read must not
    // bring a second message or closing reason.
    inject(hex("16 02 C4 05 03"));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 4"));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Problem with communications Protocol Reset detected."));
    EXPECT_FALSE(comm.PortOpen());
}

TEST_F(Receiving, ThreeStrayBytesCloseTheLinkOnlyAtTheChosenSettings)
{
    comm.SetSettings(QStringLiteral("57600,n,8,2")); // as after the unit's speed switch
    // At other settings the third stray byte does not close the port. The count starts again, so
    // the fourth byte leaves it at 1 and two more reach three.
    inject(hex("41 42 43 44"));
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(link->StrayByteCount(), 1);
    comm.SetSettings(state.SelectedPortSettings);
    inject(hex("41 42"));
    EXPECT_FALSE(comm.PortOpen());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Unknown Device, Check Communications"));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 5"));
}

TEST_F(Receiving, OverlongFrameWithoutEtxIsDropped)
{
    // At settings other than the chosen ones, the bytes left over after the frame is dropped
    // cannot close the port as line noise.
    comm.SetSettings(QStringLiteral("57600,n,8,2"));
    link->protocol().CheckMode = QStringLiteral("None");
    QByteArray flood = hex("02 C4 00 10A2 10A2");
    // The flood starts as a valid link test, so an echo would show that the overlong frame had
    // been handled after all.
    flood.append(QByteArray(UnitLink::MaxFrameBytes + 10, 'A'));
    flood.append(char(0x03));
    inject(flood);
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    EXPECT_FALSE(link->protocol().InReceiveFrame);
    // The next frame is taken as usual.
    inject(hex("02 C4 00 10A2 10A2 03"));
    EXPECT_EQ(fake->takeWritten(), hex("02 C4 00 00 00 03"));
}

TEST_F(Receiving, FirstSixteenBitPacketPassesUncheckedAndSwitchesTheMode)
{
    link->protocol().CheckMode = QStringLiteral("None");
    QByteArray frame = unitFrame(0xC6, hex("00 02 02"));
    frame[frame.size() - 2] = char(frame[frame.size() - 2] ^ 0x55); // wrong CRC: not checked in "None"
    inject(frame);
    EXPECT_EQ(link->protocol().CheckMode, QStringLiteral("16bit"));
    EXPECT_FALSE(link->protocol().ProtocolFlag);
    EXPECT_EQ(fake->takeWritten(), hex("02 C6 00 00 00 38 32 03")); // echo, with its CRC
    // From now on frames are checked and answered.
    inject(frame);
    QByteArray nakC6 = fake->takeWritten();
    EXPECT_EQ(nakC6.mid(0, 4), hex("02 C6 00 00"));
    inject(unitFrame(0xC6, hex("00 02 02")));
    const QByteArray written = fake->takeWritten();
    // Only the end is compared, because the answer to the frame itself may stand before the echo.
    EXPECT_TRUE(written.endsWith(hex("02 C6 00 00 00 38 32 03")));
}

TEST_F(Receiving, SequencedUncheckedPacketPassesWithoutAnAnswer)
{
    sequenced();
    // The 05 directly behind the type is the command, as in other C4 packets, and clears
    // CrcSwitchDone. The packet also takes the link back to unchecked, unsequenced mode.
    inject(hex("02 C4 05 00 00 77 03")); // type C4: no CRC, no answer
    EXPECT_FALSE(link->protocol().CrcSwitchDone);
    EXPECT_EQ(link->protocol().CheckMode, QStringLiteral("None"));
    EXPECT_FALSE(link->protocol().ProtocolFlag);
    EXPECT_TRUE(fake->takeWritten().isEmpty());
}

TEST_F(Receiving, EightBitPacketsPassWhateverTheirCheck)
{
    link->protocol().CheckMode = QStringLiteral("8bit");
    // The check byte is only recorded in LastCheckSum8Matched and does not decide whether the
    // packet is handled. It covers the unescaped bytes C5 00 02 02, not the 10 A2 pairs on the
    // line.
    inject(hex("02 C5 00 10A2 10A2 00 03")); // wrong check byte
    EXPECT_FALSE(link->LastCheckSum8Matched());
    EXPECT_FALSE(fake->takeWritten().isEmpty()); // the link test was answered
    inject(hex("02 C5 00 10A2 10A2 37 03"));     // 256 - (C5 + 4) = 0x37
    EXPECT_TRUE(link->LastCheckSum8Matched());
}

TEST_F(Receiving, CtsTimeoutAbortsTheTransfer)
{
    auto file = std::make_shared<QBuffer>();
    file->open(QIODevice::ReadOnly);
    // The test keeps its own reference to the file, so it can still ask after the abort whether
    // the link closed it.
    link->protocol().SharedFileNumber = file;
    emit fake->ctsTimeout();
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 9"));
    EXPECT_FALSE(file->isOpen());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("CTS Timeout Transfer aborted"));
}

// Frame bytes, escaping and the checks.
#include "tests/studio/link/LinkTestSupport.h"

#include <QRandomGenerator>

using namespace linktest;
using namespace unitlink;

namespace {

// CRC-16/AUG-CCITT, bitwise: polynomial 0x1021, initial value 0x1D0F, no reflection.
quint16 augCcitt(const QByteArray& bytes)
{
    quint16 crc = 0x1D0F;
    for (const char c : bytes) {
        // The byte enters at the top of the register because the bits are processed from the most
        // significant one down.
        crc ^= quint16(quint8(c)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

} // namespace

TEST(LinkFrame, SpecialBytesAndEscaping)
{
    const QByteArray specials = hex("02 03 06 0A 0D 10 16 18");
    // All 256 values are tried, so a byte wrongly treated as special fails just as a missed one
    // does.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(IsSpecialByte(quint8(b)), specials.contains(char(b))) << b;
    // Each special byte becomes 10 followed by the byte XOR A0: 02 gives 10 A2, and the escape
    // byte 10 itself gives 10 B0.
    EXPECT_EQ(StuffBytes(specials), hex("10A2 10A3 10A6 10AA 10AD 10B0 10B6 10B8"));
    EXPECT_EQ(StuffBytes(hex("41 10 42")), hex("41 10B0 42"));
    EXPECT_EQ(UnstuffBytes(StuffBytes(specials)), specials);
    // Any byte after the escape is XORed, special or not.
    EXPECT_EQ(UnstuffBytes(hex("10 41")), hex("E1"));
    // An escape at the very end has no byte to restore; it is dropped from the result and reported
    // through the flag.
    bool dangling = false;
    EXPECT_EQ(UnstuffBytes(hex("41 10"), &dangling), hex("41"));
    EXPECT_TRUE(dangling);
}

TEST(LinkFrame, CrcTableAndKnownValues)
{
    CrcTableType table{};
    InitCrcTable(table);
    EXPECT_EQ(table[0], 0);
    // Entry 1 is the polynomial itself: the single bit reaches the top on the eighth shift and is
    // replaced by 0x1021.
    EXPECT_EQ(table[1], 0x1021);
    EXPECT_EQ(table[128], 0x9188);
    EXPECT_EQ(table[255], 0x1EF0);
    // The table has an entry beyond the largest byte value, and it has to hold 0.
    EXPECT_EQ(table[256], 0);
    EXPECT_EQ(CrcOver(table, "abc"), 0xD278);
    EXPECT_EQ(CrcOver(table, "123456789"), 0xA69D);
}

TEST(LinkFrame, CrcOfRandomPacketsMatchesIndependentForms)
{
    const CrcTableType& table = DefaultCrcTable();
    // The fixed seed gives the same packets on each run, so a failure can be repeated.
    QRandomGenerator rng(20240515);
    for (int i = 0; i < 1000; ++i) {
        // The length runs from 2 to 301 bytes; two is the least that the split into body and tail
        // below can handle.
        QByteArray packet(2 + int(rng.bounded(300)), '\0');
        for (char& c : packet)
            c = char(rng.bounded(256));
        const qint32 crc = CrcOver(table, packet);
        // CrcOver returns a signed 32-bit value, so the range is checked before it is compared
        // with 16-bit results.
        ASSERT_GE(crc, 0);
        ASSERT_LE(crc, 0xFFFF);
        // The unit's bitwise shift register (augmented form, no table).
        ASSERT_EQ(crc, emu::unitCrc(packet)) << packet.toHex().constData();
        // CRC-16/AUG-CCITT of all but the last two bytes, XOR those two bytes big-endian.
        const quint16 tail = quint16(quint8(packet[packet.size() - 2]) << 8 | quint8(packet.back()));
        // In the augmented form the last two bytes are shifted in but never pushed through the
        // polynomial, so they act as a plain XOR on the result.
        ASSERT_EQ(crc, augCcitt(packet.left(packet.size() - 2)) ^ tail) << packet.toHex().constData();
    }
}

TEST(LinkFrame, EightBitChecks)
{
    // Sender: (type + body) mod 256, XOR 0xFF.
    EXPECT_EQ(SenderCheckByte8(hex("C5 01 02")), quint8(0xFF ^ 0xC8));
    // C5 + FF + 3C is 512, whose low byte is 0, so the check byte is FF.
    EXPECT_EQ(SenderCheckByte8(hex("C5 FF 3C")), quint8(0xFF ^ 0x00));
    // Receiver: two's complement of the sum of all but the last byte.
    EXPECT_TRUE(ReceiverCheckSum8(hex("C5 01 02 38"))); // 256 - 200 = 56
    // 37 is what the sender rule gives for these same bytes (200 is C8, and C8 XOR FF is 37). The
    // receiver rule wants 38, so the two directions are not interchangeable.
    EXPECT_FALSE(ReceiverCheckSum8(hex("C5 01 02 37")));
    EXPECT_TRUE(ReceiverCheckSum8(hex("C5 FF 3C 00"))); // sum 512 -> 256, 256 - 256 = 0
}

// Adds nothing to LinkFixture; it only gives the whole-frame tests a suite name of their own.
class WorkedFrames : public LinkFixture {};

// An ACK or NAK frame is built from RxSequence, and the payload passed in never reaches the wire.
// RxSequence sits in the last two covered bytes, so going from 0 to 1 flips just that bit of the
// CRC: A4 1A becomes A5 1A.
TEST_F(WorkedFrames, AckAndNakFrames)
{
    openPort();
    sequenced();
    struct Case {
        PacketKind kind;
        quint8 rx;
        const char* wire;
    } cases[] = {
        {PacketKindAck, 0, "02 42 00 00 A4 1A 03"},
        {PacketKindAck, 1, "02 42 01 00 A5 1A 03"},
        {PacketKindNak, 0, "02 82 00 00 7D 56 03"},
        {PacketKindNak, 1, "02 82 01 00 7C 56 03"},
        // A stored value above 1 travels as 0, and the CRC covers that 0.
        {PacketKindAck, 7, "02 42 00 00 A4 1A 03"},
    };
    for (const Case& c : cases) {
        link->protocol().RxSequence = c.rx;
        link->SendPacket(QByteArray("ignored"), c.kind);
        EXPECT_EQ(fake->takeWritten().toHex(' '), hex(c.wire).toHex(' '));
    }
    // ACK and NAK frames are not themselves acknowledged, so no resend may be scheduled for them.
    EXPECT_FALSE(timer(timers.RetranTimer).isActive());
}

TEST_F(WorkedFrames, SequencedDataFrame)
{
    openPort();
    sequenced();
    link->protocol().RxSequence = 0;
    link->protocol().TxSequence = 0; // toggles to 1: the previous packet stands acknowledged
    link->SendPacket(hex("03 10"), PacketKindData);
    // Start 02, type C2, RxSequence 00, TxSequence 01, the escaped payload (03 as 10 A3, 10 as 10
    // B0), the CRC 4A AA and the end byte 03. The CRC covers the type and the unescaped body.
    EXPECT_EQ(fake->takeWritten().toHex(' '), hex("02 C2 00 01 10 A3 10 B0 4A AA 03").toHex(' '));
    EXPECT_EQ(link->protocol().PacketCrc, 0x4AAA);
    EXPECT_EQ(link->FrameBody(), hex("00 01 03 10"));
    EXPECT_EQ(link->StuffedBody(), hex("00 01 10A3 10B0"));
    // The flag stays down while the packet waits for its acknowledgement, and the running
    // RetranTimer covers the case that none comes.
    EXPECT_FALSE(state.CanRunFlag);
    EXPECT_TRUE(timer(timers.RetranTimer).isActive());
}

TEST_F(WorkedFrames, UnsequencedSixteenBitFrameEscapesItsCheckByte)
{
    openPort();
    link->protocol().CheckMode = QStringLiteral("16bit");
    link->SendPacket(hex("03 10"), PacketKindData);
    // Without ProtocolFlag the type is C6 and no sequence bytes are sent. The CRC is 76 06, and
    // since 06 is a special byte it travels as 10 A6.
    EXPECT_EQ(fake->takeWritten().toHex(' '), hex("02 C6 10 A3 10 B0 76 10 A6 03").toHex(' '));
    EXPECT_EQ(link->StuffedCheck(), hex("76 10A6"));
    // Nothing is awaited after an unsequenced packet, so the flag stays up, unlike in the
    // sequenced case.
    EXPECT_TRUE(state.CanRunFlag);
}

// The type byte follows CheckMode: 00 for an empty mode, C4 for None and C5 for 8bit. The first
// two carry no check at all.
TEST_F(WorkedFrames, NoModeNoneAndEightBitFrames)
{
    openPort();
    link->protocol().CheckMode.clear();
    link->SendPacket(hex("02 16"), PacketKindData);
    EXPECT_EQ(fake->takeWritten(), hex("02 00 10A2 10B6 03"));
    link->protocol().CheckMode = QStringLiteral("None");
    link->SendPacket(hex("41"), PacketKindData);
    EXPECT_EQ(fake->takeWritten(), hex("02 C4 41 03"));
    link->protocol().CheckMode = QStringLiteral("8bit");
    link->SendPacket(hex("01 04"), PacketKindData);
    // C5 + 01 + 04 is CA, and CA XOR FF gives the check byte 35.
    EXPECT_EQ(fake->takeWritten(), hex("02 C5 01 04 35 03"));
}

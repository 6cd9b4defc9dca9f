/*
 * Checks that fs::ByteReader gets back what fs::ByteWriter wrote, field by field in the same
 * order, and that both refuse to go outside their data. A reader's failed call throws and must not
 * move its position.
 */
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"

#include <gtest/gtest.h>

TEST(Bytes, RoundTripOfEveryFieldWidthAndOrder)
{
    fs::ByteWriter w;
    w.u8(0xAB)
        .u16le(0x1234)
        .u16be(0x1234)
        .u24le(0x123456)
        .u24be(0x123456)
        .u32le(0x89ABCDEF)
        .u32be(0x89ABCDEF)
        .i16le(-2)
        .i32be(-3)
        .f32le(1.5f)
        .f64le(-0.25)
        .bytes("OVL")
        .zeros(2);
    const QByteArray data = w.data();
    ASSERT_EQ(data.size(), 1 + 2 + 2 + 3 + 3 + 4 + 4 + 2 + 4 + 4 + 8 + 3 + 2);
    // Offset 1 follows the single u8; the two 16-bit fields show the same value in both byte
    // orders.
    EXPECT_EQ(data.mid(1, 4), QByteArray::fromHex("34121234"));
    EXPECT_EQ(data.mid(11, 8), QByteArray::fromHex("efcdab8989abcdef"));

    fs::ByteReader r(data);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.u16le(), 0x1234);
    EXPECT_EQ(r.u16be(), 0x1234);
    EXPECT_EQ(r.u24le(), 0x123456u);
    EXPECT_EQ(r.u24be(), 0x123456u);
    EXPECT_EQ(r.u32le(), 0x89ABCDEFu);
    EXPECT_EQ(r.u32be(), 0x89ABCDEFu);
    EXPECT_EQ(r.i16le(), -2);
    EXPECT_EQ(r.i32be(), -3);
    // 1.5 and -0.25 are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(r.f32le(), 1.5f);
    EXPECT_EQ(r.f64le(), -0.25);
    EXPECT_EQ(r.bytes(3), QByteArray("OVL"));
    EXPECT_EQ(r.remaining(), 2);
    r.skip(2);
    EXPECT_TRUE(r.atEnd());
}

TEST(Bytes, ReadsPastTheEndThrowAndLeaveThePositionAlone)
{
    const QByteArray data = QByteArray::fromHex("010203");
    fs::ByteReader r(data);
    r.u8();
    // Two bytes remain after the first read, too few for four.
    EXPECT_THROW(r.u32le(), fs::ShortRead);
    EXPECT_EQ(r.pos(), 1);
    EXPECT_THROW(r.bytes(-1), fs::ShortRead);
    EXPECT_THROW(r.seek(4), fs::ShortRead);
    EXPECT_THROW(r.peek(3), fs::ShortRead);
    // Gets the last two bytes, which shows that the four failed calls consumed nothing.
    EXPECT_EQ(r.u16be(), 0x0203);
    EXPECT_THROW(r.u8(), fs::ShortRead);
}

TEST(Bytes, PatchesStayInsideTheBuffer)
{
    fs::ByteWriter w;
    w.zeros(4);
    w.patchU16be(2, 0xBEEF);
    EXPECT_EQ(w.data(), QByteArray::fromHex("0000beef"));
    // Four bytes from offset 1 would end one past the 4-byte buffer.
    EXPECT_THROW(w.patchU32le(1, 1), std::out_of_range);
}

/*
 * Checks the conversions between single bytes and UTF-16, first character by character, then for
 * whole strings. Bytes map to the code point of their own number except from 0x80 to 0x9F, where
 * the table gives the expected values. The string tests lean on the character tests: they compare
 * fromAnsi with toUnicode rather than with values of their own.
 */
#include "platform/charset/Charset.h"

#include <gtest/gtest.h>

namespace {

struct HighByte {
    unsigned char byte;
    char16_t ch;
};

// Every byte from 0x80 to 0x9F; the unassigned five stand for the control character of their number.
constexpr HighByte kHighBytes[] = {
    {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
    {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0x008D},
    {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D},
    {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
    {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178},
};

TEST(Charset, HighBytesMapBothWays)
{
    for (const auto& hb : kHighBytes) {
        SCOPED_TRACE(testing::Message() << std::hex << int(hb.byte));
        EXPECT_EQ(charset::toUnicode(hb.byte), hb.ch);
        // Zero is not a byte of the table, so a call that returned true without writing b would be
        // noticed.
        unsigned char b = 0;
        ASSERT_TRUE(charset::fromUnicode(hb.ch, &b));
        EXPECT_EQ(b, hb.byte);
    }
}

TEST(Charset, AsciiAndLatin1RangeAreIdentity)
{
    for (unsigned v = 0; v < 256; ++v) {
        // These 32 values are the table's, checked in the test above.
        if (v >= 0x80 && v <= 0x9F)
            continue;
        EXPECT_EQ(charset::toUnicode(static_cast<unsigned char>(v)), char16_t(v));
        unsigned char b = 0;
        ASSERT_TRUE(charset::fromUnicode(v, &b));
        EXPECT_EQ(b, v);
    }
}

TEST(Charset, EveryByteStringSurvivesARoundTrip)
{
    QByteArray all;
    for (int v = 0; v < 256; ++v)
        all.append(char(v));
    const QString text = charset::fromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(text[v].unicode(), charset::toUnicode(static_cast<unsigned char>(v))) << v;
    EXPECT_EQ(charset::fromAnsi("plain ASCII"), QStringLiteral("plain ASCII"));
    EXPECT_EQ(charset::toAnsi(text), all);
    EXPECT_TRUE(charset::isAnsi(text));
}

TEST(Charset, UnrepresentableCharactersBecomeQuestionMarks)
{
    // C1 controls whose byte holds a printable character, Latin Extended, CJK, a character
    // outside the basic plane (one '?', not two), and lone surrogates.
    const QString text = QString::fromUtf16(u"a\u0080\u0085\u009F\u0100\u0141\u65E5") + QString::fromUcs4(U"\U0001F600")
                         + QChar(0xD800) + QStringLiteral("z") + QChar(0xDC00);
    // Eight marks stand between a and z: three controls, three letters, one for the whole
    // surrogate pair and one for the lone 0xD800, which must not swallow the z after it.
    EXPECT_EQ(charset::toAnsi(text), QByteArray("a????????z?"));
    EXPECT_FALSE(charset::isAnsi(text));
    // The accented e and o and the euro sign survive; U+0141 and U+017A have no byte, and each
    // becomes one question mark.
    EXPECT_EQ(charset::throughAnsi(QString::fromUtf16(u"Caf\u00E9 \u20AC5 \u0141\u00F3d\u017A")),
              QString::fromUtf16(u"Caf\u00E9 \u20AC5 ?\u00F3d?"));
}

TEST(Charset, EmbeddedZeroBytesAreKept)
{
    // The length is given because the constructor would otherwise stop at the zero and keep only
    // the a.
    const QByteArray bytes("a\0b", 3);
    EXPECT_EQ(charset::toAnsi(charset::fromAnsi(bytes)), bytes);
}

} // namespace

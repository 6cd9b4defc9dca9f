/*
 * Checks the number formats of logo files against fixed byte values: levels split into two bytes,
 * colours as four 16-bit words, pixels packed across byte borders, and zero padding to a multiple
 * of 8. Colours are converted both ways, so a change in one direction shows up as a mismatch with
 * the other. The padding tests work on real files in a temporary folder and also cover files that
 * may not be written.
 */
#include "common/logofile/LogoEncoding.h"

#include "platform/vb/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace logofile;

namespace {

// size() counts elements, so this fits only arrays of one-byte elements. The bytes are copied,
// which lets callers pass a temporary.
QByteArray bytesOf(const auto& array)
{
    return QByteArray(reinterpret_cast<const char*>(array.data()), qsizetype(array.size()));
}

} // namespace

TEST(LogoEncoding, TwoByteValueFromRealSplitsHighAndLowByte)
{
    // 1372.16 / 256 = 5.36, so the high byte is 5; the remaining 0.36 * 256 = 92.16 rounds to 92,
    // or 0x5C.
    EXPECT_EQ(twoByteFromReal(1372.16), 0x055C);
    EXPECT_EQ(twoByteFromReal(2048), 0x0800);
    EXPECT_EQ(twoByteFromReal(0), 0);
    // The low byte is rounded on its own: 255.6 keeps the high byte 0 and rounds the low byte to 0.
    EXPECT_EQ(twoByteFromReal(255.6), 0x0000);
    // A half goes to the even neighbour, so 128.5 gives 128 and not 129.
    EXPECT_EQ(twoByteFromReal(128.5), 128);
    // Values outside 0 to 65535 do not fit in two bytes and raise an error instead of wrapping
    // round.
    EXPECT_THROW(twoByteFromReal(-1), vb::VbError);
    EXPECT_THROW(twoByteFromReal(65536), vb::VbError);
}

TEST(LogoEncoding, MaxLevelFromSliderAndBack)
{
    // The slider runs against the level: 33 percent leaves 67 percent of 2048, which is 1372.16
    // and is stored as 0x055C.
    EXPECT_EQ(maxLevelFromPercent(33, 2048), 0x055C);
    EXPECT_EQ(maxLevelFromPercent(0, 2048), 0x0800);
    EXPECT_EQ(maxLevelFromPercent(100, 2048), 0);
    EXPECT_EQ(maxLevelScale(2), 2048);
    EXPECT_EQ(maxLevelScale(1), 512);
    EXPECT_EQ(maxLevelScale(0), 512);
    // The way back needs the same scale: 192 / 512 = 0.375 gives 62.5 percent, while 192 / 2048 =
    // 0.09375 gives 90.625.
    EXPECT_DOUBLE_EQ(percentFromMaxLevel(192, 512), 62.5);
    EXPECT_DOUBLE_EQ(percentFromMaxLevel(192, 2048), 90.625);
}

TEST(LogoEncoding, EightByteColourOfWindowsColours)
{
    struct Case {
        std::uint32_t colour;
        QByteArray bytes;
    };
    // Each row holds Y, Cb, Cr and the key level as big-endian words. White is 03AC = 940 with
    // both colour differences at 0200 = 512. Windows colours keep red in the low byte, so 0x0000FF
    // is pure red, with Cr at 03C0 = 960.
    const Case cases[] = {
        {0xFFFFFF, QByteArray::fromHex("03AC0200020003FF")},
        {0x000000, QByteArray::fromHex("00400200020003FF")},
        {0x0000FF, QByteArray::fromHex("0146016903C003FF")},
    };
    for (const auto& c : cases) {
        const EightByteColour colour = colourToEightByte(c.colour, HandsKeyLevel);
        EXPECT_EQ(bytesOf(colour.bytes()).toHex(), c.bytes.toHex());
        EXPECT_EQ(YCbCrToColor(c.bytes), std::int32_t(c.colour));
        EXPECT_EQ(EightByteColour::fromBytes(c.bytes), colour);
    }
}

TEST(LogoEncoding, ColourBackFromBytesRefusesAndLimits)
{
    // -1 marks input that is refused: here only six bytes, and next a first word with its top bit
    // set.
    EXPECT_EQ(YCbCrToColor(QByteArray::fromHex("03AC02000200")), -1);
    EXPECT_EQ(YCbCrToColor(QByteArray::fromHex("83AC0200020003FF")), -1);
    // Y = 0 drives red and blue below 0: they are limited to 0.
    const std::int32_t dark = YCbCrToColor(QByteArray::fromHex("0000020002000000"));
    EXPECT_EQ(dark & 0xFF, 0);
    EXPECT_EQ((dark >> 16) & 0xFF, 0);
}

TEST(LogoEncoding, KeyLevelOfTextElements)
{
    EXPECT_EQ(keyLevelFromPercent(100), 1023);
    // Half of 1023 is 511.5, and the fraction is dropped rather than rounded up.
    EXPECT_EQ(keyLevelFromPercent(50), 511);
    EXPECT_EQ(keyLevelFromPercent(0), 0);
    EXPECT_EQ(colourToEightByte(0xFFFFFF, keyLevelFromPercent(50)).K, 511);
}

TEST(LogoEncoding, PacksPixelsMostSignificantBitFirst)
{
    // 4 + 10 + 10 bits fill three bytes: 1000, then 1110101100 for 940, then 1000000000 for 512,
    // which reads 8eb200.
    EXPECT_EQ(bytesOf(packPixelType1(8, 940, 512)).toHex(), QByteArray("8eb200"));
    // Four 12-bit values take six bytes, so each value is exactly three hex digits of the result.
    EXPECT_EQ(bytesOf(packPixel12(0x800, 0x801, 0x400, 0xEB0)).toHex(), QByteArray("800801400eb0"));
    EXPECT_EQ(bytesOf(packPixel12(0, 2048, 2048, 3760)).toHex(), QByteArray("000800800eb0"));
}

TEST(LogoEncoding, KeyCodesOfType1Files)
{
    // The rows sit on the borders between codes. They fit (key + 16) / 32 without the remainder:
    // 47 gives 63 / 32 = 1, 48 gives 64 / 32 = 2, and 255 gives 8, so there are nine codes and not
    // eight.
    const std::pair<int, int> cases[] = {{0, 0},   {15, 0},  {16, 1},  {47, 1}, {48, 2},
                                         {128, 4}, {239, 7}, {240, 8}, {255, 8}};
    for (auto [key, code] : cases)
        EXPECT_EQ(keyCodeType1(key), code) << key;
}

TEST(LogoEncoding, PaddingAppendsZerosAndKeepsTheLastByte)
{
    // 1001 is 1 past a multiple of 8 and needs 7 more; an exact multiple needs 0, not another 8.
    EXPECT_EQ(paddingTo8(1001), 7);
    EXPECT_EQ(paddingTo8(1000), 0);
    EXPECT_EQ(paddingTo8(5816), 0);
    EXPECT_EQ(paddingTo8(132), 4);

    QByteArray bytes(132, '\x5A');
    padToMultipleOf8(bytes);
    ASSERT_EQ(bytes.size(), 136);
    EXPECT_EQ(bytes.at(131), '\x5A');
    EXPECT_EQ(bytes.right(4), QByteArray(4, '\0'));
}

TEST(LogoEncoding, PadsAFileOnDiskOnlyWhenNeeded)
{
    QTemporaryDir dir;
    const QString odd = dir.filePath("odd.ovl");
    const QString even = dir.filePath("even.ovl");
    {
        // Both files are closed at the end of this block, so their bytes are on disk before the
        // padding opens them by name.
        QFile f(odd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1001, '\x11'));
        QFile g(even);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(1000, '\x22'));
    }
    // A file that needs nothing is not opened for writing, read-only or not.
    QFile::setPermissions(even, QFileDevice::ReadOwner);
    EXPECT_TRUE(padFileToMultipleOf8(even));

    QString error;
    ASSERT_TRUE(padFileToMultipleOf8(odd, &error)) << error.toStdString();
    QFile f(odd);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray padded = f.readAll();
    EXPECT_EQ(padded.size(), 1008);
    EXPECT_EQ(padded.left(1001), QByteArray(1001, '\x11'));
    EXPECT_EQ(padded.right(7), QByteArray(7, '\0'));
}

TEST(LogoEncoding, ReadOnlyFileIsLeftAsItIsWhenPaddingFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ro.ovl");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 12 bytes would need 4 more, so the padding really has to write and meets the read-only
        // permission.
        f.write(QByteArray(12, '\x33'));
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // A missing file fails too, and the error text may be left out of the call.
    EXPECT_FALSE(padFileToMultipleOf8(dir.filePath("missing.ovl")));
    // A user such as root can write despite the permission, so the failure could not be provoked.
    if (QFileInfo(path).isWritable())
        GTEST_SKIP() << "running with rights that ignore file permissions";
    QString error;
    EXPECT_FALSE(padFileToMultipleOf8(path, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(12, '\x33'));
}

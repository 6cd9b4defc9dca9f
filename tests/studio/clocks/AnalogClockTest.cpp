// The clock model: colour bytes and custom hand bitmaps.
#include "studio/clocks/AnalogClock.h"

#include "tests/studio/clocks/HandBitmaps.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// The explicit length matters because the bytes may contain zeros, which would end a C string
// early.
QByteArray hex(const std::array<std::uint8_t, 8>& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), 8).toHex(' ').toUpper();
}

// Joins two bytes with the high one first: 03 AC gives 3 * 256 + 172 = 940.
int word(const std::array<std::uint8_t, 8>& b, int at)
{
    return b[size_t(at)] * 256 + b[size_t(at) + 1];
}

// A failed ASSERT here leaves this helper only; the calling test is marked as failed but goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An 8-bit bitmap header of the given fields with a grey ramp palette and `pixels`.
QByteArray bitmap(int bits, int compression, int width, int height, const QByteArray& pixels)
{
    // 1078 bytes are the 14-byte file header, the 40-byte info header and 256 palette entries of 4
    // bytes. The palette is written for any depth, so the pixels start at the same offset in each
    // test file.
    QByteArray b(1078, '\0');
    // Bitmap fields are little-endian, so the lowest byte goes first whatever the byte order of
    // the machine.
    auto le32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    le32(2, quint32(1078 + pixels.size()));
    le32(10, 1078);
    le32(14, 40);
    le32(18, quint32(width));
    // A negative height marks a top-down bitmap. The cast keeps its two's complement bits: -128 is
    // written as 0xFFFFFF80.
    le32(22, quint32(height));
    b[26] = 1;
    b[28] = char(bits);
    le32(30, quint32(compression));
    // Entry i gets blue, green and red equal to i, so a pixel's index is also its grey value. The
    // fourth byte of each entry stays zero.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            b[54 + 4 * i + c] = char(i);
    return b + pixels;
}

} // namespace

TEST(AnalogClock, NewObjectHasItsStepsAndNoFlags)
{
    const clsAnalogClock c;
    EXPECT_EQ(c.n_Hour, 24);
    EXPECT_EQ(c.n_Minute, 60);
    EXPECT_EQ(c.n_Second, 15);
    EXPECT_FALSE(c.AutoHands || c.GenerateAutoHands || c.CreateOVHFile || c.AutoHandsSettings);
    EXPECT_EQ(c.GetHandByteSize(), 0);
}

// The bytes form four words. The first goes from 64 for black to 940 for white, the next two rest
// at 512 when the colour is grey, and the last is 1023 in these cases. Red, in the low byte, gives
// 326, 361 and 960.
TEST(AnalogClock, ColourBytesOfWhiteBlackAndRed)
{
    EXPECT_EQ(hex(clsAnalogClock::GetColorArray(0xFFFFFF)), "03 AC 02 00 02 00 03 FF");
    EXPECT_EQ(hex(clsAnalogClock::GetColorArray(0x000000)), "00 40 02 00 02 00 03 FF");
    EXPECT_EQ(hex(clsAnalogClock::GetColorArray(0x0000FF)), "01 46 01 69 03 C0 03 FF");
}

TEST(AnalogClock, ColourBytesAgreeWithAReferenceConverter)
{
    // Each row holds a hexadecimal RGB colour and the three decimal words expected for it.
    QFile f(testsupport::dataPath(QStringLiteral("clocks/reference_colours.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    int rows = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // This f hides the file of the same name inside the loop; the stream keeps its pointer to
        // the outer one.
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        const quint32 rgb = f[0].toUInt(nullptr, 16);
        // Windows colours keep red in the low byte.
        const quint32 colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        const auto b = clsAnalogClock::GetColorArray(colour);
        // A difference of 1 is allowed, so the two converters may round differently.
        EXPECT_NEAR(word(b, 0), f[1].toInt(), 1) << line.toStdString();
        EXPECT_NEAR(word(b, 2), f[2].toInt(), 1) << line.toStdString();
        EXPECT_NEAR(word(b, 4), f[3].toInt(), 1) << line.toStdString();
        ++rows;
    }
    // Without a minimum, a file holding only comments would pass without comparing anything.
    EXPECT_GE(rows, 11);
}

// Later tests must not hide earlier ones. The reserved-byte case is also 24 bit, yet reports
// BmpNotWindows, which shows that the reserved bytes are tested before the depth.
TEST(AnalogClock, HeaderTestsInTheirOrder)
{
    QTemporaryDir dir;
    const QByteArray pixels(128 * 128, '\0');
    struct Case {
        const char* name;
        QByteArray file;
        int number;
    };
    QByteArray ba = bitmap(8, 0, 128, 128, pixels);
    ba[1] = 'A';
    QByteArray reserved = bitmap(24, 0, 128, 128, pixels);
    reserved[6] = 1;
    QByteArray os2 = bitmap(8, 0, 128, 128, pixels);
    // Offset 14 holds the size of the info header, which is 12 for the OS/2 form and 40 for the
    // accepted one.
    os2[14] = 12;
    const Case cases[] = {
        {"BA", ba, BmpNotABitmap},
        {"reserved before depth", reserved, BmpNotWindows},
        {"OS/2 core header", os2, BmpNotWindows},
        {"24 bit", bitmap(24, 0, 128, 128, pixels), BmpNot8Bit},
        {"RLE8", bitmap(8, 1, 128, 128, pixels), BmpNot8Bit},
        {"64 x 64", bitmap(8, 0, 64, 64, pixels), BmpWrongSize},
        {"top-down", bitmap(8, 0, 128, -128, pixels), BmpWrongSize},
        {"truncated pixels", bitmap(8, 0, 128, 128, pixels.left(100)), BmpNotABitmap},
        {"empty", QByteArray(), BmpNotABitmap},
    };
    clsAnalogClock clock;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("case.bmp"));
        writeFile(path, c.file);
        // The odd width is a marker: a refused file must leave the earlier width in place.
        clock.BMPWidth = 7;
        EXPECT_TRUE(clock.GetBMPArray(path).isEmpty()) << c.name;
        EXPECT_EQ(clock.ErrNumber, c.number) << c.name;
        EXPECT_EQ(clock.BMPWidth, 7) << c.name;
    }
    // A file that does not exist reports 53 and not one of the Bmp codes.
    clock.GetBMPArray(dir.filePath(QStringLiteral("missing.bmp")));
    EXPECT_EQ(clock.ErrNumber, 53);
    writeFile(dir.filePath(QStringLiteral("d.bmp")), bitmap(24, 0, 128, 128, pixels));
    clock.GetBMPArray(dir.filePath(QStringLiteral("d.bmp")));
    EXPECT_EQ(clock.ErrDescription, "Only 8 Bit Bitmaps Supported, Contact Orvane for an Update");

    // A good read keeps the last failure's number.
    QByteArray ramp(128 * 128, '\0');
    // With the grey ramp palette these are greys 255, 128 and 1. Levels are half the grey, rounded
    // up: 128, 64 and 1.
    ramp[0] = char(255);
    ramp[1] = char(128);
    ramp[2] = char(1);
    writeFile(dir.filePath(QStringLiteral("good.bmp")), bitmap(8, 0, 128, 128, ramp));
    const QByteArray levels = clock.GetBMPArray(dir.filePath(QStringLiteral("good.bmp")));
    ASSERT_EQ(levels.size(), 16384);
    EXPECT_EQ(std::uint8_t(levels[0]), 128);
    EXPECT_EQ(std::uint8_t(levels[1]), 64);
    EXPECT_EQ(std::uint8_t(levels[2]), 1);
    EXPECT_EQ(clock.BMPWidth, 128);
    // Success does not reset the number, so callers must judge a read by the returned array and
    // not by ErrNumber.
    EXPECT_EQ(clock.ErrNumber, BmpNot8Bit);
}

// Checks real encoder output, where the palette may not match the indices. The levels must follow
// the palette colour and not the raw index.
TEST(AnalogClock, BitmapsOfImageToolsReadTheirLevels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(handbitmaps::make(dir.path()));
    clsAnalogClock clock;
    // PIL's identity palette: file 03 of the hours set.
    const QString pil = dir.filePath(QStringLiteral("Hours03.bmp"));
    const QByteArray fromPil = clock.GetBMPArray(pil);
    ASSERT_EQ(fromPil.size(), 16384);
    for (int i = 0; i < 16384; ++i)
        ASSERT_EQ(std::uint8_t(fromPil[i]), handbitmaps::expectedLevel(0, 3, i)) << i;

    // ImageMagick's 64-colour palette maps index i to grey 4 i: the levels are the same.
    const QString im = dir.filePath(QStringLiteral("im.bmp"));
    // BMP3 asks for the plain 40-byte header, and dithering is switched off because it would
    // change pixels.
    ASSERT_TRUE(handbitmaps::convert({pil, "+dither", "-colors", "64", "-compress", "None", "BMP3:" + im}));
    const QByteArray imFile = testsupport::readFile(im);
    // 54 is the start of the palette, 4 skips entry 0 and 2 picks the red byte. If entry 1 were
    // grey 1, reading indices as greys would pass unnoticed.
    ASSERT_NE(std::uint8_t(imFile[54 + 4 + 2]), 1); // palette entry 1 is not grey 1
    EXPECT_EQ(clock.GetBMPArray(im), fromPil);

    // RLE8 and 4-bit files are refused.
    const QString rle = dir.filePath(QStringLiteral("rle.bmp"));
    ASSERT_TRUE(handbitmaps::convert({pil, "-compress", "RLE", "BMP3:" + rle}));
    EXPECT_TRUE(clock.GetBMPArray(rle).isEmpty());
    EXPECT_EQ(clock.ErrNumber, BmpNot8Bit);
    const QString four = dir.filePath(QStringLiteral("four.bmp"));
    ASSERT_TRUE(handbitmaps::convert({pil, "-colors", "16", "BMP3:" + four}));
    // The RLE failure left the same number behind, so it is cleared to prove that the 4-bit file
    // sets it again.
    clock.ErrNumber = 0;
    EXPECT_TRUE(clock.GetBMPArray(four).isEmpty());
    EXPECT_EQ(clock.ErrNumber, BmpNot8Bit);
    EXPECT_EQ(clock.ErrDescription, "Only 8 Bit Bitmaps Supported, Contact Orvane for an Update");
}

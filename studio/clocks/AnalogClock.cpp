/*
 * Turns a custom hand bitmap into one brightness level per pixel and a hand colour into its stored
 * bytes. GetBMPArray reads the file and leaves the checking and decoding to handBitmapLevels,
 * which tests the headers and offsets before it touches the palette or pixels. An empty result is
 * the sign of failure, and the object's error fields then say why.
 */
#include "studio/clocks/AnalogClock.h"

#include <QFile>

#include <cmath>

namespace {

// Low byte first. The caller must make sure that at + 4 is within the data. Going through uint8_t
// keeps a byte such as 0x80 at 128, where a signed char would spread its sign over the upper bits.
std::uint32_t le32(QByteArrayView b, qsizetype at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8
           | std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t le16(QByteArrayView b, qsizetype at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// Returns the empty array, so a failed test can set the error and leave in one statement.
QByteArray fail(int& number, QString& description, int n, const char* text)
{
    number = n;
    description = QString::fromLatin1(text);
    return {};
}

} // namespace

std::array<std::uint8_t, 8> clsAnalogClock::GetColorArray(std::uint32_t color)
{
    // The mask drops the top byte, leaving red, green and blue.
    return logofile::colourToEightByte(color & 0xFFFFFFu, logofile::HandsKeyLevel).bytes();
}

QByteArray handBitmapLevels(QByteArrayView file, int& number, QString& description, double& width, double& height)
{
    static const char* const notBitmap = "Not a Valid Bitmap, or File Corrupt";
    static const char* const notWindows = "Not a Valid Windows Bitmap, suspected OS/2 Bitmap or File Corrupt";
    static const char* const not8Bit = "Only 8 Bit Bitmaps Supported, Contact Orvane for an Update";
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M')
        return fail(number, description, BmpNotABitmap, notBitmap);
    // The fixed fields read below end at byte 50, so this length makes those reads valid.
    if (file.size() < 54)
        return fail(number, description, BmpNotABitmap, notBitmap);
    if (le32(file, 6) != 0)
        return fail(number, description, BmpNotWindows, notWindows);
    const std::uint32_t infoSize = le32(file, 14);
    // An OS/2 core header, or one too short to hold the fields read below.
    if (infoSize < 40)
        return fail(number, description, BmpNotWindows, notWindows);
    // Compression must be 0, since the pixel loop takes one byte as one pixel.
    if (le16(file, 28) != 8 || le32(file, 30) != 0)
        return fail(number, description, BmpNot8Bit, not8Bit);
    const std::int32_t w = std::int32_t(le32(file, 18));
    const std::int32_t h = std::int32_t(le32(file, 22));
    // A negative height, which marks rows stored top first, fails here too: -128 is not 128.
    if (w != HandBitmapSide || h != HandBitmapSide)
        return fail(number, description, BmpWrongSize, "Hand Bitmaps must be 128 x 128 Pixels");

    // The palette follows the information header; 0 colours used means 256.
    std::uint32_t colours = le32(file, 46);
    if (colours == 0 || colours > 256)
        colours = 256;
    const qsizetype paletteAt = 14 + qsizetype(infoSize);
    const qsizetype pixelsAt = le32(file, 10);
    const qsizetype side = HandBitmapSide;
    // The offset is checked against the size before the subtraction. A usual file has its pixels
    // at 14 + 40 + 1024 = 1078 and needs 1078 + 16384 = 17462 bytes.
    if (paletteAt > file.size() || pixelsAt < paletteAt || pixelsAt > file.size()
        || file.size() - pixelsAt < side * side)
        return fail(number, description, BmpNotABitmap, notBitmap);
    std::array<std::uint8_t, 256> level{};
    for (std::uint32_t i = 0; i < colours; ++i) {
        const qsizetype entry = paletteAt + 4 * qsizetype(i);
        if (entry + 4 > pixelsAt)
            break; // entries the file lacks stay black
        // Palette entries are stored as blue, green, red and a spare byte, so red is at offset 2.
        const int red = std::uint8_t(file[entry + 2]);
        // Scales 0..255 to 0..128, rounding to the nearest: 255 gives 128, and 127 gives 63.75,
        // stored as 64.
        level[i] = std::uint8_t(std::floor(red * 128.0 / 255.0 + 0.5));
    }
    width = w;
    height = h;
    QByteArray out(side * side, Qt::Uninitialized);
    // Rows are 128 bytes, already a multiple of 4: no padding between them.
    for (qsizetype i = 0; i < side * side; ++i)
        out[i] = char(level[std::uint8_t(file[pixelsAt + i])]);
    return out;
}

QByteArray clsAnalogClock::GetBMPArray(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        // Reported for whatever reason the file could not be opened.
        ErrNumber = 53;
        ErrDescription = QStringLiteral("File not found");
        return {};
    }
    // A hand bitmap is about 17 KB; a far larger file is not one.
    const QByteArray file = f.read(1 << 20);
    int number = 0;
    QString description;
    QByteArray levels = handBitmapLevels(file, number, description, BMPWidth, BMPHeight);
    // A success holds 16384 bytes, so empty can only mean failure.
    if (levels.isEmpty()) {
        ErrNumber = number;
        ErrDescription = description;
    }
    return levels;
}

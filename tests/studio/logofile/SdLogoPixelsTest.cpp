// The SD pixel records of the still, slate and animation writers.
#include "studio/logofile/SdLogoPixels.h"

#include "tests/studio/logofile/SdReferenceEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace sdpixels;
using sdreference::referenceEncode;

namespace {

// Copies into unsigned bytes because QByteArray holds char, which is signed on many platforms:
// there 0x80 would read as -128 and fail the comparisons and shifts below.
std::vector<std::uint8_t> bytesOf(const QByteArray& a)
{
    return std::vector<std::uint8_t>(a.begin(), a.end());
}

// One row of n equal pixels. With equal neighbours the chroma weights 1/4, 1/2 and 1/4 give back
// the pixel's own value, so the expected bytes follow from one colour.
LogoPixelTable uniformRow(std::uint8_t r, std::uint8_t g, std::uint8_t b, int key, int n)
{
    return LogoPixelTable{LogoPixelRow(std::size_t(n), convertSdPixel(r, g, b, std::int16_t(key)))};
}

} // namespace

TEST(SdLogoPixels, WhiteAndBlackRecords)
{
    // Key 255 becomes 2048 (0x800), neutral chroma is 2048 and white luma is 256 + 3504 = 3760
    // (0xEB0). Packed as pair key, chroma, own key and luma at 12 bits each, that reads 800 800
    // 800 EB0, six bytes per pixel.
    const auto white = bytesOf(encodeSdPixelRows(uniformRow(255, 255, 255, 255, 4)));
    ASSERT_EQ(white.size(), 24u);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(std::vector<std::uint8_t>(white.begin() + 6 * p, white.begin() + 6 * p + 6),
                  (std::vector<std::uint8_t>{0x80, 0x08, 0x00, 0x80, 0x0E, 0xB0}));
    // Black keeps chroma at 2048 but has key 0 and luma 256 (0x100), hence 000 800 000 100.
    const auto black = bytesOf(encodeSdPixelRows(uniformRow(0, 0, 0, 0, 2)));
    EXPECT_EQ(std::vector<std::uint8_t>(black.begin(), black.begin() + 6),
              (std::vector<std::uint8_t>{0x00, 0x08, 0x00, 0x00, 0x01, 0x00}));
}

TEST(SdLogoPixels, RedRowKeysAndChromaRounding)
{
    const auto red = uniformRow(255, 0, 0, 255, 4);
    // Luma is 0.299 x 3504 + 256 = 1303.7, rounded to 1304. Even pixels carry Cb and odd ones Cr,
    // so the row yields 1444 and 3839 in turn.
    EXPECT_EQ(red[0][0].Y, 1304);
    EXPECT_EQ(field12(sdChroma(red[0], 0)), 1444);
    EXPECT_EQ(field12(sdChroma(red[0], 1)), 3839);
    EXPECT_EQ(field12(sdChroma(red[0], 2)), 1444);
    EXPECT_EQ(field12(sdChroma(red[0], 3)), 3839);

    // 128 x 2048 / 255 = 1028.02, rounded to 1028. Full key is 2048, not the field's maximum of
    // 4095.
    EXPECT_EQ(sdKeyField(128), 1028);
    EXPECT_EQ(sdKeyField(255), 2048);
    EXPECT_EQ(sdKeyField(0), 0);

    // Keys 255 and 0 on a pair: pixel 1 carries the pair key 2048 and its own 0.
    LogoPixelTable pair{{convertSdPixel(9, 9, 9, 255), convertSdPixel(9, 9, 9, 0)}};
    const auto b = bytesOf(encodeSdPixelRows(pair));
    // Record 1 starts at byte 6. Its two keys end in the upper halves of bytes 7 and 10, whose
    // lower halves belong to chroma and luma, hence the shifts.
    EXPECT_EQ(b[6], 0x80);
    EXPECT_EQ(b[7] >> 4, 0x0);
    EXPECT_EQ(b[9], 0x00);
    EXPECT_EQ(b[10] >> 4, 0x0);

    // Cb 2048 and 2049 give 2048.25 for pixel 0, written as 2049.
    LogoPixelRow row(2);
    row[0].Cb = 2048;
    row[1].Cb = 2049;
    EXPECT_DOUBLE_EQ(sdChroma(row, 0), 2048.25);
    // A fraction goes up to the next whole number, not to the nearest, and values outside 0 to
    // 4095 stop at the ends.
    EXPECT_EQ(field12(2048.25), 2049);
    EXPECT_EQ(field12(5000), 4095);
    EXPECT_EQ(field12(-3), 0);
}

TEST(SdLogoPixels, RandomPictureMatchesAnIndependentEncoder)
{
    const int w = 40, h = 9;
    gdi::Dib fill(w, h, 24), key(w, h, 24);
    std::mt19937 rng(77);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            fill.setPixel(x, y, gdi::rgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
            const int k = int(rng() % 256);
            key.setPixel(x, y, gdi::rgb(k, k, k));
        }
    const LogoPlacementRect place{2, 6, 4, 32};
    const LogoPixelTable table = readSdPixelTable(fill, key, place);
    const QByteArray ours = encodeSdPixelRows(table);
    EXPECT_EQ(ours, referenceEncode(fill, key, 2, 6, 4, 32));
    // Appended to a file's bytes, the same records after what stood there.
    fs::ByteWriter file;
    file.bytes("HEAD");
    encodeSdPixelRows(table, file);
    EXPECT_EQ(file.data(), QByteArray("HEAD") + ours);
}

// Both roads, the table's and a row at a time, write what the independent
// encoder writes: rows of 1 to 33 records, rectangles reaching past every
// edge, runs of one colour and single pixels, 24- and 32-bit pictures.
TEST(SdLogoPixels, EveryRectangleEncodesAsTheIndependentEncoderEitherRoad)
{
    const int w = 40, h = 9;
    const struct {
        const char* name;
        LogoPlacementRect place; // first line, lines, first pixel, pixels
        int fillBits, keyBits;
    } cases[] = {
        {"inside, even", {2, 6, 4, 32}, 24, 24},
        {"inside, odd", {0, 9, 3, 33}, 24, 24},
        {"one record", {4, 1, 7, 1}, 24, 24},
        {"two records", {4, 2, 38, 2}, 24, 24},
        {"three records", {1, 3, 0, 3}, 24, 24},
        {"past the right edge", {0, 9, 30, 17}, 24, 24},
        {"left of the picture", {0, 4, -5, 12}, 24, 24},
        {"above and below", {-2, 13, 0, 40}, 24, 24},
        {"32-bit key", {1, 7, 1, 29}, 24, 32},
        {"32-bit fill", {1, 7, 2, 30}, 32, 24},
    };
    std::mt19937 rng(91);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gdi::Dib fill(w, h, c.fillBits), key(w, h, c.keyBits);
        gdi::ColorRef colour = 0;
        int level = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Half the pixels repeat the one before: runs of one colour and key.
                if (rng() % 2 == 0) {
                    colour = gdi::rgb(int(rng() % 256), int(rng() % 256), int(rng() % 256));
                    level = int(rng() % 256);
                }
                fill.setPixel(x, y, colour);
                key.setPixel(x, y, gdi::rgb(level, level, level));
            }
        const LogoPlacementRect& p = c.place;
        const QByteArray expected = referenceEncode(fill, key, p.FirstLine, p.LineCount, p.FirstPixel, p.PixelCount);
        EXPECT_EQ(encodeSdPixelRows(readSdPixelTable(fill, key, p)), expected);
        std::vector<LogoPixelRecord> line(std::size_t(p.PixelCount));
        QByteArray rows;
        for (int i = 0; i < p.LineCount; ++i) {
            // The line index i counts from the rectangle's first line, not from the top of the
            // picture.
            readSdRow(fill, key, p, i, line.data());
            // The row starts out filled with 0x5A, so a byte that encodeSdRow left unwritten would
            // show up as a difference from the expected rows.
            QByteArray row(qsizetype(line.size()) * 6, '\x5A');
            encodeSdRow(line.data(), line.size(), reinterpret_cast<std::uint8_t*>(row.data()));
            rows += row;
        }
        EXPECT_EQ(rows, expected);
    }
}

/*
 * Checks how a fill picture and a key picture become packed three-byte samples, from a single
 * pixel through rows and lines up to a whole rectangle. The convert helper drives the full path:
 * initTable ties table entries to pixel rows, calcHD_YCbCr fills them from the two device
 * contexts, and writeHD_YCbCrData appends the bytes. The table is what carries the pixels from the
 * second call to the third, so the calls must run in that order over the same table. Other tests
 * call the pixel, row, chroma and decode functions directly and compare them with worked values or
 * with each other.
 */
#include "platform/ycbcr/YCbCr.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "tests/support/FillKeyPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fill and key surfaces of one size; the fill starts white, the key black.
using Pictures = testsupport::FillKeyPictures;

// Runs the three calls over a rectangle as the library writer does; the samples appended.
QByteArray convert(const Pictures& p, int firstLine, int lines, int firstPixel, int pixels,
                   std::int32_t* calcResult = nullptr)
{
    // Both vectors get their full size before the loop, so no later growth moves a row after its
    // table entry has been set up.
    std::vector<ycbcr::PixelRow> rows(static_cast<std::size_t>(lines));
    std::vector<ycbcr::RowTableEntry> table(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Pixels.resize(std::size_t(pixels));
        EXPECT_EQ(ycbcr::initTable(table[i], rows[i]), 0);
    }
    std::int32_t a = 0, b = 0, c = 0;
    const std::int32_t r =
        ycbcr::calcHD_YCbCr(p.fillDc.get(), p.keyDc.get(), std::int16_t(firstLine), std::int16_t(firstLine + lines - 1),
                            std::int16_t(firstPixel), std::int16_t(firstPixel + pixels - 1), a, b, c, table);
    if (calcResult)
        *calcResult = r;
    // A refused rectangle yields an empty array, and the size checks below are skipped because a
    // and b are set to the height and width only on success.
    if (r != 0)
        return {};
    EXPECT_EQ(a, lines);
    EXPECT_EQ(b, pixels);
    fs::ByteWriter out;
    // The writer takes last indexes counted from zero within the table, not picture coordinates,
    // so firstLine and firstPixel play no part here.
    EXPECT_EQ(ycbcr::writeHD_YCbCrData(std::int16_t(lines - 1), std::int16_t(pixels - 1), out, table), 0);
    return out.data();
}

} // namespace

TEST(YCbCr, ConversionOfKnownColours)
{
    struct Case {
        std::uint8_t r, g, b;
        double Y, Cb, Cr;
    };
    // White and black pin the ends of the luma range, 940 and 64, with neutral chroma 512. Red
    // pins the upper end of Cr: 896 * 0.5 + 512 = 960.
    const Case cases[] = {
        {255, 255, 255, 940, 512, 512},
        {0, 0, 0, 64, 512, 512},
        {255, 0, 0, 250, 409, 960},
    };
    for (const Case& c : cases) {
        const ycbcr::PixelRecord p = ycbcr::convertHdPixel(c.r, c.g, c.b, 0);
        EXPECT_EQ(p.Y, c.Y);
        EXPECT_EQ(p.Cb, c.Cb);
        EXPECT_EQ(p.Cr, c.Cr);
    }
}

// The levels as the weights define them, in doubles: the whole-number
// conversion must give the same record for every colour.
TEST(YCbCr, EveryColourConvertsAsTheDefiningDoubles)
{
    constexpr double wr = 0.2126, wg = 0.7152, wb = 0.0722;
    // With the 0.5 added by the callers, floor rounds to the nearest whole number, halves upward.
    // For pure red, Y is 876 * 0.2126 + 64.5 = 250.74, which gives 250.
    auto whole = [](double v) { return std::int16_t(std::floor(v)); };
    int wrong = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const double rr = r / 255.0, gg = g / 255.0, bb = b / 255.0;
                const double y = rr * wr + gg * wg + bb * wb;
                const ycbcr::PixelRecord p =
                    ycbcr::convertHdPixel(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 7);
                // The factor 0.5 / (1 - weight) scales each colour difference to the range -0.5 to
                // 0.5, so Cb and Cr run from 64 to 960. The record must also carry the source
                // colour and the raw key value through unchanged.
                const bool same = p.Y == whole(876 * y + 64 + 0.5)
                                  && p.Cb == whole(896 * ((bb - y) * (0.5 / (1 - wb))) + 512 + 0.5)
                                  && p.Cr == whole(896 * ((rr - y) * (0.5 / (1 - wr))) + 512 + 0.5) && p.red == r
                                  && p.green == g && p.blue == b && p.keyLevel == 7;
                // The counter rises on each mismatch but only the first five are reported, so a
                // broken formula does not print up to 16.7 million failures.
                if (!same && ++wrong <= 5)
                    ADD_FAILURE() << "colour " << r << ", " << g << ", " << b;
            }
    EXPECT_EQ(wrong, 0);
}

TEST(YCbCr, KeyLevelSteps)
{
    // The pairs sit on both sides of the step edges. They fit (k + 16) / 32 in whole numbers: 47
    // gives 63 / 32 = 1, 48 gives 64 / 32 = 2, and 255 gives 8, so there are nine levels.
    const std::pair<int, int> cases[] = {{0, 0}, {15, 0}, {16, 1}, {47, 1}, {48, 2}, {239, 7}, {240, 8}, {255, 8}};
    for (auto [k, level] : cases)
        EXPECT_EQ(ycbcr::hdKeyLevel(k), level) << k;
}

TEST(YCbCr, WhiteAndBlackSamplesOfATwoByTwoLogo)
{
    Pictures white(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            white.key->setPixel(x, y, gdi::White);
    // A sample is 24 bits, high bits first: 4 for the key level, 10 for luma, 10 for chroma. Level
    // 8, luma 940 and chroma 512 are 1000 1110101100 1000000000, which reads as 8e b2 00.
    EXPECT_EQ(convert(white, 0, 2, 0, 2).toHex(), QByteArray("8eb2008eb2008eb2008eb200"));

    Pictures black(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            black.fill->setPixel(x, y, gdi::Black);
    // Level 0, luma 64 and chroma 512 pack to 01 02 00. The key picture is left at its black start
    // value.
    EXPECT_EQ(convert(black, 0, 2, 0, 2).toHex(), QByteArray("010200010200010200010200"));
}

TEST(YCbCr, ChromaFilterAndEdges)
{
    // Cb values 100, 200, 300 (odd count): the last Cb has no right neighbour and repeats its own.
    std::vector<ycbcr::PixelRecord> line(3);
    // Even positions carry Cb and odd ones Cr, so the two components get separate values here to
    // show which one was read.
    line[0].Cb = 100, line[1].Cb = 200, line[2].Cb = 300;
    line[0].Cr = 10, line[1].Cr = 21, line[2].Cr = 30;
    EXPECT_EQ(ycbcr::hdChroma(line.data(), 3, 0), 125); // 100/4 + 100/2 + 200/4
    // The Cr at position 1 is filtered around pixel 0, the even pixel before it, not around pixel
    // 1. Pixel 0 has no left neighbour and counts for it too, which gives the weights 10, 10 and
    // 21.
    EXPECT_EQ(ycbcr::hdChroma(line.data(), 3, 1), 13);  // 10/4 + 10/2 + 21/4 = 12.75, raised
    EXPECT_EQ(ycbcr::hdChroma(line.data(), 3, 2), 275); // 200/4 + 300/2 + 300/4
    // A single pixel takes its own value for both neighbours.
    EXPECT_EQ(ycbcr::hdChroma(line.data(), 1, 0), 100);
    // 512.25 is raised to 513; whole values stay.
    std::vector<ycbcr::PixelRecord> pair(2);
    // The quarter comes from 512/4 + 512/2 + 513/4, the smallest excess over a whole number this
    // filter can give.
    pair[0].Cb = 512, pair[1].Cb = 513;
    EXPECT_EQ(ycbcr::hdChroma(pair.data(), 2, 0), 513);
    pair[1].Cb = 512;
    EXPECT_EQ(ycbcr::hdChroma(pair.data(), 2, 0), 512);
}

TEST(YCbCr, OddWidthRectangleWritesEveryPixel)
{
    Pictures p(5, 1);
    for (int x = 0; x < 5; ++x)
        p.key->setPixel(x, 0, gdi::White);
    const QByteArray data = convert(p, 0, 1, 0, 3);
    // Three pixels of three bytes each: an odd width is neither padded nor cut to a whole Cb and
    // Cr pair.
    ASSERT_EQ(data.size(), 9);
    EXPECT_EQ(data.toHex(), QByteArray("8eb2008eb2008eb200"));
    // A rectangle of one pixel at the right edge starts on an odd count as well, and its first
    // sample still carries Cb.
    const QByteArray one = convert(p, 0, 1, 4, 1);
    EXPECT_EQ(one.toHex(), QByteArray("8eb200"));
}

TEST(YCbCr, PixelsOutsideThePicturesReadAsBlack)
{
    Pictures p(2, 1);
    p.key->setPixel(0, 0, gdi::White);
    p.key->setPixel(1, 0, gdi::White);
    // The rectangle is four pixels wide over pictures of two. The missing pixels count as black
    // fill with key 0 and are still written, so the output keeps the size that was asked for.
    const QByteArray data = convert(p, 0, 1, 0, 4);
    EXPECT_EQ(data.toHex(), QByteArray("8eb200"
                                       "8eb200"
                                       "010200"
                                       "010200"));
    const std::vector<ycbcr::HdSample> s = ycbcr::decodeHdSamples(data, 1, 4);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[2].keyLevel, 0);
    EXPECT_EQ(s[2].luma, 64);
    EXPECT_EQ(s[3].luma, 64);
}

TEST(YCbCr, RefusalsAppendNothing)
{
    Pictures p(4, 4);
    std::int32_t r = 0;
    // A rectangle taller than the table.
    std::vector<ycbcr::PixelRow> rows(2);
    // Two rows of four pixels are the capacity that the calls below exceed by exactly one row or
    // one pixel.
    std::vector<ycbcr::RowTableEntry> table(2);
    for (std::size_t i = 0; i < 2; ++i) {
        rows[i].Pixels.resize(4);
        ycbcr::initTable(table[i], rows[i]);
    }
    std::int32_t a = 0, b = 0, c = 0;
    EXPECT_EQ(ycbcr::calcHD_YCbCr(p.fillDc.get(), p.keyDc.get(), 0, 2, 0, 3, a, b, c, table),
              ycbcr::ResultRowOutOfRange);
    EXPECT_EQ(ycbcr::calcHD_YCbCr(p.fillDc.get(), p.keyDc.get(), 0, 1, 0, 4, a, b, c, table),
              ycbcr::ResultRowOutOfRange);
    // A missing device context and a last line before the first are bad arguments, a different
    // result from a rectangle that does not fit the table.
    EXPECT_EQ(ycbcr::calcHD_YCbCr(nullptr, p.keyDc.get(), 0, 1, 0, 3, a, b, c, table), ycbcr::ResultBadArgument);
    EXPECT_EQ(ycbcr::calcHD_YCbCr(p.fillDc.get(), p.keyDc.get(), 1, 0, 0, 3, a, b, c, table), ycbcr::ResultBadArgument);
    EXPECT_EQ(a, 0);
    fs::ByteWriter out;
    // One byte is written beforehand, so the final size of 1 shows that the refused calls neither
    // appended to the writer nor cleared it.
    out.u8(7);
    EXPECT_EQ(ycbcr::writeHD_YCbCrData(2, 3, out, table), ycbcr::ResultRowOutOfRange);
    EXPECT_EQ(ycbcr::writeHD_YCbCrData(-1, 3, out, table), ycbcr::ResultBadArgument);
    // Entries that were never tied to a row are refused like rows beyond the table.
    std::vector<ycbcr::RowTableEntry> unbound(2, nullptr);
    EXPECT_EQ(ycbcr::writeHD_YCbCrData(1, 3, out, unbound), ycbcr::ResultRowOutOfRange);
    EXPECT_EQ(out.size(), 1);
    convert(p, 0, 0, 0, 4, &r);
    EXPECT_EQ(r, ycbcr::ResultBadArgument);
}

TEST(YCbCr, DecodeNeedsTheWholeArea)
{
    const QByteArray data = QByteArray::fromHex("8eb200010200");
    // Six bytes hold two samples. One line of three would need nine bytes, so the result is empty
    // rather than partial, and an area without lines is empty too.
    EXPECT_EQ(ycbcr::decodeHdSamples(data, 1, 2).size(), 2u);
    EXPECT_TRUE(ycbcr::decodeHdSamples(data, 1, 3).empty());
    EXPECT_TRUE(ycbcr::decodeHdSamples(data, 0, 2).empty());
    const auto s = ycbcr::decodeHdSamples(data, 2, 1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (ycbcr::HdSample{8, 940, 512}));
    EXPECT_EQ(s[1], (ycbcr::HdSample{0, 64, 512}));
}

// A converted row is each pixel converted on its own, wherever the row starts
// and ends against pictures of different widths and depths; a line of any
// length encodes each pixel with its own chroma.
TEST(YCbCr, RowsAndLinesMatchTheSinglePixelFormulas)
{
    // The fill is 9 pixels wide and the key 7, so columns 7 and 8 have a fill colour but no key,
    // and columns from 9 on have neither.
    auto fill = std::make_shared<gdi::Dib>(9, 2, 32);
    auto key = std::make_shared<gdi::Dib>(7, 2, 24);
    for (int x = 0; x < 9; ++x)
        fill->setPixel(x, 1, gdi::rgb(x * 29, 255 - x * 17, x * x * 3));
    // Green and blue are set to 1 and 2 so that reading the wrong channel as the key would show.
    for (int x = 0; x < 7; ++x)
        key->setPixel(x, 1, gdi::rgb(x * 40, 1, 2));
    struct Span {
        int first;
        std::size_t count;
    };
    // The spans cover rows inside both pictures, rows crossing one or both right edges, single
    // pixels and a row wholly outside.
    for (const Span s : {Span{0, 7}, Span{0, 12}, Span{3, 2}, Span{5, 6}, Span{8, 3}, Span{6, 1}, Span{12, 2}}) {
        std::vector<ycbcr::PixelRecord> row(s.count);
        const std::int32_t keyed = ycbcr::convertHdRow(*fill, *key, 1, s.first, s.count, row.data());
        std::int32_t expectedKeyed = 0;
        for (std::size_t j = 0; j < s.count; ++j) {
            const int x = s.first + int(j);
            const gdi::ColorRef c = x < 9 ? fill->pixel(x, 1) : gdi::Black;
            const int k = x < 7 ? int(gdi::redOf(key->pixel(x, 1))) : 0;
            // convertHdRow returns how many pixels have a key of 16 or more, the lowest value that
            // reaches level 1. For the span from 0 with 7 pixels that is 6, since column 0 has key
            // 0.
            expectedKeyed += k >= 16 ? 1 : 0;
            EXPECT_EQ(row[j], ycbcr::convertHdPixel(std::uint8_t(gdi::redOf(c)), std::uint8_t(gdi::greenOf(c)),
                                                    std::uint8_t(gdi::blueOf(c)), std::int16_t(k)))
                << s.first << "+" << j;
        }
        EXPECT_EQ(keyed, expectedKeyed) << s.first;

        std::vector<std::uint8_t> encoded(s.count * 3);
        ycbcr::encodeHdLine(row.data(), s.count, encoded.data());
        for (std::size_t x = 0; x < s.count; ++x) {
            // In a PixelRecord keyLevel holds the raw key value from 0 to 255; it is reduced to a
            // level only when the sample is packed.
            const auto sample = ycbcr::packHdSample(ycbcr::hdKeyLevel(row[x].keyLevel), std::uint16_t(row[x].Y),
                                                    ycbcr::hdChroma(row.data(), s.count, x));
            EXPECT_TRUE(std::equal(sample.begin(), sample.end(), encoded.begin() + std::ptrdiff_t(3 * x)))
                << s.count << " at " << x;
        }
    }
}

#include "studio/formatting/SlateFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

using namespace formatting;

namespace {

// A grey key (all three bytes equal) from rows of levels, top line first.
gdi::Dib greyKey(const std::vector<std::vector<int>>& rows)
{
    const int h = int(rows.size());
    const int w = int(rows[0].size());
    gdi::Dib dib(w, h, 24); // bottom-up, as the formatted pictures
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib.setPixel(x, y, gdi::rgb(rows[y][x], rows[y][x], rows[y][x]));
    return dib;
}

std::vector<std::vector<int>> levels(const gdi::Dib& dib)
{
    std::vector<std::vector<int>> out(std::size_t(dib.absHeight()), std::vector<int>(std::size_t(dib.width())));
    for (int y = 0; y < dib.absHeight(); ++y)
        for (int x = 0; x < dib.width(); ++x) {
            const auto c = dib.pixel(x, y);
            EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
            EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
            out[std::size_t(y)][std::size_t(x)] = int(c & 0xFF);
        }
    return out;
}

std::vector<std::vector<int>> filled(int w, int h, int level)
{
    return std::vector<std::vector<int>>(std::size_t(h), std::vector<int>(std::size_t(w), level));
}

} // namespace

TEST(SoftKey, WhiteRectangleOnBlack)
{
    auto rows = filled(11, 7, 0);
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 8; ++x)
            rows[y][x] = 255;
    gdi::Dib key = greyKey(rows);
    int passes = 0;
    std::vector<std::vector<std::int32_t>> changed;
    softenKey(key, [&](int pass, std::span<const std::int32_t> lines) {
        EXPECT_EQ(pass, ++passes);
        changed.emplace_back(lines.begin(), lines.end());
    });
    EXPECT_EQ(passes, 8);
    // Each pass names the lines it changed: the sides touch every line of the
    // rectangle, the tests below and above only its bottom and top line.
    const std::vector<std::int32_t> all{2, 3, 4}, bottom{4}, top{2};
    EXPECT_EQ(changed, (std::vector<std::vector<std::int32_t>>{all, all, bottom, top, all, all, bottom, top}));
    auto expected = filled(11, 7, 0);
    expected[3] = {0, 0, 85, 170, 255, 255, 255, 170, 85, 0, 0};
    expected[2] = {0, 0, 59, 196, 145, 145, 145, 196, 59, 0, 0};
    expected[4] = expected[2];
    EXPECT_EQ(levels(key), expected);
}

TEST(SoftKey, WhiteAllOverTreatsTheEdgesAsBlack)
{
    gdi::Dib key = greyKey(filled(7, 3, 255));
    softenKey(key);
    const auto out = levels(key);
    EXPECT_EQ(out[1], (std::vector<int>{85, 170, 255, 255, 255, 170, 85}));
    EXPECT_EQ(out[0], (std::vector<int>{59, 196, 145, 145, 145, 196, 59}));
    EXPECT_EQ(out[2], out[0]);
}

TEST(SoftKey, ShortRunAndNearBlackPixels)
{
    // A run of three on a single line: 85, 255, 85.
    auto rows = filled(7, 3, 0);
    rows[1][2] = rows[1][3] = rows[1][4] = 255;
    gdi::Dib key = greyKey(rows);
    softenKey(key);
    EXPECT_EQ(levels(key)[1], (std::vector<int>{0, 0, 85, 255, 85, 0, 0}));

    // (1, 1, 1) is part of the key: it does not make its neighbour an edge
    // pixel, and it is XORed itself like any other edge pixel.
    auto afterPass2 = [](int nearBlack) {
        gdi::Dib k = greyKey({{0, nearBlack, 0, 255, 255, 255, 255, 255, 0, 0}});
        std::vector<int> seen;
        softenKey(k, [&](int pass, auto) {
            if (pass == 2)
                seen = levels(k)[0];
        });
        return seen;
    };
    const auto withNearBlack = afterPass2(1);
    EXPECT_EQ(withNearBlack[1], 1 ^ 85);
    EXPECT_EQ(withNearBlack[3], 255);
    EXPECT_EQ(afterPass2(0)[3], 255 ^ 85);

    // Grey 128 with black two pixels to its right becomes 213 in pass 1.
    gdi::Dib key3 = greyKey({{0, 128, 128, 0, 0}});
    int seen = -1;
    softenKey(key3, [&](int pass, auto) {
        if (pass == 1)
            seen = int(key3.pixel(1, 0) & 0xFF);
    });
    EXPECT_EQ(seen, 213);
}

// The filter as its passes are defined, one pixel at a time: each pass finds
// the black pixels first, then gives its grey to every pixel that is not black
// and whose neighbour is black or outside the key.
void softenOneByOne(gdi::Dib& key)
{
    struct Pass {
        int dx, dy;
        std::uint8_t grey;
    };
    const Pass passes[] = {{-2, 0, 85},  {2, 0, 85},  {0, -1, 200}, {0, 1, 200},
                           {-1, 0, 255}, {1, 0, 255}, {0, -1, 166}, {0, 1, 166}};
    const int w = key.width(), h = key.absHeight();
    for (const Pass& p : passes) {
        std::vector<bool> black(std::size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                black[std::size_t(y * w + x)] = (key.pixel(x, y) & 0xFFFFFF) == 0;
        auto isBlack = [&](int x, int y) {
            return x < 0 || y < 0 || x >= w || y >= h || black[std::size_t(y * w + x)];
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!isBlack(x, y) && isBlack(x - p.dx, y - p.dy)) {
                    std::uint8_t* px = key.row(y) + 3 * x;
                    px[0] ^= p.grey, px[1] ^= p.grey, px[2] ^= p.grey;
                }
    }
}

// Keys of several sizes and of colours (not only greys), with black holes and
// pixels the passes turn black, come out as the passes define them.
TEST(SoftKey, EveryPixelAsThePassesDefineIt)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {2, 3}, {5, 1}, {17, 9}, {40, 23}};
    unsigned seed = 7;
    for (auto [w, h] : sizes) {
        gdi::Dib key(w, h, 24);
        for (std::uint8_t& b : key.bits()) {
            seed = seed * 1103515245u + 12345u;
            const unsigned r = (seed >> 16) % 8;
            b = r < 3 ? 0 : r == 3 ? 85 : r == 4 ? 200 : std::uint8_t(seed >> 8);
        }
        gdi::Dib expected = key;
        softenOneByOne(expected);
        softenKey(key);
        EXPECT_TRUE(std::equal(key.bits().begin(), key.bits().end(), expected.bits().begin())) << w << "x" << h;
    }
    // Whole pixels black or not, about half of each: edges everywhere.
    for (auto [w, h] : {std::pair{64, 9}, std::pair{37, 30}}) {
        gdi::Dib key(w, -h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                const auto v = std::uint8_t(seed >> 24);
                key.setPixel(x, y, (seed >> 16) % 2 ? gdi::rgb(v, v, v) : gdi::Black);
            }
        gdi::Dib expected = key;
        softenOneByOne(expected);
        softenKey(key);
        EXPECT_TRUE(std::equal(key.bits().begin(), key.bits().end(), expected.bits().begin())) << w << "x" << h;
    }
}

TEST(LowPass, PaddingOfRows)
{
    EXPECT_EQ(rowPadding(8), 0);
    EXPECT_EQ(rowPadding(5), 1);
    EXPECT_EQ(rowPadding(6), 2);
    EXPECT_EQ(rowPadding(7), 3);
}

TEST(LowPass, RoundingDown)
{
    // One pixel wide, four lines (stride 4): buffer rows 1 and 2 take the row after them.
    std::vector<std::uint8_t> b{0, 0, 0, 0, 1, 255, 255, 0, 2, 254, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(lowPassFilter(b, 1, 4));
    EXPECT_EQ(b[4], 1);   // (1 + 2) / 2
    EXPECT_EQ(b[5], 254); // (255 + 254) / 2
    EXPECT_EQ(b[6], 127); // (255 + 0) / 2
    EXPECT_EQ(b[7], 0);   // padding stays
    EXPECT_EQ(b[8], 1);   // (2 + 0) / 2
}

TEST(LowPass, WhiteLineSpreadsOneLineDownAndKeepsEdges)
{
    const int w = 8, h = 6, stride = 24;
    std::vector<std::uint8_t> b(std::size_t(stride * h), 0);
    // Buffer row 3 white (a line away from top and bottom).
    for (int i = 0; i < 3 * w; ++i)
        b[std::size_t(3 * stride + i)] = 255;
    ASSERT_TRUE(lowPassFilter(b, w, h));
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < 3 * w; ++i) {
            const int want = (r == 2 || r == 3) ? 127 : 0;
            ASSERT_EQ(b[std::size_t(r * stride + i)], want) << r << "," << i;
        }

    // Top and bottom lines are not changed by the vertical pass.
    std::vector<std::uint8_t> c(std::size_t(stride * 3), 0);
    for (int i = 0; i < stride; ++i)
        c[std::size_t(i)] = 200;
    ASSERT_TRUE(lowPassFilter(c, w, 3));
    EXPECT_EQ(c[0], 200);
    EXPECT_EQ(c[std::size_t(stride)], 0);
}

TEST(LowPass, HorizontalAveragesWithThePixelToTheRightAndLeavesPadding)
{
    const int w = 3, h = 1; // 9 bytes and 3 of padding
    std::vector<std::uint8_t> b{10, 20, 30, 11, 21, 31, 100, 200, 255, 9, 9, 9};
    ASSERT_TRUE(lowPassFilter(b, w, h));
    EXPECT_EQ(b, (std::vector<std::uint8_t>{10, 20, 30, 55, 110, 143, 100, 200, 255, 9, 9, 9}));
}

TEST(LowPass, StopsWhenProgressSaysSoAndRefusesShortBuffers)
{
    std::vector<std::uint8_t> b(24 * 8, 100);
    LowPassProgress p;
    int rows = 0;
    p.verticalRow = [&](std::int32_t) { return ++rows < 2; };
    EXPECT_FALSE(lowPassFilter(b, 8, 8, p));
    EXPECT_EQ(rows, 2);
    std::vector<std::uint8_t> shortBuffer(10);
    EXPECT_THROW(lowPassFilter(shortBuffer, 8, 8), std::invalid_argument);
}

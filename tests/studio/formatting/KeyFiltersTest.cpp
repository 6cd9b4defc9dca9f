// The key filters on work pictures: the soft key's worked vectors, the
// low-pass filter against a separate computation of its floor averages, the
// self key's combination, the key inversion and the read-outs.
#include "studio/formatting/KeyFilters.h"
#include "studio/formatting/SlateFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace formatting;

namespace {

using Rgb = std::array<int, 3>;
using Picture = std::vector<std::vector<Rgb>>; // rows top line first

// Pixels go in through setPixel, so y counts from the shown top line whichever way the lines are
// stored; the negative height is what makes the picture top-down. The width is taken from the
// first row, so rows must hold at least one line and all lines must be equally long.
gdi::Dib makeKey(const Picture& rows, bool topDown)
{
    const int h = int(rows.size());
    const int w = int(rows[0].size());
    gdi::Dib dib(w, topDown ? -h : h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib.setPixel(x, y, gdi::rgb(rows[y][x][0], rows[y][x][1], rows[y][x][2]));
    return dib;
}

Picture pixels(const gdi::Dib& dib)
{
    // absHeight is needed because a top-down picture has a negative height, which would become a
    // huge size when cast to size_t.
    Picture out(std::size_t(dib.absHeight()), std::vector<Rgb>(std::size_t(dib.width())));
    for (int y = 0; y < dib.absHeight(); ++y)
        for (int x = 0; x < dib.width(); ++x) {
            const auto c = dib.pixel(x, y);
            out[y][x] = {gdi::redOf(c), gdi::greenOf(c), gdi::blueOf(c)};
        }
    return out;
}

Picture blank(int w, int h)
{
    return Picture(std::size_t(h), std::vector<Rgb>(std::size_t(w), Rgb{0, 0, 0}));
}

std::vector<Rgb> greys(std::initializer_list<int> levels)
{
    std::vector<Rgb> row;
    for (int g : levels)
        row.push_back({g, g, g});
    return row;
}

// Both corners are included and nothing is clipped: columns 3 to 10 are eight pixels, and bounds
// outside the picture would index past its rows.
void fillRect(Picture& p, int x0, int x1, int y0, int y1, Rgb c)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            p[y][x] = c;
}

struct SoftKeyCase {
    const char* name;
    Picture key;
    Picture expected;
};

std::vector<SoftKeyCase> softKeyCases()
{
    std::vector<SoftKeyCase> cases;
    const Rgb white{255, 255, 255};
    {
        Picture key = blank(14, 9);
        fillRect(key, 3, 10, 2, 6, white);
        Picture want = blank(14, 9);
        // The inner lines show only the sideways ramp: the outermost lit pixel falls to 85, the
        // next to 170, and from the third on white stays 255.
        for (int y : {3, 4, 5})
            want[y] = greys({0, 0, 0, 85, 170, 255, 255, 255, 255, 170, 85, 0, 0, 0});
        // The first and last lit lines equal the inner line XOR 110: 85 gives 59, 170 gives 196
        // and 255 gives 145. The same relation holds in the other cases, except the one that is
        // one pixel wide.
        for (int y : {2, 6})
            want[y] = greys({0, 0, 0, 59, 196, 145, 145, 145, 145, 196, 59, 0, 0, 0});
        cases.push_back({"rectangle 14 x 9", key, want});
    }
    {
        Picture key = blank(6, 4);
        // White touches the picture's border here, and the border counts as an edge: the ramp
        // starts in column 0 and the changed lines are 0 and 3.
        fillRect(key, 0, 5, 0, 3, white);
        Picture want = blank(6, 4);
        want[0] = want[3] = greys({59, 196, 145, 145, 196, 59});
        want[1] = want[2] = greys({85, 170, 255, 255, 170, 85});
        cases.push_back({"white all over", key, want});
    }
    cases.push_back({"all black", blank(5, 4), blank(5, 4)});
    {
        Picture key = blank(7, 3);
        // Three pixels leave no room for the 170 step, so each side gets a single 85 and the
        // centre keeps 255.
        fillRect(key, 2, 4, 0, 2, white);
        Picture want = blank(7, 3);
        want[1] = greys({0, 0, 85, 255, 85, 0, 0});
        want[0] = want[2] = greys({0, 0, 59, 145, 59, 0, 0});
        cases.push_back({"band three pixels wide", key, want});
    }
    {
        // Left and right edge fall on the same pixel, which takes the inner lines down to 0; only
        // the first and last line keep a level, 55.
        Picture key = blank(1, 4);
        fillRect(key, 0, 0, 0, 3, white);
        Picture want = {greys({55}), greys({0}), greys({0}), greys({55})};
        cases.push_back({"one pixel wide", key, want});
    }
    {
        Picture key = blank(5, 3);
        // Level 1 is left alone sideways, so the middle line keeps 1, but the first and last line
        // still turn it into 1 XOR 110 = 111. The black pixels around it stay 0.
        fillRect(key, 2, 2, 0, 2, Rgb{1, 1, 1});
        Picture want = blank(5, 3);
        want[0][2] = want[2][2] = Rgb{111, 111, 111};
        want[1][2] = Rgb{1, 1, 1};
        cases.push_back({"near black", key, want});
    }
    {
        Picture key = blank(7, 5);
        // A changed pixel is changed alike in all three channels, zero ones included: red 255, 0,
        // 0 becomes 85, 170, 170 at the sides. Pixels that are black in every channel stay black.
        fillRect(key, 2, 4, 1, 3, Rgb{255, 0, 0});
        Picture want = blank(7, 5);
        want[2][2] = want[2][4] = Rgb{85, 170, 170};
        want[2][3] = Rgb{255, 0, 0};
        want[1][2] = want[1][4] = want[3][2] = want[3][4] = Rgb{59, 196, 196};
        want[1][3] = want[3][3] = Rgb{145, 110, 110};
        cases.push_back({"coloured key", key, want});
    }
    return cases;
}

// The low-pass filter computed from pixel values by stored line: first each
// stored line 1 .. H - 2 with the next stored line, then each pixel but the
// last with its right neighbour, the neighbour always still unfiltered.
Picture referenceLowPass(Picture stored)
{
    const int h = int(stored.size());
    const int w = int(stored[0].size());
    for (int r = 1; r <= h - 2; ++r)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                stored[r][x][c] = (stored[r][x][c] + stored[r + 1][x][c]) / 2;
    // This pass covers every line, the first and last included, and must come second because it
    // averages the results of the vertical pass; each division rounds down, so swapping the passes
    // could change values.
    for (int r = 0; r < h; ++r)
        for (int x = 0; x + 1 < w; ++x)
            for (int c = 0; c < 3; ++c)
                stored[r][x][c] = (stored[r][x][c] + stored[r][x + 1][c]) / 2;
    return stored;
}

Picture randomPicture(int w, int h, std::mt19937& rng)
{
    std::uniform_int_distribution<int> d(0, 255);
    Picture p = blank(w, h);
    for (auto& row : p)
        for (auto& px : row)
            px = {d(rng), d(rng), d(rng)};
    return p;
}

} // namespace

TEST(KeySoftKey, WorkedVectorsByteForByte)
{
    for (const SoftKeyCase& c : softKeyCases()) {
        // The expected picture is the same for both orientations, so the soft key has to follow
        // the shown lines and not the stored ones. The low-pass filter below differs in this.
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (topDown ? " top-down" : " bottom-up"));
            gdi::Dib key = makeKey(c.key, topDown);
            softenKey(key);
            EXPECT_EQ(pixels(key), c.expected);
        }
    }
}

TEST(KeyLowPass, ThreeByThreeWhiteCentre)
{
    Picture p = blank(3, 3);
    p[1][1] = {255, 255, 255};
    gdi::Dib dib = makeKey(p, true);
    ASSERT_TRUE(lowPassFilter(dib.bits(), 3, 3));
    Picture want = blank(3, 3);
    // The vertical pass makes the centre (255 + 0) / 2 = 127. Sideways, the left pixel becomes (0
    // + 127) / 2 = 63, the centre (127 + 0) / 2 = 63, and the last pixel has no right neighbour
    // and stays 0.
    want[1] = greys({63, 63, 0});
    EXPECT_EQ(pixels(dib), want);
}

TEST(KeyLowPass, MatchesSeparateFloorAveragesInStorageOrder)
{
    std::mt19937 rng(7);
    // One-pixel sizes leave out one pass or both, and the widths cover rows with 0, 1, 2 and 3
    // padding bytes, for example 4, 13, 718 and 7.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {5, 1},  {2, 2},   {3, 3},
                                         {4, 7}, {7, 4}, {13, 6}, {718, 3}, {40, 23}};
    for (auto [w, h] : sizes) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << (topDown ? " top-down" : " bottom-up"));
            const Picture shown = randomPicture(w, h, rng);
            gdi::Dib dib = makeKey(shown, topDown);
            // Padding bytes stay as they were: mark them.
            const int stride = dib.stride();
            for (int r = 0; r < h; ++r)
                for (int i = 3 * w; i < stride; ++i)
                    dib.bits()[std::size_t(r * stride + i)] = 0xA5;
            ASSERT_TRUE(lowPassFilter(dib.bits(), w, h));

            // Stored lines: top line first for a top-down picture, else bottom line first.
            Picture stored = shown;
            // The filter gets raw bytes and pairs lines as stored, so a bottom-up picture is
            // reversed before the reference runs and turned back afterwards for comparison with
            // the shown pixels.
            if (!topDown)
                std::reverse(stored.begin(), stored.end());
            Picture want = referenceLowPass(stored);
            if (!topDown)
                std::reverse(want.begin(), want.end());
            EXPECT_EQ(pixels(dib), want);
            for (int r = 0; r < h; ++r)
                for (int i = 3 * w; i < stride; ++i)
                    ASSERT_EQ(dib.bits()[std::size_t(r * stride + i)], 0xA5);
        }
    }
}

TEST(KeyLowPass, RowPaddingOfTheWidth)
{
    // Rows are filled up to a multiple of 4 bytes: 720 x 3 = 2160 needs none, 718 x 3 = 2154 needs
    // 2 and 1 x 3 needs 1.
    EXPECT_EQ(rowPadding(720), 0);
    EXPECT_EQ(rowPadding(718), 2);
    EXPECT_EQ(rowPadding(1), 1);
}

TEST(KeyLowPass, HorizontalMarkerLineCounter)
{
    // 3 x 2 bytes per step, 3 x 2 bytes per line: one line per step.
    EXPECT_EQ(lowPassStepLine(1, 3, 2), 1);
    EXPECT_EQ(lowPassStepLine(2, 3, 2), 2);
    // 3 x 4 = 12 bytes per step, 3 x 3 = 9 bytes per line.
    EXPECT_EQ(lowPassStepLine(1, 4, 4), 2); // byte 12 lies in line 2
    EXPECT_EQ(lowPassStepLine(3, 4, 4), 4); // byte 36 ends line 4
    // With width 1 a line has 3 x 0 filtered bytes, so there is nothing to divide by and the
    // answer is fixed at 1.
    EXPECT_EQ(lowPassStepLine(5, 1, 4), 1); // nothing filtered on a one-pixel line
}

TEST(KeySelfKey, WorkedValuesAndOrderOfOperations)
{
    const std::vector<std::uint8_t> fill{255, 128, 100, 16, 15, 0, 85};
    // The last pair pins the order of operations: 147 x 85 / 255 is exactly 49, but 147 / 255
    // taken first is rounded a little low as a double, and rounding down then gives 48. Likewise
    // 128 x 128 / 255 = 64.25 gives 64.
    const std::vector<std::uint8_t> key{255, 128, 100, 16, 15, 0, 147};
    EXPECT_EQ(selfKeyCombine(fill, key), (gdi::RowBytes{255, 64, 39, 1, 0, 0, 48}));
    // key / 255 first, then times the fill, then down: every pair.
    for (int k = 0; k < 256; ++k)
        for (int f = 0; f < 256; f += 5) {
            // Fills go in steps of 5 and still reach 255, while each key level from 0 to 255 is
            // tried.
            const std::uint8_t kb = std::uint8_t(k), fb = std::uint8_t(f);
            const double q = double(k) / 255.0;
            ASSERT_EQ(selfKeyCombine({&fb, 1}, {&kb, 1})[0], std::uint8_t(std::floor(q * f)));
        }
    // The shorter buffer sets the length.
    EXPECT_EQ(selfKeyCombine(fill, std::vector<std::uint8_t>{255, 255}).size(), 2u);
}

TEST(KeyInvert, FlipsTheRectangleAndTwiceRestores)
{
    Picture p = blank(4, 3);
    p[0][0] = {255, 255, 255};
    p[1][1] = {100, 100, 100};
    gdi::Dib key = makeKey(p, true);
    invertKey(key, 2, 2);
    Picture want = p;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c)
                want[y][x][c] = 255 - p[y][x][c];
    EXPECT_EQ(pixels(key), want);
    invertKey(key, 2, 2);
    EXPECT_EQ(pixels(key), p);
    // The oversized call has to flip the whole key and no more; the exact 4 x 3 call then undoes
    // it, so the comparison with p fails if clipping missed a pixel.
    invertKey(key, 100, 100); // clipped to the key
    invertKey(key, 4, 3);
    EXPECT_EQ(pixels(key), p);
}

TEST(KeyColours, MaxIntensityAndReadouts)
{
    EXPECT_EQ(maxKeyIntensity({}), 0);
    LogoPixelTable rows(2, LogoPixelRow(3));
    // The result is a percentage of 255 taken from the highest level in the table: 128 / 255 is
    // 50.2 %, reported as 50.
    rows[1][2].keyLevel = 128;
    EXPECT_EQ(maxKeyIntensity(rows), 50);
    rows[0][0].keyLevel = 255;
    EXPECT_EQ(maxKeyIntensity(rows), 100);

    const ColourReadout r = colourReadout(gdi::rgb(153, 102, 51));
    EXPECT_EQ(r.captions[0], QStringLiteral("Red =  153"));
    EXPECT_EQ(r.captions[1], QStringLiteral("Green =  102"));
    EXPECT_EQ(r.captions[2], QStringLiteral("Blue =  51"));
    // Each caption's colour keeps its own channel and sets the other two to 0, while the swatch
    // shows the full colour.
    EXPECT_EQ(r.foreColors[0], gdi::rgb(153, 0, 0));
    EXPECT_EQ(r.foreColors[2], gdi::rgb(0, 0, 51));
    EXPECT_EQ(r.swatch, gdi::rgb(153, 102, 51));
    EXPECT_EQ(colourReadout(gdi::rgb(7, 0, 0)).captions[0], QStringLiteral("Red =  7"));
}

/*
 * Checks the raster functions against expected pixels worked out in the tests, from combining
 * operations and depth conversions to stretches, lines, fills and a raised edge. The usual path is
 * to give surfaces their own Dib, paint them with sample(), run one call, and derive each expected
 * pixel from the same sample() formula. Where source and target are both painted, they take
 * different seeds, so a copied pixel can be told from one left alone. Background colour, text
 * colour, brush and stretch mode are state of the device contexts and steer the result, so they
 * are set before the call they affect.
 */
#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace gdi;

namespace {

// A surface holding a bitmap of its own.
DcPtr surface(int width, int height, int bits = 24)
{
    // The sign of the height passes through to the Dib and selects the row order, negative meaning
    // top row first. Tests that skip paint() rely on a new surface being black.
    DcPtr dc = createCompatibleDC();
    dc->selectBitmap(std::make_shared<Dib>(width, height, bits));
    return dc;
}

ColorRef sample(int x, int y, int seed)
{
    // A colour that depends on place and seed, so a shifted, mirrored or swapped pixel shows. Sums
    // can pass 255, as 2 * 200 = 400 does for seed 200; since the result is compared with pixels
    // read back, rgb has to reduce each part to a byte.
    return rgb(x * 41 + seed, y * 67 + 2 * seed, (x + y) * 13 + 3 * seed);
}

void paint(DeviceContext& dc, int seed)
{
    const Dib& d = *dc.bitmap();
    for (int y = 0; y < d.absHeight(); ++y)
        for (int x = 0; x < d.width(); ++x)
            dc.bitmap()->setPixel(x, y, sample(x, y, seed));
}

// Marks the padding bytes of every row so that a write into them shows.
void markPadding(Dib& d)
{
    // Bytes of a row that hold pixels. At 24 bits a row of 5 pixels uses 15 of its 16 bytes,
    // leaving one to mark; at 32 bits nothing is left and the loop does nothing. The division is
    // exact for these two depths, but would drop a partly used byte at 1 bit.
    const int used = d.width() * d.bitCount() / 8;
    for (int y = 0; y < d.absHeight(); ++y)
        for (int i = used; i < d.stride(); ++i)
            d.row(y)[i] = 0xAB;
}

bool paddingIntact(const Dib& d)
{
    // Must cover the same bytes as markPadding, or the check would look at pixels or miss marks.
    const int used = d.width() * d.bitCount() / 8;
    for (int y = 0; y < d.absHeight(); ++y)
        for (int i = used; i < d.stride(); ++i)
            if (d.row(y)[i] != 0xAB)
                return false;
    return true;
}

std::uint8_t channel(ColorRef c, int k)
{
    return std::uint8_t(k == 0 ? redOf(c) : k == 1 ? greenOf(c) : blueOf(c));
}

} // namespace

TEST(Raster, OperationsOnColourBitmapsOfEveryPadding)
{
    using Fn = std::function<std::uint8_t(std::uint8_t p, std::uint8_t s, std::uint8_t d)>;
    // Each fn restates its operation for one byte of brush, source and target. The casts matter
    // because ~ works on int: ~0x0F is -16 there, and becomes the expected 0xF0 when cut back to a
    // byte.
    const struct {
        const char* name;
        RasterOp rop;
        Fn fn;
    } ops[] = {
        {"SRCCOPY", SrcCopy, [](auto, auto s, auto) { return s; }},
        {"SRCAND", SrcAnd, [](auto, auto s, auto d) { return std::uint8_t(s & d); }},
        {"SRCINVERT", SrcInvert, [](auto, auto s, auto d) { return std::uint8_t(s ^ d); }},
        {"SRCPAINT", SrcPaint, [](auto, auto s, auto d) { return std::uint8_t(s | d); }},
        {"MERGEPAINT", MergePaint, [](auto, auto s, auto d) { return std::uint8_t(~s | d); }},
        {"NOTSRCCOPY", NotSrcCopy, [](auto, auto s, auto) { return std::uint8_t(~s); }},
        {"DSTINVERT", DstInvert, [](auto, auto, auto d) { return std::uint8_t(~d); }},
        {"WHITENESS", Whiteness, [](auto, auto, auto) { return std::uint8_t(0xFF); }},
        {"BLACKNESS", Blackness, [](auto, auto, auto) { return std::uint8_t(0); }},
        {"SRCERASE", SrcErase, [](auto, auto s, auto d) { return std::uint8_t(s & ~d); }},
        {"PATINVERT", PatInvert, [](auto p, auto, auto d) { return std::uint8_t(p ^ d); }},
        {"DPSxan", DPSxan, [](auto p, auto s, auto d) { return std::uint8_t(~(d & (p ^ s))); }},
        {"DPSax", DPSax, [](auto p, auto s, auto d) { return std::uint8_t(d ^ (p & s)); }},
    };
    // Three different channel values, so that exchanging red and blue in the pattern operations
    // shows.
    const ColorRef brush = rgb(0xF0, 0x0F, 0x5A);
    for (const auto& op : ops) {
        // At 24 bits these widths use 3, 6, 9, 12 and 15 bytes, which leaves 1, 2, 3, 0 and 1
        // bytes of padding up to a multiple of four.
        for (int width : {1, 2, 3, 4, 5}) {
            for (int targetBits : {24, 32}) {
                SCOPED_TRACE(testing::Message() << op.name << " width " << width << " bits " << targetBits);
                DcPtr src = surface(width, 3);
                // The source stores its bottom row first and the target its top row first, so rows
                // have to be matched by their place in the picture and not by their order in
                // memory.
                DcPtr dst = surface(width, -3, targetBits);
                paint(*src, 5);
                paint(*dst, 90);
                markPadding(*dst->bitmap());
                dst->selectBrush(createSolidBrush(brush));
                ASSERT_TRUE(bitBlt(dst.get(), 0, 0, width, 3, src.get(), 0, 0, op.rop));
                for (int y = 0; y < 3; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const ColorRef got = dst->bitmap()->pixel(x, y);
                        for (int k = 0; k < 3; ++k)
                            ASSERT_EQ(channel(got, k), op.fn(channel(brush, k), channel(sample(x, y, 5), k),
                                                             channel(sample(x, y, 90), k)))
                                << "pixel " << x << "," << y << " channel " << k;
                    }
                }
                // A 32-bit row has no padding to look at.
                if (targetBits == 24) {
                    EXPECT_TRUE(paddingIntact(*dst->bitmap()));
                }
            }
        }
    }
}

TEST(Raster, OnlyPixelsInsideBothRectanglesChange)
{
    const struct {
        int x, y, w, h, sx, sy;
        // Worked out by hand from both clips. With target (1, 1), size 2 x 2 and source origin
        // (-1, 0), target column 1 would need source column -1 and is skipped, while column 2
        // takes source column 0; rows 1 and 2 take source rows 0 and 1.
        std::vector<std::pair<int, int>> changed; // target pixels that take a source pixel
    } cases[] = {
        {0, 0, 3, 2, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {2, 1, 3, 2, 0, 0, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}}, // past the target's edge
        {-1, 0, 3, 1, 0, 0, {{0, 0}, {1, 0}}},                // left of the target
        {0, 0, 4, 3, 1, 1, {{0, 0}, {1, 0}}},                 // past the source's edge
        {1, 1, 2, 2, -1, 0, {{2, 1}, {2, 2}}},                // left of the source
        {0, 0, 3, 2, 5, 0, {}},                               // source rectangle outside
    };
    for (const auto& c : cases) {
        DcPtr src = surface(3, 2);
        paint(*src, 1);
        DcPtr dst = surface(4, 3);
        paint(*dst, 200);
        // A rectangle that misses the source altogether still counts as success; it just changes
        // nothing.
        ASSERT_TRUE(bitBlt(dst.get(), c.x, c.y, c.w, c.h, src.get(), c.sx, c.sy, SrcCopy));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                bool shouldChange = false;
                for (const auto& p : c.changed)
                    shouldChange |= p.first == x && p.second == y;
                // Clipping must not shift the picture: a target pixel still takes the source pixel
                // at its offset from the unclipped corner. With x = -1, target column 0 shows
                // source column 1.
                const ColorRef expected = shouldChange ? sample(x - c.x + c.sx, y - c.y + c.sy, 1) : sample(x, y, 200);
                EXPECT_EQ(dst->bitmap()->pixel(x, y), expected) << x << "," << y << " case x=" << c.x;
            }
        }
    }
}

TEST(Raster, DestinationOperationsIgnoreTheSourceRectangle)
{
    DcPtr dst = surface(3, 1);
    // Whiteness reads no source, so a null source and an origin of (100, 100) do no harm. The five
    // columns from 1 are cut to columns 1 and 2, which leaves column 0 black.
    ASSERT_TRUE(bitBlt(dst.get(), 1, 0, 5, 1, nullptr, 100, 100, Whiteness));
    EXPECT_EQ(dst->bitmap()->pixel(0, 0), Black);
    EXPECT_EQ(dst->bitmap()->pixel(2, 0), White);
    // An operation that reads a source fails without one, and a null target fails too, whereas an
    // empty rectangle succeeds with nothing to do.
    EXPECT_FALSE(bitBlt(dst.get(), 0, 0, 1, 1, nullptr, 0, 0, SrcCopy));
    EXPECT_FALSE(bitBlt(nullptr, 0, 0, 1, 1, dst.get(), 0, 0, SrcCopy));
    EXPECT_TRUE(bitBlt(dst.get(), 0, 0, 0, 1, dst.get(), 0, 0, SrcCopy));
}

TEST(Raster, ColourToMonochromeByTheSourceBackground)
{
    DcPtr colour = surface(5, -2);
    paint(*colour, 3);
    // This is rgb(44, 6, 22). Pixel (1, 0) has it from paint(), and (4, 1) is given it below, so
    // two matches are expected.
    const ColorRef key = sample(1, 0, 3);
    colour->bitmap()->setPixel(4, 1, key);
    colour->bitmap()->setPixel(3, 1, key ^ 0x010000); // one blue step off: no match
    colour->setBkColor(key);

    DcPtr mono = createCompatibleDC();
    mono->selectBitmap(createBitmap(5, 2, 1, 1));
    // A source pixel becomes 1 when it equals the source's background colour in all three
    // channels, and 0 otherwise. The target's own colours do not enter into it.
    ASSERT_TRUE(bitBlt(mono.get(), 0, 0, 5, 2, colour.get(), 0, 0, SrcCopy));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool match = (x == 1 && y == 0) || (x == 4 && y == 1);
            EXPECT_EQ(mono->bitmap()->pixel(x, y), match ? White : Black) << x << "," << y;
        }
}

TEST(Raster, MonochromeToColourByTheTargetColours)
{
    // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, of which three bits are used. The
    // second byte fills the row up to 16 bits.
    const std::uint8_t rows[] = {0xA0, 0x00}; // 1 0 1
    DcPtr mono = createCompatibleDC();
    mono->selectBitmap(createBitmap(3, 1, 1, 1, rows));
    mono->setBkColor(rgb(1, 1, 1)); // the source's colours play no part
    mono->setTextColor(rgb(2, 2, 2));

    DcPtr colour = surface(3, 1);
    colour->setBkColor(rgb(10, 20, 30));
    colour->setTextColor(rgb(40, 50, 60));
    // A 1 takes the target's background colour and a 0 its text colour, the reverse of what one
    // might expect of ink on paper.
    ASSERT_TRUE(bitBlt(colour.get(), 0, 0, 3, 1, mono.get(), 0, 0, SrcCopy));
    EXPECT_EQ(colour->bitmap()->pixel(0, 0), rgb(10, 20, 30));
    EXPECT_EQ(colour->bitmap()->pixel(1, 0), rgb(40, 50, 60));
    EXPECT_EQ(colour->bitmap()->pixel(2, 0), rgb(10, 20, 30));
}

TEST(Raster, TernaryOperationsWithTheWhiteBrush)
{
    // DPSxan onto a monochrome mask: the key converted by a black background
    // (black gives 1), the brush white (all ones): ~(D & ~S).
    DcPtr key = surface(4, 1);
    key->bitmap()->setPixel(0, 0, Black);
    key->bitmap()->setPixel(1, 0, rgb(1, 0, 0));
    key->bitmap()->setPixel(2, 0, Black);
    key->bitmap()->setPixel(3, 0, White);
    key->setBkColor(Black);

    const std::uint8_t maskBits[] = {0x30, 0x00}; // 0 0 1 1
    DcPtr mask = createCompatibleDC();
    mask->selectBitmap(createBitmap(4, 1, 1, 1, maskBits));
    // No brush is selected into the mask, so this relies on a new device context having a white
    // one. At pixel 3, D is 1 and S is 0, which makes D & ~S equal 1 and the result 0; the other
    // three pixels have D = 0 or S = 1 and give 1.
    ASSERT_TRUE(bitBlt(mask.get(), 0, 0, 4, 1, key.get(), 0, 0, DPSxan));
    // D: 0 0 1 1; S: 1 0 1 0; result ~(D & ~S): 1 1 1 0
    EXPECT_EQ(mask->bitmap()->pixel(0, 0), White);
    EXPECT_EQ(mask->bitmap()->pixel(1, 0), White);
    EXPECT_EQ(mask->bitmap()->pixel(2, 0), White);
    EXPECT_EQ(mask->bitmap()->pixel(3, 0), Black);

    // DPSax back into the key: a mask bit 1 expands to the key's background
    // (black) and leaves the pixel, a bit 0 to its text colour g: pixel XOR g.
    key->setTextColor(rgb(85, 85, 85));
    // The black background set before the first call is still needed here, since it makes the
    // mask's 1 bits contribute nothing to the XOR. The key's default white brush lets the expanded
    // mask through unchanged.
    ASSERT_TRUE(bitBlt(key.get(), 0, 0, 4, 1, mask.get(), 0, 0, DPSax));
    EXPECT_EQ(key->bitmap()->pixel(0, 0), Black);
    EXPECT_EQ(key->bitmap()->pixel(1, 0), rgb(1, 0, 0));
    // Pixel 3 has mask bit 0, so white is XORed with 85. From all ones that equals subtraction:
    // 255 ^ 85 = 170 = 255 - 85.
    EXPECT_EQ(key->bitmap()->pixel(3, 0), rgb(255 - 85, 255 - 85, 255 - 85));
}

// A copy from a bitmap of one colour whose pixels wait to be made gives the
// target that colour and leaves the source's fill waiting; whole targets of
// another row order wait as well.
TEST(Raster, CopiesFromAWaitingFillLeaveItWaiting)
{
    const ColorRef colour = rgb(12, 34, 56);
    struct Case {
        int sourceBits;
        int targetBits;
        int targetHeight;
        // Edges, not a size: right and bottom are exclusive, and {-2, -1, 2, 2} asks for 4 x 3
        // pixels, of which 2 x 2 fall on the target.
        Rect area;
    } cases[] = {
        {24, 24, -4, {1, 1, 4, 3}}, {24, 24, 4, {0, 0, 5, 4}}, {24, 32, -4, {0, 0, 5, 4}},
        {24, 32, 4, {2, 0, 5, 1}},  {32, 24, 4, {0, 3, 5, 4}}, {32, 32, -4, {-2, -1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceBits << " to " << c.targetBits << " bits, height " << c.targetHeight
                                        << ", " << c.area.left << "," << c.area.top);
        DcPtr source = createCompatibleDC();
        source->selectBitmap(std::make_shared<Dib>(5, -4, c.sourceBits, Dib::FilledWith{colour}));
        DcPtr target = surface(5, c.targetHeight, c.targetBits);
        paint(*target, 3);
        const int w = c.area.right - c.area.left, h = c.area.bottom - c.area.top;
        ASSERT_TRUE(bitBlt(target.get(), c.area.left, c.area.top, w, h, source.get(), 0, 0, SrcCopy));
        // Reading one colour needs no pixels, so the copy must not force the source to make them.
        EXPECT_EQ(source->bitmap()->pendingFill(), colour);
        const bool whole = c.area.left == 0 && c.area.top == 0 && w == 5 && h == 4;
        // A target covered completely can take over the fill itself, even at another depth. A part
        // cannot wait, because the rest of the target has painted pixels to keep.
        EXPECT_EQ(target->bitmap()->pendingFill().has_value(), whole);
        const Dib& t = *target->bitmap();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
                EXPECT_EQ(t.pixel(x, y), inside ? colour : sample(x, y, 3)) << x << "," << y;
            }
        if (c.targetBits == 32) {
            // The fourth byte of each 32-bit pixel stays 0, whether the pixel was painted, filled
            // in part or left to a waiting fill.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(t.row(y)[4 * x + 3], 0);
        }
    }
}

TEST(Raster, CopyWithinOneBitmapReadsTheOriginal)
{
    DcPtr dc = surface(4, 1);
    paint(*dc, 7);
    // Source columns 0 to 2 overlap target columns 1 to 3. A plain left-to-right copy would read
    // pixels it had just written and spread column 0 over the row; column 3 showing the old column
    // 2 proves that it does not.
    ASSERT_TRUE(bitBlt(dc.get(), 1, 0, 3, 1, dc.get(), 0, 0, SrcCopy));
    EXPECT_EQ(dc->bitmap()->pixel(0, 0), sample(0, 0, 7));
    EXPECT_EQ(dc->bitmap()->pixel(1, 0), sample(0, 0, 7));
    EXPECT_EQ(dc->bitmap()->pixel(3, 0), sample(2, 0, 7));
}

TEST(Raster, MonochromeOperationsWorkOnSingleBits)
{
    DcPtr mono = createCompatibleDC();
    mono->selectBitmap(createBitmap(10, 1, 1, 1));
    // Columns 3 to 7 become 1, then columns 6 to 8 are inverted: 6 and 7 go back to 0 and 8
    // becomes 1. The second span crosses from the first byte into the next, and its neighbours in
    // both bytes must stay as they were.
    ASSERT_TRUE(bitBlt(mono.get(), 3, 0, 5, 1, nullptr, 0, 0, Whiteness));
    ASSERT_TRUE(invertRect(mono.get(), {6, 0, 9, 1}));
    const char* expected = "0001110010";
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(mono->bitmap()->pixel(x, 0), expected[x] == '1' ? White : Black) << x;
}

TEST(Raster, StretchGivesTheTargetSizeExactly)
{
    DcPtr src = surface(10, 7);
    paint(*src, 2);
    // Reductions and an enlargement, with uneven ratios such as 7 rows to 2 or to 9, where
    // rounding could leave the last row or column unwritten or run one too far.
    for (const auto& [w, h] : {std::pair{2, 2}, {3, 2}, {20, 9}, {1, 1}}) {
        DcPtr dst = surface(30, 30);
        dst->setBkColor(White);
        bitBlt(dst.get(), 0, 0, 30, 30, nullptr, 0, 0, Whiteness);
        ASSERT_TRUE(stretchBlt(dst.get(), 0, 0, w, h, src.get(), 0, 0, 10, 7, SrcCopy));
        const DibPtr& d = dst->bitmap();
        // Inside changed (the source has no white pixel), outside untouched.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(d->pixel(x, y) != White, x < w && y < h) << w << "x" << h << " at " << x << "," << y;
    }
}

// The quarter of a colour picture gives the pixels of the general stretch,
// taken here from a 32-bit copy into a 24-bit picture, in each combining mode.
TEST(Raster, QuarterStretchMatchesTheGeneralStretch)
{
    DcPtr src24 = surface(40, 24);
    DcPtr src32 = surface(40, 24, 32);
    paint(*src24, 5);
    paint(*src32, 5);
    for (const int mode : {BlackOnWhite, WhiteOnBlack}) {
        // The second rectangle starts two columns left of the target, so clipping must skip whole
        // source blocks of four columns. All source rectangles stay inside 40 x 24, the last two
        // reaching its right or bottom edge.
        for (const auto& [x, y, sx, sy, w, h] :
             {std::tuple{0, 0, 0, 0, 10, 6}, {-2, 1, 4, 0, 9, 5}, {3, 2, 0, 4, 8, 5}}) {
            DcPtr a = surface(12, 8), b = surface(12, 8), c = surface(12, 8, 32);
            a->setStretchMode(mode);
            b->setStretchMode(mode);
            c->setStretchMode(mode);
            // The general stretch: a 24-bit picture clipped to a region of all its pixels.
            const Region all = Region::fromRect({0, 0, 12, 8});
            b->setClipRegion(all);
            ASSERT_TRUE(stretchBlt(a.get(), x, y, w, h, src24.get(), sx, sy, 4 * w, 4 * h, SrcCopy));
            ASSERT_TRUE(stretchBlt(b.get(), x, y, w, h, src32.get(), sx, sy, 4 * w, 4 * h, SrcCopy));
            ASSERT_TRUE(stretchBlt(c.get(), x, y, w, h, src32.get(), sx, sy, 4 * w, 4 * h, SrcCopy)); // 32 into 32 bits
            for (int ty = 0; ty < 8; ++ty)
                for (int tx = 0; tx < 12; ++tx) {
                    // The whole target is compared, so a write outside the stretched rectangle
                    // shows as well.
                    ASSERT_EQ(a->bitmap()->pixel(tx, ty), b->bitmap()->pixel(tx, ty))
                        << mode << " at " << tx << "," << ty;
                    ASSERT_EQ(c->bitmap()->pixel(tx, ty), b->bitmap()->pixel(tx, ty))
                        << mode << " at " << tx << "," << ty;
                }
        }
    }
}

// The quarter between any two colour depths: each target pixel is its 4 x 4
// source block ANDed (BlackOnWhite) or ORed (WhiteOnBlack), and the fourth
// byte of a 32-bit target stays 0.
TEST(Raster, QuarterStretchCombinesEachBlockAtEveryDepth)
{
    for (const auto& [srcBits, dstBits] : {std::pair{32, 32}, {32, 24}, {24, 32}}) {
        DcPtr src = surface(40, 24, srcBits);
        paint(*src, 7);
        for (const int mode : {BlackOnWhite, WhiteOnBlack}) {
            DcPtr dst = surface(12, 8, dstBits);
            dst->setStretchMode(mode);
            // 36 x 20 source pixels go into 9 x 5, exactly four to one each way. The offsets of
            // source and target differ, so mixing them up would show.
            ASSERT_TRUE(stretchBlt(dst.get(), 1, 1, 9, 5, src.get(), 4, 2, 36, 20, SrcCopy));
            for (int ty = 0; ty < 5; ++ty)
                for (int tx = 0; tx < 9; ++tx) {
                    // The start value that leaves the first pixel unchanged: all ones for AND,
                    // zero for OR.
                    ColorRef expected = mode == BlackOnWhite ? 0x00FFFFFF : 0;
                    for (int r = 0; r < 4; ++r)
                        for (int c = 0; c < 4; ++c) {
                            // Target column 8 takes source columns 36 to 39, the last ones of the
                            // source.
                            const ColorRef p = sample(4 + 4 * tx + c, 2 + 4 * ty + r, 7);
                            expected = mode == BlackOnWhite ? (expected & p) : (expected | p);
                        }
                    ASSERT_EQ(dst->bitmap()->pixel(tx + 1, ty + 1), expected)
                        << srcBits << "->" << dstBits << " mode " << mode << " at " << tx << "," << ty;
                    if (dstBits == 32) {
                        ASSERT_EQ(dst->bitmap()->row(ty + 1)[(tx + 1) * 4 + 3], 0);
                    }
                }
            EXPECT_EQ(dst->bitmap()->pixel(0, 0), Black); // outside the target rectangle: untouched
        }
    }
}

// A reduction by any ratio between colour depths: each target pixel is its
// source block (target column i takes the source columns from i * sw / w up
// to (i + 1) * sw / w, rows alike) ANDed (BlackOnWhite) or ORed
// (WhiteOnBlack); a target rectangle partly outside takes only what falls in.
TEST(Raster, ReductionsCombineEachBlockAtAnyRatio)
{
    // Target place and size, then source place and size. For 30 rows into 7 the blocks start at
    // rows 0, 4, 8, 12, 17, 21 and 25, so their heights are 4, 4, 4, 5, 4, 4 and 5.
    const struct Case {
        int srcBits, dstBits, x, y, w, h, sx, sy, sw, sh;
    } cases[] = {
        {24, 24, 0, 0, 10, 7, 0, 0, 40, 30},  // four across, four or five down (a 525 picture's quarter)
        {32, 24, 1, 2, 7, 3, 3, 1, 22, 20},   // three or four across, six or seven down
        {24, 32, 0, 0, 12, 9, 5, 0, 13, 23},  // one or two across
        {32, 32, -3, -1, 9, 6, 2, 4, 37, 19}, // partly outside the target
        {24, 24, 4, 1, 9, 8, 0, 0, 40, 30},   // partly outside on the far side
        {24, 24, 2, 2, 1, 1, 0, 0, 40, 30},   // one pixel from the whole source
    };
    for (const Case& c : cases) {
        DcPtr src = surface(40, 30, c.srcBits);
        paint(*src, 11);
        for (const int mode : {BlackOnWhite, WhiteOnBlack}) {
            SCOPED_TRACE(testing::Message() << c.srcBits << "->" << c.dstBits << " " << c.sw << "x" << c.sh << " to "
                                            << c.w << "x" << c.h << " at " << c.x << "," << c.y << " mode " << mode);
            DcPtr dst = surface(12, 8, c.dstBits);
            // A painted target, not a blank one, so that pixels outside the rectangle have
            // something to lose.
            paint(*dst, 2);
            dst->setStretchMode(mode);
            ASSERT_TRUE(stretchBlt(dst.get(), c.x, c.y, c.w, c.h, src.get(), c.sx, c.sy, c.sw, c.sh, SrcCopy));
            for (int ty = 0; ty < 8; ++ty)
                for (int tx = 0; tx < 12; ++tx) {
                    // Place within the unclipped rectangle, so that block limits do not move when
                    // part of it is cut off. With x = -3, target column 0 is i = 3 and takes
                    // source columns 2 + 3 * 37 / 9 = 14 up to, but not including, 2 + 4 * 37 / 9
                    // = 18.
                    const int i = tx - c.x, j = ty - c.y;
                    ColorRef expected = sample(tx, ty, 2);
                    if (i >= 0 && i < c.w && j >= 0 && j < c.h) {
                        expected = mode == BlackOnWhite ? 0x00FFFFFF : 0;
                        // One block ends where the next begins, so no source row is missed or used
                        // twice. The source is at least as large as the target in these cases, so
                        // no block is empty.
                        for (int sy = c.sy + j * c.sh / c.h; sy < c.sy + (j + 1) * c.sh / c.h; ++sy)
                            for (int sx = c.sx + i * c.sw / c.w; sx < c.sx + (i + 1) * c.sw / c.w; ++sx) {
                                const ColorRef p = sample(sx, sy, 11);
                                expected = mode == BlackOnWhite ? (expected & p) : (expected | p);
                            }
                    }
                    ASSERT_EQ(dst->bitmap()->pixel(tx, ty), expected) << tx << "," << ty;
                    if (c.dstBits == 32) {
                        ASSERT_EQ(dst->bitmap()->row(ty)[tx * 4 + 3], 0) << tx << "," << ty;
                    }
                }
        }
    }
}

// A source of one colour whose pixels wait to be made stretches to that
// colour in every mode, and stays waiting; outside the target rectangle
// nothing changes.
TEST(Raster, AOneColourSourceStretchesToItsColourWithoutBeingMade)
{
    const ColorRef colour = rgb(0x35, 0xC2, 0x7E);
    for (const int bits : {24, 32}) {
        // The result does not depend on the mode: ANDing, ORing, dropping or averaging equal
        // pixels gives the same colour.
        for (const int mode : {BlackOnWhite, WhiteOnBlack, ColorOnColor, Halftone}) {
            for (const auto& [x, y, w, h] : {std::tuple{0, 0, 12, 8}, {2, 1, 5, 4}, {-3, 2, 9, 9}, {1, 0, 20, 3}}) {
                SCOPED_TRACE(testing::Message()
                             << bits << " bits, mode " << mode << ", " << w << "x" << h << " at " << x << "," << y);
                DcPtr src = createCompatibleDC();
                src->selectBitmap(std::make_shared<Dib>(30, 21, bits, Dib::FilledWith{colour}));
                DcPtr dst = surface(12, 8, bits);
                paint(*dst, 4);
                dst->setStretchMode(mode);
                ASSERT_TRUE(stretchBlt(dst.get(), x, y, w, h, src.get(), 1, 2, 27, 17, SrcCopy));
                // The source must still be waiting after the stretch, as with a plain copy.
                EXPECT_EQ(src->bitmap()->pendingFill(), colour);
                for (int ty = 0; ty < 8; ++ty)
                    for (int tx = 0; tx < 12; ++tx) {
                        const bool inside = tx >= x && tx < x + w && ty >= y && ty < y + h;
                        ASSERT_EQ(dst->bitmap()->pixel(tx, ty), inside ? colour : sample(tx, ty, 4)) << tx << "," << ty;
                        if (bits == 32) {
                            ASSERT_EQ(dst->bitmap()->row(ty)[tx * 4 + 3], 0) << tx << "," << ty;
                        }
                    }
            }
        }
    }
}

TEST(Raster, StretchAtOneToOneIsAPlainCopy)
{
    DcPtr src = surface(5, 4);
    paint(*src, 9);
    DcPtr dst = surface(5, 4);
    // Equal extents give each target pixel one source pixel, so the default combining mode has
    // nothing to combine.
    ASSERT_TRUE(stretchBlt(dst.get(), 0, 0, 5, 4, src.get(), 0, 0, 5, 4, SrcCopy));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst->bitmap()->pixel(x, y), sample(x, y, 9));
}

TEST(Raster, StretchMirrorsOnANegativeExtent)
{
    DcPtr src = surface(3, 1);
    paint(*src, 4);
    DcPtr dst = surface(3, 1);
    // A width of -3 from column 2 runs left over columns 2, 1 and 0, with the starting column
    // included. Source column 0 therefore lands on 2 and source column 2 on 0.
    ASSERT_TRUE(stretchBlt(dst.get(), 2, 0, -3, 1, src.get(), 0, 0, 3, 1, SrcCopy));
    EXPECT_EQ(dst->bitmap()->pixel(0, 0), sample(2, 0, 4));
    EXPECT_EQ(dst->bitmap()->pixel(2, 0), sample(0, 0, 4));
}

TEST(Raster, ShrinkingCombinesByTheStretchMode)
{
    DcPtr src = surface(2, 1);
    src->bitmap()->setPixel(0, 0, rgb(0xF0, 0x0F, 0xFF));
    src->bitmap()->setPixel(1, 0, rgb(0x3C, 0xFF, 0x00));
    DcPtr dst = surface(1, 1);
    // Both source pixels fall on one target pixel, channel by channel: 0xF0 & 0x3C = 0x30, 0x0F &
    // 0xFF = 0x0F, 0xFF & 0x00 = 0.
    ASSERT_TRUE(stretchBlt(dst.get(), 0, 0, 1, 1, src.get(), 0, 0, 2, 1, SrcCopy));
    EXPECT_EQ(dst->bitmap()->pixel(0, 0), rgb(0x30, 0x0F, 0x00)); // AND by default
    // The mode is taken from the target, not the source, and holds until it is set again. ORing
    // gives 0xF0 | 0x3C = 0xFC, and ColorOnColor below keeps the first pixel and drops the second.
    setStretchBltMode(dst.get(), WhiteOnBlack);
    ASSERT_TRUE(stretchBlt(dst.get(), 0, 0, 1, 1, src.get(), 0, 0, 2, 1, SrcCopy));
    EXPECT_EQ(dst->bitmap()->pixel(0, 0), rgb(0xFC, 0xFF, 0xFF));
    setStretchBltMode(dst.get(), ColorOnColor);
    ASSERT_TRUE(stretchBlt(dst.get(), 0, 0, 1, 1, src.get(), 0, 0, 2, 1, SrcCopy));
    EXPECT_EQ(dst->bitmap()->pixel(0, 0), rgb(0xF0, 0x0F, 0xFF));
}

TEST(Raster, LinesLeaveOutTheirEndPoint)
{
    const struct {
        int x0, y0, x1, y1;
        const char* rows[3];
    } cases[] = {
        {0, 1, 3, 1, {"....", "###.", "...."}},
        {0, 0, 4, 0, {"####", "....", "...."}},
        {3, 0, 0, 0, {".###", "....", "...."}},
        {2, 0, 2, 3, {"..#.", "..#.", "..#."}}, // the end lies outside: the whole column
        {1, 2, 1, 0, {"....", ".#..", ".#.."}},
        {2, 2, 2, 2, {"....", "....", "...."}},
    };
    for (const auto& c : cases) {
        DcPtr dc = surface(4, 3);
        dc->selectPen(createPen(PsSolid, 1, rgb(127, 127, 127)));
        ASSERT_TRUE(moveToEx(dc.get(), c.x0, c.y0));
        // The start is drawn and the end is not, in whichever direction the line runs: from column
        // 3 to 0 it covers 3, 2 and 1. A line that ends where it starts draws nothing.
        ASSERT_TRUE(lineTo(dc.get(), c.x1, c.y1));
        // The position moves to the end point although that pixel is not drawn, so a line
        // continued from there draws the joint itself.
        EXPECT_EQ(dc->currentPosition().x, c.x1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(dc->bitmap()->pixel(x, y), c.rows[y][x] == '#' ? rgb(127, 127, 127) : Black)
                    << "line " << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1 << " at " << x << "," << y;
    }
}

TEST(Raster, RectanglesAndFills)
{
    DcPtr dc = surface(5, 4);
    dc->selectPen(createPen(PsSolid, 1, White));
    dc->selectBrush(createSolidBrush(rgb(9, 9, 9)));
    // Right and bottom are exclusive, so the pen's outline runs along columns and rows 0 and 3,
    // and the brush fills the 2 x 2 pixels within.
    ASSERT_TRUE(rectangle(dc.get(), 0, 0, 4, 4));
    const char* rows[] = {"WWWW.", "WggW.", "WggW.", "WWWW."};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const ColorRef expected = rows[y][x] == 'W' ? White : rows[y][x] == 'g' ? rgb(9, 9, 9) : Black;
            EXPECT_EQ(dc->bitmap()->pixel(x, y), expected) << x << "," << y;
        }
    const Brush red{false, rgb(255, 0, 0)};
    // Cut to columns 3 and 4 of row 3, the last row. It overwrites the outline's corner but must
    // leave column 2 white.
    ASSERT_TRUE(fillRect(dc.get(), {3, 3, 9, 9}, &red));
    EXPECT_EQ(dc->bitmap()->pixel(4, 3), rgb(255, 0, 0));
    EXPECT_EQ(dc->bitmap()->pixel(2, 3), White);
}

TEST(Raster, SinglePixels)
{
    DcPtr dc = surface(2, 2);
    EXPECT_EQ(setPixel(dc.get(), 1, 1, rgb(1, 2, 3)), rgb(1, 2, 3));
    // Red is the lowest byte of a ColorRef and blue the third.
    EXPECT_EQ(getPixel(dc.get(), 1, 1), 0x030201u);
    EXPECT_TRUE(setPixelV(dc.get(), 0, 0, White));
    // Column 2 is just outside a width of 2: the write reports failure, and reads outside or
    // without a target give ClrInvalid.
    EXPECT_FALSE(setPixelV(dc.get(), 2, 0, White));
    EXPECT_EQ(getPixel(dc.get(), 0, 2), ClrInvalid);
    EXPECT_EQ(getPixel(nullptr, 0, 0), ClrInvalid);
}

TEST(Raster, ConversionsBetweenEveryDepth)
{
    const ColorRef c = rgb(200, 40, 90);
    // Colour table of the 8-bit bitmaps: black, white, c and a near neighbour of c.
    const std::vector<RgbQuad> table = {{0, 0, 0, 0}, {255, 255, 255, 0}, {90, 40, 200, 0}, {80, 40, 210, 0}};
    // Only the 8-bit bitmaps get the colour table; the other depths are given an empty one.
    auto make = [&](int bits) {
        DcPtr dc = createCompatibleDC();
        dc->selectBitmap(std::make_shared<Dib>(3, 1, bits, bits == 8 ? table : std::vector<RgbQuad>{}));
        return dc;
    };
    for (int from : {24, 32, 8, 1}) {
        for (int to : {24, 32, 8, 1}) {
            SCOPED_TRACE(testing::Message() << from << " to " << to);
            DcPtr src = make(from);
            // Source pixels: black, white, c (monochrome: black, white, black).
            src->bitmap()->setPixel(1, 0, White);
            src->bitmap()->setPixel(2, 0, c);
            // The background has to be c for colour sources, so that pixel 2 alone becomes 1 on a
            // monochrome target.
            src->setBkColor(from == 1 ? White : c);
            DcPtr dst = make(to);
            // The target's two colours matter only when a monochrome source is expanded. For the
            // other sources they must leave no trace.
            dst->setBkColor(rgb(10, 20, 30));
            dst->setTextColor(c);
            ASSERT_TRUE(bitBlt(dst.get(), 0, 0, 3, 1, src.get(), 0, 0, SrcCopy));

            std::vector<ColorRef> expected;
            if (from == 1 && to == 1)
                expected = {Black, White, Black};
            else if (from == 1) // bit 1 takes the target's background, bit 0 its text colour
                expected = {c, rgb(10, 20, 30), c};
            else if (to == 1) // 1 where the source has its background colour (c)
                expected = {Black, Black, White};
            else
                expected = {Black, White, c};
            for (int x = 0; x < 3; ++x) {
                ColorRef want = expected[std::size_t(x)];
                // An 8-bit target can hold nothing but its table's colours, so the wanted colour
                // is first mapped by the target's own nearest match. This changes rgb(10, 20, 30),
                // which the table lacks, while c has an exact entry.
                if (to == 8)
                    want = dst->bitmap()->paletteColor(dst->bitmap()->nearestIndex(want));
                EXPECT_EQ(dst->bitmap()->pixel(x, 0), want) << "pixel " << x;
            }
        }
    }
}

TEST(Raster, StretchIsClippedToTheTarget)
{
    DcPtr src = surface(4, 4);
    paint(*src, 3);
    DcPtr dst = surface(3, 3);
    // Twice the size, starting one pixel left of and above the target.
    ASSERT_TRUE(stretchBlt(dst.get(), -1, -1, 8, 8, src.get(), 0, 0, 4, 4, SrcCopy));
    // Each source pixel covers two columns, the first of which is cut off. Target columns 0, 1 and
    // 2 are stretched columns 1, 2 and 3, and so show source columns 0, 1 and 1; rows work alike.
    EXPECT_EQ(dst->bitmap()->pixel(0, 0), sample(0, 0, 3));
    EXPECT_EQ(dst->bitmap()->pixel(1, 0), sample(1, 0, 3));
    EXPECT_EQ(dst->bitmap()->pixel(2, 2), sample(1, 1, 3));
    // Extents far beyond any bitmap cost no more than the target.
    ASSERT_TRUE(stretchBlt(dst.get(), 0, 0, 0x3FFFFFFF, 0x3FFFFFFF, src.get(), 0, 0, 4, 4, SrcCopy));
    // The source rectangle reaches from far left of the bitmap to far right of it. Scaling has to
    // be done in more than 32 bits here, since 2 * 0x7FFFFFFF already overflows them.
    ASSERT_TRUE(stretchBlt(dst.get(), 0, 0, 3, 3, src.get(), -0x3FFFFFFF, 0, 0x7FFFFFFF, 4, SrcCopy));
}

TEST(RaisedEdge, TwoRingsOfTheFixedColours)
{
    DcPtr dc = createCompatibleDC();
    selectObject(dc.get(), createDIBSection(makeBitmapInfo(6, -5, 24)));
    // The rings lie inside the rectangle, whose right and bottom are exclusive. In each ring the
    // darker colour takes the corners it shares with the lighter one, top right and bottom left.
    // That leaves two untouched pixels in the middle of a 6 x 5 rectangle.
    ASSERT_TRUE(drawRaisedEdge(dc.get(), {0, 0, 6, 5}));
    // F face, H highlight, S shadow, D dark shadow, . untouched (black).
    const char* const rows[] = {"FFFFFD", "FHHHSD", "FH..SD", "FSSSSD", "DDDDDD"};
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const ColorRef expected = rows[y][x] == 'F'   ? EdgeFace
                                      : rows[y][x] == 'H' ? EdgeHighlight
                                      : rows[y][x] == 'S' ? EdgeShadow
                                      : rows[y][x] == 'D' ? EdgeDarkShadow
                                                          : Black;
            EXPECT_EQ(getPixel(dc.get(), x, y), expected) << x << "," << y;
        }
    }
    EXPECT_FALSE(drawRaisedEdge(nullptr, {0, 0, 6, 5}));
}

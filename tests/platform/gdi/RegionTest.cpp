/*
 * Checks region algebra, path filling, clipping and framing by counting covered pixels and reading
 * back painted ones. The region tests work on values alone, while the path tests draw on fresh
 * 32-bit memory surfaces, so no drawing state passes from one test to the next. A path goes
 * through a fixed order: begin, record a move and lines, close the figure, end, and only then fill
 * it or turn it into a clip.
 */
#include "platform/gdi/Region.h"
#include "platform/gdi/Paths.h"
#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

using namespace gdi;

namespace {

DcPtr colourSurface(int w, int h, ColorRef fill = Black)
{
    DcPtr dc = createCompatibleDC();
    // The negated height asks for a top-down bitmap, so y = 0 is the first row.
    dc->selectBitmap(std::make_shared<Dib>(w, -h, 32));
    const Brush b{false, fill};
    fillRect(dc.get(), {0, 0, w, h}, &b);
    return dc;
}

int count(const Region& r)
{
    // Adds up span widths row by row, which gives the area in pixels; a span leaves out its right
    // end.
    int n = 0;
    for (int y = r.top(); y < r.bottom(); ++y)
        for (const Span& s : r.row(y))
            n += s.right - s.left;
    return n;
}

Path polygon(std::initializer_list<QPointF> points)
{
    Path p;
    p.figures.push_back({points, true});
    return p;
}

} // namespace

TEST(Region, CombinesByEveryMode)
{
    const Region a = Region::fromRect({0, 0, 4, 4});
    const Region b = Region::fromRect({2, 2, 6, 6});
    // Each square has 16 pixels and they share 4, so the union is 16 + 16 - 4 = 28, the exclusive
    // part 28 - 4 = 24 and the difference 16 - 4 = 12.
    EXPECT_EQ(count(Region::combine(a, b, RgnAnd)), 4);
    EXPECT_EQ(count(Region::combine(a, b, RgnOr)), 28);
    EXPECT_EQ(count(Region::combine(a, b, RgnXor)), 24);
    EXPECT_EQ(count(Region::combine(a, b, RgnDiff)), 12);
    EXPECT_EQ(Region::combine(a, b, RgnAnd), Region::fromRect({2, 2, 4, 4}));
    EXPECT_EQ(Region::combine(a, b, RgnAnd).kind(), SimpleRegion);
    EXPECT_EQ(Region::combine(a, b, RgnOr).kind(), ComplexRegion);
    EXPECT_EQ(Region::combine(a, Region::fromRect({10, 10, 12, 12}), RgnAnd).kind(), NullRegion);
    EXPECT_EQ(a.offset(3, -1).box().left, 3);
    EXPECT_EQ(a.offset(3, -1).box().top, -1);
    EXPECT_TRUE(Region::combine(a, a, RgnDiff).isEmpty());
}

TEST(Region, PathFillTakesThePixelsWhoseCentresAreInside)
{
    // A rectangle through whole coordinates covers exactly its pixels, right and bottom excluded.
    EXPECT_EQ(fillRegion(polygon({{10, 20}, {30, 20}, {30, 40}, {10, 40}}), Alternate),
              Region::fromRect({10, 20, 30, 40}));
    // Half-pixel edges: the centre at x + 0.5 decides.
    EXPECT_EQ(fillRegion(polygon({{0.6, 0}, {3.4, 0}, {3.4, 1}, {0.6, 1}}), Alternate), Region::fromRect({1, 0, 3, 1}));
    // Two overlapping squares in one path: a hole by the alternate rule, none by the winding rule.
    Path twice = polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Both squares run the same way round, so the shared 2 by 2 part has winding number 2: even,
    // hence a hole for Alternate, but not zero, hence filled for Winding.
    twice.figures.push_back({{{2, 2}, {6, 2}, {6, 6}, {2, 6}}, true});
    EXPECT_EQ(count(fillRegion(twice, Alternate)), 24);
    EXPECT_EQ(count(fillRegion(twice, Winding)), 28);
    EXPECT_TRUE(fillRegion(Path{}, Winding).isEmpty());
}

TEST(Paths, LinesRecordedInABracketFillWithTheBrush)
{
    DcPtr dc = colourSurface(8, 8);
    EXPECT_FALSE(fillPath(dc.get())); // no path
    ASSERT_TRUE(beginPath(dc.get()));
    moveToEx(dc.get(), 2, 2);
    lineTo(dc.get(), 6, 2);
    lineTo(dc.get(), 6, 6);
    lineTo(dc.get(), 2, 6);
    // Only three sides were recorded; closing adds the fourth, from (2, 6) back to (2, 2).
    ASSERT_TRUE(closeFigure(dc.get()));
    EXPECT_EQ(getPixel(dc.get(), 3, 2), Black); // recorded, not drawn
    EXPECT_FALSE(fillPath(dc.get()));           // still open
    ASSERT_TRUE(endPath(dc.get()));
    BrushPtr red = createSolidBrush(rgb(255, 0, 0));
    // Selected after the recording has ended: the fill takes the brush the surface holds when it
    // is called.
    dc->selectBrush(red);
    ASSERT_TRUE(fillPath(dc.get()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(getPixel(dc.get(), x, y), (x >= 2 && x < 6 && y >= 2 && y < 6) ? rgb(255, 0, 0) : Black)
                << x << "," << y;
    EXPECT_FALSE(fillPath(dc.get())); // the path was used up
}

TEST(Paths, ClipPathLimitsTransfersUntilReset)
{
    DcPtr dc = colourSurface(10, 10);
    DcPtr white = colourSurface(10, 10, White);
    beginPath(dc.get());
    moveToEx(dc.get(), 0, 0);
    lineTo(dc.get(), 5, 0);
    lineTo(dc.get(), 5, 5);
    lineTo(dc.get(), 0, 5);
    closeFigure(dc.get());
    endPath(dc.get());
    ASSERT_TRUE(selectClipPath(dc.get(), RgnCopy));
    bitBlt(dc.get(), 0, 0, 10, 10, white.get(), 0, 0, SrcCopy);
    EXPECT_EQ(getPixel(dc.get(), 4, 4), White);
    EXPECT_EQ(getPixel(dc.get(), 5, 4), Black);
    EXPECT_EQ(getPixel(dc.get(), 4, 5), Black);
    const Brush green{false, rgb(0, 255, 0)};
    fillRect(dc.get(), {0, 0, 10, 10}, &green);
    EXPECT_EQ(getPixel(dc.get(), 0, 0), rgb(0, 255, 0));
    EXPECT_EQ(getPixel(dc.get(), 9, 9), Black);

    // AND with a second rectangle narrows the clip; removing it frees the whole bitmap.
    RegionPtr right = createRectRgn(3, 0, 10, 10);
    Region narrowed;
    // The clip spans x 0 to 4 and the rectangle starts at 3, so columns 3 and 4 remain. The result
    // goes into a separate region and takes effect only once it is selected.
    combineRgn(&narrowed, dc->clipRegion(), right.get(), RgnAnd);
    EXPECT_EQ(selectClipRgn(dc.get(), &narrowed), SimpleRegion);
    const Brush blue{false, rgb(0, 0, 255)};
    fillRect(dc.get(), {0, 0, 10, 10}, &blue);
    EXPECT_EQ(getPixel(dc.get(), 2, 2), rgb(0, 255, 0));
    EXPECT_EQ(getPixel(dc.get(), 3, 2), rgb(0, 0, 255));
    selectClipRgn(dc.get(), nullptr);
    fillRect(dc.get(), {0, 0, 10, 10}, &blue);
    EXPECT_EQ(getPixel(dc.get(), 9, 9), rgb(0, 0, 255));
}

TEST(Paths, FrameLiesInsideTheRegion)
{
    const Region square = Region::fromRect({2, 2, 12, 12});
    for (int w = 0; w <= 4; ++w) {
        DcPtr dc = colourSurface(16, 16);
        const Brush red{false, rgb(255, 0, 0)};
        ASSERT_TRUE(frameRgn(dc.get(), &square, &red, w, w));
        int painted = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool ink = getPixel(dc.get(), x, y) == rgb(255, 0, 0);
                painted += ink;
                if (ink) {
                    EXPECT_TRUE(square.contains(x, y)) << w;
                }
                // The border is w pixels deep on every side.
                const bool border = square.contains(x, y) && (x < 2 + w || x >= 12 - w || y < 2 + w || y >= 12 - w);
                EXPECT_EQ(ink, border) << w << " at " << x << "," << y;
            }
        // The whole square less its untouched middle: for w = 2 that is 100 - 6 * 6 = 64. For w =
        // 0 the call must succeed and paint nothing.
        EXPECT_EQ(painted, 100 - (10 - 2 * w) * (10 - 2 * w)) << w;
    }
}

#include "studio/shell/WorkViewModels.h"

#include <gtest/gtest.h>

using namespace workview;

namespace {

struct StandardCase {
    const char* name;
    qint16 standard;
    qint16 currentLogo;
    qint16 scale;
    qint16 topLine;
    qint16 leftPixel;
};

const StandardCase kStandards[] = {
    {"525", 0, 0, 1, 22, 24},           {"625", 1, 0, 1, 23, 24},   {"1080i", 2, 0, 1, 21, 64},
    {"1080i quarter", 2, 1, 4, 21, 64}, {"720p", 3, 0, 1, 26, 128},
};

StudioState stateFor(const StandardCase& c)
{
    StudioState s;
    s.VideoStandard = c.standard;
    s.CurrentLogo = c.currentLogo;
    s.ViewZoomDivisor = c.scale;
    s.FirstActiveLine = c.topLine;
    s.FirstActivePixel = c.leftPixel;
    return s;
}

} // namespace

TEST(LogoDrag, PressMoveReleaseInEveryStandard)
{
    for (const StandardCase& c : kStandards) {
        SCOPED_TRACE(c.name);
        StudioState s = stateFor(c);
        s.ScrollGuard = true;
        const double left = 10, top = 10;
        const PressResult p = pressLogoPane(s, LeftButton, 5, 6);
        EXPECT_TRUE(p.startDrag);
        EXPECT_EQ(p.showMap, c.standard > 1 && c.scale == 1);
        EXPECT_TRUE(s.MouseIsDown);
        EXPECT_EQ(s.DragOffsetX, 0);

        const MoveResult m = moveOverLogoPane(s, LeftButton, 25, 36, left, top);
        EXPECT_TRUE(m.drawOutline);
        EXPECT_FLOAT_EQ(m.dx, 20);
        EXPECT_FLOAT_EQ(m.dy, 30);
        EXPECT_EQ(m.moveMapMarker, c.standard > 1 && c.scale != 4);
        const int line = (10 + 30) * c.scale + c.topLine;
        const int pixel = (10 + 20) * c.scale + c.leftPixel;
        EXPECT_EQ(m.topLine, QStringLiteral("Top: Line  %1").arg(line));
        EXPECT_EQ(m.leftPixel, QStringLiteral("Left: Pixel  %1").arg(pixel));
        // The pointer readouts are the raw pane coordinates.
        EXPECT_EQ(m.mouseX, QStringLiteral(" 25"));
        EXPECT_EQ(m.mouseY, QStringLiteral(" 36"));

        const ReleaseResult r = releaseLogoPane(s, left, top);
        EXPECT_TRUE(r.ended);
        EXPECT_DOUBLE_EQ(r.left, 30);
        EXPECT_DOUBLE_EQ(r.top, 40);
        EXPECT_FALSE(s.MouseIsDown);
        EXPECT_EQ(s.ScrollGuard, c.standard <= 1); // cleared under the HD standards only
        EXPECT_EQ(r.fullSizeFollows, c.currentLogo == 1);
        if (r.fullSizeFollows) {
            EXPECT_DOUBLE_EQ(r.fullLeft, 120);
            EXPECT_DOUBLE_EQ(r.fullTop, 160);
        }
    }
}

TEST(LogoDrag, ReadoutsRoundHalvesToEvenAndGoNegative)
{
    StudioState s = stateFor(kStandards[0]);
    // Half-pixel pane positions round to the even neighbour.
    EXPECT_EQ(leftPixelReadout(0.5, ViewMapping::of(s)), QStringLiteral("Left: Pixel  24"));
    EXPECT_EQ(leftPixelReadout(1.5, ViewMapping::of(s)), QStringLiteral("Left: Pixel  26"));
    // Left of the work area: pixel -8 under 525.
    EXPECT_EQ(leftPixelReadout(-32, ViewMapping::of(s)), QStringLiteral("Left: Pixel -8"));
    // The quarter view steps by 4: a pane Top of 10 is line 61.
    StudioState q = stateFor(kStandards[3]);
    EXPECT_EQ(topLineReadout(10, ViewMapping::of(q)), QStringLiteral("Top: Line  61"));
    EXPECT_EQ(topLineReadout(10.125, ViewMapping::of(q)), QStringLiteral("Top: Line  62")); // 61.5 -> 62
    EXPECT_EQ(topLineReadout(10.375, ViewMapping::of(q)), QStringLiteral("Top: Line  62")); // 62.5 -> 62
    EXPECT_EQ(pointReadout(-3.5f), QStringLiteral("-3.5"));
}

TEST(LogoDrag, ButtonsOtherThanTheLeftAloneDoNotDrag)
{
    StudioState s = stateFor(kStandards[3]);
    s.MouseStartX = 1;
    s.MouseStartY = 2;
    // Right press in the quarter view picks four times the pointer; the drag state is untouched.
    PressResult r = pressLogoPane(s, RightButton, 10, 20);
    EXPECT_TRUE(r.popUpMenu);
    EXPECT_FALSE(r.startDrag);
    EXPECT_FLOAT_EQ(s.MouseStartX, 40);
    EXPECT_FLOAT_EQ(s.MouseStartY, 80);
    EXPECT_FALSE(s.MouseIsDown);
    // Middle press: nothing at all.
    r = pressLogoPane(s, MiddleButton, 3, 3);
    EXPECT_FALSE(r.popUpMenu || r.startDrag);
    EXPECT_FLOAT_EQ(s.MouseStartX, 40);

    pressLogoPane(s, LeftButton, 0, 0);
    // Left and right held: the outline does not move, the offsets stay.
    MoveResult m = moveOverLogoPane(s, LeftButton | RightButton, 50, 50, 0, 0);
    EXPECT_FALSE(m.drawOutline);
    EXPECT_FALSE(m.statistics);
    EXPECT_EQ(s.DragOffsetX, 0);
    // A press and release without a move leaves the logo where it was.
    ReleaseResult rel = releaseLogoPane(s, 7, 9);
    EXPECT_TRUE(rel.ended);
    EXPECT_DOUBLE_EQ(rel.left, 7);
    EXPECT_DOUBLE_EQ(rel.top, 9);
    // A second release finds no drag.
    EXPECT_FALSE(releaseLogoPane(s, 7, 9).ended);
    // A left-held move without a drag shows the logo's present place.
    m = moveOverLogoPane(s, LeftButton, 1, 1, 7, 9);
    EXPECT_FALSE(m.drawOutline);
    EXPECT_EQ(m.topLine, QStringLiteral("Top: Line  57"));     // 9 * 4 + 21
    EXPECT_EQ(m.leftPixel, QStringLiteral("Left: Pixel  92")); // 7 * 4 + 64
    // Element 0 follows the quarter view rounded toward minus infinity.
    EXPECT_DOUBLE_EQ(fullSizePosition(-0.25, 4), -1);
    EXPECT_DOUBLE_EQ(fullSizePosition(2.3, 4), 9);
}

TEST(ScrollFit, BarsFollowTheCanvasEdge)
{
    // A 600 x 400 viewport, bars 17 pixels thick, against the viewport's sides.
    ScrollBars bars{{0, 383, 583, 17}, {583, 0, 17, 383}, {}};
    // A 720-wide canvas scrolled by 100: its right edge (620) is beyond the bar.
    ScrollBars b = fitAfterHorizontalScroll(bars, -100, 720, 600);
    EXPECT_DOUBLE_EQ(b.vbar.left, 583);
    EXPECT_DOUBLE_EQ(b.hbar.width, 583);
    EXPECT_DOUBLE_EQ(b.corner.left, 584);
    EXPECT_DOUBLE_EQ(b.corner.top, 384);
    EXPECT_DOUBLE_EQ(b.corner.width, 16);
    EXPECT_DOUBLE_EQ(b.corner.height, 16);
    // Scrolled by 150: the edge (570) lies inside; the bars come in to it.
    b = fitAfterHorizontalScroll(bars, -150, 720, 600);
    EXPECT_DOUBLE_EQ(b.vbar.left, 570);
    EXPECT_DOUBLE_EQ(b.hbar.width, 570);
    EXPECT_DOUBLE_EQ(b.corner.left, 571);
    // Scrolling back puts them against the side again.
    b = fitAfterHorizontalScroll(b, 0, 720, 600);
    EXPECT_DOUBLE_EQ(b.vbar.left, 583);
    EXPECT_DOUBLE_EQ(b.hbar.width, 583);
    // An edge exactly at the bar's Left sends the bar to the side.
    b = fitAfterHorizontalScroll(bars, -137, 720, 600);
    EXPECT_DOUBLE_EQ(b.vbar.left, 583);
    // Vertically the mirror image.
    b = fitAfterVerticalScroll(bars, -200, 576, 400);
    EXPECT_DOUBLE_EQ(b.hbar.top, 376);
    EXPECT_DOUBLE_EQ(b.vbar.height, 376);
    EXPECT_DOUBLE_EQ(b.corner.top, 377);
    b = fitAfterVerticalScroll(b, 0, 576, 400);
    EXPECT_DOUBLE_EQ(b.hbar.top, 383);
    EXPECT_DOUBLE_EQ(b.vbar.height, 383);
}

TEST(LogoDrag, QuarterViewReadoutsStepByFour)
{
    // Pane pixels moved from the press at (5, 6), the logo at (10, 10); the
    // readouts step by 4 and element 0 lands at four times the new place.
    struct Row {
        float travel;
        const char* line;
        const char* pixel;
        double full;
    };
    const Row rows[] = {
        {0, "Top: Line  61", "Left: Pixel  104", 40},   {1, "Top: Line  65", "Left: Pixel  108", 44},
        {2, "Top: Line  69", "Left: Pixel  112", 48},   {-3, "Top: Line  49", "Left: Pixel  92", 28},
        {-20, "Top: Line -19", "Left: Pixel  24", -40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.travel);
        StudioState s = stateFor(kStandards[3]);
        pressLogoPane(s, LeftButton, 5, 6);
        const MoveResult m = moveOverLogoPane(s, LeftButton, 5 + row.travel, 6 + row.travel, 10, 10);
        EXPECT_EQ(m.topLine, QLatin1String(row.line));
        EXPECT_EQ(m.leftPixel, QLatin1String(row.pixel));
        EXPECT_FALSE(m.moveMapMarker);
        const ReleaseResult r = releaseLogoPane(s, 10, 10);
        EXPECT_DOUBLE_EQ(r.fullLeft, row.full);
        EXPECT_DOUBLE_EQ(r.fullTop, row.full);
    }
}

TEST(CanvasPointer, ReadoutsOverTheCanvasAndTheSmallPanes)
{
    struct Row {
        int standard; // index into kStandards
        double logoLeft, logoTop;
        float x, y;
        const char* top;
        const char* left;
        const char* line;
        const char* pixel;
    };
    const Row rows[] = {
        {0, 0, 0, 0, 0, "Top: Line  22", "Left: Pixel  24", " 22", " 24"},
        {0, 0, 0, 10, 5, "Top: Line  22", "Left: Pixel  24", " 27", " 34"},
        {1, 6, -3, 0, 0, "Top: Line  20", "Left: Pixel  30", " 23", " 24"},
        {3, 2, 1, 10, 5, "Top: Line  25", "Left: Pixel  72", " 41", " 104"},
        {4, 0, 0, 1, 1, "Top: Line  26", "Left: Pixel  128", " 27", " 129"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(kStandards[row.standard].name);
        StudioState s = stateFor(kStandards[row.standard]);
        const CanvasMoveResult r = moveOverCanvas(s, row.x, row.y, row.logoLeft, row.logoTop);
        EXPECT_FALSE(r.cancelDrag);
        EXPECT_EQ(r.topLine, QLatin1String(row.top));
        EXPECT_EQ(r.leftPixel, QLatin1String(row.left));
        EXPECT_EQ(r.mouseY, QLatin1String(row.line));
        EXPECT_EQ(r.mouseX, QLatin1String(row.pixel));
        // The viewport, the corner box and its picture name themselves.
        const PaneReadouts p = paneNamedReadouts(3, row.logoLeft, row.logoTop, ViewMapping::of(s));
        EXPECT_EQ(p.top, QStringLiteral("Picture 3: ") + r.topLine.mid(10));
        EXPECT_EQ(p.left, QStringLiteral("Picture 3: ") + r.leftPixel.mid(12));
    }
}

TEST(CanvasPointer, StrayDragAndReleaseOverTheCanvas)
{
    for (const StandardCase& c : {kStandards[0], kStandards[4]}) {
        SCOPED_TRACE(c.name);
        StudioState s = stateFor(c);
        // A move while a drag is under way only ends it.
        s.MouseIsDown = true;
        CanvasMoveResult m = moveOverCanvas(s, 1, 1, 0, 0);
        EXPECT_TRUE(m.cancelDrag);
        EXPECT_TRUE(m.topLine.isEmpty());
        EXPECT_FALSE(s.MouseIsDown);
        EXPECT_FALSE(releaseOverCanvas(s, 0, 0).ended);
        // A release finishes the drag with the last offsets; HD also frees the scroll bars.
        s.MouseIsDown = true;
        s.ScrollGuard = true;
        s.DragOffsetX = 12;
        s.DragOffsetY = -4;
        const CanvasReleaseResult r = releaseOverCanvas(s, 100, 50);
        EXPECT_TRUE(r.ended);
        EXPECT_DOUBLE_EQ(r.left, 112);
        EXPECT_DOUBLE_EQ(r.top, 46);
        EXPECT_FALSE(s.MouseIsDown);
        EXPECT_EQ(s.ScrollGuard, c.standard <= 1);
    }
}

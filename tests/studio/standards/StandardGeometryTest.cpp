/*
 * Checks the numbers and rules that follow from the chosen video standard: start values, view
 * layouts, segment grids, box choices, memory use, output preview and map window. Standards go by
 * number, 0 to 3 for 525, 625, 1080i and 720p, while layouts go by a text key, with 1080i4 as the
 * quarter view of 1080i. The sixteen boxes count row by row, four to a row, so box n sits in
 * column n % 4 and row n / 4. Larger cases run as tables of inputs and expected results, and the
 * tests share no state. Unknown standards or keys must give null, empty or unmatched results.
 */
#include "studio/standards/StandardGeometry.h"

#include "studio/model/AnimationModel.h"

#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <set>

using namespace standards;

namespace {

// Turns the sixteen flags into a set of box numbers, so expected results can be written as short
// lists and a failed comparison prints the boxes rather than a row of booleans.
std::set<int> marked(const std::array<bool, 16>& used)
{
    std::set<int> out;
    for (int i = 0; i < 16; ++i)
        if (used[static_cast<size_t>(i)])
            out.insert(i);
    return out;
}

} // namespace

// Both 1080i views share standard 2, so the quarter flag has to pick between them. They are also
// the two rows that leave the segments alone and show the zoom menu.
TEST(StandardValuesTest, FiveViewsOfFourStandards)
{
    struct Row {
        int standard;
        bool quarter;
        const char* key;
        int scale, divisor, element, line, pixel;
        bool zoom, zoomMenu, mapMenu;
        const char* map;
        bool clears;
    };
    const Row rows[] = {
        {0, false, "525", 1, 1, 0, 22, 24, false, false, false, nullptr, true},
        {1, false, "625", 1, 1, 0, 23, 24, false, false, false, nullptr, true},
        {2, false, "1080i", 4, 1, 0, 21, 64, false, true, true, "1080i", false},
        {2, true, "1080i4", 4, 4, 1, 21, 64, true, true, false, nullptr, false},
        {3, false, "720p", 2, 1, 0, 26, 128, false, false, true, "720p", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const StandardValues* v = standardValues(r.standard, r.quarter);
        // The assertion ends the test on a null result, because the following lines read through
        // the pointer.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->VideoStandard, r.standard);
        EXPECT_STREQ(v->viewKey, r.key);
        EXPECT_EQ(v->StandardScale, r.scale);
        EXPECT_EQ(v->ViewZoomDivisor, r.divisor);
        EXPECT_EQ(v->CurrentLogo, r.element);
        EXPECT_EQ(v->FirstActiveLine, r.line);
        EXPECT_EQ(v->FirstActivePixel, r.pixel);
        EXPECT_EQ(v->zoomPressed, r.zoom);
        EXPECT_EQ(v->zoomMenuShown, r.zoomMenu);
        EXPECT_EQ(v->mapMenuEnabled, r.mapMenu);
        // Only the full 1080i and 720p views name a map layout, the same two that enable the map
        // menu; the other rows expect a null pointer rather than an empty text.
        if (r.map)
            EXPECT_STREQ(v->mapLayout, r.map);
        else
            EXPECT_EQ(v->mapLayout, nullptr);
        EXPECT_EQ(v->clearsSegments, r.clears);
    }
    // The quarter flag only matters for 1080i.
    EXPECT_STREQ(standardValues(3, true)->viewKey, "720p");
    // The numbers just outside 0 to 3 on either side give null, so a caller has to test the result
    // before using it.
    EXPECT_EQ(standardValues(4), nullptr);
    EXPECT_EQ(standardValues(-1), nullptr);
}

// The setting is read as a number and then as a whole one: 1.4 counts as 1, while 0.5 and 1.5 do
// not. That fits rounding halves to the even neighbour, 0 and 2. Empty or non-numeric text means
// the full view and raises no error.
TEST(StandardValuesTest, ZoomSettingTexts)
{
    for (const char* quarter : {"1", " 1", "1.4"})
        EXPECT_TRUE(zoomSettingIsQuarter(QLatin1String(quarter))) << quarter;
    for (const char* full : {"0", "", "abc", "0.5", "1.5", "2.5"})
        EXPECT_FALSE(zoomSettingIsQuarter(QLatin1String(full))) << full;
}

// Keys must match exactly, including case: 720P is refused, and so is 1080, which is a mask key
// but not a view key. The two 1080i views share the mask key 1080 and the ratio 4:1, although the
// quarter view's picture is already 480 by 270.
TEST(ViewLayoutTest, PictureSlateAndHelperArguments)
{
    EXPECT_EQ(viewLayout(QStringLiteral("1080")), nullptr);
    EXPECT_EQ(viewLayout(QStringLiteral("720P")), nullptr);
    struct Row {
        const char* key;
        int w, h, sw, sh;
        const char* ratio;
        const char* mask;
    };
    const Row rows[] = {{"525", 720, 480, 720, 480, "1:1", "525"},
                        {"625", 720, 576, 720, 576, "1:1", "625"},
                        {"1080i", 1920, 1080, 480, 270, "4:1", "1080"},
                        {"1080i4", 480, 270, 480, 270, "4:1", "1080"},
                        {"720p", 1280, 720, 640, 360, "2:1", "720"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const ViewLayout* l = viewLayout(QLatin1String(r.key));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(QSize(l->pictureWidth, l->pictureHeight), QSize(r.w, r.h));
        EXPECT_EQ(QSize(l->slateWidth, l->slateHeight), QSize(r.sw, r.sh));
        EXPECT_STREQ(l->ratio, r.ratio);
        // For 525 this is 3 columns of 256 = 768 on one side and 720 + 2 * 24 = 768 on the other.
        // If one figure changes without the others, the grid no longer ends evenly on both sides
        // of the picture.
        EXPECT_STREQ(l->maskKey, r.mask);
        // The segment columns cover the picture and both grid margins.
        EXPECT_EQ(l->segmentWidth * l->divisions, l->linesWidth + 2 * l->linesOffset);
    }
}

TEST(ViewLayoutTest, BoxesStripsAndOutlinesPerView)
{
    // Handles need four positions per axis, while grid lines need five, one more than the columns
    // they bound. The slate arrays hold the same lines at the size of the slate canvas.
    struct Row {
        const char* key;
        std::array<double, 4> boxLeft, boxTop;
        std::array<double, 5> stripX, stripY;
        QRectF grat1, grat2;
        std::array<double, 5> slateX, slateY;
    };
    const Row rows[] = {
        {"525",
         {104, 360, 616, 872},
         {0, 160, 320, 480},
         {-24, 232, 488, 744, 1000},
         {0, 160, 320, 480, 640},
         {36, 24, 648, 432},
         {72, 48, 576, 384},
         {-24, 232, 488, 744, 1000},
         {0, 160, 320, 480, 640}},
        {"625",
         {104, 360, 616, 872},
         {0, 192, 384, 576},
         {-24, 232, 488, 744, 1000},
         {0, 192, 384, 576, 768},
         {36, 28.8, 648, 518.4},
         {72, 57.6, 576, 460.8},
         {-24, 232, 488, 744, 1000},
         {0, 192, 384, 576, 768}},
        {"1080i",
         {192, 704, 1216, 1728},
         {0, 270, 540, 810},
         {-64, 448, 960, 1472, 1984},
         {0, 270, 540, 810, 1080},
         {96, 54, 1728, 972},
         {192, 108, 1536, 864},
         {-16, 112, 240, 368, 496},
         {0, 67.5, 135, 202.5, 270}},
        {"1080i4",
         {48, 176, 304, 432},
         {0, 68, 136, 204},
         {-16, 112, 240, 368, 496},
         {0, 67.5, 135, 202.5, 270},
         {24, 13.5, 432, 243},
         {48, 27, 384, 216},
         {-16, 112, 240, 368, 496},
         {0, 67.5, 135, 202.5, 270}},
        {"720p",
         {128, 640, 1152, 1664},
         {0, 240, 480, 720},
         {-128, 384, 896, 1408, 1920},
         {0, 240, 480, 720, 960},
         {64, 36, 1152, 648},
         {128, 72, 1024, 576},
         {-64, 192, 448, 704, 960},
         {0, 120, 240, 360, 480}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const ViewLayout& l = *viewLayout(QLatin1String(r.key));
        for (int n = 0; n < 16; ++n) {
            // A handle sits at the middle of its column and the top of its row. In 525 the first
            // column runs from -24 to 232, so its handle is at 104. Row height for 1080i4 is a
            // whole 68, so handles fall at 68 and 136 while the grid lines below stay at 67.5 and
            // 135.
            const QPointF p = grabHandlePosition(l.segmentWidth, l.rowHeight, l.gridOffset, n);
            EXPECT_DOUBLE_EQ(p.x(), r.boxLeft[static_cast<size_t>(n % 4)]) << n;
            EXPECT_DOUBLE_EQ(p.y(), r.boxTop[static_cast<size_t>(n / 4)]) << n;
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(gridColumnX(l.linesWidth, l.linesOffset, l.divisions, i), r.stripX[static_cast<size_t>(i)]);
            EXPECT_FLOAT_EQ(gridRowY(l.linesHeight, l.divisions, i), r.stripY[static_cast<size_t>(i)]);
            EXPECT_FLOAT_EQ(gridColumnX(l.maskWidth, l.maskOffset, l.maskDivisions, i),
                            r.slateX[static_cast<size_t>(i)]);
            EXPECT_FLOAT_EQ(gridRowY(l.maskHeight, l.maskDivisions, i), r.slateY[static_cast<size_t>(i)]);
        }
        // The fraction is the margin taken from each side, so 0.05 leaves nine tenths of the size:
        // 720 wide gives a left edge of 36 and a width of 648. The second outline, with 0.1,
        // leaves eight tenths.
        const QRectF g1 = safeArea(l.linesWidth, l.linesHeight, 0.05);
        const QRectF g2 = safeArea(l.linesWidth, l.linesHeight, 0.1);
        for (auto [got, want] : {std::pair{g1, r.grat1}, std::pair{g2, r.grat2}}) {
            // A small tolerance is used because 0.05 and 0.1 have no exact binary form, so
            // products such as 576 * 0.05 = 28.8 may differ in the last digits.
            EXPECT_NEAR(got.left(), want.left(), 1e-9);
            EXPECT_NEAR(got.top(), want.top(), 1e-9);
            EXPECT_NEAR(got.width(), want.width(), 1e-9);
            EXPECT_NEAR(got.height(), want.height(), 1e-9);
        }
    }
}

TEST(SegmentGridTest, GridPerStandard)
{
    // The extra parentheses keep the commas in the array type and its values from being taken as
    // separators between macro arguments.
    EXPECT_EQ(segmentGrid(0)->rowBounds, (std::array<double, 3>{160, 320, 480}));
    EXPECT_EQ(segmentGrid(1)->rowBounds, (std::array<double, 3>{192, 384, 576}));
    EXPECT_EQ(segmentGrid(2)->rowBounds, (std::array<double, 3>{270, 540, 810}));
    // Bounds are the inner grid lines only. For 720p the columns start at -128 and are 512 wide,
    // which puts the first bound at 384.
    EXPECT_EQ(segmentGrid(3)->columnBounds, (std::array<double, 3>{384, 896, 1408}));
    EXPECT_EQ(segmentGrid(2)->factor, 4);
    EXPECT_EQ(segmentGrid(4), nullptr);
}

// Marking works from the edges of the graphic. In the first case top 100 is in row 0 and bottom
// 100 + 256 = 356 is in row 2, while left 100 and right 300 are in columns 0 and 1, so boxes 0, 1,
// 8 and 9 are marked.
TEST(SegmentGridTest, MapUsedSegmentsCases)
{
    struct Case {
        int standard;
        double top, left, width, height;
        std::set<int> want;
    };
    // Arguments run top, left, width, height. For 1080i they are in quarter-view units and are
    // multiplied by 4 before the comparison: top 10 and height 60 give 40 and 280, in rows 0 and
    // 1, and left 100 and width 300 give 400 and 1600, in columns 0 and 3. The columns in between
    // are marked too. The 720p case is compared unscaled.
    const Case cases[] = {
        {0, 100, 100, 200, 256, {0, 1, 8, 9}}, // the row between the edges stays clear
        {0, 160, 10, 10, 10, {4}},             // 525: top 160 starts in row 1
        {1, 192, 10, 10, 10, {0, 4}},          // 625: top 192 is still row 0
        {1, 300, 488, 10, 200, {6, 9, 10}},    // 625 row 1 takes column 1 only left of 488
        {0, 300, 488, 10, 200, {5, 6}},        // bottom beyond 480 marks nothing
        {0, 100, 800, 50, 10, {2}},            // left beyond 744: column 2 at the top edge only
        {0, 500, 10, 10, 10, {}},
        {2, 10, 100, 300, 60, {0, 1, 2, 3, 4, 5, 6, 7}},
        {2, 210, 370, 10, 10, {15}},  // quarter view: beyond 810 and 1472 is row and column 3
        {2, 130, 10, 10, 10, {4, 8}}, // bottom edge 560 falls in row 2 (boundaries 270, 540, 810)
        {3, 230, 1300, 200, 20, {2, 6}},
        {5, 0, 0, 10, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.standard << " " << c.top << " " << c.left);
        EXPECT_EQ(marked(mapUsedSegments(c.standard, c.top, c.left, c.width, c.height)), c.want);
    }
}

// The boxes offered depend on the grid: 525, 625 and 720p use three columns and three rows, so
// column 3 and boxes 12 to 15 stay out, while 1080i uses all four rows. Left and Right in the HD
// standards take two neighbouring columns.
TEST(CheckAllTest, BoxesAndRefusals)
{
    EXPECT_EQ(checkAllChoice(0, QStringLiteral("All")).boxes, (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
    EXPECT_EQ(checkAllChoice(1, QStringLiteral("Middle")).boxes, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(checkAllChoice(2, QStringLiteral("Left")).boxes, (std::vector<int>{0, 1, 4, 5, 8, 9, 12, 13}));
    EXPECT_EQ(checkAllChoice(3, QStringLiteral("Right")).boxes, (std::vector<int>{1, 2, 5, 6, 9, 10}));
    // A choice the standard cannot take returns a text for the user.
    EXPECT_EQ(checkAllChoice(2, QStringLiteral("All")).refusal,
              QStringLiteral("Not a valid option for 1080HD, Please select Left, Middle or Right"));
    EXPECT_EQ(checkAllChoice(3, QStringLiteral("Middle")).refusal,
              QStringLiteral("Not a valid option for 720HD, Please select Left or Right"));
    // Names are compared with case, so a lower-case left matches nothing, just as an unknown
    // standard does.
    EXPECT_FALSE(checkAllChoice(0, QStringLiteral("left")).matched);
    EXPECT_FALSE(checkAllChoice(4, QStringLiteral("Left")).matched);
}

// Frames count once across all segments, by their fill and key numbers together: {2, 1} appears in
// both segments but is listed once, while {2, 2} is a separate entry. The pair {0, 0} stands for
// no picture and is left out.
TEST(MemoryCheckTest, DistinctFramesInOrderOfFirstUse)
{
    auto frame = [](qint16 fill, qint16 key) { return AnimFrame{fill, key, 1}; };
    const std::vector<std::vector<AnimFrame>> segments = {
        {frame(1, 0), frame(0, 0), frame(2, 1), frame(1, 0)},
        {frame(2, 1), frame(2, 2), frame(3, 0)},
    };
    EXPECT_EQ(uniqueFrames(segments), (std::vector<FramePair>{{1, 0}, {2, 1}, {2, 2}, {3, 0}}));
    EXPECT_TRUE(uniqueFrames({{frame(0, 0)}}).empty());
}

// Memory is counted in blocks of 64 lines by 256 samples, out of 127. Two frames of 128 by 512
// need 2 * 2 * 2 = 8 blocks, and 8 / 127 is 6.3 percent.
TEST(MemoryCheckTest, SharesAndLimits)
{
    struct Case {
        int frames, height, width;
        bool refused;
        int blocks;
        std::vector<QString> messages;
    };
    const QString use = QStringLiteral("This Animation will use %1% of on-screen memory.");
    // Taller graphics may be less wide: 100 lines allow 512 samples and 200 lines allow 256.
    // Breaking a size limit refuses with 0 blocks and no percentage. Going over the total, as 128
    // blocks do, refuses but still reports the count and 100.79 percent. A width of 800 at 64
    // lines is accepted with a warning and counted as 3 blocks.
    const Case cases[] = {
        {8, 256, 256, false, 32, {use.arg(QStringLiteral("25.2"))}},
        {127, 64, 256, false, 127, {use.arg(QStringLiteral("100"))}},
        {128, 64, 256, true, 128, {use.arg(QStringLiteral("100.79"))}},
        {1, 64, 256, false, 1, {use.arg(QStringLiteral("0.79"))}},
        {1,
         64,
         800,
         false,
         3,
         {QStringLiteral("Graphic larger than the displayable area. Image data will be truncated."),
          use.arg(QStringLiteral("2.36"))}},
        {1, 100, 600, true, 0, {QStringLiteral("Graphics of this height must be less than 513 samples wide.")}},
        {1, 200, 257, true, 0, {QStringLiteral("Graphics of this height must be less than 257 samples wide.")}},
        {1, 257, 10, true, 0, {QStringLiteral("Graphic too Big, please make graphics less than 257 lines high.")}},
        {2, 128, 512, false, 8, {use.arg(QStringLiteral("6.3"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " x " << c.height << " x " << c.width);
        const SizeCheck check = checkFrameSize(c.frames, c.height, c.width);
        EXPECT_EQ(check.refused, c.refused);
        EXPECT_EQ(check.blocks, c.blocks);
        EXPECT_EQ(check.messages, c.messages);
    }
}

// The first argument is the high byte, so 1 and 2 give 256 + 2 = 258. A high byte of 255 makes the
// position negative: 156 - 256 = -100. The values 128 * 256 = 32768 and 200 * 256 = 51200 do not
// fit a signed 16-bit number and raise VbError.
TEST(OutputPreviewTest, HeaderFields)
{
    EXPECT_EQ(headerTopLine(0, 100), 100);
    EXPECT_EQ(headerPosition(255, 156), -100);
    EXPECT_EQ(headerPosition(1, 2), 258);
    EXPECT_THROW(headerTopLine(128, 0), vb::VbError);
    EXPECT_THROW(headerPosition(200, 0), vb::VbError);
}

TEST(OutputPreviewTest, FramesLinesAndLogoPerStandard)
{
    // Arguments are standard, top line, horizontal position and the twips per pixel on each axis.
    // The frame is twice the picture size plus two pixels of 15 twips: 720 * 2 + 30 = 1470 and 480
    // * 2 + 30 = 990.
    const auto p525 = positioningPreview(0, 100, 0, 15, 15);
    ASSERT_TRUE(p525);
    EXPECT_DOUBLE_EQ(p525->frameWidth, 1470);
    EXPECT_DOUBLE_EQ(p525->frameHeight, 990);
    EXPECT_EQ(p525->columnLines, (std::array<double, 3>{482, 988, 1494}));
    EXPECT_EQ(p525->rowLines, (std::array<double, 3>{330, 660, 990}));
    // The top counts from the first active line, 22 in 525, at 4 units a line: (100 - 22) * 4 =
    // 312.
    EXPECT_DOUBLE_EQ(p525->logoTop, 312);
    EXPECT_DOUBLE_EQ(p525->logoLeft, 30);

    EXPECT_DOUBLE_EQ(positioningPreview(3, 100, 0, 15, 15)->logoTop, 148);
    // A top line above the active picture gives a negative position and is not clamped: (10 - 22)
    // * 4 = -48.
    EXPECT_DOUBLE_EQ(positioningPreview(0, 10, 0, 15, 15)->logoTop, -48);
    // Horizontal positions are doubled and moved by the 30 of the frame: -100 * 2 + 30 = -170.
    EXPECT_DOUBLE_EQ(positioningPreview(0, 22, -100, 15, 15)->logoLeft, -170);
    const auto hd = positioningPreview(2, 21, 0, 15, 15);
    EXPECT_DOUBLE_EQ(hd->frameWidth, 3870);
    EXPECT_DOUBLE_EQ(hd->frameHeight, 2190);
    EXPECT_DOUBLE_EQ(hd->logoTop, 0);
    EXPECT_FALSE(positioningPreview(4, 21, 0, 15, 15));
}

// The layout passed in supplies whatever the name does not set, so the result depends on both. The
// window is 150 wider and 450 higher than its picture.
TEST(MapLayoutTest, SetUpMapPerName)
{
    const MapLayout design;
    const MapLayout m720 = setUpMap(design, QStringLiteral("720p"), 15, 15);
    EXPECT_DOUBLE_EQ(m720.pictureWidth, 2560);
    EXPECT_DOUBLE_EQ(m720.pictureHeight, 1470);
    EXPECT_DOUBLE_EQ(m720.windowWidth, 2710);
    EXPECT_DOUBLE_EQ(m720.windowHeight, 1920);
    // The first two column strips and the first two row strips are twice the 720p segment bounds,
    // such as 2 * 384 = 768. The third of each, 2944 and 1620, lies outside the 2560 by 1470
    // picture.
    EXPECT_EQ(m720.strips, (std::array<double, 6>{768, 1792, 2944, 480, 960, 1620}));

    // Starting from the 720p result shows that switching layouts leaves no 720p sizes behind.
    const MapLayout m1080 = setUpMap(m720, QStringLiteral("1080i"), 15, 15);
    EXPECT_DOUBLE_EQ(m1080.pictureWidth, 3840);
    EXPECT_DOUBLE_EQ(m1080.pictureHeight, 2190);
    EXPECT_EQ(m1080.strips, (std::array<double, 6>{896, 1920, 2944, 540, 1080, 1620}));

    MapLayout moved = design;
    moved.strips[0] = 100;
    const MapLayout other = setUpMap(moved, QStringLiteral("525"), 15, 15);
    EXPECT_DOUBLE_EQ(other.pictureWidth, design.pictureWidth);
    EXPECT_DOUBLE_EQ(other.pictureHeight, design.pictureHeight);
    // Even for a name without a map of its own, the second strip is placed 1024 after the first:
    // 100 + 1024 = 1124.
    EXPECT_DOUBLE_EQ(other.strips[1], 1124);
    EXPECT_DOUBLE_EQ(other.windowWidth, design.pictureWidth + 150);
    EXPECT_DOUBLE_EQ(other.windowHeight, design.pictureHeight + 450);
}

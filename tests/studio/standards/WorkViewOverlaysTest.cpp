/*
 * Checks the overlay geometry of the work view against a table of expected pixels. One test walks
 * the table, asks overlayLayout for each key and compares the grid lines, the two graticule
 * rectangles and the sixteen boxes; the other pins down how overlayPixel rounds.
 */
#include "studio/standards/WorkViewOverlays.h"

#include <gtest/gtest.h>

using namespace workview;

namespace {

struct OverlayCase {
    const char* key;
    QSize canvas;
    std::array<int, 5> columns; // vPic Left
    std::array<int, 5> rows;    // hPic Top
    QRect grat1;
    QRect grat2;
    QPoint box0, box5, box15;
};

// The grid and box positions of the layouts, whole pixels; the quarter 1080i
// view's halves (67.5, 202.5, 13.5) are rounded to the even neighbour.
const OverlayCase kLayouts[] = {
    {"525",
     {720, 480},
     {-24, 232, 488, 744, 1000},
     {0, 160, 320, 480, 640},
     {36, 24, 648, 432},
     {72, 48, 576, 384},
     {104, 0},
     {360, 160},
     {872, 480}},
    {"625",
     {720, 576},
     {-24, 232, 488, 744, 1000},
     {0, 192, 384, 576, 768},
     {36, 29, 648, 518},
     {72, 58, 576, 461},
     {104, 0},
     {360, 192},
     {872, 576}},
    {"1080i",
     {1920, 1080},
     {-64, 448, 960, 1472, 1984},
     {0, 270, 540, 810, 1080},
     {96, 54, 1728, 972},
     {192, 108, 1536, 864},
     {192, 0},
     {704, 270},
     {1728, 810}},
    {"1080i4",
     {480, 270},
     {-16, 112, 240, 368, 496},
     {0, 68, 135, 202, 270},
     {24, 14, 432, 243},
     {48, 27, 384, 216},
     {48, 0},
     {176, 68},
     {432, 204}},
    {"720p",
     {1280, 720},
     {-128, 384, 896, 1408, 1920},
     {0, 240, 480, 720, 960},
     {64, 36, 1152, 648},
     {128, 72, 1024, 576},
     {128, 0},
     {640, 240},
     {1664, 720}},
};

} // namespace

TEST(WorkViewOverlays, LinesAndBoxesOfEachLayout)
{
    for (const OverlayCase& c : kLayouts) {
        SCOPED_TRACE(c.key);
        const auto layout = overlayLayout(QLatin1String(c.key));
        // Stops the test here on a missing layout, since the lines below dereference it.
        ASSERT_TRUE(layout.has_value());
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(layout->lines.vPic[i], QRect(c.columns[i], 0, 1, c.canvas.height())) << i;
            EXPECT_EQ(layout->lines.hPic[i], QRect(0, c.rows[i], c.canvas.width(), 1)) << i;
        }
        EXPECT_EQ(layout->lines.Grat1, c.grat1);
        EXPECT_EQ(layout->lines.Grat2, c.grat2);
        EXPECT_EQ(layout->boxes[15], c.box15);
        // Four rows of four, one segment width and one row height apart.
        const QPoint step = c.box5 - c.box0;
        // Box n stands in column n % 4 and row n / 4, so box 5 is one step right and one down. For
        // 1080i4 the step is (128, 68) and box 15 lies at (432, 204), three rounded steps down,
        // although the grid line there is at 202.
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(layout->boxes[static_cast<size_t>(n)], c.box0 + QPoint(n % 4 * step.x(), n / 4 * step.y())) << n;
    }
    EXPECT_FALSE(overlayLayout(QStringLiteral("1080")).has_value());
}

TEST(WorkViewOverlays, HalvesRoundToEven)
{
    // The even neighbour wins in both directions: 67.5 goes up, 202.5 goes down, and -16.5 goes to
    // -16, not -17.
    EXPECT_EQ(overlayPixel(67.5), 68);
    EXPECT_EQ(overlayPixel(202.5), 202);
    EXPECT_EQ(overlayPixel(-16.5), -16);
    EXPECT_EQ(overlayPixel(28.8), 29);
}

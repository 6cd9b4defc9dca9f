// The slate's selection analysis, its logo rectangle, and its key and
// combined pictures.
#include "studio/slatewizard/SlateFormatter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

using namespace slatewizard;

namespace {

// The arguments run top, left, bottom, right, the order used in the case tables, and not x before
// y.
SlateObject textAt(double top, double left, double bottom, double right)
{
    SlateObject o;
    o.Text = QStringLiteral("Slate");
    o.Top = top;
    o.Left = left;
    o.Bottom = bottom;
    o.Right = right;
    return o;
}

// Turns the flags into box numbers, so a failed comparison prints the boxes themselves. Boxes
// count four to a row from 0: box 9 is row 2, column 1.
std::set<int> chosen(const SlateSelection& s)
{
    std::set<int> boxes;
    for (int k = 0; k < 16; ++k)
        if (s.SegUsed[std::size_t(k)])
            boxes.insert(k);
    return boxes;
}

} // namespace

// Cases on both sides of the box edges, where a changed comparison or rounding would show first.
TEST(SlateSelection, BoxesOfTheWorkedCases)
{
    struct Case {
        int standard;
        double top, left, bottom, right;
        std::set<int> boxes;
    };
    // In the first case SD columns are 256 wide from -24, so left 100 is in column 0 and right 600
    // in column 2. Rows are 160 high: top 100 is row 0 and bottom 400 is row 2. Columns between
    // the edges are chosen, but row 1 is not, as only the rows of the top and bottom edges count.
    // HD positions are first multiplied by 4 and those of standard 3 by 2: there 192 becomes 384,
    // the start of column 1.
    const Case cases[] = {
        {0, 100, 100, 400, 600, {0, 1, 2, 8, 9, 10}},
        {0, 0, 0, 480, 720, {0, 1, 2}}, // the bottom edge has reached 480
        {0, 0, 0, 479, 719, {0, 1, 2, 8, 9, 10}},
        {0, 10, 750, 20, 760, {2}},                      // wholly right of the grid
        {0, 10, 100, 20, 231.5, {0, 1}},                 // the top row reaches column 1, the bottom row does not
        {2, 10, 10, 137, 450, {0, 1, 2, 3, 4, 5, 6, 7}}, // bottom 548 is still row 1
        {2, 200, 10, 214, 100, {8}},
        {2, 200, 10, 216, 100, {8, 12}},
        {2, 100, 130, 200, 400, {5, 6, 7, 9, 10, 11}},
        {3, 10, 192, 20, 192, {1}},
        {3, 250, 10, 400, 192, {8, 9}}, // the bottom edge has reached 720
        {1, 200, 240, 300, 480, {5}},
    };
    for (const Case& c : cases) {
        // Entry 0 is a placeholder that the analysis skips; real objects start at index 1.
        const std::vector<SlateObject> objects{SlateObject{}, textAt(c.top, c.left, c.bottom, c.right)};
        EXPECT_EQ(chosen(slateSelection(objects, c.standard, false)), c.boxes)
            << "standard " << c.standard << " object " << c.top << "," << c.left << "," << c.bottom << "," << c.right;
    }
}

TEST(SlateSelection, MasksAndLeftEdge)
{
    const std::vector<SlateObject> one{SlateObject{}, textAt(100, 100, 400, 600)};
    const SlateSelection s = slateSelection(one, 0, false);
    // Bit n stands for row or column n: 5 is 1 + 4, rows 0 and 2, and 7 is 1 + 2 + 4, columns 0 to
    // 2.
    EXPECT_EQ(s.SegRowMask, 5);
    EXPECT_EQ(s.SegColumnMask, 7);
    // The left edge of the first chosen column, here column 0. It is negative because the three
    // 256 wide columns, 768 in all, overhang the 720 wide picture by 24 on both sides.
    EXPECT_EQ(s.SelectionLeft, -24);

    // Nothing to format: no box, both masks 0, no left edge; the placeholder counts for nothing.
    const SlateSelection none = slateSelection({SlateObject{}}, 0, false);
    EXPECT_TRUE(chosen(none).empty());
    EXPECT_EQ(none.SegColumnMask, 0);
    EXPECT_EQ(none.SegRowMask, 0);
    EXPECT_EQ(none.SelectionLeft, 0);

    // A picture object counts like text.
    SlateObject picture = textAt(200, 300, 210, 310);
    picture.Text.clear();
    picture.PictureFile = QStringLiteral("logo.bmp");
    // Left 300 lies in column 1 (232 to 487) and top 200 in row 1 (160 to 319), so the box is 1 *
    // 4 + 1 = 5.
    EXPECT_EQ(chosen(slateSelection({SlateObject{}, picture}, 0, false)), (std::set<int>{5}));
}

// With the slate background on, the boxes no longer depend on objects: the list holds just the
// placeholder and the grid is still chosen.
TEST(SlateSelection, SlateBackgroundChoosesTheWholeGrid)
{
    for (int standard : {0, 1, 3}) {
        const SlateSelection s = slateSelection({SlateObject{}}, standard, true);
        // Three columns by three rows, yet numbered four to a row, hence the missing 3 and 7.
        EXPECT_EQ(chosen(s), (std::set<int>{0, 1, 2, 4, 5, 6, 8, 9, 10})) << standard;
        EXPECT_EQ(s.SegColumnMask, 7);
        EXPECT_EQ(s.SegRowMask, 7);
        EXPECT_EQ(s.SelectionLeft, standard == 3 ? -128 : -24);
    }
    const SlateSelection hd = slateSelection({SlateObject{}}, 2, true);
    EXPECT_EQ(chosen(hd).size(), 16u);
    EXPECT_EQ(hd.SegColumnMask, 15);
    EXPECT_EQ(hd.SegRowMask, 15);
    EXPECT_EQ(hd.SelectionLeft, -64);
}

// The rectangle runs from the first to the last set bit of each mask, whatever lies between.
TEST(SlateFormatRect, RectanglesAndRefusals)
{
    struct Case {
        int standard;
        std::uint8_t columns, rows;
        std::int32_t width, height, top;
        const char* error;
    };
    // HD with rows 10 has bits 1 and 3 set: rows 1 to 3, 3 * 270 = 810 high from top 270. Columns
    // 9 in HD span all four, 4 * 512 = 2048. With both masks 0 the column message comes out, so
    // columns are judged before rows. Bit 3 alone (8) is refused outside HD, where the grid has no
    // fourth column or row.
    const Case cases[] = {
        {0, 7, 5, 768, 480, 0, ""},
        {0, 5, 6, 768, 320, 160, ""}, // a gap is spanned
        {0, 3, 4, 512, 160, 320, ""},
        {1, 1, 2, 256, 192, 192, ""},
        {2, 15, 12, 2048, 540, 540, ""},
        {2, 9, 8, 2048, 270, 810, ""},
        {2, 6, 10, 1024, 810, 270, ""},
        {3, 5, 3, 1536, 480, 0, ""},
        {0, 0, 0, 0, 0, 0, "Selection error, Restart Tessaline, if problem persists contact Orvane."},
        {0, 8, 1, 0, 0, 0, "Selection error, Restart Tessaline, if problem persists contact Orvane."},
        {2, 0, 0, 0, 0, 0, "Improper selection, Selection must be 1 or 2 boxes wide only"},
        {3, 0, 1, 0, 0, 0, "Improper selection, Selection must be 1 or 2 boxes wide only"},
        {0, 1, 0, 0, 0, 0, "You Must Select an area of the Picture to format"},
        {1, 1, 8, 0, 0, 0, "You Must Select an area of the Picture to format"},
    };
    for (const Case& c : cases) {
        SlateSelection s;
        s.SegColumnMask = c.columns;
        s.SegRowMask = c.rows;
        // A value unrelated to the masks, to show that the left edge is passed through from the
        // selection and not worked out again.
        s.SelectionLeft = 232;
        const SlateFormatRect r = slateFormatRect(s, c.standard);
        EXPECT_EQ(r.error, QString::fromLatin1(c.error)) << int(c.columns) << "/" << int(c.rows);
        // A refused selection is judged by its message alone; the zeros in its table row are not
        // compared.
        if (!r.ok())
            continue;
        EXPECT_EQ(r.width, c.width) << int(c.columns);
        EXPECT_EQ(r.height, c.height) << int(c.rows);
        EXPECT_EQ(r.top, c.top) << int(c.rows);
        EXPECT_EQ(r.left, 232);
    }
}

TEST(SlateKey, ExactBackgroundColourIsTransparent)
{
    const gdi::ColorRef back = gdi::rgb(10, 20, 30);
    gdi::Dib fill(6, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            fill.setPixel(x, y, back);
    // The comparison has no tolerance: one level in one channel is enough to make the pixel white
    // in the key.
    fill.setPixel(2, 1, gdi::rgb(10, 20, 31)); // one step off the background shows
    fill.setPixel(4, 0, gdi::rgb(255, 255, 255));
    const gdi::DibPtr key = slateKey(fill, back, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool shows = (x == 2 && y == 1) || (x == 4 && y == 0);
            EXPECT_EQ(key->pixel(x, y), shows ? gdi::White : gdi::Black) << x << "," << y;
        }
    // A slate drawn only in the background colour keys nothing.
    gdi::Dib plain(4, 4, 24);
    // Nothing was drawn into this picture, so the check relies on a new Dib starting out black.
    const gdi::DibPtr black = slateKey(plain, gdi::Black, false);
    for (std::uint8_t b : black->bits())
        ASSERT_EQ(b, 0);
}

// The border is one pixel deep at top and bottom but two deep at the sides: 85 is a third of 255,
// 127 a half rounded down, 170 two thirds.
TEST(SlateKey, SlateBackgroundGivesAFullKeyWithASoftBorder)
{
    // Wide and high enough to leave an inner area: columns 2 to 5 and rows 1 to 4 must be full
    // 255.
    const int w = 8, h = 6;
    gdi::Dib fill(w, h, 24);
    const gdi::DibPtr key = slateKey(fill, gdi::Black, true);
    auto grey = [&](int x, int y) { return gdi::redOf(key->pixel(x, y)); };
    for (int y = 0; y < h; ++y) {
        // Runs over the full height, so the corners belong to the sides and are 85, not 127.
        EXPECT_EQ(grey(0, y), 85) << y;
        EXPECT_EQ(grey(w - 1, y), 85) << y;
    }
    // Starts at column 1, so in the top and bottom rows the second pixel is 127 and not the 170 of
    // the rows between.
    for (int x = 1; x < w - 1; ++x) {
        EXPECT_EQ(grey(x, 0), 127) << x;
        EXPECT_EQ(grey(x, h - 1), 127) << x;
    }
    for (int y = 1; y < h - 1; ++y) {
        EXPECT_EQ(grey(1, y), 170) << y;
        EXPECT_EQ(grey(w - 2, y), 170) << y;
        for (int x = 2; x < w - 2; ++x)
            EXPECT_EQ(grey(x, y), 255) << x << "," << y;
    }
}

TEST(SlateCombo, FillTimesKeyRoundedDown)
{
    gdi::Dib fill(3, 1, 24), key(3, 1, 24);
    fill.setPixel(0, 0, gdi::rgb(255, 255, 255));
    key.setPixel(0, 0, gdi::rgb(255, 255, 255));
    // Chosen so that rounding to nearest would fail: 200 * 127 / 255 is 99.6 and 100 * 127 / 255
    // is 49.8, which must give 99 and 49.
    fill.setPixel(1, 0, gdi::rgb(200, 100, 7));
    key.setPixel(1, 0, gdi::rgb(127, 127, 127));
    fill.setPixel(2, 0, gdi::rgb(255, 255, 255));
    const gdi::DibPtr combo = slateCombo(fill, key);
    EXPECT_TRUE(combo->isTopDown());
    EXPECT_EQ(combo->pixel(0, 0), gdi::rgb(255, 255, 255));
    EXPECT_EQ(combo->pixel(1, 0), gdi::rgb(99, 49, 3)); // floor(200 * 127 / 255) ...
    EXPECT_EQ(combo->pixel(2, 0), gdi::Black);          // key 0
}

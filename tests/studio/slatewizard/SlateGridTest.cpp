// The wizard's box grid: its layout per standard, the hit test and the
// selection that plain, Shift and Ctrl presses make.
#include "studio/slatewizard/SlateGrid.h"

#include <gtest/gtest.h>

using namespace slatewizard;

namespace {

// Dereferences the optional without a check, so standard must be 0 to 3; any test of an unknown
// standard has to call slateGridLayout itself.
SlateGridLayout layoutOf(int standard)
{
    return *slateGridLayout(standard, 15, 15);
}

// The centre of a box, for presses.
std::pair<double, double> centreOf(const SlateGridLayout& g, int box)
{
    // Boxes are numbered from 1 here, four to a row: box 6 gives column 1, row 1.
    const int column = (box - 1) % 4, row = (box - 1) / 4;
    // A line's position is the start of its strip, so the next box begins kGridLineTwips further
    // on. The outer boxes have no line on their outer side and end at the edge of the preview.
    const double left = column == 0 ? 0 : g.vertical[std::size_t(column - 1)] + kGridLineTwips;
    const double right = column == 3 ? g.width : g.vertical[std::size_t(column)];
    const double top = row == 0 ? 0 : g.horizontal[std::size_t(row - 1)] + kGridLineTwips;
    const double bottom = row == 3 ? g.height : g.horizontal[std::size_t(row)];
    return {(left + right) / 2, (top + bottom) / 2};
}

} // namespace

TEST(SlateGrid, LayoutPerStandardAtFifteenTwipsPerPixel)
{
    struct Case {
        int standard;
        double w, h;
        std::array<double, 3> v, hz;
    };
    // In SD the third vertical line, 1494, lies beyond the width of 1470 and the third horizontal
    // one on the height of 990, so the fourth column and row cannot be pressed. In HD all lines
    // fall inside, which gives 16 boxes. The values are whole or half numbers, exact in a double,
    // so plain equality holds.
    const Case cases[] = {
        {0, 1470, 990, {482, 988, 1494}, {330, 660, 990}},
        {1, 1470, 1182, {482, 988, 1494}, {394, 788, 1182}},
        {2, 3870, 2190, {903.5, 1935, 2966.5}, {547.5, 1095, 1642.5}},
        {3, 2590, 1470, {778, 1812, 2846}, {490, 980, 1470}},
    };
    for (const Case& c : cases) {
        const SlateGridLayout g = layoutOf(c.standard);
        EXPECT_EQ(g.width, c.w);
        EXPECT_EQ(g.height, c.h);
        EXPECT_EQ(g.vertical, c.v) << c.standard;
        EXPECT_EQ(g.horizontal, c.hz) << c.standard;
    }
    // An unknown standard gives an empty optional.
    EXPECT_FALSE(slateGridLayout(4, 15, 15));
}

TEST(SlateGrid, HitTestFindsTheBoxesThatCanBeChosen)
{
    const SlateBoxSelection none;
    const SlateGridLayout sd = layoutOf(0);
    EXPECT_EQ(slateGridHit(sd, none, 10, 10), 1);
    // Column 2, row 2, so 2 * 4 + 2 + 1 = 11.
    EXPECT_EQ(slateGridHit(sd, none, 1460, 980), 11); // the last box SD reaches
    EXPECT_EQ(slateGridHit(sd, none, 485, 10), 0);    // on a grid line strip
    EXPECT_EQ(slateGridHit(sd, none, 1500, 10), 0);   // outside the preview
    const SlateGridLayout hd = layoutOf(2);
    EXPECT_EQ(slateGridHit(hd, none, 3860, 2180), 16);
    EXPECT_EQ(slateGridHit(hd, none, 2966.5, 10), 0);
    // A press on the shown rectangle does not reach the grid.
    const SlateBoxSelection box1{true, -48, 0, 512, 320};
    // The rectangle covers -48 to 464 across and 0 to 320 down, so 100,100 is inside it and the
    // hit test answers 0, the same as for a miss.
    EXPECT_EQ(slateGridHit(sd, box1, 100, 100), 0);
}

TEST(SlateGrid, PressesMakeTheSelection)
{
    // The box pressed and the modifier keys held; 0 keys is a plain press.
    struct Step {
        int box, keys;
    };
    struct Case {
        int standard;
        std::vector<Step> steps;
        SlateBoxSelection result;
        bool message;
    };
    // Shift grows the rectangle to take in the pressed box: 5 then 1 in SD runs from 0 to 330 +
    // 320 = 650. If that is too wide in standard 2 or 3, left and width stay but the rows still
    // grow: 5 then 3 in HD keeps width 1024 while the height becomes 547.5 + 540 = 1087.5. Ctrl
    // alone clears the selection, even on a box outside it.
    const Case cases[] = {
        {0, {{1, 0}}, {true, -48, 0, 512, 320}, false},
        {0, {{6, 0}}, {true, 464, 330, 512, 320}, false},
        {0, {{5, 0}, {1, GridShift}}, {true, -48, 0, 512, 650}, false},
        {0, {{1, 0}, {3, GridShift}}, {true, -48, 0, 1536, 320}, false}, // SD has no width limit
        {2, {{1, 0}, {2, GridShift}}, {true, -128, 0, 2048, 540}, false},
        {2, {{1, 0}, {3, GridShift}}, {true, -128, 0, 1024, 540}, true},
        {2, {{5, 0}, {3, GridShift}}, {true, -128, 0, 1024, 1087.5}, true},
        {3, {{2, 0}, {3, GridShift}}, {true, 768, 0, 2048, 480}, false},
        {3, {{1, 0}, {3, GridShift}}, {true, -256, 0, 1024, 480}, true},
        {0, {{1, 0}, {2, GridCtrl}}, {}, false},
        {0, {{1, 0}, {6, GridShift | GridCtrl}}, {true, 464, 330, 512, 320}, false}, // acts as a plain press
        {0, {{1, 0}, {2, GridAlt}}, {true, 464, 0, 512, 320}, false},
        {0, {{1, 0}, {3, GridShift}, {2, GridShift}}, {true, -48, 0, 1536, 320}, false}, // inside: unchanged
        {0, {{6, GridShift}}, {true, 464, 330, 512, 320}, false},                        // nothing chosen yet: the box
    };
    for (const Case& c : cases) {
        const SlateGridLayout g = layoutOf(c.standard);
        // Carried from step to step, as a press depends on what is already chosen.
        SlateBoxSelection sel;
        bool message = false;
        for (const Step& step : c.steps) {
            // An empty text means that the press was taken without complaint.
            const QString text = slateGridPress(sel, g, step.box, step.keys);
            if (!text.isEmpty()) {
                EXPECT_EQ(text, QStringLiteral("HD Slates can only be 2 boxes wide!"));
                message = true;
            }
        }
        EXPECT_EQ(sel, c.result) << "standard " << c.standard << " first box " << c.steps[0].box << " -> " << sel.left
                                 << "," << sel.top << "," << sel.width << "," << sel.height;
        EXPECT_EQ(message, c.message) << c.standard;
    }

    // Pressed through the hit test: the box under the centre of each box.
    const SlateGridLayout hd = layoutOf(2);
    // HD is used because it is the standard in which all 16 boxes lie inside the preview. No
    // selection is passed, since a shown rectangle would swallow the press.
    for (int box = 1; box <= 16; ++box) {
        const auto [x, y] = centreOf(hd, box);
        EXPECT_EQ(slateGridHit(hd, {}, x, y), box);
    }
}

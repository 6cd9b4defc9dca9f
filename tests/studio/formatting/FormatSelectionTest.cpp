/*
 * Checks how ticked boxes of a four by four grid become a window in the picture, using plain
 * values and no screen. The ticks go through selectionMasks into a column and a row mask, and
 * selectionWindow turns these into a size and origin, or an error, for a given standard and
 * platform. The error texts, the optimised animation window and the key rule for text elements are
 * checked on their own.
 */
#include "studio/formatting/FormatSelection.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace formatting;

namespace {

std::array<bool, 16> boxes(std::initializer_list<int> ticked)
{
    std::array<bool, 16> b{};
    for (int i : ticked)
        b[std::size_t(i)] = true;
    return b;
}

// Platform defaults to 2, where a choice three or four boxes wide passes; with 1, standards 2 and
// 3 answer the same choice with error C.
SelectionResult select(std::initializer_list<int> ticked, int standard, int platform = 2)
{
    return selectionWindow(selectionMasks(boxes(ticked)), standard, platform);
}

} // namespace

TEST(FormatSelection, MasksCollectColumnsAndRows)
{
    const auto m = selectionMasks(boxes({0, 2}));
    EXPECT_EQ(m.column, 5);
    EXPECT_EQ(m.row, 1);
    const auto all = selectionMasks(boxes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(all.column, 15);
    EXPECT_EQ(all.row, 15);
    // Counting from 0, box 6 is column 2 of row 1 and box 13 is column 1 of row 3, so the column
    // bits are 4 and 2 and the row bits 2 and 8.
    const auto m2 = selectionMasks(boxes({6, 13}));
    EXPECT_EQ(m2.column, 2 | 4);
    EXPECT_EQ(m2.row, 2 | 8);
}

TEST(FormatSelection, WindowsForEachStandardAndSeries)
{
    struct Case {
        std::initializer_list<int> ticked;
        int standard;
        int platform;
        FormatWindow expected; // W, H, GX, GY
    };
    // One box measures 256 x 160, 256 x 192, 512 x 270 or 512 x 240 for standards 0 to 3. Boxes 4
    // and 12 under standard 3 span rows 1 to 3; because the fourth row is touched the window is 3
    // * 270 = 810 high from 270, not 720 from 240.
    const Case cases[] = {
        {{0, 2}, 0, 2, {768, 160, 0, 0}}, // gap spans the middle column
        {{0, 1, 2, 4, 5, 6, 8, 9, 10}, 0, 2, {768, 480, 0, 0}},
        {{5}, 0, 1, {256, 160, 256, 160}},
        {{9}, 1, 2, {256, 192, 256, 384}},
        {{4, 8}, 1, 2, {256, 384, 0, 192}},
        {{1, 2}, 2, 1, {1024, 270, 512, 0}},
        {{0, 2}, 2, 2, {1536, 270, 0, 0}},
        {{2, 3}, 2, 1, {1024, 270, 1024, 0}},
        {{3}, 3, 1, {512, 240, 1536, 0}},
        {{12}, 2, 2, {512, 270, 0, 810}},
        {{12}, 3, 2, {512, 270, 0, 810}}, // the fourth row takes the 1080i numbers
        {{1, 3}, 3, 2, {1536, 240, 512, 0}},
        {{0, 8}, 3, 2, {512, 720, 0, 0}},
        {{4, 12}, 3, 2, {512, 810, 0, 270}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 2, 2, {2048, 1080, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto r = select(c.ticked, c.standard, c.platform);
        SCOPED_TRACE(testing::Message() << "standard " << c.standard << " platform " << c.platform);
        ASSERT_EQ(r.error, SelectionError::None);
        EXPECT_EQ(r.window, c.expected);
    }
}

TEST(FormatSelection, ErrorsAndTheirMessages)
{
    EXPECT_EQ(select({3}, 0).error, SelectionError::A);
    EXPECT_EQ(select({15}, 1).error, SelectionError::A); // column wins over the fourth row
    EXPECT_EQ(select({12}, 0).error, SelectionError::B);
    EXPECT_EQ(select({0, 14}, 1).error, SelectionError::B);
    EXPECT_EQ(select({0, 2}, 2, 1).error, SelectionError::C);
    EXPECT_EQ(select({0, 1, 2}, 3, 1).error, SelectionError::C);
    EXPECT_EQ(select({1, 3}, 2, 1).error, SelectionError::C);

    EXPECT_EQ(selectionErrorText(SelectionError::A),
              "Selection error, Restart Tessaline, if problem persists contact Orvan.");
    EXPECT_EQ(selectionErrorText(SelectionError::B), "You Must Select an area of the Picture to format");
    EXPECT_EQ(selectionErrorText(SelectionError::C), "Improper selection, Selection must be 1 or 2 boxes wide only");
    EXPECT_TRUE(selectionErrorText(SelectionError::None).isEmpty());
}

TEST(FormatSelection, OptimisedAnimationWindow)
{
    EXPECT_EQ(optimisedWindow(10, 20, 300, 101), (FormatWindow{512, 102, 10, 20}));
    // A size already on a step still moves up to the next: 512 becomes 768 in steps of 256, and
    // 100 becomes 102 in steps of 2.
    EXPECT_EQ(optimisedWindow(0, 0, 512, 100).W, 768);
    EXPECT_EQ(optimisedWindow(0, 0, 512, 100).H, 102);
    EXPECT_EQ(optimisedWindow(0, 0, 255, 1).W, 256);
}

TEST(FormatSelection, TextElementKeyRule)
{
    // temperature key rendering, date fill rendering, no key: refused
    EXPECT_EQ(textKeyRule({true, false, true}, {0, 0, 1}, false), TextKeyRule::MixedModes);
    EXPECT_EQ(textKeyRule({true, false, true}, {0, 0, 1}, true), TextKeyRule::Nothing);
    // The one chosen element has mode 0 and there is no key, hence EmptyKey; the next two cases
    // choose mode 1 or nothing and pass without a key.
    EXPECT_EQ(textKeyRule({false, true, false}, {1, 0, 1}, false), TextKeyRule::EmptyKey);
    EXPECT_EQ(textKeyRule({false, true, true}, {0, 1, 1}, false), TextKeyRule::Nothing);
    EXPECT_EQ(textKeyRule({false, false, false}, {0, 1, 0}, false), TextKeyRule::Nothing);
    // an unchosen element's mode does not count
    EXPECT_EQ(textKeyRule({true, false, true}, {0, 1, 0}, false), TextKeyRule::EmptyKey);
}

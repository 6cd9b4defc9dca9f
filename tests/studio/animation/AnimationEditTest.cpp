// The shift rule of the animation model's shape changes and the limits where the shape changes.
#include "studio/animation/AnimationEdit.h"
#include "studio/formatting/AnimationResources.h"

#include <gtest/gtest.h>

namespace {

AnimFrame frame(int fill, int key = 0, int repeat = 1)
{
    return AnimFrame{qint16(fill), qint16(key), repeat};
}

StudioState threeSegments()
{
    StudioState s;
    // Fill numbers 1 to 6 are unique across the segments, so a frame can be recognised after any
    // shift. Each attribute pair is the repeat count followed by the transparency level.
    s.AnimSegments = {{frame(1), frame(2)}, {frame(3)}, {frame(4), frame(5), frame(6)}};
    s.AnimSegmentAttrs = {{5, 10}, {6, 20}, {7, 30}};
    return s;
}

std::vector<int> fills(const AnimSegment& segment)
{
    std::vector<int> out;
    for (const AnimFrame& f : segment)
        out.push_back(f.FillIndex);
    return out;
}

} // namespace

TEST(AnimationEdit, InsertingTwoSegmentsAtTheStartShiftsTheOthersWithTheirAttributes)
{
    StudioState s = threeSegments();
    // An empty result means the change was made; a refusal returns the message text instead.
    EXPECT_FALSE(animation::insertSegments(s, 0, 2));
    ASSERT_EQ(s.AnimSegments.size(), 5u);
    ASSERT_EQ(s.AnimSegmentAttrs.size(), 5u);
    for (int i = 0; i < 2; ++i) {
        // New segments hold one blank frame with fill 0 and repeat once, unlike the endless
        // segment left after deleting all.
        EXPECT_EQ(fills(s.AnimSegments[i]), std::vector<int>{0});
        EXPECT_EQ(s.AnimSegments[i][0].RepeatCount, 1);
        EXPECT_EQ(s.AnimSegmentAttrs[i].RepeatCount, 1);
        EXPECT_EQ(s.AnimSegmentAttrs[i].TransLevel, 0);
    }
    // The old segments move up by two, 0 to 2 and 2 to 4, and their attribute records must move
    // with them or timing would attach to the wrong frames.
    EXPECT_EQ(fills(s.AnimSegments[2]), (std::vector<int>{1, 2}));
    EXPECT_EQ(fills(s.AnimSegments[4]), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(s.AnimSegmentAttrs[2].RepeatCount, 5);
    EXPECT_EQ(s.AnimSegmentAttrs[4].TransLevel, 30);
}

TEST(AnimationEdit, SegmentLimitRefusesAndChangesNothing)
{
    StudioState s = threeSegments();
    // Three segments plus 30 would make 33, so nothing is inserted, not even the 29 that would
    // fit.
    EXPECT_EQ(animation::insertSegments(s, 1, 30).value_or(QString()),
              QStringLiteral("Only 32 Segments per Animation allowed."));
    EXPECT_EQ(s.AnimSegments.size(), 3u);
    EXPECT_FALSE(animation::insertSegments(s, 3, 29)); // exactly 32 is allowed
    EXPECT_EQ(s.AnimSegments.size(), 32u);
}

TEST(AnimationEdit, DeletingEverySegmentLeavesOneEndlessBlankSegment)
{
    // A count of 99 runs past the end and is cut to the segments that exist, giving the same
    // result as 3.
    for (auto [first, count] : {std::pair{0, 3}, std::pair{0, 99}}) {
        StudioState s = threeSegments();
        animation::deleteSegments(s, first, count);
        ASSERT_EQ(s.AnimSegments.size(), 1u);
        ASSERT_EQ(s.AnimSegments[0].size(), 1u);
        EXPECT_EQ(s.AnimSegments[0][0].FillIndex, 0);
        EXPECT_EQ(s.AnimSegments[0][0].RepeatCount, 1);
        ASSERT_EQ(s.AnimSegmentAttrs.size(), 1u);
        // Repeat count 0 means endless.
        EXPECT_EQ(s.AnimSegmentAttrs[0].RepeatCount, 0);
    }
    StudioState s = threeSegments();
    // Deleting the middle segment moves the third one down to index 1 together with its
    // attributes.
    animation::deleteSegments(s, 1, 1);
    ASSERT_EQ(s.AnimSegments.size(), 2u);
    EXPECT_EQ(fills(s.AnimSegments[1]), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(s.AnimSegmentAttrs[1].TransLevel, 30);
}

TEST(AnimationEdit, FrameInsertsAndDeletesFollowTheShiftRule)
{
    struct Case {
        const char* name;
        std::function<void(StudioState&)> op;
        std::vector<int> expected;
    };
    // Arguments are the segment, the first frame counted from zero, and the number of frames.
    // Inserting at 5, one past the last frame, appends; deleting all five leaves one blank frame,
    // since a segment is never left without frames here.
    const std::vector<Case> cases{
        {"delete frame 2", [](StudioState& s) { animation::deleteFrames(s, 0, 1, 1); }, {1, 3, 4, 5}},
        {"delete 2 to 4", [](StudioState& s) { animation::deleteFrames(s, 0, 1, 3); }, {1, 5}},
        {"delete all", [](StudioState& s) { animation::deleteFrames(s, 0, 0, 5); }, {0}},
        {"two before frame 1", [](StudioState& s) { animation::insertFrames(s, 0, 0, 2); }, {0, 0, 1, 2, 3, 4, 5}},
        {"three after the last", [](StudioState& s) { animation::insertFrames(s, 0, 5, 3); }, {1, 2, 3, 4, 5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        StudioState s;
        s.AnimSegments = {{frame(1), frame(2), frame(3), frame(4), frame(5)}};
        c.op(s);
        EXPECT_EQ(fills(s.AnimSegments[0]), c.expected) << c.name;
    }
}

TEST(AnimationEdit, FrameLimitCountsRepeatsAndSpellsTheNumbers)
{
    StudioState s;
    // A single frame repeated 65000 times uses that many steps, so the limit is nearly reached
    // with a frame list of length 1.
    s.AnimSegments = {{frame(1, 0, 65000)}};
    const QString expected =
        QStringLiteral("Only 65535 Frames per Segment Including Frame Repeat Counts.  65000 used  535available.");
    // 600 more frames would make 65600 steps. The message names the steps used and still free, not
    // the number asked for, so both calls give the same text.
    EXPECT_EQ(animation::insertFrames(s, 0, 0, 600).value_or(QString()), expected);
    EXPECT_EQ(animation::AddFramesSegments(s, 0, 601).value_or(QString()), expected);
    EXPECT_EQ(s.AnimSegments[0].size(), 1u);
    // The last argument is one more than the number of frames added: 536 adds 535 blank ones, and
    // 65000 + 535 is exactly the limit.
    EXPECT_FALSE(animation::AddFramesSegments(s, 0, 536));
    EXPECT_EQ(s.AnimSegments[0].size(), 536u);
    EXPECT_EQ(AnimSegmentSteps(s.AnimSegments[0]), 65535);
}

TEST(AnimationEdit, AddFramesKeepsTheOldFramesAndInvertReverses)
{
    StudioState s;
    s.AnimSegments = {{frame(1, 2, 3), frame(4)}};
    // Asking for 4 appends three blank frames to the two present, making five; asking for 1
    // further down appends none.
    EXPECT_FALSE(animation::AddFramesSegments(s, 0, 4));
    EXPECT_EQ(fills(s.AnimSegments[0]), (std::vector<int>{1, 4, 0, 0, 0}));
    EXPECT_EQ(s.AnimSegments[0][0].RepeatCount, 3);
    EXPECT_FALSE(animation::AddFramesSegments(s, 0, 1));
    EXPECT_EQ(s.AnimSegments[0].size(), 5u);
    animation::InvertSegment(s, 0);
    // The whole frame list is reversed, blank frames included.
    EXPECT_EQ(fills(s.AnimSegments[0]), (std::vector<int>{0, 0, 0, 4, 1}));
    animation::InvertSegment(s, -1); // no such segment
    // A segment counts as empty when it has a single frame without a fill, even if that frame
    // names a key. Two blank frames are not empty.
    EXPECT_TRUE(animation::IsSegmentEmpty({frame(0, 1)}));
    EXPECT_FALSE(animation::IsSegmentEmpty({frame(3)}));
    EXPECT_FALSE(animation::IsSegmentEmpty({frame(0), frame(0)}));
}

TEST(AnimationEdit, UnloadingAResourceRenumbersEveryFrame)
{
    StudioState s;
    s.AnimSegments = {{frame(1, 2), frame(2, 3), frame(3, 4)}, {frame(3, 3), frame(0, 1)}};
    // The tables are sized so that the highest indexes used, fill 3 and key 4, exist.
    s.AnimFillFiles.resize(4);
    s.AnimKeyFiles.resize(5);
    ASSERT_TRUE(
        formatting::removeAnimationResource(formatting::ResourceKind::Fill, 2, s.AnimSegments, s.AnimFillFiles));
    // Frames that used fill 2 fall back to 0, and higher numbers drop by one to follow the
    // shortened table: 1, 2, 3 becomes 1, 0, 2.
    EXPECT_EQ(fills(s.AnimSegments[0]), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(fills(s.AnimSegments[1]), (std::vector<int>{2, 0}));
    ASSERT_TRUE(formatting::removeAnimationResource(formatting::ResourceKind::Key, 3, s.AnimSegments, s.AnimKeyFiles));
    // Keys follow the same rule after removing 3: 2 stays, 3 becomes 0 and 4 becomes 3. The fill
    // indexes are a separate numbering.
    EXPECT_EQ(s.AnimSegments[0][0].KeyIndex, 2);
    EXPECT_EQ(s.AnimSegments[0][1].KeyIndex, 0);
    EXPECT_EQ(s.AnimSegments[0][2].KeyIndex, 3);
    EXPECT_EQ(s.AnimSegments[1][1].KeyIndex, 1);
    // Key entry 1 is reserved, not a loaded file, so its removal is refused.
    EXPECT_FALSE(formatting::removeAnimationResource(formatting::ResourceKind::Key, 1, s.AnimSegments, s.AnimKeyFiles));
}

// The seven fields of the animation page and their cascades, driven through a fake page.
#include "FakeAnimationHost.h"
#include "studio/animation/AnimationController.h"
#include "studio/animation/AnimationEdit.h"
#include "studio/model/StudioState.h"

#include <gtest/gtest.h>

namespace {

class AnimationFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.AnimFillFiles = {AnimFileEntry{QStringLiteral("Not Selected"), {}}};
        s.AnimKeyFiles = {AnimFileEntry{QStringLiteral("None"), {}}, AnimFileEntry{QStringLiteral("Key Signal"), {}}};
        host.drive(c);
    }
    int field(int i) const { return host.fields[std::size_t(i)]; }
    void set(int i, int v) { host.setAnimationField(i, v); }

    StudioState s;
    FakeAnimationHost host{s};
    AnimationController c{s, host};
};

} // namespace

TEST_F(AnimationFields, CountsGrowAndShrinkAndSegmentsSwitch)
{
    set(0, 4); // three new segments of one blank frame, repeat 1
    ASSERT_EQ(s.AnimSegments.size(), 4u);
    ASSERT_EQ(s.AnimSegmentAttrs.size(), 4u);
    EXPECT_EQ(s.AnimSegmentAttrs[3].RepeatCount, 1);
    EXPECT_EQ(field(2), 4);
    EXPECT_EQ(field(1), 1);

    set(1, 5); // segment 4 gets five frames
    EXPECT_EQ(s.AnimSegments[3].size(), 5u);
    set(3, 5);
    set(1, 1); // fewer frames: the first one stays, the current frame follows
    EXPECT_EQ(s.AnimSegments[3].size(), 1u);
    EXPECT_EQ(field(3), 1);

    set(2, 3);
    s.AnimSegments[2] = {AnimFrame{0, 0, 1}, AnimFrame{0, 0, 1}};
    set(2, 2);
    set(2, 3);
    EXPECT_EQ(field(1), 2); // the frame count of segment 3
    set(0, 3);              // one fewer: the last segment and its record go
    EXPECT_EQ(s.AnimSegments.size(), 3u);
    EXPECT_EQ(s.AnimSegmentAttrs.size(), 3u);
    EXPECT_EQ(field(2), 3);

    set(0, 1); // lowered by two: both tables are cut (the mend)
    EXPECT_EQ(s.AnimSegments.size(), 1u);
    EXPECT_EQ(s.AnimSegmentAttrs.size(), 1u);
    EXPECT_EQ(field(2), 1);
    EXPECT_EQ(host.texts[0], QStringLiteral("1"));
}

TEST_F(AnimationFields, FrameCountIncreasesAreHeldToTheStepLimit)
{
    s.AnimSegments = {{AnimFrame{0, 0, 65000}}};
    set(1, 601);
    EXPECT_EQ(host.messages,
              QStringList{QStringLiteral(
                  "Only 65535 Frames per Segment Including Frame Repeat Counts.  65000 used  535available.")});
    EXPECT_EQ(field(1), 1);
    EXPECT_EQ(s.AnimSegments[0].size(), 1u);
    EXPECT_EQ(s.AnimSegments[0][0].RepeatCount, 65000); // the frame itself is untouched
    set(1, 536);
    EXPECT_EQ(s.AnimSegments[0].size(), 536u);
}

TEST_F(AnimationFields, FrameRepeatIsRefusedOnePastTheLimit)
{
    s.AnimSegments = {{AnimFrame{0, 0, 64000}, AnimFrame{0, 0, 1000}}};
    set(1, 2);
    set(3, 2);
    EXPECT_EQ(field(5), 1000);
    set(5, 1536);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Only 65535 frames per segment.  65000 used  535 available.")});
    EXPECT_EQ(field(5), 1000);
    EXPECT_EQ(s.AnimSegments[0][1].RepeatCount, 1000);
    set(5, 1535);
    EXPECT_EQ(s.AnimSegments[0][1].RepeatCount, 1535);
    EXPECT_EQ(host.messages.size(), 1);
}

TEST_F(AnimationFields, SecondEndlessSegmentWarnsOnlyWhileTheGuardIsClear)
{
    const QString warning =
        QStringLiteral("Only 1 Segment may have an infinate repeat count, please adjust Hold counts!");
    set(0, 2); // segment 1 endless, segment 2 repeats once; the guard is now set
    set(4, 0);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(s.AnimSegmentAttrs[1].RepeatCount, 0); // stored all the same
    set(4, 3);
    set(1, 2);
    set(1, 1); // a decrease clears the guard
    set(4, 0);
    EXPECT_EQ(host.messages, QStringList{warning});
}

TEST_F(AnimationFields, TypedTextAndTheShownFrame)
{
    s.AnimFillFiles.push_back(AnimFileEntry{QStringLiteral("a.bmp"), QStringLiteral("/nowhere/"), 5, 6, 7});
    s.ImagePreviewOn = false;
    s.AnimSegments = {{AnimFrame{1, 1, 4}, AnimFrame{0, 0, 0}}, {AnimFrame{1, 0, 1}}};
    s.AnimSegmentAttrs = {{2, 0}, {1, 0}};
    set(0, 2);
    c.UpdAnniFrame(0, 0);
    EXPECT_EQ(field(5), 4);
    host.texts[3] = QStringLiteral("12x");
    c.tNumFr_Change(3);
    EXPECT_EQ(field(3), 2); // clamped to the frame count
    EXPECT_EQ(host.fillIndex, 0);
    EXPECT_EQ(host.mask, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(field(5), 4); // a frame with repeat 0 leaves field 5 as it was
    host.texts[6] = QStringLiteral("-3");
    c.tNumFr_Change(6);
    EXPECT_EQ(field(6), 0);
    host.texts[6] = QStringLiteral("250");
    c.tNumFr_Change(6);
    EXPECT_EQ(field(6), 100);
    EXPECT_EQ(s.AnimSegmentAttrs[0].TransLevel, 100);
    host.texts[5] = QString();
    c.tNumFr_Change(5);
    EXPECT_EQ(field(5), 4);

    // Switching to segment 2 while field 3 already holds 1 still shows its frame.
    set(3, 1);
    host.fillIndex = 0;
    set(2, 2);
    EXPECT_EQ(host.fillIndex, 1);
    EXPECT_EQ(host.mask, (std::array<int, 3>{5, 6, 7}));
}

// The animation builder's playlist reset through a fake animation page.
#include "studio/animation/AnimationController.h"
#include "FakeAnimationHost.h"
#include "studio/model/StudioState.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The page as the window leaves it after a few files were entered.
class FakeAnimationPage : public FakeAnimationHost {
public:
    FakeAnimationPage() : FakeAnimationHost(state)
    {
        // The leading entries in brackets are the reserved ones, one for fills and two for keys.
        // Both selections point at loaded files behind them, so a reset has to move the indexes as
        // well as shorten the lists.
        fills = {"(none)", "a01.bmp", "a02.bmp", "a03.bmp"};
        keys = {"(none)", "(self)", "k01.bmp", "k02.bmp"};
        fillIndex = 3;
        keyIndex = 2;
    }
    // The page has a state of its own. The tests hand the controller a separate one and check
    // that.
    StudioState state;
};

} // namespace

TEST(AnimationControllerTest, NewPlaylistKeepsOnlyTheReservedEntries)
{
    StudioState s;
    // The position and the table sizes all differ from a fresh playlist, so each later check
    // proves a change.
    s.AnimCurSegment = 2;
    s.AnimCurFrame = 5;
    s.AnimSegments.assign(3, AnimSegment{AnimFrame{}, AnimFrame{}});
    s.AnimSegmentAttrs.assign(3, AnimSegmentAttr{});
    s.AnimFillFiles.assign(4, AnimFileEntry{});
    s.AnimKeyFiles.assign(4, AnimFileEntry{});
    FakeAnimationPage page;

    AnimationController(s, page).NewPlaylist();

    EXPECT_EQ(s.AnimCurSegment, kAnimNotPlaying);
    EXPECT_EQ(s.AnimCurFrame, kAnimNotPlaying);
    // The segment table is not emptied: one segment with one frame remains, and its attribute
    // record stays in step.
    ASSERT_EQ(s.AnimSegments.size(), 1u);
    EXPECT_EQ(s.AnimSegments[0].size(), 1u);
    EXPECT_EQ(s.AnimSegmentAttrs.size(), 1u);
    EXPECT_EQ(s.AnimFillFiles.size(), 1u);
    EXPECT_EQ(s.AnimKeyFiles.size(), 2u);
    EXPECT_EQ(page.fills, QStringList{"(none)"});
    EXPECT_EQ(page.keys, (QStringList{"(none)", "(self)"}));
    EXPECT_EQ(page.fillIndex, 0);
    EXPECT_EQ(page.keyIndex, 0);
}

TEST(AnimationControllerTest, ShortListsStayAndThePreviewFollows)
{
    StudioState s;
    FakeAnimationPage page;
    page.fills = {"(none)"};
    // This key list is shorter than its two reserved entries, and the reset must neither fill it
    // up nor cut it further.
    page.keys = {"(none)"};

    AnimationController animation(s, page);
    animation.NewPlaylist();
    EXPECT_EQ(page.fills, QStringList{"(none)"});
    EXPECT_EQ(page.keys, QStringList{"(none)"});

    animation.ShowAnimationPreview();
    EXPECT_TRUE(page.previewVisible);
    animation.HideAnimationPreview();
    EXPECT_FALSE(page.previewVisible);
    animation.AddInvertSegmentButton();
    EXPECT_EQ(page.invertButtons, 1);
}

#include "studio/animation/AnimationController.h"

#include "studio/model/StudioState.h"

void AnimationController::AddInvertSegmentButton()
{
    host_.addInvertSegmentButton();
}

void AnimationController::ShowAnimationPreview()
{
    host_.setAnimationPreviewVisible(true);
}

void AnimationController::HideAnimationPreview()
{
    host_.setAnimationPreviewVisible(false);
}

void AnimationController::NewPlaylist()
{
    StudioState& s = s_;
    s.AnimCurSegment = kAnimNotPlaying;
    s.AnimCurFrame = kAnimNotPlaying;
    s.AnimSegments.assign(1, AnimSegment{AnimFrame{}});
    s.AnimSegmentAttrs.assign(1, AnimSegmentAttr{});
    if (s.AnimFillFiles.size() > 1)
        s.AnimFillFiles.resize(1);
    if (s.AnimKeyFiles.size() > 2)
        s.AnimKeyFiles.resize(2);
    while (host_.animationListCount(AnimationList::Fill) > 1)
        host_.removeAnimationListItem(AnimationList::Fill, host_.animationListCount(AnimationList::Fill) - 1);
    while (host_.animationListCount(AnimationList::Key) > 2)
        host_.removeAnimationListItem(AnimationList::Key, host_.animationListCount(AnimationList::Key) - 1);
    host_.setAnimationListIndex(AnimationList::Fill, 0);
    host_.setAnimationListIndex(AnimationList::Key, 0);
}

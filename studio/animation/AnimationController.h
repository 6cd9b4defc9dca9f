#pragma once
// The animation builder's work on the animation page, through its host.
#include "studio/animation/AnimationHost.h"

struct StudioState;

class AnimationController {
public:
    AnimationController(StudioState& state, AnimationHost& host) : s_(state), host_(host) {}

    // Creates the "Invert Segment" button, cmdAutoLoad(1), on the animation page.
    void AddInvertSegmentButton();
    // Shows or hides the animation preview panel.
    void ShowAnimationPreview();
    void HideAnimationPreview();
    // Starts a new animation playlist: the model back to one blank segment and
    // the frame lists back to their reserved entries.
    void NewPlaylist();

private:
    StudioState& s_;
    AnimationHost& host_;
};

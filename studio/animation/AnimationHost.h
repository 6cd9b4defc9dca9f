#pragma once
// What the animation builder needs of the window that shows the animation page.

// The page's frame lists: the fill frames (first entry reserved) and the key
// frames (first two entries reserved).
enum class AnimationList { Fill, Key };

class AnimationHost {
public:
    virtual ~AnimationHost() = default;

    // Creates the "Invert Segment" button, cmdAutoLoad(1), once, beside the
    // frame delete button in the column of "Auto Load".
    virtual void addInvertSegmentButton() = 0;
    // Shows or hides the preview panel: speed, simulation controls and preview picture.
    virtual void setAnimationPreviewVisible(bool visible) = 0;

    virtual int animationListCount(AnimationList list) const = 0;
    virtual void removeAnimationListItem(AnimationList list, int index) = 0;
    virtual void setAnimationListIndex(AnimationList list, int index) = 0;
};

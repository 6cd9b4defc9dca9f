#pragma once
// Taking a fill or key resource out of an animation: the frames' references
// are renumbered so that every other frame keeps its picture, and frames that
// used the removed resource fall back to the list's first entry.
#include "studio/model/AnimationModel.h"

#include <vector>

namespace formatting {

enum class ResourceKind { Fill, Key };

// Entries below this are fixed ("Not Selected!"; "None" and "Key Signal").
int firstRemovableResource(ResourceKind kind);

// Removes entry `selected` of the resource array and renumbers every frame's
// field of that kind. False, with nothing changed, when the array holds only
// its fixed records, when `selected` is a fixed entry or beyond the array, or
// when nothing is selected (-1).
bool removeAnimationResource(ResourceKind kind, int selected, std::vector<AnimSegment>& segments,
                             std::vector<AnimFileEntry>& files);

// What the two list handlers need of the animation page.
class AnimationResourceView {
public:
    virtual ~AnimationResourceView() = default;
    virtual int listIndex(ResourceKind kind) const = 0; // -1 when none is selected
    virtual void removeListItem(ResourceKind kind, int index) = 0;
    // Selecting runs the list's own click handling (the frame takes the entry).
    virtual void setListIndex(ResourceKind kind, int index) = 0;
};

} // namespace formatting

#pragma once
// What the three animation writers share: the list of distinct (fill, key)
// pairs that the frames use, and the body of the ASEQ section built from the
// animation builder's segments.
#include "studio/model/AnimationModel.h"
#include "studio/standards/StandardGeometry.h"

#include "common/logofile/LogoSections.h"

#include <cstddef>
#include <vector>

namespace animationwriter {

// A distinct (fill index, key index) pair; the images of a file follow the
// order of this list and the sequence steps refer to it by number.
using AnimFramePair = standards::FramePair;

// The pairs the frames use, segments in order and frames in order, each pair
// once at its first use; a frame with fill 0 and key 0 adds nothing.
std::vector<AnimFramePair> AnimFramePairs(const std::vector<AnimSegment>& AnimSegments);

// The number of the frame's pair in the list; 0 when the list lacks it (a
// frame with fill 0 and key 0 shows the first image).
std::size_t framePairNumber(const std::vector<AnimFramePair>& pairs, const AnimFrame& frame);

// The sequence: one record per segment attribute entry, each with its level
// ((100 - TransLevel) x 2048 / 100), its repeat count and, for every frame in
// order, the frame's pair number RepeatCount times (a count below 1 adds no
// step). Throws vb::VbError 6 (overflow) for a value that does not fit its
// 16-bit field: more than 65535 steps in a segment, a TransLevel outside 0 to
// 100, a repeat count outside 0 to 65535, a body over 65535 bytes; and 9 when
// the segment and attribute tables differ in length. Nothing is allocated for
// the steps before their count is known to fit.
logofile::AnimationSequence buildAnimationSequence(const std::vector<AnimSegment>& AnimSegments,
                                                   const std::vector<AnimSegmentAttr>& AnimSegmentAttrs,
                                                   const std::vector<AnimFramePair>& pairs);

} // namespace animationwriter

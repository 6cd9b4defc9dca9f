#pragma once
// The shape operations of the animation model: inserting and deleting segments
// and frames by the shift rule, growing a segment for a batch of frame files,
// reversing a segment, and the limit messages. Plain functions over the model.
#include "studio/model/StudioState.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace animation {

// "Only 32 Segments per Animation allowed."
QString segmentLimitMessage();
// The frame limit of a batch or an insert: "Only 65535 Frames per Segment
// Including Frame Repeat Counts. " + Str(used) + " used " + Str(65535 - used) + "available."
QString frameLimitMessage(std::int64_t used);
// The frame limit of a frame's repeat count: "Only 65535 frames per segment. "
// + Str(used) + " used " + Str(65535 - used) + " available."
QString repeatLimitMessage(std::int64_t used);
// "Segment Full, 65535 frames per segment Max. Delete some first or insert new segment!"
QString segmentFullMessage();

// A new segment as inserting and lengthening give it: one blank frame, repeat 1.
inline constexpr double kNewSegmentRepeat = 1;

// Resets the model to one endless segment of one blank frame.
void resetSegments(StudioState& s);

// Inserts n blank segments (attributes repeat 1, level 0) at position p,
// clamped to the table. Refused with the segment limit message when the
// table would then hold more than 32 segments.
std::optional<QString> insertSegments(StudioState& s, int p, int n);
// Deletes count segments from first. Deleting all of them (or the only one)
// leaves one endless segment of one blank frame. Out-of-range positions are
// clamped so that the model stays whole.
void deleteSegments(StudioState& s, int first, int count);
// Inserts n blank frames at position p of segment index seg (clamped).
// Refused with the frame limit message when its steps plus n pass 65535.
std::optional<QString> insertFrames(StudioState& s, int seg, int p, int n);
// Deletes count frames from first in segment seg; deleting all leaves one blank frame.
void deleteFrames(StudioState& s, int seg, int first, int count);

// Makes room for a batch of frame files: segment seg grows by count - 1 blank
// frames after its last one. Returns the frame limit message when it refused
// (nothing changed), nothing when it grew.
std::optional<QString> AddFramesSegments(StudioState& s, int seg, int count);

// Reverses the frames of segment seg; a missing segment changes nothing.
void InvertSegment(StudioState& s, int seg);

// The segment still holds only its first frame, and that one has no fill.
bool IsSegmentEmpty(const AnimSegment& segment);

// Resizes segment seg to n frames (at least 1), keeping the first ones;
// new frames are blank.
void resizeSegment(StudioState& s, int seg, int n);

} // namespace animation

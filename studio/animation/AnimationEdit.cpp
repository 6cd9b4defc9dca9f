/*
 * Changes the shape of the animation model: the table of segments and the frames inside each one.
 * AnimSegments and AnimSegmentAttrs in StudioState are parallel tables, so an edit that adds or
 * removes segments is made in both at the same position. Inserts and batch growth test the limit
 * before touching anything and return the message to show; an empty optional means no refusal.
 * Deletions clamp their range and leave at least one segment holding one frame.
 */
#include "studio/animation/AnimationEdit.h"

#include "platform/vb/Vb.h"

#include <algorithm>

namespace animation {

namespace {

// The lower bound wins when hi is below lo: a delete count clamped to 1..0 on an empty table gives
// 1, which leads into the reset branch.
int clampInt(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

// The repeat is set explicitly because a defaulted attribute, as resetSegments() uses, makes the
// segment endless.
AnimSegmentAttr newSegmentAttr()
{
    AnimSegmentAttr a;
    a.RepeatCount = kNewSegmentRepeat;
    a.TransLevel = 0;
    return a;
}

} // namespace

QString segmentLimitMessage()
{
    return QStringLiteral("Only 32 Segments per Animation allowed.");
}

QString frameLimitMessage(std::int64_t used)
{
    return QStringLiteral("Only ") + QString::number(kAnimMaxSegmentSteps)
           + QStringLiteral(" Frames per Segment Including Frame Repeat Counts. ") + vb::StrInteger(used)
           + QStringLiteral(" used ") + vb::StrInteger(kAnimMaxSegmentSteps - used) + QStringLiteral("available.");
}

QString repeatLimitMessage(std::int64_t used)
{
    return QStringLiteral("Only ") + QString::number(kAnimMaxSegmentSteps) + QStringLiteral(" frames per segment. ")
           + vb::StrInteger(used) + QStringLiteral(" used ") + vb::StrInteger(kAnimMaxSegmentSteps - used)
           + QStringLiteral(" available.");
}

QString segmentFullMessage()
{
    return QStringLiteral("Segment Full, ") + QString::number(kAnimMaxSegmentSteps)
           + QStringLiteral(" frames per segment Max. Delete some first or insert new segment!");
}

void resetSegments(StudioState& s)
{
    s.AnimSegments.assign(1, AnimSegment{AnimFrame{}});
    s.AnimSegmentAttrs.assign(1, AnimSegmentAttr{});
}

std::optional<QString> insertSegments(StudioState& s, int p, int n)
{
    if (n < 1)
        return std::nullopt;
    // Added in 64 bits so that a huge n cannot wrap past the test. With 31 segments, n = 1 fits
    // and n = 2 is refused.
    if (std::int64_t(s.AnimSegments.size()) + n > kAnimMaxSegments)
        return segmentLimitMessage();
    // Evens out the two tables first; in a shorter attribute table begin() + p could lie beyond
    // the end.
    s.AnimSegmentAttrs.resize(s.AnimSegments.size());
    p = clampInt(p, 0, int(s.AnimSegments.size()));
    s.AnimSegmentsCopy = s.AnimSegments;
    s.AnimSegments.insert(s.AnimSegments.begin() + p, std::size_t(n), AnimSegment{AnimFrame{}});
    s.AnimSegmentAttrs.insert(s.AnimSegmentAttrs.begin() + p, std::size_t(n), newSegmentAttr());
    return std::nullopt;
}

void deleteSegments(StudioState& s, int first, int count)
{
    const int total = int(s.AnimSegments.size());
    first = clampInt(first, 0, std::max(0, total - 1));
    // With 5 segments, first 3 and count 10 become count 2, so indices 3 and 4 go. A count below 1
    // still deletes one segment.
    count = clampInt(count, 1, total - first);
    if (total <= 1 || count >= total) {
        resetSegments(s);
        return;
    }
    s.AnimSegmentAttrs.resize(s.AnimSegments.size());
    s.AnimSegmentsCopy = s.AnimSegments;
    s.AnimSegments.erase(s.AnimSegments.begin() + first, s.AnimSegments.begin() + first + count);
    s.AnimSegmentAttrs.erase(s.AnimSegmentAttrs.begin() + first, s.AnimSegmentAttrs.begin() + first + count);
}

std::optional<QString> insertFrames(StudioState& s, int seg, int p, int n)
{
    if (seg < 0 || std::size_t(seg) >= s.AnimSegments.size() || n < 1)
        return std::nullopt;
    AnimSegment& segment = s.AnimSegments[std::size_t(seg)];
    const std::int64_t used = AnimSegmentSteps(segment);
    // Each new blank frame counts as one step: at 65530 used steps n = 5 just fits and n = 6 is
    // refused.
    if (used + n > kAnimMaxSegmentSteps)
        return frameLimitMessage(used);
    s.AnimFramesScratch = segment;
    p = clampInt(p, 0, int(segment.size()));
    segment.insert(segment.begin() + p, std::size_t(n), AnimFrame{});
    return std::nullopt;
}

void deleteFrames(StudioState& s, int seg, int first, int count)
{
    if (seg < 0 || std::size_t(seg) >= s.AnimSegments.size())
        return;
    AnimSegment& segment = s.AnimSegments[std::size_t(seg)];
    const int total = int(segment.size());
    first = clampInt(first, 0, std::max(0, total - 1));
    count = clampInt(count, 1, total - first);
    if (total <= 1 || count >= total) {
        segment.assign(1, AnimFrame{});
        return;
    }
    s.AnimFramesScratch = segment;
    segment.erase(segment.begin() + first, segment.begin() + first + count);
}

std::optional<QString> AddFramesSegments(StudioState& s, int seg, int count)
{
    if (seg < 0 || std::size_t(seg) >= s.AnimSegments.size())
        return std::nullopt;
    AnimSegment& segment = s.AnimSegments[std::size_t(seg)];
    const std::int64_t used = AnimSegmentSteps(segment);
    // A batch of 4 files adds 3 frames; a count of 1 or less adds none.
    const std::int64_t added = std::int64_t(count) - 1;
    if (used + added > kAnimMaxSegmentSteps)
        return frameLimitMessage(used);
    if (added > 0) {
        s.AnimFramesScratch = segment;
        segment.resize(segment.size() + std::size_t(added), AnimFrame{});
    }
    return std::nullopt;
}

void InvertSegment(StudioState& s, int seg)
{
    if (seg < 0 || std::size_t(seg) >= s.AnimSegments.size())
        return;
    AnimSegment& segment = s.AnimSegments[std::size_t(seg)];
    std::reverse(segment.begin(), segment.end());
}

bool IsSegmentEmpty(const AnimSegment& segment)
{
    // Only the fill of a single frame is looked at; two blank frames already count as not empty.
    return segment.size() <= 1 && (segment.empty() || segment.front().FillIndex == 0);
}

void resizeSegment(StudioState& s, int seg, int n)
{
    if (seg < 0 || std::size_t(seg) >= s.AnimSegments.size())
        return;
    // An n of 0 or less keeps the first frame. The step limit is not tested here, so a caller that
    // lengthens the segment has to keep to it.
    s.AnimSegments[std::size_t(seg)].resize(std::size_t(std::max(1, n)), AnimFrame{});
}

} // namespace animation

#include "studio/logofile/AnimationSequence.h"

#include "common/logofile/LogoEncoding.h"
#include "platform/vb/VbError.h"

#include <cstdint>

namespace animationwriter {

namespace {

const QString kSource = QStringLiteral("AnimationSequence");

[[noreturn]] void overflow()
{
    vb::raise(vb::ErrOverflow, kSource);
}

} // namespace

std::vector<AnimFramePair> AnimFramePairs(const std::vector<AnimSegment>& AnimSegments)
{
    return standards::uniqueFrames(AnimSegments);
}

std::size_t framePairNumber(const std::vector<AnimFramePair>& pairs, const AnimFrame& frame)
{
    const AnimFramePair wanted{frame.FillIndex, frame.KeyIndex};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i] == wanted)
            return i;
    return 0;
}

logofile::AnimationSequence buildAnimationSequence(const std::vector<AnimSegment>& AnimSegments,
                                                   const std::vector<AnimSegmentAttr>& AnimSegmentAttrs,
                                                   const std::vector<AnimFramePair>& pairs)
{
    if (AnimSegments.size() != AnimSegmentAttrs.size())
        vb::raise(vb::ErrSubscript, kSource);
    if (AnimSegmentAttrs.size() > 0xFFFF || pairs.size() > 0xFFFF)
        overflow();

    logofile::AnimationSequence sequence;
    sequence.Seq_ImageCount = std::uint16_t(pairs.size());
    sequence.segments.reserve(AnimSegmentAttrs.size());
    std::int64_t bodySize = 4;
    for (std::size_t s = 0; s < AnimSegmentAttrs.size(); ++s) {
        const AnimSegmentAttr& attr = AnimSegmentAttrs[s];
        const AnimSegment& frames = AnimSegments[s];
        logofile::AnimationSegment segment;
        segment.Seq_Level = logofile::twoByteFromReal((100.0 - attr.TransLevel) * 2048.0 / 100.0);
        segment.Seq_Repeat = logofile::twoByteFromReal(attr.RepeatCount);

        const std::int64_t steps = AnimSegmentSteps(frames);
        if (steps > kAnimMaxSegmentSteps)
            overflow();
        bodySize += 8 + 2 * ((steps + 7) / 8 * 8);
        if (bodySize > 0xFFFF)
            overflow();

        segment.Seq_Steps.reserve(std::size_t(steps));
        for (const AnimFrame& frame : frames) {
            const auto number = std::uint16_t(framePairNumber(pairs, frame));
            for (std::int64_t i = 0; i < frame.RepeatCount; ++i)
                segment.Seq_Steps.push_back(number);
        }
        sequence.segments.push_back(std::move(segment));
    }
    return sequence;
}

} // namespace animationwriter

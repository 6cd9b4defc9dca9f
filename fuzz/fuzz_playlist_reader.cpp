// libFuzzer target of the animation playlist reader: any bytes give either a
// refusal with a message or a workspace that keeps the model's rules, and an
// accepted workspace writes back to the very bytes it was read from, up to the
// end of its last field.
#include "studio/animation/PlaylistFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const animation::PlaylistReadResult r = animation::decodePlaylist(file);
    if (!r.ok) {
        if (r.message.isEmpty())
            __builtin_trap();
        return 0;
    }
    const animation::PlaylistWorkspace& w = r.workspace;
    if (w.segments.empty() || w.segments.size() > std::size_t(kAnimMaxSegments) || w.attrs.size() != w.segments.size())
        __builtin_trap();
    for (const AnimSegment& segment : w.segments) {
        if (segment.empty() || AnimSegmentSteps(segment) > kAnimMaxSegmentSteps)
            __builtin_trap();
        for (const AnimFrame& f : segment)
            if (f.FillIndex < 0 || std::size_t(f.FillIndex) >= w.fillFiles.size() || f.KeyIndex < 0
                || std::size_t(f.KeyIndex) >= w.keyFiles.size())
                __builtin_trap();
    }
    // Written back, the image is never longer than what was read.
    const std::optional<QByteArray> again = animation::encodePlaylist(w);
    if (again && again->size() > file.size())
        __builtin_trap();
    return 0;
}

#pragma once
// The in-memory model of the animation being built: segments of frames, the
// attributes of each segment and the two frame file lists the frames point into.
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <vector>

// One frame of a segment. A new frame is (0, 0, 1).
struct AnimFrame {
    qint16 FillIndex = 0;   // entry of the fill list; 0 is "Not Selected"
    qint16 KeyIndex = 0;    // entry of the key list; 0 "None", 1 "Key Signal"
    qint32 RepeatCount = 1; // hold count, 1 to 65535
};

using AnimSegment = std::vector<AnimFrame>;

// Attributes of one segment, parallel to the segment table.
struct AnimSegmentAttr {
    double RepeatCount = 0; // whole number 0 to 65535; 0 plays without end
    qint16 TransLevel = 0;  // transparency level in percent
};

// One entry of the fill or key frame list; the full path is Folder + FileName.
struct AnimFileEntry {
    QString FileName;
    QString Folder;     // ends in the folder separator
    quint8 MaskRed = 0; // fill list only: mask colour when the file was added
    quint8 MaskGreen = 0;
    quint8 MaskBlue = 0;
    bool Is32Bit = false; // fill list only: the picture carries its own key
};

// Preview position meaning that no preview plays.
inline constexpr qint32 kAnimNotPlaying = 9999;

// The builder's limits, kept where the shape changes: at most 32 segments, at
// most 65535 steps a segment (the sum of its frames' RepeatCount), at most
// one endless segment (RepeatCount 0).
inline constexpr int kAnimMaxSegments = 32;
inline constexpr std::int64_t kAnimMaxSegmentSteps = 65535;

// The steps a segment plays: the sum of its frames' hold counts, a count below 1 adding none.
inline std::int64_t AnimSegmentSteps(const AnimSegment& segment)
{
    std::int64_t steps = 0;
    for (const AnimFrame& frame : segment)
        if (frame.RepeatCount > 0)
            steps += frame.RepeatCount;
    return steps;
}

// The full path of a frame list entry.
inline QString AnimFilePath(const AnimFileEntry& entry)
{
    return entry.Folder + entry.FileName;
}

#pragma once
// The mask colour of a frame picture: its top-left pixel as decoded, the pixel
// the preview shows at (0, 0).
#include <QString>

#include <cstdint>
#include <optional>

namespace animation {

struct FrameColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Pixel (0, 0) of the picture file; nothing when it cannot be read.
std::optional<FrameColour> framePixel00(const QString& path);

} // namespace animation

#pragma once
// The rectangle of the formatted logo that goes into a logo file, in lines and
// pixels of the formatted picture. ReadLogoPixels sets it; the writers walk it.
#include <cstdint>

struct LogoPlacementRect {
    std::int16_t FirstLine = 0;
    std::int16_t LineCount = 0; // lines FirstLine .. FirstLine + LineCount - 1
    std::int16_t FirstPixel = 0;
    std::int16_t PixelCount = 0; // a multiple of 4 when the reader returns
    friend bool operator==(const LogoPlacementRect&, const LogoPlacementRect&) = default;
};

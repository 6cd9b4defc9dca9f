#pragma once
// Pixel work of the key commands on the work pictures: the self key's
// combination of key and fill, inverting the key, the pacing of the low-pass
// filter's horizontal marker, the maximum key intensity of the last logo
// written and the colour readouts. The soft key and the low-pass filter
// themselves are softenKey and lowPassFilter (SlateFilters.h), which the key
// commands share with the slate.
#include "studio/model/LogoPixelRecord.h"

#include "platform/gdi/Color.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/LargePages.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace formatting {

// Byte i of the self-keyed picture: the key byte divided by 255, times the
// fill byte, rounded down, in double precision and in that order (key 147
// with fill 85 gives 48). Every byte alike, padding included. The result is
// as long as the shorter of the two buffers.
gdi::RowBytes selfKeyCombine(std::span<const std::uint8_t> fill, std::span<const std::uint8_t> key);

// Flips every colour bit of the 24-bit key's pixels inside the rectangle from
// (0, 0) to width x height (pixels as shown, top line first), clipped to the
// key. Twice in a row restores the key.
void invertKey(gdi::Dib& key, std::int32_t width, std::int32_t height);

// The line counter of the low-pass filter's horizontal pass at its step-th
// marker step (from 1): the filter counts 3 x height filtered bytes per step,
// 3 x (width - 1) bytes per line, and the counter is one more than the lines
// finished before the step's last byte.
std::int32_t lowPassStepLine(std::int64_t step, std::int32_t width, std::int32_t height);

// The largest key level of the table as a percentage of 255, rounded to a
// whole number with halves to even; 0 for an empty table.
int maxKeyIntensity(const LogoPixelTable& rows);

// The three readout captions of a colour value (red in the low byte):
// "Red = ", "Green = ", "Blue = " each followed by the component with the
// run-time's leading blank ("Red =  7").
struct ColourReadout {
    std::array<QString, 3> captions;
    std::array<gdi::ColorRef, 3> foreColors{}; // pure red, green and blue of the components
    gdi::ColorRef swatch = 0;
};
ColourReadout colourReadout(gdi::ColorRef colour);

} // namespace formatting

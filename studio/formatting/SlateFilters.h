#pragma once
// The slate logo's two filters on the formatted pictures: the soft key, which
// grades the edges of the key's non-black areas, and the low-pass filter of
// the fill. Pure functions over the pictures; the commands around them show
// progress and results.
#include "platform/gdi/Dib.h"

#include <cstdint>
#include <functional>
#include <span>

namespace formatting {

// Softens the edges of a 24-bit key in place: eight passes, each testing one
// neighbour (two pixels right, two left, a line below, a line above, one
// pixel right, one left, a line below, a line above) and XORing the colour
// bytes of every non-black pixel whose neighbour is black (exactly 0, 0, 0) or
// beyond the picture with the pass's grey level (85, 85, 200, 200, 255, 255,
// 166, 166). Each pass tests the key as the previous pass left it.
// afterPass, when given, runs after each pass (1 to 8) with the lines (counted
// from the top) whose pixels that pass changed, in increasing order.
using SoftKeyProgress = std::function<void(int pass, std::span<const std::int32_t> changedLines)>;
void softenKey(gdi::Dib& key, const SoftKeyProgress& afterPass = {});

// Padding bytes of a 24-bit row of width pixels: 0 to 3.
std::int32_t rowPadding(std::int32_t width);

// Progress of the low-pass filter: the vertical pass reports each new buffer
// row n (from 2 on), the horizontal pass each step of 3 x height bytes. The
// callback returns false to stop the filter (the picture went away).
struct LowPassProgress {
    std::function<bool(std::int32_t row)> verticalRow;
    std::function<bool()> horizontalStep;
};

// Low-pass filters a 24-bit pixel buffer of width x height, rows stored
// bottom line first (buffer row 0 is the picture's bottom line), each padded
// to a multiple of 4. First every byte of buffer rows 1 to height - 2 becomes
// the rounded-down average of itself and the same byte one buffer row further
// (the line above, still unfiltered); then every byte becomes the average of
// itself and the same colour byte of the pixel to its right (still
// unfiltered). The last pixel of each row and the padding stay as they are.
// Returns false when a progress callback stopped it (the buffer is then part
// filtered). Throws std::invalid_argument when the buffer is too short.
bool lowPassFilter(std::span<std::uint8_t> buffer, std::int32_t width, std::int32_t height,
                   const LowPassProgress& progress = {});

} // namespace formatting

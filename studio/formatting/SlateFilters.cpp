#include "studio/formatting/SlateFilters.h"

#include <stdexcept>
#include <vector>

namespace formatting {

namespace {

struct SoftKeyPass {
    int dx;
    int dy;
    std::uint8_t grey;
};

constexpr SoftKeyPass kPasses[8] = {
    {-2, 0, 85}, {2, 0, 85}, {0, -1, 200}, {0, 1, 200}, {-1, 0, 255}, {1, 0, 255}, {0, -1, 166}, {0, 1, 166},
};

} // namespace

void softenKey(gdi::Dib& key, const std::function<void(int pass)>& afterPass)
{
    if (key.bitCount() != 24)
        throw std::invalid_argument("the key must hold 24 bits per pixel");
    const std::int32_t w = key.width();
    const std::int32_t h = key.absHeight();
    if (w == 0 || h == 0)
        return;
    // black[y * w + x]: the key pixel is exactly black. Rebuilt from the key before each pass.
    std::vector<std::uint8_t> black(std::size_t(w) * std::size_t(h));
    int passNumber = 0;
    for (const SoftKeyPass& pass : kPasses) {
        ++passNumber;
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint8_t* row = key.row(y);
            std::uint8_t* out = black.data() + std::size_t(y) * std::size_t(w);
            for (std::int32_t x = 0; x < w; ++x)
                out[x] = (row[3 * x] | row[3 * x + 1] | row[3 * x + 2]) == 0;
        }
        for (std::int32_t y = 0; y < h; ++y) {
            const std::int32_t ny = y - pass.dy;
            std::uint8_t* row = key.row(y);
            const std::uint8_t* self = black.data() + std::size_t(y) * std::size_t(w);
            const std::uint8_t* other = (ny >= 0 && ny < h) ? black.data() + std::size_t(ny) * std::size_t(w) : nullptr;
            for (std::int32_t x = 0; x < w; ++x) {
                if (self[x])
                    continue;
                const std::int32_t nx = x - pass.dx;
                const bool neighbourBlack = !other || nx < 0 || nx >= w || other[nx];
                if (neighbourBlack) {
                    row[3 * x] ^= pass.grey;
                    row[3 * x + 1] ^= pass.grey;
                    row[3 * x + 2] ^= pass.grey;
                }
            }
        }
        if (afterPass)
            afterPass(passNumber);
    }
}

std::int32_t rowPadding(std::int32_t width)
{
    return (4 - (3 * width) % 4) % 4;
}

bool lowPassFilter(std::span<std::uint8_t> buffer, std::int32_t width, std::int32_t height,
                   const LowPassProgress& progress)
{
    if (width <= 0 || height <= 0)
        return true;
    const std::size_t pixelBytes = std::size_t(width) * 3;
    const std::size_t stride = pixelBytes + std::size_t(rowPadding(width));
    if (buffer.size() < stride * std::size_t(height))
        throw std::invalid_argument("pixel buffer shorter than the picture");
    std::uint8_t* b = buffer.data();

    // Vertical: buffer rows 1 .. height - 2, each with the row after it.
    for (std::int32_t r = 1; r + 1 < height; ++r) {
        std::uint8_t* row = b + std::size_t(r) * stride;
        const std::uint8_t* above = row + stride;
        for (std::size_t i = 0; i < pixelBytes; ++i)
            row[i] = std::uint8_t((unsigned(row[i]) + unsigned(above[i])) >> 1);
        if (progress.verticalRow && !progress.verticalRow(r + 1))
            return false;
    }

    // Horizontal: every pixel but the last of each row, with the pixel to its right.
    const std::size_t stepBytes = std::size_t(height) * 3;
    std::size_t counted = 0;
    for (std::int32_t r = 0; r < height; ++r) {
        std::uint8_t* row = b + std::size_t(r) * stride;
        for (std::size_t i = 0; i + 3 < pixelBytes; ++i) {
            row[i] = std::uint8_t((unsigned(row[i]) + unsigned(row[i + 3])) >> 1);
            if (++counted == stepBytes) {
                counted = 0;
                if (progress.horizontalStep && !progress.horizontalStep())
                    return false;
            }
        }
    }
    return true;
}

} // namespace formatting

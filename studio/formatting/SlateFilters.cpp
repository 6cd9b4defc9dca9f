#include "studio/formatting/SlateFilters.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace formatting {

namespace {

static_assert(std::endian::native == std::endian::little, "the edge scan reads eight mask bytes as one word");

struct SoftKeyPass {
    int dx;
    int dy;
    std::uint8_t grey;
};

constexpr SoftKeyPass kPasses[8] = {
    {-2, 0, 85}, {2, 0, 85}, {0, -1, 200}, {0, 1, 200}, {-1, 0, 255}, {1, 0, 255}, {0, -1, 166}, {0, 1, 166},
};

// p[i] becomes the rounded-down average of p[i] and p[i + ahead] for i below
// count, in increasing order: each block reads its neighbours before it
// writes, so every neighbour is read unfiltered, as one byte at a time would.
void averageWithAhead(std::uint8_t* p, std::size_t count, std::size_t ahead)
{
    constexpr std::size_t kBlock = 16;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        std::uint8_t mine[kBlock];
        std::uint8_t next[kBlock];
        std::memcpy(mine, p + i, kBlock);
        std::memcpy(next, p + i + ahead, kBlock);
        for (std::size_t k = 0; k < kBlock; ++k)
            mine[k] = std::uint8_t((mine[k] & next[k]) + ((mine[k] ^ next[k]) >> 1));
        std::memcpy(p + i, mine, kBlock);
    }
    for (; i < count; ++i)
        p[i] = std::uint8_t((unsigned(p[i]) + unsigned(p[i + ahead])) >> 1);
}

} // namespace

void softenKey(gdi::Dib& key, const SoftKeyProgress& afterPass)
{
    if (key.bitCount() != 24)
        throw std::invalid_argument("the key must hold 24 bits per pixel");
    const std::int32_t w = key.width();
    const std::int32_t h = key.absHeight();
    if (w == 0 || h == 0)
        return;
    const std::size_t width = std::size_t(w);
    const gdi::Dib& pixels = key;
    // black[y * w + x]: the key pixel is exactly black, as the last pass left it.
    std::vector<std::uint8_t> black(width * std::size_t(h));
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels.row(y);
        std::uint8_t* out = black.data() + std::size_t(y) * width;
        for (std::size_t x = 0; x < width; ++x)
            out[x] = (row[3 * x] | row[3 * x + 1] | row[3 * x + 2]) == 0;
    }
    std::vector<std::size_t> edges; // pixels of this pass, y * w + x in increasing order
    std::vector<std::int32_t> lines;
    int passNumber = 0;
    for (const SoftKeyPass& pass : kPasses) {
        ++passNumber;
        edges.clear();
        lines.clear();
        // The columns whose neighbour lies inside the picture.
        const std::int32_t inFrom = std::clamp(pass.dx, 0, w);
        const std::int32_t inTo = std::clamp(w + pass.dx, 0, w);
        for (std::int32_t y = 0; y < h; ++y) {
            const std::size_t first = std::size_t(y) * width;
            const std::uint8_t* self = black.data() + first;
            const std::int32_t ny = y - pass.dy;
            const std::uint8_t* other = (ny >= 0 && ny < h) ? black.data() + std::size_t(ny) * width : nullptr;
            const std::size_t before = edges.size();
            auto edge = [&](std::int32_t x) {
                if (!self[x])
                    edges.push_back(first + std::size_t(x));
            };
            if (!other) {
                for (std::int32_t x = 0; x < w; ++x)
                    edge(x);
            } else {
                for (std::int32_t x = 0; x < inFrom; ++x)
                    edge(x);
                // Eight pixels at a time: a candidate is not black itself and has a black neighbour.
                const std::uint8_t* neighbour = other - pass.dx;
                std::int32_t x = inFrom;
                for (; x + 8 <= inTo; x += 8) {
                    std::uint64_t mine = 0;
                    std::uint64_t theirs = 0;
                    std::memcpy(&mine, self + x, 8);
                    std::memcpy(&theirs, neighbour + x, 8);
                    std::uint64_t hits = ~mine & theirs & 0x0101010101010101ULL;
                    while (hits) {
                        const int bit = std::countr_zero(hits);
                        edges.push_back(first + std::size_t(x) + std::size_t(bit / 8));
                        hits &= hits - 1;
                    }
                }
                for (; x < inTo; ++x)
                    if (!self[x] && neighbour[x])
                        edges.push_back(first + std::size_t(x));
                for (x = std::max(inTo, inFrom); x < w; ++x)
                    edge(x);
            }
            if (edges.size() != before)
                lines.push_back(y);
        }
        // Only now the key changes: every test above read it as the previous pass left it.
        for (const std::size_t at : edges) {
            std::uint8_t* p = key.row(std::int32_t(at / width)) + 3 * (at % width);
            p[0] ^= pass.grey;
            p[1] ^= pass.grey;
            p[2] ^= pass.grey;
            black[at] = (p[0] | p[1] | p[2]) == 0;
        }
        if (afterPass)
            afterPass(passNumber, lines);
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
        averageWithAhead(row, pixelBytes, stride);
        if (progress.verticalRow && !progress.verticalRow(r + 1))
            return false;
    }

    // Horizontal: every pixel but the last of each row, with the pixel to its right.
    const std::size_t stepBytes = std::size_t(height) * 3;
    std::size_t counted = 0;
    for (std::int32_t r = 0; r < height; ++r) {
        std::uint8_t* row = b + std::size_t(r) * stride;
        const std::size_t filtered = pixelBytes > 3 ? pixelBytes - 3 : 0;
        for (std::size_t i = 0; i < filtered;) {
            const std::size_t run = std::min(filtered - i, stepBytes - counted);
            averageWithAhead(row + i, run, 3);
            i += run;
            counted += run;
            if (counted == stepBytes) {
                counted = 0;
                if (progress.horizontalStep && !progress.horizontalStep())
                    return false;
            }
        }
    }
    return true;
}

} // namespace formatting

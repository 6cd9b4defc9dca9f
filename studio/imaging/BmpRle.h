#pragma once
// The walk of a BMP's RLE8 or RLE4 stream, for the reader and the byte check alike.
#include <cstddef>
#include <cstdint>

namespace imaging {

// Walks the stream p[0..n) of a picture of width x lines, lines counted from the
// stream's first, handing put(line, x, index) each pixel it gives inside the
// picture (pixels it skips are the caller's). True when the stream ends with its
// end-of-bitmap code, or once its last line is given, inside its bytes; false when
// it is cut short.
template <class Put>
bool walkBmpRle(const std::uint8_t* p, std::size_t n, bool four, std::int64_t width, std::int64_t lines, Put&& put)
{
    std::size_t i = 0;
    std::int64_t line = 0, x = 0;
    const auto give = [&](std::uint32_t v) {
        if (x < width && line < lines)
            put(line, x, std::uint8_t(v));
        ++x;
    };
    while (line < lines && !(line == lines - 1 && x >= width)) {
        if (n - i < 2)
            return false;
        const std::uint8_t count = p[i], code = p[i + 1];
        i += 2;
        if (count != 0) {
            // a run of one value (two, alternating, in RLE4)
            for (int k = 0; k < count && x < width; ++k)
                give(four ? (k % 2 == 0 ? code >> 4 : code & 15) : code);
        } else if (code == 0) {
            ++line; // end of line
            x = 0;
        } else if (code == 1) {
            return true; // end of bitmap
        } else if (code == 2) {
            if (n - i < 2)
                return false;
            x += p[i];
            line += p[i + 1];
            i += 2;
        } else {
            // `code` pixels given one by one, padded to a whole word
            const std::size_t bytes = four ? (std::size_t(code) + 1) / 2 : code;
            const std::size_t padded = (bytes + 1) & ~std::size_t(1);
            if (n - i < padded)
                return false;
            for (int k = 0; k < code; ++k)
                give(four ? (k % 2 == 0 ? p[i + std::size_t(k / 2)] >> 4 : p[i + std::size_t(k / 2)] & 15)
                          : p[i + std::size_t(k)]);
            i += padded;
        }
    }
    return true;
}

} // namespace imaging

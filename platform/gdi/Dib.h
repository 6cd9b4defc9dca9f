#pragma once
// Device-independent bitmaps: 1, 8, 24 or 32 bits per pixel, rows padded to
// 4 bytes, blue-green-red byte order, rows stored bottom line first when the
// height is positive and top line first when it is negative. New bitmaps are
// zero-filled, that is black, unless made for pixels written at once.
//
// Copies share their pixels until one of them is written (any non-const
// access to the pixels): copying a bitmap, or a whole-bitmap transfer onto one
// of the same size and format, costs no memory until then.
//
// One-bit bitmaps are monochrome: bit 1 is white, bit 0 black, and transfers
// to and from colour surfaces convert through the surfaces' background and
// text colours (see Raster.h). Eight-bit bitmaps carry a colour table.
#include "platform/gdi/Color.h"
#include "platform/gdi/LargePages.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace gdi {

struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

// The bitmap header of the file format and of the scan-line transfers.
struct BitmapInfoHeader {
    std::int32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: rows stored top line first
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0; // 0: uncompressed
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};

struct BitmapInfo {
    BitmapInfoHeader header;
    std::vector<RgbQuad> colors; // colour table of 1- and 8-bit formats
};

// A header for an uncompressed bitmap; sizeImage is filled in.
BitmapInfo makeBitmapInfo(std::int32_t width, std::int32_t height, int bitCount);

// Bytes in one row of a bitmap of that width and depth (rows padded to 4 bytes);
// -1 when the result does not fit a 32-bit signed number or the input is bad.
std::int64_t dibRowStride(std::int64_t width, int bitCount);

class Dib;
using DibPtr = std::shared_ptr<Dib>;

class Dib {
public:
    // Pixels left undefined, for a bitmap whose every byte is written next.
    struct Unfilled {};
    static constexpr Unfilled unfilled{};
    // Every pixel of one colour, made only when the pixels are first used.
    struct FilledWith {
        ColorRef color;
    };

    // A zero-filled bitmap; widths and heights of 0 make an empty bitmap.
    // Throws std::invalid_argument for a depth other than 1, 8, 24 or 32 or a
    // negative width, std::bad_alloc when the pixels do not fit in memory.
    Dib(std::int32_t width, std::int32_t height, int bitCount, std::vector<RgbQuad> palette = {});
    Dib(std::int32_t width, std::int32_t height, int bitCount, Unfilled);
    Dib(std::int32_t width, std::int32_t height, int bitCount, FilledWith fill);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; } // negative for rows stored top line first
    std::int32_t absHeight() const { return height_ < 0 ? -height_ : height_; }
    bool isTopDown() const { return height_ < 0; }
    int bitCount() const { return bitCount_; }
    bool isMonochrome() const { return bitCount_ == 1; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    std::int32_t stride() const { return stride_; }
    std::size_t imageSize() const { return size_; }

    // The pixel bytes in storage order (bottom line first unless top-down).
    std::span<std::uint8_t> bits() { return {writable(), size_}; }
    std::span<const std::uint8_t> bits() const { return {data(), size_}; }

    // Row y counted from the top line as the picture is shown.
    std::uint8_t* row(std::int32_t y) { return writable() + rowOffset(y); }
    const std::uint8_t* row(std::int32_t y) const { return data() + rowOffset(y); }

    // Takes the pixels of `source` without copying them; false (and nothing
    // changed) unless it has this bitmap's width, height, depth and colours.
    // A bitmap whose row order is its own business takes the source's order.
    bool shareBits(const Dib& source);
    // Takes bytes holding every row of this bitmap, in its own row order and
    // stride, as its pixels without a copy (the row padding is cleared; the
    // vector is left empty); false, and nothing taken, for too few bytes.
    bool adoptBits(std::vector<std::uint8_t>& bytes);
    bool adoptBits(RowBytes& bytes);
    // For bitmaps read and written only through rows and pixels (window
    // surfaces): their storage order may follow a share.
    void setRowOrderFollowsShares(bool follows) { rowOrderFollowsShares_ = follows; }
    bool sharesBitsWith(const Dib& other) const { return size_ > 0 && bits_ && bits_ == other.bits_; }
    // Every pixel is about to be written: shared pixels are left to the
    // other holders, and this bitmap gets fresh ones without a copy.
    void overwriteAll();
    // Every pixel takes the nearest colour the bitmap holds; no memory is
    // used for them until they are read or written.
    void fillAll(ColorRef color);
    // The colour of every pixel while a fill waits to be made.
    std::optional<ColorRef> pendingFill() const;

    const std::vector<RgbQuad>& palette() const { return palette_; }

    bool contains(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < absHeight(); }

    // Colour of a pixel, ClrInvalid outside the bitmap.
    ColorRef pixel(std::int32_t x, std::int32_t y) const;
    // Stores the nearest colour the bitmap can hold and returns it; ClrInvalid outside.
    ColorRef setPixel(std::int32_t x, std::int32_t y, ColorRef color);

    // The index or bit value that stands nearest to a colour in this bitmap's
    // format (monochrome: 1 for white-nearer colours; 8-bit: the colour table).
    std::uint8_t nearestIndex(ColorRef color) const;
    ColorRef paletteColor(int index) const;

    QImage toImage() const;
    // The pixels as an image for showing: a 24-bit top-down bitmap's image
    // holds its pixels without a copy (Format_BGR888), as a copy of the bitmap
    // would, so that the bitmap's next write copies them first and the image
    // keeps what it showed; any other bitmap converts as toImage does.
    QImage sharedImage() const;
    // A 24-bit bitmap of the image, top-down when asked.
    static DibPtr fromImage(const QImage& image, bool topDown = true);

private:
    std::size_t rowOffset(std::int32_t y) const
    {
        const std::int32_t line = height_ < 0 ? y : absHeight() - 1 - y;
        return std::size_t(line) * std::size_t(stride_);
    }
    template <class Bytes>
    bool adopt(Bytes& bytes);
    void init(std::int32_t width, std::int32_t height, int bitCount, bool zeroed, bool allocate = true);
    const std::uint8_t* data() const
    {
        if (fillPending_)
            makeFill();
        return bits_.get();
    }
    std::uint8_t* writable()
    {
        if (fillPending_)
            makeFill();
        else if (bits_.use_count() > 1)
            detach();
        return bits_.get();
    }
    void detach();
    void makeFill() const;
    std::shared_ptr<std::uint8_t[]> freshBits() const;

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    int bitCount_ = 24;
    std::int32_t stride_ = 0;
    std::size_t size_ = 0;
    mutable std::shared_ptr<std::uint8_t[]> bits_;
    mutable bool fillPending_ = false;
    ColorRef fillColor_ = 0;
    std::vector<RgbQuad> palette_;
    bool rowOrderFollowsShares_ = false;
};

// A DIB section made from a header (its width, height and depth; the colour
// table for 8-bit headers). Null, with the last error set, when the header does
// not describe a bitmap that can be made (no width or height, compression,
// another depth, no memory).
DibPtr createDIBSection(const BitmapInfo& info);

// A device bitmap, top line first: monochrome for 1 plane of 1 bit, colour for
// 24 or 32 bits. bits, when given, holds the rows top line first, each padded to
// a multiple of 2 bytes. Null on a bad size or depth.
DibPtr createBitmap(std::int32_t width, std::int32_t height, int planes, int bitsPerPixel,
                    std::span<const std::uint8_t> bits = {});

// Copies scan lines between a bitmap and a buffer laid out as the header says
// (its depth and row order; its width must be the bitmap's). Scan line 0 is the
// buffer's first row: the bottom line for a positive header height, the top
// line for a negative one. Returns the number of lines copied, 0 on failure.
//
// setDIBits refuses a buffer shorter than the lines it is asked to copy.
// getDIBits sizes the buffer to exactly the lines it copies.
int setDIBits(Dib& bitmap, int startScan, int scanLines, std::span<const std::uint8_t> bits, const BitmapInfo& info);
// The same for bytes handed over: the whole of a 24-bit bitmap, in its own row
// order, becomes its pixels without a copy (the vector is left empty).
int setDIBits(Dib& bitmap, int startScan, int scanLines, std::vector<std::uint8_t>&& bits, const BitmapInfo& info);
int setDIBits(Dib& bitmap, int startScan, int scanLines, RowBytes&& bits, const BitmapInfo& info);
int getDIBits(const Dib& bitmap, int startScan, int scanLines, std::vector<std::uint8_t>& bits, const BitmapInfo& info);

// Large blocks (pictures and the buffers of their passes) are given pages of
// their own, handed back to the system when freed, instead of staying in the
// heap at the size of the largest block freed so far. Called once at start.
void returnLargeBlocksToTheSystem();

// While one lives, and large blocks are handed back as above, a large block
// freed stays with the program for the next one of its size: a command that
// makes the same pictures and buffers over and over (the frames of an
// animation save) reuses their pages instead of faulting in fresh ones for
// each. When the last one ends, the free memory goes back to the system.
class LargeBlocksKept {
public:
    LargeBlocksKept();
    ~LargeBlocksKept();
    LargeBlocksKept(const LargeBlocksKept&) = delete;
    LargeBlocksKept& operator=(const LargeBlocksKept&) = delete;
};

// The bitmap's rows top line first, each of the bitmap's own stride (monochrome
// rows padded to 2 bytes), as many bytes as asked for and at most the whole
// picture; the buffer is sized to the bytes copied, which are returned.
std::size_t getBitmapBits(const Dib& bitmap, std::size_t count, std::vector<std::uint8_t>& bits);

} // namespace gdi

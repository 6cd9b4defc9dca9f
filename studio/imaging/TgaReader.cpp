/*
 * Turns the bytes of a TGA file into 24-bit colour rows and, for 32-bit pixels, a separate alpha
 * plane, or into a message saying why the file was refused. readTga runs the path in a fixed
 * order: parse the header, apply the header rules, check size and length, then copy or split the
 * rows. Both row loops pull their input through TgaPixels, one row per call, so bytes in memory
 * and a staged source share them. Right-to-left rows are mirrored here, but the vertical order
 * stays that of the file unless a caller uses reverseRows.
 */
#include "studio/imaging/TgaReader.h"

#include "platform/fs/ByteReader.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <cstring>

namespace imaging {

TgaHeader parseTgaHeader(QByteArrayView file)
{
    // The fixed 18-byte copy lets the reads below run without length checks. A file cut off after
    // 10 bytes gets width, height and depth 0, because those fields sit at offsets 12, 14 and 16.
    char bytes[kTgaHeaderSize] = {};
    if (!file.isEmpty())
        std::memcpy(bytes, file.data(), std::size_t(std::min<qsizetype>(file.size(), kTgaHeaderSize)));
    fs::ByteReader r(QByteArrayView(bytes, kTgaHeaderSize));
    TgaHeader h;
    h.idLength = r.u8();
    h.colorMapType = r.u8();
    h.imageType = r.u8();
    r.skip(5); // colour map fields
    r.skip(4); // X and Y origin
    h.width = r.u16le();
    h.height = r.u16le();
    h.depth = r.u8();
    h.descriptor = r.u8();
    return h;
}

std::vector<std::uint8_t> tgaHeaderBytes(QByteArrayView file)
{
    std::vector<std::uint8_t> bytes(kTgaHeaderSize, 0);
    if (!file.isEmpty())
        std::memcpy(bytes.data(), file.data(), std::size_t(std::min<qsizetype>(file.size(), kTgaHeaderSize)));
    return bytes;
}

// The first failing rule decides the message, so the order of the tests matters: a colour-mapped
// file is told about its map, not its depth. Preview skips the colour map and image type rules and
// starts at the size.
QString tgaHeaderRefusal(const TgaHeader& h, TgaUse use)
{
    const bool preview = use == TgaUse::Preview;
    if (!preview) {
        if (h.colorMapType == 1)
            return tgamsg::OnlyTrueColorBitmaps;
        if (h.colorMapType != 0)
            return tgamsg::NotValid;
        switch (h.imageType) {
        case 2:
        case 3: break;
        case 0: return tgamsg::NoImageData;
        case 1:
        case 9: return tgamsg::OnlyUnmapped;
        case 10:
        case 11: return tgamsg::OnlyUnencoded;
        default: return tgamsg::NotValid;
        }
    }
    if (h.width == 0 || h.height == 0)
        return tgamsg::NoImageData;
    if (h.depth != 24 && h.depth != 32) {
        const bool frame = use == TgaUse::Frame || preview;
        return frame ? tgamsg::OnlyTrueColorBitmaps : tgamsg::OnlyTrueColorImages;
    }
    if (use == TgaUse::Key && h.depth == 32)
        return tgamsg::KeyOnly24;
    return {};
}

bool tgaDataFits(const TgaHeader& h, std::int64_t fileSize)
{
    if (h.width <= 0 || h.height <= 0 || h.width > kTgaMaxSide || h.height > kTgaMaxSide)
        return false;
    if (std::int64_t(h.width) * h.height > kTgaMaxPixels)
        return false;
    if (h.depth != 24 && h.depth != 32)
        return false;
    // Extra bytes after the pixels are accepted. A 24-bit 100 x 50 picture with no image ID needs
    // 18 + 15000 = 15018 bytes.
    return fileSize >= h.pixelOffset() + h.pixelDataSize();
}

// Tries 0, 1 and 2 and falls through to 3. Width 5 gives 15 bytes, and one more makes 16, so the
// result is 1; width 3 gives 9 bytes and needs 3. For widths from zero up this equals width % 4.
std::int32_t tgaRowPadding(std::int32_t width)
{
    for (std::int32_t p = 0; p < 3; ++p) {
        if (((3 * std::int64_t(width) + p) * 8) % 32 == 0)
            return p;
    }
    return 3;
}

// The position lives inside the returned function, so each call continues where the last one
// stopped, and a copy of the function carries on from its own position. The view is captured, not
// the bytes, so the file's buffer must outlive the function.
TgaPixels tgaPixelsOf(QByteArrayView file, const TgaHeader& header)
{
    std::int64_t at = header.pixelOffset();
    return [file, at](std::size_t bytes) mutable -> const std::uint8_t* {
        // Taking the smaller of size and position makes the remainder 0, not negative, once the
        // position is past the end; a negative value would turn into a huge unsigned one. A
        // refused call leaves the position where it was.
        if (at < 0 || std::uint64_t(file.size() - std::min<qsizetype>(file.size(), qsizetype(at))) < bytes)
            return nullptr;
        const auto* p = reinterpret_cast<const std::uint8_t*>(file.data()) + at;
        at += std::int64_t(bytes);
        return p;
    };
}

bool copyTga24Rows(QByteArrayView file, const TgaHeader& h, std::int32_t padding, gdi::RowBytes& out,
                   const std::function<void(std::int32_t)>& rowDone)
{
    out.clear();
    // Checking the full length first means a short file fails before the buffer is made or rowDone
    // is called.
    if (std::int64_t(file.size()) < h.pixelOffset() + std::int64_t(h.width) * 3 * h.height)
        return false;
    return copyTga24Rows(tgaPixelsOf(file, h), h, padding, out, rowDone);
}

bool copyTga24Rows(const TgaPixels& pixels, const TgaHeader& h, std::int32_t padding, gdi::RowBytes& out,
                   const std::function<void(std::int32_t)>& rowDone)
{
    out.clear();
    if (h.width <= 0 || h.height <= 0 || h.width > kTgaMaxSide || h.height > kTgaMaxSide
        || std::int64_t(h.width) * h.height > kTgaMaxPixels || padding < 0 || padding > 3)
        return false;
    const std::size_t rowBytes = std::size_t(h.width) * 3;
    const std::size_t stride = rowBytes + std::size_t(padding);
    // Every pixel is written below: only the padding is zeroed.
    out = gdi::unfilledBytes(stride * std::size_t(h.height));
    if (padding > 0)
        for (std::int32_t y = 0; y < h.height; ++y)
            std::memset(out.data() + stride * std::size_t(y) + rowBytes, 0, std::size_t(padding));
    for (std::int32_t y = 0; y < h.height; ++y) {
        std::uint8_t* row = out.data() + stride * std::size_t(y);
        const std::uint8_t* in = pixels(rowBytes);
        if (!in) {
            gdi::releaseBytes(out);
            return false;
        }
        if (!h.rightFirst()) {
            std::memcpy(row, in, rowBytes);
        } else {
            // Pixels are taken from the row's end, the bytes within a pixel unchanged. With width
            // 2, from runs 3, 0; the last subtraction wraps, but the loop has ended by then.
            for (std::size_t x = 0, from = rowBytes - 3; x < rowBytes; x += 3, from -= 3)
                std::memcpy(row + x, in + from, 3);
        }
        if (rowDone)
            rowDone(y);
    }
    return true;
}

void reverseRows(std::span<std::uint8_t> rows, std::size_t stride, std::size_t count)
{
    if (stride == 0 || rows.size() < stride * count)
        return;
    // Swaps the outer pair and moves inwards; with 5 rows, 0 and 4 then 1 and 3 change places and
    // row 2 stays. A count of 0 gives bottom 0, where count - 1 would wrap.
    for (std::size_t top = 0, bottom = count ? count - 1 : 0; top < bottom; ++top, --bottom)
        std::swap_ranges(rows.begin() + std::ptrdiff_t(top * stride), rows.begin() + std::ptrdiff_t((top + 1) * stride),
                         rows.begin() + std::ptrdiff_t(bottom * stride));
}

bool cls32BitTGA::split(QByteArrayView source)
{
    const std::int64_t w = std::max<std::int32_t>(width_, 0);
    const std::int64_t h = height_ < 0 ? -std::int64_t(height_) : height_;
    if (offset_ < 0 || std::int64_t(source.size()) < offset_ + 4 * w * h) {
        gdi::releaseBytes(rgb_);
        gdi::releaseBytes(alpha_);
        return false;
    }
    std::int64_t at = offset_;
    // No bounds test is needed here: the other overload asks for 4 * w bytes at most h times,
    // which the length check above has covered.
    return split([source, at](std::size_t bytes) mutable {
        const auto* p = reinterpret_cast<const std::uint8_t*>(source.data()) + at;
        at += std::int64_t(bytes);
        return p;
    });
}

bool cls32BitTGA::split(const TgaPixels& pixels)
{
    const std::int64_t w = std::max<std::int32_t>(width_, 0);
    const std::int64_t h = height_ < 0 ? -std::int64_t(height_) : height_;
    const std::int64_t p = std::max<std::int32_t>(padding_, 0);
    // Its sizes are the caller's, not checked against a source: they are bounded here, before
    // anything is made of them.
    if (w > kTgaMaxSide || h > kTgaMaxSide || w * h > kTgaMaxPixels || p > 3) {
        gdi::releaseBytes(rgb_);
        gdi::releaseBytes(alpha_);
        return false;
    }
    const std::int64_t stride = 3 * w + p;
    // Rounds up to a multiple of 4: a width of 5 gives 8, so a key row then ends in 3 zero bytes.
    const std::int64_t keyStride = (w + 3) & ~std::int64_t(3);
    // Every pixel is written below: only the padding is zeroed.
    const auto rows = [h](std::int64_t used, std::int64_t rowStride) {
        gdi::RowBytes made = gdi::unfilledBytes(std::size_t(rowStride * h));
        if (rowStride > used)
            for (std::int64_t y = 0; y < h; ++y)
                std::memset(made.data() + y * rowStride + used, 0, std::size_t(rowStride - used));
        return made;
    };
    rgb_ = rows(3 * w, stride);
    if (colourOnly_)
        gdi::releaseBytes(alpha_);
    else
        alpha_ = rows(w, keyStride);
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint8_t* in = w > 0 ? pixels(std::size_t(4 * w)) : nullptr;
        if (w > 0 && !in) {
            gdi::releaseBytes(rgb_);
            gdi::releaseBytes(alpha_);
            return false;
        }
        std::uint8_t* colourRow = rgb_.data() + y * stride;
        std::uint8_t* keyRow = colourOnly_ ? nullptr : alpha_.data() + y * keyStride;
        if (!rightFirst_ && keyRow) {
            for (std::int64_t x = 0; x < w; ++x, in += 4) {
                colourRow[3 * x] = in[0];
                colourRow[3 * x + 1] = in[1];
                colourRow[3 * x + 2] = in[2];
                keyRow[x] = in[3];
            }
        } else {
            for (std::int64_t x = 0; x < w; ++x, in += 4) {
                // For a row of 4 stored right to left, x = 0 lands in column 3. Colour and alpha
                // use the same column, so they stay matched.
                const std::int64_t at = rightFirst_ ? w - 1 - x : x;
                std::uint8_t* colour = colourRow + 3 * at;
                colour[0] = in[0];
                colour[1] = in[1];
                colour[2] = in[2];
                if (keyRow)
                    keyRow[at] = in[3];
            }
        }
        if (progress_)
            progress_(std::int32_t(y));
    }
    return true;
}

void cls32BitTGA::SperateKey(std::vector<std::uint8_t>& source)
{
    const bool done = split(QByteArrayView(reinterpret_cast<const char*>(source.data()), qsizetype(source.size())));
    // Released before the outcome is tested, so the source is emptied even when the error is
    // raised.
    gdi::releaseBytes(source);
    if (!done)
        throw vb::VbError(kTgaReadErrorNumber, QStringLiteral("cls32BitTGA.SperateKey"), tgamsg::ReadError);
}

TgaPicture readTga(QByteArrayView file, TgaUse use)
{
    TgaPicture picture;
    picture.header = parseTgaHeader(file);
    picture.refusal = tgaHeaderRefusal(picture.header, use);
    if (!picture.refusal.isEmpty())
        return picture;
    // Needed before any copying, because the header rules let through sizes beyond the reader's
    // limits and do not look at the file's length.
    if (!tgaDataFits(picture.header, file.size())) {
        picture.refusal = tgamsg::ReadError;
        return picture;
    }
    picture.padding = tgaRowPadding(picture.header.width);
    if (picture.header.depth == 24) {
        if (!copyTga24Rows(file, picture.header, picture.padding, picture.colour)) {
            picture.colour.clear();
            picture.refusal = tgamsg::ReadError;
        }
        return picture;
    }
    cls32BitTGA split;
    split.setImageWidth(picture.header.width);
    split.setImageHeight(picture.header.height);
    split.setImagePadding(picture.padding);
    split.setPixelOffset(picture.header.pixelOffset());
    split.setRightFirst(picture.header.rightFirst());
    // The rows are split from the caller's bytes, which are not copied.
    if (!split.split(file)) {
        picture.refusal = tgamsg::ReadError;
        return picture;
    }
    picture.colour = split.takeRGB();
    picture.alpha = split.takeAlpha();
    return picture;
}

} // namespace imaging

#include "platform/gdi/Dib.h"

#include "platform/Sanitizers.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/LargePages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <stdexcept>
#include <utility>

namespace gdi {

namespace {

thread_local std::int32_t lastError = ErrorSuccess;

bool validDepth(int bitCount)
{
    return bitCount == 1 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

std::vector<RgbQuad> greyRamp()
{
    std::vector<RgbQuad> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = RgbQuad{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    return ramp;
}

ColorRef quadColor(const RgbQuad& q)
{
    return rgb(q.red, q.green, q.blue);
}

long distance2(ColorRef a, ColorRef b)
{
    const long dr = redOf(a) - redOf(b);
    const long dg = greenOf(a) - greenOf(b);
    const long db = blueOf(a) - blueOf(b);
    return dr * dr + dg * dg + db * db;
}

std::uint8_t nearestInTable(const std::vector<RgbQuad>& table, ColorRef color)
{
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < table.size() && i < 256; ++i) {
        const long d = distance2(quadColor(table[i]), color);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
            if (d == 0)
                break;
        }
    }
    return std::uint8_t(best);
}

// Pixel access on a row of any supported depth; colours of 1- and 8-bit rows go
// through the table (a monochrome row without one is black and white).
ColorRef readRowPixel(const std::uint8_t* row, std::int32_t x, int bitCount, const std::vector<RgbQuad>& table)
{
    switch (bitCount) {
    case 24: {
        const std::uint8_t* p = row + std::size_t(x) * 3;
        return rgb(p[2], p[1], p[0]);
    }
    case 32: {
        const std::uint8_t* p = row + std::size_t(x) * 4;
        return rgb(p[2], p[1], p[0]);
    }
    case 8: {
        const std::uint8_t index = row[x];
        return index < table.size() ? quadColor(table[index]) : Black;
    }
    default: {
        const int bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (std::size_t(bit) < table.size())
            return quadColor(table[bit]);
        return bit ? White : Black;
    }
    }
}

std::uint8_t nearestFor(int bitCount, const std::vector<RgbQuad>& table, ColorRef color)
{
    if (bitCount == 1 && table.size() < 2)
        return distance2(color, White) < distance2(color, Black) ? 1 : 0;
    return nearestInTable(table, color);
}

void writeRowPixel(std::uint8_t* row, std::int32_t x, int bitCount, const std::vector<RgbQuad>& table, ColorRef color)
{
    switch (bitCount) {
    case 24: {
        std::uint8_t* p = row + std::size_t(x) * 3;
        p[0] = std::uint8_t(blueOf(color));
        p[1] = std::uint8_t(greenOf(color));
        p[2] = std::uint8_t(redOf(color));
        return;
    }
    case 32: {
        std::uint8_t* p = row + std::size_t(x) * 4;
        p[0] = std::uint8_t(blueOf(color));
        p[1] = std::uint8_t(greenOf(color));
        p[2] = std::uint8_t(redOf(color));
        p[3] = 0;
        return;
    }
    case 8: row[x] = nearestFor(8, table, color); return;
    default: {
        const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
        if (nearestFor(1, table, color))
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= std::uint8_t(~mask);
        return;
    }
    }
}

// Converts one row of width pixels between two layouts.
void convertRow(const std::uint8_t* src, int srcBits, const std::vector<RgbQuad>& srcTable, std::uint8_t* dst,
                int dstBits, const std::vector<RgbQuad>& dstTable, std::int32_t width)
{
    if (srcBits == dstBits
        && (srcBits >= 24 || srcTable.empty() || dstTable.empty()
            || (srcTable.size() == dstTable.size()
                && std::equal(srcTable.begin(), srcTable.end(), dstTable.begin(),
                              [](const RgbQuad& a, const RgbQuad& b) {
                                  return a.red == b.red && a.green == b.green && a.blue == b.blue;
                              })))) {
        std::memcpy(dst, src, std::size_t((std::int64_t(width) * srcBits + 7) / 8));
        return;
    }
    if (srcBits == 24 && dstBits == 32) {
        for (std::int32_t x = 0; x < width; ++x) {
            dst[4 * x] = src[3 * x];
            dst[4 * x + 1] = src[3 * x + 1];
            dst[4 * x + 2] = src[3 * x + 2];
            dst[4 * x + 3] = 0;
        }
        return;
    }
    if (srcBits == 32 && dstBits == 24) {
        for (std::int32_t x = 0; x < width; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
        return;
    }
    if (srcBits == 8 && dstBits == 24 && srcTable.size() >= 256) {
        for (std::int32_t x = 0; x < width; ++x) {
            const RgbQuad& q = srcTable[src[x]];
            dst[3 * x] = q.blue;
            dst[3 * x + 1] = q.green;
            dst[3 * x + 2] = q.red;
        }
        return;
    }
    for (std::int32_t x = 0; x < width; ++x)
        writeRowPixel(dst, x, dstBits, dstTable, readRowPixel(src, x, srcBits, srcTable));
}

bool validTransferFormat(const Dib& bitmap, const BitmapInfo& info)
{
    const BitmapInfoHeader& h = info.header;
    if (h.compression != 0 || !validDepth(h.bitCount) || h.height == 0 || h.width != bitmap.width())
        return false;
    // A palette format needs a table unless it is the bitmap's own depth.
    if (h.bitCount <= 8 && h.bitCount != bitmap.bitCount() && info.colors.empty())
        return false;
    return true;
}

} // namespace

std::int32_t getLastError()
{
    return lastError;
}
void setLastError(std::int32_t code)
{
    lastError = code;
}

std::int64_t dibRowStride(std::int64_t width, int bitCount)
{
    if (width < 0 || bitCount <= 0 || bitCount > 32)
        return -1;
    const std::int64_t bytes = ((width * bitCount + 31) / 32) * 4;
    return bytes > std::numeric_limits<std::int32_t>::max() ? -1 : bytes;
}

BitmapInfo makeBitmapInfo(std::int32_t width, std::int32_t height, int bitCount)
{
    BitmapInfo info;
    info.header.width = width;
    info.header.height = height;
    info.header.bitCount = std::uint16_t(bitCount);
    const std::int64_t stride = dibRowStride(width, bitCount);
    const std::int64_t lines = height < 0 ? -std::int64_t(height) : height;
    const std::int64_t size = stride < 0 ? 0 : stride * lines;
    info.header.sizeImage = size > std::numeric_limits<std::uint32_t>::max() ? 0 : std::uint32_t(size);
    if (bitCount == 8)
        info.colors = greyRamp();
    else if (bitCount == 1)
        info.colors = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
    return info;
}

namespace {

// The size from which the studio hands freed blocks back to the system
// (returnLargeBlocksToTheSystem), whether it does,
// and how many LargeBlocksKept scopes are open: inside one, freed blocks stay in the heap
// for the next frame, so pictures come from the heap too.
constexpr int kLargeBlock = 256 * 1024;
bool largeBlocksReturned = false;
int keptScopes = 0;

// Pixel memory: outside a LargeBlocksKept scope a picture gets pages of its
// own, which the kernel hands out zeroed and, where it can, as large pages (a
// 1080i picture then costs a few page faults, not some 1,500). Smaller blocks come from the C allocator,
// whose calloc also leaves fresh pages to the kernel, so a zero-filled bitmap
// costs nothing until used. Under AddressSanitizer every block comes from the
// allocator, which it watches.
std::shared_ptr<std::uint8_t[]> allocateBits(std::size_t size, bool zeroed)
{
    if (size == 0)
        return {};
#if !ORVANE_ADDRESS_SANITIZER
    if (size >= kLargePageSize && keptScopes == 0)
        if (std::shared_ptr<std::uint8_t[]> block = mapLargeBlock(size))
            return block;
#endif
    void* p = zeroed ? std::calloc(size, 1) : std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    adviseLargePages(p, size);
    return std::shared_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(p), [](std::uint8_t* q) { std::free(q); });
}

} // namespace

Dib::Dib(std::int32_t width, std::int32_t height, int bitCount, std::vector<RgbQuad> palette)
    : palette_(std::move(palette))
{
    init(width, height, bitCount, true);
}

Dib::Dib(std::int32_t width, std::int32_t height, int bitCount, Unfilled)
{
    init(width, height, bitCount, false);
}

Dib::Dib(std::int32_t width, std::int32_t height, int bitCount, FilledWith fill)
{
    init(width, height, bitCount, false, false);
    fillAll(fill.color);
}

void Dib::init(std::int32_t width, std::int32_t height, int bitCount, bool zeroed, bool allocate)
{
    if (!validDepth(bitCount))
        throw std::invalid_argument("unsupported bitmap depth");
    if (width < 0 || height == std::numeric_limits<std::int32_t>::min())
        throw std::invalid_argument("bad bitmap size");
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    const std::int64_t stride = dibRowStride(width, bitCount);
    if (stride < 0)
        throw std::bad_alloc();
    stride_ = std::int32_t(stride);
    const std::int64_t total = stride * std::int64_t(absHeight());
    if (total > std::int64_t(std::numeric_limits<std::int32_t>::max()))
        throw std::bad_alloc();
    size_ = std::size_t(total);
    if (allocate)
        bits_ = zeroed ? allocateBits(size_, true) : freshBits();
    if (bitCount == 8) {
        if (palette_.empty())
            palette_ = greyRamp();
        palette_.resize(256);
    } else if (bitCount > 8) {
        palette_.clear();
    }
}

// Pixels left undefined; the bits that pad each row are never pixels and start at zero.
std::shared_ptr<std::uint8_t[]> Dib::freshBits() const
{
    std::shared_ptr<std::uint8_t[]> bits = allocateBits(size_, false);
    const std::size_t used = std::size_t(std::int64_t(width_) * bitCount_ / 8); // whole bytes of pixels
    if (used < std::size_t(stride_))
        for (std::int32_t y = 0; y < absHeight(); ++y)
            std::memset(bits.get() + std::size_t(y) * std::size_t(stride_) + used, 0, std::size_t(stride_) - used);
    return bits;
}

void Dib::detach()
{
    std::shared_ptr<std::uint8_t[]> own = allocateBits(size_, false);
    std::memcpy(own.get(), bits_.get(), size_);
    bits_ = std::move(own);
}

void Dib::overwriteAll()
{
    if (fillPending_ || bits_.use_count() > 1) {
        fillPending_ = false;
        bits_ = freshBits();
    }
}

void Dib::fillAll(ColorRef color)
{
    fillColor_ = color & 0x00FFFFFF;
    fillPending_ = size_ > 0;
    bits_.reset();
}

std::optional<ColorRef> Dib::pendingFill() const
{
    if (!fillPending_)
        return std::nullopt;
    return bitCount_ > 8 ? fillColor_ : paletteColor(nearestFor(bitCount_, palette_, fillColor_));
}

void Dib::makeFill() const
{
    std::shared_ptr<std::uint8_t[]> bits = freshBits();
    if (size_ > 0) {
        // One row in this bitmap's format, copied to every row.
        std::uint8_t* first = bits.get();
        for (std::int32_t x = 0; x < width_; ++x)
            writeRowPixel(first, x, bitCount_, palette_, fillColor_);
        for (std::int32_t y = 1; y < absHeight(); ++y)
            std::memcpy(first + std::size_t(y) * std::size_t(stride_), first, std::size_t(stride_));
    }
    bits_ = std::move(bits);
    fillPending_ = false;
}

bool Dib::shareBits(const Dib& source)
{
    const bool sameOrder = source.height_ == height_;
    if (&source == this || source.width_ != width_ || source.absHeight() != absHeight() || source.bitCount_ != bitCount_
        || (!sameOrder && !rowOrderFollowsShares_))
        return false;
    if (bitCount_ <= 8
        && !std::equal(palette_.begin(), palette_.end(), source.palette_.begin(), source.palette_.end(),
                       [](const RgbQuad& a, const RgbQuad& b) {
                           return a.red == b.red && a.green == b.green && a.blue == b.blue;
                       }))
        return false;
    bits_ = source.bits_;
    fillPending_ = source.fillPending_;
    fillColor_ = source.fillColor_;
    height_ = source.height_;
    return true;
}

template <class Bytes>
bool Dib::adopt(Bytes& bytes)
{
    if (size_ == 0 || bytes.size() < size_)
        return false;
    auto holder = std::make_shared<Bytes>(std::exchange(bytes, {}));
    std::uint8_t* first = holder->data();
    const std::size_t used = std::size_t(std::int64_t(width_) * bitCount_ / 8);
    if (used < std::size_t(stride_))
        for (std::int32_t y = 0; y < absHeight(); ++y)
            std::memset(first + std::size_t(y) * std::size_t(stride_) + used, 0, std::size_t(stride_) - used);
    bits_ = std::shared_ptr<std::uint8_t[]>(std::move(holder), first);
    fillPending_ = false;
    return true;
}

bool Dib::adoptBits(std::vector<std::uint8_t>& bytes)
{
    return adopt(bytes);
}

bool Dib::adoptBits(RowBytes& bytes)
{
    return adopt(bytes);
}

ColorRef Dib::pixel(std::int32_t x, std::int32_t y) const
{
    if (!contains(x, y))
        return ClrInvalid;
    if (fillPending_)
        return *pendingFill();
    return readRowPixel(row(y), x, bitCount_, palette_);
}

ColorRef Dib::setPixel(std::int32_t x, std::int32_t y, ColorRef color)
{
    if (!contains(x, y))
        return ClrInvalid;
    color &= 0x00FFFFFF;
    // A pixel that holds the colour already is not written: shared pixels stay shared.
    if (bitCount_ == 24 && readRowPixel(std::as_const(*this).row(y), x, bitCount_, palette_) == color)
        return color;
    writeRowPixel(row(y), x, bitCount_, palette_, color);
    return pixel(x, y);
}

std::uint8_t Dib::nearestIndex(ColorRef color) const
{
    if (bitCount_ > 8)
        return 0;
    return nearestFor(bitCount_, palette_, color);
}

ColorRef Dib::paletteColor(int index) const
{
    if (bitCount_ == 1 && palette_.size() < 2)
        return index ? White : Black;
    if (index < 0 || std::size_t(index) >= palette_.size())
        return Black;
    return quadColor(palette_[std::size_t(index)]);
}

QImage Dib::toImage() const
{
    QImage image(width_, absHeight(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    if (const std::optional<ColorRef> fill = pendingFill()) {
        image.fill(qRgb(redOf(*fill), greenOf(*fill), blueOf(*fill)));
        return image;
    }
    for (std::int32_t y = 0; y < absHeight(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* in = row(y);
        if (bitCount_ == 32) {
            // Blue, green, red, unused: the layout of Format_RGB32, whose top byte is 0xff.
            std::memcpy(out, in, std::size_t(width_) * 4);
            for (std::int32_t x = 0; x < width_; ++x)
                out[x] |= 0xff000000u;
        } else if (bitCount_ == 24) {
            for (std::int32_t x = 0; x < width_; ++x, in += 3)
                out[x] = 0xff000000u | (QRgb(in[2]) << 16) | (QRgb(in[1]) << 8) | QRgb(in[0]);
        } else {
            for (std::int32_t x = 0; x < width_; ++x) {
                const ColorRef c = readRowPixel(in, x, bitCount_, palette_);
                out[x] = qRgb(redOf(c), greenOf(c), blueOf(c));
            }
        }
    }
    return image;
}

QImage Dib::sharedImage() const
{
    if (bitCount_ != 24 || height_ >= 0 || fillPending_ || !bits_)
        return toImage();
    using Holder = std::shared_ptr<std::uint8_t[]>;
    auto* holder = new Holder(bits_);
    QImage image(
        static_cast<const uchar*>(bits_.get()), width_, absHeight(), stride_, QImage::Format_BGR888,
        [](void* held) { delete static_cast<Holder*>(held); }, holder);
    if (image.isNull()) {
        delete holder; // an image that could not be made does not call its cleanup
        return toImage();
    }
    return image;
}

DibPtr Dib::fromImage(const QImage& image, bool topDown)
{
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    auto dib = std::make_shared<Dib>(rgb32.width(), topDown ? -rgb32.height() : rgb32.height(), 24, Dib::unfilled);
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        std::uint8_t* out = dib->row(y);
        for (int x = 0; x < rgb32.width(); ++x) {
            out[3 * x] = std::uint8_t(qBlue(in[x]));
            out[3 * x + 1] = std::uint8_t(qGreen(in[x]));
            out[3 * x + 2] = std::uint8_t(qRed(in[x]));
        }
    }
    return dib;
}

DibPtr createDIBSection(const BitmapInfo& info)
{
    const BitmapInfoHeader& h = info.header;
    if (h.width <= 0 || h.height == 0 || h.planes != 1 || h.compression != 0 || !validDepth(h.bitCount)) {
        setLastError(ErrorInvalidParameter);
        return nullptr;
    }
    try {
        std::vector<RgbQuad> table;
        if (h.bitCount <= 8)
            table = info.colors;
        return std::make_shared<Dib>(h.width, h.height, h.bitCount, std::move(table));
    } catch (const std::bad_alloc&) {
        setLastError(ErrorNotEnoughMemory);
    } catch (const std::invalid_argument&) {
        setLastError(ErrorInvalidParameter);
    }
    return nullptr;
}

DibPtr createBitmap(std::int32_t width, std::int32_t height, int planes, int bitsPerPixel,
                    std::span<const std::uint8_t> bits)
{
    if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        setLastError(ErrorInvalidParameter);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return std::make_shared<Dib>(1, -1, 1);
    try {
        auto dib = std::make_shared<Dib>(width, -height, bitsPerPixel);
        if (!bits.empty()) {
            const std::size_t rowBytes = std::size_t((std::int64_t(width) * bitsPerPixel + 15) / 16 * 2);
            if (bits.size() < rowBytes * std::size_t(height)) {
                setLastError(ErrorInvalidParameter);
                return nullptr;
            }
            const std::size_t used = std::size_t((std::int64_t(width) * bitsPerPixel + 7) / 8);
            for (std::int32_t y = 0; y < height; ++y)
                std::memcpy(dib->row(y), bits.data() + rowBytes * std::size_t(y), used);
        }
        return dib;
    } catch (const std::bad_alloc&) {
        setLastError(ErrorNotEnoughMemory);
    }
    return nullptr;
}

int setDIBits(Dib& bitmap, int startScan, int scanLines, std::span<const std::uint8_t> bits, const BitmapInfo& info)
{
    const std::int32_t lines = bitmap.absHeight();
    if (!validTransferFormat(bitmap, info) || startScan < 0 || scanLines <= 0 || startScan >= lines) {
        setLastError(ErrorInvalidParameter);
        return 0;
    }
    const int count = std::min(scanLines, lines - startScan);
    const std::size_t stride = std::size_t(dibRowStride(bitmap.width(), info.header.bitCount));
    if (bits.size() < stride * std::size_t(count)) {
        setLastError(ErrorInvalidParameter);
        return 0;
    }
    const bool bottomUp = info.header.height > 0;
    for (int j = 0; j < count; ++j) {
        const int scan = startScan + j;
        const std::int32_t y = bottomUp ? lines - 1 - scan : scan;
        convertRow(bits.data() + stride * std::size_t(j), info.header.bitCount, info.colors, bitmap.row(y),
                   bitmap.bitCount(), bitmap.palette(), bitmap.width());
    }
    return count;
}

namespace {

template <class Bytes>
int setDIBitsTaking(Dib& bitmap, int startScan, int scanLines, Bytes& bits, const BitmapInfo& info)
{
    const bool whole = startScan == 0 && scanLines >= bitmap.absHeight() && bitmap.bitCount() == 24
                       && info.header.bitCount == 24 && info.header.width == bitmap.width()
                       && info.header.height == bitmap.height() && validTransferFormat(bitmap, info);
    if (whole && bitmap.adoptBits(bits))
        return bitmap.absHeight();
    return setDIBits(bitmap, startScan, scanLines, std::span<const std::uint8_t>(bits), info);
}

} // namespace

int setDIBits(Dib& bitmap, int startScan, int scanLines, std::vector<std::uint8_t>&& bits, const BitmapInfo& info)
{
    return setDIBitsTaking(bitmap, startScan, scanLines, bits, info);
}

int setDIBits(Dib& bitmap, int startScan, int scanLines, RowBytes&& bits, const BitmapInfo& info)
{
    return setDIBitsTaking(bitmap, startScan, scanLines, bits, info);
}

int getDIBits(const Dib& bitmap, int startScan, int scanLines, std::vector<std::uint8_t>& bits, const BitmapInfo& info)
{
    const std::int32_t lines = bitmap.absHeight();
    if (!validTransferFormat(bitmap, info) || startScan < 0 || scanLines <= 0 || startScan >= lines) {
        setLastError(ErrorInvalidParameter);
        return 0;
    }
    const int count = std::min(scanLines, lines - startScan);
    const std::size_t stride = std::size_t(dibRowStride(bitmap.width(), info.header.bitCount));
    try {
        bits.assign(stride * std::size_t(count), 0);
    } catch (const std::bad_alloc&) {
        setLastError(ErrorNotEnoughMemory);
        return 0;
    }
    const std::vector<RgbQuad>& table =
        info.header.bitCount == bitmap.bitCount() && info.colors.empty() ? bitmap.palette() : info.colors;
    const bool bottomUp = info.header.height > 0;
    for (int j = 0; j < count; ++j) {
        const int scan = startScan + j;
        const std::int32_t y = bottomUp ? lines - 1 - scan : scan;
        convertRow(bitmap.row(y), bitmap.bitCount(), bitmap.palette(), bits.data() + stride * std::size_t(j),
                   info.header.bitCount, table, bitmap.width());
    }
    return count;
}

std::size_t getBitmapBits(const Dib& bitmap, std::size_t count, std::vector<std::uint8_t>& bits)
{
    const std::size_t stride =
        bitmap.isMonochrome() ? std::size_t((bitmap.width() + 15) / 16 * 2) : std::size_t(bitmap.stride());
    const std::size_t total = stride * std::size_t(bitmap.absHeight());
    const std::size_t n = std::min(count, total);
    bits.assign(n, 0);
    const std::size_t rowBytes = std::min(stride, std::size_t(bitmap.stride()));
    for (std::size_t offset = 0, y = 0; offset < n; offset += stride, ++y)
        std::memcpy(bits.data() + offset, bitmap.row(std::int32_t(y)), std::min(rowBytes, n - offset));
    return n;
}

void returnLargeBlocksToTheSystem()
{
#if defined(__GLIBC__)
    // A fixed threshold also stops glibc from raising it after each large free.
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    largeBlocksReturned = true;
#endif
}

LargeBlocksKept::LargeBlocksKept()
{
#if defined(__GLIBC__)
    if (keptScopes++ > 0 || !largeBlocksReturned)
        return;
    // Blocks up to glibc's largest threshold come from the heap, and the heap's
    // free top is kept.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

LargeBlocksKept::~LargeBlocksKept()
{
#if defined(__GLIBC__)
    if (--keptScopes > 0 || !largeBlocksReturned)
        return;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024); // glibc's default
    malloc_trim(0);
#endif
}

} // namespace gdi

// BMP and ICO files, read by our own reader: every header size from the
// 12-byte core header to the 124-byte one, palettes of 1, 4 and 8 bits, RLE4
// and RLE8, 16- and 32-bit pixels with or without bit fields (each field
// scaled to the full 0-255 range), 24-bit pixels, rows bottom-up or top-down.
// An icon's first image is read, a BMP or a PNG; a BMP icon's mask, or its
// 32-bit alpha, is its alpha.
#include "studio/imaging/BmpRle.h"
#include "studio/imaging/PictureReaders.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace imaging {

namespace {

constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiAlphaBitfields = 6;

// One channel of a bit-field pixel.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Field(std::uint32_t m = 0) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = int(std::bit_width(m >> shift));
        if (bits > 16) { // wider fields keep their top 16 bits
            shift += bits - 16;
            bits = 16;
        }
    }
    std::uint8_t of(std::uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        return scaleTo8((pixel >> shift) & ((1u << bits) - 1), bits);
    }
};

struct BmpHeader {
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: top row first
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t masks[4] = {};
    bool hasMasks = false;
    std::vector<std::uint8_t> palette; // blue, green, red of each entry
    std::size_t dataStart = 0;
};

// Parses the info header that starts at `at` (file header of `fileHeader`
// bytes before it, none in an icon) up to the pixel data.
bool parseInfo(const std::uint8_t* p, std::size_t n, std::size_t at, std::size_t offBits, BmpHeader& h,
               PictureRead& out)
{
    if (n < at + 4)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP header cut short"));
    const std::uint32_t infoSize = le32(p + at);
    std::size_t headerEnd = at + infoSize;
    std::size_t entryBytes = 4;
    if (infoSize == 12) {
        if (n < at + 12)
            return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP header cut short"));
        h.width = le16(p + at + 4);
        h.height = le16(p + at + 6);
        h.bits = le16(p + at + 10);
        entryBytes = 3;
    } else if (infoSize >= 40 && infoSize <= 124) {
        if (n < headerEnd)
            return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP header cut short"));
        h.width = std::int32_t(le32(p + at + 4));
        h.height = std::int32_t(le32(p + at + 8));
        h.bits = le16(p + at + 14);
        h.compression = le32(p + at + 16);
        if (h.compression == BiBitfields || h.compression == BiAlphaBitfields) {
            const std::size_t count = h.compression == BiAlphaBitfields ? 4 : 3;
            std::size_t masksAt = at + 40;
            if (infoSize == 40)
                headerEnd += 4 * count;
            else if (infoSize < 52)
                return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP bit fields missing"));
            if (n < masksAt + 4 * count)
                return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP bit fields cut short"));
            for (std::size_t i = 0; i < count; ++i, masksAt += 4)
                h.masks[i] = le32(p + masksAt);
            if (infoSize >= 56 && count == 3)
                h.masks[3] = le32(p + at + 52);
            h.hasMasks = true;
        }
        const std::uint32_t used = le32(p + at + 32);
        if (h.bits <= 8) {
            const std::uint32_t full = 1u << std::min<std::uint32_t>(h.bits, 8);
            const std::uint32_t entries = used != 0 && used < full ? used : full;
            if (n < headerEnd + entryBytes * entries)
                return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP palette cut short"));
        }
    } else {
        return out.refuse(PictureRefusal::Unsupported, QStringLiteral("BMP header of %1 bytes").arg(infoSize));
    }
    if (h.bits == 0 || h.width <= 0 || h.height == 0)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP of no pixels"));
    if (h.bits <= 8) {
        if (h.bits != 1 && h.bits != 4 && h.bits != 8)
            return out.refuse(PictureRefusal::Unsupported, QStringLiteral("BMP of %1 bits").arg(h.bits));
        const std::uint32_t full = 1u << h.bits;
        const std::uint32_t used = infoSize >= 40 ? le32(p + at + 32) : 0;
        const std::uint32_t entries = used != 0 && used < full ? used : full;
        const std::size_t available = n >= headerEnd ? (n - headerEnd) / entryBytes : 0;
        h.palette.assign(std::size_t(full) * 3, 0);
        for (std::uint32_t i = 0; i < entries && i < available; ++i)
            std::memcpy(h.palette.data() + 3 * i, p + headerEnd + entryBytes * i, 3);
        headerEnd += entryBytes * entries;
    } else if (h.bits != 16 && h.bits != 24 && h.bits != 32) {
        return out.refuse(PictureRefusal::Unsupported, QStringLiteral("BMP of %1 bits").arg(h.bits));
    }
    const bool rle = h.compression == BiRle8 || h.compression == BiRle4;
    if (rle && h.bits != (h.compression == BiRle8 ? 8u : 4u))
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP RLE of %1 bits").arg(h.bits));
    if (!rle && h.compression != BiRgb && !h.hasMasks)
        return out.refuse(PictureRefusal::Unsupported, QStringLiteral("BMP compression %1").arg(h.compression));
    if (h.hasMasks && h.bits != 16 && h.bits != 32)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP bit fields at %1 bits").arg(h.bits));
    h.dataStart = std::max(headerEnd, offBits);
    if (h.dataStart > n)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP pixel data missing"));
    return true;
}

void putPaletted(const BmpHeader& h, std::uint32_t index, std::uint8_t* c)
{
    const std::uint8_t* e = h.palette.data() + 3 * std::min<std::size_t>(index, h.palette.size() / 3 - 1);
    c[0] = e[0];
    c[1] = e[1];
    c[2] = e[2];
}

// The rows of an RLE stream: pixels it skips keep palette entry 0.
bool readRle(const BmpHeader& h, const std::uint8_t* p, std::size_t n, PictureRead& out)
{
    const std::int64_t width = h.width, lines = out.height;
    std::vector<std::uint8_t> index(std::size_t(width) * std::size_t(lines), 0);
    const bool four = h.compression == BiRle4;
    const bool whole = walkBmpRle(p, n, four, width, lines, [&](std::int64_t line, std::int64_t x, std::uint8_t v) {
        index[std::size_t(line) * std::size_t(width) + std::size_t(x)] = v;
    });
    if (!whole)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP RLE stream cut short"));
    // RLE rows are stored bottom-up.
    for (std::int64_t y = 0; y < lines; ++y) {
        const std::int64_t from = h.height < 0 ? y : lines - 1 - y;
        std::uint8_t* c = out.colourRow(y);
        for (std::int64_t px = 0; px < width; ++px)
            putPaletted(h, index[std::size_t(from) * std::size_t(width) + std::size_t(px)], c + 3 * px);
    }
    return true;
}

// Uncompressed rows: palette, 16, 24 or 32 bits a pixel.
bool readRows(const BmpHeader& h, const std::uint8_t* p, std::size_t n, PictureRead& out)
{
    const std::int64_t width = h.width, lines = out.height;
    const std::size_t stride = (std::size_t(width) * h.bits + 31) / 32 * 4;
    if ((n - h.dataStart) / stride < std::size_t(lines))
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP rows cut short"));
    Field fields[4];
    if (h.bits == 16 || h.bits == 32) {
        std::uint32_t m[4] = {0x7C00, 0x3E0, 0x1F, 0};
        if (h.bits == 32) {
            m[0] = 0xFF0000;
            m[1] = 0xFF00;
            m[2] = 0xFF;
        }
        if (h.hasMasks)
            std::copy(h.masks, h.masks + 4, m);
        for (int k = 0; k < 4; ++k)
            fields[k] = Field(m[k]);
    }
    for (std::int64_t y = 0; y < lines; ++y) {
        const std::int64_t from = h.height < 0 ? y : lines - 1 - y;
        const std::uint8_t* row = p + h.dataStart + stride * std::size_t(from);
        std::uint8_t* c = out.colourRow(y);
        std::uint8_t* k = out.alphaRow(y);
        switch (h.bits) {
        case 1:
        case 4:
        case 8: {
            const unsigned perByte = 8 / h.bits, mask = (1u << h.bits) - 1;
            for (std::int64_t x = 0; x < width; ++x) {
                const unsigned shift = 8 - h.bits * (1 + unsigned(x) % perByte);
                putPaletted(h, (row[std::size_t(x) / perByte] >> shift) & mask, c + 3 * x);
            }
            break;
        }
        case 24: std::memcpy(c, row, std::size_t(width) * 3); break;
        default:
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint32_t v = h.bits == 16 ? le16(row + 2 * x) : le32(row + 4 * x);
                c[3 * x] = fields[2].of(v);
                c[3 * x + 1] = fields[1].of(v);
                c[3 * x + 2] = fields[0].of(v);
                if (k)
                    k[x] = fields[3].of(v);
            }
        }
    }
    return true;
}

} // namespace

bool readBmp(QByteArrayView file, PictureRead& out, bool measureOnly)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
    const auto n = std::size_t(file.size());
    if (n < 18)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("BMP header cut short"));
    BmpHeader h;
    if (!parseInfo(p, n, 14, le32(p + 10), h, out))
        return false;
    const bool alpha = h.hasMasks && h.masks[3] != 0;
    const std::int64_t lines = h.height < 0 ? -h.height : h.height;
    if (!out.start(h.width, lines, alpha, measureOnly) || measureOnly)
        return out.refusal == PictureRefusal::None;
    if (h.compression == BiRle8 || h.compression == BiRle4)
        return readRle(h, p + h.dataStart, n - h.dataStart, out);
    return readRows(h, p, n, out);
}

bool readIco(QByteArrayView file, PictureRead& out, bool measureOnly)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
    const auto n = std::size_t(file.size());
    if (n < 22)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("icon directory cut short"));
    const std::size_t size = le32(p + 6 + 8), offset = le32(p + 6 + 12);
    if (offset > n || n - offset < size || size < 8)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("icon image outside the file"));
    const QByteArrayView image = file.sliced(qsizetype(offset), qsizetype(size));
    if (pictureFormatOf(image) == PictureFormat::Png)
        return readPng(image, out, measureOnly);
    const auto* q = reinterpret_cast<const std::uint8_t*>(image.data());
    BmpHeader h;
    if (!parseInfo(q, size, 0, 0, h, out))
        return false;
    if (h.compression != BiRgb || h.height <= 0 || h.height % 2 != 0)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("icon bitmap of a kind icons never hold"));
    const std::int64_t lines = h.height / 2, width = h.width;
    if (!out.start(width, lines, true, measureOnly) || measureOnly)
        return out.refusal == PictureRefusal::None;
    const std::size_t stride = (std::size_t(width) * h.bits + 31) / 32 * 4;
    const std::size_t maskStride = (std::size_t(width) + 31) / 32 * 4;
    const std::size_t maskStart = h.dataStart + stride * std::size_t(lines);
    if ((size - h.dataStart) / stride < std::size_t(lines)
        || size - std::min(size, maskStart) < maskStride * std::size_t(lines))
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("icon rows cut short"));
    BmpHeader rows = h;
    rows.height = lines;
    rows.hasMasks = h.bits == 32;
    rows.masks[0] = 0xFF0000;
    rows.masks[1] = 0xFF00;
    rows.masks[2] = 0xFF;
    rows.masks[3] = 0xFF000000;
    if (!readRows(rows, q, size, out))
        return false;
    // A 32-bit icon whose alpha is all zero is an old one: its mask is its alpha.
    bool maskIsAlpha = h.bits != 32;
    if (!maskIsAlpha) {
        maskIsAlpha = true;
        for (std::int64_t y = 0; y < lines && maskIsAlpha; ++y)
            for (std::int64_t x = 0; x < width; ++x)
                if (out.alphaRow(y)[x] != 0) {
                    maskIsAlpha = false;
                    break;
                }
    }
    if (maskIsAlpha)
        for (std::int64_t y = 0; y < lines; ++y) {
            const std::uint8_t* m = q + maskStart + maskStride * std::size_t(lines - 1 - y);
            std::uint8_t* k = out.alphaRow(y);
            for (std::int64_t x = 0; x < width; ++x)
                k[x] = (m[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    return true;
}

} // namespace imaging

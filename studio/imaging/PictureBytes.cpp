#include "studio/imaging/PictureBytes.h"

#include "studio/imaging/BmpRle.h"
#include "studio/imaging/PictureReaders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace imaging {

namespace {

// ---- BMP ---------------------------------------------------------------------

constexpr std::uint32_t BmpRle8 = 1;
constexpr std::uint32_t BmpRle4 = 2;

bool bmpComplete(const std::uint8_t* p, std::size_t n)
{
    if (n < 18)
        return false;
    const std::uint32_t offBits = le32(p + 10);
    const std::uint32_t infoSize = le32(p + 14);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0, colours = 0;
    std::size_t headerEnd = 14 + std::size_t(infoSize);
    std::size_t entryBytes = 4;
    if (infoSize == 12) {
        if (n < 26)
            return false;
        width = le16(p + 18);
        height = le16(p + 20);
        bits = le16(p + 24);
        entryBytes = 3;
    } else if (infoSize >= 40 && infoSize <= 124) {
        if (n < 54)
            return false;
        width = std::int32_t(le32(p + 18));
        height = std::int32_t(le32(p + 22));
        bits = le16(p + 28);
        compression = le32(p + 30);
        colours = le32(p + 46);
        if (infoSize == 40 && compression == 3)
            headerEnd += 12; // the three masks
        else if (infoSize == 40 && compression == 6)
            headerEnd += 16;
    } else {
        return true; // the decoder refuses it
    }
    if (width <= 0 || height == 0 || bits == 0)
        return true; // refused by the decoder, not cut
    const std::int64_t lines = height < 0 ? -height : height;
    if (bits <= 8)
        headerEnd += entryBytes * std::size_t(colours != 0 && colours < (1u << bits) ? colours : 1u << bits);
    const std::size_t dataStart = std::max<std::size_t>(headerEnd, offBits);
    if (dataStart > n)
        return false;
    if (compression == BmpRle8 || compression == BmpRle4)
        return walkBmpRle(p + dataStart, n - dataStart, compression == BmpRle4, width, lines,
                          [](std::int64_t, std::int64_t, std::uint8_t) {}); // the reader sets the pixels
    if (compression != 0 && compression != 3 && compression != 6)
        return true; // the decoder refuses it
    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    return std::uint64_t(lines) <= (n - dataStart) / stride;
}

// ---- PNG ---------------------------------------------------------------------

// Deflate stands for at most 258 bytes with a code of two bits or so: no stream
// of n bytes inflates to more than 1032 n.
constexpr std::uint64_t DeflateBestRatio = 1032;

// Every chunk up to IEND lies in the file, and the IDAT chunks can stand for the rows.
bool pngComplete(const std::uint8_t* p, std::size_t n)
{
    if (n < 33 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return true; // the decoder refuses it
    const std::uint64_t width = be32(p + 16), height = be32(p + 20);
    const std::uint64_t depth = p[24];
    std::uint64_t channels = 0;
    switch (p[25]) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return true;
    }
    std::uint64_t data = 0;
    for (std::size_t i = 8;;) {
        if (n - i < 12)
            return false;
        const std::size_t length = be32(p + i);
        if (n - i - 12 < length)
            return false;
        if (std::memcmp(p + i + 4, "IDAT", 4) == 0)
            data += length;
        if (std::memcmp(p + i + 4, "IEND", 4) == 0)
            break;
        i += 12 + length;
    }
    const std::uint64_t rowBytes = 1 + (width * channels * depth + 7) / 8;
    return rowBytes * height <= DeflateBestRatio * data;
}

// ---- JPEG --------------------------------------------------------------------

struct JpegFrame {
    bool seen = false;
    bool huffmanDct = false;
    bool progressive = false;
    std::uint64_t blocks = 0;      // 8 x 8 blocks of every component
    std::vector<std::uint8_t> ids; // the components' identifiers
};

JpegFrame jpegFrame(std::uint8_t marker, const std::uint8_t* s, std::size_t length)
{
    JpegFrame f;
    f.seen = true;
    f.huffmanDct = marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
    f.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    if (length < 6)
        return f;
    const std::uint64_t height = be16(s + 1), width = be16(s + 3);
    const std::size_t count = s[5];
    if (length < 6 + 3 * count)
        return f;
    std::uint32_t hMax = 1, vMax = 1;
    for (std::size_t c = 0; c < count; ++c) {
        hMax = std::max<std::uint32_t>(hMax, s[6 + 3 * c + 1] >> 4);
        vMax = std::max<std::uint32_t>(vMax, s[6 + 3 * c + 1] & 15);
        f.ids.push_back(s[6 + 3 * c]);
    }
    for (std::size_t c = 0; c < count; ++c) {
        const std::uint64_t h = std::max(1, s[6 + 3 * c + 1] >> 4), v = std::max(1, s[6 + 3 * c + 1] & 15);
        const std::uint64_t w = (width * h + hMax - 1) / hMax, l = (height * v + vMax - 1) / vMax;
        f.blocks += ((w + 7) / 8) * ((l + 7) / 8);
    }
    return f;
}

bool isFrameMarker(std::uint8_t m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// What the scans have sent of each component: for a progressive frame the
// point transform each coefficient is known to (-1: none yet), for a sequential
// one whether the component has had its scan. A scan that sends again what was
// sent, or refines out of order, is refused: its work is no part of a picture.
class JpegScans {
public:
    explicit JpegScans(const JpegFrame& frame) : frame_(frame), known_(frame.ids.size() * 64, -1) {}

    bool take(const std::uint8_t* s, std::size_t length)
    {
        if (++count_ > kJpegMaxScans || length < 1)
            return false;
        const std::size_t n = s[0];
        if (length < 1 + 2 * n + 3)
            return false;
        const int ss = s[1 + 2 * n], se = s[2 + 2 * n], ah = s[3 + 2 * n] >> 4, al = s[3 + 2 * n] & 15;
        for (std::size_t k = 0; k < n; ++k) {
            const auto at = std::find(frame_.ids.begin(), frame_.ids.end(), s[1 + 2 * k]);
            if (at == frame_.ids.end())
                return false;
            int* known = known_.data() + 64 * std::size_t(at - frame_.ids.begin());
            if (!frame_.progressive) {
                if (known[0] == 0)
                    return false;
                known[0] = 0;
                continue;
            }
            if (ss > se || se > 63)
                return false;
            for (int c = ss; c <= se; ++c) {
                if (ah == 0 ? known[c] != -1 : (known[c] != ah || al != ah - 1))
                    return false;
                known[c] = al;
            }
        }
        return true;
    }
    // Every coefficient of every component sent to its last bit.
    bool whole() const
    {
        if (!frame_.progressive)
            return sent();
        return std::all_of(known_.begin(), known_.end(), [](int k) { return k == 0; });
    }
    // Every component has had its scan, or, progressive, the first scan of its
    // DC coefficient: a scan script may leave the rest unsent.
    bool sent() const
    {
        for (std::size_t c = 0; c < frame_.ids.size(); ++c)
            if (known_[64 * c] == -1)
                return false;
        return true;
    }

private:
    const JpegFrame& frame_;
    std::vector<int> known_;
    int count_ = 0;
};

// Every segment and scan lies inside the file, and the end marker follows, or
// the file ends right after the last scan's data; the scans send every
// coefficient of every component, each once, at most kJpegMaxScans of them;
// with Huffman coding, every block of the frame takes at least one bit of its
// scans.
bool jpegComplete(const std::uint8_t* p, std::size_t n)
{
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return true; // the decoder refuses it
    JpegFrame frame;
    std::optional<JpegScans> scans;
    std::uint64_t scanBytes = 0;
    std::size_t i = 2;
    bool afterScan = false;
    bool endMarker = false;
    while (true) {
        if (i >= n) {
            if (!afterScan)
                return false;
            break; // only the end marker is missing: the scans must be whole
        }
        afterScan = false;
        if (p[i] != 0xFF) {
            // Extraneous bytes before a marker, which decoders pass over: so does the check.
            const void* ff = std::memchr(p + i, 0xFF, n - i);
            if (!ff)
                return false;
            i = std::size_t(static_cast<const std::uint8_t*>(ff) - p);
        }
        while (i < n && p[i] == 0xFF)
            ++i; // fill bytes
        if (i >= n)
            return false;
        const std::uint8_t marker = p[i++];
        if (marker == 0xD9) {
            endMarker = true;
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (n - i < 2)
            return false;
        const std::size_t length = be16(p + i);
        if (length < 2 || n - i < length)
            return false;
        if (isFrameMarker(marker) && !frame.seen) {
            frame = jpegFrame(marker, p + i + 2, length - 2);
            scans.emplace(frame);
        }
        if (marker == 0xDA && (!scans || !scans->take(p + i + 2, length - 2)))
            return false;
        i += length;
        if (marker != 0xDA)
            continue;
        // The entropy-coded data runs to the next marker that is no restart marker.
        const std::size_t start = i;
        while (true) {
            const void* ff = std::memchr(p + i, 0xFF, n - i);
            if (!ff) {
                i = n;
                break;
            }
            i = std::size_t(static_cast<const std::uint8_t*>(ff) - p);
            if (i + 1 >= n) {
                i = n;
                break;
            }
            const std::uint8_t next = p[i + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                i += 2;
                continue;
            }
            break;
        }
        scanBytes += i - start;
        afterScan = true;
    }
    // A file cut after a scan looks like one whose script sends no more: only
    // one that ends with its end marker may leave coefficients unsent.
    if (!scans || !(endMarker ? scans->sent() : scans->whole()))
        return false; // a picture of coefficients never sent
    return !frame.huffmanDct || frame.blocks <= 8 * scanBytes;
}

// ---- GIF ---------------------------------------------------------------------

// Passes the data sub-blocks from i on; the number of data bytes, or -1 when the
// file ends before the block that ends them.
std::int64_t gifSubBlocks(const std::uint8_t* p, std::size_t n, std::size_t& i)
{
    std::int64_t bytes = 0;
    while (true) {
        if (i >= n)
            return -1;
        const std::size_t size = p[i++];
        if (size == 0)
            return bytes;
        if (n - i < size)
            return -1;
        i += size;
        bytes += std::int64_t(size);
    }
}

// The first image (the one the reader takes) and everything before it lie in
// the file, and its data can stand for its pixels: a code of at least (code
// size + 1) bits stands for at most 4096 pixels.
bool gifComplete(const std::uint8_t* p, std::size_t n)
{
    if (n < 13 || std::memcmp(p, "GIF", 3) != 0)
        return true; // the decoder refuses it
    std::size_t i = 13;
    if (p[10] & 0x80)
        i += 3 * (std::size_t(2) << (p[10] & 7));
    while (true) {
        if (i >= n)
            return false;
        const std::uint8_t kind = p[i++];
        if (kind == 0x21) {
            if (i >= n)
                return false;
            ++i; // the label
            if (gifSubBlocks(p, n, i) < 0)
                return false;
        } else if (kind == 0x2C) {
            if (n - i < 10)
                return false;
            const std::uint64_t pixels = std::uint64_t(le16(p + i + 4)) * le16(p + i + 6);
            const std::uint8_t flags = p[i + 8];
            i += 9;
            if (flags & 0x80)
                i += 3 * (std::size_t(2) << (flags & 7));
            if (i >= n)
                return false;
            const std::uint64_t codeBits = std::clamp<std::uint64_t>(p[i++], 1, 11) + 1;
            const std::int64_t bytes = gifSubBlocks(p, n, i);
            if (bytes < 0)
                return false;
            return pixels <= std::uint64_t(bytes) * 8 / codeBits * 4096;
        } else {
            return true; // the trailer or a foreign block: the decoder judges it
        }
    }
}

} // namespace

bool pictureBytesComplete(QByteArrayView file, const QByteArray& format)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
    const auto n = std::size_t(file.size());
    if (format == "bmp")
        return bmpComplete(p, n);
    if (format == "png")
        return pngComplete(p, n);
    if (format == "jpg" || format == "jpeg")
        return jpegComplete(p, n);
    if (format == "gif")
        return gifComplete(p, n);
    return true;
}

} // namespace imaging

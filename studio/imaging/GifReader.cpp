// GIF files: giflib reads the blocks, the colour tables and the first image's
// compressed data; our LZW decoder turns that data into pixels and refuses
// what giflib lets pass: a code past the next free one, a first code that is
// no colour, data that ends before the image is whole. The picture has the
// logical screen's size, the first image drawn at its place on a background
// (transparent when the image has a transparent colour, which makes the
// picture 32-bit); an image that leaves the screen is refused, but a screen of
// 0 x 0 or one smaller than an image at its corner grows to the image.
#include "studio/imaging/PictureReaders.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace imaging {

namespace {

struct GifSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

int gifRead(GifFileType* gif, GifByteType* to, int count)
{
    auto* s = static_cast<GifSource*>(gif->UserData);
    const std::size_t n = count < 0 ? 0 : std::min(std::size_t(count), s->size - s->at);
    std::memcpy(to, s->data + s->at, n);
    s->at += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// A strict GIF LZW decoder writing colour indexes into `pixels`.
class Lzw {
public:
    Lzw(int minimum, std::vector<std::uint8_t>& pixels) : minimum_(minimum), pixels_(pixels) { reset(); }

    // Takes a sub-block of data; false on a bad code.
    bool feed(const std::uint8_t* p, std::size_t n)
    {
        for (std::size_t i = 0; i < n && !ended_; ++i) {
            buffer_ |= std::uint32_t(p[i]) << held_;
            held_ += 8;
            while (held_ >= bits_ && !ended_) {
                const std::uint32_t code = buffer_ & ((1u << bits_) - 1);
                buffer_ >>= bits_;
                held_ -= bits_;
                if (!take(code))
                    return false;
            }
        }
        return true;
    }
    bool whole() const { return written_ == pixels_.size(); }
    bool ended() const { return ended_; }

private:
    void reset()
    {
        next_ = clear() + 2;
        bits_ = minimum_ + 1;
        previous_ = -1;
    }
    std::uint32_t clear() const { return 1u << minimum_; }

    bool take(std::uint32_t code)
    {
        if (code == clear()) {
            reset();
            return true;
        }
        if (code == clear() + 1) {
            ended_ = true;
            return true;
        }
        if (previous_ < 0) {
            if (code >= clear())
                return false; // the first code after a clear must be a colour
            put(code);
            previous_ = std::int32_t(code);
            first_ = std::uint8_t(code);
            return true;
        }
        if (code > next_ || (code == next_ && next_ >= 4096))
            return false; // past the next free code
        const std::uint32_t from = code == next_ ? std::uint32_t(previous_) : code;
        const std::uint8_t head = firstOf(from);
        if (next_ < 4096) {
            prefix_[next_] = std::uint16_t(previous_);
            suffix_[next_] = code == next_ ? first_ : head;
            length_[next_] = std::uint16_t(lengthOf(std::uint32_t(previous_)) + 1);
            ++next_;
            if (next_ == (1u << bits_) && bits_ < 12)
                ++bits_;
        }
        put(code);
        first_ = firstOf(code);
        previous_ = std::int32_t(code);
        return true;
    }
    std::uint32_t lengthOf(std::uint32_t code) const { return code < clear() ? 1 : length_[code]; }
    std::uint8_t firstOf(std::uint32_t code) const
    {
        while (code >= clear())
            code = prefix_[code];
        return std::uint8_t(code);
    }
    void put(std::uint32_t code)
    {
        const std::size_t n = lengthOf(code);
        const std::size_t room = pixels_.size() - written_;
        // The string is written last pixel first; what falls past the image is dropped.
        std::size_t at = n;
        while (true) {
            --at;
            const std::uint8_t value = code < clear() ? std::uint8_t(code) : suffix_[code];
            if (at < room)
                pixels_[written_ + at] = value;
            if (code < clear())
                break;
            code = prefix_[code];
        }
        written_ += std::min(n, room);
        if (whole())
            ended_ = true;
    }

    int minimum_;
    std::vector<std::uint8_t>& pixels_;
    std::size_t written_ = 0;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
    int bits_ = 0;
    std::uint32_t next_ = 0;
    std::int32_t previous_ = -1;
    std::uint8_t first_ = 0;
    bool ended_ = false;
    std::uint16_t prefix_[4096] = {};
    std::uint8_t suffix_[4096] = {};
    std::uint16_t length_[4096] = {};
};

} // namespace

bool readGif(QByteArrayView file, PictureRead& out, bool measureOnly)
{
    GifSource source{reinterpret_cast<const std::uint8_t*>(file.data()), std::size_t(file.size())};
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, gifRead, &error));
    if (!gif)
        return out.refuse(PictureRefusal::Corrupt,
                          QStringLiteral("GIF header: %1").arg(QLatin1String(GifErrorString(error))));
    const auto failed = [&](const char* what) {
        const char* text = GifErrorString(gif->Error);
        return out.refuse(PictureRefusal::Corrupt,
                          QStringLiteral("GIF %1: %2").arg(QLatin1String(what), QLatin1String(text ? text : "")));
    };
    int transparent = -1;
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return failed("record");
        if (record == TERMINATE_RECORD_TYPE)
            return out.refuse(PictureRefusal::Corrupt, QStringLiteral("GIF without an image"));
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return failed("extension");
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return failed("extension");
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return failed("record");
        break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return failed("image");
    const GifImageDesc& image = gif->Image;
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("GIF without a colour table"));
    std::int64_t screenWidth = gif->SWidth, screenHeight = gif->SHeight;
    if (image.Width <= 0 || image.Height <= 0 || image.Left < 0 || image.Top < 0)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("GIF image of no pixels"));
    // A screen of 0 x 0, or smaller than an image at its corner, is the image's
    // (as other readers take it); an image placed past its screen is refused.
    const bool atCorner = image.Left == 0 && image.Top == 0;
    if (atCorner || (screenWidth == 0 && screenHeight == 0)) {
        screenWidth = std::max<std::int64_t>(screenWidth, std::int64_t(image.Left) + image.Width);
        screenHeight = std::max<std::int64_t>(screenHeight, std::int64_t(image.Top) + image.Height);
    }
    if (std::int64_t(image.Left) + image.Width > screenWidth || std::int64_t(image.Top) + image.Height > screenHeight)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("GIF image outside its screen"));
    const bool alpha = transparent >= 0;
    if (!out.start(screenWidth, screenHeight, alpha, measureOnly) || measureOnly)
        return out.refusal == PictureRefusal::None;

    int minimum = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif.get(), &minimum, &block) == GIF_ERROR)
        return failed("image data");
    if (minimum < 1 || minimum > 8)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("GIF code size %1").arg(minimum));
    std::vector<std::uint8_t> pixels(std::size_t(image.Width) * std::size_t(image.Height));
    Lzw lzw(minimum, pixels);
    while (block && !lzw.ended()) {
        if (!lzw.feed(block + 1, block[0]))
            return out.refuse(PictureRefusal::Corrupt, QStringLiteral("GIF LZW code out of order"));
        if (lzw.ended())
            break;
        if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR)
            return failed("image data");
    }
    if (!lzw.whole())
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("GIF image data ends before its pixels"));

    // The background, then the image at its place, its rows in interlaced order when so stored.
    std::uint8_t back[3] = {0, 0, 0};
    if (!alpha && gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& e = gif->SColorMap->Colors[gif->SBackGroundColor];
        back[0] = e.Blue;
        back[1] = e.Green;
        back[2] = e.Red;
    }
    for (std::int64_t y = 0; y < screenHeight; ++y) {
        std::uint8_t* c = out.colourRow(y);
        std::uint8_t* k = out.alphaRow(y);
        for (std::int64_t x = 0; x < screenWidth; ++x) {
            std::memcpy(c + 3 * x, back, 3);
            if (k)
                k[x] = 0;
        }
    }
    std::vector<std::int64_t> rowOf(std::size_t(image.Height));
    if (image.Interlace) {
        std::size_t i = 0;
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::int64_t y = start[pass]; y < image.Height; y += step[pass])
                rowOf[i++] = y;
    } else {
        for (std::size_t i = 0; i < rowOf.size(); ++i)
            rowOf[i] = std::int64_t(i);
    }
    for (std::size_t i = 0; i < rowOf.size(); ++i) {
        const std::int64_t y = image.Top + rowOf[i];
        std::uint8_t* c = out.colourRow(y) + 3 * std::size_t(image.Left);
        std::uint8_t* k = alpha ? out.alphaRow(y) + std::size_t(image.Left) : nullptr;
        const std::uint8_t* in = pixels.data() + i * std::size_t(image.Width);
        for (int x = 0; x < image.Width; ++x) {
            const int index = in[x];
            if (index < map->ColorCount) {
                const GifColorType& e = map->Colors[index];
                c[3 * x] = e.Blue;
                c[3 * x + 1] = e.Green;
                c[3 * x + 2] = e.Red;
            } else {
                c[3 * x] = c[3 * x + 1] = c[3 * x + 2] = 0;
            }
            if (k)
                k[x] = index == transparent ? 0 : 255;
        }
    }
    return true;
}

} // namespace imaging

#include "studio/imaging/ImageDecoder.h"

#include "library/PathNames.h"

#include <QImage>
#include <QImageReader>

#include <bit>
#include <cstring>
#include <utility>

namespace imaging {

namespace {

// The formats the decoder serves, as Qt's readers name them.
bool servedFormat(const QByteArray& format)
{
    static const char* const served[] = {"bmp", "tif", "tiff", "jpg", "jpeg", "ico", "png", "gif"};
    for (const char* name : served) {
        if (format == name)
            return true;
    }
    return false;
}

bool takenSize(const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && std::int64_t(size.width()) * size.height() <= kDecoderMaxPixels;
}

// A reader for the file, or false when no served format reads it or the
// picture it announces is too large.
bool openReader(QImageReader& reader, const QString& path)
{
    reader.setFileName(orvanetalun::existingPathForm(path));
    reader.setAllocationLimit(kDecoderAllocationLimitMB);
    if (!reader.canRead() || !servedFormat(reader.format().toLower()))
        return false;
    const QSize announced = reader.size();
    return !announced.isValid() || takenSize(announced);
}

class QtImageDecoder : public ImageDecoder {
public:
    std::int16_t LoadFile(const QString& path) override
    {
        *this = QtImageDecoder();
        QImageReader reader;
        if (!openReader(reader, path))
            return 0;
        QImage image;
        if (!reader.read(&image) || image.isNull() || !takenSize(image.size()))
            return 0;

        depth_ = image.hasAlphaChannel() ? kDepth32 : kDepth24;
        image = image.convertToFormat(depth_ == kDepth32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return 0;
        width_ = image.width();
        height_ = image.height();

        splitPictureRows(image, pixels_, depth_ == kDepth32 ? &alpha_ : nullptr);
        return 1;
    }

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    std::int32_t DepthCode() const override { return depth_; }
    std::vector<std::uint8_t> PixelData() override { return std::exchange(pixels_, {}); }
    std::vector<std::uint8_t> AlphaData() override { return std::exchange(alpha_, {}); }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t depth_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> alpha_;
};

} // namespace

namespace {

// Blue, green and red of four pixels: twelve bytes.
void colourOfFour(const QRgb* p, std::uint8_t* out)
{
    const std::uint64_t low =
        std::uint64_t(p[0] & 0xFFFFFF) | std::uint64_t(p[1] & 0xFFFFFF) << 24 | std::uint64_t(p[2] & 0xFFFF) << 48;
    const std::uint32_t high = ((p[2] >> 16) & 0xFF) | (p[3] & 0xFFFFFF) << 8;
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 4);
}

// The alpha of four pixels, each three times: twelve bytes.
void alphaOfFour(const QRgb* p, std::uint8_t* out)
{
    const std::uint64_t a0 = p[0] >> 24, a1 = p[1] >> 24, a2 = p[2] >> 24, a3 = p[3] >> 24;
    const std::uint64_t low = a0 * 0x010101 | (a1 * 0x010101) << 24 | (a2 * 0x0101) << 48;
    const std::uint32_t high = std::uint32_t(a2 | (a3 * 0x010101) << 8);
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 4);
}

} // namespace

void splitPictureRows(const QImage& image, std::vector<std::uint8_t>& colour, std::vector<std::uint8_t>* alpha)
{
    static_assert(std::endian::native == std::endian::little, "pixels are packed as little-endian words");
    const int width = image.width();
    const int height = image.height();
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    colour.assign(stride * std::size_t(height), 0);
    if (alpha)
        alpha->assign(stride * std::size_t(height), 0);
    const int whole = width & ~3; // pixels taken four at a time
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* c = colour.data() + stride * std::size_t(y);
        std::uint8_t* k = alpha ? alpha->data() + stride * std::size_t(y) : nullptr;
        for (int x = 0; x < whole; x += 4) {
            colourOfFour(line + x, c + 3 * std::size_t(x));
            if (k)
                alphaOfFour(line + x, k + 3 * std::size_t(x));
        }
        for (int x = whole; x < width; ++x) {
            const QRgb p = line[x];
            std::uint8_t* to = c + 3 * std::size_t(x);
            to[0] = std::uint8_t(p);
            to[1] = std::uint8_t(p >> 8);
            to[2] = std::uint8_t(p >> 16);
            if (k)
                k[3 * std::size_t(x)] = k[3 * std::size_t(x) + 1] = k[3 * std::size_t(x) + 2] = std::uint8_t(p >> 24);
        }
    }
}

std::unique_ptr<ImageDecoder> createImageDecoder()
{
    return std::make_unique<QtImageDecoder>();
}

std::optional<QSize> measurePicture(const QString& path)
{
    QImageReader reader;
    if (!openReader(reader, path))
        return std::nullopt;
    const QSize size = reader.size();
    if (!takenSize(size))
        return std::nullopt;
    return size;
}

} // namespace imaging

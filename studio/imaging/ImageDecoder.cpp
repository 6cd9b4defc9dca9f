#include "studio/imaging/ImageDecoder.h"

#include "library/PathNames.h"

#include <QImage>
#include <QImageReader>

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

void splitPictureRows(const QImage& image, std::vector<std::uint8_t>& colour, std::vector<std::uint8_t>* alpha)
{
    const int width = image.width();
    const int height = image.height();
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    colour.assign(stride * std::size_t(height), 0);
    if (alpha)
        alpha->assign(stride * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* c = colour.data() + stride * std::size_t(y);
        if (!alpha) {
            for (int x = 0; x < width; ++x, c += 3) {
                const QRgb p = line[x];
                c[0] = std::uint8_t(p);
                c[1] = std::uint8_t(p >> 8);
                c[2] = std::uint8_t(p >> 16);
            }
            continue;
        }
        std::uint8_t* k = alpha->data() + stride * std::size_t(y);
        for (int x = 0; x < width; ++x, c += 3, k += 3) {
            const QRgb p = line[x];
            c[0] = std::uint8_t(p);
            c[1] = std::uint8_t(p >> 8);
            c[2] = std::uint8_t(p >> 16);
            k[0] = k[1] = k[2] = std::uint8_t(p >> 24);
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

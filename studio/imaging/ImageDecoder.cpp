#include "studio/imaging/ImageDecoder.h"
#include "studio/imaging/PictureBytes.h"

#include "library/PathNames.h"
#include "platform/gdi/LargePages.h"

#include "studio/model/StudioLogging.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <png.h>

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

// A reader for the file, or false when no served format reads it, the picture
// it announces is too large, or its file is cut short of the pixels it announces.
bool openReader(QImageReader& reader, const QString& path)
{
    reader.setFileName(orvanetalun::existingPathForm(path));
    reader.setAllocationLimit(kDecoderAllocationLimitMB);
    const QByteArray format = reader.canRead() ? reader.format().toLower() : QByteArray();
    if (!servedFormat(format))
        return false;
    const QSize announced = reader.size();
    if (announced.isValid() && !takenSize(announced))
        return false;
    return pictureBytesComplete(reader.fileName(), format);
}

// A PNG file of 8-bit RGB or RGBA rows, not interlaced and without a
// transparency chunk, read a row at a time straight into the colour and alpha
// rows: no picture of the whole file is made first. Qt's reader, over the same
// PNG library, gives these files the same pixels; it reads every other kind.
enum class PlainPng { Decoded, OtherKind, Failed };

struct PngRows {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool alpha = false;
    std::vector<std::uint8_t> row;
    gdi::RowBytes* colour = nullptr;
    gdi::RowBytes* alphaRows = nullptr;
};

void splitPngRow(const std::uint8_t* in, std::int32_t width, bool alpha, std::uint8_t* c, std::uint8_t* k)
{
    const std::size_t step = alpha ? 4 : 3;
    for (std::int32_t x = 0; x < width; ++x, in += step, c += 3) {
        c[0] = in[2];
        c[1] = in[1];
        c[2] = in[0];
        if (alpha) {
            k[0] = k[1] = k[2] = in[3];
            k += 3;
        }
    }
}

[[noreturn]] void pngFailed(png_structp png, png_const_charp message)
{
    qCDebug(lcStudioImaging) << "PNG decoder:" << message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

} // namespace

gdi::RowBytes pictureRows(std::int32_t width, std::int32_t height)
{
    const std::size_t used = std::size_t(width) * 3;
    const std::size_t stride = (used + 3) & ~std::size_t(3);
    gdi::RowBytes rows = gdi::unfilledBytes(stride * std::size_t(height));
    if (stride > used)
        for (std::size_t y = 0; y < std::size_t(height); ++y)
            std::memset(rows.data() + stride * y + used, 0, stride - used);
    return rows;
}

namespace {

// Only plain data lives in this frame: the PNG library leaves it by longjmp
// on an error. The vectors are the caller's and sized before the rows come.
PlainPng readPngRows(std::FILE* file, PngRows* out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
    if (!png)
        return PlainPng::Failed;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PlainPng::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PlainPng::Failed;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA)
        || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || png_get_valid(png, info, PNG_INFO_tRNS)
        || !takenSize(QSize(int(width), int(height)))
        || 4 * std::uint64_t(width) * height > std::uint64_t(kDecoderAllocationLimitMB) * 1024 * 1024) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PlainPng::OtherKind; // Qt's reader takes it, or refuses it, as for any other picture
    }
    out->width = std::int32_t(width);
    out->height = std::int32_t(height);
    out->alpha = type == PNG_COLOR_TYPE_RGB_ALPHA;
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    try {
        out->row.resize(png_get_rowbytes(png, info));
        *out->colour = pictureRows(out->width, out->height);
        if (out->alpha)
            *out->alphaRows = pictureRows(out->width, out->height);
    } catch (const std::bad_alloc&) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PlainPng::Failed;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, out->row.data(), nullptr);
        splitPngRow(out->row.data(), out->width, out->alpha, out->colour->data() + stride * y,
                    out->alpha ? out->alphaRows->data() + stride * y : nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return PlainPng::Decoded;
}

PlainPng readPlainPng(const QString& path, PngRows* out)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return PlainPng::OtherKind;
    const PlainPng result = readPngRows(file, out);
    std::fclose(file);
    return result;
}

class QtImageDecoder : public ImageDecoder {
public:
    std::int16_t LoadFile(const QString& path) override
    {
        *this = QtImageDecoder();
        QImageReader reader;
        if (!openReader(reader, path))
            return 0;
        if (reader.format().toLower() == "png") {
            PngRows rows;
            rows.colour = &pixels_;
            rows.alphaRows = &alpha_;
            const PlainPng plain = readPlainPng(reader.fileName(), &rows);
            if (plain == PlainPng::Failed) {
                *this = QtImageDecoder();
                return 0;
            }
            if (plain == PlainPng::Decoded) {
                width_ = rows.width;
                height_ = rows.height;
                depth_ = rows.alpha ? kDepth32 : kDepth24;
                return 1;
            }
        }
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
    gdi::RowBytes PixelData() override { return std::exchange(pixels_, {}); }
    gdi::RowBytes AlphaData() override { return std::exchange(alpha_, {}); }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t depth_ = 0;
    gdi::RowBytes pixels_;
    gdi::RowBytes alpha_;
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

void splitPictureRows(const QImage& image, gdi::RowBytes& colour, gdi::RowBytes* alpha)
{
    static_assert(std::endian::native == std::endian::little, "pixels are packed as little-endian words");
    const int width = image.width();
    const int height = image.height();
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    colour = pictureRows(width, height);
    if (alpha)
        *alpha = pictureRows(width, height);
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

#pragma once
// The picture decoder behind the fill, key and frame imports: it reads a BMP,
// TIFF, JPEG, ICO, PNG or GIF file and hands over its size, a depth code and
// its pixels as 24-bit DIB rows (blue, green, red, rows padded to 4 bytes, top
// row first). Pictures with an alpha channel are 32-bit (depth code 2) and
// also hand over the alpha as grey 24-bit rows of the same layout; all others,
// palette and greyscale pictures among them, are 24-bit (depth code 1). A file
// that does not hold the pixel data its header announces is not read
// (PictureBytes.h): no pixel handed over is left as the memory held it.
#include "platform/gdi/LargePages.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace imaging {

inline constexpr std::int32_t kDepth24 = 1;
inline constexpr std::int32_t kDepth32 = 2;

// Memory a decode may take, in megabytes, and the largest picture taken, in
// pixels (8192 x 4096): a picture beyond either is not read.
inline constexpr int kDecoderAllocationLimitMB = 128;
inline constexpr std::int64_t kDecoderMaxPixels = 8192LL * 4096LL;

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;

    // 1 when the file was read; anything else means it is not a picture the
    // decoder can read.
    virtual std::int16_t LoadFile(const QString& path) = 0;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    virtual std::int32_t DepthCode() const = 0;
    // The pixel arrays, handed over: a second call gives an empty array.
    virtual gdi::RowBytes PixelData() = 0;
    virtual gdi::RowBytes AlphaData() = 0;
};

using ImageDecoderFactory = std::function<std::unique_ptr<ImageDecoder>()>;

// The rows of a 32-bit picture (QImage::Format_RGB32 or Format_ARGB32) as
// 24-bit DIB rows in `colour` and, when `alpha` is given, its alpha as grey
// rows of the same layout; both arrays are sized to the rows.
void splitPictureRows(const QImage& image, gdi::RowBytes& colour, gdi::RowBytes* alpha);

// Rows of 24-bit pixels, padded to 4 bytes, for a picture written whole next:
// the pixels are left as the memory holds them, the padding is zeroed.
gdi::RowBytes pictureRows(std::int32_t width, std::int32_t height);

// The decoder built on Qt's image readers, with the allocation limit above.
std::unique_ptr<ImageDecoder> createImageDecoder();

// A picture's size as its file states it, read without decoding the pixels;
// nothing when the decoder cannot read the file.
std::optional<QSize> measurePicture(const QString& path);

} // namespace imaging

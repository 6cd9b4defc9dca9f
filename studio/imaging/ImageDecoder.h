#pragma once
// The picture decoder behind the fill, key and frame imports: it reads a BMP,
// TIFF, JPEG, ICO, PNG or GIF file and hands over its size, a depth code and
// its pixels as 24-bit DIB rows (blue, green, red, rows padded to 4 bytes, top
// row first). Pictures with an alpha channel are 32-bit (depth code 2) and
// also hand over the alpha as 8-bit rows (one byte a pixel, rows padded to 4
// bytes, top row first, as alphaRows makes them): setDIBits with an 8-bit
// header (gdi::makeBitmapInfo, its grey colour table) turns a level v into the
// key colour (v, v, v) of a 24-bit bitmap. All others,
// palette, greyscale and CMYK pictures among them, are 24-bit (depth code 1).
// The pixels are exactly the file's at every depth: fewer bits than 8 are
// scaled to the full 0-255 range, 16 bits rounded to 8, colour under alpha
// kept unassociated. A file that does not hold the pixel data its header
// announces (PictureBytes.h), and one a format library warns is corrupt or cut,
// is not read: no pixel handed over is made up or left as the memory held it.
// Decoding work is bounded by the picture's size, not by what the file repeats.
//
// Callers: the fill and key import (Get Logo, whose key the alpha becomes
// through ImagingController::LoadDibFromAlphaRows; Get Key and the slate
// pictures, colour only), the animation frame checks and previews (colour, and
// whether there is an alpha), and the animation save's mask colour (colour).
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

// The largest picture taken, in pixels (8192 x 4096), and the widest and
// tallest: a picture beyond them is not read.
inline constexpr std::int64_t kDecoderMaxPixels = 8192LL * 4096LL;
inline constexpr std::int64_t kDecoderMaxSide = 65535;

// Why a file was not read.
enum class PictureRefusal {
    None,
    NotPicture,  // no format the decoder serves
    Corrupt,     // cut, damaged, or a decoder's warning of corrupt data
    TooLarge,    // beyond the size limit above
    Unsupported, // a served format in a layout it does not take (floating-point samples, ...)
    ColourSpace, // a colour space the decoder does not turn into RGB (CIE L*a*b*)
    NoReader,    // a served format whose reader module could not be loaded
};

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
    // Why the last LoadFile refused its file; after a refusal for size,
    // Width() and Height() give the size the file states.
    virtual PictureRefusal Refusal() const { return PictureRefusal::NotPicture; }
};

// The message a refused picture shows: "Not a Valid Graphics, or File Corrupt"
// for a file that is no picture or is damaged, the size limit for one too large.
QString refusalMessage(PictureRefusal why, QSize size);

using ImageDecoderFactory = std::function<std::unique_ptr<ImageDecoder>()>;

// The rows of a 32-bit picture (QImage::Format_RGB32 or Format_ARGB32) as
// 24-bit DIB rows in `colour` and, when `alpha` is given, its alpha as 8-bit
// rows (alphaRows); both arrays are sized to the rows.
void splitPictureRows(const QImage& image, gdi::RowBytes& colour, gdi::RowBytes* alpha);

// Rows of 24-bit pixels, padded to 4 bytes, for a picture written whole next:
// the pixels are left as the memory holds them, the padding is zeroed.
gdi::RowBytes pictureRows(std::int32_t width, std::int32_t height);
// Rows of one byte a pixel (an alpha), padded to 4 bytes, made as pictureRows.
gdi::RowBytes alphaRows(std::int32_t width, std::int32_t height);

// The decoder built on the format libraries (PictureReaders.h).
std::unique_ptr<ImageDecoder> createImageDecoder();

// A picture's size as its file states it, read without decoding the pixels
// (a top-down BMP's height is its line count); nothing when the decoder would
// refuse the file's header or its byte count, with the reason in `why` (and
// for a picture beyond the size limit its size in `stated`).
std::optional<QSize> measurePicture(const QString& path, PictureRefusal* why = nullptr, QSize* stated = nullptr);

// The same after a whole decode, its pixels let go: nothing for a file whose
// pixels do not come (a broken frame picked while previews are off).
std::optional<QSize> checkPicture(const QString& path, PictureRefusal* why = nullptr, QSize* stated = nullptr);

// The file is read whole into memory through checked reads of this many bytes
// at a time, never mapped; a read that comes short of the size the open found
// refuses the file as cut (Corrupt).
inline constexpr qint64 kPictureReadPiece = qint64(1) << 20;

// For tests: called before each piece of a picture's file is read, with the
// bytes read so far and the file's size; an empty function removes it. The
// TGA imports' reads call it too (pictureReadHook).
void setPictureReadHook(std::function<void(qint64 done, qint64 size)> hook);
void pictureReadHook(qint64 done, qint64 size);

} // namespace imaging

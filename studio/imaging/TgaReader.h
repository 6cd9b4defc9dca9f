#pragma once
// Uncompressed true-colour TGA files: the header and its acceptance rules, the
// row padding of 24-bit DIB rows, and the pixel copies that turn the file's
// pixels into 24-bit colour rows and (for 32-bit files) alpha rows of one byte
// a pixel.
// Pure code over byte buffers: every length is checked before it is trusted.
#include "platform/gdi/LargePages.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace imaging {

// Refusal texts of the TGA reader, as the operator sees them.
namespace tgamsg {
inline const QString NotValid = QStringLiteral("Not a Valid TGA, or Custom TGA File ");
inline const QString NoImageData = QStringLiteral("There is no Image Data to Load");
inline const QString OnlyUnmapped =
    QStringLiteral("Only Unmapped Color Bitmaps Supported, Contact Orvane for an Update");
inline const QString OnlyUnencoded = QStringLiteral("Only Unencoded Bitmaps Supported, Contact Orvane for an Update");
inline const QString OnlyTrueColorBitmaps =
    QStringLiteral("Only 24 and 32 Bit Color Bitmaps Supported, Contact Orvane for an Update");
inline const QString OnlyTrueColorImages =
    QStringLiteral("Only 24 and 32 Bit Color Images Supported, Contact Orvane for an Update");
inline const QString KeyOnly24 =
    QStringLiteral("Only 24 Bit Color Images Supported for Keys, Contact Orvane for an Update");
inline const QString KeyWidth = QStringLiteral("Key file width does not match image file width");
inline const QString KeyHeight = QStringLiteral("Key file height does not match image file height");
inline const QString ReadError = QStringLiteral("Import failed, error reading file");
} // namespace tgamsg

// The error number with which the 32-bit split fails.
inline constexpr int kTgaReadErrorNumber = 1003;

// Bytes of the fixed header; the image ID follows it, then the pixels.
inline constexpr int kTgaHeaderSize = 18;
// Largest side the reader takes: twice the height must fit a signed 16-bit
// value, as the bitmap builders take the row-order adjustment.
inline constexpr int kTgaMaxSide = 16383;
// Largest picture the reader takes, in pixels (8192 x 4096).
inline constexpr std::int64_t kTgaMaxPixels = 8192LL * 4096LL;

struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t descriptor = 0;

    // Descriptor bit 5: the first row in the file is the top row.
    bool topFirst() const { return (descriptor & 0x20) != 0; }
    // Descriptor bit 4: each row in the file runs from right to left.
    bool rightFirst() const { return (descriptor & 0x10) != 0; }
    int bytesPerPixel() const { return depth / 8; }
    // Where the pixels start: after the header and the image ID.
    std::int64_t pixelOffset() const { return kTgaHeaderSize + idLength; }
    std::int64_t pixelDataSize() const { return std::int64_t(width) * height * bytesPerPixel(); }
};

// The header of a file; a file shorter than 18 bytes reads as if padded with zeros.
TgaHeader parseTgaHeader(QByteArrayView file);
// The 18 header bytes of a file, padded with zeros in the same way.
std::vector<std::uint8_t> tgaHeaderBytes(QByteArrayView file);

// Who reads the file, which decides the header rules that apply.
enum class TgaUse {
    Fill,    // a logo fill: rules 1 to 4
    Key,     // a key: rules 1 to 4 and the 24-bit key rule
    Frame,   // an animation frame check: rules 1 to 4, the frame's depth text
    Preview, // a frame preview: the depth rule only, the frame's depth text
};

// The first header rule the file fails, in the order of the header's bytes,
// as its message; empty when the header passes.
QString tgaHeaderRefusal(const TgaHeader& header, TgaUse use);

// Whether a header that passed its rules can be read from a file of that
// length: a size within the reader's range and every pixel inside the file.
bool tgaDataFits(const TgaHeader& header, std::int64_t fileSize);

// Zero bytes that bring a row of 3 x width bytes to a multiple of 4.
std::int32_t tgaRowPadding(std::int32_t width);

// The file's pixel bytes in file order, a piece at a time: the next `bytes`
// of them, valid until the next call, or null when the file does not hold them.
using TgaPixels = std::function<const std::uint8_t*(std::size_t bytes)>;

// The pixels of file (the whole file, read in place), from the header's offset.
TgaPixels tgaPixelsOf(QByteArrayView file, const TgaHeader& header);

// Copies 24-bit pixels in file order into rows of 3 x width bytes followed by
// padding zero bytes. False, with nothing copied, when a pixel does not lie
// wholly inside the file or the size is outside the reader's range. rowDone
// is told each row's index.
bool copyTga24Rows(QByteArrayView file, const TgaHeader& header, std::int32_t padding, gdi::RowBytes& out,
                   const std::function<void(std::int32_t)>& rowDone = {});
// The same from pixels taken a row at a time; false, with nothing kept, when
// a row does not come.
bool copyTga24Rows(const TgaPixels& pixels, const TgaHeader& header, std::int32_t padding, gdi::RowBytes& out,
                   const std::function<void(std::int32_t)>& rowDone = {});

// Reverses the order of the rows of a buffer of rows of stride bytes.
void reverseRows(std::span<std::uint8_t> rows, std::size_t stride, std::size_t count);

// Splits 32-bit TGA pixels into a 24-bit colour buffer, rows in file order,
// each followed by ImagePadding zero bytes, and an alpha buffer of one byte a
// pixel, rows in file order padded with zeros to 4 bytes (an 8-bit DIB's rows).
class cls32BitTGA {
public:
    void setProgress(std::function<void(std::int32_t)> progress) { progress_ = std::move(progress); }
    std::int32_t ImagePadding() const { return padding_; }
    void setImagePadding(std::int32_t value) { padding_ = value; }
    std::int32_t ImageHeight() const { return height_; }
    void setImageHeight(std::int32_t value) { height_ = value; }
    std::int32_t ImageWidth() const { return width_; }
    void setImageWidth(std::int32_t value) { width_ = value; }
    // Offset of the first pixel in the source (after the header and image ID).
    std::int64_t PixelOffset() const { return offset_; }
    void setPixelOffset(std::int64_t value) { offset_ = value; }
    // Rows stored right to left (descriptor bit 4) come out left to right.
    void setRightFirst(bool value) { rightFirst_ = value; }
    // Only the colour buffer is made; the key buffer stays empty.
    void setColourOnly(bool value) { colourOnly_ = value; }

    gdi::RowBytes BMPAlpha() const { return alpha_; }
    gdi::RowBytes BMPRGB() const { return rgb_; }
    // The buffers themselves, handed over.
    gdi::RowBytes takeAlpha() { return std::move(alpha_); }
    gdi::RowBytes takeRGB() { return std::move(rgb_); }

    // Splits the pixels of source (the whole file) straight into the two
    // buffers, reading source in place. False, with both buffers empty, when
    // the source is too short for its pixels.
    bool split(QByteArrayView source);
    // The same from pixels taken a row at a time; false, with both buffers
    // empty, when a row does not come.
    bool split(const TgaPixels& pixels);
    // split, then empties source. A source too short for its pixels raises
    // error 1003, "Import failed, error reading file".
    void SperateKey(std::vector<std::uint8_t>& source);

private:
    gdi::RowBytes rgb_;
    gdi::RowBytes alpha_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t padding_ = 0;
    std::int64_t offset_ = kTgaHeaderSize;
    bool rightFirst_ = false;
    bool colourOnly_ = false;
    std::function<void(std::int32_t)> progress_;
};

// A whole file read in one go, for callers that need no staged work: the
// header rules, the size check, then colour rows (and key rows for 32 bits)
// in file order (the alpha one byte a pixel, as cls32BitTGA makes it).
// refusal holds the message of a file that was not read.
struct TgaPicture {
    QString refusal;
    TgaHeader header;
    std::int32_t padding = 0;
    gdi::RowBytes colour;
    gdi::RowBytes alpha;
};
TgaPicture readTga(QByteArrayView file, TgaUse use);

} // namespace imaging

#pragma once
// The format readers behind the picture decoder: libpng, libjpeg-turbo,
// libtiff and giflib (with an LZW decoder of our own that refuses what the
// library lets pass), and our own BMP and ICO readers. Each reads a whole file
// held in memory into 24-bit DIB rows (blue, green, red, rows padded to 4
// bytes, top row first) and, for a picture with alpha, rows of its alpha of
// one byte a pixel (padded to 4 bytes); colour under alpha stays as the file holds it, never
// premultiplied. A warning of corrupt or missing data refuses the picture, and
// the work a reader does is bounded by the picture's size, not by what its
// file claims or repeats.
#include "studio/imaging/ImageDecoder.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace imaging {

enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Tiff, Gif, Ico };

// The format of a file by its first bytes.
PictureFormat pictureFormatOf(QByteArrayView bytes);

// What a reader made of a file: the picture's size, whether it has alpha, its
// rows, or a refusal with its reason (for the debug log).
struct PictureRead {
    PictureRefusal refusal = PictureRefusal::None;
    QString reason;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool alpha = false;
    gdi::RowBytes colour;
    gdi::RowBytes alphaRows;

    bool refuse(PictureRefusal why, const QString& text)
    {
        refusal = why;
        reason = text;
        colour = {};
        alphaRows = {};
        return false;
    }
    // Sets the size; false (refused) for no pixels or past the size limit.
    bool sized(std::int64_t w, std::int64_t h, bool withAlpha);
    // The same, then makes the rows, unless only the size is wanted.
    bool start(std::int64_t w, std::int64_t h, bool withAlpha, bool measureOnly = false);
    std::size_t stride() const { return (std::size_t(width) * 3 + 3) & ~std::size_t(3); }
    std::size_t alphaStride() const { return (std::size_t(width) + 3) & ~std::size_t(3); }
    std::uint8_t* colourRow(std::int64_t y) { return colour.data() + stride() * std::size_t(y); }
    // One byte a pixel.
    std::uint8_t* alphaRow(std::int64_t y)
    {
        return alpha ? alphaRows.data() + alphaStride() * std::size_t(y) : nullptr;
    }
};

// True when a picture of this size is taken.
bool takenPictureSize(std::int64_t width, std::int64_t height);

// Each reader fills `out` and returns true, or refuses (out.refusal set). With
// `measureOnly` a reader reads no pixels: it sets the size alone.
bool readBmp(QByteArrayView file, PictureRead& out, bool measureOnly);
bool readIco(QByteArrayView file, PictureRead& out, bool measureOnly);
bool readPng(QByteArrayView file, PictureRead& out, bool measureOnly);
bool readJpeg(QByteArrayView file, PictureRead& out, bool measureOnly);
bool readTiff(QByteArrayView file, PictureRead& out, bool measureOnly);
bool readGif(QByteArrayView file, PictureRead& out, bool measureOnly);

// A JPEG, TIFF or GIF read through its reader's module, loaded with the first picture of its
// kind; a module that cannot be loaded refuses each such picture (PictureRefusal::NoReader).
bool readThroughModule(PictureFormat format, QByteArrayView file, PictureRead& out, bool measureOnly);
// Where the module of that format is looked for; empty for a format that has none.
QString pictureModulePath(PictureFormat format);
// The folder the modules are looked for in (the build's library folder), changed before the
// first picture of a kind is read (a test of a missing module).
void setPictureModuleFolder(const QString& place);

// The most scans a progressive or multi-scan JPEG may hold.
inline constexpr int kJpegMaxScans = 100;

// Little- and big-endian fields of a file the caller has checked holds them.
inline std::uint32_t le16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
inline std::uint32_t le32(const std::uint8_t* p)
{
    return le16(p) | le16(p + 2) << 16;
}
inline std::uint32_t be16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 8 | p[1];
}
inline std::uint32_t be32(const std::uint8_t* p)
{
    return be16(p) << 16 | be16(p + 2);
}

// An n-bit value scaled to 0-255, rounded.
inline std::uint8_t scaleTo8(std::uint32_t value, int bits)
{
    if (bits == 8)
        return std::uint8_t(value);
    const std::uint64_t max = (std::uint64_t(1) << bits) - 1;
    return std::uint8_t((std::uint64_t(value) * 255 * 2 + max) / (2 * max));
}

} // namespace imaging

/*
 * Fetches the colour of a picture's top-left pixel, or nothing when it cannot be read. A .tga file
 * is read directly, header and one pixel, without decoding the picture; other names go through the
 * image decoder.
 */
#include "studio/animation/FrameMask.h"

#include "studio/imaging/ImageDecoder.h"
#include "studio/imaging/TgaReader.h"

#include "platform/gdi/LargePages.h"

#include <QFile>

namespace animation {

std::optional<FrameColour> framePixel00(const QString& path)
{
    if (path.endsWith(QLatin1String(".tga"), Qt::CaseInsensitive)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray head = file.read(imaging::kTgaHeaderSize);
        const imaging::TgaHeader h = imaging::parseTgaHeader(head);
        const int bpp = h.bytesPerPixel();
        // Type 2 is uncompressed true colour, the form in which a pixel's place can be computed.
        // Other TGA types give nothing; they are not passed on to the decoder.
        if (h.imageType != 2 || (bpp != 3 && bpp != 4) || h.width <= 0 || h.height <= 0)
            return std::nullopt;
        // The top row is the first in the file or, bottom-up, the last.
        const std::int64_t row = h.topFirst() ? 0 : std::int64_t(h.height - 1);
        // The 64-bit row keeps the product from overflowing. Bottom-up at 1920 x 1080 with 3 bytes
        // per pixel, it skips 1079 * 1920 * 3 = 6215040 bytes.
        if (!file.seek(h.pixelOffset() + row * h.width * bpp))
            return std::nullopt;
        const QByteArray px = file.read(3);
        if (px.size() != 3)
            return std::nullopt;
        // TGA stores blue first, so the bytes are swapped into red, green, blue.
        return FrameColour{std::uint8_t(px[2]), std::uint8_t(px[1]), std::uint8_t(px[0])};
    }
    std::unique_ptr<imaging::ImageDecoder> decoder = imaging::createImageDecoder();
    if (!decoder || decoder->LoadFile(path) != 1 || decoder->Width() <= 0 || decoder->Height() <= 0)
        return std::nullopt;
    const gdi::RowBytes rows = decoder->PixelData();
    if (rows.size() < 3)
        return std::nullopt;
    return FrameColour{rows[2], rows[1], rows[0]};
}

} // namespace animation

// libFuzzer target of the TGA reader: any bytes, read for every use, must give
// either a refusal or rows of exactly the size the header states, without a
// crash, a read past the end or an exception other than the split's own error.
// Rows read a piece at a time (as the imports read a file) are the rows read
// from the whole bytes, and a source that ends early gives none.
#include "studio/imaging/TgaReader.h"

#include "platform/vb/VbError.h"

#include <cstddef>
#include <cstdint>

using namespace imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (TgaUse use : {TgaUse::Fill, TgaUse::Key, TgaUse::Frame, TgaUse::Preview}) {
        const TgaPicture picture = readTga(file, use);
        if (!picture.refusal.isEmpty())
            continue;
        const TgaHeader& h = picture.header;
        if (!tgaDataFits(h, static_cast<std::int64_t>(size)))
            __builtin_trap();
        const std::size_t rows = (std::size_t(h.width) * 3 + std::size_t(picture.padding)) * std::size_t(h.height);
        if (picture.colour.size() != rows)
            __builtin_trap();
        const std::size_t alphaRows = ((std::size_t(h.width) + 3) & ~std::size_t(3)) * std::size_t(h.height);
        if (picture.alpha.size() != (h.depth == 32 ? alphaRows : 0))
            __builtin_trap();

        // The same rows from the bytes served a row at a time, and none from
        // bytes that end a little early (a file cut while read).
        for (const std::size_t cut : {std::size_t(0), std::size_t(1 + size % 7)}) {
            if (cut >= static_cast<std::size_t>(h.pixelDataSize()))
                continue;
            const std::size_t end = static_cast<std::size_t>(h.pixelOffset() + h.pixelDataSize()) - cut;
            std::size_t at = static_cast<std::size_t>(h.pixelOffset());
            const TgaPixels pieces = [&](std::size_t bytes) -> const std::uint8_t* {
                if (end - at < bytes)
                    return nullptr;
                at += bytes;
                return data + at - bytes;
            };
            gdi::RowBytes colour;
            gdi::RowBytes alpha;
            bool read = false;
            if (h.depth == 24) {
                read = copyTga24Rows(pieces, h, picture.padding, colour);
            } else {
                cls32BitTGA split;
                split.setImageWidth(h.width);
                split.setImageHeight(h.height);
                split.setImagePadding(picture.padding);
                split.setRightFirst(h.rightFirst());
                read = split.split(pieces);
                colour = split.takeRGB();
                alpha = split.takeAlpha();
            }
            if (read != (cut == 0) || (read && (colour != picture.colour || alpha != picture.alpha))
                || (!read && (!colour.empty() || !alpha.empty())))
                __builtin_trap();
        }
    }

    // The lower-level steps on the raw bytes, whatever the header says.
    const TgaHeader header = parseTgaHeader(file);
    gdi::RowBytes rows;
    (void)copyTga24Rows(file, header, tgaRowPadding(header.width), rows);
    if (tgaDataFits(header, static_cast<std::int64_t>(size))) {
        cls32BitTGA split;
        split.setImageWidth(header.width);
        split.setImageHeight(header.height);
        split.setImagePadding(tgaRowPadding(header.width));
        split.setPixelOffset(header.pixelOffset());
        std::vector<std::uint8_t> source(data, data + size);
        try {
            split.SperateKey(source);
        } catch (const vb::VbError& e) {
            if (e.number() != kTgaReadErrorNumber)
                __builtin_trap();
        }
        // The colour alone, from the bytes in place, with no key made.
        split.setColourOnly(true);
        split.setRightFirst(header.rightFirst());
        if (split.split(file) && !split.BMPAlpha().empty())
            __builtin_trap();
    }
    return 0;
}

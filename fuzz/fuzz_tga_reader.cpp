// libFuzzer target of the TGA reader: any bytes, read for every use, must give
// either a refusal or rows of exactly the size the header states, without a
// crash, a read past the end or an exception other than the split's own error.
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
        if (picture.alpha.size() != (h.depth == 32 ? rows : 0))
            __builtin_trap();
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

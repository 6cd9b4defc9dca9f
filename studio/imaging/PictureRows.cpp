// What every format reader shares: the size check and the rows a picture is read into. Built
// into the studio and into each picture reader module of its own (PictureModules.cpp).
#include "studio/imaging/PictureReaders.h"

#include "platform/gdi/LargePages.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>

namespace imaging {

namespace {

// Rows of `used` bytes each, padded to 4 bytes; only the padding is written.
gdi::RowBytes paddedRows(std::size_t used, std::int32_t height)
{
    // Rounds up to the next multiple of four: 10 used bytes give 13 with the low two bits cleared,
    // so 12, while 12 gives 15 and stays 12.
    const std::size_t stride = (used + 3) & ~std::size_t(3);
    gdi::RowBytes rows = gdi::unfilledBytes(stride * std::size_t(height));
    if (stride > used)
        for (std::size_t y = 0; y < std::size_t(height); ++y)
            std::memset(rows.data() + stride * y + used, 0, stride - used);
    return rows;
}

} // namespace

// Three bytes a pixel: a width of 5 uses 15 bytes in a stride of 16. Both sides must already be
// positive, as the cast would turn a negative one into a huge size.
gdi::RowBytes pictureRows(std::int32_t width, std::int32_t height)
{
    return paddedRows(std::size_t(width) * 3, height);
}

gdi::RowBytes alphaRows(std::int32_t width, std::int32_t height)
{
    return paddedRows(std::size_t(width), height);
}

bool takenPictureSize(std::int64_t width, std::int64_t height)
{
    // The sides are tested before the product, so only bounded sides are multiplied.
    return width > 0 && height > 0 && width <= kDecoderMaxSide && height <= kDecoderMaxSide
           && width * height <= kDecoderMaxPixels;
}

bool PictureRead::sized(std::int64_t w, std::int64_t h, bool withAlpha)
{
    // The size is stored even when refused. Clamping keeps 3000000000 from wrapping to a negative
    // width; the tests and the message below use the unclamped values.
    width = std::int32_t(std::clamp<std::int64_t>(w, 0, INT32_MAX));
    height = std::int32_t(std::clamp<std::int64_t>(h, 0, INT32_MAX));
    alpha = withAlpha;
    // Comes before the limit test, which fails for these sizes too and would report them as too
    // large.
    if (w <= 0 || h <= 0)
        return refuse(PictureRefusal::Corrupt, QStringLiteral("a picture of no pixels"));
    if (!takenPictureSize(w, h))
        return refuse(PictureRefusal::TooLarge,
                      QStringLiteral("%1 x %2 pixels is beyond the size limit").arg(w).arg(h));
    return true;
}

bool PictureRead::start(std::int64_t w, std::int64_t h, bool withAlpha, bool measureOnly)
{
    if (!sized(w, h, withAlpha))
        return false;
    if (measureOnly)
        return true;
    try {
        colour = pictureRows(width, height);
        // The qualifier is needed because the member of the same name hides the function here.
        if (alpha)
            alphaRows = imaging::alphaRows(width, height);
    } catch (const std::bad_alloc&) {
        return refuse(PictureRefusal::TooLarge, QStringLiteral("no memory for the picture"));
    }
    return true;
}

PictureFormat pictureFormatOf(QByteArrayView bytes)
{
    // The length test comes first, so a short or empty view is never read past its end.
    const auto starts = [&](std::string_view magic, qsizetype n) {
        return bytes.size() >= n && std::memcmp(bytes.data(), magic.data(), std::size_t(n)) == 0;
    };
    using namespace std::string_view_literals;
    if (starts("BM", 2))
        return PictureFormat::Bmp;
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return PictureFormat::Png;
    if (starts("\xFF\xD8\xFF", 3))
        return PictureFormat::Jpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return PictureFormat::Gif;
    // The sv suffix keeps the zero bytes in the view, where a plain literal would end at the
    // first.
    if (starts("II*\0"sv, 4) || starts("MM\0*"sv, 4) || starts("II+\0"sv, 4) || starts("MM\0+"sv, 4))
        return PictureFormat::Tiff;
    // An icon file that states a count of zero pictures stays Unknown.
    if (starts("\0\0\1\0"sv, 4) && bytes.size() >= 6 && (bytes[4] != 0 || bytes[5] != 0))
        return PictureFormat::Ico;
    return PictureFormat::Unknown;
}

} // namespace imaging

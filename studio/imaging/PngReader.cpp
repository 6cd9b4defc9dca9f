// PNG files through libpng: every colour type and depth, palettes and tRNS
// chunks as alpha, 16 bits rounded to 8, interlaced or not. Inflating stops
// once the rows are whole, and image data far beyond what the rows can take
// is refused before any is inflated.
#include "studio/imaging/PictureReaders.h"

#include "studio/model/StudioLogging.h"

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

namespace imaging {

namespace {

// The bytes of all IDAT chunks before IEND (the byte check has found every
// chunk inside the file).
std::uint64_t imageDataBytes(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t data = 0;
    for (std::size_t i = 8; n - i >= 12;) {
        const std::size_t length = be32(p + i);
        if (n - i - 12 < length)
            break;
        if (std::memcmp(p + i + 4, "IDAT", 4) == 0)
            data += length;
        if (std::memcmp(p + i + 4, "IEND", 4) == 0)
            break;
        i += 12 + length;
    }
    return data;
}

// The bytes the filtered rows take, every pass of an interlaced picture.
std::uint64_t filteredBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bitsPerPixel, bool interlaced)
{
    const auto rows = [&](std::uint64_t w, std::uint64_t h) {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
    };
    if (!interlaced)
        return rows(width, height);
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::uint64_t total = 0;
    for (int k = 0; k < 7; ++k)
        total += rows((width + dx[k] - 1 - x0[k]) / dx[k], (height + dy[k] - 1 - y0[k]) / dy[k]);
    return total;
}

// The ancillary chunks libpng knows, all but tRNS (the alpha of a palette or
// of one colour): passed over as unknown chunks are.
const png_byte kPassedOver[] = "bKGD\0cHRM\0cICP\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0"
                               "sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt\0acTL\0fcTL\0fdAT";

struct PngSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep to, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->size - source->at < count)
        png_error(png, "file cut short");
    std::memcpy(to, source->data + source->at, count);
    source->at += count;
}

struct PngState {
    PictureRead* out = nullptr;
    char message[128] = {};
};

[[noreturn]] void pngFailed(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::strncpy(state->message, message, sizeof state->message - 1);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message)
{
    qCDebug(lcStudioImaging) << "PNG decoder warning:" << message;
}

void splitRow(const std::uint8_t* in, std::int32_t width, bool alpha, std::uint8_t* c, std::uint8_t* k)
{
    if (!alpha) {
        std::memcpy(c, in, std::size_t(width) * 3);
        return;
    }
    for (std::int32_t x = 0; x < width; ++x, in += 4, c += 3, ++k) {
        c[0] = in[0];
        c[1] = in[1];
        c[2] = in[2];
        k[0] = in[3];
    }
}

enum class PngResult { Read, Refused, Failed };

// Only plain data lives in this frame: libpng leaves it by longjmp on an
// error. The buffers are the caller's and are sized before the rows come.
PngResult readPngRows(PngSource& source, PngState& state, bool measureOnly, std::vector<std::uint8_t>& buffer)
{
    PictureRead& out = *state.out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngFailed, pngWarning);
    if (!png)
        return PngResult::Failed;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngResult::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::Failed;
    }
    png_set_read_fn(png, &source, readFromMemory);
    // Only the chunks the pixels need are read: text, profiles and every other
    // ancillary chunk are passed over unread (a text chunk is not inflated),
    // and what libpng keeps of any chunk is capped.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kPassedOver, int(sizeof kPassedOver / 5));
    png_set_user_limits(png, png_uint_32(kDecoderMaxSide), png_uint_32(kDecoderMaxSide));
    png_set_chunk_cache_max(png, 128);
    png_set_chunk_malloc_max(png, png_alloc_size_t(1) << 20);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (!out.start(width, height, alpha, true)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::Refused;
    }
    if (measureOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::Read;
    }
    // Image data far beyond what the rows take, stored or coded at nine bits
    // a byte, is no picture's.
    const std::uint64_t rows =
        filteredBytes(width, height, std::uint64_t(png_get_channels(png, info)) * std::uint64_t(depth), interlaced);
    if (imageDataBytes(source.data, source.size) > rows + rows / 4 + 65536) {
        png_destroy_read_struct(&png, &info, nullptr);
        out.refuse(PictureRefusal::Corrupt, QStringLiteral("PNG image data far beyond its rows"));
        return PngResult::Refused;
    }
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != std::size_t(width) * (alpha ? 4 : 3)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::Failed;
    }
    if (!out.start(width, height, alpha)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::Refused;
    }
    if (passes == 1) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, buffer.data(), nullptr);
            splitRow(buffer.data(), out.width, alpha, out.colourRow(y), out.alphaRow(y));
        }
    } else {
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, buffer.data() + rowBytes * y, nullptr);
        for (png_uint_32 y = 0; y < height; ++y)
            splitRow(buffer.data() + rowBytes * y, out.width, alpha, out.colourRow(y), out.alphaRow(y));
    }
    // The rows are whole: what follows them is not inflated.
    png_destroy_read_struct(&png, &info, nullptr);
    return PngResult::Read;
}

} // namespace

bool readPng(QByteArrayView file, PictureRead& out, bool measureOnly)
{
    PngSource source{reinterpret_cast<const std::uint8_t*>(file.data()), std::size_t(file.size()), 0};
    PngState state;
    state.out = &out;
    // The row buffer: one row, or every row of an interlaced picture. Sized
    // from the header here, outside the frame libpng may jump out of.
    std::vector<std::uint8_t> buffer;
    if (!measureOnly && file.size() >= 33) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
        const std::uint64_t width = be32(p + 16), height = be32(p + 20);
        if (takenPictureSize(std::int64_t(width), std::int64_t(height))) {
            try {
                buffer.resize(std::size_t(width) * 4 * (p[28] != 0 ? std::size_t(height) : 1));
            } catch (const std::bad_alloc&) {
                return out.refuse(PictureRefusal::TooLarge, QStringLiteral("no memory for the picture"));
            }
        }
    }
    switch (readPngRows(source, state, measureOnly, buffer)) {
    case PngResult::Read: return true;
    case PngResult::Refused: return false;
    case PngResult::Failed: break;
    }
    return out.refuse(PictureRefusal::Corrupt, QStringLiteral("PNG decoder: %1").arg(QLatin1String(state.message)));
}

} // namespace imaging

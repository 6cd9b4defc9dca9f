// TIFF files through libtiff's strip and tile reads, the samples turned into
// pixels here: 1, 2, 4, 8 and 16 bits a sample, strips or tiles, contiguous
// or planar, grey (either sense), palette, RGB and CMYK, with an extra alpha
// sample kept unassociated (an associated one is divided out). A CMYK picture
// has no alpha of its own. Other photometric kinds without alpha go through
// libtiff's RGBA reader (YCbCr among them); Lab is not taken. Classic TIFF
// and BigTIFF. The first directory is read.
#include "studio/imaging/PictureReaders.h"

#include "studio/model/StudioLogging.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <tiffio.h>

namespace imaging {

namespace {

// Carries the file's bytes and read position to the I/O callbacks, and brings the outcome of
// decoding back from the message handlers. The same object serves as libtiff's client handle and
// as the handlers' user pointer. It does not own data, and failed stays set once set, so the
// readers test it after each libtiff pixel read.
struct TiffSource {
    const std::uint8_t* data = nullptr;
    toff_t size = 0;
    toff_t at = 0;
    bool failed = false;
    QString reason;
};

tmsize_t tiffRead(thandle_t h, void* to, tmsize_t count)
{
    auto* s = static_cast<TiffSource*>(h);
    // A seek may have left the position past the end; without this test the unsigned subtraction
    // below would wrap.
    if (count < 0 || s->at > s->size)
        return 0;
    const toff_t n = std::min<toff_t>(toff_t(count), s->size - s->at);
    std::memcpy(to, s->data + s->at, n);
    s->at += n;
    return tmsize_t(n);
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t tiffSeek(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<TiffSource*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = s->at;
    else if (whence == SEEK_END)
        base = s->size;
    // Refuses an offset whose sum would wrap, leaving the position as it was. A position past the
    // end is accepted; the next tiffRead then returns 0.
    if (offset > ~toff_t(0) - base)
        return toff_t(-1);
    s->at = base + offset;
    return s->at;
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t h)
{
    return static_cast<TiffSource*>(h)->size;
}

int tiffMap(thandle_t h, void** base, toff_t* size)
{
    auto* s = static_cast<TiffSource*>(h);
    *base = const_cast<std::uint8_t*>(s->data);
    *size = s->size;
    return 1;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

QString formatted(const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    return QString::fromLatin1(module ? module : "") + QStringLiteral(": ") + QString::fromLatin1(text);
}

int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* s = static_cast<TiffSource*>(user);
    // Keeps the first message, since later ones are often consequences of it. Returning 1 tells
    // libtiff the message is handled, so its global handler isn't called as well.
    if (!s->failed)
        s->reason = formatted(module, format, args);
    s->failed = true;
    return 1;
}

// A warning of corrupt or missing data (the JPEG codec's among them) refuses
// the file as an error does; others are only logged.
int tiffWarning(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* s = static_cast<TiffSource*>(user);
    const QString text = formatted(module, format, args);
    qCDebug(lcStudioImaging) << "TIFF decoder warning:" << text;
    // The handler receives no warning code, so the words of the text decide. Setting failed makes
    // the caller refuse the picture even where libtiff itself reports a successful read.
    if (text.contains(QLatin1String("Corrupt"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("Premature"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("Not enough data"), Qt::CaseInsensitive)) {
        if (!s->failed)
            s->reason = text;
        s->failed = true;
    }
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

enum class Colour { Grey, GreyInverted, Palette, Rgb, Cmyk };

// What readOpened learned from the directory, and all that the row converters know of the picture.
// Extra samples follow the colour ones, so colourSamples is also the index of the alpha sample.
// bits is 1, 2, 4, 8 or 16 whenever readSamples gets it.
struct Layout {
    std::uint32_t width = 0, height = 0;
    int bits = 1;
    int samples = 1;
    int colourSamples = 1;
    bool planar = false;
    bool alpha = false;
    bool associated = false;
    Colour colour = Colour::Grey;
    // Red, green and blue tables owned by libtiff, usable while the TIFF stays open; set for
    // palette pictures alone.
    const std::uint16_t* map[3] = {};
    bool map8 = false; // a colour map written with 8-bit entries
};

std::uint32_t sampleAt(const std::uint8_t* row, std::size_t index, int bits)
{
    switch (bits) {
    case 8: return row[index];
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * index, 2); // libtiff has put it in native order
        return v;
    }
    default: {
        // Samples of 1, 2 or 4 bits are packed from the high bit down and never straddle a byte.
        // With 2 bits, index 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, masked
        // with 3.
        const std::size_t bit = index * std::size_t(bits);
        return (row[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
    }
    }
}

// One row of pixels from the rows of each plane (one plane when contiguous).
void putRow(const Layout& l, const std::uint8_t* const* planes, std::uint8_t* c, std::uint8_t* k)
{
    for (std::uint32_t x = 0; x < l.width; ++x) {
        std::uint32_t v[5] = {};
        // Takes the colour samples and at most one extra. An RGB pixel of 5 samples uses 4; the
        // fifth is stepped over because the index advances by l.samples.
        const int used = std::min(l.samples, l.colourSamples + 1);
        for (int s = 0; s < used; ++s)
            v[s] = l.planar ? sampleAt(planes[s], x, l.bits)
                            : sampleAt(planes[0], std::size_t(x) * std::size_t(l.samples) + std::size_t(s), l.bits);
        std::uint8_t r = 0, g = 0, b = 0;
        switch (l.colour) {
        case Colour::Grey: r = g = b = scaleTo8(v[0], l.bits); break;
        case Colour::GreyInverted: r = g = b = std::uint8_t(255 - scaleTo8(v[0], l.bits)); break;
        case Colour::Palette: {
            const std::uint32_t i = std::min<std::uint32_t>(v[0], (1u << l.bits) - 1);
            const auto entry = [&](int ch) {
                const std::uint32_t e = l.map[ch][i];
                return std::uint8_t(l.map8 ? e : e >> 8); // a 16-bit entry's high byte, as libtiff's tools take it
            };
            r = entry(0);
            g = entry(1);
            b = entry(2);
            break;
        }
        case Colour::Rgb:
            r = scaleTo8(v[0], l.bits);
            g = scaleTo8(v[1], l.bits);
            b = scaleTo8(v[2], l.bits);
            break;
        case Colour::Cmyk: {
            // Black ink scales down the light left by each other ink; 127 rounds the division. At
            // 8 bits, ink 55 with black 155 gives white 100 and (200 * 100 + 127) / 255 = 78.
            const unsigned white = 255 - scaleTo8(v[3], l.bits);
            const auto ink = [&](std::uint32_t s) {
                return std::uint8_t(((255u - scaleTo8(s, l.bits)) * white + 127) / 255);
            };
            r = ink(v[0]);
            g = ink(v[1]);
            b = ink(v[2]);
            break;
        }
        }
        if (k) {
            const std::uint8_t a = scaleTo8(v[l.colourSamples], l.bits);
            if (l.associated) {
                // Undoes the multiplication by alpha, rounding to nearest: 60 at alpha 120 gives
                // (15300 + 60) / 120 = 128. Alpha 0 gives black, avoiding a division by zero, and
                // a channel larger than its alpha is held at 255.
                const auto apart = [&](std::uint8_t ch) {
                    return a == 0 ? std::uint8_t(0) : std::uint8_t(std::min(255u, (ch * 255u + a / 2) / a));
                };
                r = apart(r);
                g = apart(g);
                b = apart(b);
            }
            k[x] = a;
        }
        c[3 * x] = b;
        c[3 * x + 1] = g;
        c[3 * x + 2] = r;
    }
}

// Rows of the commonest layouts, without a choice per pixel: contiguous 8-bit
// samples of grey, RGB, and RGB with unassociated alpha.
void putGrey8(const Layout& l, const std::uint8_t* const* planes, std::uint8_t* c, std::uint8_t*)
{
    const std::uint8_t* in = planes[0];
    for (std::uint32_t x = 0; x < l.width; ++x, c += 3)
        c[0] = c[1] = c[2] = in[x];
}

void putRgb8(const Layout& l, const std::uint8_t* const* planes, std::uint8_t* c, std::uint8_t*)
{
    const std::uint8_t* in = planes[0];
    for (std::uint32_t x = 0; x < l.width; ++x, in += 3, c += 3) {
        c[0] = in[2];
        c[1] = in[1];
        c[2] = in[0];
    }
}

// Writes alpha without testing k, unlike putRow, so it must be picked only for a layout with
// alpha. It copies colour as it stands, so associated alpha has to go through putRow.
void putRgba8(const Layout& l, const std::uint8_t* const* planes, std::uint8_t* c, std::uint8_t* k)
{
    const std::uint8_t* in = planes[0];
    for (std::uint32_t x = 0; x < l.width; ++x, in += 4, c += 3, ++k) {
        c[0] = in[2];
        c[1] = in[1];
        c[2] = in[0];
        k[0] = in[3];
    }
}

using RowPut = void (*)(const Layout&, const std::uint8_t* const*, std::uint8_t*, std::uint8_t*);

// The row converter of a picture, chosen once.
RowPut rowPutOf(const Layout& l)
{
    if (l.bits != 8 || l.planar)
        return putRow;
    if (l.colour == Colour::Grey && l.samples == 1)
        return putGrey8;
    if (l.colour == Colour::Rgb && l.samples == 3)
        return putRgb8;
    if (l.colour == Colour::Rgb && l.samples == 4 && l.alpha && !l.associated)
        return putRgba8;
    return putRow;
}

// Reads the picture a band of rows at a time: a strip, or a row of tiles.
bool readSamples(TIFF* tif, const Layout& l, TiffSource& source, PictureRead& out)
{
    // Planar files keep each sample in its own strips or tiles, so every plane of a band is
    // gathered before its rows are converted. A contiguous file counts as one plane with all its
    // samples side by side.
    const int planes = l.planar ? l.samples : 1;
    const int perPlane = l.planar ? 1 : l.samples;
    // Rows start on a byte: 10 pixels of one 1-bit sample take (10 + 7) / 8 = 2 bytes.
    const std::size_t rowBytes = (std::size_t(l.width) * std::size_t(perPlane) * std::size_t(l.bits) + 7) / 8;
    const bool tiled = TIFFIsTiled(tif) != 0;
    std::uint32_t tileWidth = 0, band = 0;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
        // Tiles far larger than the picture would be work its size does not bound.
        if (tileWidth == 0 || band == 0
            || std::uint64_t(tileWidth) * band > 4 * std::uint64_t(l.width) * l.height + (1u << 20))
            return out.refuse(PictureRefusal::Corrupt,
                              QStringLiteral("TIFF tiles of %1 x %2").arg(tileWidth).arg(band));
    } else {
        band = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
        // A missing tag defaults to the largest 32-bit value, meaning one strip for the whole
        // picture, so it is brought down to the height. The lower bound of 1 keeps the row loop
        // advancing when a file gives 0.
        band = std::clamp<std::uint32_t>(band, 1, l.height);
    }
    const std::size_t bandRows = std::min<std::uint32_t>(band, l.height);
    std::vector<std::uint8_t> rows(rowBytes * bandRows * std::size_t(planes));
    std::vector<std::uint8_t> tile;
    std::size_t tileRowBytes = 0;
    if (tiled) {
        tileRowBytes = (std::size_t(tileWidth) * std::size_t(perPlane) * std::size_t(l.bits) + 7) / 8;
        tile.resize(std::size_t(TIFFTileSize64(tif)));
        // The copies below step through the tile by tileRowBytes, so libtiff's own size must cover
        // all its rows.
        if (tile.size() < tileRowBytes * band)
            return out.refuse(PictureRefusal::Corrupt, QStringLiteral("TIFF tile size"));
    }
    const RowPut put = rowPutOf(l);
    for (std::uint32_t y0 = 0; y0 < l.height; y0 += band) {
        const std::uint32_t count = std::min(band, l.height - y0);
        for (int p = 0; p < planes; ++p) {
            std::uint8_t* to = rows.data() + rowBytes * bandRows * std::size_t(p);
            if (!tiled) {
                const tmsize_t want = tmsize_t(rowBytes * count);
                const tmsize_t got = TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, std::uint16_t(p)), to, want);
                // A short strip counts as corrupt, and failed is tested too because a warning can
                // condemn data that arrived at full length.
                if (got != want || source.failed)
                    return out.refuse(PictureRefusal::Corrupt,
                                      source.reason.isEmpty() ? QStringLiteral("TIFF strip cut short") : source.reason);
                continue;
            }
            for (std::uint32_t x0 = 0; x0 < l.width; x0 += tileWidth) {
                const tmsize_t got = TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, std::uint16_t(p)),
                                                         tile.data(), tmsize_t(tile.size()));
                if (got != tmsize_t(tile.size()) || source.failed)
                    return out.refuse(PictureRefusal::Corrupt,
                                      source.reason.isEmpty() ? QStringLiteral("TIFF tile cut short") : source.reason);
                const std::size_t bitsAt = std::size_t(x0) * std::size_t(perPlane) * std::size_t(l.bits);
                if (bitsAt % 8 == 0) {
                    const std::size_t at = bitsAt / 8;
                    // The last tile of a row is cut at the picture's edge. For 100 RGB pixels of 8
                    // bits in tiles 64 wide, the second starts at byte 192 and gives min(192, 300
                    // - 192) = 108 bytes.
                    const std::size_t n = std::min(tileRowBytes, rowBytes - at);
                    for (std::uint32_t r = 0; r < count; ++r)
                        std::memcpy(to + rowBytes * r + at, tile.data() + tileRowBytes * r, n);
                    continue;
                }
                // Tiles whose rows end inside a byte: the row's bits are placed one by one.
                const std::size_t rowBits = std::size_t(l.width) * std::size_t(perPlane) * std::size_t(l.bits);
                // For 1-bit pixels in tiles 10 wide, the second tile starts at bit 10, inside byte
                // 1. n again stops at the end of the picture's row, counted in bits.
                const std::size_t n = std::min<std::size_t>(
                    std::size_t(tileWidth) * std::size_t(perPlane) * std::size_t(l.bits), rowBits - bitsAt);
                for (std::uint32_t r = 0; r < count; ++r) {
                    std::uint8_t* row = to + rowBytes * r;
                    const std::uint8_t* from = tile.data() + tileRowBytes * r;
                    for (std::size_t b = 0; b < n; ++b) {
                        const std::size_t d = bitsAt + b;
                        const std::uint8_t bit = std::uint8_t((from[b / 8] >> (7 - b % 8)) & 1);
                        // Clears the one target bit, then sets it, so that bits already placed by
                        // the tile to the left survive in a shared byte.
                        row[d / 8] = std::uint8_t((row[d / 8] & ~(0x80 >> (d % 8))) | (bit << (7 - d % 8)));
                    }
                }
            }
        }
        for (std::uint32_t r = 0; r < count; ++r) {
            const std::uint8_t* planeRows[5] = {};
            for (int p = 0; p < planes && p < 5; ++p)
                planeRows[p] = rows.data() + rowBytes * bandRows * std::size_t(p) + rowBytes * r;
            put(l, planeRows, out.colourRow(y0 + r), out.alphaRow(y0 + r));
        }
    }
    return true;
}

// Kinds the sample reader does not take, without alpha: libtiff's RGBA reader.
bool readThroughRgba(TIFF* tif, const Layout& l, TiffSource& source, PictureRead& out)
{
    std::vector<std::uint32_t> raster(std::size_t(l.width) * l.height);
    // Asks for rows from the top down, where libtiff's plain call would start at the bottom, and
    // for a stop at the first error.
    if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, raster.data(), ORIENTATION_TOPLEFT, 1) || source.failed)
        return out.refuse(PictureRefusal::Corrupt,
                          source.reason.isEmpty() ? QStringLiteral("TIFF RGBA read failed") : source.reason);
    for (std::uint32_t y = 0; y < l.height; ++y) {
        std::uint8_t* c = out.colourRow(y);
        const std::uint32_t* in = raster.data() + std::size_t(y) * l.width;
        for (std::uint32_t x = 0; x < l.width; ++x) {
            c[3 * x] = std::uint8_t(TIFFGetB(in[x]));
            c[3 * x + 1] = std::uint8_t(TIFFGetG(in[x]));
            c[3 * x + 2] = std::uint8_t(TIFFGetR(in[x]));
        }
    }
    return true;
}

// The tiles, all of them together, cover the picture and little more: a row
// of tiles each as large as the picture (an 8192 x 1 picture in 1 x 1,081,344
// tiles) would be work its size does not bound. Strips are read a band of the
// picture's rows at a time and need no such bound.
bool withinPictureWork(TIFF* tif, const Layout& l, PictureRead& out)
{
    if (!TIFFIsTiled(tif))
        return true;
    std::uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    if (tileWidth == 0 || tileLength == 0)
        return out.refuse(PictureRefusal::Corrupt, QStringLiteral("TIFF tiles of no pixels"));
    // Rounded up, as edge tiles are decoded whole: a width of 100 in tiles of 64 counts 2 across.
    const std::uint64_t across = (std::uint64_t(l.width) + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (std::uint64_t(l.height) + tileLength - 1) / tileLength;
    const std::uint64_t tilePixels = std::uint64_t(tileWidth) * tileLength * across * down;
    const std::uint64_t pixels = std::uint64_t(l.width) * l.height;
    // The added 4,194,304 pixels let small pictures use ordinary tiles: a 10 x 10 picture in one
    // 256 x 256 tile counts 65,536 and passes.
    if (tilePixels > 4 * pixels + (std::uint64_t(1) << 22))
        return out.refuse(PictureRefusal::Corrupt,
                          QStringLiteral("TIFF tiles of %1 x %2 cover %3 pixels for a picture of %4")
                              .arg(tileWidth)
                              .arg(tileLength)
                              .arg(tilePixels)
                              .arg(pixels));
    return true;
}

// Reads the tags into a Layout, refuses what neither reader takes, checks size and tile work, then
// hands over to readSamples or readThroughRgba. With measureOnly it stops before any pixel is
// decoded, so damage in the pixel data isn't noticed then.
bool readOpened(TIFF* tif, TiffSource& source, PictureRead& out, bool measureOnly)
{
    Layout l;
    std::uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // libtiff's JPEG codec can convert to RGB while decompressing, so these files take the
    // ordinary sample route. The mode has to be set before any strip or tile is read.
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        photometric = PHOTOMETRIC_RGB;
    }
    l.bits = bits;
    l.samples = samples;
    l.planar = planar == PLANARCONFIG_SEPARATE && samples > 1;
    bool viaRgba = false;
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: l.colour = Colour::Grey; break;
    case PHOTOMETRIC_MINISWHITE: l.colour = Colour::GreyInverted; break;
    case PHOTOMETRIC_PALETTE: l.colour = Colour::Palette; break;
    case PHOTOMETRIC_RGB:
        l.colour = Colour::Rgb;
        l.colourSamples = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        std::uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
        if (inks != INKSET_CMYK)
            return out.refuse(PictureRefusal::Unsupported, QStringLiteral("TIFF ink set %1").arg(inks));
        l.colour = Colour::Cmyk;
        l.colourSamples = 4;
        break;
    }
    case PHOTOMETRIC_YCBCR:
        // Three samples of colour, turned into RGB by libtiff's RGBA reader.
        viaRgba = true;
        // Left at the default of 1, the two chroma samples would pass for extra ones and the
        // picture would be refused as having alpha.
        l.colourSamples = 3;
        break;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        // Writers disagree on the a* and b* samples (signed, or offset by 128
        // under the same tag), and readers with them by tens of levels: not
        // taken, in words that say why.
        return out.refuse(PictureRefusal::ColourSpace,
                          QStringLiteral("TIFF of Lab colour (photometric %1)").arg(photometric));
    // colourSamples stays 1 here, so an unlisted kind with more than one sample is refused below.
    default: viaRgba = true; break;
    }
    if (samples < l.colourSamples || samples > 5)
        return out.refuse(PictureRefusal::Unsupported, QStringLiteral("TIFF of %1 samples a pixel").arg(samples));
    if (samples > l.colourSamples) {
        std::uint16_t count = 0;
        std::uint16_t* kinds = nullptr;
        TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds);
        // The first extra sample alone is looked at. One of unspecified meaning, or with no tag,
        // is kept as unassociated alpha.
        const std::uint16_t first = count > 0 && kinds ? kinds[0] : EXTRASAMPLE_UNSPECIFIED;
        l.alpha = true;
        l.associated = first == EXTRASAMPLE_ASSOCALPHA;
    }
    if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID)
        return out.refuse(PictureRefusal::Unsupported, QStringLiteral("TIFF of sample format %1").arg(format));
    if (viaRgba && l.alpha)
        return out.refuse(PictureRefusal::Unsupported,
                          QStringLiteral("TIFF of photometric %1 with alpha").arg(photometric));
    if (!viaRgba && bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        return out.refuse(PictureRefusal::Unsupported, QStringLiteral("TIFF of %1 bits a sample").arg(bits));
    if (l.colour == Colour::Palette && !viaRgba) {
        if (bits > 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &l.map[0], &l.map[1], &l.map[2]))
            return out.refuse(PictureRefusal::Corrupt, QStringLiteral("TIFF palette missing"));
        // TIFF maps should hold 16-bit values, but some writers store 0 to 255. A single entry of
        // 256 or more settles it as 16-bit; taking the high byte of an 8-bit map would turn 200
        // into 0.
        l.map8 = true;
        for (std::uint32_t i = 0; i < (1u << bits) && l.map8; ++i)
            l.map8 = l.map[0][i] < 256 && l.map[1][i] < 256 && l.map[2][i] < 256;
    }
    // This first call passes true for measureOnly, so the size is judged before withinPictureWork
    // does its arithmetic on it and before the second call, which passes the caller's choice.
    if (!out.start(l.width, l.height, l.alpha, true))
        return false;
    if (!withinPictureWork(tif, l, out))
        return false;
    if (!out.start(l.width, l.height, l.alpha, measureOnly) || measureOnly)
        return out.refusal == PictureRefusal::None;
    // Buffer sizes follow the file's dimensions, so a failed allocation in either reader is turned
    // into a refusal and doesn't leave as an exception.
    try {
        return viaRgba ? readThroughRgba(tif, l, source, out) : readSamples(tif, l, source, out);
    } catch (const std::bad_alloc&) {
        return out.refuse(PictureRefusal::TooLarge, QStringLiteral("no memory for the picture"));
    }
}

} // namespace

bool readTiff(QByteArrayView file, PictureRead& out, bool measureOnly)
{
    // Declared before tif so that it outlives it: TIFFClose still calls back with this pointer.
    TiffSource source;
    source.data = reinterpret_cast<const std::uint8_t*>(file.data());
    source.size = toff_t(file.size());
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options)
        return out.refuse(PictureRefusal::TooLarge, QStringLiteral("no memory for the TIFF reader"));
    // The handlers are bound to this one open, so messages from other TIFFs being read can't land
    // in this source. They are set before opening to catch header errors.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffWarning, &source);
    // No single libtiff allocation may exceed 256 MiB, whatever sizes the tags claim.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(256) << 20);
    // In the mode, r opens for reading and m turns off memory mapping, so the bytes come through
    // tiffRead and tiffSeek.
    const std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("picture", "rm", &source, tiffRead, tiffWrite,
                                                                  tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap,
                                                                  options.get()));
    if (!tif)
        return out.refuse(PictureRefusal::Corrupt,
                          source.reason.isEmpty() ? QStringLiteral("TIFF header") : source.reason);
    if (source.failed)
        return out.refuse(PictureRefusal::Corrupt, source.reason);
    return readOpened(tif.get(), source, out, measureOnly);
}

} // namespace imaging

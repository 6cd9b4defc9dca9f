#include "studio/logofile/SdLogoPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sdpixels {

namespace {

// Each level's share of the conversion, in the doubles the conversion itself
// computes: level / 255, and that times each weight of the luma.
struct LevelShares {
    double unit[256];
    double red[256], green[256], blue[256];
    LevelShares()
    {
        for (int v = 0; v < 256; ++v) {
            unit[v] = double(v) / 255.0;
            red[v] = unit[v] * 0.299;
            green[v] = unit[v] * 0.587;
            blue[v] = unit[v] * 0.114;
        }
    }
};

const LevelShares& shares()
{
    static const LevelShares table;
    return table;
}

// The key field of every 8-bit key level.
struct KeyFields {
    std::uint16_t field[256];
    KeyFields()
    {
        for (int v = 0; v < 256; ++v)
            field[v] = sdKeyField(std::int16_t(v));
    }
};

const KeyFields& keyFields()
{
    static const KeyFields table;
    return table;
}

inline LogoPixelRecord convert(const LevelShares& t, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                               std::int16_t keyLevel)
{
    LogoPixelRecord r;
    r.red = red;
    r.green = green;
    r.blue = blue;
    r.keyLevel = keyLevel;
    // The same operations in the same order as R * 0.299 + G * 0.587 + B * 0.114.
    const double yn = t.red[red] + t.green[green] + t.blue[blue];
    const double cbn = 0.564 * (t.unit[blue] - yn);
    const double crn = 0.713 * (t.unit[red] - yn);
    r.Y = std::int16_t(std::floor(yn * 3504.0 + 256.0 + 0.5));
    r.Cb = std::int16_t(std::floor(cbn * 3584.0 + 2048.0 + 0.5));
    r.Cr = std::int16_t(std::floor(crn * 3584.0 + 2048.0 + 0.5));
    return r;
}

// The pixel at (x, y) as GetPixel reads it, black outside the picture.
inline gdi::ColorRef pixelOrBlack(const gdi::Dib& dib, int x, int y)
{
    return dib.contains(x, y) ? dib.pixel(x, y) : gdi::Black;
}

} // namespace

LogoPixelRecord convertSdPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel)
{
    return convert(shares(), red, green, blue, keyLevel);
}

void readSdRow(const gdi::Dib& fill, const gdi::Dib& key, const LogoPlacementRect& placement, int i,
               LogoPixelRecord* row)
{
    const int pixels = std::max<int>(0, placement.PixelCount);
    const LevelShares& t = shares();
    // The pixels both rows hold are read straight from 24- and 32-bit rows.
    const bool direct = fill.bitCount() >= 24 && key.bitCount() >= 24;
    const std::size_t fillStep = std::size_t(fill.bitCount() / 8), keyStep = std::size_t(key.bitCount() / 8);
    const std::int64_t first = placement.FirstPixel;
    const std::int64_t end = std::min<std::int64_t>(fill.width(), key.width()) - first;
    const int from = int(std::clamp<std::int64_t>(-first, 0, pixels));
    const int to = int(std::clamp<std::int64_t>(end, from, pixels));
    const int y = placement.FirstLine + i;
    const bool rowDirect = direct && fill.contains(0, y) && key.contains(0, y);
    auto general = [&](int j) {
        const int x = placement.FirstPixel + j;
        const gdi::ColorRef k = pixelOrBlack(key, x, y);
        const gdi::ColorRef c = pixelOrBlack(fill, x, y);
        row[std::size_t(j)] = convert(t, std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF),
                                      std::uint8_t((c >> 16) & 0xFF), std::int16_t(k & 0xFF));
    };
    if (!rowDirect) {
        for (int j = 0; j < pixels; ++j)
            general(j);
        return;
    }
    for (int j = 0; j < from; ++j)
        general(j);
    if (from < to) {
        const std::uint8_t* f = fill.row(y) + std::size_t(first + from) * fillStep;
        const std::uint8_t* k = key.row(y) + std::size_t(first + from) * keyStep;
        // Runs of one colour and key (grounds, keyed-out areas) convert once.
        LogoPixelRecord last = convert(t, f[2], f[1], f[0], k[2]);
        for (int j = from; j < to; ++j, f += fillStep, k += keyStep) {
            if (f[2] != last.red || f[1] != last.green || f[0] != last.blue || k[2] != last.keyLevel)
                last = convert(t, f[2], f[1], f[0], k[2]);
            row[std::size_t(j)] = last;
        }
    }
    for (int j = to; j < pixels; ++j)
        general(j);
}

LogoPixelTable readSdPixelTable(const gdi::Dib& fill, const gdi::Dib& key, const LogoPlacementRect& placement)
{
    LogoPixelTable table;
    const int lines = std::max<int>(0, placement.LineCount);
    const int pixels = std::max<int>(0, placement.PixelCount);
    shapeLogoPixelTable(table, std::size_t(lines), std::size_t(pixels));
    for (int i = 0; i < lines; ++i)
        readSdRow(fill, key, placement, i, table[std::size_t(i)].data());
    return table;
}

std::uint16_t field12(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= 4095)
        return 4095;
    return std::uint16_t(std::ceil(value));
}

std::uint16_t sdKeyField(std::int16_t keyLevel)
{
    return field12(std::floor(double(keyLevel) * 2048.0 / 255.0 + 0.5));
}

double sdChroma(const LogoPixelRow& row, std::size_t j)
{
    const std::size_t n = row.size();
    auto cb = [&](std::size_t i) { return double(row[std::min(i, n - 1)].Cb); };
    auto cr = [&](std::size_t i) { return double(row[std::min(i, n - 1)].Cr); };
    if (j == 0)
        return cb(0) / 4 + cb(0) / 2 + cb(1) / 4;
    if (j == 1)
        return cr(0) / 4 + cr(0) / 2 + cr(1) / 4;
    if (j % 2 == 0)
        return cb(j - 1) / 4 + cb(j) / 2 + cb(j + 1) / 4;
    return cr(j - 2) / 4 + cr(j - 1) / 2 + cr(j) / 4;
}

void encodeSdRow(const LogoPixelRecord* r, std::size_t n, std::uint8_t* o)
{
    const KeyFields& keys = keyFields();
    // Whole-number forms of field12 of the luma and of the filtered chroma:
    // the filter's quarters are exact in doubles, so its value is n / 4 with
    // n = left + 2 middle + right, and field12 raises that to a whole number.
    auto lumaField = [](int v) { return std::uint16_t(v <= 0 ? 0 : v >= 4095 ? 4095 : v); };
    auto chromaField = [](int q) { return std::uint16_t(q <= 0 ? 0 : q >= 4095 * 4 ? 4095 : (q + 3) / 4); };
    auto keyOf = [&](std::size_t j) {
        const std::int16_t level = r[j].keyLevel;
        return level >= 0 && level <= 255 ? keys.field[level] : sdKeyField(level);
    };
    // The record of pixel j: pair key, chroma, key and luma, most significant byte first.
    auto put = [&](std::size_t j, std::uint16_t pairKey, std::uint16_t key, int quarters) {
        const std::uint64_t bits = (std::uint64_t(pairKey & 0xFFF) << 36)
                                   | (std::uint64_t(chromaField(quarters) & 0xFFF) << 24)
                                   | (std::uint64_t(key & 0xFFF) << 12) | std::uint64_t(lumaField(r[j].Y) & 0xFFF);
        const std::uint64_t bigEndian = __builtin_bswap64(bits << 16);
        std::memcpy(o + 6 * j, &bigEndian, 6);
    };
    auto cb = [&](std::size_t i) { return int(r[std::min(i, n - 1)].Cb); };
    auto cr = [&](std::size_t i) { return int(r[std::min(i, n - 1)].Cr); };
    // The first pair and an unpaired last pixel meet the row's edges (as sdChroma);
    // every pair between filters around its own pixels.
    std::uint16_t pairKey = 0;
    std::size_t j = 0;
    if (n > 0) {
        pairKey = keyOf(0);
        put(0, pairKey, pairKey, 3 * cb(0) + cb(1));
        j = 1;
    }
    if (n > 1) {
        put(1, pairKey, keyOf(1), 3 * cr(0) + cr(1));
        j = 2;
    }
    for (; j + 1 < n; j += 2) {
        pairKey = keyOf(j);
        put(j, pairKey, pairKey, r[j - 1].Cb + 2 * r[j].Cb + r[j + 1].Cb);
        put(j + 1, pairKey, keyOf(j + 1), r[j - 1].Cr + 2 * r[j].Cr + r[j + 1].Cr);
    }
    if (j < n) {
        pairKey = keyOf(j);
        put(j, pairKey, pairKey, cb(j - 1) + 2 * cb(j) + cb(j + 1));
    }
}

namespace {

qsizetype encodedSize(const LogoPixelTable& rows)
{
    qsizetype total = 0;
    for (const auto& row : rows)
        total += qsizetype(row.size()) * 6;
    return total;
}

void encodeInto(const LogoPixelTable& rows, std::uint8_t* o)
{
    for (const auto& row : rows) {
        encodeSdRow(row.data(), row.size(), o);
        o += 6 * row.size();
    }
}

} // namespace

QByteArray encodeSdPixelRows(const LogoPixelTable& rows)
{
    QByteArray out(encodedSize(rows), Qt::Uninitialized);
    encodeInto(rows, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

void encodeSdPixelRows(const LogoPixelTable& rows, fs::ByteWriter& out)
{
    encodeInto(rows, out.grow(encodedSize(rows)));
}

} // namespace sdpixels

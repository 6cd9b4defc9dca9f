#include "platform/ycbcr/YCbCr.h"

#include "platform/gdi/Dib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace ycbcr {

namespace {

constexpr double kWeightR = 0.2126;
constexpr double kWeightG = 0.7152;
constexpr double kWeightB = 0.0722;

// The 24-bit colour of a pixel, black outside the picture (as GetPixel's
// invalid colour would be read through the masks).
gdi::ColorRef pixelOrBlack(const gdi::Dib& dib, int x, int y)
{
    if (!dib.contains(x, y))
        return gdi::Black;
    return dib.pixel(x, y);
}

bool rowsUsable(std::span<const RowTableEntry> rowTable, std::size_t rows, std::size_t pixels)
{
    if (rowTable.size() < rows)
        return false;
    for (std::size_t i = 0; i < rows; ++i)
        if (!rowTable[i] || rowTable[i]->Pixels.size() < pixels)
            return false;
    return true;
}

} // namespace

std::int32_t initTable(RowTableEntry& entry, PixelRow& row)
{
    entry = &row;
    return ResultOk;
}

namespace {

// The 8-bit levels as fractions of full scale.
struct UnitLevels {
    double v[256];
    constexpr UnitLevels() : v()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = i / 255.0;
    }
};
constexpr UnitLevels kUnit;

// Floor of the level sums below (never below -1 in practice): the cast
// truncates, which is the floor for the non-negative values.
std::int16_t wholeFloor(double value)
{
    return std::int16_t(value >= 0 ? double(std::int64_t(value)) : std::floor(value));
}

// The luma of the weights in doubles, as the levels are defined.
[[gnu::always_inline]] inline std::int16_t lumaInDoubles(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const double y = kUnit.v[red] * kWeightR + kUnit.v[green] * kWeightG + kUnit.v[blue] * kWeightB;
    return wholeFloor(876 * y + 64 + 0.5);
}

// The levels in whole numbers. With S = 2126 r + 7152 g + 722 b (the weights
// times 10000) the defining expressions reduce to
//   Y  = floor((73 S + 13706250) / 212500)
//   Cb = floor((448 (10000 b - S) + 1025 * 1182945) / 2365890)
//   Cr = floor((448 (10000 r - S) + 1025 * 1003935) / 2007870)
// (every numerator positive and below 2^32). The doubles give the same whole
// numbers for every colour except where the luma falls on a whole number,
// where they may land just below it: those few colours take the doubles' result.
constexpr std::uint32_t kLumaDivisor = 212500;
constexpr std::uint32_t kLumaOffset = 13706250;
constexpr std::uint32_t kBlueDivisor = 2365890;
constexpr std::uint32_t kBlueOffset = 1025u * 1182945u;
constexpr std::uint32_t kRedDivisor = 2007870;
constexpr std::uint32_t kRedOffset = 1025u * 1003935u;

// Each level's share of the three numerators above, whose sums wrap around
// 2^32 to their values.
struct LevelTerms {
    std::uint32_t y, cb, cr;
};
struct ChannelTerms {
    LevelTerms red[256], green[256], blue[256];
    constexpr ChannelTerms() : red(), green(), blue()
    {
        for (std::uint32_t v = 0; v < 256; ++v) {
            red[v] = {73u * 2126u * v, 0u - 448u * 2126u * v, 448u * 7874u * v};
            green[v] = {73u * 7152u * v, 0u - 448u * 7152u * v, 0u - 448u * 7152u * v};
            blue[v] = {73u * 722u * v, 448u * 9278u * v, 0u - 448u * 722u * v};
        }
    }
};
constexpr ChannelTerms kTerms;

// Fills record p with two stores (its fields lie at fixed places).
inline void convertInto(PixelRecord& p, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel)
{
    static_assert(std::endian::native == std::endian::little);
    static_assert(offsetof(PixelRecord, Y) == 4 && offsetof(PixelRecord, Cb) == 6 && offsetof(PixelRecord, Cr) == 8
                  && offsetof(PixelRecord, keyLevel) == 10 && sizeof(PixelRecord) == 12);
    const LevelTerms& r = kTerms.red[red];
    const LevelTerms& g = kTerms.green[green];
    const LevelTerms& b = kTerms.blue[blue];
    const std::uint32_t luma = r.y + g.y + b.y + kLumaOffset;
    const std::uint32_t y = luma / kLumaDivisor;
    const auto wholeY = y * kLumaDivisor != luma ? std::uint16_t(y) : std::uint16_t(lumaInDoubles(red, green, blue));
    const std::uint32_t cb = (r.cb + g.cb + b.cb + kBlueOffset) / kBlueDivisor;
    const std::uint32_t cr = (r.cr + g.cr + b.cr + kRedOffset) / kRedDivisor;
    const std::uint64_t low = std::uint64_t(red) | (std::uint64_t(green) << 8) | (std::uint64_t(blue) << 16)
                              | (std::uint64_t(wholeY) << 32) | (std::uint64_t(cb) << 48);
    const std::uint32_t high = cr | (std::uint32_t(std::uint16_t(keyLevel)) << 16);
    auto* bytes = reinterpret_cast<unsigned char*>(&p);
    std::memcpy(bytes, &low, sizeof low);
    std::memcpy(bytes + 8, &high, sizeof high);
}

PixelRecord convert(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel)
{
    PixelRecord p;
    convertInto(p, red, green, blue, keyLevel);
    return p;
}

std::uint8_t keyLevelOf(int key)
{
    if (key <= 0)
        return 0;
    const int level = (key + 16) / 32;
    return std::uint8_t(level > 8 ? 8 : level);
}

// Cb or Cr filtered 1/4, 1/2, 1/4 and raised to the next whole number, within 0..1023.
std::uint16_t filtered(int left, int middle, int right)
{
    const int up = (left + 2 * middle + right + 3) >> 2;
    return std::uint16_t(up <= 0 ? 0 : up >= 1023 ? 1023 : up);
}

std::uint16_t chromaAt(const PixelRecord* line, std::size_t count, std::size_t x)
{
    if (x % 2 == 0) {
        // Cb(x - 1) is Cb(x) at the line's start; Cb(x + 1) is Cb(x) past its end.
        const int middle = line[x].Cb;
        return filtered(x == 0 ? middle : line[x - 1].Cb, middle, x + 1 < count ? line[x + 1].Cb : middle);
    }
    return filtered(x == 1 ? line[0].Cr : line[x - 2].Cr, line[x - 1].Cr, line[x].Cr);
}

// The pixels of one line of a bitmap, read straight from the row when it is 24- or 32-bit.
class RowReader {
public:
    RowReader(const gdi::Dib& dib, int y) : dib_(dib), y_(y)
    {
        if (dib.bitCount() >= 24 && dib.contains(0, y))
            row_ = dib.row(y), step_ = std::size_t(dib.bitCount() / 8);
    }
    // Colour of pixel x, black outside the picture.
    gdi::ColorRef at(int x) const
    {
        if (row_ && x >= 0 && x < dib_.width()) {
            const std::uint8_t* p = bytes(x);
            return gdi::ColorRef(p[2]) | (gdi::ColorRef(p[1]) << 8) | (gdi::ColorRef(p[0]) << 16);
        }
        return pixelOrBlack(dib_, x, y_);
    }
    // The bytes of pixel x (blue, green, red) of a row read straight.
    const std::uint8_t* bytes(int x) const { return row_ + std::size_t(x) * step_; }
    bool direct() const { return row_ != nullptr; }
    std::size_t step() const { return step_; }

private:
    const gdi::Dib& dib_;
    int y_;
    const std::uint8_t* row_ = nullptr;
    std::size_t step_ = 0;
};

// Converts n pixels read straight from rows of FillStep and KeyStep bytes a
// pixel; returns how many have a key level above 0.
template <std::size_t FillStep, std::size_t KeyStep>
std::int32_t convertDirect(const std::uint8_t* fill, const std::uint8_t* key, std::size_t n, PixelRecord* out)
{
    std::int32_t keyed = 0;
    for (std::size_t j = 0; j < n; ++j, fill += FillStep, key += KeyStep) {
        const std::uint8_t level = key[2];
        convertInto(out[j], fill[2], fill[1], fill[0], level);
        keyed += level >= 16 ? 1 : 0;
    }
    return keyed;
}

} // namespace

PixelRecord convertHdPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel)
{
    return convert(red, green, blue, keyLevel);
}

std::uint16_t hdChroma(const PixelRecord* line, std::size_t count, std::size_t x)
{
    if (count == 0 || x >= count)
        return 512;
    return chromaAt(line, count, x);
}

std::uint8_t hdKeyLevel(int key)
{
    return keyLevelOf(key);
}

std::array<std::uint8_t, 3> packHdSample(std::uint8_t keyLevel, std::uint16_t luma, std::uint16_t chroma)
{
    const std::uint32_t w =
        (std::uint32_t(keyLevel & 0xF) << 20) | (std::uint32_t(luma & 0x3FF) << 10) | std::uint32_t(chroma & 0x3FF);
    return {std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
}

std::int32_t convertHdRow(const gdi::Dib& fill, const gdi::Dib& key, int y, int firstPixel, std::size_t count,
                          PixelRecord* out)
{
    const RowReader f(fill, y), k(key, y);
    std::int32_t keyed = 0;
    auto general = [&](std::size_t j) {
        const int x = firstPixel + int(j);
        const gdi::ColorRef c = f.at(x);
        const auto level = std::int16_t(k.at(x) & 0xFF);
        convertInto(out[j], std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF),
                    level);
        if (level >= 16)
            ++keyed;
    };
    // The pixels both rows hold are read straight from them; the rest one by one.
    std::size_t from = 0, to = 0;
    if (f.direct() && k.direct()) {
        const std::int64_t first = firstPixel;
        const std::int64_t end = std::min<std::int64_t>(fill.width(), key.width()) - first;
        from = std::size_t(std::clamp<std::int64_t>(-first, 0, std::int64_t(count)));
        to = std::size_t(std::clamp<std::int64_t>(end, std::int64_t(from), std::int64_t(count)));
    }
    for (std::size_t j = 0; j < from; ++j)
        general(j);
    if (from < to) {
        const std::uint8_t* c = f.bytes(firstPixel + int(from));
        const std::uint8_t* l = k.bytes(firstPixel + int(from));
        const std::size_t n = to - from;
        const bool fill3 = f.step() == 3, key3 = k.step() == 3;
        keyed += fill3 ? (key3 ? convertDirect<3, 3>(c, l, n, out + from) : convertDirect<3, 4>(c, l, n, out + from))
                       : (key3 ? convertDirect<4, 3>(c, l, n, out + from) : convertDirect<4, 4>(c, l, n, out + from));
    }
    for (std::size_t j = std::max(from, to); j < count; ++j)
        general(j);
    return keyed;
}

void encodeHdLine(const PixelRecord* line, std::size_t count, std::uint8_t* out)
{
    auto put = [&](std::size_t x, std::uint32_t chroma) {
        const PixelRecord& p = line[x];
        const std::uint32_t luma = p.Y < 0 ? 0 : p.Y > 1023 ? 1023 : std::uint32_t(p.Y);
        const std::uint32_t w = (std::uint32_t(keyLevelOf(p.keyLevel)) << 20) | (luma << 10) | chroma;
        std::uint8_t* o = out + 3 * x;
        o[0] = std::uint8_t(w >> 16);
        o[1] = std::uint8_t(w >> 8);
        o[2] = std::uint8_t(w);
    };
    // The first pair and an unpaired last pixel meet the line's edges; every
    // pair between filters Cb around its even pixel and Cr around the same one.
    std::size_t x = 0;
    for (; x < count && x < 2; ++x)
        put(x, chromaAt(line, count, x));
    for (; x + 1 < count; x += 2) {
        put(x, filtered(line[x - 1].Cb, line[x].Cb, line[x + 1].Cb));
        put(x + 1, filtered(line[x - 1].Cr, line[x].Cr, line[x + 1].Cr));
    }
    if (x < count)
        put(x, chromaAt(line, count, x));
}

void appendHdLine(fs::ByteWriter& out, const PixelRecord* line, std::size_t count)
{
    encodeHdLine(line, count, out.grow(qsizetype(count) * 3));
}

std::int32_t calcHD_YCbCr(const gdi::DeviceContext* fillDC, const gdi::DeviceContext* keyDC, std::int16_t firstLine,
                          std::int16_t lastLine, std::int16_t firstPixel, std::int16_t lastPixel,
                          std::int32_t& linesDone, std::int32_t& pixelsPerLine, std::int32_t& keyedPixels,
                          std::span<const RowTableEntry> rowTable)
{
    if (!fillDC || !keyDC || !fillDC->bitmap() || !keyDC->bitmap())
        return ResultBadArgument;
    if (firstLine < 0 || firstPixel < 0 || lastLine < firstLine || lastPixel < firstPixel)
        return ResultBadArgument;
    const auto lines = std::size_t(lastLine - firstLine + 1);
    const auto pixels = std::size_t(lastPixel - firstPixel + 1);
    if (!rowsUsable(rowTable, lines, pixels))
        return ResultRowOutOfRange;

    const gdi::Dib& fill = *fillDC->bitmap();
    const gdi::Dib& key = *keyDC->bitmap();
    std::int32_t keyed = 0;
    for (std::size_t i = 0; i < lines; ++i)
        keyed += convertHdRow(fill, key, firstLine + int(i), firstPixel, pixels, rowTable[i]->Pixels.data());
    linesDone = std::int32_t(lines);
    pixelsPerLine = std::int32_t(pixels);
    keyedPixels = keyed;
    return ResultOk;
}

std::int32_t writeHD_YCbCrData(std::int16_t lastRow, std::int16_t lastPixel, fs::ByteWriter& handle,
                               std::span<const RowTableEntry> rowTable)
{
    if (lastRow < 0 || lastPixel < 0)
        return ResultBadArgument;
    const auto rows = std::size_t(lastRow) + 1;
    const auto pixels = std::size_t(lastPixel) + 1;
    if (!rowsUsable(rowTable, rows, pixels))
        return ResultRowOutOfRange;
    handle.reserve(qsizetype(rows * pixels * 3));
    for (std::size_t i = 0; i < rows; ++i)
        appendHdLine(handle, rowTable[i]->Pixels.data(), pixels);
    return ResultOk;
}

std::vector<HdSample> decodeHdSamples(QByteArrayView data, int lines, int pixels)
{
    if (lines <= 0 || pixels <= 0)
        return {};
    const qsizetype count = qsizetype(lines) * pixels;
    if (data.size() / 3 < count)
        return {};
    std::vector<HdSample> samples(static_cast<std::size_t>(count));
    const auto* b = reinterpret_cast<const std::uint8_t*>(data.data());
    for (qsizetype i = 0; i < count; ++i, b += 3) {
        const std::uint32_t w = (std::uint32_t(b[0]) << 16) | (std::uint32_t(b[1]) << 8) | b[2];
        samples[std::size_t(i)] = {std::uint8_t(w >> 20), std::uint16_t((w >> 10) & 0x3FF), std::uint16_t(w & 0x3FF)};
    }
    return samples;
}

} // namespace ycbcr

#include "platform/ycbcr/YCbCr.h"

#include "platform/gdi/Dib.h"

#include <algorithm>
#include <cmath>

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
std::int16_t lumaInDoubles(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const double y = kUnit.v[red] * kWeightR + kUnit.v[green] * kWeightG + kUnit.v[blue] * kWeightB;
    return wholeFloor(876 * y + 64 + 0.5);
}

// The levels in whole numbers. With S = 2126 r + 7152 g + 722 b (the weights
// times 10000):
//   Y  = floor((876 S + 64.5 * 2550000) / 2550000)
//   Cb = floor((8960000 (10000 b - S) + 1025 * 2550000 * 9278) / (2 * 2550000 * 9278))
//   Cr = the same with r and 7874 (10000 (1 - the red weight)).
// These are the exact values of the defining expressions, and the doubles give
// the same whole numbers for every colour except where the luma sum falls on a
// whole number, where the doubles may land just below it: those few colours
// take the doubles' result.
constexpr std::uint32_t kLumaDivisor = 2550000;
constexpr std::uint32_t kLumaOffset = 164475000;
constexpr std::int64_t kBlueDivisor = 2LL * 2550000 * 9278;
constexpr std::int64_t kRedDivisor = 2LL * 2550000 * 7874;
constexpr std::int64_t kChromaScale = 2LL * 4480000;

// Fills record p field by field (so that it is not built elsewhere and copied).
inline void convertInto(PixelRecord& p, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                        std::int16_t keyLevel)
{
    p.red = red;
    p.green = green;
    p.blue = blue;
    p.keyLevel = keyLevel;
    const std::int32_t sum = 2126 * std::int32_t(red) + 7152 * std::int32_t(green) + 722 * std::int32_t(blue);
    const std::uint32_t luma = 876u * std::uint32_t(sum) + kLumaOffset;
    p.Y = luma % kLumaDivisor != 0 ? std::int16_t(luma / kLumaDivisor) : lumaInDoubles(red, green, blue);
    p.Cb = std::int16_t((kChromaScale * (10000 * std::int64_t(blue) - sum) + 1025 * kBlueDivisor / 2) / kBlueDivisor);
    p.Cr = std::int16_t((kChromaScale * (10000 * std::int64_t(red) - sum) + 1025 * kRedDivisor / 2) / kRedDivisor);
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
    const std::uint32_t w = (std::uint32_t(keyLevel & 0xF) << 20) | (std::uint32_t(luma & 0x3FF) << 10)
                            | std::uint32_t(chroma & 0x3FF);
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
        const std::size_t cs = f.step(), ls = k.step();
        for (std::size_t j = from; j < to; ++j, c += cs, l += ls) {
            const std::uint8_t level = l[2];
            convertInto(out[j], c[2], c[1], c[0], level);
            keyed += level >= 16 ? 1 : 0;
        }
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

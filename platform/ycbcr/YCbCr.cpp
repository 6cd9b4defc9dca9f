#include "platform/ycbcr/YCbCr.h"

#include "platform/gdi/Dib.h"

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

PixelRecord convert(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel)
{
    PixelRecord p;
    p.red = red;
    p.green = green;
    p.blue = blue;
    p.keyLevel = keyLevel;
    const double r = kUnit.v[red];
    const double g = kUnit.v[green];
    const double b = kUnit.v[blue];
    const double y = r * kWeightR + g * kWeightG + b * kWeightB;
    const double cb = (b - y) * (0.5 / (1 - kWeightB));
    const double cr = (r - y) * (0.5 / (1 - kWeightR));
    p.Y = wholeFloor(876 * y + 64 + 0.5);
    p.Cb = wholeFloor(896 * cb + 512 + 0.5);
    p.Cr = wholeFloor(896 * cr + 512 + 0.5);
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
            const std::uint8_t* p = row_ + std::size_t(x) * step_;
            return gdi::ColorRef(p[2]) | (gdi::ColorRef(p[1]) << 8) | (gdi::ColorRef(p[0]) << 16);
        }
        return pixelOrBlack(dib_, x, y_);
    }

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
    // Neighbours of one colour and key are common in logos: the last record serves again.
    gdi::ColorRef lastColour = gdi::ClrInvalid;
    std::int16_t lastLevel = -1;
    PixelRecord last;
    for (std::size_t j = 0; j < count; ++j) {
        const int x = firstPixel + int(j);
        const gdi::ColorRef c = f.at(x);
        const auto level = std::int16_t(k.at(x) & 0xFF);
        if (c != lastColour || level != lastLevel) {
            last = convert(std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF), level);
            lastColour = c;
            lastLevel = level;
        }
        out[j] = last;
        if (level >= 16)
            ++keyed;
    }
    return keyed;
}

void encodeHdLine(const PixelRecord* line, std::size_t count, std::uint8_t* out)
{
    for (std::size_t x = 0; x < count; ++x, out += 3) {
        const PixelRecord& p = line[x];
        const std::uint32_t luma = p.Y < 0 ? 0 : p.Y > 1023 ? 1023 : std::uint32_t(p.Y);
        const std::uint32_t w = (std::uint32_t(keyLevelOf(p.keyLevel)) << 20) | (luma << 10) | chromaAt(line, count, x);
        out[0] = std::uint8_t(w >> 16);
        out[1] = std::uint8_t(w >> 8);
        out[2] = std::uint8_t(w);
    }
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

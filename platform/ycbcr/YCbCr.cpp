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

PixelRecord convertHdPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel)
{
    PixelRecord p;
    p.red = red;
    p.green = green;
    p.blue = blue;
    p.keyLevel = keyLevel;
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double y = r * kWeightR + g * kWeightG + b * kWeightB;
    const double cb = (b - y) * (0.5 / (1 - kWeightB));
    const double cr = (r - y) * (0.5 / (1 - kWeightR));
    p.Y = std::floor(876 * y + 64 + 0.5);
    p.Cb = std::floor(896 * cb + 512 + 0.5);
    p.Cr = std::floor(896 * cr + 512 + 0.5);
    return p;
}

std::uint16_t hdChroma(const PixelRecord* line, std::size_t count, std::size_t x)
{
    if (count == 0 || x >= count)
        return 512;
    auto at = [&](std::ptrdiff_t i) -> const PixelRecord& {
        if (i < 0)
            i = 0;
        if (std::size_t(i) >= count)
            i = std::ptrdiff_t(count - 1);
        return line[i];
    };
    const auto i = std::ptrdiff_t(x);
    double c = 0;
    if (x % 2 == 0) {
        // Cb(x - 1) is Cb(x) at the line's start; Cb(x + 1) is Cb(x) past its end.
        const double left = x == 0 ? at(i).Cb : at(i - 1).Cb;
        const double right = x + 1 < count ? at(i + 1).Cb : at(i).Cb;
        c = left / 4 + at(i).Cb / 2 + right / 4;
    } else {
        const double left = x == 1 ? at(i - 1).Cr : at(i - 2).Cr;
        c = left / 4 + at(i - 1).Cr / 2 + at(i).Cr / 4;
    }
    const double up = std::ceil(c);
    if (up <= 0)
        return 0;
    if (up >= 1023)
        return 1023;
    return std::uint16_t(up);
}

std::uint8_t hdKeyLevel(int key)
{
    if (key <= 0)
        return 0;
    const int level = (key + 16) / 32;
    return std::uint8_t(level > 8 ? 8 : level);
}

std::array<std::uint8_t, 3> packHdSample(std::uint8_t keyLevel, std::uint16_t luma, std::uint16_t chroma)
{
    const std::uint32_t w = (std::uint32_t(keyLevel & 0xF) << 20) | (std::uint32_t(luma & 0x3FF) << 10)
                            | std::uint32_t(chroma & 0x3FF);
    return {std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
}

void appendHdLine(fs::ByteWriter& out, const PixelRecord* line, std::size_t count)
{
    for (std::size_t x = 0; x < count; ++x) {
        const PixelRecord& p = line[x];
        const auto luma = std::uint16_t(p.Y < 0 ? 0 : p.Y > 1023 ? 1023 : p.Y);
        const auto s = packHdSample(hdKeyLevel(p.keyLevel), luma, hdChroma(line, count, x));
        out.u8(s[0]).u8(s[1]).u8(s[2]);
    }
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
    for (std::size_t i = 0; i < lines; ++i) {
        const int y = firstLine + int(i);
        PixelRecord* row = rowTable[i]->Pixels.data();
        for (std::size_t j = 0; j < pixels; ++j) {
            const int x = firstPixel + int(j);
            const gdi::ColorRef c = pixelOrBlack(fill, x, y);
            const auto k = std::int16_t(pixelOrBlack(key, x, y) & 0xFF);
            row[j] = convertHdPixel(std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF),
                                    std::uint8_t((c >> 16) & 0xFF), k);
            if (hdKeyLevel(k) > 0)
                ++keyed;
        }
    }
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
    fs::ByteWriter data;
    for (std::size_t i = 0; i < rows; ++i)
        appendHdLine(data, rowTable[i]->Pixels.data(), pixels);
    handle.bytes(data.data());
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

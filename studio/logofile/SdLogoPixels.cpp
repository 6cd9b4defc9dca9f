#include "studio/logofile/SdLogoPixels.h"

#include "common/logofile/LogoEncoding.h"

#include <cmath>

namespace sdpixels {

LogoPixelRecord convertSdPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel)
{
    LogoPixelRecord r;
    r.red = red;
    r.green = green;
    r.blue = blue;
    r.keyLevel = keyLevel;
    const double R = double(red) / 255.0;
    const double G = double(green) / 255.0;
    const double B = double(blue) / 255.0;
    const double yn = R * 0.299 + G * 0.587 + B * 0.114;
    const double cbn = 0.564 * (B - yn);
    const double crn = 0.713 * (R - yn);
    r.Y = std::int16_t(std::floor(yn * 3504.0 + 256.0 + 0.5));
    r.Cb = std::int16_t(std::floor(cbn * 3584.0 + 2048.0 + 0.5));
    r.Cr = std::int16_t(std::floor(crn * 3584.0 + 2048.0 + 0.5));
    return r;
}

LogoPixelTable readSdPixelTable(const gdi::Dib& fill, const gdi::Dib& key, const LogoPlacementRect& placement)
{
    const int lines = std::max<int>(0, placement.LineCount);
    const int pixels = std::max<int>(0, placement.PixelCount);
    LogoPixelTable table(std::size_t(lines), std::vector<LogoPixelRecord>(static_cast<std::size_t>(pixels)));
    for (int i = 0; i < lines; ++i) {
        const int y = placement.FirstLine + i;
        for (int j = 0; j < pixels; ++j) {
            const int x = placement.FirstPixel + j;
            gdi::ColorRef k = key.contains(x, y) ? key.pixel(x, y) : gdi::Black;
            gdi::ColorRef c = fill.contains(x, y) ? fill.pixel(x, y) : gdi::Black;
            table[std::size_t(i)][std::size_t(j)] =
                convertSdPixel(std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF),
                               std::int16_t(k & 0xFF));
        }
    }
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

double sdChroma(const std::vector<LogoPixelRecord>& row, std::size_t j)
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

QByteArray encodeSdPixelRows(const LogoPixelTable& rows)
{
    qsizetype total = 0;
    for (const auto& row : rows)
        total += qsizetype(row.size()) * 6;
    QByteArray out;
    out.reserve(total);
    for (const auto& row : rows) {
        std::uint16_t pairKey = 0;
        for (std::size_t j = 0; j < row.size(); ++j) {
            const LogoPixelRecord& r = row[j];
            const std::uint16_t key = sdKeyField(r.keyLevel);
            if (j % 2 == 0)
                pairKey = key;
            const auto bytes = logofile::packPixel12(pairKey, field12(sdChroma(row, j)), key, field12(r.Y));
            out.append(reinterpret_cast<const char*>(bytes.data()), 6);
        }
    }
    return out;
}

} // namespace sdpixels

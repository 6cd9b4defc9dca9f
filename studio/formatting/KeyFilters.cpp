#include "studio/formatting/KeyFilters.h"

#include "platform/vb/Vb.h"

#include <algorithm>
#include <cmath>

namespace formatting {

gdi::RowBytes selfKeyCombine(std::span<const std::uint8_t> fill, std::span<const std::uint8_t> key)
{
    const std::size_t n = std::min(fill.size(), key.size());
    gdi::RowBytes out = gdi::unfilledBytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double k = double(key[i]) / 255.0;
        out[i] = std::uint8_t(std::floor(k * double(fill[i])));
    }
    return out;
}

void invertKey(gdi::Dib& key, std::int32_t width, std::int32_t height)
{
    if (key.bitCount() != 24)
        return;
    const std::int32_t w = std::clamp(width, 0, key.width());
    const std::int32_t h = std::clamp(height, 0, key.absHeight());
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* row = key.row(y);
        for (std::int32_t i = 0; i < 3 * w; ++i)
            row[i] = std::uint8_t(~row[i]);
    }
}

std::int32_t lowPassStepLine(std::int64_t step, std::int32_t width, std::int32_t height)
{
    const std::int64_t perLine = 3 * std::int64_t(width - 1);
    if (perLine <= 0 || step <= 0)
        return 1;
    const std::int64_t bytes = step * 3 * std::int64_t(height);
    return std::int32_t((bytes + perLine - 1) / perLine);
}

int maxKeyIntensity(const LogoPixelTable& rows)
{
    double best = 0;
    for (const auto& row : rows)
        for (const LogoPixelRecord& p : row)
            best = std::max(best, double(p.keyLevel) / 255.0 * 100.0);
    return int(std::nearbyint(best));
}

ColourReadout colourReadout(gdi::ColorRef colour)
{
    ColourReadout r;
    const int red = int(gdi::redOf(colour));
    const int green = int(gdi::greenOf(colour));
    const int blue = int(gdi::blueOf(colour));
    r.captions = {QStringLiteral("Red = ") + vb::Str(red), QStringLiteral("Green = ") + vb::Str(green),
                  QStringLiteral("Blue = ") + vb::Str(blue)};
    r.foreColors = {gdi::rgb(red, 0, 0), gdi::rgb(0, green, 0), gdi::rgb(0, 0, blue)};
    r.swatch = gdi::rgb(red, green, blue);
    return r;
}

} // namespace formatting

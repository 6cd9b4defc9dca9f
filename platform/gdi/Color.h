#pragma once
// Colour values as the drawing calls take and return them: red in the low
// byte, green in the second, blue in the third.
#include <cstdint>

namespace gdi {

using ColorRef = std::uint32_t;

// What a pixel read outside its bitmap returns.
inline constexpr ColorRef ClrInvalid = 0xFFFFFFFFu;

constexpr ColorRef rgb(int red, int green, int blue)
{
    return ColorRef(red & 0xFF) | (ColorRef(green & 0xFF) << 8) | (ColorRef(blue & 0xFF) << 16);
}

constexpr int redOf(ColorRef c)
{
    return int(c & 0xFF);
}
constexpr int greenOf(ColorRef c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blueOf(ColorRef c)
{
    return int((c >> 16) & 0xFF);
}

inline constexpr ColorRef Black = rgb(0, 0, 0);
inline constexpr ColorRef White = rgb(255, 255, 255);

} // namespace gdi

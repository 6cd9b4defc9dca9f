#pragma once
// The soft border of a full key: grey lines drawn with one-pixel pens round
// the edge of a white key, so that the logo fades in over two pixels.
#include "platform/gdi/DeviceContext.h"

#include <cstdint>

namespace imaging {

// Draws into a key of width x height: grey 127 along the top and bottom rows
// (x 1 to width - 2), grey 85 down the first and last columns, grey 170 down
// the second and next-to-last columns (rows 1 to height - 2). A line covers
// its start point but not its end point.
void drawSoftKeyBorder(gdi::DeviceContext* key, std::int32_t width, std::int32_t height);

} // namespace imaging

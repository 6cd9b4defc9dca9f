#pragma once
// One pixel of the YCbCr logo writers' pixel table: the fill's colour bytes,
// its luma and colour differences in the units of the logo file, and the key
// level. The one record of every writer and of the HD YCbCr library, whose
// rows the library writer keeps as this table.
#include "platform/ycbcr/YCbCr.h"

#include <cstdint>
#include <vector>

using LogoPixelRecord = ycbcr::PixelRecord;

// Rows of the used area, line order; each row the used pixels left to right.
using LogoPixelTable = std::vector<std::vector<LogoPixelRecord>>;

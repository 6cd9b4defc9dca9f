#pragma once
// One pixel of the YCbCr logo writers' pixel table: the fill's colour bytes,
// its luma and colour differences in the units of the logo file, and the key
// level. The one record of every writer and of the HD YCbCr library, whose
// rows the library writer keeps as this table.
#include "platform/gdi/LargePages.h"
#include "platform/ycbcr/YCbCr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using LogoPixelRecord = ycbcr::PixelRecord;
using LogoPixelRow = ycbcr::PixelLine;

// Rows of the used area, line order; each row the used pixels left to right.
using LogoPixelTable = std::vector<LogoPixelRow>;

// A table of `lines` rows of `pixels` records, whose records are left as the
// memory holds them (each writer writes every record before it is read). A
// large one lies in one block of large pages.
inline LogoPixelTable newLogoPixelTable(std::size_t lines, std::size_t pixels)
{
    const gdi::RowAllocator<LogoPixelRecord> rows(gdi::RowArena::make(lines, pixels * sizeof(LogoPixelRecord)),
                                                  gdi::RowAllocator<LogoPixelRecord>::unfilled);
    LogoPixelTable table;
    table.reserve(lines);
    for (std::size_t i = 0; i < lines; ++i)
        table.push_back(gdi::unfilledRow(pixels, rows));
    return table;
}

// Gives `table` that shape: a table of it already keeps its storage.
inline void shapeLogoPixelTable(LogoPixelTable& table, std::size_t lines, std::size_t pixels)
{
    bool shaped = table.size() == lines;
    for (std::size_t i = 0; shaped && i < lines; ++i)
        shaped = table[i].size() == pixels;
    if (!shaped)
        table = newLogoPixelTable(lines, pixels);
}

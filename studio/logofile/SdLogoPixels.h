#pragma once
// The SD logo files' pixel records: BT.601 conversion to studio levels in
// sixteenths of an 8-bit step, the chroma filter along the line with 4:2:2
// subsampling (Cb on even pixels, Cr on odd), and the 6-byte record of four
// 12-bit fields (pair key, chroma, key, luma). The one encoder of every SD
// still and slate logo.
#include "studio/model/LogoPixelRecord.h"
#include "studio/model/LogoPlacement.h"

#include "platform/fs/ByteWriter.h"
#include "platform/gdi/Dib.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace sdpixels {

// The record of one fill colour and key level (red byte of the key pixel).
LogoPixelRecord convertSdPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel);

// Rows placement.LineCount of placement.PixelCount records from the formatted
// fill and key at (FirstPixel, FirstLine); pixels outside a picture read as
// black. Both pictures are 24-bit, x from the left and y from the top line.
LogoPixelTable readSdPixelTable(const gdi::Dib& fill, const gdi::Dib& key, const LogoPlacementRect& placement);

// A value as a 12-bit field: the smallest whole number not below it, limited to 0..4095.
std::uint16_t field12(double value);

// The key field of a key level: Int(level * 2048 / 255 + 0.5).
std::uint16_t sdKeyField(std::int16_t keyLevel);

// The filtered chroma of record j of a row (Cb for even j, Cr for odd j).
double sdChroma(const LogoPixelRow& row, std::size_t j);

// The pixel data of the table: rows in order, 6 bytes per record, nothing
// between rows. Rows of one record take that record as its own neighbour.
QByteArray encodeSdPixelRows(const LogoPixelTable& rows);
// The same bytes appended to `out`, written in place.
void encodeSdPixelRows(const LogoPixelTable& rows, fs::ByteWriter& out);

// The tables' rows one at a time, for a writer that keeps no table: row i of
// the rectangle into `row` (placement.PixelCount records), as readSdPixelTable
// reads it, and one row of `count` records as its 6 * count bytes at `out`, as
// encodeSdPixelRows writes it.
void readSdRow(const gdi::Dib& fill, const gdi::Dib& key, const LogoPlacementRect& placement, int i,
               LogoPixelRecord* row);
void encodeSdRow(const LogoPixelRecord* row, std::size_t count, std::uint8_t* out);

} // namespace sdpixels

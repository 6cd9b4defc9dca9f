#pragma once
// The HD YCbCr conversion library: three calls that convert the formatted fill
// and key of an HD logo and append its pixel data to the open logo file.
//
// The pixel data is one 3-byte sample per pixel, lines top-down, samples left
// to right, nothing between lines. Each sample is a 24-bit word, most
// significant byte first: bits 23..20 the key level (0..8), 19..10 the luma,
// 9..0 the chroma (Cb on even positions, Cr on odd ones, filtered 1/4, 1/2,
// 1/4 along the line). The studio's own HD still writer encodes with the same
// functions, so every HD logo file decodes one way (decodeHdSamples).
//
// Conversion: BT.709 weights on 8-bit RGB, 10-bit studio levels
// (Y = Int(876 Y' + 64.5), C = Int(896 C' + 512.5)); key level Int((k + 16) / 32)
// of the key's red byte, at most 8.
//
// Results: 0 on success, else an error number (vb numbers: 5 an argument or
// region that cannot be used, 9 a row table or row shorter than the region).
#include "platform/fs/ByteWriter.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/LargePages.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ycbcr {

// One pixel of a work row: the fill's colour bytes, luma and colour
// differences in the units of the logo file (whole numbers) and the key's
// 8-bit level. The studio's writers share this record (LogoPixelRecord).
struct PixelRecord {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::int16_t Y = 0;
    std::int16_t Cb = 0;
    std::int16_t Cr = 0;
    std::int16_t keyLevel = 0;
    friend bool operator==(const PixelRecord&, const PixelRecord&) = default;
};

// The records of one line; a line of an unfilled table (gdi::RowAllocator)
// leaves new records as the memory holds them, for the conversion writes
// every record of its rectangle.
using PixelLine = std::vector<PixelRecord, gdi::RowAllocator<PixelRecord>>;

// One stored line; the caller sizes Pixels to the line's pixel count.
struct PixelRow {
    PixelLine Pixels;
};

// An entry of the row table: the row initTable bound to it.
using RowTableEntry = PixelRow*;

// Error numbers of the calls.
inline constexpr std::int32_t ResultOk = 0;
inline constexpr std::int32_t ResultBadArgument = 5;
inline constexpr std::int32_t ResultRowOutOfRange = 9;

// Binds row table entry `entry` to `row`.
std::int32_t initTable(RowTableEntry& entry, PixelRow& row);

// Converts the inclusive rectangle firstLine..lastLine x firstPixel..lastPixel
// of the two surfaces into the rows of `rowTable` (row i holds line
// firstLine + i; pixels outside a picture read as black). Sets `linesDone` and
// `pixelsPerLine` to the converted size and `keyedPixels` to the pixels with a
// key level above 0. Nothing is converted when a check fails: no surface or
// bitmap, an empty or negative rectangle, a table or row too short.
std::int32_t calcHD_YCbCr(const gdi::DeviceContext* fillDC, const gdi::DeviceContext* keyDC, std::int16_t firstLine,
                          std::int16_t lastLine, std::int16_t firstPixel, std::int16_t lastPixel,
                          std::int32_t& linesDone, std::int32_t& pixelsPerLine, std::int32_t& keyedPixels,
                          std::span<const RowTableEntry> rowTable);

// Appends the samples of rows 0..lastRow, pixels 0..lastPixel of each, to the
// open output `handle`. Nothing is appended when a check fails.
std::int32_t writeHD_YCbCrData(std::int16_t lastRow, std::int16_t lastPixel, fs::ByteWriter& handle,
                               std::span<const RowTableEntry> rowTable);

// ---- the sample formulas, shared by every HD writer ------------------------

// The record of one fill colour (red in the low byte of a Windows colour is
// split by the caller) and key level.
PixelRecord convertHdPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t keyLevel);

// The chroma written at position x of a line of `count` records: Cb for even
// x, Cr for odd, filtered over the pair's neighbours and raised to the next
// whole number. A neighbour outside the line repeats the nearest edge value.
std::uint16_t hdChroma(const PixelRecord* line, std::size_t count, std::size_t x);

// Key level 0..8 of an 8-bit key.
std::uint8_t hdKeyLevel(int key);

// The 3-byte sample of a key level, luma and chroma.
std::array<std::uint8_t, 3> packHdSample(std::uint8_t keyLevel, std::uint16_t luma, std::uint16_t chroma);

// Converts `count` pixels of line y from firstPixel on (pixels outside a
// picture read as black) into `out`; returns how many have a key level above 0.
std::int32_t convertHdRow(const gdi::Dib& fill, const gdi::Dib& key, int y, int firstPixel, std::size_t count,
                          PixelRecord* out);

// Writes one line of records as samples: count * 3 bytes at `out`.
void encodeHdLine(const PixelRecord* line, std::size_t count, std::uint8_t* out);

// Appends one line of records as samples.
void appendHdLine(fs::ByteWriter& out, const PixelRecord* line, std::size_t count);

// ---- reading ------------------------------------------------------------------

struct HdSample {
    std::uint8_t keyLevel = 0;
    std::uint16_t luma = 0;
    std::uint16_t chroma = 0;
    friend bool operator==(const HdSample&, const HdSample&) = default;
};

// The samples of `lines` lines of `pixels` samples each, lines top-down.
// Empty when data is shorter than that (bytes beyond are ignored: padding).
std::vector<HdSample> decodeHdSamples(QByteArrayView data, int lines, int pixels);

} // namespace ycbcr

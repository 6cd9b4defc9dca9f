#pragma once
// Raster work on surfaces: block transfers with ternary raster operations,
// stretching, lines, rectangles, inversion and single pixels. Everything is an
// exact pixel loop over the bitmaps' bytes.
//
// Transfers between formats:
// - colour to monochrome: 1 where the source pixel equals the source surface's
//   background colour, 0 elsewhere;
// - monochrome to colour: 1 becomes the target surface's background colour,
//   0 its text colour;
// - 8-bit pixels are colour-table indices; colours written into them take the
//   nearest table entry.
// The pattern of an operation is the target surface's brush. Only pixels that
// lie inside the target bitmap and its clipping region (Paths.h), and for
// operations that read the source inside the source bitmap too, change. A call returns false (and sets the last
// error) only when a surface it needs is missing.
#include "platform/gdi/Color.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Geometry.h"

#include <cstdint>

namespace gdi {

// A raster operation: the operation index (bits 16 to 23) says, for each
// combination of pattern, source and destination bit, the result bit.
using RasterOp = std::uint32_t;

inline constexpr RasterOp SrcCopy = 0x00CC0020;     // S
inline constexpr RasterOp SrcPaint = 0x00EE0086;    // S | D
inline constexpr RasterOp SrcAnd = 0x008800C6;      // S & D
inline constexpr RasterOp SrcInvert = 0x00660046;   // S ^ D
inline constexpr RasterOp SrcErase = 0x00440328;    // S & ~D
inline constexpr RasterOp NotSrcCopy = 0x00330008;  // ~S
inline constexpr RasterOp NotSrcErase = 0x001100A6; // ~(S | D)
inline constexpr RasterOp MergeCopy = 0x00C000CA;   // P & S
inline constexpr RasterOp MergePaint = 0x00BB0226;  // ~S | D
inline constexpr RasterOp PatCopy = 0x00F00021;     // P
inline constexpr RasterOp PatPaint = 0x00FB0A09;    // P | ~S | D
inline constexpr RasterOp PatInvert = 0x005A0049;   // P ^ D
inline constexpr RasterOp DstInvert = 0x00550009;   // ~D
inline constexpr RasterOp Blackness = 0x00000042;   // 0
inline constexpr RasterOp Whiteness = 0x00FF0062;   // 1
inline constexpr RasterOp DPSxan = 0x00D70349;      // ~(D & (P ^ S))
inline constexpr RasterOp DPSax = 0x006A01E9;       // D ^ (P & S)

constexpr std::uint8_t ropIndex(RasterOp rop)
{
    return std::uint8_t((rop >> 16) & 0xFF);
}
constexpr bool ropUsesSource(RasterOp rop)
{
    return ((ropIndex(rop) >> 2) & 0x33) != (ropIndex(rop) & 0x33);
}
constexpr bool ropUsesPattern(RasterOp rop)
{
    return ((ropIndex(rop) >> 4) & 0x0F) != (ropIndex(rop) & 0x0F);
}

// Width or height of 0 or less transfers nothing.
bool bitBlt(DeviceContext* dst, int x, int y, int width, int height, const DeviceContext* src, int srcX, int srcY,
            RasterOp rop);

// Scales the source rectangle onto the target rectangle; a negative width or
// height on one side only mirrors (a rectangle of negative width w at x covers
// the columns x + w + 1 to x). Shrinking combines pixels by the target
// surface's stretching mode; equal sizes are a plain block transfer.
bool stretchBlt(DeviceContext* dst, int x, int y, int width, int height, const DeviceContext* src, int srcX, int srcY,
                int srcWidth, int srcHeight, RasterOp rop);

// An operation of pattern and destination only.
bool patBlt(DeviceContext* dst, int x, int y, int width, int height, RasterOp rop);

bool invertRect(DeviceContext* dc, const Rect& rect);

// The fixed 3-D colours of edges.
inline constexpr ColorRef EdgeHighlight = rgb(255, 255, 255);
inline constexpr ColorRef EdgeFace = rgb(192, 192, 192);
inline constexpr ColorRef EdgeShadow = rgb(128, 128, 128);
inline constexpr ColorRef EdgeDarkShadow = rgb(64, 64, 64);

// A raised edge, outer and inner, on all four sides just inside the rectangle: the
// outer ring face-coloured at the top and left and dark shadow at the right and
// bottom, the inner ring highlight and shadow. The right and bottom lines run
// over the corners they share with the top and left lines.
bool drawRaisedEdge(DeviceContext* dc, const Rect& rect);
// Fills with the brush (the surface's own one when brush is null).
bool fillRect(DeviceContext* dc, const Rect& rect, const Brush* brush = nullptr);
// Outline with the pen, inside with the brush; right and bottom excluded.
bool rectangle(DeviceContext* dc, int left, int top, int right, int bottom);

// Lines with the selected pen from the current position, the end point
// excluded; the end becomes the current position.
bool moveToEx(DeviceContext* dc, int x, int y, Point* previous = nullptr);
bool lineTo(DeviceContext* dc, int x, int y);

ColorRef getPixel(const DeviceContext* dc, int x, int y);
ColorRef setPixel(DeviceContext* dc, int x, int y, ColorRef color);
bool setPixelV(DeviceContext* dc, int x, int y, ColorRef color);

} // namespace gdi

#pragma once
// A drawing surface in the manner of a memory device context: it has one
// bitmap selected into it (a new one holds its own one-pixel monochrome
// bitmap), a pen, a brush, a font (the stock system font at first),
// background and text colours, a background mode for text, a current position
// for lines, a stretching mode, a fill mode for paths, the path being
// recorded and a clipping region (none: the whole bitmap).
//
// Objects are shared pointers: "deleting" one resets the caller's pointer, and
// a bitmap stays alive while a surface still holds it.
#include "platform/gdi/Color.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Region.h"

#include <memory>
#include <optional>

namespace gdi {

enum PenStyle : int { PsSolid = 0, PsNull = 5 };

struct Pen {
    int style = PsSolid;
    int width = 1;
    ColorRef color = Black;
};
using PenPtr = std::shared_ptr<Pen>;

struct Brush {
    bool hollow = false;
    ColorRef color = White;
};
using BrushPtr = std::shared_ptr<Brush>;

// How a shrinking stretch combines the source pixels that fall on one target pixel.
enum StretchMode : int {
    BlackOnWhite = 1, // AND of the pixels (the default)
    WhiteOnBlack = 2, // OR of the pixels
    ColorOnColor = 3, // the first pixel, the others dropped
    Halftone = 4,     // the average
};

class Font;
using FontPtr = std::shared_ptr<Font>;

// Whether text output fills its character cells with the background colour first.
enum BkMode : int { Transparent = 1, Opaque = 2 };

// Where the path of a surface stands: none, being recorded, or recorded and closed.
enum class PathState { None, Open, Closed };

class DeviceContext {
public:
    DeviceContext();

    const DibPtr& bitmap() const { return bitmap_; }
    const Pen& pen() const { return *pen_; }
    const Brush& brush() const { return *brush_; }

    DibPtr selectBitmap(DibPtr bitmap);
    PenPtr selectPen(PenPtr pen);
    BrushPtr selectBrush(BrushPtr brush);
    const FontPtr& font() const { return font_; }
    FontPtr selectFont(FontPtr font);

    ColorRef bkColor() const { return bkColor_; }
    ColorRef textColor() const { return textColor_; }
    ColorRef setBkColor(ColorRef color);
    ColorRef setTextColor(ColorRef color);

    int stretchMode() const { return stretchMode_; }
    int setStretchMode(int mode);

    Point currentPosition() const { return position_; }
    void setCurrentPosition(Point p) { position_ = p; }

    int bkMode() const { return bkMode_; }
    int setBkMode(int mode);
    int polyFillMode() const { return polyFillMode_; }
    int setPolyFillMode(int mode);

    PathState pathState() const { return pathState_; }
    void setPathState(PathState state) { pathState_ = state; }
    Path& path() { return path_; }
    const Path& path() const { return path_; }

    // The clipping region; null while the whole bitmap may be drawn on.
    const Region* clipRegion() const { return clip_ ? &*clip_ : nullptr; }
    void setClipRegion(std::optional<Region> region) { clip_ = std::move(region); }

private:
    DibPtr bitmap_;
    PenPtr pen_;
    BrushPtr brush_;
    ColorRef bkColor_ = White;
    ColorRef textColor_ = Black;
    int stretchMode_ = BlackOnWhite;
    Point position_;
    FontPtr font_;
    int bkMode_ = Opaque;
    int polyFillMode_ = Alternate;
    PathState pathState_ = PathState::None;
    Path path_;
    std::optional<Region> clip_;
};
using DcPtr = std::shared_ptr<DeviceContext>;

// A new memory surface; the reference surface plays no part (every surface
// here is compatible with every other).
DcPtr createCompatibleDC(const DeviceContext* reference = nullptr);

// A bitmap of the reference surface's format: monochrome while the surface holds
// a monochrome bitmap, as a new memory surface does; 32-bit colour for none.
DibPtr createCompatibleBitmap(const DeviceContext* reference, std::int32_t width, std::int32_t height);

// Selecting returns what the surface held before; null (with the last error
// set) when there is no surface or nothing to select.
DibPtr selectObject(DeviceContext* dc, DibPtr bitmap);
PenPtr selectObject(DeviceContext* dc, PenPtr pen);
BrushPtr selectObject(DeviceContext* dc, BrushPtr brush);
FontPtr selectObject(DeviceContext* dc, FontPtr font);

PenPtr createPen(int style, int width, ColorRef color);
BrushPtr createSolidBrush(ColorRef color);

// Releases: false when there was nothing to release; the pointer is reset.
bool deleteDC(DcPtr& dc);
bool deleteObject(DibPtr& bitmap);
bool deleteObject(PenPtr& pen);
bool deleteObject(BrushPtr& brush);

// Previous colour, or ClrInvalid without a surface.
ColorRef setBkColor(DeviceContext* dc, ColorRef color);
ColorRef setTextColor(DeviceContext* dc, ColorRef color);
// Previous mode, or 0 without a surface or for an unknown mode.
int setStretchBltMode(DeviceContext* dc, int mode);
// Previous mode, or 0 without a surface or for an unknown mode.
int setBkMode(DeviceContext* dc, int mode);
int setPolyFillMode(DeviceContext* dc, int mode);

// Nothing is buffered; kept so that callers read as the original.
inline bool gdiFlush()
{
    return true;
}

} // namespace gdi

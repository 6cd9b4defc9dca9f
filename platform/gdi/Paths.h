#pragma once
// Paths and regions on surfaces.
//
// Between beginPath and endPath, lines (moveToEx, lineTo) and text (textOut,
// drawText) are recorded as figures of the surface's path instead of being
// drawn. fillPath, selectClipPath and pathToRegion use the closed path by the
// surface's fill mode and then discard it. Clipping limits every later drawing
// on the surface (transfers, fills, lines, text) to the clipping region.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"

namespace gdi {

// Starts a new path, discarding any earlier one.
bool beginPath(DeviceContext* dc);
// Ends the recording; false when no path is open.
bool endPath(DeviceContext* dc);
bool abortPath(DeviceContext* dc);
// Closes the figure being recorded.
bool closeFigure(DeviceContext* dc);

// Fills the closed path with the surface's brush.
bool fillPath(DeviceContext* dc);
// Combines the path's inside with the clipping region by the mode (RgnCopy
// replaces it); without a clipping region the whole bitmap takes its place.
bool selectClipPath(DeviceContext* dc, int mode);
// The path's inside; null, with the last error set, without a closed path.
RegionPtr pathToRegion(DeviceContext* dc);

// Replaces the clipping region with a copy of the region, or removes it for
// null. Returns the kind of the new clipping region.
int selectClipRgn(DeviceContext* dc, const Region* region);

RegionPtr createRectRgn(int left, int top, int right, int bottom);
// dst = a op b (for RgnCopy, a); returns the kind of the result.
int combineRgn(Region* dst, const Region* a, const Region* b, int mode);
bool ptInRegion(const Region* region, int x, int y);
// The bounding box; returns the region's kind.
int getRgnBox(const Region* region, Rect* box);
bool deleteObject(RegionPtr& region);

// Fills the region with the brush (the surface's own one for null).
bool fillRgn(DeviceContext* dc, const Region* region, const Brush* brush);
// Paints the border just inside the region: the pixels that lie less than
// width pixels across or height pixels down from the region's outside.
bool frameRgn(DeviceContext* dc, const Region* region, const Brush* brush, int width, int height);

} // namespace gdi

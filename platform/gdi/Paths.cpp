/*
 * Carries a surface's path from recording to use, and works on the regions that paths and
 * rectangles turn into. beginPath opens the path, endPath closes it, and fillPath, selectClipPath
 * and pathToRegion then take it through takeClosedPath, which leaves the surface without one, so a
 * path serves one of them once. The inside comes from fillRegion by the surface's fill mode. A
 * failed check records the last error and returns false, null or RegionError.
 */
#include "platform/gdi/Paths.h"

#include "platform/gdi/GdiError.h"

namespace gdi {

namespace {

bool fail(std::int32_t code)
{
    setLastError(code);
    return false;
}

// The closed path taken out of the surface; false without one.
bool takeClosedPath(DeviceContext* dc, Path& path)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    if (dc->pathState() != PathState::Closed)
        return fail(ErrorInvalidParameter);
    // The moved-from path is replaced by a fresh one, so that nothing left in it can turn up in
    // the next recording.
    path = std::move(dc->path());
    dc->path() = Path{};
    dc->setPathState(PathState::None);
    return true;
}

Region wholeBitmap(const DeviceContext& dc)
{
    const Dib& b = *dc.bitmap();
    return Region::fromRect({0, 0, b.width(), b.absHeight()});
}

} // namespace

bool beginPath(DeviceContext* dc)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    // Beginning again while a path is open or closed is no error: the figures recorded so far are
    // dropped.
    dc->path() = Path{};
    dc->setPathState(PathState::Open);
    return true;
}

bool endPath(DeviceContext* dc)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    if (dc->pathState() != PathState::Open)
        return fail(ErrorInvalidParameter);
    dc->setPathState(PathState::Closed);
    return true;
}

bool abortPath(DeviceContext* dc)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    dc->path() = Path{};
    dc->setPathState(PathState::None);
    return true;
}

bool closeFigure(DeviceContext* dc)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    // A closed figure takes no more points: the next lineTo starts another one at the current
    // position.
    if (dc->pathState() != PathState::Open || dc->path().figures.empty())
        return fail(ErrorInvalidParameter);
    dc->path().figures.back().closed = true;
    return true;
}

bool fillPath(DeviceContext* dc)
{
    Path path;
    if (!takeClosedPath(dc, path))
        return false;
    // The path is gone from the surface by now, so a second fillPath fails until a new path has
    // been recorded and ended.
    const Region inside = fillRegion(path, dc->polyFillMode());
    return fillRgn(dc, &inside, nullptr);
}

bool selectClipPath(DeviceContext* dc, int mode)
{
    // Checked before the path is taken, so a wrong mode leaves the closed path in place for
    // another call.
    if (mode < RgnAnd || mode > RgnCopy)
        return fail(ErrorInvalidParameter);
    Path path;
    if (!takeClosedPath(dc, path))
        return false;
    const Region inside = fillRegion(path, dc->polyFillMode());
    if (mode == RgnCopy) {
        dc->setClipRegion(inside);
        return true;
    }
    // With no clipping region, RgnDiff thus gives the bitmap less the path's inside.
    const Region current = dc->clipRegion() ? *dc->clipRegion() : wholeBitmap(*dc);
    dc->setClipRegion(Region::combine(current, inside, mode));
    return true;
}

RegionPtr pathToRegion(DeviceContext* dc)
{
    Path path;
    if (!takeClosedPath(dc, path))
        return nullptr;
    return std::make_shared<Region>(fillRegion(path, dc->polyFillMode()));
}

int selectClipRgn(DeviceContext* dc, const Region* region)
{
    if (!dc) {
        setLastError(ErrorInvalidHandle);
        return RegionError;
    }
    if (!region) {
        dc->setClipRegion(std::nullopt);
        return SimpleRegion;
    }
    dc->setClipRegion(*region);
    return region->kind();
}

RegionPtr createRectRgn(int left, int top, int right, int bottom)
{
    // The corners may come in any order.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return std::make_shared<Region>(Region::fromRect({left, top, right, bottom}));
}

int combineRgn(Region* dst, const Region* a, const Region* b, int mode)
{
    // Only RgnCopy does without b, as it never reads it.
    if (!dst || !a || (mode != RgnCopy && !b) || mode < RgnAnd || mode > RgnCopy) {
        setLastError(ErrorInvalidParameter);
        return RegionError;
    }
    *dst = mode == RgnCopy ? *a : Region::combine(*a, *b, mode);
    return dst->kind();
}

bool ptInRegion(const Region* region, int x, int y)
{
    // A null region holds no point, and the last error stays as it was.
    return region && region->contains(x, y);
}

int getRgnBox(const Region* region, Rect* box)
{
    if (!region || !box) {
        setLastError(ErrorInvalidParameter);
        return RegionError;
    }
    *box = region->box();
    return region->kind();
}

bool deleteObject(RegionPtr& region)
{
    if (!region)
        return fail(ErrorInvalidHandle);
    region.reset();
    return true;
}

bool frameRgn(DeviceContext* dc, const Region* region, const Brush* brush, int width, int height)
{
    if (!dc || !region)
        return fail(ErrorInvalidHandle);
    if (width < 0 || height < 0)
        return fail(ErrorInvalidParameter);
    // Inside the frame: the pixels whose neighbours width across and height down stay in the region.
    Region interior = *region;
    // Each shift takes one side off. Columns 0 to 9 with width 2: the shift right leaves 2 to 9,
    // the shift left 2 to 7, so the frame is columns 0, 1, 8 and 9. With width and height 0
    // nothing is taken off and the frame is empty.
    interior = Region::combine(interior, region->offset(width, 0), RgnAnd);
    interior = Region::combine(interior, region->offset(-width, 0), RgnAnd);
    interior = Region::combine(interior, region->offset(0, height), RgnAnd);
    interior = Region::combine(interior, region->offset(0, -height), RgnAnd);
    const Region frame = Region::combine(*region, interior, RgnDiff);
    return fillRgn(dc, &frame, brush);
}

} // namespace gdi

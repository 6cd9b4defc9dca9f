#include "platform/gdi/PictureSurface.h"

#include "platform/gdi/Raster.h"
#include "platform/log/Logging.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace gdi {

namespace {

int wholePixels(double value)
{
    if (!(value > 0))
        return 0;
    // Far beyond any screen; keeps a bad size from asking for gigabytes.
    constexpr double largest = 32767;
    return int(std::nearbyint(std::min(value, largest)));
}

} // namespace

PictureSurface::PictureSurface()
{
    dc_.selectBitmap(std::make_shared<Dib>(0, 0, 24));
    dc_.setBkColor(backColor_);
    dc_.setTextColor(foreColor_);
}

void PictureSurface::setLeft(double value)
{
    left_ = value;
    notifyGeometry();
}

void PictureSurface::setTop(double value)
{
    top_ = value;
    notifyGeometry();
}

void PictureSurface::setWidth(double value)
{
    width_ = value;
    resizeSurface();
    notifyGeometry();
}

void PictureSurface::setHeight(double value)
{
    height_ = value;
    resizeSurface();
    notifyGeometry();
}

void PictureSurface::resize(double width, double height)
{
    width_ = width;
    height_ = height;
    resizeSurface();
    notifyGeometry();
}

void PictureSurface::move(double left, double top)
{
    left_ = left;
    top_ = top;
    notifyGeometry();
}

int PictureSurface::pixelWidth() const
{
    return dc_.bitmap()->width();
}
int PictureSurface::pixelHeight() const
{
    return dc_.bitmap()->absHeight();
}

void PictureSurface::setVisible(bool value)
{
    visible_ = value;
    notifyGeometry();
}

void PictureSurface::setForeColor(ColorRef color)
{
    foreColor_ = color & 0x00FFFFFF;
    dc_.setTextColor(foreColor_);
}

void PictureSurface::setBackColor(ColorRef color)
{
    backColor_ = color & 0x00FFFFFF;
    dc_.setBkColor(backColor_);
    cls();
}

void PictureSurface::cls()
{
    const Dib& bitmap = *dc_.bitmap();
    const Brush brush{false, backColor_};
    fillRect(&dc_, {0, 0, bitmap.width(), bitmap.absHeight()}, &brush);
    dc_.setCurrentPosition({0, 0});
}

void PictureSurface::refresh()
{
    ++refreshCount_;
    if (refreshed)
        refreshed();
}

QImage PictureSurface::image() const
{
    return dc_.bitmap()->toImage();
}

void PictureSurface::resizeSurface()
{
    const int w = wholePixels(width_);
    const int h = wholePixels(height_);
    const DibPtr old = dc_.bitmap();
    if (old->width() == w && old->absHeight() == h)
        return;
    // A surface that holds only the back colour, or keeps nothing, becomes one
    // of the back colour, made when first used.
    const int keptWidth = std::min(w, old->width());
    const int keptHeight = std::min(h, old->absHeight());
    const bool blank = keptWidth == 0 || keptHeight == 0 || old->pendingFill() == backColor_;
    DibPtr fresh;
    try {
        // Every pixel is written below: the kept part and the back colour.
        fresh = blank ? std::make_shared<Dib>(w, -h, 24, Dib::FilledWith{backColor_})
                      : std::make_shared<Dib>(w, -h, 24, Dib::unfilled);
    } catch (const std::bad_alloc& e) {
        qCDebug(lcPlatformGdi) << "PictureSurface::resizeSurface: no memory for" << w << "x" << h << e.what();
        fresh = std::make_shared<Dib>(0, 0, 24); // no memory for that size: an empty surface
    }
    fresh->setRowOrderFollowsShares(true);
    if (blank) {
        dc_.selectBitmap(fresh);
        return;
    }
    DeviceContext scratch;
    scratch.selectBitmap(fresh);
    // What overlaps keeps the old pixels; only the rest takes the back colour.
    const Brush brush{false, backColor_};
    fillRect(&scratch, {keptWidth, 0, w, keptHeight}, &brush);
    fillRect(&scratch, {0, keptHeight, w, h}, &brush);
    bitBlt(&scratch, 0, 0, keptWidth, keptHeight, &dc_, 0, 0, SrcCopy);
    dc_.selectBitmap(fresh);
}

void PictureSurface::notifyGeometry()
{
    if (geometryChanged)
        geometryChanged();
}

} // namespace gdi

#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/GdiError.h"
#include "platform/gdi/Text.h"

namespace gdi {

DeviceContext::DeviceContext()
    : bitmap_(std::make_shared<Dib>(1, -1, 1)), pen_(std::make_shared<Pen>()), brush_(std::make_shared<Brush>()),
      font_(getStockFont(SystemFont))
{}

namespace {

// Puts a new object in the slot and hands back the one it replaces; a null object selects nothing.
template <class Ptr>
Ptr selectInto(Ptr& slot, Ptr object)
{
    if (!object)
        return nullptr;
    Ptr previous = std::move(slot);
    slot = std::move(object);
    return previous;
}

} // namespace

DibPtr DeviceContext::selectBitmap(DibPtr bitmap)
{
    return selectInto(bitmap_, std::move(bitmap));
}

PenPtr DeviceContext::selectPen(PenPtr pen)
{
    return selectInto(pen_, std::move(pen));
}

BrushPtr DeviceContext::selectBrush(BrushPtr brush)
{
    return selectInto(brush_, std::move(brush));
}

FontPtr DeviceContext::selectFont(FontPtr font)
{
    return selectInto(font_, std::move(font));
}

int DeviceContext::setBkMode(int mode)
{
    if (mode != Transparent && mode != Opaque)
        return 0;
    const int previous = bkMode_;
    bkMode_ = mode;
    return previous;
}

int DeviceContext::setPolyFillMode(int mode)
{
    if (mode != Alternate && mode != Winding)
        return 0;
    const int previous = polyFillMode_;
    polyFillMode_ = mode;
    return previous;
}

ColorRef DeviceContext::setBkColor(ColorRef color)
{
    const ColorRef previous = bkColor_;
    bkColor_ = color & 0x00FFFFFF;
    return previous;
}

ColorRef DeviceContext::setTextColor(ColorRef color)
{
    const ColorRef previous = textColor_;
    textColor_ = color & 0x00FFFFFF;
    return previous;
}

int DeviceContext::setStretchMode(int mode)
{
    if (mode < BlackOnWhite || mode > Halftone)
        return 0;
    const int previous = stretchMode_;
    stretchMode_ = mode;
    return previous;
}

DcPtr createCompatibleDC(const DeviceContext*)
{
    return std::make_shared<DeviceContext>();
}

DibPtr createCompatibleBitmap(const DeviceContext* reference, std::int32_t width, std::int32_t height)
{
    const bool mono = reference && reference->bitmap() && reference->bitmap()->isMonochrome();
    return createBitmap(width, height, 1, mono ? 1 : 32);
}

DibPtr selectObject(DeviceContext* dc, DibPtr bitmap)
{
    if (!dc || !bitmap) {
        setLastError(ErrorInvalidHandle);
        return nullptr;
    }
    return dc->selectBitmap(std::move(bitmap));
}

PenPtr selectObject(DeviceContext* dc, PenPtr pen)
{
    if (!dc || !pen) {
        setLastError(ErrorInvalidHandle);
        return nullptr;
    }
    return dc->selectPen(std::move(pen));
}

BrushPtr selectObject(DeviceContext* dc, BrushPtr brush)
{
    if (!dc || !brush) {
        setLastError(ErrorInvalidHandle);
        return nullptr;
    }
    return dc->selectBrush(std::move(brush));
}

FontPtr selectObject(DeviceContext* dc, FontPtr font)
{
    if (!dc || !font) {
        setLastError(ErrorInvalidHandle);
        return nullptr;
    }
    return dc->selectFont(std::move(font));
}

PenPtr createPen(int style, int width, ColorRef color)
{
    return std::make_shared<Pen>(Pen{style, width < 1 ? 1 : width, color & 0x00FFFFFF});
}

BrushPtr createSolidBrush(ColorRef color)
{
    return std::make_shared<Brush>(Brush{false, color & 0x00FFFFFF});
}

namespace {

template <class T>
bool release(std::shared_ptr<T>& object)
{
    if (!object) {
        setLastError(ErrorInvalidHandle);
        return false;
    }
    object.reset();
    return true;
}

} // namespace

bool deleteDC(DcPtr& dc)
{
    return release(dc);
}
bool deleteObject(DibPtr& bitmap)
{
    return release(bitmap);
}
bool deleteObject(PenPtr& pen)
{
    return release(pen);
}
bool deleteObject(BrushPtr& brush)
{
    return release(brush);
}

ColorRef setBkColor(DeviceContext* dc, ColorRef color)
{
    if (!dc) {
        setLastError(ErrorInvalidHandle);
        return ClrInvalid;
    }
    return dc->setBkColor(color);
}

ColorRef setTextColor(DeviceContext* dc, ColorRef color)
{
    if (!dc) {
        setLastError(ErrorInvalidHandle);
        return ClrInvalid;
    }
    return dc->setTextColor(color);
}

int setStretchBltMode(DeviceContext* dc, int mode)
{
    if (!dc) {
        setLastError(ErrorInvalidHandle);
        return 0;
    }
    return dc->setStretchMode(mode);
}

int setBkMode(DeviceContext* dc, int mode)
{
    if (!dc) {
        setLastError(ErrorInvalidHandle);
        return 0;
    }
    return dc->setBkMode(mode);
}

int setPolyFillMode(DeviceContext* dc, int mode)
{
    if (!dc) {
        setLastError(ErrorInvalidHandle);
        return 0;
    }
    return dc->setPolyFillMode(mode);
}

} // namespace gdi

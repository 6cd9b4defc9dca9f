#include "studio/imaging/DibToolkit.h"

#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace imaging {

std::int32_t DibRowBytes(std::int64_t byteCount)
{
    const std::int64_t sum = byteCount + 3;
    if (sum > std::numeric_limits<std::int32_t>::max() || sum < std::numeric_limits<std::int32_t>::min())
        vb::raise(vb::ErrOverflow, QStringLiteral("DibRowBytes"));
    return std::int32_t(sum & ~std::int64_t(3));
}

void ReleaseDib(gdi::DcPtr& deviceContext, gdi::DibPtr& bitmap, gdi::DibPtr& displacedObject)
{
    if (!deviceContext || !bitmap || !displacedObject)
        return;
    gdi::selectObject(deviceContext.get(), displacedObject);
    gdi::deleteObject(bitmap);
    gdi::deleteDC(deviceContext);
    displacedObject.reset();
}

void DuplicateDib(gdi::DcPtr& deviceContext, gdi::DibPtr& bitmap, std::int32_t left, std::int32_t top,
                  std::int32_t width, std::int32_t height)
{
    const std::int64_t stride = gdi::dibRowStride(width, 24);
    if (stride < 0)
        return; // the row size overflows: the original stopped here without a message
    const gdi::BitmapInfo info = gdi::makeBitmapInfo(width, height, 24);

    gdi::DcPtr tempDC = gdi::createCompatibleDC(deviceContext.get());
    gdi::DibPtr tempBitmap = gdi::createDIBSection(info);
    gdi::DibPtr tempOld;
    if (tempBitmap) {
        tempOld = gdi::selectObject(tempDC.get(), tempBitmap);
        gdi::bitBlt(tempDC.get(), 0, 0, width, std::abs(height), deviceContext.get(), left, top, gdi::SrcCopy);
    }

    if (deviceContext) {
        gdi::deleteObject(bitmap);
        gdi::deleteDC(deviceContext);
    }
    bitmap.reset();

    deviceContext = gdi::createCompatibleDC(tempDC.get());
    bitmap = gdi::createDIBSection(info);
    if (bitmap) {
        gdi::selectObject(deviceContext.get(), bitmap);
        gdi::bitBlt(deviceContext.get(), 0, 0, width, std::abs(height), tempDC.get(), 0, 0, gdi::SrcCopy);
    }

    if (tempOld)
        gdi::selectObject(tempDC.get(), tempOld);
    gdi::deleteObject(tempBitmap);
    gdi::deleteDC(tempDC);
}

std::int32_t wholeNumber(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= double(std::numeric_limits<std::int32_t>::min())
          && rounded <= double(std::numeric_limits<std::int32_t>::max())))
        vb::raise(vb::ErrOverflow);
    return std::int32_t(rounded);
}

QString errorNumberText(std::int32_t code)
{
    return code < 0 ? QString::number(code) : QLatin1Char(' ') + QString::number(code);
}

} // namespace imaging

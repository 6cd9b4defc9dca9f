/*
 * Builds the pictures by selecting DIB sections into memory device contexts and copying between
 * them. Stored pixel bytes first become a bitmap of their own size; that bitmap then goes either
 * straight to a picture box or onto the centre of a fixed white canvas. No state is kept between
 * calls, and the bitmaps handed to the last two steps must not be null.
 */
#include "manager/model/ThumbnailImage.h"

#include "common/logofile/LogoSections.h"
#include "platform/gdi/Gdi.h"

#include <span>

namespace {

// A white canvas with the raised edge around it.
gdi::DibPtr blankCanvas(gdi::DeviceContext& dc)
{
    gdi::DibPtr canvas = gdi::createDIBSection(gdi::makeBitmapInfo(ThumbCanvasWidth, -ThumbCanvasHeight, 24));
    // The canvas stays selected in the caller's context, so callers draw on it through the same dc
    // after this returns.
    gdi::selectObject(&dc, canvas);
    const gdi::Brush white{false, gdi::White};
    // The fill comes before the edge, which it would otherwise paint over.
    gdi::fillRect(&dc, {0, 0, ThumbCanvasWidth, ThumbCanvasHeight}, &white);
    gdi::drawRaisedEdge(&dc, {0, 0, ThumbCanvasWidth, ThumbCanvasHeight});
    return canvas;
}

} // namespace

gdi::DibPtr thumbnailBitmap(QByteArrayView pixels, int standard)
{
    const auto size = logofile::thumbnailSize(standard);
    // Surplus bytes are accepted; the span below is cut to the picture's size.
    if (!size || pixels.size() < size->imageBytes())
        return nullptr;
    const gdi::BitmapInfo info = gdi::makeBitmapInfo(size->width, size->height, 24);
    gdi::DibPtr bitmap = gdi::createDIBSection(info);
    if (!bitmap)
        return nullptr;
    const std::span<const std::uint8_t> bits(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                                             std::size_t(size->imageBytes()));
    // A partial copy counts as a failure.
    if (gdi::setDIBits(*bitmap, 0, size->height, bits, info) != size->height)
        return nullptr;
    return bitmap;
}

gdi::DibPtr thumbnailCanvas(const gdi::DibPtr& thumbnail)
{
    gdi::DcPtr canvasDc = gdi::createCompatibleDC();
    gdi::DibPtr canvas = blankCanvas(*canvasDc);
    gdi::DcPtr thumbDc = gdi::createCompatibleDC();
    gdi::selectObject(thumbDc.get(), thumbnail);
    const int w = thumbnail->width();
    const int h = thumbnail->absHeight();
    // Integer division rounds the margins down: a 120 x 90 thumbnail lands at (59, 22).
    gdi::bitBlt(canvasDc.get(), (ThumbCanvasWidth - w) / 2, (ThumbCanvasHeight - h) / 2, w, h, thumbDc.get(), 0, 0,
                gdi::SrcCopy);
    return canvas;
}

gdi::DibPtr noThumbnailCanvas()
{
    gdi::DcPtr dc = gdi::createCompatibleDC();
    gdi::DibPtr canvas = blankCanvas(*dc);
    gdi::selectObject(dc.get(), gdi::createPen(gdi::PsSolid, 2, gdi::rgb(128, 128, 128)));
    gdi::moveToEx(dc.get(), 2, 2);
    gdi::lineTo(dc.get(), 236, 131);
    gdi::moveToEx(dc.get(), 236, 3);
    gdi::lineTo(dc.get(), 2, 132);
    return canvas;
}

void showInPictureBox(gdi::PictureSurface& box, const gdi::DibPtr& picture)
{
    // The box is sized first because the copy takes its extent from the box.
    box.setWidth(picture->width());
    box.setHeight(picture->absHeight());
    gdi::DcPtr source = gdi::createCompatibleDC();
    gdi::selectObject(source.get(), picture);
    gdi::bitBlt(&box.hdc(), 0, 0, box.pixelWidth(), box.pixelHeight(), source.get(), 0, 0, gdi::SrcCopy);
    box.refresh();
}

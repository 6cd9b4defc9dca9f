// The fill work picture from pixel rows, and the key masks made for it.
#include "studio/imaging/DibToolkit.h"
#include "studio/imaging/ImagingController.h"
#include "studio/imaging/SoftKeyBorder.h"

#include "platform/gdi/GdiError.h"
#include "platform/gdi/LargePages.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"

#include <cmath>
#include <limits>
#include <utility>

namespace imaging {

namespace {

constexpr gdi::ColorRef Green = gdi::rgb(0, 255, 0);

// Row size and image size of a 24-bit header; overflow is a run-time error.
void describeWorkBitmap(StudioState& s, std::int32_t width, std::int32_t height)
{
    // The arithmetic runs in 64 bits so that a product past the 32-bit range is caught below
    // instead of wrapping. The height's sign only affects the header: a stride of 300 bytes with
    // height -200 gives an image size of 60000.
    s.DibRowStride = DibRowBytes(std::int64_t(width) * 3);
    const std::int64_t imageSize = std::int64_t(s.DibRowStride) * std::abs(std::int64_t(height));
    if (imageSize > std::numeric_limits<std::int32_t>::max())
        vb::raise(vb::ErrOverflow);
    s.WorkBitmapInfo = gdi::makeBitmapInfo(width, height, 24);
    s.WorkBitmapInfo.header.sizeImage = std::uint32_t(imageSize);
}

} // namespace

// Returns false when the rows cannot be set or the picture cannot be copied to the surface; only
// the second case shows a message. The rows in s.PixelBytes are used up either way, so another
// call needs them filled again. heightAdjust changes the header's height alone, not the surface or
// the number of lines set.
bool ImagingController::loadFill(std::int16_t heightAdjust, bool crop, bool takeFileName)
{
    gdi::PictureSurface& fill0 = host.Picture5(0);
    fill0.resize(s.DibWidth, std::abs(s.DibHeight));
    fill0.setTop(0);
    fill0.setLeft(0);
    fill0.setForeColor(Green);
    fill0.setVisible(false);

    // The DC, its bitmap and the bitmap it first held are released together before the fields are
    // overwritten, since nothing else here keeps the old handles.
    if (s.FillDC)
        ReleaseDib(s.FillDC, s.FillBitmap, s.FillOldBitmap);
    s.FillDC = gdi::createCompatibleDC();
    describeWorkBitmap(s, wholeNumber(s.DibWidth), wholeNumber(s.DibHeight - heightAdjust));
    s.FillBitmap = gdi::createDIBSection(s.WorkBitmapInfo);
    s.FillOldBitmap = gdi::selectObject(s.FillDC.get(), s.FillBitmap);
    // GDI may batch drawing calls, so pending ones are finished before the bitmap's bits are
    // written.
    gdi::gdiFlush();

    const int lines = wholeNumber(std::abs(s.DibHeight));
    // A bitmap that could not be created counts as result 0, the same as a failed copy, so one
    // test covers both.
    s.GdiResult = s.FillBitmap ? gdi::setDIBits(*s.FillBitmap, 0, lines, std::move(s.PixelBytes), s.WorkBitmapInfo) : 0;
    if (s.GdiResult == 0)
        s.GdiLastError = gdi::getLastError();
    gdi::releaseBytes(s.PixelBytes);
    if (s.GdiResult == 0)
        return false;

    // The crop size becomes the picture size for everything that follows. The later copy reads
    // s.FillDC from 0, 0, so it relies on the cropped picture starting there.
    if (crop && s.CropToRect) {
        s.DibWidth = s.CropWidth;
        s.DibHeight = s.CropHeight;
        DuplicateDib(s.FillDC, s.FillBitmap, s.CropLeft, s.CropTop, s.CropWidth, s.CropHeight);
        fill0.resize(s.DibWidth, std::abs(s.DibHeight));
        // The header, row size and image size follow the cropped picture, so
        // that buffers sized from them fit it.
        describeWorkBitmap(s, wholeNumber(s.DibWidth), wholeNumber(s.DibHeight));
    }

    // Kept as doubles so the quarter sizes keep their fraction: a width of 150 resizes the small
    // surface to 37.5, while the blit gets wholeNumber(37.5).
    const double width = s.DibWidth;
    const double height = std::abs(s.DibHeight);
    const std::int32_t w = wholeNumber(width);
    const std::int32_t h = wholeNumber(height);
    s.GdiResult = gdi::bitBlt(&fill0.hdc(), 0, 0, w, h, s.FillDC.get(), 0, 0, gdi::SrcCopy);
    if (s.GdiResult == 0) {
        s.GdiLastError = gdi::getLastError();
        showMessage(QStringLiteral("DIB copy Error, Contact Orvane with Error "), s.GdiLastError);
        return false;
    }

    fill0.refresh();
    host.PictCombo(0).move(0, 0);
    // Reached only once the picture is on the surface, so a failed load leaves the current path
    // and s.PictureLoaded as they were.
    if (takeFileName)
        host.setCurrentFilePath(host.CD1FileName());
    s.PictureLoaded = true;

    gdi::PictureSurface& fill1 = host.Picture5(1);
    fill1.move(0, 0);
    fill1.resize(width / 4, height / 4);
    fill1.setVisible(false);
    gdi::PictureSurface& combo0 = host.PictCombo(0);
    combo0.move(0, 0);
    combo0.resize(width, height);
    combo0.setVisible(false);
    gdi::PictureSurface& combo1 = host.PictCombo(1);
    combo1.move(0, 0);
    combo1.resize(width / 4, height / 4);
    combo1.setVisible(false);
    fill0.setVisible(false);

    gdi::stretchBlt(&fill1.hdc(), 0, 0, wholeNumber(width / 4), wholeNumber(height / 4), &fill0.hdc(), 0, 0, w, h,
                    gdi::SrcCopy);
    fill1.refresh();
    return true;
}

void ImagingController::Copy24BitDib(std::int16_t heightAdjust)
{
    loadFill(heightAdjust, true, true);
}

// For blankKey only presence counts: even a contained false gives a black key and skips both
// modes. A mode other than "Trans" or "Full" draws nothing into the key but still runs the copies
// at the end.
void ImagingController::MakeMaskBitmaps(const QString& mode, std::optional<bool> blankKey)
{
    const double width = s.DibWidth;
    const double height = std::abs(s.DibHeight);

    // No key buffer from another picture outlives it; the filters make their own.
    gdi::releaseBytes(s.KeyBytes2);

    gdi::PictureSurface& key0 = host.PictKey(0);
    key0.resize(width, height);
    key0.setForeColor(Green);

    if (s.KeyDC)
        ReleaseDib(s.KeyDC, s.KeyBitmap, s.KeyOldBitmap);
    s.KeyDC = gdi::createCompatibleDC();
    s.KeyBitmap = gdi::createDIBSection(s.WorkBitmapInfo);
    s.KeyOldBitmap = gdi::selectObject(s.KeyDC.get(), s.KeyBitmap);
    // A blank key stays one colour waiting to be made: its copies and its
    // quarter are that colour, not pixels worked out.
    if (blankKey && s.KeyBitmap)
        s.KeyBitmap->fillAll(gdi::Black);

    const std::int32_t w = wholeNumber(width);
    const std::int32_t h = wholeNumber(height);

    if (!blankKey && mode == QLatin1String("Trans")) {
        s.MonoDC = gdi::createCompatibleDC();
        s.MonoBitmap = gdi::createBitmap(w, h, 1, 1);
        gdi::DibPtr monoOld = gdi::selectObject(s.MonoDC.get(), s.MonoBitmap);
        // The old bitmap goes back first because GDI does not delete a bitmap still selected into
        // a DC. Each call is made whatever report says; report only decides whether its failure is
        // shown.
        auto releaseMono = [&](bool report) {
            if (!gdi::selectObject(s.MonoDC.get(), monoOld) && report)
                host.msgBox(QStringLiteral("Select oldMonoBitmap Failed."));
            if (!gdi::deleteObject(s.MonoBitmap) && report)
                host.msgBox(QStringLiteral("Delete MonoBitmap Failed."));
            if (!gdi::deleteDC(s.MonoDC) && report)
                host.msgBox(QStringLiteral("Delete MonoDC Failed."));
        };

        // Copying colour to one bit turns pixels equal to the source's background colour into 1
        // and others into 0. Copied on to the key DC with its default colours, 1 becomes white and
        // 0 black. With mask colour (255, 0, 255), such a pixel is white here and black after the
        // inversion below, while a red one ends white.
        gdi::setBkColor(s.FillDC.get(), gdi::rgb(s.MaskColor.red, s.MaskColor.green, s.MaskColor.blue));
        gdi::setTextColor(s.MonoDC.get(), gdi::White);
        gdi::bitBlt(s.MonoDC.get(), 0, 0, w, h, s.FillDC.get(), 0, 0, gdi::SrcCopy);
        s.GdiResult = gdi::bitBlt(s.KeyDC.get(), 0, 0, w, h, s.MonoDC.get(), 0, 0, gdi::SrcCopy);
        if (s.GdiResult == 0) {
            s.GdiLastError = gdi::getLastError();
            showMessage(QStringLiteral("Error loading DIB, Contact Orvane with Error "), s.GdiLastError);
            // The failure has already been shown, so the cleanup stays quiet. s.KeySupplied keeps
            // its earlier value.
            releaseMono(false);
            return;
        }
        gdi::bitBlt(&key0.hdc(), 0, 0, w, h, s.KeyDC.get(), 0, 0, gdi::SrcCopy);
        gdi::invertRect(s.KeyDC.get(), {0, 0, wholeNumber(key0.width()), wholeNumber(key0.height())});
        gdi::bitBlt(&key0.hdc(), 0, 0, w, h, s.KeyDC.get(), 0, 0, gdi::SrcCopy);
        releaseMono(true);
    } else if (!blankKey && mode == QLatin1String("Full")) {
        // Whiteness ignores the source pixels, so the key starts fully white before the border is
        // drawn.
        s.GdiResult = gdi::bitBlt(s.KeyDC.get(), 0, 0, w, h, s.FillDC.get(), 0, 0, gdi::Whiteness);
        if (s.GdiResult == 0) {
            s.GdiLastError = gdi::getLastError();
            showMessage(QStringLiteral("Error loading DIB, Contact Orvane with Error "), s.GdiLastError);
            return;
        }
        drawSoftKeyBorder(s.KeyDC.get(), wholeNumber(width), wholeNumber(height));
        host.enableKeyFilterMenus();
    }

    gdi::releaseBytes(s.PixelBytes);
    // Every path that gets here shares this copy. It must precede the shrink below, which reads
    // key0 and not the key DC.
    gdi::bitBlt(&key0.hdc(), 0, 0, w, h, s.KeyDC.get(), 0, 0, gdi::SrcCopy);
    key0.refresh();
    key0.move(host.Picture5(0).left(), host.Picture5(0).top());

    gdi::PictureSurface& key1 = host.PictKey(1);
    key1.setTop(host.Picture5(1).top());
    key1.setLeft(host.Picture5(1).left());
    key1.resize(width / 4, height / 4);
    key1.setVisible(false);
    gdi::stretchBlt(&key1.hdc(), 0, 0, wholeNumber(width / 4), wholeNumber(height / 4), &key0.hdc(), 0, 0, w, h,
                    gdi::SrcCopy);
    key1.refresh();
    s.KeySupplied = true;
}

} // namespace imaging

// The combined picture and the key picture from pixel rows.
#include "studio/imaging/DibToolkit.h"
#include "studio/imaging/ImagingController.h"

#include "platform/gdi/GdiError.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

#include <cmath>
#include <limits>
#include <utility>

namespace imaging {

namespace {

// Builds the two work pictures from pixel data and shows each at full and at quarter size.
// loadKeyPicture turns the rows in s.PixelBytes into the 24-bit key bitmap behind s.KeyDC, and the
// three LoadDib methods differ in what becomes of those rows. CopyToDib then lays that key over
// the fill in s.FillDC, so the key must be loaded and the fill drawn before it runs. The device
// contexts, bitmaps and picture size live in s and pass from one call to the next.
constexpr gdi::ColorRef Green = gdi::rgb(0, 255, 0);

} // namespace

void ImagingController::showMessage(const QString& text, std::int32_t code)
{
    host.msgBox(text + errorNumberText(code));
}

void ImagingController::CopyToDib()
{
    try {
        // The earlier combined picture goes first, because the lines below overwrite the three
        // handles that ReleaseDib needs.
        if (s.ComboDC)
            ReleaseDib(s.ComboDC, s.ComboBitmap, s.ComboOldBitmap);
        s.ComboDC = gdi::createCompatibleDC();
        s.ComboBitmap = gdi::createDIBSection(s.WorkBitmapInfo);
        s.ComboOldBitmap = gdi::selectObject(s.ComboDC.get(), s.ComboBitmap);

        const std::int32_t w = wholeNumber(s.DibWidth);
        const std::int32_t h = wholeNumber(std::abs(s.DibHeight));
        gdi::bitBlt(s.ComboDC.get(), 0, 0, w, h, s.FillDC.get(), 0, 0, gdi::SrcCopy);
        // The AND works bit by bit as a mask over the fill: a white key pixel (255) leaves the
        // fill's value, 200 & 255 = 200, and a black one (0) gives black, 200 & 0 = 0. The fill
        // must therefore be copied first.
        gdi::bitBlt(s.ComboDC.get(), 0, 0, w, h, s.KeyDC.get(), 0, 0, gdi::SrcAnd);
        s.GdiResult = gdi::bitBlt(&host.PictCombo(0).hdc(), 0, 0, w, h, s.ComboDC.get(), 0, 0, gdi::SrcCopy);
        if (s.GdiResult == 0) {
            s.GdiLastError = gdi::getLastError();
            showMessage(QStringLiteral("DIB copy Error, Contact Orvane with Error "), s.GdiLastError);
            return;
        }
        // The small picture is scaled from the large control rather than from ComboDC, so it
        // depends on the copy above having succeeded. A 400 by 300 picture gives 100 by 75.
        gdi::stretchBlt(&host.PictCombo(1).hdc(), 0, 0, wholeNumber(s.DibWidth / 4),
                        wholeNumber(std::abs(s.DibHeight) / 4), &host.PictCombo(0).hdc(), 0, 0, w, h, gdi::SrcCopy);
        host.PictCombo(0).refresh();
        host.PictCombo(1).refresh();
        host.refreshWindow();
    } catch (const vb::VbError& e) {
        qCDebug(lcStudioImaging) << "ImagingController::CopyToDib failed:" << e.what();
        // A run-time failure ends the operation without a message.
    }
}

// Without cropping, s.PixelBytes keeps its rows and can be loaded again; a successful crop clears
// them.
void ImagingController::LoadDib(std::int16_t heightAdjust)
{
    loadKeyPicture(heightAdjust, KeyRows::Kept);
}

// The rows are moved into the bitmap call, which spares a second copy of a large picture. Callers
// must fill s.PixelBytes again before another load, even after a failed one.
void ImagingController::LoadDibTakingRows(std::int16_t heightAdjust)
{
    loadKeyPicture(heightAdjust, KeyRows::Taken);
}

// Expects one byte a pixel instead of three, and releases the rows whether or not the copy
// succeeded.
void ImagingController::LoadDibFromAlphaRows(std::int16_t heightAdjust)
{
    loadKeyPicture(heightAdjust, KeyRows::Alpha);
}

// A failed load shows a message and returns with the controls already resized; an oversized
// picture raises an overflow error to the caller instead.
void ImagingController::loadKeyPicture(std::int16_t heightAdjust, KeyRows rows)
{
    gdi::PictureSurface& key0 = host.PictKey(0);
    key0.setHeight(std::abs(s.DibHeight));
    key0.setWidth(s.DibWidth);
    key0.setTop(0);
    key0.setLeft(0);
    key0.setForeColor(Green);
    key0.setVisible(false);

    const std::int32_t headerWidth = wholeNumber(s.DibWidth);
    // The sign of DibHeight is kept here, since a negative height means top-down rows in a DIB
    // header. Sizes and line counts use the absolute value.
    const std::int32_t headerHeight = wholeNumber(s.DibHeight - heightAdjust);
    s.DibRowStride = DibRowBytes(std::int64_t(headerWidth) * 3);
    // Multiplied in 64 bits so that the limit test sees the true size: 30000 by 30000 pixels need
    // 2,700,000,000 bytes, more than a signed 32-bit number holds.
    const std::int64_t imageSize = std::int64_t(s.DibRowStride) * std::abs(std::int64_t(headerHeight));
    if (imageSize > std::numeric_limits<std::int32_t>::max())
        vb::raise(vb::ErrOverflow, QStringLiteral("LoadDib"));
    gdi::BitmapInfo header = gdi::makeBitmapInfo(headerWidth, headerHeight, 24);
    header.header.sizeImage = std::uint32_t(imageSize);
    const int lines = wholeNumber(std::abs(s.DibHeight));
    // The rows as they are given: grey levels of one byte a pixel become the
    // key's colours as they are copied.
    const gdi::BitmapInfo given = rows == KeyRows::Alpha ? gdi::makeBitmapInfo(headerWidth, headerHeight, 8) : header;
    // Returns the number of lines copied, with 0 as failure. Both branches below use it, so what
    // happens to the rows is decided in one place.
    const auto setRows = [&](gdi::Dib& bitmap) {
        if (rows == KeyRows::Taken)
            return gdi::setDIBits(bitmap, 0, lines, std::move(s.PixelBytes), given);
        const int copied = gdi::setDIBits(bitmap, 0, lines, s.PixelBytes, given);
        if (rows == KeyRows::Alpha)
            gdi::releaseBytes(s.PixelBytes);
        return copied;
    };

    if (s.CropToRect) {
        gdi::DcPtr tempDC = gdi::createCompatibleDC();
        gdi::DibPtr tempBitmap = gdi::createDIBSection(header);
        gdi::selectObject(tempDC.get(), tempBitmap);
        s.GdiResult = tempBitmap ? setRows(*tempBitmap) : 0;
        if (s.GdiResult == 0) {
            s.GdiLastError = gdi::getLastError();
            showMessage(QStringLiteral("Error loading DIB, Contact Orvane with Error "), s.GdiLastError);
            return;
        }
        s.PixelBytes.clear();
        // The size changes to that of the crop after the full picture has been loaded with the old
        // one. The copies and control sizes below then follow the crop.
        s.DibWidth = s.CropWidth;
        s.DibHeight = s.CropHeight;
        DuplicateDib(tempDC, tempBitmap, s.CropLeft, s.CropTop, s.CropWidth, s.CropHeight);
        gdi::bitBlt(s.KeyDC.get(), 0, 0, wholeNumber(s.DibWidth), wholeNumber(std::abs(s.DibHeight)), tempDC.get(), 0,
                    0, gdi::SrcCopy);
        key0.setHeight(std::abs(s.DibHeight));
        key0.setWidth(s.DibWidth);
    } else {
        if (s.KeyDC)
            ReleaseDib(s.KeyDC, s.KeyBitmap, s.KeyOldBitmap);
        s.KeyDC = gdi::createCompatibleDC();
        s.KeyBitmap = gdi::createDIBSection(header);
        s.KeyOldBitmap = gdi::selectObject(s.KeyDC.get(), s.KeyBitmap);
        s.GdiResult = s.KeyBitmap ? setRows(*s.KeyBitmap) : 0;
        if (s.GdiResult == 0) {
            s.GdiLastError = gdi::getLastError();
            showMessage(QStringLiteral("Error loading DIB, Contact Orvane with Error "), s.GdiLastError);
            return;
        }
    }

    const std::int32_t w = wholeNumber(s.DibWidth);
    const std::int32_t h = wholeNumber(std::abs(s.DibHeight));
    // A failure here is reported but does not end the method: the key bitmap is loaded, and the
    // controls are still put in place.
    s.GdiResult = gdi::bitBlt(&key0.hdc(), 0, 0, w, h, s.KeyDC.get(), 0, 0, gdi::SrcCopy);
    if (s.GdiResult == 0) {
        s.GdiLastError = gdi::getLastError();
        showMessage(QStringLiteral("DIB copy Error, Contact Orvane with Error "), s.GdiLastError);
    }

    key0.refresh();
    key0.move(host.Picture5(0).left(), host.Picture5(0).top());
    gdi::PictureSurface& key1 = host.PictKey(1);
    key1.setTop(host.Picture5(1).top());
    key1.setLeft(host.Picture5(1).left());
    key1.setWidth(s.DibWidth / 4);
    key1.setHeight(std::abs(s.DibHeight) / 4);
    key1.setVisible(false);
    host.Picture5(0).setVisible(false);
    gdi::stretchBlt(&key1.hdc(), 0, 0, wholeNumber(s.DibWidth / 4), wholeNumber(std::abs(s.DibHeight) / 4), &key0.hdc(),
                    0, 0, w, h, gdi::SrcCopy);
    key1.refresh();
}

} // namespace imaging

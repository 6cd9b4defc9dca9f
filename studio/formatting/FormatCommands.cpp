#include "studio/formatting/FormatCommands.h"

#include "studio/formatting/CommandSupport.h"
#include "studio/formatting/FormattedRelease.h"
#include "studio/formatting/SlateFilters.h"
#include "studio/imaging/DibToolkit.h"
#include "studio/logofile/LogoPixelReader.h"
#include "studio/model/StudioState.h"

#include "platform/forms/DoEvents.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>

namespace formatting {

namespace {

using namespace support;

const QString kErrorCopingDib = QStringLiteral("Error coping DIB, Contact Orvane with Error ");

// Element 0 of a pane pair stretched into element 1 at a quarter of its size.
void quarterCopy(gdi::PictureSurface& full, gdi::PictureSurface& quarter)
{
    support::quarterCopy(full, quarter, full.pixelWidth(), full.pixelHeight());
}

void setPane(gdi::PictureSurface& pane, double left, double top, double width, double height)
{
    pane.setVisible(false);
    pane.resize(width, height);
    pane.setTop(top);
    pane.setLeft(left);
}

} // namespace

void FormatCommands::cbTrim_Click()
{
    if (busy_)
        return; // a click while the last format is still finishing
    BusyFlag guard(busy_);

    // 1. The boxes.
    bool anyTicked = false;
    for (int i = 0; i < 16; ++i) {
        s.SegUsed[std::size_t(i)] = host.sGrabHandValue(i) != 0;
        anyTicked = anyTicked || s.SegUsed[std::size_t(i)];
    }
    // 2. Nothing ticked.
    if (!anyTicked) {
        message(QStringLiteral("Please select a section of the Logo to Format"));
        return;
    }
    const int cur = element(s);
    // 3. No logo.
    if (!host.Picture5(cur).visible() && !host.PictKey(cur).visible() && !host.PictCombo(cur).visible()) {
        message(QStringLiteral("Please Get a Logo to Format"));
        return;
    }
    // 4. Text elements drawn through the key.
    const LogoPixelReaderInput text = textElementInput(s);
    switch (textKeyRule({text.TextChoosen[0], text.TextChoosen[1], text.DateChoosen}, text.FontMode, s.KeySupplied)) {
    case TextKeyRule::MixedModes: message(mixedModesText(), forms::vbCritical | forms::vbOKOnly); return;
    case TextKeyRule::EmptyKey:
        host.BuildKeyPicture();
        host.CopyToDib();
        break;
    case TextKeyRule::Nothing: break;
    }
    // 5. Masks.
    const SelectionMasks masks = selectionMasks(s.SegUsed);
    s.SegColumnMask = masks.column;
    s.SegRowMask = masks.row;
    // 6. Busy.
    std::optional<forms::BusyPointer> pointer;
    pointer.emplace();
    host.setStatus(QStringLiteral("Formating Logo"), ImageBusy);
    host.refreshWindow();
    // 7. The window.
    const SelectionResult selection = selectionWindow(masks, s.VideoStandard, s.Platform);
    if (selection.error != SelectionError::None) {
        host.Picture5(cur).setVisible(true);
        s.LogoFormatted = false;
        host.setStatus(QStringLiteral("Selection Not Correct"), ImageError);
        host.refreshWindow();
        pointer.reset();
        message(selectionErrorText(selection.error));
        return;
    }
    // 8. The unformatted panes go.
    host.Picture5(cur).setVisible(false);
    host.PictKey(cur).setVisible(false);
    host.PictCombo(cur).setVisible(false);
    // 9. An optimised animation's crop replaces the window. Its first pixel is
    // in force for this window only; the standard's own stays for later formats.
    FormatWindow window = selection.window;
    std::int32_t firstActivePixel = s.FirstActivePixel;
    if (s.AnimOptimized) {
        window = optimisedWindow(s.AnimCropLeft, s.AnimCropTop, s.AnimCropWidth, s.AnimCropHeight);
        host.Picture5(0).move(window.GX, window.GY);
        firstActivePixel = OptimisedFirstActivePixel;
    }
    // 10. The pictures.
    if (!buildFormattedPictures(window, firstActivePixel))
        return;
    const gdi::DibPtr built = s.FormattedFillDib;
    // A command run while this one yields may replace or release the pictures;
    // the rest then belongs to it.
    auto stillOurs = [&] { return s.FormattedFillDib == built; };

    // 11. View state.
    host.markKeyFillView();
    host.doEvents();
    if (!stillOurs())
        return;
    // 12. Marker.
    {
        gdi::PictureSurface& pane = host.PictPixnew(cur);
        const double scale = 2.0 * s.ViewZoomDivisor;
        host.setSABitmap(pane.left() * scale, pane.top() * scale, pane.width() * scale, pane.height() * scale);
    }
    host.doEvents();
    if (!stillOurs())
        return;
    // 13, 14.
    host.enableFormattedMenus();
    host.Picture5(cur).setVisible(false);
    s.LogoFormatted = true;
    host.SetKeyFillAsPict();
    // 15. Done.
    host.setStatus(QStringLiteral("Logo Reformatted"), ImageDone);
    pointer.reset();
    host.setCheckListItem(1, 1);
    host.Picture5(cur).refresh();
    host.PictPixnewCombo(cur).setVisible(true);
    host.PictPixnew(cur).refresh();
    host.refreshWindow();
    host.doEvents();
    if (!stillOurs())
        return;
    // 16.
    host.PlaceFormattedTextElements();
}

bool FormatCommands::buildFormattedPictures(const FormatWindow& window, std::int32_t firstActivePixel)
{
    gdi::PictureSurface* panes[3][2] = {{&host.PictPixnew(0), &host.PictPixnew(1)},
                                        {&host.PictPixnewKey(0), &host.PictPixnewKey(1)},
                                        {&host.PictPixnewCombo(0), &host.PictPixnewCombo(1)}};
    // 1. Clear.
    for (int e = 0; e < 2; ++e)
        for (auto& pair : panes)
            pair[e]->cls();
    // 2. Geometry, all hidden.
    const int pictureLeft = whole(host.Picture5(0).left());
    const int pictureTop = whole(host.Picture5(0).top());
    const FormatPlacement placement =
        formatPlacement(window, pictureLeft, pictureTop, firstActivePixel, s.AnimOptimized, s.AnimCropWidth);
    gdi::PictureSurface& fill0 = *panes[0][0];
    setPane(fill0, placement.paneLeft, placement.paneTop, window.W, window.H);
    setPane(*panes[0][1], quarterFloor(placement.paneLeft), quarterFloor(placement.paneTop), quarterFloor(window.W),
            quarterFloor(window.H));
    for (int k = 1; k < 3; ++k) {
        setPane(*panes[k][0], placement.paneLeft, placement.paneTop, window.W, window.H);
        setPane(*panes[k][1], quarterFloor(placement.paneLeft), quarterFloor(placement.paneTop), quarterFloor(window.W),
                quarterFloor(window.H));
    }
    // 3. The previous run's pictures go.
    releaseFormattedPictures(s);
    // 4-7. New pictures holding the cut.
    FormattedSet set;
    try {
        cutPictures(set, s.FillBitmap.get(), s.KeyBitmap.get(), placement);
    } catch (const std::bad_alloc&) {
        pictureError(kErrorLoadingDib, gdi::ErrorNotEnoughMemory);
        return false;
    } catch (const std::invalid_argument&) {
        pictureError(kErrorLoadingDib, gdi::ErrorInvalidParameter);
        return false;
    }
    s.FormattedDibInfo = gdi::makeBitmapInfo(window.W, window.H, 24);
    s.FormattedRowBytes = set.rowBytes;
    s.FormattedFillDC = gdi::createCompatibleDC();
    s.FormattedFillOld = gdi::selectObject(s.FormattedFillDC.get(), set.fill);
    s.FormattedFillDib = set.fill;
    s.FormattedKeyDC = gdi::createCompatibleDC(s.KeyDC.get());
    s.FormattedKeyOld = gdi::selectObject(s.FormattedKeyDC.get(), set.key);
    s.FormattedKeyDib = set.key;
    // The bitmaps hold the cut; no copy of the fill's rows is kept beside them.
    std::vector<std::uint8_t>().swap(s.FormattedPixels);

    // 8. Full-size views.
    if (!gdi::bitBlt(&fill0.hdc(), 0, 0, window.W, window.H, s.FormattedFillDC.get(), 0, 0, gdi::SrcCopy)
        || !gdi::bitBlt(&panes[1][0]->hdc(), 0, 0, window.W, window.H, s.FormattedKeyDC.get(), 0, 0, gdi::SrcCopy)) {
        pictureError(kErrorCopingDib, gdi::getLastError());
        return false;
    }
    panes[1][0]->refresh();
    // 9. Quarter views.
    quarterCopy(fill0, *panes[0][1]);
    quarterCopy(*panes[1][0], *panes[1][1]);
    fill0.refresh();
    panes[1][0]->refresh();
    // 10. Combined picture, in its own surface released on every path.
    gdi::DibPtr comboDib;
    try {
        comboDib = std::make_shared<gdi::Dib>(window.W, -window.H, 24);
        combinePictures(*set.fill, *set.key, *comboDib);
    } catch (const std::bad_alloc&) {
        pictureError(kErrorLoadingCombo, gdi::ErrorNotEnoughMemory);
        return false;
    }
    gdi::DcPtr comboDC = gdi::createCompatibleDC();
    gdi::DibPtr comboOld = gdi::selectObject(comboDC.get(), comboDib);
    const bool shown = gdi::bitBlt(&panes[2][0]->hdc(), 0, 0, fill0.pixelWidth(), fill0.pixelHeight(), comboDC.get(), 0,
                                   0, gdi::SrcCopy);
    const std::int32_t code = shown ? 0 : gdi::getLastError();
    imaging::ReleaseDib(comboDC, comboDib, comboOld);
    if (!shown) {
        pictureError(kDibCopyError, code);
        return false;
    }
    quarterCopy(*panes[2][0], *panes[2][1]);
    panes[2][0]->refresh();
    panes[2][1]->refresh();
    return true;
}

void FormatCommands::CreateSoftKey2()
{
    if (busy_)
        return;
    if (!s.PictureLoaded || !s.FormattedKeyDC || !s.FormattedKeyDib) {
        message(kNoLogo);
        return;
    }
    BusyFlag guard(busy_);
    const gdi::DibPtr key = s.FormattedKeyDib; // kept alive for the whole filter
    const gdi::DcPtr keyDC = s.FormattedKeyDC;
    const int w = key->width();
    const int h = key->absHeight();
    {
        forms::BusyPointer pointer;
        host.setStatus(QStringLiteral("Key Filter Applied"), ImageError);
        gdi::PictureSurface& view = host.PictPixnewKey(0);
        if (!softenShown(*key, keyDC, view, w, h))
            return;
        gdi::PictureSurface& quarter = host.PictPixnewKey(1);
        support::quarterCopy(view, quarter, w, h);
        quarter.refresh();
        host.setStatus(QStringLiteral("Filter done"), ImageDone);
    }
    host.setSoftKeyMenusEnabled(false);
}

void FormatCommands::LowPassFilter2()
{
    if (busy_)
        return;
    if (!s.PictureLoaded || !s.FormattedFillDC || !s.FormattedFillDib) {
        message(kNoLogo);
        return;
    }
    BusyFlag guard(busy_);
    const gdi::DibPtr fill = s.FormattedFillDib; // kept alive for the whole filter
    const gdi::DcPtr fillDC = s.FormattedFillDC;
    const int w = fill->width();
    const int h = fill->absHeight();
    const int cur = element(s);
    const int zoom = std::max<int>(1, s.ViewZoomDivisor);

    gdi::PictureSurface& line = host.pScanLine();
    showScanLine(line, host.PictPixnew(cur));
    forms::BusyPointer pointer;
    host.setStatus(QStringLiteral("Filter Applied"), ImageError);

    // The filter works on its own buffer: a command run while it yields may
    // resize the shared one. It goes into FormattedPixels at the end.
    const gdi::BitmapInfo info = gdi::makeBitmapInfo(w, h, 24);
    std::vector<std::uint8_t> buffer;
    gdi::getDIBits(*fill, 0, h, buffer, info);
    buffer.resize(std::size_t(info.header.sizeImage));
    s.RowPadding = rowPadding(w);

    // The picture must still be the one the filter started on after each yield.
    const LowPassProgress progress = scanLineProgress(
        line, host.Picture5(cur), zoom,
        [&] {
            host.doEvents();
            return s.PictureLoaded && s.FormattedFillDib == fill;
        },
        [](std::int64_t step) { return step; });
    bool done = false;
    {
        // The marker moves up to thousands of times: the window paints once a frame.
        const forms::PacedPaints pacing;
        done = lowPassFilter(buffer, w, h, progress);
    }
    line.setVisible(false);
    if (!done)
        return; // the picture was released or replaced while the filter yielded

    const bool written = gdi::setDIBits(*fill, 0, h, buffer, info) != 0;
    s.FormattedPixels = std::move(buffer);
    if (!written) {
        pictureError(kErrorLoadingDib, gdi::getLastError());
        return;
    }
    if (!showWithQuarter(host.Picture5(0), host.Picture5(1), fillDC, w, h))
        return;
    host.setStatus(QStringLiteral("Filter done"), ImageDone);
}

SlateYCbCrResult FormatCommands::sCalcYCbCr()
{
    SlateYCbCrResult result;
    if (!s.FormattedFillDib || !s.FormattedKeyDC || !s.FormattedKeyDib) {
        result.error = QStringLiteral("There is no formatted logo to write.");
        return result;
    }
    const int cur = element(s);
    LogoPixelReaderInput input = textElementInput(s);
    gdi::PictureSurface& keyPane = host.PictPixnewKey(0);
    input.keyPaneWidth = float(keyPane.width());
    input.keyPaneHeight = float(keyPane.height());
    auto geometry = [](const gdi::PictureSurface& p) {
        return PaneGeometry{float(p.left()), float(p.top()), float(p.width()), float(p.height())};
    };
    input.formattedFill = geometry(host.PictPixnew(0));
    input.unformattedFill = geometry(host.Picture5(0));
    try {
        s.LogoPlacement = ReadLogoPixels(*s.FormattedKeyDC, input);
    } catch (const vb::VbError& e) {
        result.error = e.description();
        return result;
    }

    forms::BusyPointer pointer;
    host.setStatus(QStringLiteral("Writing Logo Data"), ImageWriting);
    host.refreshWindow();

    SlateYCbCrInput in;
    in.videoStandard = s.VideoStandard;
    gdi::PictureSurface& pane = host.PictPixnew(cur);
    in.paneTop = pane.top();
    in.paneLeft = pane.left();
    in.paneWidth = pane.width();
    const EffectSliders sliders = host.effectSliders();
    in.fadeIn = sliders.fadeIn;
    in.fadeOut = sliders.fadeOut;
    in.hold = sliders.hold;
    in.maxIntens = sliders.maxIntens;
    in.gpi = host.gpiTicks();
    in.quick = host.quickSelectTicks();
    result = writeSlateYCbCr(host.CD1FileName(), *s.FormattedFillDib, *s.FormattedKeyDib, s.LogoPlacement,
                             s.LogoHeaderFields, s.LogoPixelRows, in);
    if (result.ok) {
        host.setStatus(QStringLiteral("Logo Data Created"), ImageDone);
        host.refreshWindow();
    }
    return result;
}

void FormatCommands::removeResource(ResourceKind kind)
{
    s.AnimCurSegment = kAnimNotPlaying;
    s.AnimCurFrame = kAnimNotPlaying;
    auto& files = kind == ResourceKind::Key ? s.AnimKeyFiles : s.AnimFillFiles;
    const int n = host.listIndex(kind);
    if (!removeAnimationResource(kind, n, s.AnimSegments, files))
        return;
    host.removeListItem(kind, n);
    host.setListIndex(kind, 0);
}

void FormatCommands::bDelKey_Click()
{
    removeResource(ResourceKind::Key);
}

void FormatCommands::bDelLogo_Click()
{
    removeResource(ResourceKind::Fill);
}

void FormatCommands::cDropShad_Click()
{
    host.applyDropShadow(dropShadowState(host.cDropShadValue()));
}

} // namespace formatting

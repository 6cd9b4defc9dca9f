/*
 * Runs the logo and key commands: importing a logo with or without a key file, inverting and
 * softening the key, low-pass filtering the fill, picking mask colours and making a self key.
 * Handlers change the bitmaps and device contexts on the shared StudioState, then have the host
 * rebuild the combined picture and switch the view. The low-pass filter lets window events run
 * while it works; busy_ is set for that time and turns away commands that would change the
 * pictures under it. Imports go through the host's CheckFileType, and success is judged by a new
 * bitmap pointer appearing in the state.
 */
#include "studio/formatting/KeyCommands.h"

#include "library/clsFileSystem.h"
#include "studio/formatting/CommandSupport.h"
#include "studio/formatting/SlateFilters.h"
#include "studio/imaging/DibToolkit.h"
#include "studio/imaging/ImageDecoder.h"
#include "studio/imaging/SizeReadouts.h"
#include "studio/model/StudioState.h"

#include "platform/forms/CommonDialog.h"
#include "platform/forms/DoEvents.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

#include <cmath>
#include <stdexcept>

namespace formatting {

namespace {

// Status pictures of ImageList1.
constexpr int kImageFilter = 1;
constexpr int kImageDone = 2;
constexpr int kImageFile = 3;
// Buttons of the view tool bar Toolbar1(1).
constexpr int kKeyViewButton = 8;
constexpr int kFillViewButton = 9;

constexpr gdi::ColorRef Green = gdi::rgb(0, 255, 0);

} // namespace

using namespace support;

// ---- get logo and key ------------------------------------------------------

QString KeyCommands::loadFolder() const
{
    // The folder saved in the settings wins; the application data folder is only the default for a
    // missing entry.
    return orvanetalun::AddTrailingBackslash(
        host.getSetting(QStringLiteral("File"), QStringLiteral("Load"), s.AppDataFolder + QLatin1Char('/')));
}

bool KeyCommands::importKey()
{
    // Only a key the importer took counts; a refused key leaves the flags
    // (and the fill) as they were before the import.
    const gdi::DibPtr before = s.KeyBitmap;
    // The three flags are saved because the importer may change them before it refuses the file.
    const bool loaded = s.PictureLoaded;
    const bool keyLoaded = s.KeyLoaded;
    const bool supplied = s.KeySupplied;
    auto restore = [&] {
        s.PictureLoaded = loaded;
        s.KeyLoaded = keyLoaded;
        s.KeySupplied = supplied;
    };
    try {
        host.CheckFileType(QStringLiteral("Key"));
    } catch (...) {
        // If the importer had already put a new key in place when it threw, its flags belong to
        // that key and stay. Otherwise the old ones return before the error goes on.
        if (!(s.KeyBitmap && s.KeyBitmap != before))
            restore();
        throw;
    }
    // Comparing pointers is reliable because `before` keeps the old bitmap alive, so a new one
    // cannot get the same address.
    const bool taken = s.KeyBitmap && s.KeyBitmap != before;
    if (!taken)
        restore();
    return taken;
}

bool KeyCommands::keyDialog()
{
    try {
        host.showFileDialog(s.LoadFolder, QStringLiteral("Get Key"));
    } catch (const vb::VbError& e) {
        // Cancel is an ordinary answer and gives false; other errors go on to the calling command.
        if (e.number() != forms::cdlCancel)
            throw;
        return false;
    }
    return true;
}

void KeyCommands::keyFromFillStands()
{
    // The drop shadow is unticked but stays available, unlike with a key from a file. Clearing
    // KeyFromFile also lets the low-pass filter rebuild this key from the filtered fill.
    s.KeyLoaded = true;
    host.setMenuEnabled(KeyMenu::KeyOnly, true);
    host.setDropShadowChecked(false);
    s.KeyFromFile = false;
}

void KeyCommands::Command1_Click()
{
    if (busy_)
        return;
    // The previous logo goes; its bitmaps are released by the next import.
    // A file the 256 x 256 rule refuses by its stated size keeps it on view.
    bool discarded = false;
    // Kept so that a logo refused for its size leaves the status text as it was.
    const QString statusBefore = host.statusText();
    auto discardPrevious = [&] {
        // Several paths below call this, some after it has already run; the flag makes the later
        // calls do nothing.
        if (discarded)
            return;
        discarded = true;
        s.KeyFromFile = false;
        s.PictureLoaded = false;
        host.setKeyButtonDown(false);
        host.ClearPictPixNew();
        const int cur = element(s);
        host.Picture5(cur).setVisible(false);
        host.PictKey(cur).setVisible(false);
        host.PictPixnew(cur).setVisible(false);
        host.PictPixnewCombo(cur).setVisible(false);
        host.PictPixnewKey(cur).setVisible(false);
        host.PictCombo(cur).setVisible(false);
        s.LogoFormatted = false;
        s.KeyLoaded = false;
    };
    const bool textChosen = s.TextChoosen[0] || s.TextChoosen[1] || s.DateChoosen;
    // With a text element chosen the new logo must be 256 x 256, so the old one stays until the
    // file's size is known. Without one there is no such test and the old logo goes before the
    // dialog opens.
    if (!textChosen)
        discardPrevious();
    s.LoadFolder = loadFolder();
    s.ImportFileType = host.getSetting(QStringLiteral("File"), QStringLiteral("Type"), QStringLiteral("*.bmp"));
    host.setStatus(QStringLiteral("Getting Logo"), kImageFile);
    host.refreshWindow();

    try {
        try {
            host.showFileDialog(s.LoadFolder, QStringLiteral("Get Logo"));
        } catch (...) {
            // Leaving the dialog by cancel or error drops the previous logo in the text case too.
            // The handlers at the end of the command take the rethrown error.
            discardPrevious();
            throw;
        }
        // A sound file is recognised by its last three letters in either case. It opens the audio
        // window and ends the command with no logo loaded.
        if (host.CD1FileName().right(3).toUpper() == QLatin1String("WAV")) {
            discardPrevious();
            host.showAudioWindow();
            return;
        }
        if (textChosen) {
            // A file whose size cannot be measured passes this test; the second test, on the
            // imported bitmap, then decides.
            const std::optional<QSize> size = imaging::measurePicture(host.CD1FileName());
            if (size && !(size->width() == 256 && size->height() == 256)) {
                message(QStringLiteral("Image size must to be 256 x 256"), forms::vbCritical | forms::vbOKOnly);
                host.setStatus(statusBefore, kImageDone);
                return;
            }
        }
        discardPrevious();

        // The old fill bitmap is still in the state at this point, so a change of pointer is what
        // proves that the import delivered a new one.
        const gdi::DibPtr before = s.FillBitmap;
        host.CheckFileType(QStringLiteral("Image"));
        const gdi::DibPtr fill = s.FillBitmap;
        if (!(s.PictureLoaded && fill && fill != before)) {
            // Refused: the importer has said why. Nothing of an earlier file is
            // taken for this one.
            s.PictureLoaded = false;
            return;
        }
        // DibHeight is negative for a bitmap stored top row first, hence the absolute value.
        if (textChosen && !(std::abs(s.DibHeight) == 256 && s.DibWidth == 256)) {
            message(QStringLiteral("Image size must to be 256 x 256"), forms::vbCritical | forms::vbOKOnly);
            s.PictureLoaded = false;
            return;
        }
        host.RememberLoadFolder(1);
        host.setStatus(QStringLiteral("Logo Retrieved"), kImageDone);
        // No key counts as loaded until one of the branches below settles where it comes from.
        s.KeyLoaded = false;
        host.setDropShadowChecked(false);

        host.setMenuEnabled(KeyMenu::InvKey, true);
        host.setMenuEnabled(KeyMenu::KeyOnly, true);
        host.setMenuEnabled(KeyMenu::KeyFill, true);
        host.setMenuEnabled(KeyMenu::UndoForm, false);

        auto keyRetrieved = [&] {
            host.setStatus(QStringLiteral("Key Retrieved"), kImageDone);
            host.setMenuEnabled(KeyMenu::KeyOnly, true);
            s.KeyLoaded = true;
            host.setDropShadowChecked(false);
            host.setDropShadowEnabled(false);
            s.KeyFromFile = true;
        };
        // A 32-bit image counts as having brought its own key, so the user is not asked for a key
        // file.
        if (s.Is32Bit) {
            keyRetrieved();
        } else if (host.menuChecked(KeyMenu::KeyP)) {
            const int answer = forms::MsgBox(QStringLiteral("Is there an associated Key file for this graphic"),
                                             forms::vbYesNo, QStringLiteral("Key Prompt"));
            if (answer == forms::vbYes) {
                host.setStatus(QStringLiteral("Getting Key"), kImageFile);
                s.LoadFolder = loadFolder();
                // The import runs only if the dialog was confirmed. Cancelling and a refused file
                // both fall back to the key made from the fill, and the logo remains.
                if (keyDialog() && importKey()) {
                    keyRetrieved();
                } else {
                    // The importer refused the key file: the key made from the fill stands.
                    keyFromFillStands();
                    host.setStatus(QStringLiteral("Logo Retrieved"), kImageDone);
                }
            } else {
                keyFromFillStands();
            }
        }
        if (!s.PictureLoaded)
            return;
        showNewLogo();
    } catch (const vb::VbError& e) {
        qCDebug(lcStudioFormatting) << "KeyCommands::Command1_Click failed:" << e.what();
        // A cancelled dialog or a failed step ends the command where it stands.
    } catch (const std::exception& e) {
        qCDebug(lcStudioFormatting) << "KeyCommands::Command1_Click failed:" << e.what();
    }
}

// Shows a freshly imported logo unformatted in the fill-only view. Relies on DibWidth and
// DibHeight describing the new bitmap, so it runs after the import has succeeded.
void KeyCommands::showNewLogo()
{
    const int cur = element(s);
    const double width = s.DibWidth;
    const double height = std::abs(s.DibHeight);
    // The marker works in units of half a pixel: a logo of 720 x 486 gives a marker of 1440 x 972.
    host.setMapMarker(0, 0, 2 * width, 2 * height);
    host.setMapMarkerVisible(true);
    s.LogoFormatted = false;
    host.PictKey(cur).setVisible(false);
    host.PictCombo(cur).setVisible(false);
    host.setMenuChecked(KeyMenu::FillOnly, true);
    host.setMenuChecked(KeyMenu::KeyOnly, false);
    host.setMenuChecked(KeyMenu::KeyFill, false);
    host.pressViewButton(kFillViewButton);
    gdi::PictureSurface& fill = host.Picture5(cur);
    fill.move(0, 0);
    // The readouts come from pane 0 whichever pane is on view, since pane 1 holds the quarter-size
    // picture.
    const imaging::SizeReadouts size = imaging::sizeReadouts(host.Picture5(0));
    host.setSizeReadouts(size.height, size.width);
    fill.setVisible(true);
    host.resetScrollBars();
    host.setCheckListItem(0, 1);
    // A new logo starts the check list again: item 0 is ticked and items 1 to 5 are cleared.
    for (int i = 1; i <= 5; ++i)
        host.setCheckListItem(i, 0);
    host.setMenuEnabled(KeyMenu::SoftKey, true);
    host.setMenuEnabled(KeyMenu::KeyAndColor, true);
    // The text elements are laid out last, when the fill pane already has its place and is
    // visible.
    if (s.TextChoosen[0])
        host.layOutTextElement(0);
    if (s.TextChoosen[1])
        host.layOutTextElement(1);
    if (s.DateChoosen)
        host.layOutTextElement(2);
}

void KeyCommands::mnuGetKey_Click()
{
    if (busy_)
        return;
    const QString before = host.statusText();
    host.setStatus(QStringLiteral("Getting Key"), kImageFile);
    try {
        s.LoadFolder = loadFolder();
        // A cancelled dialog skips the import. In both cases importKey or the dialog has left the
        // key flags alone, so only the status text and pointer need putting back.
        if (!keyDialog() || !importKey()) {
            // The importer has said why; the key and its flags stay as they were.
            host.setStatus(before, kImageDone);
            forms::setScreenMousePointer(forms::vbDefault);
            return;
        }
        s.KeyFromFile = true;
        host.setStatus(QStringLiteral("Key Retrieved"), kImageDone);
        host.setMenuEnabled(KeyMenu::KeyOnly, true);
        host.setMenuChecked(KeyMenu::FillOnly, false);
        host.setMenuChecked(KeyMenu::KeyFill, false);
        host.setMenuChecked(KeyMenu::KeyOnly, true);
        host.pressViewButton(kKeyViewButton);
        host.setDropShadowChecked(false);
        host.setDropShadowEnabled(false);
        SetMaxIntensity();
        // A new key has not been softened yet, so the items that CreateSoftKey disables become
        // available again.
        host.setMenuEnabled(KeyMenu::SoftKey, true);
        host.setMenuEnabled(KeyMenu::KeyAndColor, true);
        forms::setScreenMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        qCDebug(lcStudioFormatting) << "KeyCommands::mnuGetKey_Click failed:" << e.what();
    } catch (const std::exception& e) {
        qCDebug(lcStudioFormatting) << "KeyCommands::mnuGetKey_Click failed:" << e.what();
    }
}

// ---- clear, reset and undo -------------------------------------------------

void KeyCommands::mnuUndoForm_Click()
{
    if (busy_)
        return;
    const int cur = element(s);
    host.PictPixnew(cur).setVisible(false);
    host.PictPixnewCombo(cur).setVisible(false);
    host.PictPixnewKey(cur).setVisible(false);
    host.Picture5(cur).setVisible(true);
    host.ClearPictPixNew();
    // Both zoom panes are hidden, not just the current one, so a later change of zoom cannot bring
    // the formatted picture back.
    for (int i = 0; i < 2; ++i) {
        host.PictPixnew(i).setVisible(false);
        host.PictPixnewKey(i).setVisible(false);
        host.PictPixnewCombo(i).setVisible(false);
    }
    host.setMenuEnabled(KeyMenu::FillOnly, true);
    host.setMenuEnabled(KeyMenu::UndoForm, false);
    s.LogoFormatted = false;
    // A key the user supplied outlives the format, so its views and the inversion become available
    // again.
    if (s.KeySupplied) {
        s.KeyLoaded = true;
        host.setMenuEnabled(KeyMenu::KeyOnly, true);
        host.setMenuEnabled(KeyMenu::KeyFill, true);
        host.setMenuEnabled(KeyMenu::InvKey, true);
    }
    host.SetFillAsPict();
    const gdi::PictureSurface& fill = host.Picture5(cur);
    // Pane positions shrink with the zoom divisor while the marker counts two units per full-size
    // pixel. At divisor 4 the scale is 8, so a pane at 10 puts the marker at 80. The bitmap's size
    // is already full size and takes only the factor 2; a divisor of 0 counts as 1.
    const double scale = 2.0 * std::max<int>(1, s.ViewZoomDivisor);
    host.setMapMarker(scale * fill.left(), scale * fill.top(), 2 * s.DibWidth, 2 * std::abs(s.DibHeight));
    host.setMapMarkerVisible(true);
}

void KeyCommands::mnuDeleteLogo_Click()
{
    if (busy_)
        return;
    const int cur = element(s);
    host.Picture5(cur).setVisible(false);
    host.PictKey(cur).setVisible(false);
    host.PictCombo(cur).setVisible(false);
    host.PictPixnew(cur).setVisible(false);
    host.PictPixnewCombo(cur).setVisible(false);
    host.PictPixnewKey(cur).setVisible(false);
    // Clearing this flag makes the key and filter commands refuse. The bitmaps and device contexts
    // themselves stay in the state.
    s.PictureLoaded = false;
    host.Picture5(0).move(0, 0);
    host.Picture5(1).move(1, 1);
    for (int i = 0; i < 2; ++i) {
        host.PictKey(i).move(0, 0);
        host.PictCombo(i).move(0, 0);
    }
    host.moveMapMarker(0, 0);
    host.setMapMarkerVisible(false);
    host.setSizeReadouts(QStringLiteral("Height: Line 0"), QStringLiteral("Width: Pixel 0"));
    // With no logo the position readouts fall back to the standard's first active line and pixel,
    // not to 0.
    host.setPositionReadouts(QStringLiteral("Top: Line ") + QString::number(s.FirstActiveLine),
                             QStringLiteral("Left: Pixel ") + QString::number(s.FirstActivePixel));
}

void KeyCommands::mnuResetLogo_Click()
{
    if (!busy_)
        host.sResetScreen();
}

void KeyCommands::mnuFormat_Click()
{
    if (!busy_)
        host.pressFormat();
}

void KeyCommands::mnuSBack_Click()
{
    if (!busy_)
        host.SetSlateBCGD();
}

void KeyCommands::mnuMapOver_Click()
{
    host.showMapWindow();
}

// ---- key modes and views ---------------------------------------------------

void KeyCommands::ChangeKey()
{
    if (busy_ || !s.PictureLoaded)
        return;
    // With the key button down the key is built in "Trans" mode and softened if the automatic
    // filter is ticked; otherwise it is built in "Full" mode and not softened here.
    if (host.keyButtonDown()) {
        host.MakeMaskBitmaps(QStringLiteral("Trans"));
        if (host.menuChecked(KeyMenu::AutoFilter))
            CreateSoftKey();
    } else {
        host.MakeMaskBitmaps(QStringLiteral("Full"));
    }
    // The new key changes the weighted picture, so this must come before the combined view is
    // shown.
    host.CopyToDib();
    host.SetKeyFillAsPict();
}

void KeyCommands::mnuInvKey_Click()
{
    if (busy_)
        return;
    if (!s.PictureLoaded || !s.KeyDC || !s.KeyBitmap) {
        message(kNoLogo);
        return;
    }
    gdi::PictureSurface& key0 = host.PictKey(0);
    gdi::PictureSurface& key1 = host.PictKey(1);
    // The bitmap is inverted in place, limited to the pane's size in whole pixels. The copies to
    // the panes must follow, or they would show the key as it was before.
    invertKey(*s.KeyBitmap, whole(key0.width()), whole(key0.height()));
    const std::int32_t w = s.KeyBitmap->width();
    const std::int32_t h = s.KeyBitmap->absHeight();
    gdi::bitBlt(&key0.hdc(), 0, 0, w, h, s.KeyDC.get(), 0, 0, gdi::SrcCopy);
    quarterCopy(key0, key1, w, h);
    key1.refresh();
    // The key view is shown next, but the combined picture has to match the inverted key for when
    // the user switches to it.
    host.CopyToDib();
    host.SetKeyAsPict();
    key0.refresh();
    key1.refresh();
    host.refreshWindow();
}

void KeyCommands::mnuKeyAndColor_Click()
{
    if (busy_ || !host.pageSelected(0))
        return;
    // The order matters: filtering the fill can rebuild a key that did not come from a file, which
    // would undo a softening done earlier.
    LowPassFilter();
    CreateSoftKey();
}

void KeyCommands::mnuKeyP_Click()
{
    host.setMenuChecked(KeyMenu::KeyP, !host.menuChecked(KeyMenu::KeyP));
}

// ---- soft key --------------------------------------------------------------

void KeyCommands::CreateSoftKey()
{
    if (busy_)
        return;
    if (!s.PictureLoaded || !s.KeyDC || !s.KeyBitmap) {
        message(kNoLogo);
        return;
    }
    const gdi::DibPtr key = s.KeyBitmap; // kept for the whole command
    const gdi::DcPtr keyDC = s.KeyDC;
    // The key's own size: a key of another size than the fill is filtered as it is.
    const std::int32_t w = key->width();
    const std::int32_t h = key->absHeight();
    {
        // The busy pointer lives only in this block, so its own clean-up is over before the
        // default pointer is set below.
        forms::BusyPointer pointer;
        host.setStatus(QStringLiteral("Key Filter Applied"), kImageFilter);
        gdi::setBkColor(keyDC.get(), gdi::Black);
        gdi::PictureSurface& key0 = host.PictKey(0);
        key0.setForeColor(gdi::rgb(127, 127, 127));
        // A failure ends the command here with the soft key items still enabled, so the user can
        // try again.
        if (!softenShown(*key, keyDC, key0, w, h))
            return;
        gdi::setTextColor(keyDC.get(), gdi::rgb(166, 166, 166));
        gdi::PictureSurface& key1 = host.PictKey(1);
        quarterCopy(key0, key1, w, h);
        key1.refresh();
        // On page 1 the combined picture is not rebuilt; the key and its panes still change.
        if (!host.pageSelected(1))
            host.CopyToDib();
        host.SetKeyFillAsPict();
        host.setStatus(QStringLiteral("Filter done"), kImageDone);
    }
    forms::setScreenMousePointer(forms::vbDefault);
    // Softening works on the already softened bitmap, so a second run would blur it further. The
    // items stay disabled until a new logo or key arrives.
    host.setMenuEnabled(KeyMenu::SoftKey, false);
    host.setMenuEnabled(KeyMenu::KeyAndColor, false);
}

void KeyCommands::mnuSoftKey_Click()
{
    if (host.pageSelected(0))
        CreateSoftKey();
}

void KeyCommands::mnuAutoFilter_Click()
{
    // The new state is worked out once, so the tick and the saved setting cannot disagree.
    const bool on = !host.menuChecked(KeyMenu::AutoFilter);
    host.setMenuChecked(KeyMenu::AutoFilter, on);
    host.saveSetting(QStringLiteral("File"), QStringLiteral("AutoFilter"),
                     on ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- low-pass filter -------------------------------------------------------

void KeyCommands::LowPassFilter()
{
    if (busy_)
        return; // a second command while the filter lets events run
    if (!s.PictureLoaded || !s.FillDC || !s.FillBitmap) {
        message(kNoLogo);
        return;
    }
    {
        // The inner block clears busy_ before finished() runs, so the waiting callback may start
        // commands itself. It runs after a failed filter as well.
        BusyFlag guard(busy_);
        runLowPass();
    }
    finished();
}

// Filters a copy of the fill's bytes and writes them back only when the whole filter has run, so a
// stopped filter leaves the picture untouched. Returns false when stopped or when a bitmap or copy
// step fails.
bool KeyCommands::runLowPass()
{
    const gdi::DibPtr fill = s.FillBitmap; // kept alive while the filter yields
    const gdi::DcPtr fillDC = s.FillDC;
    const std::int32_t w = fill->width();
    const std::int32_t h = fill->absHeight();
    const int cur = element(s);
    const int zoom = std::max<int>(1, s.ViewZoomDivisor);

    gdi::PictureSurface& line = host.pScanLine();
    gdi::PictureSurface& pane = host.Picture5(cur);
    showScanLine(line, pane);
    forms::BusyPointer pointer;
    host.setStatus(QStringLiteral("Filter Applied"), kImageFilter);

    // The rows in the picture's own storage order, in a buffer sized from the
    // fill itself; it becomes the shared KeyBytes when the filter is done.
    const gdi::BitmapInfo info = gdi::makeBitmapInfo(w, fill->height(), 24);
    std::vector<std::uint8_t> buffer;
    gdi::getDIBits(*fill, 0, h, buffer, info);
    s.RowPadding = rowPadding(w);

    // The progress callback lets events run, then answers whether the same fill is still loaded. A
    // deleted or replaced logo thereby ends the filter.
    const LowPassProgress progress = scanLineProgress(
        line, pane, zoom,
        [&] {
            host.doEvents();
            return s.PictureLoaded && s.FillBitmap == fill;
        },
        [w, h](std::int64_t step) { return lowPassStepLine(step, w, h); });
    bool done = false;
    try {
        // The marker moves up to thousands of times: the window paints once a frame.
        const forms::PacedPaints pacing;
        done = formatting::lowPassFilter(buffer, w, h, progress);
    } catch (const std::invalid_argument&) {
        // This path leaves before the common clean-up below, so the marker is hidden here too.
        line.setVisible(false);
        pictureError(kErrorLoadingDib, gdi::ErrorInvalidParameter);
        return false;
    }
    line.setVisible(false);
    if (!done)
        return false; // the picture was released or replaced while the filter yielded

    const bool written = gdi::setDIBits(*fill, 0, h, buffer, info) != 0;
    // The error code is read at once, before another call can replace it.
    const std::int32_t writeError = written ? 0 : gdi::getLastError();
    s.KeyBytes = std::move(buffer);
    if (!written) {
        pictureError(kErrorLoadingDib, writeError);
        return false;
    }
    if (!showWithQuarter(host.Picture5(0), host.Picture5(1), fillDC, w, h))
        return false;
    if (!host.pageSelected(1)) {
        // A key from a file is independent of the fill and stays. A key derived from the fill no
        // longer matches the filtered colours and is made again in the current mode.
        if (!s.KeyFromFile)
            host.MakeMaskBitmaps(host.keyButtonDown() ? QStringLiteral("Trans") : QStringLiteral("Full"));
        host.CopyToDib();
    }
    host.setStatus(QStringLiteral("Filter done"), kImageDone);
    return true;
}

void KeyCommands::mnuLPC_Click()
{
    if (host.pageSelected(0))
        LowPassFilter();
}

void KeyCommands::mnuAutoFC_Click()
{
    const bool on = !host.menuChecked(KeyMenu::AutoFC);
    host.setMenuChecked(KeyMenu::AutoFC, on);
    host.saveSetting(QStringLiteral("File"), QStringLiteral("AutoFC"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void KeyCommands::finished()
{
    if (whenIdle) {
        // The callback is taken out and cleared before it runs, so it can store a new one or start
        // the filter again without being called twice.
        auto run = std::move(whenIdle);
        whenIdle = nullptr;
        run();
    }
}

// ---- colours ---------------------------------------------------------------

gdi::ColorRef KeyCommands::fillPixelAtClick() const
{
    if (!s.FillDC || !s.FillBitmap)
        return gdi::ClrInvalid;
    // The click position is rounded to the nearest pixel, halves to even: 10.5 reads column 10. A
    // point outside the bitmap gives ClrInvalid, which callers must test.
    return gdi::getPixel(s.FillDC.get(), int(std::nearbyint(s.MouseStartX)), int(std::nearbyint(s.MouseStartY)));
}

// Takes the colour under the last click from the logo (page 0), the slate (1) or the animation
// preview (2). Other page numbers do nothing.
void KeyCommands::SetMaskColor(int page)
{
    const int x = int(std::nearbyint(s.MouseStartX));
    const int y = int(std::nearbyint(s.MouseStartY));
    if (page == 0) {
        if (!s.PictureLoaded)
            return;
        const gdi::ColorRef c = fillPixelAtClick();
        if (c == gdi::ClrInvalid)
            return; // outside the picture: the colour stays
        host.showMaskReadout(colourReadout(c));
        s.MaskColor = {std::uint8_t(gdi::redOf(c)), std::uint8_t(gdi::greenOf(c)), std::uint8_t(gdi::blueOf(c))};
    } else if (page == 1) {
        const gdi::ColorRef c = host.slateCanvasPixel(x, y);
        if (c == gdi::ClrInvalid)
            return;
        host.setSlateBackSwatch(c);
        const int cur = s.CurSlateObject;
        // Without a valid current object the swatch keeps the picked colour and no object changes.
        if (cur < 0 || std::size_t(cur) >= s.SlateObjects.size())
            return;
        SlateObject& object = s.SlateObjects[std::size_t(cur)];
        object.BackColor = double(c);
        // Each pick also flips the transparency, so picking twice on one object brings it back to
        // its earlier state.
        object.BackTransparent = !object.BackTransparent;
        host.repaintSlate(cur);
    } else if (page == 2) {
        const gdi::ColorRef c = host.animationPreviewPixel(x, y);
        if (c == gdi::ClrInvalid)
            return;
        host.showFrameMaskReadout(colourReadout(c));
        s.MaskColor = {std::uint8_t(gdi::redOf(c)), std::uint8_t(gdi::greenOf(c)), std::uint8_t(gdi::blueOf(c))};
        const int index = host.fillListIndex();
        if (index < 0 || std::size_t(index) >= s.AnimFillFiles.size())
            return; // no fill frame selected: no record takes the colour
        AnimFileEntry& entry = s.AnimFillFiles[std::size_t(index)];
        // The shared MaskColor holds the latest pick, while the frame's own record keeps the
        // colour when another frame is selected.
        entry.MaskRed = s.MaskColor.red;
        entry.MaskGreen = s.MaskColor.green;
        entry.MaskBlue = s.MaskColor.blue;
    }
}

void KeyCommands::SetDropColor()
{
    // The check comes before the pixel is read, so the user gets the message even when no logo is
    // loaded.
    if (host.dropShadowValue() != 1) {
        message(QStringLiteral("Please Enable the Drop Shadow Function First"));
        return;
    }
    const gdi::ColorRef c = fillPixelAtClick();
    if (c == gdi::ClrInvalid)
        return;
    host.showDropReadout(colourReadout(c));
}

void KeyCommands::SetMaxIntensity()
{
    forms::BusyPointer pointer;
    host.setMaxIntensity(maxKeyIntensity(s.LogoPixelRows));
}

void KeyCommands::mnuSetKey_Click()
{
    if (busy_)
        return;
    // Maps the selected page to SetMaskColor's argument. Page 4 picks from the logo like page 0,
    // and page 3 passes 3, for which nothing happens.
    static constexpr int kPageArgument[5] = {0, 1, 2, 3, 0};
    int page = 0;
    for (int i = 0; i < 5; ++i)
        if (host.pageSelected(i))
            page = kPageArgument[i];
    SetMaskColor(page);
}

void KeyCommands::mnuSetDrop_Click()
{
    if (!busy_)
        SetDropColor();
}

// ---- self key --------------------------------------------------------------

void KeyCommands::SetSelfKey2()
{
    if (busy_)
        return;
    if (!s.FillDC || !s.FillBitmap) {
        message(kNoLogo);
        return;
    }
    // Holding the fill here keeps it alive across the doEvents calls below, even if an event
    // handler replaces it in the state.
    const gdi::DibPtr fill = s.FillBitmap;
    // Sizes and header from the fill bitmap itself.
    const std::int32_t w = fill->width();
    const std::int32_t h = fill->absHeight();
    const gdi::BitmapInfo info = gdi::makeBitmapInfo(w, fill->height(), 24);

    gdi::PictureSurface& key0 = host.PictKey(0);
    key0.setHeight(h);
    key0.setWidth(w);
    key0.setTop(0);
    key0.setLeft(0);
    key0.setForeColor(Green);
    key0.setVisible(false);
    // The old key's surface and bitmap are released before their handles are overwritten, as
    // ReleaseDib needs all three together.
    if (s.KeyDC)
        imaging::ReleaseDib(s.KeyDC, s.KeyBitmap, s.KeyOldBitmap);
    s.KeyDC = gdi::createCompatibleDC();
    key0.setVisible(true);
    s.KeyBitmap = gdi::createDIBSection(info);
    // The displaced bitmap is kept because it has to go back into the surface when the key is
    // released.
    s.KeyOldBitmap = gdi::selectObject(s.KeyDC.get(), s.KeyBitmap);
    // SrcPaint combines source and target with a bitwise OR, so over a black bitmap the key
    // becomes a copy of the fill.
    if (!s.KeyBitmap || !gdi::bitBlt(s.KeyDC.get(), 0, 0, w, h, s.FillDC.get(), 0, 0, gdi::SrcPaint)) {
        pictureError(kErrorLoadingDib, gdi::getLastError());
        return;
    }
    gdi::bitBlt(&key0.hdc(), 0, 0, w, h, s.KeyDC.get(), 0, 0, gdi::SrcCopy);
    key0.refresh();
    key0.move(host.Picture5(0).left(), host.Picture5(0).top());
    host.doEvents();
    s.CurrentFilePath = host.CD1FileName();
    s.PictureLoaded = true;

    gdi::PictureSurface& key1 = host.PictKey(1);
    key1.setTop(host.Picture5(1).top());
    key1.setLeft(host.Picture5(1).left());
    // Pane 1 is a quarter of the size each way: a fill 720 wide gives a pane 180 wide.
    key1.setWidth(w / 4.0);
    key1.setHeight(h / 4.0);
    key1.setVisible(false);
    host.Picture5(0).setVisible(false);
    quarterCopy(key0, key1, w, h);
    key1.refresh();

    std::vector<std::uint8_t> keyBytes;
    // KeyBytes receives the fill's bytes here, and the local keyBytes those of the new key. Both
    // use the fill's header, so equal positions mean the same pixel.
    gdi::getDIBits(*fill, 0, h, s.KeyBytes, info);
    gdi::getDIBits(*s.KeyBitmap, 0, h, keyBytes, info);

    s.DibRowStride = imaging::DibRowBytes(std::int64_t(w) * 3);
    gdi::BitmapInfo comboInfo = gdi::makeBitmapInfo(w, fill->height(), 24);
    // The image size is stride times lines, multiplied in 64 bits before it is narrowed for the
    // header.
    comboInfo.header.sizeImage = std::uint32_t(std::int64_t(s.DibRowStride) * h);
    s.PixelBytes = selfKeyCombine(s.KeyBytes, keyBytes);

    if (s.ComboDC)
        imaging::ReleaseDib(s.ComboDC, s.ComboBitmap, s.ComboOldBitmap);
    s.ComboDC = gdi::createCompatibleDC();
    s.ComboBitmap = gdi::createDIBSection(comboInfo);
    s.ComboOldBitmap = gdi::selectObject(s.ComboDC.get(), s.ComboBitmap);
    // setDIBits dereferences the bitmap, so the null test must stay in front of it.
    if (!s.ComboBitmap || gdi::setDIBits(*s.ComboBitmap, 0, h, s.PixelBytes, comboInfo) == 0) {
        pictureError(kErrorLoadingCombo, gdi::getLastError());
        return;
    }
    key0.setVisible(false);
    gdi::PictureSurface& combo0 = host.PictCombo(0);
    gdi::PictureSurface& combo1 = host.PictCombo(1);
    combo0.cls();
    combo0.setVisible(true);
    if (!gdi::bitBlt(&combo0.hdc(), 0, 0, w, h, s.ComboDC.get(), 0, 0, gdi::SrcCopy)) {
        pictureError(kDibCopyError, gdi::getLastError());
        return;
    }
    // The small pane is reduced from pane 0, so it has to follow the full-size copy.
    quarterCopy(combo0, combo1, w, h);
    combo0.refresh();
    combo1.refresh();
    host.doEvents();
    // Both values are set again because event handlers run by doEvents may have changed them.
    s.CurrentFilePath = host.CD1FileName();
    s.PictureLoaded = true;
}

} // namespace formatting

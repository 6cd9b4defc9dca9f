// The program's start-up (Form_Load) and shut-down (Form_QueryUnload,
// Form_Unload) and the window's small activation and mouse handlers.
#include "common/HeldSettings.h"
#include "common/clsRegistryClone.h"
#include "common/clsSystemFolder.h"
#include "common/frmAbout.h"
#include "library/SettingsAccess.h"
#include "studio/animation/AnimationController.h"
#include "studio/clocks/ClocksController.h"
#include "studio/formatting/FormattingController.h"
#include "studio/link/UnitLink.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/BandContainer.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart.h"
#include "studio/shell/frmStart_Standards.h"
#include "studio/slate/SlateController.h"

#include "library/Enumerations.h"
#include "library/clsFontManager.h"
#include "library/clsOrvansRegistry.h"
#include "platform/forms/AfterShown.h"
#include "platform/forms/DoEvents.h"
#include "platform/forms/HeldWindows.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/registry/Registry.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>

#include <exception>
#include <utility>

using orvanetalun::clsFontManager;
using orvanetalun::clsOrvansRegistry;

namespace {

// Runs one start-up or shut-down step. A step that fails is reported in the
// debug log and skipped; the next step runs.
template <class F>
void step(const char* name, F&& body)
{
    // The handlers go from the most telling to the least: VB error number and text, then what(),
    // then just the step's name. No exception from the body gets past them, but whatever the body
    // changed before it threw stays changed, so a later step must cope with a half-done earlier
    // one.
    try {
        body();
    } catch (const vb::VbError& e) {
        qWarning().noquote() << "Tessaline start-up:" << name << "skipped: error" << e.number() << e.description();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Tessaline start-up:" << name << "skipped:" << e.what();
    } catch (...) {
        qWarning().noquote() << "Tessaline start-up:" << name << "skipped";
    }
}

// Selects entry index of a list; an index the list does not hold leaves it as it was.
void selectEntry(QComboBox* list, double index)
{
    // Settings hold indexes as text and arrive here as doubles, so they are rounded to the nearest
    // whole number, halves to the even one: 2.5 gives 2 and 3.5 gives 4.
    const int i = static_cast<int>(vb::RoundHalfEven(index));
    // -1 is let through because Qt takes it as "no entry selected". With 5 entries, 4 is selected,
    // while 5 and -2 change nothing.
    if (i >= -1 && i < list->count())
        list->setCurrentIndex(i);
}

} // namespace

// First half of the start-up: settings store, platform check and window placement. It ends either
// by closing the window, when CanRunFlag has been cleared, or by setting restPending_, which lets
// finishStart run the second half, Form_LoadRest.
void frmStart::Form_Load()
{
    StudioState& s = state_;
    AnimationController animation(state(), *this);
    ClocksController clocks(state(), *this);
    // The start-up stores many settings: they reach the file once, when the window is on the screen.
    heldSettings_ = std::make_unique<registry::HeldWrites>();
    // The callback is registered before the platform check has decided anything. finishStart
    // therefore tests restPending_, which is set only at the end of this method, and a call after
    // a refusal does not load the rest.
    new forms::AfterShown(this, [this] { finishStart(); });

    // 1-2. Data folder and settings store.
    step("data folder", [&] { s.AppDataFolder = clsSystemFolder(studio::kAppTitle).AppPath(); });
    // If the store cannot be created, SettingsRegistry stays null and the start-up goes on. Code
    // that dereferences it must test it first, as the settings copy does.
    step("settings store", [&] {
        s.SettingsRegistry = std::make_shared<clsOrvansRegistry>();
        s.SettingsRegistry->setAppName(studio::kAppTitle);
    });
    // 3. One-time copy of the machine-wide settings.
    step("settings copy", [&] {
        if (s.SettingsRegistry)
            cloneMachineSettingsOnce(*s.SettingsRegistry);
    });
    // 4. Product series.
    step("product series", [&] {
        // Only the exact text "7200" gives Platform 1. A missing setting falls back to "7300", and
        // that or any other text gives 2. The last step of Form_LoadRest turns 1 into series mode
        // 1 and 2 into mode 0.
        s.Platform = orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"),
                                              QStringLiteral("Platform"), QStringLiteral("7300"))
                             == QLatin1String("7200")
                         ? 1
                         : 2;
    });
    // 5. Set-up procedures of the clock and animation areas.
    step("date images", [&] { clocks.SetUpDateImages(); });
    step("invert segment button", [&] { animation.AddInvertSegmentButton(); });
    step("text logo choices", [&] { clocks.LoadLogoChoices(); });
    // 7-11.
    step("scroll bars", [&] {
        // Picture3 becomes the owner of both bars, and their positions now count from its corner.
        // Qt also hides a widget when its parent changes, so the bars stay unseen until something
        // shows them.
        HScroll1->setParent(Picture3);
        VScroll1->setParent(Picture3);
    });
    s.ScrollGuard = false;
    // One blank entry makes index 0 valid from here on. Form_Activate acts only on more than one
    // entry, so it leaves the slate lists alone while this is the only one.
    s.SlateObjects.assign(1, SlateObject{});
    // The flag must be set before the platform check, which receives the state and can clear it.
    // Without an installed check it stays true and the start-up carries on.
    s.CanRunFlag = true;
    s.TextChoosen = {false, false};
    s.ACLKChoosen = false;
    s.DateChoosen = false;
    // 12. Platform check.
    step("platform check", [&] {
        if (platformCheck)
            platformCheck(s);
    });
    // 13.
    step("pending events", [&] { forms::DoEvents(); });
    // 14.
    step("slate tool bar", [&] { Toolbar2[0]->setFixedHeight(forms::twipsToPixels(2000)); });
    // 15-17. Window placement.
    QString slatePrompt;
    // The prompt setting is read in its own step and kept in a variable outside it, because the
    // menu entry that needs it is set only after the window has been placed.
    step("slate prompt", [&] {
        slatePrompt = orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"),
                                               QStringLiteral("mprompt"), QStringLiteral("0"));
    });
    step("window placement", [&] {
        // Placement is reckoned in twips, 1440 to the inch, or 15 to a pixel at 96 dpi. The
        // fallback for a machine without a primary screen, 15360 by 11520, is thus 1024 by 768
        // pixels.
        const QRect screen = QGuiApplication::primaryScreen()
                                 ? forms::pixelsToTwips(QGuiApplication::primaryScreen()->geometry())
                                 : QRect(0, 0, 15360, 11520);
        // The default passes through text so that stored and default values take the same path
        // through Val. With no stored placement, the result is the top left corner and the full
        // size of the primary screen.
        auto number = [&](const char* key, int def) {
            return vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"),
                                                    QLatin1String(key), QString::number(def)));
        };
        QRect place(static_cast<int>(number("frmLeft", 0)), static_cast<int>(number("frmTop", 0)),
                    static_cast<int>(number("frmWidth", screen.width())),
                    static_cast<int>(number("frmHeight", screen.height())));
        // A placement that lies off every screen (a screen since removed) comes back to the work area.
        setPlacementTwips(forms::keepOnScreenTwips(place));
        Form_Resize();
    });
    // The stored flag runs opposite to the tick: "0", which is also the default, ticks the entry,
    // and any other text clears it.
    step("save slate prompt", [&] { mnuSaveSlate->setChecked(slatePrompt == QLatin1String("0")); });
    // 18. A refused platform: close the other windows and the main window; the start-up ends.
    if (!s.CanRunFlag) {
        // This happens before restPending_ is set, so painting is still on and no windows are
        // being held: the refusal has neither to undo.
        for (const char* name : {"frmCheckList", "frmEffects", "frmProgress", "Map", "frmSlate"})
            unloadWindow(QLatin1String(name));
        if (aboutWindow)
            aboutWindow->close();
        close();
        if (!unloaded_) { // a window that was never shown has no close event to run
            Form_QueryUnload();
            Form_Unload();
        }
        return;
    }
    // The window goes on the screen with its placement fitted to the work area (the fit of
    // step 33 then finds it so). The rest runs right after, before anything of the window is
    // painted; the windows it shows wait for its end.
    step("fit window", [&] { FitMainWindow(); });
    // These three settings form one state and must be undone together. finishStart does so after
    // the rest has run, Form_Unload when the window closes earlier. An exit that missed it would
    // leave the window unpainted and the held windows waiting.
    restPending_ = true;
    heldWindows_->holdUntilReleased();
    setUpdatesEnabled(false);
}

// Second half of the start-up, run once the window has been shown. It loads the rest if Form_Load
// asked for it, lets painting and the held windows go on, and ends the holding back of settings.
void frmStart::finishStart()
{
    // The flag is cleared before the rest runs. A nested call then cannot start it twice, and a
    // Form_Unload arriving meanwhile leaves the release to the lines below.
    if (std::exchange(restPending_, false)) {
        Form_LoadRest();
        setUpdatesEnabled(true);
        heldWindows_->release();
    }
    // Stands outside the condition because Form_Load begins the hold before it knows whether the
    // platform is accepted. heldSettings_ can already be null here, since Form_Unload resets it.
    endHeldWrites(heldSettings_, studio::kAppTitle);
}

// Runs with painting switched off, so the changes of page, standard and zoom on the way are not
// seen one by one. The order matters: the standard is selected before the pages are set up, the
// pages come before the zoom button, and the slate lists are filled before their stored entries
// are selected.
void frmStart::Form_LoadRest()
{
    StudioState& s = state_;
    StandardsController standards(*this);
    SlateController slate(state(), *this);
    AnimationController animation(state(), *this);
    // 6. Font catalogue. Only the clock settings window reads it, so its fonts are added
    // the first time that window is loaded: scanning the installed fonts takes longer the
    // more a machine has.
    step("font catalogue", [&] {
        s.FontManager = std::make_shared<clsFontManager>();
        const int mode = vb::CInt(vb::Val(orvanetalun::readSetting(
            s.SettingsRegistry.get(), QStringLiteral("ACLK"), QStringLiteral("UseEnhancedFont"), QStringLiteral("1"))));
        // The menu tick and the font manager's mode come from the same number and so agree: 0 is
        // off, any other value is on, and a missing setting counts as 1.
        mnuEnhancedFontsSupport->setChecked(mode != 0);
        s.FontManager->RetrieveFontInfoWhenRead(mode == 0 ? orvanetalun::eEnhancedFonts::tEnhancedFontsOff
                                                          : orvanetalun::eEnhancedFonts::tEnhancedFontsOn);
    });
    // 19-22.
    step("elapsed time", [&] { lPCSerial->setText(QStringLiteral("Elapsed Time = 00:00:00")); });
    // Must come before the fill pane step below, which uses it as the index into Picture5.
    s.CurrentLogo = 0;
    step("slate palette", [&] { slate.setcScroll(); });
    step("link state", [&] { linkStartup(); });
    step("undo format", [&] { mnuUndoForm->setEnabled(false); });
    // 24.
    step("status bar", [&] {
        sbStatus->setPanelPicture(2, 4);
        sbStatus->Refresh();
    });
    // 25.
    s.ScreenTwipsPerPixelX = 1;
    s.ScreenTwipsPerPixelY = 1;
    // 28-29. Work arrays of the animation builder.
    step("animation tables", [&] {
        // One segment holding one default frame, and one attribute entry beside it, so that index
        // 0 is valid in both tables.
        s.AnimSegments.assign(1, AnimSegment{AnimFrame{}});
        s.AnimSegmentAttrs.assign(1, AnimSegmentAttr{});
        AnimFileEntry none, keySignal, notSelected;
        none.FileName = QStringLiteral("None");
        keySignal.FileName = QStringLiteral("Key Signal");
        notSelected.FileName = QStringLiteral("Not Selected");
        // The key list starts with two fixed entries and the fill list with one. A file appended
        // later therefore gets index 2 or higher among the keys and 1 or higher among the fills.
        s.AnimKeyFiles = {none, keySignal};
        s.AnimFillFiles = {notSelected};
        cLogoList->setCurrentIndex(0);
        cKeyList->setCurrentIndex(0);
    });
    // 30-32.
    step("logo preview", [&] { standards.SetLogoPreview(); });
    step("fill pane", [&] { Picture5[static_cast<size_t>(s.CurrentLogo)]->surface().setVisible(false); });
    s.PictureLoaded = false;
    s.LogoFormatted = false;
    // 33.
    step("fit window", [&] { FitMainWindow(); });
    step("check list", [&] { ResetCheckList(); });
    // 35. Video standard.
    step("video standard", [&] {
        selectStandard(vb::CInt(vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("File"),
                                                                 QStringLiteral("Standard"), QStringLiteral("2")))));
    });
    // 36. Pages: every page but Animation is set up once, the stored page shown last.
    const int storedStandard = selectedStandard();
    step("pages", [&] {
        // Read before the loop but converted only after it. A value that CInt rejects then still
        // leaves the four pages set up, with page 0 showing.
        const double stored = vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("File"),
                                                               QStringLiteral("Page"), QStringLiteral("0")));
        // Each page set up stores itself as the page shown: only the last one is written.
        holdingPage_ = true;
        // Both guards also run when a page switch throws, in reverse order: unseenPage_ is cleared
        // first, then the hold ends and the page is written. A null heldPage_ means that no page
        // stored itself, and then the setting is left alone.
        const auto store = qScopeGuard([this] {
            holdingPage_ = false;
            if (!heldPage_.isNull())
                orvanetalun::writeSetting(state_.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Page"),
                                          std::exchange(heldPage_, QString()));
        });
        // Pages 4, 3 and 1 are set up unseen: the Logo page's switch then sets every frame and
        // band and lays the window out, as it would after them.
        const auto unseen = qScopeGuard([this] { unseenPage_ = false; });
        // Page 2 is the one left out. With a stored page of 3 the switches are 4, 3 and 1 unseen,
        // then 0 and 3 seen.
        for (int page : {4, 3, 1, 0}) {
            unseenPage_ = page != 0;
            selectView(page);
        }
        unseenPage_ = false;
        selectView(vb::CInt(stored));
    });
    // 37. The zoom button, when the stored standard is still selected.
    step("zoom button", [&] {
        // Setting up the pages can change the selected standard. The stored zoom is applied only
        // if the selection is still what it was before them; otherwise the button keeps its state.
        if (selectedStandard() == storedStandard)
            Toolbar1[1]->setValue(6, vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("File"),
                                                                      QStringLiteral("Zoom"), QStringLiteral("1")))
                                         == 1);
    });
    // 38.
    step("auto filter", [&] {
        mnuAutoFilter->setChecked(vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("File"),
                                                                   QStringLiteral("AutoFilter"), QStringLiteral("1")))
                                  == 1);
        mnuAutoFC->setChecked(vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("File"),
                                                               QStringLiteral("AutoFC"), QStringLiteral("0")))
                              == 1);
    });
    // 39-41. Slate fonts, with the progress window while the lists fill.
    step("progress window", [&] { showProgress(QStringLiteral("Loading Environment, Please Wait")); });
    // Replaces the blank entry from Form_Load with one that carries the canvas font. Qt reports a
    // point size of -1 when a font was sized in pixels.
    step("slate object", [&] {
        SlateObject first;
        first.FontName = pbSlate->font().family();
        first.PointSize = pbSlate->font().pointSizeF();
        s.SlateObjects.assign(1, first);
    });
    step("slate fonts", [&] { slate.LoadFonts(); });
    // Hiding is a step of its own, so the progress window goes away even when loading the fonts
    // fails.
    step("progress window", [&] { hideProgress(); });
    // 42.
    step("slate start", [&] { slate.SlateStart(); });
    // 43. The slate font; an index past the list's end leaves the list as it was.
    step("slate font", [&] {
        const double f = vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"),
                                                          QStringLiteral("Font"), QStringLiteral("0")));
        // An index below 0 or at or past the end selects the first font, or none in an empty list.
        // With 40 fonts, 12 selects 12 and 40 selects 0. Only a fraction that rounds up to the
        // count, such as 39.6, reaches selectEntry and leaves the list as it was.
        if (f < 0 || f >= cFontList->count())
            cFontList->setCurrentIndex(cFontList->count() > 0 ? 0 : -1);
        else
            selectEntry(cFontList, f);
    });
    // 44.
    step("point size", [&] {
        const double p = vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"),
                                                          QStringLiteral("Point"), QStringLiteral("0")));
        // Differs from the font above: a negative value selects the first size, but one past the
        // end goes to selectEntry, which keeps the current selection.
        if (p < 0)
            cPointSize->setCurrentIndex(0);
        else
            selectEntry(cPointSize, p);
    });
    // 45-47.
    s.CurrentFilePath = QStringLiteral("unsaved");
    step("standard", [&] { standards.setStandard(); });
    step("network info", [&] { linkNetworkInfo(); });
    // 48. Thumbnails.
    step("thumbnails", [&] {
        // Only a value that rounds to 1 counts as on. The result is written back as "1" or "0", so
        // a missing setting becomes "1" and a stored 5 becomes "0".
        const bool on =
            vb::CInt(vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"),
                                                      QStringLiteral("ThumbnailFlag"), QStringLiteral("1"))))
            == 1;
        mnuSaveThumbnails->setChecked(on);
        s.ThumbnailsOn = on;
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"), QStringLiteral("ThumbnailFlag"),
                                  on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // 49. Image preview.
    step("image preview", [&] {
        const bool on = vb::CInt(vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"),
                                                                  QStringLiteral("ImagePreview"), QStringLiteral("1"))))
                        == 1;
        mnuImagePreview->setChecked(on);
        s.ImagePreviewOn = on;
        if (on)
            animation.ShowAnimationPreview();
        else
            animation.HideAnimationPreview();
        // Written after the preview has been shown or hidden. If that throws, the step ends there
        // and the stored value stays as it was, though the menu tick and ImagePreviewOn have
        // already changed.
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"), QStringLiteral("ImagePreview"),
                                  on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // 50. Product-series mode, last.
    step("series mode", [&] { linkSeriesMode(s.Platform == 1 ? 1 : 0, false); });
}

void frmStart::Form_Activate()
{
    step("activate", [&] {
        if (state_.SlateObjects.size() > 1) {
            // An index of -1 means that the list has no selection. The font then falls back to the
            // first entry, whereas the point size is read again from its setting; a selection
            // already made is kept.
            if (cFontList->currentIndex() < 0 && cFontList->count() > 0)
                cFontList->setCurrentIndex(0);
            if (cPointSize->currentIndex() < 0)
                selectEntry(cPointSize,
                            vb::Val(orvanetalun::readSetting(state_.SettingsRegistry.get(), QStringLiteral("Slate"),
                                                             QStringLiteral("Point"), QStringLiteral("0"))));
        }
    });
}

void frmStart::Form_MouseUp()
{
    MouseHeld = false;
    state_.PaletteScrollHeld = false;
}

void frmStart::Form_QueryUnload()
{
    for (BandContainer* container : CBtools)
        if (container)
            container->removeAllBands();
}

// Runs its work once, whether called directly or through closing. Settings are written and the
// other windows closed while the registry object is still held; the shared objects are let go only
// after that.
void frmStart::Form_Unload()
{
    if (unloading_ || unloaded_)
        return;
    // Blocks a nested call while the steps below close other windows; unloaded_ blocks the calls
    // that come after the end.
    unloading_ = true;
    // Closed before its start-up's end: the rest of it no longer runs.
    if (std::exchange(restPending_, false)) {
        setUpdatesEnabled(true);
        heldWindows_->release();
    }
    StudioState& s = state_;
    step("work bitmaps", [&] { FormattingController(state(), keyCommands()).resetDIBs(); });
    step("work arrays", [&] { EraseWorkArrays(); });
    // A minimized window writes no placement, so the last stored one serves the next start. The
    // install directory and version text share this block and are skipped with it.
    if (!isMinimizedState()) {
        step("placement", [&] {
            // Left, top, width and height go out in twips under the same four keys that Form_Load
            // reads, so the unit must change in both places or in neither.
            const QRect place = placementTwips();
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"), QStringLiteral("frmLeft"),
                                      QString::number(place.left()));
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"), QStringLiteral("frmTop"),
                                      QString::number(place.top()));
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"), QStringLiteral("frmWidth"),
                                      QString::number(place.width()));
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"), QStringLiteral("frmHeight"),
                                      QString::number(place.height()));
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"),
                                      QStringLiteral("InstallDirectory"),
                                      QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("VersionInfo"),
                                      studio::versionText());
        });
    }
    step("other windows", [&] {
        if (aboutWindow)
            aboutWindow->close();
        for (const char* name : {"frmCheckList", "frmEffects", "frmInsDel", "frmPrint", "frmProgress", "frmSaveSlate",
                                 "Map", "frmSlate", "frmAnalogClock"})
            unloadWindow(QLatin1String(name));
    });
    s.SettingsRegistry.reset();
    s.FontManager.reset();
    // Still set when the window closes before finishStart has ended the hold. It is dropped after
    // the last setting above has been written, so those writes fall within the hold.
    heldSettings_.reset();
    // Set before unloading_ is cleared, so that at least one of the two flags blocks a second run
    // at every moment.
    unloaded_ = true;
    unloading_ = false;
}

void frmStart::mnuExit_Click()
{
    // Wrapped as a step so that an error while closing the port cannot keep the program from
    // closing.
    step("serial port", [&] { linkClosePort(); });
    close();
}

// Leaves the tables empty, not in their start-up state: index 0, which Form_Load and Form_LoadRest
// made valid in the slate and segment tables, is no longer there afterwards.
void frmStart::EraseWorkArrays()
{
    StudioState& s = state_;
    s.PixelBytes.clear();
    s.FileBytes.clear();
    s.TgaBytes.clear();
    s.KeyBytes.clear();
    s.KeyBytes2.clear();
    s.ComboBytes.clear();
    s.SlateObjects.clear();
    for (AnimSegment& segment : s.AnimSegments)
        segment.clear();
    for (AnimSegment& segment : s.AnimSegmentsCopy)
        segment.clear();
    s.AnimSegments.clear();
    s.AnimSegmentsCopy.clear();
    s.AnimFillFiles.clear();
    s.AnimKeyFiles.clear();
    s.AnimSegmentAttrs.clear();
    s.HandsImageData.clear();
    // Taken by reference, so the clearing reaches the link's own packet buffers and not a copy.
    unitlink::LinkProtocol& link = unitLink().protocol();
    link.ReceivedPacket.clear();
    link.LastDataPacket.clear();
}

void frmStart::mnuSeries_Click(int index)
{
    // The index uses the same coding as the call at the end of Form_LoadRest, 1 for Platform 1 and
    // 0 otherwise. The second argument is true for a menu choice and false at start-up.
    step("series mode", [&] { linkSeriesMode(index, true); });
}

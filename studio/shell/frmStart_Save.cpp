// Saving the logo (cbSave, "Save Logo" in the "Logo Control" menu) and the
// audio logo window: the window's side of formatting::SaveLogo and
// formatting::frmAudioProcess, and the writers they use, bound to this
// window's panes, menus and effects.
#include "studio/shell/frmStart_Areas.h"

#include "common/HandlerGuard.h"
#include "studio/animation/AnimationSave.h"
#include "studio/clocks/ClockLogoInput.h"
#include "studio/formatting/FormattingController.h"
#include "studio/formatting/SaveLogo.h"
#include "studio/formatting/frmAudioProcess.h"
#include "studio/imaging/SizeReadouts.h"
#include "studio/link/SendCommand.h"
#include "studio/logofile/AnimationLogoWriter.h"
#include "studio/logofile/HdLogoWriter.h"
#include "studio/logofile/LogoThumbnail.h"
#include "studio/logofile/SdLogoWriter.h"
#include "studio/logofile/frmEffects.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/Map.h"
#include "studio/shell/PressButton.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmCheckList.h"
#include "studio/shell/frmStart_Standards.h"

#include "library/clsFontCoordinates.h"
#include "platform/forms/HeldPaints.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/vb/Vb.h"
#include "studio/model/StudioLogging.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

namespace {

// Position and size come from the picture surface inside the box, not from the box widget itself,
// and are narrowed to float for the writers. The box is dereferenced without a test, so it must
// already exist.
PaneGeometry paneOf(const forms::PictureBox* box)
{
    const gdi::PictureSurface& s = box->surface();
    return {float(s.left()), float(s.top()), float(s.width()), float(s.height())};
}

// Folds the current-logo index into the two pane elements: 0 and negative values give 0, and 1 or
// more gives 1, so an index of 2 still picks element 1.
std::size_t element(qint16 index)
{
    return index > 0 ? 1u : 0u;
}

} // namespace

// The window as the save, the audio window and the animation writer see it.
class frmStartSaveHost : public formatting::SaveLogoHost, public formatting::AudioLogoHost, public AnimationFrameHost {
public:
    // The host keeps a reference to the window, and the writers and callbacks it hands out capture
    // the host, so it must outlive them and stay at the same address.
    explicit frmStartSaveHost(frmStart& window) : w(window), clock_(window.state()) {}

    // SaveLogoHost and AudioLogoHost
    forms::CommonDialog& CD1() override { return w.CD1; }
    // wireSave creates the check box only after the host is built, so until then a missing box
    // counts as not ticked.
    bool cAnni1Checked() const override { return w.cAnni1 && w.cAnni1->isChecked(); }
    void RememberLoadFolder(std::int16_t mode) override { w.pictures().RememberLoadFolder(mode); }
    void setCheckListItem(int index, int value) override { w.checkList().setValue(index, value); }
    void setUndoFormatEnabled(bool enabled) override { w.mnuUndoForm->setEnabled(enabled); }
    void setSerialSettings(const QString& settings) override { w.MSComm1().SetSettings(settings); }
    void LoadLogoFile() override { w.LoadLogoFile(); }
    void pressSendButton() override { pressButton(w.btnSendCommand); }
    bool maySendStart() override { return w.sendCommand().MaySendStart(); }
    void sendFile(const QString& path) override { w.sendCommand().SendFile(path); }
    // The clock model's hand sources; a clock logo without a clock model is refused.
    formatting::SaveClockHands* clockHands() override { return w.state().AnalogClock ? &clock_ : nullptr; }

    // AnimationFrameHost
    bool loadFrameFill(const QString& path) override
    {
        StudioState& s = w.state();
        // The position of pane 0 is kept and put back after the import, so that whatever the
        // import does to it, each frame starts from the same place.
        gdi::PictureSurface& pane0 = w.Picture5[0]->surface();
        const double left = pane0.left();
        const double top = pane0.top();
        // Kept to tell a new bitmap from the old one after the import.
        const gdi::DibPtr before = s.FillBitmap;
        // CheckFileType is given only the kind. The path reaches it through the dialog's file
        // name, which therefore has to be set first.
        w.CD1.setFileName(path);
        w.CheckFileType(QStringLiteral("Image"));
        pane0.move(left, top);
        w.Picture5[element(s.CurrentLogo)]->show();
        // PictureLoaded may still be set from an earlier frame, so the flag alone proves nothing.
        // The fill bitmap must also exist and differ from the one held before the import.
        return s.PictureLoaded && s.FillBitmap && s.FillBitmap != before;
    }
    bool loadFrameKey(const QString& path) override
    {
        StudioState& s = w.state();
        const gdi::DibPtr before = s.KeyBitmap;
        w.CD1.setFileName(path);
        w.CheckFileType(QStringLiteral("Key"));
        // The key counts as loaded only if the import put a new bitmap in place. On failure the
        // method leaves before KeyLoaded and the controls below are changed.
        if (!s.KeyBitmap || s.KeyBitmap == before)
            return false;
        w.mnuKeyOnly->setEnabled(true);
        s.KeyLoaded = true;
        // With a key loaded from a file the drop shadow is both cleared and locked, so it cannot
        // be ticked again while this key is in use.
        w.cDropShad->setChecked(false);
        w.cDropShad->setEnabled(false);
        return true;
    }
    void makeMaskKey() override
    {
        // The button's state is set first and its handler is then called directly with the same
        // bar and button numbers, so the handler runs with the button already down.
        w.Toolbar1[3]->setValue(1, true);
        w.Toolbar1_ButtonClick(3, 1);
    }
    bool formatFrame() override
    {
        pressButton(w.cbTrim);
        // The press itself reports nothing here, so the answer is the LogoFormatted flag as it
        // stands after the trim.
        return w.state().LogoFormatted;
    }
    void readFrameAhead(const QString& path) override
    {
        if (frmStart::ImportsAsPicture(path)) // a TGA frame goes by a road of its own
            w.importer().readAhead(path);
    }
    void dropFramesReadAhead() override { w.importer().dropReadAhead(); }
    // This and the key variant below lend a plain pointer. The state keeps ownership, so the
    // pointer must not be kept past a change of the state's device context.
    gdi::DeviceContext* formattedFillDC() override { return w.state().FormattedFillDC.get(); }
    gdi::DeviceContext* formattedKeyDC() override { return w.state().FormattedKeyDC.get(); }
    void setCD1FileName(const QString& path) override { w.CD1.setFileName(path); }
    void setStatus(const QString& text, int image) override
    {
        w.SetStatusText(3, text);
        w.SetStatusImage(image);
        // The writers report from inside one long call, so the bar is refreshed here and not left
        // for a later repaint.
        w.RefreshStatusBar();
    }
    void msgBox(const QString& text) override { forms::MsgBox(text, forms::vbOKOnly); }

    // The still writers' input from the window.
    SdLogoInput stillInput()
    {
        // The input borrows from the window: device contexts, the preview and the callbacks all
        // refer to objects owned by the state or this host. It is meant for one build and is
        // gathered afresh for each save.
        StudioState& s = w.state();
        SdLogoInput in;
        sdLogoInputFromState(in, s);
        analogClockInputFromState(in.clock, s);
        in.FormattedFillDC = s.FormattedFillDC.get();
        in.FormattedKeyDC = s.FormattedKeyDC.get();
        in.reader.keyPaneWidth = float(w.PictPixnewKey[0]->surface().width());
        in.reader.keyPaneHeight = float(w.PictPixnewKey[0]->surface().height());
        // The reader's panes are those of element 0 whatever logo is current, while the two pane
        // values after them follow CurrentLogo. With CurrentLogo 1, formattedFill comes from
        // PictPixnew[0] and formattedPane from PictPixnew[1].
        in.reader.formattedFill = paneOf(w.PictPixnew[0]);
        in.reader.unformattedFill = paneOf(w.Picture5[0]);
        in.formattedPane = paneOf(w.PictPixnew[element(s.CurrentLogo)]);
        in.unformattedCurrentHeight = float(w.Picture5[element(s.CurrentLogo)]->surface().height());
        in.effects = frmEffects::instance(w.windows, &w).positions();
        // A menu entry that does not exist counts as unchecked. The size of the input array sets
        // the limit, so the menu array must have at least as many places. The same holds for the
        // quick entries below.
        for (std::size_t i = 0; i < in.gpi.size(); ++i)
            in.gpi[i] = w.mnuGPIA[i] && w.mnuGPIA[i]->isChecked();
        for (std::size_t i = 0; i < in.quick.size(); ++i)
            in.quick[i] = w.mnuQS[i] && w.mnuQS[i]->isChecked();
        // The clock is worked out here, when the callback is made, so in.clock has to be filled
        // before this line. CurrentLogo, by contrast, is read when the writer calls back.
        in.writeThumbnail = [this, clock = thumbnailAnalogClockFrom(in)](
                                fs::ByteWriter& out, const logofile::LogoHeaderFields& fields, int) {
            writeThumbnail(out, fields, element(w.state().CurrentLogo), clock);
        };
        in.status = [this](const QString& text, int image) { setStatus(text, image); };
        // The text elements are measured on the full fill pane, where their first images lie.
        preview_ = std::make_unique<orvanetalun::PictureSurfaceFontPicture>(w.Picture5[0]->surface());
        // Only a plain pointer goes into the input; preview_ owns the object. The next stillInput
        // call replaces it, which ends the life of the pointer in an earlier input.
        in.preview = preview_.get();
        const std::vector<TextImage>& images = s.TextImages.ImgText;
        // An index past the end of the list yields a default TextImage instead of reading out of
        // range, so a state with few text images still gives a complete input.
        auto imageOf = [&](std::size_t index) {
            const TextImage img = index < images.size() ? images[index] : TextImage{};
            return TextElementImage{img.Left, img.Top, img.Width};
        };
        in.temperature.image = imageOf(0);
        in.digitalClock.image = imageOf(1);
        // The date's image is at index 8, so it is found only when the list has at least nine
        // entries; with fewer, the default image from imageOf is used.
        in.date.image = imageOf(8);
        return in;
    }

    // Gathers the input for the animation writers, with the panes of the current logo and those of
    // element 0 side by side; for CurrentLogo 0 both pairs are the same. The padding choice is not
    // made here, so the caller sets padToMultipleOf8 before writing.
    AnimationWriterInput animationInput(const QString& outputPath)
    {
        StudioState& s = w.state();
        AnimationWriterInput in;
        in.outputPath = outputPath;
        in.unformattedPane = paneOf(w.Picture5[element(s.CurrentLogo)]);
        in.unformattedPane0 = paneOf(w.Picture5[0]);
        in.formattedPane = paneOf(w.PictPixnew[element(s.CurrentLogo)]);
        in.formattedPane0 = paneOf(w.PictPixnew[0]);
        // This assigns the reader as a whole, so the pane sizes and geometry must be filled in
        // after it or they would be overwritten.
        in.reader = textElementInput(s);
        in.reader.keyPaneWidth = float(w.PictPixnewKey[0]->surface().width());
        in.reader.keyPaneHeight = float(w.PictPixnewKey[0]->surface().height());
        in.reader.formattedFill = in.formattedPane0;
        in.reader.unformattedFill = in.unformattedPane0;
        in.effects = frmEffects::instance(w.windows, &w).positions();
        for (std::size_t i = 0; i < in.gpi.size(); ++i)
            in.gpi[i] = w.mnuGPIA[i] && w.mnuGPIA[i]->isChecked();
        for (std::size_t i = 0; i < in.quick.size(); ++i)
            in.quick[i] = w.mnuQS[i] && w.mnuQS[i]->isChecked();
        // An animation's thumbnail uses the combined pane of element 0 and a default clock,
        // whatever logo is current, unlike the still writers' callback.
        in.writeThumbnail = [this](fs::ByteWriter& out, const logofile::LogoHeaderFields& fields) {
            writeThumbnail(out, fields, 0, {});
        };
        return in;
    }

    // The thumbnail: the slate canvas alone on the slate page; on the others the
    // combined logo on the work canvas's ground (its own colour at its size).
    void writeThumbnail(fs::ByteWriter& out, const logofile::LogoHeaderFields& fields, std::size_t pane,
                        const ThumbnailAnalogClock& clock)
    {
        ThumbnailElements elements = thumbnailElementsFromState(w.state());
        elements.analogClock = clock;
        if (elements.WorkspaceView == 1) {
            const gdi::PictureSurface& slate = w.pbSlate->surface();
            // The slate stands in for both the ground and the logo picture, so the pane argument
            // plays no part on this page.
            WriteLogoThumbnail(out, elements, fields.placement, slate, slate);
            return;
        }
        gdi::PictureSurface background;
        background.resize(w.Picture1->width(), w.Picture1->height());
        const QColor ground = w.Picture1->palette().color(QPalette::Window);
        background.setBackColor(gdi::rgb(ground.red(), ground.green(), ground.blue()));
        // The pane indexes PictPixnewCombo directly and must be 0 or 1. The callers keep to that
        // by passing element() or a plain 0.
        WriteLogoThumbnail(out, elements, fields.placement, background, w.PictPixnewCombo[pane]->surface());
    }

    // The writer of each kind, bound to this window.
    formatting::SaveLogoWriters writers()
    {
        using formatting::WrittenLogo;
        formatting::SaveLogoWriters table;
        // Wraps a build function into a writer, so the three still kinds share the same gathering,
        // rollback and hand-over. The path is ignored because the finished logo goes back to the
        // caller in memory.
        auto still = [this](SdLogoResult (*build)(SdLogoInput&)) {
            return [this, build](const QString&) {
                SdLogoInput in = stillInput();
                LogoPixelTable& kept = w.state().LogoPixelRows;
                // The row table is moved, not copied, so the state's own table must not be relied
                // on until the build ends. A failure moves it back below; a success passes the
                // result to keepSdLogoResult.
                in.reusableRows = std::move(kept);
                SdLogoResult r;
                try {
                    r = build(in);
                } catch (...) {
                    // A failed build leaves the studio's table as it was.
                    kept = std::move(in.reusableRows);
                    // The failure still has to reach the caller; only the table is repaired here.
                    throw;
                }
                // The logo and the hands file are taken out of the result before the rest is
                // handed to keepSdLogoResult. In the opposite order they would already have gone
                // with the result.
                WrittenLogo written{std::move(r.logo), std::move(r.handsFile)};
                keepSdLogoResult(std::move(r), w.state());
                return written;
            };
        };
        table.WriteSdLogo = still(&buildSdLogo);
        table.WriteHdLogo = still(&buildHdLogo);
        table.WriteHdLogoWithLibrary = still(&buildHdLogoWithLibrary);
        table.WriteAnimationLogo = animationWriter(&WriteAnimationLogo);
        return table;
    }

    // An animation writer: it streams the file, padded as every saved logo is,
    // through the atomic writer straight to the target, which it replaces
    // only when the whole file is written.
    using AnimationWriterFunction = AnimationWriterResult (*)(StudioState&, AnimationWriterInput&, AnimationFrameHost&);
    formatting::LogoWriter animationWriter(AnimationWriterFunction write)
    {
        return [this, write](const QString& path) {
            // The input is gathered when the save runs, not when the writer is made. writers() is
            // called while the save area is being constructed, long before the panes hold the logo
            // to be saved.
            AnimationWriterInput in = animationInput(path);
            in.padToMultipleOf8 = true;
            // The panes show the last frame when the writer is done; the
            // status bar alone paints meanwhile.
            const forms::HeldPictures held;
            // Both holds are scoped objects, so they end when the lambda is left, also when the
            // writer throws.
            const forms::OnlyWidgetPaints statusOnly(w.sbStatus);
            write(w.state(), in, *this);
            formatting::WrittenLogo written;
            // Tells the caller that the file is already at its target. The logo bytes in the
            // result stay empty, unlike those of the still writers.
            written.onDisk = true;
            return written;
        };
    }

private:
    frmStart& w;
    // clockHands() lends out the address of this member, so it lives as long as the host and not
    // just for one save.
    ClockSaveHands clock_;
    // Owns the preview that the latest still input points to. A local in stillInput would be gone
    // before the build used it.
    std::unique_ptr<orvanetalun::PictureSurfaceFontPicture> preview_;
};

// The window as the animation save sees it.
class frmStartAnimationSaveHost : public AnimationSaveHost {
public:
    // Jobs common to both kinds of save are passed on to the other host, so the two behave alike.
    // That host is held by reference and must outlive this one.
    frmStartAnimationSaveHost(frmStart& window, frmStartSaveHost& save) : w(window), save_(save) {}

    QString setting(const QString& section, const QString& key, const QString& fallback) const override
    {
        return w.animationSetting(section, key, fallback);
    }
    void saveSetting(const QString& section, const QString& key, const QString& value) override
    {
        w.saveAnimationSetting(section, key, value);
    }
    void applyStandard() override { StandardsController(w).setStandard(); }
    void setStatus(const QString& text, int image) override { save_.setStatus(text, image); }
    void setBusyPointer(bool busy) override { w.setBusyPointer(busy); }
    void message(const QString& text) override { forms::MsgBox(text, forms::vbOKOnly); }
    // Only an explicit Yes counts; any other answer from the box is taken as No.
    bool askYesNo(const QString& text) override { return forms::MsgBox(text, forms::vbYesNo) == forms::vbYes; }

    void clearCurrentLogo() override
    {
        StudioState& s = w.state();
        // Only the button's state is cleared here; its handler is not called, in contrast to
        // makeMaskKey.
        w.Toolbar1[3]->setValue(1, false);
        FormattingController(s, w.keyCommands()).resetDIBs();
        w.ClearPictPixNew();
        const std::size_t e = element(s.CurrentLogo);
        // Only the panes of the current element are hidden; those of the other logo keep their
        // visibility.
        for (forms::PictureBox* pane :
             {w.Picture5[e], w.PictKey[e], w.PictPixnew[e], w.PictPixnewCombo[e], w.PictPixnewKey[e], w.PictCombo[e]})
            pane->hide();
    }
    void checkFrames() override
    {
        w.pictures().SetDialogFileName();
        StandardsController(w).CheckGraphicSize();
    }
    void importPicture(const QString& path, const QString& kind) override
    {
        // As with the frame loaders, the path travels through the dialog's file name and must be
        // set before the import. No success is reported from here.
        w.CD1.setFileName(path);
        w.CheckFileType(kind);
    }
    void readFrameAhead(const QString& path) override { save_.readFrameAhead(path); }
    void dropFramesReadAhead() override { save_.dropFramesReadAhead(); }
    void dropShadowOff() override { w.cDropShad->setChecked(false); }
    void fillLoadedMenus() override
    {
        for (QAction* a : {w.mnuInvKey, w.mnuKeyOnly, w.mnuKeyFill})
            a->setEnabled(true);
        // A newly loaded picture has no formatting to take back.
        w.mnuUndoForm->setEnabled(false);
    }
    void keyLoadedControls() override
    {
        // Sets the same controls as loadFrameKey, but does not touch KeyLoaded.
        w.mnuKeyOnly->setEnabled(true);
        w.cDropShad->setEnabled(false);
        w.cDropShad->setChecked(false);
    }
    void makeMaskKey() override { save_.makeMaskKey(); }
    void showAsCurrentLogo() override
    {
        StudioState& s = w.state();
        const std::size_t e = element(s.CurrentLogo);
        Map& map = Map::load(w);
        QRectF marker = map.logoRect();
        // The marker is drawn at twice the bitmap's size and keeps its top left corner. DibHeight
        // can be negative, hence the absolute value: 180 by -120 gives a marker of 360 by 240.
        marker.setSize(QSizeF(2 * s.DibWidth, 2 * std::abs(s.DibHeight)));
        map.setLogoRect(marker);
        map.setLogoVisible(true);
        map.update();
        // The logo now shown is the unformatted one, so a flag left from an earlier trim must not
        // make it pass as formatted.
        s.LogoFormatted = false;
        w.PictKey[e]->hide();
        w.PictCombo[e]->hide();
        // The three view entries are set one by one to leave exactly one ticked, matching the key
        // and combined panes hidden just above.
        w.mnuFillOnly->setChecked(true);
        w.mnuKeyOnly->setChecked(false);
        w.mnuKeyFill->setChecked(false);
        w.Toolbar1[1]->setValue(9, true);
        gdi::PictureSurface& pane0 = w.Picture5[0]->surface();
        std::array<double, 3> bands{};
        // Bands 0 to 2 come from vPic elements 1 to 3, and a missing element counts as position 0.
        for (std::size_t k = 0; k < 3; ++k)
            bands[k] = w.vPic[k + 1] ? w.vPic[k + 1]->x() : 0;
        const int left = animation::firstFrameLeft(s.VideoStandard, pane0.width(), bands);
        pane0.move(left, 0);
        // For this standard the second pane sits at a quarter of the first one's offset. Dividing
        // by 4.0 keeps the fraction: a left of 402 puts it at 100.5, where integer division would
        // give 100.
        if (s.VideoStandard == 2)
            w.Picture5[1]->surface().move(left / 4.0, 0);
        const imaging::SizeReadouts size = imaging::sizeReadouts(pane0);
        w.lIH->setText(size.height);
        w.lIW->setText(size.width);
        // The panes are the Logo page's; the page on view stays the user's.
        w.showCurrentPageOnly();
        w.Picture5[e]->show();
        w.VScroll1->setValue(0);
        w.HScroll1->setValue(0);
        // Item 0 is marked done and items 1 to 5 are cleared, so marks from the previous logo do
        // not carry over.
        w.checkList().setValue(0, 1);
        for (int i = 1; i <= 5; ++i)
            w.checkList().setValue(i, 0);
        w.mnuSoftKey->setEnabled(true);
        w.mnuKeyAndColor->setEnabled(true);
        StandardsController(w).MapUsedSegments();
    }
    void formatLogo() override
    {
        w.Picture5[element(w.state().CurrentLogo)]->show();
        pressButton(w.cbTrim);
    }
    void setAnimationChecked(bool checked) override
    {
        // The box may not have been created yet, in which case there is nothing to set.
        if (w.cAnni1)
            w.cAnni1->setChecked(checked);
    }
    std::optional<QString> chooseSavePath(const QString& folder) override
    {
        forms::CommonDialog& cd = w.CD1;
        // Makes a cancelled dialog throw, which is how the catch below learns of it. Any other
        // standard exception from showSave is treated the same way: no path is returned and the
        // text goes to the debug log.
        cd.setCancelError(true);
        cd.setFilter(QStringLiteral("Orvane Logo File|*.ovl"));
        cd.setFilterIndex(1);
        cd.setFlags(forms::cdlOFNHideReadOnly);
        cd.setFileName(QStringLiteral("*.ovl"));
        cd.setInitDir(folder);
        cd.setDialogTitle(QStringLiteral("Save Animation Logo"));
        // A name given without an extension becomes a logo file.
        cd.setDefaultExt(QStringLiteral("ovl"));
        try {
            cd.showSave();
        } catch (const std::exception& e) {
            // CD1 is shared with the window's other file work, so the default extension is removed
            // again on both ways out. Left in place, it would carry over to later dialogs.
            cd.setDefaultExt(QString());
            qCDebug(lcStudioShell) << "chooseSavePath: showSave failed:" << e.what();
            return std::nullopt;
        }
        cd.setDefaultExt(QString());
        return cd.fileName();
    }
    void setDialogFileName(const QString& path) override { w.CD1.setFileName(path); }
    void rememberLoadFolder() override { save_.RememberLoadFolder(1); }
    void setWindowEnabled(bool enabled) override { w.SetMainWindowEnabled(enabled); }
    void showAnimationFrame() override
    {
        // The page the save started from, alone.
        w.showCurrentPageOnly();
    }
    void writeAnimation(animation::AnimationWriter writer, const QString& path, bool padToMultipleOf8) override
    {
        AnimationWriterInput in = save_.animationInput(path);
        // Here the caller decides on the padding, while the writer made by animationWriter always
        // turns it on.
        in.padToMultipleOf8 = padToMultipleOf8;
        // The panes show the last frame when the writer is done; the status
        // bar alone paints the writer's progress meanwhile.
        const forms::HeldPictures held;
        const forms::OnlyWidgetPaints statusOnly(w.sbStatus);
        switch (writer) {
        case animation::AnimationWriter::AnimationLogo: WriteAnimationLogo(w.state(), in, save_); return;
        case animation::AnimationWriter::FromFiles: WriteAnimationFromFiles(w.state(), in, save_); return;
        // This case leaves the switch to reach the call below it, while the two above return at
        // once. A value not listed would end up at the same call.
        case animation::AnimationWriter::FromFilesWithLibrary: break;
        }
        WriteAnimationFromFilesWithLibrary(w.state(), in, save_);
    }
    void setCheckListItem(int index, int value) override { save_.setCheckListItem(index, value); }
    void setUndoFormatEnabled(bool enabled) override { save_.setUndoFormatEnabled(enabled); }
    void setSerialSettings(const QString& settings) override { save_.setSerialSettings(settings); }
    void LoadLogoFile() override { save_.LoadLogoFile(); }
    void pressSendButton() override { save_.pressSendButton(); }
    bool maySendStart() override { return save_.maySendStart(); }

private:
    frmStart& w;
    frmStartSaveHost& save_;
};

// Holds the save objects in the order they depend on each other. Members are built in the order of
// declaration, and the host must come first: its writers() is called for save, and animationHost
// refers to it. animationSave in turn needs animationHost. Reordering the members would hand out
// references to objects not yet built; destruction runs the other way round.
struct frmStart::SaveArea {
    explicit SaveArea(frmStart& window)
        : host(window), save(window.state(), host, host.writers()), animationHost(window, host),
          animationSave(window.state(), animationHost)
    {}
    frmStartSaveHost host;
    formatting::SaveLogo save;
    frmStartAnimationSaveHost animationHost;
    AnimationSave animationSave;
};

// SaveArea is defined in this source file, so the delete is placed here, where the type is
// complete. The window can then hold the pointer with no more than a declaration of the type.
void frmStart::SaveAreaDeleter::operator()(SaveArea* area) const
{
    delete area;
}

// Builds the save area first, since the handlers connected below dereference it. The pages, cbSave
// and mnuSave must already exist. Call it once only: a second call would add a second check box
// and button and connect the handlers twice. The new widgets belong to the page, which deletes
// them.
void frmStart::wireSave()
{
    save_.reset(new SaveArea(*this));
    // The animation check box of the animation page: a ticked box saves the logo as an animation.
    cAnni1 = new QCheckBox(QStringLiteral("Animation"), fdisplay[1]);
    cAnni1->setObjectName(QStringLiteral("cAnni1"));
    // If the page's layout is not a grid, the check box still exists as a child of the page but is
    // given no cell. The same goes for the button below.
    if (auto* grid = qobject_cast<QGridLayout*>(fdisplay[1]->layout()))
        grid->addWidget(cAnni1, 3, 0);
    // "Save Animation": the animation as one logo file for the unit.
    btnSAnniL = new QPushButton(QStringLiteral("Save Animation"), fdisplay[1]);
    btnSAnniL->setObjectName(QStringLiteral("btnSAnniL"));
    btnSAnniL->setToolTip(QStringLiteral("Save as OVL for Inserter"));
    if (auto* grid = qobject_cast<QGridLayout*>(fdisplay[1]->layout()))
        grid->addWidget(btnSAnniL, 8, 0);
    connect(btnSAnniL, &QPushButton::clicked, this, [this] { btnSAnniL_Click(); });
    connect(cbSave, &QPushButton::clicked, this, [this] { cbSave_Click(); });
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSave_Click(); });
    // Get Logo opens the audio window for a WAV file.
    ShowAudioProcess = [this] { showAudioLogoWindow(); };
}

void frmStart::cbSave_Click()
{
    guardedHandler(studio::kAppTitle, [&] { save_->save.cbSave_Click(); });
}

void frmStart::btnSAnniL_Click()
{
    guardedHandler(studio::kAppTitle, [&] { save_->animationSave.btnSAnniL_Click(); });
    // The save works on the Logo page's panes; the user stays on the page they were on.
    showCurrentPageOnly();
}

void frmStart::mnuSave_Click()
{
    // Goes through the button instead of calling the handler, so the menu and the button share one
    // route into the save.
    pressButton(cbSave);
}

// The object belongs to the save area, so the reference is valid only after wireSave and while the
// window keeps that area.
formatting::SaveLogo& frmStart::saveLogo()
{
    return save_->save;
}

void frmStart::showAudioLogoWindow()
{
    // The audio window gets the same host as the logo save, so both work on the same dialog, check
    // list and serial port settings.
    guardedHandler(studio::kAppTitle, [&] { formatting::showAudioLogoWindow(state_, save_->host, this); });
}

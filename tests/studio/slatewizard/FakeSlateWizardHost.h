/*
 * Stands in for the main window so that the slate dialog can run without it. Setters and commands
 * leave their trace in plain public members, such as `calls`, `statuses` and the counters, which a
 * test reads afterwards, while flags such as `slateBackground` and `readBackSucceeds` are set
 * beforehand to steer the code under test. Two paths do more than record: `renderSlateFill` draws
 * real pixels into a pane, and `pressSendButton` keeps its callback so that the test decides when
 * and how the transfer ends. The host shares the caller's `StudioState` and owns the windows
 * entered in its list.
 */
#pragma once
// The main window as the slate save dialog and the wizard see it: real pane
// surfaces, the slate rendered by the slate editor's own renderer, writers
// the test gives, and a record of the calls.
#include "studio/slatewizard/SlateWizardHost.h"

#include "studio/model/StudioState.h"
#include "studio/slate/SlateController.h"
#include "tests/studio/slate/FakeSlateHost.h"

#include "platform/gdi/Raster.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class FakeSlateWizardHost : public SlateWizardHost {
public:
    // Keeps a reference to the state, so the state must outlive the host; a fixture declares it
    // first.
    explicit FakeSlateWizardHost(StudioState& state) : s(state) {}
    // The windows have no owner here: the host closes them, as the main window would.
    ~FakeSlateWizardHost() override
    {
        // The entries are QPointers: a window that has already been destroyed reads as null here,
        // and deleting null does nothing.
        for (auto& [name, window] : windows)
            delete window.data();
    }
    // A copy would list the same windows and delete them while the first host still uses them.
    FakeSlateWizardHost(const FakeSlateWizardHost&) = delete;
    FakeSlateWizardHost& operator=(const FakeSlateWizardHost&) = delete;

    // The pane getters use at(), so an index other than 0 or 1 throws; a negative index becomes a
    // huge size_t and throws too.
    gdi::PictureSurface& Picture5(int i) override { return picture5.at(std::size_t(i)); }
    gdi::PictureSurface& PictKey(int i) override { return pictKey.at(std::size_t(i)); }
    gdi::PictureSurface& PictCombo(int i) override { return pictCombo.at(std::size_t(i)); }
    gdi::PictureSurface& PictPixnew(int i) override { return pictPixnew.at(std::size_t(i)); }
    gdi::PictureSurface& PictPixnewKey(int i) override { return pictPixnewKey.at(std::size_t(i)); }
    gdi::PictureSurface& PictPixnewCombo(int i) override { return pictPixnewCombo.at(std::size_t(i)); }
    gdi::PictureSurface& pScanLine() override { return scanLine; }

    void setStatus(const QString& text, int image) override { statuses.emplace_back(text, image); }
    // Goes into the same list as setStatus, with image 0, so the order of both kinds of status
    // text is kept.
    void setStatusText(const QString& text) override { statuses.emplace_back(text, 0); }
    void refreshWindow() override {}
    bool slateBackgroundChecked() const override { return slateBackground; }
    bool autoFilterKeysChecked() const override { return autoKeys; }
    bool autoFilterColorChecked() const override { return autoColour; }
    void setSavePromptChecked(bool checked) override { savePrompt = checked; }
    // The flag is written as a number, so a test looks for "softKeyMenus 1" or "softKeyMenus 0",
    // not for true or false.
    void setSoftKeyMenusEnabled(bool enabled) override { calls << QStringLiteral("softKeyMenus %1").arg(enabled); }
    void markKeyFillView() override { calls << QStringLiteral("markKeyFillView"); }
    void enableFormattedMenus() override { calls << QStringLiteral("enableFormattedMenus"); }
    void setUndoFormatEnabled(bool enabled) override { calls << QStringLiteral("undo %1").arg(enabled); }
    void setMapMarker(double, double, double, double) override { calls << QStringLiteral("mapMarker"); }
    void setSegmentBoxes(const std::array<bool, 16>& ticked) override { boxes = ticked; }
    // No bounds check here, unlike the pane getters: index must be 0 to 9.
    void setCheckListItem(int index, int value) override { checkList[std::size_t(index)] = value; }
    void SetKeyFillAsPict() override { calls << QStringLiteral("SetKeyFillAsPict"); }

    qint32 slateCanvasBackColor() const override { return canvasBack; }
    // The picture takes its size from pane 0, so that pane must have its size before this is
    // called.
    void renderSlateFill(QPoint placement) override
    {
        // The editor's renderer on a picture of the pane's size, copied into the pane.
        slate.canvasBack = canvasBack;
        // The size has to be set before RenderSlateFill draws, since the copy below takes the
        // whole picture, measured by its own pixel size.
        slate.fill.setWidth(pictPixnew[0].width());
        slate.fill.setHeight(pictPixnew[0].height());
        SlateController(s, slate).RenderSlateFill(placement);
        gdi::bitBlt(&pictPixnew[0].hdc(), 0, 0, slate.fill.pixelWidth(), slate.fill.pixelHeight(), &slate.fill.hdc(), 0,
                    0, gdi::SrcCopy);
        ++renders;
    }
    void setSlateEntryEnabled(bool enabled) override { calls << QStringLiteral("entry %1").arg(enabled); }
    void repaintSlate() override { calls << QStringLiteral("repaintSlate"); }

    // Importing a picture voids an earlier format: LogoFormatted goes false, and code that formats
    // afterwards has to set it again.
    void importScreenPicture() override
    {
        s.PictureLoaded = true;
        s.LogoFormatted = false;
        calls << QStringLiteral("ImportScreenPicture");
    }
    void copy24BitDib(int heightAdjust) override { calls << QStringLiteral("Copy24BitDib %1").arg(heightAdjust); }
    void makeMaskBitmaps(const QString& mode) override { calls << QStringLiteral("MakeMaskBitmaps ") + mode; }
    void createSoftKey2() override { calls << QStringLiteral("CreateSoftKey2"); }
    void lowPassFilter2() override { calls << QStringLiteral("LowPassFilter2"); }
    void resetWorkViewScroll() override { calls << QStringLiteral("scroll 0"); }

    QString dialogFileName() const override { return cd1; }
    void setDialogFileName(const QString& path) override { cd1 = path; }
    void rememberLoadFolder(int mode) override { calls << QStringLiteral("RememberLoadFolder %1").arg(mode); }
    formatting::SaveLogoWriters logoWriters() override { return writers; }
    void setSerialSettings(const QString& settings) override { serial = settings; }
    // Reads no file. The outcome is whatever readBackSucceeds says, which lets a test play a unit
    // that does not answer.
    void loadLogoFile() override
    {
        ++readBacks;
        s.LogoFileLoaded = readBackSucceeds;
    }
    // The callback is held, not run, so after this call the transfer counts as still under way. A
    // second press replaces the callback of the first.
    void pressSendButton(std::function<void(bool)> finished) override
    {
        ++sends;
        sendFinished = std::move(finished);
    }
    void pressSaveButton() override { ++saves; }

    // Handed out by reference, so entries that a dialog adds or removes are seen here and by the
    // tests.
    std::map<QString, QPointer<QWidget>>& windowList() override { return windows; }
    QWidget* windowOwner() override { return nullptr; }

    StudioState& s;
    FakeSlateHost slate;
    std::array<gdi::PictureSurface, 2> picture5, pictKey, pictCombo, pictPixnew, pictPixnewKey, pictPixnewCombo;
    gdi::PictureSurface scanLine;
    std::vector<std::pair<QString, int>> statuses;
    QStringList calls;
    bool slateBackground = false;
    bool autoKeys = false;
    bool autoColour = false;
    // Starts true so that a test can tell that setSavePromptChecked(false) really was called.
    bool savePrompt = true;
    qint32 canvasBack = 0;
    std::array<bool, 16> boxes{};
    std::array<int, 10> checkList{};
    int renders = 0;
    QString cd1;
    formatting::SaveLogoWriters writers;
    QString serial;
    bool readBackSucceeds = true;
    int readBacks = 0;
    int sends = 0;
    int saves = 0;
    // Empty until the first pressSendButton; calling it before then throws std::bad_function_call.
    std::function<void(bool)> sendFinished;
    std::map<QString, QPointer<QWidget>> windows;
};

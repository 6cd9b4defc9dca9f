#pragma once
// "Save Animation" (btnSAnniL): checks the frames against the unit's memory,
// loads and formats the first frame as the current logo, asks for the file,
// writes it with the animation writer of the standard and product series and
// offers to send it once it has read back.
//
// The writer writes the file once, through the atomic writer (padded to a
// multiple of 8 for 1080i): nothing on disk changes before it has produced
// the whole file. The files of the first two frames are read ahead from the
// save's start (AnimationSaveHost::readFrameAhead). However the save ends,
// cAnni1 is unticked, the window enabled, the pointer back to normal and the
// files read ahead and not imported let go.
#include "studio/formatting/SaveLogo.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

struct StudioState;

namespace animation {

// The animation writers.
enum class AnimationWriter {
    AnimationLogo,        // WriteAnimationLogo: 525 and 625 on the 7300 series
    FromFiles,            // WriteAnimationFromFiles: 525 and 625 on the 7200 series
    FromFilesWithLibrary, // WriteAnimationFromFilesWithLibrary: 1080i and 720p
};

// The writer for a video standard (0 525, 1 625, 2 1080i, 3 720p) and product series (1 or 2).
AnimationWriter chooseAnimationWriter(qint16 videoStandard, qint32 platform);
// 525 and 1080i write with the main window disabled and the "Animation" frame in front.
bool writerDisablesWindow(qint16 videoStandard);

// Left edge of the logo pane Picture5(0) for a pane `width` wide, from the
// left edges of the band markers vPic(1..3).
int firstFrameLeft(qint16 videoStandard, double width, const std::array<double, 3>& bandLefts);

// "hh:mm:ss" of a duration in milliseconds.
QString elapsedText(qint64 milliseconds);

} // namespace animation

// What the animation save needs of the main window.
class AnimationSaveHost {
public:
    virtual ~AnimationSaveHost() = default;

    // The settings store.
    virtual QString setting(const QString& section, const QString& key, const QString& fallback) const = 0;
    virtual void saveSetting(const QString& section, const QString& key, const QString& value) = 0;
    // frmStart.setStandard: the selected standard applied again.
    virtual void applyStandard() = 0;
    // Panel 3 text and image of ImageList1 in panel 2, repainted with the window.
    virtual void setStatus(const QString& text, int image) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // An OK-only message; a Yes/No question (true for Yes).
    virtual void message(const QString& text) = 0;
    virtual bool askYesNo(const QString& text) = 0;

    // The key button of Toolbar1(3) released, resetDIBs and ClearPictPixNew
    // run, and the logo panes of CurrentLogo hidden.
    virtual void clearCurrentLogo() = 0;
    // SetDialogFileName then CheckGraphicSize: LogoFormatted holds the verdict.
    virtual void checkFrames() = 0;
    // CD1's file name becomes `path` and CheckFileType runs with `kind` ("Image", "Key").
    virtual void importPicture(const QString& path, const QString& kind) = 0;
    // The picture file at `path` is imported soon: its read may start now, on
    // another thread. Nothing by default.
    virtual void readFrameAhead(const QString& path) { (void)path; }
    // Lets go of every file read ahead and not imported. Nothing by default.
    virtual void dropFramesReadAhead() {}
    // cDropShad unticked (its click handling runs when it changes).
    virtual void dropShadowOff() = 0;
    // A fill is loaded: mnuInvKey, mnuKeyOnly, mnuKeyFill enabled, mnuUndoForm disabled.
    virtual void fillLoadedMenus() = 0;
    // A key is loaded: mnuKeyOnly enabled, cDropShad disabled and unticked.
    virtual void keyLoadedControls() = 0;
    // The key button of Toolbar1(3) pressed and ChangeKey run.
    virtual void makeMaskKey() = 0;
    // The loaded frame shown as the current logo: map marker, panes, menus,
    // view buttons, size labels, check list and the used memory segments.
    virtual void showAsCurrentLogo() = 0;
    // Picture5(CurrentLogo) shown and cbTrim pressed.
    virtual void formatLogo() = 0;
    // The check box cAnni1 ("Animation").
    virtual void setAnimationChecked(bool checked) = 0;

    // The "Save Animation Logo" dialog on CD1 (cancel as an error): the chosen
    // path, nothing when cancelled.
    virtual std::optional<QString> chooseSavePath(const QString& folder) = 0;
    // CD1's file name.
    virtual void setDialogFileName(const QString& path) = 0;
    // RememberLoadFolder with mode 1.
    virtual void rememberLoadFolder() = 0;
    virtual void setWindowEnabled(bool enabled) = 0;
    // fdisplay(1) ("Animation") made visible and brought to the front.
    virtual void showAnimationFrame() = 0;
    // Runs the writer, which replaces `path` through the atomic writer, with
    // zero bytes up to a multiple of 8 when `padToMultipleOf8` is set. Throws
    // vb::VbError or std::exception and leaves the old file as it was.
    virtual void writeAnimation(animation::AnimationWriter writer, const QString& path, bool padToMultipleOf8) = 0;

    // Check box `index` of the check list: 1 ticks it, 0 clears it.
    virtual void setCheckListItem(int index, int value) = 0;
    virtual void setUndoFormatEnabled(bool enabled) = 0;
    // Whether a send may start (false, and the refusal shown, while one runs):
    // asked before the send's file, name or port is set.
    virtual bool maySendStart() { return true; }
    virtual void setSerialSettings(const QString& settings) = 0;
    // Reads back the file named by CD1; sets LogoFileLoaded on success.
    virtual void LoadLogoFile() = 0;
    // Presses btnSendCommand.
    virtual void pressSendButton() = 0;
};

class AnimationSave {
public:
    AnimationSave(StudioState& state, AnimationSaveHost& host) : s_(state), host_(host) {}

    // The whole command; reports its failures itself and throws nothing.
    void btnSAnniL_Click();

private:
    void run();
    bool loadFirstFrame();

    StudioState& s_;
    AnimationSaveHost& host_;
};

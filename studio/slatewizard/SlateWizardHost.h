#pragma once
// What the slate save dialog and the slate wizard need of the main window:
// its picture panes, menus and status bar, the slate canvas, the formatting
// and picture commands, the logo writers, the read-back and the send button.
// The main window implements it; tests use a recording fake.
#include "studio/formatting/PicturePanes.h"
#include "studio/formatting/SaveLogo.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <map>

class QWidget;

class SlateWizardHost : public formatting::PicturePanes {
public:
    // ---- status ----
    // Panel 3 text with image `image` of the status icons (1 failure, 2 done, 3 busy), repainted.
    virtual void setStatus(const QString& text, int image) = 0;
    // Panel 3 text alone, repainted.
    virtual void setStatusText(const QString& text) = 0;
    virtual void refreshWindow() = 0;

    // ---- menus and check boxes ----
    // "Slate Background" (mnuSBack), "Auto Filter Keys" (mnuAutoFilter), "Auto Filter Color" (mnuAutoFC).
    virtual bool slateBackgroundChecked() const = 0;
    virtual bool autoFilterKeysChecked() const = 0;
    virtual bool autoFilterColorChecked() const = 0;
    // "Save Slate Prompt" (mnuSaveSlate).
    virtual void setSavePromptChecked(bool checked) = 0;
    // "Soft Key" and "Both" enabled or not.
    virtual void setSoftKeyMenusEnabled(bool enabled) = 0;
    // "Key Fill" checked, "Fill Only" and "Key Only" unchecked, the "Combo" view button pressed.
    virtual void markKeyFillView() = 0;
    // "Invert Key", "Fill Only", "Key Only", "Key Fill" and "Undo Format" enabled.
    virtual void enableFormattedMenus() = 0;
    virtual void setUndoFormatEnabled(bool enabled) = 0;
    // The memory map's logo marker.
    virtual void setMapMarker(double left, double top, double width, double height) = 0;
    // The sixteen segment boxes (sGrabHand), index 4 * row + column.
    virtual void setSegmentBoxes(const std::array<bool, 16>& ticked) = 0;
    // Check box `index` of the check list: 1 ticks, 0 clears.
    virtual void setCheckListItem(int index, int value) = 0;
    // Shows the combined panes in place of the fill panes.
    virtual void SetKeyFillAsPict() = 0;

    // ---- the slate canvas ----
    virtual qint32 slateCanvasBackColor() const = 0;
    // Renders the slate into PictPixnew(0), the picture point `placement` at its origin.
    virtual void renderSlateFill(QPoint placement) = 0;
    virtual void setSlateEntryEnabled(bool enabled) = 0;
    // The slate canvas redrawn with the current object.
    virtual void repaintSlate() = 0;

    // ---- pictures ----
    // The work-picture intake of a picture drawn into the panes (ImportScreenPicture).
    virtual void importScreenPicture() = 0;
    // A new work picture of DibWidth x DibHeight from PixelBytes (Copy24BitDib).
    virtual void copy24BitDib(int heightAdjust) = 0;
    // The key of the work picture by mode ("Full": white with a soft border).
    virtual void makeMaskBitmaps(const QString& mode) = 0;
    // The slate soft key and low-pass filter on the formatted pictures.
    virtual void createSoftKey2() = 0;
    virtual void lowPassFilter2() = 0;
    // The work view's scroll bars set to 0.
    virtual void resetWorkViewScroll() = 0;

    // ---- files and sending ----
    // CD1's file name: the path the reader, the Save command and the send use.
    virtual QString dialogFileName() const = 0;
    virtual void setDialogFileName(const QString& path) = 0;
    // RememberLoadFolder: 1 the current file cut to its name, its folder kept
    // and the caption set; 2 the caption only.
    virtual void rememberLoadFolder(int mode) = 0;
    // The still logo writers bound to the window's formatted pictures.
    virtual formatting::SaveLogoWriters logoWriters() = 0;
    // Whether a send may start (false, and the refusal shown, while one runs):
    // asked before the send's file, name or port is set.
    virtual bool maySendStart() { return true; }
    virtual void setSerialSettings(const QString& settings) = 0;
    // Reads back the file named by CD1; sets LogoFileLoaded on success.
    virtual void loadLogoFile() = 0;
    // Presses the send button on the file named by CD1. `finished` runs once,
    // later, with true when the transfer reported that it delivered the file,
    // false when it failed, did not start or its end cannot be seen.
    virtual void pressSendButton(std::function<void(bool delivered)> finished) = 0;
    // Presses the logo Save command (cbSave).
    virtual void pressSaveButton() = 0;

    // ---- windows ----
    // The program's single-instance windows by name, and their owner.
    virtual std::map<QString, QPointer<QWidget>>& windowList() = 0;
    virtual QWidget* windowOwner() = 0;
};

#pragma once
// What the animation builder needs of the window that shows the animation page.
#include "platform/gdi/Dib.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class frmInsDel;

// The page's frame lists: the fill frames (first entry reserved) and the key
// frames (first two entries reserved).
enum class AnimationList { Fill, Key };

class AnimationHost {
public:
    virtual ~AnimationHost() = default;

    // Creates the "Invert Segment" button, cmdAutoLoad(1), once, beside the
    // frame delete button in the column of "Auto Load".
    virtual void addInvertSegmentButton() = 0;
    // Shows or hides the preview panel: speed, simulation controls and preview picture.
    virtual void setAnimationPreviewVisible(bool visible) = 0;

    // The frame lists cLogoList and cKeyList. Setting the index from code runs
    // the list's selection handling at once, as a user's choice does.
    virtual int animationListCount(AnimationList list) const = 0;
    virtual void removeAnimationListItem(AnimationList list, int index) = 0;
    virtual void setAnimationListIndex(AnimationList list, int index) = 0;
    virtual int animationListIndex(AnimationList list) const = 0;
    virtual void addAnimationListItem(AnimationList list, const QString& text) = 0;
    // Replaces every entry; the list is left without a chosen entry.
    virtual void setAnimationListItems(AnimationList list, const QStringList& texts) = 0;

    // Imports a frame picture through the main window's file dispatcher with
    // the kind "Annimation" (fill) or "AnimationKey" (key). The verdict is left
    // in StudioState::FrameAccepted, the picture's depth in Is32Bit.
    virtual void importFramePicture(const QString& path, const QString& kind) = 0;
    // Loads a frame picture into the preview pAnniLogo(0) by its extension
    // (nothing while Image Preview is off); false when the loader refused it.
    virtual bool loadFramePreview(const QString& path) = 0;
    virtual void clearFramePreview() = 0;
    // The frame mask read-out of the "Key Signal" frame: lKeyR, lKeyG, lKeyB and sAnniKey.
    virtual void showFrameMask(int red, int green, int blue) = 0;

    // The open dialog for frame pictures: the chosen paths in the dialog's
    // order, nothing when cancelled.
    virtual std::optional<QStringList> chooseFramePictures(const QString& title, const QString& folder,
                                                           const QString& pattern) = 0;
    // A plain message box with an OK button and the program's title.
    virtual void animationMessage(const QString& text) = 0;
    // The status bar: text in panel 3, picture in panel 2 (3 busy, 2 ready).
    virtual void setAnimationStatus(const QString& text, int image) = 0;
    // The settings store.
    virtual QString animationSetting(const QString& section, const QString& key, const QString& fallback) const = 0;
    virtual void saveAnimationSetting(const QString& section, const QString& key, const QString& value) = 0;

    // The seven fields udtNumFr(0..6) with their text boxes tNumFr(i). Setting
    // a field to a new value runs its change handling at once; setting the
    // value it holds runs nothing.
    virtual int animationField(int index) const = 0;
    virtual void setAnimationField(int index, int value) = 0;
    virtual void setAnimationFieldText(int index, const QString& text) = 0;
    virtual QString animationFieldText(int index) const = 0;

    // The insert and delete dialog, made once (hidden) on first use.
    virtual frmInsDel& insertDeleteDialog() = 0;

    // The GPI and quick-select choices: the number of the ticked entry, 0 none.
    virtual int gpiChoice() const = 0;
    virtual void setGpiChoice(int choice) = 0;
    virtual int quickSelectChoice() const = 0;
    virtual void setQuickSelectChoice(int choice) = 0;
    // The effects window's sliders: fade in, fade out, hold, maximum intensity.
    virtual std::array<int, 4> effectSliderValues() = 0;
    virtual void setEffectSliderValues(const std::array<int, 4>& values) = 0;
    // Top and left of the current logo picture.
    virtual double logoTop() const = 0;
    virtual double logoLeft() const = 0;
    virtual void setLogoPosition(double top, double left) = 0;
    // Size of the preview picture in pixels.
    virtual void setFramePreviewSize(int width, int height) = 0;

    // The playlist file dialogs through CD1 (filter "Orvane Tessaline Animation
    // File|*.ova"): the chosen path, nothing when cancelled.
    virtual std::optional<QString> choosePlaylistFile(bool save, const QString& proposed, const QString& folder) = 0;
    // Cuts CurrentFilePath to its base name, stores its folder as File/load and
    // sets the window caption.
    virtual void rememberLoadFolder() = 0;
    // The busy or default mouse pointer of the whole program.
    virtual void setBusyPointer(bool busy) = 0;

    // --- preview playback ---
    // The speed slider sAnniS: the wait per step in milliseconds. Setting it
    // runs its change notification.
    virtual int previewSpeed() const = 0;
    virtual void setPreviewSpeed(int value) = 0;
    // The speed name lSpeed.
    virtual void setPreviewSpeedCaption(const QString& caption) = 0;
    // "Loop Segment" (cLoopAnni) is ticked.
    virtual bool loopSegmentChecked() const = 0;
    // The position boxes tPS and tPF, redrawn at once.
    virtual void showPreviewPosition(const QString& segment, const QString& frame) = 0;
    // A blank picture in pAnniLogo(0) for the preview loader to draw the next
    // frame into; the picture it held is left as it was.
    virtual void freshFramePreview() = 0;
    // The picture pAnniLogo(0) holds now, and a picture held there again
    // (shown at its own size).
    virtual gdi::DibPtr framePreviewPicture() = 0;
    virtual void showFramePreviewPicture(const gdi::DibPtr& picture) = 0;
    // mnuFormat and mnuSave disabled, the menu mnuSpecs popped up at the
    // pointer, both enabled again when it closes.
    virtual void popUpLogoControl() = 0;
};

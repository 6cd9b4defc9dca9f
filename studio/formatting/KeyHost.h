#pragma once
// What the key commands (getting logo and key, undo and delete, key modes and
// views, soft key, low-pass filter, colour picks, self key) need of the main
// window. The main window implements it with an adapter; tests use a fake.
#include "studio/formatting/KeyFilters.h"
#include "studio/formatting/PicturePanes.h"

#include "platform/gdi/PictureSurface.h"

#include <QString>

namespace formatting {

// The menu entries the key commands read or change.
enum class KeyMenu {
    InvKey,      // mnuInvKey "Invert Key"
    KeyOnly,     // mnuKeyOnly "Key Only"
    FillOnly,    // mnuFillOnly "Fill Only"
    KeyFill,     // mnuKeyFill "Key Fill"
    UndoForm,    // mnuUndoForm "Undo Format"
    SoftKey,     // mnuSoftKey "Soft Key"
    KeyAndColor, // mnuKeyAndColor "Both"
    KeyP,        // mnuKeyP "Key Prompt"
    AutoFilter,  // mnuAutoFilter "Auto Filter Keys"
    AutoFC,      // mnuAutoFC "Auto Filter Color"
};

class KeyHost : public PicturePanes {
public:
    // Status bar: panel 3 text and image `image` of ImageList1 in panel 2,
    // repainted at once; panel 3's present text.
    virtual void setStatus(const QString& text, int image) = 0;
    virtual QString statusText() const = 0;
    virtual void refreshWindow() = 0;
    // Lets pending window events run (user input waits).
    virtual void doEvents() = 0;

    // The page options oView: 0 Logo, 1 Slate, 2 Animation, 3 File Utilities,
    // 4 Temperature && Clocks.
    virtual bool pageSelected(int page) const = 0;

    // The key button of Toolbar1(3) ("Use Selected color to create Key").
    virtual bool keyButtonDown() const = 0;
    virtual void setKeyButtonDown(bool down) = 0;
    // Presses a button of the view tool bar Toolbar1(1): 8 "Key", 9 "Fill".
    virtual void pressViewButton(int button) = 0;

    virtual bool menuChecked(KeyMenu item) const = 0;
    virtual void setMenuChecked(KeyMenu item, bool checked) = 0;
    virtual void setMenuEnabled(KeyMenu item, bool enabled) = 0;

    // The "Drop" check box cDropShad.
    virtual int dropShadowValue() const = 0;
    virtual void setDropShadowChecked(bool checked) = 0;
    virtual void setDropShadowEnabled(bool enabled) = 0;

    // The main window's view procedures and neighbouring commands.
    virtual void SetKeyAsPict() = 0;
    virtual void SetFillAsPict() = 0;
    virtual void SetKeyFillAsPict() = 0;
    virtual void ClearPictPixNew() = 0;
    virtual void sResetScreen() = 0;
    virtual void pressFormat() = 0; // sets cbTrim's value to pressed
    virtual void SetSlateBCGD() = 0;
    virtual void showMapWindow() = 0; // modeless, owned by the main window

    // The imaging toolkit's key builder and combined picture.
    virtual void MakeMaskBitmaps(const QString& mode) = 0;
    virtual void CopyToDib() = 0;
    virtual void RememberLoadFolder(int mode) = 0;

    // The shared file dialog CD1: shows the open dialog in the folder with the
    // title and returns the chosen file (also CD1's file name). A cancel
    // raises the dialog's cancel error.
    virtual QString showFileDialog(const QString& folder, const QString& title) = 0;
    virtual QString CD1FileName() const = 0;
    // Imports CD1's file by its extension as "Image" or "Key".
    virtual void CheckFileType(const QString& loadKind) = 0;
    // The audio-logo window, modal, on CD1's file.
    virtual void showAudioWindow() = 0;

    // Settings store (text values).
    virtual QString getSetting(const QString& section, const QString& key, const QString& fallback) const = 0;
    virtual void saveSetting(const QString& section, const QString& key, const QString& value) = 0;

    // The read-outs of "Logo Statistics": lIH, lIW, lIT, lIL.
    virtual void setSizeReadouts(const QString& height, const QString& width) = 0;
    virtual void setPositionReadouts(const QString& top, const QString& left) = 0;
    // Both work-area scroll bars to 0.
    virtual void resetScrollBars() = 0;
    // The map window's logo marker (map units).
    virtual void setMapMarker(double left, double top, double width, double height) = 0;
    virtual void moveMapMarker(double left, double top) = 0;
    virtual void setMapMarkerVisible(bool visible) = 0;
    // A box of the check list window: 1 ticks, 0 clears.
    virtual void setCheckListItem(int index, int value) = 0;
    // Lays text element `item` (0 temperature, 1 digital clock, 2 date) out on the new logo.
    virtual void layOutTextElement(int item) = 0;

    // Colour read-outs: the mask colour (lRedMask, lGreenMask, lBlueMask,
    // Shape1), the drop-shadow colour (lDSR, lDSG, lDSB, Shape2) and the
    // animation frame's mask colour (lKeyR, lKeyG, lKeyB, sAnniKey).
    virtual void showMaskReadout(const ColourReadout& readout) = 0;
    virtual void showDropReadout(const ColourReadout& readout) = 0;
    virtual void showFrameMaskReadout(const ColourReadout& readout) = 0;
    // Colour under a point of the slate canvas pbSlate and of the animation
    // preview pAnniLogo(0); ClrInvalid outside.
    virtual gdi::ColorRef slateCanvasPixel(int x, int y) = 0;
    virtual gdi::ColorRef animationPreviewPixel(int x, int y) = 0;
    // The slate background swatch sBack, and the slate redrawn for an object
    // (the in-place text box's drawing flag set around the redraw).
    virtual void setSlateBackSwatch(gdi::ColorRef colour) = 0;
    virtual void repaintSlate(int objectIndex) = 0;
    // Selected index of the animation fill list cLogoList; -1 none.
    virtual int fillListIndex() const = 0;
    // The effects window's maximum-intensity slider set (created hidden when
    // needed); tFrames(3) shows the value read back.
    virtual void setMaxIntensity(int percent) = 0;
};

} // namespace formatting

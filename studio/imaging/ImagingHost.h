#pragma once
// What the work-picture operations need of the main window: its picture panes
// and the few controls, variables and neighbouring procedures they touch.
// The main window implements it; tests use a recording fake.
#include "platform/gdi/PictureSurface.h"

#include <QString>

namespace imaging {

// The slate picture object being drawn and where it goes.
struct SlatePictureTarget {
    std::int16_t IsTransparent = 0; // exactly -1 draws with TransparentColor left out
    double TransparentColor = 0;    // an RGB colour value, red in the low byte
    std::int32_t SlateDrawX = 0;
    std::int32_t SlateDrawY = 0;
    std::int16_t SlatePreviewScale = 1; // divisor of the slate editor's canvas
};

class ImagingHost {
public:
    virtual ~ImagingHost() = default;

    // Picture panes: element 0 full size, element 1 a quarter of it.
    virtual gdi::PictureSurface& Picture5(int index) = 0;
    virtual gdi::PictureSurface& PictKey(int index) = 0;
    virtual gdi::PictureSurface& PictCombo(int index) = 0;
    // The slate editor's canvas and the slate render picture (element 0).
    virtual gdi::PictureSurface& pbSlate() = 0;
    virtual gdi::PictureSurface& PictPixnew(int index) = 0;

    // The file name of the main window's file dialog CD1.
    virtual QString CD1FileName() const = 0;
    virtual void setCD1FileName(const QString& path) = 0;
    virtual QString CurrentFilePath() const = 0;
    virtual void setCurrentFilePath(const QString& path) = 0;
    // The element of the pane arrays in view: 0 full size, 1 quarter size.
    virtual int CurrentLogo() const = 0;
    // True while the "Slate" page option (oView element 1) is selected.
    virtual bool slatePageSelected() const = 0;
    // Sets PickX, then PickY.
    virtual void setPick(double x, double y) = 0;
    // The mask colour command (logo formatting).
    virtual void SetMaskColor(std::int16_t mode) = 0;
    // The slate object of the picture being loaded for drawing.
    virtual SlatePictureTarget slatePictureTarget() const = 0;

    // Enables "Both" (mnuKeyAndColor) and "Soft Key" (mnuSoftKey).
    virtual void enableKeyFilterMenus() = 0;
    // The fill view marks: "Fill Only" ticked, "Key Only" and "Key Fill"
    // unticked and enabled, button 9 of Toolbar1 element 1 pressed.
    virtual void markFillView() = 0;
    // The "Height:" (lIH) and "Width:" (lIW) readouts of "Logo Statistics".
    virtual void setSizeReadouts(const QString& height, const QString& width) = 0;
    // The map window's logo marker: sized, placed, made visible, window repainted.
    virtual void placeMapLogoMarker(double width, double height, double top, double left) = 0;
    // Check box of the check list window (1 ticks, 0 clears); does not show it.
    virtual void setCheckListItem(int index, int value) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void refreshWindow() = 0;

    // An OK-only message box with the program's title.
    virtual void msgBox(const QString& text) = 0;
    // The settings store's SaveSetting.
    virtual bool saveSetting(const QString& section, const QString& key, const QString& value) = 0;
};

} // namespace imaging

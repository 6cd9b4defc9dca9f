#pragma once
// The video standard switch and the work-area geometry of the main window,
// the on-screen memory segments and size check, the output preview and the
// layout of the map window: the main window's side of the standards. The
// geometry itself is in studio/standards/StandardGeometry.h.
#include <QtGlobal>

class frmStart;
class QSize;
class QString;

class StandardsController {
public:
    explicit StandardsController(frmStart& window) : w_(window) {}

    // Applies the standard of the selected standard option: the standard's
    // globals, the work view for it, the zoom button and menus, the settings
    // File/Standard and File/Zoom, the window fit and the current view.
    void setStandard();
    // Sizes the work canvas for a layout key ("525", "625", "1080i", "1080i4",
    // "720p") and places the grid, graticule and section-select boxes on it.
    void SetUpPicture(const QString& key);
    void InitalizeLines(int A, int B, int C, int D);
    void SetGrabHandles(int S, int R, int C);
    // Fits the work view scroll bars to the canvas, or resets and hides them.
    void SetscrollOn();
    void SetscrollOff();
    // The window's own page scroll bars; they start hidden and stay so.
    void setScrolls();
    // Sizes the current fill panes from the logo writers' pixel table and
    // paints them black; the zoom button decides the view divisor.
    void SetPictSize();
    // Puts an unformatted logo back at the work picture's top left corner.
    void sResetScreen();
    // Places the slate canvas's grid lines; moves the canvas for the HD keys.
    void setMaskSlide(int width, int height, int offset, int divisions, const QString& standardKey);
    // Lays the map window out for "1080i" or "720p" (loading it, hidden).
    void SetUpMap(const QString& name);
    // The "Map Overview" command: shows the map window modeless.
    void mnuMapOver_Click();
    // Empties the output preview: no logo rectangle, "Logo Not Selected" in the details.
    void SetLogoPreview();
    // Sizes the output preview for a standard code and places the logo
    // rectangle from the logo header's top line and position.
    void SetPositioningPreview(qint16 code);
    // The segments the placed picture uses, into SegUsed and the segment boxes.
    void MapUsedSegments();
    // The animation's size check; the verdict is left in LogoFormatted. The
    // frame size is that of the frame the animation preview shows, without
    // the preview's border.
    void CheckGraphicSize();
    void CheckGraphicSize(const QSize& frame);
    // Ticks the largest section selection for "Left", "Middle", "Right" or "All".
    void CheckAll(const QString& position);
    // Hides the map window when it is loaded.
    void HideMap();

private:
    frmStart& w_;
};

#pragma once
// Widget-free models of the work view: the logo drag with its readouts, and
// the fit of the work view scroll bars after a scroll.
#include "studio/model/StudioState.h"

#include <QString>

namespace workview {

// Picture-to-video mapping of the readouts, as the standard switch leaves it
// in the StudioState: ViewZoomDivisor (picture pixels per pane pixel),
// FirstActiveLine and FirstActivePixel.
struct ViewMapping {
    int viewScale = 1;
    int topLine = 0;
    int leftPixel = 0;
    static ViewMapping of(const StudioState& s);
};

// "Top: Line " and "Left: Pixel " followed by the nearest whole number (halves
// to even) of the pane position times the scale plus the offset, with the
// leading blank of a number that is not negative.
QString topLineReadout(double paneTop, const ViewMapping& m);
QString leftPixelReadout(double paneLeft, const ViewMapping& m);
// A pointer coordinate as the "Mouse Point" labels show it.
QString pointReadout(float value);

// Buttons as the pointer events give them.
enum : int { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

struct PressResult {
    bool startDrag = false; // hide the pressed pane and draw the outline at (0, 0)
    bool showMap = false;   // HD at full size: marker on the logo, map shown
    bool popUpMenu = false; // right button: the logo control menu
};
// A press on a logo pane; updates the pointer state of s.
PressResult pressLogoPane(StudioState& s, int button, float x, float y);

struct MoveResult {
    bool drawOutline = false; // outline at (dx, dy)
    float dx = 0;
    float dy = 0;
    bool moveMapMarker = false; // HD at full size
    double markerLeft = 0;
    double markerTop = 0;
    bool statistics = false; // lIT and lIL change
    QString topLine;
    QString leftPixel;
    QString mouseX; // always
    QString mouseY;
};
// A move over a logo pane; paneLeft and paneTop are the fill pane's place.
MoveResult moveOverLogoPane(StudioState& s, int button, float x, float y, double paneLeft, double paneTop);

struct ReleaseResult {
    bool ended = false; // a drag ended: clear the outline and move the panes
    double left = 0;    // the fill pane's new place
    double top = 0;
    bool fullSizeFollows = false; // quarter view: element 0 to fullLeft, fullTop
    double fullLeft = 0;
    double fullTop = 0;
};
// A release on a logo pane (any button). The screen pointer is reset by the caller always.
ReleaseResult releaseLogoPane(StudioState& s, double paneLeft, double paneTop);
// Element 0's place from the quarter view's place (Int: toward minus infinity).
double fullSizePosition(double quarterPosition, int viewScale);

// The work canvas's own pointer handling, when no logo pane carries a drag.
struct CanvasMoveResult {
    bool cancelDrag = false; // a stray drag: show the fill pane, nothing else
    QString topLine;         // otherwise the four readouts
    QString leftPixel;
    QString mouseY; // the pointer's line and pixel
    QString mouseX;
};
// A move over the canvas at canvas point (x, y); paneLeft and paneTop are the fill pane's place.
CanvasMoveResult moveOverCanvas(StudioState& s, float x, float y, double paneLeft, double paneTop);

struct CanvasReleaseResult {
    bool ended = false; // restore the pointer, move the fill pane to (left, top) and show it
    double left = 0;
    double top = 0;
};
// A release over the canvas: finishes a drag there with the last move's offsets.
CanvasReleaseResult releaseOverCanvas(StudioState& s, double paneLeft, double paneTop);

// The pane-named readouts of Picture2, Picture3 and Picture4 ("Picture 3: "
// and the logo's line, then the same text and its pixel).
struct PaneReadouts {
    QString top;
    QString left;
};
PaneReadouts paneNamedReadouts(int pane, double paneLeft, double paneTop, const ViewMapping& m);

// The work view scroll bars and corner box, in viewport pixels.
struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
struct ScrollBars {
    Box hbar;   // HScroll1
    Box vbar;   // VScroll1
    Box corner; // Picture4
};
// The fit after the horizontal bar moved the canvas to canvasLeft.
ScrollBars fitAfterHorizontalScroll(ScrollBars bars, double canvasLeft, double canvasWidth, double viewportInnerWidth);
// The fit after the vertical bar moved the canvas to canvasTop.
ScrollBars fitAfterVerticalScroll(ScrollBars bars, double canvasTop, double canvasHeight, double viewportInnerHeight);

} // namespace workview

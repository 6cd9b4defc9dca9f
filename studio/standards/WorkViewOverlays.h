#pragma once
// Where the overlays of the work canvas stand, in whole canvas pixels: the
// grid panes vPic and hPic, the graticules Grat1 and Grat2 and the
// section-select boxes sGrabHand. Free of widgets; the standard layout
// applies it to the canvas.
//
// Exact positions come from the standard geometry (studio/standards) as
// single-precision values; a whole pixel is that value rounded half to even.
// Only the quarter 1080i view has halves: its grid rows at 67.5 and 202.5 go
// to 68 and 202, its safe-action top at 13.5 to 14. Its select boxes use the
// layout's own row height of 68, so their rows are 0, 68, 136, 204.
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

namespace workview {

// The whole canvas pixel of an exact overlay position.
int overlayPixel(double position);

struct GridLines {
    std::array<QRect, 5> vPic; // one pixel wide, the canvas's height
    std::array<QRect, 5> hPic; // one pixel high, the canvas's width
    QRect Grat1;               // safe action: inset 5 %
    QRect Grat2;               // safe title: inset 10 %
};
// The grid and graticules for canvas size A x B, left margin C and D
// divisions, on a canvas of canvasWidth x canvasHeight pixels.
GridLines gridLines(int A, int B, int C, int D, int canvasWidth, int canvasHeight);

// Top-left corners of the sixteen select boxes for segment width S, row
// height R and left margin C; box 4 x row + column.
std::array<QPoint, 16> grabHandles(int S, int R, int C);

struct OverlayLayout {
    GridLines lines;
    std::array<QPoint, 16> boxes;
};
// The overlays of a work view layout key ("525", "625", "1080i", "1080i4",
// "720p"); empty for any other text.
std::optional<OverlayLayout> overlayLayout(const QString& key);

} // namespace workview

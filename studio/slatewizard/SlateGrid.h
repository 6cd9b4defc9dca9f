#pragma once
// The wizard's box grid: the frame of a video standard drawn at 2 twips per
// sample and per line, cut into 4 x 4 boxes by three vertical and three
// horizontal grid lines, and the selection rectangle that clicks on the
// boxes make. Pure logic in twips.
#include <QString>

#include <array>
#include <optional>

namespace slatewizard {

// The preview of one standard: its outer size (the frame plus a pixel of
// border each side) and the left or top edges of its grid line strips.
struct SlateGridLayout {
    int standard = 0;
    double width = 0;
    double height = 0;
    std::array<double, 3> vertical{};   // left edges of vertical lines 1 to 3
    std::array<double, 3> horizontal{}; // top edges of horizontal lines 1 to 3
};

// The layout of standard 0 (525), 1 (625), 2 (1080i) or 3 (720p) for the
// screen's twips per pixel; nothing for any other standard.
std::optional<SlateGridLayout> slateGridLayout(int standard, double twipsX, double twipsY);

// Width of a grid line strip, twips.
inline constexpr double kGridLineTwips = 15;

// The selection rectangle (pLogo) in twips within the preview.
struct SlateBoxSelection {
    bool visible = false;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const SlateBoxSelection&, const SlateBoxSelection&) = default;
};

// Box 1 to 16 under a press at (x, y); 0 on a grid line strip, on the shown
// selection rectangle, outside the preview or beyond the last line.
int slateGridHit(const SlateGridLayout& layout, const SlateBoxSelection& selection, double x, double y);

// Keyboard state of a press: the sum of 1 (Shift), 2 (Ctrl) and 4 (Alt).
enum SlateGridKeys : int { GridShift = 1, GridCtrl = 2, GridAlt = 4 };

// Applies a press on box (1-16) with the keyboard state: Ctrl alone clears,
// Shift alone widens the selection to take in the box (a plain choice while
// nothing is chosen), anything else chooses the box alone. HD selections
// stay at most two boxes (2048 twips) wide: the message that refuses a
// wider one, empty otherwise.
QString slateGridPress(SlateBoxSelection& selection, const SlateGridLayout& layout, int box, int keys);

inline const QString kHdSlateWidthMessage = QStringLiteral("HD Slates can only be 2 boxes wide!");

} // namespace slatewizard

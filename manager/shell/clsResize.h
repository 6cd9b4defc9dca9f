#pragma once
// Keeps a window's controls in proportion when the window is resized. Init
// records the window's size and each control's place; every later resize after
// the first scales them by the window's change. Sizes are in twips and kept as
// 16-bit numbers, as the forms toolkit keeps them.
//
// The controls are the window's direct child widgets. A control with the
// properties "X1", "Y1", "X2" and "Y2" is a line and is scaled by its end
// points; a control with a "RightMargin" property has that scaled as well.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace manager {

class clsResize {
public:
    // Records the window and its controls. Without keepSize, a window that is not
    // maximised is first scaled from the design screen (9690 x 7290 twips) to this one.
    void Init(QWidget& window, bool keepSize = false);
    // Places the controls for the window's size; the first call after Init does nothing.
    void FormResize(QWidget& window);

    int16_t recordedHeight() const { return height_; }
    int16_t recordedWidth() const { return width_; }

private:
    struct Control {
        QPointer<QWidget> widget;
        bool line = false;
        int16_t top = 0;    // or Y1
        int16_t left = 0;   // or X1
        int16_t height = 0; // or Y2
        int16_t width = 0;  // or X2
        int16_t rightMargin = 0;
    };

    int16_t height_ = 0;
    int16_t width_ = 0;
    int lastIndex_ = -1;
    std::vector<Control> controls_;
    bool justInitialised_ = false;
};

} // namespace manager

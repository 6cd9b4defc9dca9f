#pragma once
// The drawing side of a picture box with a persistent surface: its position and
// size (in pixels of its container), visibility, fore and back colours, and a
// device context whose drawing stays until it is cleared or drawn over.
//
// The surface is a 24-bit colour bitmap of the box's size, rounded to whole
// pixels (halves to even); a whole picture of that size copied onto it shares
// that picture's pixels until either is drawn on. Resizing keeps what overlaps and fills the new part
// with the back colour. Setting the back colour clears the surface to it; the
// fore and back colours are also the device context's text and background
// colours, as a picture box's drawing attributes are.
//
// A window shows the surface through the notifications: geometry and
// visibility changes, and refresh requests.
#include "platform/gdi/DeviceContext.h"

#include <QImage>

#include <functional>

namespace gdi {

class PictureSurface {
public:
    PictureSurface();

    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    void setLeft(double value);
    void setTop(double value);
    void setWidth(double value);
    void setHeight(double value);
    void move(double left, double top);
    // Width and height at once: the surface is made once for the new size.
    void resize(double width, double height);

    // Whole pixels of the surface.
    int pixelWidth() const;
    int pixelHeight() const;

    bool visible() const { return visible_; }
    void setVisible(bool value);

    ColorRef foreColor() const { return foreColor_; }
    void setForeColor(ColorRef color);
    ColorRef backColor() const { return backColor_; }
    void setBackColor(ColorRef color);

    DeviceContext& hdc() { return dc_; }
    const DeviceContext& hdc() const { return dc_; }

    // Fills the surface with the back colour and puts the current position at 0, 0.
    void cls();
    // Asks the window to show the surface's present content.
    void refresh();
    int refreshCount() const { return refreshCount_; }

    QImage image() const;

    std::function<void()> geometryChanged; // position, size or visibility
    std::function<void()> refreshed;

private:
    void resizeSurface();
    void notifyGeometry();

    double left_ = 0;
    double top_ = 0;
    double width_ = 0;
    double height_ = 0;
    bool visible_ = true;
    ColorRef foreColor_ = Black;
    ColorRef backColor_ = rgb(240, 240, 240);
    DeviceContext dc_;
    int refreshCount_ = 0;
};

} // namespace gdi

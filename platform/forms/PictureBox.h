#pragma once
// A picture box with a persistent drawing surface: a label that shows a
// gdi::PictureSurface. The surface is the truth: the label follows its
// position, size and visibility, and shows its pixels once control is back in
// the event loop after one or more refreshes, and when it is shown; a hidden
// box converts nothing and holds no picture. Place and size the box through its
// surface; showing or hiding the widget itself is passed on to the surface.
#include "platform/gdi/PictureSurface.h"

#include <QLabel>

namespace forms {

class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    gdi::PictureSurface& surface() { return surface_; }
    const gdi::PictureSurface& surface() const { return surface_; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followGeometry();
    void showPixels();
    void requestPixels();

    bool pixelsPending_ = false;

    gdi::PictureSurface surface_;
};

} // namespace forms

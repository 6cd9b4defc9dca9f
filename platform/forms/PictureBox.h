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

    friend class HeldPictures;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followGeometry();
    void showPixels();
    void requestPixels();

    bool pixelsPending_ = false;

    gdi::PictureSurface surface_;
};

// While one lives, picture boxes convert and show no new pixels, and a box's
// moves, sizes and flips mark nothing of its parent for painting (the parent
// takes no updates): a command that renews its pictures many times in one go
// (the frames of an animation save) shows each box's parent, and in it each
// box's last picture, once, when the last one ends. Other widgets paint as
// before. Callers: the main window's animation writers (Save Animation, and
// Save Logo with the animation box ticked).
class HeldPictures {
public:
    HeldPictures();
    ~HeldPictures();
    HeldPictures(const HeldPictures&) = delete;
    HeldPictures& operator=(const HeldPictures&) = delete;
};

} // namespace forms

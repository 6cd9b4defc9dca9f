#pragma once
// Pictures of the style's standard set for tool bars. Where the desktop has no icon theme
// of its own, the style shows the toolkit's built-in pictures: these are read here at the
// sizes the style holds, as PNG and nothing else (left to guess, the image reader asks every
// image plugin first and so loads them all, some milliseconds at a program's start).
#include <QIcon>
#include <QProxyStyle>
#include <QStyle>

#include <functional>

namespace forms {

// The picture of `which`. Under a desktop's icon theme, and for a picture that is not built
// in, it is the application style's (QStyle::standardIcon).
QIcon standardIcon(QStyle::StandardPixmap which);

// A style over another whose standardIcon gives the pictures above read so, in left-to-right
// windows; every other call goes to the other style unchanged.
class PictureStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override;
};

// Makes make(the application's style) the application's style, once: nothing when that is a
// PictureStyle already (styles over styles would not see each other's drawing). Under Fusion,
// the picture its group box frames are drawn from is first read as PNG into QPixmap's cache.
void setPictureStyle(const std::function<PictureStyle*(QStyle* base)>& make);

// Wraps the application's style (whichever it is) so that every standardIcon it gives of a
// picture above is read so, in left-to-right windows: a menu bar made afterwards loads no image
// plugin for its extension button. Every other call goes to that style unchanged. Under Fusion,
// the picture its group box frames are drawn from is read so too, into QPixmap's cache. Nothing
// is done under a desktop's icon theme. Called by the manager's main before its first window
// (the studio's BandedStyle is a PictureStyle too).
void readStylePicturesAsPng();

} // namespace forms

#pragma once
// Pictures of the style's standard set for tool bars. Where the desktop has no icon theme
// of its own, the style shows the toolkit's built-in pictures: these are read here at the
// sizes the style holds, as PNG and nothing else (left to guess, the image reader asks every
// image plugin first and so loads them all, some milliseconds at a program's start).
#include <QIcon>
#include <QStyle>

namespace forms {

// The picture of `which`. Under a desktop's icon theme, and for a picture that is not built
// in, it is the application style's (QStyle::standardIcon).
QIcon standardIcon(QStyle::StandardPixmap which);

// Wraps the application's style (whichever it is) so that every standardIcon it gives of a
// picture above is read so, in left-to-right windows: a menu bar made afterwards loads no image
// plugin for its extension button. Every other call goes to that style unchanged. Under Fusion,
// the picture its group box frames are drawn from is read so too, into QPixmap's cache. Nothing
// is done under a desktop's icon theme. Called by the programs' mains before their first window.
void readStylePicturesAsPng();

} // namespace forms

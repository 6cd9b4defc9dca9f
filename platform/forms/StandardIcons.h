#pragma once
// Pictures of the style's standard set for tool bars. Where the desktop has no icon theme
// of its own, the style shows the toolkit's built-in pictures: these are read here at 16,
// 24 and 32 pixels, as PNG and nothing else (left to guess, the image reader asks every
// image plugin first and so loads them all, some milliseconds at a program's start).
#include <QIcon>
#include <QStyle>

namespace forms {

// The picture of `which`. Under a desktop's icon theme, and for a picture that is not built
// in, it is the application style's (QStyle::standardIcon).
QIcon standardIcon(QStyle::StandardPixmap which);

} // namespace forms

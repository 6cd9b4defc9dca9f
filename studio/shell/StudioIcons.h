#pragma once
// The pictures of the main window: the program icon, the status images and
// the picture lists of the tool-bar strips (each numbered from 1 by position). Each picture is
// drawn when it is first painted or its pixels are asked for, not when it is made.
#include <QIcon>

#include <vector>

namespace studio {

QIcon programIcon();
// How many of these pictures have been drawn so far in this process.
int picturesDrawn();
// Status images: 1 working, 2 done, 3 reading or writing, 4 link closed, 5 link open.
std::vector<QIcon> statusImages();
// Shared by strips 0, 1 and 3: 1 left, 2 centre, 3 right, 4 graticule, 5 select
// boxes, 6 grid, 7 key from colour, 8 zoom, 9 key, 10 fill, 11 key and fill.
std::vector<QIcon> toolPictures();
// Strip 2: 1 unlocked, 2 locked.
std::vector<QIcon> lockPictures();
// Network state: 1 good, 2 bad.
std::vector<QIcon> networkPictures();
// Slate tools: 1 select, 2 picture, 3 text, 4 outline.
std::vector<QIcon> slateToolPictures();
// Outline bar: 1 colour, 2 none, 3 hairline, 4 to 6 widths 2 to 4.
std::vector<QIcon> outlinePictures();

} // namespace studio

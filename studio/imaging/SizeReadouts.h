#pragma once
// The "Height:" and "Width:" readouts of "Logo Statistics": the logo's size in
// lines and pixels of the picture, the same in every view (the 1080i quarter
// view shows a quarter-size pane of the same logo).
#include "platform/gdi/PictureSurface.h"

#include <QString>

namespace imaging {

struct SizeReadouts {
    QString height;
    QString width;
};

// The texts for the full-size pane (element 0) that holds the logo.
SizeReadouts sizeReadouts(const gdi::PictureSurface& fullSize);

} // namespace imaging

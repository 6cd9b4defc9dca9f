#pragma once
// The work view's picture panes the key and format commands draw in.
#include "platform/gdi/PictureSurface.h"

namespace formatting {

class PicturePanes {
public:
    virtual ~PicturePanes() = default;

    // Unformatted panes (fill, key, combined) and formatted panes; element 0
    // full size, element 1 the quarter-size copy.
    virtual gdi::PictureSurface& Picture5(int index) = 0;
    virtual gdi::PictureSurface& PictKey(int index) = 0;
    virtual gdi::PictureSurface& PictCombo(int index) = 0;
    virtual gdi::PictureSurface& PictPixnew(int index) = 0;
    virtual gdi::PictureSurface& PictPixnewKey(int index) = 0;
    virtual gdi::PictureSurface& PictPixnewCombo(int index) = 0;
    // The filters' one-pixel progress line.
    virtual gdi::PictureSurface& pScanLine() = 0;
};

} // namespace formatting

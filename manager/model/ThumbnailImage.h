#pragma once
// The thumbnail pictures: a logo's thumbnail as the bitmap its pixel bytes are,
// the 239 x 134 canvas the image lists show (white, a raised edge, the
// thumbnail centred), and the no-thumbnail canvas with its grey cross. The
// pictures are built directly; nothing passes through the clipboard.
#include "platform/gdi/Dib.h"

#include <QByteArrayView>

namespace gdi {
class PictureSurface;
}

inline constexpr int ThumbCanvasWidth = 239;
inline constexpr int ThumbCanvasHeight = 134;

// The pixel bytes (bottom-up BGR rows, each padded to 4 bytes) as a 24-bit DIB
// section of the standard's thumbnail size. Null for a standard without a
// thumbnail size or pixels that do not fill the picture.
gdi::DibPtr thumbnailBitmap(QByteArrayView pixels, int standard);

// The canvas with the thumbnail's top-left corner at ((239 - width) / 2, (134 - height) / 2).
gdi::DibPtr thumbnailCanvas(const gdi::DibPtr& thumbnail);

// The canvas with a grey cross, 2 pixels wide, from corner to corner inside the edge.
gdi::DibPtr noThumbnailCanvas();

// Sizes the picture box to the picture and copies the picture in at (0, 0); it stays
// as the box's persistent image.
void showInPictureBox(gdi::PictureSurface& box, const gdi::DibPtr& picture);

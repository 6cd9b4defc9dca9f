/*
 * Draws a table of grey line pairs into the caller's context, one pen for each pair, and puts the
 * previous pen back before deleting its own.
 */
#include "studio/imaging/SoftKeyBorder.h"

#include "platform/gdi/Raster.h"

namespace imaging {

void drawSoftKeyBorder(gdi::DeviceContext* key, std::int32_t width, std::int32_t height)
{
    const std::int32_t right = width - 1;
    const std::int32_t inner = width - 2;
    const std::int32_t bottom = height - 1;
    struct Line {
        int x0, y0, x1, y1;
    };
    struct Frame {
        int grey;
        Line first;
        Line second;
    };
    // At width 8, right is 7 and inner is 6: columns 0 and 7 get 85, columns 1 and 6 get 170. The
    // 127 rows cover x 1 to 6, which leaves the corners to the outer columns.
    const Frame frames[] = {
        {127, {1, 0, right, 0}, {1, bottom, right, bottom}},
        {85, {0, 0, 0, height}, {right, 0, right, height}},
        {170, {1, 1, 1, bottom}, {inner, 1, inner, bottom}},
    };
    for (const Frame& f : frames) {
        gdi::PenPtr pen = gdi::createPen(gdi::PsSolid, 1, gdi::rgb(f.grey, f.grey, f.grey));
        gdi::PenPtr previous = gdi::selectObject(key, pen);
        for (const Line& l : {f.first, f.second}) {
            gdi::moveToEx(key, l.x0, l.y0);
            gdi::lineTo(key, l.x1, l.y1);
        }
        gdi::selectObject(key, previous);
        gdi::deleteObject(pen);
    }
}

} // namespace imaging

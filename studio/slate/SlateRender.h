#pragma once
// The drawing steps the slate's canvas and its fill share.
#include "studio/model/SlateObject.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Text.h"

#include <QString>

#include <vector>

namespace slaterender {

// A field rounded to a whole pixel, halves to even.
int whole(double value);
// A colour field as a colour value.
gdi::ColorRef colour(double value);
// The drawText format of an alignment: "Left", "Center", anything else right.
unsigned alignmentFlags(const QString& align);

// Index of the object drawn k-th (1..n; 0 draws nothing). Layers outside 1..n,
// or repeated, give index order; with renumber the layers become the indexes too.
std::vector<int> layerOrder(std::vector<SlateObject>& objects, bool renumber);

// The font of a text object: the face, the size in points, the rotation as escapement.
gdi::FontPtr objectFont(const QString& face, double points, qint16 rotation);
// The text's width and height in the surface's font.
gdi::Size measure(gdi::DeviceContext& dc, const QString& text);

// A text object's background box, letters (filled, or see-through to what lay
// under the object) and outline, in the box, in the surface's selected font.
void drawTextBody(gdi::DeviceContext& dc, const SlateObject& object, const gdi::Rect& box, unsigned flags);

} // namespace slaterender

#pragma once
// The sample text of a temperature, clock or date element: measured as a
// device context measures a line of text, and drawn as a filled glyph outline
// in one colour, aliased, so that every pixel is the colour or untouched.
// Sizes are points at the system's fixed 96 pixels per inch.
#include "platform/gdi/Color.h"

#include <QSize>
#include <QString>

namespace gdi {
class DeviceContext;
}

namespace sampletext {

// The face a text element's font name is drawn in: "Default Font" (exactly)
// stands for "Arrus BT"; any other name, an enhanced font included, as it is.
// A face that is not installed gets the font the system substitutes.
QString faceFor(const QString& fontName);

// Width (the characters' advances) and height (the font's cell) of text.
QSize extent(const QString& face, double points, const QString& text);

// Draws text in colour as filled glyph outlines with the top-left corner of
// its cell at (x, y), clipped to the surface's bitmap. False when nothing can
// be drawn (no bitmap or an empty text).
bool fillOutline(gdi::DeviceContext& dc, int x, int y, const QString& face, double points, gdi::ColorRef colour,
                 const QString& text);

} // namespace sampletext

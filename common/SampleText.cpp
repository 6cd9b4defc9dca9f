#include "common/SampleText.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Paths.h"
#include "platform/gdi/Text.h"

#include <algorithm>
#include <cmath>

namespace sampletext {

namespace {

gdi::FontPtr fontFor(const QString& face, double points)
{
    gdi::LogFont lf;
    // Below one pixel the text keeps one pixel of em height.
    lf.height = std::isfinite(points) ? std::min(-1, gdi::heightForPoints(points)) : -1;
    lf.weight = 400;
    lf.faceName = face;
    return gdi::createFontIndirect(lf);
}

} // namespace

QString faceFor(const QString& fontName)
{
    return fontName == QLatin1String("Default Font") ? QStringLiteral("Arrus BT") : fontName;
}

QSize extent(const QString& face, double points, const QString& text)
{
    const gdi::DcPtr dc = gdi::createCompatibleDC();
    gdi::selectObject(dc.get(), fontFor(face, points));
    gdi::Size size;
    if (!gdi::getTextExtentPoint(dc.get(), text, &size))
        return {};
    return {size.cx, size.cy};
}

bool fillOutline(gdi::DeviceContext& dc, int x, int y, const QString& face, double points, gdi::ColorRef colour,
                 const QString& text)
{
    if (!dc.bitmap() || dc.bitmap()->isEmpty() || text.isEmpty())
        return false;
    gdi::BrushPtr keptBrush = gdi::selectObject(&dc, gdi::createSolidBrush(colour));
    gdi::FontPtr keptFont = gdi::selectObject(&dc, fontFor(face, points));
    bool drawn = gdi::beginPath(&dc);
    drawn = gdi::textOut(&dc, x, y, text) && drawn;
    drawn = gdi::endPath(&dc) && drawn;
    drawn = drawn && gdi::fillPath(&dc);
    if (!drawn)
        gdi::abortPath(&dc);
    gdi::selectObject(&dc, keptFont);
    gdi::selectObject(&dc, keptBrush);
    return drawn;
}

} // namespace sampletext

#include "studio/shell/WorkViewModels.h"

#include "platform/vb/Vb.h"

#include <cmath>

namespace workview {

ViewMapping ViewMapping::of(const StudioState& s)
{
    return {s.ViewZoomDivisor > 0 ? s.ViewZoomDivisor : 1, s.FirstActiveLine, s.FirstActivePixel};
}

QString topLineReadout(double paneTop, const ViewMapping& m)
{
    return QStringLiteral("Top: Line ") + vb::Str(static_cast<double>(vb::CInt(paneTop * m.viewScale + m.topLine)));
}

QString leftPixelReadout(double paneLeft, const ViewMapping& m)
{
    return QStringLiteral("Left: Pixel ")
           + vb::Str(static_cast<double>(vb::CInt(paneLeft * m.viewScale + m.leftPixel)));
}

QString pointReadout(float value)
{
    return vb::Str(value);
}

PressResult pressLogoPane(StudioState& s, int button, float x, float y)
{
    PressResult r;
    if (button == LeftButton) {
        s.MouseIsDown = true;
        s.MouseStartY = y;
        s.MouseStartX = x;
        s.DragOffsetX = 0;
        s.DragOffsetY = 0;
        r.startDrag = true;
        r.showMap = s.VideoStandard > 1 && s.ViewZoomDivisor < 2;
    } else if (button == RightButton) {
        if (s.CurrentLogo > 0) {
            s.MouseStartY = y * 4;
            s.MouseStartX = x * 4;
        } else {
            s.MouseStartY = y;
            s.MouseStartX = x;
        }
        r.popUpMenu = true;
    }
    return r;
}

MoveResult moveOverLogoPane(StudioState& s, int button, float x, float y, double paneLeft, double paneTop)
{
    MoveResult r;
    const ViewMapping m = ViewMapping::of(s);
    if (button == LeftButton && s.MouseIsDown) {
        const float dx = x - s.MouseStartX;
        const float dy = y - s.MouseStartY;
        if (s.VideoStandard > 1 && m.viewScale != 4) {
            r.moveMapMarker = true;
            r.markerLeft = (paneLeft + dx) * 2 * m.viewScale;
            r.markerTop = (paneTop + dy) * 2 * m.viewScale;
        }
        r.drawOutline = true;
        r.dx = dx;
        r.dy = dy;
        r.statistics = true;
        r.topLine = topLineReadout(paneTop + dy, m);
        r.leftPixel = leftPixelReadout(paneLeft + dx, m);
        s.DragOffsetX = dx;
        s.DragOffsetY = dy;
    } else if (button == LeftButton) {
        r.statistics = true;
        r.topLine = topLineReadout(paneTop, m);
        r.leftPixel = leftPixelReadout(paneLeft, m);
    }
    r.mouseY = pointReadout(y);
    r.mouseX = pointReadout(x);
    return r;
}

double fullSizePosition(double quarterPosition, int viewScale)
{
    return std::floor(quarterPosition * viewScale);
}

ReleaseResult releaseLogoPane(StudioState& s, double paneLeft, double paneTop)
{
    // The drag ends as over the canvas; in the quarter view element 0 follows.
    const CanvasReleaseResult drag = releaseOverCanvas(s, paneLeft, paneTop);
    ReleaseResult r;
    r.ended = drag.ended;
    r.left = drag.left;
    r.top = drag.top;
    if (r.ended && s.CurrentLogo == 1) {
        const int scale = ViewMapping::of(s).viewScale;
        r.fullSizeFollows = true;
        r.fullLeft = fullSizePosition(r.left, scale);
        r.fullTop = fullSizePosition(r.top, scale);
    }
    return r;
}

namespace {

// The logo's line and pixel as the canvas and the small panes show them:
// single-precision sums, rounded halves to even.
QString roundedReadout(float value)
{
    return vb::Str(static_cast<double>(vb::CInt(value)));
}

float logoLine(double paneTop, const ViewMapping& m)
{
    return static_cast<float>(paneTop) * static_cast<float>(m.viewScale) + static_cast<float>(m.topLine);
}

float logoPixel(double paneLeft, const ViewMapping& m)
{
    return static_cast<float>(paneLeft) * static_cast<float>(m.viewScale) + static_cast<float>(m.leftPixel);
}

} // namespace

CanvasMoveResult moveOverCanvas(StudioState& s, float x, float y, double paneLeft, double paneTop)
{
    CanvasMoveResult r;
    if (s.MouseIsDown) {
        s.MouseIsDown = false;
        r.cancelDrag = true;
        return r;
    }
    const ViewMapping m = ViewMapping::of(s);
    const float scale = static_cast<float>(m.viewScale);
    r.topLine = QStringLiteral("Top: Line ") + roundedReadout(logoLine(paneTop, m));
    r.leftPixel = QStringLiteral("Left: Pixel ") + roundedReadout(logoPixel(paneLeft, m));
    r.mouseY = pointReadout(scale * y + static_cast<float>(m.topLine));
    r.mouseX = pointReadout(scale * x + static_cast<float>(m.leftPixel));
    return r;
}

CanvasReleaseResult releaseOverCanvas(StudioState& s, double paneLeft, double paneTop)
{
    CanvasReleaseResult r;
    if (!s.MouseIsDown)
        return r;
    if (s.VideoStandard > 1)
        s.ScrollGuard = false;
    r.ended = true;
    r.left = paneLeft + s.DragOffsetX;
    r.top = paneTop + s.DragOffsetY;
    s.MouseIsDown = false;
    return r;
}

PaneReadouts paneNamedReadouts(int pane, double paneLeft, double paneTop, const ViewMapping& m)
{
    const QString name = QStringLiteral("Picture %1: ").arg(pane);
    return {name + roundedReadout(logoLine(paneTop, m)), name + roundedReadout(logoPixel(paneLeft, m))};
}

ScrollBars fitAfterHorizontalScroll(ScrollBars b, double canvasLeft, double canvasWidth, double viewportInnerWidth)
{
    const float edge = static_cast<float>(canvasLeft) + static_cast<float>(canvasWidth);
    if (edge < b.vbar.left)
        b.vbar.left = edge;
    else
        b.vbar.left = viewportInnerWidth - b.vbar.width;
    if (edge < b.hbar.width)
        b.hbar.width = edge;
    else
        b.hbar.width = viewportInnerWidth - b.vbar.width;
    b.corner = {b.hbar.width + 1, b.vbar.height + 1, b.vbar.width - 1, b.hbar.height - 1};
    return b;
}

ScrollBars fitAfterVerticalScroll(ScrollBars b, double canvasTop, double canvasHeight, double viewportInnerHeight)
{
    const float edge = static_cast<float>(canvasTop) + static_cast<float>(canvasHeight);
    if (edge < b.hbar.top)
        b.hbar.top = edge;
    else
        b.hbar.top = viewportInnerHeight - b.hbar.height;
    if (edge < b.vbar.height)
        b.vbar.height = edge;
    else
        b.vbar.height = viewportInnerHeight - b.hbar.height;
    b.corner = {b.hbar.width + 1, b.vbar.height + 1, b.vbar.width - 1, b.hbar.height - 1};
    return b;
}

} // namespace workview

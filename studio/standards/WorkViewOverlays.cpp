#include "studio/standards/WorkViewOverlays.h"

#include "studio/standards/StandardGeometry.h"

#include "platform/vb/Vb.h"

namespace workview {

int overlayPixel(double position)
{
    return static_cast<int>(vb::RoundHalfEven(static_cast<float>(position)));
}

namespace {

QRect wholeRect(const QRectF& r)
{
    return QRect(overlayPixel(r.left()), overlayPixel(r.top()), overlayPixel(r.width()), overlayPixel(r.height()));
}

} // namespace

GridLines gridLines(int A, int B, int C, int D, int canvasWidth, int canvasHeight)
{
    GridLines g;
    for (int i = 0; i < 5; ++i) {
        const size_t k = static_cast<size_t>(i);
        g.vPic[k] = QRect(overlayPixel(standards::gridColumnX(A, C, D, i)), 0, 1, canvasHeight);
        g.hPic[k] = QRect(0, overlayPixel(standards::gridRowY(B, D, i)), canvasWidth, 1);
    }
    g.Grat1 = wholeRect(standards::safeArea(A, B, 0.05));
    g.Grat2 = wholeRect(standards::safeArea(A, B, 0.1));
    return g;
}

std::array<QPoint, 16> grabHandles(int S, int R, int C)
{
    std::array<QPoint, 16> boxes{};
    for (int n = 0; n < 16; ++n) {
        const QPointF p = standards::grabHandlePosition(S, R, C, n);
        boxes[static_cast<size_t>(n)] = QPoint(overlayPixel(p.x()), overlayPixel(p.y()));
    }
    return boxes;
}

std::optional<OverlayLayout> overlayLayout(const QString& key)
{
    const standards::ViewLayout* l = standards::viewLayout(key);
    if (!l)
        return std::nullopt;
    return OverlayLayout{
        gridLines(l->linesWidth, l->linesHeight, l->linesOffset, l->divisions, l->pictureWidth, l->pictureHeight),
        grabHandles(l->segmentWidth, l->rowHeight, l->gridOffset)};
}

} // namespace workview

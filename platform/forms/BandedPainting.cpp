#include "platform/forms/BandedPainting.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace forms {

namespace {

// The most rectangles a line of the painter's clip (the system clip and its
// own, in the device's coordinates) has: 1 without a clip.
int clipRectanglesALine(QPainter* painter)
{
    QRegion clip = painter->paintEngine()->systemClip();
    if (painter->hasClipping()) {
        const QRegion own = painter->deviceTransform().map(painter->clipRegion());
        clip = clip.isEmpty() ? own : clip.intersected(own);
    }
    // A region's rectangles come in bands of equal top and bottom, left to right.
    int most = 1;
    int inBand = 0;
    int top = 0;
    int bottom = -1;
    for (const QRect& r : clip) {
        if (r.top() == top && r.bottom() == bottom) {
            ++inBand;
        } else {
            inBand = 1;
            top = r.top();
            bottom = r.bottom();
        }
        most = std::max(most, inBand);
    }
    return most;
}

} // namespace

template <typename Draw>
void BandedStyle::banded(QPainter* painter, const QRect& rect, Draw draw) const
{
    // Bands only where a clip rectangle in the element's coordinates is one in
    // the device's too.
    if (!painter || !painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster
        || painter->deviceTransform().type() > QTransform::TxTranslate) {
        draw();
        return;
    }
    const int lines = std::max(1, (kSplitSpans - 1) / clipRectanglesALine(painter));
    if (rect.height() <= lines) {
        draw();
        return;
    }
    // The first band reaches up without end and the last down, and every band
    // to both sides: what an element draws past its rectangle (a pixmap larger
    // than its room) is drawn too.
    constexpr int kFar = 1 << 20;
    for (int top = rect.top(); top <= rect.bottom(); top += lines) {
        const int from = top == rect.top() ? -kFar : top;
        const int to = top + lines > rect.bottom() ? kFar : top + lines - 1;
        painter->save();
        painter->setClipRect(QRect(QPoint(-kFar, from), QPoint(kFar, to)), Qt::IntersectClip);
        draw();
        painter->restore();
    }
}

void BandedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const auto draw = [&] { PictureStyle::drawPrimitive(element, option, painter, widget); };
    if (element == PE_FrameGroupBox && option)
        banded(painter, option->rect, draw);
    else
        draw();
}

void BandedStyle::drawItemPixmap(QPainter* painter, const QRect& rect, int alignment, const QPixmap& pixmap) const
{
    banded(painter, rect, [&] { PictureStyle::drawItemPixmap(painter, rect, alignment, pixmap); });
}

void useBandedPainting()
{
    setPictureStyle([](QStyle* base) -> PictureStyle* { return new BandedStyle(base); });
}

} // namespace forms

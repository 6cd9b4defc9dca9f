#pragma once
// Widget painting kept on the painting thread.
//
// Qt's raster painter hands a fill of many spans (a line of a fill's clip is
// a span) to a thread pool in pieces and waits for them: on a loaded machine
// each piece costs context switches and a wait to be woken. The tall fills of
// a window's widgets are a group box's frame, stretched over the whole box,
// and a picture box's pixmap. The style below draws those in bands of lines,
// each clipped to fewer spans than the painter splits, so that none is split.
// Every pixel is drawn as the whole element draws it, once.
#include "platform/forms/StandardIcons.h"

namespace forms {

// The spans one fill may have before the raster painter splits it.
inline constexpr int kSplitSpans = 96;

// The application's own style (the one a plain start chooses) with a group
// box's frame and an item pixmap (a label's picture) drawn band by band on a
// raster painter that has no more than a translation: in bands of as many
// lines as keep a band's spans under kSplitSpans, however many rectangles a
// line of the clip has. Only those two: they draw within the clip they are
// given, so a band draws its own lines and no more. An element that sets a
// clip of its own (a scroll bar) would be drawn again in every band.
//
// It is a PictureStyle: the pictures are read as readStylePicturesAsPng reads them.
class BandedStyle : public PictureStyle {
public:
    explicit BandedStyle(QStyle* base) : PictureStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment, const QPixmap& pixmap) const override;

private:
    template <typename Draw>
    void banded(QPainter* painter, const QRect& rect, Draw draw) const;
};

// Makes a BandedStyle over the application's style the application's style,
// once, through setPictureStyle (in place of readStylePicturesAsPng). Called
// by a program's start before its first window: the studio's main and the
// benchmarks that run the studio as its own process.
void useBandedPainting();

} // namespace forms

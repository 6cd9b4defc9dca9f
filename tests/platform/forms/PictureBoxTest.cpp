/*
 * Drives picture boxes through their drawing surfaces and checks the geometry, visibility and
 * pixels that come out on the widget. The usual path is to size the surface, draw through its
 * hdc(), call refresh() and run the event loop, after which the box's pixmap has the pixels.
 * Hiding a box drops its pixmap, and showing it again builds a new one from the surface. A
 * HeldPictures scope puts off that conversion, and the painting of the parent, until the outermost
 * scope ends. The boxes are heap children of a window on the stack, which deletes those still
 * left.
 */
#include "platform/forms/PictureBox.h"

#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "tests/support/EventWait.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

TEST(PictureBox, FollowsItsSurface)
{
    QWidget window;
    auto* box = new forms::PictureBox(&window);
    gdi::PictureSurface& surface = box->surface();
    surface.move(10, 20);
    // A fractional width becomes whole pixels without losing the part: 7.5 gives a widget 8 wide,
    // where cutting it off would give 7.
    surface.setWidth(7.5);
    surface.setHeight(3);
    EXPECT_EQ(box->geometry(), QRect(10, 20, 8, 3));

    surface.setVisible(false);
    EXPECT_TRUE(box->isHidden());
    surface.setVisible(true);
    EXPECT_FALSE(box->isHidden());
    box->hide(); // through the widget: the surface follows
    EXPECT_FALSE(surface.visible());
    box->show();
    EXPECT_TRUE(surface.visible());

    gdi::setPixel(&surface.hdc(), 1, 2, gdi::rgb(255, 0, 0));
    surface.refresh();
    QCoreApplication::processEvents(); // refreshes are shown from the event loop
    const QImage shown = box->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(8, 3));
    EXPECT_EQ(QColor(shown.pixel(1, 2)), QColor(255, 0, 0));
}

TEST(PictureBox, ShowsRefreshesOnceFromTheEventLoopAndOnlyWhenVisible)
{
    QWidget window;
    auto* box = new forms::PictureBox(&window);
    gdi::PictureSurface& surface = box->surface();
    surface.setWidth(4);
    surface.setHeight(2);
    gdi::setPixel(&surface.hdc(), 0, 0, gdi::rgb(0, 255, 0));
    surface.refresh();
    gdi::setPixel(&surface.hdc(), 1, 0, gdi::rgb(0, 0, 255));
    surface.refresh();
    EXPECT_TRUE(box->pixmap().isNull()); // nothing converted before the event loop
    // The window has not been shown yet and the refresh still gets through, so what holds a
    // refresh back is the box's own hidden state, not whether it is on screen. One pass delivers
    // both pixels.
    QCoreApplication::processEvents();
    QImage shown = box->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(4, 2));
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(shown.pixel(1, 0)), QColor(0, 0, 255));

    // Hidden: the refresh waits for the show.
    surface.setVisible(false);
    gdi::setPixel(&surface.hdc(), 2, 1, gdi::rgb(255, 0, 0));
    surface.refresh();
    QCoreApplication::processEvents();
    EXPECT_NE(QColor(box->pixmap().toImage().pixel(2, 1)), QColor(255, 0, 0));
    window.show();
    // The show itself takes up the waiting refresh: the pixmap is read next with no pass of the
    // event loop between.
    surface.setVisible(true);
    EXPECT_EQ(QColor(box->pixmap().toImage().pixel(2, 1)), QColor(255, 0, 0));
}

TEST(PictureBox, AHiddenBoxHoldsNoPicture)
{
    QWidget window;
    auto* box = new forms::PictureBox(&window);
    gdi::PictureSurface& surface = box->surface();
    surface.resize(3, 2);
    gdi::setPixel(&surface.hdc(), 2, 1, gdi::rgb(0, 0, 255));
    window.show();
    surface.refresh();
    QCoreApplication::processEvents();
    ASSERT_FALSE(box->pixmap().isNull());
    // The pixmap goes at once, within the call that hides the box.
    surface.setVisible(false);
    EXPECT_TRUE(box->pixmap().isNull());
    surface.setVisible(true); // the surface kept the drawing
    EXPECT_EQ(QColor(box->pixmap().toImage().pixel(2, 1)), QColor(0, 0, 255));
}

TEST(PictureBox, HeldPicturesShowTheLastPixelsWhenTheLastHoldEnds)
{
    QWidget window;
    auto* box = new forms::PictureBox(&window);
    // This second box is deleted during the hold, after a refresh was asked of it, so the end of
    // the hold must cope with a box that no longer exists.
    auto* gone = new forms::PictureBox(&window);
    for (forms::PictureBox* b : {box, gone}) {
        b->surface().setWidth(3);
        b->surface().setHeight(1);
    }
    gdi::PictureSurface& surface = box->surface();
    gdi::setPixel(&surface.hdc(), 0, 0, gdi::rgb(0, 255, 0));
    surface.refresh();
    QCoreApplication::processEvents();
    // Converts the current pixmap anew on each call, so a later call sees a later picture.
    auto colourAt = [&](int x) { return QColor(box->pixmap().toImage().pixel(x, 0)); };
    ASSERT_EQ(colourAt(0), QColor(0, 255, 0));
    {
        const forms::HeldPictures outer;
        {
            const forms::HeldPictures inner;
            gdi::setPixel(&surface.hdc(), 1, 0, gdi::rgb(255, 0, 0));
            surface.refresh();
            gone->surface().refresh();
            QCoreApplication::processEvents();
            box->hide();
            box->show(); // a show converts nothing either
        }
        gdi::setPixel(&surface.hdc(), 2, 0, gdi::rgb(0, 0, 255));
        surface.refresh();
        QCoreApplication::processEvents();
        // The inner hold has ended but the outer one has not, so the red drawn at x = 1 must not
        // show. No pixmap and the earlier one both pass, as the hide above may have dropped it.
        EXPECT_TRUE(box->pixmap().isNull() || colourAt(1) != QColor(255, 0, 0));
        delete gone; // a box gone meanwhile is left out
    }
    // Read straight after the outer scope closes, with no processEvents(): the end of the last
    // hold converts the picture itself. The check is fatal because the colours below need an image
    // of this size.
    ASSERT_EQ(box->pixmap().size(), QSize(3, 1));
    EXPECT_EQ(colourAt(0), QColor(0, 255, 0));
    EXPECT_EQ(colourAt(1), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(2), QColor(0, 0, 255));
}

namespace {

// Counts the paint events of one widget.
class PaintCount : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a counter may end before
    // the widget it watches.
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, which still paints; true would swallow the
        // paint being counted.
        return false;
    }
};

} // namespace

// While pictures are held, their boxes' flips, moves and sizes mark nothing of
// the box's parent for painting, so a widget beside it repainted at once (a
// status bar) paints alone; the parent paints once when the hold ends, with
// the box where it last stood.
TEST(PictureBox, HeldPicturesLeaveTheirParentUnpaintedUntilTheHoldEnds)
{
    QWidget window;
    window.resize(200, 100);
    auto* canvas = new QWidget(&window);
    canvas->setGeometry(0, 0, 200, 80);
    canvas->setAutoFillBackground(true);
    auto* bar = new QWidget(&window);
    // The bar begins at y = 80, where the canvas ends, so repainting it alone gives no reason to
    // paint the canvas.
    bar->setGeometry(0, 80, 200, 20);
    auto* box = new forms::PictureBox(canvas);
    box->surface().setWidth(40);
    box->surface().setHeight(30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kEventWaitMs));
    // Lets the first paints of the shown window finish before the counters are installed, so they
    // start from a settled window.
    QCoreApplication::processEvents();
    PaintCount canvasPaints(canvas), barPaints(bar);
    {
        const forms::HeldPictures held;
        for (int i = 1; i <= 3; ++i) {
            box->surface().setVisible(false);
            box->surface().move(10 * i, 5);
            box->surface().setWidth(40 + i);
            box->surface().setVisible(true);
            bar->repaint(); // paints what waits in the window at once
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(canvasPaints.paints, 0);
        // One repaint() of the bar in each of the three rounds.
        EXPECT_EQ(barPaints.paints, 3);
    }
    // The canvas paints from the event loop after the hold ends, so this waits, for a limited
    // time, instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvasPaints.paints > 0; }, testsupport::kEventWaitMs));
    EXPECT_TRUE(canvas->updatesEnabled());
    EXPECT_FALSE(box->isHidden());
    // The last round, i = 3, gives x = 10 * 3 = 30 and width 40 + 3 = 43; the height of 30 was
    // never changed.
    EXPECT_EQ(box->geometry(), QRect(30, 5, 43, 30));
}

// A shown picture holds the surface's pixels without a copy of its own: every
// way of drawing on the surface afterwards leaves the shown picture as it was
// until the next refresh, which shows the new pixels, painted as they are.
TEST(PictureBox, DrawingAfterAShowIsShownByTheNextRefreshOnly)
{
    // The three channels differ within each colour, so swapped red and blue would be noticed.
    const gdi::ColorRef before = gdi::rgb(10, 200, 30);
    const gdi::ColorRef after = gdi::rgb(250, 5, 120);
    // Each entry changes pixel (2, 1) to the second colour by a different way in. A new way of
    // drawing belongs here and must change that pixel too.
    const auto draws = std::vector<std::pair<const char*, std::function<void(gdi::PictureSurface&)>>>{
        {"setPixel", [&](gdi::PictureSurface& s) { gdi::setPixel(&s.hdc(), 2, 1, after); }},
        {"fillRect",
         [&](gdi::PictureSurface& s) {
             const gdi::Brush brush{false, after};
             gdi::fillRect(&s.hdc(), {1, 1, 3, 2}, &brush);
         }},
        {"row",
         [&](gdi::PictureSurface& s) {
             // Pixel x = 2 of row 1 begins 2 * 3 = 6 bytes in, at three bytes a pixel in the order
             // blue, green, red. The bytes are written through a plain pointer, with no drawing
             // call.
             std::uint8_t* p = s.hdc().bitmap()->row(1) + 2 * 3;
             p[0] = std::uint8_t(gdi::blueOf(after));
             p[1] = std::uint8_t(gdi::greenOf(after));
             p[2] = std::uint8_t(gdi::redOf(after));
         }},
        {"part of another surface",
         [&](gdi::PictureSurface& s) {
             // This source is destroyed when the lambda returns, before the refresh, so the target
             // must not depend on its pixels still being there.
             gdi::PictureSurface other;
             other.resize(4, 3);
             other.setBackColor(after);
             gdi::setPixel(&other.hdc(), 0, 0, gdi::rgb(1, 1, 1)); // made, not a waiting fill
             gdi::bitBlt(&s.hdc(), 2, 1, 1, 1, &other.hdc(), 2, 1, gdi::SrcCopy);
         }},
        {"all of another surface",
         [&](gdi::PictureSurface& s) {
             gdi::PictureSurface other;
             other.resize(4, 3);
             other.setBackColor(after);
             // Unlike the entry above, nothing was drawn on the source after its back colour was
             // set, and the copy covers the whole 4 x 3 target.
             gdi::bitBlt(&s.hdc(), 0, 0, 4, 3, &other.hdc(), 0, 0, gdi::SrcCopy);
         }},
        {"cls", [&](gdi::PictureSurface& s) { s.setBackColor(after); }},
    };
    for (const auto& [name, draw] : draws) {
        SCOPED_TRACE(name);
        QWidget window;
        auto* box = new forms::PictureBox(&window);
        gdi::PictureSurface& surface = box->surface();
        surface.resize(4, 3);
        surface.setBackColor(before);
        gdi::setPixel(&surface.hdc(), 0, 0, gdi::rgb(1, 2, 3)); // the pixels are made
        window.show();
        surface.refresh();
        QCoreApplication::processEvents();
        auto shownAt = [&](int x, int y) { return QColor(box->pixmap().toImage().pixel(x, y)); };
        ASSERT_EQ(box->pixmap().size(), QSize(4, 3));
        ASSERT_EQ(shownAt(2, 1), QColor(10, 200, 30));

        draw(surface);
        EXPECT_EQ(shownAt(2, 1), QColor(10, 200, 30)); // not before the refresh
        surface.refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownAt(2, 1), QColor(250, 5, 120));
        // Renders the widget itself, so this checks what paintEvent puts out and not just the
        // stored pixmap.
        const QImage painted = box->grab().toImage();
        EXPECT_EQ(QColor(painted.pixel(2, 1)), QColor(250, 5, 120));
        // The last pixel is compared with the pixmap, not a fixed colour, because some of the ways
        // change it and others, such as setPixel, leave it alone.
        EXPECT_EQ(QColor(painted.pixel(3, 2)), shownAt(3, 2));
    }
}

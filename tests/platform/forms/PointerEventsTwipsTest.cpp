/*
 * Checks the screen-wide mouse pointer and its guards, DoEvents with its nesting and paced
 * painting, and the conversion between twips and pixels. The pointer tests set a value directly or
 * through a guard and read the effect back from Qt's override cursor. That cursor belongs to the
 * whole application, so each of them ends at vbDefault, which the first also requires at its
 * start. For DoEvents, small receivers record what was delivered or painted, and the tests compare
 * those counts after the calls.
 */
#include "platform/forms/DoEvents.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Twips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

using namespace forms;

namespace {

Qt::CursorShape shown()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    // With no override cursor this also gives the arrow, so a test that must tell the two apart
    // uses overridden().
    return c ? c->shape() : Qt::ArrowCursor;
}

bool overridden()
{
    return QGuiApplication::overrideCursor() != nullptr;
}

} // namespace

TEST(BusyPointer, HourglassUntilTheOutermostGuardEnds)
{
    ASSERT_EQ(screenMousePointer(), vbDefault);
    ASSERT_FALSE(overridden());
    {
        BusyPointer outer;
        EXPECT_EQ(screenMousePointer(), vbHourglass);
        EXPECT_EQ(shown(), Qt::WaitCursor);
        {
            BusyPointer inner;
            // a refusal clean-up inside the inner operation sets the default itself
            setScreenMousePointer(vbDefault);
            EXPECT_FALSE(overridden());
        }
        // The inner guard's end brings the hourglass back although the default was set inside it.
        EXPECT_EQ(screenMousePointer(), vbHourglass); // the outer operation still runs
        EXPECT_EQ(shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(screenMousePointer(), vbDefault);
    EXPECT_FALSE(overridden());
}

TEST(BusyPointer, RestoredWhenTheOperationFails)
{
    try {
        // Unwinding destroys the guard before the handler is entered, so the pointer is already
        // restored when the catch block ends.
        BusyPointer busy;
        throw std::runtime_error("import failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(screenMousePointer(), vbDefault);
    EXPECT_FALSE(overridden());
}

TEST(ScreenPointer, SetsChangesAndClearsOneOverrideCursor)
{
    setScreenMousePointer(vbCrosshair);
    EXPECT_EQ(shown(), Qt::CrossCursor);
    setScreenMousePointer(vbSizeAll);
    EXPECT_EQ(shown(), Qt::SizeAllCursor);
    // The icon is set first because vbCustom names no shape of its own and shows this cursor.
    setScreenMouseIcon(QCursor(Qt::PointingHandCursor));
    setScreenMousePointer(vbCustom);
    EXPECT_EQ(shown(), Qt::PointingHandCursor);
    {
        ModalArrow dialogOpen;
        // The guard takes the override away altogether, so widgets under the dialog's pointer can
        // show their own cursors.
        EXPECT_FALSE(overridden());
        setScreenMousePointer(vbHourglass); // set while the dialog is up
        EXPECT_FALSE(overridden());
    }
    // The value set during the dialog takes effect when the guard ends, in place of the hand shown
    // before it.
    EXPECT_EQ(shown(), Qt::WaitCursor);
    setScreenMousePointer(vbDefault);
    // Qt stacks override cursors. A single return to the default leaves none, so the changes above
    // did not pile up.
    EXPECT_FALSE(overridden());
    setScreenMouseIcon(QCursor(Qt::ArrowCursor));
}

namespace {

// Counts its posted events; the first one runs DoEvents again from inside.
class Receiver : public QObject {
public:
    int delivered = 0;
    // Stays -1 if the nested call never ran, which no real count can be.
    int deliveredDuringNestedCall = -1;
    bool sawInside = false;

    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++delivered;
        sawInside = insideDoEvents();
        // Only the first event nests, and the count is taken right after: 1 means the inner call
        // delivered nothing, 2 would mean it took the second waiting event.
        if (delivered == 1) {
            DoEvents();
            deliveredDuringNestedCall = delivered;
        }
        return true;
    }
};

} // namespace

TEST(DoEvents, RunsWaitingEventsAndTimers)
{
    Receiver r;
    // The event must come from the heap, as postEvent() takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(&r, new QEvent(QEvent::User));
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    DoEvents();
    EXPECT_EQ(r.delivered, 1);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(r.sawInside);
    EXPECT_FALSE(insideDoEvents());
}

TEST(DoEvents, NestedCallReturnsAtOnce)
{
    Receiver r;
    QCoreApplication::postEvent(&r, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&r, new QEvent(QEvent::User));
    DoEvents();
    EXPECT_EQ(r.deliveredDuringNestedCall, 1); // the nested call ran nothing
    EXPECT_EQ(r.delivered, 2);                 // the outer call ran both
}

namespace {

// Remembers how often it painted and the step it showed last.
class StepView : public QWidget {
public:
    int step = 0;
    int paints = 0;
    int shownStep = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        shownStep = step;
    }
};

} // namespace

TEST(DoEvents, PacedPaintsPaintAtMostOnceAFrameAndTheLastStepAfterwards)
{
    StepView view;
    view.resize(40, 40);
    view.show();
    // Gets the first paint out of the way before paints are counted.
    QApplication::processEvents();
    constexpr int kSteps = 400;
    auto steps = [&] {
        for (int i = 1; i <= kSteps; ++i) {
            view.step = i;
            // update() only asks for a paint; whether it happens in this step is up to the
            // DoEvents() that follows.
            view.update();
            DoEvents();
        }
    };
    // Unpaced, every call paints.
    int before = view.paints;
    steps();
    EXPECT_EQ(view.paints - before, kSteps);
    EXPECT_EQ(view.shownStep, kSteps);

    before = view.paints;
    QElapsedTimer clock;
    clock.start();
    {
        const PacedPaints pacing;
        steps();
    }
    const qint64 ms = clock.elapsed();
    // The limit grows with the time taken, so a slow machine does not fail it: 100 ms allows 100 /
    // 16 + 2 = 8 paints, the division dropping the remainder.
    EXPECT_LE(view.paints - before, ms / 16 + 2) << kSteps << " steps in " << ms << " ms";
    // A paint held back is not lost: the event loop shows the last step.
    for (int i = 0; i < 20 && view.shownStep != kSteps; ++i)
        QApplication::processEvents();
    // The loop above gives up after 20 passes, so a lost paint fails here instead of hanging.
    EXPECT_EQ(view.shownStep, kSteps);
}

TEST(Twips, FifteenToAPixel)
{
    EXPECT_EQ(kTwipsPerPixel, 15);
    EXPECT_EQ(pixelsToTwips(0), 0);
    EXPECT_EQ(pixelsToTwips(1), 15);
    EXPECT_EQ(pixelsToTwips(1024), 15360);
    EXPECT_EQ(pixelsToTwips(-4), -60);
    EXPECT_DOUBLE_EQ(twipsToPixelsF(22.5), 1.5);
    // twips that are not a whole number of pixels round to the nearest, halves away from zero
    const std::pair<double, int> toPixels[] = {{0, 0},     {15, 1},  {22, 1},       {23, 2},    {7.5, 1},
                                               {-7.5, -1}, {-8, -1}, {15360, 1024}, {9585, 639}};
    // For example 22 / 15 is about 1.47 and gives 1, 23 / 15 is about 1.53 and gives 2, and -7.5 /
    // 15 is exactly -0.5 and gives -1.
    for (const auto& [twips, pixels] : toPixels)
        EXPECT_EQ(twipsToPixels(twips), pixels) << twips;
    // Position and size are each divided by 15: -60 to -4, 150 to 10, 9600 to 640 and 7200 to 480.
    // All divide evenly, so the way back is exact.
    const QRect placement(-60, 150, 9600, 7200);
    EXPECT_EQ(twipsToPixels(placement), QRect(-4, 10, 640, 480));
    EXPECT_EQ(pixelsToTwips(QRect(-4, 10, 640, 480)), placement);
}

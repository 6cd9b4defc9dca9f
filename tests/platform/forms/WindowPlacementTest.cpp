#include "platform/forms/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

struct ClampCase {
    QRect place;
    QRect expected;
};

TEST(WindowPlacement, ClampedIntoKeepsThePlaceInsideTheArea)
{
    const QRect area(0, 0, 1366, 728);
    const ClampCase cases[] = {
        {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},  // inside: unchanged
        {QRect(300, -47, 800, 600), QRect(300, 0, 800, 600)},    // above the screen
        {QRect(-20, 500, 800, 600), QRect(0, 128, 800, 600)},    // left of and below it
        {QRect(1000, 100, 800, 300), QRect(566, 100, 800, 300)}, // past the right edge
        {QRect(50, 50, 2000, 900), QRect(0, 0, 2000, 900)},      // larger than the area
    };
    for (const ClampCase& c : cases)
        EXPECT_EQ(forms::clampedInto(c.place, area), c.expected) << c.place.x() << "," << c.place.y();
}

// A tool window of 537 x 631 and the owner's buttons along the top.
TEST(WindowPlacement, PlacedClearOfTheOwnersControls)
{
    const QRect buttons(12, 51, 1054, 87);
    struct Case {
        const char* name;
        QRect area, place, expected;
    };
    const Case cases[] = {
        {"clear where it stands", QRect(0, 0, 1920, 1050), QRect(1383, 0, 537, 631), QRect(1383, 0, 537, 631)},
        {"beside them", QRect(0, 0, 1920, 1050), QRect(900, 0, 537, 631), QRect(1066, 51, 537, 631)},
        {"below them", QRect(0, 0, 1366, 800), QRect(829, 0, 537, 631), QRect(829, 138, 537, 631)},
        // No room for the whole window: it covers the least it can.
        {"least covered", QRect(0, 0, 1366, 768), QRect(829, 0, 537, 631), QRect(829, 137, 537, 631)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forms::placedClearOf(c.place, c.area, buttons), c.expected) << c.name;
    // Nothing to keep clear of: only inside the area.
    EXPECT_EQ(forms::placedClearOf(QRect(900, -20, 537, 631), QRect(0, 0, 1366, 768), QRect()),
              QRect(829, 0, 537, 631));
}

// Several places to keep clear of: the owner's title bar along the top and its
// controls below it, each a place of its own; the nearest clear place wins.
TEST(WindowPlacement, PlacedClearOfSeveralPlaces)
{
    const QRect controls(12, 51, 1054, 87);
    struct Case {
        const char* name;
        QRect area, title, place, expected;
    };
    const Case cases[] = {
        // Only below the controls does a 754 x 627 window fit at 1366 x 768.
        {"below both", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 24), QRect(612, 0, 754, 627),
         QRect(612, 138, 754, 627)},
        // At 1920 x 1080 the nearest clear place is just under the title bar.
        {"under the title bar", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 30), QRect(1166, 0, 754, 627),
         QRect(1166, 30, 754, 627)},
        {"clear where it stands", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 30), QRect(1166, 200, 754, 627),
         QRect(1166, 200, 754, 627)},
        // No clear place: the least covered one, nearest among equals.
        {"least covered", QRect(0, 0, 1366, 700), QRect(0, 0, 1366, 24), QRect(612, 0, 754, 627),
         QRect(612, 73, 754, 627)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forms::placedClearOf(c.place, c.area, QList<QRect>{c.title, controls}), c.expected) << c.name;
    // Nothing to keep clear of: only inside the area.
    EXPECT_EQ(forms::placedClearOf(QRect(900, -20, 537, 631), QRect(0, 0, 1366, 768), QList<QRect>{}),
              QRect(829, 0, 537, 631));
}

// Made smaller to be clear: at 1366 x 768 a 756 x 652 frame fits beside a
// column of boxes (right edge 740) and below a row of buttons (bottom 129) only
// when it is narrower; checked by hand against the rectangles.
TEST(WindowPlacement, ShrunkClearOfTheLargestClearPlace)
{
    const QRect area(0, 0, 1366, 768);
    const QList<QRect> keep{QRect(0, 0, 1366, 30), QRect(12, 60, 1054, 70), QRect(290, 150, 451, 260)};
    const QRect outer(610, 116, 756, 652);
    struct Case {
        const char* name;
        QSize least;
        QRect expected;
    };
    const Case cases[] = {
        // Right of the boxes, from below the buttons to the bottom: 625 x 638.
        {"beside the boxes", QSize(518, 631), QRect(741, 130, 625, 638)},
        // Not as narrow as that: below the boxes only, which is too low.
        {"too wide to fit", QSize(700, 631), QRect()},
        // Below everything, at its full width: 756 x 358.
        {"below the boxes", QSize(700, 300), QRect(610, 410, 756, 358)},
    };
    for (const Case& c : cases) {
        const QRect r = forms::shrunkClearOf(outer, c.least, area, keep);
        EXPECT_EQ(r, c.expected) << c.name;
        for (const QRect& k : keep)
            EXPECT_FALSE(r.intersects(k)) << c.name;
        EXPECT_TRUE(r.isEmpty() || area.contains(r)) << c.name;
    }
}

TEST(WindowPlacement, KeepInsideWorkAreaMovesAWindowPlacedAboveTheScreen)
{
    QWidget window;
    window.resize(400, 300);
    window.move(200, -60);
    forms::keepInsideWorkArea(window);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(window.pos().y(), work.top());
    EXPECT_EQ(window.pos().x(), 200);
}

} // namespace

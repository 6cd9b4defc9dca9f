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

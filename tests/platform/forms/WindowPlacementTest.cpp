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

#include "platform/forms/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdint>
#include <cstdlib>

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

// The place among many controls by its plain definition: every left with every top, each
// place's covered area summed whole; the least covered, then the nearest, then the first.
QRect clearPlaceByDefinition(const QRect& outer, const QRect& area, const QList<QRect>& keepClear)
{
    QList<QRect> clear;
    for (const QRect& k : keepClear)
        if (!k.isEmpty())
            clear.append(k);
    const QRect here = forms::clampedInto(outer, area);
    QList<int> lefts{here.left(), area.left(), area.right() + 1 - outer.width()};
    QList<int> tops{here.top(), area.top(), area.bottom() + 1 - outer.height()};
    for (const QRect& k : clear) {
        lefts << k.right() + 1 << k.left() - outer.width() << k.left();
        tops << k.bottom() + 1 << k.top() - outer.height() << k.top();
    }
    QRect best;
    qint64 bestCovered = -1;
    qint64 bestDistance = 0;
    auto consider = [&](const QRect& r) {
        qint64 c = 0;
        for (const QRect& k : clear) {
            const QRect both = r & k;
            c += both.isEmpty() ? 0 : qint64(both.width()) * both.height();
        }
        const qint64 d = std::abs(r.left() - outer.left()) + std::abs(r.top() - outer.top());
        if (bestCovered < 0 || c < bestCovered || (c == bestCovered && d < bestDistance)) {
            best = r;
            bestCovered = c;
            bestDistance = d;
        }
    };
    consider(here);
    for (const int left : lefts)
        for (const int top : tops)
            consider(forms::clampedInto(QRect(QPoint(left, top), outer.size()), area));
    return best;
}

// A main window's controls: rows of buttons sharing their tops and bottoms, boxes over the work
// view, a title bar, some overlapping, some off the area, some empty.
QList<QRect> windowControls(std::uint32_t& seed, int count, const QRect& area)
{
    auto next = [&seed](int n) {
        seed = seed * 1664525U + 1013904223U;
        return int((seed >> 8) % std::uint32_t(n));
    };
    QList<QRect> controls{QRect(area.left(), area.top(), area.width(), 24)};
    while (controls.size() < count) {
        const int kind = next(4);
        if (kind == 0) { // a row of buttons
            const int top = next(area.height()), height = 20 + next(20);
            for (int x = next(200), n = 2 + next(12); n > 0 && controls.size() < count; --n, x += 26 + next(30))
                controls.append(QRect(area.left() + x, area.top() + top, 24 + next(20), height));
        } else if (kind == 1) { // anywhere, overlapping or partly off the area
            controls.append(QRect(area.left() - 100 + next(area.width() + 200),
                                  area.top() - 100 + next(area.height() + 200), 1 + next(300), 1 + next(200)));
        } else if (kind == 2) {
            controls.append(QRect(area.left() + next(area.width()), area.top() + next(area.height()), 0, next(30)));
        } else { // a large frame
            controls.append(QRect(area.left() + next(area.width() / 2), area.top() + next(area.height() / 2),
                                  200 + next(area.width() / 2), 100 + next(area.height() / 2)));
        }
    }
    return controls;
}

} // namespace

// Among many controls, as the main window's clock controls are, the place is the one its plain
// definition gives, on both screens, for windows of several sizes and starting places.
TEST(WindowPlacement, AmongManyControlsThePlaceIsTheOneItsDefinitionGives)
{
    std::uint32_t seed = 0x9E3779B9U;
    int cases = 0;
    auto check = [&](const QRect& area, int count, QSize size, QPoint at) {
        const QList<QRect> controls = windowControls(seed, count, area);
        const QRect outer(at, size);
        EXPECT_EQ(forms::placedClearOf(outer, area, controls), clearPlaceByDefinition(outer, area, controls))
            << "area " << area.x() << "," << area.y() << " controls " << count << " size " << size.width() << "x"
            << size.height() << " at " << at.x() << "," << at.y();
        ++cases;
    };
    for (const QRect& area : {QRect(0, 0, 1366, 728), QRect(0, 0, 1920, 1040), QRect(-1920, 30, 1920, 1050)})
        for (const int count : {0, 1, 5, 40})
            for (const QSize size : {QSize(537, 631), QSize(754, 627), QSize(200, 150), QSize(2000, 300)})
                for (const QPoint at : {area.topLeft(), area.center(), QPoint(area.right() - 100, area.top() - 40)})
                    check(area, count, size, at);
    // As many as a main window has (its bands' buttons, the boxes over the work view).
    check(QRect(0, 0, 1366, 728), 150, QSize(537, 631), QPoint(829, 0));
    check(QRect(0, 0, 1920, 1040), 150, QSize(754, 627), QPoint(600, 300));
    EXPECT_EQ(cases, 3 * 4 * 4 * 3 + 2);
}

namespace {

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

// A window whose window manager changes its frame's margins after the window was framed
// (a slow manager sets them late; the test sets them as one would): the placement
// functions read the margins the window manager gives now, not the ones the window
// took at its last move.
#include "platform/forms/WindowPlacement.h"
#include "tests/support/EventWait.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/MapWatch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UnderWindowManager.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Set in the run the test starts on the virtual screen.
constexpr char kChild[] = "ORVANE_TEST_MARGINS_UNDER_WM";

} // namespace

TEST(FrameMarginsUnderAWindowManager, PlacementTakesTheMarginsSetLast)
{
    testsupport::expectPassesUnderWindowManager(QStringLiteral("FrameMarginsUnderWm.MarginsSetLate"), kChild);
}

TEST(FrameMarginsUnderWm, MarginsSetLate)
{
    if (qEnvironmentVariable(kChild).isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    const QString display = qEnvironmentVariable("DISPLAY");
    struct Road {
        const char* name;
        QMargins late; // what the window manager sets once the window is framed
    };
    const Road roads[] = {
        {"wider", {7, 31, 5, 9}},
        {"narrower", {0, 3, 0, 0}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        QWidget w;
        w.resize(300, 200);
        w.show();
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            return testsupport::framed(w)
                   && mapwatch::frameOnScreen(display, std::uint32_t(w.winId())) == testsupport::frameOf(w);
        })) << testsupport::placementText(display, w).toStdString();
        // The widget's own record of its frame, as it took it at its last move.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return w.frameGeometry() == testsupport::frameOf(w); }));
        ASSERT_NE(testsupport::marginsNow(w), road.late);
        ASSERT_TRUE(mapwatch::setFrameExtents(display, std::uint32_t(w.winId()), road.late));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return testsupport::marginsNow(w) == road.late; }));

        EXPECT_EQ(testsupport::marginsText(forms::frameMargins(w, nullptr)), testsupport::marginsText(road.late));
        // The frame's corner put at a place: the inside goes there plus the margins set last.
        const QPoint corner(100, 80);
        forms::moveFrameTo(w, corner, nullptr);
        const QPoint inside = corner + QPoint(road.late.left(), road.late.top());
        QPoint origin;
        testsupport::pumpUntil([&] {
            origin = mapwatch::originOnScreen(display, std::uint32_t(w.winId()));
            return origin == inside;
        });
        EXPECT_TRUE(origin == inside) << origin.x() << "," << origin.y() << "; "
                                      << testsupport::placementText(display, w).toStdString();
        EXPECT_TRUE(w.frameGeometry().topLeft() == corner) << testsupport::placementText(display, w).toStdString();
    }
}

// The main window's frame on a real X server under a real window manager (Xvfb and
// openbox, started by the test) at both screen sizes: on a first start, from a stored
// place larger than the screen, and after "Default position", the whole frame, as the
// X server has it, lies inside the work area.
#include "tests/manager/shell/ShellFixture.h"

#include "manager/shell/modMain.h"
#include "platform/forms/Twips.h"
#include "tests/support/EventWait.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/MapWatch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UnderWindowManager.h"

#include <QAction>
#include <QApplication>
#include <QScreen>

#include <functional>

namespace {

// Set in the run the test starts on the virtual screen: the screen's height.
constexpr char kChild[] = "ORVANE_TEST_MAIN_UNDER_WM";

using testsupport::framed;

class MainWindowUnderWm : public shelltest::MainFixture {
protected:
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainFixture::TearDown();
    }

    std::unique_ptr<frmMain> window;
};

} // namespace

TEST(MainWindowUnderAWindowManager, WholeFrameInsideTheWorkArea)
{
    testsupport::expectPassesUnderWindowManager(QStringLiteral("MainWindowUnderWm.FrameInsideTheWorkArea"), kChild);
}

TEST(MainWindowUnderAWindowManager, StoresThePlaceOfTheFrameTheManagerGivesNow)
{
    testsupport::expectPassesUnderWindowManager(QStringLiteral("MainWindowUnderWm.StoredPlaceIsTheFrameOfNow"), kChild);
}

TEST_F(MainWindowUnderWm, FrameInsideTheWorkArea)
{
    const QString height = qEnvironmentVariable(kChild);
    if (height.isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    const QString display = qEnvironmentVariable("DISPLAY");
    struct Road {
        const char* name;
        std::function<void()> before; // the settings it starts with
        bool defaultPosition;         // "Default position" chosen once shown
    };
    const Road roads[] = {
        {"first-start", [] {}, false},
        {"stored-larger-than-the-screen",
         [&] {
             put(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("0"));
             put(QStringLiteral("Settings"), QStringLiteral("MainTop"), QStringLiteral("0"));
             put(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QString::number(forms::pixelsToTwips(4000)));
             put(QStringLiteral("Settings"), QStringLiteral("MainHeight"), QString::number(forms::pixelsToTwips(3000)));
         },
         false},
        {"default-position", [] {}, true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.before();
        window = load(manager::programLinks());
        frmMain& w = *window;
        w.show();
        const QRect work = w.screen()->availableGeometry();
        // Framed, and where the X server has its frame.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            return framed(w) && mapwatch::frameOnScreen(display, std::uint32_t(w.winId())) == testsupport::frameOf(w);
        })) << testsupport::placementText(display, w).toStdString();
        if (road.defaultPosition) {
            w.mnuDefaultPostions->trigger();
            QApplication::processEvents();
        }
        // Whatever the window does once framed: it ends inside the area, or the wait's bound ends.
        QRect frame;
        testsupport::pumpUntil([&] {
            frame = mapwatch::frameOnScreen(display, std::uint32_t(w.winId()));
            return work.contains(frame) && frame == testsupport::frameOf(w);
        });
        if (const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !out.isEmpty())
            w.screen()->grabWindow(0).save(QStringLiteral("%1/manager-main-%2-wm-%3.png").arg(out, road.name, height));
        EXPECT_TRUE(work.contains(frame))
            << testsupport::rectText(frame).toStdString() << " outside " << testsupport::rectText(work).toStdString()
            << "; " << testsupport::placementText(display, w).toStdString();
        // Where it takes the whole area, it is made no smaller than it must be.
        if (!road.defaultPosition)
            EXPECT_GE(frame.width() * 10, work.width() * 9) << testsupport::rectText(frame).toStdString();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The place the window leaves in the settings is its frame's corner as the X server has it,
// while the window's own record of its margins is stale (the manager changed them after its
// last move or resize).
TEST_F(MainWindowUnderWm, StoredPlaceIsTheFrameOfNow)
{
    if (qEnvironmentVariable(kChild).isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    const QString display = qEnvironmentVariable("DISPLAY");
    put(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QString::number(forms::pixelsToTwips(60)));
    put(QStringLiteral("Settings"), QStringLiteral("MainTop"), QString::number(forms::pixelsToTwips(40)));
    put(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QString::number(forms::pixelsToTwips(900)));
    put(QStringLiteral("Settings"), QStringLiteral("MainHeight"), QString::number(forms::pixelsToTwips(600)));
    window = load(manager::programLinks());
    frmMain& w = *window;
    w.show();
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return framed(w) && mapwatch::frameOnScreen(display, std::uint32_t(w.winId())) == testsupport::frameOf(w);
    })) << testsupport::placementText(display, w).toStdString();
    ASSERT_TRUE(testsupport::holdStaleMargins(display, w, QMargins(0, 3, 0, 0)));
    const QRect frame = mapwatch::frameOnScreen(display, std::uint32_t(w.winId()));
    // The unload lets go of the settings; the test reads them after it.
    const auto settings = state.SettingsRegistry;
    EXPECT_TRUE(w.close());
    state.SettingsRegistry = settings;
    EXPECT_EQ(get(QStringLiteral("Settings"), QStringLiteral("MainLeft")).toInt(), forms::pixelsToTwips(frame.left()));
    EXPECT_EQ(get(QStringLiteral("Settings"), QStringLiteral("MainTop")).toInt(), forms::pixelsToTwips(frame.top()));
}

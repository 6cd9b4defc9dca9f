// The Temperature & Clocks window on a real X server under a real window
// manager (Xvfb and openbox, started by the test), at both screen sizes: the
// manager frames and may place the window itself, so its frame is measured as
// the X server has it, against the main window's select boxes and readouts.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/clocks/frmAnalogClock.h"
#include "tests/support/EventWait.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/MapWatch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UnderWindowManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

// Set in the run the test starts on the virtual screen.
constexpr char kChild[] = "ORVANE_TEST_UNDER_WM";

using testsupport::framed;

QString text(const QRect& r)
{
    return testsupport::rectText(r);
}

} // namespace

TEST(ClockWindowUnderAWindowManager, OpensClearOfTheSelectBoxesAndReadouts)
{
    testsupport::expectPassesUnderWindowManager(QStringLiteral("ClockWindowUnderWm.KeepsClearOfTheControls"), kChild);
}

class ClockWindowUnderWm : public ShellTest {};

TEST_F(ClockWindowUnderWm, KeepsClearOfTheControls)
{
    const QString height = qEnvironmentVariable(kChild);
    if (height.isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    const QString display = qEnvironmentVariable("DISPLAY");
    auto w = std::make_unique<frmStart>();
    w->Form_Load();
    ASSERT_FALSE(w->unloaded());
    w->showMaximized();
    w->finishStart();
    const QRect work = w->screen()->availableGeometry();
    // Maximised and framed by the window manager.
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return framed(*w) && testsupport::frameOf(*w).height() * 10 > work.height() * 9; },
                               testsupport::kEventWaitMs))
        << text(w->frameGeometry()).toStdString();
    w->selectView(4);
    w->ChkText[2]->setChecked(true); // "Analog Clock" opens the window
    frmAnalogClock* clock = nullptr;
    // Framed, and placed where the X server has its frame.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            clock = frmAnalogClock::loaded(*w);
            return clock && framed(*clock)
                   && mapwatch::frameOnScreen(display, std::uint32_t(clock->winId())) == testsupport::frameOf(*clock);
        },
        testsupport::kEventWaitMs))
        << (clock ? testsupport::placementText(display, *clock).toStdString() : "not loaded");
    // A turn for whatever the window does once it is framed.
    testsupport::pumpUntil([] { return false; }, 300);

    const QRect frame = mapwatch::frameOnScreen(display, std::uint32_t(clock->winId()));
    const QRect mainFrame = mapwatch::frameOnScreen(display, std::uint32_t(w->winId()));
    const QPoint origin = mapwatch::originOnScreen(display, std::uint32_t(w->winId()));
    if (const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !out.isEmpty())
        w->screen()->grabWindow(0).save(QStringLiteral("%1/clock-window-wm-%2.png").arg(out, height));
    EXPECT_TRUE(work.contains(frame)) << text(frame).toStdString() << " outside " << text(work).toStdString() << "; "
                                      << testsupport::placementText(display, *clock).toStdString();
    // The main window's title bar, and what a clock logo is made with.
    std::vector<std::pair<QString, QRect>> keep{
        {QStringLiteral("title bar"), QRect(mainFrame.topLeft(), QPoint(mainFrame.right(), origin.y() - 1))}};
    auto add = [&](const QWidget* c, const QString& name) {
        if (c->isVisible())
            keep.emplace_back(name, QRect(origin + c->mapTo(w.get(), QPoint(0, 0)), c->size()));
    };
    for (const QWidget* c : {static_cast<const QWidget*>(w->Frame8), static_cast<const QWidget*>(w->lIH),
                             static_cast<const QWidget*>(w->lIW), static_cast<const QWidget*>(w->lIT),
                             static_cast<const QWidget*>(w->lIL), static_cast<const QWidget*>(w->Command1),
                             static_cast<const QWidget*>(w->cbTrim), static_cast<const QWidget*>(w->cbSave)})
        add(c, c->objectName());
    for (const QCheckBox* c : w->ChkText)
        add(c, c->text());
    for (std::size_t k = 0; k < w->sGrabHand.size(); ++k)
        add(w->sGrabHand[k], QStringLiteral("select box %1 (row %2, column %3)").arg(k).arg(k / 4 + 1).arg(k % 4 + 1));
    for (const auto& [name, place] : keep)
        EXPECT_FALSE(frame.intersects(place))
            << name.toStdString() << " " << text(place).toStdString() << " under " << text(frame).toStdString();
}

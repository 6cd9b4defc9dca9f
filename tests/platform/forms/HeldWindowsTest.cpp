#include "platform/forms/HeldWindows.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

#include <memory>

namespace {

// A tool window that counts the paints it gets.
class Counted : public QWidget {
public:
    Counted() : QWidget(nullptr, Qt::Tool) { resize(120, 60); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

// A window held off the screen is not painted, however often it asks (a progress window
// counting a long list while the start runs); once it appears it is painted as any other,
// and one hidden while held, shown later, is painted then. One whose owner stopped its
// updates keeps them stopped.
TEST(HeldWindows, AHeldWindowIsNotPaintedUntilItAppears)
{
    for (const bool untilReleased : {false, true}) {
        SCOPED_TRACE(untilReleased ? "held until released" : "held until the main window is shown");
        QWidget main;
        main.resize(200, 100);
        auto* held = new forms::WindowsHeldUntilShown(&main);
        if (untilReleased)
            held->holdUntilReleased();
        Counted shown, hiddenMeanwhile, stopped;
        stopped.setUpdatesEnabled(false);
        for (Counted* w : {&shown, &hiddenMeanwhile, &stopped})
            w->show();
        for (int i = 0; i < 20; ++i)
            for (Counted* w : {&shown, &hiddenMeanwhile, &stopped})
                w->repaint();
        QApplication::processEvents();
        EXPECT_EQ(shown.paints, 0);
        EXPECT_EQ(hiddenMeanwhile.paints, 0);
        EXPECT_TRUE(shown.isVisible()); // it counts as shown all the same
        hiddenMeanwhile.hide();

        main.show();
        if (untilReleased) {
            QApplication::processEvents();
            shown.repaint();
            EXPECT_EQ(shown.paints, 0);
            held->release();
        }
        EXPECT_TRUE(testsupport::pumpUntil([&] { return shown.paints > 0; }));
        EXPECT_TRUE(shown.updatesEnabled());
        EXPECT_FALSE(shown.testAttribute(Qt::WA_DontShowOnScreen));

        EXPECT_TRUE(hiddenMeanwhile.updatesEnabled());
        hiddenMeanwhile.show();
        EXPECT_TRUE(testsupport::pumpUntil([&] { return hiddenMeanwhile.paints > 0; }));
        EXPECT_FALSE(stopped.updatesEnabled());
    }
}

// The progress window: its controls, the tick marks and Cancel.
#include "studio/link/frmProgress.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using unitlink::frmProgress;

// Builds one window, checks its texts and tick marks as constructed, then walks it through a
// transfer's calls: handler, maximum, value, pack text, show, cancel, hide.
TEST(ProgressWindow, LabelsTicksAndCancel)
{
    frmProgress w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Progress (Please Wait)"));
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(w.pLabel->text(), QStringLiteral("Loading"));
    EXPECT_EQ(w.pLabel2->text(), QStringLiteral("%"));
    EXPECT_EQ(w.pLabel3->text(), QStringLiteral("of"));
    EXPECT_EQ(w.btnCancel->text(), QStringLiteral("Cancel"));

    const QRect bar = w.pBar->geometry();
    for (int i = 0; i < 9; ++i) {
        const QRect tick = w.Line1[size_t(i)]->geometry();
        // Tick i stands at (i + 1) * 10 percent of the bar's width, rounded down: on a bar 205
        // wide the first is 20 from its left edge and the last 184.
        EXPECT_EQ(tick.left(), bar.left() + bar.width() * (i + 1) * 10 / 100);
        EXPECT_EQ(tick.top(), bar.top() + bar.height());
        EXPECT_EQ(tick.height(), bar.height());
    }

    int cancels = 0;
    w.SetCancelHandler([&] { ++cancels; });
    w.SetBarMaximum(100);
    w.SetBarValue(51);
    w.SetPackText(QStringLiteral(" 3 of  4"));
    w.SetCancelVisible(true);
    w.ShowProgress();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.value(), 51);
    // Compared as a percentage, so the test does not depend on the bar's own integer scale.
    EXPECT_EQ(w.pBar->value() * 100 / w.pBar->maximum(), 51);
    EXPECT_EQ(w.pLabel3->text(), QStringLiteral(" 3 of  4"));
    // Escape does not end a transfer; the button does.
    w.reject();
    EXPECT_TRUE(w.isVisible());
    w.btnCancel->click();
    EXPECT_EQ(cancels, 1);
    w.HideProgress();
    EXPECT_FALSE(w.isVisible());
}

TEST(ProgressWindow, FractionalMaximaKeepTheirRatio)
{
    // The unit's TCP replies and the importers give maxima of their own.
    frmProgress w;
    // Shares in thousandths: 0.25 of 0.5 is 500, which whole-number bar values could not hold
    // unscaled. 150 of 100 stops at full, and a zero maximum or a negative value shows an empty
    // bar.
    const struct {
        double maximum, value;
        int permille;
    } cases[] = {{200, 50, 250}, {0.5, 0.25, 500}, {100, 150, 1000}, {0, 5, 0}, {10, -1, 0}};
    for (const auto& c : cases) {
        w.setMaximum(c.maximum);
        w.setValue(c.value);
        EXPECT_EQ(w.pBar->value() * 1000 / w.pBar->maximum(), c.permille) << c.maximum << " " << c.value;
    }
}

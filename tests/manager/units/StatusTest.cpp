/*
 * Drives a clsStatus attached to a StatusPanelBar and checks the texts and lamp pictures that
 * reach the panels. clsStatus finds its panels by key, writing the normal state to sbStatus and
 * errors to sbError, so a bar has to be attached and hold the needed panel before those calls
 * work. Clicks travel the other way, from the error panel to a signal. The last test leaves
 * clsStatus out and checks how the bar shares its width between long texts and the date and time.
 */
#include "manager/units/clsStatus.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>

using manager::clsStatus;
using manager::StatusPanelBar;

namespace {

// Builds the bar with the keys that clsStatus looks up. The date and time panels fill in their own
// text, so the tests read it without setting it.
std::unique_ptr<StatusPanelBar> fourPanels()
{
    auto bar = std::make_unique<StatusPanelBar>();
    bar->addPanel(QStringLiteral("sbStatus"), 11880);
    bar->addPanel(QStringLiteral("sbError"), 4419);
    bar->addPanel(QStringLiteral("sbDate"), 2540, StatusPanelBar::PanelKind::Date);
    bar->addPanel(QStringLiteral("sbTime"), 2540, StatusPanelBar::PanelKind::Time);
    return bar;
}

// Sends just the release of the left button, which is enough to count as a click on a panel.
// sendEvent delivers it before returning, so the result can be checked on the next line.
void click(QWidget* panel)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), panel->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &release);
}

} // namespace

TEST(clsStatus, ReadyErrorAndHide)
{
    auto bar = fourPanels();
    clsStatus status;
    // Attaching the bar is enough to show the starting state: colour 2 and "Ready", both in the
    // object and on the panel.
    status.setStatusBarControl(bar.get());
    EXPECT_EQ(status.StatusBarControl(), bar.get());
    EXPECT_EQ(status.IndicatorColor(), 2);
    EXPECT_EQ(status.DisplayText(), QStringLiteral("Ready"));
    EXPECT_EQ(bar->panelText(QStringLiteral("sbStatus")), QStringLiteral("Ready"));
    EXPECT_EQ(bar->panelPicture(QStringLiteral("sbStatus")).toImage(), manager::statusLamp(2).toImage());

    status.setDisplayText(QStringLiteral("Uploading LOGO.OVL"));
    EXPECT_EQ(bar->panelText(QStringLiteral("sbStatus")), QStringLiteral("Uploading LOGO.OVL"));
    // Other steps may have loaded pictures already, so the count is taken as a baseline. Setting
    // colour 3 twice must add one load, as an unchanged colour is not loaded again.
    const int loads = status.pictureLoads();
    status.setIndicatorColor(3);
    status.setIndicatorColor(3);
    EXPECT_EQ(status.pictureLoads(), loads + 1);
    EXPECT_EQ(bar->panelPicture(QStringLiteral("sbStatus")).toImage(), manager::statusLamp(3).toImage());

    status.DisplayError();
    EXPECT_TRUE(status.CurrentErrorState());
    EXPECT_EQ(bar->panelText(QStringLiteral("sbError")), QStringLiteral("FTP Error, Check Log Files..."));
    // The error panel has lamp 4 of its own, separate from the colour 3 still held for the status
    // panel.
    EXPECT_EQ(bar->panelPicture(QStringLiteral("sbError")).toImage(), manager::statusLamp(4).toImage());
    EXPECT_EQ(status.IndicatorColor(), 3); // the status panel is not touched
    EXPECT_EQ(bar->panelText(QStringLiteral("sbStatus")), QStringLiteral("Uploading LOGO.OVL"));
    status.HideError();
    EXPECT_FALSE(status.CurrentErrorState());
    EXPECT_EQ(bar->panelText(QStringLiteral("sbError")), QString());
    EXPECT_TRUE(bar->panelPicture(QStringLiteral("sbError")).isNull());
}

TEST(clsStatus, OnlyTheErrorPanelRaisesStopErrorFlashing)
{
    auto bar = fourPanels();
    clsStatus status;
    status.setStatusBarControl(bar.get());
    int raised = 0;
    QObject::connect(&status, &clsStatus::StopErrorFlashing, [&] { ++raised; });
    // None of the other panels may raise the signal, so the counter must still be 0 before the
    // error panel is clicked.
    for (const char* key : {"sbStatus", "sbDate", "sbTime"})
        click(bar->panelWidget(QLatin1String(key)));
    EXPECT_EQ(raised, 0);
    click(bar->panelWidget(QStringLiteral("sbError"))); // even with no error shown
    EXPECT_EQ(raised, 1);
}

TEST(clsStatus, WithoutABarNothingIsShownAndCallsFail)
{
    clsStatus status;
    status.setStatusBarControl(nullptr);
    EXPECT_EQ(status.StatusBarControl(), nullptr);
    // With no bar there is no starting state: the colour stays 0, not 2, and no picture is loaded.
    EXPECT_EQ(status.IndicatorColor(), 0);
    EXPECT_EQ(status.pictureLoads(), 0);
    // 91 is Visual Basic's error for an object variable that is not set.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { status.DisplayError(); }), 91);

    // Having sbStatus alone is enough to attach the bar, but HideError needs sbError. That gives a
    // different error from having no bar.
    StatusPanelBar bare;
    bare.addPanel(QStringLiteral("sbStatus"), 1000);
    status.setStatusBarControl(&bare);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { status.HideError(); }), manager::kPanelNotFound);
}

TEST(clsStatus, LampsAreSixteenPixelPictures)
{
    // These numbers have a picture; the checks on 5 and 0 below show that others give a null
    // pixmap and no error.
    for (int n : {1, 2, 3, 4, 11, 21, 31, 41}) {
        EXPECT_EQ(manager::statusLamp(n).size(), QSize(16, 16)) << n;
    }
    EXPECT_NE(manager::statusLamp(2).toImage(), manager::statusLamp(4).toImage());
    EXPECT_TRUE(manager::statusLamp(5).isNull());
    EXPECT_TRUE(manager::statusLamp(0).isNull());
}

// However long a text, the bar keeps its width and every panel stays whole on it: the date and
// time where they can be read, a long text cut short with the whole of it in its tool tip.
TEST(StatusPanelBar, ALongTextKeepsTheDateAndTimeOnTheBar)
{
    for (const int width : {1366, 1920}) {
        SCOPED_TRACE(width);
        QMainWindow main;
        auto bar = fourPanels();
        // The main window takes ownership of its status bar, so the unique_ptr must let go or the
        // bar would be deleted twice. The plain pointer stays valid while main exists.
        StatusPanelBar* panels = bar.release();
        main.setStatusBar(panels);
        main.resize(width, 600);
        main.show();
        QApplication::processEvents();
        // Read before the long texts are set, so the widths are later measured against what the
        // panels showed at the start.
        const QString date = panels->panelText(QStringLiteral("sbDate"));
        const QString time = panels->panelText(QStringLiteral("sbTime"));
        // Twelve copies of 39 characters make 468.
        const QString longText = QStringLiteral("Error Login: #530 530 Login incorrect. ").repeated(12);
        panels->setPanelText(QStringLiteral("sbStatus"), longText);
        panels->setPanelText(QStringLiteral("sbError"), QStringLiteral("FTP Error, Check Log Files... ").repeated(6));
        // One round of layout can post further events, so several passes let the panels reach
        // their final widths.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(main.width(), width);
        EXPECT_EQ(panels->panelText(QStringLiteral("sbStatus")), longText); // the text itself is whole
        // Carries the right edge of the previous panel along, so each panel must begin no further
        // left than where the one before it ended.
        int right = 0;
        for (const QString& key : panels->keys()) {
            SCOPED_TRACE(key.toStdString());
            const QWidget* frame = panels->panelWidget(key);
            EXPECT_TRUE(panels->rect().contains(frame->geometry()));
            EXPECT_GE(frame->x(), right) << "the panels keep their order, apart";
            right = frame->geometry().right();
        }
        for (const QString& key : {QStringLiteral("sbDate"), QStringLiteral("sbTime")}) {
            const QWidget* frame = panels->panelWidget(key);
            const QString text = key == QLatin1String("sbDate") ? date : time;
            // Measured in the panel's own font: if the text were wider than its panel, the date or
            // time would be cut off.
            EXPECT_GE(frame->width(), frame->fontMetrics().horizontalAdvance(text)) << key.toStdString();
        }
        // The visible label is found by its object name. It may show a shortened text, so the full
        // one is looked for in its tool tip.
        const auto* shown = panels->panelWidget(QStringLiteral("sbStatus"))->findChild<QLabel*>(QStringLiteral("text"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->toolTip(), longText);
    }
}

// What a new user sees of the main window's layout: the work view after
// start-up, the side panel's width, and where the helper windows open.
#include "tests/studio/shell/PictureShellFixture.h"

#include "studio/shell/BandContainer.h"
#include "studio/shell/Map.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/frmCheckList.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

// Captures where the work view's parts stand and whether its scroll bars show, so that two moments
// can be compared as one value. The tests around it start a window, let pending layout events run
// where needed, and then read widget geometry. Positions inside one parent are compared directly,
// while separate windows are compared in global coordinates. The canvas and bars held here are
// placed relative to the viewport, and the viewport relative to its own parent.
struct WorkViewGeometry {
    QRect viewport, canvas, vertical, horizontal;
    bool verticalShown = false, horizontalShown = false;
    // The defaulted comparison takes in every member, so a field added later is compared without
    // further work, provided workView fills it.
    bool operator==(const WorkViewGeometry&) const = default;
};

WorkViewGeometry workView(const frmStart& w)
{
    // The values must follow the order in which the members are declared. isVisibleTo asks whether
    // a bar would show once Picture3 does, so the answer does not hang on the window being on
    // screen.
    return {w.Picture3->geometry(),
            w.Picture1->geometry(),
            w.VScroll1->geometry(),
            w.HScroll1->geometry(),
            w.VScroll1->isVisibleTo(w.Picture3),
            w.HScroll1->isVisibleTo(w.Picture3)};
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the same namespace as the struct.
void PrintTo(const WorkViewGeometry& g, std::ostream* os)
{
    auto r = [](const QRect& q) {
        return QStringLiteral("%1,%2 %3x%4").arg(q.x()).arg(q.y()).arg(q.width()).arg(q.height()).toStdString();
    };
    *os << "viewport " << r(g.viewport) << " canvas " << r(g.canvas) << " V " << r(g.vertical)
        << (g.verticalShown ? "" : " hidden") << " H " << r(g.horizontal) << (g.horizontalShown ? "" : " hidden");
}

} // namespace

// Two zoom toggles return to the starting divisor but lay the view out anew, so any difference
// from the first snapshot means start-up placed something differently.
TEST_F(ShellTest, FullSize1080iStartsWithTheGeometryAZoomToggleGives)
{
    put("File", "Zoom", "0");
    auto w = start();
    QApplication::processEvents();
    ASSERT_EQ(w->state().VideoStandard, 2);
    ASSERT_EQ(w->state().ViewZoomDivisor, 1);
    const WorkViewGeometry started = workView(*w);
    EXPECT_TRUE(started.verticalShown);
    // The vertical bar stands at the viewport's right edge, the canvas behind it.
    EXPECT_EQ(started.vertical.right(), started.viewport.width() - 1);
    // QRect's right and bottom are the last pixel inside, hence the minus one: in a viewport 480
    // high the bar ends at 479.
    EXPECT_EQ(started.horizontal.bottom(), started.viewport.height() - 1);

    w->mnuZoom->trigger();
    w->mnuZoom->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w->state().ViewZoomDivisor, 1);
    EXPECT_EQ(workView(*w), started);
}

TEST_F(PictureShellTest, SidePanelKeepsItsWidthWhateverTheKeyColours)
{
    auto w = start();
    QApplication::processEvents();
    // The reference sizes are read before any load, so growth caused by the first one is caught
    // too.
    const int side = w->CBtools[1]->width();
    const QRect page = w->fdisplay[3]->geometry();
    const QRect viewport = w->Picture3->geometry();

    // Two loads with their key read-outs, narrow and wide, and the drop-shadow labels shown.
    const struct {
        const char* red;
        const char* green;
        const char* blue;
        bool drop;
    } loads[] = {{"Red = 0", "Green = 0", "Blue = 0", false}, {"Red =  255", "Green =  255", "Blue =  128", true}};
    for (const auto& load : loads) {
        SCOPED_TRACE(load.green);
        // A fatal failure inside the helper returns only from the helper; this wrapper ends the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
        w->lRedMask->setText(QLatin1String(load.red));
        w->lGreenMask->setText(QLatin1String(load.green));
        w->lBlueMask->setText(QLatin1String(load.blue));
        // The drop-shadow labels take the green text of the load and are hidden in the first
        // round, shown in the second.
        for (QLabel* l : {w->lDSR, w->lDSG, w->lDSB}) {
            l->setText(QLatin1String(load.green));
            l->setVisible(load.drop);
        }
        // Changed label texts only post a layout request, so without this the old sizes would be
        // read and the checks would prove nothing.
        QApplication::processEvents();
        EXPECT_EQ(w->CBtools[1]->width(), side);
        EXPECT_EQ(w->fdisplay[3]->geometry(), page);
        EXPECT_EQ(w->Picture3->geometry(), viewport);
    }
}

TEST_F(ShellTest, MapOverviewMeetsTheMainWindowsInnerCorner)
{
    put("File", "Zoom", "0");
    auto w = start();
    w->mnuMapOver->trigger();
    Map* map = Map::find(*w);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->isVisible());
    const QWidget* inner = w->centralWidget();
    // The central widget's corner is mapped to the screen because frameGeometry of a separate
    // window is in screen coordinates. With the status bar's top at 500, the map's frame must end
    // at 499.
    const QRect client(inner->mapToGlobal(QPoint(0, 0)), inner->size());
    const QRect frame = map->frameGeometry();
    EXPECT_EQ(frame.right(), client.right());
    // Above the status bar, which stays in view.
    EXPECT_EQ(frame.bottom(), w->sbStatus->mapToGlobal(QPoint(0, 0)).y() - 1);
    EXPECT_EQ(frame.size(), map->size() + (map->frameGeometry().size() - map->geometry().size()));
}

TEST_F(ShellTest, CheckListAndFtpBrowserOpenCentredOnTheMainWindow)
{
    put("Settings", "NetworkDiagnosis", "0");
    auto w = start();
    // Placed away from the screen's origin, so a helper window opened at the corner would fail the
    // checks.
    w->setGeometry(40, 30, 700, 600);
    // Read after the move, and with the frame included, as the helper windows are measured by
    // their frames too.
    const QRect main = w->frameGeometry();
    w->mnuCheckList->trigger();
    ASSERT_NE(w->mnuFTPTransfer, nullptr);
    w->mnuFTPTransfer->trigger();
    for (QWidget* window :
         {static_cast<QWidget*>(&w->checkList()), w->windows[QStringLiteral("frmFTPTransfer")].data()}) {
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_TRUE(window->isVisible());
        const QRect r = window->frameGeometry();
        EXPECT_TRUE(main.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // One pixel is allowed because QRect rounds its centre to whole pixels: edges at 40 and
        // 739 give 389, not 389.5.
        EXPECT_LE(std::abs(r.center().x() - main.center().x()), 1);
        EXPECT_LE(std::abs(r.center().y() - main.center().y()), 1);
    }
}

TEST_F(ShellTest, LocalIpListColumnsShowTheirHeadersAndTheAddressRefreshesIt)
{
    // With diagnosis switched off the list shows one fixed row, whatever network the test machine
    // has.
    put("Settings", "NetworkDiagnosis", "0");
    auto w = start();
    w->selectView(3);
    QTreeWidget* list = w->ListView1;
    ASSERT_EQ(list->columnCount(), 4);
    for (int c = 0; c < list->columnCount(); ++c) {
        const QString header = list->headerItem()->text(c);
        // A column narrower than its header's text would cut the caption short.
        EXPECT_GE(list->columnWidth(c), list->header()->fontMetrics().horizontalAdvance(header)) << c;
    }
    EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(list->topLevelItem(0)->text(0)));

    // A whole new address brings the panel up to date; the row below stands for
    // what the last run showed.
    list->topLevelItem(0)->setText(0, QStringLiteral("stale"));
    const char* parts[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i)
        w->tIP[size_t(i)]->setText(QLatin1String(parts[i]));
    // The refresh may arrive through the event loop, so the condition is polled. The row count is
    // tested first, because topLevelItem(0) is null while the list is empty.
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] { return list->topLevelItemCount() == 1 && list->topLevelItem(0)->text(0) != QStringLiteral("stale"); }));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Network Diagnostics Disabled."));
}

TEST_F(ShellTest, LogoDetailsShowCaptionsBesideTheirValues)
{
    auto w = start();
    w->selectView(3);
    QApplication::processEvents();
    // The order is that of the indexes in lInfoTitle and lPrevInfo, so caption and value of one
    // row share an index. Entries 0 to 4 form the left column and 5 to 10 the right.
    const char* titles[] = {"Name:", "Top:",      "Height:",       "Position:", "Width:",       "Fade In:",
                            "Hold:", "Fade Out:", "Transparency:", "GPI:",      "Quick Select:"};
    for (size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(titles[i]);
        QLabel* title = w->lInfoTitle[i];
        QLabel* value = w->lPrevInfo[i];
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QLatin1String(titles[i]));
        // With no logo selected, each value shows this placeholder, which is also the text the
        // width check below measures.
        EXPECT_EQ(value->text(), QStringLiteral("Logo Not Selected"));
        EXPECT_TRUE(title->isVisible());
        const QRect t = title->geometry();
        const QRect v = value->geometry();
        EXPECT_LT(t.right(), v.left());                          // beside, on its left
        EXPECT_LE(std::abs(t.center().y() - v.center().y()), 2); // on the same row
        EXPECT_GE(v.width(), value->fontMetrics().horizontalAdvance(value->text()));
    }
    // The right column starts right of the left one.
    EXPECT_GT(w->lInfoTitle[5]->x(), w->lPrevInfo[0]->geometry().right());
    // Both columns begin on the same row, so "Fade In:" is level with "Name:".
    EXPECT_EQ(w->lInfoTitle[5]->y(), w->lInfoTitle[0]->y());
}

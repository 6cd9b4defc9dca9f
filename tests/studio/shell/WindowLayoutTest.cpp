// What a new user sees of the main window's layout: the work view after
// start-up, the side panel's width, and where the helper windows open.
#include "tests/studio/shell/PictureShellFixture.h"

#include "studio/shell/BandContainer.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>

namespace {

struct WorkViewGeometry {
    QRect viewport, canvas, vertical, horizontal;
    bool verticalShown = false, horizontalShown = false;
    bool operator==(const WorkViewGeometry&) const = default;
};

WorkViewGeometry workView(const frmStart& w)
{
    return {w.Picture3->geometry(), w.Picture1->geometry(), w.VScroll1->geometry(), w.HScroll1->geometry(),
            w.VScroll1->isVisibleTo(w.Picture3), w.HScroll1->isVisibleTo(w.Picture3)};
}

void PrintTo(const WorkViewGeometry& g, std::ostream* os)
{
    auto r = [](const QRect& q) {
        return QStringLiteral("%1,%2 %3x%4").arg(q.x()).arg(q.y()).arg(q.width()).arg(q.height()).toStdString();
    };
    *os << "viewport " << r(g.viewport) << " canvas " << r(g.canvas) << " V " << r(g.vertical)
        << (g.verticalShown ? "" : " hidden") << " H " << r(g.horizontal) << (g.horizontalShown ? "" : " hidden");
}

} // namespace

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
        ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
        w->lRedMask->setText(QLatin1String(load.red));
        w->lGreenMask->setText(QLatin1String(load.green));
        w->lBlueMask->setText(QLatin1String(load.blue));
        for (QLabel* l : {w->lDSR, w->lDSG, w->lDSB}) {
            l->setText(QLatin1String(load.green));
            l->setVisible(load.drop);
        }
        QApplication::processEvents();
        EXPECT_EQ(w->CBtools[1]->width(), side);
        EXPECT_EQ(w->fdisplay[3]->geometry(), page);
        EXPECT_EQ(w->Picture3->geometry(), viewport);
    }
}

#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/BandContainer.h"
#include "studio/shell/ToolStrip.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

struct PageCase {
    int page;
    int frame;                  // the page frame shown
    std::vector<int> topBands;  // of bands 1, 3, 4, 5, 8: those shown
    std::vector<int> sideBands; // of bands 1 to 4: those shown
    bool side;                  // the side container is shown
    const char* caption;        // caption of fdisplay(3) when it is the page frame
};

bool contains(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

TEST_F(ShellTest, PageSwitchShowsThePageFrameAndBands)
{
    const PageCase cases[] = {
        {0, 3, {1, 3}, {4}, true, "Logo"},
        {1, 2, {1, 5}, {1, 2, 3}, true, nullptr},
        {2, 1, {}, {}, false, nullptr},
        {3, 0, {4}, {}, false, nullptr},
        {4, 3, {1, 3, 8}, {4}, true, "Temperature && Clocks"},
    };
    auto w = start();
    // The smallest screen the studio is laid out for.
    w->resize(1366, 740);
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.page);
        w->selectView(c.page);
        const StudioState& s = w->state();
        EXPECT_EQ(s.CurrentPage, c.page);
        EXPECT_EQ(get("File", "Page"), QString::number(c.page));
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(!w->fdisplay[f]->isHidden(), f == c.frame) << "frame " << f;
        if (c.caption) {
            EXPECT_EQ(w->fdisplay[3]->title(), QLatin1String(c.caption));
        }
        for (int band : {1, 3, 4, 5, 8})
            EXPECT_EQ(w->CBtools[0]->bandVisible(band), contains(c.topBands, band)) << "top band " << band;
        EXPECT_TRUE(w->CBtools[0]->bandVisible(2));
        for (int band = 1; band <= 4; ++band)
            EXPECT_EQ(w->CBtools[1]->bandVisible(band), contains(c.sideBands, band)) << "side band " << band;
        EXPECT_EQ(!w->CBtools[1]->isHidden(), c.side);
        EXPECT_EQ(w->mnuSBack->isEnabled(), c.page == 1);
        // All four frames share one rectangle below the top container, beside the side
        // container when it is shown and across the full width otherwise.
        const BandContainer* top = w->CBtools[0];
        const BandContainer* side = w->CBtools[1];
        for (QGroupBox* f : w->fdisplay) {
            // In the pixels of the window's interior, where the containers lie.
            const QPoint at = f->mapTo(top->parentWidget(), QPoint(0, 0));
            EXPECT_EQ(at.y(), top->y() + top->height());
            EXPECT_EQ(f->height(), side->height());
            EXPECT_EQ(at.x(), c.side ? side->x() + side->width() : top->x());
            EXPECT_EQ(f->width(), c.side ? top->width() - side->width() : top->width());
        }
    }
}

TEST_F(ShellTest, TextLogoChoicesFollowThePage)
{
    auto w = start();
    StudioState& s = w->state();
    w->ChkText[0]->setChecked(true);
    w->ChkText[1]->setChecked(false);
    w->ChkText[3]->setChecked(true);
    w->selectView(4);
    EXPECT_TRUE(s.TextChoosen[0]);
    EXPECT_FALSE(s.TextChoosen[1]);
    EXPECT_TRUE(s.DateChoosen);
    // File Utilities keeps them; Logo, Slate and Animation clear all four.
    w->selectView(3);
    EXPECT_TRUE(s.TextChoosen[0] && s.DateChoosen);
    w->selectView(2);
    EXPECT_FALSE(s.TextChoosen[0] || s.TextChoosen[1] || s.ACLKChoosen || s.DateChoosen);
}

TEST_F(ShellTest, AnimationPagePicksTheSeriesStandard)
{
    {
        auto w = start(); // 7300 series
        w->selectStandard(3);
        w->selectView(2);
        EXPECT_TRUE(w->oStandard[2]->isChecked());
        EXPECT_EQ(w->state().VideoStandard, 2);
        EXPECT_TRUE(w->state().OptimizeAnimation);
        w->selectView(0);
        EXPECT_FALSE(w->state().OptimizeAnimation);
    }
    put("Settings", "Platform", "7200");
    auto w = start();
    w->selectView(2);
    EXPECT_TRUE(w->oStandard[0]->isChecked());
    EXPECT_EQ(w->state().VideoStandard, 0);
    EXPECT_FALSE(w->state().OptimizeAnimation);
}

TEST_F(ShellTest, SlatePageRefusesHdStandardsInThe7200Series)
{
    put("Settings", "Platform", "7200");
    auto w = start();
    EXPECT_EQ(w->state().VideoStandard, 2);
    // Entering the Slate page under 1080i switches to 525.
    w->selectView(1);
    EXPECT_TRUE(w->oStandard[0]->isChecked());
    EXPECT_EQ(w->state().VideoStandard, 0);
    // Choosing 720p there ends with 525 again.
    w->selectStandard(3);
    EXPECT_TRUE(w->oStandard[0]->isChecked());
    EXPECT_EQ(w->state().VideoStandard, 0);
    EXPECT_EQ(get("File", "Standard"), QStringLiteral("0"));
}

TEST_F(ShellTest, SeriesModeFromTheMenu)
{
    auto w = start();
    w->selectView(4);
    w->mnuSeries[1]->trigger();
    const StudioState& s = w->state();
    EXPECT_EQ(s.Platform, 1);
    EXPECT_TRUE(w->mnuSeries[1]->isChecked());
    EXPECT_FALSE(w->mnuSeries[0]->isChecked());
    // The Temperature && Clocks page is left for the Logo page and no longer offered.
    EXPECT_TRUE(w->oView[0]->isChecked());
    EXPECT_FALSE(w->oView[4]->isEnabled());
    EXPECT_EQ(get("Settings", "Platform"), QStringLiteral("7200"));
    // Choosing the ticked entry again changes nothing.
    w->mnuSeries[1]->trigger();
    EXPECT_TRUE(w->mnuSeries[1]->isChecked());
    w->mnuSeries[0]->trigger();
    EXPECT_EQ(s.Platform, 2);
    EXPECT_TRUE(w->oView[4]->isEnabled());
    EXPECT_EQ(get("Settings", "Platform"), QStringLiteral("7300"));
}

TEST_F(ShellTest, ResizeLaysOutTheContainersOnlyWhenThereIsRoom)
{
    auto w = start();
    w->resize(1000, 800);
    const BandContainer* top = w->CBtools[0];
    const BandContainer* side = w->CBtools[1];
    const int interior = w->centralWidget()->height();
    const int S = w->findChild<QWidget*>(QStringLiteral("sbStatus"))->height();
    EXPECT_EQ(top->width(), w->centralWidget()->width());
    EXPECT_EQ(side->y(), top->y() + top->height());
    EXPECT_EQ(side->height(), interior - S - top->height() - 40);
    // The viewport fills the Logo frame but for its margins.
    EXPECT_EQ(w->Picture3->geometry(), QRect(10, 30, w->fdisplay[3]->width() - 20, w->fdisplay[3]->height() - 40));

    // An interior of exactly 2 S + T + 40 leaves the containers and frames as they were.
    const QRect before = w->fdisplay[3]->geometry();
    const int menu = w->height() - interior;
    w->resize(900, menu + 2 * S + top->height() + 40);
    EXPECT_EQ(w->fdisplay[3]->geometry(), before);
}

TEST_F(ShellTest, BandHeightChangeClosesTheOutlineBar)
{
    auto w = start();
    w->CBtools[2]->show();
    w->Toolbar2[0]->setValue(4, true);
    w->CBtools_HeightChanged(0);
    EXPECT_TRUE(w->CBtools[2]->isHidden());
    EXPECT_FALSE(w->Toolbar2[0]->value(4));
    // Minimised: only the outline bar is closed; the frames keep their place.
    w->setWindowState(Qt::WindowMinimized);
    const QRect before = w->fdisplay[3]->geometry();
    w->CBtools[2]->show();
    w->CBtools[0]->move(0, 5);
    w->CBtools_HeightChanged(0);
    EXPECT_TRUE(w->CBtools[2]->isHidden());
    EXPECT_EQ(w->fdisplay[3]->geometry(), before);
}

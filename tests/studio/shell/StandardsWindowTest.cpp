// The standard switch, the memory checks and the map window on a real main window.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/Map.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart_Standards.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include "platform/vb/Vb.h"

#include <set>

namespace {

// Index of the zoom button on Toolbar1[1], whose value() tells whether it is pressed.
constexpr int kZoomButton = 6;

// Adds two helpers to the shell fixture: one reads the sixteen segment boxes back from the window,
// the other fills the state with an animation for the memory check.
class StandardsWindowTest : public ShellTest {
protected:
    // Returning the whole set lets a test compare it at once, so a box ticked by mistake fails
    // just as a missing one does.
    std::set<int> ticked(const frmStart& w) const
    {
        std::set<int> out;
        for (int i = 0; i < 16; ++i)
            if (w.sGrabHand[static_cast<size_t>(i)]->isChecked())
                out.insert(i);
        return out;
    }
    // An animation of the given distinct frames, all in segment 0.
    void animation(StudioState& s, int frames)
    {
        // Frames count from 1 and entry 0 stays blank, hence the extra entry: 8 frames need 9.
        // Frame i points at fill file i, which makes the frames distinct.
        s.AnimFillFiles.assign(static_cast<size_t>(frames) + 1, AnimFileEntry{});
        s.AnimSegments = {AnimSegment{}};
        s.AnimSegmentAttrs = {AnimSegmentAttr{}};
        for (int i = 1; i <= frames; ++i)
            s.AnimSegments[0].push_back(AnimFrame{static_cast<qint16>(i), 0, 1});
    }
};

} // namespace

TEST_F(StandardsWindowTest, SevenTwentyPIsRestoredAtTheNextStart)
{
    {
        // The block ends the first window's life before the second start, which then has only the
        // stored setting to go by.
        auto w = start();
        ASSERT_FALSE(w->unloaded());
        w->selectStandard(3);
        EXPECT_EQ(get("File", "Standard"), QStringLiteral("3"));
        w->close();
    }
    auto w = start();
    const StudioState& s = w->state();
    EXPECT_TRUE(w->oStandard[3]->isChecked());
    EXPECT_EQ(s.VideoStandard, 3);
    EXPECT_EQ(s.CurrentLogo, 0);
    EXPECT_EQ(s.ViewZoomDivisor, 1);
    EXPECT_EQ(s.StandardScale, 2);
    EXPECT_EQ(s.FirstActiveLine, 26);
    EXPECT_EQ(s.FirstActivePixel, 128);
    EXPECT_EQ(w->Picture1->size(), QSize(1280, 720));
    // The two spaces are right: vb::Str puts a blank in front of a number that is not negative,
    // and the label text already ends in one.
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  26"));
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  128"));
    EXPECT_EQ(w->lX->text(), QStringLiteral("0"));
    EXPECT_EQ(w->lY->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->Toolbar1[1]->value(kZoomButton));
    EXPECT_FALSE(w->mnuZoom->isVisible());
    EXPECT_TRUE(w->mnuMapOver->isEnabled());
    EXPECT_EQ(w->fdisplay[2]->title(), QStringLiteral("Slate Preview 2:1"));
    // The canvas is the 1280 x 720 picture divided by the StandardScale of 2.
    EXPECT_EQ(w->pbSlate->geometry(), QRect(50, 50, 640, 360));
    EXPECT_EQ(w->sGrabHand[5]->pos(), QPoint(640, 240));
    // The map is laid out for 720p and stays hidden.
    Map* map = Map::find(*w);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isVisible());
    EXPECT_DOUBLE_EQ(map->mapLayout().pictureWidth, 2560);
    EXPECT_DOUBLE_EQ(map->mapLayout().pictureHeight, 1470);
}

TEST_F(StandardsWindowTest, OutputPreviewStartsEmpty)
{
    auto w = start();
    // isHidden() asks about the widget's own state; isVisible() would also be false merely because
    // a parent is not shown.
    EXPECT_TRUE(w->pLogo->isHidden());
    for (QLabel* label : w->lPrevInfo)
        EXPECT_EQ(label->text(), QStringLiteral("Logo Not Selected"));
}

TEST_F(StandardsWindowTest, EachStandardLaysOutTheWorkView)
{
    // Starts at full size. In the quarter view 1080i would give a Picture1 of 480 x 270 instead of
    // 1920 x 1080.
    put("File", "Zoom", "0");
    auto w = start();
    struct Row {
        int option;
        QSize picture;
        int line, pixel;
        QPoint box10;
        const char* caption;
        bool mapMenu;
    };
    // The x of box 10 fits two box widths, less the first active pixel, plus half a width. For
    // option 0 that is 2 * 256 - 24 + 128 = 616, and for option 2 it is 2 * 512 - 64 + 256 = 1216.
    const Row rows[] = {
        {0, {720, 480}, 22, 24, {616, 320}, "Slate Preview 1:1", false},
        {1, {720, 576}, 23, 24, {616, 384}, "Slate Preview 1:1", false},
        {2, {1920, 1080}, 21, 64, {1216, 540}, "Slate Preview 4:1", true},
        {3, {1280, 720}, 26, 128, {1152, 480}, "Slate Preview 2:1", true},
    };
    // The order of the rows matters: the outline check after the loop relies on 720p being the
    // last standard selected.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.option);
        w->selectStandard(r.option);
        EXPECT_EQ(w->state().VideoStandard, r.option);
        EXPECT_EQ(w->Picture1->size(), r.picture);
        EXPECT_EQ(w->sGrabHand[10]->pos(), r.box10);
        EXPECT_EQ(w->fdisplay[2]->title(), QLatin1String(r.caption));
        EXPECT_EQ(w->mnuMapOver->isEnabled(), r.mapMenu);
        EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line ") + vb::Str(r.line));
        EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel ") + vb::Str(r.pixel));
        EXPECT_EQ(get("File", "Standard"), QString::number(r.option));
    }
    // The slate outlines follow the canvas (720p: 640 x 360).
    auto* grat1 = w->pbSlate->findChild<QFrame*>(QStringLiteral("sGrat1"));
    ASSERT_NE(grat1, nullptr);
    // The outline leaves a margin of one twentieth on each side: 640 / 20 = 32 and 360 / 20 = 18,
    // so 640 - 64 = 576 and 360 - 36 = 324 remain.
    EXPECT_EQ(grat1->geometry(), QRect(32, 18, 576, 324));
}

TEST_F(StandardsWindowTest, ZoomMovesThePanesBetweenViews)
{
    put("File", "Standard", "2");
    put("File", "Zoom", "0");
    auto w = start();
    ASSERT_EQ(w->Picture1->size(), QSize(1920, 1080));
    // Neither number divides by 4, which shows the rounding: 126 / 4 = 31.5 becomes 31 and 38 / 4
    // = 9.5 becomes 9.
    w->Picture5[0]->surface().move(126, 38);
    w->mnuZoom_Click(); // to the quarter view
    const StudioState& s = w->state();
    EXPECT_EQ(s.CurrentLogo, 1);
    EXPECT_EQ(s.ViewZoomDivisor, 4);
    EXPECT_EQ(get("File", "Zoom"), QStringLiteral("1"));
    EXPECT_EQ(w->Picture1->size(), QSize(480, 270));
    EXPECT_DOUBLE_EQ(w->Picture5[1]->surface().left(), 31);
    EXPECT_DOUBLE_EQ(w->Picture5[1]->surface().top(), 9);
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  57"));    // 9 * 4 + 21
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  188")); // 31 * 4 + 64

    w->mnuZoom_Click(); // back to full size
    EXPECT_EQ(s.ViewZoomDivisor, 1);
    // The fraction dropped on the way down is not regained: 31 * 4 = 124 and 9 * 4 = 36, two
    // pixels short of the 126 and 38 set at first.
    EXPECT_DOUBLE_EQ(w->Picture5[0]->surface().left(), 124);
    EXPECT_DOUBLE_EQ(w->Picture5[0]->surface().top(), 36);
    // The scroll bar stands at the same share of its range as the picture's left edge does of the
    // 1920 pixels, cut to a whole number.
    EXPECT_EQ(w->HScroll1->value(), static_cast<int>(124.0 / 1920 * w->HScroll1->maximum()));
}

TEST_F(StandardsWindowTest, MemoryMessagesOfTheSizeCheck)
{
    put("File", "Standard", "0");
    auto w = start();
    StudioState& s = w->state();
    StandardsController standards(*w);

    animation(s, 8);
    s.LogoFormatted = true;
    box_.clear();
    standards.CheckGraphicSize(QSize(256, 256));
    EXPECT_EQ(box_.texts(), QStringList{QStringLiteral("This Animation will use 25.2% of on-screen memory.")});
    EXPECT_TRUE(s.LogoFormatted);
    EXPECT_EQ(s.AnimUniqueFrames.size(), 8u);
    EXPECT_EQ(w->Picture5[0]->surface().width(), 256);

    // 128 frames of 64 lines are 8192 lines, four times the 8 * 256 = 2048 above at the same
    // width. The share passes 100%, so the call must take away the flag that the first check left
    // set.
    animation(s, 128);
    box_.clear();
    standards.CheckGraphicSize(QSize(256, 64));
    EXPECT_EQ(box_.texts(), QStringList{QStringLiteral("This Animation will use 100.79% of on-screen memory.")});
    EXPECT_FALSE(s.LogoFormatted);

    // The standard is read from the model: a playlist may have set 1080i.
    s.VideoStandard = 2;
    // Set to false so that the true expected below can come only from the call, which here shows
    // no message.
    s.LogoFormatted = false;
    box_.clear();
    standards.CheckGraphicSize(QSize(2000, 2000));
    EXPECT_TRUE(box_.texts().isEmpty());
    EXPECT_TRUE(s.LogoFormatted);

    // Nothing to check: no fill file, or no frame with a picture.
    s.AnimFillFiles.resize(1);
    // Only the blank entry 0 is left. The flag is still true from the check before, so the call
    // itself has to clear it.
    standards.CheckGraphicSize(QSize(10, 10));
    EXPECT_FALSE(s.LogoFormatted);
}

TEST_F(StandardsWindowTest, SegmentsFromThePlacedPicture)
{
    put("File", "Standard", "0");
    auto w = start();
    gdi::PictureSurface& fill = w->Picture5[0]->surface();
    fill.move(100, 100);
    fill.setWidth(200);
    fill.setHeight(256);
    // A stale tick, far from the picture: the mapping must remove it as well as set the new ones.
    w->sGrabHand[15]->setChecked(true);
    StandardsController(*w).MapUsedSegments();
    // Across, the picture runs from 100 to 300. With the first active pixel of 24 added that is
    // 124 to 324, which crosses the box edge at 256 and so takes in columns 0 and 1.
    EXPECT_EQ(ticked(*w), (std::set<int>{0, 1, 8, 9}));
    EXPECT_TRUE(w->state().SegUsed[8]);
    EXPECT_FALSE(w->state().SegUsed[15]);
}

// At 1080i the boxes follow the picture in either view: box 0 holds picture
// pixels up to 448 and lines up to 270, box 5 the next column and row.
TEST_F(StandardsWindowTest, SegmentsFromThePlacedPictureInBoth1080iViews)
{
    put("File", "Standard", "2");
    put("File", "Zoom", "0");
    auto w = start();
    ASSERT_EQ(w->state().ViewZoomDivisor, 1);
    gdi::PictureSurface& full = w->Picture5[0]->surface();
    full.move(128, 0);
    full.resize(128, 64);
    StandardsController(*w).MapUsedSegments();
    EXPECT_EQ(ticked(*w), (std::set<int>{0}));
    // Left 600 lies beyond 448 and top 300 beyond 270, so the picture is one column and one row on
    // from box 0.
    full.move(600, 300);
    full.resize(100, 10);
    StandardsController(*w).MapUsedSegments();
    EXPECT_EQ(ticked(*w), (std::set<int>{5}));

    w->mnuZoom_Click(); // to the quarter view
    ASSERT_EQ(w->state().ViewZoomDivisor, 4);
    gdi::PictureSurface& quarter = w->Picture5[1]->surface();
    // The same place as in the full view, divided by 4: 128 / 4 = 32 across, with a size of 128 /
    // 4 by 64 / 4.
    quarter.move(32, 0);
    quarter.resize(32, 16);
    StandardsController(*w).MapUsedSegments();
    EXPECT_EQ(ticked(*w), (std::set<int>{0}));
    // 150 * 4 = 600 and 75 * 4 = 300, again the full view's position. The height of 3 stands for
    // 12 lines, close to the 10 used there.
    quarter.move(150, 75);
    quarter.resize(25, 3);
    StandardsController(*w).MapUsedSegments();
    EXPECT_EQ(ticked(*w), (std::set<int>{5}));
}

TEST_F(StandardsWindowTest, ResetRefusesAFormattedLogo)
{
    put("File", "Standard", "0");
    auto w = start();
    // A position away from the origin shows whether a refused reset left the picture alone.
    w->Picture5[0]->surface().move(200, 100);
    w->state().LogoFormatted = true;
    const QString refusal = QStringLiteral(
        "Only valid with unformatted logos, please load a new logo or choose Undo Format from the edit menu.");
    box_.clear();
    w->mnuUndoForm->setEnabled(true);
    StandardsController(*w).sResetScreen();
    EXPECT_EQ(box_.texts(), QStringList{refusal});
    // After a save Undo Format is greyed: the message does not send the user to it alone.
    box_.clear();
    w->mnuUndoForm->setEnabled(false);
    w->mnuResetLogo->trigger();
    EXPECT_EQ(box_.texts(), QStringList{refusal
                                        + QStringLiteral("\n\nUndo Format is not available for this logo "
                                                         "now: please load a new logo.")});
    EXPECT_DOUBLE_EQ(w->Picture5[0]->surface().left(), 200);
    // With the flag down the same call goes through, and the readouts return to the first active
    // line and pixel of this standard, 22 and 24.
    w->state().LogoFormatted = false;
    StandardsController(*w).sResetScreen();
    EXPECT_DOUBLE_EQ(w->Picture5[0]->surface().left(), 0);
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  22"));
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  24"));
}

TEST_F(StandardsWindowTest, MapDragReportsAndPlacesTheLogo)
{
    put("File", "Standard", "2");
    put("File", "Zoom", "0");
    auto w = start();
    StandardsController(*w).mnuMapOver_Click();
    Map* map = Map::find(*w);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->windowTitle(), QStringLiteral("Map Overview"));
    map->setLogoRect(QRectF(0, 0, 200, 100));

    // Moves do nothing before a press.
    map->Logo_MouseMove(1, 1000, 500);
    EXPECT_DOUBLE_EQ(map->logoRect().left(), 0);

    map->Logo_MouseDown(2); // any button starts the drag
    map->Logo_MouseMove(1, 1000, 500);
    EXPECT_EQ(map->logoRect().topLeft(), QPointF(1000, 500));
    // The map is drawn at twice the picture's size, so the labels halve: 500 / 2 + 21 = 271 and
    // 1000 / 2 + 64 = 564. lY and lX do not: 500 + 21 = 521 and 1000 + 64 = 1064.
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  271"));
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  564"));
    EXPECT_EQ(w->lY->text(), QStringLiteral("521"));
    EXPECT_EQ(w->lX->text(), QStringLiteral("1064"));

    // Over the picture the line is rounded to even, over the rectangle rounded down.
    map->MapPicture_MouseMove(1, 0, 5);
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  24"));
    map->setLogoPosition(0, 0);
    map->Logo_MouseMove(1, 0, 5);
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  23"));

    map->setLogoPosition(1920, 1080);
    // The release carries the rectangle's place over to the window, halved: 1920 / 2 = 960 and
    // 1080 / 2 = 540. The key picture moves along with the fill.
    map->Logo_MouseUp(1, 0, 0);
    EXPECT_FALSE(map->dragging());
    EXPECT_DOUBLE_EQ(w->Picture5[0]->surface().left(), 960);
    EXPECT_DOUBLE_EQ(w->Picture5[0]->surface().top(), 540);
    EXPECT_DOUBLE_EQ(w->PictKey[0]->surface().left(), 960);
    EXPECT_EQ(w->HScroll1->value(), w->HScroll1->maximum() / 2);

    // Switching to 525 hides the map; there a drag moves only the readouts.
    w->selectStandard(0);
    EXPECT_FALSE(map->isVisible());
    map->setLogoPosition(400, 200);
    map->Logo_MouseDown(1);
    map->Logo_MouseMove(1, 100, 60);
    EXPECT_EQ(map->logoRect().topLeft(), QPointF(400, 200));
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  152"));   // 260 / 2 + 22
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  274")); // 500 / 2 + 24
    map->Logo_MouseUp(1, 0, 0);
    // The drop uses the rectangle, which stayed at (400, 200), and not the last readouts: 400 / 2
    // = 200 and 200 / 2 = 100.
    EXPECT_DOUBLE_EQ(w->Picture5[0]->surface().left(), 200);
    EXPECT_DOUBLE_EQ(w->Picture5[0]->surface().top(), 100);
    // Closing unloads it.
    map->close();
    // Deferred deletion waits for an event loop; sending the posted events here carries it out
    // before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Map::find(*w), nullptr);
}

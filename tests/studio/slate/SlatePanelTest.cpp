// The nudge, palette and layer buttons through a fake set of slate controls.
#include "studio/model/StudioState.h"
#include "studio/slate/SlateController.h"

#include "tests/studio/slate/FakeSlateHost.h"

#include <gtest/gtest.h>

namespace {

class SlatePanelTest : public ::testing::Test {
protected:
    SlatePanelTest()
    {
        host.nudge.paneShown = true;
        host.nudge.width = 50;
        host.nudge.height = 40;
        host.nudge.canvasWidth = 720;
        host.nudge.canvasHeight = 480;
        host.panes[0] = QPointF(100, 100);
        s.VideoStandard = 1;
        s.FirstActiveLine = 23;
        s.FirstActivePixel = 24;
        host.canvas.setWidth(100);
        host.canvas.setHeight(100);
    }

    // Objects 1..n on the given layers.
    void objects(std::initializer_list<int> layers)
    {
        s.SlateObjects.assign(1, SlateObject{});
        int i = 0;
        for (const int layer : layers) {
            SlateObject o;
            o.Layer = qint16(layer);
            o.Text = QString::number(++i);
            o.FontName = QStringLiteral("DejaVu Sans");
            o.PointSize = 8;
            o.Align = QStringLiteral("Left");
            s.SlateObjects.push_back(o);
        }
    }

    std::vector<int> layers() const
    {
        std::vector<int> out;
        for (size_t i = 1; i < s.SlateObjects.size(); ++i)
            out.push_back(s.SlateObjects[i].Layer);
        return out;
    }

    StudioState s;
    FakeSlateHost host;
    SlateController slate{s, host};
};

} // namespace

TEST_F(SlatePanelTest, SingleStepMovesOneStep)
{
    host.singleStep = true;
    host.held[0] = true;
    slate.bMove_MouseDown(0);
    EXPECT_EQ(host.panes[0], QPointF(100, 99));
    EXPECT_FALSE(host.nudgeTimer);
    EXPECT_FALSE(host.mouseHeld);
    EXPECT_EQ(host.keyPanes, QPointF(100, 99));
    // 625 at the origin: line 23, pixel 24, each after a blank.
    host.panes[0] = QPointF(0, 0);
    slate.bMove_MouseDown(2);
    EXPECT_EQ(host.panes[0], QPointF(-1, 0));
    host.panes[0] = QPointF(0, 0);
    host.zoomDown = true; // a single step of 1 halves to 0: nothing moves, the read-outs are written
    slate.bMove_MouseDown(3);
    EXPECT_EQ(host.panes[0], QPointF(0, 0));
    EXPECT_EQ(host.readTop, QStringLiteral("Top: Line  23"));
    EXPECT_EQ(host.readLeft, QStringLiteral("Left: Pixel  24"));
}

TEST_F(SlatePanelTest, AHeldButtonRepeatsOnTheTimer)
{
    host.held[1] = true;
    slate.bMove_MouseDown(1);
    EXPECT_EQ(host.panes[0], QPointF(100, 105));
    EXPECT_TRUE(host.nudgeTimer);
    for (int i = 0; i < 3; ++i)
        slate.nudgeTick();
    EXPECT_EQ(host.panes[0], QPointF(100, 120));
    // The release: the next tick does nothing and the timer stops.
    slate.bMove_MouseUp();
    EXPECT_FALSE(host.nudgeTimer);
    slate.nudgeTick();
    EXPECT_EQ(host.panes[0], QPointF(100, 120));
    // A button no longer pushed ends the repeat after its pass.
    slate.bMove_MouseDown(1);
    host.held[1] = false;
    slate.nudgeTick();
    EXPECT_EQ(host.panes[0], QPointF(100, 130));
    EXPECT_FALSE(host.nudgeTimer);
    EXPECT_FALSE(host.mouseHeld);
    // No pane in view: nothing at all.
    host.nudge.paneShown = false;
    slate.bMove_MouseDown(1);
    EXPECT_EQ(host.panes[0], QPointF(100, 130));
}

TEST_F(SlatePanelTest, NudgeLimits)
{
    struct Case {
        int button;
        QPointF from;
        QPointF to;
    } cases[] = {
        {0, {100, -35}, {100, -40}},                                  // the bottom edge reaches the canvas top
        {0, {100, -36}, {100, -36}}, {1, {100, 470.5}, {100, 475.5}}, // the top comes within 4.33333 of the bottom
        {1, {100, 471}, {100, 471}}, {2, {-45, 100}, {-50, 100}},
        {2, {-46, 100}, {-46, 100}}, {3, {712, 100}, {717, 100}}, // 3 pixels from the right edge
        {3, {713, 100}, {713, 100}},
    };
    for (const Case& c : cases) {
        host.panes[0] = c.from;
        slate.bMove_MouseDown(c.button);
        slate.bMove_MouseUp();
        EXPECT_EQ(host.panes[0], c.to) << c.button << " from " << c.from.x() << "," << c.from.y();
    }
}

TEST_F(SlatePanelTest, InHdTheViewFollowsAndTheQuarterPaneSnaps)
{
    s.VideoStandard = 2;
    host.nudge.canvasWidth = 1920;
    host.nudge.canvasLeft = -100;
    host.nudge.visibleRight = 300;
    host.nudge.hValue = 100;
    host.nudge.hMax = 1000;
    host.panes[0] = QPointF(380, 100);
    slate.bMove_MouseDown(3);
    slate.bMove_MouseUp();
    EXPECT_EQ(host.scrolls, QStringList{QStringLiteral("H 105")});
    EXPECT_EQ(host.mapMarker, QPointF(770, 200));

    // The quarter view: the full pane follows at four times, the quarter one snaps to it.
    host.scrolls.clear();
    host.singleStep = true;
    s.CurrentLogo = 1;
    s.ViewZoomDivisor = 4;
    host.current = 1;
    host.panes[1] = QPointF(10.5, 20);
    slate.bMove_MouseDown(3);
    EXPECT_EQ(host.panes[0], QPointF(58, 80));
    EXPECT_EQ(host.panes[1], QPointF(14, 20));
    EXPECT_TRUE(host.scrolls.isEmpty());
}

TEST_F(SlatePanelTest, PaletteStepsWrapAndRepeat)
{
    SlateController(s, host).setcScroll();
    s.BackPaletteStart = 255;
    slate.bMove_MouseDown(4);
    EXPECT_EQ(s.BackPaletteStart, 0);
    EXPECT_TRUE(host.paletteTimer);
    EXPECT_TRUE(s.PaletteScrollHeld);
    slate.bMove_MouseUp();
    EXPECT_FALSE(host.paletteTimer);
    slate.bMove_MouseDown(6);
    EXPECT_EQ(s.BackPaletteStart, 255);
    // The cells wrap from entry 255 to 0 within the group.
    const qint32 c0 = s.SlatePalette[0], c255 = s.SlatePalette[255];
    EXPECT_EQ(host.back[15], QColor(c255 & 0xFF, (c255 >> 8) & 0xFF, (c255 >> 16) & 0xFF));
    EXPECT_EQ(host.back[14], QColor(c0 & 0xFF, (c0 >> 8) & 0xFF, (c0 >> 16) & 0xFF));

    // Held: every tick of the 150 ms wait steps once more, the text group alone.
    slate.bMove_MouseUp();
    host.held[5] = true;
    slate.bMove_MouseDown(5);
    EXPECT_EQ(s.TextPaletteStart, 1);
    host.back = {};
    slate.paletteTick();
    slate.paletteTick();
    EXPECT_EQ(s.TextPaletteStart, 3);
    EXPECT_TRUE(host.paletteTimer);
    EXPECT_EQ(host.back[15], QColor()); // the other group is left alone
    host.held[5] = false;
    slate.paletteTick();
    EXPECT_EQ(s.TextPaletteStart, 3);
    EXPECT_FALSE(s.PaletteScrollHeld);
    slate.paletteTick();
    EXPECT_EQ(s.TextPaletteStart, 3);
}

TEST_F(SlatePanelTest, LayerButtons)
{
    struct Case {
        std::initializer_list<int> before;
        int current;
        int button;
        std::vector<int> after;
        bool redrawn;
    } cases[] = {
        {{1, 2, 3}, 3, 9, {1, 3, 2}, true},
        {{1, 2, 3, 4, 5}, 3, 8, {2, 3, 1, 4, 5}, true},
        {{1, 2, 3, 4, 5}, 3, 11, {1, 2, 5, 3, 4}, true},
        {{1, 2, 3}, 1, 10, {2, 1, 3}, true},
        {{1, 2, 3}, 1, 9, {1, 2, 3}, false},  // already at the back
        {{1, 2, 3}, 3, 10, {1, 2, 3}, false}, // already at the front
        {{1, 3, 3}, 1, 10, {1, 2, 3}, true},  // no partner; the redraw renumbers the repeated layer
    };
    for (const Case& c : cases) {
        objects(c.before);
        s.CurSlateObject = qint16(c.current);
        host.status = QStringLiteral("before");
        slate.bMove_MouseDown(c.button);
        EXPECT_EQ(layers(), c.after) << c.button << " on " << c.current;
        EXPECT_EQ(host.status != QStringLiteral("before"), c.redrawn) << c.button << " on " << c.current;
    }
}

TEST_F(SlatePanelTest, LocksRefuseLayerMovesAndDelete)
{
    objects({1, 2, 3});
    s.CurSlateObject = 2;
    s.SlateObjects[1].PositionLocked = true;
    slate.bMove_MouseDown(8); // the first object of the list is locked
    EXPECT_EQ(host.status, QStringLiteral("Objects must be Unlocked First"));
    EXPECT_EQ(layers(), (std::vector<int>{1, 2, 3}));
    slate.bMove_MouseDown(10); // not refused: only the current object counts
    EXPECT_EQ(layers(), (std::vector<int>{1, 3, 2}));
    s.SlateObjects[1].PositionLocked = false;
    s.SlateObjects[3].PositionLocked = true;
    host.status.clear();
    slate.bMove_MouseDown(11);
    EXPECT_EQ(host.status, QStringLiteral("Objects must be Unlocked First"));

    // Delete: refused with only the contents locked; the layer buttons are not.
    s.SlateObjects[3].PositionLocked = false;
    s.SlateObjects[2].ContentsLocked = true;
    host.status.clear();
    slate.bMove_MouseDown(12);
    EXPECT_EQ(host.status, QStringLiteral("Objects must be Unlocked First"));
    EXPECT_EQ(s.SlateObjects.size(), 4u);
    slate.bMove_MouseDown(8);
    EXPECT_EQ(s.SlateObjects[2].Layer, 1);
    s.SlateObjects[2].ContentsLocked = false;
    host.handlesVisible = true;
    slate.bMove_MouseDown(12);
    EXPECT_EQ(s.SlateObjects.size(), 3u);

    // Without a current object nothing happens; an unknown button says so.
    s.CurSlateObject = -1;
    slate.bMove_MouseDown(12);
    slate.bMove_MouseDown(9);
    EXPECT_EQ(s.SlateObjects.size(), 3u);
    slate.bMove_MouseDown(13);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Button not programmed")});
}

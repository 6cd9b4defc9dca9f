// The work view on the main window: overlay placement, the canvas and the
// panes around it, the formatted view set, and the position map's marker.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/Map.h"
#include "studio/standards/WorkViewOverlays.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
          Qt::MouseButtons held = Qt::NoButton)
{
    const QPointF local(at);
    QMouseEvent e(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Loads a 40 x 30 picture as the logo fill and places its pane at (left, top).
void loadLogo(frmStart& w, const QTemporaryDir& dir, double left, double top)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 40));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(path));
    w.CD1.setFileName(path);
    w.CheckFileType(QStringLiteral("Image"));
    ASSERT_TRUE(w.state().PictureLoaded);
    gdi::PictureSurface& fill = w.Picture5[static_cast<size_t>(w.state().CurrentLogo)]->surface();
    fill.move(left, top);
    fill.setVisible(true);
}

} // namespace

TEST_F(ShellTest, OverlaysStandWhereTheLayoutPutsThem)
{
    // Starts in the quarter 1080i view (the defaults), then the full view and the others.
    auto w = start();
    struct Step {
        std::function<void()> go;
        const char* key;
    };
    const Step steps[] = {
        {[] {}, "1080i4"},
        {[&] { w->mnuZoom->trigger(); }, "1080i"},
        {[&] { w->selectStandard(0); }, "525"},
        {[&] { w->selectStandard(1); }, "625"},
        {[&] { w->selectStandard(3); }, "720p"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        step.go();
        const auto layout = workview::overlayLayout(QLatin1String(step.key));
        ASSERT_TRUE(layout.has_value());
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(w->vPic[i]->geometry(), layout->lines.vPic[i]) << i;
            EXPECT_EQ(w->hPic[i]->geometry(), layout->lines.hPic[i]) << i;
        }
        EXPECT_EQ(w->Grat1->geometry(), layout->lines.Grat1);
        EXPECT_EQ(w->Grat2->geometry(), layout->lines.Grat2);
        for (size_t n = 0; n < 16; ++n)
            EXPECT_EQ(w->sGrabHand[n]->pos(), layout->boxes[n]) << n;
    }
}

TEST_F(ShellTest, CanvasAndSmallPanesShowReadouts)
{
    auto w = start(); // quarter 1080i view
    ASSERT_EQ(w->state().CurrentLogo, 1);
    w->Picture5[1]->surface().move(2, 1);
    send(w->Picture1, QEvent::MouseMove, {10, 5});
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  25"));
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  72"));
    EXPECT_EQ(w->lY->text(), QStringLiteral(" 41"));
    EXPECT_EQ(w->lX->text(), QStringLiteral(" 104"));
    send(w->Picture2, QEvent::MouseMove, {1, 1});
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Picture 2:  25"));
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Picture 2:  72"));
    // The viewport beyond the quarter-size canvas.
    const QPoint bare(w->Picture1->width() + 10, w->Picture1->height() + 10);
    ASSERT_EQ(w->Picture3->childAt(bare), nullptr);
    send(w->Picture3, QEvent::MouseMove, bare);
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Picture 3:  25"));
    // A move over a select box is not the canvas's.
    send(w->sGrabHand[0], QEvent::MouseMove, {2, 2});
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Picture 3:  25"));
    send(w->Picture1, QEvent::MouseMove, {3, 3});
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  25"));

    // A drag left to the canvas: a move ends it, a release finishes it.
    StudioState& s = w->state();
    gdi::PictureSurface& fill = w->Picture5[1]->surface();
    fill.setVisible(false);
    s.MouseIsDown = true;
    send(w->Picture1, QEvent::MouseMove, {30, 30});
    EXPECT_FALSE(s.MouseIsDown);
    EXPECT_TRUE(fill.visible());
    EXPECT_EQ(w->lY->text(), QStringLiteral(" 33")); // the readouts are left as they were
    fill.setVisible(false);
    s.MouseIsDown = true;
    s.ScrollGuard = true;
    s.DragOffsetX = 5;
    s.DragOffsetY = 7;
    send(w->Picture1, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    send(w->Picture1, QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(s.MouseIsDown);
    EXPECT_FALSE(s.ScrollGuard);
    EXPECT_TRUE(fill.visible());
    EXPECT_DOUBLE_EQ(fill.left(), 7);
    EXPECT_DOUBLE_EQ(fill.top(), 8);
}

TEST_F(ShellTest, FormattedSetAndClearingTheSelection)
{
    put("File", "Standard", "0");
    auto w = start();
    StudioState& s = w->state();
    s.PictureLoaded = true;
    s.LogoFormatted = true;
    s.KeyLoaded = false;
    w->PictPixnew[0]->surface().move(-24, 16);
    w->Picture5[0]->surface().setVisible(true);
    // The formatted key shows without a key of the picture, where the formatted fill stands.
    w->SetKeyAsPict();
    EXPECT_TRUE(box_.texts().isEmpty());
    EXPECT_TRUE(w->PictPixnewKey[0]->surface().visible());
    EXPECT_DOUBLE_EQ(w->PictPixnewKey[0]->surface().left(), -24);
    EXPECT_DOUBLE_EQ(w->PictPixnewKey[0]->surface().top(), 16);
    EXPECT_TRUE(w->mnuKeyOnly->isChecked());
    EXPECT_TRUE(w->Picture5[0]->surface().visible()); // the unformatted set keeps its state
    w->SetKeyFillAsPict();
    EXPECT_TRUE(w->PictPixnewCombo[0]->surface().visible());
    EXPECT_FALSE(w->PictPixnew[0]->surface().visible());
    EXPECT_FALSE(w->PictPixnewKey[0]->surface().visible());

    // Clearing unticks every box and collapses the map marker, the map staying hidden.
    if (Map* map = Map::find(*w))
        map->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Map::find(*w), nullptr);
    w->sGrabHand[3]->setChecked(true);
    w->Selof(QStringLiteral("mnuSel")); // hidden boxes are unticked too
    w->ClearPictPixNew();
    for (QCheckBox* box : w->sGrabHand)
        EXPECT_FALSE(box->isChecked());
    Map* map = Map::find(*w);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isVisible());
    EXPECT_EQ(map->logoRect(), QRectF());
}

TEST_F(ShellTest, DragUnderFullSize1080iMovesTheMapMarker)
{
    put("File", "Standard", "2");
    put("File", "Zoom", "0");
    auto w = start();
    ASSERT_EQ(w->state().CurrentLogo, 0);
    QTemporaryDir dir;
    loadLogo(*w, dir, 10, 10);
    forms::PictureBox* pane = w->Picture5[0];
    if (Map* map = Map::find(*w))
        map->hide();

    send(pane, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton);
    Map* map = Map::find(*w);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    // Marker on the logo: twice its place and twice the picture's size.
    EXPECT_EQ(map->logoRect(), QRectF(20, 20, 80, 60));
    send(w->Picture1, QEvent::MouseMove, {10 + 25, 10 + 36}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(map->logoRect(), QRectF(60, 80, 80, 60));
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  61"));   // 40 + 21
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  94")); // 30 + 64
    send(w->Picture1, QEvent::MouseButtonRelease, {10 + 25, 10 + 36}, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(pane->surface().left(), 30);
    EXPECT_DOUBLE_EQ(pane->surface().top(), 40);
    EXPECT_TRUE(pane->surface().visible());
    // The marker keeps the last move's place.
    EXPECT_EQ(map->logoRect(), QRectF(60, 80, 80, 60));
}

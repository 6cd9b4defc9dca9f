// The slate canvas and the panel buttons on the main window.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/formatting/KeyCommands.h"
#include "studio/shell/StatusPanels.h"
#include "studio/slate/SlateController.h"

#include "platform/gdi/Raster.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace {

SlateObject shownText(qint16 layer, double left)
{
    SlateObject o;
    o.Layer = layer;
    o.FontName = QStringLiteral("DejaVu Sans");
    o.PointSize = 24;
    o.TextColor = gdi::rgb(255, 0, 0);
    o.BackColor = gdi::rgb(0, 0, 255);
    o.Left = left;
    o.Top = 20;
    o.Text = QStringLiteral("Shown");
    o.Align = QStringLiteral("Left");
    return o;
}

void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(type, at, w->mapToGlobal(at), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget* w, Qt::MouseButton button)
{
    mouse(w, QEvent::MouseButtonPress, button);
    mouse(w, QEvent::MouseButtonRelease, button);
}

// Lets the event loop run for a while.
void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

int countColour(const gdi::PictureSurface& p, gdi::ColorRef c)
{
    int n = 0;
    for (int y = 0; y < p.pixelHeight(); ++y)
        for (int x = 0; x < p.pixelWidth(); ++x)
            n += gdi::getPixel(&p.hdc(), x, y) == c;
    return n;
}

} // namespace

TEST_F(ShellTest, SlateCanvasShowsWhatTheRepaintDraws)
{
    auto w = start();
    w->selectView(1);
    StudioState& s = w->state();
    s.SlateObjects = {SlateObject{}, shownText(1, 20)};
    s.CurSlateObject = 1;
    w->setSlateEntryText(QString());
    gdi::PictureSurface& canvas = w->pbSlate->surface();

    // A closed entry box draws nothing.
    w->rtEnter[0]->setEnabled(false);
    SlateController(s, *w).RepaintRTEnter(s.CurSlateObject);
    EXPECT_EQ(countColour(canvas, gdi::rgb(255, 0, 0)), 0);

    // The key area's repaint opens it for the drawing and closes it again.
    s.MouseStartX = 0;
    s.MouseStartY = 0;
    w->keyCommands().SetMaskColor(1);
    EXPECT_FALSE(w->rtEnter[0]->isEnabled());
    EXPECT_GT(countColour(canvas, gdi::rgb(255, 0, 0)), 100);
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Object:  1 Layer:  1"));

    // The widget shows the surface's pixels.
    wait(20);
    for (QWidget* child : w->pbSlate->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide(); // the outlines, grid lines, entry box and handles lie over it
    const QImage shown = w->pbSlate->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = canvas.image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), drawn.size());
    EXPECT_EQ(shown, drawn);
    // The handles sit around the object.
    const SlateObject& o = s.SlateObjects[1];
    EXPECT_EQ(w->prtMove[3]->pos(), QPoint(int(o.Right), int(o.Bottom)));
    EXPECT_GT(o.Right, 40);
}

TEST_F(ShellTest, PanelButtonsMoveLayersAndRefuseLockedDeletes)
{
    auto w = start();
    w->selectView(1);
    StudioState& s = w->state();
    s.SlateObjects = {SlateObject{}, shownText(1, 20), shownText(2, 120)};
    s.CurSlateObject = 1;
    w->rtEnter[0]->setEnabled(true);
    w->setSlateEntryText(QString());
    // Any mouse button presses a panel button.
    click(w->bMove[11], Qt::RightButton);
    EXPECT_EQ(s.SlateObjects[1].Layer, 2);
    EXPECT_EQ(s.SlateObjects[2].Layer, 1);
    click(w->bMove[8], Qt::LeftButton);
    EXPECT_EQ(s.SlateObjects[1].Layer, 1);

    s.SlateObjects[1].ContentsLocked = true;
    for (QFrame* h : w->prtMove)
        h->show();
    click(w->bMove[12], Qt::LeftButton);
    EXPECT_EQ(s.SlateObjects.size(), 3u);
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Objects must be Unlocked First"));
    s.SlateObjects[1].ContentsLocked = false;
    click(w->bMove[12], Qt::LeftButton);
    EXPECT_EQ(s.SlateObjects.size(), 2u);
}

TEST_F(ShellTest, NudgeButtonsStepOnceOrRepeatWhileHeld)
{
    auto w = start();
    const size_t e = w->state().CurrentLogo == 1 ? 1 : 0; // the pane in view
    const bool zoom = w->slateZoomDown();
    const double step = std::floor((e == 1 ? 4 : 1) / (zoom ? 2.0 : 1.0));
    const double repeat = zoom ? 2 : 5;
    gdi::PictureSurface& pane = w->Picture5[e]->surface();
    pane.setWidth(50);
    pane.setHeight(40);
    pane.move(100, 100);
    pane.setVisible(true);
    w->cSingleStep->setChecked(true);
    click(w->bMove[1], Qt::LeftButton);
    EXPECT_EQ(pane.top(), 100 + step);
    EXPECT_EQ(w->PictKey[e]->surface().top(), 100 + step);

    // Held: it keeps moving on the 16 ms timer until the release.
    w->cSingleStep->setChecked(false);
    mouse(w->bMove[3], QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(pane.left(), 100 + repeat);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return pane.left() >= 100 + 3 * repeat; }));
    const double held = pane.left();
    mouse(w->bMove[3], QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(w->tNudge->isActive());
    wait(50);
    EXPECT_EQ(pane.left(), held);

    // Palette: a step at once, the 150 ms wait running; the release ends it.
    const qint16 before = w->state().BackPaletteStart;
    mouse(w->bMove[4], QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(w->state().BackPaletteStart, (before + 1) % 256);
    EXPECT_TRUE(w->tcScroll->isActive());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return w->state().BackPaletteStart == (before + 2) % 256; }));
    mouse(w->bMove[4], QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(w->tcScroll->isActive());
    EXPECT_FALSE(w->state().PaletteScrollHeld);
}

TEST_F(ShellTest, SeeThroughTextInTheFillShowsTheImportedPicture)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    const QString g = dir.filePath(QStringLiteral("g.bmp"));
    QProcess p;
    p.start(convert, {QStringLiteral("-size"), QStringLiteral("400x200"), QStringLiteral("gradient:red-yellow"),
                      QStringLiteral("BMP3:") + g});
    ASSERT_TRUE(p.waitForFinished(testsupport::kEventWaitMs) && p.exitCode() == 0);
    const QImage gradient = QImage(g).convertToFormat(QImage::Format_RGB32);

    auto w = start();
    StudioState& s = w->state();
    s.StandardScale = 1;
    gdi::PictureSurface& fill = w->PictPixnew[0]->surface();
    fill.setWidth(400);
    fill.setHeight(200);
    SlateObject picture;
    picture.Layer = 1;
    picture.Kind = 1;
    picture.FontName = picture.Align = QStringLiteral("0");
    picture.PictureFile = g;
    SlateObject o = shownText(2, 20);
    o.PointSize = 60;
    o.Text = QStringLiteral("SEE");
    o.BackColor = gdi::rgb(0, 255, 0);
    o.TextTransparent = true;
    s.SlateObjects = {SlateObject{}, picture, o};
    s.CurSlateObject = 2;
    w->setSlateEntryText(QString());
    SlateController(s, *w).RenderSlateFill(QPoint(0, 0));
    EXPECT_TRUE(box_.texts().isEmpty()) << box_.texts().join('|').toStdString();
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Slate Fill Created"));

    int box = 0, seen = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const gdi::ColorRef c = gdi::getPixel(&fill.hdc(), x, y);
            const QRgb under = gradient.pixel(x, y);
            const bool isUnder = c == gdi::rgb(qRed(under), qGreen(under), qBlue(under));
            ASSERT_TRUE(c == gdi::rgb(0, 255, 0) || isUnder) << x << "," << y;
            box += !isUnder;
            seen += isUnder && x > 25 && x < 100 && y > 30 && y < 100;
        }
    EXPECT_GT(box, 1000);
    EXPECT_GT(seen, 200); // inside the letters of the box
}

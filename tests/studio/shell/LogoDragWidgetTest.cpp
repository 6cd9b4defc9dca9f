// A real press, move and release on the work view drags the logo.
#include "tests/studio/shell/ShellFixture.h"

#include "platform/forms/MousePointer.h"

#include "studio/shell/StatusPanels.h"
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <iostream>

namespace {

void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    const QPointF local(at);
    QMouseEvent e(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

} // namespace

TEST_F(ShellTest, PressMoveReleaseOnTheCanvasMovesTheLogo)
{
    put("File", "Standard", "0");
    auto w = start();
    ASSERT_EQ(w->state().VideoStandard, 0);
    QTemporaryDir dir;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(0, 120, 255));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(path));
    w->CD1.setFileName(path);
    w->CheckFileType(QStringLiteral("Image"));
    ASSERT_TRUE(w->state().PictureLoaded);
    forms::PictureBox* pane = w->Picture5[0];
    pane->surface().move(10, 10);
    pane->surface().setVisible(true);
    ASSERT_TRUE(pane->isVisible());

    send(pane, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(w->state().MouseIsDown);
    EXPECT_FALSE(pane->surface().visible());
    EXPECT_EQ(w->dragOutlineRect(), QRect(10, 10, 40, 30));
    // The pane is hidden: the canvas carries the drag, in the pane's coordinates.
    send(w->Picture1, QEvent::MouseMove, {10 + 25, 10 + 36}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w->dragOutlineRect(), QRect(30, 40, 40, 30));
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  62"));   // 40 + 22
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  54")); // 30 + 24
    EXPECT_EQ(w->lX->text(), QStringLiteral(" 25"));
    EXPECT_EQ(w->lY->text(), QStringLiteral(" 36"));
    send(w->Picture1, QEvent::MouseButtonRelease, {10 + 25, 10 + 36}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w->state().MouseIsDown);
    EXPECT_TRUE(pane->surface().visible());
    EXPECT_DOUBLE_EQ(pane->surface().left(), 30);
    EXPECT_DOUBLE_EQ(pane->surface().top(), 40);
    EXPECT_EQ(pane->geometry().topLeft(), QPoint(30, 40));
    EXPECT_TRUE(w->dragOutlineRect().isNull());
    EXPECT_EQ(forms::screenMousePointer(), forms::vbDefault);

    // A right press picks the point and pops up the logo control menu.
    int popups = 0;
    w->popUpSpecs = [&] { ++popups; };
    send(pane, QEvent::MouseButtonPress, {7, 8}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(popups, 1);
    EXPECT_FLOAT_EQ(w->state().MouseStartX, 7);
    EXPECT_FALSE(w->state().MouseIsDown);
    send(w->PictPixnew[0], QEvent::MouseButtonPress, {1, 1}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(popups, 2);
    EXPECT_FLOAT_EQ(w->state().MouseStartX, 7);
}

TEST_F(ShellTest, WorkViewBarsMoveTheCanvasUnlessGuarded)
{
    put("File", "Standard", "2");
    put("File", "Zoom", "0");
    auto w = start();
    w->resize(900, 700);
    QApplication::processEvents();
    w->state().ScrollGuard = false;
    w->HScroll1->setRange(0, 2000);
    w->HScroll1->setValue(120);
    EXPECT_EQ(w->Picture1->x(), -120);
    w->state().ScrollGuard = true;
    w->HScroll1->setValue(10);
    EXPECT_EQ(w->Picture1->x(), -120);
    w->state().ScrollGuard = false;
    w->HScroll1->setValue(0);
    EXPECT_EQ(w->Picture1->x(), 0);
    // The corner box follows the bars.
    EXPECT_EQ(w->Picture4->x(), w->HScroll1->width() + 1);
    EXPECT_EQ(w->Picture4->width(), w->VScroll1->width() - 1);
}

TEST_F(ShellTest, DropsAroundTheWorkViewLeaveItAtRest)
{
    auto w = start();
    const size_t e = static_cast<size_t>(w->state().CurrentLogo);
    // The controls around the work view take drops; the canvas, the panes and "Mouse Point" do not.
    for (QWidget* target : {static_cast<QWidget*>(w->cbTrim), static_cast<QWidget*>(w->lIT),
                            static_cast<QWidget*>(w->hPic[2]), static_cast<QWidget*>(w->sbStatus),
                            static_cast<QWidget*>(w->sGrabHand[15]), static_cast<QWidget*>(w->VScroll1)})
        EXPECT_TRUE(target->acceptDrops()) << target->objectName().toStdString();
    for (QWidget* target :
         {static_cast<QWidget*>(w->fMouse), static_cast<QWidget*>(w->Picture1), static_cast<QWidget*>(w->Picture5[0])})
        EXPECT_FALSE(target->acceptDrops()) << target->objectName().toStdString();
    // The first way: the fill pane shows again, the pointer state stays.
    w->Picture5[e]->surface().setVisible(false);
    w->state().ScrollGuard = true;
    w->state().MouseIsDown = true;
    w->EndLogoDrag();
    EXPECT_TRUE(w->Picture5[e]->surface().visible());
    EXPECT_FALSE(w->state().ScrollGuard);
    EXPECT_TRUE(w->state().MouseIsDown);
    // The second way also ends the hover drag.
    w->Picture5[e]->surface().setVisible(false);
    w->ResetLogoDrag();
    EXPECT_TRUE(w->Picture5[e]->surface().visible());
    EXPECT_FALSE(w->state().MouseIsDown);
    // The key frame's right press shows the map only under the HD standards.
    int maps = 0;
    w->ShowMap = [&] { ++maps; };
    w->state().VideoStandard = 1;
    w->fKey_MouseDown(2);
    w->state().VideoStandard = 3;
    w->fKey_MouseDown(1);
    EXPECT_EQ(maps, 0);
    w->fKey_MouseDown(2);
    EXPECT_EQ(maps, 1);
}

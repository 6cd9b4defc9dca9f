// Slate editing on the started main window, with real mouse and key events.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/BandContainer.h"
#include "studio/shell/ToolStrip.h"
#include "studio/slate/SlateController.h"

#include "platform/forms/MousePointer.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

// Mouse and key events sent to the canvas, the text box and the drag handles change the objects
// held in StudioState, and the tests read both that state and the widgets back. SlateObjects keeps
// a blank entry at index 0, so the first real object is number 1 and a slate with one text has
// size 2. Tools are picked on Toolbar2[0] and show in ToolPointer(), which is not asked through a
// window, so each test goes back to button 1 at its end.
TEST_F(ShellTest, TextToolPressThenTypingMakesATextObject)
{
    auto w = start();
    // The font list is sorted.
    QStringList fonts;
    for (int i = 0; i < w->cFontList->count(); ++i)
        fonts << w->cFontList->itemText(i);
    QStringList sorted = fonts;
    // localeAwareCompare follows the order of the user's language; the plain less-than of QString
    // goes by character codes and would put "Zeta" before "alpha".
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(fonts, sorted);

    w->selectView(1);
    w->Toolbar2[0]->button(3)->click();
    EXPECT_EQ(ToolPointer(), forms::vbIbeam);
    QTest::mousePress(w->pbSlate, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QTest::mouseRelease(w->pbSlate, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    StudioState& s = w->state();
    // Fatal, because the checks below index entry 1.
    ASSERT_EQ(s.SlateObjects.size(), 2u);
    EXPECT_EQ(s.CurSlateObject, 1);
    EXPECT_TRUE(w->rtEnter[0]->isVisible());
    // Left can hold a fraction, which int() cuts off to give the widget's whole pixel; 50 is the y
    // of the press.
    EXPECT_EQ(w->rtEnter[0]->pos(), QPoint(int(s.SlateObjects[1].Left), 50));

    QTest::keyClicks(w->rtEnter[0], QStringLiteral("Hi"));
    EXPECT_EQ(s.SlateObjects[1].Text, QStringLiteral("Hi"));
    EXPECT_EQ(w->rtEnter[0]->toPlainText(), QStringLiteral("Hi"));
    // The repaint fitted the box to the text and drew the box on the canvas.
    EXPECT_GT(s.SlateObjects[1].Right, s.SlateObjects[1].Left);

    w->Toolbar2[0]->button(1)->click();
    EXPECT_EQ(ToolPointer(), forms::vbDefault);
}

// The object is planted in the state instead of typed, so its box is known: 100 to 200 across and
// 40 to 80 down. The double click at (150, 60) therefore falls in its middle.
TEST_F(ShellTest, DoubleClickHandleDragAndSwatchOnTheWindow)
{
    auto w = start();
    w->selectView(1);
    StudioState& s = w->state();
    SlateObject o;
    o.Layer = 1;
    o.Left = 100;
    o.Top = 40;
    o.Right = 200;
    o.Bottom = 80;
    o.Text = QStringLiteral("Hello");
    o.FontName = QStringLiteral("DejaVu Sans");
    o.PointSize = 14;
    o.Align = QStringLiteral("Left");
    s.SlateObjects = {SlateObject{}, o};

    QTest::mouseMove(w->pbSlate, QPoint(150, 60));
    QTest::mouseDClick(w->pbSlate, Qt::LeftButton, Qt::NoModifier, QPoint(150, 60));
    EXPECT_EQ(s.CurSlateObject, 1);
    EXPECT_TRUE(w->rtEnter[0]->isVisible());
    EXPECT_EQ(w->rtEnter[0]->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(w->cPointSize->currentText(), QStringLiteral("14"));
    EXPECT_TRUE(w->prtMove[0]->isVisible());
    EXPECT_EQ(ToolPointer(), forms::vbIbeam);

    // A drag of handle 3 by its inside point moves the object.
    const double left = s.SlateObjects[1].Left;
    QFrame* handle = w->prtMove[3];
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // A move names no button as its cause and gives the held ones separately, so the event is
    // built by hand to say that the left button is still down.
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 2), handle->mapToGlobal(QPointF(12, 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    // The shift is 12, the x of the move inside the handle, and not 12 - 2 = 10: the press point
    // is not subtracted.
    EXPECT_EQ(s.SlateObjects[1].Left, left + 12);
    EXPECT_TRUE(w->lmpBox->isVisible());
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(12, 2));
    EXPECT_EQ(ToolPointer(), forms::vbIbeam);

    // A click on the transparent background swatch.
    QTest::mouseClick(w->SAColor[20], Qt::LeftButton);
    EXPECT_TRUE(s.SlateObjects[1].BackTransparent);

    w->Toolbar2[0]->button(1)->click();
    EXPECT_EQ(ToolPointer(), forms::vbDefault);
}

TEST_F(ShellTest, PressingAwayFromAnEmptyNewTextDeletesIt)
{
    auto w = start();
    w->selectView(1);
    // hasFocus() is true only inside the active window, so the focus check below depends on this.
    QApplication::setActiveWindow(w.get());
    ASSERT_EQ(QApplication::activeWindow(), w.get());
    w->Toolbar2[0]->button(3)->click();
    QTest::mouseClick(w->pbSlate, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    StudioState& s = w->state();
    ASSERT_EQ(s.SlateObjects.size(), 2u);
    EXPECT_TRUE(w->rtEnter[0]->hasFocus());
    EXPECT_EQ(w->rtEnter[0]->toPlainText(), QString()); // the focus took the blanks away
    QTest::mouseClick(w->pbSlate, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    // The size stays 2 because the empty text goes and a new one takes its place; the Top of 200
    // tells the new object from the old one at 50.
    ASSERT_EQ(s.SlateObjects.size(), 2u);
    EXPECT_EQ(s.SlateObjects[1].Top, 200);
    EXPECT_NEAR(s.SlateObjects[1].Left, 300, 0.5); // centred on five blanks
    QTest::keyClicks(w->rtEnter[0], QStringLiteral("Yes"));
    EXPECT_EQ(s.SlateObjects[1].Text, QStringLiteral("Yes"));

    // The outline band opens and closes with its button.
    w->Toolbar2[0]->button(4)->click();
    EXPECT_TRUE(w->CBtools[2]->isVisible());
    w->Toolbar2[0]->button(4)->click();
    EXPECT_FALSE(w->CBtools[2]->isVisible());
    w->Toolbar2[0]->button(1)->click();
}

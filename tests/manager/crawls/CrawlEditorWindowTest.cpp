/*
 * Drives a real editor window through its widgets, toolbar actions and step function, and checks
 * both what the window shows and what lands in the settings. A test opens the window through the
 * fixture, clicks, types or ticks, and closes it again; some reopen it to see the stored values
 * come back. Stored geometry and PreviewMotion() count in fifteenths of a pixel while widget
 * geometry is in pixels, so the factor 15 runs through the expectations. The motion tests stop the
 * clock and call step() themselves, so they do not depend on real time. The last test needs no
 * window and calls two text functions directly.
 */
#include "manager/crawls/frmCrawlEditor.h"

#include "manager/units/clsCheckedTree.h"

#include "CrawlEditorWindowFixture.h"
#include "library/clsEntryInfo.h"
#include "library/clsOrvansRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace crawleditor;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;

using unitfixtures::unitList;

namespace {

// Types one key into a widget as the keyboard would.
void typeKey(QWidget* target, int key, const QString& text)
{
    // sendEvent delivers at once, so both events have been handled when the function returns. They
    // pass through the widget's key handling, which a call to setText() would skip.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

TEST_F(CrawlEditorWindow, FirstOpeningWithNoSettings)
{
    frmCrawlEditor* w = open();
    QWidget* frame = w->parentWidget();
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_EQ(frame->size(), QSize(900, 600)); // three quarters of 1200 x 800
    EXPECT_EQ(w->windowTitle(), "Crawl Editor");
    EXPECT_EQ(w->txtFileName->text(), "Crawl01");
    // The button index counts from 0 and CrawlStandard() from 1, so index 2 is standard 3.
    EXPECT_TRUE(w->optVideoStandard[2]->isChecked());
    EXPECT_EQ(w->optVideoStandard[2]->text(), "1080i/59.94");
    EXPECT_EQ(w->CrawlStandard(), 3);
    EXPECT_TRUE(action(w->Toolbar6, "LTR")->isChecked());
    EXPECT_EQ(w->Direction(), 1);
    EXPECT_EQ(w->WinQRV1().Buffer(), 2048);
    EXPECT_TRUE(w->chkCreateOvl->isChecked());
    EXPECT_TRUE(w->chkFadeIn->isChecked());
    EXPECT_EQ(w->cmbRate->currentText(), "1");
    EXPECT_EQ(w->cmbRate->count(), 15);
    EXPECT_EQ(w->cmbRepeat->currentText(), "3");
    EXPECT_EQ(w->cmbPause->currentText(), "1");
    EXPECT_EQ(w->cmbPause->count(), 31);
    EXPECT_EQ(w->sldTextTrans->value(), 100);
    EXPECT_EQ(w->sldBackTrans->value(), 100);
    EXPECT_EQ(w->cmbVericalPlacement->currentText(), "45%");
    EXPECT_EQ(w->cmbFontSize->currentText(), "60");
    EXPECT_EQ(w->txtVericalLine->text(), "250");
    // Colours are single numbers with red in the lowest byte: 255 is pure red and 16777215
    // (0xFFFFFF) is white.
    EXPECT_EQ(w->CrawlBackColor(), 255u);
    EXPECT_EQ(w->CrawlTextColor(), 16777215u);
    // The background colour applied at load is written back; the text colour is not.
    EXPECT_EQ(setting("BackColor"), "255");
    EXPECT_EQ(setting("TextColor"), "<none>");
    EXPECT_TRUE(w->FocusGiven());
    EXPECT_EQ(w->PreviewScale(), 1);
    EXPECT_GT(w->PreviewHeight(), 0);
    // Idle: nothing typed, the clock does not tick and the box waits beyond the right edge.
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_FALSE(w->RTxt1->isVisible());
    // The start position is the container's width in pixels times 15, which puts the left side of
    // the box exactly on the right edge.
    EXPECT_EQ(w->PreviewMotion().left, w->PicContainer->width() * 15.0);
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, OptionsAreSavedAtCloseAndRestoredOnReopening)
{
    frmCrawlEditor* w = open();
    // Stored geometry is in fifteenths of a pixel: 30 * 15 = 450, 40 * 15 = 600 and 700 * 15 =
    // 10500, the values expected after closing.
    w->parentWidget()->setGeometry(30, 40, 700, 500);
    action(w->Toolbar6, "RTL")->trigger();
    w->WinQRV1().setBuffer(1024);
    w->chkFadeIn->click(); // saved at once
    EXPECT_EQ(setting("CheckFadeIn"), "0");
    w->optVideoStandard[4]->click();
    // The setting holds the button index counted from 0, not the standard number counted from 1.
    EXPECT_EQ(setting("VideoStandard"), "4");
    closeWindow(w);
    // Position, direction and buffer are written by the closing steps, so they can be checked only
    // after closeWindow().
    EXPECT_EQ(setting("CrawlLeft"), "450");
    EXPECT_EQ(setting("CrawlTop"), "600");
    EXPECT_EQ(setting("CrawlWidth"), "10500");
    EXPECT_EQ(setting("CrawlDirection"), "2");
    EXPECT_EQ(setting("QRVBuffer"), "1024");

    w = open();
    // The way back divides by 15, so the frame returns to the same pixels.
    EXPECT_EQ(w->parentWidget()->geometry(), QRect(30, 40, 700, 500));
    EXPECT_TRUE(action(w->Toolbar6, "RTL")->isChecked());
    EXPECT_EQ(w->Direction(), 2);
    EXPECT_EQ(w->txtEnterData->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    EXPECT_EQ(w->RTxt1->document()->defaultTextOption().alignment(), Qt::AlignRight);
    EXPECT_EQ(w->WinQRV1().Buffer(), 1024);
    EXPECT_FALSE(w->chkFadeIn->isChecked());
    EXPECT_TRUE(w->optVideoStandard[4]->isChecked());

    // Closing while minimised keeps what was saved before.
    action(w->Toolbar6, "BTT")->trigger();
    w->parentWidget()->showMinimized();
    closeWindow(w);
    EXPECT_EQ(setting("CrawlDirection"), "2");
    EXPECT_EQ(setting("CrawlLeft"), "450");
}

TEST_F(CrawlEditorWindow, LoadedOnceAndUnloadedWithTheClosingSteps)
{
    EXPECT_EQ(frmCrawlEditor::Instance(), nullptr);
    // Load() puts the window into the area itself and keeps it as the single instance, so this
    // test uses neither open() nor closeWindow().
    frmCrawlEditor* w = frmCrawlEditor::Load(&area_, setup());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    action(w->Toolbar6, "TTB")->trigger();
    // A further request leaves the window as it is.
    EXPECT_EQ(frmCrawlEditor::Load(&area_, setup()), w);
    EXPECT_EQ(area_.subWindowList().size(), 1);
    EXPECT_EQ(w->Direction(), 3);
    // Unload() clears the instance at once but the object is destroyed later. The QPointer turns
    // null at that moment, whereas the raw pointer w would dangle.
    QPointer<frmCrawlEditor> alive(w);
    frmCrawlEditor::Unload();
    EXPECT_EQ(frmCrawlEditor::Instance(), nullptr);
    EXPECT_EQ(setting("CrawlDirection"), "3");
    // Deferred deletions wait for the event loop, which this test does not run, so they are
    // flushed by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    frmCrawlEditor::Unload(); // nothing loaded: nothing happens
}

TEST_F(CrawlEditorWindow, StoredValuesOutOfRangeOpenWithDefaults)
{
    // The settings are read while the window loads, so the bad values must be stored before
    // open().
    settings_->SaveSetting("Crawl", "QRVBuffer", "99999");
    settings_->SaveSetting("Crawl", "VideoStandard", "7");
    settings_->SaveSetting("Crawl", "CrawlDirection", "7");
    settings_->SaveSetting("Crawl", "VerticalLine", "40");
    settings_->SaveSetting("Crawl", "Rate", "300");
    frmCrawlEditor* w = open();
    EXPECT_EQ(w->WinQRV1().Buffer(), 2048);
    EXPECT_EQ(w->CrawlStandard(), 3);
    EXPECT_EQ(w->cmbVericalPlacement->currentText(), "45%");
    EXPECT_EQ(w->cmbRate->currentText(), "1");
    // A direction of 7 presses no button and is kept.
    EXPECT_EQ(w->Direction(), 7);
    for (QAction* a : w->Toolbar6->actions())
        EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
    closeWindow(w);
    // The odd direction also survives the close: it is written back as it was read, not replaced
    // by a default.
    EXPECT_EQ(setting("CrawlDirection"), "7");
}

TEST_F(CrawlEditorWindow, PlacementLinesAndFontSizesPerStandard)
{
    frmCrawlEditor* w = open();
    // Expected size list for one standard button: the size selected after the click, the first and
    // last entries and their number.
    struct Standard {
        int index;
        QString size, firstSize, lastSize;
        int sizes;
    };
    for (const Standard& s :
         {Standard{0, "30", "8", "74", 34}, Standard{1, "30", "8", "74", 34}, Standard{2, "60", "16", "148", 34},
          Standard{3, "60", "16", "148", 34}, Standard{4, "60", "16", "148", 34}}) {
        // The click refills the size list and selects the default size of the standard, which the
        // placement check below then relies on.
        w->optVideoStandard[size_t(s.index)]->click();
        EXPECT_EQ(w->cmbFontSize->currentText(), s.size);
        EXPECT_EQ(w->cmbFontSize->count(), s.sizes);
        EXPECT_EQ(w->cmbFontSize->itemText(0), s.firstSize);
        EXPECT_EQ(w->cmbFontSize->itemText(w->cmbFontSize->count() - 1), s.lastSize);
        ASSERT_EQ(w->cmbVericalPlacement->count(), 21);
        for (int i = 0; i < 21; ++i) {
            w->cmbVericalPlacement->setCurrentIndex(i);
            // Entry i of the list stands for 5 * i percent, so the 21 entries run from 0 to 100 %.
            // PlacementLine() takes the standard counted from 1 and returns an optional;
            // dereferencing it requires a table value for each combination tried here.
            EXPECT_EQ(w->txtVericalLine->text().toInt(), *PlacementLine(s.index + 1, s.size.toInt(), 5 * i))
                << s.index << " " << i;
        }
    }
    // Spot checks of the table: 45 % in 1080i is line 250, in 525i with size 30 line 124.
    w->optVideoStandard[2]->click();
    // Entry 9 is 5 * 9 = 45 %.
    w->cmbVericalPlacement->setCurrentIndex(9);
    EXPECT_EQ(w->txtVericalLine->text(), "250");
    // No placement is picked after this click: changing the standard alone recomputes the line,
    // here for the default size 30.
    w->optVideoStandard[0]->click();
    EXPECT_EQ(w->txtVericalLine->text(), "124");
    // A new size alone does not move the line.
    w->cmbFontSize->setCurrentText("50");
    EXPECT_EQ(w->txtVericalLine->text(), "124");
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, EachDirectionStepsByRateFieldsAndInterval)
{
    frmCrawlEditor* w = open();
    w->setEntryText("HELLO");
    ASSERT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 10);
    w->cmbRate->setCurrentText("5");
    // step() works without the clock, so stopping it leaves exactly the calls made below.
    w->Timer1->stop(); // the test ticks by hand
    // Expected movement of one step at rate 5, in fifteenths of a pixel. Buttons 2 and 4 give 3.0
    // and buttons 1 and 3 give 2.5. The sign shows that LTR moves the box to the left and RTL to
    // the right, while TTB moves it up and BTT down.
    struct Case {
        const char* key;
        int standard;
        double dLeft, dTop;
    };
    for (const Case& c :
         {Case{"LTR", 2, -3.0, 0}, Case{"RTL", 1, 2.5, 0}, Case{"TTB", 4, 0, -3.0}, Case{"BTT", 3, 0, 2.5}}) {
        w->optVideoStandard[size_t(c.standard)]->click();
        action(w->Toolbar6, c.key)->trigger();
        w->step(); // vertical steps first put the box back to Left 0
        // Measured only after a first step, so that the reset to Left 0 does not count as
        // movement.
        const double left = w->PreviewMotion().left, top = w->PreviewMotion().top;
        w->step();
        EXPECT_NEAR(w->PreviewMotion().left - left, c.dLeft, 1e-9) << c.key;
        EXPECT_NEAR(w->PreviewMotion().top - top, c.dTop, 1e-9) << c.key;
        // The exact position is kept as a fraction and only the widget is rounded, downwards. A
        // left of -3 gives floor(-0.2) = -1, where plain truncation would give 0 and hold the box
        // for two pixels' worth of steps at the edge.
        EXPECT_EQ(w->RTxt1->x(), int(std::floor(w->PreviewMotion().left / 15))) << c.key;
    }
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, APauseOf200SecondsHoldsTheBoxAtItsStart)
{
    frmCrawlEditor* w = open();
    w->setEntryText("HELLO");
    w->Timer1->stop();
    // 255 is the highest rate the box accepts, which keeps the number of steps in a pass small.
    w->cmbRate->setCurrentText("255");
    w->cmbPause->setCurrentText("200");
    w->GatherCrawlParameters();
    // The value sits in the second byte and must be read as unsigned: 200 in a signed byte would
    // be -56.
    ASSERT_EQ(w->PauseBytes()[1], 200);
    int ticks = 0;
    // The pause starts when a pass is over. The limit of 10000 ticks turns a pass that does not
    // end into a failed assertion instead of a hang.
    while (!w->tPause->isActive() && ticks < 10000) {
        w->step();
        ++ticks;
    }
    ASSERT_TRUE(w->tPause->isActive());
    // 200 seconds in milliseconds.
    EXPECT_EQ(w->tPause->interval(), 200000);
    const double start = w->PicContainer->width() * 15.0;
    // The box is already back at its start when the pause begins, so the pause is spent beyond the
    // right edge. A step during the pause leaves it there.
    EXPECT_EQ(w->PreviewMotion().left, start);
    w->step();
    EXPECT_EQ(w->PreviewMotion().left, start);
    // Ends the pause by calling the timer's handler, without waiting 200 seconds.
    w->tPause_Timer();
    EXPECT_FALSE(w->tPause->isActive());
    w->step();
    EXPECT_LT(w->PreviewMotion().left, start);

    // A list choice of pause 0 starts the next pass at once.
    w->cmbPause->setCurrentIndex(0);
    w->cmbPause_Click();
    EXPECT_EQ(w->PauseBytes()[1], 0);
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, TheEntryFillsThePreviewForItsDirection)
{
    frmCrawlEditor* w = open();
    // EntryText() gives the line break back as CR LF, but the horizontal preview drops it and
    // joins the lines into one.
    w->setEntryText("AB\r\nC");
    EXPECT_EQ(w->EntryText(), "AB\r\nC");
    EXPECT_EQ(w->RTxt1->toPlainText(), "ABC");
    EXPECT_TRUE(w->RTxt1->isVisible());
    EXPECT_TRUE(w->Timer1->isActive());
    const double wide = w->PreviewMotion().width;

    // A new direction shows at the next edit.
    action(w->Toolbar6, "TTB")->trigger();
    EXPECT_EQ(w->RTxt1->toPlainText(), "ABC");
    w->setEntryText("AB\nC");
    EXPECT_EQ(w->RTxt1->toPlainText(), "A\nB\nC\n");
    EXPECT_LT(w->PreviewMotion().width, wide);
    // In a vertical direction each character takes its own line, so three characters stand more
    // than two line heights tall.
    EXPECT_GT(w->PreviewMotion().height, 2 * w->PreviewHeight());
    // Centred in the preview area.
    EXPECT_NEAR(w->PreviewMotion().top, w->PicContainer->height() * 7.5 - w->PreviewMotion().height / 2, 1);

    // Spaces only: hidden beyond the right edge and the clock stops.
    w->setEntryText("   ");
    EXPECT_FALSE(w->RTxt1->isVisible());
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(w->PreviewMotion().left, w->PicContainer->width() * 15.0);

    // The text sets the clock running again; otherwise the check after New would pass without New
    // stopping anything.
    w->setEntryText("x");
    action(w->Toolbar1, "New")->trigger();
    EXPECT_TRUE(w->txtEnterData->toPlainText().isEmpty());
    EXPECT_FALSE(w->Timer1->isActive());
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, NumberBoxesRefuseTypedAndPastedValuesAboveTheirLimit)
{
    frmCrawlEditor* w = open();
    QLineEdit* rate = w->cmbRate->lineEdit();
    // Pasting "300" into the rate box is refused.
    QGuiApplication::clipboard()->setText("300");
    // With the whole text selected the paste would replace the "1" and leave 300, which is above
    // 255.
    rate->selectAll();
    rate->paste();
    EXPECT_EQ(rate->text(), "1");
    // "25" takes a 5 but not a 6; letters are refused; Backspace passes.
    rate->setText("25");
    rate->end(false);
    // The check looks at the text the key would produce: 256 is refused and 255 is taken.
    typeKey(rate, Qt::Key_6, "6");
    EXPECT_EQ(rate->text(), "25");
    typeKey(rate, Qt::Key_5, "5");
    EXPECT_EQ(rate->text(), "255");
    // The stored rate follows the typed text at once, without leaving the box.
    EXPECT_EQ(w->RateBytes()[1], 255);
    typeKey(rate, Qt::Key_A, "a");
    EXPECT_EQ(rate->text(), "255");
    typeKey(rate, Qt::Key_Backspace, "");
    EXPECT_EQ(rate->text(), "25");

    // The size box turns a number above 150 into 150.
    QLineEdit* size = w->cmbFontSize->lineEdit();
    size->setText("149");
    size->end(false);
    // The key would make 1490. Unlike the rate box, which refuses the key, this box accepts it and
    // lowers the result to 150; the 149 below stays as typed.
    typeKey(size, Qt::Key_0, "0");
    EXPECT_EQ(size->text(), "150");
    size->setText("14");
    size->end(false);
    typeKey(size, Qt::Key_9, "9");
    EXPECT_EQ(size->text(), "149");

    // The line box: 1080 at most.
    w->txtVericalLine->setText("108");
    w->txtVericalLine->end(false);
    // 1089 would be above the limit, so the 9 is refused; 1080 is exactly the limit and passes.
    typeKey(w->txtVericalLine, Qt::Key_9, "9");
    EXPECT_EQ(w->txtVericalLine->text(), "108");
    typeKey(w->txtVericalLine, Qt::Key_0, "0");
    EXPECT_EQ(w->txtVericalLine->text(), "1080");
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, UnitsHandedOverArriveTicked)
{
    frmCrawlEditor* w = open();
    manager::clsCheckedTree* tree = w->UnitTree();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->CheckedNodes()->Count(), 0);
    w->AddCrawlUnits(nullptr);
    EXPECT_EQ(tree->CheckedNodes()->Count(), 0);
    // The list is a temporary that this statement owns and may destroy at its end, so the window
    // has to tick its units during the call.
    w->AddCrawlUnits(unitList({"127.0.0.13", "127.0.0.11"}).get());
    const auto picked = tree->CheckedNodes();
    ASSERT_EQ(picked->Count(), 2);
    // Item() counts from 1. The units were handed over as 13, 11 and come back in the order of the
    // tree.
    EXPECT_EQ(picked->Item(1)->IPAddress(), "127.0.0.11"); // tree order
    EXPECT_EQ(picked->Item(2)->IPAddress(), "127.0.0.13");
    EXPECT_EQ(tree->NodeImage("127.0.0.12"), "CheckOff");
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, ColoursComeFromTheColourDialog)
{
    frmCrawlEditor* w = open();
    w->setEntryText("HELLO");
    dialogs_.answerColor(0x00FF00);
    action(w->Toolbar2, "TextColor")->trigger();
    ASSERT_EQ(dialogs_.colorRequests().size(), 1u);
    // The dialog opens with the colour in use, here the default white.
    EXPECT_EQ(dialogs_.colorRequests()[0].color, 16777215);
    EXPECT_EQ(w->CrawlTextColor(), 0x00FF00u);
    EXPECT_EQ(setting("TextColor"), QString::number(0x00FF00));
    EXPECT_EQ(w->RTxt1->textColor(), QColor(0, 255, 0));

    // A new text keeps the colour; so does a new font size.
    w->setEntryText("WORLD");
    w->cmbFontSize->setCurrentText("40");
    // The colour belongs to the character format, so it is read at the end of the refilled text;
    // the widget's colour alone would not show that the characters carry it.
    QTextCursor cursor(w->RTxt1->document());
    cursor.movePosition(QTextCursor::End);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 255, 0));

    // Cancelling keeps the preset.
    action(w->Toolbar5, "BackgroundColor")->trigger();
    EXPECT_EQ(dialogs_.colorRequests().back().color, 255);
    EXPECT_EQ(w->CrawlBackColor(), 255u);
    // The highest byte is blue, so 0xFF0000 must appear as QColor(0, 0, 255); red and blue swapped
    // would show red.
    dialogs_.answerColor(0xFF0000); // blue
    action(w->Toolbar5, "BackgroundColor")->trigger();
    EXPECT_EQ(w->CrawlBackColor(), 0xFF0000u);
    EXPECT_EQ(setting("BackColor"), QString::number(0xFF0000));
    EXPECT_EQ(w->RTxt1->palette().color(QPalette::Base), QColor(0, 0, 255));
    // The text box keeps its own colours.
    EXPECT_NE(w->txtEnterData->palette().color(QPalette::Base), QColor(0, 0, 255));
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, FontListFromTheCatalogue)
{
    // Must run before open(), which hands over the font folders and loads the list.
    ASSERT_TRUE(useCatalogue());
    frmCrawlEditor* w = open();
    ASSERT_EQ(w->cmbFontName->count(), 3);
    EXPECT_EQ(w->cmbFontName->itemText(0), "Default Font");
    EXPECT_EQ(w->cmbFontName->itemData(0).toInt(), 0);
    EXPECT_EQ(w->CrawlFontManager()->Fonts()->Count(), 2);
    // "Default Font" previews in bold Arial (or what stands in for it).
    EXPECT_TRUE(w->RTxt1->font().bold());

    w->setEntryText("HELLO");
    const double defaultWidth = w->PreviewMotion().width;
    // findText() matches the whole text by default, so "DejaVu Sans" does not find the bold entry.
    // A result above 0 rules out both "not found" (-1) and "Default Font".
    const int bold = w->cmbFontName->findText("DejaVu Sans Bold");
    const int plain = w->cmbFontName->findText("DejaVu Sans");
    ASSERT_GT(bold, 0);
    ASSERT_GT(plain, 0);
    // "Default Font" takes row 0 and Fonts() counts from 1, so row n of the box is font n of the
    // catalogue.
    EXPECT_EQ(w->cmbFontName->itemData(bold).toInt(), w->CrawlFontManager()->Fonts()->Item(bold)->SerialNumber());
    w->cmbFontName->setCurrentIndex(bold);
    // The bold face is shown as its family plus the bold flag, not under its full name.
    EXPECT_EQ(w->RTxt1->font().family(), "DejaVu Sans");
    EXPECT_TRUE(w->RTxt1->font().bold());
    w->cmbFontName->setCurrentIndex(plain);
    EXPECT_FALSE(w->RTxt1->font().bold());
    EXPECT_FALSE(w->RTxt1->font().italic());
    EXPECT_NE(w->PreviewMotion().width, defaultWidth); // measured anew
    // An emptied size box keeps the size the box shows and the size it was measured with.
    const double width = w->PreviewMotion().width;
    w->cmbFontSize->setCurrentText("");
    EXPECT_EQ(w->RTxt1->font().pointSizeF(), 60);
    EXPECT_EQ(w->PreviewMotion().width, width);
    EXPECT_EQ(w->CrawlTextColor(), 16777215u);

    closeWindow(w);
}

TEST_F(CrawlEditorWindow, ClipboardCommands)
{
    frmCrawlEditor* w = open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    w->setEntryText("Hello world");
    QTextCursor cursor = w->txtEnterData->textCursor();
    // Selects the characters from 0 up to 5, "Hello"; the order of the two calls sets the anchor
    // first.
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    w->txtEnterData->setTextCursor(cursor);
    action(w->Toolbar1, "Copy")->trigger();
    EXPECT_EQ(clipboard->text(), "Hello");
    action(w->Toolbar1, "Cut")->trigger();
    EXPECT_EQ(w->txtEnterData->toPlainText(), " world");
    // Cut with nothing selected puts an empty text on the clipboard.
    action(w->Toolbar1, "Cut")->trigger();
    EXPECT_EQ(clipboard->text(), "");

    // Paste replaces the whole text.
    clipboard->setText("New crawl");
    action(w->Toolbar1, "Paste")->trigger();
    EXPECT_EQ(w->txtEnterData->toPlainText(), "New crawl");
    EXPECT_EQ(w->RTxt1->toPlainText(), "New crawl");

    // A picture is not text: the entry and the clipboard stay as they are.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clipboard->setImage(picture);
    action(w->Toolbar1, "Paste")->trigger();
    EXPECT_EQ(w->txtEnterData->toPlainText(), "New crawl");
    EXPECT_TRUE(clipboard->mimeData()->hasImage());
    closeWindow(w);
}

TEST(CrawlEntryText, DigitRunsAndPreviewText)
{
    // A run is digits joined by single dots or commas and is reversed as a whole: "12.5" becomes
    // "5.21". A separator at either end stays outside, so "12." becomes "21." and not ".21". Two
    // dots in a row part the runs: "x1..2" stays, where one run would give "x2..1". Spaces part
    // runs too.
    struct Case {
        QString in, out;
    };
    for (const Case& c :
         {Case{"Route 66", "Route 66"}, Case{"a1b", "a1b"}, Case{".5", ".5"}, Case{"12.", "21."},
          Case{"3 + 45", "3 + 54"}, Case{"1.2.3", "3.2.1"}, Case{"12 12", "21 21"}, Case{"12 3124", "21 4213"},
          Case{"12.5", "5.21"}, Case{"1,000", "000,1"}, Case{"x1..2", "x1..2"}})
        EXPECT_EQ(ReverseDigitRuns(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(PreviewText("AB\r\nC", 3), "A\nB\nC\n");
    EXPECT_EQ(PreviewText("AB\r\nC", 1), "ABC");
    EXPECT_EQ(PreviewText("AB\nC", 9), "A\nB\nC\n"); // any other direction counts as vertical
}

} // namespace

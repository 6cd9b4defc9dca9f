// The crawl editor's crawl logo commands through the window: Send to fake units, a written
// logo opened again, a failed write, and a rich text file opened into the entry box.
#include "CrawlEditorWindowFixture.h"
#include "CrawlFixtures.h"
#include "FakeCrawlUnits.h"

#include "manager/crawls/CrawlLogo.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/units/clsCheckedTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>

using namespace crawleditor;

// Sends a crawl through a device manager to fake units. Three units are added to the window but
// only the first is connected, so the wait and the log comparison name that one alone.
TEST_F(CrawlEditorWindow, SendReachesTheTickedUnits)
{
    crawlfixtures::FakeCrawlUnits units(
        {QStringLiteral("127.0.0.71"), QStringLiteral("127.0.0.72"), QStringLiteral("127.0.0.73")});
    // Units that cannot start say nothing about the editor, so the test is skipped instead of
    // failed.
    if (!units.start())
        GTEST_SKIP() << "the fake units did not start";
    // The fixture's fields are filled before open(), so that the window is built with this queue
    // and these units.
    deviceManager_ = units.dm.get();
    stripExtension_ = true;
    units_ = units.store->HardwareList();
    const QStringList connected{units.ips[0]};
    ASSERT_TRUE(units.connect(units.ips[0]));

    frmCrawlEditor* w = open();
    w->setEntryText(QStringLiteral("HELLO"));
    w->AddCrawlUnits(units_.get());
    w->cmdSend->click();
    EXPECT_TRUE(boxes_.calls().empty()) << boxes_.texts().join(u'|').toStdString();
    // Send must not leave the unit tree locked, or the user could not change the ticks afterwards.
    EXPECT_FALSE(w->UnitTree()->LockTree());
    // The setting holds the bare name, while the file in the crawl folder is Crawl01.ovl.
    EXPECT_EQ(setting("FileName"), "Crawl01");
    // The logs are compared with the file's bytes only after the wait has reported the sending
    // done; before that they could be incomplete.
    ASSERT_TRUE(units.waitForSend(connected));
    units.expectCommandLogs(testsupport::readFile(setup().crawlFilesFolder + QStringLiteral("/Crawl01.ovl")),
                            connected);
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, AWrittenLogoOpensWithItsControls)
{
    ASSERT_TRUE(useCatalogue());
    // The key names the tool bar action, and direction is the number the window gives for it. The
    // font kind is 0 for Default Font and 1 for a named font.
    struct Case {
        const char* key;
        int direction;
        const char* font;
        int32_t fontKind;
    };
    for (const Case& c :
         {Case{"LTR", 1, "Default Font", 0}, Case{"TTB", 3, "DejaVu Sans Bold", 1}, Case{"RTL", 2, "DejaVu Sans", 1}}) {
        SCOPED_TRACE(c.key);
        const QString path = dir_.filePath(QStringLiteral("%1.ovl").arg(QString::fromLatin1(c.key)));
        frmCrawlEditor* w = open();
        w->cmbRate->setCurrentText("5");
        w->cmbFontSize->setCurrentText("30");
        w->cmbRepeat->setCurrentText("2");
        w->cmbPause->setCurrentText("7");
        w->cmbFontName->setCurrentText(QString::fromLatin1(c.font));
        // Index 1 is the text colour and index 2 the background, as the two getters show after the
        // logo is opened again.
        w->SetCrawlColor(1, 0x00FF00, true);
        w->SetCrawlColor(2, 0x804020, true);
        w->sldTextTrans->setValue(100);
        w->sldBackTrans->setValue(50);
        action(w->Toolbar6, c.key)->trigger();
        w->setEntryText(QStringLiteral("Storm warning\r\nRoads closed"));
        dialogs_.answerFile(path);
        action(w->Toolbar1, "Save")->trigger();
        ASSERT_TRUE(boxes_.calls().empty()) << boxes_.texts().join(u'|').toStdString();
        EXPECT_EQ(w->FontKind(), c.fontKind);
        EXPECT_EQ(setting("Pause"), "7");
        closeWindow(w);

        // A fresh window opens with the settings saved with the logo; other values first.
        w = open();
        ASSERT_EQ(w->cmbRate->currentText(), "5");
        // The new window already holds the saved values, so without these changes the checks after
        // Open would pass even if the file were ignored. BTT is the direction that none of the
        // cases uses.
        w->cmbRate->setCurrentText("1");
        w->cmbRepeat->setCurrentText("3");
        w->cmbPause->setCurrentText("1");
        w->sldBackTrans->setValue(100);
        w->SetCrawlColor(2, 255, true);
        action(w->Toolbar6, "BTT")->trigger();
        dialogs_.answerFile(path);
        action(w->Toolbar1, "Open")->trigger();
        EXPECT_TRUE(boxes_.calls().empty()) << boxes_.texts().join(u'|').toStdString();
        EXPECT_EQ(w->cmbRate->currentText(), "5");
        // The value takes two bytes with the low one last, so 5 becomes {0, 5}; the pause of 7
        // below is laid out the same way.
        EXPECT_EQ(w->RateBytes(), (std::array<uint8_t, 2>{0, 5}));
        EXPECT_EQ(w->cmbFontSize->currentText(), "30");
        EXPECT_EQ(w->RTxt1->font().pointSizeF(), 30);
        EXPECT_EQ(w->cmbRepeat->currentText(), "2");
        EXPECT_EQ(w->cmbPause->currentText(), "7");
        EXPECT_EQ(w->PauseBytes(), (std::array<uint8_t, 2>{0, 7}));
        EXPECT_EQ(w->CrawlTextColor(), 0x00FF00u);
        EXPECT_EQ(w->CrawlBackColor(), 0x804020u);
        EXPECT_EQ(w->RTxt1->textColor(), QColor(0, 255, 0));
        EXPECT_EQ(w->sldTextTrans->value(), 100);
        EXPECT_EQ(w->sldBackTrans->value(), 50);
        EXPECT_EQ(w->cmbFontName->currentText(), QString::fromLatin1(c.font));
        EXPECT_TRUE(action(w->Toolbar6, c.key)->isChecked());
        EXPECT_EQ(w->Direction(), c.direction);
        EXPECT_EQ(w->EntryText(), QStringLiteral("Storm warning\r\nRoads closed"));
        EXPECT_EQ(setting("Type"), "*.ovl");
        // The logo written again from the restored controls is the same file.
        const QString again = dir_.filePath(QStringLiteral("again.ovl"));
        dialogs_.answerFile(again);
        action(w->Toolbar1, "Save")->trigger();
        // Comparing whole files also catches a value that is lost on opening but has no check of
        // its own above.
        EXPECT_EQ(testsupport::readFile(again), testsupport::readFile(path));
        closeWindow(w);
    }
}

// Covers three refusals: no queue, a file that cannot be written, and a rate out of range. Each
// must show one message and leave the queue empty where there is one.
TEST_F(CrawlEditorWindow, AFailedWriteSaysSoAndQueuesNothing)
{
    // Fake units that are never started: nothing may be queued for them.
    crawlfixtures::FakeCrawlUnits q(
        {QStringLiteral("127.0.0.11"), QStringLiteral("127.0.0.12"), QStringLiteral("127.0.0.13")});
    frmCrawlEditor* w = open();
    w->setEntryText(QStringLiteral("HELLO"));
    w->AddCrawlUnits(units_.get());

    // Without the units explorer's queue nothing can be sent.
    w->cmdSend->click();
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_TRUE(boxes_.last().request.flags & forms::vbCritical);
    EXPECT_FALSE(QFile::exists(setup().crawlFilesFolder));
    closeWindow(w);

    // The first window was built without a queue, so a new one is opened after the field is set.
    deviceManager_ = q.dm.get();
    w = open();
    w->setEntryText(QStringLiteral("HELLO"));
    w->AddCrawlUnits(units_.get());
    const QString folder = setup().crawlFilesFolder;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Crawl01.ovl");
    // A recognisable old file of 500 bytes stands in the way, so the last check can show that a
    // failed write leaves it whole instead of cutting it short.
    const QByteArray old(500, 'o');
    ASSERT_TRUE(crawlfixtures::writeBytes(path, old));
    boxes_.clear();
    // The click runs inside the callback, so that the write fails during the send while the checks
    // afterwards can read the file as usual.
    crawlfixtures::withFailingWrites(folder, [&] { w->cmdSend->click(); });
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_TRUE(boxes_.last().request.text.contains(QStringLiteral("could not be written")))
        << boxes_.last().request.text.toStdString();
    EXPECT_TRUE(boxes_.last().request.flags & forms::vbCritical);
    EXPECT_EQ(q.dm->Actions().Count(), 0);
    EXPECT_FALSE(w->UnitTree()->LockTree());
    EXPECT_EQ(testsupport::readFile(path), old);

    // A refusal of the gathering is shown the same way.
    boxes_.clear();
    // Setting the text from code does not pass through a line edit's validator, so 300 reaches the
    // gathering of values, which has to refuse it by itself.
    w->cmbRate->setCurrentText("300");
    w->cmdSend->click();
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_TRUE(boxes_.last().request.text.startsWith(QStringLiteral("The rate")));
    EXPECT_EQ(q.dm->Actions().Count(), 0);
    closeWindow(w);
}

TEST_F(CrawlEditorWindow, OpeningRichTextFillsTheEntryBox)
{
    frmCrawlEditor* w = open();
    dialogs_.answerFile(testsupport::dataPath(QStringLiteral("crawls/pandoc-crawl.rtf")));
    action(w->Toolbar1, "Open")->trigger();
    EXPECT_TRUE(boxes_.calls().empty()) << boxes_.texts().join(u'|').toStdString();
    EXPECT_TRUE(w->txtEnterData->toPlainText().startsWith(QStringLiteral("Breaking news: storm warning")));
    // The preview is compared with the function that derives it from the entry text and the
    // direction, so this holds for whatever text the file contains.
    EXPECT_EQ(w->RTxt1->toPlainText(), PreviewText(w->txtEnterData->toPlainText(), w->Direction()));
    EXPECT_TRUE(w->Timer1->isActive()); // the preview moves
    // The file type and its index in the dialog are remembered; opening a logo stores *.ovl in the
    // same setting.
    EXPECT_EQ(setting("Type"), "*.rtf");
    EXPECT_EQ(setting("Index"), "2");
    closeWindow(w);
}

/*
 * Runs the text teaser window against temporary folders, with fakes for the unit list, the sender,
 * the message box and the file dialog. The fixture writes two templates before each test, and
 * open() builds a window on them. The tests call the window's handlers directly instead of
 * clicking, then compare the widgets, the LogoManager() model, the recorded sender calls and the
 * files on disk. The settings object outlives the windows of a test, so a second window sees what
 * the first one stored.
 */
#include "manager/crawls/frmAnimText.h"

#include "AnimTextFixtures.h"
#include "UnitListFixture.h"
#include "library/clsOrvansRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace crawls;
using namespace animtextfixtures;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;

using unitfixtures::unitList;

namespace {

QStringList addressesOf(const clsEntries& units)
{
    QStringList out;
    for (const auto& u : units)
        out << u->IPAddress();
    return out;
}

// One list of addresses is the whole state: CheckedNodes builds a new unit list from it at each
// call, and CheckNodes appends without clearing. A test can therefore preset the ticks, or read
// them back, through the same field.
struct FakeUnits : AnimTextUnits {
    QWidget* widget() override { return nullptr; }
    orvanetalun::clsEntriesPtr CheckedNodes() override { return unitList(ticked); }
    void CheckNodes(const clsEntries& units) override { ticked << addressesOf(units); }
    QStringList ticked;
};

struct FakeSender : AnimTextSender {
    struct Call {
        QString what;
        QStringList units;
        QString source, sourceName, dest;
        orvanetalun::eEntryType entryType;
        orvanetalun::eFileType fileType;
    };
    // Copies plain values out of the entries, so the calls can be compared after the window's own
    // lists are gone. Both kinds of call must carry exactly one file, stored under its source path
    // as the key; Item(1) is the first entry, as these collections count from 1.
    void record(const char* what, const clsEntries& units, const clsEntries& files)
    {
        const auto f = files.Item(1);
        calls.push_back({QString::fromLatin1(what), addressesOf(units), f->SourceFilePath(), f->SourceFileName(),
                         f->DestFileName(), f->EntryType(), f->FileType()});
        EXPECT_EQ(files.Count(), 1);
        EXPECT_TRUE(files.ItemExists(f->SourceFilePath()));
    }
    void QueueLogoState(const clsEntries& units, const clsEntries& files) override { record("state", units, files); }
    void QueueUpload(const clsEntries& units, const clsEntries& files,
                     std::shared_ptr<const UploadSources> opened) override
    {
        record("upload", units, files);
        sources = std::move(opened);
    }
    std::shared_ptr<const UploadSources> sources;
    std::vector<Call> calls;
};

class AnimTextWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A stored window position or folder from an earlier test would change how the window
        // opens, so the folder goes before the settings below are written.
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane")).removeRecursively();
        settings_->setAppName(QStringLiteral("AnimTextWindowTest"));
        settings_->SaveSetting(QStringLiteral("Crawl"), QStringLiteral("UseEnhancedFont"), QStringLiteral("0"));
        QDir().mkpath(templates());
        QDir().mkpath(data());
        // Template 1: two groups of two and four lines; template 2: one group of one line.
        ASSERT_TRUE(writeFile(
            templates() + QStringLiteral("/QRT_Lidmark1.ovl"),
            templateFile(section("TGRD", groupData({record("First"), record("Second")}))
                         + section("TGRD", groupData({record("a"), record("b"), record("c"), record("d")})))));
        ASSERT_TRUE(writeFile(templates() + QStringLiteral("/QRT_Lidmark2.ovl"),
                              templateFile(section("TGRD", groupData({record("Only")})))));
    }

    QString templates() const { return dir_.filePath(QStringLiteral("Templates")); }
    QString data() const { return dir_.filePath(QStringLiteral("data")); }
    QString template1() const { return templates() + QStringLiteral("/QRT_Lidmark1.ovl"); }

    // The window gets plain pointers to the fixture's fakes, which outlive it because the tests
    // hold the window in a local variable. The lambda reads strip_ when it is called, so a test
    // may switch it after opening.
    std::unique_ptr<frmAnimText> open()
    {
        frmAnimText::Setup s;
        s.settings = settings_;
        s.appDataFolder = data();
        s.templatesFolder = templates();
        s.units = &units_;
        s.sender = &sender_;
        s.stripExtensionOn = [this] { return strip_; };
        auto w = std::make_unique<frmAnimText>(std::move(s));
        w->show();
        return w;
    }

    // The list's rows for line n (from 1) of the shown group.
    static QString rowText(const frmAnimText& w, int row) { return w.lvElements->topLevelItem(row)->text(0); }

    QTemporaryDir dir_;
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings_ = std::make_shared<orvanetalun::clsOrvansRegistry>();
    FakeUnits units_;
    FakeSender sender_;
    bool strip_ = false;
    // Each guard takes a reference to the fake declared just above it. Members are destroyed in
    // reverse order, so the guard goes first and its fake is still there while it does; keep the
    // pairs in this order.
    forms::FakeMessageBox box_;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard_{box_};
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(AnimTextWindow, OpensOnTheFirstTemplate)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Text Teasers"));
    EXPECT_EQ(w->LogoManager().TempleteFile(), template1());
    ASSERT_EQ(w->tvGroups->topLevelItemCount(), 1);
    const auto* root = w->tvGroups->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Group 2"));
    EXPECT_EQ(w->CurrentGroup(), 1);
    // Group 1 has two lines of five rows each, and row 1 is the text row of the first line.
    EXPECT_EQ(w->lvElements->topLevelItemCount(), 10);
    EXPECT_EQ(rowText(*w, 1), QStringLiteral("    First"));
    EXPECT_EQ(w->Frame3->title(), QStringLiteral("Text Groups: Group 1"));
    ASSERT_EQ(w->lvTemplates->topLevelItemCount(), 2);
    // The caption comes from the file name: QRT_Lidmark2.ovl is shown as QRT Lidmark 2.
    EXPECT_EQ(w->lvTemplates->topLevelItem(1)->text(0), QStringLiteral("QRT Lidmark 2"));

    // The root changes nothing; group 2 shows its lines.
    w->AnimTextTree_NodeClicked(const_cast<QTreeWidgetItem*>(root));
    EXPECT_EQ(w->Frame3->title(), QStringLiteral("Text Groups: Group 1"));
    EXPECT_EQ(w->lvElements->topLevelItemCount(), 10);
    w->AnimTextTree_NodeClicked(root->child(1));
    EXPECT_EQ(w->CurrentGroup(), 2);
    EXPECT_EQ(w->lvElements->topLevelItemCount(), 20);
    EXPECT_EQ(w->Frame3->title(), QStringLiteral("Text Groups: Group 2"));

    // Loading another template replaces the groups instead of adding to them: one group is left
    // where there were two, and its line is shown at once.
    w->lvTemplates_ItemClick(w->lvTemplates->topLevelItem(1));
    EXPECT_EQ(w->tvGroups->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(rowText(*w, 1), QStringLiteral("    Only"));
}

TEST_F(AnimTextWindow, AMissingTemplateShowsTheRootOnly)
{
    // The file goes after SetUp wrote it and before the window looks for it. Template 2 still
    // exists, but the window does not fall back on it.
    QFile::remove(template1());
    auto w = open();
    EXPECT_EQ(w->tvGroups->topLevelItemCount(), 1);
    EXPECT_EQ(w->tvGroups->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(w->lvElements->topLevelItemCount(), 0);
    // No group to act on: the line commands do nothing.
    w->Command4_Click();
    // The element dialog is made when a command first needs it, so a null pointer shows that Add
    // stopped before opening one.
    EXPECT_EQ(w->elementDialog(), nullptr);

    // Load Text Data: cancelled, then a file.
    dialogs_.cancelFile();
    w->Command3_Click();
    EXPECT_EQ(w->tvGroups->topLevelItem(0)->childCount(), 0);
    // The fake dialog answers at once with what was set beforehand, so the answer has to come
    // before the click that asks for it.
    dialogs_.answerFile(templates() + QStringLiteral("/QRT_Lidmark2.ovl"));
    w->Command3_Click();
    EXPECT_EQ(dialogs_.fileRequests().back().title, QStringLiteral("Get Template File"));
    EXPECT_EQ(w->tvGroups->topLevelItem(0)->childCount(), 1);
}

TEST_F(AnimTextWindow, LinesAreAddedEditedAndDeleted)
{
    auto w = open();
    w->Command4_Click();
    // The same dialog object serves Add and later Edit, told apart by TextEntryState(), so this
    // pointer is kept for both.
    auto* d = w->elementDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->TextEntryState(), frmEnterElementText::AddLine);
    d->txtAnimText->setPlainText(QStringLiteral("Third"));
    d->Command2_Click();
    // This is the group's own collection and not a copy: the later counts and texts read through
    // it show the changes made by the window.
    const auto elements = w->LogoManager().AnimTextGroups()->Item(1)->AnimTextElements();
    ASSERT_EQ(elements->Count(), 3);
    // The new line gets the next key after 001 and 002, and its header lands at row 10, after two
    // blocks of five rows.
    EXPECT_TRUE(elements->ItemExists(QStringLiteral("003")));
    EXPECT_EQ(w->lvElements->topLevelItemCount(), 15);
    EXPECT_EQ(rowText(*w, 10), QStringLiteral("Line# 3"));

    // Edit the first line through its text row.
    w->lvElements->setCurrentItem(w->lvElements->topLevelItem(1));
    w->Command6_Click();
    EXPECT_EQ(d->TextEntryState(), frmEnterElementText::EditLine);
    EXPECT_EQ(d->txtAnimText->toPlainText(), QStringLiteral("First"));
    d->txtAnimText->setPlainText(QStringLiteral("Premier"));
    d->Command2_Click();
    EXPECT_EQ(elements->Item(QStringLiteral("001"))->AnimText(), QStringLiteral("Premier"));
    EXPECT_EQ(rowText(*w, 1), QStringLiteral("    Premier"));

    // A separator row: Edit and Delete do nothing.
    w->lvElements->setCurrentItem(w->lvElements->topLevelItem(4));
    w->Command5_Click();
    EXPECT_EQ(elements->Count(), 3);

    // Row 7 lies in the second block, rows 5 to 9, so Delete removes 002. The third line moves up
    // to row 5 and is shown as Line# 2, but no element takes over the key 002: keys keep their
    // gaps while the shown numbers close up.
    w->lvElements->setCurrentItem(w->lvElements->topLevelItem(7));
    w->Command5_Click();
    EXPECT_EQ(elements->Count(), 2);
    EXPECT_FALSE(elements->ItemExists(QStringLiteral("002")));
    EXPECT_EQ(w->lvElements->topLevelItemCount(), 10);
    EXPECT_EQ(rowText(*w, 5), QStringLiteral("Line# 2"));
}

// The limit of four lines holds in two places: Add opens no dialog on a full group, and an element
// handed over directly is dropped as well. Both happen without a message.
TEST_F(AnimTextWindow, AFifthLineIsNotAdded)
{
    auto w = open();
    w->AnimTextTree_NodeClicked(w->AnimTextTree().node(QStringLiteral("Group 2")));
    w->Command4_Click();
    EXPECT_EQ(w->elementDialog(), nullptr);
    w->ReceiveNewElemnt(std::make_shared<clsAnimTextElement>());
    EXPECT_EQ(w->LogoManager().AnimTextGroups()->Item(2)->AnimTextElements()->Count(), 4);
    EXPECT_EQ(w->lvElements->topLevelItemCount(), 20);
    EXPECT_TRUE(box_.calls().empty());
}

TEST_F(AnimTextWindow, UploadSendsOnlyALogoJustWritten)
{
    auto w = open();
    // The addresses are set after opening because the fake reads them when the upload asks for the
    // ticked units.
    units_.ticked = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};

    // Cancelled save dialog: nothing written, nothing sent.
    dialogs_.cancelFile();
    w->Command8_Click();
    // The status is set before the dialog opens, and a cancelled dialog leaves it standing.
    EXPECT_EQ(w->statusText(), QStringLiteral("Creating Logo..."));
    EXPECT_TRUE(sender_.calls.empty());
    ASSERT_EQ(dialogs_.fileRequests().size(), 1u);
    const auto& request = dialogs_.fileRequests()[0];
    EXPECT_EQ(request.title, QStringLiteral("Save File"));
    EXPECT_EQ(request.fileName, data() + QStringLiteral("/*.ovl"));
    EXPECT_TRUE(request.flags & forms::cdlOFNOverwritePrompt);

    // The proposed pattern confirmed unchanged: the same.
    dialogs_.answerFile(data() + QStringLiteral("/*.ovl"));
    w->Command8_Click();
    EXPECT_TRUE(sender_.calls.empty());

    // The template itself: refused, the template untouched.
    const QByteArray templ = testsupport::readFile(template1());
    dialogs_.answerFile(template1());
    w->Command8_Click();
    EXPECT_TRUE(sender_.calls.empty());
    EXPECT_EQ(testsupport::readFile(template1()), templ);
    // The fake keeps all its calls, so the counts add up through the test: one box here, two after
    // the failed write.
    ASSERT_EQ(box_.calls().size(), 1u);

    // A write that fails: the message, nothing sent.
    dialogs_.answerFile(dir_.filePath(QStringLiteral("missing/folder/out.ovl")));
    w->Command8_Click();
    ASSERT_EQ(box_.calls().size(), 2u);
    EXPECT_EQ(box_.last().request.text, QStringLiteral("There was an error creating the animation logo."));
    EXPECT_EQ(box_.last().request.title, QStringLiteral("TALUN Vova"));
    EXPECT_EQ(box_.last().request.icon, forms::vbCritical);
    EXPECT_TRUE(sender_.calls.empty());

    // Written: state query, then the upload, to the ticked units.
    strip_ = true;
    const QString out = data() + QStringLiteral("/Teaser.ovl");
    dialogs_.answerFile(out);
    w->Command8_Click();
    // Created, then sent: the status says both.
    EXPECT_EQ(w->statusText(), QStringLiteral("Logo Teaser.ovl was created successfully; its upload to 2 units has "
                                              "started (the units explorer shows how each ends)."));
    EXPECT_EQ(w->LogoFileName(), QStringLiteral("Teaser.ovl"));
    // The folder of the written logo is remembered, without the file name.
    EXPECT_EQ(settings_->GetSetting(QStringLiteral("DynamicCrawl"), QStringLiteral("Load")), data());
    ASSERT_EQ(sender_.calls.size(), 2u);
    // The order matters: the state query has to be queued before the upload, and both carry the
    // same units and file.
    EXPECT_EQ(sender_.calls[0].what, QStringLiteral("state"));
    EXPECT_EQ(sender_.calls[1].what, QStringLiteral("upload"));
    for (const auto& call : sender_.calls) {
        EXPECT_EQ(call.units, units_.ticked);
        EXPECT_EQ(call.source, out);
        EXPECT_EQ(call.sourceName, QStringLiteral("Teaser.ovl"));
        EXPECT_EQ(call.dest, QStringLiteral("Teaser"));
        EXPECT_EQ(call.entryType, orvanetalun::eEntryType::tFile);
        EXPECT_EQ(call.fileType, orvanetalun::eFileType::tOVL);
    }
    // A fresh manager reads the written file back, which shows that the output is itself a
    // loadable template with both groups. The file has to be set before LoadTemplate().
    clsAnimTextManger reread;
    reread.setTempleteFile(out);
    reread.LoadTemplate();
    EXPECT_EQ(reread.AnimTextGroups()->Count(), 2);

    // The tool bar's Save writes without sending; a read-only file chosen is replaced.
    QFile(out).setPermissions(QFileDevice::ReadOwner);
    dialogs_.answerFile(out);
    w->Toolbar1_ButtonClick(QStringLiteral("save"));
    // Still the two calls of the upload, so Save sent nothing.
    EXPECT_EQ(sender_.calls.size(), 2u);
    EXPECT_EQ(w->statusText(), QStringLiteral("Logo Teaser.ovl was created successfully."));
    w->Toolbar1_ButtonClick(QStringLiteral("Copy"));
    // Copy asks for no file. The six requests are the cancelled one, the bare pattern, the
    // template, the missing folder, the upload and the Save.
    EXPECT_EQ(dialogs_.fileRequests().size(), 6u);
}

// With nothing ticked the sender is still called twice, with empty unit lists, and only the status
// tells the user that nothing went out. Stripping is off here, so the name on the unit stays
// x.ovl.
TEST_F(AnimTextWindow, UploadWithNoUnitTicked)
{
    auto w = open();
    dialogs_.answerFile(data() + QStringLiteral("/x.ovl"));
    w->Command8_Click();
    ASSERT_EQ(sender_.calls.size(), 2u);
    EXPECT_TRUE(sender_.calls[0].units.isEmpty());
    EXPECT_TRUE(sender_.calls[1].units.isEmpty());
    EXPECT_EQ(sender_.calls[1].dest, QStringLiteral("x.ovl"));
    EXPECT_EQ(w->statusText(),
              QStringLiteral("Logo x.ovl was created successfully; no unit is ticked, so it was not sent."));
}

TEST_F(AnimTextWindow, AddUnitsTicksAndClosingSavesThePosition)
{
    auto w = open();
    w->AddUnits(nullptr);
    EXPECT_TRUE(units_.ticked.isEmpty());
    // The temporary list lives until the end of this statement, so AddUnits has to take what it
    // needs during the call.
    w->AddUnits(unitList({QStringLiteral("127.0.0.5")}).get());
    EXPECT_EQ(units_.ticked, QStringList{QStringLiteral("127.0.0.5")});

    // The position is stored at 15 units per pixel: 200 becomes 3000 and 100 becomes 1500. Loading
    // has to divide by the same factor to come back to (200, 100).
    w->move(200, 100);
    // The element dialog is opened first so that the window closes while it has one.
    w->Command4_Click();
    ASSERT_NE(w->elementDialog(), nullptr);
    w->Command7_Click();
    EXPECT_EQ(settings_->GetSetting(QStringLiteral("AnimText"), QStringLiteral("AnimTextLeft")),
              QStringLiteral("3000"));
    EXPECT_EQ(settings_->GetSetting(QStringLiteral("AnimText"), QStringLiteral("AnimTextTop")), QStringLiteral("1500"));
    // The first window is destroyed before the second opens, so the position can come only from
    // the settings.
    w.reset();
    auto again = open();
    EXPECT_EQ(again->pos(), QPoint(200, 100));
}

// Upload and the tool bar's Save with a name typed without its extension: the logo is written
// and sent as an .ovl file, as the dialog's filter says.
TEST_F(AnimTextWindow, ANameWithoutItsExtensionIsSavedAsAnOvlFile)
{
    auto w = open();
    // Both rounds use one window. The file names differ so that the second round cannot pass on
    // the file of the first, and the calls are cleared so that each round starts its count at
    // zero.
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "Upload" : "Save");
        const QString typed = data() + (upload ? QStringLiteral("/teaser1") : QStringLiteral("/teaser2"));
        sender_.calls.clear();
        dialogs_.answerFile(typed);
        if (upload)
            w->Command8_Click();
        else
            w->Toolbar1_ButtonClick(QStringLiteral("Save"));
        EXPECT_TRUE(QFile::exists(typed + QStringLiteral(".ovl")));
        // The logo must not also be left under the name as typed.
        EXPECT_FALSE(QFile::exists(typed));
        EXPECT_EQ(w->LogoFileName(), QFileInfo(typed).fileName() + QStringLiteral(".ovl"));
        if (upload) {
            ASSERT_EQ(sender_.calls.size(), 2u);
            EXPECT_EQ(sender_.calls[1].source, typed + QStringLiteral(".ovl"));
        }
    }
}

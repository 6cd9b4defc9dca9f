// The crawl editor's Open and Save commands: the dialogs, the choice by ending, the settings
// they keep, and the messages.
#include "manager/crawls/CrawlSourceFiles.h"

#include "CrawlFixtures.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace crawleditor;

namespace {

// Stands in for the crawl editor. The commands read text and controls from these fields and hand
// their results back through the setters, so a test sets fields before a command and checks them
// after it. shown and kept stay empty until the matching call arrives, so an empty one proves that
// the command never got that far.
class FakeHost : public CrawlSourceHost {
public:
    QString text;
    std::optional<CrawlLogoContents> shown;
    CrawlControls controls = crawlfixtures::referenceControls(DirectionLeftToRight);
    std::optional<CrawlParams> kept;

    QString EnterText() override { return text; }
    void setEnterText(const QString& t) override { text = t; }
    void ShowCrawlLogo(const CrawlLogoContents& logo) override { shown = logo; }
    CrawlControls Controls() override { return controls; }
    void KeepCrawlParameters(const CrawlParams& p) override { kept = p; }
};

class CrawlSourceFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeHost host;
    forms::FakeCommonDialogs dialogs;
    forms::FakeMessageBox boxes;
    // Members are destroyed in reverse order, so the guards go before the two fakes they were
    // given. Keep them declared after dialogs and boxes.
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{boxes};
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    CrawlCommandSetup setup;

    void SetUp() override
    {
        settings->setAppName(
            QStringLiteral("CrawlSourceFilesTest-%1-%2")
                .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .arg(QCoreApplication::applicationPid()));
        // setup holds a bare pointer; the shared pointer in the fixture keeps the settings alive
        // while commands run.
        setup.settings = settings.get();
        setup.crawlFilesFolder = dir.filePath(QStringLiteral("Crawl"));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString get(const char* key) const
    {
        return settings->GetSetting(QStringLiteral("Crawl"), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    // Queues the dialog's answer first, as the command asks for the file while it runs. save()
    // works the same way.
    void open(const QString& file)
    {
        dialogs.answerFile(file);
        OpenCrawlFile(host, setup, dir.path());
    }
    void save(const QString& file)
    {
        dialogs.answerFile(file);
        SaveCrawlFile(host, setup, dir.path());
    }
};

} // namespace

TEST_F(CrawlSourceFiles, DialogsAndCancelling)
{
    dialogs.cancelFile();
    OpenCrawlFile(host, setup, dir.path());
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    const forms::FileDialogRequest& req = dialogs.fileRequests()[0];
    EXPECT_EQ(req.title, QStringLiteral("Open File"));
    EXPECT_EQ(req.filter, kOpenCrawlFilter);
    // With nothing stored yet, the dialog proposes the first filter and a name ending in .ovl.
    EXPECT_EQ(req.filterIndex, 1);
    EXPECT_EQ(req.fileName, dir.filePath(QStringLiteral("*.ovl")));
    EXPECT_TRUE(req.flags & forms::cdlOFNHideReadOnly);
    EXPECT_EQ(get("Load"), QStringLiteral("<none>"));

    // The proposal itself given back counts as cancelling.
    save(dir.filePath(QStringLiteral("*.ovl")));
    EXPECT_EQ(dialogs.fileRequests()[1].title, QStringLiteral("Save File"));
    EXPECT_EQ(dialogs.fileRequests()[1].filter, kSaveCrawlFilter);
    EXPECT_TRUE(dialogs.fileRequests()[1].flags & forms::cdlOFNOverwritePrompt);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(get("Type"), QStringLiteral("<none>"));
}

TEST_F(CrawlSourceFiles, RichAndPlainTextSavedAndOpened)
{
    // Both characters outside ASCII exist in Windows-1252, é as E9 and € as 80, so the plain text
    // file can hold them in one byte each.
    host.text = QStringLiteral("Caf\u00E9 \u20AC\r\nline two");
    // The odd case of the ending is deliberate: "Rtf" must be recognised like "rtf", and the type
    // is stored in lower case.
    save(path("news.Rtf"));
    EXPECT_EQ(get("Type"), QStringLiteral("*.rtf"));
    EXPECT_EQ(get("Index"), QStringLiteral("2"));
    // The folder is stored, not the full name of the file.
    EXPECT_EQ(get("Load"), dir.path());
    save(path("news.TXT"));
    EXPECT_EQ(testsupport::readFile(path("news.TXT")), QByteArray("Caf\xE9 \x80\r\nline two"));
    EXPECT_EQ(get("Index"), QStringLiteral("3"));

    // Emptied so that the text checked next can come from nowhere but the file.
    host.text.clear();
    open(path("news.Rtf"));
    EXPECT_EQ(host.text, QStringLiteral("Caf\u00E9 \u20AC\r\nline two"));
    // The next dialog starts where the last one left off.
    EXPECT_EQ(dialogs.fileRequests().back().filterIndex, 3);
    host.text.clear();
    open(path("news.TXT"));
    EXPECT_EQ(host.text, QStringLiteral("Caf\u00E9 \u20AC\r\nline two"));
    // The dialog is filled in before the answer is known, so it proposes the type of the command
    // before. That was news.Rtf, hence *.rtf although this command opened a .TXT.
    EXPECT_EQ(dialogs.fileRequests().back().fileName, dir.filePath(QStringLiteral("*.rtf")));
    host.text.clear();
    // A rich text file from the test data, not one that the save command wrote itself.
    open(testsupport::dataPath(QStringLiteral("crawls/pandoc-crawl.rtf")));
    EXPECT_TRUE(host.text.startsWith(QStringLiteral("Breaking news: storm warning")));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(CrawlSourceFiles, CrawlLogosSavedAndOpened)
{
    // Differs from the left-to-right direction the host starts with, so the direction read back
    // below must come from the file.
    host.controls.direction = DirectionTopToBottom;
    save(path("Crawl.ovl"));
    // The file is compared byte for byte with the fixture's reference.
    EXPECT_EQ(testsupport::readFile(path("Crawl.ovl")), crawlfixtures::reference(3));
    ASSERT_TRUE(host.kept);
    EXPECT_EQ(host.kept->rate, 5);
    EXPECT_EQ(get("Rate"), QStringLiteral("5"));
    EXPECT_EQ(get("Index"), QStringLiteral("1"));

    open(path("Crawl.ovl"));
    ASSERT_TRUE(host.shown);
    EXPECT_EQ(host.shown->direction, DirectionTopToBottom);
    // host.text was never set in this test, so the saved text came from the controls.
    EXPECT_EQ(host.shown->text, QStringLiteral("HELLO"));
    EXPECT_TRUE(boxes.calls().empty());
}

// A name typed without an ending is saved with the ending of the filter chosen.
TEST_F(CrawlSourceFiles, ANameWithoutAnEndingTakesTheFiltersOne)
{
    struct Case {
        int filterIndex;
        const char* written;
    };
    // The same bare name is answered three times and only the filter index changes: 1 gives
    // crawl.ovl, 2 crawl.rtf and 3 crawl.txt.
    for (const Case& c : {Case{1, "crawl.ovl"}, Case{2, "crawl.rtf"}, Case{3, "crawl.txt"}}) {
        SCOPED_TRACE(c.written);
        dialogs.answerFile(path("crawl"), c.filterIndex);
        SaveCrawlFile(host, setup, dir.path());
        EXPECT_TRUE(QFile::exists(path(c.written)));
        EXPECT_FALSE(QFile::exists(path("crawl")));
    }
    EXPECT_TRUE(boxes.calls().empty());
}

// The steps share one host and one set of settings, and later checks rely on what earlier steps
// left behind, so their order matters.
TEST_F(CrawlSourceFiles, MessagesAndWhatTheyLeave)
{
    // No ending it knows: a message, nothing read, written or stored.
    save(path("crawl.doc"));
    open(path("crawl.doc"));
    EXPECT_EQ(boxes.texts(), (QStringList{"File Extension not Recognized", "File Extension not Recognized"}));
    EXPECT_TRUE(boxes.last().request.icon == forms::vbCritical);
    EXPECT_FALSE(QFile::exists(path("crawl.doc")));
    EXPECT_EQ(get("Load"), QStringLiteral("<none>"));

    // An .ovl that is no logo: the message, and the settings all the same.
    ASSERT_TRUE(crawlfixtures::writeBytes(path("fake.ovl"), "not a logo"));
    open(path("fake.ovl"));
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("Invalid Logo Format"));
    EXPECT_FALSE(host.shown);
    // The type is stored although the contents were refused.
    EXPECT_EQ(get("Type"), QStringLiteral("*.ovl"));

    // A damaged rich text file and a missing one: "Error# n desc", the text kept.
    host.text = QStringLiteral("kept");
    // Two groups are opened and neither is closed, so the rich text ends too early.
    ASSERT_TRUE(crawlfixtures::writeBytes(path("cut.rtf"), "{\\rtf1 {\\b half"));
    open(path("cut.rtf"));
    EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("Error# 321 "))) << boxes.texts().back().toStdString();
    open(path("missing.txt"));
    EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("Error# 53 "))) << boxes.texts().back().toStdString();
    EXPECT_EQ(host.text, QStringLiteral("kept"));
    // Still the type left by fake.ovl: unlike the logo, the failed .rtf and .txt stored nothing.
    EXPECT_EQ(get("Type"), QStringLiteral("*.ovl"));

    // Plain text cannot hold every character: refused, the previous file kept.
    ASSERT_TRUE(crawlfixtures::writeBytes(path("old.txt"), "old"));
    // A Greek capital omega, which Windows-1252 lacks. The message names it by its code point.
    host.text = QStringLiteral("\u03A9");
    save(path("old.txt"));
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("U+03A9")));
    EXPECT_EQ(testsupport::readFile(path("old.txt")), QByteArray("old"));
    save(path("no/such/folder/x.rtf"));
    EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("Error# 75 "))) << boxes.texts().back().toStdString();

    // A crawl logo refused for its values: the message, no file.
    host.controls.rateText = QStringLiteral("999");
    save(path("bad.ovl"));
    EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("The rate")));
    EXPECT_FALSE(QFile::exists(path("bad.ovl")));
}

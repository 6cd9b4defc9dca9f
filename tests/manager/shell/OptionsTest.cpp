// The options dialog: its pages, what it saves and when, and the deletion of
// temporary files and logs, the unit logs with a live connection to a fake unit.
#include "manager/shell/frmOptions.h"
#include "tests/support/EventWait.h"

#include "library/clsOrvansRegistry.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace manager;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using testpeers::waitUntil;

namespace {

// Creates or empties the file and writes the bytes, one byte by default. It gives false when the
// file can't be opened or fewer bytes are taken. QFile makes no folders, so the folder must be
// there already.
bool put(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives each test a temporary data folder, a settings store and fake message and folder dialogs.
// The options the dialog changes are plain members here, handed over by pointer, so a test reads
// the outcome of OK straight from tempFolder, crawlFolder and strip.
class Options : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings->setAppName(QStringLiteral("Options Test"));
        settings->DeleteSetting(QStringLiteral("Data"));
        settings->DeleteSetting(QStringLiteral("Crawl"));
        tempFolder = data.filePath(QStringLiteral("Temp"));
        // Only the path of the crawl folder is set; unlike the three below, the folder itself is
        // not made.
        crawlFolder = data.filePath(QStringLiteral("Crawl"));
        QDir(data.path()).mkpath(QStringLiteral("Temp"));
        QDir(data.path()).mkpath(QStringLiteral("Logs"));
        QDir(data.path()).mkpath(QStringLiteral("DailyLogs"));
    }
    // The context points into the fixture, so a dialog built on it must not outlive the test.
    // Without a device manager the dialog has to work on the settings and folders alone.
    OptionsContext context(clsDeviceManager* dm = nullptr)
    {
        OptionsContext c;
        c.settings = settings;
        c.TempFilesFolder = &tempFolder;
        c.CrawlFilesFolder = &crawlFolder;
        c.StripExtensionOn = &strip;
        c.LogFilesFolder = data.filePath(QStringLiteral("Logs"));
        c.DailyLogsFolder = data.filePath(QStringLiteral("DailyLogs"));
        c.DeviceManager = dm;
        // Records each folder the dialog asks for, whether or not it exists yet. mkdir makes one
        // level only, which is enough here because the parent is the data folder.
        c.CreateFolderIfMissing = [this](const QString& folder) {
            created << folder;
            QDir().mkdir(folder);
        };
        return c;
    }
    QString setting(const QString& section, const QString& key) const
    {
        // The fallback tells a key that was never written from one saved as "0" or as empty text.
        return settings->GetSetting(section, key, QStringLiteral("<none>"));
    }

    QTemporaryDir data;
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    QString tempFolder;
    QString crawlFolder;
    bool strip = true;
    QStringList created;
    forms::FakeMessageBox box;
    // Declared after the fake it refers to: members are destroyed in reverse order, so the guard
    // goes while the fake still exists. The dialogs' pair below follows the same order.
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
};

} // namespace

TEST_F(Options, LoadsTheStateAndShowsOnePageANode)
{
    frmOptions dialog(context());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
    ASSERT_EQ(dialog.tvOptions->topLevelItemCount(), 1);
    QTreeWidgetItem* root = dialog.tvOptions->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("General"));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(dialog.lblHeader->text(), QStringLiteral("Files "));
    EXPECT_EQ(dialog.currentPage(), 0);
    EXPECT_EQ(dialog.txtTempPath->text(), tempFolder);
    EXPECT_EQ(dialog.txtCrawlPath->text(), crawlFolder);
    EXPECT_TRUE(dialog.chkStripEXtension->isChecked());
    EXPECT_TRUE(dialog.chkEnhancedFont->isChecked()); // default "1"

    // The number is both the child's index under the root and the page expected. Page 0 comes last
    // because it is showing at the start: a click on it proves something only after another page
    // was open.
    const std::pair<int, QString> clicks[] = {{1, "Log Files "}, {2, "Crawl Options "}, {0, "Files "}};
    for (const auto& [page, header] : clicks) {
        dialog.tvOptions_NodeClick(root->child(page));
        EXPECT_EQ(dialog.currentPage(), page);
        EXPECT_EQ(dialog.lblHeader->text(), header);
    }
    // The root has no page of its own, so the page becomes -1 while the header still follows the
    // node.
    dialog.tvOptions_NodeClick(root);
    EXPECT_EQ(dialog.currentPage(), -1);
    EXPECT_EQ(dialog.lblHeader->text(), QStringLiteral("General "));
}

TEST_F(Options, OkSavesOnlyWhatWasBrowsedOrClicked)
{
    {
        frmOptions dialog(context());
        dialog.txtTempPath->setText(QStringLiteral("/typed/only")); // typed without Browse: not saved
        dialog.cmdOK_Click();
    }
    // Read after the dialog is destroyed, so a save made on its way out would show too. The strip
    // box was not touched either, and its key stays unwritten.
    EXPECT_EQ(setting("Data", "TempFilesPath"), QStringLiteral("<none>"));
    EXPECT_EQ(setting("Data", "CrawlFilePath"), QStringLiteral("<none>"));
    EXPECT_EQ(setting("Data", "StripExtension"), QStringLiteral("<none>"));
    EXPECT_EQ(tempFolder, data.filePath(QStringLiteral("Temp")));
    EXPECT_TRUE(created.isEmpty());
    EXPECT_TRUE(box.calls().empty());

    QDir(data.path()).mkpath(QStringLiteral("Chosen"));
    const QString chosen = data.filePath(QStringLiteral("Chosen"));
    const QString edited = data.filePath(QStringLiteral("NewCrawl"));
    // The answers are used in order: the first goes to cmdBrowse, the second to Command3. "Other"
    // is then typed over, so it must not turn up in the settings.
    dialogs.answerFolder(chosen);
    dialogs.answerFolder(data.filePath(QStringLiteral("Other")));
    QTemporaryDir units;
    clsDeviceManager dm(units.path());
    // Set to true first, so that the false found after OK can only have come from the dialog.
    dm.setStripExtensionFlag(true);
    {
        frmOptions dialog(context(&dm));
        dialog.cmdBrowse_Click();
        dialog.Command3_Click();
        ASSERT_EQ(dialogs.folderRequests().size(), 2u);
        EXPECT_EQ(dialogs.folderRequests()[0].title, QStringLiteral("Select A Directory"));
        EXPECT_EQ(dialogs.folderRequests()[0].startFolder, data.filePath(QStringLiteral("Temp")));
        EXPECT_EQ(dialog.txtTempPath->text(), chosen);
        dialog.txtCrawlPath->setText(edited); // edited after Browse: saved
        // The first dialog saved nothing, so strip is still true and the box starts ticked; this
        // is a real change.
        dialog.chkStripEXtension->setChecked(false);
        dialog.cmdOK_Click();
    }
    EXPECT_EQ(setting("Data", "TempFilesPath"), chosen);
    EXPECT_EQ(setting("Data", "CrawlFilePath"), edited);
    EXPECT_EQ(setting("Data", "StripExtension"), QStringLiteral("0"));
    EXPECT_EQ(tempFolder, chosen);
    EXPECT_EQ(crawlFolder, edited);
    EXPECT_FALSE(strip);
    EXPECT_FALSE(dm.StripExtensionFlag());
    // Chosen existed already and is listed all the same: the dialog asks for both folders, the
    // temporary one first. NewCrawl did not exist, and the callback made it.
    EXPECT_EQ(created, (QStringList{chosen, edited}));
    EXPECT_TRUE(QFileInfo(edited).isDir());
}

TEST_F(Options, EnhancedFontIsWrittenAtEachClickAndCancelRestoresIt)
{
    // The box is ticked when nothing is stored, so "0" is written to start from an unticked one.
    // The blocks below depend on each other: the first three must leave "0" behind for the next.
    settings->SaveSetting(QStringLiteral("Crawl"), QStringLiteral("UseEnhancedFont"), QStringLiteral("0"));
    {
        frmOptions dialog(context());
        EXPECT_FALSE(dialog.chkEnhancedFont->isChecked());
        dialog.chkEnhancedFont->setChecked(true);
        EXPECT_EQ(setting("Crawl", "UseEnhancedFont"), QStringLiteral("1"));
        dialog.chkEnhancedFont->setChecked(false);
        EXPECT_EQ(setting("Crawl", "UseEnhancedFont"), QStringLiteral("0"));
        // Left at "1" on purpose. Had the last click put it back to "0", the check after Cancel
        // would pass even if nothing were restored.
        dialog.chkEnhancedFont->setChecked(true);
        dialog.cmdCancel_Click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(setting("Crawl", "UseEnhancedFont"), QStringLiteral("0"));
    EXPECT_TRUE(box.calls().empty());

    {
        frmOptions dialog(context());
        dialog.chkEnhancedFont->setChecked(true);
        dialog.reject(); // Escape or the close button cancels as well
    }
    EXPECT_EQ(setting("Crawl", "UseEnhancedFont"), QStringLiteral("0"));

    {
        frmOptions dialog(context());
        dialog.chkEnhancedFont->setChecked(true);
        // The message depends on the value at opening against the value at OK, not on the number
        // of clicks: 0, 1, 0 counts as no change.
        dialog.chkEnhancedFont->setChecked(false);
        dialog.cmdOK_Click(); // back where it started: no message
    }
    EXPECT_TRUE(box.calls().empty());
    {
        frmOptions dialog(context());
        dialog.chkEnhancedFont->setChecked(true);
        dialog.cmdOK_Click();
    }
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Font changes will take effect next time you run TALUN")});
    EXPECT_EQ(setting("Crawl", "UseEnhancedFont"), QStringLiteral("1"));
}

TEST_F(Options, DeleteTemporaryFilesAsksFirstNamingTheFolder)
{
    ASSERT_TRUE(put(tempFolder + QStringLiteral("/a.ovl")));
    ASSERT_TRUE(put(tempFolder + QStringLiteral("/b.wav")));
    // A read-only file has to go as well; the count after Yes must be zero, not one.
    QFile::setPermissions(tempFolder + QStringLiteral("/b.wav"), QFileDevice::ReadOwner);
    QDir(tempFolder).mkdir(QStringLiteral("sub"));
    // A file one level down shows that the deletion stays out of subfolders.
    ASSERT_TRUE(put(tempFolder + QStringLiteral("/sub/kept")));
    frmOptions dialog(context());

    box.script({forms::vbNo});
    dialog.cmdDelete_Click();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.contains(tempFolder)) << box.last().request.text.toStdString();
    EXPECT_EQ(box.last().request.buttons, forms::vbYesNo);
    // No is the default button, so pressing Enter by habit deletes nothing.
    EXPECT_EQ(defaultResult(box.last().request), forms::vbNo);
    EXPECT_EQ(QDir(tempFolder).entryList(QDir::Files).size(), 2);

    box.script({forms::vbYes});
    dialog.cmdDelete_Click();
    EXPECT_EQ(box.texts().last(), QStringLiteral("All temporary files were deleted."));
    EXPECT_EQ(box.last().request.icon, forms::vbInformation);
    EXPECT_TRUE(QDir(tempFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(tempFolder + QStringLiteral("/sub/kept")));

    box.clear();
    // The open dialog holds a pointer to this string, so it works on the new path at once. The
    // folder does not exist, and the single text below shows that the failure is reported without
    // a question first.
    tempFolder = data.filePath(QStringLiteral("Missing"));
    dialog.cmdDelete_Click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Some temporary files could not be deleted.")});
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
}

TEST_F(Options, DeletedDailyLogsAreReopenedByTheNextLine)
{
    // Built on the same data folder as the context, so the log it writes lies in the DailyLogs
    // folder the dialog empties.
    clsDeviceManager dm(data.path());
    dm.DoLog(QStringLiteral("before"), QString());
    const QString daily = data.filePath(QStringLiteral("DailyLogs/") + dm.DailyLogFileName());
    ASSERT_TRUE(QFile::exists(daily));
    frmOptions dialog(context(&dm));
    dialog.Command2_Click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("All daily log files were deleted.")});
    EXPECT_FALSE(QFile::exists(daily));
    // On Unix a deleted file that is still open goes on taking writes out of sight. The file opens
    // below only if the device manager made a new one for this line.
    dm.DoLog(QStringLiteral("after"), QString());
    QFile f(daily);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("after"));
    EXPECT_FALSE(text.contains("before"));
}

TEST_F(Options, DeletedUnitLogsAreReopenedByTheNextLineOfALiveConnection)
{
    const QString ip = QStringLiteral("127.0.0.41");
    testpeers::FtpPeerOptions o;
    testpeers::FtpUnit u;
    u.address = ip;
    o.units = {u};
    testpeers::FtpPeer peer(o);
    // A machine that can't run the fake units skips the test, since that says nothing about the
    // logs.
    if (!peer.start())
        GTEST_SKIP() << "the fake units did not start";
    UnitsManager = std::make_shared<clsVirudeUnitsManager>();
    // The address is also the key, and upload looks the unit up by it below.
    UnitsManager->HardwareList()->Add(makeUnitEntry(ip, ip, QStringLiteral("Orvane"), QStringLiteral("pw")), ip);
    clsDeviceManager dm(data.path());
    // The port has to be set before the login is queued, or the connection would not go to the
    // fake unit.
    dm.setFtpPort(peer.port());
    bool loggedIn = false;
    QObject::connect(&dm, &clsDeviceManager::LoginComplete, [&](const QString&) { loggedIn = true; });
    QueueLogin(dm, ip);
    ASSERT_TRUE(waitUntil([&] { return loggedIn; }, testsupport::kEventWaitMs));

    // Writes a four-byte file and queues its upload to the unit. It does not wait for the
    // transfer; the callers watch the log for that.
    auto upload = [&](const QString& name) {
        const QString path = data.filePath(name);
        ASSERT_TRUE(put(path, "logo"));
        clsEntries units, files;
        units.Add(UnitsManager->GetUnitInfo(ip));
        clsEntryInfoPtr file = clsEntryInfo::create();
        file->setEntryType(orvanetalun::eEntryType::tFile);
        file->setSourceFilePath(path);
        file->setSourceFileName(name);
        file->setDestFileName(name);
        files.Add(file, path);
        QueueUpload(dm, units, files);
    };
    const QString log = data.filePath(QStringLiteral("Logs/127.0.0.41.log"));
    // Another process reads the log, so it sees only what has left this program's buffers. While
    // the file is missing, cat's standard output is empty and the waits simply go on.
    auto cat = [&] {
        QProcess p;
        p.start(QStringLiteral("cat"), {log});
        p.waitForFinished(testsupport::kEventWaitMs);
        return QString::fromLatin1(p.readAllStandardOutput());
    };
    upload(QStringLiteral("A.OVL"));
    // The first upload must be in the log before the deletion; otherwise there might be no open
    // log to delete.
    ASSERT_TRUE(
        waitUntil([&] { return cat().contains(QStringLiteral("Uploaded file: ")); }, testsupport::kEventWaitMs));

    frmOptions dialog(context(&dm));
    dialog.Command1_Click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("All units log files were deleted.")});
    EXPECT_FALSE(QFile::exists(log));
    ASSERT_TRUE(dm.FTPConnections().ItemExists(ip)); // the session lives on

    upload(QStringLiteral("B.OVL"));
    ASSERT_TRUE(waitUntil([&] { return cat().contains(QStringLiteral("B.OVL")); }, testsupport::kEventWaitMs));
    EXPECT_TRUE(cat().contains(QStringLiteral("Uploaded file: ")));
    // With A.OVL gone, the log is a new file and not the old one continued.
    EXPECT_FALSE(cat().contains(QStringLiteral("A.OVL")));
    // The units manager is shared beyond this test, so it is let go here and later tests don't
    // find this unit.
    UnitsManager.reset();
}

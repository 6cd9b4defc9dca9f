// Sending a crawl: the order of what is queued, the refusals, and the whole road through the
// device manager to three fake units of tests/peers.
#include "manager/crawls/CrawlSend.h"

#include "CrawlFixtures.h"
#include "FakeCrawlUnits.h"
#include "manager/crawls/CrawlLogo.h"
#include "manager/units/clsCheckedTree.h"

#include <QFileInfo>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace crawleditor;
using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfo;

namespace {

// Records what a send asks of the tree and the queue.
class RecordingLinks : public CrawlSendLinks {
public:
    // Addresses of the units the tree reports as ticked, in this order.
    QStringList ticked;
    // Addresses that already have a connection before the send; these must not be logged out by
    // it.
    QStringList connected;
    // One line for each queued step, its kind and then the addresses joined by commas, so a test
    // can compare the whole order at once.
    QStringList calls;
    // Every lock request in turn; true followed by false means the tree was locked once and
    // released.
    std::vector<bool> locks;
    // The files of the latest step that carried any; null as long as none did.
    clsEntriesPtr lastFiles;

    clsEntriesPtr CheckedNodes() override
    {
        // Builds a new list at each call, keyed by address, so nothing a send does to it reaches
        // the next send.
        auto units = std::make_shared<clsEntries>();
        for (const QString& ip : ticked) {
            auto u = clsEntryInfo::create();
            u->setIPAddress(ip);
            units->Add(u, ip);
        }
        return units;
    }
    void setLockTree(bool locked) override { locks.push_back(locked); }
    bool HasConnection(const QString& ip) override { return connected.contains(ip); }
    void QueueLogoState(const clsEntries& units, const clsEntries& files) override { record("state", units, files); }
    // Keeps the opened sources as well, so they live on after the send returns, until another
    // upload replaces them or the recorder goes.
    void QueueUpload(const clsEntries& units, const clsEntries& files,
                     std::shared_ptr<const UploadSources> opened) override
    {
        record("upload", units, files);
        sources = std::move(opened);
    }
    std::shared_ptr<const UploadSources> sources;
    // Passes an empty file list, which leaves lastFiles as the upload set it.
    void QueueCrawlState(const clsEntries& units) override { record("crawlstate", units, clsEntries()); }
    void QueueFadeIn(const clsEntries& units, const clsEntries& files) override { record("fadein", units, files); }
    void QueueLogout(const QString& ip) override { calls << QStringLiteral("logout ") + ip; }

private:
    // Shared by the steps that take a list of units; a logout concerns a single address and writes
    // its line itself.
    void record(const char* what, const clsEntries& units, const clsEntries& files)
    {
        QStringList ips;
        for (const auto& u : units)
            ips << u->IPAddress();
        calls << QString::fromLatin1(what) + u' ' + ips.join(u',');
        // Copies the list, because the reference is only good for the length of the call.
        if (files.Count())
            lastFiles = std::make_shared<clsEntries>(files);
    }
};

class CrawlSendCommand : public ::testing::Test {
protected:
    QTemporaryDir data;
    RecordingLinks links;
    CrawlCommandSetup setup;
    // The setup holds only a plain pointer to this object, so it has to live as long as the setup
    // is used.
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    CrawlControls controls = crawlfixtures::referenceControls(DirectionLeftToRight);

    void SetUp() override
    {
        settings->setAppName(QStringLiteral("CrawlSendTest"));
        setup.settings = settings.get();
        // The folder is only named here, not created. A successful send creates it, and a refused
        // one must leave it absent.
        setup.crawlFilesFolder = data.filePath(QStringLiteral("Crawl"));
        setup.stripExtension = true;
        // One of the two ticked units is connected already, so each send has one unit to leave
        // alone and one to log out.
        links.ticked = {QStringLiteral("127.0.0.31"), QStringLiteral("127.0.0.32")};
        links.connected = {QStringLiteral("127.0.0.31")};
    }
};

} // namespace

TEST_F(CrawlSendCommand, QueuesInOrderAndLogsOutOnlyTheUnitsItConnected)
{
    const CrawlCommandResult r = SendCrawl(controls, links, setup);
    ASSERT_EQ(r.outcome, CrawlCommandResult::Outcome::Done) << r.message.toStdString();
    EXPECT_EQ(links.calls,
              (QStringList{"state 127.0.0.31,127.0.0.32", "upload 127.0.0.31,127.0.0.32",
                           "crawlstate 127.0.0.31,127.0.0.32", "fadein 127.0.0.31,127.0.0.32", "logout 127.0.0.32"}));
    EXPECT_EQ(links.locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.logoName, QStringLiteral("Crawl01.ovl"));
    EXPECT_EQ(r.logoPath, setup.crawlFilesFolder + QStringLiteral("/Crawl01.ovl"));
    ASSERT_TRUE(links.lastFiles);
    // Items are counted from 1, so this is the first file.
    const auto file = links.lastFiles->Item(1);
    EXPECT_EQ(file->SourceFilePath(), r.logoPath);
    EXPECT_EQ(file->SourceFileName(), QStringLiteral("Crawl01.ovl"));
    // With stripExtension set, the unit gets the name without .ovl while the local file keeps it.
    EXPECT_EQ(file->DestFileName(), QStringLiteral("Crawl01"));
    EXPECT_EQ(file->EntryType(), orvanetalun::eEntryType::tFile);
    // The list is keyed by the full local path, not by the file's name.
    EXPECT_TRUE(links.lastFiles->ItemExists(r.logoPath));
    EXPECT_EQ(testsupport::readFile(r.logoPath), crawlfixtures::reference(1));
    // A send also saves the settings, so the next session can start from the same values.
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Crawl"), QStringLiteral("Rate"), {}), QStringLiteral("5"));

    setup.stripExtension = false;
    // Without stripping, the name on the unit is the local name, extension included.
    EXPECT_EQ(CrawlFileEntries(r.logoPath, r.logoName, false)->Item(1)->DestFileName(), QStringLiteral("Crawl01.ovl"));
}

TEST_F(CrawlSendCommand, OptionBoxesChooseWhatIsDone)
{
    // Without a new file the logo state and the upload drop out and nothing is written, but the
    // crawl state, the fade in and the logout remain.
    controls.createOvl = false;
    ASSERT_EQ(SendCrawl(controls, links, setup).outcome, CrawlCommandResult::Outcome::Done);
    EXPECT_EQ(links.calls,
              (QStringList{"crawlstate 127.0.0.31,127.0.0.32", "fadein 127.0.0.31,127.0.0.32", "logout 127.0.0.32"}));
    EXPECT_FALSE(QFile::exists(setup.crawlFilesFolder + QStringLiteral("/Crawl01.ovl")));

    // The recorder adds to its list, so it is cleared between two sends.
    links.calls.clear();
    // createOvl is still off, so no step is left. That counts as done, and without any step there
    // is no logout either.
    controls.fadeIn = false;
    ASSERT_EQ(SendCrawl(controls, links, setup).outcome, CrawlCommandResult::Outcome::Done);
    EXPECT_TRUE(links.calls.isEmpty());
}

TEST_F(CrawlSendCommand, RefusalsQueueNothing)
{
    // A name of blanks counts as no name: the send does nothing and has no message to show, unlike
    // the refusals below.
    controls.fileNameText = QStringLiteral("   ");
    CrawlCommandResult r = SendCrawl(controls, links, setup);
    EXPECT_EQ(r.outcome, CrawlCommandResult::Outcome::Nothing);
    EXPECT_TRUE(r.message.isEmpty());

    controls.fileNameText = QStringLiteral("../x");
    r = SendCrawl(controls, links, setup);
    EXPECT_EQ(r.outcome, CrawlCommandResult::Outcome::Refused);
    EXPECT_TRUE(r.message.contains(QStringLiteral("../x")));

    // The name is made good again, so the rate is the only fault left; the message of the
    // gathering is passed on as it is.
    controls.fileNameText = QStringLiteral("Crawl01");
    controls.rateText = QStringLiteral("300");
    r = SendCrawl(controls, links, setup);
    EXPECT_EQ(r.outcome, CrawlCommandResult::Outcome::Refused);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("The rate"))) << r.message.toStdString();

    controls.rateText = QStringLiteral("5");
    links.ticked.clear();
    r = SendCrawl(controls, links, setup);
    EXPECT_EQ(r.outcome, CrawlCommandResult::Outcome::Refused);
    EXPECT_EQ(r.message, kNoUnitsMessage);
    // Covers all four sends above: each one stopped before the tree was locked.
    EXPECT_TRUE(links.locks.empty());
    EXPECT_TRUE(links.calls.isEmpty());
    // The missing units are noticed before the folder is created, so a refusal leaves no trace on
    // the disk.
    EXPECT_FALSE(QDir(setup.crawlFilesFolder).exists());
}

TEST_F(CrawlSendCommand, AFailedWriteQueuesNothingAndKeepsThePreviousFile)
{
    ASSERT_TRUE(QDir().mkpath(setup.crawlFilesFolder));
    const QString path = setup.crawlFilesFolder + QStringLiteral("/Crawl01.ovl");
    // 500 equal bytes, so a file that was cut short, emptied or replaced would differ from them.
    const QByteArray old(500, 'o');
    ASSERT_TRUE(crawlfixtures::writeBytes(path, old));
    CrawlCommandResult r;
    crawlfixtures::withFailingWrites(setup.crawlFilesFolder, [&] { r = SendCrawl(controls, links, setup); });
    EXPECT_EQ(r.outcome, CrawlCommandResult::Outcome::Refused);
    EXPECT_TRUE(r.message.contains(QStringLiteral("could not be written"))) << r.message.toStdString();
    // The file is written before anything is queued, so a failed write leaves the units untouched.
    EXPECT_TRUE(links.calls.isEmpty());
    // Unlike the refusals above, this failure comes while the tree is locked, and the lock must be
    // released on this way out too.
    EXPECT_EQ(links.locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(testsupport::readFile(path), old);
}

TEST_F(CrawlSendCommand, SaveAsCrawlLogo)
{
    const QString path = data.filePath(QStringLiteral("Saved.ovl"));
    // Another direction must give other bytes: reference 4 here, where left to right gave
    // reference 1.
    controls.direction = DirectionBottomToTop;
    CrawlCommandResult r = SaveCrawlLogoAs(path, controls, setup);
    ASSERT_EQ(r.outcome, CrawlCommandResult::Outcome::Done) << r.message.toStdString();
    EXPECT_EQ(testsupport::readFile(path), crawlfixtures::reference(4));
    // The file name control is required even though the path is given separately; without it
    // nothing is written.
    controls.fileNameText.clear();
    EXPECT_EQ(SaveCrawlLogoAs(data.filePath(QStringLiteral("Other.ovl")), controls, setup).outcome,
              CrawlCommandResult::Outcome::Nothing);
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("Other.ovl"))));
}

// ---- the whole road ---------------------------------------------------------------------

TEST(CrawlSendRoad, ThreeFakeUnitsOneAlreadyConnected)
{
    crawlfixtures::FakeCrawlUnits units(
        {QStringLiteral("127.0.0.61"), QStringLiteral("127.0.0.62"), QStringLiteral("127.0.0.63")});
    // Units that cannot be started on this machine skip the test and do not fail it.
    if (!units.start())
        GTEST_SKIP() << "the fake units did not start";
    QTemporaryDir data;
    QTreeWidget view;
    manager::clsCheckedTree tree;
    tree.setTreeView(&view);
    tree.AddNodes(*units.store->HardwareList());
    // Ticks all three units, since the send asks the tree for its ticked nodes.
    tree.CheckNodes(*units.store->HardwareList());
    CheckedTreeCrawlLinks links(tree, *units.dm);
    // The first unit is connected before the send. The same list tells the checks below which unit
    // must be treated differently.
    const QStringList connected{units.ips[0]};
    ASSERT_TRUE(units.connect(units.ips[0]));

    auto settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    settings->setAppName(QStringLiteral("CrawlSendRoadTest"));
    CrawlCommandSetup setup;
    setup.settings = settings.get();
    setup.crawlFilesFolder = data.filePath(QStringLiteral("Crawl"));
    setup.stripExtension = true;
    const CrawlCommandResult r = SendCrawl(crawlfixtures::referenceControls(DirectionLeftToRight), links, setup);
    ASSERT_EQ(r.outcome, CrawlCommandResult::Outcome::Done) << r.message.toStdString();
    // The lock covers only the queueing, so it is free again although the units may still be at
    // work.
    EXPECT_FALSE(tree.LockTree());
    // Done means that the steps were queued, not carried out, so the logs can only be compared
    // after this wait.
    ASSERT_TRUE(units.waitForSend(connected));
    units.expectCommandLogs(testsupport::readFile(r.logoPath), connected);
}

// A Send with Fade In whose upload the unit refuses or cuts: the unit never airs the crawl,
// and the Fade In's one error says why.
TEST(CrawlSendRoad, AnUploadTheUnitDidNotConfirmIsNotFadedIn)
{
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "refused");
        // The fault strikes only the upload of Crawl01, so login and the other commands go on as
        // usual.
        testpeers::FtpFault f;
        f.command = QStringLiteral("STOR");
        f.argument = QStringLiteral("Crawl01");
        // The refused run answers with the 552 line; in the cut run the transfer ends after the
        // 100 bytes set below.
        f.action = cut ? QStringLiteral("cut-226") : QStringLiteral("reply");
        f.reply = QStringLiteral("552 Disk full.");
        f.bytes = 100;
        crawlfixtures::FakeCrawlUnits units({QStringLiteral("127.0.0.64"), QStringLiteral("127.0.0.65")}, {f});
        if (!units.start())
            GTEST_SKIP() << "the fake units did not start";
        QStringList errors;
        // Puts the address in front of each error, so the errors of the two units can be told
        // apart later.
        QObject::connect(units.dm.get(), &manager::clsDeviceManager::FTPError,
                         [&](const QString& ip, qint32, const QString& text) { errors << ip + u' ' + text; });
        QTemporaryDir data;
        QTreeWidget view;
        manager::clsCheckedTree tree;
        tree.setTreeView(&view);
        tree.AddNodes(*units.store->HardwareList());
        tree.CheckNodes(*units.store->HardwareList());
        CheckedTreeCrawlLinks links(tree, *units.dm);
        auto settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
        settings->setAppName(QStringLiteral("CrawlSendRoadTest"));
        CrawlCommandSetup setup;
        setup.settings = settings.get();
        setup.crawlFilesFolder = data.filePath(QStringLiteral("Crawl"));
        setup.stripExtension = true;
        const CrawlCommandResult r = SendCrawl(crawlfixtures::referenceControls(DirectionLeftToRight), links, setup);
        // The send still reports success, because the upload fails only later; the failure arrives
        // through FTPError.
        ASSERT_EQ(r.outcome, CrawlCommandResult::Outcome::Done) << r.message.toStdString();
        // The file has to be longer than 100 bytes, or cutting it there would not lose anything.
        ASSERT_GT(QFileInfo(r.logoPath).size(), 100);
        // Every unit logged out again, nothing left queued.
        ASSERT_TRUE(testpeers::waitUntil(
            [&] { return units.dm->FTPConnections().Count() == 0 && units.dm->Actions().Count() == 0; },
            testsupport::kEventWaitMs))
            << errors.join(u'\n').toStdString();
        for (const QString& ip : units.ips) {
            SCOPED_TRACE(ip.toStdString());
            const QStringList log = units.peer.commands(ip);
            // Shows that the upload was really tried, so the missing fade in below follows from
            // its failure.
            EXPECT_TRUE(log.contains(QStringLiteral("STOR Crawl01"))) << log.join(u'|').toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("SITE FADEIN Crawl01"))) << log.join(u'|').toStdString();
            const QStringList said = errors.filter(
                ip + QStringLiteral(" Unit ") + ip
                + QStringLiteral(": Error Fade In: Crawl01 - not faded in, the unit did not confirm its upload: "));
            // Exactly one error for each unit: neither silence nor the same failure reported
            // twice.
            ASSERT_EQ(said.size(), 1) << errors.join(u'\n').toStdString();
            // The reason must reach the user: how many bytes arrived after a cut, or the unit's
            // own code and words after a refusal.
            EXPECT_TRUE(said[0].contains(cut ? QStringLiteral("Only 100 of") : QStringLiteral("#552 Disk full.")))
                << said[0].toStdString();
        }
    }
}

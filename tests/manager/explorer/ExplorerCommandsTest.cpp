// The commands on the explorer's selection and on the units store: the actions they queue,
// the questions they ask, and whole roads to a fake unit of tests/peers.
#include "ExplorerViewsFixtures.h"
#include "ExplorerWindowFixtures.h"

#include "manager/engine/Actions.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/ExplorerListView.h"
#include "manager/explorer/ThumbManager.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QItemSelectionModel>
#include <QProcess>
#include <QStandardPaths>

using namespace manager;
using namespace explorertest;
using orvanetalun::eEntryType;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::FtpUnit;
using testpeers::waitUntil;

namespace {

const QString kA = QStringLiteral("10.7.0.1");
const QString kB = QStringLiteral("10.7.0.2");

// Runs the commands against a recorder instead of a unit: each queued action becomes a step with
// its code, address and action object. Message boxes are answered from a script that a test sets
// before it calls the command.
class ExplorerCommands : public ExplorerWindowTest {
protected:
    void SetUp() override
    {
        // Alpha belongs to both groups and Beta only to G1, so deleting Alpha has to reach more
        // than one group, and removing G2 leaves G1 to be removed later.
        writeUnits({{kA, QStringLiteral("Alpha")}, {kB, QStringLiteral("Beta")}},
                   {{QStringLiteral("G1"), {kA, kB}}, {QStringLiteral("G2"), {kA}}});
        ASSERT_TRUE(load());
        // Unit A has a session, so the device manager adds no login or logout of its own.
        connect(kA);
        // Dropping whatever the setup recorded makes step 0 the first action of the command under
        // test.
        recorder.steps.clear();
    }
    // The list shows a folder of unit A: a folder row and these files.
    void showFiles(const QStringList& names)
    {
        orvanetalun::clsEntries rows;
        // The folder goes in first and so sits above the files. Tests that select it together with
        // a file get a selection that starts with a folder.
        rows.Add(entry(eEntryType::tFolder, kA + QStringLiteral("[LOGOS]"), QStringLiteral("[LOGOS]"), kA));
        for (const QString& n : names) {
            auto e = entry(eEntryType::tFile, kA + n, n, kA, QStringLiteral("100"));
            // The delete test expects this path back as the source path of the queued file, just
            // as the download test expects the size "100".
            e->setPath(QStringLiteral("/"));
            rows.Add(e);
        }
        list().AddItem(rows);
    }
    // Replaces the selection with the rows of the given keys. Each key has to be in the list
    // already, because its item is used without a check.
    void select(const QStringList& keys)
    {
        QItemSelectionModel* selection = ftp().listvFTP->selectionModel();
        selection->clearSelection();
        for (const QString& key : keys) {
            // Two lookups are needed: the entry key finds the item, and the item's ControlKey
            // finds its row in the view.
            const int at = list().row(list().FTPListItems().Item(key)->ControlKey());
            selection->select(list().ListView()->model()->index(at, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The codes keep the order in which the steps were recorded, so comparing them with a vector
    // checks the sequence as well as the contents.
    std::vector<qint32> codes() const
    {
        std::vector<qint32> out;
        for (const Step& s : recorder.steps)
            out.push_back(s.code);
        return out;
    }
};

TEST_F(ExplorerCommands, NothingWithoutASelectionThatStartsWithAFile)
{
    // The thumbnail command takes a second argument, so a lambda fits it to the common signature.
    // It is called with 2, the variant that works on the selection; variant 1 takes all rows and
    // would queue an action here.
    const std::function<void(frmFTP&)> commands[] = {DeleteSelectedFiles,
                                                     DownloadSelectedFiles,
                                                     ScheduleEnableSelected,
                                                     ScheduleDisableSelected,
                                                     FadeInSelected,
                                                     FadeOutSelected,
                                                     CueSelected,
                                                     [](frmFTP& f) { PrepareDownLoadThumbnail(f, 2); }};
    showFiles({QStringLiteral("A.OVL"), QStringLiteral("B.OVL")});
    // The first pass has files in the list but nothing selected.
    for (const auto& command : commands)
        command(ftp());
    // A folder first: nothing, even with files after it.
    select({kA + QStringLiteral("[LOGOS]"), kA + QStringLiteral("A.OVL")});
    for (const auto& command : commands)
        command(ftp());
    EXPECT_TRUE(recorder.steps.empty());
    // The delete command must give up before it asks its question, not after it.
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(ExplorerCommands, DeleteAsksFirst)
{
    showFiles({QStringLiteral("A.OVL"), QStringLiteral("B.OVL")});
    select({kA + QStringLiteral("A.OVL"), kA + QStringLiteral("B.OVL")});
    // The answer has to be scripted before the command runs, since the command asks during the
    // call.
    box.script({forms::vbNo});
    DeleteSelectedFiles(ftp());
    EXPECT_EQ(box.last().request.text, QStringLiteral("Delete selected files?"));
    EXPECT_EQ(box.last().request.buttons, forms::vbYesNo);
    EXPECT_EQ(box.last().request.icon, forms::vbQuestion);
    EXPECT_TRUE(recorder.steps.empty());

    box.script({forms::vbYes});
    DeleteSelectedFiles(ftp());
    // The listing comes after the delete, so that it shows the folder without the deleted files.
    ASSERT_EQ(codes(), (std::vector<qint32>{ActionDelete, ActionList}));
    const clsActionPtr del = recorder.steps[0].action;
    ASSERT_EQ(del->Files()->Count(), 2);
    // Positions in the collection start at 1, so Item(2) is the second selected file, B.OVL.
    const orvanetalun::clsEntryInfoPtr f = del->Files()->Item(2);
    EXPECT_EQ(f->SourceFileName(), QStringLiteral("B.OVL"));
    EXPECT_EQ(f->SourceFilePath(), QStringLiteral("/"));
    // A delete names its file only as a source. The site commands further down carry the name in
    // DestFileName instead.
    EXPECT_EQ(f->DestFileName(), QString());
    EXPECT_EQ(f->EntryType(), eEntryType::tFile);
    EXPECT_EQ(recorder.steps[0].ip, kA);
    EXPECT_EQ(recorder.steps[1].ip, kA);
}

TEST_F(ExplorerCommands, DownloadGoesToTheLocalFolderAndListsUnlessThumbnails)
{
    showFiles({QStringLiteral("A.OVL")});
    select({kA + QStringLiteral("A.OVL")});
    DownloadSelectedFiles(ftp()); // pane closed: its stored folder, by default the data folder
    host.pane = &pane;
    pane.folder = QStringLiteral("/tmp/somewhere");
    DownloadSelectedFiles(ftp());
    // The recorder is not cleared between the two downloads, so steps 0 and 1 belong to the closed
    // pane and steps 2 and 3 to the open one.
    ASSERT_EQ(codes(), (std::vector<qint32>{ActionDownload, ActionList, ActionDownload, ActionList}));
    const orvanetalun::clsEntryInfoPtr first = recorder.steps[0].action->Files()->Item(1);
    // With no pane set on the host, the destination falls back to the data folder. Once a pane is
    // set, its current folder is used, as step 2 shows.
    EXPECT_EQ(first->DestFilePath(), data.path());
    EXPECT_EQ(first->DestFileName(), QStringLiteral("A.OVL"));
    EXPECT_EQ(first->Size(), QStringLiteral("100"));
    EXPECT_EQ(recorder.steps[2].action->Files()->Item(1)->DestFilePath(), QStringLiteral("/tmp/somewhere"));

    recorder.steps.clear();
    list().setListType(3); // a unit's listing
    list().SetListForThumbnailView();
    // The last part of the test only means something if the list really switched, so a failure
    // here ends the test.
    ASSERT_TRUE(list().InThumbnailMode());
    list().AddThumbnailItem(kA + QStringLiteral("A.OVL"), std::nullopt);
    select({kA + QStringLiteral("A.OVL")});
    DownloadSelectedFiles(ftp());
    // In thumbnail mode the download goes alone, without the listing that followed it in the
    // ordinary view.
    EXPECT_EQ(codes(), (std::vector<qint32>{ActionDownload}));
}

TEST_F(ExplorerCommands, SiteCommandsQueueOneActionEach)
{
    // Each pair holds a command and the one action code it has to queue. Unlike delete and
    // download, none of them adds a listing.
    const std::pair<void (*)(frmFTP&), qint32> rows[] = {{ScheduleEnableSelected, ActionScheduleEnable},
                                                         {ScheduleDisableSelected, ActionScheduleDisable},
                                                         {FadeInSelected, ActionFadeIn},
                                                         {FadeOutSelected, ActionFadeOut},
                                                         {CueSelected, ActionCue}};
    showFiles({QStringLiteral("A.OVL")});
    select({kA + QStringLiteral("A.OVL")});
    for (const auto& [command, code] : rows) {
        // Without this the codes of earlier commands would still be there, and the comparison with
        // a single code would fail from the second round on.
        recorder.steps.clear();
        command(ftp());
        ASSERT_EQ(codes(), (std::vector<qint32>{code}));
        EXPECT_EQ(recorder.steps[0].action->Files()->Item(1)->DestFileName(), QStringLiteral("A.OVL"));
    }
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(ExplorerCommands, Thumbnails)
{
    // All rows of an empty list: nothing.
    list().RemoveAll();
    // The second argument chooses the rows: 1 takes the whole list whatever is selected, and 2
    // takes the selected files, less those whose property window is open.
    PrepareDownLoadThumbnail(ftp(), 1);
    EXPECT_TRUE(recorder.steps.empty());

    showFiles({QStringLiteral("A.OVL"), QStringLiteral("B.OVL")});
    PrepareDownLoadThumbnail(ftp(), 1);
    ASSERT_EQ(codes(), (std::vector<qint32>{ActionThumbnail}));
    EXPECT_EQ(recorder.steps[0].action->Files()->Count(), 3); // every row, the folder included
    // The argument travels on in the action itself, so the code that carries the action out can
    // tell the two variants apart.
    EXPECT_EQ(recorder.steps[0].action->ThumbnailType, 1);

    // Property windows: one already open is shown again and not fetched.
    recorder.steps.clear();
    // Registers a form for A.OVL beforehand, which makes it count as already open. Of the two
    // selected files only B.OVL is then left to fetch.
    ftp().ThumbManager()->ThumbForms().Add(ftp().ThumbManager(), kA + QStringLiteral("A.OVL"));
    select({kA + QStringLiteral("A.OVL"), kA + QStringLiteral("B.OVL")});
    PrepareDownLoadThumbnail(ftp(), 2);
    ASSERT_EQ(codes(), (std::vector<qint32>{ActionThumbnail}));
    ASSERT_EQ(recorder.steps[0].action->Files()->Count(), 1);
    EXPECT_EQ(recorder.steps[0].action->Files()->Item(1)->Key(), kA + QStringLiteral("B.OVL"));

    // Every selected file open already: the action goes with no file.
    recorder.steps.clear();
    select({kA + QStringLiteral("A.OVL")});
    PrepareDownLoadThumbnail(ftp(), 2);
    ASSERT_EQ(codes(), (std::vector<qint32>{ActionThumbnail}));
    // Callers have to expect this: a type 2 action may hold no files at all, and its presence does
    // not mean that something will be fetched.
    EXPECT_EQ(recorder.steps[0].action->Files()->Count(), 0);
}

TEST_F(ExplorerCommands, RemovingAGroup)
{
    // A name that is not in the store ends the command before any question is asked.
    RemoveSelectedGroup(ftp(), QStringLiteral("Nope"));
    EXPECT_TRUE(box.calls().empty());

    box.script({forms::vbCancel});
    RemoveSelectedGroup(ftp(), QStringLiteral("G2"));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Delete Group G2?"));
    EXPECT_EQ(box.last().request.buttons, forms::vbOKCancel);
    EXPECT_TRUE(UnitsManager->Groups()->ItemExists(QStringLiteral("G2")));
    // Cancel must leave the store unmarked as well as unchanged; the flag records that the units
    // data was altered.
    EXPECT_FALSE(UnitsManager->DirtyUnitsFlag());

    // The list shows units: it stays as it is.
    const QStringList units = rowKeys();
    // G2 exists until this second attempt, because the cancelled one above left it in place.
    box.script({forms::vbOK});
    RemoveSelectedGroup(ftp(), QStringLiteral("G2"));
    EXPECT_FALSE(UnitsManager->Groups()->ItemExists(QStringLiteral("G2")));
    EXPECT_FALSE(node(QStringLiteral("G2")));
    EXPECT_TRUE(UnitsManager->DirtyUnitsFlag());
    EXPECT_EQ(rowKeys(), units);
    // Removing a group drops only the grouping. Its member unit stays in the hardware list.
    EXPECT_TRUE(UnitsManager->HardwareList()->ItemExists(kA));

    // The list shows the groups: it is rebuilt without the group.
    tree().setCurrentNode(node(QStringLiteral("Groups")));
    // Making the node current is not enough on its own here; the click handler is called as well,
    // so that the list is filled with the groups before one is removed.
    ftp().FTPTree_NodeClicked(node(QStringLiteral("Groups")));
    box.script({forms::vbOK});
    RemoveSelectedGroup(ftp(), QStringLiteral("G1"));
    // G2 went earlier in this test, so G1 was the last group and the rebuilt list has no rows.
    EXPECT_EQ(list().FTPListItems().Count(), 0);
}

TEST_F(ExplorerCommands, RemovingAUnitTakesItOutOfEveryGroup)
{
    // The cancelled attempt comes first, so that the unit is still there for the confirmed one.
    box.script({forms::vbCancel});
    DeleteHardware(ftp(), kA);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Delete Unit ") + kA + u'?');
    EXPECT_TRUE(UnitsManager->HardwareList()->ItemExists(kA));

    box.script({forms::vbOK});
    DeleteHardware(ftp(), kA);
    EXPECT_FALSE(UnitsManager->HardwareList()->ItemExists(kA));
    EXPECT_FALSE(node(kA));
    // Membership is stored in each group separately from the hardware list, so a deleted unit has
    // to be taken out of G1 and G2 one by one, or they would keep an address with no unit behind
    // it.
    EXPECT_FALSE(UnitsManager->Groups()->Item(QStringLiteral("G1"))->MembersList().ItemExists(kA));
    EXPECT_FALSE(UnitsManager->Groups()->Item(QStringLiteral("G2"))->MembersList().ItemExists(kA));
    EXPECT_TRUE(UnitsManager->DirtyUnitsFlag());
    EXPECT_EQ(rowKeys(), QStringList{kB}); // the list showed units

    // While the list shows a group, it is left alone.
    ftp().FTPTree_NodeClicked(node(QStringLiteral("G1")));
    ftp().FTPTree_NodeClicked(node(QStringLiteral("G2")));
    // The kind is set by hand after both clicks, and the rows are captured after that, so the
    // comparison below sees only what DeleteHardware does to them.
    list().setListType(4);
    const QStringList shown = rowKeys();
    box.script({forms::vbOK});
    DeleteHardware(ftp(), kB);
    EXPECT_EQ(rowKeys(), shown);

    // Earlier questions are still in the box's log, so the test compares counts: an address that
    // is not stored must add none.
    const std::size_t asked = box.calls().size();
    DeleteHardware(ftp(), QStringLiteral("10.7.0.99"));
    EXPECT_EQ(box.calls().size(), asked);
}

// A unit deleted through the window goes, its password with it, once the window's rows and
// nodes let go of it, while the unit read beside it stays.
TEST_F(ExplorerCommands, ADeletedUnitGoesOnceTheWindowLetsGoOfIt)
{
    // A weak pointer watches the entry without keeping it alive. A shared pointer held here would
    // itself prevent the release that the test looks for.
    const std::weak_ptr<orvanetalun::clsEntryInfo> deleted = UnitsManager->GetUnitInfo(kA);
    ASSERT_FALSE(deleted.expired());
    box.script({forms::vbOK});
    DeleteHardware(ftp(), kA);
    EXPECT_EQ(rowKeys(), QStringList{kB});
    // Expiry proves that no owner is left: not the store, nor a list row, nor a tree node.
    EXPECT_TRUE(deleted.expired());
    ASSERT_TRUE(UnitsManager->GetUnitInfo(kB));
    EXPECT_EQ(UnitsManager->GetUnitInfo(kB)->EntryText(), QStringLiteral("Beta"));
}

TEST_F(ExplorerCommands, LogoutAllQueuesOneLogoutPerConnection)
{
    // SetUp connected unit A, so that connection has to go before the case with no connections can
    // be tried.
    ftp().DeviceManager()->FTPConnections().Remove(kA);
    LogoutAllUnits(ftp());
    EXPECT_TRUE(recorder.steps.empty());
    connect(kA);
    connect(kB);
    LogoutAllUnits(ftp());
    // Steps are read per address, so the test does not depend on which unit is logged out first.
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionLogout}));
    EXPECT_EQ(recorder.codesOf(kB), (std::vector<qint32>{ActionLogout}));
}

// ---- on a fake unit ----

class ExplorerCommandsOnUnit : public ExplorerOnFakeUnit {
protected:
    // gtest calls this once, before the first test of the suite, and not before each one. State
    // that a test changes belongs in SetUp.
    static void SetUpTestSuite() { startUnit(QStringLiteral("127.0.0.32")); }
    void SetUp() override
    {
        ExplorerOnFakeUnit::SetUp();
        // With a pane set, downloads go to its folder, here the temporary one, and not to the data
        // folder.
        host.pane = &pane;
        pane.folder = local.path();
    }
    // Opens the unit and waits for its listing to hold the file.
    bool open(const QString& name)
    {
        tree().setCurrentNode(node(ip));
        ftp().FTPTree_NodeClicked(node(ip));
        return waitUntil([&] { return list().FTPListItems().ItemExists(ip + name); });
    }
    // Only rows of entry type 3 are selected. If a folder row came first in the selection, the
    // commands would do nothing.
    void selectAllFiles()
    {
        QItemSelectionModel* selection = ftp().listvFTP->selectionModel();
        selection->clearSelection();
        for (const clsFTPListItemPtr& r : list().FTPListItems())
            if (r->EntryType() == 3)
                selection->select(list().ListView()->model()->index(list().row(r->ControlKey()), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // gtest builds a new fixture object for each test, so every test gets its own empty folder,
    // and Qt removes it when the object is destroyed.
    QTemporaryDir local;
};

TEST_F(ExplorerCommandsOnUnit, DeleteGivesDeleThenAListing)
{
    ASSERT_TRUE(peer_->putUnitFile(ip, QStringLiteral("GONE.OVL"), "x"));
    ASSERT_TRUE(open(QStringLiteral("GONE.OVL")));
    selectAllFiles();
    box.script({forms::vbYes});
    DeleteSelectedFiles(ftp());
    // The count is part of the condition because an empty list also lacks the file: a list that
    // has been cleared but not yet refilled must not end the wait.
    ASSERT_TRUE(waitUntil([&] {
        return !list().FTPListItems().ItemExists(ip + QStringLiteral("GONE.OVL")) && list().FTPListItems().Count() > 0;
    }));
    EXPECT_FALSE(QFile::exists(peer_->unitPath(ip, QStringLiteral("GONE.OVL"))));
    const QStringList log = peer_->commands(ip);
    // Opening the unit has already caused a listing, so the log is searched for LIST only from the
    // DELE line onward. A search of the whole log would pass even if nothing were listed after the
    // delete.
    const auto dele = std::find_if(log.begin(), log.end(),
                                   [](const QString& l) { return l.contains(QLatin1String("DELE GONE.OVL")); });
    ASSERT_NE(dele, log.end()) << log.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(dele, log.end(), [](const QString& l) { return l.contains(QLatin1String("LIST")); }));
}

TEST_F(ExplorerCommandsOnUnit, DownloadGivesWhatCurlGets)
{
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
        GTEST_SKIP() << "curl is missing";
    // Arbitrary bytes make damage visible: a text-mode transfer that altered line endings, or one
    // that stopped early, would give a different file.
    const QByteArray bytes = testsupport::randomBytes(150000, 35);
    ASSERT_TRUE(peer_->putUnitFile(ip, QStringLiteral("BIG.OVL"), bytes));
    ASSERT_TRUE(peer_->putUnitFile(ip, QStringLiteral("SMALL.OVL"), "small"));
    ASSERT_TRUE(open(QStringLiteral("SMALL.OVL")));
    selectAllFiles();
    DownloadSelectedFiles(ftp());
    const QString big = local.filePath(QStringLiteral("BIG.OVL"));
    // The size is checked and not mere existence, since a file can exist on disk before all its
    // bytes have arrived.
    ASSERT_TRUE(waitUntil([&] {
        return testsupport::readFile(big).size() == bytes.size()
               && QFile::exists(local.filePath(QStringLiteral("SMALL.OVL")));
    }));
    // Lets the program finish its own transfers before curl opens a second session to the same
    // unit.
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }));

    QTemporaryDir byCurl;
    QProcess curl;
    // The time limit makes curl give up by itself, and -sS hides its progress but keeps its
    // errors, which the exit code check prints.
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("20"),
                                        QStringLiteral("-o"), byCurl.filePath(QStringLiteral("BIG.OVL")),
                                        QStringLiteral("ftp://%1:%2/BIG.OVL").arg(ip).arg(peer_->port())});
    ASSERT_TRUE(curl.waitForFinished(testsupport::kEventWaitMs));
    ASSERT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().toStdString();
    EXPECT_EQ(testsupport::readFile(big), testsupport::readFile(byCurl.filePath(QStringLiteral("BIG.OVL"))));
    EXPECT_EQ(testsupport::readFile(local.filePath(QStringLiteral("SMALL.OVL"))), QByteArray("small"));
}

TEST_F(ExplorerCommandsOnUnit, AHostileListedNameNeverLeavesTheFolder)
{
    // Windows reads the backslash as a separator, so used unchanged as a local name this would
    // point one level above the download folder.
    ASSERT_TRUE(peer_->putUnitFile(ip, QStringLiteral("..\\evil.ovl"), "evil"));
    ASSERT_TRUE(peer_->putUnitFile(ip, QStringLiteral("PLAIN.OVL"), "plain"));
    // The target lies one level inside the temporary folder. A file written to its parent would
    // therefore still be under local.path(), where the scan below finds it.
    const QString inner = QDir(local.path()).filePath(QStringLiteral("in"));
    QDir().mkpath(inner);
    pane.folder = inner;
    ASSERT_TRUE(open(QStringLiteral("PLAIN.OVL")));
    // The name must already be absent from the list, so the selection made next cannot include it.
    for (const clsFTPListItemPtr& r : list().FTPListItems())
        EXPECT_FALSE(r->EntryText().contains(QLatin1String("evil"))) << r->EntryText().toStdString();
    selectAllFiles();
    DownloadSelectedFiles(ftp());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(QDir(inner).filePath(QStringLiteral("PLAIN.OVL"))); }));
    // PLAIN.OVL may arrive before other work has ended. Waiting until the manager is idle keeps a
    // late write from being missed by the scan.
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }));
    QStringList written;
    // Hidden and system entries are included so that a file with an unusual name or attribute is
    // counted too.
    QDirIterator it(local.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(local.path()).relativeFilePath(it.next());
    // The loop below passes on an empty list, so this check makes sure the scan saw the file that
    // was expected.
    EXPECT_TRUE(written.contains(QStringLiteral("in/PLAIN.OVL")));
    for (const QString& w : written) {
        EXPECT_TRUE(w.startsWith(QLatin1String("in/"))) << w.toStdString();
        EXPECT_FALSE(w.contains(QLatin1String("evil"))) << w.toStdString();
    }
}

} // namespace

TEST_F(ExplorerCommandsOnUnit, ALogoStoredWithoutItsExtensionComesBackWithItWhenStrippingIsOn)
{
    // What the unit holds, and the local names a download gives with stripping on and off.
    struct Row {
        QString onUnit;
        QString stripOn;
        QString stripOff;
    };
    // Only a name without an extension is completed: STRIPPED becomes STRIPPED.ovl, in lower case.
    // KEPT.OVL does not get a second extension, and NOTES.TXT keeps its own.
    const std::vector<Row> rows = {
        {QStringLiteral("STRIPPED"), QStringLiteral("STRIPPED.ovl"), QStringLiteral("STRIPPED")},
        {QStringLiteral("KEPT.OVL"), QStringLiteral("KEPT.OVL"), QStringLiteral("KEPT.OVL")},
        {QStringLiteral("NOTES.TXT"), QStringLiteral("NOTES.TXT"), QStringLiteral("NOTES.TXT")},
    };
    // Each file contains its own name on the unit, so reading the local copy shows which file was
    // really saved under the expected name.
    for (const Row& r : rows)
        ASSERT_TRUE(peer_->putUnitFile(ip, r.onUnit, r.onUnit.toLatin1()));
    ASSERT_TRUE(open(QStringLiteral("STRIPPED")));
    for (const bool strip : {true, false}) {
        SCOPED_TRACE(strip);
        // A new folder for each pass keeps the files of the first pass from satisfying the waits
        // of the second.
        QTemporaryDir target;
        pane.folder = target.path();
        ftp().DeviceManager()->setStripExtensionFlag(strip);
        selectAllFiles();
        DownloadSelectedFiles(ftp());
        for (const Row& r : rows) {
            const QString local = target.filePath(strip ? r.stripOn : r.stripOff);
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(local); })) << local.toStdString();
            EXPECT_EQ(testsupport::readFile(local), r.onUnit.toLatin1());
        }
        // Under its one name only.
        EXPECT_FALSE(QFile::exists(target.filePath(strip ? rows[0].stripOff : rows[0].stripOn)));
        // The manager, the connection and its action queue all have to be at rest before the pass
        // ends, because the end of the pass deletes the target folder and the next pass changes
        // the strip flag. The connection is looked up again on each poll.
        ASSERT_TRUE(waitUntil([&] {
            const clsFTPConnectionPtr c = ftp().DeviceManager()->FTPConnections().Item(ip);
            return !ftp().DeviceManager()->Busy() && !c->Busy() && c->Actions().Count() == 0;
        }));
    }
}

// Drops on the explorer's tree and list, from the drop event on: uploads to three fake units,
// copies between units through the temporary folder, units joining a group, the Trash Can,
// and the firmware question that leaves the other units working.
#include "tests/manager/explorer/ExplorerWindowFixtures.h"

#include "manager/engine/Actions.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/ExplorerDropRules.h"
#include "manager/explorer/ExplorerDrops.h"
#include "manager/explorer/ExplorerListView.h"
#include "tests/common/logofile/CutLogos.h"
#include "tests/common/logofile/SampleLogo.h"
#include "tests/manager/model/JournalCases.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTreeWidget>
#include <QUrl>

using namespace explorertest;
using manager::clsFTPListItemPtr;
using testpeers::waitUntil;

namespace {

// Stored and expected files are compared by this digest, so a failed comparison prints 32 bytes
// for each side instead of a whole file, which can be megabytes long here.
QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Truncate drops old content, so writing a shorter file over a longer one leaves no tail. A write
// that takes fewer bytes than given counts as failure, and f closes on return, before a test drops
// the file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Stands in for the explorer's status line and upgrade window. It keeps the status texts and
// upgrade lines in arrival order, so a test can look for "Uploaded file: ..." or for the reason of
// an aborted upgrade. The other notifications do nothing, apart from the indicator colour, which
// is stored and handed back.
struct Reports : manager::ExplorerReports {
    QStringList upgradeInfo;
    QStringList texts;
    int indicator = Green;
    void setStatusText(const QString& text) override { texts << text; }
    int IndicatorColor() const override { return indicator; }
    void setIndicatorColor(int value) override { indicator = value; }
    void SetToReady() override {}
    void StartErrorIndication() override {}
    void AddUpgradeInfo(const QString& line) override { upgradeInfo << line; }
    void SetUpgradeNodeDone(const QString&) override {}
    void SetUpgradeNodeError(const QString&) override {}
};

// Replaces the list's selection with the rows of the given item keys. The listing must already
// hold them: a key that is not listed fails the test and ends this helper, leaving the rows before
// it selected.
void selectRows(manager::frmFTP& ftp, const QStringList& keys)
{
    QItemSelectionModel* selection = ftp.listvFTP->selectionModel();
    selection->clearSelection();
    for (const QString& key : keys) {
        const clsFTPListItemPtr r = ftp.FTPList()->FTPListItems().Item(key);
        ASSERT_TRUE(r) << key.toStdString();
        // A key is not a row number: the item's ControlKey leads to its current row, and the Rows
        // flag widens the index in column 0 to the full row.
        selection->select(ftp.FTPList()->ListView()->model()->index(ftp.FTPList()->row(r->ControlKey()), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// A logo file of no sections (header, end marker), then anything as its placement and data.
QByteArray logoBytes(int size, quint32 seed)
{
    // The fixed part is 4 + 12 = 16 bytes, so logoBytes(10, 70) makes a file of 26 bytes. With no
    // sections there is nothing that says how much data must follow, so any size passes as a logo.
    return QByteArray("OVL\x1A", 4) + QByteArray(12, '\0') + testsupport::randomBytes(size, seed);
}

// Loopback addresses of the two units on recording connections. The tests also use them as keys,
// for tree nodes, list rows, group members and the hardware list.
const QString kA = QStringLiteral("127.0.0.61");
const QString kB = QStringLiteral("127.0.0.62");

} // namespace

// ---- on recording connections ----

class ExplorerDrops : public ExplorerWindowTest {
protected:
    // Runs before each test of this fixture. Both units and their groups must be written before
    // load, which opens the window on them.
    void SetUp() override
    {
        // Each group starts with one unit. That lets a test drop both units on Pair and tell the
        // member already there (kA) from the one that joins (kB).
        writeUnits({{kA, QStringLiteral("Unit 61")}, {kB, QStringLiteral("Unit 62")}},
                   {{QStringLiteral("Pair"), {kA}}, {QStringLiteral("Other"), {kB}}});
        ASSERT_TRUE(load());
        local = data.filePath(QStringLiteral("L.OVL"));
        ASSERT_TRUE(writeFile(local, "logo"));
    }
    // Picks the recorded steps with one action code, for one unit or, with an empty ip, for both.
    // The pointers lead into recorder.steps itself and keep its order, so fetch them again after a
    // further drop rather than keeping old ones.
    std::vector<const Step*> stepsOf(qint32 code, const QString& ip = {}) const
    {
        std::vector<const Step*> out;
        for (const Step& st : recorder.steps)
            if (st.code == code && (ip.isEmpty() || st.ip == ip))
                out.push_back(&st);
        return out;
    }
    QString local;
};

// Shift must stop a drop of files as well as a drop of list rows. The same file drop is then made
// without Shift: it records uploads, which shows that the empty recorder before it was due to the
// modifier and not to a drop that could never work.
TEST_F(ExplorerDrops, ShiftDropsChangeNothing)
{
    Dropper drop{ftp()};
    drop.onNode(manager::clsFTPTree::kUnitsKey, Dropper::files({local}), Qt::ShiftModifier);
    drop.onNode(QStringLiteral("Pair"), Dropper::remoteRows(), Qt::ShiftModifier);
    EXPECT_TRUE(recorder.steps.empty());
    drop.onNode(manager::clsFTPTree::kUnitsKey, Dropper::files({local}));
    const std::vector<const Step*> uploads = stepsOf(manager::ActionUpload);
    ASSERT_EQ(uploads.size(), 2u) << "one upload step on each unit";
    // Item counts from 1, so Item(1) is the first and here the single file of the action.
    EXPECT_EQ(uploads[0]->action->Files()->Item(1)->SourceFilePath(), local);
    // A drop on the units node is not followed by a listing, unlike a drop on the list of a shown
    // unit, which LocalRowsOnTheListGoToTheShownUnit checks.
    EXPECT_TRUE(stepsOf(manager::ActionList).empty());
}

// One story in four drops, each building on the state the one before it left: kB joins Pair, kA
// leaves Pair, kB is deleted, and the group Other is kept because its question is cancelled. The
// order can't be changed without changing the expected counts.
TEST_F(ExplorerDrops, UnitsJoinAGroupAndLeaveItThroughTheTrashCan)
{
    Dropper drop{ftp()};
    tree().setCurrentNode(node(manager::clsFTPTree::kUnitsKey));
    // The click handler is called directly after the node is made current, so that the list holds
    // the units' rows before selectRows looks them up by key.
    ftp().FTPTree_NodeClicked(node(manager::clsFTPTree::kUnitsKey));
    selectRows(ftp(), {kA, kB});
    drop.onNode(QStringLiteral("Pair"), Dropper::remoteRows());
    // A reference, so the check after the Trash Can drop sees the same live collection. That works
    // because the group Pair itself is not deleted in this test.
    const manager::clsGroupMembers& members =
        manager::UnitsManager->Groups()->Item(QStringLiteral("Pair"))->MembersList();
    // Two units were dropped, but kA was a member before, so the count goes from 1 to 2 and not to
    // 3.
    EXPECT_EQ(members.Count(), 2);
    EXPECT_TRUE(members.ItemExists(kB));
    EXPECT_TRUE(manager::UnitsManager->DirtyUnitsFlag());
    // Joining a group changes the stored units and groups and sets the dirty flag; nothing is sent
    // to a unit.
    EXPECT_TRUE(recorder.steps.empty());

    // the group's listing: its units dropped on the Trash Can leave the group only
    manager::UnitsManager->setDirtyUnitsFlag(false);
    tree().setCurrentNode(node(QStringLiteral("Pair")));
    ftp().FTPTree_NodeClicked(node(QStringLiteral("Pair")));
    selectRows(ftp(), {kA});
    drop.onNode(manager::clsFTPTree::kRecycleBinKey, Dropper::remoteRows());
    EXPECT_FALSE(members.ItemExists(kA));
    EXPECT_FALSE(list().FTPListItems().ItemExists(kA));
    // The flag was cleared before this drop, so it is the removal from the group that has set it
    // again.
    EXPECT_TRUE(manager::UnitsManager->DirtyUnitsFlag());
    // The listing decides what the Trash Can does: from a group's listing the unit stays in the
    // hardware list, from the units listing further down it is deleted.
    EXPECT_TRUE(manager::UnitsManager->HardwareList()->ItemExists(kA));
    EXPECT_TRUE(box.calls().empty());

    // from the units list: each unit is deleted after its confirmation
    tree().setCurrentNode(node(manager::clsFTPTree::kUnitsKey));
    ftp().FTPTree_NodeClicked(node(manager::clsFTPTree::kUnitsKey));
    selectRows(ftp(), {kB});
    // The answer is queued before the drop because the question is asked and answered while the
    // drop event runs; the checks follow without a wait.
    box.script({forms::vbOK});
    drop.onNode(manager::clsFTPTree::kRecycleBinKey, Dropper::remoteRows());
    EXPECT_EQ(box.calls().size(), 1u);
    EXPECT_FALSE(manager::UnitsManager->HardwareList()->ItemExists(kB));
    EXPECT_FALSE(node(kB));

    // groups dropped on the Trash Can go after theirs
    tree().setCurrentNode(node(manager::clsFTPTree::kGroupsKey));
    ftp().FTPTree_NodeClicked(node(manager::clsFTPTree::kGroupsKey));
    selectRows(ftp(), {QStringLiteral("Other")});
    box.script({forms::vbCancel});
    drop.onNode(manager::clsFTPTree::kRecycleBinKey, Dropper::remoteRows());
    EXPECT_TRUE(manager::UnitsManager->Groups()->ItemExists(QStringLiteral("Other")));
    // The box keeps its calls over the whole test: one for deleting kB and one for the group. The
    // cancelled question was asked, then, and the group stayed because of the answer.
    EXPECT_EQ(box.calls().size(), 2u);
}

// A drop on the list itself has no target node. Its unit comes from the address the list is set
// to, here kB, so kA must get nothing.
TEST_F(ExplorerDrops, LocalRowsOnTheListGoToTheShownUnit)
{
    // The files of a local drag are read from the pane's selection, so the pane has to be in place
    // and filled before the drop.
    host.pane = &pane;
    pane.selected = {{local, QStringLiteral("L.OVL")}};
    list().setListType(3);
    list().setIPAddress(kB);
    // The event carries no data object; the source type alone says that the dropped rows are those
    // of the local pane.
    ftp().FTPList_ItemsDragDrop(nullptr, int(orvanetalun::eSourceType::tLocalControlSource), 1, 0);
    const std::vector<const Step*> uploads = stepsOf(manager::ActionUpload, kB);
    const std::vector<const Step*> listings = stepsOf(manager::ActionList, kB);
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(listings.size(), 1u);
    // Both pointers lead into recorder.steps, so the lower address is the step recorded first. A
    // listing ahead of the upload would not show the new file.
    EXPECT_LT(uploads[0], listings[0]) << "the listing follows the upload";
    EXPECT_EQ(uploads[0]->action->Files()->Item(1)->SourceFilePath(), local);
    EXPECT_TRUE(stepsOf(manager::ActionUpload, kA).empty());
}

// The drag data names the local list but holds no paths; those come from pane.selected when the
// drop is handled. One of the two selected files does not exist, and the drop must go on with the
// other instead of failing as a whole.
TEST_F(ExplorerDrops, LocalRowsOnAUnitNodeGoToThatUnit)
{
    host.pane = &pane;
    pane.selected = {{local, QStringLiteral("L.OVL")},
                     {data.filePath(QStringLiteral("missing.ovl")), QStringLiteral("missing.ovl")}};
    Dropper{ftp()}.onNode(kA, manager::MakeDragData(manager::kLocalListName));
    const std::vector<const Step*> uploads = stepsOf(manager::ActionUpload, kA);
    ASSERT_EQ(uploads.size(), 1u);
    const auto files = uploads[0]->action->Files();
    ASSERT_EQ(files->Count(), 1) << "a file that is not there is left out";
    EXPECT_EQ(files->Item(1)->SourceFilePath(), local);
    EXPECT_TRUE(stepsOf(manager::ActionUpload, kB).empty());
}

// ---- on fake units ----

class ExplorerDropsOnUnits : public ExplorerWindowTest {
protected:
    // unit(n) ends in 71 + n, so unit(0) ends in 71 and unit(4) in 75, clear of the two addresses
    // used on recording connections.
    static constexpr int kFirst = 71;
    static QString unit(int n) { return QStringLiteral("127.0.0.%1").arg(kFirst + n); }
    // Units 0 to 2 are plain, unit 3 is slow and unit 4 reports a model no firmware is for.
    static void SetUpTestSuite()
    {
        // The five units start once and serve every test of the suite, so what one test stores is
        // still there for the next until load removes it. Tests that must act while an upload is
        // running use the slow unit 3.
        testpeers::FtpPeerOptions o;
        for (int n = 0; n < 5; ++n) {
            testpeers::FtpUnit u;
            u.address = unit(n);
            if (n == 3)
                u.rate = 400000;
            if (n == 4)
                u.model = QStringLiteral("XY9999");
            o.units.push_back(u);
        }
        // A null result is allowed here; load checks for it and skips.
        peer_ = testpeers::startedPeer(o);
    }
    static void TearDownTestSuite()
    {
        // Reset after the delete because the derived fixture ExplorerDropsInAFolder shares this
        // static pointer and starts a peer of its own for its suite.
        delete peer_;
        peer_ = nullptr;
    }
    // Writes the chosen units and groups, then opens the window with real connections to the fake
    // units. It hides the load of the base class, which it calls with the changed setup. A unit
    // that is not in the list is unknown to the window, although the peer still serves it.
    void load(const std::vector<int>& units, const std::vector<std::pair<QString, QStringList>>& groups = {})
    {
        if (!peer_)
            GTEST_SKIP() << "the fake units did not start";
        std::vector<UnitRow> rows;
        rows.reserve(units.size());
        for (int n : units)
            rows.push_back({unit(n), QStringLiteral("Unit %1").arg(n)});
        writeUnits(rows, groups);
        auto s = setup();
        // Without the hooks the steps are no longer just recorded: the window makes its own FTP
        // connections, to the port the peer listens on.
        s.connectionHooks.reset();
        s.ftpPort = peer_->port();
        s.reports = &reports;
        ASSERT_TRUE(ExplorerWindowTest::load(std::move(s)));
        // Clears what earlier tests left in the top folder of the loaded units. This does not go
        // into folders: files in [LOGOS] and [boot] stay, so tests there need names of their own
        // or must put their file anew. A test's own unit files have to be put after load.
        for (int n : units)
            for (const QString& f : QDir(peer_->unitPath(unit(n), QString())).entryList(QDir::Files))
                QFile::remove(peer_->unitPath(unit(n), f));
    }
    void TearDown() override
    {
        // Every session is closed before the window goes, so none is left open on the peer that
        // the next test shares. After a skipped load there is no peer or window to close.
        if (peer_ && window && window->DeviceManager()) {
            manager::LogoutAllUnits(*window);
            waitUntil([&] { return window->DeviceManager()->FTPConnections().Count() == 0; },
                      testsupport::kEventWaitMs);
        }
    }
    // The file lies in a folder of this test alone. Calling it again with the same name replaces
    // the content in place, in the same file, which matters to a test that has the file open
    // elsewhere.
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        QString path = QDir(files.path()).filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    // The folder of the unit that holds name ("" for its top folder), or "none".
    QString folderOf(int n, const QString& name)
    {
        // The folders are searched in this order and the first hit counts: a file in both the top
        // folder and [LOGOS] is reported as "", the top folder. Only existence is tested, so a
        // file still being stored may count already; use holds to wait for its content.
        for (const QString& folder : {QString(), QStringLiteral("[LOGOS]"), QStringLiteral("[boot]")})
            if (QFile::exists(peer_->unitPath(unit(n), folder.isEmpty() ? name : folder + u'/' + name)))
                return folder;
        return QStringLiteral("none");
    }
    bool holds(int n, const QString& name, const QByteArray& bytes)
    {
        // Compares the whole content, so a file that has arrived in part does not pass. That makes
        // it fit as the condition of a wait.
        return sha256(peer_->unitFileBytes(unit(n), name)) == sha256(bytes);
    }

    static inline testpeers::FtpPeer* peer_ = nullptr;
    QTemporaryDir files;
    Reports reports;
};

// Two files dropped on the units node go to all three units, one large and one small, so the queue
// of each unit has more than one store to finish.
TEST_F(ExplorerDropsOnUnits, FilesOnUnitsReachEveryUnit)
{
    load({0, 1, 2});
    std::map<QString, int32_t> iconAtLogin;
    // The icon is read inside the signal, while the unit is connected. Read after the waits below,
    // it would already show the unit logged out.
    QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::LoginComplete, ftp().DeviceManager(),
                     [&](const QString& ip) { iconAtLogin[ip] = node(ip)->StateIcon(); });
    const QByteArray one = testsupport::randomBytes(70000, 61);
    const QByteArray two = testsupport::randomBytes(1000, 62);
    Dropper{ftp()}.onNode(manager::clsFTPTree::kUnitsKey, Dropper::files({localFile(QStringLiteral("ONE.OVL"), one),
                                                                          localFile(QStringLiteral("TWO.OVL"), two)}));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int n = 0; n < 3; ++n)
                if (!holds(n, QStringLiteral("ONE.OVL"), one) || !holds(n, QStringLiteral("TWO.OVL"), two))
                    return false;
            return true;
        },
        testsupport::kEventWaitMs));
    // Full content on the units does not yet mean that the manager has finished: it still has to
    // see the stores confirmed and empty its queue.
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    // connected while they work (a finished queue logs the units out again)
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(iconAtLogin[unit(n)], int32_t(orvanetalun::eStateIcon::tConnectedUnit)) << n;
}

// A folder has a node once its unit has been opened and listed, so the unit is clicked first and
// the node awaited. The content proves where the file is, the command log how it got there.
TEST_F(ExplorerDropsOnUnits, FilesOnAFolderNodeGoIntoThatFolder)
{
    load({0});
    const QString ip = unit(0);
    tree().setCurrentNode(node(ip));
    ftp().FTPTree_NodeClicked(node(ip));
    // A folder's key is the unit's address followed directly by the folder name, with no slash
    // between them.
    const QString folderKey = ip + QStringLiteral("[boot]");
    ASSERT_TRUE(waitUntil([&] { return bool(node(folderKey)); }, testsupport::kEventWaitMs));
    const QByteArray bytes = testsupport::randomBytes(5000, 63);
    Dropper{ftp()}.onNode(folderKey, Dropper::files({localFile(QStringLiteral("IN.OVL"), bytes)}));
    ASSERT_TRUE(waitUntil([&] { return holds(0, QStringLiteral("[boot]/IN.OVL"), bytes); }, testsupport::kEventWaitMs));
    const QStringList log = peer_->commands(ip);
    const qsizetype cwd = log.lastIndexOf(QStringLiteral("CWD [boot]"));
    const qsizetype stor = log.lastIndexOf(QStringLiteral("STOR IN.OVL"));
    ASSERT_GE(cwd, 0) << log.join(u'\n').toStdString();
    // The last CWD and the last STOR are compared because the peer's log can hold earlier ones. As
    // cwd is at least 0 and a missing command gives -1, this also fails when there was no STOR.
    EXPECT_GT(stor, cwd);
}

// Units 0 and 2 are members and unit 1, between them, is not. Its folder is checked after the
// manager is idle; before that, a missing file could just mean that the upload had not come yet.
TEST_F(ExplorerDropsOnUnits, FilesOnAGroupReachOnlyItsMembers)
{
    load({0, 1, 2}, {{QStringLiteral("Ends"), {unit(0), unit(2)}}});
    const QByteArray bytes = testsupport::randomBytes(3000, 64);
    Dropper{ftp()}.onNode(QStringLiteral("Ends"), Dropper::files({localFile(QStringLiteral("G.OVL"), bytes)}));
    ASSERT_TRUE(
        waitUntil([&] { return holds(0, QStringLiteral("G.OVL"), bytes) && holds(2, QStringLiteral("G.OVL"), bytes); },
                  testsupport::kEventWaitMs));
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    EXPECT_FALSE(QFile::exists(peer_->unitPath(unit(1), QStringLiteral("G.OVL"))));
}

// First a drop, which copies a file from unit 0 to unit 1 and keeps the original. Then the plan
// such a drop makes is changed by hand into a move, since a drop gives no way to ask for one.
TEST_F(ExplorerDropsOnUnits, FileRowsCopyAndMoveBetweenUnits)
{
    load({0, 1});
    const QByteArray bytes = testsupport::randomBytes(90000, 65);
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("COPY.OVL"), bytes));
    tree().setCurrentNode(node(unit(0)));
    ftp().FTPTree_NodeClicked(node(unit(0)));
    const QString key = unit(0) + QStringLiteral("COPY.OVL");
    // The row must be listed before it can be selected; for a file in the top folder its key is
    // the unit's address followed by the file name.
    ASSERT_TRUE(waitUntil([&] { return list().FTPListItems().ItemExists(key); }, testsupport::kEventWaitMs));
    selectRows(ftp(), {key});
    Dropper{ftp()}.onNode(unit(1), Dropper::remoteRows());
    ASSERT_TRUE(waitUntil([&] { return holds(1, QStringLiteral("COPY.OVL"), bytes); }, testsupport::kEventWaitMs));
    // The two units never talk to each other: the file is downloaded into Temp and uploaded from
    // there, and the downloaded file is still in Temp afterwards.
    EXPECT_EQ(
        sha256(testsupport::readFile(QDir(data.filePath(QStringLiteral("Temp"))).filePath(QStringLiteral("COPY.OVL")))),
        sha256(bytes))
        << "the copy passes through Temp";
    EXPECT_TRUE(holds(0, QStringLiteral("COPY.OVL"), bytes)) << "a drop never moves";

    // the same plan as a move also deletes the file on its unit
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    // Takes the copy away again, so that the file found on unit 1 below can only have come from
    // the move.
    QFile::remove(peer_->unitPath(unit(1), QStringLiteral("COPY.OVL")));
    // ControlsOnNode works from this description of the list instead of the window itself: the
    // unit shown, the selected rows and the temporary folder.
    manager::DropWorld world;
    world.list.ipAddress = unit(0);
    world.list.selected = list().SelectedItems();
    world.tempFilesFolder = ftp().TempFilesFolder();
    manager::DropPlan plan = manager::ControlsOnNode(*node(unit(1)), world);
    ASSERT_EQ(plan.steps.size(), 1u);
    // The one step of the plan keeps its file, source and target; just its mode changes from the
    // copy to the move.
    plan.steps[0].mode = manager::ActionRemoteMove;
    manager::RunDropPlan(*ftp().DeviceManager(), plan);
    ASSERT_TRUE(waitUntil(
        [&] {
            // Both halves are awaited together, as the file is deleted on unit 0 in addition to
            // being stored on unit 1, and either could be seen first.
            return holds(1, QStringLiteral("COPY.OVL"), bytes)
                   && !QFile::exists(peer_->unitPath(unit(0), QStringLiteral("COPY.OVL")));
        },
        testsupport::kEventWaitMs));
}

// An open question must hold up the unit it is about and no other. Unit 3 takes a slow upload
// while unit 4 waits for an answer on its firmware; progress of unit 3 is counted while the box is
// open.
TEST_F(ExplorerDropsOnUnits, FirmwareQuestionLeavesTheOtherUnitsWorking)
{
    load({3, 4});
    // The box stays open until answerOpen is called, which leaves time to watch the other unit
    // meanwhile.
    box.setHoldOpen(true);
    int progressWhileOpen = 0;
    QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::UploadProgress, ftp().DeviceManager(),
                     [&](const QString& ip, qint32, qint32) {
                         // Progress before the question opens proves nothing, so it is not
                         // counted.
                         if (ip == unit(3) && box.openCount() > 0)
                             ++progressWhileOpen;
                     });
    // a slow upload to one unit, a firmware file of another model for the other
    const QByteArray big = testsupport::randomBytes(600000, 66);
    localFile(QStringLiteral("SLOW.OVL"), big);
    Dropper{ftp()}.onNode(unit(3), Dropper::files({QDir(files.path()).filePath(QStringLiteral("SLOW.OVL"))}));

    // The upgrade is put together by hand and queued directly, without a drop: one unit, one file,
    // then SetNextAction to start it.
    auto action = std::make_shared<manager::clsAction>();
    action->Action = manager::ActionFirmwareUpgrade;
    orvanetalun::clsEntryInfoPtr target = manager::UnitsManager->GetUnitInfo(unit(4));
    action->Units()->Add(target);
    auto fw = orvanetalun::clsEntryInfo::create();
    fw->setSourceFilePath(localFile(QStringLiteral("fw.bin"), testsupport::randomBytes(4000, 67)));
    fw->setSourceFileName(QStringLiteral("fw.bin"));
    fw->setDestFileName(QStringLiteral("app"));
    fw->setEntryType(orvanetalun::eEntryType::tFile);
    // The file is for tSD7310KQ while unit 4 reports the model XY9999. That mismatch is what
    // brings up the question.
    fw->setBinFileType(orvanetalun::eUnitName::tSD7310KQ);
    action->Files()->Add(fw);
    ftp().DeviceManager()->Actions().Add(action);
    ftp().DeviceManager()->SetNextAction();

    ASSERT_TRUE(waitUntil([&] { return box.openCount() == 1; }, testsupport::kEventWaitMs));
    // The words are matched exactly as the program spells them.
    EXPECT_TRUE(box.openRequest().text.contains(QStringLiteral(" not combatable with product ")));
    ASSERT_TRUE(waitUntil([&] { return progressWhileOpen >= 3; }, testsupport::kEventWaitMs))
        << "the other unit reports on";
    ASSERT_TRUE(ftp().DeviceManager()->FTPConnections().Item(unit(4))->Busy()) << "the asked unit waits";
    EXPECT_TRUE(box.answerOpen(forms::vbNo));
    // Compared right after the answer, without a wait: the refusal is reported while answerOpen
    // runs, and as the one line of the list.
    EXPECT_EQ(reports.upgradeInfo,
              QStringList{QStringLiteral("Error in ") + unit(4)
                          + QStringLiteral(": Firmware upgrade aborted due to incompatible firmware file.")});
    ASSERT_TRUE(waitUntil([&] { return holds(3, QStringLiteral("SLOW.OVL"), big); }, testsupport::kEventWaitMs));
    // "app" is the DestFileName set above. load does not clear [boot], so this check also depends
    // on no other test storing a file of that name there.
    EXPECT_FALSE(QFile::exists(peer_->unitPath(unit(4), QStringLiteral("[boot]/app"))));
}

// The target folder must not depend on whether the unit has a session. The same bytes go to unit
// 0, which is connected and shown, and to unit 1, which is not, and both must end up in the top
// folder.
TEST_F(ExplorerDropsOnUnits, FilesOnAUnitGoIntoOneFolderConnectedOrNot)
{
    load({0, 1});
    // With a logo already in [LOGOS] on both units, that folder exists and would be a possible
    // place for the new logo files too.
    for (int n : {0, 1})
        ASSERT_TRUE(peer_->putUnitFile(unit(n), QStringLiteral("[LOGOS]/KEEP.OVL"), logoBytes(10, 70)));
    // unit 0 is connected and its top folder is shown; unit 1 has no connection
    tree().setCurrentNode(node(unit(0)));
    ftp().FTPTree_NodeClicked(node(unit(0)));
    ASSERT_TRUE(waitUntil([&] { return bool(node(unit(0) + QStringLiteral("[LOGOS]"))); }, testsupport::kEventWaitMs));
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    ASSERT_TRUE(ftp().DeviceManager()->FTPConnections().ItemExists(unit(0)));
    // The two checks pin down the starting point; if unit 1 were connected as well, the test would
    // compare the same case twice.
    ASSERT_FALSE(ftp().DeviceManager()->FTPConnections().ItemExists(unit(1)));

    const QByteArray bytes = logoBytes(2000, 71);
    Dropper drop{ftp()};
    drop.onNode(unit(0), Dropper::files({localFile(QStringLiteral("ON0.OVL"), bytes)}));
    drop.onNode(unit(1), Dropper::files({localFile(QStringLiteral("ON1.OVL"), bytes)}));
    ASSERT_TRUE(waitUntil(
        [&] {
            return folderOf(0, QStringLiteral("ON0.OVL")) != QStringLiteral("none")
                   && folderOf(1, QStringLiteral("ON1.OVL")) != QStringLiteral("none");
        },
        testsupport::kEventWaitMs));
    // An empty name is folderOf's answer for the top folder, not for a missing file, which would
    // be "none".
    EXPECT_EQ(folderOf(0, QStringLiteral("ON0.OVL")), QString()) << "the unit's top folder";
    EXPECT_EQ(folderOf(1, QStringLiteral("ON1.OVL")), QString()) << "the unit's top folder";
    EXPECT_TRUE(box.calls().empty()) << "logo files are not questioned";
}

// A file is questioned when its name says logo and its bytes do not. The answer decides about that
// file alone: the second file of each drop is a proper logo and has to arrive whatever the user
// says.
TEST_F(ExplorerDropsOnUnits, AFileNamedAsALogoThatIsNotOneGoesOnlyWhenTheUserSaysSo)
{
    load({0});
    // The length is given because the bytes contain a zero, where a plain C string would end: six
    // binary bytes and the four letters make 10.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + testsupport::randomBytes(500, 72);
    struct Case {
        QString name;
        QByteArray bytes;
        int answer;
        bool asked;
        bool uploaded;
    };
    // The extension counts in small letters too, and an empty file is no logo. REAL.OVL has the
    // logo header and PHOTO.JPG does not claim to be a logo, so both go without a question; their
    // vbNo is never used.
    const Case cases[] = {
        {QStringLiteral("PHOTO.OVL"), jpeg, forms::vbNo, true, false},
        {QStringLiteral("PHOTO2.ovl"), jpeg, forms::vbYes, true, true},
        {QStringLiteral("EMPTY.OVL"), QByteArray(), forms::vbNo, true, false},
        {QStringLiteral("REAL.OVL"), logoBytes(300, 73), forms::vbNo, false, true},
        {QStringLiteral("PHOTO.JPG"), jpeg, forms::vbNo, false, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A new name for each round: the content is the same each time, so a file left from the
        // round before would otherwise end the wait at once.
        const QString sync = QStringLiteral("SYNC%1.OVL").arg(++round);
        const QByteArray syncBytes = logoBytes(100, 74);
        const size_t before = box.calls().size();
        // Scripted only when a question is due; an answer nobody takes would be left over for a
        // later round.
        if (c.asked)
            box.script({c.answer});
        Dropper{ftp()}.onNode(unit(0), Dropper::files({localFile(c.name, c.bytes), localFile(sync, syncBytes)}));
        ASSERT_EQ(box.calls().size(), before + (c.asked ? 1u : 0u));
        if (c.asked) {
            const forms::MsgBoxRequest& asked = box.calls().back().request;
            EXPECT_TRUE(asked.text.contains(c.name)) << asked.text.toStdString();
            EXPECT_EQ(asked.buttons, forms::vbYesNo);
        }
        ASSERT_TRUE(waitUntil([&] { return holds(0, sync, syncBytes); }, testsupport::kEventWaitMs))
            << "the other file goes";
        ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
        // Checked once the second file has arrived and the manager is idle, so a missing file was
        // held back and is not just late.
        EXPECT_EQ(QFile::exists(peer_->unitPath(unit(0), c.name)), c.uploaded);
    }
}

// A logo cut inside its pixel data or before its sections end is refused on every road a drop takes, with
// the reason, and the unit gets nothing of the drop; the whole logo goes.
TEST_F(ExplorerDropsOnUnits, ACutLogoIsUploadedOnNoRoad)
{
    // Five roads times two cuts make ten rounds. Each round first drops a whole logo together with
    // a cut one, which must be refused as a pair with one message, and then a whole logo alone,
    // which must arrive and so shows that the road itself works.
    load({0});
    host.pane = &pane;
    const sample::PixelLayoutCase layout = sample::pixelLayouts().front();
    const QByteArray whole = logofile::serializeLogoFile(layout.contents);
    const QString folderKey = unit(0) + QStringLiteral("[boot]");
    tree().setCurrentNode(node(unit(0)));
    ftp().FTPTree_NodeClicked(node(unit(0)));
    // The folder road needs its node, which appears with the unit's listing, and the drops should
    // start from an idle manager.
    ASSERT_TRUE(
        waitUntil([&] { return bool(node(folderKey)) && !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));

    struct Road {
        const char* name;
        std::function<void(const QStringList&)> drop;
    };
    // Puts the paths into the local pane as its selection, which is where the two roads with local
    // rows take their files from.
    const auto localRows = [&](const QStringList& paths) {
        pane.selected.clear();
        for (const QString& p : paths)
            pane.selected.push_back({p, QFileInfo(p).fileName()});
    };
    const Road roads[] = {
        {"files on Units",
         [&](const QStringList& p) { Dropper{ftp()}.onNode(manager::clsFTPTree::kUnitsKey, Dropper::files(p)); }},
        {"files on the unit", [&](const QStringList& p) { Dropper{ftp()}.onNode(unit(0), Dropper::files(p)); }},
        {"files on a folder", [&](const QStringList& p) { Dropper{ftp()}.onNode(folderKey, Dropper::files(p)); }},
        {"local rows on the unit",
         [&](const QStringList& p) {
             localRows(p);
             Dropper{ftp()}.onNode(unit(0), manager::MakeDragData(manager::kLocalListName));
         }},
        {"local rows on the list",
         [&](const QStringList& p) {
             localRows(p);
             list().setListType(3); // the unit's own listing, whatever a road before opened
             list().setIPAddress(unit(0));
             std::unique_ptr<QMimeData> rows(manager::MakeDragData(manager::kLocalListName));
             // The point lies outside the list's area, on no row, so the drop is meant for the
             // listing as a whole. The mime data stays owned by rows and must live until the call
             // returns.
             ftp().FTPList()->myListView_OLEDragDrop(rows.get(), Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
         }},
    };
    // The logo's pixel data comes last in the file, so leaving out the final byte cuts there,
    // while keeping 30 bytes ends the file among its sections. Each place has a reason of its own
    // in the message.
    const struct Cut {
        const char* name;
        qsizetype keep;
        const char* reason;
    } cuts[] = {
        {"pixel data", whole.size() - 1, "its pixel data holds"},
        {"sections", 30, "The Logo File ends inside"},
    };
    int round = 0;
    for (const Road& road : roads) {
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(std::string(road.name) + ", cut in its " + cut.name);
            ++round;
            const QString cutName = QStringLiteral("CUT%1.OVL").arg(round);
            const QString other = QStringLiteral("OTHER%1.OVL").arg(round);
            const size_t asked = box.calls().size();
            // The whole file comes first in the list, so the drop must check all its files before
            // it starts with any of them.
            road.drop({localFile(other, whole), localFile(cutName, whole.left(cut.keep))});
            ASSERT_EQ(box.calls().size(), asked + 1);
            const QString text = box.calls().back().request.text;
            EXPECT_TRUE(text.contains(cutName + QStringLiteral(" cannot be uploaded"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(cut.reason))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("Nothing was uploaded."))) << text.toStdString();
            // The whole logo alone goes by the same road; by then nothing of the refused drop has.
            const QString sync = QStringLiteral("SYNC%1.OVL").arg(round);
            road.drop({localFile(sync, whole)});
            ASSERT_TRUE(
                waitUntil([&] { return folderOf(0, sync) != QStringLiteral("none"); }, testsupport::kEventWaitMs))
                << box.texts().join(u'\n').toStdString() << "\n"
                << peer_->commands(unit(0)).join(u'\n').toStdString();
            ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
            EXPECT_EQ(folderOf(0, cutName), QStringLiteral("none"));
            EXPECT_EQ(folderOf(0, other), QStringLiteral("none"));
            // The log shows more than the folders do: the name of the cut file was never even
            // sent. The names can't be confused, as "CUT1.OVL" is not part of "CUT10.OVL".
            EXPECT_FALSE(peer_->commands(unit(0)).join(u'\n').contains(cutName));
        }
    }
}

TEST_F(ExplorerDropsOnUnits, FilesOnAUnitGoIntoItsTopFolderWhereverItsSessionIs)
{
    load({0});
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("[LOGOS]/KEEP.OVL"), logoBytes(10, 75)));
    // The session goes into [LOGOS]: the unit, then its folder, are opened.
    tree().setCurrentNode(node(unit(0)));
    ftp().FTPTree_NodeClicked(node(unit(0)));
    const QString logos = unit(0) + QStringLiteral("[LOGOS]");
    ASSERT_TRUE(waitUntil([&] { return bool(node(logos)); }, testsupport::kEventWaitMs));
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    tree().setCurrentNode(node(logos));
    ftp().FTPTree_NodeClicked(node(logos));
    manager::clsFTPConnections& connections = ftp().DeviceManager()->FTPConnections();
    // Waits for three things: the manager is idle, the session stands in [LOGOS], and the list
    // shows that folder's file. Without the second, the drop below could start from the top folder
    // and prove nothing.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !ftp().DeviceManager()->Busy() && connections.ItemExists(unit(0))
                   && connections.Item(unit(0))->CurrentFolder() == QStringLiteral("[LOGOS]")
                   && list().FTPListItems().ItemExists(logos + QStringLiteral("KEEP.OVL"));
        },
        testsupport::kEventWaitMs));

    const QByteArray bytes = logoBytes(1500, 76);
    // The session stands in [LOGOS], so a store without a change of folder would put the file
    // there. The message below tells whether that happened.
    Dropper{ftp()}.onNode(unit(0), Dropper::files({localFile(QStringLiteral("TOP.OVL"), bytes)}));
    ASSERT_TRUE(waitUntil([&] { return holds(0, QStringLiteral("TOP.OVL"), bytes); }, testsupport::kEventWaitMs))
        << "the unit's top folder; in [LOGOS]: " << QFile::exists(peer_->unitPath(unit(0), "[LOGOS]/TOP.OVL"));

    // A folder node still stores into its folder.
    Dropper{ftp()}.onNode(logos, Dropper::files({localFile(QStringLiteral("IN.OVL"), bytes)}));
    ASSERT_TRUE(waitUntil([&] { return holds(0, QStringLiteral("[LOGOS]/IN.OVL"), bytes); }, testsupport::kEventWaitMs))
        << reports.texts.join(u'\n').toStdString();
}

// The session is opened in one of the unit's folders, from the unit's node, as a user does.
class ExplorerDropsInAFolder : public ExplorerDropsOnUnits {
protected:
    // Opens the unit, then its folder; true once the list shows the folder's listing.
    bool openFolder(const QString& folder, const QString& marker)
    {
        // The unit comes first because the folder's node exists only after the unit has been
        // listed.
        tree().setCurrentNode(node(unit(0)));
        ftp().FTPTree_NodeClicked(node(unit(0)));
        const QString key = unit(0) + folder;
        if (!waitUntil([&] { return bool(node(key)) && !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs))
            return false;
        tree().setCurrentNode(node(key));
        ftp().FTPTree_NodeClicked(node(key));
        manager::clsFTPConnections& connections = ftp().DeviceManager()->FTPConnections();
        return waitUntil(
            [&] {
                return !ftp().DeviceManager()->Busy() && connections.ItemExists(unit(0))
                       && connections.Item(unit(0))->CurrentFolder() == folder
                       && list().FTPListItems().ItemExists(key + marker);
            },
            testsupport::kEventWaitMs);
    }
    // Counts log entries equal to the full command. The "TRANSFER STOR ..." entries of the log are
    // not counted, and neither are files put straight onto the unit with putUnitFile.
    qsizetype storesOf(const QString& name) { return peer_->commands(unit(0)).count(QStringLiteral("STOR ") + name); }
};

// The target is the folder the session is in and the list shows. The file must be stored there
// once, and the list must then show it without another click.
TEST_F(ExplorerDropsInAFolder, FilesOnTheListedFoldersOwnNodeGoIntoThatFolder)
{
    load({0});
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("[LOGOS]/KEEP.OVL"), logoBytes(10, 81)));
    ASSERT_TRUE(openFolder(QStringLiteral("[LOGOS]"), QStringLiteral("KEEP.OVL")));

    const QByteArray bytes = logoBytes(1500, 82);
    Dropper{ftp()}.onNode(unit(0) + QStringLiteral("[LOGOS]"),
                          Dropper::files({localFile(QStringLiteral("OWN.OVL"), bytes)}));
    ASSERT_TRUE(
        waitUntil([&] { return holds(0, QStringLiteral("[LOGOS]/OWN.OVL"), bytes); }, testsupport::kEventWaitMs))
        << peer_->commands(unit(0)).join(u'\n').toStdString() << "\n"
        << reports.texts.join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    // The right content alone would not reveal that the file had been sent twice.
    EXPECT_EQ(storesOf(QStringLiteral("OWN.OVL")), 1);
    EXPECT_EQ(folderOf(0, QStringLiteral("OWN.OVL")), QStringLiteral("[LOGOS]"));
    // the list shows the folder again, with the new file
    EXPECT_TRUE(waitUntil([&] { return list().FTPListItems().ItemExists(unit(0) + QStringLiteral("[LOGOS]OWN.OVL")); },
                          testsupport::kEventWaitMs));
}

// The session is in [LOGOS] and the files go to its neighbour [boot], so the session has to leave
// one folder before it can enter the other.
TEST_F(ExplorerDropsInAFolder, FilesOnAnotherFoldersNodeGoIntoThatFolder)
{
    load({0});
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("[LOGOS]/KEEP.OVL"), logoBytes(10, 83)));
    ASSERT_TRUE(openFolder(QStringLiteral("[LOGOS]"), QStringLiteral("KEEP.OVL")));

    const QByteArray bytes = logoBytes(1500, 84);
    Dropper{ftp()}.onNode(unit(0) + QStringLiteral("[boot]"),
                          Dropper::files({localFile(QStringLiteral("OTHER.OVL"), bytes)}));
    ASSERT_TRUE(
        waitUntil([&] { return holds(0, QStringLiteral("[boot]/OTHER.OVL"), bytes); }, testsupport::kEventWaitMs))
        << peer_->commands(unit(0)).join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    EXPECT_EQ(storesOf(QStringLiteral("OTHER.OVL")), 1);
    // folderOf looks in the top folder and in [LOGOS] first, so this answer also means that the
    // file is in neither of them.
    EXPECT_EQ(folderOf(0, QStringLiteral("OTHER.OVL")), QStringLiteral("[boot]"));
}

// Going from one folder straight to its neighbour must list the neighbour. BOOT.BIN is put into
// [boot] alone and the key contains the folder, so a listing of [LOGOS] can't meet the wait.
TEST_F(ExplorerDropsInAFolder, AnotherFoldersNodeListsThatFolder)
{
    load({0});
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("[LOGOS]/KEEP.OVL"), logoBytes(10, 85)));
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("[boot]/BOOT.BIN"), logoBytes(10, 86)));
    ASSERT_TRUE(openFolder(QStringLiteral("[LOGOS]"), QStringLiteral("KEEP.OVL")));
    const QString boot = unit(0) + QStringLiteral("[boot]");
    tree().setCurrentNode(node(boot));
    ftp().FTPTree_NodeClicked(node(boot));
    EXPECT_TRUE(waitUntil([&] { return list().FTPListItems().ItemExists(boot + QStringLiteral("BOOT.BIN")); },
                          testsupport::kEventWaitMs))
        << peer_->commands(unit(0)).join(u'\n').toStdString();
}

// Source and target are folders of the same unit. The copy must be stored once in [boot], and the
// original has to stay as it was.
TEST_F(ExplorerDropsInAFolder, FileRowsOnAnotherFoldersNodeAreCopiedIntoThatFolder)
{
    load({0});
    const QByteArray bytes = logoBytes(2000, 87);
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("[LOGOS]/KEEP.OVL"), bytes));
    ASSERT_TRUE(openFolder(QStringLiteral("[LOGOS]"), QStringLiteral("KEEP.OVL")));
    selectRows(ftp(), {unit(0) + QStringLiteral("[LOGOS]KEEP.OVL")});
    Dropper{ftp()}.onNode(unit(0) + QStringLiteral("[boot]"), Dropper::remoteRows());
    ASSERT_TRUE(
        waitUntil([&] { return holds(0, QStringLiteral("[boot]/KEEP.OVL"), bytes); }, testsupport::kEventWaitMs))
        << peer_->commands(unit(0)).join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    EXPECT_EQ(storesOf(QStringLiteral("KEEP.OVL")), 1);
    EXPECT_TRUE(holds(0, QStringLiteral("[LOGOS]/KEEP.OVL"), bytes));
}

namespace {

// A whole logo of the layout a unit shows (header, FAD4, end marker, placement, pixel data) of
// lines x 48 pixels, written here from the layout alone.
QByteArray wholeLogo(int lines, quint32 seed)
{
    // The lengths are explicit because of the zero bytes in the literals. Header 8, FAD4 20, end
    // marker 8 and placement 20 bytes make 56, followed by 48 x 6 = 288 bytes for each line:
    // wholeLogo(4, seed) is 56 + 1152 = 1208 bytes.
    QByteArray b("OVL\x1A\x00\x02\x00\x01", 8);
    b += QByteArray("FAD4\x00\x00\x00\x0A", 8) + QByteArray(12, '\0');
    b += QByteArray(8, '\0');
    const quint16 fields[] = {10, quint16(lines), 0, 48, 10, 0, quint16(lines), 48, 0, 0};
    for (quint16 f : fields) {
        // High byte first: 48 is written as 00 30.
        b.append(char(f >> 8));
        b.append(char(f & 0xFF));
    }
    return b + testsupport::randomBytes(qsizetype(lines) * 48 * 6, seed);
}

// Another process changes the file: truncate(1) to a length.
bool truncateFile(const QString& path, qint64 length)
{
    // The file is shortened in place, so a program that has it open sees the new length. False
    // when the tool does not start, does not end in time or reports an error.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/truncate"), {QStringLiteral("-s"), QString::number(length), path});
    return p.waitForFinished(testsupport::kEventWaitMs) && p.exitCode() == 0;
}

} // namespace

// Cuts of every kind from an independent writer (make_cut_logos.py): inside the placement block,
// at the end marker's first byte, header and FAD4 only, an animated-text logo's section, an audio
// logo's head, a thumbnail, a clock and a crawl; each is refused on every road a drop takes.
TEST_F(ExplorerDropsOnUnits, CutsOfEveryKindAreUploadedOnNoRoad)
{
    // All eight cut files are dropped together, once on each of the five roads, and have to be
    // refused in a single message. A whole logo then takes the same road and must arrive.
    load({0});
    host.pane = &pane;
    const auto all = cutlogos::cases();
    ASSERT_FALSE(all.empty()) << "make_cut_logos.py ran";
    // Finds a cut by the kind of logo and the place of the cut. One that is missing fails the test
    // but returns an empty case, so the rest of the table is still looked up and each missing cut
    // is named.
    const auto pick = [&](const char* kind, const char* at) {
        for (const cutlogos::Case& c : all)
            if (!c.whole && c.kind == QLatin1String(kind) && c.at == QLatin1String(at))
                return c;
        ADD_FAILURE() << kind << " " << at;
        return cutlogos::Case{};
    };
    const cutlogos::Case cuts[] = {
        pick("still", "placement +10"),
        pick("still", "end marker +1"),
        pick("still", "part 2 end marker start"),
        pick("animated text", "part 2 LINK start"),
        pick("audio", "audio 100 bytes"),
        pick("thumbnail", "THMB +24"),
        pick("clock", "ACLK +24"),
        pick("crawl", "placement +4"),
    };
    const QString folderKey = unit(0) + QStringLiteral("[boot]");
    tree().setCurrentNode(node(unit(0)));
    ftp().FTPTree_NodeClicked(node(unit(0)));
    ASSERT_TRUE(
        waitUntil([&] { return bool(node(folderKey)) && !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    const auto localRows = [&](const QStringList& paths) {
        pane.selected.clear();
        for (const QString& p : paths)
            pane.selected.push_back({p, QFileInfo(p).fileName()});
    };
    const std::function<void(const QStringList&)> roads[] = {
        [&](const QStringList& p) { Dropper{ftp()}.onNode(manager::clsFTPTree::kUnitsKey, Dropper::files(p)); },
        [&](const QStringList& p) { Dropper{ftp()}.onNode(unit(0), Dropper::files(p)); },
        [&](const QStringList& p) { Dropper{ftp()}.onNode(folderKey, Dropper::files(p)); },
        [&](const QStringList& p) {
            localRows(p);
            Dropper{ftp()}.onNode(unit(0), manager::MakeDragData(manager::kLocalListName));
        },
        [&](const QStringList& p) {
            localRows(p);
            list().setListType(3);
            list().setIPAddress(unit(0));
            std::unique_ptr<QMimeData> rows(manager::MakeDragData(manager::kLocalListName));
            ftp().FTPList()->myListView_OLEDragDrop(rows.get(), Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
        },
    };
    int round = 0;
    for (const auto& road : roads) {
        // The trace also moves round on; the names made below depend on it.
        SCOPED_TRACE(++round);
        QStringList paths;
        QStringList names;
        for (const cutlogos::Case& c : cuts) {
            // The number of the round in front keeps the names of one road apart from those of the
            // others, so the log checked at the end of a round can't hold them from before.
            const QString name = QStringLiteral("R%1%2").arg(round).arg(c.name);
            names << name;
            paths << localFile(name, c.bytes());
        }
        const size_t asked = box.calls().size();
        road(paths);
        // Eight bad files, one message: the drop gathers the refusals instead of asking file by
        // file.
        ASSERT_EQ(box.calls().size(), asked + 1);
        const QString text = box.calls().back().request.text;
        for (const QString& name : names)
            EXPECT_TRUE(text.contains(name + QStringLiteral(" cannot be uploaded"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("The Logo File ends before its placement block.")));
        // Comes from the audio logo, which was cut to its first 100 bytes.
        EXPECT_TRUE(text.contains(QStringLiteral("the audio logo holds 100 bytes, but needs 16056.")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("Nothing was uploaded."))) << text.toStdString();
        const QString sync = QStringLiteral("SYNC%1.OVL").arg(round);
        road({localFile(sync, wholeLogo(4, 90 + round))});
        ASSERT_TRUE(waitUntil([&] { return folderOf(0, sync) != QStringLiteral("none"); }, testsupport::kEventWaitMs));
        ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
        const QString log = peer_->commands(unit(0)).join(u'\n');
        // By now the whole logo has been stored by the same road and the manager is idle, so a cut
        // file that was going to be sent would be in the log.
        for (const QString& name : names)
            EXPECT_FALSE(log.contains(name)) << name.toStdString();
    }
}

// The bytes that leave are those checked at the drop, from the file opened then: a file cut by
// another process while a slow unit takes it, or between the drop and its STOR, ends its upload
// as failed with the file named, and never "Uploaded"; one replaced after the drop goes as it
// was dropped.
TEST_F(ExplorerDropsOnUnits, AFileChangedAfterTheDropIsNotUploadedCut)
{
    // Three files in one drop, each changed in its own way after it was checked: the first is
    // shortened during its transfer, the second before its turn, and the third has another file
    // put in its place. The order of the drop matters, as the first upload must hold up the other
    // two.
    load({3});
    const QByteArray big = wholeLogo(70000, 81); // some 20 MB: the slow unit takes seconds
    const QByteArray late = wholeLogo(20, 82);
    const QByteArray kept = wholeLogo(30, 83);
    const QString during = localFile(QStringLiteral("LATE1.OVL"), big);
    const QString before = localFile(QStringLiteral("LATE2.OVL"), late);
    const QString replaced = localFile(QStringLiteral("LATE3.OVL"), kept);
    reports.texts.clear();
    QStringList errors;
    // Declared after errors and so destroyed before it, which ends the connection while the list
    // it writes to still exists. The logout in TearDown comes later.
    QObject listening;
    QObject::connect(&*ftp().DeviceManager(), &manager::clsDeviceManager::FTPError, &listening,
                     [&](const QString&, qint32, const QString& message) { errors << message; });
    Dropper{ftp()}.onNode(unit(3), Dropper::files({during, before, replaced}));
    ASSERT_TRUE(box.calls().empty()) << box.texts().join(u'\n').toStdString();
    // LATE1 is on its way; the two behind it wait for their turn.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(peer_->unitPath(unit(3), QStringLiteral("LATE1.OVL"))).size() > 0; },
                          testsupport::kEventWaitMs));
    ASSERT_TRUE(truncateFile(during, 1000000)); // less than the client has read by now
    // 20 lines make 56 + 5760 = 5816 bytes, of which 4816 remain.
    ASSERT_TRUE(truncateFile(before, late.size() - 1000));
    {
        const QString other = localFile(QStringLiteral("OTHER.OVL"), late.left(late.size() - 1));
        // The rename gives the path to a different file and leaves the one opened at the drop as
        // it was. Writing to the path with localFile would change the opened file itself.
        // OTHER.OVL is one byte short, so an upload that opened the path again would send a cut
        // logo.
        ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(replaced).constData()), 0);
    }
    // LATE3 is last in the queue; once it is whole on the unit, the first two have had their turn.
    ASSERT_TRUE(waitUntil([&] { return holds(3, QStringLiteral("LATE3.OVL"), kept); }, testsupport::kEventWaitMs))
        << reports.texts.join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    const QString texts = reports.texts.join(u'\n');
    EXPECT_FALSE(texts.contains(QStringLiteral("Uploaded file: LATE1"))) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Uploaded file: LATE2"))) << texts.toStdString();
    // One message, naming both files.
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, testsupport::kEventWaitMs));
    // The wait is meant to run out: it gives a second message time to arrive before the messages
    // are counted.
    waitUntil([] { return false; }, 300); // nothing more comes
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("LATE1"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("LATE2"))) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(QStringLiteral("LATE3"))) << errors[0].toStdString();
    const QStringList log = peer_->commands(unit(3));
    // LATE1 had been started, so its transfer appears in the log and has to end as cut. For LATE2
    // the change is noticed earlier and no STOR is sent at all.
    EXPECT_TRUE(log.filter(QStringLiteral("TRANSFER STOR LATE1.OVL ")).join(u'\n').endsWith(QStringLiteral(" cut")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("STOR LATE2.OVL")).isEmpty()) << log.join(u'\n').toStdString();
    // The first 1000000 bytes are what the file held after it was shortened; the unit must not end
    // up with just that as if it were the logo.
    EXPECT_FALSE(holds(3, QStringLiteral("LATE1.OVL"), big.left(1000000)));
}

namespace {

// A logo Trim HD Logo edits (JournalPause.Child's edit): width 720, HDWidth 300, `lines` lines.
QByteArray editableLogo(int lines, quint32 seed)
{
    // Left edge 100 plus width 300 is 400, within the logo width of 720. A line takes 300 x 6 =
    // 1800 bytes, so 2000 lines make 3600000 bytes of pixel data.
    logofile::LogoFileContents c;
    c.placement->Logo_Width = 720;
    c.placement->Logo_HDLeft = 100;
    c.placement->Logo_HDWidth = 300;
    c.placement->Logo_HDHeight = static_cast<decltype(c.placement->Logo_HDHeight)>(lines);
    c.pixelData = testsupport::randomBytes(qsizetype(lines) * 300 * 6, seed);
    return logofile::serializeLogoFile(c);
}

// Trim HD Logo of path run to its end by another program (JournalPause.Child, never held):
// "ok", or what it said when it failed.
QString editInAnotherProgram(const QString& path)
{
    // Starts this same test program again with a filter for the one child test, so the edit runs
    // in a process of its own. The path and the point to pause at are passed in the environment.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_TEST_PAUSE_PATH"), path);
    env.insert(QStringLiteral("ORVANE_TEST_PAUSE_AT"), QStringLiteral("1000"));
    child.setProcessEnvironment(env);
    // Both output channels are read as one, so the returned text holds the refusal whichever of
    // them it was written to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JournalPause.Child")});
    if (!child.waitForFinished(testsupport::kEventWaitMs))
        return QStringLiteral("no end");
    const QString said = QString::fromUtf8(child.readAll());
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? QStringLiteral("ok") : said;
}

} // namespace

// An upload holds its logo from the drop to the end of its store: an edit asked by another
// program meanwhile is refused with its reason and changes nothing, the unit stores the logo as
// dropped, and once the upload has ended the same edit goes through. The other order: a logo
// another program is editing is not uploaded, and that edit ends whole.
TEST_F(ExplorerDropsOnUnits, AnUploadAndAnEditInAnotherProgramNeverShareTheFile)
{
    // Two halves: first the upload has the file and the edit is refused, then the edit has it and
    // the upload is refused. In both, the one that came first must finish undisturbed.
    load({3});
    const QByteArray dropped = editableLogo(2000, 86); // 3.6 MB: the slow unit takes seconds
    const QString path = localFile(QStringLiteral("HELD.OVL"), dropped);
    Dropper{ftp()}.onNode(unit(3), Dropper::files({path}));
    ASSERT_TRUE(box.calls().empty()) << box.texts().join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(peer_->unitPath(unit(3), QStringLiteral("HELD.OVL"))).size() > 0; },
                          testsupport::kEventWaitMs));
    // Runs until the other program has ended, so the upload has to last longer than that; hence
    // the slow unit and the large logo.
    const QString during = editInAnotherProgram(path);
    EXPECT_TRUE(during.contains(QStringLiteral("The file ") + path
                                + QStringLiteral(" is being uploaded to a unit. It is as it was")))
        << during.toStdString();
    EXPECT_EQ(testsupport::readFile(path), dropped);
    ASSERT_TRUE(waitUntil([&] { return holds(3, QStringLiteral("HELD.OVL"), dropped); }, testsupport::kEventWaitMs));
    // The upload has ended once its session has no work left (its store confirmed).
    ASSERT_TRUE(waitUntil(
        [&] {
            // The content can be complete on the unit while the session still waits for the
            // confirmation, and until then the file is held. So each session is asked for work in
            // progress and work in its queue, besides the manager itself.
            for (const auto& c : ftp().DeviceManager()->FTPConnections())
                if (c && (c->Busy() || c->Actions().Count() > 0))
                    return false;
            return !ftp().DeviceManager()->Busy();
        },
        testsupport::kEventWaitMs));
    const QString after = editInAnotherProgram(path);
    EXPECT_EQ(after, QStringLiteral("ok")) << after.toStdString();
    // The edit has really changed the file this time; the unit keeps the logo as it was dropped.
    EXPECT_NE(testsupport::readFile(path), dropped);
    EXPECT_TRUE(holds(3, QStringLiteral("HELD.OVL"), dropped));

    const QString edited = localFile(QStringLiteral("EDITED.OVL"), journalcases::pausedLogo());
    journalcases::PausedEdit edit(edited, 3, QStringLiteral("JournalPause.Child"));
    // From here the other program is in the middle of its edit and has the file, until finished is
    // called.
    ASSERT_TRUE(edit.held());
    const size_t asked = box.calls().size();
    Dropper{ftp()}.onNode(unit(3), Dropper::files({edited}));
    // The refusal comes during the drop, so nothing has to be awaited, and the log below shows
    // that the file's name never reached the unit.
    ASSERT_EQ(box.calls().size(), asked + 1);
    const QString text = box.calls().back().request.text;
    EXPECT_EQ(text, QStringLiteral("EDITED.OVL cannot be uploaded: The file ") + edited
                        + QStringLiteral(" is being edited by another program.\nNothing was uploaded."));
    EXPECT_TRUE(edit.finished());
    EXPECT_EQ(testsupport::readFile(edited), journalcases::pausedLogoEdited());
    EXPECT_TRUE(peer_->commands(unit(3)).filter(QStringLiteral("EDITED.OVL")).isEmpty());
}

// A unit's cut logo dragged onto another unit: the downloaded bytes are checked before the upload,
// which does not happen; a whole one goes.
TEST_F(ExplorerDropsOnUnits, AUnitsCutLogoIsNotCopiedToAnotherUnit)
{
    // Copying between units has its own check, since the bytes are not known until they have been
    // downloaded. The refusal therefore concerns one file: the whole logo of the same drop is
    // copied, whereas a cut file in a drop of local files stops them all.
    load({0, 1});
    // 8 lines make 56 + 2304 = 2360 bytes; the cut logo has 2359, so its pixel data is one byte
    // short.
    const QByteArray whole = wholeLogo(8, 84);
    const QByteArray cut = whole.left(whole.size() - 1);
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("RCUT.OVL"), cut));
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("RWHOLE.OVL"), whole));
    tree().setCurrentNode(node(unit(0)));
    ftp().FTPTree_NodeClicked(node(unit(0)));
    const QString cutKey = unit(0) + QStringLiteral("RCUT.OVL");
    const QString wholeKey = unit(0) + QStringLiteral("RWHOLE.OVL");
    ASSERT_TRUE(waitUntil(
        [&] { return list().FTPListItems().ItemExists(cutKey) && list().FTPListItems().ItemExists(wholeKey); },
        testsupport::kEventWaitMs));
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    reports.texts.clear();
    QStringList errors;
    // Destroyed before errors, so the connection ends while the list it fills is still there.
    QObject listening;
    QObject::connect(&*ftp().DeviceManager(), &manager::clsDeviceManager::FTPError, &listening,
                     [&](const QString&, qint32, const QString& message) { errors << message; });
    selectRows(ftp(), {cutKey, wholeKey});
    Dropper{ftp()}.onNode(unit(1), Dropper::remoteRows());
    ASSERT_TRUE(waitUntil([&] { return holds(1, QStringLiteral("RWHOLE.OVL"), whole); }, testsupport::kEventWaitMs));
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->Busy(); }, testsupport::kEventWaitMs));
    EXPECT_EQ(folderOf(1, QStringLiteral("RCUT.OVL")), QStringLiteral("none"));
    // The download from unit 0 is allowed and needed; what must not happen is any command with
    // this name on unit 1.
    EXPECT_FALSE(peer_->commands(unit(1)).join(u'\n').contains(QStringLiteral("RCUT")));
    const QString texts = reports.texts.join(u'\n');
    EXPECT_FALSE(texts.contains(QStringLiteral("Uploaded file: RCUT"))) << texts.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, testsupport::kEventWaitMs));
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("RCUT"))) << errors[0].toStdString();
    // The reason is worded as in the message for a cut local file, but it arrives through FTPError
    // and not in a message box.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("its pixel data holds"))) << errors[0].toStdString();
}

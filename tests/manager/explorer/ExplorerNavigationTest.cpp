// Clicks in the units explorer: what the list shows and which steps reach the units' queues,
// on recording connections and on the fake units of tests/peers.
#include "ExplorerViewsFixtures.h"
#include "ExplorerWindowFixtures.h"

#include "manager/engine/Actions.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerListView.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/UnitsViewsHost.h"
#include "tests/peers/FtpPeer.h"

#include <QLabel>
#include <QTreeWidget>

using namespace manager;
using namespace explorertest;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::FtpUnit;
using testpeers::waitUntil;

namespace {

// Clicks nodes and rows and checks both halves of the result: what the list shows (rows, caption,
// folder node, kind) and which steps reach the unit's queue. Most tests call the handlers on
// recording connections, where steps are noted but no listing ever comes back, so they see the
// state right after the click. The last test runs against a fake FTP unit, where listings arrive
// later and have to be waited for. A handler called directly does not move the tree's current
// node, so tests that depend on it set it first.
const QString kA = QStringLiteral("10.6.0.1");
const QString kB = QStringLiteral("10.6.0.2");

class ExplorerClicks : public ExplorerWindowTest {
protected:
    void SetUp() override
    {
        // The group's stored members are awkward on purpose: one address with blanks around it,
        // one that belongs to no unit, and A after B.
        writeUnits({{kA, QStringLiteral("Alpha")}, {kB, QStringLiteral("Beta")}},
                   {{QStringLiteral("Both"), {QStringLiteral(" 10.6.0.2 "), QStringLiteral("10.6.0.77"), kA}},
                    {QStringLiteral("Empty"), {}}});
        ASSERT_TRUE(load());
        recorder.steps.clear();
    }
    // A folder node of a unit, as a listing adds it.
    clsTreeNodePtr addFolder(const QString& ip, const QString& name)
    {
        auto e = orvanetalun::clsEntryInfo::create();
        e->setEntryType(orvanetalun::eEntryType::tFolder);
        e->setEntryText(name);
        e->setPath(name);
        e->setIPAddress(ip);
        e->setKey(ip + name);
        e->setParent(vb::ObjectRef(node(ip)));
        tree().AddNode(explorertest::batch({e}));
        return node(ip + name);
    }
    QString caption() { return ftp().lblFTPList->text(); }
};

TEST_F(ExplorerClicks, AUnitWithoutAWorkingConnectionLogsInGoesUpAndLists)
{
    ftp().FTPTree_NodeClicked(node(kA));
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionLogin, ActionFolderUp, ActionList}));
    EXPECT_EQ(caption(), QStringLiteral(" Listing of: ") + kA);
    // The old rows go at the click, before any listing has come, and the list already belongs to
    // A.
    EXPECT_EQ(list().FTPListItems().Count(), 0);
    EXPECT_EQ(list().FolderNode(), node(kA));
    EXPECT_EQ(list().IPAddress(), kA);
    EXPECT_EQ(list().ListType(), 3);
    // The node went with the new connection, which the listing will carry.
    EXPECT_EQ(ftp().DeviceManager()->FTPConnections().Item(kA)->CurrentNode().as<clsTreeNode>(), node(kA));

    // A connection that exists but is not connected: the same three steps.
    recorder.steps.clear();
    connect(kB);
    ftp().FTPTree_NodeClicked(node(kB));
    EXPECT_EQ(recorder.codesOf(kB), (std::vector<qint32>{ActionLogin, ActionFolderUp, ActionList}));
}

TEST_F(ExplorerClicks, AFolderChangesFolderWithASessionOrLogsInForIt)
{
    ftp().FTPTree_NodeClicked(node(QStringLiteral("Units")));
    const clsTreeNodePtr folder = addFolder(kA, QStringLiteral("[LOGOS]"));
    const QStringList rows = rowKeys();
    // The change of folder is next to last, before the listing, whether or not a login came first:
    // index 1 of three steps, index 0 of two. A failed ASSERT leaves only this lambda, so the test
    // goes on.
    auto changesTo = [&](const QString& ip) {
        const clsActionPtr change = recorder.steps[recorder.steps.size() - 2].action;
        EXPECT_EQ(recorder.steps[recorder.steps.size() - 2].ip, ip);
        ASSERT_EQ(change->Files()->Count(), 1);
        EXPECT_EQ(change->Files()->Item(1)->DestFilePath(), QStringLiteral("[LOGOS]"));
        EXPECT_EQ(change->Files()->Item(1)->EntryType(), orvanetalun::eEntryType::tFolder);
    };

    // Without a session (its unit ended it, say) the click logs in for it.
    ftp().FTPTree_NodeClicked(folder);
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionLogin, ActionChangeFolder, ActionList}));
    changesTo(kA);
    // Unlike a click on a unit, a click on a folder leaves the old rows and caption standing; only
    // the folder node, address and kind move on at once.
    EXPECT_EQ(rowKeys(), rows);
    EXPECT_EQ(caption(), QStringLiteral(" Units"));
    EXPECT_EQ(list().FolderNode(), folder);
    EXPECT_EQ(list().IPAddress(), kA);
    EXPECT_EQ(list().ListType(), 3);

    // With one, it changes folder on it.
    recorder.steps.clear();
    ftp().FTPTree_NodeClicked(folder);
    // The first click left a connection behind, so this one needs no login.
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionChangeFolder, ActionList}));
    changesTo(kA);
}

TEST_F(ExplorerClicks, GroupsShowTheirStoredMembers)
{
    ftp().FTPTree_NodeClicked(node(QStringLiteral("Empty")));
    EXPECT_EQ(caption(), QStringLiteral(" Group: Empty"));
    // A group without members empties the list and gets a kind of its own, 4, where a group with
    // rows has 1.
    EXPECT_EQ(list().FTPListItems().Count(), 0);
    EXPECT_EQ(list().ListType(), 4);
    EXPECT_EQ(list().IPAddress(), QString());

    ftp().FTPTree_NodeClicked(node(QStringLiteral("Both")));
    EXPECT_EQ(rowKeys(), (QStringList{kB, kA}));
    EXPECT_EQ(list().ListType(), 1);
    EXPECT_EQ(list().FolderNode(), node(QStringLiteral("Both")));
    EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(ExplorerClicks, FixedNodes)
{
    struct Row {
        const char* key;
        const char* caption;
        QStringList rows;
        // Whether the click makes this node the list's folder node; where it does not, the node
        // shown before must stay.
        bool movesFolderNode;
    };
    const Row rows[] = {
        {"Units", " Units", {kA, kB}, true},
        {"Groups", " Groups", {QStringLiteral("Both"), QStringLiteral("Empty")}, true},
        {"Root", " Enterprise", {}, false},
        {"RecycleBin", " RecycleBin", {}, false},
    };
    for (const Row& r : rows) {
        // Each round starts from the group, so a folder node left untouched can be recognised as
        // the group's.
        ftp().FTPTree_NodeClicked(node(QStringLiteral("Both")));
        const clsTreeNodePtr clicked = node(QString::fromLatin1(r.key));
        tree().setCurrentNode(clicked);
        ftp().FTPTree_NodeClicked(clicked);
        EXPECT_EQ(caption(), QString::fromLatin1(r.caption)) << r.key;
        EXPECT_EQ(rowKeys(), r.rows) << r.key;
        EXPECT_EQ(list().FolderNode(), r.movesFolderNode ? clicked : node(QStringLiteral("Both"))) << r.key;
    }
    EXPECT_EQ(list().ListType(), 1); // the Trash Can left the group's kind
    EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(ExplorerClicks, AnAddedUnitOrGroupShowsInTheListThatListsItsKind)
{
    // Tells which of the two new entries, a unit and a group, must appear in the list while the
    // given node is shown.
    struct Case {
        QString shown;   // the node the list shows
        bool emptyStore; // every unit removed before it shows
        bool unitListed, groupListed;
    };
    const Case cases[] = {{QStringLiteral("Units"), false, true, false},
                          {QStringLiteral("Units"), true, true, false},
                          {QStringLiteral("Groups"), false, false, true},
                          {QStringLiteral("Both"), false, false, false},
                          {QStringLiteral("Root"), false, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + (c.emptyStore ? " empty" : ""));
        if (c.emptyStore) {
            // The store and the tree are emptied separately. This can happen in one case only,
            // since the nodes are gone afterwards.
            for (const QString& ip : {kA, kB}) {
                manager::UnitsManager->HardwareList()->Remove(ip);
                tree().RemoveNode(node(ip));
            }
        }
        ftp().FTPTree_NodeClicked(node(QStringLiteral("Units"))); // the list shows units first
        tree().setCurrentNode(node(c.shown));
        ftp().FTPTree_NodeClicked(node(c.shown));
        const QString ip = QStringLiteral("127.0.6.%1").arg(++n);
        auto unit = manager::makeUnitEntry(ip, QStringLiteral("New"), QStringLiteral("Orvane"), QStringLiteral("pw"));
        manager::UnitsManager->HardwareList()->Add(orvanetalun::clsEntryInfoPtr(unit), ip);
        manager::showAddedEntry(ftp().UnitsViews(), unit, QString());
        const QString name = QStringLiteral("Group %1").arg(n);
        // The group is never put in the store: its row comes from the entry passed in.
        manager::showAddedEntry(ftp().UnitsViews(), entry(orvanetalun::eEntryType::tGroup, name, name), name);
        // The tree gets the new unit's node whichever list is shown; only the row depends on it.
        EXPECT_TRUE(node(ip));
        EXPECT_EQ(list().FTPListItems().ItemExists(ip), c.unitListed);
        EXPECT_EQ(list().FTPListItems().ItemExists(name), c.groupListed);
    }
}

TEST_F(ExplorerClicks, RowsOpenTheirNodes)
{
    ftp().FTPTree_NodeClicked(node(QStringLiteral("Units")));
    ftp().FTPList_ItemClicked(list().FTPListItems().Item(kB));
    EXPECT_EQ(tree().CurrentNode(), node(kB));
    // The tree control's own current item has to follow too, not just the node the explorer keeps.
    EXPECT_EQ(ftp().treevFTP->currentItem(), tree().node(node(kB)->ControlKey()));
    EXPECT_EQ(recorder.codesOf(kB), (std::vector<qint32>{ActionLogin, ActionFolderUp, ActionList}));

    // A folder row opens the node of the unit's address followed by its path.
    const clsTreeNodePtr folder = addFolder(kA, QStringLiteral("[LOGOS]"));
    // With a connection in place the folder opens without a login, which keeps the expected steps
    // to two.
    connect(kA);
    recorder.steps.clear();
    // The row is built by hand and never enters the list: the handler finds the node from the
    // row's kind, address and path alone.
    auto folderRow = std::make_shared<clsFTPListItem>();
    folderRow->setEntryType(2);
    folderRow->setIPAddress(kA);
    folderRow->setPath(QStringLiteral("[LOGOS]"));
    ftp().FTPList_ItemClicked(folderRow);
    EXPECT_EQ(tree().CurrentNode(), folder);
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionChangeFolder, ActionList}));

    // File and group rows, and a row whose node has gone, do nothing.
    recorder.steps.clear();
    // Kinds 3 and 4 carry A's address, which has a node, so it is their kind that stops them; kind
    // 1 is a unit row whose address has no node.
    for (int kind : {3, 4, 1}) {
        auto row = std::make_shared<clsFTPListItem>();
        row->setEntryType(kind);
        row->setIPAddress(kind == 1 ? QStringLiteral("10.6.0.99") : kA);
        ftp().FTPList_ItemClicked(row);
    }
    EXPECT_TRUE(recorder.steps.empty());
    // The tree still stands on the folder opened before the loop.
    EXPECT_EQ(tree().CurrentNode(), folder);
}

TEST_F(ExplorerClicks, AMouseClickOnANodeReachesTheHandler)
{
    // A real mouse click, to cover the connection between the tree control and the handler that
    // the other tests call directly.
    QTreeWidgetItem* item = tree().node(node(kA)->ControlKey());
    const QPoint at = ftp().treevFTP->visualItemRect(item).center();
    explorertest::click(ftp().treevFTP->viewport(), at, Qt::LeftButton);
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionLogin, ActionFolderUp, ActionList}));
}

// ---- on the fake units ----

class ExplorerOnUnits : public ExplorerOnFakeUnit {
protected:
    // Runs once for the class. The files are put on the unit only if it started, as there is no
    // peer to hold them otherwise.
    static void SetUpTestSuite()
    {
        startUnit(QStringLiteral("127.0.0.31"));
        if (peer_) {
            peer_->putUnitFile(address_, QStringLiteral("A.OVL"), QByteArray(1234, 'a'));
            peer_->putUnitFile(address_, QStringLiteral("[LOGOS]/B.OVL"), "b");
        }
    }
};

TEST_F(ExplorerOnUnits, AUnitThenItsFolderThenNothingMore)
{
    QTreeWidgetItem* item = tree().node(node(ip)->ControlKey());
    explorertest::click(ftp().treevFTP->viewport(), ftp().treevFTP->visualItemRect(item).center(), Qt::LeftButton);
    // The listing comes from the unit some time after the click, so the test waits for both rows,
    // the file and the folder, before it reads them.
    ASSERT_TRUE(waitUntil([&] { return list().FTPListItems().Count() >= 2; }));
    EXPECT_TRUE(list().FTPListItems().ItemExists(ip + QStringLiteral("A.OVL")));
    EXPECT_TRUE(list().FTPListItems().ItemExists(ip + QStringLiteral("[LOGOS]")));
    EXPECT_EQ(list().FTPListItems().Item(ip + QStringLiteral("A.OVL"))->Size(), QStringLiteral("1234"));
    EXPECT_EQ(ftp().lblFTPList->text(), QStringLiteral(" Listing of: Unit 31"));
    // The listing adds folders to the tree as well as to the list, so the folder's node exists
    // without its having been opened.
    const clsTreeNodePtr logos = node(ip + QStringLiteral("[LOGOS]"));
    ASSERT_TRUE(logos);
    EXPECT_EQ(node(ip)->StateIcon(), 1);

    tree().setCurrentNode(logos);
    ftp().FTPTree_NodeClicked(logos);
    // A file inside a folder has the folder in its key: address, "[LOGOS]", then "B.OVL".
    ASSERT_TRUE(waitUntil([&] { return list().FTPListItems().ItemExists(ip + QStringLiteral("[LOGOS]B.OVL")); }));
    EXPECT_TRUE(peer_->commands(ip).join(u'\n').contains(QStringLiteral("CWD [LOGOS]")));
    EXPECT_EQ(ftp().lblFTPList->text(), QStringLiteral(" Listing of: Unit 31\\[LOGOS]"));
    // A rename of the listed unit renames it in the caption too.
    auto renamed =
        manager::makeUnitEntry(ip, QStringLiteral("Studio B"), QStringLiteral("Orvane"), QStringLiteral("pw"));
    // Only the unit's name in the caption changes; the folder after it stays, and no new listing
    // is needed.
    ftp().HardwarePropertiesManager_SaveHardwareChanges(renamed);
    EXPECT_EQ(ftp().lblFTPList->text(), QStringLiteral(" Listing of: Studio B\\[LOGOS]"));
    EXPECT_EQ(node(ip)->NodeText(), QStringLiteral("Studio B"));
    // The folder's own listing keeps the unit's folder nodes.
    EXPECT_TRUE(node(ip + QStringLiteral("[LOGOS]")));

    // Connected and already in the unit node's folder: nothing is queued.
    const clsFTPConnectionPtr c = ftp().DeviceManager()->FTPConnections().Item(ip);
    // Waits until the folder's listing is fully worked off, since an action still queued would
    // spoil the counts below.
    ASSERT_TRUE(waitUntil([&] { return c->Actions().Count() == 0 && !ftp().DeviceManager()->Busy(); }));
    // The session is really in [LOGOS]. Setting the folder by hand makes it match the unit's node,
    // the case in which the click has nowhere to go.
    c->setCurrentFolder(node(ip)->Path());
    const qsizetype before = peer_->commands(ip).size();
    ftp().FTPTree_NodeClicked(node(ip));
    EXPECT_EQ(c->Actions().Count(), 0);
    EXPECT_EQ(ftp().DeviceManager()->Actions().Count(), 0);
    // The rows are cleared even though no listing is queued to fill them again.
    EXPECT_EQ(list().FTPListItems().Count(), 0);
    // The unit's own command log has not grown either, so nothing was sent past the queues.
    EXPECT_EQ(peer_->commands(ip).size(), before);
}

} // namespace

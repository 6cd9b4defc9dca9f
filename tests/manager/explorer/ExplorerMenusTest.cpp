// The explorer's pop-up menus: which menu each node and row kind shows, and what each chosen
// entry does, chosen through the menu service's double.
#include "ExplorerViewsFixtures.h"
#include "ExplorerWindowFixtures.h"

#include "manager/engine/Actions.h"
#include "manager/explorer/ExplorerListView.h"
#include "manager/units/clsHardwareProperties.h"
#include "manager/units/clsPopUpMenu.h"
#include "manager/units/frmHardwareProperties.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <QTreeWidget>

using namespace manager;
using namespace explorertest;
using orvanetalun::eEntryType;

namespace {

// Drives the explorer's pop-up menus through a double that records each menu shown and answers
// with a scripted caption, so no real menu opens. A test scripts the answer, right-clicks a tree
// node or a list row, then checks what came of it: steps on the unit's queue, a message box, a
// window or a call on the host. The steps are recorded rather than carried out, and they gather
// within a test, which is why tests clear them before a new check. Rows can be chosen only while
// the list shows them, so several tests click a node first to bring up the right list.
const QString kA = QStringLiteral("10.8.0.1");
const QString kB = QStringLiteral("10.8.0.2");
const QString kGroup = QStringLiteral("Pair");

class ExplorerMenus : public ExplorerWindowTest {
protected:
    // Two units and one group holding both are written before the window loads. The recorder is
    // emptied last, so that nothing queued while loading counts in a test.
    void SetUp() override
    {
        writeUnits({{kA, QStringLiteral("Alpha")}, {kB, QStringLiteral("Beta")}}, {{kGroup, {kA, kB}}});
        ASSERT_TRUE(load());
        recorder.steps.clear();
    }
    // The caption has to be scripted before the handler runs, because the handler shows the menu
    // and acts on the answer within the one call. A null caption dismisses the menu.
    void chooseOnNode(const QString& key, const QString& caption)
    {
        menu.script({caption});
        ftp().FTPTree_NodeRightClicked(node(key));
    }
    // The row is looked up by key among the rows shown at that moment, so the list must already
    // show it.
    void chooseOnRow(const QString& key, const QString& caption)
    {
        menu.script({caption});
        ftp().FTPList_ItemRightClicked(list().FTPListItems().Item(key));
    }
    // A dismissed menu is recorded as well, so the captions can be read without running any
    // command.
    QStringList shownCaptions() const { return menu.last().menu.captions(); }
    void showFileOfA()
    {
        orvanetalun::clsEntries rows;
        rows.Add(
            entry(eEntryType::tFile, kA + QStringLiteral("A.OVL"), QStringLiteral("A.OVL"), kA, QStringLiteral("9")));
        rows.Add(
            entry(eEntryType::tFile, kA + QStringLiteral("B.OVL"), QStringLiteral("B.OVL"), kA, QStringLiteral("9")));
        list().AddItem(rows);
        // The selection model wants an index, so the item's control key is turned into a row
        // number first; column 0 with the Rows flag then selects the whole row.
        ftp().listvFTP->selectionModel()->select(
            list().ListView()->model()->index(
                list().row(list().FTPListItems().Item(kA + QStringLiteral("A.OVL"))->ControlKey()), 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Declared before its guard: members are destroyed in reverse order, so the guard that refers
    // to this double goes first.
    forms::FakeMenu menu;
    forms::ServiceGuard<forms::MenuService> menuGuard{menu};
};

TEST_F(ExplorerMenus, EachNodeKindShowsItsMenu)
{
    // Each key is paired with its full menu in order. The lists are compared whole, so a moved
    // entry or a missing separator ("-") fails too.
    const std::pair<const char*, QStringList> rows[] = {
        {"Units", {QStringLiteral("Add New Unit"), QStringLiteral("-"), QStringLiteral("Logout All")}},
        {"Groups", {QStringLiteral("Add New Group")}},
        {"10.8.0.1",
         {QStringLiteral("Open"), QStringLiteral("Logout"), QStringLiteral("Flush Pending Actions"),
          QStringLiteral("-"), QStringLiteral("Add New Unit"), QStringLiteral("Remove Unit"), QStringLiteral("-"),
          QStringLiteral("Send Crawl"), QStringLiteral("Dynamic Crawl"), QStringLiteral("Text Teasers"),
          QStringLiteral("Upgrade Firmware"), QStringLiteral("-"), QStringLiteral("Properties")}},
        {"Pair",
         {QStringLiteral("Add New Group"), QStringLiteral("Remove Group"), QStringLiteral("-"),
          QStringLiteral("Send Crawl"), QStringLiteral("Upgrade Firmware")}},
    };
    for (const auto& [key, captions] : rows) {
        chooseOnNode(QString::fromLatin1(key), QString());
        EXPECT_EQ(shownCaptions(), captions) << key;
    }
    // The Enterprise and Trash Can nodes, and empty list space, show none.
    const std::size_t shown = menu.calls().size();
    // The number of menus is compared here, since the last recorded menu would still be the
    // group's and prove nothing.
    ftp().FTPTree_NodeRightClicked(node(QStringLiteral("Root")));
    ftp().FTPTree_NodeRightClicked(node(QStringLiteral("RecycleBin")));
    ftp().FTPList_ListControlRightClicked();
    EXPECT_EQ(menu.calls().size(), shown);
    // Holds for the whole test: four dismissed menus and three clicks without one queued no step
    // and asked no question.
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(ExplorerMenus, UnitNodeCommands)
{
    // A has no connection yet, so opening it logs in first. The connection this makes is what
    // Logout and Flush need further down.
    chooseOnNode(kA, QStringLiteral("Open"));
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionLogin, ActionFolderUp, ActionList}));

    // Logout and Flush act only on a unit with a connection.
    recorder.steps.clear();
    chooseOnNode(kB, QStringLiteral("Logout"));
    chooseOnNode(kB, QStringLiteral("Flush Pending Actions"));
    EXPECT_TRUE(recorder.codesOf(kB).empty());
    chooseOnNode(kA, QStringLiteral("Logout"));
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionLogout}));
    // Flushing drops A's connection from the collection altogether, not just the actions waiting
    // on it.
    chooseOnNode(kA, QStringLiteral("Flush Pending Actions"));
    EXPECT_FALSE(ftp().DeviceManager()->FTPConnections().ItemExists(kA));

    chooseOnNode(kA, QStringLiteral("Add New Unit"));
    chooseOnNode(QStringLiteral("Groups"), QStringLiteral("Add New Group"));
    EXPECT_EQ(modalShown,
              (QStringList{QStringLiteral("manager::frmAddHardware"), QStringLiteral("manager::frmAddGroup")}));

    // A unit node passes a list of one address; the outer list has one element for each time the
    // command was chosen.
    chooseOnNode(kA, QStringLiteral("Send Crawl"));
    chooseOnNode(kA, QStringLiteral("Upgrade Firmware"));
    EXPECT_EQ(crawls.editor, std::vector<QStringList>{QStringList{kA}});
    EXPECT_EQ(host.firmware, std::vector<QStringList>{QStringList{kA}});

    // Chosen twice on purpose: the second time must not add another properties window for the same
    // unit.
    chooseOnNode(kA, QStringLiteral("Properties"));
    chooseOnNode(kA, QStringLiteral("Properties"));
    EXPECT_EQ(ftp().HardwarePropertiesManager()->PropertiesCol().Count(), 1);

    box.script({forms::vbOK});
    chooseOnNode(kA, QStringLiteral("Remove Unit"));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Delete Unit ") + kA + u'?');
    EXPECT_FALSE(node(kA));

    // A dismissed menu does nothing.
    recorder.steps.clear();
    // B is used because A's node has just been removed.
    chooseOnNode(kB, QString());
    EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(ExplorerMenus, RootGroupAndFolderNodeCommands)
{
    // Both units need a connection, since Logout queues nothing on a unit without one.
    connect(kA);
    connect(kB);
    chooseOnNode(QStringLiteral("Units"), QStringLiteral("Logout All"));
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionLogout}));
    EXPECT_EQ(recorder.codesOf(kB), (std::vector<qint32>{ActionLogout}));

    // A group hands over all its members in one call, in their stored order, rather than one call
    // for each unit.
    chooseOnNode(kGroup, QStringLiteral("Send Crawl"));
    chooseOnNode(kGroup, QStringLiteral("Upgrade Firmware"));
    EXPECT_EQ(crawls.editor, std::vector<QStringList>{(QStringList{kA, kB})});
    EXPECT_EQ(host.firmware, std::vector<QStringList>{(QStringList{kA, kB})});
    box.script({forms::vbOK});
    chooseOnNode(kGroup, QStringLiteral("Remove Group"));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Delete Group Pair?"));
    EXPECT_FALSE(node(kGroup));

    // A folder node's "Open" is its click.
    auto e = entry(eEntryType::tFolder, kA + QStringLiteral("[LOGOS]"), QStringLiteral("[LOGOS]"), kA);
    e->setPath(QStringLiteral("[LOGOS]"));
    e->setParent(vb::ObjectRef(node(kA)));
    tree().AddNode(batch({e}));
    recorder.steps.clear();
    chooseOnNode(kA + QStringLiteral("[LOGOS]"), QStringLiteral("Open"));
    EXPECT_EQ(shownCaptions(), QStringList{QStringLiteral("Open")});
    // No login comes first: A's connection from the start of the test still counts as a session,
    // although a logout was queued on it.
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionChangeFolder, ActionList}));
}

TEST_F(ExplorerMenus, FileRowCommandsWorkOnTheWholeSelection)
{
    connect(kA);
    showFileOfA();
    chooseOnRow(kA + QStringLiteral("B.OVL"), QString());
    EXPECT_EQ(
        shownCaptions(),
        (QStringList{QStringLiteral("Download"), QStringLiteral("Delete"), QStringLiteral("-"), QStringLiteral("Cue"),
                     QStringLiteral("Fade In"), QStringLiteral("Fade Out"), QStringLiteral("-"),
                     QStringLiteral("Enable Schedule"), QStringLiteral("Disable Schedule"), QStringLiteral("-"),
                     QStringLiteral("Create Playlist"), QStringLiteral("-"), QStringLiteral("Properties")}));
    // For a file, Properties queues a thumbnail action, where for a unit it opens a window. Delete
    // and Create Playlist queue no step to compare here and are checked after the loop.
    const std::pair<const char*, qint32> rows[] = {{"Download", ActionDownload},
                                                   {"Cue", ActionCue},
                                                   {"Fade In", ActionFadeIn},
                                                   {"Fade Out", ActionFadeOut},
                                                   {"Enable Schedule", ActionScheduleEnable},
                                                   {"Disable Schedule", ActionScheduleDisable},
                                                   {"Properties", ActionThumbnail}};
    for (const auto& [caption, code] : rows) {
        recorder.steps.clear();
        // The row under the pointer is B; the selection is A.
        chooseOnRow(kA + QStringLiteral("B.OVL"), QString::fromLatin1(caption));
        // Stops the test before the next line indexes an empty list.
        ASSERT_FALSE(recorder.steps.empty()) << caption;
        EXPECT_EQ(recorder.steps[0].code, code) << caption;
        // A count of one shows that B, the row clicked, was not added to the selection. The
        // collection counts from 1, hence Item(1).
        ASSERT_EQ(recorder.steps[0].action->Files()->Count(), 1) << caption;
        EXPECT_EQ(recorder.steps[0].action->Files()->Item(1)->Key(), kA + QStringLiteral("A.OVL")) << caption;
    }
    // Answered No, so only the question is checked.
    box.script({forms::vbNo});
    chooseOnRow(kA + QStringLiteral("B.OVL"), QStringLiteral("Delete"));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Delete selected files?"));

    chooseOnRow(kA + QStringLiteral("B.OVL"), QStringLiteral("Create Playlist"));
    // Every row, not only the selection.
    EXPECT_EQ(host.playlistFiles, (QStringList{QStringLiteral("A.OVL"), QStringLiteral("B.OVL")}));
    EXPECT_EQ(host.playlistUnit, UnitsManager->GetUnitInfo(kA));
}

TEST_F(ExplorerMenus, UnitAndGroupRowCommands)
{
    // The Units list.
    connect(kA);
    // The same commands as on the nodes, now from the rows of the Units list, which is what the
    // list shows after loading.
    chooseOnRow(kA, QStringLiteral("Logout"));
    EXPECT_EQ(recorder.codesOf(kA), (std::vector<qint32>{ActionLogout}));
    chooseOnRow(kB, QStringLiteral("Send Crawl"));
    chooseOnRow(kB, QStringLiteral("Upgrade Firmware"));
    EXPECT_EQ(crawls.editor, std::vector<QStringList>{QStringList{kB}});
    EXPECT_EQ(host.firmware, std::vector<QStringList>{QStringList{kB}});
    chooseOnRow(kB, QStringLiteral("Properties"));
    EXPECT_EQ(ftp().HardwarePropertiesManager()->PropertiesCol().Count(), 1);
    recorder.steps.clear();
    // Opening a row also moves the tree to the unit's node, then queues the same three steps as
    // opening the node itself.
    chooseOnRow(kB, QStringLiteral("Open"));
    EXPECT_EQ(tree().CurrentNode(), node(kB));
    EXPECT_EQ(recorder.codesOf(kB), (std::vector<qint32>{ActionLogin, ActionFolderUp, ActionList}));

    // Inside a group, "Remove Unit" takes only the membership, without a question.
    ftp().FTPTree_NodeClicked(node(kGroup));
    // Taken before the command, so that an unchanged count proves no question was asked.
    const std::size_t asked = box.calls().size();
    chooseOnRow(kA, QStringLiteral("Remove Unit"));
    EXPECT_EQ(box.calls().size(), asked);
    // A leaves the group but stays in the store of units; the shown rows follow, and the units are
    // marked as changed.
    EXPECT_FALSE(UnitsManager->Groups()->Item(kGroup)->MembersList().ItemExists(kA));
    EXPECT_TRUE(UnitsManager->HardwareList()->ItemExists(kA));
    EXPECT_EQ(rowKeys(), QStringList{kB});
    EXPECT_TRUE(UnitsManager->DirtyUnitsFlag());

    // On the Units list it asks and removes the unit.
    tree().setCurrentNode(node(QStringLiteral("Units")));
    ftp().FTPTree_NodeClicked(node(QStringLiteral("Units")));
    box.script({forms::vbOK});
    chooseOnRow(kA, QStringLiteral("Remove Unit"));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Delete Unit ") + kA + u'?');
    EXPECT_FALSE(UnitsManager->HardwareList()->ItemExists(kA));

    // Group rows.
    tree().setCurrentNode(node(QStringLiteral("Groups")));
    ftp().FTPTree_NodeClicked(node(QStringLiteral("Groups")));
    chooseOnRow(kGroup, QStringLiteral("Send Crawl"));
    // Only B is left in the group, as A's membership was removed above.
    EXPECT_EQ(crawls.editor.back(), QStringList{kB});
    chooseOnRow(kGroup, QStringLiteral("Properties")); // nothing for a group
    // Still the one window opened for B earlier.
    EXPECT_EQ(ftp().HardwarePropertiesManager()->PropertiesCol().Count(), 1);
    box.script({forms::vbOK});
    chooseOnRow(kGroup, QStringLiteral("Remove Group"));
    // Pair was the only group, so its removal leaves the list empty.
    EXPECT_EQ(list().FTPListItems().Count(), 0);
}

TEST_F(ExplorerMenus, UnitMenusOpenTheDynamicCrawlAndTextTeasersWindows)
{
    // Looks an entry up by caption in a unit's menu and gives its image number, or -2 when the
    // menu has no such entry.
    const auto imageOf = [](const QString& caption) {
        for (const PopUpMenuEntry& e : clsPopUpMenu::Entries(qint16(eEntryType::tHardware), kA))
            if (e.caption == caption)
                return e.image;
        return -2;
    };
    EXPECT_EQ(imageOf(QStringLiteral("Dynamic Crawl")), mpCrawl);
    EXPECT_EQ(imageOf(QStringLiteral("Text Teasers")), mpAnimText);

    chooseOnNode(kA, QStringLiteral("Dynamic Crawl"));
    chooseOnRow(kB, QStringLiteral("Dynamic Crawl"));
    // The dynamic crawl takes one address for each window, while the text teasers take a list of
    // units, so the two recordings differ in shape.
    EXPECT_EQ(crawls.dynamic, (QStringList{kA, kB}));
    chooseOnNode(kA, QStringLiteral("Text Teasers"));
    chooseOnRow(kB, QStringLiteral("Text Teasers"));
    EXPECT_EQ(crawls.teasers, (std::vector<QStringList>{QStringList{kA}, QStringList{kB}}));

    // A group has many units: no dynamic crawl window for it.
    chooseOnNode(kGroup, QStringLiteral("Dynamic Crawl"));
    // The group's menu has no such entry, so the count stays at the two windows opened above, for
    // A and B.
    EXPECT_EQ(crawls.dynamic.size(), 2);
    EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(ExplorerMenus, RightClicksOnTheControlsOpenTheMenus)
{
    // The other tests call the handlers directly; this one sends real mouse clicks, so it also
    // covers the way from the controls to those handlers.
    menu.script({QStringLiteral("Send Crawl")});
    QTreeWidgetItem* item = tree().node(node(kA)->ControlKey());
    explorertest::click(ftp().treevFTP->viewport(), ftp().treevFTP->visualItemRect(item).center(), Qt::RightButton);
    EXPECT_EQ(crawls.editor, std::vector<QStringList>{QStringList{kA}});

    menu.script({QStringLiteral("Upgrade Firmware")});
    auto* details = ftp().listvFTP->detailsView();
    const int row = list().row(list().FTPListItems().Item(kB)->ControlKey());
    // The click goes to the viewport, because the rectangle of a row is given in viewport
    // coordinates.
    explorertest::click(details->viewport(), details->visualRect(list().ListView()->model()->index(row, 0)).center(),
                        Qt::RightButton);
    EXPECT_EQ(host.firmware, std::vector<QStringList>{QStringList{kB}});
}

} // namespace

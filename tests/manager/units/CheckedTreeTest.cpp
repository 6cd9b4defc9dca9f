/*
 * Drives clsCheckedTree against a real QTreeWidget and reads the outcome back through node images
 * and the list of picked entries. The fixture puts one stored unit into the global UnitsManager,
 * gives the picker its images and its control, and then adds three entries, so the tests start
 * with three unticked nodes under one root. Ticks, locks and run results all change the same node
 * images, and a node counts as picked only while it is ticked. Logins are not in the added
 * entries: they are looked up in UnitsManager when the picked list is built.
 */
#include "manager/units/clsCheckedTree.h"

#include "library/DefaultUnitLogin.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace manager;

namespace {

// The key doubles as the address, so looking a unit up by either gives the same string. No login
// is set here, which is why the login test can tell that it came from elsewhere.
orvanetalun::clsEntryInfoPtr unit(const QString& key, const QString& text)
{
    auto e = orvanetalun::clsEntryInfo::create();
    e->setKey(key);
    e->setIPAddress(key);
    e->setEntryText(text);
    return e;
}

orvanetalun::clsEntries entries(const QStringList& keys)
{
    orvanetalun::clsEntries list;
    for (const QString& k : keys)
        list.Add(unit(k, QStringLiteral("Unit ") + k));
    return list;
}

class CheckedTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnitsManager = std::make_shared<clsVirudeUnitsManager>();
        UnitsManager->HardwareList()->Add(makeUnitEntry(QStringLiteral("10.0.0.1"), QStringLiteral("One"),
                                                        QStringLiteral("own"), QStringLiteral("ownpw")),
                                          QStringLiteral("10.0.0.1"));
        picker.setImageList(imgCheckedTree());
        picker.setTreeView(&tree);
        picker.AddNodes(entries({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("studio")}));
    }
    void TearDown() override { UnitsManager.reset(); }

    QTreeWidgetItem* root() { return tree.topLevelItem(0); }
    QTreeWidgetItem* item(const QString& key) { return picker.node(clsCheckedTree::NodeKeyFromAddress(key)); }
    QStringList images()
    {
        QStringList l;
        for (const char* k : {"10.0.0.1", "10.0.0.2", "studio"})
            l << picker.NodeImage(QString::fromLatin1(k));
        return l;
    }
    QStringList picked()
    {
        QStringList l;
        for (const auto& e : *picker.CheckedNodes())
            l << e->Key();
        return l;
    }

    // Declared before the picker, so the picker is destroyed first, while its control still
    // exists.
    QTreeWidget tree;
    clsCheckedTree picker;
};

} // namespace

TEST_F(CheckedTree, NodesKeysAndTheRoot)
{
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(root()->text(0), QStringLiteral("Units"));
    EXPECT_TRUE(root()->font(0).bold());
    EXPECT_EQ(root()->childCount(), 3);
    EXPECT_EQ(clsCheckedTree::NodeKeyFromAddress(QStringLiteral("10.0.0.1")), QStringLiteral("IP10.0.0.1"));
    EXPECT_EQ(clsCheckedTree::NodeKeyFromAddress(QStringLiteral("studio")), QStringLiteral("studio"));
    EXPECT_EQ(clsCheckedTree::NodeKeyFromAddress(QString()), QString());
    ASSERT_TRUE(item(QStringLiteral("studio")));
    EXPECT_EQ(item(QStringLiteral("10.0.0.2"))->text(0), QStringLiteral("Unit 10.0.0.2"));
    EXPECT_EQ(images(),
              (QStringList{QStringLiteral("CheckOff"), QStringLiteral("CheckOff"), QStringLiteral("CheckOff")}));
    EXPECT_EQ(picker.ImageList().size(), 5);

    // the root cannot be ticked
    picker.mvarTreeView_NodeClick(root());
    picker.CheckAll();
    EXPECT_EQ(picked().size(), 3);
    // CheckAll ticked the three units but left the root's own value alone.
    EXPECT_EQ(root()->data(0, Qt::UserRole + 2).toString(), QStringLiteral("Units"));
    picker.ResetAll();
    EXPECT_TRUE(picked().isEmpty());
    EXPECT_EQ(picker.CheckedNodes()->Count(), 0);

    // a duplicate entry is passed over and the entries after it are still added
    picker.AddNodes(entries({QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")}));
    EXPECT_EQ(root()->childCount(), 4);
    EXPECT_TRUE(item(QStringLiteral("10.0.0.3")));
}

TEST_F(CheckedTree, ClicksLocksAndRunResults)
{
    // A click toggles: the first ticks the unit, the second clears it.
    picker.mvarTreeView_NodeClick(item(QStringLiteral("10.0.0.2")));
    EXPECT_EQ(picked(), QStringList{QStringLiteral("10.0.0.2")});
    picker.mvarTreeView_NodeClick(item(QStringLiteral("10.0.0.2")));
    EXPECT_TRUE(picked().isEmpty());

    picker.setLockTree(true);
    // With no run results in the tree, a click under the lock neither ticks the unit nor starts a
    // new selection.
    picker.mvarTreeView_NodeClick(item(QStringLiteral("10.0.0.1")));
    picker.CheckAll();
    EXPECT_TRUE(picked().isEmpty());
    // ticking from code and run results still work while locked
    picker.CheckNodes(entries({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}));
    picker.SetNodeDone(QStringLiteral("10.0.0.1"));
    picker.SetNodeError(QStringLiteral("10.0.0.2"));
    picker.SetNodeDone(QStringLiteral("nowhere"));
    EXPECT_EQ(images(), (QStringList{QStringLiteral("UpgradeDone"), QStringLiteral("UpgradeNotDone"),
                                     QStringLiteral("CheckOff")}));
    EXPECT_TRUE(picked().isEmpty()); // done and failed units are not picked

    picker.setLockTree(false);
    // Even unlocked, a click leaves a finished unit's result standing. CheckAll, in contrast,
    // replaces done and failed marks with ticks, so all three units are picked.
    picker.mvarTreeView_NodeClick(item(QStringLiteral("10.0.0.1")));
    EXPECT_EQ(picker.NodeImage(QStringLiteral("10.0.0.1")), QStringLiteral("UpgradeDone"));
    picker.CheckAll();
    EXPECT_EQ(picked().size(), 3);
    picker.setLockTree(true);
    // ResetAll releases the lock as well as clearing the marks.
    picker.ResetAll();
    EXPECT_FALSE(picker.LockTree());
    EXPECT_EQ(images(),
              (QStringList{QStringLiteral("CheckOff"), QStringLiteral("CheckOff"), QStringLiteral("CheckOff")}));

    // a member without a node is passed over; the members after it are still ticked
    picker.CheckNodes(entries({QStringLiteral("10.9.9.9"), QStringLiteral("studio")}));
    EXPECT_EQ(picked(), QStringList{QStringLiteral("studio")});
}

TEST_F(CheckedTree, CheckedNodesCarryTheStoredLogin)
{
    picker.CheckAll();
    const auto list = picker.CheckedNodes();
    ASSERT_EQ(list->Count(), 3);
    const auto known = list->Item(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(known->UserName(), QStringLiteral("own"));
    EXPECT_EQ(known->Password(), QStringLiteral("ownpw"));
    EXPECT_EQ(known->EntryText(), QStringLiteral("Unit 10.0.0.1"));
    EXPECT_EQ(known->IPAddress(), QStringLiteral("10.0.0.1"));
    const auto unknown = list->Item(QStringLiteral("10.0.0.2"));
    EXPECT_EQ(unknown->UserName(), orvanetalun::defaultUnitLogin().userName);
    EXPECT_EQ(unknown->Password(), orvanetalun::defaultUnitLogin().password);
    EXPECT_NE(known, UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.1"))); // new entries, not the store's
}

TEST(CheckedTreeControl, OutlivedByThePicker)
{
    clsCheckedTree picker;
    EXPECT_EQ(picker.CheckedNodes()->Count(), 0); // no control yet
    auto tree = std::make_unique<QTreeWidget>();
    picker.setImageList(imgCheckedTree());
    picker.setTreeView(tree.get());
    picker.AddNodes(entries({QStringLiteral("10.0.0.1")}));
    // The control dies while the picker still refers to it. The calls that follow must neither
    // touch the dead widget nor report nodes that went with it.
    tree.reset();
    picker.AddNodes(entries({QStringLiteral("10.0.0.2")}));
    picker.CheckAll();
    picker.SetNodeDone(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(picker.CheckedNodes()->Count(), 0);
    EXPECT_EQ(picker.NodeImage(QStringLiteral("10.0.0.1")), QString());
}

TEST_F(CheckedTree, ATickAfterARunsResultsStartsANewSelection)
{
    picker.CheckNodes(entries({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}));
    picker.setLockTree(true);
    EXPECT_FALSE(tree.toolTip().isEmpty());
    picker.SetNodeDone(QStringLiteral("10.0.0.1"));
    // one unit still runs: the tree stays as it is
    picker.mvarTreeView_NodeClick(item(QStringLiteral("studio")));
    EXPECT_EQ(picked(), QStringList{QStringLiteral("10.0.0.2")});
    EXPECT_TRUE(picker.LockTree());

    picker.SetNodeError(QStringLiteral("10.0.0.2"));
    // No ticked unit remains, so the same click now unlocks the tree, wipes the old results and
    // ticks studio. The images go from UpgradeDone, UpgradeNotDone, CheckOff to CheckOff,
    // CheckOff, CheckOn.
    picker.mvarTreeView_NodeClick(item(QStringLiteral("studio")));
    EXPECT_FALSE(picker.LockTree());
    EXPECT_TRUE(tree.toolTip().isEmpty());
    EXPECT_EQ(images(),
              (QStringList{QStringLiteral("CheckOff"), QStringLiteral("CheckOff"), QStringLiteral("CheckOn")}));
    EXPECT_EQ(picked(), QStringList{QStringLiteral("studio")});
}

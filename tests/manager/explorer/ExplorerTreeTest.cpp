/*
 * Tests how the explorer tree binds a QTreeWidget to records looked up by key, and which events it
 * raises from mouse and drop input. Entries go in through AddNode. Tests then look at both sides:
 * the record from TreeNodes() and the widget item from node(), which is found by the record's
 * control key rather than its own key. Mouse and drop tests send synthetic events to the widget's
 * viewport and collect the resulting signals in a string list. The tree must be attached to its
 * widget before nodes are added or looked up, which SetUp takes care of.
 */
#include "manager/explorer/clsFTPTree.h"

#include "ExplorerViewsFixtures.h"
#include "manager/explorer/ExplorerDrops.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace manager;
using namespace explorertest;
using orvanetalun::eEntryType;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with just the fixed nodes
// and no current node or drop left over from another.
class ExplorerTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddExplorerPictures(images, 16);
        tree.setImageList(&images);
        // The height leaves free space below the few rows, which the drop at y = 590 relies on to
        // miss every item.
        widget.resize(300, 600);
        tree.setTreeView(&widget);
        widget.show();
    }

    // Each key doubles as the IP address and the tail of the text. All entries go in with one
    // AddNode call, so a repeated key is a duplicate within a single batch.
    void addUnits(std::initializer_list<const char*> keys)
    {
        orvanetalun::clsEntries entries;
        for (const char* key : keys)
            entries.Add(entry(eEntryType::tHardware, key, QStringLiteral("Unit ") + key, key));
        tree.AddNode(entries);
    }
    // A folder of a unit's listing, under the record of its parent.
    void addFolder(const QString& key, const QString& parentKey)
    {
        auto folder = entry(eEntryType::tFolder, key, key.section('/', -1), QStringLiteral("10.0.0.7"));
        // The parent is looked up by key here, so it must already be in the tree; add outer
        // folders before inner ones.
        folder->setParent(vb::ObjectRef(tree.TreeNodes().Item(parentKey)));
        tree.AddNode(batch({folder}));
    }
    // Goes from record key to control key to widget item. The result is in viewport coordinates,
    // and the key must still have a record.
    QPoint centre(const QString& key)
    {
        return widget.visualItemRect(tree.node(tree.TreeNodes().Item(key)->ControlKey())).center();
    }

    // Members are destroyed in reverse order, so the tree goes before the widget and image list it
    // was given. Keep it declared last.
    forms::ImageList images;
    QTreeWidget widget;
    clsFTPTree tree;
};

TEST_F(ExplorerTree, FixedNodesComeFirstAllExpanded)
{
    ASSERT_EQ(widget.topLevelItemCount(), 1);
    QTreeWidgetItem* root = widget.topLevelItem(0);
    EXPECT_EQ(root->text(0), "Enterprise");
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), "Units");
    EXPECT_EQ(root->child(1)->text(0), "Groups");
    EXPECT_EQ(root->child(2)->text(0), "Trash Can");
    for (QTreeWidgetItem* item : {root, root->child(0), root->child(1), root->child(2)})
        EXPECT_TRUE(item->isExpanded());
    EXPECT_EQ(tree.TreeNodes().Item(QStringLiteral("RecycleBin"))->NodeText(), "Trash Can");
    EXPECT_EQ(tree.NodePicture("RecycleBin"), "RecycleBin");
    EXPECT_EQ(tree.NodePicture("Root"), "Root");
    // Root, Units, Groups and RecycleBin. Later tests count from this base of 4.
    EXPECT_EQ(tree.TreeNodes().Count(), 4);
}

TEST_F(ExplorerTree, UnitsGroupsAndFoldersGetKeysAndPictures)
{
    addUnits({"10.0.0.7"});
    tree.AddNode(
        batch({entry(eEntryType::tGroup, "Studio", "Studio"), entry(eEntryType::tGroup, "2nd floor", "2nd floor"),
               entry(eEntryType::tFile, "10.0.0.7/a.ovl", "a.ovl"), entry(eEntryType::tNon, "*****", "head"),
               entry(eEntryType::tLocal, "local", "local")}));
    addFolder("10.0.0.7/logos", "10.0.0.7");

    const clsTreeNodePtr unit = tree.TreeNodes().Item(QStringLiteral("10.0.0.7"));
    ASSERT_TRUE(unit);
    // Keys that start with a digit are expected to get the prefix "IP" in the widget, as "2nd
    // floor" does below, while "Studio" stays as it is. The plain key is kept in the item's
    // UserRole data.
    EXPECT_EQ(unit->ControlKey(), "IP10.0.0.7");
    EXPECT_EQ(tree.node("IP10.0.0.7")->data(0, Qt::UserRole).toString(), "10.0.0.7");
    EXPECT_EQ(tree.node("IP10.0.0.7")->parent(), tree.node("Units"));
    EXPECT_EQ(tree.node("Studio")->parent(), tree.node("Groups"));
    EXPECT_TRUE(tree.node("IP2nd floor"));
    EXPECT_EQ(tree.node("IP10.0.0.7/logos")->parent(), tree.node("IP10.0.0.7"));
    // The four added records are the unit, the two groups and the folder.
    EXPECT_EQ(tree.TreeNodes().Count(), 4 + 4); // files, placeholders and local files get none

    EXPECT_EQ(tree.NodePicture("Studio"), "Group");
    EXPECT_EQ(tree.NodePicture("10.0.0.7/logos"), "ClosedFolder");
    // The picture follows the state icon: 0 gives HardwareNotConnected, 4 HardwareWarning and 1
    // Hardware. A value such as 7 also shows Hardware, yet the record keeps the 7.
    EXPECT_EQ(unit->StateIcon(), 0);
    EXPECT_EQ(tree.NodePicture("10.0.0.7"), "HardwareNotConnected");
    unit->setStateIcon(4);
    EXPECT_EQ(tree.NodePicture("10.0.0.7"), "HardwareWarning");
    unit->setStateIcon(1);
    EXPECT_EQ(tree.NodePicture("10.0.0.7"), "Hardware");
    unit->setStateIcon(7);
    EXPECT_EQ(tree.NodePicture("10.0.0.7"), "Hardware");
    EXPECT_EQ(unit->StateIcon(), 7);
    EXPECT_FALSE(tree.node("IP10.0.0.7")->icon(0).isNull());

    unit->setNodeText(QStringLiteral("Tower"));
    EXPECT_EQ(tree.node("IP10.0.0.7")->text(0), "Tower");
}

TEST_F(ExplorerTree, AFailingEntryLeavesTheRestOfTheBatchAdded)
{
    addUnits({"10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.3"});
    tree.AddNode(batch({entry(eEntryType::tGroup, "A", "A"), entry(eEntryType::tGroup, "10.0.0.2", "10.0.0.2"),
                        entry(eEntryType::tGroup, "a", "a"), entry(eEntryType::tGroup, "B", "B")}));
    EXPECT_EQ(tree.node("Units")->childCount(), 3);
    EXPECT_EQ(tree.node("Groups")->childCount(), 2);
    EXPECT_TRUE(tree.TreeNodes().ItemExists("10.0.0.3"));
    EXPECT_TRUE(tree.TreeNodes().ItemExists("B"));
    // The record added first keeps the key; the clashing group has not replaced it.
    EXPECT_EQ(tree.TreeNodes().Item(QStringLiteral("10.0.0.2"))->NodeType(), 1);
}

TEST_F(ExplorerTree, RemoveNodeTakesEveryDescendant)
{
    addUnits({"10.0.0.7", "10.0.0.8"});
    addFolder("10.0.0.7/a", "10.0.0.7");
    addFolder("10.0.0.7/a/b", "10.0.0.7/a");
    addFolder("10.0.0.7/c", "10.0.0.7");
    // The current node is placed two levels below the unit, so that removing the unit must also
    // clear CurrentNode.
    tree.setCurrentNode(tree.TreeNodes().Item(QStringLiteral("10.0.0.7/a/b")));

    tree.RemoveAllChildern(tree.TreeNodes().Item(QStringLiteral("10.0.0.8"))); // no children: no change
    // 4 fixed nodes, 2 units and 3 folders.
    EXPECT_EQ(tree.TreeNodes().Count(), 9);

    // Holding the pointer keeps the record alive after its removal, so its detached state can be
    // checked.
    const clsTreeNodePtr unit = tree.TreeNodes().Item(QStringLiteral("10.0.0.7"));
    tree.RemoveNode(unit);
    for (const char* key : {"10.0.0.7", "10.0.0.7/a", "10.0.0.7/a/b", "10.0.0.7/c"})
        EXPECT_FALSE(tree.TreeNodes().ItemExists(key)) << key;
    EXPECT_FALSE(tree.node("IP10.0.0.7/a/b"));
    EXPECT_FALSE(tree.CurrentNode());
    EXPECT_FALSE(unit->HasNode());
    unit->setStateIcon(1); // a record without its node changes nothing
    EXPECT_EQ(tree.node("Units")->childCount(), 1);

    addUnits({"10.0.0.7"}); // the key is free again
    EXPECT_TRUE(tree.node("IP10.0.0.7"));

    tree.ClearTree();
    // Clearing drops the added nodes only; the four fixed ones are there afterwards.
    EXPECT_EQ(tree.TreeNodes().Count(), 4);
    EXPECT_EQ(tree.node("Units")->childCount(), 0);
}

TEST_F(ExplorerTree, ClicksRaiseEventsWithTheRecord)
{
    addUnits({"10.0.0.7", "10.0.0.8"});
    QStringList events;
    QObject::connect(&tree, &clsFTPTree::NodeClicked, [&](const clsTreeNodePtr& n) { events << "L " + n->Key(); });
    QObject::connect(&tree, &clsFTPTree::NodeRightClicked, [&](const clsTreeNodePtr& n) { events << "R " + n->Key(); });

    click(widget.viewport(), centre("Units"), Qt::LeftButton);
    click(widget.viewport(), centre("10.0.0.8"), Qt::RightButton);
    EXPECT_EQ(events, QStringList({"L Units", "R 10.0.0.8"}));
    // A right click makes its node current too, not only a left one.
    EXPECT_EQ(tree.CurrentNode()->Key(), "10.0.0.8");

    // The keyboard moves the selection without an event.
    widget.setCurrentItem(tree.node("IP10.0.0.7"));
    tree.myTreeView_NodeClick(tree.node("IP10.0.0.7"));
    EXPECT_EQ(events.size(), 2);
    EXPECT_EQ(tree.CurrentNode()->Key(), "10.0.0.8");

    // A node whose record has gone is passed over.
    tree.TreeNodes().Remove(QStringLiteral("10.0.0.7"));
    // With the record gone, centre() can't find 10.0.0.7. Its item is still the first child of
    // Units, so the point is taken one row height below that node.
    click(widget.viewport(), centre("Units") + QPoint(0, widget.visualItemRect(tree.node("Units")).height()),
          Qt::LeftButton);
    EXPECT_EQ(events.size(), 2);
}

TEST_F(ExplorerTree, DropsRaiseTheEventOfTheirOrigin)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("logo.ovl");
    {
        // The inner scope closes the file, so its content is on disk before any drop reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QDir(dir.path()).mkdir("folder");
    QFile::link(file, dir.filePath("link.ovl"));
    // Of these four, the file and the link count as dropped files; the folder and the web address
    // don't, hence the 2 in the cases below.
    const QList<QUrl> urls{QUrl::fromLocalFile(file), QUrl::fromLocalFile(dir.filePath("folder")),
                           QUrl::fromLocalFile(dir.filePath("link.ovl")), QUrl("http://127.0.0.1/x.ovl")};

    tree.AddNode(batch({entry(eEntryType::tGroup, "Studio", "Studio")}));
    // Groups is made current because the location depends on it: 4 is expected for a drop on the
    // current node and 5 on another node.
    tree.setCurrentNode(tree.TreeNodes().Item(QStringLiteral("Groups")));
    QStringList events;
    auto record = [&](const char* name) {
        return [&events, name](const clsTreeNodePtr& n) { events << QString(name) + " " + n->Key(); };
    };
    QObject::connect(&tree, &clsFTPTree::FilesDragDrop, record("Files"));
    QObject::connect(&tree, &clsFTPTree::FilesDragDropShift, record("FilesShift"));
    QObject::connect(&tree, &clsFTPTree::ControlsDragDrop, record("Controls"));
    QObject::connect(&tree, &clsFTPTree::ControlsDragDropShift, record("ControlsShift"));
    QObject::connect(&tree, &clsFTPTree::LocalControlsDragDrop, record("Local"));
    QObject::connect(&tree, &clsFTPTree::LocalControlsDragDropShift, record("LocalShift"));

    struct Case {
        const char* name;
        // A factory rather than an object, so each drop gets new data that the loop owns and
        // frees.
        std::function<QMimeData*()> data;
        Qt::KeyboardModifiers modifiers;
        const char* target;
        QString expected; // empty: no event
        int files;
        int location;
    };
    auto text = [](const QString& t) {
        // The text is captured by value, since the reference parameter is gone by the time the
        // factory is called.
        return [t] {
            auto* d = new QMimeData;
            d->setText(t);
            return d;
        };
    };
    // Carries both URLs and list text, yet the cases expect a Files event: local files take
    // precedence over the text.
    auto files = [&] {
        auto* d = new QMimeData;
        d->setUrls(urls);
        d->setText(DragText("LISTRemote"));
        return d;
    };
    const std::vector<Case> cases{
        {"files", files, Qt::NoModifier, "Studio", "Files Studio", 2, 5},
        {"files with shift on the selected node", files, Qt::ShiftModifier, "Groups", "FilesShift Groups", 2, 4},
        {"only folders",
         [&] {
             // The event is still raised for a local folder, but with an empty file list.
             auto* d = new QMimeData;
             d->setUrls({QUrl::fromLocalFile(dir.filePath("folder"))});
             return d;
         },
         Qt::NoModifier, "Studio", "Files Studio", 0, 5},
        {"remote list", text("**OrvaneFTP**LISTRemote"), Qt::NoModifier, "Units", "Controls Units", 0, 5},
        {"remote list in lower case", text("**OrvaneFTP**listremote"), Qt::ShiftModifier, "Units",
         "ControlsShift Units", 0, 5},
        {"local list", text("**OrvaneFTP**LISTLocal"), Qt::NoModifier, "Groups", "Local Groups", 0, 4},
        {"local list with shift", text("**OrvaneFTP**LISTLocal"), Qt::ShiftModifier, "Groups", "LocalShift Groups", 0,
         4},
        {"marker in lower case", text("**orvaneftp**LISTRemote"), Qt::NoModifier, "Units", "", 0, 5},
        {"marker only", text("**OrvaneFTP**"), Qt::NoModifier, "Units", "", 0, 5},
        {"another name", text("**OrvaneFTP**LISTOther"), Qt::NoModifier, "Units", "", 0, 5},
        {"web link only",
         [] {
             auto* d = new QMimeData;
             d->setUrls({QUrl("http://127.0.0.1/a.ovl")});
             return d;
         },
         Qt::NoModifier, "Units", "", 0, 5},
    };
    for (const Case& c : cases) {
        events.clear();
        std::unique_ptr<QMimeData> data(c.data());
        drop(widget.viewport(), centre(c.target), data.get(), c.modifiers);
        EXPECT_EQ(events.join(","), c.expected) << c.name;
        // Location, target and file count are checked even where no event is expected, so a
        // refused drop on a node still updates them.
        EXPECT_EQ(tree.DropLocation(), c.location) << c.name;
        EXPECT_EQ(tree.TargetNode()->Key(), c.target) << c.name;
        EXPECT_EQ(tree.DropedItems()->Count(), c.files) << c.name;
    }
    // The last case left the list empty, so the items read next can only come from the new drop.
    ASSERT_EQ(tree.DropedItems()->Count(), 0);
    {
        std::unique_ptr<QMimeData> data(files());
        drop(widget.viewport(), centre("Studio"), data.get(), Qt::NoModifier);
        EXPECT_EQ(tree.DropedItems()->Item(1)->SourceFilePath(), file);
        // Items count from 1. The folder between the two takes no place, and the link keeps its
        // own name instead of its target's.
        EXPECT_EQ(tree.DropedItems()->Item(2)->SourceFileName(), "link.ovl");
    }

    // A drop that reports a button, or one on empty space, raises nothing.
    events.clear();
    std::unique_ptr<QMimeData> data(files());
    drop(widget.viewport(), centre("Studio"), data.get(), Qt::NoModifier, Qt::LeftButton);
    const orvanetalun::clsEntriesPtr before = tree.DropedItems();
    // Below the last row there is no target: the location becomes 1, the target is cleared and the
    // list from the drop before is kept.
    drop(widget.viewport(), QPoint(150, 590), data.get(), Qt::NoModifier);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(tree.DropLocation(), 1);
    EXPECT_FALSE(tree.TargetNode());
    EXPECT_EQ(tree.DropedItems(), before);
}

} // namespace

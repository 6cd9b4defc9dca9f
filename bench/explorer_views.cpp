// The explorer's views with a large units list: the tree filled with 1,000 units and 100
// groups, a click on "Units" answered by listing the 1,000 units, beside the same rows put
// into a bare tree control and item model (what Qt alone costs); in alternating pairs, with
// the median and spread of the ratio.
#include "BenchSupport.h"

#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"

#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using orvanetalun::eEntryType;

orvanetalun::clsEntries makeEntries(eEntryType type, int count)
{
    orvanetalun::clsEntries entries;
    for (int i = 0; i < count; ++i) {
        auto e = orvanetalun::clsEntryInfo::create();
        e->setEntryType(type);
        const QString key = type == eEntryType::tHardware ? QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256)
                                                          : QStringLiteral("Group %1").arg(i);
        e->setKey(key);
        e->setIPAddress(type == eEntryType::tHardware ? key : QString());
        e->setEntryText(QStringLiteral("Logo inserter %1").arg(i));
        entries.Add(e);
    }
    return entries;
}

struct Rows {
    orvanetalun::clsEntries units = makeEntries(eEntryType::tHardware, 1000);
    orvanetalun::clsEntries groups = makeEntries(eEntryType::tGroup, 100);
    forms::ImageList small, large;
    Rows()
    {
        manager::AddExplorerPictures(small, 16);
        manager::AddExplorerPictures(large, 32);
    }
};

// The tree filled and shown, and the click on "Units"; false when it did not list the units.
bool explorerViews(Rows& rows)
{
    QTreeWidget treeWidget;
    treeWidget.resize(300, 600);
    manager::clsFTPTree tree;
    tree.setImageList(&rows.small);
    tree.setTreeView(&treeWidget);
    manager::ExplorerListView view;
    manager::clsFTPList list;
    list.setListView(&view);
    list.setSmallListView(&rows.small);
    list.setLargeImageList(&rows.large);
    QObject::connect(&tree, &manager::clsFTPTree::NodeClicked, [&](const manager::clsTreeNodePtr& node) {
        if (node->Key() == manager::clsFTPTree::kUnitsKey)
            list.AddItem(rows.units);
    });
    tree.ClearTree();
    tree.AddNode(rows.units);
    tree.AddNode(rows.groups);
    tree.setCurrentNode(tree.TreeNodes().Item(manager::clsFTPTree::kUnitsKey));
    treeWidget.show();
    const QPoint at = treeWidget.visualItemRect(tree.node(manager::clsFTPTree::kUnitsKey)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, treeWidget.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(treeWidget.viewport(), &press);
    // The list fills a slice of time at a time; the user waits for the last row.
    list.FinishFilling();
    return list.FTPListItems().Count() == 1000;
}

bool bareQtViews()
{
    QTreeWidget tree;
    tree.resize(300, 600);
    auto* units = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Units")});
    auto* groups = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Groups")});
    for (int i = 0; i < 1000; ++i)
        new QTreeWidgetItem(units, QStringList{QStringLiteral("Logo inserter %1").arg(i)});
    for (int i = 0; i < 100; ++i)
        new QTreeWidgetItem(groups, QStringList{QStringLiteral("Group %1").arg(i)});
    tree.show();
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    for (int i = 0; i < 1000; ++i)
        model.appendRow({new QStandardItem(QStringLiteral("Logo inserter %1").arg(i)),
                         new QStandardItem(QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256))});
    return model.rowCount() == 1000 && units->childCount() == 1000;
}

} // namespace

int main(int argc, char** argv)
{
    // Made in the run, once the application can draw the pictures, outside the time.
    std::unique_ptr<Rows> rows;
    const auto timedViews = benchsupport::wallClock([&rows] { return explorerViews(*rows); });
    benchsupport::registerPaired(
        "ExplorerViews1000Units100GroupsClickUnits",
        [&rows, timedViews] {
            if (!rows)
                rows = std::make_unique<Rows>();
            return timedViews();
        },
        benchsupport::wallClock(bareQtViews), benchsupport::pairCount(9));
    return benchsupport::runWithOffscreenApplication(argc, argv, [&rows] {
        rows.reset();
        if (!benchsupport::ran("ExplorerViews1000Units100GroupsClickUnits"))
            return;
        std::printf("\n");
        benchsupport::printPaired("ExplorerViews1000Units100GroupsClickUnits",
                                  "explorer views, click on Units / bare Qt views");
    });
}

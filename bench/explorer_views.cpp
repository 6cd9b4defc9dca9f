// The explorer's views with a large units list: the tree filled with 1,000 units and 100
// groups, a click on "Units" answered by listing the 1,000 units, beside the same rows put
// into a bare tree control and item model (what Qt alone costs). Prints the ratio.
#include "BenchSupport.h"

#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>

namespace {

using orvanetalun::eEntryType;

double viewsSeconds = 0;
double bareSeconds = 0;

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

void BM_ExplorerViews(benchmark::State& state)
{
    const orvanetalun::clsEntries units = makeEntries(eEntryType::tHardware, 1000);
    const orvanetalun::clsEntries groups = makeEntries(eEntryType::tGroup, 100);
    forms::ImageList small, large;
    manager::AddExplorerPictures(small, 16);
    manager::AddExplorerPictures(large, 32);
    QElapsedTimer total;
    total.start();
    for (auto _ : state) {
        QTreeWidget treeWidget;
        treeWidget.resize(300, 600);
        manager::clsFTPTree tree;
        tree.setImageList(&small);
        tree.setTreeView(&treeWidget);
        manager::ExplorerListView view;
        manager::clsFTPList list;
        list.setListView(&view);
        list.setSmallListView(&small);
        list.setLargeImageList(&large);
        QObject::connect(&tree, &manager::clsFTPTree::NodeClicked, [&](const manager::clsTreeNodePtr& node) {
            if (node->Key() == manager::clsFTPTree::kUnitsKey)
                list.AddItem(units);
        });
        tree.ClearTree();
        tree.AddNode(units);
        tree.AddNode(groups);
        tree.setCurrentNode(tree.TreeNodes().Item(manager::clsFTPTree::kUnitsKey));
        treeWidget.show();
        const QPoint at = treeWidget.visualItemRect(tree.node(manager::clsFTPTree::kUnitsKey)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, treeWidget.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(treeWidget.viewport(), &press);
        if (list.FTPListItems().Count() != 1000) {
            state.SkipWithError("the click did not list the units");
            return;
        }
    }
    viewsSeconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
}

void BM_BareQtViews(benchmark::State& state)
{
    QElapsedTimer total;
    total.start();
    for (auto _ : state) {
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
        benchmark::DoNotOptimize(model.rowCount());
    }
    bareSeconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended;
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ExplorerViews1000Units100GroupsClickUnits", BM_ExplorerViews)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareQtViews1000Units100Groups", BM_BareQtViews)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (viewsSeconds > 0 && bareSeconds > 0)
        printf("explorer views / bare Qt views: %.2f ms / %.2f ms = %.2f\n", viewsSeconds * 1e3, bareSeconds * 1e3,
               viewsSeconds / bareSeconds);
    return 0;
}

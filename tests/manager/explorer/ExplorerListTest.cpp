#include "manager/explorer/clsFTPList.h"

#include "ExplorerViewsFixtures.h"
#include "manager/explorer/ExplorerDrops.h"
#include "manager/explorer/ExplorerUnitsViews.h"
#include "manager/explorer/clsFTPTree.h"
#include "tests/support/EventWait.h"
#include "tests/support/PeakMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QIcon>
#include <QListView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

using namespace manager;
using namespace explorertest;
using orvanetalun::eEntryType;

namespace {

class ExplorerList : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddExplorerPictures(small, 16);
        AddExplorerPictures(large, 32);
        view.resize(500, 400);
        list.setListView(&view);
        list.setSmallListView(&small);
        list.setLargeImageList(&large);
        list.setimgThumbnail(&thumbs);
        list.setListName(kRemoteListName);
        view.show();
    }

    void addFiles()
    {
        list.AddItem(batch({entry(eEntryType::tFile, "10.0.0.7/logo.ovl", "logo.ovl", "10.0.0.7", "1024"),
                            entry(eEntryType::tFile, "10.0.0.7/logo.bmp", "logo.bmp", "10.0.0.7", "20"),
                            entry(eEntryType::tFolder, "10.0.0.7/sub", "sub", "10.0.0.7")}));
    }
    QStringList headers() const
    {
        QStringList h;
        for (int c = 0; c < view.model()->columnCount(); ++c)
            h << view.model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }
    QStringList rowTexts() const
    {
        QStringList t;
        for (int r = 0; r < view.model()->rowCount(); ++r)
            t << view.model()->at(r).text;
        return t;
    }
    QPoint centre(const QString& key)
    {
        const int row = list.row(list.FTPListItems().Item(key)->ControlKey());
        return view.currentView()->visualRect(view.model()->index(row, 0)).center();
    }
    QWidget* viewport() { return view.currentView()->viewport(); }

    forms::ImageList small, large, thumbs;
    ExplorerListView view;
    clsFTPList list;
};

TEST_F(ExplorerList, ColumnsAndRowsFollowTheKindShown)
{
    struct Case {
        std::vector<orvanetalun::clsEntryInfoPtr> entries;
        QStringList headers;
    };
    const std::vector<Case> cases{
        {{entry(eEntryType::tFile, "10.0.0.7/a", "a", "10.0.0.7", "1"), entry(eEntryType::tFolder, "10.0.0.7/f", "f")},
         {"Name", "Size"}},
        // A listing that begins with a folder holds sizes all the same.
        {{entry(eEntryType::tFolder, "10.0.0.7/f", "f"), entry(eEntryType::tFile, "10.0.0.7/a", "a")},
         {"Name", "Size"}},
        {{entry(eEntryType::tHardware, "10.0.0.7", "Unit", "10.0.0.7")}, {"Name", "IP Address"}},
        {{entry(eEntryType::tGroup, "Studio", "Studio")}, {"Name", "Description"}},
        {{entry(eEntryType::tLocal, "/tmp/a.ovl", "a.ovl")}, {"Name", "Description"}},
    };
    for (const Case& c : cases) {
        orvanetalun::clsEntries entries;
        for (const auto& e : c.entries)
            entries.Add(orvanetalun::clsEntryInfoPtr(e));
        list.AddItem(entries);
        EXPECT_EQ(headers(), c.headers);
        EXPECT_EQ(view.detailsView()->columnWidth(0), view.width() * 2 / 5);
        EXPECT_EQ(list.FTPListItems().Count(), int(c.entries.size()));
    }

    addFiles();
    EXPECT_EQ(list.ListType(), 3);
    EXPECT_EQ(list.IPAddress(), "10.0.0.7");
    EXPECT_EQ(list.RowPicture("10.0.0.7/logo.ovl"), "OVL");
    EXPECT_EQ(list.RowPicture("10.0.0.7/logo.bmp"), "NotOVL");
    EXPECT_EQ(list.RowPicture("10.0.0.7/sub"), "ClosedFolder");
    const int sub = list.row("IP10.0.0.7/sub");
    ASSERT_GE(sub, 0);
    const QAbstractItemModel& rows = *view.model();
    EXPECT_EQ(rows.index(sub, 1).data().toString(), QString()) << "a folder has no size";
    EXPECT_EQ(rows.index(sub, 0).data(Qt::ToolTipRole).toString(), "10.0.0.7");
    const int ovl = list.row("IP10.0.0.7/logo.ovl");
    ASSERT_GE(ovl, 0);
    EXPECT_EQ(rows.index(ovl, 0).data(Qt::UserRole).toString(), "10.0.0.7/logo.ovl");
    EXPECT_EQ(rows.index(ovl, 1).data().toString(), "1024");
    EXPECT_EQ(rows.index(ovl, 0).data(Qt::ToolTipRole).toString(), "1024 Bytes");
    EXPECT_FALSE(rows.index(ovl, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    // An empty batch changes nothing, also without Append.
    list.AddItem(orvanetalun::clsEntries());
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(headers(), QStringList({"Name", "Size"}));

    // Appending a unit to a groups list makes it a units list.
    list.AddItem(batch({entry(eEntryType::tGroup, "Studio", "Studio")}));
    auto unit = entry(eEntryType::tHardware, "10.0.0.9", "Nine", "10.0.0.9");
    unit->setStateIcon(orvanetalun::eStateIcon::tUnitError);
    list.AddItem(batch({unit}), true);
    EXPECT_EQ(list.ListType(), 1);
    EXPECT_EQ(headers(), QStringList({"Name", "IP Address"}));
    EXPECT_EQ(rowTexts(), QStringList({"Studio", "Nine"}));
    EXPECT_EQ(list.RowPicture("10.0.0.9"), "HardwareError");
    EXPECT_EQ(view.model()->index(1, 1).data().toString(), "10.0.0.9");

    list.FTPListItems().Item(QStringLiteral("Studio"))->setEntryText(QStringLiteral("Studio B"));
    EXPECT_EQ(rowTexts().first(), "Studio B");
}

// The captions follow the kind the holder gives an empty list, and a unit appended to a list
// of another kind stands under "IP Address".
TEST_F(ExplorerList, TheCaptionsNameWhatTheColumnsHold)
{
    struct Case {
        int32_t kind;
        QStringList headers;
    };
    const Case cases[] = {{1, {"Name", "IP Address"}},
                          {2, {"Name", "Size"}},
                          {3, {"Name", "Size"}},
                          {4, {"Name", "Description"}},
                          {99, {"Name", "Description"}}};
    for (const Case& c : cases) {
        list.RemoveAll();
        list.setListType(c.kind);
        EXPECT_EQ(headers(), c.headers) << c.kind;
        EXPECT_EQ(view.model()->rowCount(), 0);
    }
    // The list as a new view leaves it (files), then the first unit added to an empty units list.
    ExplorerListView fresh;
    clsFTPList first;
    first.setListView(&fresh);
    first.AddItem(batch({entry(eEntryType::tHardware, "10.0.0.9", "Nine", "10.0.0.9")}), true);
    EXPECT_EQ(fresh.model()->headerData(1, Qt::Horizontal).toString(), "IP Address");
    EXPECT_EQ(fresh.model()->index(0, 1).data().toString(), "10.0.0.9");
}

TEST_F(ExplorerList, AFailingEntryLeavesTheRestAdded)
{
    list.AddItem(batch({entry(eEntryType::tHardware, "10.0.0.1", "One", "10.0.0.1"),
                        entry(eEntryType::tHardware, "10.0.0.1", "Again", "10.0.0.1"),
                        entry(eEntryType::tRoot, "Root", "root"), entry(eEntryType::tHardware, "10.0.0.2", "Two")}));
    EXPECT_EQ(rowTexts(), QStringList({"One", "Two"}));
    EXPECT_EQ(list.FTPListItems().Count(), 2);
}

TEST_F(ExplorerList, RemoveItemAndThePlaceholder)
{
    addFiles();
    auto header = std::make_shared<clsFTPListItem>();
    header->setKey(QStringLiteral("*****"));
    header->setControlKey(QStringLiteral("IP10.0.0.7/logo.ovl")); // would name a row; never used
    list.FTPListItems().Add(header, header->Key());
    list.RemoveItem(header);
    EXPECT_FALSE(list.FTPListItems().ItemExists("*****"));
    EXPECT_EQ(view.model()->rowCount(), 3);

    list.RemoveItem(list.FTPListItems().Item(QStringLiteral("10.0.0.7/logo.bmp")));
    EXPECT_EQ(rowTexts(), QStringList({"logo.ovl", "sub"}));
    list.RemoveAll();
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(list.FTPListItems().Count(), 0);
}

TEST_F(ExplorerList, SelectedItemsIsNoneOrTheSelectedRecordsInOrder)
{
    EXPECT_FALSE(list.SelectedItems()); // never had records
    addFiles();
    EXPECT_FALSE(list.SelectedItems());
    click(viewport(), centre("10.0.0.7/sub"), Qt::LeftButton);
    click(viewport(), centre("10.0.0.7/logo.ovl"), Qt::LeftButton, Qt::ControlModifier);
    const clsFTPListItemsPtr selected = list.SelectedItems();
    ASSERT_TRUE(selected);
    ASSERT_EQ(selected->Count(), 2);
    EXPECT_EQ(selected->Item(1)->Key(), "10.0.0.7/logo.ovl");
    EXPECT_EQ(selected->Item(2)->Key(), "10.0.0.7/sub");
    EXPECT_TRUE(selected->ItemExists("10.0.0.7/sub"));
}

TEST_F(ExplorerList, ViewCodesChooseTheDisplayMode)
{
    addFiles();
    struct Case {
        int16_t code;
        bool details;
        QListView::ViewMode mode;
        QListView::Flow flow;
    };
    for (const Case& c : {Case{0, false, QListView::IconMode, QListView::LeftToRight},
                          Case{1, false, QListView::ListMode, QListView::LeftToRight},
                          Case{2, false, QListView::ListMode, QListView::TopToBottom},
                          Case{3, true, QListView::ListMode, QListView::TopToBottom}}) {
        list.setView(c.code);
        EXPECT_EQ(list.View(), c.code);
        EXPECT_EQ(view.currentWidget() == view.detailsView(), c.details) << c.code;
        if (!c.details) {
            EXPECT_EQ(view.iconView()->viewMode(), c.mode) << c.code;
            EXPECT_EQ(view.iconView()->flow(), c.flow) << c.code;
            EXPECT_EQ(view.iconView()->model()->rowCount(), 3);
        }
    }
    list.setView(0);
    addFiles();
    EXPECT_EQ(view.currentWidget(), view.detailsView());
    EXPECT_EQ(list.View(), 0);
}

TEST_F(ExplorerList, ThumbnailViewAndBack)
{
    list.AddItem(batch({entry(eEntryType::tHardware, "10.0.0.7", "Unit", "10.0.0.7")}));
    list.SetListForThumbnailView();
    EXPECT_FALSE(list.InThumbnailMode()); // units get no thumbnails
    EXPECT_EQ(view.model()->rowCount(), 1);

    // A unit's root, whose listing begins with a folder, gets them.
    list.AddItem(batch({entry(eEntryType::tFolder, "10.0.0.7/LOGOS", "LOGOS", "10.0.0.7"),
                        entry(eEntryType::tFile, "10.0.0.7/a.ovl", "a.ovl", "10.0.0.7", "9")}));
    EXPECT_EQ(list.ListType(), 2);
    list.SetListForThumbnailView();
    EXPECT_TRUE(list.InThumbnailMode());
    list.RestoreItems();
    EXPECT_FALSE(list.InThumbnailMode());
    EXPECT_EQ(view.model()->rowCount(), 2);

    addFiles();
    list.SetListForThumbnailView();
    EXPECT_TRUE(list.InThumbnailMode());
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.iconView()->iconSize(), QSize(239, 134));
    ASSERT_TRUE(thumbs.find("NOTHUMB"));
    EXPECT_EQ(thumbs.find("NOTHUMB")->picture.size(), QSize(239, 134));

    clsThumbnailInfo info;
    info.FileName = QStringLiteral("logo.ovl");
    thumbs.add(info.FileName, QImage(239, 134, QImage::Format_RGB32), QStringLiteral("THUMB"));
    list.AddThumbnailItem(QStringLiteral("10.0.0.7/logo.ovl"), info);
    list.AddThumbnailItem(QStringLiteral("10.0.0.7/logo.bmp"), std::nullopt);
    list.AddThumbnailItem(QStringLiteral("10.0.0.7/logo.ovl"), info); // a second time replaces
    list.AddThumbnailItem(QStringLiteral("10.0.0.7/gone"), std::nullopt);
    EXPECT_EQ(rowTexts(), QStringList({"logo.bmp", "logo.ovl"}));
    EXPECT_EQ(list.RowPicture("10.0.0.7/logo.bmp"), "NOTHUMB");
    EXPECT_EQ(list.RowPicture("10.0.0.7/logo.ovl"), "logo.ovl");
    EXPECT_FALSE(list.FTPListItems().Item(QStringLiteral("10.0.0.7/sub"))->HasRow());

    list.RestoreItems();
    EXPECT_FALSE(list.InThumbnailMode());
    EXPECT_EQ(view.currentWidget(), view.detailsView());
    EXPECT_EQ(rowTexts(), QStringList({"logo.ovl", "logo.bmp", "sub"}));
    EXPECT_EQ(list.RowPicture("10.0.0.7/logo.ovl"), "OVL");
    clsFTPListItemPtr clicked;
    QObject::connect(&list, &clsFTPList::ItemClicked, [&](const clsFTPListItemPtr& r) { clicked = r; });
    click(viewport(), centre("10.0.0.7/logo.bmp"), Qt::LeftButton);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->Key(), "10.0.0.7/logo.bmp");

    list.AddThumbnailItem(QStringLiteral("10.0.0.7/logo.ovl"), info); // outside the thumbnail view: nothing
    EXPECT_EQ(view.model()->rowCount(), 3);
}

TEST_F(ExplorerList, ClicksFollowPressAndRelease)
{
    addFiles();
    QStringList events;
    QObject::connect(&list, &clsFTPList::ItemClicked, [&](const clsFTPListItemPtr& r) { events << "L " + r->Key(); });
    QObject::connect(&list, &clsFTPList::ItemRightClicked,
                     [&](const clsFTPListItemPtr& r) { events << "R " + r->Key(); });
    QObject::connect(&list, &clsFTPList::ListControlRightClicked, [&] { events << "empty"; });

    click(viewport(), centre("10.0.0.7/sub"), Qt::LeftButton);
    click(viewport(), centre("10.0.0.7/logo.ovl"), Qt::RightButton);
    click(viewport(), centre("10.0.0.7/logo.ovl"), Qt::LeftButton, Qt::ControlModifier);
    click(viewport(), centre("10.0.0.7/logo.ovl"), Qt::LeftButton, Qt::ShiftModifier);
    press(viewport(), centre("10.0.0.7/logo.ovl"), Qt::LeftButton);
    release(viewport(), centre("10.0.0.7/logo.bmp"), Qt::LeftButton);
    press(viewport(), QPoint(250, 380), Qt::RightButton);
    EXPECT_EQ(events, QStringList({"L 10.0.0.7/sub", "R 10.0.0.7/logo.ovl", "empty"}));
}

TEST_F(ExplorerList, DropsClassifyOriginAndLocation)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.ovl");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    addFiles();
    click(viewport(), centre("10.0.0.7/sub"), Qt::LeftButton);

    struct Event {
        QString target;
        int source = 0, button = 0, shift = 0;
    };
    std::vector<Event> events;
    QObject::connect(&list, &clsFTPList::ItemsDragDrop, [&](const clsFTPListItemPtr& t, int s, int b, int sh) {
        events.push_back({t ? t->Key() : QStringLiteral("none"), s, b, sh});
    });
    auto text = [](const QString& t) {
        auto* d = new QMimeData;
        d->setText(t);
        return d;
    };
    auto files = [&] {
        auto* d = new QMimeData;
        d->setUrls({QUrl::fromLocalFile(file)});
        return d;
    };

    struct Case {
        const char* name;
        QMimeData* data;
        QPoint at;
        Qt::KeyboardModifiers modifiers;
        int source; // 0: ignored
        QString target;
        int location;
    };
    const QPoint empty(250, 380);
    const std::vector<Case> cases{
        {"files on empty space", files(), empty, Qt::NoModifier, 1, "none", 1},
        {"own list on a dragged row", text(DragText("LISTRemote")), centre("10.0.0.7/sub"), Qt::ShiftModifier, 2,
         "10.0.0.7/sub", 2},
        {"local list on a row", text(DragText("LISTLocal")), centre("10.0.0.7/logo.ovl"), Qt::NoModifier, 3,
         "10.0.0.7/logo.ovl", 3},
        {"foreign text", text("hello"), centre("10.0.0.7/logo.ovl"), Qt::NoModifier, 0, "", 3},
    };
    for (const Case& c : cases) {
        events.clear();
        std::unique_ptr<QMimeData> data(c.data);
        drop(viewport(), c.at, data.get(), c.modifiers);
        EXPECT_EQ(list.DropLocation(), c.location) << c.name;
        if (!c.source) {
            EXPECT_TRUE(events.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].source, c.source) << c.name;
        EXPECT_EQ(events[0].target, c.target) << c.name;
        EXPECT_EQ(events[0].shift, c.modifiers & Qt::ShiftModifier ? 1 : 0) << c.name;
        EXPECT_EQ(list.DropedItems()->Count(), c.source == 1 ? 1 : 0) << c.name;
    }
}

TEST_F(ExplorerList, ADragCarriesTheMarkerAndTheListName)
{
    for (const QString& name : {kRemoteListName, kLocalListName}) {
        list.setListName(name);
        const clsFTPList::DragStart start = list.myListView_OLEStartDrag();
        std::unique_ptr<QMimeData> data(start.data);
        EXPECT_EQ(data->text(), "**OrvaneFTP**" + name);
        EXPECT_EQ(start.effects, Qt::CopyAction | Qt::MoveAction);
        // The payload reads back as the list's own origin.
        orvanetalun::clsEntries dropped;
        EXPECT_EQ(ClassifyDrop(data.get(), dropped), name == kRemoteListName
                                                         ? orvanetalun::eSourceType::tControlSource
                                                         : orvanetalun::eSourceType::tLocalControlSource);
    }
}

TEST(ExplorerUnitsViewsTest, AnAddedUnitReachesTreeAndListOfItsKind)
{
    forms::ImageList images;
    QTreeWidget treeWidget;
    clsFTPTree tree;
    tree.setImageList(&images);
    tree.setTreeView(&treeWidget);
    ExplorerListView view;
    clsFTPList list;
    list.setListView(&view);
    list.AddItem(batch({entry(eEntryType::tHardware, "10.0.0.1", "One", "10.0.0.1")}));
    ExplorerUnitsViews host(&tree, &list);

    showAddedEntry(&host, entry(eEntryType::tHardware, "10.0.0.2", "Two", "10.0.0.2"), QStringLiteral("10.0.0.2"));
    showAddedEntry(&host, entry(eEntryType::tGroup, "Studio", "Studio"), QStringLiteral("Studio"));
    EXPECT_TRUE(tree.node("IP10.0.0.2"));
    EXPECT_TRUE(tree.node("Studio"));
    EXPECT_EQ(list.FTPListItems().Count(), 2); // the group is not shown in a units list
    EXPECT_TRUE(list.FTPListItems().ItemExists("10.0.0.2"));
}

} // namespace

namespace {

// The work of one step of the list: rows put in, rows and records freed.
struct ListWork {
    qsizetype rows = 0, freedRows = 0, freedRecords = 0;
};

struct ListCounts {
    qsizetype rows, unfreedRows, unfreedRecords;
};

ListCounts countsOf(const clsFTPList& list, const ExplorerListView& view)
{
    return {view.model()->rowCount(), qsizetype(view.model()->unfreed()), list.UnfreedRecords()};
}

void addWork(ListWork& w, const ListCounts& a, const ListCounts& b)
{
    w.rows = std::max(w.rows, b.rows - a.rows);
    w.freedRows = std::max(w.freedRows, a.unfreedRows - b.unfreedRows);
    w.freedRecords = std::max(w.freedRecords, a.unfreedRecords - b.unfreedRecords);
}

// Each turn of the event loop, one pass at a time, until done() holds: how many turns, and the
// most work of one.
int turnsUntil(const clsFTPList& list, const ExplorerListView& view, const std::function<bool()>& done, ListWork& work)
{
    int turns = 0;
    QDeadlineTimer bound(2 * testsupport::kEventWaitMs);
    while (!done() && !bound.hasExpired()) {
        const ListCounts before = countsOf(list, view);
        QCoreApplication::processEvents();
        addWork(work, before, countsOf(list, view));
        ++turns;
    }
    return turns;
}

void expectShortSteps(const ListWork& w, const char* step)
{
    EXPECT_LE(w.rows, clsFTPList::FillSliceRows) << step;
    EXPECT_LE(w.freedRows, ExplorerRows::FreeBatch) << step;
    EXPECT_LE(w.freedRecords, clsFTPList::FreeBatch) << step;
}

// Of a fill under way: the turns it took, and the turn whose cells asked most exceeded its own
// rows (the cells, the rows it brought and the rows shown after it).
struct FillCost {
    int turns = 0;
    // The most cells a turn asked beyond its new rows, for each paint of the turn (one at
    // least): a busy machine may bring two paints into one turn.
    qint64 worstExcess = std::numeric_limits<qint64>::min();
    QString worst;
};

// Counts the paints the application delivers.
struct TurnPaints : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Turns of the event loop, each measured, until the fill has ended and done() holds.
FillCost fillCost(
    const clsFTPList& list, const ExplorerRows& rows, const std::function<bool()>& done = [] { return true; })
{
    FillCost cost;
    int shown = 0;
    quint64 asked = rows.cellsAsked();
    TurnPaints painted;
    QCoreApplication::instance()->installEventFilter(&painted);
    QElapsedTimer bound;
    bound.start();
    // Long for a broken run only: a hundred thousand rows take minutes on two busy cores.
    while ((list.Filling() || !done() || cost.turns == 0) && bound.elapsed() < 10 * testsupport::kEventWaitMs) {
        painted.paints = 0;
        QCoreApplication::processEvents();
        ++cost.turns;
        const qint64 added = rows.rowCount() - shown;
        const qint64 cells = qint64(rows.cellsAsked() - asked);
        const qint64 excess = (cells - added) / std::max(1, painted.paints);
        if (excess > cost.worstExcess) {
            cost.worstExcess = excess;
            cost.worst = QStringLiteral("turn %1: %2 cells asked for %3 rows in %4 paints, %5 rows shown")
                             .arg(cost.turns)
                             .arg(cells)
                             .arg(added)
                             .arg(painted.paints)
                             .arg(rows.rowCount());
        }
        shown = rows.rowCount();
        asked = rows.cellsAsked();
    }
    QCoreApplication::instance()->removeEventFilter(&painted);
    return cost;
}

// A unit's folder of count files, LOGO000000.OVL on, each its number of bytes long.
void addNumberedFiles(orvanetalun::clsEntries& files, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("LOGO%1.OVL").arg(i, 6, 10, QLatin1Char('0'));
        files.Add(entry(eEntryType::tFile, "10.0.0.7/" + name, name, "10.0.0.7", QString::number(i)));
    }
}
} // namespace

// A folder of 100,000 files goes into the list and out of it again without holding the window:
// every step, the call and each turn of the event loop after it, does a bounded share of the
// work (so many rows put in, so many rows and records freed), and the rows come in the
// listing's order with their records.
TEST_F(ExplorerList, AHundredThousandFilesComeAndGoInShortSteps)
{
    constexpr int kFiles = 100000;
    orvanetalun::clsEntries files;
    addNumberedFiles(files, kFiles);
    QCoreApplication::processEvents();

    ListWork call;
    ListCounts before = countsOf(list, view);
    list.AddItem(files);
    addWork(call, before, countsOf(list, view));
    expectShortSteps(call, "the call");
    EXPECT_TRUE(list.Filling());
    ListWork turns;
    EXPECT_GT(turnsUntil(
                  list, view, [&] { return !list.Filling(); }, turns),
              1);
    ASSERT_FALSE(list.Filling());
    expectShortSteps(turns, "the fill");
    ASSERT_EQ(view.model()->rowCount(), kFiles);
    ASSERT_EQ(list.FTPListItems().Count(), kFiles);
    for (int i : {0, 1, 4095, 4096, 77777, kFiles - 1}) {
        const QString name = QStringLiteral("LOGO%1.OVL").arg(i, 6, 10, QLatin1Char('0'));
        EXPECT_EQ(view.model()->at(i).text, name);
        EXPECT_EQ(view.model()->index(i, 1).data().toString(), QString::number(i));
        EXPECT_EQ(list.row(MakeControlKey("10.0.0.7/" + name, QString())), i);
        EXPECT_EQ(list.FTPListItems().Item(i + 1)->EntryText(), name);
    }

    // The next unit: the list is empty at once, and what it held is let go of step by step.
    ListWork emptying;
    before = countsOf(list, view);
    list.RemoveAll();
    addWork(emptying, before, countsOf(list, view));
    expectShortSteps(emptying, "emptying");
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(list.FTPListItems().Count(), 0);
    ListWork freeing;
    turnsUntil(
        list, view, [&] { return view.model()->unfreed() == 0 && list.UnfreedRecords() == 0; }, freeing);
    ASSERT_EQ(view.model()->unfreed(), 0u);
    ASSERT_EQ(list.UnfreedRecords(), 0);
    expectShortSteps(freeing, "freeing");

    // A fill cut short by the next list leaves only the next list.
    list.AddItem(files);
    ASSERT_TRUE(list.Filling());
    list.AddItem(batch({entry(eEntryType::tFile, "10.0.0.8/a.ovl", "a.ovl", "10.0.0.8", "1")}));
    EXPECT_FALSE(list.Filling());
    ListWork after;
    turnsUntil(
        list, view, [&] { return view.model()->unfreed() == 0; }, after);
    EXPECT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(list.FTPListItems().Count(), 1);
}

TEST_F(ExplorerList, AFileRowHoldsItsRecordAndCellsAndLittleMore)
{
    // A unit's folder of 100,000 files, its entries made and held before the list takes them.
    constexpr int kFiles = 100000;
    orvanetalun::clsEntries files;
    addNumberedFiles(files, kFiles);
    QCoreApplication::processEvents();
    const std::size_t before = testsupport::heapInUse();
    list.AddItem(files);
    list.FinishFilling();
    ASSERT_EQ(view.model()->rowCount(), kFiles);
    // A record (some 190 bytes) and its place in the records' order and index, the row's cells
    // (some 180) and its place in the rows' index: the texts are the entry's, shared; none is
    // made a row (a folded key, a control key, a tooltip: 721 bytes a row in all).
    const std::size_t perRow = (testsupport::heapInUse() - before) / kFiles;
    EXPECT_LE(perRow, 560u);
    EXPECT_EQ(list.row(QStringLiteral("IP10.0.0.7/LOGO099999.OVL")), kFiles - 1);
    EXPECT_EQ(view.model()->index(5, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("5 Bytes"));
}

// The rows' index against the rows themselves through additions, refusals and removals: every
// record's row is where its control key says, and a key whose control key another's already is
// ("IP" before a digit) gets no row.
TEST_F(ExplorerList, EveryRowIsFoundByItsControlKeyThroughRemovals)
{
    QStringList keys;
    orvanetalun::clsEntries entries;
    for (int i = 0; i < 300; ++i) {
        const QString key = QStringLiteral("10.0.0.7/f%1").arg(i);
        keys << key;
        entries.Add(entry(eEntryType::tFile, key, QStringLiteral("f%1").arg(i), "10.0.0.7", "1"));
    }
    // Its control key is "IP10.0.0.7/f7", the seventh file's.
    entries.Add(entry(eEntryType::tFile, "IP10.0.0.7/f7", "taken", "10.0.0.7", "1"));
    list.AddItem(entries);
    list.FinishFilling();
    EXPECT_EQ(view.model()->rowCount(), 300);
    EXPECT_FALSE(list.FTPListItems().ItemExists(QStringLiteral("IP10.0.0.7/f7")));
    auto expectRows = [&](const char* step) {
        ASSERT_EQ(view.model()->rowCount(), keys.size()) << step;
        for (int r = 0; r < int(keys.size()); ++r) {
            EXPECT_EQ(view.model()->at(r).key, keys[r]) << step;
            EXPECT_EQ(list.row(MakeControlKey(keys[r], QString())), r) << step;
        }
    };
    expectRows("filled");
    for (const int at : {0, 150, 297, 5, 5, 100}) {
        list.RemoveItem(list.FTPListItems().Item(keys[at]));
        EXPECT_EQ(list.row(MakeControlKey(keys[at], QString())), -1);
        keys.removeAt(at);
        expectRows("after a removal");
    }
}

// The details view's work at each turn of a fill is bounded by the rows that turn brings, not
// by the rows shown so far: a view that laid out every row again at each insertion asked for
// each row's cells at every turn. The rows keep one height, the one the first row asks for.
TEST_F(ExplorerList, AHundredThousandFilesCostTheViewOnlyTheRowsOfEachTurn)
{
    constexpr int kFiles = 100000;
    // Cells a paint of the rows on screen asks for (some tens of rows, two columns, a few
    // roles each), far below the rows of the whole list.
    constexpr quint64 kPaintCells = 4096;
    orvanetalun::clsEntries files;
    addNumberedFiles(files, kFiles);
    ASSERT_EQ(view.currentView(), view.detailsView());
    QCoreApplication::processEvents();

    ExplorerRows& rows = *view.model();
    list.AddItem(files);
    ASSERT_TRUE(list.Filling());
    const FillCost cost = fillCost(list, rows);
    ASSERT_FALSE(list.Filling());
    EXPECT_GT(cost.turns, 3);
    EXPECT_LE(cost.worstExcess, qint64(kPaintCells)) << cost.worst.toStdString();
    ASSERT_EQ(rows.rowCount(), kFiles);
    QCoreApplication::processEvents();

    QAbstractItemView& details = *view.detailsView();
    const int height = details.sizeHintForRow(0);
    EXPECT_GT(height, 0);
    for (int row : {0, 1, kFiles / 2, kFiles - 1})
        EXPECT_EQ(details.visualRect(rows.index(row, 0)).height(), height) << row;
    details.scrollToBottom();
    QCoreApplication::processEvents();
    const QRect last = details.visualRect(rows.index(kFiles - 1, 1));
    EXPECT_TRUE(details.viewport()->rect().intersects(last));
}

// The icon views (large icons, small icons, list) are held to the same: each turn of a fill
// costs them the rows it brings and a paint, not a layout of every row shown so far. Their
// work is counted in the cells and indexes they ask of the rows.
TEST_F(ExplorerList, AHundredThousandFilesCostTheIconViewsOnlyTheRowsOfEachTurn)
{
    constexpr int kFiles = 100000;
    constexpr quint64 kPaintCells = 4096;
    orvanetalun::clsEntries files;
    addNumberedFiles(files, kFiles);
    ExplorerRows& rows = *view.model();
    for (const int16_t code : {int16_t(0), int16_t(1), int16_t(2)}) {
        SCOPED_TRACE(code);
        // A listing shows in the details view; the user picks another view while it fills.
        list.AddItem(files);
        ASSERT_TRUE(list.Filling());
        list.setView(code);
        ASSERT_EQ(view.currentView(), view.iconView());
        // Up to the last row laid out, where a scroll to it finds it.
        QListView& icons = *view.iconView();
        const auto laidOut = [&] { return !icons.visualRect(rows.index(rows.rowCount() - 1, 0)).isEmpty(); };
        const FillCost cost = fillCost(list, rows, laidOut);
        ASSERT_FALSE(list.Filling());
        ASSERT_TRUE(laidOut());
        EXPECT_GT(cost.turns, 3);
        EXPECT_LE(cost.worstExcess, qint64(kPaintCells)) << cost.worst.toStdString();
        ASSERT_EQ(rows.rowCount(), kFiles);

        icons.scrollTo(rows.index(kFiles - 1, 0));
        QCoreApplication::processEvents();
        const QRect first = icons.visualRect(rows.index(0, 0));
        const QRect last = icons.visualRect(rows.index(kFiles - 1, 0));
        EXPECT_FALSE(first.isEmpty());
        EXPECT_EQ(last.size(), first.size());
        EXPECT_TRUE(icons.viewport()->rect().intersects(last));
        list.RemoveAll();
        QCoreApplication::processEvents();
    }
}

// The crawl lists on a list view: keys, rows, selection and right clicks.
#include "manager/crawls/DynamicCrawlWire.h"
#include "manager/crawls/clsDynamicCrawlList.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace crawls;

namespace {

// Keeps the view and the images as members, while the tests make their crawl lists as locals, so a
// list goes before the view it is bound to. Rows are read back through the view's model, as the
// view itself would see them.
class DynamicCrawlList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The icon must not be a null one, as a test checks that the first column shows it.
        images_.insert(QStringLiteral("LCrawl"), QIcon(QPixmap(16, 16)));
        // A width of 800 divides evenly by 8, which the column widths are based on.
        view_.resize(800, 200);
    }

    // Gives the list its type and images first and the view last, before any crawl is added.
    void bind(clsDynamicCrawlList& list, int type)
    {
        list.setListType(type);
        list.setImageViewControl(&images_);
        list.setListControl(&view_);
    }

    // The rows, through the view's model.
    int rowCount() const { return view_.model()->rowCount(); }
    QModelIndex at(int row, int column = 0) const { return view_.model()->index(row, column); }
    QString cell(int row, int column) const { return at(row, column).data().toString(); }

    QStringList rowKeys() const
    {
        QStringList keys;
        for (int i = 0; i < rowCount(); ++i)
            keys << at(i).data(clsDynamicCrawlList::RowKeyRole).toString();
        return keys;
    }

    // Sends a press and a release to the viewport, which is where a scroll area receives its mouse
    // events and whose coordinates visualRect uses. The aim is the middle of the row's second
    // column. A press reports its button as held, a release no longer does. The row needs a place
    // on screen, so callers show the view first.
    void click(int row, Qt::MouseButton button)
    {
        // The local point hides the method of the same name, hence this->.
        const QPoint at = view_.visualRect(this->at(row, 1)).center();
        QWidget* vp = view_.viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
    }

    static clsDynamicCrawlPtr crawl(int16_t id, const char* group = "News", const char* text = "t")
    {
        return clsDynamicCrawl::create(id, QString::fromLatin1(group), QString::fromLatin1(text));
    }

    ImageList images_;
    QTreeView view_;
};

} // namespace

TEST_F(DynamicCrawlList, PreparesTheViewAndShowsRows)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    list.setListControl(&view_); // a second time: still three columns
    ASSERT_EQ(view_.model()->columnCount(), 3);
    ASSERT_EQ(view_.header()->count(), 3);
    EXPECT_EQ(view_.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(view_.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Crawl Group"));
    EXPECT_EQ(view_.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Text"));
    // With a width of 800 the columns get 100, 200 and 500, which together fill the view.
    EXPECT_EQ(view_.columnWidth(0), view_.width() / 8);
    EXPECT_EQ(view_.columnWidth(1), 2 * view_.width() / 8);
    EXPECT_EQ(view_.columnWidth(2), 5 * view_.width() / 8);
    EXPECT_EQ(view_.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view_.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view_.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(view_.rootIsDecorated());
    // No row is measured on its own: rows of one height, columns of the widths set.
    EXPECT_TRUE(view_.uniformRowHeights());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(view_.header()->sectionResizeMode(c), QHeaderView::Interactive);

    list.AddCrawl(crawl(42, "Sport", "Score"));
    ASSERT_EQ(rowCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("42"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Sport"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("Score"));
    // The key pads the ID to six digits, while the tag holds it as a plain number.
    EXPECT_EQ(at(0).data(clsDynamicCrawlList::RowKeyRole).toString(), QStringLiteral("I000042"));
    EXPECT_EQ(at(0).data(clsDynamicCrawlList::RowTagRole).toInt(), 42);
    EXPECT_FALSE(at(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // The icon belongs to the first column alone.
    EXPECT_TRUE(at(0, 1).data(Qt::DecorationRole).isNull());
    EXPECT_FALSE(at(0).flags() & Qt::ItemIsEditable);
}

// Rows go into the view a batch at a time and leave it at once, so that a list of any
// length costs the view one insertion per batch; the rows belong to the view.
TEST_F(DynamicCrawlList, RowsGoInABatchAtATime)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    QSignalSpy inserted(view_.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(view_.model(), &QAbstractItemModel::modelReset);
    auto group = clsDynamicCrawls::create();
    // The IDs run from -1000 to 1999, all within 16 bits, so row 2999 shows 1999 and row 0 has the
    // key I-001000, with the sign ahead of the six digits.
    for (int i = 0; i < 3000; ++i)
        group->Add(crawl(int16_t(i - 1000), "G", "t"));
    // ID 5 was already made at i = 1005. The group holds 3001 crawls but the view gets 3000 rows.
    group->Add(crawl(5)); // a repeat: skipped
    list.AddCrawlGroup(group);
    ASSERT_EQ(inserted.count(), 1);
    // The signal's arguments are the parent, the first row and the last row, so one insertion
    // covers rows 0 to 2999.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2999);
    ASSERT_EQ(rowCount(), 3000);
    EXPECT_EQ(cell(2999, 0), QStringLiteral("1999"));
    EXPECT_EQ(at(0).data(clsDynamicCrawlList::RowKeyRole).toString(), QStringLiteral("I-001000"));

    list.AddCrawlGroup(clsDynamicCrawls::create()); // nothing to add: no insertion
    EXPECT_EQ(inserted.count(), 1);
    list.AddCrawl(crawl(3000));
    ASSERT_EQ(inserted.count(), 2);
    // This 3000 is the place of the new row, after 0 to 2999. That it equals the crawl's ID is
    // chance.
    EXPECT_EQ(inserted[1][1].toInt(), 3000);

    list.RemoveAll();
    // One reset empties the whole model, with no removal signalled row by row.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(list.Rows(), DynamicCrawlRows::of(&view_));
    // The rows outlast RemoveAll and stay the view's child, so the view and not the list destroys
    // them.
    EXPECT_EQ(list.Rows()->parent(), &view_);
}

// The rows' text colour is one for all of them, those added later too.
TEST_F(DynamicCrawlList, TheRowsForegroundCoversLaterRows)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    list.AddCrawl(crawl(1));
    // Until a colour is set the rows give none, which leaves the choice to the view's palette.
    EXPECT_FALSE(at(0, 2).data(Qt::ForegroundRole).isValid());
    QSignalSpy changed(view_.model(), &QAbstractItemModel::dataChanged);
    list.Rows()->setRowForeground(QBrush(Qt::gray));
    // One signal announces the change for the rows as a whole.
    ASSERT_EQ(changed.count(), 1);
    // Added after the colour was set, and still coloured: the brush is kept once for the model and
    // not copied into the rows present at the time.
    list.AddCrawl(crawl(2));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(at(r, c).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
    // An empty brush takes the colour away again.
    list.Rows()->setRowForeground(QBrush());
    EXPECT_FALSE(at(1, 0).data(Qt::ForegroundRole).isValid());
}

TEST_F(DynamicCrawlList, ActiveListKeysByIdAndSkipsRepeats)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    auto group = clsDynamicCrawls::create();
    // The second 5 is dropped because its key is taken. 5 and -5 differ by the sign in the key,
    // and 0 is an ordinary ID.
    for (const int16_t id : std::initializer_list<int16_t>{5, 0, -5, 5})
        group->Add(crawl(id));
    list.AddCrawlGroup(group);
    EXPECT_EQ(rowKeys(), (QStringList{"I000005", "I000000", "I-000005"}));
    EXPECT_EQ(list.DynamicCrawls()->Count(), 3);
    // Looked up in the group, where -5 is third, counting from 1. The list wrote its key into the
    // record itself, so the change shows here too.
    EXPECT_EQ(group->Item(3)->InListKey(), QStringLiteral("-000005"));
    // The record is shared with the collection it came from.
    EXPECT_EQ(list.DynamicCrawls()->Item("000005"), group->Item(1));
}

// A unit's list is held as it came, its records under their keys; only its rows go in, and
// they are the rows the same crawls get when the list adds them one by one.
TEST_F(DynamicCrawlList, AUnitsListIsHeldAsItCameAndOnlyItsRowsGoIn)
{
    QByteArray bytes = "CRAWL\r\n";
    // ID 7, for instance, becomes " 7 G2 4", then " text7" on the next line, then an empty line.
    // 32767 is the highest ID that 16 bits can hold.
    for (const int id : {7, -3, 7, 0, 32767, 12})
        bytes += " " + QByteArray::number(id) + " G" + QByteArray::number(id % 5) + " 4\r\n text"
                 + QByteArray::number(id) + "\r\n\r\n";
    const CrawlReply reply = parseCrawlReply(bytes);
    // Six crawls go in and five come out, because parsing drops the second 7.
    ASSERT_EQ(reply.crawls->Count(), 5);
    std::vector<clsDynamicCrawlPtr> crawls(reply.crawls->begin(), reply.crawls->end());

    QTreeView other;
    clsDynamicCrawlList byOne;
    byOne.setListType(clsDynamicCrawlList::ActiveList);
    byOne.setListControl(&other);
    // Builds the rows to compare with. This list has no images, so the icons are left out of the
    // comparison below.
    byOne.AddCrawls(crawls.data(), crawls.data() + crawls.size());

    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    QSignalSpy inserted(view_.model(), &QAbstractItemModel::rowsInserted);
    // The collection must be set first: AddRows adds no records and matches the crawls it is given
    // against the places in this collection.
    list.setDynamicCrawls(reply.crawls);
    list.AddRows(crawls.data(), crawls.data() + 2);
    const clsDynamicCrawlPtr stranger = crawl(1);
    // Two rows are in, so the next place belongs to the third crawl, ID 0. The stranger is not
    // that one, so it is passed over and the next call carries on from the same place.
    list.AddRows(&stranger, &stranger + 1); // not the crawl at the next place: no row
    list.AddRows(crawls.data() + 2, crawls.data() + crawls.size());
    // Two calls added rows, two and then three; the stranger's call caused no insertion.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(list.DynamicCrawls(), reply.crawls) << "held, not copied";
    ASSERT_EQ(rowCount(), other.model()->rowCount());
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            const QModelIndex theirs = other.model()->index(r, c);
            EXPECT_EQ(cell(r, c), theirs.data().toString()) << r << "," << c;
            EXPECT_EQ(at(r, c).data(clsDynamicCrawlList::RowKeyRole), theirs.data(clsDynamicCrawlList::RowKeyRole));
            EXPECT_EQ(at(r, c).data(clsDynamicCrawlList::RowTagRole), theirs.data(clsDynamicCrawlList::RowTagRole));
        }
    std::vector<clsDynamicCrawlPtr> clicked;
    QObject::connect(&list, &clsDynamicCrawlList::ItemClicked,
                     [&](const clsDynamicCrawlPtr& c) { clicked.push_back(c); });
    view_.show();
    // Row 3 holds ID 32767. The click must lead from a row that AddRows made back to the very
    // record in the collection.
    click(3, Qt::RightButton);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], crawls[3]);
    EXPECT_EQ(list.SelectedCrawl(), crawls[3]);
}

TEST_F(DynamicCrawlList, HistoryKeysNeverMeetALiveKey)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::HistoryList);
    // Two crawls with the same ID: a history list keeps both, as its keys are running numbers and
    // not IDs.
    const auto a = crawl(7), b = crawl(7), c = crawl(8);
    list.AddCrawl(a);
    list.AddCrawl(b);
    list.AddCrawl(c);
    EXPECT_EQ(rowKeys(), (QStringList{"I000001", "I000002", "I000003"}));
    list.RemoveCrawl(a);
    const auto d = crawl(9);
    list.AddCrawl(d); // count + 1 would be 000003, which c holds
    EXPECT_EQ(d->InListKey(), QStringLiteral("000004"));
    EXPECT_EQ(list.DynamicCrawls()->Count(), 3);
    list.RemoveCrawl(d);
    list.RemoveCrawl(c);
    // Only b is left, holding 000002. The new crawl gets 000003, which c gave up when it was
    // removed, so a key may return once no live crawl holds it.
    list.AddCrawl(crawl(10));
    EXPECT_EQ(rowKeys(), (QStringList{"I000002", "I000003"}));
    list.RemoveAll();
    list.AddCrawl(crawl(11));
    // With the list emptied, numbering starts over.
    EXPECT_EQ(rowKeys(), QStringList{"I000001"});
}

TEST_F(DynamicCrawlList, ChangeRemoveAndSelection)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    const auto a = crawl(1, "A", "first"), b = crawl(2, "B", "second");
    list.AddCrawl(a);
    list.AddCrawl(b);
    EXPECT_EQ(list.SelectedCrawl(), nullptr);
    // Selects the second row as a user would; SelectedCrawl follows the view's selection.
    view_.setCurrentIndex(at(1));
    EXPECT_EQ(list.SelectedCrawl(), b);

    const auto edit = crawl(99, "C", "changed");
    // ChangeCrawl finds the crawl to change by this key. The ID of 99 is neither used for the
    // search nor copied.
    edit->setInListKey(b->InListKey());
    list.ChangeCrawl(edit);
    EXPECT_EQ(cell(1, 0), QStringLiteral("2")); // the ID column stays
    EXPECT_EQ(cell(1, 1), QStringLiteral("C"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("changed"));
    EXPECT_EQ(at(1).data(clsDynamicCrawlList::RowTagRole).toInt(), 2);
    // The group and text are copied into the record already in the list, so b, which the test
    // still holds, changes with its row.
    EXPECT_EQ(b->CrawlGroup(), QStringLiteral("C"));
    EXPECT_EQ(b->ID(), 2);

    const auto stranger = crawl(3);
    // A key that the list does not hold: changing or removing it does nothing, and neither does
    // removing null.
    stranger->setInListKey(QStringLiteral("000003"));
    list.ChangeCrawl(stranger);
    list.RemoveCrawl(stranger);
    list.RemoveCrawl(nullptr);
    EXPECT_EQ(rowCount(), 2);

    list.RemoveCrawl(b);
    // Removing the selected row leaves nothing selected, although a is still there to take its
    // place.
    EXPECT_EQ(list.SelectedCrawl(), nullptr);
    EXPECT_EQ(rowKeys(), QStringList{"I000001"});
    view_.setCurrentIndex(at(0));
    EXPECT_EQ(list.SelectedCrawl(), a);
    list.RemoveAll();
    EXPECT_EQ(list.SelectedCrawl(), nullptr);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(list.DynamicCrawls()->Count(), 0);
}

TEST_F(DynamicCrawlList, OnlyRightClicksRaiseItemClicked)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    list.AddCrawl(crawl(1));
    list.AddCrawl(crawl(2));
    // Shown so that the rows are laid out and visualRect finds them where the clicks go.
    view_.show();
    std::vector<clsDynamicCrawlPtr> clicked;
    QObject::connect(&list, &clsDynamicCrawlList::ItemClicked,
                     [&](const clsDynamicCrawlPtr& c) { clicked.push_back(c); });

    click(0, Qt::LeftButton);
    EXPECT_TRUE(clicked.empty());
    // A left click selects its row without raising the signal.
    EXPECT_EQ(list.SelectedCrawl()->ID(), 1);
    click(1, Qt::RightButton);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0]->ID(), 2);
    // A right click selects the row as well, so whoever receives the signal finds the same crawl
    // selected.
    EXPECT_EQ(list.SelectedCrawl()->ID(), 2);
    click(0, Qt::MiddleButton);
    // The count is still the one from the right click.
    EXPECT_EQ(clicked.size(), 1u);
}

// A list view destroyed before the crawl list: the events its parts send while
// they go reach the filter without it reading the half-destroyed view.
TEST(DynamicCrawlListLifetime, ViewDestroyedFirst)
{
    clsDynamicCrawlList list;
    auto view = std::make_unique<QTreeView>();
    list.setListControl(view.get());
    // A view that was shown has more to take down when it is destroyed, so more events pass
    // through the filter on the way.
    view->show();
    view.reset();
    // The list must forget the view and its rows, which were destroyed together. Without that, the
    // AddCrawl below would write to rows that no longer exist.
    EXPECT_EQ(list.ListControl(), nullptr);
    EXPECT_EQ(list.Rows(), nullptr);
    list.AddCrawl(clsDynamicCrawl::create(1, QStringLiteral("G"), QStringLiteral("t"))); // the record alone
    EXPECT_EQ(list.DynamicCrawls()->Count(), 1);
}

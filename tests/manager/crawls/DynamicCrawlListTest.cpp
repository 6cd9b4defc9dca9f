// The crawl lists on a list view: keys, rows, selection and right clicks.
#include "manager/crawls/clsDynamicCrawlList.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace crawls;

namespace {

class DynamicCrawlList : public ::testing::Test {
protected:
    void SetUp() override
    {
        images_.insert(QStringLiteral("LCrawl"), QIcon(QPixmap(16, 16)));
        view_.resize(800, 200);
    }

    void bind(clsDynamicCrawlList& list, int type)
    {
        list.setListType(type);
        list.setImageViewControl(&images_);
        list.setListControl(&view_);
    }

    QStringList rowKeys() const
    {
        QStringList keys;
        for (int i = 0; i < view_.topLevelItemCount(); ++i)
            keys << view_.topLevelItem(i)->data(0, clsDynamicCrawlList::RowKeyRole).toString();
        return keys;
    }

    void click(int row, Qt::MouseButton button)
    {
        QTreeWidgetItem* item = view_.topLevelItem(row);
        const QPoint at = view_.visualItemRect(item).center();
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
    QTreeWidget view_;
};

} // namespace

TEST_F(DynamicCrawlList, PreparesTheViewAndShowsRows)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    list.setListControl(&view_); // a second time: still three columns
    ASSERT_EQ(view_.columnCount(), 3);
    EXPECT_EQ(view_.headerItem()->text(0), QStringLiteral("ID"));
    EXPECT_EQ(view_.headerItem()->text(1), QStringLiteral("Crawl Group"));
    EXPECT_EQ(view_.headerItem()->text(2), QStringLiteral("Text"));
    EXPECT_EQ(view_.columnWidth(0), view_.width() / 8);
    EXPECT_EQ(view_.columnWidth(2), 5 * view_.width() / 8);
    EXPECT_EQ(view_.editTriggers(), QAbstractItemView::NoEditTriggers);

    list.AddCrawl(crawl(42, "Sport", "Score"));
    ASSERT_EQ(view_.topLevelItemCount(), 1);
    const QTreeWidgetItem* row = view_.topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("42"));
    EXPECT_EQ(row->text(1), QStringLiteral("Sport"));
    EXPECT_EQ(row->text(2), QStringLiteral("Score"));
    EXPECT_EQ(row->data(0, clsDynamicCrawlList::RowKeyRole).toString(), QStringLiteral("I000042"));
    EXPECT_EQ(row->data(0, clsDynamicCrawlList::RowTagRole).toInt(), 42);
    EXPECT_FALSE(row->icon(0).isNull());
}

TEST_F(DynamicCrawlList, ActiveListKeysByIdAndSkipsRepeats)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    auto group = clsDynamicCrawls::create();
    for (const int16_t id : std::initializer_list<int16_t>{5, 0, -5, 5})
        group->Add(crawl(id));
    list.AddCrawlGroup(group);
    EXPECT_EQ(rowKeys(), (QStringList{"I000005", "I000000", "I-000005"}));
    EXPECT_EQ(list.DynamicCrawls()->Count(), 3);
    EXPECT_EQ(group->Item(3)->InListKey(), QStringLiteral("-000005"));
    // The record is shared with the collection it came from.
    EXPECT_EQ(list.DynamicCrawls()->Item("000005"), group->Item(1));
}

TEST_F(DynamicCrawlList, HistoryKeysNeverMeetALiveKey)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::HistoryList);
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
    list.AddCrawl(crawl(10));
    EXPECT_EQ(rowKeys(), (QStringList{"I000002", "I000003"}));
    list.RemoveAll();
    list.AddCrawl(crawl(11));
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
    view_.setCurrentItem(view_.topLevelItem(1));
    EXPECT_EQ(list.SelectedCrawl(), b);

    const auto edit = crawl(99, "C", "changed");
    edit->setInListKey(b->InListKey());
    list.ChangeCrawl(edit);
    EXPECT_EQ(view_.topLevelItem(1)->text(0), QStringLiteral("2")); // the ID column stays
    EXPECT_EQ(view_.topLevelItem(1)->text(2), QStringLiteral("changed"));
    EXPECT_EQ(b->CrawlGroup(), QStringLiteral("C"));
    EXPECT_EQ(b->ID(), 2);

    const auto stranger = crawl(3);
    stranger->setInListKey(QStringLiteral("000003"));
    list.ChangeCrawl(stranger);
    list.RemoveCrawl(stranger);
    list.RemoveCrawl(nullptr);
    EXPECT_EQ(view_.topLevelItemCount(), 2);

    list.RemoveCrawl(b);
    EXPECT_EQ(list.SelectedCrawl(), nullptr);
    EXPECT_EQ(rowKeys(), QStringList{"I000001"});
    view_.setCurrentItem(view_.topLevelItem(0));
    list.RemoveAll();
    EXPECT_EQ(list.SelectedCrawl(), nullptr);
    EXPECT_EQ(view_.topLevelItemCount(), 0);
    EXPECT_EQ(list.DynamicCrawls()->Count(), 0);
}

TEST_F(DynamicCrawlList, OnlyRightClicksRaiseItemClicked)
{
    clsDynamicCrawlList list;
    bind(list, clsDynamicCrawlList::ActiveList);
    list.AddCrawl(crawl(1));
    list.AddCrawl(crawl(2));
    view_.show();
    std::vector<clsDynamicCrawlPtr> clicked;
    QObject::connect(&list, &clsDynamicCrawlList::ItemClicked,
                     [&](const clsDynamicCrawlPtr& c) { clicked.push_back(c); });

    click(0, Qt::LeftButton);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(list.SelectedCrawl()->ID(), 1);
    click(1, Qt::RightButton);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0]->ID(), 2);
    EXPECT_EQ(list.SelectedCrawl()->ID(), 2);
    click(0, Qt::MiddleButton);
    EXPECT_EQ(clicked.size(), 1u);
}

// A list view destroyed before the crawl list: the events its parts send while
// they go reach the filter without it reading the half-destroyed view.
TEST(DynamicCrawlListLifetime, ViewDestroyedFirst)
{
    clsDynamicCrawlList list;
    auto view = std::make_unique<QTreeWidget>();
    list.setListControl(view.get());
    view->show();
    view.reset();
    EXPECT_EQ(list.ListControl(), nullptr);
}

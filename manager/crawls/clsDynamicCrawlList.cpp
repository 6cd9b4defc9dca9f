/*
 * Keeps a collection of crawls in step with the rows of a tree view, and works on the collection
 * alone when no view is set. An added crawl goes into the collection first, which decides whether
 * its key is free, and then into the rows; AddRows instead shows crawls the collection already
 * holds. History lists number their keys upwards from largestKey_, other lists take them from the
 * crawl's ID. A filter on the view's viewport remembers the button and row of a press, and a right
 * click released on the same row emits the crawl with that row's key.
 */
#include "manager/crawls/clsDynamicCrawlList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>

namespace crawls {

namespace {

const QString kRowIcon = QStringLiteral("LCrawl");

// What the view's cells ask for the row icon beside the widest ID, "-32768".
int idColumnWidth(QTreeView* list, const ImageList* images)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    // An icon size set on the view goes first; without one the style's small icon size is used.
    option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(icon, icon);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = QStringLiteral("-32768");
    if (images)
        option.icon = images->value(kRowIcon);
    return list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).width();
}

} // namespace

clsDynamicCrawlList::clsDynamicCrawlList(QObject* parent) : QObject(parent), crawls_(clsDynamicCrawls::create()) {}

clsDynamicCrawlList::~clsDynamicCrawlList()
{
    if (viewport_)
        viewport_->removeEventFilter(this);
}

clsDynamicCrawlsPtr clsDynamicCrawlList::DynamicCrawls()
{
    if (!crawls_)
        crawls_ = clsDynamicCrawls::create();
    return crawls_;
}

void clsDynamicCrawlList::setDynamicCrawls(clsDynamicCrawlsPtr value)
{
    // Only the collection is replaced: rows already in the view stay, and AddRows can show the new
    // crawls. The largest key is then taken from the new collection, so later history keys
    // continue from it.
    crawls_ = std::move(value);
    rescanLargestKey();
}

DynamicCrawlRows* clsDynamicCrawlList::Rows() const
{
    return list_ ? rows_.data() : nullptr;
}

void clsDynamicCrawlList::setListControl(QTreeView* control)
{
    // The filter has to come off while viewport_ still names the old view, or that view would go
    // on sending its events here.
    if (viewport_)
        viewport_->removeEventFilter(this);
    list_ = control;
    viewport_ = control ? control->viewport() : nullptr;
    rows_ = nullptr;
    pressedRow_ = QPersistentModelIndex();
    if (list_) {
        // The rows belong to the control: bound again, it keeps those it has.
        rows_ = DynamicCrawlRows::of(list_);
        if (!rows_) {
            rows_ = new DynamicCrawlRows(list_);
            list_->setModel(rows_);
        }
        viewport_->installEventFilter(this);
        SetUpListControl();
    }
}

void clsDynamicCrawlList::SetUpListControl()
{
    // The three columns "ID", "Crawl Group" and "Text" are those of the rows.
    const int w = list_->width();
    // A view 800 wide gives 100, 200 and 500, which fill it exactly. If 100 is too narrow for the
    // icon and the widest ID, the first column grows and the total becomes wider than the view.
    list_->setColumnWidth(0, std::max(w / 8, idColumnWidth(list_, images_)));
    list_->setColumnWidth(1, 2 * w / 8);
    list_->setColumnWidth(2, 5 * w / 8);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows); // full-row selection
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->setAlternatingRowColors(true); // stands in for grid lines
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one height, columns of fixed widths: no row is measured on its own.
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    if (images_)
        rows_->setRowIcon(images_->value(kRowIcon));
}

QString clsDynamicCrawlList::nextKey(const clsDynamicCrawl& crawl) const
{
    // A history may hold several crawls with one ID, so each gets the number after the largest
    // key. In other lists the key follows the ID, and a second crawl with the same ID is turned
    // away by TryAdd.
    if (listType_ == HistoryList)
        return crawlKey(int32_t(largestKey_ + 1));
    // A crawl read from a unit's list comes with this key already: it is shared, not made again.
    if (isCrawlKey(crawl.InListKey(), crawl.ID()))
        return crawl.InListKey();
    return crawlKey(crawl.ID());
}

void clsDynamicCrawlList::rescanLargestKey()
{
    // Starts at 0, so the first key of an empty history is made from 1. A key that is not a number
    // converts to 0 and does not affect the result.
    largestKey_ = 0;
    if (listType_ != HistoryList || !crawls_)
        return;
    for (const auto& c : *crawls_)
        largestKey_ = std::max(largestKey_, c->InListKey().toLongLong());
}

bool clsDynamicCrawlList::addRecord(const clsDynamicCrawlPtr& crawl, std::vector<DynamicCrawlRows::Row>& rows)
{
    if (!crawl)
        return false;
    const QString key = nextKey(*crawl);
    // The collection is asked before anything else changes: a refused crawl gets no row, and the
    // key stored in the shared record stays as it was.
    if (!DynamicCrawls()->TryAdd(crawl, key)) // a key in use: skipped
        return false;
    if (Rows())
        rows.push_back({key, crawl->ID(), crawl->CrawlGroup(), crawl->CrawlText()});
    // ChangeCrawl, RemoveCrawl and rescanLargestKey read the key from the record, so it must be
    // stored once the crawl is in.
    crawl->setInListKey(key);
    if (listType_ == HistoryList)
        largestKey_ = std::max(largestKey_, key.toLongLong());
    return true;
}

void clsDynamicCrawlList::AddCrawl(const clsDynamicCrawlPtr& crawl)
{
    std::vector<DynamicCrawlRows::Row> rows;
    if (addRecord(crawl, rows) && Rows())
        rows_->append(std::move(rows));
}

template <typename It>
void clsDynamicCrawlList::addAll(It first, It last, size_t count)
{
    // The rows go into the view at once: one insertion rather than one per row.
    std::vector<DynamicCrawlRows::Row> rows;
    if (Rows())
        rows.reserve(count);
    // A null crawl or one whose key is taken is passed over by itself; the others still go in.
    for (; first != last; ++first)
        addRecord(*first, rows);
    if (Rows())
        rows_->append(std::move(rows));
}

void clsDynamicCrawlList::AddCrawlGroup(const clsDynamicCrawlsPtr& crawls)
{
    if (crawls)
        addAll(crawls->begin(), crawls->end(), size_t(crawls->Count()));
}

void clsDynamicCrawlList::AddCrawls(const clsDynamicCrawlPtr* first, const clsDynamicCrawlPtr* last)
{
    addAll(first, last, size_t(last - first));
}

void clsDynamicCrawlList::AddRows(const clsDynamicCrawlPtr* first, const clsDynamicCrawlPtr* last)
{
    DynamicCrawlRows* shown = Rows();
    if (!shown || !crawls_)
        return;
    // Row n shows the crawl at position n + 1 of the collection: the crawls that are those go in.
    const int32_t at = shown->rowCount() + 1;
    // With 3 rows shown, at is 4, so first[0] must be the very record at position 4, first[1] the
    // one at 5, and so on. Counting stops at the first null or different record or at the end of
    // the collection, which keeps row and position matched.
    int32_t count = 0;
    while (first + count != last && at + count <= crawls_->Count() && first[count]
           && crawls_->Item(at + count).get() == first[count].get())
        ++count;
    shown->appendMade(int(count), [first](int i) {
        const clsDynamicCrawl& crawl = *first[i];
        return DynamicCrawlRows::Row{crawl.InListKey(), crawl.ID(), crawl.CrawlGroup(), crawl.CrawlText()};
    });
}

void clsDynamicCrawlList::Reserve(int32_t count)
{
    if (count <= 0)
        return;
    const clsDynamicCrawlsPtr all = DynamicCrawls();
    // The collection expects a total, so the crawls it already holds are added to count.
    all->Reserve(all->Count() + count);
    if (DynamicCrawlRows* rows = Rows())
        rows->reserve(count);
}

void clsDynamicCrawlList::ChangeCrawl(const clsDynamicCrawlPtr& crawl)
{
    if (!crawl || !DynamicCrawls()->ItemExists(crawl->InListKey()))
        return;
    const QString key = crawl->InListKey();
    if (DynamicCrawlRows* rows = Rows())
        rows->setGroupAndText(rows->find(key), crawl->CrawlGroup(), crawl->CrawlText());
    // The crawl passed in may be a separate object that carries the same key. The stored record
    // takes over its group and text, while its ID and key stay.
    const auto stored = crawls_->Item(key);
    stored->setCrawlGroup(crawl->CrawlGroup());
    stored->setCrawlText(crawl->CrawlText());
}

void clsDynamicCrawlList::RemoveCrawl(const clsDynamicCrawlPtr& crawl)
{
    if (!crawl || !DynamicCrawls()->ItemExists(crawl->InListKey()))
        return;
    // A copy, because crawl may refer to the collection's own pointer, which Remove takes away
    // while the key is still needed below.
    const QString key = crawl->InListKey();
    DynamicCrawlRows* rows = Rows();
    if (const int at = rows ? rows->find(key) : -1; at >= 0) {
        QItemSelectionModel* selection = list_->selectionModel();
        // Must be asked before the row is removed, since its selection goes with it.
        const bool wasSelected = selection && selection->isRowSelected(at, QModelIndex());
        rows->remove(at);
        if (wasSelected)
            list_->clearSelection(); // the view would select a neighbour
    }
    crawls_->Remove(key);
    // Only the loss of the largest key can lower the maximum. With keys 1, 2 and 5, removing 5
    // rescans to 2 and the next key is made from 3; removing 2 leaves 5, and the next is made from
    // 6.
    if (listType_ == HistoryList && key.toLongLong() == largestKey_)
        rescanLargestKey();
}

void clsDynamicCrawlList::RemoveAll()
{
    // A new collection replaces the old one instead of emptying it, so others who share the old
    // one keep their crawls. History keys start from 1 again.
    crawls_ = clsDynamicCrawls::create();
    largestKey_ = 0;
    pressedRow_ = QPersistentModelIndex();
    if (DynamicCrawlRows* rows = Rows())
        rows->clear();
}

clsDynamicCrawlPtr clsDynamicCrawlList::crawlOf(const QModelIndex& row) const
{
    if (!row.isValid() || !crawls_)
        return nullptr;
    // The row's key has one character in front that the collection's key lacks; mid(1) drops it.
    // Looking up by key gives no crawl, rather than a wrong one, when the collection no longer has
    // it.
    const QString key = row.siblingAtColumn(0).data(RowKeyRole).toString().mid(1);
    return crawls_->ItemExists(key) ? crawls_->Item(key) : nullptr;
}

clsDynamicCrawlPtr clsDynamicCrawlList::SelectedCrawl() const
{
    if (!Rows() || !list_->selectionModel())
        return nullptr;
    // A selected row can yield an index for each of its columns; the first will do, as crawlOf
    // goes to column 0 itself.
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return nullptr;
    return crawlOf(selected.first());
}

bool clsDynamicCrawlList::eventFilter(QObject* watched, QEvent* event)
{
    // The view is reached for mouse events only: other events come while it is destroyed.
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (mouse && watched == viewport_.data() && !list_.isNull()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            ListControl_MouseDown(e->button());
            const QModelIndex at = list_->indexAt(e->position().toPoint());
            // The index is persistent, so it follows its row if others are inserted or removed
            // before the release, and becomes invalid if the row itself goes. A press on empty
            // space clears it.
            pressedRow_ = at.isValid() ? at.siblingAtColumn(0) : QModelIndex();
            if (at.isValid() && e->button() == Qt::RightButton)
                list_->setCurrentIndex(at.siblingAtColumn(0)); // a right click selects too
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex at = list_->indexAt(e->position().toPoint());
            // A release on another row, or on empty space, is not a click.
            if (at.isValid() && pressedRow_.isValid() && at.row() == pressedRow_.row())
                ListControl_ItemClick(at.siblingAtColumn(0));
            pressedRow_ = QPersistentModelIndex();
        }
    }
    // The base filter returns false, so the view still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void clsDynamicCrawlList::ListControl_MouseDown(Qt::MouseButton button)
{
    // The button is noted at the press and read at the release: right is 1, left is 2, others are
    // 0. ListControl_ItemClick goes on only for 1, so a left click emits nothing.
    lastButton_ = button == Qt::LeftButton ? 2 : button == Qt::RightButton ? 1 : 0;
}

void clsDynamicCrawlList::ListControl_ItemClick(const QModelIndex& item)
{
    if (lastButton_ != 1)
        return;
    if (const auto crawl = crawlOf(item))
        emit ItemClicked(crawl);
}

} // namespace crawls

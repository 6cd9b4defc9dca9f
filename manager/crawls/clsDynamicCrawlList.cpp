#include "manager/crawls/clsDynamicCrawlList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <algorithm>

namespace crawls {

namespace {

const QString kRowIcon = QStringLiteral("LCrawl");

QString rowKey(const QString& key)
{
    return u'I' + key;
}

// What the view's cells ask for the row icon beside the widest ID, "-32768".
int idColumnWidth(QTreeWidget* list, const ImageList* images)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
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
    crawls_ = std::move(value);
    rescanLargestKey();
}

void clsDynamicCrawlList::setListControl(QTreeWidget* control)
{
    if (viewport_)
        viewport_->removeEventFilter(this);
    list_ = control;
    viewport_ = control ? control->viewport() : nullptr;
    pressedRow_ = nullptr;
    if (list_) {
        viewport_->installEventFilter(this);
        SetUpListControl();
    }
}

void clsDynamicCrawlList::SetUpListControl()
{
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Crawl Group"), QStringLiteral("Text")});
    const int w = list_->width();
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
    list_->setUniformRowHeights(true);
}

QString clsDynamicCrawlList::nextKey(const clsDynamicCrawl& crawl) const
{
    if (listType_ == HistoryList)
        return crawlKey(int32_t(largestKey_ + 1));
    return crawlKey(crawl.ID());
}

void clsDynamicCrawlList::rescanLargestKey()
{
    largestKey_ = 0;
    if (listType_ != HistoryList || !crawls_)
        return;
    for (const auto& c : *crawls_)
        largestKey_ = std::max(largestKey_, c->InListKey().toLongLong());
}

QTreeWidgetItem* clsDynamicCrawlList::addRecord(const clsDynamicCrawlPtr& crawl)
{
    if (!crawl)
        return nullptr;
    auto& all = *DynamicCrawls();
    const QString key = nextKey(*crawl);
    if (all.ItemExists(key))
        return nullptr;
    QTreeWidgetItem* row = nullptr;
    if (list_) {
        row = new QTreeWidgetItem;
        row->setText(0, QString::number(crawl->ID()));
        row->setText(1, crawl->CrawlGroup());
        row->setText(2, crawl->CrawlText());
        row->setData(0, RowKeyRole, rowKey(key));
        row->setData(0, RowTagRole, int(crawl->ID()));
        if (images_)
            row->setIcon(0, images_->value(kRowIcon));
    }
    crawl->setInListKey(key);
    all.Add(crawl, key);
    if (listType_ == HistoryList)
        largestKey_ = std::max(largestKey_, key.toLongLong());
    return row;
}

void clsDynamicCrawlList::AddCrawl(const clsDynamicCrawlPtr& crawl)
{
    if (QTreeWidgetItem* row = addRecord(crawl))
        list_->addTopLevelItem(row);
}

void clsDynamicCrawlList::AddCrawlGroup(const clsDynamicCrawlsPtr& crawls)
{
    if (!crawls)
        return;
    // The rows go into the view at once: one insertion rather than one per row.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(crawls->Count());
    for (const auto& c : *crawls)
        if (QTreeWidgetItem* row = addRecord(c))
            rows.append(row);
    if (list_ && !rows.isEmpty())
        list_->addTopLevelItems(rows);
}

QTreeWidgetItem* clsDynamicCrawlList::rowOf(const QString& key) const
{
    if (!list_)
        return nullptr;
    const QString wanted = rowKey(key);
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list_->topLevelItem(i);
        if (row->data(0, RowKeyRole).toString() == wanted)
            return row;
    }
    return nullptr;
}

void clsDynamicCrawlList::ChangeCrawl(const clsDynamicCrawlPtr& crawl)
{
    if (!crawl || !DynamicCrawls()->ItemExists(crawl->InListKey()))
        return;
    const QString key = crawl->InListKey();
    if (QTreeWidgetItem* row = rowOf(key)) {
        row->setText(1, crawl->CrawlGroup());
        row->setText(2, crawl->CrawlText());
    }
    const auto stored = crawls_->Item(key);
    stored->setCrawlGroup(crawl->CrawlGroup());
    stored->setCrawlText(crawl->CrawlText());
}

void clsDynamicCrawlList::RemoveCrawl(const clsDynamicCrawlPtr& crawl)
{
    if (!crawl || !DynamicCrawls()->ItemExists(crawl->InListKey()))
        return;
    const QString key = crawl->InListKey();
    if (QTreeWidgetItem* row = rowOf(key)) {
        if (row == pressedRow_)
            pressedRow_ = nullptr;
        const bool wasSelected = row->isSelected();
        delete row;
        if (wasSelected)
            list_->clearSelection(); // the view would select a neighbour
    }
    crawls_->Remove(key);
    if (listType_ == HistoryList && key.toLongLong() == largestKey_)
        rescanLargestKey();
}

void clsDynamicCrawlList::RemoveAll()
{
    crawls_ = clsDynamicCrawls::create();
    largestKey_ = 0;
    pressedRow_ = nullptr;
    if (list_)
        list_->clear();
}

clsDynamicCrawlPtr clsDynamicCrawlList::SelectedCrawl() const
{
    if (!list_ || !crawls_)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const QString key = selected.first()->data(0, RowKeyRole).toString().mid(1);
    return crawls_->ItemExists(key) ? crawls_->Item(key) : nullptr;
}

bool clsDynamicCrawlList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_.data()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            ListControl_MouseDown(e->button());
            pressedRow_ = list_->itemAt(e->position().toPoint());
            if (pressedRow_ && e->button() == Qt::RightButton)
                list_->setCurrentItem(pressedRow_); // a right click selects too
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* row = list_->itemAt(e->position().toPoint());
            if (row && row == pressedRow_)
                ListControl_ItemClick(row);
            pressedRow_ = nullptr;
        }
    }
    return QObject::eventFilter(watched, event);
}

void clsDynamicCrawlList::ListControl_MouseDown(Qt::MouseButton button)
{
    lastButton_ = button == Qt::LeftButton ? 2 : button == Qt::RightButton ? 1 : 0;
}

void clsDynamicCrawlList::ListControl_ItemClick(QTreeWidgetItem* item)
{
    if (lastButton_ != 1 || !item || !crawls_)
        return;
    const QString key = item->data(0, RowKeyRole).toString().mid(1);
    if (crawls_->ItemExists(key))
        emit ItemClicked(crawls_->Item(key));
}

} // namespace crawls

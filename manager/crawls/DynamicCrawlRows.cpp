/*
 * Keeps crawl rows in a vector and serves them to a Qt view as a flat, read-only table. Batches
 * come in at the end, find turns a list key into a row number, and setGroupAndText and remove take
 * such a number. Each change of content is announced by the matching begin/end pair or by
 * dataChanged, so rows_ must not be altered without one. The icon and the text colour are held
 * once for the whole table, so rows added later show them too.
 */
#include "manager/crawls/DynamicCrawlRows.h"

#include <QAbstractItemView>

#include <iterator>
#include <utility>

namespace crawls {

DynamicCrawlRows::DynamicCrawlRows(QObject* parent) : QAbstractTableModel(parent) {}

DynamicCrawlRows* DynamicCrawlRows::of(const QAbstractItemView* view)
{
    // The cast gives null for a view without a model and for a model of another class, such as a
    // proxy placed over these rows.
    return view ? qobject_cast<DynamicCrawlRows*>(view->model()) : nullptr;
}

int DynamicCrawlRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int DynamicCrawlRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DynamicCrawlRows::data(const QModelIndex& index, int role) const
{
    // isValid already rules out negative rows and columns, so only the upper bounds are left to
    // test.
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= ColumnCount)
        return {};
    const Row& row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case IdColumn: return QString::number(row.id);
        case GroupColumn: return row.group;
        default: return row.text;
        }
    case Qt::DecorationRole:
        if (index.column() == IdColumn && !icon_.isNull())
            return icon_;
        return {};
    case Qt::ForegroundRole:
        if (foreground_.style() != Qt::NoBrush)
            return foreground_;
        return {};
    case RowKeyRole:
        if (index.column() == IdColumn)
            return QString(u'I' + row.listKey);
        return {};
    case RowTagRole:
        if (index.column() == IdColumn)
            return int(row.id);
        return {};
    default: return {};
    }
}

QVariant DynamicCrawlRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case IdColumn: return QStringLiteral("ID");
    case GroupColumn: return QStringLiteral("Crawl Group");
    case TextColumn: return QStringLiteral("Text");
    default: return {};
    }
}

Qt::ItemFlags DynamicCrawlRows::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void DynamicCrawlRows::setRowIcon(const QIcon& icon)
{
    icon_ = icon;
    // With no rows the last index would be row -1, so nothing is emitted.
    if (!rows_.empty())
        emit dataChanged(index(0, IdColumn), index(int(rows_.size()) - 1, IdColumn), {Qt::DecorationRole});
}

void DynamicCrawlRows::setRowForeground(const QBrush& brush)
{
    if (brush == foreground_)
        return;
    foreground_ = brush;
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

void DynamicCrawlRows::reserve(int count)
{
    // A negative count would turn into a huge size_t.
    if (count > 0)
        rows_.reserve(rows_.size() + size_t(count));
}

void DynamicCrawlRows::append(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = int(rows_.size());
    // Qt takes the last row inclusively: 3 rows added to 5 are announced as 5 to 7. An empty batch
    // has to return before this, as its last row would precede its first.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    if (rows_.empty())
        rows_ = std::move(rows);
    else
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

int DynamicCrawlRows::find(const QString& listKey) const
{
    // A linear search; the first match wins, since append does not refuse a key twice. The -1 of a
    // miss may go straight to setGroupAndText or remove, which ignore it.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].listKey == listKey)
            return int(i);
    return -1;
}

void DynamicCrawlRows::setGroupAndText(int row, const QString& group, const QString& text)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    rows_[size_t(row)].group = group;
    rows_[size_t(row)].text = text;
    emit dataChanged(index(row, GroupColumn), index(row, TextColumn), {Qt::DisplayRole, Qt::EditRole});
}

void DynamicCrawlRows::remove(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void DynamicCrawlRows::clear()
{
    // A reset makes views drop their selection and current row; the icon and the colour stay.
    beginResetModel();
    rows_ = {};
    endResetModel();
}

} // namespace crawls

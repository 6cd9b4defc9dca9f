/*
 * Serves an explorer list to Qt's views as a flat table of two columns, with the row's key and
 * picture key readable through roles on the first column. Each change to the rows is wrapped in
 * the matching begin and end calls or followed by dataChanged, so the views stay in step. Clearing
 * moves the old rows to a second vector, which a timer then empties in batches between other
 * events.
 */
#include "manager/explorer/ExplorerRows.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace manager {

namespace {

constexpr int kColumns = 2;

} // namespace

ExplorerRows::ExplorerRows(QObject* parent) : QAbstractTableModel(parent)
{
    // With an interval of zero the timer fires once the waiting window events are handled, so
    // freeing gives way to input and painting.
    freeTimer_.setInterval(0);
    connect(&freeTimer_, &QTimer::timeout, this, &ExplorerRows::freeSome);
}

ExplorerRows::~ExplorerRows() = default;

int ExplorerRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ExplorerRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QModelIndex ExplorerRows::index(int row, int column, const QModelIndex& parent) const
{
    ++asked_;
    return QAbstractTableModel::index(row, column, parent);
}

QVariant ExplorerRows::data(const QModelIndex& index, int role) const
{
    ++asked_;
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& r = rows_[size_t(index.row())];
    if (index.column() == 1) {
        switch (role) {
        case Qt::DisplayRole: return r.second;
        case Qt::ToolTipRole: return r.tooltipTail.isEmpty() ? r.tooltip : r.tooltip + r.tooltipTail;
        default: return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole: return r.text;
    // A row without an icon gives an empty value, so the view sees no decoration instead of a
    // blank one.
    case Qt::DecorationRole: return r.icon.isNull() ? QVariant() : QVariant(r.icon);
    case Qt::ToolTipRole: return r.tooltipTail.isEmpty() ? r.tooltip : r.tooltip + r.tooltipTail;
    case TagRole: return r.key;
    case PictureRole: return r.picture;
    default: return {};
    }
}

QVariant ExplorerRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= captions_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions_[section];
}

Qt::ItemFlags ExplorerRows::flags(const QModelIndex& index) const
{
    ++asked_;
    // The blank area below the rows has an invalid index; this flag lets a drop land there too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void ExplorerRows::setCaptions(const QStringList& captions)
{
    captions_ = captions;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void ExplorerRows::append(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = int(rows_.size());
    // Qt wants the last row inclusive: 20 rows added to 100 are announced as 100 to 119. An empty
    // batch would give a last row before the first, hence the early return above.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ExplorerRows::replace(int row, Row cells)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    rows_[size_t(row)] = std::move(cells);
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void ExplorerRows::setText(int row, const QString& text)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    rows_[size_t(row)].text = text;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DisplayRole});
}

void ExplorerRows::remove(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void ExplorerRows::clear()
{
    if (rows_.empty())
        return;
    beginResetModel();
    // Swapping costs the same for any number of rows, so the reset ends before a single old row is
    // destroyed.
    std::vector<Row> old;
    old.swap(rows_);
    endResetModel();
    // An earlier clear may still be waiting to be freed; its rows must not be overwritten, as that
    // would destroy them all at once.
    if (freeing_.empty())
        freeing_ = std::move(old);
    else
        freeing_.insert(freeing_.end(), std::make_move_iterator(old.begin()), std::make_move_iterator(old.end()));
    freeTimer_.start();
}

void ExplorerRows::freeSome()
{
    // 10,000 rows go in three turns: 4096, 4096 and 1808. Cutting from the end moves no remaining
    // row.
    const size_t n = std::min(freeing_.size(), size_t(FreeBatch));
    freeing_.resize(freeing_.size() - n);
    if (freeing_.empty()) {
        // Shrinking by resize keeps the vector's capacity, so the memory is asked back here.
        freeing_.shrink_to_fit();
        freeTimer_.stop();
    }
}

} // namespace manager

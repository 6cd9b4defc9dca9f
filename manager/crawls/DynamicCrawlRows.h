#pragma once
// The rows of a dynamic crawl list view (report view: columns "ID", "Crawl
// Group", "Text"), one per crawl, as clsDynamicCrawlList shows them: each
// row's texts, its key ("I" + the crawl's list key), its tag (the crawl's ID)
// and the row icon.
//
// A model of the view's own (its parent is the view, so the rows stay in the
// control when the crawl list that filled them ends), made for lists of tens
// of thousands of rows: a row is a few shared strings, rows go in at the end
// a batch at a time (one insertion each), a reset empties them, and nothing
// of a row is laid out or measured on its own (the view's rows are of one
// height, its columns of fixed widths).
#include <QAbstractTableModel>
#include <QBrush>
#include <QIcon>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

class QAbstractItemView;

namespace crawls {

class DynamicCrawlRows : public QAbstractTableModel {
    Q_OBJECT
public:
    // Where a row keeps its key and its tag, on its first column.
    static constexpr int RowKeyRole = Qt::UserRole;
    static constexpr int RowTagRole = Qt::UserRole + 1;
    enum Column { IdColumn, GroupColumn, TextColumn, ColumnCount };

    struct Row {
        QString listKey; // the crawl's list key; the row's key is "I" + listKey
        int16_t id = 0;  // the ID column and the tag
        QString group;
        QString text;
    };

    explicit DynamicCrawlRows(QObject* parent = nullptr);

    // The rows a view shows, when they are crawl rows; none otherwise.
    static DynamicCrawlRows* of(const QAbstractItemView* view);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The icon of every row's first column.
    void setRowIcon(const QIcon& icon);
    // The text colour of every row, those to come too; an empty brush gives the view's own.
    void setRowForeground(const QBrush& brush);

    // Room for count rows more, so that appending them never moves the rows before.
    void reserve(int count);
    // Appends rows after the last one, in their order: one insertion.
    void append(std::vector<Row> rows);
    // Appends count rows after the last one, row i made by make(i), in their order: one
    // insertion, each row made in its place (in the room reserved).
    template <class Make>
    void appendMade(int count, const Make& make)
    {
        if (count <= 0)
            return;
        const int first = int(rows_.size());
        beginInsertRows(QModelIndex(), first, first + count - 1);
        if (const size_t needed = rows_.size() + size_t(count); needed > rows_.capacity())
            rows_.reserve(std::max(needed, 2 * rows_.capacity())); // by doubling, as push_back would
        for (int i = 0; i < count; ++i)
            rows_.push_back(make(i));
        endInsertRows();
    }
    // The row keyed "I" + listKey; -1 when there is none.
    int find(const QString& listKey) const;
    const Row& at(int row) const { return rows_[size_t(row)]; }
    void setGroupAndText(int row, const QString& group, const QString& text);
    void remove(int row);
    // Empties the rows: one reset.
    void clear();

private:
    std::vector<Row> rows_;
    QIcon icon_;
    QBrush foreground_;
};

} // namespace crawls

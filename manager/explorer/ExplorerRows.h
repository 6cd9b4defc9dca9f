#pragma once
// The rows of an explorer list: one per record, two columns (the name with its picture, and
// the column the kind fills), made for folders of 100,000 files. A row is a few shared
// strings; rows go in at the end a batch at a time (one insertion each), a reset empties them,
// and the rows a reset or a removal lets go of are freed a batch at a time from the event loop,
// so that neither filling nor emptying holds the window for long.
#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace manager {

class ExplorerRows : public QAbstractTableModel {
    Q_OBJECT
public:
    // The record key and the picture key a row's first column keeps.
    static constexpr int TagRole = Qt::UserRole;
    static constexpr int PictureRole = Qt::UserRole + 2;
    // Rows freed at one turn of the event loop.
    static constexpr int FreeBatch = 4096;

    struct Row {
        QString key;
        QString text;
        QString second;
        QString tooltip;
        QString picture;
        QIcon icon;
        // Shown after tooltip (a file's " Bytes"): one shared text, not a text a row.
        QString tooltipTail;
    };

    explicit ExplorerRows(QObject* parent = nullptr);
    ~ExplorerRows() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setCaptions(const QStringList& captions);
    // Appends rows after the last one, in their order: one insertion.
    void append(std::vector<Row> rows);
    // Room for count rows in all, so that the appends up to that many move no rows.
    void reserve(size_t count) { rows_.reserve(count); }
    const Row& at(int row) const { return rows_[size_t(row)]; }
    // Replaces a row's cells in place.
    void replace(int row, Row cells);
    void setText(int row, const QString& text);
    void remove(int row);
    // Empties the rows: one reset; the old rows are freed later.
    void clear();
    // Rows let go of and not freed yet.
    size_t unfreed() const { return freeing_.size(); }
    // How often the views have asked for a cell's index, data or flags: the work a view does for rows.
    quint64 cellsAsked() const { return asked_; }

private:
    void freeSome();

    std::vector<Row> rows_;
    std::vector<Row> freeing_;
    QStringList captions_;
    QTimer freeTimer_;
    mutable quint64 asked_ = 0;
};

} // namespace manager

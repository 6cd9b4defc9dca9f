#pragma once
// A list box of frame image files for the loader window: it owns the file
// entries behind its rows, keeps the order the user arranges (move up and
// down, sort by frame number, delete, clear), takes image files dropped on it,
// keeps a "12 Frame(s)." label in step and hands the rows back in order.
//
// Each row carries the id of its entry as item data. Ids come from a counter
// that only grows, so they stay unique among the live rows whatever was deleted.
#include "studio/animation/FrameFiles.h"

#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QMimeData;

namespace animation {

class clsSmartList : public QObject {
public:
    explicit clsSmartList(QObject* parent = nullptr);
    ~clsSmartList() override;

    // Attaches the list box and lets it take dropped files.
    void setList(QListWidget* list);
    QListWidget* List() const { return list_; }
    // Attaches the count label and refreshes it.
    void setLabel(QLabel* label);

    // The row count as of the last refresh.
    qint16 Count() const { return count_; }
    void setCount(qint16 value) { count_ = value; }

    // Appends the entries of `files` (copies) as rows; nothing for none or an empty list.
    void AddItems(const clsFiles* files);
    // The rows' entries in row order, keyed "000", "001", ...; none when the list is empty.
    std::unique_ptr<clsFiles> ReturnFiles() const;
    void MoveUp();
    void MoveDown();
    // Orders the rows by frame number; names without one (-1) come first and
    // rows with equal numbers keep their order.
    void SequantialSort();
    void DeleteItem();
    void ClearAll();
    // Files dropped on the list: the image files among them are added.
    void dropFiles(const QMimeData* data);

    // Plain stored values.
    qint16 ListIndex() const { return listIndex_; }
    void setListIndex(qint16 value) { listIndex_ = value; }
    const QString& FileBaseName() const { return fileBaseName_; }
    void setFileBaseName(const QString& value) { fileBaseName_ = value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshCount();
    // The current row when it is also selected; -1 otherwise.
    int chosenRow() const;
    void moveRow(int from, int to);

    QPointer<QListWidget> list_;
    // The list box and its viewport as plain widgets: eventFilter compares these, never list_,
    // which a list box being destroyed no longer is.
    QPointer<QWidget> box_;
    QPointer<QWidget> viewport_;
    QPointer<QLabel> label_;
    qint16 count_ = 0;
    std::unique_ptr<clsFiles> files_;
    qint32 nextId_ = 0;
    qint16 listIndex_ = 0;
    QString fileBaseName_;
};

} // namespace animation

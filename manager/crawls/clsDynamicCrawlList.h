#pragma once
// Binds a collection of dynamic crawls to a list view (a QTreeView in report
// view: columns "ID", "Crawl Group", "Text"), one row per crawl, and raises
// ItemClicked when the operator clicks a row with the right button. The rows
// are a DynamicCrawlRows model that the list gives the view (the view owns
// it), so that a list of tens of thousands of crawls goes in at little cost.
//
// Keys: a crawl's list key is six digits (crawlKey); it is stored in the
// crawl's InListKey and keys it in DynamicCrawls; its row is keyed "I" + key.
//   active list (ListType 1):  the crawl's ID, so one ID gives one row;
//   history list (ListType 2): the largest key in use plus 1, so a new crawl
//                               never meets a live key.
// A crawl whose key is already in the list is skipped; keys that are not in
// the list are ignored: no collection error reaches the caller.
//
// Set ImageViewControl before ListControl, and ListType before adding.
#include "manager/crawls/DynamicCrawlRows.h"
#include "manager/crawls/clsDynamicCrawls.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTreeView>

#include <cstdint>
#include <vector>

namespace crawls {

// The images of an image list by key.
using ImageList = QHash<QString, QIcon>;

class clsDynamicCrawlList : public QObject {
    Q_OBJECT
public:
    enum : int32_t { ActiveList = 1, HistoryList = 2 };
    // Where a row keeps its key and its tag (the crawl's ID).
    static constexpr int RowKeyRole = DynamicCrawlRows::RowKeyRole;
    static constexpr int RowTagRole = DynamicCrawlRows::RowTagRole;

    explicit clsDynamicCrawlList(QObject* parent = nullptr);
    ~clsDynamicCrawlList() override;

    int32_t ListType() const { return listType_; }
    void setListType(int32_t value) { listType_ = value; }

    // The crawl of the selected row; none without a selection.
    clsDynamicCrawlPtr SelectedCrawl() const;

    const ImageList* ImageViewControl() const { return images_; }
    void setImageViewControl(const ImageList* value) { images_ = value; }

    // Updates the group and text of a crawl already in the list (by its InListKey).
    void ChangeCrawl(const clsDynamicCrawlPtr& crawl);
    void RemoveCrawl(const clsDynamicCrawlPtr& crawl);
    void RemoveAll();
    void AddCrawl(const clsDynamicCrawlPtr& crawl);
    void AddCrawlGroup(const clsDynamicCrawlsPtr& crawls);
    // Adds the crawls from first to last as AddCrawlGroup adds a group's, without a group.
    void AddCrawls(const clsDynamicCrawlPtr* first, const clsDynamicCrawlPtr* last);
    // Shows the rows of crawls the collection holds already (one set with setDynamicCrawls, each
    // crawl under its InListKey, as a unit's list comes), from first to last in their order,
    // after the rows shown: one insertion, and no key is made or looked up. A crawl that is not
    // the one the collection holds at the place of its row gets none.
    void AddRows(const clsDynamicCrawlPtr* first, const clsDynamicCrawlPtr* last);
    // Room for count crawls more, rows and keys, for a list added a group at a time: no
    // addition then moves what the list holds already.
    void Reserve(int32_t count);

    // The collection behind the rows; created empty when none is held.
    clsDynamicCrawlsPtr DynamicCrawls();
    void setDynamicCrawls(clsDynamicCrawlsPtr value);

    QTreeView* ListControl() const { return list_; }
    // Stores the control and prepares it (its rows, columns, widths, options, icons).
    void setListControl(QTreeView* control);
    // The rows of the control; none without one.
    DynamicCrawlRows* Rows() const;

signals:
    void ItemClicked(crawls::clsDynamicCrawlPtr crawl);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpListControl();
    void ListControl_MouseDown(Qt::MouseButton button);
    void ListControl_ItemClick(const QModelIndex& item);
    // Keys and stores a crawl whose key is free, and appends its row to rows; false when its key is taken.
    bool addRecord(const clsDynamicCrawlPtr& crawl, std::vector<DynamicCrawlRows::Row>& rows);
    // Adds the count crawls from first to last, their rows in one insertion.
    template <typename It>
    void addAll(It first, It last, size_t count);
    // The crawl of a row of the control; none when its key is not in the list.
    clsDynamicCrawlPtr crawlOf(const QModelIndex& row) const;
    QString nextKey(const clsDynamicCrawl& crawl) const;
    void rescanLargestKey();

    clsDynamicCrawlsPtr crawls_;
    int32_t lastButton_ = 0;
    const ImageList* images_ = nullptr;
    int32_t listType_ = 0;
    QPointer<QTreeView> list_;
    QPointer<QWidget> viewport_; // compared in eventFilter, never list_: a view being destroyed no longer is one
    QPointer<DynamicCrawlRows> rows_;
    QPersistentModelIndex pressedRow_;
    qint64 largestKey_ = 0; // history list: the largest key in use
};

} // namespace crawls

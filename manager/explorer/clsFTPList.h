#pragma once
// The explorer's lists (the units explorer's "LISTRemote", the local files pane's
// "LISTLocal"): a row and a record (clsFTPListItem, keyed by record key) per unit, group,
// folder or file entry, columns and pictures by the kind shown, the selection, a thumbnail
// view of logo files, drags and drops, and clicks turned into events for the holder.
#include "manager/explorer/ExplorerListView.h"
#include "manager/explorer/ExplorerPictures.h"
#include "manager/explorer/ExplorerRecords.h"
#include "manager/model/ThumbnailReader.h"

#include "library/clsEntries.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QMimeData;

namespace manager {

// An explorer list's rows by control key: an open-addressed table of (hash, row) beside each
// row's key, which holds no text of its own (a record's key, with "IP" before it when it starts
// with a digit: MakeControlKey's form).
class ExplorerRowIndex {
public:
    struct Key {
        QString text;
        bool ip = false; // "IP" before text
    };
    static Key keyOf(const clsFTPListItem& record);
    // The row under a control key; -1 when none.
    int find(QStringView controlKey) const;
    int find(const Key& key) const;
    // The key's row after the last one; false, changing nothing, when the key has a row.
    bool append(Key key);
    // Takes the row out; the rows after it move up one.
    void remove(int row);
    void clear();
    void reserve(size_t rows);
    size_t size() const { return keys_.size(); }

private:
    struct Slot {
        size_t hash = 0;
        int row = -1;
    };
    static size_t hashOf(const Key& key);
    static size_t hashOf(QStringView controlKey);
    static bool same(const Key& key, QStringView controlKey);
    static bool same(const Key& a, const Key& b);
    void rebuild(size_t capacity);

    std::vector<Key> keys_; // by row
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

class clsFTPList : public QObject, public ListItemOwner {
    Q_OBJECT
public:
    explicit clsFTPList(QObject* parent = nullptr);
    ~clsFTPList() override;

    // Attaches the list control and prepares it for a files list.
    void setListView(ExplorerListView* view);
    ExplorerListView* ListView() const { return view_; }
    // Pictures by key; set after ListView.
    void setSmallListView(forms::ImageList* list);
    forms::ImageList* SmallListView() const { return small_; }
    void setLargeImageList(forms::ImageList* list);
    forms::ImageList* LargeImageList() const { return large_; }
    void setimgThumbnail(forms::ImageList* list) { thumbnails_ = list; }
    forms::ImageList* imgThumbnail() const { return thumbnails_; }

    void setListName(const QString& value) { listName_ = value; }
    const QString& ListName() const { return listName_; }
    // The view code 0 large icons, 1 small icons, 2 list, 3 details.
    void setView(int16_t mode);
    int16_t View() const { return viewMode_; }
    bool InThumbnailMode() const { return inThumbnailMode_; }
    // The columns' captions follow the kind.
    void setListType(int32_t value);
    int32_t ListType() const { return listType_; }
    void setIPAddress(const QString& value) { ipAddress_ = value; }
    const QString& IPAddress() const { return ipAddress_; }
    void setFolderNode(const clsTreeNodePtr& node) { folderNode_ = node; }
    clsTreeNodePtr FolderNode() const { return folderNode_; }

    clsFTPListItems& FTPListItems() { return items_; }
    const clsFTPListItems& FTPListItems() const { return items_; }
    // The records of the selected rows in record order; none when no row is selected.
    clsFTPListItemsPtr SelectedItems() const;

    clsFTPListItemPtr TargetItem() const { return targetItem_; }
    int32_t DropLocation() const { return dropLocation_; }
    orvanetalun::clsEntriesPtr DropedItems();

    // A row and a record per entry. Without append the list is reset first. An entry that
    // cannot be added (its key taken) is skipped and the rest still added. A long list goes in
    // a slice of time at a time from the event loop (the first slice at once), in its order,
    // FillSliceRows rows at most a slice: Filling() holds until the last entry is in.
    static constexpr int FillSliceRows = 16384;
    void AddItem(const orvanetalun::clsEntries& entries, bool append = false);
    bool Filling() const { return pendingAt_ < pending_.size(); }
    // Records let go of and not yet freed (they are freed FreeBatch at a turn).
    static constexpr int32_t FreeBatch = 4096;
    int32_t UnfreedRecords() const { return freeing_.Count(); }
    // The rest of a fill, at once.
    void FinishFilling();
    void RemoveItem(const clsFTPListItemPtr& item);
    void RemoveAll();

    // Switches a list of files (kinds 3 and 99) to the thumbnail view.
    void SetListForThumbnailView();
    // The thumbnail row of the record under key (the no-thumbnail picture without a record);
    // a row the record has already is replaced.
    void AddThumbnailItem(const QString& key, const std::optional<clsThumbnailInfo>& thumbnail);
    // The normal rows again, leaving the thumbnail view.
    void RestoreItems();

    // The control's row of a control key; -1 when there is none.
    int row(const QString& controlKey) const;
    // The picture key a record's row shows; empty when it has no row.
    QString RowPicture(const QString& key) const;

    // Handlers of the control's events. The start of a drag gives the data object to carry
    // (owned by the caller) and the effects allowed.
    struct DragStart {
        QMimeData* data;
        Qt::DropActions effects;
    };
    DragStart myListView_OLEStartDrag() const;
    void myListView_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position);
    void myListView_MouseUp(Qt::MouseButton button, const QPoint& position);
    void myListView_OLEDragDrop(const QMimeData* data, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                const QPoint& position);

signals:
    void ItemClicked(const manager::clsFTPListItemPtr& item);
    void ItemRightClicked(const manager::clsFTPListItemPtr& item);
    void ListControlRightClicked();
    // target (or none), origin (eSourceType), button and shift state in their bit forms.
    void ItemsDragDrop(const manager::clsFTPListItemPtr& target, int source, int button, int shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowTextChanged(const clsFTPListItem& item) override;

    void PrepareListView(int32_t kind);
    // The second column named for what the kind shows in it; the rows stay.
    void captionColumns(int32_t kind);
    // Both columns two fifths of the list's width, at least as wide as their captions.
    void fitColumns();
    // Adds a row for the record; false when its control key is taken.
    bool addRow(clsFTPListItem& record, const QString& picture, const QString& second, const QString& tooltip,
                bool thumbnail = false, const QString& tooltipTail = QString());
    // The cells of the record's row, registered under its control key as the row after the
    // last; none when the key is taken.
    std::optional<ExplorerRows::Row> makeRow(clsFTPListItem& record, const QString& picture, const QString& second,
                                             const QString& tooltip, bool thumbnail = false,
                                             const QString& tooltipTail = QString());
    void removeRow(const clsFTPListItem& record);
    // The record's row; -1 when it has none.
    int rowOf(const clsFTPListItem& record) const;
    void clearRows();
    // The records and rows of the pending entries, until a slice of time has passed (none
    // given: all of them).
    void fillSome(std::optional<int> sliceMs);
    void dropPending();
    // The records go at once; they are freed a batch at a time from the event loop.
    void releaseRecords();
    void freeSomeRecords();
    clsFTPListItemPtr recordAt(const QPoint& position) const;
    void startDrag();

    QPointer<ExplorerListView> view_;
    QPointer<QWidget> frame_; // the view, compared without touching view_
    QPointer<QWidget> detailsViewport_;
    QPointer<QWidget> iconViewport_;
    forms::ImageList* small_ = nullptr;
    forms::ImageList* large_ = nullptr;
    forms::ImageList* thumbnails_ = nullptr;
    ExplorerIcons icons_;
    QString listName_;
    int16_t viewMode_ = ExplorerListView::Details;
    bool inThumbnailMode_ = false;
    int32_t listType_ = 0;
    QString ipAddress_;
    clsTreeNodePtr folderNode_;
    clsFTPListItems items_;
    ExplorerRowIndex rows_;
    std::vector<orvanetalun::clsEntryInfoPtr> pending_;
    size_t pendingAt_ = 0;
    QTimer fillTimer_;
    clsFTPListItems freeing_;
    QTimer freeTimer_;
    clsFTPListItemPtr targetItem_;
    int32_t dropLocation_ = 0;
    orvanetalun::clsEntriesPtr droppedItems_;
    std::optional<QString> pressedKey_;
    Qt::KeyboardModifiers pressedModifiers_;
};

} // namespace manager

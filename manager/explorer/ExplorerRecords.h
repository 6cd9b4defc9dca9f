#pragma once
// The records behind the explorer's tree nodes and list rows. They hold no widget: a view
// finds its node or row by the record's control key, and a node or row leads back to its
// record through its tag (the record key). A record tells its owning view when a shown field
// changes, through the small owner interfaces below.
#include "platform/vb/Collection.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace manager {

// The key a view stores a node or row under: "IP" + key when the key starts with a digit,
// the key itself otherwise. An empty key gives emptyKey (a blank in the tree, empty in a list).
QString MakeControlKey(const QString& key, const QString& emptyKey = QStringLiteral(" "));

// The picture of a unit's connection state 1 to 4; empty for any other value.
QString StateIconPicture(int32_t state);

class clsTreeNode;
class clsFTPListItem;

// What a tree node record needs of its tree.
class TreeNodeOwner {
public:
    virtual void nodeTextChanged(const clsTreeNode& node) = 0;
    virtual void nodePictureChanged(const clsTreeNode& node, const QString& picture) = 0;

protected:
    ~TreeNodeOwner() = default;
};

// What a list record needs of its list.
class ListItemOwner {
public:
    virtual void rowTextChanged(const clsFTPListItem& item) = 0;

protected:
    ~ListItemOwner() = default;
};

class clsTreeNode {
public:
    const QString& ControlKey() const { return controlKey_; }
    void setControlKey(const QString& value) { controlKey_ = value; }
    const QString& Key() const { return key_; }
    void setKey(const QString& value) { key_ = value; }
    // Stores the state; 1 to 4 also set the node's picture.
    int32_t StateIcon() const { return stateIcon_; }
    void setStateIcon(int32_t value);
    int32_t NodeType() const { return nodeType_; }
    void setNodeType(int32_t value) { nodeType_ = value; }
    const QString& IPAddress() const { return ipAddress_; }
    void setIPAddress(const QString& value) { ipAddress_ = value; }
    const QString& Path() const { return path_; }
    void setPath(const QString& value) { path_ = value; }
    // Also sets the node's text once the record has its node.
    const QString& NodeText() const { return nodeText_; }
    void setNodeText(const QString& value);
    // True while the record's node is in the tree.
    bool HasNode() const { return hasNode_; }
    void setHasNode(bool value) { hasNode_ = value; }
    // The owning tree; a non-owning back reference, cleared when the tree goes.
    TreeNodeOwner* Parent() const { return parent_; }
    void setParent(TreeNodeOwner* value) { parent_ = value; }

private:
    QString controlKey_;
    QString key_;
    int32_t stateIcon_ = 0;
    int32_t nodeType_ = 0;
    QString ipAddress_;
    QString path_;
    QString nodeText_;
    bool hasNode_ = false;
    TreeNodeOwner* parent_ = nullptr;
};

class clsFTPListItem {
public:
    // The key its row goes under: MakeControlKey(Key(), QString()) unless one is set.
    QString ControlKey() const { return controlKey_.isNull() ? MakeControlKey(key_, QString()) : controlKey_; }
    void setControlKey(const QString& value) { controlKey_ = value; }
    const QString& ControlKeyGiven() const { return controlKey_; } // null when none was set
    const QString& IPAddress() const { return ipAddress_; }
    void setIPAddress(const QString& value) { ipAddress_ = value; }
    // Also sets the row's text while the record has its row.
    const QString& EntryText() const { return entryText_; }
    void setEntryText(const QString& value);
    const QString& Key() const { return key_; }
    void setKey(const QString& value) { key_ = value; }
    int32_t EntryType() const { return entryType_; }
    void setEntryType(int32_t value) { entryType_ = value; }
    const QString& Size() const { return size_; }
    void setSize(const QString& value) { size_ = value; }
    const QString& Path() const { return path_; }
    void setPath(const QString& value) { path_ = value; }
    // LstItem: true while the record has its row (none in the thumbnail view until its
    // thumbnail row is added).
    bool HasRow() const { return hasRow_; }
    void setHasRow(bool value) { hasRow_ = value; }
    ListItemOwner* Parent() const { return parent_; }
    void setParent(ListItemOwner* value) { parent_ = value; }

private:
    QString controlKey_;
    QString ipAddress_;
    QString entryText_;
    QString key_;
    int32_t entryType_ = 0;
    QString size_;
    QString path_;
    bool hasRow_ = false;
    ListItemOwner* parent_ = nullptr;
};

using clsTreeNodePtr = std::shared_ptr<clsTreeNode>;
using clsFTPListItemPtr = std::shared_ptr<clsFTPListItem>;

// Records keyed by record key (without regard to case), in the order added; hashed look-ups.
template <class T>
class KeyedRecords {
public:
    using Ptr = std::shared_ptr<T>;

    // Adds the record under the key (without one when the key is empty). A failing add (no
    // record, a key already present) adds nothing and returns false.
    bool Add(const Ptr& record, const QString& key) { return record && records_.TryAdd(record, key); }
    // The record at a position (from 1) or under a key; none when there is no such record.
    Ptr Item(const vb::IndexKey& index) const
    {
        if (index.isPosition()) {
            const int at = index.position();
            return at >= 1 && at <= records_.Count() ? records_.Item(at) : Ptr();
        }
        return records_.Exists(index.key()) ? records_.Item(index.key()) : Ptr();
    }
    int32_t Count() const { return records_.Count(); }
    // Room for count keyed records in all: adding up to that many rebuilds no index.
    void Reserve(int32_t count) { records_.Reserve(count); }
    // Removes the record at a position or under a key; nothing happens when there is none.
    void Remove(const vb::IndexKey& index)
    {
        if (Item(index))
            records_.Remove(index);
    }
    bool ItemExists(const QString& key) const { return records_.Exists(key); }
    void Clear() { records_.Clear(); }
    void Swap(KeyedRecords& other) noexcept { records_.swap(other.records_); }
    // Removes up to n records from the end (each a constant step); the number left.
    int32_t RemoveLast(int32_t n)
    {
        for (; n > 0 && records_.Count() > 0; --n)
            records_.Remove(records_.Count());
        return records_.Count();
    }
    // Removes every record for which gone(record) holds, in one pass (Remove looks for each
    // record's position); the others keep their order and keys. The number removed.
    template <class Pred>
    int32_t RemoveWhere(Pred gone)
    {
        vb::Collection<Ptr> kept;
        int32_t removed = 0;
        for (int32_t i = 1; i <= records_.Count(); ++i) {
            const Ptr& record = records_.Item(i);
            if (gone(record))
                ++removed;
            else
                kept.Add(record, records_.KeyAt(i));
        }
        if (removed > 0)
            records_.swap(kept);
        return removed;
    }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    vb::Collection<Ptr> records_;
};

using clsTreeNodes = KeyedRecords<clsTreeNode>;
using clsFTPListItems = KeyedRecords<clsFTPListItem>;
using clsTreeNodesPtr = std::shared_ptr<clsTreeNodes>;
using clsFTPListItemsPtr = std::shared_ptr<clsFTPListItems>;

} // namespace manager

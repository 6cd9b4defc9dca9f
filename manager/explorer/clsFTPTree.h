#pragma once
// The units explorer's tree: the fixed nodes Enterprise, Units, Groups and Trash Can, a node
// per unit, group and listed folder with one record each (clsTreeNode, keyed by record key),
// the units' state pictures, and clicks and drops turned into events for the holder.
#include "manager/explorer/ExplorerPictures.h"
#include "manager/explorer/ExplorerRecords.h"

#include "library/clsEntries.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>

#include <utility>
#include <vector>

class QMimeData;

namespace manager {

class clsFTPTree : public QObject, public TreeNodeOwner {
    Q_OBJECT
public:
    static inline const QString kRootKey = QStringLiteral("Root");
    static inline const QString kUnitsKey = QStringLiteral("Units");
    static inline const QString kGroupsKey = QStringLiteral("Groups");
    static inline const QString kRecycleBinKey = QStringLiteral("RecycleBin");

    explicit clsFTPTree(QObject* parent = nullptr);
    ~clsFTPTree() override;

    // The pictures of the nodes; set before TreeView.
    void setImageList(forms::ImageList* list);
    forms::ImageList* ImageList() const { return imageList_; }

    // Attaches the tree control, prepares it and adds the fixed nodes.
    void setTreeView(QTreeWidget* tree);
    QTreeWidget* TreeView() const { return tree_; }

    clsTreeNodes& TreeNodes() { return nodes_; }
    const clsTreeNodes& TreeNodes() const { return nodes_; }

    clsTreeNodePtr CurrentNode() const { return currentNode_; }
    // Stores the record and selects its node.
    void setCurrentNode(const clsTreeNodePtr& node);

    // The drop state of the last drop.
    clsTreeNodePtr TargetNode() const { return targetNode_; }
    int32_t DropLocation() const { return dropLocation_; }
    orvanetalun::clsEntriesPtr DropedItems();

    // A node and a record per entry, in order. Files and placeholders get none; an entry that
    // cannot be added (its key taken, no parent node) is skipped and the rest still added.
    void AddNode(const orvanetalun::clsEntries& entries);
    // Removes the node with its descendants and their records; clears CurrentNode.
    void RemoveNode(const clsTreeNodePtr& node);
    // Removes every child of the node, each as RemoveNode.
    void RemoveAllChildern(const clsTreeNodePtr& node);
    // Removes the children of "Units" and "Groups".
    void ClearTree();

    // The control's node under a control key; null when there is none.
    QTreeWidgetItem* node(const QString& controlKey) const;
    // The picture key a record's node shows; empty when it has no node.
    QString NodePicture(const QString& key) const;

    // Handlers of the control's events.
    void myTreeView_MouseDown(Qt::MouseButton button);
    void myTreeView_MouseUp();
    void myTreeView_NodeClick(QTreeWidgetItem* item);
    void myTreeView_OLEDragDrop(const QMimeData* data, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                const QPoint& position);

signals:
    void NodeClicked(const manager::clsTreeNodePtr& node);
    void NodeRightClicked(const manager::clsTreeNodePtr& node);
    void FilesDragDrop(const manager::clsTreeNodePtr& node);
    void FilesDragDropShift(const manager::clsTreeNodePtr& node);
    void ControlsDragDrop(const manager::clsTreeNodePtr& node);
    void ControlsDragDropShift(const manager::clsTreeNodePtr& node);
    void LocalControlsDragDrop(const manager::clsTreeNodePtr& node);
    void LocalControlsDragDropShift(const manager::clsTreeNodePtr& node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void nodeTextChanged(const clsTreeNode& node) override;
    void nodePictureChanged(const clsTreeNode& node, const QString& picture) override;

    void AddFixedNodes();
    // New nodes by parent, in the order their parents came.
    using NewItems = std::vector<std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>>;
    // Adds one entry (a node below another goes into batch, for its parent to take); false
    // with the reason when it cannot.
    bool addOne(const orvanetalun::clsEntryInfo& entry, QString* why, NewItems* batch);
    QTreeWidgetItem* parentItemOf(const orvanetalun::clsEntryInfo& entry) const;
    void setPicture(QTreeWidgetItem* item, const QString& picture, const QString& selected);
    clsTreeNodePtr recordOf(const QTreeWidgetItem* item) const;
    // Drops the records and keys of the item's descendants.
    void forgetDescendants(QTreeWidgetItem* item);

    QPointer<QTreeWidget> tree_;
    QPointer<QWidget> viewport_;
    forms::ImageList* imageList_ = nullptr;
    ExplorerIcons icons_;
    clsTreeNodes nodes_;
    QHash<QString, QTreeWidgetItem*> items_; // by control key
    clsTreeNodePtr currentNode_;
    clsTreeNodePtr targetNode_;
    int32_t dropLocation_ = 0;
    orvanetalun::clsEntriesPtr droppedItems_;
    Qt::MouseButton pressedButton_ = Qt::NoButton;
    bool buttonHeld_ = false;
};

} // namespace manager

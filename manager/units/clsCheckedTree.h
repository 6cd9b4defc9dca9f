#pragma once
// Turns a tree control into a picker of units: one root node "Units" and one node per unit
// below it, each showing one of the images "CheckOff", "CheckOn", "UpgradeDone" or
// "UpgradeNotDone". A click on a unit node toggles its tick unless the tree is locked. Used by
// the explorer, the firmware upgrade window and the crawl and animated text windows.
#include "library/clsEntries.h"

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QTreeWidget>

namespace manager {

// Images by key.
using CheckedTreeImageList = QMap<QString, QIcon>;

// The five images of the picker tree: "CheckOff", "CheckOn", "UpgradeDone", "UpgradeNotDone"
// and "Units".
CheckedTreeImageList imgCheckedTree();

class clsCheckedTree : public QObject {
    Q_OBJECT
public:
    static inline const QString kRootKey = QStringLiteral("Root");

    explicit clsCheckedTree(QObject* parent = nullptr);

    // While true, clicks and CheckAll change nothing, and the tree's tool tip says why. Once a
    // run has a result for every ticked unit, a click starts a new selection.
    bool LockTree() const { return lockTree_; }
    void setLockTree(bool value);

    // Set before TreeView.
    void setImageList(const CheckedTreeImageList& images) { images_ = images; }
    const CheckedTreeImageList& ImageList() const { return images_; }

    // The ticked units, in node order, keyed by address. A unit the store knows carries the
    // store's login; any other the default unit login.
    orvanetalun::clsEntriesPtr CheckedNodes();

    // Takes the control, empties it and adds the root node.
    void setTreeView(QTreeWidget* tree);
    QTreeWidget* TreeView() const { return tree_; }

    // One unit node per entry; an entry whose node exists already is passed over.
    void AddNodes(const orvanetalun::clsEntries& entries);
    // Ticks the nodes of these units; an entry without a node is passed over.
    void CheckNodes(const orvanetalun::clsEntries& entries);
    void SetNodeDone(const QString& unitKey);
    void SetNodeError(const QString& unitKey);
    void CheckAll();
    // Unticks every unit node, whatever its image, and unlocks the tree.
    void ResetAll();

    // "" -> "", a key starting with a digit -> "IP" + key, any other key unchanged.
    static QString NodeKeyFromAddress(const QString& key);

    // The image key a unit's node shows; empty when there is no such node.
    QString NodeImage(const QString& unitKey) const;
    QTreeWidgetItem* node(const QString& nodeKey) const;

    void mvarTreeView_NodeClick(QTreeWidgetItem* item);

private:
    void InitTree();
    void setImage(QTreeWidgetItem* item, const QString& image) const;
    static QString imageOf(const QTreeWidgetItem* item);
    QList<QTreeWidgetItem*> unitNodes() const;
    // Locked by a run that has a result for every ticked unit.
    bool runOver() const;
    // True while the control and its root node exist.
    bool ready() const;

    QPointer<QTreeWidget> tree_;
    CheckedTreeImageList images_;
    bool lockTree_ = false;
    orvanetalun::clsEntriesPtr lastPicked_;
    mutable QTreeWidgetItem* root_ = nullptr;
    mutable QHash<QString, QTreeWidgetItem*> nodes_;
};

} // namespace manager

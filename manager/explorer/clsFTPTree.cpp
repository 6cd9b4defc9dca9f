/*
 * Keeps a QTreeWidget in step with a set of keyed records and turns the control's mouse and drop
 * events into signals. A node is reached in two steps: the record key leads to the record in
 * nodes_, and the record's control key leads to the item in items_; the item stores both keys for
 * the way back. Adding and removing must therefore change items_, nodes_ and the control together.
 * Input comes through an event filter on the viewport, which notes the button or takes the drop
 * before the signals for the holder go out.
 */
#include "manager/explorer/clsFTPTree.h"

#include "manager/explorer/ExplorerDrops.h"
#include "manager/model/ManagerLogging.h"
#include "manager/model/ShownNames.h"

#include <QDebug>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace manager {

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::eDropLocation;
using orvanetalun::eEntryType;
using orvanetalun::eSourceType;

namespace {

constexpr int TagRole = Qt::UserRole;
constexpr int ControlKeyRole = Qt::UserRole + 1;
// The picture key is stored beside the icon, because a QIcon cannot be turned back into its key.
constexpr int PictureRole = Qt::UserRole + 2;

// All the fixed nodes share the type tRoot; addOne tells the top one from the others by its key.
orvanetalun::clsEntryInfoPtr fixedEntry(const QString& text, const QString& key, const vb::ObjectRef& parent)
{
    auto entry = clsEntryInfo::create();
    entry->setEntryText(text);
    entry->setKey(key);
    entry->setEntryType(eEntryType::tRoot);
    entry->setParent(parent);
    return entry;
}

} // namespace

clsFTPTree::clsFTPTree(QObject* parent) : QObject(parent) {}

clsFTPTree::~clsFTPTree()
{
    // tree_ is a QPointer, so it reads null here when the control was destroyed first.
    if (tree_)
        tree_->viewport()->removeEventFilter(this);
    // Records are shared and may outlive the tree; without this a later change to one could call
    // back into a destroyed owner.
    for (const clsTreeNodePtr& record : nodes_)
        record->setParent(nullptr);
}

void clsFTPTree::setImageList(forms::ImageList* list)
{
    imageList_ = list;
    // Cached icons were made from the former list. Nodes already in the tree keep the icon they
    // have.
    icons_.clear();
}

void clsFTPTree::setTreeView(QTreeWidget* tree)
{
    if (tree_) {
        // The former control is let go first. Setting the same control twice would otherwise
        // connect itemPressed twice.
        tree_->viewport()->removeEventFilter(this);
        disconnect(tree_, nullptr, this, nullptr);
    }
    tree_ = tree;
    if (!tree_)
        return;
    // items_ holds bare pointers to the items deleted here, so it is emptied together with the
    // control.
    tree_->clear();
    items_.clear();
    nodes_.Clear();
    currentNode_.reset();
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setDragEnabled(false);
    tree_->setAcceptDrops(true);
    tree_->viewport()->setAcceptDrops(true);
    tree_->setDragDropMode(QAbstractItemView::DropOnly);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    viewport_ = tree_->viewport();
    // Qt delivers an item view's mouse and drag events to its viewport, so the filter sits there
    // and not on the tree.
    viewport_->installEventFilter(this);
    // The view emits itemPressed while it handles the press, after the filter has seen it, so the
    // button is already noted when the lambda runs.
    connect(tree_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item) { myTreeView_NodeClick(item); });
    buttonHeld_ = false;
    AddFixedNodes();
}

// Two rounds are needed: the three children name the root's record as their parent, and that
// record exists only after the first AddNode.
void clsFTPTree::AddFixedNodes()
{
    clsEntries root;
    root.Add(fixedEntry(QStringLiteral("Enterprise"), kRootKey, nullptr));
    AddNode(root);
    const vb::ObjectRef rootRecord(nodes_.Item(kRootKey));
    clsEntries children;
    children.Add(fixedEntry(QStringLiteral("Units"), kUnitsKey, rootRecord));
    children.Add(fixedEntry(QStringLiteral("Groups"), kGroupsKey, rootRecord));
    children.Add(fixedEntry(QStringLiteral("Trash Can"), kRecycleBinKey, rootRecord));
    AddNode(children);
}

void clsFTPTree::setCurrentNode(const clsTreeNodePtr& node)
{
    // Selecting in code emits no itemPressed, so NodeClicked does not follow; a caller that wants
    // the click's effect has to run its handler itself.
    currentNode_ = node;
    if (tree_ && node) {
        // The parameter hides the lookup method of the same name, hence this->.
        if (QTreeWidgetItem* item = this->node(node->ControlKey()))
            tree_->setCurrentItem(item);
    }
}

orvanetalun::clsEntriesPtr clsFTPTree::DropedItems()
{
    // Made on demand, so a caller gets an empty list, not null, before the first drop.
    if (!droppedItems_)
        droppedItems_ = std::make_shared<clsEntries>();
    return droppedItems_;
}

QTreeWidgetItem* clsFTPTree::parentItemOf(const clsEntryInfo& entry) const
{
    // An entry's parent may be a tree record or another entry. An entry is first matched to the
    // record with its key, and the record's control key then gives the item.
    clsTreeNodePtr record = entry.Parent().as<clsTreeNode>();
    if (!record) {
        if (auto parentEntry = entry.Parent().as<clsEntryInfo>())
            record = nodes_.Item(parentEntry->Key());
    }
    return record ? node(record->ControlKey()) : nullptr;
}

bool clsFTPTree::addOne(const clsEntryInfo& entry, QString* why, NewItems* batch)
{
    // All checks come before the item is made, so a refused entry leaves no trace in the control,
    // items_ or nodes_.
    const QString& key = entry.Key();
    QTreeWidgetItem* parentItem = nullptr;
    bool topLevel = false;
    QString picture;
    QString selected;
    switch (entry.EntryType()) {
    case eEntryType::tRoot:
        if (key.toUpper() == QLatin1String("ROOT")) {
            topLevel = true;
            picture = kRootKey;
        } else {
            parentItem = parentItemOf(entry);
            picture = key;
        }
        break;
    case eEntryType::tHardware:
        // A unit goes below Units whatever parent its entry names; groups are placed below Groups
        // in the same way.
        parentItem = node(kUnitsKey);
        picture = QStringLiteral("HardwareNotConnected");
        break;
    case eEntryType::tFolder:
        parentItem = parentItemOf(entry);
        picture = QStringLiteral("ClosedFolder");
        selected = QStringLiteral("OpenedFolder");
        break;
    case eEntryType::tGroup:
        parentItem = node(kGroupsKey);
        picture = QStringLiteral("Group");
        break;
    default: return true; // files, placeholders and local files get no node
    }
    if (!topLevel && !parentItem) {
        *why = QStringLiteral("its parent has no node");
        return false;
    }
    const QString controlKey = MakeControlKey(key);
    // Both maps are checked because they use different keys: items_ goes by control key, nodes_ by
    // record key.
    if (items_.contains(controlKey)) {
        *why = QStringLiteral("the key %1 is taken").arg(controlKey);
        return false;
    }
    if (nodes_.ItemExists(key)) {
        *why = QStringLiteral("a record %1 exists").arg(key);
        return false;
    }
    // The item shows the text as shownName gives it, while the record below keeps the entry's own
    // text.
    auto* item = new QTreeWidgetItem(QStringList{shownName(entry.EntryText())});
    item->setData(0, TagRole, key);
    item->setData(0, ControlKeyRole, controlKey);
    setPicture(item, picture, selected);
    if (topLevel) {
        tree_->addTopLevelItem(item);
        item->setExpanded(true);
    } else {
        // Siblings are gathered under their parent in the order they came. The parent may itself
        // still be waiting in the batch.
        auto at = std::find_if(batch->begin(), batch->end(), [&](const auto& p) { return p.first == parentItem; });
        if (at == batch->end())
            batch->push_back({parentItem, {item}});
        else
            at->second.append(item);
    }
    // Entered before the item is in the control, so that a later entry of the same AddNode call
    // can find it as its parent.
    items_.insert(controlKey, item);

    auto record = std::make_shared<clsTreeNode>();
    record->setKey(key);
    record->setControlKey(controlKey);
    record->setNodeText(entry.EntryText());
    record->setPath(entry.Path());
    record->setIPAddress(entry.IPAddress());
    record->setNodeType(orvanetalun::toInt(entry.EntryType()));
    // Makes this tree the record's owner, the one that nodeTextChanged and nodePictureChanged are
    // called on.
    record->setParent(this);
    record->setHasNode(true);
    nodes_.Add(record, key);
    return true;
}

void clsFTPTree::AddNode(const clsEntries& entries)
{
    if (!tree_)
        return;
    // The new nodes go under their parents in one piece per parent, not one at a time.
    NewItems batch;
    // Two units followed by a group give two batches, Units with two items and Groups with one,
    // and so two insertions instead of three.
    for (const orvanetalun::clsEntryInfoPtr& entry : entries) {
        QString why;
        if (entry && !addOne(*entry, &why, &batch))
            qCDebug(lcManagerExplorer).noquote() << "Explorer tree: the node" << entry->Key() << "is not added:" << why;
    }
    for (const auto& [parent, children] : batch)
        parent->addChildren(children);
    // Expanding waits until the items are attached, since setExpanded does nothing for an item
    // that is in no tree.
    for (const auto& [parent, children] : batch) {
        for (QTreeWidgetItem* child : children)
            child->setExpanded(true);
    }
}

// Works from the deepest level up and deletes no item: the caller deletes the top one, which takes
// its descendants along.
void clsFTPTree::forgetDescendants(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        forgetDescendants(child);
        items_.remove(child->data(0, ControlKeyRole).toString());
        const QString tag = child->data(0, TagRole).toString();
        if (clsTreeNodePtr record = nodes_.Item(tag)) {
            record->setHasNode(false);
            nodes_.Remove(tag);
        }
    }
}

void clsFTPTree::RemoveNode(const clsTreeNodePtr& record)
{
    // Cleared whichever node is removed, and even for a null record.
    currentNode_.reset();
    if (!record)
        return;
    if (QTreeWidgetItem* item = node(record->ControlKey())) {
        // The descendants' keys are read from their items, so this must run before the item is
        // deleted.
        forgetDescendants(item);
        items_.remove(record->ControlKey());
        delete item;
    }
    record->setHasNode(false);
    // Compared by identity, so that another record now stored under the same key is left in place.
    if (nodes_.Item(record->Key()) == record)
        nodes_.Remove(record->Key());
}

void clsFTPTree::RemoveAllChildern(const clsTreeNodePtr& record)
{
    if (!record)
        return;
    QTreeWidgetItem* item = node(record->ControlKey());
    if (!item || item->childCount() == 0)
        return;
    // All at once: a unit's folder may list thousands of folders.
    currentNode_.reset();
    // takeChildren detaches the whole set in one step; the items now belong to this method until
    // qDeleteAll.
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    QSet<const clsTreeNode*> gone;
    std::vector<QTreeWidgetItem*> pending(children.begin(), children.end());
    // Walks the subtree with its own stack instead of recursion. With children A and B, and A1
    // below A, it visits B, A, A1; the order does not matter here.
    while (!pending.empty()) {
        QTreeWidgetItem* child = pending.back();
        pending.pop_back();
        for (int i = 0; i < child->childCount(); ++i)
            pending.push_back(child->child(i));
        items_.remove(child->data(0, ControlKeyRole).toString());
        if (const clsTreeNodePtr r = recordOf(child)) {
            r->setHasNode(false);
            gone.insert(r.get());
        }
    }
    // One pass over the records instead of a removal per node. It comes after the walk, because
    // recordOf still looks records up in nodes_ and gone holds bare pointers to them.
    nodes_.RemoveWhere([&](const clsTreeNodePtr& r) { return gone.contains(r.get()); });
    qDeleteAll(children);
}

void clsFTPTree::ClearTree()
{
    // Only what lies below these two goes; the fixed nodes themselves stay for the next list.
    RemoveAllChildern(nodes_.Item(kUnitsKey));
    RemoveAllChildern(nodes_.Item(kGroupsKey));
}

QTreeWidgetItem* clsFTPTree::node(const QString& controlKey) const
{
    return items_.value(controlKey, nullptr);
}

QString clsFTPTree::NodePicture(const QString& key) const
{
    const clsTreeNodePtr record = nodes_.Item(key);
    const QTreeWidgetItem* item = record ? node(record->ControlKey()) : nullptr;
    return item ? item->data(0, PictureRole).toString() : QString();
}

clsTreeNodePtr clsFTPTree::recordOf(const QTreeWidgetItem* item) const
{
    return item ? nodes_.Item(item->data(0, TagRole).toString()) : clsTreeNodePtr();
}

void clsFTPTree::setPicture(QTreeWidgetItem* item, const QString& picture, const QString& selected)
{
    // Key and icon are set together, so NodePicture reports what the node shows.
    item->setData(0, PictureRole, picture);
    item->setIcon(0, icons_.icon(imageList_, nullptr, picture, selected));
}

void clsFTPTree::nodeTextChanged(const clsTreeNode& record)
{
    // A record whose node is gone finds no item, and the change is then ignored.
    if (QTreeWidgetItem* item = node(record.ControlKey()))
        item->setText(0, shownName(record.NodeText()));
}

void clsFTPTree::nodePictureChanged(const clsTreeNode& record, const QString& picture)
{
    if (QTreeWidgetItem* item = node(record.ControlKey()))
        setPicture(item, picture, QString());
}

void clsFTPTree::myTreeView_MouseDown(Qt::MouseButton button)
{
    // itemPressed does not say which button was used, so it is kept here for myTreeView_NodeClick.
    pressedButton_ = button;
    buttonHeld_ = true;
}

void clsFTPTree::myTreeView_MouseUp()
{
    buttonHeld_ = false;
}

void clsFTPTree::myTreeView_NodeClick(QTreeWidgetItem* item)
{
    // The flag is used up below, so one press raises at most one click event, and an itemPressed
    // without a noted press raises none.
    if (!buttonHeld_)
        return;
    buttonHeld_ = false;
    const clsTreeNodePtr record = recordOf(item);
    if (!record)
        return; // the node's record has gone
    // Set before the signal, so that a handler can already read CurrentNode. Any button other than
    // the left counts as a right click.
    currentNode_ = record;
    if (pressedButton_ == Qt::LeftButton)
        emit NodeClicked(record);
    else
        emit NodeRightClicked(record);
}

void clsFTPTree::myTreeView_OLEDragDrop(const QMimeData* data, Qt::MouseButtons buttons,
                                        Qt::KeyboardModifiers modifiers, const QPoint& position)
{
    QTreeWidgetItem* item = tree_ ? tree_->itemAt(position) : nullptr;
    if (!item) {
        // A drop beside the nodes is recorded but raises no signal; the list of the previous drop
        // stays.
        dropLocation_ = orvanetalun::toInt(eDropLocation::tControl);
        targetNode_.reset();
        return;
    }
    dropLocation_ = orvanetalun::toInt(item->isSelected() ? eDropLocation::tSelectedNode : eDropLocation::tNode);
    targetNode_ = recordOf(item);
    // A fresh list per drop: whoever still holds the former one does not see it change.
    droppedItems_ = std::make_shared<clsEntries>();
    const auto origin = ClassifyDrop(data, *droppedItems_);
    // Unknown data, or a drop with a mouse button still down, leaves the drop state set but raises
    // no event.
    if (!origin || buttons != Qt::NoButton)
        return;
    const bool shift = (ShiftState(modifiers) & 1) != 0;
    // A copy of its own keeps the record alive and the same for all handlers, even if one of them
    // causes targetNode_ to change.
    const clsTreeNodePtr target = targetNode_;
    switch (*origin) {
    case eSourceType::tFilesSource: shift ? emit FilesDragDropShift(target) : emit FilesDragDrop(target); break;
    case eSourceType::tControlSource: shift ? emit ControlsDragDropShift(target) : emit ControlsDragDrop(target); break;
    case eSourceType::tLocalControlSource:
        shift ? emit LocalControlsDragDropShift(target) : emit LocalControlsDragDrop(target);
        break;
    }
}

bool clsFTPTree::eventFilter(QObject* watched, QEvent* event)
{
    // Compared by the viewport's own pointer, without touching tree_: while the tree is being
    // destroyed its viewport still sends events here, and it is no QTreeWidget any more.
    if (viewport_.isNull() || watched != viewport_.data())
        return QObject::eventFilter(watched, event);
    if (TakeDragEvent(event, [this](const QDropEvent& drop) {
            myTreeView_OLEDragDrop(drop.mimeData(), drop.buttons(), drop.modifiers(), drop.position().toPoint());
        }))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it has to note the button too.
    case QEvent::MouseButtonDblClick: myTreeView_MouseDown(static_cast<QMouseEvent*>(event)->button()); break;
    case QEvent::MouseButtonRelease: myTreeView_MouseUp(); break;
    default: break;
    }
    // Mouse events are only noted and passed on, so the view still selects and expands as usual;
    // drag events handled above stop there.
    return QObject::eventFilter(watched, event);
}

} // namespace manager

/*
 * Runs a tree control as a unit picker whose state lives in the nodes themselves: the image key
 * stored on a node tells whether the unit is unticked, ticked, done or failed. Entries become
 * nodes first, clicks or calls then change their image keys, and the ticked ones are read back as
 * a new collection. A hash finds nodes by key, and the lock holds a selection still until a run
 * has its results.
 */
#include "manager/units/clsCheckedTree.h"

#include "library/DefaultUnitLogin.h"
#include "manager/model/ManagerLogging.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include <QDebug>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace manager {

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfoPtr;

namespace {

// Each node carries its lookup key, its image key and, on unit nodes, the entry's own key. The
// last is kept apart because the lookup key may have "IP" put before it.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int ImageRole = Qt::UserRole + 2;
constexpr int TagRole = Qt::UserRole + 3;

const QString kCheckOff = QStringLiteral("CheckOff");
const QString kCheckOn = QStringLiteral("CheckOn");
const QString kDone = QStringLiteral("UpgradeDone");
const QString kNotDone = QStringLiteral("UpgradeNotDone");
const QString kUnits = QStringLiteral("Units");

QIcon drawIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    return QIcon(pm);
}

void box(QPainter& p)
{
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
}

// A filled disc with a white mark on it.
QIcon roundMark(const QColor& colour, std::initializer_list<QLine> mark)
{
    return drawIcon([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(2, 2, 12, 12);
        p.setPen(QPen(Qt::white, 2));
        for (const QLine& line : mark)
            p.drawLine(line);
    });
}

} // namespace

// Draws the images in code, so a QGuiApplication must exist before this is called, as QPixmap
// needs one.
CheckedTreeImageList imgCheckedTree()
{
    CheckedTreeImageList images;
    images.insert(kCheckOff, drawIcon([](QPainter& p) { box(p); }));
    images.insert(kCheckOn, drawIcon([](QPainter& p) {
                      box(p);
                      p.setPen(QPen(QColor(0, 0, 0), 2));
                      p.drawLine(4, 8, 7, 11);
                      p.drawLine(7, 11, 12, 4);
                  }));
    images.insert(kDone, roundMark(QColor(0, 160, 0), {QLine(5, 8, 7, 10), QLine(7, 10, 11, 5)}));
    images.insert(kNotDone, roundMark(QColor(200, 0, 0), {QLine(5, 5, 10, 10), QLine(10, 5, 5, 10)}));
    images.insert(kUnits, drawIcon([](QPainter& p) {
                      p.setPen(QColor(32, 32, 96));
                      p.setBrush(QColor(96, 128, 208));
                      p.drawRect(1, 4, 13, 8);
                      p.drawRect(4, 12, 7, 2);
                  }));
    return images;
}

clsCheckedTree::clsCheckedTree(QObject* parent) : QObject(parent) {}

QString clsCheckedTree::NodeKeyFromAddress(const QString& key)
{
    if (key.isEmpty())
        return {};
    if (key.at(0) >= u'0' && key.at(0) <= u'9')
        return QStringLiteral("IP") + key;
    return key;
}

void clsCheckedTree::setTreeView(QTreeWidget* tree)
{
    // Without this, setting the same tree again would connect its click signal twice, and one
    // click would tick a unit and untick it at once.
    if (tree_)
        disconnect(tree_, nullptr, this, nullptr);
    tree_ = tree;
    InitTree();
}

void clsCheckedTree::InitTree()
{
    // The pointers are dropped before the tree is cleared, because clearing deletes the items they
    // point to.
    nodes_.clear();
    root_ = nullptr;
    if (!tree_)
        return;
    tree_->clear();
    tree_->setColumnCount(1);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setIconSize(QSize(16, 16));
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { mvarTreeView_NodeClick(item); });

    root_ = new QTreeWidgetItem(tree_, QStringList{QStringLiteral("Units")});
    root_->setData(0, KeyRole, kRootKey);
    setImage(root_, kUnits);
    QFont bold = root_->font(0);
    bold.setBold(true);
    root_->setFont(0, bold);
    root_->setExpanded(true);
    nodes_.insert(kRootKey, root_);
    tree_->scrollToItem(root_);
}

void clsCheckedTree::setImage(QTreeWidgetItem* item, const QString& image) const
{
    // The key is stored beside the icon because an icon cannot be compared to learn the state. A
    // key missing from the image list gives an empty icon, yet ticking still works. Icons already
    // set do not change when another image list is set.
    item->setData(0, ImageRole, image);
    item->setIcon(0, images_.value(image));
}

QString clsCheckedTree::imageOf(const QTreeWidgetItem* item)
{
    return item->data(0, ImageRole).toString();
}

bool clsCheckedTree::ready() const
{
    // QPointer turns null when the tree widget is destroyed, but the plain item pointers do not.
    // They are dropped here, which is why both members are mutable and why node access asks
    // ready() first.
    if (!tree_ && root_) {
        // the control is gone and its nodes with it
        root_ = nullptr;
        nodes_.clear();
    }
    return root_ != nullptr;
}

QTreeWidgetItem* clsCheckedTree::node(const QString& nodeKey) const
{
    return ready() && !nodeKey.isEmpty() ? nodes_.value(nodeKey) : nullptr;
}

QList<QTreeWidgetItem*> clsCheckedTree::unitNodes() const
{
    QList<QTreeWidgetItem*> list;
    if (ready())
        for (int i = 0; i < root_->childCount(); ++i)
            list.append(root_->child(i));
    return list;
}

QString clsCheckedTree::NodeImage(const QString& unitKey) const
{
    const QTreeWidgetItem* item = node(NodeKeyFromAddress(unitKey));
    return item ? imageOf(item) : QString();
}

void clsCheckedTree::AddNodes(const clsEntries& entries)
{
    if (!ready())
        return;
    for (const clsEntryInfoPtr& entry : entries) {
        const QString key = NodeKeyFromAddress(entry->Key());
        // The root's key is in the hash too, so an entry whose key is "Root" is passed over. An
        // entry with an empty key gets a node that no lookup can find.
        if (!key.isEmpty() && nodes_.contains(key)) {
            qCDebug(lcManagerUnits).noquote()
                << "Unit picker: a node for" << entry->Key() << "exists already; it is not added again";
            continue;
        }
        auto* item = new QTreeWidgetItem(root_, QStringList{entry->EntryText()});
        item->setData(0, KeyRole, key);
        item->setData(0, TagRole, entry->Key());
        setImage(item, kCheckOff);
        if (!key.isEmpty())
            nodes_.insert(key, item);
        tree_->scrollToItem(item);
    }
}

// Works while the tree is locked, unlike CheckAll, and replaces a result image with a tick.
void clsCheckedTree::CheckNodes(const clsEntries& entries)
{
    for (const clsEntryInfoPtr& entry : entries) {
        QTreeWidgetItem* item = node(NodeKeyFromAddress(entry->Key()));
        if (!item || item == root_) {
            qCDebug(lcManagerUnits).noquote() << "Unit picker: no node for" << entry->Key();
            continue;
        }
        setImage(item, kCheckOn);
    }
}

void clsCheckedTree::SetNodeDone(const QString& unitKey)
{
    if (QTreeWidgetItem* item = node(NodeKeyFromAddress(unitKey)); item && item != root_)
        setImage(item, kDone);
}

void clsCheckedTree::SetNodeError(const QString& unitKey)
{
    if (QTreeWidgetItem* item = node(NodeKeyFromAddress(unitKey)); item && item != root_)
        setImage(item, kNotDone);
}

// Ticks every unit, including those that show a result from an earlier run.
void clsCheckedTree::CheckAll()
{
    if (lockTree_)
        return;
    for (QTreeWidgetItem* item : unitNodes())
        setImage(item, kCheckOn);
}

void clsCheckedTree::ResetAll()
{
    for (QTreeWidgetItem* item : unitNodes())
        setImage(item, kCheckOff);
    setLockTree(false);
}

void clsCheckedTree::setLockTree(bool value)
{
    lockTree_ = value;
    if (tree_)
        tree_->setToolTip(value ? QStringLiteral("The units are locked while the firmware upgrade runs on the ticked "
                                                 "units. Once each has its result, a click starts a new selection.")
                                : QString());
}

// One unit still ticked means its result is outstanding. With one unit done and one ticked this is
// false; once the second is done or failed it is true. With all units unticked it stays false, so
// the click handler does not release the lock.
bool clsCheckedTree::runOver() const
{
    bool results = false;
    for (QTreeWidgetItem* item : unitNodes()) {
        const QString image = imageOf(item);
        if (image == kCheckOn)
            return false;
        results = results || image == kDone || image == kNotDone;
    }
    return results;
}

void clsCheckedTree::mvarTreeView_NodeClick(QTreeWidgetItem* item)
{
    if (!item || item == root_ || item->data(0, KeyRole).toString() == kRootKey)
        return;
    // After the reset the clicked node is unticked, so the same click goes on below and ticks it
    // as the first of the new selection.
    if (lockTree_ && runOver()) {
        // The run is over: the results give way to a new selection.
        for (QTreeWidgetItem* unit : unitNodes())
            setImage(unit, kCheckOff);
        setLockTree(false);
    }
    if (lockTree_)
        return;
    // A node showing a result matches neither case, so a click on it in an unlocked tree changes
    // nothing.
    const QString image = imageOf(item);
    if (image == kCheckOff)
        setImage(item, kCheckOn);
    else if (image == kCheckOn)
        setImage(item, kCheckOff);
}

// Each call starts a fresh collection, so one returned earlier is not altered by later ticks. The
// last one is also kept in lastPicked_, shared with the caller.
clsEntriesPtr clsCheckedTree::CheckedNodes()
{
    lastPicked_ = std::make_shared<clsEntries>();
    const orvanetalun::UnitLogin fallback = orvanetalun::defaultUnitLogin();
    for (QTreeWidgetItem* item : unitNodes()) {
        if (imageOf(item) != kCheckOn)
            continue;
        const QString address = item->data(0, TagRole).toString();
        // A new entry is made rather than the store's handed out, so changes to the picked entry
        // leave the store alone. The name comes from the node's text, not from the store.
        auto entry = orvanetalun::clsEntryInfo::create();
        entry->setIPAddress(address);
        entry->setEntryText(item->text(0));
        entry->setKey(address);
        const clsEntryInfoPtr known = UnitsManager ? UnitsManager->GetUnitInfo(address) : nullptr;
        entry->setUserName(known ? known->UserName() : fallback.userName);
        entry->setPassword(known ? known->Password() : fallback.password);
        // A second ticked node with the same address is left out, and the first one stands.
        if (lastPicked_->ItemExists(address))
            continue;
        lastPicked_->Add(entry, address);
    }
    return lastPicked_;
}

} // namespace manager

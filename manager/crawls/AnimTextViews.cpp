/*
 * Shows text groups as a tree and the lines of one group as a flat list, and finds nodes and rows
 * again by strings stored in item data. Each item carries a key that names it and a tag: a node's
 * number, or the line key that the five rows of a line share. The tree passes clicks and newly
 * added groups on through NodeClicked. Adding or removing a line renumbers the headers, while the
 * keys stay as they are.
 */
#include "manager/crawls/AnimTextViews.h"

#include "platform/forms/Twips.h"

#include <QFont>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

namespace crawls {

namespace {

const QString kRootKey = QStringLiteral("Root");

void setKeyAndTag(QTreeWidgetItem* item, const QString& key, const QString& tag)
{
    item->setData(0, AnimTextKeyRole, key);
    item->setData(0, AnimTextTagRole, tag);
}

QString keyOf(const QTreeWidgetItem* item)
{
    return item->data(0, AnimTextKeyRole).toString();
}

QString tagOf(const QTreeWidgetItem* item)
{
    return item->data(0, AnimTextTagRole).toString();
}

// One report column with an empty header, as wide as the list less 50 twips.
void setUpReportList(QTreeWidget* list)
{
    list->setColumnCount(1);
    list->setHeaderLabels({QString()});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The max keeps a list narrower than the margin from asking for a negative width.
    list->setColumnWidth(0, std::max(0, list->width() - forms::twipsToPixels(50)));
}

} // namespace

clsAnimTextGroupTree::clsAnimTextGroupTree(QObject* parent) : QObject(parent) {}

void clsAnimTextGroupTree::setGroupTreeView(QTreeWidget* tree)
{
    // Without this, clicks in the former tree would still raise NodeClicked, and setting the same
    // tree twice would raise it twice for each click.
    if (tree_)
        disconnect(tree_, nullptr, this, nullptr);
    tree_ = tree;
    if (!tree_)
        return;
    tree_->setColumnCount(1);
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { emit NodeClicked(item); });
    // The root takes its icon from images_ here, so the image list has to be set before the tree.
    // A tree that already has a root gets no second one.
    AddNode(RootNode);
}

QTreeWidgetItem* clsAnimTextGroupTree::node(const QString& key) const
{
    if (!tree_)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if (keyOf(*it) == key)
            return *it;
    return nullptr;
}

int clsAnimTextGroupTree::nodeCount() const
{
    int n = 0;
    if (tree_)
        for (QTreeWidgetItemIterator it(tree_); *it; ++it)
            ++n;
    return n;
}

void clsAnimTextGroupTree::AddNode(int kind)
{
    if (!tree_)
        return;
    QTreeWidgetItem* item = nullptr;
    if (kind == RootNode) {
        if (node(kRootKey))
            return;
        item = new QTreeWidgetItem(tree_, {QStringLiteral("Text Groups")});
        item->setIcon(0, images_.value(QStringLiteral("TextLine2")));
        setKeyAndTag(item, kRootKey, QString());
    } else if (kind == GroupNode) {
        // The count includes the root, so it is also the next group's number: the root and two
        // groups make 3, hence "Group 3".
        const int n = nodeCount();
        QTreeWidgetItem* root = node(kRootKey);
        const QString key = QStringLiteral("Group %1").arg(n);
        // n - 1 is the number of groups present. With four of them n is 5, and 5 - 1 >= 4 refuses
        // a fifth.
        if (n - 1 >= MaxGroupNodes || !root || node(key))
            return;
        item = new QTreeWidgetItem(root, {key});
        item->setIcon(0, images_.value(QStringLiteral("Group")));
        setKeyAndTag(item, key, QString());
    } else {
        return;
    }
    // Replaces the empty tag now that the new node is counted: the root gets 1 - 1 = 0, the third
    // group 4 - 1 = 3.
    item->setData(0, AnimTextTagRole, QString::number(nodeCount() - 1));
    item->setExpanded(true);
    // Raised last, so that a handler finds key, tag and icon in place. Adding the root raises
    // nothing.
    if (kind == GroupNode)
        emit NodeClicked(item);
}

void clsAnimTextGroupTree::RemoveAll()
{
    if (!tree_)
        return;
    // Deletes the items, so node pointers obtained earlier are invalid from here on.
    tree_->clear();
    AddNode(RootNode);
}

QString animTextRowText(const clsAnimTextElement& e)
{
    return QStringLiteral("    ") + e.AnimText();
}

QString animTextFontRowText(const clsAnimTextElement& e)
{
    // The font name goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("      Size: %1   Font: %2").arg(e.FontSize()).arg(e.FontName());
}

QString animTextPositionRowText(const clsAnimTextElement& e)
{
    return QStringLiteral("      H: %1   V: %2").arg(e.H()).arg(e.V());
}

void clsAnimTextList::setMyList(QTreeWidget* list)
{
    list_ = list;
    if (list_)
        setUpReportList(list_);
}

QTreeWidgetItem* clsAnimTextList::row(const QString& itemKey) const
{
    for (int i = 0; list_ && i < list_->topLevelItemCount(); ++i)
        if (keyOf(list_->topLevelItem(i)) == itemKey)
            return list_->topLevelItem(i);
    return nullptr;
}

void clsAnimTextList::AddElement(const clsAnimTextElement& element, const QString& key, int16_t number)
{
    if (!list_)
        return;
    auto add = [&](const QString& suffix, const QString& text, bool bold, QColor colour) {
        auto* item = new QTreeWidgetItem(list_, {text});
        // Line "001" gets the row keys "Key001A" to "Key001E", all with the tag "001", by which
        // RemoveElement finds them.
        setKeyAndTag(item, QStringLiteral("Key") + key + suffix, key);
        QFont font = item->font(0);
        font.setBold(bold);
        item->setFont(0, font);
        item->setForeground(0, colour);
        return item;
    };
    const QColor grey(128, 128, 128);
    QTreeWidgetItem* header = add(QStringLiteral("A"), QStringLiteral("Line# %1").arg(number), true, QColor(220, 0, 0));
    // Makes the new line the selected one, so SelectedLine returns its key.
    list_->setCurrentItem(header);
    add(QStringLiteral("B"), animTextRowText(element), false, Qt::black);
    add(QStringLiteral("C"), animTextFontRowText(element), false, grey);
    add(QStringLiteral("D"), animTextPositionRowText(element), false, grey);
    add(QStringLiteral("E"), QStringLiteral("      "), false, grey);
    // Sets the header numbers by position, which overrides the number passed in.
    RenumberLines();
}

void clsAnimTextList::AddGroupElemnts(const clsAnimTextElements& elements)
{
    int16_t count = 0;
    // Rows already in the list stay, so showing another group needs clearAll first. The last line
    // added ends up selected.
    for (const auto& e : elements)
        AddElement(*e, e->Key(), ++count);
}

void clsAnimTextList::ModfiyElement(const clsAnimTextElement& element, const QString& key)
{
    // Rows A and E hold nothing of the element. A key without rows changes nothing.
    const QString base = QStringLiteral("Key") + key;
    if (auto* r = row(base + QLatin1Char('B')))
        r->setText(0, animTextRowText(element));
    if (auto* r = row(base + QLatin1Char('C')))
        r->setText(0, animTextFontRowText(element));
    if (auto* r = row(base + QLatin1Char('D')))
        r->setText(0, animTextPositionRowText(element));
}

void clsAnimTextList::RemoveElement(const QString& key)
{
    if (!list_)
        return;
    // Runs backwards so that taking a row out does not shift those still to be visited. A taken
    // row belongs to the caller, hence the delete.
    for (int i = list_->topLevelItemCount() - 1; i >= 0; --i)
        if (tagOf(list_->topLevelItem(i)) == key)
            delete list_->takeTopLevelItem(i);
    RenumberLines();
}

void clsAnimTextList::clearAll()
{
    if (list_)
        list_->clear();
}

void clsAnimTextList::RenumberLines()
{
    int number = 0;
    for (int i = 0; list_ && i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        // Only header rows count: when the second of three lines goes, the third becomes "Line# 2"
        // but keeps its key.
        if (keyOf(item).endsWith(QLatin1Char('A')))
            item->setText(0, QStringLiteral("Line# %1").arg(++number));
    }
}

QString clsAnimTextList::SelectedLine() const
{
    if (!list_ || list_->topLevelItemCount() == 0)
        return QString();
    const auto selected = list_->selectedItems();
    if (selected.isEmpty())
        return QString();
    const QTreeWidgetItem* item = selected.first();
    // The other four rows stand for their line: "Key002C" selected gives "002".
    if (keyOf(item).endsWith(QLatin1Char('E'), Qt::CaseInsensitive))
        return QString();
    return tagOf(item);
}

} // namespace crawls

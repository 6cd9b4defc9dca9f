/*
 * Gives the explorer's records their control keys and state pictures; the setters here store a
 * value first and call the owner only when the record has both an owner and its node or row.
 */
#include "manager/explorer/ExplorerRecords.h"

namespace manager {

QString MakeControlKey(const QString& key, const QString& emptyKey)
{
    if (key.isEmpty())
        return emptyKey;
    if (key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9'))
        return QStringLiteral("IP") + key;
    return key;
}

QString StateIconPicture(int32_t state)
{
    switch (state) {
    case 1: return QStringLiteral("Hardware");
    case 2: return QStringLiteral("HardwareError");
    case 3: return QStringLiteral("HardwareNotConnected");
    case 4: return QStringLiteral("HardwareWarning");
    default: return QString();
    }
}

void clsTreeNode::setStateIcon(int32_t value)
{
    // Kept even when no picture follows: state 0 is stored, and the node's earlier picture stays.
    stateIcon_ = value;
    const QString picture = StateIconPicture(value);
    if (!picture.isEmpty() && parent_ && hasNode_)
        parent_->nodePictureChanged(*this, picture);
}

void clsTreeNode::setNodeText(const QString& value)
{
    // Stored before the call, because the owner is handed just the record and can read the new
    // text from it.
    nodeText_ = value;
    if (parent_ && hasNode_)
        parent_->nodeTextChanged(*this);
}

void clsFTPListItem::setEntryText(const QString& value)
{
    entryText_ = value;
    if (parent_ && hasRow_)
        parent_->rowTextChanged(*this);
}

} // namespace manager

#include "manager/explorer/ExplorerUnitsViews.h"

#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"

namespace manager {

void ExplorerUnitsViews::AddTreeNodes(const orvanetalun::clsEntriesPtr& entries)
{
    if (tree_ && entries)
        tree_->AddNode(*entries);
}

int ExplorerUnitsViews::ListType() const
{
    if (!list_)
        return 0;
    // What the list shows by the node it shows where that is known, not only by the kind of its
    // first row: the Units root lists units also while it has none, a group's member units are
    // no units list, and Enterprise and the Trash Can list nothing.
    const clsTreeNodePtr current = tree_ ? tree_->CurrentNode() : nullptr;
    if (current && (current->Key() == clsFTPTree::kRootKey || current->Key() == clsFTPTree::kRecycleBinKey))
        return 0;
    const clsTreeNodePtr shown = list_->FolderNode();
    if (shown && shown == current) {
        if (shown->Key() == clsFTPTree::kUnitsKey)
            return int(orvanetalun::eEntryType::tHardware);
        if (shown->Key() == clsFTPTree::kGroupsKey)
            return int(orvanetalun::eEntryType::tGroup);
        if (shown->NodeType() == int32_t(orvanetalun::eEntryType::tGroup))
            return 0;
    }
    return list_->ListType();
}

void ExplorerUnitsViews::AddListItems(const orvanetalun::clsEntriesPtr& entries, bool append)
{
    if (list_ && entries)
        list_->AddItem(*entries, append);
}

} // namespace manager

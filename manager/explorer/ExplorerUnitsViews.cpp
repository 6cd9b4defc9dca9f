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
    return list_ ? list_->ListType() : 0;
}

void ExplorerUnitsViews::AddListItems(const orvanetalun::clsEntriesPtr& entries, bool append)
{
    if (list_ && entries)
        list_->AddItem(*entries, append);
}

} // namespace manager

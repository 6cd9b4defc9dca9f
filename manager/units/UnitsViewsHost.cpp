/*
 * Wraps a new unit or group in a one-entry collection, passes it to the tree, then appends it to
 * the list if the types match.
 */
#include "manager/units/UnitsViewsHost.h"

namespace manager {

void showAddedEntry(UnitsViewsHost* host, const orvanetalun::clsEntryInfoPtr& entry, const QString& key)
{
    if (!host || !entry)
        return;
    auto entries = std::make_shared<orvanetalun::clsEntries>();
    const int type = int(entry->EntryType());
    entries->Add(orvanetalun::clsEntryInfoPtr(entry), key);
    host->AddTreeNodes(entries);
    if (host->ListType() == type)
        host->AddListItems(entries, true);
}

} // namespace manager

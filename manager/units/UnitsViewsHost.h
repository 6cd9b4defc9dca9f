#pragma once
// What the unit dialogs need of the units explorer's tree and list. The explorer implements
// it; without a host the dialogs change only the store.
#include "library/clsEntries.h"

namespace manager {

class UnitsViewsHost {
public:
    virtual ~UnitsViewsHost() = default;
    // Shows the entries (units or groups) in the explorer's tree at once.
    virtual void AddTreeNodes(const orvanetalun::clsEntriesPtr& entries) = 0;
    // What the explorer's list shows now: 1 units, 4 groups (eEntryType values).
    virtual int ListType() const = 0;
    // Adds the entries to the list; append keeps what the list shows.
    virtual void AddListItems(const orvanetalun::clsEntriesPtr& entries, bool append) = 0;
};

// Shows a newly added unit or group: in the tree at once, and in the list when the list
// shows entries of that type. key is the entry's key in the collection passed on (may be
// empty). Does nothing without a host.
void showAddedEntry(UnitsViewsHost* host, const orvanetalun::clsEntryInfoPtr& entry, const QString& key);

} // namespace manager

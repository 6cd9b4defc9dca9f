#pragma once
// A group of units and the keyed collection of groups.
//
// A member entry carries only its IPAddress; the name and login of a member are those of
// the unit with the same address in the store. Membership is not checked against the units.
#include "library/clsEntries.h"
#include "platform/vb/Collection.h"

#include <QString>

#include <memory>

namespace manager {

class clsGroup {
public:
    const QString& GroupName() const { return groupName_; }
    void setGroupName(const QString& value) { groupName_ = value; }

    // The members, keyed by IP address; an empty collection is made when none is set.
    const orvanetalun::clsEntriesPtr& MembersList();
    // Setting no collection empties the group.
    void setMembersList(orvanetalun::clsEntriesPtr value) { members_ = std::move(value); }

private:
    QString groupName_;
    orvanetalun::clsEntriesPtr members_;
};

using clsGroupPtr = std::shared_ptr<clsGroup>;

// The groups, keyed by name (without regard to case), in order of addition. Errors are
// those of vb::Collection: key present -> 457, position outside 1..Count -> 9, key absent -> 5;
// adding no group -> 91.
class clsGroups {
public:
    using Storage = vb::Collection<clsGroupPtr>;
    using const_iterator = Storage::const_iterator;

    // Appends the group, under sKey when it is not empty; returns it and clears the caller's
    // variable. On an error nothing is added and the variable keeps the group.
    clsGroupPtr Add(clsGroupPtr& group, const QString& sKey = QString());
    clsGroupPtr Add(clsGroupPtr&& group, const QString& sKey = QString()) { return Add(group, sKey); }

    clsGroupPtr Item(int position) const { return items_.Item(position); }
    clsGroupPtr Item(const QString& key) const { return items_.Item(key); }
    int32_t Count() const { return items_.Count(); }
    void Remove(int position) { items_.Remove(position); }
    void Remove(const QString& key) { items_.Remove(key); }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // False exactly when looking the key up fails with error 5.
    bool ItemExists(const QString& key) const { return items_.Exists(key); }

private:
    Storage items_;
};

using clsGroupsPtr = std::shared_ptr<clsGroups>;

} // namespace manager

#pragma once
// The ordered, optionally keyed collection of entries: unit lists, members of a group, dropped
// files, folder listings and the targets of queued actions.
//
// Members are counted references to shared clsEntryInfo objects; positions count from 1 in the
// order of adding; keys are compared without regard to case. Copying a clsEntries copies the
// list of references, never the entries. Errors are those of vb::Collection and reach the
// caller unchanged: key present -> 457, position outside 1..Count -> 9, key absent -> 5;
// adding no entry (an empty pointer) -> 91.
#include "library/clsEntryInfo.h"
#include "platform/vb/Collection.h"
#include "platform/vb/ObjectRef.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace orvanetalun {

class clsEntries {
public:
    static constexpr const char* ClassId = "{19D4933E-525D-4982-BF9E-8CFEC5772E03}";
    static constexpr const char* InterfaceId = "{EB44D252-02F4-4D7C-913B-62BF314EC567}";

    using Storage = vb::Collection<clsEntryInfoPtr>;
    using const_iterator = Storage::const_iterator;

    // Appends the entry, under sKey when it is not empty. Returns the entry and clears the
    // caller's variable; on an error nothing is added and the variable keeps the entry.
    clsEntryInfoPtr Add(clsEntryInfoPtr& objNewMember, const QString& sKey = QString());
    clsEntryInfoPtr Add(clsEntryInfoPtr&& objNewMember, const QString& sKey = QString());

    // Appends the entry under sKey unless a member is stored under that key: then false, and
    // nothing changes. An empty sKey appends it without a key. No entry raises 91.
    bool TryAdd(const clsEntryInfoPtr& objNewMember, const QString& sKey);

    // The entry at a position (from 1) or under a key.
    clsEntryInfoPtr Item(int position) const { return items_.Item(position); }
    clsEntryInfoPtr Item(const QString& key) const { return items_.Item(key); }
    clsEntryInfoPtr Item(const char* key) const { return items_.Item(key); }
    clsEntryInfoPtr Item(const vb::IndexKey& indexKey) const { return items_.Item(indexKey); }

    int32_t Count() const { return items_.Count(); }

    // A hint that sKey is added or looked up soon (vb::Collection::Prefetch). Changes nothing.
    void Prefetch(const QString& sKey) const { items_.Prefetch(sKey); }

    // Room for count keyed members in all, so that adding up to that many rebuilds no index.
    void Reserve(int32_t count) { items_.Reserve(count); }

    void Remove(int position) { items_.Remove(position); }
    void Remove(const QString& key) { items_.Remove(key); }
    void Remove(const char* key) { items_.Remove(key); }
    void Remove(const vb::IndexKey& indexKey) { items_.Remove(indexKey); }

    // Enumeration from position 1 on (NewEnum).
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // Appends every member of objCol, in its order, without keys: the same objects, not copies.
    // objCol is any range of clsEntryInfoPtr (another clsEntries, a vector, ...) or of
    // vb::ObjectRef holding entries. A member that is no entry raises 13, an empty one 91; then
    // nothing is appended. Cloning a collection into itself appends its members once.
    template <class Range>
    void Clone(const Range& objCol)
    {
        std::vector<clsEntryInfoPtr> members;
        for (const auto& member : objCol) {
            // NOLINTNEXTLINE(performance-inefficient-vector-operation): a range may have no size
            members.push_back(toEntry(member));
        }
        for (auto& member : members) {
            items_.Add(std::move(member));
        }
    }

    // The key as stored of the member under Key (without regard to case); none when absent.
    const QString* KeyOf(const QString& Key) const { return items_.KeyOf(Key); }

    // False exactly when looking the key up fails with error 5 (the key is not present).
    bool ItemExists(const QString& Key) const;

private:
    static clsEntryInfoPtr toEntry(const clsEntryInfoPtr& member)
    {
        if (!member) {
            vb::raise(vb::ErrObjectNotSet);
        }
        return member;
    }
    static clsEntryInfoPtr toEntry(const vb::ObjectRef& member)
    {
        if (member.isNothing()) {
            vb::raise(vb::ErrObjectNotSet);
        }
        auto entry = member.as<clsEntryInfo>();
        if (!entry) {
            vb::raise(vb::ErrTypeMismatch);
        }
        return entry;
    }

    Storage items_;
};

using clsEntriesPtr = std::shared_ptr<clsEntries>;

} // namespace orvanetalun

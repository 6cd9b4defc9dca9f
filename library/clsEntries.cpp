#include "library/clsEntries.h"

namespace orvanetalun {

clsEntryInfoPtr clsEntries::Add(clsEntryInfoPtr& objNewMember, const QString& sKey)
{
    return vb::addTaking(items_, objNewMember, sKey);
}

clsEntryInfoPtr clsEntries::Add(clsEntryInfoPtr&& objNewMember, const QString& sKey)
{
    return Add(objNewMember, sKey);
}

bool clsEntries::TryAdd(const clsEntryInfoPtr& objNewMember, const QString& sKey)
{
    if (!objNewMember) {
        vb::raise(vb::ErrObjectNotSet);
    }
    return items_.TryAdd(objNewMember, sKey);
}

bool clsEntries::ItemExists(const QString& Key) const
{
    // Looking a key up fails (error 5) exactly when no member is stored under it.
    return items_.Exists(Key);
}

} // namespace orvanetalun

#pragma once
// For the units store's fuzz targets: what a store holds, as text to compare.
#include "manager/model/clsVirudeUnitsManager.h"

#include <QStringList>

namespace fuzzing {

// Each unit's address, name and login, then each group with its members' addresses.
inline QStringList describeUnitsStore(manager::clsVirudeUnitsManager& store)
{
    QStringList d;
    for (const orvanetalun::clsEntryInfoPtr& e : *store.HardwareList())
        d << e->IPAddress() << e->EntryText() << e->UserName() << e->Password();
    for (const manager::clsGroupPtr& g : *store.Groups()) {
        d << QStringLiteral("group") << g->GroupName();
        for (const QStringView m : g->MembersList())
            d << m.toString();
    }
    return d;
}

} // namespace fuzzing

#pragma once
// A units list as the units store gives it: one entry per address, keyed by it, named "Unit "
// and the address.
#include "library/clsEntries.h"
#include "library/clsEntryInfo.h"

#include <QStringList>

#include <memory>

namespace unitfixtures {

inline orvanetalun::clsEntriesPtr unitList(const QStringList& addresses)
{
    auto units = std::make_shared<orvanetalun::clsEntries>();
    for (const auto& ip : addresses) {
        auto unit = std::make_shared<orvanetalun::clsEntryInfo>();
        unit->setIPAddress(ip);
        unit->setEntryText(QStringLiteral("Unit ") + ip);
        unit->setKey(ip);
        units->Add(unit, ip);
    }
    return units;
}

} // namespace unitfixtures

#pragma once
// The text the tree and the list show for a name: a name longer than the units store takes
// is cut there and ends in an ellipsis, so that no view lays out a whole overlong name, and a
// control character of the range 0x80-0x9F (a unit's byte the ANSI code page leaves
// unassigned) shows as U+FFFD rather than as nothing. The entry keeps its whole name.
#include "manager/model/clsVirudeUnitsManager.h"

#include <QString>

#include <algorithm>

namespace manager {

inline QString shownName(const QString& name)
{
    constexpr int cap = clsVirudeUnitsManager::kMaxUnitNameLength;
    QString out = name.size() <= cap ? name : name.left(cap) + QChar(0x2026);
    const auto control = [](QChar c) { return c.unicode() >= 0x80 && c.unicode() < 0xA0; };
    if (std::any_of(out.cbegin(), out.cend(), control))
        std::replace_if(out.begin(), out.end(), control, QChar(0xFFFD));
    return out;
}

} // namespace manager

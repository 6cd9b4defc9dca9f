#pragma once
// The text the tree and the list show for a name: a name longer than the units store takes
// is cut there and ends in an ellipsis, so that no view lays out a whole overlong name. The
// entry keeps its whole name.
#include "manager/model/clsVirudeUnitsManager.h"

#include <QString>

namespace manager {

inline QString shownName(const QString& name)
{
    constexpr int cap = clsVirudeUnitsManager::kMaxUnitNameLength;
    return name.size() <= cap ? name : name.left(cap) + QChar(0x2026);
}

} // namespace manager

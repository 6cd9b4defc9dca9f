#pragma once
// Numbers among the studio's link settings.
#include "library/SettingsAccess.h"
#include "studio/model/StudioState.h"

#include <QString>

namespace unitlink {

// A setting read as a number: its value, or the default's when the text is not a number.
inline double readLinkNumber(const StudioState& s, const QString& section, const QString& key, const QString& def)
{
    bool ok = false;
    const double v = orvanetalun::readSetting(s.SettingsRegistry.get(), section, key, def).trimmed().toDouble(&ok);
    return ok ? v : def.toDouble();
}

} // namespace unitlink

#pragma once
// Reading and writing the studio's settings from the link code: a missing
// store or a failing one reads as the default and writes nothing.
#include "library/clsOrvansRegistry.h"
#include "studio/model/StudioState.h"
#include "studio/model/StudioLogging.h"

#include <QString>

namespace unitlink {

inline QString readLinkSetting(const StudioState& s, const QString& section, const QString& key, const QString& def)
{
    if (!s.SettingsRegistry)
        return def;
    try {
        return s.SettingsRegistry->GetSetting(section, key, def);
    } catch (...) {
        qCDebug(lcStudioLink) << "readLinkSetting: GetSetting failed";
        return def;
    }
}

inline void saveLinkSetting(const StudioState& s, const QString& section, const QString& key, const QString& value)
{
    if (!s.SettingsRegistry)
        return;
    try {
        s.SettingsRegistry->SaveSetting(section, key, value);
    } catch (...) {
        qCDebug(lcStudioLink) << "saveLinkSetting: SaveSetting failed";
    }
}

// A setting read as a number: its value, or the default's when the text is not a number.
inline double readLinkNumber(const StudioState& s, const QString& section, const QString& key, const QString& def)
{
    bool ok = false;
    const double v = readLinkSetting(s, section, key, def).trimmed().toDouble(&ok);
    return ok ? v : def.toDouble();
}

} // namespace unitlink

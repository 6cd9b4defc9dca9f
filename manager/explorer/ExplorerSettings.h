#pragma once
// Window places and sizes as the explorer's windows keep them: whole twips in text under
// the "Settings" section.
#include "library/SettingsAccess.h"
#include "platform/vb/Vb.h"

#include <QString>

#include <cmath>

namespace manager {

// The explorer's program name for its handler guard, and its settings sections.
namespace explorerkeys {
inline const QString kProgram = QStringLiteral("TalunVova");
inline const QString kSettings = QStringLiteral("Settings");
// The longest wait in seconds after a fade-out, whatever the unit names.
inline const QString kFadeOutWaitLimitKey = QStringLiteral("FadeOutWaitLimit");
inline const QString kData = QStringLiteral("Data");
} // namespace explorerkeys

// The setting under Settings/key as whole twips; fallback when it is missing or no number.
inline int TwipsSetting(const orvanetalun::clsOrvansRegistry& settings, const QString& key, int fallback)
{
    const double value =
        vb::Val(orvanetalun::readSetting(&settings, QStringLiteral("Settings"), key, QString::number(fallback)));
    return std::isfinite(value) ? int(std::lround(value)) : fallback;
}

} // namespace manager

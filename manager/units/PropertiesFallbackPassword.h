#pragma once
// The password the unit properties window stores when its password box is left empty. A
// configuration value: the shipped value is "GlintHawk"; the program may replace it from its
// settings (section "Settings", value "PropertiesFallbackPassword") at start-up. Never logged.
#include <QString>

#include <functional>

namespace manager {

inline const QString kPropertiesFallbackSection = QStringLiteral("Settings");
inline const QString kPropertiesFallbackKey = QStringLiteral("PropertiesFallbackPassword");

QString shippedPropertiesFallbackPassword();
QString propertiesFallbackPassword();
void setPropertiesFallbackPassword(const QString& password);

// Reads it from a settings store: getSetting(section, key, default) as the store's GetSetting.
// A missing or empty value keeps the shipped one.
void loadPropertiesFallbackPassword(
    const std::function<QString(const QString& section, const QString& key, const QString& defaultValue)>& getSetting);

} // namespace manager

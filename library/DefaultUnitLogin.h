#pragma once
// The unit login a new entry starts with. It is a configuration value of the library: the
// shipped value is user "Orvane" with password "marrowink"; a program may replace it from its
// settings (section "Settings", values "DefaultUnitUser" and "DefaultUnitPassword") at start-up.
// The password is never written to a log or shown by this code.
#include <QString>

#include <functional>

namespace orvanetalun {

struct UnitLogin {
    QString userName;
    QString password;
};

inline const QString kDefaultUnitLoginSection = QStringLiteral("Settings");
inline const QString kDefaultUnitUserKey = QStringLiteral("DefaultUnitUser");
inline const QString kDefaultUnitPasswordKey = QStringLiteral("DefaultUnitPassword");

// The shipped login ("Orvane" / "marrowink").
UnitLogin shippedUnitLogin();

// The login new entries start with now.
UnitLogin defaultUnitLogin();
// The same, put into userName and password.
void assignDefaultUnitLogin(QString& userName, QString& password);

// Replaces the login new entries start with.
void setDefaultUnitLogin(const UnitLogin& login);

// Reads the login from a settings store: getSetting(section, key, default) as the store's
// GetSetting. A value that is missing or empty keeps the shipped one.
void loadDefaultUnitLogin(
    const std::function<QString(const QString& section, const QString& key, const QString& defaultValue)>& getSetting);

} // namespace orvanetalun

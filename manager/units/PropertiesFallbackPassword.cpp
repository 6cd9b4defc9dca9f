/*
 * Holds the current password in one function-local static that starts as the shipped value on
 * first use. The getter, the setter and the settings load all go through it, so a change is seen
 * by every later read.
 */
#include "manager/units/PropertiesFallbackPassword.h"

namespace manager {

namespace {
QString& current()
{
    static QString password = shippedPropertiesFallbackPassword();
    return password;
}
} // namespace

QString shippedPropertiesFallbackPassword()
{
    return QStringLiteral("GlintHawk");
}

QString propertiesFallbackPassword()
{
    return current();
}

void setPropertiesFallbackPassword(const QString& password)
{
    current() = password;
}

void loadPropertiesFallbackPassword(
    const std::function<QString(const QString&, const QString&, const QString&)>& getSetting)
{
    const QString value =
        getSetting(kPropertiesFallbackSection, kPropertiesFallbackKey, shippedPropertiesFallbackPassword());
    // An empty string from getSetting is replaced here, so loading never leaves the password
    // empty; only a direct call of the setter can do that.
    setPropertiesFallbackPassword(value.isEmpty() ? shippedPropertiesFallbackPassword() : value);
}

} // namespace manager

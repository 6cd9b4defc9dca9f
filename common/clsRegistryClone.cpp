#include "common/clsRegistryClone.h"

#include "common/CommonLogging.h"
#include "library/SettingsAccess.h"
#include "platform/registry/Registry.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kClonedKey = QStringLiteral("RegValuesCloned");

} // namespace

clsRegistryClone::clsRegistryClone() : clsRegistryClone(QCoreApplication::applicationName()) {}

clsRegistryClone::clsRegistryClone(const QString& title) : title_(title) {}

QString clsRegistryClone::MachineDefaultsKey() const
{
    return QStringLiteral("SOFTWARE\\Orvane\\") + title_;
}

void clsRegistryClone::Clone()
{
    CopySections(title_, MachineDefaultsKey());
}

void clsRegistryClone::CopySections(const QString& title, const QString& keyPath)
{
    registry::Key key;
    QStringList sections;
    if (registry::Key::open(registry::Hive::LocalMachine, keyPath, &key) != registry::Status::Ok
        || key.subkeyNames(&sections) != registry::Status::Ok) {
        errorFlag_ = true;
        return;
    }
    for (const QString& section : sections)
        CopySectionValues(title, keyPath, section);
}

void clsRegistryClone::CopySectionValues(const QString& title, const QString& keyPath, const QString& section)
{
    orvanetalun::clsOrvansRegistry store;
    store.setCompany(QStringLiteral("Orvane"));
    store.setAppName(title);

    registry::Key key;
    QList<registry::NamedValue> values;
    if (registry::Key::open(registry::Hive::LocalMachine, keyPath + u'\\' + section, &key) != registry::Status::Ok
        || key.values(&values) != registry::Status::Ok) {
        errorFlag_ = true;
        return;
    }
    for (const registry::NamedValue& v : values) {
        if (v.name.isEmpty())
            continue; // the section's unnamed default value
        if (!orvanetalun::writeSetting(&store, section, v.name, v.data)) {
            errorFlag_ = true;
            return;
        }
    }
}

bool cloneMachineSettingsOnce(const orvanetalun::clsOrvansRegistry& settingsRegistry)
{
    int cloned = 0;
    try {
        cloned =
            vb::CInt(vb::Val(orvanetalun::readSetting(&settingsRegistry, kSection, kClonedKey, QStringLiteral("-1"))));
    } catch (const vb::VbError& e) {
        qCDebug(lcCommon) << "cloneMachineSettingsOnce: vb::CInt failed:" << e.what();
        return false; // not a 16-bit number: not the first run
    }
    if (cloned != -1)
        return false;
    clsRegistryClone clone(settingsRegistry.AppName());
    clone.Clone();
    orvanetalun::writeSetting(&settingsRegistry, kSection, kClonedKey, QStringLiteral("1"));
    return true;
}

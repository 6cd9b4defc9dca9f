#include "library/SettingsAccess.h"

#include "library/LibraryLogging.h"

#include <exception>

namespace orvanetalun {

namespace {

void traceFailure(const char* what, const QString& section, const QString& key, const char* reason)
{
    qCDebug(lcLibrary).noquote() << "setting" << what << section + u'/' + key << "failed:" << reason;
}

} // namespace

QString readSetting(const clsOrvansRegistry* store, const QString& section, const QString& key, const QString& def)
{
    if (!store)
        return def;
    try {
        return store->GetSetting(section, key, def);
    } catch (const std::exception& e) {
        traceFailure("reading", section, key, e.what());
    } catch (...) {
        traceFailure("reading", section, key, "unknown error");
    }
    return def;
}

namespace {

template <class Save>
bool writeThrough(const clsOrvansRegistry* store, const QString& section, const QString& key, Save save)
{
    if (!store)
        return false;
    try {
        if (save())
            return true;
        traceFailure("writing", section, key, "the store refused the value");
    } catch (const std::exception& e) {
        traceFailure("writing", section, key, e.what());
    } catch (...) {
        traceFailure("writing", section, key, "unknown error");
    }
    return false;
}

} // namespace

bool writeSetting(const clsOrvansRegistry* store, const QString& section, const QString& key, const QString& value)
{
    return writeThrough(store, section, key, [&] { return store->SaveSetting(section, key, value); });
}

bool writeSettingNow(const clsOrvansRegistry* store, const QString& section, const QString& key, const QString& value)
{
    return writeThrough(store, section, key, [&] { return store->SaveSettingNow(section, key, value); });
}

} // namespace orvanetalun

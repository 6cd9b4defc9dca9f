#include "library/clsOrvansRegistry.h"

#include "library/OrvaneTalunLibrary.h"
#include "platform/charset/Charset.h"
#include "platform/registry/Registry.h"

namespace orvanetalun {

namespace {

// Blanks only, as the language's Trim removes them.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// "*" and the empty key both name the unnamed default value.
QString valueName(const QString& key)
{
    return key == u"*" ? QString() : charset::throughAnsi(key);
}

} // namespace

clsOrvansRegistry::clsOrvansRegistry() : company_(kDefaultCompany), appName_(kLibraryTitle) {}

void clsOrvansRegistry::setCompany(const QString& value)
{
    const QString t = trimBlanks(value);
    company_ = t.isEmpty() ? kDefaultCompany : t;
}

void clsOrvansRegistry::setAppName(const QString& value)
{
    const QString t = trimBlanks(value);
    appName_ = t.isEmpty() ? kLibraryTitle : t;
}

QString clsOrvansRegistry::SubKey(const QString& Section) const
{
    QString path = QStringLiteral("Software\\") + company_ + u'\\' + appName_;
    if (!Section.isEmpty())
        path += u'\\' + Section;
    return path;
}

QString clsOrvansRegistry::GetSetting(const QString& Section, const QString& Key, const QString& Default) const
{
    registry::Key key;
    if (registry::Key::open(registry::Hive::CurrentUser, charset::throughAnsi(SubKey(Section)), &key)
        != registry::Status::Ok)
        return Default;
    QString data;
    if (key.value(valueName(Key), &data) != registry::Status::Ok || data.isEmpty())
        return Default;
    return charset::throughAnsi(data);
}

bool clsOrvansRegistry::SaveSetting(const QString& Section, const QString& Key, const QString& Setting) const
{
    registry::Key key;
    if (registry::Key::create(registry::Hive::CurrentUser, charset::throughAnsi(SubKey(Section)), &key)
        != registry::Status::Ok)
        return false;
    return key.setValue(valueName(Key), charset::throughAnsi(Setting)) == registry::Status::Ok;
}

bool clsOrvansRegistry::SaveSettingNow(const QString& Section, const QString& Key, const QString& Setting) const
{
    registry::Key key;
    if (registry::Key::create(registry::Hive::CurrentUser, charset::throughAnsi(SubKey(Section)), &key)
        != registry::Status::Ok)
        return false;
    return key.setValueNow(valueName(Key), charset::throughAnsi(Setting)) == registry::Status::Ok;
}

bool clsOrvansRegistry::DeleteSetting(const QString& Section, const QString& Key) const
{
    registry::Key key;
    if (!Key.isEmpty()) {
        if (registry::Key::open(registry::Hive::CurrentUser, charset::throughAnsi(SubKey(Section)), &key)
            != registry::Status::Ok)
            return false;
        return key.deleteValue(valueName(Key)) == registry::Status::Ok;
    }
    if (registry::Key::open(registry::Hive::CurrentUser, charset::throughAnsi(SubKey()), &key) != registry::Status::Ok)
        return false;
    return key.deleteSubkey(charset::throughAnsi(Section)) == registry::Status::Ok;
}

} // namespace orvanetalun

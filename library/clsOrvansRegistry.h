#pragma once
// The settings store of both programs: text values addressed by section and key under the
// current user's Software\<Company>\<AppName> key of the settings tree (platform/registry).
//
// - A section is a subkey of the program's key; "\" in a section name addresses deeper keys,
//   and saving creates every missing level.
// - The key "*" (or an empty key) is the section's unnamed default value.
// - Names are matched without regard to case.
// - A value of zero length reads as missing: GetSetting gives the default.
// - Names and values pass through the ANSI code page, so characters it cannot hold come back
//   as '?'.
// - No failure raises an error: GetSetting falls back to the default, SaveSetting and
//   DeleteSetting return false. Reads need read access only.
// The store keeps no values itself; every call reads or writes the tree as it is on disk.
//
// Property style: Name() reads, setName(value) writes.
#include <QString>

namespace orvanetalun {

class clsOrvansRegistry {
public:
    static constexpr const char* ClassId = "{0FC8574B-D011-4101-A18F-788B0A2F5567}";
    static constexpr const char* InterfaceId = "{D904E020-67DC-47C8-8ABC-3922EA73AC95}";

    static inline const QString kDefaultCompany = QStringLiteral("Orvane");

    // Company "Orvane", AppName the library's own title.
    clsOrvansRegistry();

    // The text without its leading and trailing blanks; text that is empty (or blank only)
    // puts the field back to its value at creation.
    void setCompany(const QString& value);
    const QString& Company() const { return company_; }
    void setAppName(const QString& value);
    const QString& AppName() const { return appName_; }

    // With a key: deletes that value of the section. Without one: deletes the whole section,
    // which is refused when it has subkeys. True when it was deleted.
    bool DeleteSetting(const QString& Section, const QString& Key = QString()) const;
    // The stored text, or Default when the section or value is missing or the value is empty.
    QString GetSetting(const QString& Section, const QString& Key, const QString& Default = QString()) const;
    // Stores the text (an empty text as a zero-length value); true when it was written.
    bool SaveSetting(const QString& Section, const QString& Key, const QString& Setting) const;
    // The same, on the disk before it returns even while the start-up holds its writes back:
    // for a value that a file written at once depends on.
    bool SaveSettingNow(const QString& Section, const QString& Key, const QString& Setting) const;
    // "Software\" + Company + "\" + AppName, then "\" + Section when Section is not empty.
    QString SubKey(const QString& Section = QString()) const;

private:
    QString company_;
    QString appName_;
};

} // namespace orvanetalun

#pragma once
// The one way the programs read and write a setting. A missing store reads as the default
// and writes nothing; a store that fails leaves one trace line and gives the caller's
// fallback (the default on a read, false on a write), so no caller handles store errors.
#include "library/clsOrvansRegistry.h"

#include <QString>

namespace orvanetalun {

// The stored text, or def when there is no store, the value is missing or the store failed.
QString readSetting(const clsOrvansRegistry* store, const QString& section, const QString& key,
                    const QString& def = QString());
// Stores the text; false when there is no store or the store failed.
bool writeSetting(const clsOrvansRegistry* store, const QString& section, const QString& key, const QString& value);
// The same, on the disk before it returns even while the start-up holds its settings back:
// for a value that a file written at once depends on (a key that file is protected under).
bool writeSettingNow(const clsOrvansRegistry* store, const QString& section, const QString& key, const QString& value);

} // namespace orvanetalun

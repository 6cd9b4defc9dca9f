#pragma once
// The name a file gets on a unit: both programs store a file under the same
// name, so that a logo sent from either one is one file on the unit.
#include <QString>

namespace unitfiles {

// The name without ".OVL", ".WAV" or ".OKP" (any case); others unchanged.
QString stripUnitExtension(const QString& fileName);

// The name a file is stored under on a unit: the last component of its path
// (written with "/" or "\"), without its logo, wave or key extension.
QString storedName(const QString& path);

// The local name of a file a unit holds under unitName. With stored names stripped
// (stripOn), a name without any extension (no "." in it) is a logo stored stripped and gets
// the logo extension ".ovl" back; any other name is unchanged.
QString downloadedName(const QString& unitName, bool stripOn);

} // namespace unitfiles

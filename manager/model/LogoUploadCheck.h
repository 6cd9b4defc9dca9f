#pragma once
// The check every upload makes of a local file: the one logo check (logofile::checkLogo),
// made through the file the upload then sends from. A journal an edit left beside it is
// played back first, and a file another program is editing now is refused. Files of other
// kinds pass.
#include "common/logofile/LogoCheck.h"

#include <QString>

#include <memory>

class QFile;
class UploadSources;

namespace orvanetalun {
class clsEntries;
}

// Why the file cannot be uploaded; empty when it can (or cannot be read: the upload then
// reports that in its own words).
QString logoUploadRefusal(const QString& path);
// The same of a file the upload holds open; name is the file's shown name (for the .ovl rule).
// checkedLength, when given, gets the length checked: the bytes the upload then sends.
QString logoUploadRefusal(QFile& file, const QString& name, qint64* checkedLength = nullptr);

// The text that refuses an upload of these files (their SourceFilePath) when one of them is a
// logo that cannot be uploaded; empty when every one can. It names each refused file with its
// reason and says that nothing was uploaded. Each file is opened once and checked through that
// open file; opened, when given, gets those open files for the upload to send from
// (UploadSources).
QString uploadRefusal(const orvanetalun::clsEntries& files, std::shared_ptr<const UploadSources>* opened = nullptr);

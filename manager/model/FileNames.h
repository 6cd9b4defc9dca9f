#pragma once
// Questions about paths and file names, on paths holding "/" or "\".
#include <QString>

namespace manager {

class clsFileSystemObject {
public:
    // The last component: "C:\a\b.ovl" -> "b.ovl".
    static QString GetFileName(const QString& path);
    // Its extension without the dot; empty when it has none.
    static QString GetFileExtension(const QString& path);
    // The parent folder, native.
    static QString GetFolder(const QString& path);
    // Deletes a file, read-only ones included; false when it cannot.
    static bool DeleteFile(const QString& path);
    static bool FileExists(const QString& path);
    static bool FolderExists(const QString& path);
    // The last component without its extension.
    static QString FileBaseName(const QString& path);
};

class clsStripExtension {
public:
    // The name without ".OVL", ".WAV" or ".OKP" (any case); others unchanged.
    static QString StripExtension(const QString& fileName);
};

} // namespace manager

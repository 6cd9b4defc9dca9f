#pragma once
// Path and file helpers of both programs. Paths may hold "/" or "\" (settings and files made
// on Windows hold "\"); folders come back as native paths. Nothing is kept between calls.
#include <QString>

namespace orvanetalun {

// The folder path ending in exactly one separator, ready for a file name to be appended: a
// path ending in two separators loses the last one, one ending in none gets "/", any other is
// returned as it is; "\" separators become "/". An empty path gives "/".
QString AddTrailingBackslash(const QString& path);

class clsFileSystem {
public:
    // The folder part: "/a/b/c.bmp" -> "/a/b"; empty for a bare file name.
    static QString Get_Path(const QString& path);
    // The last component: "/a/b/c.bmp" -> "c.bmp".
    static QString Get_Filename(const QString& path);
    // The extension without its dot, in its own case; empty when there is none.
    static QString Get_Extension(const QString& path);
    // Whether the path names a folder.
    static bool Folder_Exist(const QString& path);
    // Whether the path names a regular file (a folder, pipe or device does not count).
    static bool File_Exist(const QString& path);
    // The name without its last six characters (two digits, a dot and a three-letter
    // extension); error 5 for a name shorter than six characters.
    static QString FileNameOnly(const QString& name);
    // The name without its last four characters (a dot and a three-letter extension);
    // error 5 for a name shorter than four characters.
    static QString FileNameOnly2(const QString& name);
    // The name without its extension and the dot before it; unchanged when it has none.
    static QString FileNameOnly3(const QString& name);
};

} // namespace orvanetalun

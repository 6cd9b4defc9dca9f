#pragma once
// The check every upload makes of a local file before it is queued: a logo file (one that
// starts with the logo magic) must walk whole and hold all the pixel data its placement needs,
// the same check the in-place edits make. A journal an edit left beside it is played back
// first, and a file another program is editing now is refused. Files of other kinds pass.
#include <QString>

namespace orvanetalun {
class clsEntries;
}

// Why the file cannot be uploaded; empty when it can (or cannot be read: the upload then
// reports that in its own words).
QString logoUploadRefusal(const QString& path);

// The text that refuses an upload of these files (their SourceFilePath) when one of them is a
// logo that cannot be uploaded; empty when every one can. It names each refused file with its
// reason and says that nothing was uploaded.
QString uploadRefusal(const orvanetalun::clsEntries& files);

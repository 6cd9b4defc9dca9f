#pragma once
// Opening a document with the desktop's program for its kind (a log in the text
// editor, a help file in its viewer). Code asks through openDocument(); tests
// put in a RecordingDocumentOpener (tests/support/platform/shell/ShellTestDoubles.h) with forms::ServiceGuard.
#include "platform/forms/Services.h"

#include <QString>

namespace shell {

class DocumentOpener {
public:
    using ServiceType = DocumentOpener;
    virtual ~DocumentOpener() = default;
    // True when the desktop took the document.
    virtual bool open(const QString& path) = 0;
    // The desktop's opener (QDesktopServices).
    static DocumentOpener& builtin();
};

// Opens the local file with the installed opener; false when it could not be opened.
bool openDocument(const QString& path);

} // namespace shell

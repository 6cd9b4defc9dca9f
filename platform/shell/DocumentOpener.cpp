#include "platform/shell/DocumentOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace shell {

namespace {

class DesktopOpener final : public DocumentOpener {
public:
    bool open(const QString& path) override
    {
        // A local file only: the path is never taken for a URL or a command.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)));
    }
};

} // namespace

DocumentOpener& DocumentOpener::builtin()
{
    static DesktopOpener opener;
    return opener;
}

bool openDocument(const QString& path)
{
    if (path.isEmpty())
        return false;
    return forms::ServiceSlot<DocumentOpener>::current().open(path);
}

} // namespace shell

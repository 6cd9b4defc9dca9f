#include "manager/shell/modFolderBrowse.h"

#include "manager/shell/AppInfo.h"

#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"

#include <QDir>
#include <QFileInfo>

namespace manager {

void CreateFolderIfMissing(const QString& folderPath)
{
    const QString path = QDir::fromNativeSeparators(folderPath);
    const QFileInfo info(path);
    if (info.isDir())
        return;
    // mkdir, not mkpath: one level only.
    if (path.isEmpty() || info.exists() || !QDir().mkdir(path))
        forms::MsgBox(QStringLiteral("Unable to create the temporary folder."), forms::vbCritical, kAppTitle);
}

QString BrowseForFolder(QWidget* /*owner: the dialog opens over the active window*/, const QString& title,
                        const QString& startFolder)
{
    return forms::browseForFolder(title, startFolder);
}

} // namespace manager

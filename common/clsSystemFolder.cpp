#include "common/clsSystemFolder.h"

#include "common/clsOSVersion.h"
#include "platform/shell/ShellFolders.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

const QString kFamilyFolder = QStringLiteral("Orvane/Blendbench");

} // namespace

clsSystemFolder::clsSystemFolder() : clsSystemFolder(QCoreApplication::applicationName()) {}

clsSystemFolder::clsSystemFolder(const QString& title) : clsSystemFolder(title, clsOSVersion().OSCheck()) {}

clsSystemFolder::clsSystemFolder(const QString& title, int32_t versionCode) : title_(title), versionCode_(versionCode)
{}

QString clsSystemFolder::FindSystemFolder(int32_t folder) const
{
    QString path = shell::specialFolderPath(folder).trimmed();
    if (path.isEmpty())
        return {};
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString clsSystemFolder::AppPath() const
{
    switch (versionCode_) {
    case clsOSVersion::osWin2000:
    case clsOSVersion::osWinXP:
    case clsOSVersion::osWin2003: {
        const QString base = FindSystemFolder(shell::sfAppData);
        if (base.isEmpty())
            throw vb::VbError(vb::ErrPathFileAccess, QStringLiteral("clsSystemFolder.AppPath"),
                              QStringLiteral("The per-user application data folder cannot be found."));
        // A new account may not have its data folder yet.
        if (!QFileInfo(base).isDir() && !QDir().mkpath(base))
            throw vb::VbError(vb::ErrPathFileAccess, QStringLiteral("clsSystemFolder.AppPath"),
                              QStringLiteral("The folder \"%1\" cannot be created.").arg(base));
        EnsureFolder(base + QStringLiteral("Orvane"));
        EnsureFolder(base + kFamilyFolder);
        EnsureFolder(base + kFamilyFolder + u'/' + title_);
        return base + kFamilyFolder + u'/' + title_;
    }
    default: return QCoreApplication::applicationDirPath();
    }
}

void clsSystemFolder::EnsureFolder(const QString& path) const
{
    if (QFileInfo(path).isDir())
        return;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) == 0)
        return;
    const int error = errno;
    if (error == EEXIST && QFileInfo(path).isDir())
        return; // made meanwhile by another process
    const QString reason = error == EEXIST ? QStringLiteral("a file of that name is in the way")
                                           : QString::fromLocal8Bit(std::strerror(error));
    throw vb::VbError(vb::ErrPathFileAccess, QStringLiteral("clsSystemFolder.EnsureFolder"),
                      QStringLiteral("The folder \"%1\" cannot be created: %2.").arg(path, reason));
}

#include "manager/model/FileNames.h"

#include "library/PathNames.h"

#include <QFile>
#include <QFileInfo>

namespace manager {

QString clsFileSystemObject::GetFileName(const QString& path)
{
    return orvanetalun::fileNameOf(path);
}

QString clsFileSystemObject::GetFileExtension(const QString& path)
{
    return orvanetalun::extensionOf(path);
}

QString clsFileSystemObject::GetFolder(const QString& path)
{
    return orvanetalun::parentFolderOf(path);
}

bool clsFileSystemObject::DeleteFile(const QString& path)
{
    const QString native = orvanetalun::existingPathForm(path);
    const QFileInfo info(native);
    if (!info.isFile() && !info.isSymLink())
        return false;
    QFile::setPermissions(native, QFile::permissions(native) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return QFile::remove(native);
}

bool clsFileSystemObject::FileExists(const QString& path)
{
    return QFileInfo(orvanetalun::existingPathForm(path)).isFile();
}

bool clsFileSystemObject::FolderExists(const QString& path)
{
    return QFileInfo(orvanetalun::existingPathForm(path)).isDir();
}

QString clsFileSystemObject::FileBaseName(const QString& path)
{
    const QString name = orvanetalun::fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString clsStripExtension::StripExtension(const QString& fileName)
{
    const QString tail = fileName.right(4).toUpper();
    if (tail == u".OVL" || tail == u".WAV" || tail == u".OKP")
        return fileName.left(fileName.size() - 4);
    return fileName;
}

} // namespace manager

/*
 * Answers path questions by handing them to the library's file system and unit name helpers,
 * keeping no state of its own. Only deletion does more, changing the file's permissions before
 * removing it.
 */
#include "manager/model/FileNames.h"

#include "common/UnitFileName.h"
#include "library/PathNames.h"
#include "library/clsFileSystem.h"

#include <QFile>
#include <QFileInfo>

namespace manager {

using orvanetalun::clsFileSystem;

QString clsFileSystemObject::GetFileName(const QString& path)
{
    return clsFileSystem::Get_Filename(path);
}

QString clsFileSystemObject::GetFileExtension(const QString& path)
{
    return clsFileSystem::Get_Extension(path);
}

QString clsFileSystemObject::GetFolder(const QString& path)
{
    return clsFileSystem::Get_Path(path);
}

bool clsFileSystemObject::DeleteFile(const QString& path)
{
    if (!FileExists(path))
        return false;
    // Permissions and removal both use this one form of the path, so they act on the same file.
    const QString native = orvanetalun::existingPathForm(path);
    // Adds the write bits to those already set; its result is not checked, so remove() alone
    // decides what is returned.
    QFile::setPermissions(native, QFile::permissions(native) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return QFile::remove(native);
}

bool clsFileSystemObject::FileExists(const QString& path)
{
    return clsFileSystem::File_Exist(path);
}

bool clsFileSystemObject::FolderExists(const QString& path)
{
    return clsFileSystem::Folder_Exist(path);
}

QString clsFileSystemObject::FileBaseName(const QString& path)
{
    // Cuts the folders off first, so FileNameOnly3 gets just the last component.
    return clsFileSystem::FileNameOnly3(clsFileSystem::Get_Filename(path));
}

QString clsStripExtension::StripExtension(const QString& fileName)
{
    return unitfiles::stripUnitExtension(fileName);
}

} // namespace manager

#include "library/clsFileSystem.h"

#include "library/PathNames.h"
#include "platform/vb/VbError.h"

#include <QFileInfo>

namespace orvanetalun {
namespace {

const QString kSource = QStringLiteral("clsFileSystem");

QString cutEnd(const QString& text, qsizetype count)
{
    if (text.size() < count)
        vb::raise(vb::ErrInvalidCall, kSource);
    return text.left(text.size() - count);
}

} // namespace

QString AddTrailingBackslash(const QString& path)
{
    using orvanetalun::isPathSeparator;
    QString out = path;
    const qsizetype n = out.size();
    if (n >= 2 && isPathSeparator(out[n - 1]) && isPathSeparator(out[n - 2]))
        out.chop(1);
    else if (n == 0 || !isPathSeparator(out[n - 1]))
        out += QLatin1Char('/');
    return orvanetalun::toNativeSeparators(out);
}

QString clsFileSystem::Get_Path(const QString& path)
{
    return orvanetalun::parentFolderOf(path);
}

QString clsFileSystem::Get_Filename(const QString& path)
{
    return orvanetalun::fileNameOf(path);
}

QString clsFileSystem::Get_Extension(const QString& path)
{
    return orvanetalun::extensionOf(path);
}

bool clsFileSystem::Folder_Exist(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(orvanetalun::existingPathForm(path)).isDir();
}

bool clsFileSystem::File_Exist(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(orvanetalun::existingPathForm(path)).isFile();
}

QString clsFileSystem::FileNameOnly(const QString& name)
{
    return cutEnd(name, 6);
}

QString clsFileSystem::FileNameOnly2(const QString& name)
{
    return cutEnd(name, 4);
}

QString clsFileSystem::FileNameOnly3(const QString& name)
{
    const QString extension = Get_Extension(name);
    if (extension.isEmpty())
        return name;
    return name.left(name.size() - extension.size() - 1);
}

} // namespace orvanetalun

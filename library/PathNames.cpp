#include "library/PathNames.h"

#include <QFileInfo>

namespace orvanetalun {
namespace {

// Length of the path without its trailing separators.
qsizetype trimmedLength(const QString& path)
{
    qsizetype n = path.size();
    while (n > 0 && isPathSeparator(path[n - 1]))
        --n;
    return n;
}

} // namespace

bool isPathSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString toNativeSeparators(const QString& path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString fileNameOf(const QString& path)
{
    const qsizetype end = trimmedLength(path);
    qsizetype start = end;
    while (start > 0 && !isPathSeparator(path[start - 1]))
        --start;
    return path.mid(start, end - start);
}

QString extensionOf(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString parentFolderOf(const QString& path)
{
    qsizetype end = trimmedLength(path);
    if (end == 0)
        return QString();
    while (end > 0 && !isPathSeparator(path[end - 1]))
        --end; // drop the last component
    if (end == 0)
        return QString(); // a name without folder
    const qsizetype withSeparators = end;
    while (end > 0 && isPathSeparator(path[end - 1]))
        --end; // and the separators before it
    if (end == 0)
        return QStringLiteral("/"); // the component sat in the root folder
    if (end == 2 && path[1] == QLatin1Char(':') && path[0].isLetter())
        return toNativeSeparators(path.left(withSeparators > 2 ? 3 : 2)); // a drive root, "C:\"
    return toNativeSeparators(path.left(end));
}

QString existingPathForm(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    QString native = toNativeSeparators(path);
    return native;
}

} // namespace orvanetalun

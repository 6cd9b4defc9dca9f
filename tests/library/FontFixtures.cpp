/*
 * Gives the font tests the paths of the pinned fonts and makes altered font files. renamedFont
 * returns changed bytes that writeFile can store; a file that cannot be opened shows as an empty
 * array or false.
 */
#include "tests/library/FontFixtures.h"

#include <QDir>
#include <QFile>

namespace fontfixtures {

QStringList pinnedFontFiles()
{
    QStringList files;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2"}) {
        const QDir d(QString::fromLatin1(dir));
        // Sorting by name keeps the order the same on each machine.
        for (const QString& name : d.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
            files << d.filePath(name);
    }
    return files;
}

QString dejaVuSans()
{
    return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

QString liberationSans()
{
    return QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
}

QByteArray renamedFont(const QString& sourceFile, const QString& from, const QString& to)
{
    QFile f(sourceFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // A font may hold its name both as UTF-16BE and as single bytes. Equal lengths keep the table
    // offsets valid.
    bytes.replace(utf16be(from), utf16be(to));
    bytes.replace(from.toLatin1(), to.toLatin1());
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

} // namespace fontfixtures

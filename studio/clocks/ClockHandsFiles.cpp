/*
 * Turns six picked file paths into complete lists of numbered hand images and records which of
 * those files are not on disk. The setters split a path into folder, name and, for chroma hands,
 * extension; CheckHandsFiles then works from those parts, so all six paths have to be set before
 * it. The lists and the error fields are its results.
 */
#include "studio/clocks/ClockHandsFiles.h"

#include "platform/vb/VbError.h"

#include <QFileInfo>

clsClockHandsFiles::Set clsClockHandsFiles::setFrom(const QString& path)
{
    // Stored names may come from Windows: both separators count.
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    Set s;
    s.path = path;
    const qsizetype slash = native.lastIndexOf(QLatin1Char('/'));
    // A path without a separator gives an empty folder, which CheckHandsFiles reports as an
    // incomplete set.
    s.folder = slash < 0 ? QString() : native.left(slash);
    s.fileName = native.mid(slash + 1);
    return s;
}

QString clsClockHandsFiles::extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

void clsClockHandsFiles::setHoursPath(const QString& path)
{
    hours_ = setFrom(path);
    HoursFileExtension = extensionOf(hours_.fileName);
}

void clsClockHandsFiles::setMinutsPath(const QString& path)
{
    minutes_ = setFrom(path);
    MinutFileExtension = extensionOf(minutes_.fileName);
}

void clsClockHandsFiles::setSecondsPath(const QString& path)
{
    seconds_ = setFrom(path);
    SecondFileExtension = extensionOf(seconds_.fileName);
}

void clsClockHandsFiles::setL_HoursPath(const QString& path)
{
    lHours_ = setFrom(path);
}

void clsClockHandsFiles::setL_MinutesPath(const QString& path)
{
    lMinutes_ = setFrom(path);
}

void clsClockHandsFiles::setL_SecondsPath(const QString& path)
{
    lSeconds_ = setFrom(path);
}

void clsClockHandsFiles::CheckHandsFiles()
{
    ErrNumber = 0;
    // One unset folder ends the check here, before any list is rebuilt, so the lists keep what an
    // earlier check left in them.
    for (const Set* s : {&hours_, &minutes_, &seconds_, &lHours_, &lMinutes_, &lSeconds_}) {
        if (s->folder.isEmpty()) {
            ErrNumber = IncompleteHandsSet;
            ErrDescription = IncompleteHandsSetText;
            return;
        }
    }
    // The counts equal the images the hand generator draws per set: 24, 60 and 15 steps, plus the
    // closing position.
    BuildHandsFileList(hours_.fileName, 25, hours_.folder, HoursFileExtension, HoursFiles);
    BuildHandsFileList(minutes_.fileName, 61, minutes_.folder, MinutFileExtension, MinutsFiles);
    BuildHandsFileList(seconds_.fileName, 16, seconds_.folder, SecondFileExtension, SecondsFiles);
    BuildHandsFileList(lHours_.fileName, 25, lHours_.folder, HoursFileExtension, L_HoursFiles);
    BuildHandsFileList(lMinutes_.fileName, 61, lMinutes_.folder, MinutFileExtension, L_MinutesFiles);
    BuildHandsFileList(lSeconds_.fileName, 16, lSeconds_.folder, SecondFileExtension, L_SecondsFiles);
}

void clsClockHandsFiles::BuildHandsFileList(const QString& fileName, int count, const QString& folder,
                                            const QString& extension, QStringList& list)
{
    // The name less two digits, the dot and a three-letter extension.
    if (fileName.size() < 6)
        vb::raise(vb::ErrInvalidCall, QStringLiteral("CheckHandsFiles"));
    // "Hour07.bmp" has 10 characters, so the first 4, "Hour", become the base.
    const QString base = fileName.left(fileName.size() - 6);
    list.clear();
    for (int i = 0; i < count; ++i) {
        // The position is padded to two digits: base "Hour", i = 7 and extension "bmp" give
        // "Hour07.bmp". The arg call works on its own literal, so a percent sign in the folder or
        // base is left alone.
        const QString name = folder + QLatin1Char('/') + base + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))
                             + QLatin1Char('.') + extension;
        if (QFileInfo(name).isFile()) {
            list.append(name);
        } else {
            // The loop goes on after a miss, so one check names each absent file, and sets that
            // are complete later do not clear the error.
            MissingFiles.append(name);
            ErrNumber = IncompleteHandsSet;
            ErrDescription = IncompleteHandsSetText;
        }
    }
}

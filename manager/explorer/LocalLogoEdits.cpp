/*
 * Runs a logo edit on one file and tells the user how it went. Both commands check that the path
 * is a plain file, hand the work to the logo model, and turn its outcome into a message through
 * report, which adds the note on untouched files. A message box is shown on every path, so callers
 * need not report anything themselves.
 */
#include "manager/explorer/LocalLogoEdits.h"

#include "manager/model/LogoEdits.h"

#include "library/clsFileSys.h"
#include "platform/forms/MsgBox.h"

#include <QFileInfo>

namespace {

// One matching attribute is enough, so a hidden or read-only file passes here; whether it can be
// written shows only in the edit's own result.
bool isPlainFile(const orvanetalun::clsFileSys& file)
{
    return file.IsNormalFile() || file.IsHiddenFile() || file.IsArchiveFile() || file.IsReadOnlyFile();
}

// Why a path is no file an edit can take.
QString notAFileReason(const QString& path)
{
    return QFileInfo::exists(path) ? QStringLiteral("%1 is not a file.").arg(path)
                                   : QStringLiteral("The file %1 cannot be found.").arg(path);
}

// A failure's headline with its reason on the next line.
QString withReason(const QString& headline, const QString& reason)
{
    return reason.isEmpty() ? headline : headline + QLatin1Char('\n') + reason;
}

// Words for the success message; a value outside 0 to 3 gives an empty word and does not stop the
// edit.
QString alignmentText(int alignment)
{
    switch (alignment) {
    case 0: return QStringLiteral("Non");
    case 1: return QStringLiteral("Left");
    case 2: return QStringLiteral("Right");
    case 3: return QStringLiteral("Center");
    default: return QString();
    }
}

// A report with the note on the files it did not touch.
void report(const QString& text, int icon, const QString& name, int selected)
{
    const QString note = firstOnlyNote(name, selected);
    forms::MsgBox(note.isEmpty() ? text : text + QLatin1Char('\n') + note, icon | forms::vbOKOnly);
}

} // namespace

QString firstOnlyNote(const QString& fileName, int selected)
{
    // A count of 0 or 1 gives an empty note, which report takes as no extra line.
    if (selected <= 1)
        return {};
    // Both values go in through one arg call: a file name that itself contains "%2" is then left
    // as it is, where chained calls would replace it with the count.
    return QStringLiteral("Only %1, the first of the %2 selected files, was edited; the others were left as they were.")
        .arg(fileName, QString::number(selected));
}

void AlignOrTrimLogo(const QString& filePath, int alignment, int trimCode, int selected)
{
    orvanetalun::clsFileSys file;
    file.setFilePath(filePath);
    if (!isPlainFile(file)) {
        // The name is taken from the path text, which works even when no such file exists.
        report(withReason(QStringLiteral("Logo was not aligned successfully."), notAFileReason(filePath)),
               forms::vbExclamation, QFileInfo(filePath).fileName(), selected);
        return;
    }
    const QString name = file.FileName();
    clsAlignLogo edit;
    edit.setFilePath(filePath);
    edit.setAlignmentType(alignment);
    edit.setTrimLogoBox(trimCode);
    // Failure is tested first, then the trim code: with alignment 1 and trim code 4 the message
    // speaks of trimming, and the alignment word is used only when the trim code is 0.
    if (!edit.AlignLogo())
        report(withReason(QStringLiteral("Logo was not aligned/trimmed successfully."), edit.failure()),
               forms::vbExclamation, name, selected);
    else if (trimCode != 0)
        report(QStringLiteral("Logo ") + name + QStringLiteral(" was trimmed successfully."), forms::vbInformation,
               name, selected);
    else
        report(QStringLiteral("Logo ") + name + QStringLiteral(" was ") + alignmentText(alignment)
                   + QStringLiteral(" aligned successfully."),
               forms::vbInformation, name, selected);
}

bool Convert_12HourClock(const QString& FilePath, const QString& ClockFormat, int selected)
{
    orvanetalun::clsFileSys file;
    file.setFilePath(FilePath);
    // A path that is no plain file gets a failed result made on the spot, so it shares the report
    // below with a conversion that failed, and convertClockFormat is not called for it.
    const ClockConversion result = isPlainFile(file) ? convertClockFormat(FilePath, ClockFormat)
                                                     : ClockConversion{false, 0, notAFileReason(FilePath)};
    const QString name = QFileInfo(FilePath).fileName();
    if (!result.ok) {
        report(withReason(QStringLiteral("Logo was not converted successfully."), result.failure), forms::vbExclamation,
               name, selected);
        return false;
    }
    // A run without errors that found no clock still returns false, because the caller takes true
    // to mean that the file was converted.
    if (result.clocksConverted == 0) {
        report(QStringLiteral("Logo ") + file.FileName() + QStringLiteral(" has no digital clock to convert."),
               forms::vbExclamation, name, selected);
        return false;
    }
    report(QStringLiteral("Logo converted to 12-Hour clock"), forms::vbInformation, name, selected);
    return true;
}

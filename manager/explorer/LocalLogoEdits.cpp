#include "manager/explorer/LocalLogoEdits.h"

#include "manager/model/LogoEdits.h"

#include "library/clsFileSys.h"
#include "platform/forms/MsgBox.h"

#include <QFileInfo>

namespace {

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

} // namespace

void AlignOrTrimLogo(const QString& filePath, int alignment, int trimCode)
{
    orvanetalun::clsFileSys file;
    file.setFilePath(filePath);
    if (!isPlainFile(file)) {
        forms::MsgBox(withReason(QStringLiteral("Logo was not aligned successfully."), notAFileReason(filePath)),
                      forms::vbExclamation | forms::vbOKOnly);
        return;
    }
    const QString name = file.FileName();
    clsAlignLogo edit;
    edit.setFilePath(filePath);
    edit.setAlignmentType(alignment);
    edit.setTrimLogoBox(trimCode);
    if (!edit.AlignLogo())
        forms::MsgBox(withReason(QStringLiteral("Logo was not aligned/trimmed successfully."), edit.failure()),
                      forms::vbExclamation | forms::vbOKOnly);
    else if (trimCode != 0)
        forms::MsgBox(QStringLiteral("Logo ") + name + QStringLiteral(" was trimmed successfully."),
                      forms::vbInformation | forms::vbOKOnly);
    else
        forms::MsgBox(QStringLiteral("Logo ") + name + QStringLiteral(" was ") + alignmentText(alignment)
                          + QStringLiteral(" aligned successfully."),
                      forms::vbInformation | forms::vbOKOnly);
}

bool Convert_12HourClock(const QString& FilePath, const QString& ClockFormat)
{
    orvanetalun::clsFileSys file;
    file.setFilePath(FilePath);
    const ClockConversion result = isPlainFile(file) ? convertClockFormat(FilePath, ClockFormat)
                                                     : ClockConversion{false, 0, notAFileReason(FilePath)};
    if (!result.ok) {
        forms::MsgBox(withReason(QStringLiteral("Logo was not converted successfully."), result.failure),
                      forms::vbExclamation | forms::vbOKOnly);
        return false;
    }
    if (result.clocksConverted == 0) {
        forms::MsgBox(QStringLiteral("Logo ") + file.FileName() + QStringLiteral(" has no digital clock to convert."),
                      forms::vbExclamation | forms::vbOKOnly);
        return false;
    }
    forms::MsgBox(QStringLiteral("Logo converted to 12-Hour clock"), forms::vbInformation | forms::vbOKOnly);
    return true;
}

#include "manager/model/LogoUploadCheck.h"

#include "manager/model/LogoEdits.h"

#include "common/logofile/LogoFile.h"
#include "library/clsEntries.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

QString logoUploadRefusal(const QString& path)
{
    const JournalPlayback back = playBackLogoJournal(path);
    if (!back.ok)
        return back.failure;
    // Half written now: what would go to the unit is neither the old file nor the edited one.
    if (back.busy)
        return QStringLiteral("The file %1 is being edited by another program.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        logofile::FileLogoSource source(file);
        if (source.size() < 4 || !logofile::startsWithLogoMagic(source.view(0, 4)))
            return {};
        const logofile::LogoLayout layout = logofile::walkLogoFile(source);
        logofile::checkPixelData(source, layout);
    } catch (const logofile::LogoFormatError& e) {
        return e.reason();
    }
    return {};
}

QString uploadRefusal(const orvanetalun::clsEntries& files)
{
    QStringList refused;
    for (const orvanetalun::clsEntryInfoPtr& entry : files) {
        const QString& path = entry->SourceFilePath();
        const QString reason = logoUploadRefusal(path);
        if (reason.isEmpty())
            continue;
        const QString name = entry->SourceFileName().isEmpty() ? QFileInfo(path).fileName() : entry->SourceFileName();
        refused << QStringLiteral("%1 cannot be uploaded: %2").arg(name, reason);
    }
    if (refused.isEmpty())
        return {};
    return refused.join(QLatin1Char('\n')) + QStringLiteral("\nNothing was uploaded.");
}

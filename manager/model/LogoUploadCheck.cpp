/*
 * Checks local files before an upload: a path has its journal played back before the file is
 * opened and checked, an open file goes straight to the check, and a set of entries is left to
 * UploadSources.
 */
#include "manager/model/LogoUploadCheck.h"

#include "manager/model/LogoEdits.h"
#include "manager/model/UploadSources.h"

#include <QFile>
#include <QFileInfo>

QString logoUploadRefusal(QFile& file, const QString& name, qint64* checkedLength)
{
    const logofile::LogoCheck check = logofile::checkLogo(file, name);
    if (checkedLength)
        *checkedLength = check.length;
    return check.refusal;
}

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
    return logoUploadRefusal(file, QFileInfo(path).fileName());
}

QString uploadRefusal(const orvanetalun::clsEntries& files, std::shared_ptr<const UploadSources>* opened)
{
    std::shared_ptr<const UploadSources> sources = UploadSources::open(files);
    // Taken before the move below, which leaves sources null.
    QString refusal = sources->refusal();
    // The caller gets the opened sources even when the refusal is not empty, so it must test the
    // returned text before sending.
    if (opened)
        *opened = std::move(sources);
    return refusal;
}

#include "manager/model/UploadSources.h"

#include "manager/model/LogoEdits.h"
#include "manager/model/LogoUploadCheck.h"

#include "library/clsEntries.h"

#include <QFile>
#include <QFileInfo>

std::shared_ptr<const CheckedUpload> openCheckedUpload(const QString& path, const QString& name)
{
    auto checked = std::make_shared<CheckedUpload>();
    if (const JournalPlayback back = playBackLogoJournal(path); !back.ok) {
        checked->refusal = back.failure;
        return checked;
    } else if (back.busy) {
        // Half written now: what would go to the unit is neither the old file nor the edited one.
        checked->refusal = QStringLiteral("The file %1 is being edited by another program.").arg(path);
        return checked;
    }
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return checked;
    checked->refusal = logoUploadRefusal(*file, name, &checked->length);
    checked->file = std::move(file);
    return checked;
}

std::shared_ptr<const UploadSources> UploadSources::open(const orvanetalun::clsEntries& files)
{
    auto sources = std::make_shared<UploadSources>();
    for (const orvanetalun::clsEntryInfoPtr& entry : files) {
        const QString& path = entry->SourceFilePath();
        if (sources->files_.contains(path))
            continue;
        const QString name = entry->SourceFileName().isEmpty() ? QFileInfo(path).fileName() : entry->SourceFileName();
        std::shared_ptr<const CheckedUpload> checked = openCheckedUpload(path, name);
        if (!checked->refusal.isEmpty())
            sources->refused_ << QStringLiteral("%1 cannot be uploaded: %2").arg(name, checked->refusal);
        sources->files_.insert(path, checked);
    }
    return sources;
}

std::shared_ptr<const CheckedUpload> UploadSources::find(const QString& path) const
{
    return files_.value(path);
}

QString UploadSources::refusal() const
{
    if (refused_.isEmpty())
        return {};
    return refused_.join(QLatin1Char('\n')) + QStringLiteral("\nNothing was uploaded.");
}

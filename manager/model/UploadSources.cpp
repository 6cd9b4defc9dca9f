#include "manager/model/UploadSources.h"

#include "manager/model/LogoEdits.h"
#include "manager/model/LogoJournalName.h"
#include "manager/model/LogoUploadCheck.h"
#include "platform/fs/BoundedRead.h"

#include "library/clsEntries.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace {

// The journal's name as it stands: none, or its inode and change time.
std::optional<std::pair<ino_t, qint64>> journalStamp(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(logoJournalPath(path)).constData(), &st) != 0)
        return std::nullopt;
    return std::pair<ino_t, qint64>{st.st_ino, qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

QString beingEditedText(const QString& path)
{
    // Half written now: what would go to the unit is neither the old file nor the edited one.
    return QStringLiteral("The file %1 is being edited by another program.").arg(path);
}

} // namespace

std::shared_ptr<const CheckedUpload> openCheckedUpload(const QString& path, const QString& name)
{
    auto checked = std::make_shared<CheckedUpload>();
    // A second round only when an edit began and stopped between the playback and the lock.
    for (int round = 0; round < 2; ++round) {
        if (const JournalPlayback back = playBackLogoJournal(path); !back.ok) {
            checked->refusal = back.failure;
            return checked;
        } else if (back.busy) {
            checked->refusal = beingEditedText(path);
            return checked;
        }
        const auto stamp = journalStamp(path);
        // Never waits on the name: a FIFO or a device is refused, not opened for reading.
        auto file = std::make_shared<QFile>();
        switch (fs::openRegularFile(path, *file, QIODevice::ReadOnly, nullptr)) {
        case fs::WholeFileStatus::Read: break;
        case fs::WholeFileStatus::NotRegular:
            checked->refusal = QStringLiteral("%1 is not a file.").arg(path);
            return checked;
        default: return checked; // the store says it cannot read the file
        }
        // Held with the open file until its last store has ended: an edit cannot begin meanwhile.
        if (!lockForUpload(file->handle())) {
            checked->refusal = beingEditedText(path);
            return checked;
        }
        if (journalStamp(path) != stamp)
            continue;
        checked->refusal = logoUploadRefusal(*file, name, &checked->length);
        checked->file = std::move(file);
        return checked;
    }
    checked->refusal = beingEditedText(path);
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

#include "platform/fs/AtomicFile.h"

#include "platform/fs/CommitHook.h"

#include <QFileInfo>

namespace fs {

namespace {

// The mode bits alone: Qt also reports the effective user's access as the User bits,
// and setting those back would set the owner's.
QFileDevice::Permissions modeOf(const QString& path)
{
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

CommitHook commitHook = nullptr;

} // namespace

void setCommitHook(CommitHook hook)
{
    commitHook = hook;
}

AtomicFile::AtomicFile(const QString& path, ReadOnlyTarget readOnly) : path_(path), file_(path), readOnly_(readOnly)
{
    file_.setDirectWriteFallback(false);
}

AtomicFile::~AtomicFile()
{
    if (file_.isOpen())
        file_.cancelWriting();
    restoreMode();
}

void AtomicFile::restoreMode()
{
    if (oldMode_)
        QFile::setPermissions(path_, *oldMode_);
    oldMode_.reset();
}

bool AtomicFile::open()
{
    failed_ = false;
    if (readOnly_ != ReadOnlyTarget::Refuse && !oldMode_ && QFileInfo::exists(path_)) {
        const QFileDevice::Permissions mode = modeOf(path_);
        if (!(mode & QFileDevice::WriteOwner)) {
            if (!QFile::setPermissions(path_, mode | QFileDevice::WriteOwner)) {
                error_ = QStringLiteral("The file is read-only and cannot be replaced.");
                failed_ = true;
                return false;
            }
            oldMode_ = mode;
        }
    }
    // Unbuffered, so that a short write (a full disk, a size limit) is seen by
    // write() rather than lost in a final flush that reports success.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error_ = file_.errorString();
        failed_ = true;
        restoreMode();
        return false;
    }
    return true;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (failed_ || !file_.isOpen())
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file_.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            error_ = file_.errorString();
            failed_ = true;
            file_.cancelWriting();
            return false;
        }
        done += n;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (failed_ || !file_.isOpen()) {
        if (error_.isEmpty())
            error_ = QStringLiteral("The file was not open for writing");
        return false;
    }
    if (!file_.commit()) {
        error_ = file_.errorString();
        failed_ = true;
        restoreMode();
        return false;
    }
    if (readOnly_ == ReadOnlyTarget::ReplaceKeepingMode)
        restoreMode(); // now the new file's
    oldMode_.reset();
    if (commitHook)
        commitHook(path_);
    return true;
}

void AtomicFile::cancel()
{
    if (file_.isOpen())
        file_.cancelWriting();
    failed_ = true;
    restoreMode();
}

bool writeFileAtomically(const QString& path, QByteArrayView bytes, QString* error, ReadOnlyTarget readOnly)
{
    AtomicFile f(path, readOnly);
    const bool ok = f.open() && f.write(bytes) && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

} // namespace fs

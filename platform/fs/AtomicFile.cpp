#include "platform/fs/AtomicFile.h"

namespace fs {

AtomicFile::AtomicFile(const QString& path) : path_(path), file_(path)
{
    file_.setDirectWriteFallback(false);
}

AtomicFile::~AtomicFile()
{
    if (file_.isOpen())
        file_.cancelWriting();
}

bool AtomicFile::open()
{
    failed_ = false;
    // Unbuffered, so that a short write (a full disk, a size limit) is seen by
    // write() rather than lost in a final flush that reports success.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error_ = file_.errorString();
        failed_ = true;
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
        return false;
    }
    return true;
}

void AtomicFile::cancel()
{
    if (file_.isOpen())
        file_.cancelWriting();
    failed_ = true;
}

bool writeFileAtomically(const QString& path, QByteArrayView bytes, QString* error)
{
    AtomicFile f(path);
    const bool ok = f.open() && f.write(bytes) && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

} // namespace fs

#include "platform/fs/BoundedRead.h"

#include "platform/gdi/LargePages.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

namespace {

std::function<void(qint64, qint64)>& readHook()
{
    static std::function<void(qint64, qint64)> hook;
    return hook;
}

constexpr qint64 kReadPiece = 4 * 1024 * 1024;

WholeFile refused(WholeFileStatus status, QString reason)
{
    WholeFile out;
    out.status = status;
    out.reason = std::move(reason);
    return out;
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// The descriptor of the regular file at path, opened read-only without blocking, and its
// size; -1 and out's status and reason when it is none.
int openRegularDescriptor(const QString& path, qint64* size, WholeFile& out)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out = refused(WholeFileStatus::CannotOpen, systemError(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int number = errno;
        ::close(fd);
        out = refused(WholeFileStatus::CannotOpen, systemError(number));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        out = refused(WholeFileStatus::NotRegular, QStringLiteral("it is not a regular file"));
        return -1;
    }
    *size = st.st_size;
    return fd;
}

} // namespace

QByteArray readAtMost(QFile& file, qint64 limit)
{
    QByteArray bytes = file.read(std::clamp<qint64>(file.size() - file.pos(), 0, limit) + 1);
    while (file.error() == QFileDevice::NoError && bytes.size() <= limit) {
        const QByteArray more = file.read(std::min<qint64>(limit + 1 - bytes.size(), 64 * 1024));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

WholeFileStatus openRegularFile(const QString& path, QFile& file, QIODevice::OpenMode mode, QString* reason)
{
    file.close();
    WholeFile out;
    qint64 size = 0;
    const int fd = openRegularDescriptor(path, &size, out);
    if (fd >= 0) {
        file.setFileName(path);
        if (file.open(fd, (mode & ~QIODevice::WriteOnly) | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return WholeFileStatus::Read;
        ::close(fd);
        out = refused(WholeFileStatus::CannotOpen, file.errorString());
    }
    if (reason)
        *reason = out.reason;
    return out.status;
}

WholeFile readRegularFile(const QString& path, qint64 limit)
{
    WholeFile opened;
    qint64 size = 0;
    const int fd = openRegularDescriptor(path, &size, opened);
    if (fd < 0)
        return opened;
    if (size > limit) {
        ::close(fd);
        return refused(WholeFileStatus::TooLarge, QStringLiteral("it is too large"));
    }
    WholeFile out;
    try {
        out.bytes.resize(qsizetype(size));
        // a large file's pages come a large page at a time as the reads fill them
        gdi::adviseLargePages(out.bytes.data(), std::size_t(size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return refused(WholeFileStatus::TooLarge, QStringLiteral("there is no memory for it"));
    }
    qint64 done = 0;
    int failure = 0;
    while (done < size) {
        if (const auto& hook = readHook())
            hook(done, size);
        const std::size_t want = std::size_t(std::min<qint64>(size - done, kReadPiece));
        const ssize_t got = ::read(fd, out.bytes.data() + done, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = errno;
        if (got <= 0)
            break;
        done += got;
    }
    // One byte more than the size at the open shows a file that grew meanwhile.
    char extra = 0;
    ssize_t more = 0;
    if (done == size && failure == 0) {
        do
            more = ::read(fd, &extra, 1);
        while (more < 0 && errno == EINTR);
    }
    ::close(fd);
    if (failure != 0)
        return refused(WholeFileStatus::CannotOpen, systemError(failure));
    if (done < size || more > 0)
        return refused(WholeFileStatus::Changed, QStringLiteral("it changed while it was read"));
    out.status = WholeFileStatus::Read;
    return out;
}

void setRegularFileReadHook(std::function<void(qint64 done, qint64 size)> hook)
{
    readHook() = std::move(hook);
}

} // namespace fs

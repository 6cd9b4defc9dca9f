#include "platform/fs/BoundedRead.h"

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

WholeFile readRegularFile(const QString& path, qint64 limit)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refused(WholeFileStatus::CannotOpen, systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int number = errno;
        ::close(fd);
        return refused(WholeFileStatus::CannotOpen, systemError(number));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(WholeFileStatus::NotRegular, QStringLiteral("it is not a regular file"));
    }
    const qint64 size = st.st_size;
    if (size > limit) {
        ::close(fd);
        return refused(WholeFileStatus::TooLarge, QStringLiteral("it is too large"));
    }
    WholeFile out;
    try {
        out.bytes.resize(qsizetype(size));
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

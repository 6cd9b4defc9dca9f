#include "platform/fs/InstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

bool InstanceLock::tryLock()
{
    if (fd_ >= 0)
        return true;
    const QByteArray path = QFile::encodeName(path_);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // A holder that let go between our open and our lock removed the file we opened: the lock
    // is only ours on the file that stands at the path.
    struct stat opened {};
    struct stat standing {};
    if (rc != 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || ::stat(path.constData(), &standing) != 0
        || opened.st_ino != standing.st_ino || opened.st_dev != standing.st_dev) {
        ::close(fd);
        return false;
    }
    const QByteArray info = QByteArray::number(qint64(::getpid())) + '\n' + QCoreApplication::applicationName().toUtf8()
                            + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) != 0 || ::write(fd, info.constData(), size_t(info.size())) != info.size()) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::unlock()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so that no one takes the lock of a file on its way out; only
    // when the file at the path is still ours (a cleaner may have removed it, and a second
    // program made and locked one of its own).
    const QByteArray path = QFile::encodeName(path_);
    struct stat held {};
    struct stat standing {};
    if (::fstat(fd_, &held) == 0 && ::stat(path.constData(), &standing) == 0 && held.st_ino == standing.st_ino
        && held.st_dev == standing.st_dev)
        ::unlink(path.constData());
    ::close(fd_);
    fd_ = -1;
}

} // namespace fs

#pragma once
// How often the system saw a file opened, from inotify(7) on its folder: a count made apart
// from the program, by the kernel.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace fileopens {

class FileOpens {
public:
    // Watches the folder of path for opens of path's name and for a new file in its place. The
    // closes are watched too: two opens in a row with nothing between would reach us as one.
    explicit FileOpens(const QString& path) : name_(QFile::encodeName(QFileInfo(path).fileName()))
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    }
    ~FileOpens()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    bool watching() const { return fd_ >= 0; }

    // The opens of the file since it was last written (closed after writing, or put in place
    // by a rename); reads the events that came since the last call.
    int opensSinceWritten()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->len == 0 || QByteArray(e->name) != name_)
                    continue;
                if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE))
                    opens_ = 0;
                else if (e->mask & IN_OPEN)
                    ++opens_;
            }
        }
        return opens_;
    }

private:
    QByteArray name_;
    int fd_ = -1;
    int opens_ = 0;
};

} // namespace fileopens

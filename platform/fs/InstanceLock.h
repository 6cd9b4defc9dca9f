#pragma once
// A lock one process holds while it runs, on a file of its own (one instance of a program per
// session). It is the kernel's lock on the open file (flock): it goes with the process however
// the process ends, so a file left by a crashed run is no holder. The file holds the holder's
// process id, program name and host, a line each, as QLockFile writes them, and is removed when
// the lock is let go. Taking it writes nothing to the disk's journal and waits for no disk: a
// lock means nothing after the machine stops, so the file is never synced.
// Caller: the manager's start-up (manager::Startup::Main).
#include <QString>

#include <utility>

namespace fs {

class InstanceLock {
public:
    explicit InstanceLock(QString path) : path_(std::move(path)) {}
    ~InstanceLock() { unlock(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object now holds the lock; false at once, waiting for nothing, when
    // another holds it or the file cannot be made.
    bool tryLock();
    // Lets the lock go and removes the file; nothing when it is not held.
    void unlock();
    bool isLocked() const { return fd_ >= 0; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace fs

#pragma once
// Runs a test's body in a child process, for a body that may wait for ever or fault.
#include "tests/support/EventWait.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Runs body in a child process and gives its exit code; -1 when it was killed at the test's
// own limit (a read that waits), -2 when it died of a signal (a read that faulted).
inline int inChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    if (pid < 0)
        return -3;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > kEventWaitMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        QThread::msleep(5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

} // namespace testsupport

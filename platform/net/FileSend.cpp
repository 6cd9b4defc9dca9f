#include "platform/net/FileSend.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <sys/sendfile.h>

namespace net {

FileSendResult sendFileTo(int socket, int file, qint64 offset, qint64 count)
{
    // SIGPIPE is held back from this thread for the call, and one the call raised is taken
    // from it (one already waiting is left as it was).
    sigset_t pipe;
    sigset_t old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    sigset_t waiting;
    sigemptyset(&waiting);
    const bool waitedBefore = sigpending(&waiting) == 0 && sigismember(&waiting, SIGPIPE) == 1;
    off_t at = off_t(offset);
    ssize_t n = 0;
    do {
        n = ::sendfile(socket, file, &at, size_t(count));
    } while (n < 0 && errno == EINTR);
    const int error = n < 0 ? errno : 0;
    if (error == EPIPE && !waitedBefore) {
        const timespec none{};
        while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return FileSendResult{n < 0 ? 0 : qint64(n), error};
}

} // namespace net

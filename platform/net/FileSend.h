#pragma once
// A file's bytes handed from the file to a socket inside the kernel, never copied through the
// process.
#include <QtGlobal>

namespace net {

struct FileSendResult {
    qint64 sent = 0; // bytes handed over; 0 with no error: the file ends at the offset
    int error = 0;   // errno of a failed send (EAGAIN: the socket's buffer is full)
};

// Hands up to `count` bytes of the open file `file` from `offset` (the file's own position is
// left as it is) to the connected socket `socket`, without waiting when it is non-blocking. A
// connection the other end has closed is an error (EPIPE), never a SIGPIPE to the process.
FileSendResult sendFileTo(int socket, int file, qint64 offset, qint64 count);

} // namespace net

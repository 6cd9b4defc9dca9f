// A file handed to a socket inside the kernel: what arrives, where the file's position stays,
// and a connection the other end has closed.
#include "platform/net/FileSend.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected pair of loopback TCP sockets (blocking); fds are -1 when one could not be made.
struct LoopbackPair {
    int sender = -1;
    int receiver = -1;
    LoopbackPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0
            || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
            if (listener >= 0)
                ::close(listener);
            return;
        }
        sender = ::socket(AF_INET, SOCK_STREAM, 0);
        if (sender >= 0 && ::connect(sender, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
            receiver = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~LoopbackPair()
    {
        if (sender >= 0)
            ::close(sender);
        if (receiver >= 0)
            ::close(receiver);
    }
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;
};

} // namespace

TEST(FileSend, WhatArrivesIsTheFileFromTheOffsetAndTheFilesPositionStays)
{
    const QByteArray bytes = testsupport::randomBytes(48 * 1024, 5);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush());
    const int fd = file.handle();
    ASSERT_EQ(::lseek(fd, 100, SEEK_SET), 100);
    const struct {
        qint64 offset;
        qint64 count;
        qint64 sent; // what the call hands over
    } cases[] = {{0, bytes.size(), bytes.size()},
                 {1000, 5000, 5000},
                 {40000, 100000, bytes.size() - 40000},
                 {bytes.size(), 10, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.offset << ", " << k.count << " bytes");
        LoopbackPair pair;
        ASSERT_GE(pair.receiver, 0);
        const net::FileSendResult r = net::sendFileTo(pair.sender, fd, k.offset, k.count);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.sent, k.sent);
        ::shutdown(pair.sender, SHUT_WR);
        QByteArray came;
        char buffer[8192];
        for (int reads = 0; reads < 1000; ++reads) {
            const ssize_t n = ::read(pair.receiver, buffer, sizeof buffer);
            if (n <= 0)
                break;
            came.append(buffer, qsizetype(n));
        }
        EXPECT_EQ(came, bytes.mid(k.offset, k.sent));
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 100);
    }
}

// The other end gone, the send fails with the connection's error and the process goes on (no
// SIGPIPE, which would end it).
TEST(FileSend, AConnectionClosedAtTheOtherEndIsAnErrorNotASignal)
{
    const QByteArray bytes = testsupport::randomBytes(64 * 1024, 6);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush());
    LoopbackPair pair;
    ASSERT_GE(pair.receiver, 0);
    ::close(std::exchange(pair.receiver, -1));
    // The first send may still be taken (the other end answers it with a reset); a few more fail.
    int error = 0;
    for (int tries = 0; tries < 100 && error == 0; ++tries)
        error = net::sendFileTo(pair.sender, file.handle(), 0, bytes.size()).error;
    EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << error;
    EXPECT_EQ(net::sendFileTo(pair.sender, file.handle(), 0, bytes.size()).error, EPIPE);
}

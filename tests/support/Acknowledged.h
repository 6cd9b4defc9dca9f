#pragma once
// What the system has acknowledged on this process's connections: a truth about a sender's
// progress made apart from the program's own reckoning. Header only (tests of any area).
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QString>

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

namespace testsupport {

// The bytes the system has had acknowledged on this process's TCP connection to address on any
// port but notPort (a store's data connection beside its control connection), by its own count
// (TCP_INFO); -1 when there is none.
inline qint64 acknowledgedTo(const QString& address, quint16 notPort)
{
    const QHostAddress unit(address);
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        bool number = false;
        const int fd = entry.fileName().toInt(&number);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (!number || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET
            || ntohl(peer.sin_addr.s_addr) != unit.toIPv4Address() || ntohs(peer.sin_port) == notPort)
            continue;
        tcp_info info{};
        socklen_t size = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0
            && size >= socklen_t(offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked))
            return qint64(info.tcpi_bytes_acked) - 1; // its count takes in the connection's opening
    }
    return -1;
}

} // namespace testsupport

/*
 * Sends one ICMP echo request to an IPv4 address and waits for its answer, an ICMP error or the
 * end of the time limit. PingAddress() gets its socket from a replaceable opener and then follows
 * one of two paths: a datagram socket reports ICMP errors through its error queue, while a raw
 * socket receives them as packets that must be matched to the request. ICMP errors and errno
 * values are both mapped to the same set of status codes, which GetIcmpStatusText() puts into
 * words. The opener and the sequence counter are shared by all calls in the process.
 */
#include "platform/net/IcmpEcho.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace net {

namespace {

// Closes the socket on each of the many returns of PingAddress(). It must not be copied, or the
// same descriptor would be closed twice.
struct SocketFd {
    int fd = -1;
    ~SocketFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The Internet checksum: the complement of the sum of big-endian 16-bit words. The result is in
// host order, so the caller applies htons(). The bytes 08 00 00 00 00 01 00 01 add up to 0x0802
// and give 0xF7FD.
quint16 checksum(const unsigned char* p, size_t n)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += quint32(p[i] << 8 | p[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (n & 1)
        sum += quint32(p[n - 1] << 8);
    // Adds the carries back in. One round may leave a new carry: 0x1FFFF becomes 0x10000 and only
    // then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum & 0xFFFF);
}

// Used for both socket kinds. An unreachable code without a case of its own counts as an
// unreachable host.
qint32 statusOfIcmpError(int type, int code)
{
    switch (type) {
    case ICMP_DEST_UNREACH:
        switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
        case ICMP_NET_ANO:
        case ICMP_NET_UNR_TOS: return IpDestNetUnreachable;
        case ICMP_PROT_UNREACH: return IpDestProtUnreachable;
        case ICMP_PORT_UNREACH: return IpDestPortUnreachable;
        case ICMP_FRAG_NEEDED: return IpPacketTooBig;
        case ICMP_SR_FAILED: return IpBadRoute;
        default: return IpDestHostUnreachable;
        }
    case ICMP_TIME_EXCEEDED: return code == ICMP_EXC_FRAGTIME ? IpTtlExpiredReassem : IpTtlExpiredTransit;
    case ICMP_PARAMETERPROB: return IpParamProblem;
    case ICMP_SOURCE_QUENCH: return IpSourceQuench;
    default: return IpGeneralFailure;
    }
}

// Maps failures of the local send and errors in the error queue that did not come from ICMP. Linux
// gives EACCES, for example, when a broadcast address is used without SO_BROADCAST.
qint32 statusOfErrno(int e)
{
    switch (e) {
    case ENETUNREACH:
    case ENETDOWN: return IpDestNetUnreachable;
    case EHOSTUNREACH:
    case EHOSTDOWN: return IpDestHostUnreachable;
    case EMSGSIZE: return IpPacketTooBig;
    case ENOBUFS:
    case ENOMEM: return IpNoResources;
    case EINVAL:
    case EACCES: return IpBadDestination;
    default: return IpGeneralFailure;
    }
}

int openIcmpSocket(bool* raw)
{
    // The datagram kind comes first because it needs no raw socket privilege; Linux allows it by
    // group through ping_group_range. The raw kind needs CAP_NET_RAW.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    *raw = false;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        *raw = true;
    }
    return fd;
}

IcmpSocketOpener socketOpener = openIcmpSocket;

quint16 nextSequence()
{
    static quint16 seq = 0;
    // Gives each call its own number, so a late reply to an earlier ping is not taken for the
    // current one. After 65535 it goes on with 0.
    return ++seq;
}

} // namespace

IcmpSocketOpener setIcmpSocketOpener(IcmpSocketOpener opener)
{
    // Null restores the built-in opener. The previous one is returned so that the caller can put
    // it back later.
    return std::exchange(socketOpener, opener ? opener : openIcmpSocket);
}

QString GetIcmpStatusText(qint32 code)
{
    switch (code) {
    case IpSuccess: return QStringLiteral("Success!");
    case IpBufTooSmall: return QStringLiteral("Buffer Too Small");
    case IpDestNetUnreachable: return QStringLiteral("Destination Net Unreachable");
    case IpDestHostUnreachable: return QStringLiteral("Destination Host Unreachable");
    case IpDestProtUnreachable: return QStringLiteral("Destination Protocol Unreachable");
    case IpDestPortUnreachable: return QStringLiteral("Destination Port Unreachable");
    case IpNoResources: return QStringLiteral("No Resources");
    case IpBadOption: return QStringLiteral("Bad Option");
    case IpHwError: return QStringLiteral("Hardware Error");
    case IpPacketTooBig: return QStringLiteral("Packet Too Big");
    case IpReqTimedOut: return QStringLiteral("Request Timed Out");
    case IpBadReq: return QStringLiteral("Bad Request");
    case IpBadRoute: return QStringLiteral("Bad Route");
    case IpTtlExpiredTransit: return QStringLiteral("TimeToLive Expired Transit");
    case IpTtlExpiredReassem: return QStringLiteral("TimeToLive Expired Reassembly");
    case IpParamProblem: return QStringLiteral("Parameter Problem");
    case IpSourceQuench: return QStringLiteral("Source Quench");
    case IpOptionTooBig: return QStringLiteral("Option Too Big");
    case IpBadDestination: return QStringLiteral("Bad Destination");
    case IpNegotiatingIpsec: return QStringLiteral("Negotiating IPSEC");
    case IpGeneralFailure: return QStringLiteral("General Failure");
    default: return QStringLiteral("Unknown Response");
    }
}

// Returns -1 when nothing was sent because of the address or the socket, with the cause in
// reply.notSent. Otherwise the result equals reply.status. One request is sent, with no retry.
qint32 PingAddress(const QString& address, EchoReply& reply, int timeoutMs, const QByteArray& payload)
{
    reply = EchoReply{};
    // Set in advance for the early returns of the address checks below.
    reply.notSent = EchoNotSent::BadAddress;
    for (const QChar c : address) {
        // Blanks must be refused here, since inet_addr() can accept an address that is followed by
        // a blank and other text.
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return -1;
    }
    const QByteArray text = address.toLatin1();
    const in_addr_t dest = ::inet_addr(text.constData());
    if (text.isEmpty() || dest == INADDR_NONE || dest == 0)
        return -1;

    SocketFd sock;
    bool raw = false;
    sock.fd = socketOpener(&raw);
    if (sock.fd < 0) {
        reply.notSent = EchoNotSent::NoSocket;
        return -1;
    }
    // From here on a failure is told by the status, even when sendto() itself fails.
    reply.notSent = EchoNotSent::No;
    if (!raw) {
        // Makes the kernel queue ICMP errors for this socket; the POLLERR branch below reads them.
        const int on = 1;
        ::setsockopt(sock.fd, SOL_IP, IP_RECVERR, &on, sizeof on);
    }

    // The echo request: header and payload. A datagram socket sets its own
    // identifier and filters replies by it; a raw one sees every ICMP packet.
    const quint16 ident = quint16(::getpid() & 0xFFFF);
    const quint16 seq = nextSequence();
    QByteArray packet(int(sizeof(icmphdr)), '\0');
    packet += payload;
    auto* hdr = reinterpret_cast<icmphdr*>(packet.data());
    hdr->type = ICMP_ECHO;
    hdr->code = 0;
    hdr->un.echo.id = htons(ident);
    hdr->un.echo.sequence = htons(seq);
    hdr->checksum = 0;
    // Must come after all other header fields and the payload are in place, with the checksum
    // field still zero, because the sum covers the whole packet.
    hdr->checksum = htons(checksum(reinterpret_cast<const unsigned char*>(packet.constData()), size_t(packet.size())));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = dest;
    // A steady clock keeps the time limit and the round-trip time right when the system time is
    // changed.
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    auto finish = [&](qint32 status) {
        reply.status = status;
        reply.roundTripTime = quint32(elapsedMs());
        return status;
    };

    if (::sendto(sock.fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to)
        < 0)
        return finish(statusOfErrno(errno));

    // Room for the headers and the payload. A longer packet is cut by the read: with headers of 20
    // and 8 bytes, a raw socket returns at most 2020 bytes of payload.
    unsigned char buf[2048];
    for (;;) {
        // Worked out anew in each round, so signals and foreign packets do not extend the wait:
        // with a limit of 1000 ms, a stray packet after 300 ms leaves 700.
        const long long left = timeoutMs - elapsedMs();
        if (left <= 0) {
            reply.status = IpReqTimedOut;
            return IpReqTimedOut;
        }
        pollfd p{sock.fd, POLLIN, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return finish(IpGeneralFailure);
        }
        // The check at the top of the loop then reports the timeout.
        if (n == 0)
            continue;

        if (!raw && (p.revents & POLLERR)) {
            // An ICMP error for our echo, or a local one.
            char control[512];
            sockaddr_in from{};
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            msg.msg_name = &from;
            msg.msg_namelen = sizeof from;
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            // MSG_ERRQUEUE reads the queued error instead of a normal packet. The error details
            // arrive as control data, not in buf.
            if (::recvmsg(sock.fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) >= 0) {
                for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                    if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
                        continue;
                    sock_extended_err err;
                    std::memcpy(&err, CMSG_DATA(c), sizeof err);
                    // Only an error of ICMP origin has a meaningful type and code here; others are
                    // judged by their errno.
                    if (err.ee_origin == SO_EE_ORIGIN_ICMP)
                        return finish(statusOfIcmpError(err.ee_type, err.ee_code));
                    return finish(statusOfErrno(int(err.ee_errno)));
                }
            }
            // The queue held no usable error, but a reply may be waiting at the same time.
            if (!(p.revents & POLLIN))
                continue;
        }
        if (!(p.revents & POLLIN))
            continue;

        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t got =
            ::recvfrom(sock.fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0)
            continue;
        size_t off = 0;
        if (raw) {
            if (got < ssize_t(sizeof(iphdr)))
                continue;
            // A raw IPv4 socket delivers the IP header too. Its length field counts 32-bit words,
            // so 5 means 20 bytes. On a datagram socket the ICMP header is at offset 0.
            off = size_t(reinterpret_cast<const iphdr*>(buf)->ihl) * 4;
        }
        if (size_t(got) < off + sizeof(icmphdr))
            continue;
        icmphdr in;
        std::memcpy(&in, buf + off, sizeof in);
        // A raw socket that pings its own machine can also receive the request itself, which fits
        // neither branch and is passed over.
        if (in.type == ICMP_ECHOREPLY) {
            if (ntohs(in.un.echo.sequence) != seq)
                continue;
            // Replies to pings of other processes reach a raw socket too, so the identifier and
            // the sender must match as well.
            if (raw && (ntohs(in.un.echo.id) != ident || from.sin_addr.s_addr != dest))
                continue;
            char name[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, name, sizeof name);
            reply.address = QString::fromLatin1(name);
            reply.data = QByteArray(reinterpret_cast<const char*>(buf + off + sizeof(icmphdr)),
                                    qsizetype(size_t(got) - off - sizeof(icmphdr)));
            return finish(IpSuccess);
        }
        // The sender is not compared with the target, because such an error often comes from a
        // router on the way. The quoted request decides instead.
        if (raw
            && (in.type == ICMP_DEST_UNREACH || in.type == ICMP_TIME_EXCEEDED || in.type == ICMP_PARAMETERPROB
                || in.type == ICMP_SOURCE_QUENCH)) {
            // The error quotes our request: its IP header, then its ICMP header.
            const size_t inner = off + sizeof(icmphdr);
            if (size_t(got) < inner + sizeof(iphdr))
                continue;
            const size_t innerIcmp = inner + size_t(reinterpret_cast<const iphdr*>(buf + inner)->ihl) * 4;
            // With plain 20-byte IP headers the quoted ICMP header starts at 20 + 8 + 20 = 48, so
            // the packet needs at least 56 bytes.
            if (size_t(got) < innerIcmp + sizeof(icmphdr))
                continue;
            icmphdr quoted;
            std::memcpy(&quoted, buf + innerIcmp, sizeof quoted);
            // Errors about other traffic of this machine arrive here as well; type, identifier and
            // sequence together pick out this request.
            if (quoted.type != ICMP_ECHO || ntohs(quoted.un.echo.id) != ident || ntohs(quoted.un.echo.sequence) != seq)
                continue;
            return finish(statusOfIcmpError(in.type, in.code));
        }
    }
}

} // namespace net

#pragma once
// One ICMP echo to an IPv4 address, reported as the IP status codes the
// units' tools know (0 answered, 11010 timed out, ...). Uses an ICMP datagram
// socket (net.ipv4.ping_group_range), falling back to a raw socket where the
// process may open one (root or CAP_NET_RAW). Blocks for at most the time-out.
#include <QByteArray>
#include <QString>

namespace net {

enum IpStatus : qint32 {
    IpSuccess = 0,
    IpBufTooSmall = 11001,
    IpDestNetUnreachable = 11002,
    IpDestHostUnreachable = 11003,
    IpDestProtUnreachable = 11004,
    IpDestPortUnreachable = 11005,
    IpNoResources = 11006,
    IpBadOption = 11007,
    IpHwError = 11008,
    IpPacketTooBig = 11009,
    IpReqTimedOut = 11010,
    IpBadReq = 11011,
    IpBadRoute = 11012,
    IpTtlExpiredTransit = 11013,
    IpTtlExpiredReassem = 11014,
    IpParamProblem = 11015,
    IpSourceQuench = 11016,
    IpOptionTooBig = 11017,
    IpBadDestination = 11018,
    IpNegotiatingIpsec = 11032,
    IpGeneralFailure = 11050,
};

// Why PingAddress returned -1 without sending.
enum class EchoNotSent {
    No,         // an echo was sent
    BadAddress, // not a usable address
    NoSocket,   // no ICMP socket, datagram or raw, could be opened
};

// What an echo left: the status and the round trip of the answer.
struct EchoReply {
    EchoNotSent notSent = EchoNotSent::No;
    QString address; // the replying address (empty when none answered)
    qint32 status = 0;
    quint32 roundTripTime = 0; // milliseconds
    QByteArray data;           // the echoed payload
};

// The text of an IP status code; "Unknown Response" for any other.
QString GetIcmpStatusText(qint32 code);

// One echo of payload to address (dotted IPv4 text as inet_addr reads it).
// Returns -1 without sending when the address is not usable (not an address,
// 0.0.0.0 or 255.255.255.255) or no ICMP socket can be opened; otherwise the
// reply's status, which is non-zero for every failed echo (a time-out is
// 11010).
qint32 PingAddress(const QString& address, EchoReply& reply, int timeoutMs = 1000,
                   const QByteArray& payload = QByteArrayLiteral("hello"));

// Tests: replaces how the ICMP socket is opened (returns a descriptor, or -1
// for none; *raw tells which kind it is). Null restores the real one. Returns
// the previous opener.
using IcmpSocketOpener = int (*)(bool* raw);
IcmpSocketOpener setIcmpSocketOpener(IcmpSocketOpener opener);

} // namespace net

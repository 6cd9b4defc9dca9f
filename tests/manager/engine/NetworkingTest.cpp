/*
 * Checks the result codes and texts of a ping for a reachable address, unusable addresses and a
 * socket that cannot be opened. The last case swaps in an opener that fails.
 */
#include "manager/engine/Networking.h"

#include <gtest/gtest.h>

using namespace manager;

namespace {

int noSocket(bool* raw)
{
    *raw = false;
    return -1;
}

} // namespace

TEST(NetPing, Loopback)
{
    net::EchoReply probe;
    // Probes first, since opening an ICMP socket may need rights that the test machine does not
    // grant.
    if (net::PingAddress(QStringLiteral("127.0.0.1"), probe) == -1)
        GTEST_SKIP() << "no ICMP socket may be opened here";
    clsNetworking ping;
    ping.NetPing(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ping.IPAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ping.Result, 0);
    EXPECT_EQ(ping.Response, QStringLiteral("Success!"));
}

TEST(NetPing, UnusableAddressesAndNoSocket)
{
    clsNetworking ping;
    for (const char* address : {"0.0.0.0", "abc"}) {
        ping.NetPing(QString::fromLatin1(address));
        EXPECT_EQ(ping.Result, -1) << address;
        EXPECT_EQ(ping.Response, QStringLiteral("Unknown Response")) << address;
    }

    const net::IcmpSocketOpener previous = net::setIcmpSocketOpener(noSocket);
    ping.NetPing(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ping.Result, -99);
    EXPECT_EQ(ping.Response, QStringLiteral("WinSock Error"));
    // Put back so that later pings in this process open real sockets again.
    net::setIcmpSocketOpener(previous);

    // The platform echo tells the two cases apart.
    net::EchoReply reply;
    // The return value is -1 here too; notSent carries the reason.
    EXPECT_EQ(net::PingAddress(QStringLiteral("abc"), reply), -1);
    EXPECT_EQ(reply.notSent, net::EchoNotSent::BadAddress);
}

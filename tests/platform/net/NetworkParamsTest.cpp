/*
 * Checks how network settings are read from system text files and how the adapter list is put
 * together. The parser tests pass literal text, while the lease and host name tests write files
 * into a temporary folder and point NetworkInfoPaths at them, so their results do not hang on the
 * machine's own configuration. The last test goes the other way: it reads the live system and
 * compares it with what the ip tool prints.
 */
#include "platform/net/NetworkInfo.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <arpa/inet.h>
#include <net/if.h>

using namespace net;

namespace {

// Turns a prefix length from 0 to 32 into a dotted mask, so 24 gives 0xFFFFFF00 and then
// 255.255.255.0. Zero has its own branch because shifting a 32-bit value by 32 is undefined in
// C++.
QString maskOfPrefix(int prefix)
{
    const quint32 m = prefix == 0 ? 0 : quint32(0xFFFFFFFFu << (32 - prefix));
    in_addr a{};
    // inet_ntop expects network byte order; without htonl a little-endian machine would print the
    // mask's bytes reversed.
    a.s_addr = htonl(m);
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

} // namespace

TEST(NetworkParams, ResolvConf)
{
    QString domain;
    // Covers indented lines, a comment behind the address, a nameserver without a value, which is
    // skipped, and a last line with no line end, which still counts. The domain is the first name
    // on the search line.
    const QStringList servers = parseResolvConf("# comment\n"
                                                "search example.org other.org\n"
                                                "nameserver 192.0.2.53\n"
                                                "  nameserver   fd00::53  # v6\n"
                                                "options edns0\n"
                                                "nameserver\n"
                                                "nameserver 198.51.100.1",
                                                &domain);
    EXPECT_EQ(servers, QStringList({"192.0.2.53", "fd00::53", "198.51.100.1"}));
    EXPECT_EQ(domain, "example.org");
    EXPECT_TRUE(parseResolvConf("").isEmpty());
}

TEST(NetworkParams, DefaultGatewaysFromTheRouteTable)
{
    // Addresses in this table are hexadecimal with the bytes reversed: 010200C0 reads back to
    // front as C0 00 02 01, which is 192.0.2.1. A row counts when its destination is zero and its
    // flags hold both up (1) and gateway (2), so 0003 passes, while 0001 and 0002 do not.
    const QByteArray table = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                             "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                             "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                             "wlan0\t00000000\t0164A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                             "eth1\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" // not up
                             "garbage line\n";
    const auto gws = parseDefaultGateways(table);
    ASSERT_EQ(gws.size(), 2u);
    EXPECT_EQ(gws[0], std::make_pair(QStringLiteral("eth0"), QStringLiteral("192.0.2.1")));
    EXPECT_EQ(gws[1], std::make_pair(QStringLiteral("wlan0"), QStringLiteral("192.168.100.1")));
}

TEST(NetworkParams, Leases)
{
    // The file gives only a lifetime, so the caller passes the time the lease was obtained:
    // 1700000000 + 3600 = 1700003600.
    const DhcpLease nd = parseNetworkdLease("# This is private data.\nADDRESS=192.0.2.2\nSERVER_ADDRESS=192.0.2.1\n"
                                            "LIFETIME=3600\n",
                                            1700000000);
    EXPECT_EQ(nd.server, "192.0.2.1");
    EXPECT_EQ(nd.obtained, 1700000000);
    EXPECT_EQ(nd.expires, 1700003600);
    // A server address that cannot be parsed makes the whole lease invalid.
    EXPECT_FALSE(parseNetworkdLease("ADDRESS=192.0.2.2\nSERVER_ADDRESS=not-an-address\n", 1).valid());

    // Both ways of writing the expiry appear: a weekday number with a UTC date and time, and epoch
    // seconds with a trailing comment. The start is not in the file and is worked out as expiry
    // less lease time, here 1700000100 - 100 = 1700000000.
    const QByteArray dh = "lease {\n  interface \"eth0\";\n  fixed-address 10.0.0.5;\n"
                          "  option dhcp-server-identifier 10.0.0.1;\n  option dhcp-lease-time 600;\n"
                          "  expire 2 2024/01/02 03:04:05;\n}\n"
                          "lease {\n  interface \"eth1\";\n  option dhcp-server-identifier 10.9.9.9;\n}\n"
                          "lease {\n  interface \"eth0\";\n  option dhcp-server-identifier 10.0.0.2;\n"
                          "  option dhcp-lease-time 100;\n  expire epoch 1700000100; # Tue\n}\n";
    const DhcpLease l = parseDhclientLeases(dh, QStringLiteral("eth0"));
    EXPECT_EQ(l.server, "10.0.0.2"); // the last lease of the interface
    EXPECT_EQ(l.expires, 1700000100);
    EXPECT_EQ(l.obtained, 1700000000);
    // Cutting the text before the eth1 block leaves the first eth0 lease as the last one, so its
    // dated expiry can be checked.
    const DhcpLease first = parseDhclientLeases(dh.left(dh.indexOf("lease {\n  interface \"eth1\"")), "eth0");
    EXPECT_EQ(first.server, "10.0.0.1");
    EXPECT_EQ(first.expires, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(first.obtained, first.expires - 600);
    EXPECT_FALSE(parseDhclientLeases(dh, "wlan0").valid());
}

TEST(NetworkParams, LeaseFilesMakeTheAdapterDhcpEnabled)
{
    QTemporaryDir dir;
    NetworkInfoPaths paths;
    paths.networkdLeases = dir.path() + "/leases";
    paths.dhclientLeaseDirs = {dir.path() + "/dhcp"};
    paths.routeTable = dir.path() + "/route";
    QDir().mkpath(paths.networkdLeases);
    QDir().mkpath(dir.path() + "/dhcp");
    {
        // Lease files are named by interface index, not by name. The inner block closes the file,
        // so its buffered text is on disk before GetAdaptersInfo reads it.
        QFile f(paths.networkdLeases + u'/' + QString::number(if_nametoindex("lo")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SERVER_ADDRESS=127.0.0.9\nLIFETIME=60\n");
    }
    {
        QFile f(paths.routeTable);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
                "lo\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    }
    std::vector<AdapterInfo> list;
    ASSERT_EQ(GetAdaptersInfo(list, paths), 0);
    const auto lo = std::find_if(list.begin(), list.end(), [](const AdapterInfo& a) { return a.name == "lo"; });
    // Must stay an assertion: the lines below dereference lo, which would be the end iterator if
    // no such adapter were listed.
    ASSERT_NE(lo, list.end());
    EXPECT_EQ(lo->type, AdapterLoopback);
    EXPECT_TRUE(lo->dhcpEnabled);
    EXPECT_EQ(lo->dhcpServer, "127.0.0.9");
    // Only the difference is fixed, because the lease text holds a lifetime of 60 and no start
    // time.
    EXPECT_EQ(lo->leaseExpires - lo->leaseObtained, 60);
    EXPECT_EQ(lo->gateways, QStringList{"127.0.0.1"});
}

TEST(NetworkParams, HostNameAndForwarding)
{
    QTemporaryDir dir;
    NetworkInfoPaths paths;
    paths.resolvConf = dir.path() + "/resolv.conf";
    paths.ipForward = dir.path() + "/ip_forward";
    QFile r(paths.resolvConf);
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    r.write("nameserver 192.0.2.53\n");
    // Closed by hand because r and f live until the end of the test, and unflushed text would be
    // missing when GetNetworkParams reads the files.
    r.close();
    QFile f(paths.ipForward);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\n");
    f.close();
    NetworkParams p;
    ASSERT_EQ(GetNetworkParams(p, paths), 0);
    // The name belongs to the machine running the test, so it can only be checked for not being
    // empty.
    EXPECT_FALSE(p.hostName.isEmpty());
    EXPECT_EQ(p.dnsServers, QStringList{"192.0.2.53"});
    EXPECT_TRUE(p.enableRouting);
    EXPECT_EQ(p.nodeType, 0u);
    EXPECT_FALSE(p.enableProxy);
}

// The adapters as `ip -j addr` lists them: same order, hardware addresses,
// IPv4 addresses and masks.
TEST(NetworkParams, AdaptersMatchIpAddr)
{
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (ip.isEmpty())
        GTEST_SKIP() << "ip is not installed";
    QProcess p;
    p.start(ip, {"-j", "addr"});
    ASSERT_TRUE(p.waitForFinished(testsupport::kEventWaitMs));
    const QJsonArray links = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    // Output that is not JSON also ends up as an empty array, so this catches a failed run of ip
    // as well.
    ASSERT_FALSE(links.isEmpty());

    std::vector<AdapterInfo> list;
    // No paths are passed, so the real system files are used.
    ASSERT_EQ(GetAdaptersInfo(list), 0);
    // The loop below indexes list by the position in links, so unequal sizes have to stop the test
    // here.
    ASSERT_EQ(list.size(), size_t(links.size()));
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QJsonObject link = links[i].toObject();
        const AdapterInfo& a = list[size_t(i)];
        SCOPED_TRACE(a.name.toStdString());
        EXPECT_EQ(a.name, link["ifname"].toString());
        EXPECT_EQ(a.index, quint32(link["ifindex"].toInt()));
        const QString mac = link["address"].toString();
        if (!mac.isEmpty() && link["link_type"].toString() != "none") {
            // Compares at most 8 bytes: 8 * 3 - 1 = 23 characters, two digits for each byte and
            // the colons between them. A 6-byte Ethernet address has 17 and is compared whole;
            // longer link addresses are expected to be cut.
            EXPECT_EQ(QString::fromLatin1(a.hardwareAddress.toHex(':')), mac.left(8 * 3 - 1));
        }
        std::vector<std::pair<QString, QString>> want;
        for (const QJsonValue v : link["addr_info"].toArray()) {
            const QJsonObject ai = v.toObject();
            if (ai["family"].toString() == "inet")
                want.emplace_back(ai["local"].toString(), maskOfPrefix(ai["prefixlen"].toInt()));
        }
        // An adapter without IPv4 is expected to report one pair of zero addresses, not an empty
        // list.
        if (want.empty())
            want.emplace_back("0.0.0.0", "0.0.0.0");
        EXPECT_EQ(a.addresses, want);
        if (link["link_type"].toString() == "loopback") {
            EXPECT_EQ(a.type, AdapterLoopback);
        }
        if (link["link_type"].toString() == "ether") {
            EXPECT_EQ(a.type, AdapterEthernet);
        }
    }
}

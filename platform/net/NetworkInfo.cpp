/*
 * Turns the system's interface list and a few text files into plain structs. The parsers work only
 * on the bytes they are given, while the two collecting functions read the files named in the
 * paths argument and pass their contents on. A file that cannot be opened counts as empty, so its
 * values stay at their defaults; only a failing host name or interface query gives an error code.
 * For adapters, the interface list is merged by index first, and gateways and leases are then
 * matched to it by name or index.
 */
#include "platform/net/NetworkInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <unistd.h>

namespace net {

namespace {

// Empty bytes come back both for an empty file and for one that cannot be opened; ok tells the two
// apart. Content beyond 1 MiB (1 << 20 bytes) is cut off.
QByteArray readSmallFile(const QString& path, bool* ok = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return f.read(1 << 20);
}

// A null pointer or another address family gives an empty string, so an interface address without
// a netmask gets an empty mask text.
QString ipv4Text(const sockaddr* sa)
{
    if (!sa || sa->sa_family != AF_INET)
        return QString();
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

// The kernel's numbers differ from the report's and must be mapped: ARPHRD_ETHER is 1, which here
// would mean AdapterOther, while Ethernet is 6.
quint32 adapterTypeOf(unsigned short hatype)
{
    switch (hatype) {
    case ARPHRD_ETHER:
    case ARPHRD_EETHER: return AdapterEthernet;
    case ARPHRD_IEEE802_TR:
    case ARPHRD_IEEE802: return AdapterTokenRing;
    case ARPHRD_FDDI: return AdapterFddi;
    case ARPHRD_PPP: return AdapterPpp;
    case ARPHRD_LOOPBACK: return AdapterLoopback;
    case ARPHRD_SLIP:
    case ARPHRD_CSLIP:
    case ARPHRD_SLIP6:
    case ARPHRD_CSLIP6: return AdapterSlip;
    default: return AdapterOther;
    }
}

// inet_pton takes only the full four-part decimal form, so a short form such as "10.1" is refused.
bool isIpv4(const QString& s)
{
    in_addr a{};
    return ::inet_pton(AF_INET, s.toLatin1().constData(), &a) == 1;
}

// The networkd file is found by interface index and wins if it names a server; otherwise the
// dhclient files are searched by interface name. Without a match the result is not valid().
DhcpLease leaseFor(const AdapterInfo& a, const NetworkInfoPaths& paths)
{
    const QString networkd = paths.networkdLeases + u'/' + QString::number(a.index);
    bool ok = false;
    const QByteArray text = readSmallFile(networkd, &ok);
    if (ok) {
        DhcpLease l = parseNetworkdLease(text, QFileInfo(networkd).lastModified().toSecsSinceEpoch());
        if (l.valid())
            return l;
    }
    // dhclient files: the newest lease of the interface in the newest file.
    DhcpLease best;
    qint64 bestTime = -1;
    for (const QString& dir : paths.dhclientLeaseDirs) {
        const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.lease"), QStringLiteral("*.leases")},
                                                            QDir::Files | QDir::Readable);
        for (const QFileInfo& fi : files) {
            const DhcpLease l = parseDhclientLeases(readSmallFile(fi.filePath()), a.name);
            // The comparison is strict, so of two files changed in the same second the one found
            // first stays.
            if (l.valid() && fi.lastModified().toSecsSinceEpoch() > bestTime) {
                best = l;
                bestTime = fi.lastModified().toSecsSinceEpoch();
            }
        }
    }
    return best;
}

} // namespace

// Text after # or ; is dropped, and tabs count as blanks. The first domain or search line sets the
// domain, with its first name only: "search a b" gives "a". A domain that is not empty on entry is
// kept.
QStringList parseResolvConf(const QByteArray& text, QString* domain)
{
    QStringList servers;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw).section(u'#', 0, 0).section(u';', 0, 0).simplified();
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 2 && words[0] == QStringLiteral("nameserver"))
            servers.append(words[1]);
        else if (domain && words.size() >= 2
                 && (words[0] == QStringLiteral("domain") || words[0] == QStringLiteral("search")) && domain->isEmpty())
            *domain = words[1];
    }
    return servers;
}

std::vector<std::pair<QString, QString>> parseDefaultGateways(const QByteArray& text)
{
    std::vector<std::pair<QString, QString>> out;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 8)
            continue;
        bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
        const quint32 dest = f[1].toUInt(&ok1, 16);
        const quint32 gw = f[2].toUInt(&ok2, 16);
        const quint32 flags = f[3].toUInt(&ok3, 16);
        const quint32 mask = f[7].toUInt(&ok4, 16);
        // A default route has destination and mask 0. Flag 0x1 means the route is up, 0x2 that it
        // goes through a gateway.
        if (!ok1 || !ok2 || !ok3 || !ok4 || dest != 0 || mask != 0 || !(flags & 0x1) || !(flags & 0x2))
            continue;
        // The table holds addresses in network byte order read as host numbers.
        in_addr a{};
        // On a little-endian machine the text 0101A8C0 lies in memory as C0 A8 01 01, already in
        // network order; a byte swap here would reverse the address.
        a.s_addr = gw;
        char buf[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &a, buf, sizeof buf);
        out.emplace_back(QString::fromLatin1(f[0]), QString::fromLatin1(buf));
    }
    return out;
}

DhcpLease parseNetworkdLease(const QByteArray& text, qint64 mtime)
{
    DhcpLease l;
    qint64 lifetime = 0;
    for (const QByteArray& raw : text.split('\n')) {
        const qsizetype eq = raw.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = raw.left(eq).trimmed();
        const QString value = QString::fromLatin1(raw.mid(eq + 1).trimmed());
        if (key == "SERVER_ADDRESS" && isIpv4(value))
            l.server = value;
        else if (key == "LIFETIME")
            lifetime = value.toLongLong();
    }
    // Done after the loop because the keys may come in any order. With mtime 1000 and LIFETIME
    // 3600 the lease expires at 4600; if either is missing or zero, expires stays 0, meaning not
    // known.
    if (l.valid()) {
        l.obtained = mtime > 0 ? mtime : 0;
        l.expires = l.obtained > 0 && lifetime > 0 ? l.obtained + lifetime : 0;
    }
    return l;
}

// Later blocks replace earlier ones, but a block for another interface or without a valid server
// address is passed over and leaves the previous result standing.
DhcpLease parseDhclientLeases(const QByteArray& text, const QString& interfaceName)
{
    DhcpLease last;
    const QString all = QString::fromLatin1(text);
    static const QRegularExpression block(QStringLiteral("lease\\s*\\{([^}]*)\\}"));
    static const QRegularExpression iface(QStringLiteral("\\binterface\\s+\"([^\"]*)\"\\s*;"));
    static const QRegularExpression server(QStringLiteral("option\\s+dhcp-server-identifier\\s+([0-9.]+)\\s*;"));
    static const QRegularExpression leaseTime(QStringLiteral("option\\s+dhcp-lease-time\\s+([0-9]+)\\s*;"));
    // Two forms are read: a weekday digit with date and time (groups 1 to 6), or epoch seconds
    // (group 7). Any other text, such as "never", leaves the expiry at 0.
    static const QRegularExpression expire(QStringLiteral(
        "\\bexpire\\s+(?:\\d\\s+(\\d{4})/(\\d{1,2})/(\\d{1,2})\\s+(\\d{1,2}):(\\d{2}):(\\d{2})|epoch\\s+(\\d+))"));
    auto it = block.globalMatch(all);
    while (it.hasNext()) {
        const QString body = it.next().captured(1);
        const auto mi = iface.match(body);
        if (!mi.hasMatch() || mi.captured(1) != interfaceName)
            continue;
        const auto ms = server.match(body);
        if (!ms.hasMatch() || !isIpv4(ms.captured(1)))
            continue;
        DhcpLease l;
        l.server = ms.captured(1);
        const auto me = expire.match(body);
        if (me.hasMatch()) {
            if (!me.captured(7).isEmpty()) {
                l.expires = me.captured(7).toLongLong();
            } else {
                const QDateTime t(QDate(me.captured(1).toInt(), me.captured(2).toInt(), me.captured(3).toInt()),
                                  QTime(me.captured(4).toInt(), me.captured(5).toInt(), me.captured(6).toInt()),
                                  Qt::UTC);
                if (t.isValid())
                    l.expires = t.toSecsSinceEpoch();
            }
        }
        const auto mt = leaseTime.match(body);
        // The start is counted back from the end: expiry 10000 with a lease time of 3600 gives
        // 6400. Without an expiry there is nothing to count from.
        if (l.expires > 0 && mt.hasMatch())
            l.obtained = l.expires - mt.captured(1).toLongLong();
        if (l.obtained < 0)
            l.obtained = 0;
        last = l;
    }
    return last;
}

int GetNetworkParams(NetworkParams& out, const NetworkInfoPaths& paths)
{
    out = NetworkParams{};
    char host[256] = {};
    // One byte is held back so that a name cut to fit still ends in the zero set above.
    if (::gethostname(host, sizeof host - 1) != 0)
        return errno ? errno : EIO;
    out.hostName = QString::fromLocal8Bit(host);
    // The domain must be empty here for the parser to fill it, which the reset of out ensures.
    out.dnsServers = parseResolvConf(readSmallFile(paths.resolvConf), &out.domainName);
    out.enableRouting = readSmallFile(paths.ipForward).trimmed() == "1";
    return 0;
}

int GetAdaptersInfo(std::vector<AdapterInfo>& out, const NetworkInfoPaths& paths)
{
    out.clear();
    ifaddrs* list = nullptr;
    // The EIO fallback keeps a failure from returning 0, which callers read as success.
    if (::getifaddrs(&list) != 0)
        return errno ? errno : EIO;
    // getifaddrs gives an interface one entry per address, so entries are merged by index; the map
    // also puts the result in index order.
    std::map<quint32, AdapterInfo> byIndex;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_name)
            continue;
        const quint32 index = ::if_nametoindex(i->ifa_name);
        // An interface removed since the list was taken has no index any more.
        if (index == 0)
            continue;
        AdapterInfo& a = byIndex[index];
        a.index = index;
        a.name = a.description = QString::fromLocal8Bit(i->ifa_name);
        // The adapter is already in the map by now, so one without any address is still reported.
        if (!i->ifa_addr)
            continue;
        if (i->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
            a.type = adapterTypeOf(ll->sll_hatype);
            // sll_addr is declared with 8 bytes, but sll_halen can be larger (20 for InfiniBand),
            // hence the limit.
            a.hardwareAddress = QByteArray(reinterpret_cast<const char*>(ll->sll_addr), qMin<int>(ll->sll_halen, 8));
        } else if (i->ifa_addr->sa_family == AF_INET) {
            a.addresses.emplace_back(ipv4Text(i->ifa_addr), ipv4Text(i->ifa_netmask));
        }
    }
    ::freeifaddrs(list);

    const auto gateways = parseDefaultGateways(readSmallFile(paths.routeTable));
    for (auto& [index, a] : byIndex) {
        Q_UNUSED(index);
        if (a.addresses.empty())
            a.addresses.emplace_back(QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0"));
        for (const auto& [name, gw] : gateways) {
            if (name == a.name)
                a.gateways.append(gw);
        }
        // Needs the index and name set in the first loop, as the lease files are looked up by
        // both.
        const DhcpLease lease = leaseFor(a, paths);
        if (lease.valid()) {
            a.dhcpEnabled = true;
            a.dhcpServer = lease.server;
            a.leaseObtained = lease.obtained;
            a.leaseExpires = lease.expires;
        }
        out.push_back(std::move(a));
    }
    return 0;
}

// Read from the environment at each call; an empty value counts as unset. Both lease defaults in
// NetworkInfoPaths use it, so a set folder replaces the networkd and the dhclient places alike.
std::optional<QString> NetworkInfoPaths::leaseFolderOverride()
{
    const QByteArray dir = qgetenv("ORVANE_DHCP_LEASES_DIR");
    if (dir.isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(dir);
}

} // namespace net

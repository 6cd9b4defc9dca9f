#pragma once
// The PC's network parameters and adapters, as the studio's network report
// lists them: host name and DNS servers (/etc/resolv.conf), IP forwarding,
// and per interface (getifaddrs, in interface order) its hardware type and
// address, IPv4 addresses, default gateways (/proc/net/route) and, where the
// running network service keeps one, its DHCP lease (systemd-networkd,
// dhclient and NetworkManager's dhclient lease files). NetBIOS and WINS have no Linux
// source: their values stay empty, zero or false.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <utility>
#include <vector>

namespace net {

struct NetworkParams {
    QString hostName;
    QString domainName;
    QStringList dnsServers; // in resolv.conf order
    quint32 nodeType = 0;   // NetBIOS node type; 0: none
    QString scopeId;
    bool enableRouting = false;
    bool enableProxy = false;
    bool enableDns = false;
};

// Adapter types as the report names them.
enum AdapterType : quint32 {
    AdapterOther = 1,
    AdapterEthernet = 6,
    AdapterTokenRing = 9,
    AdapterFddi = 15,
    AdapterPpp = 23,
    AdapterLoopback = 24,
    AdapterSlip = 28,
};

struct AdapterInfo {
    QString name;        // interface name
    QString description; // the interface name as well; Linux keeps no other
    quint32 index = 0;
    quint32 type = AdapterOther;
    QByteArray hardwareAddress; // at most 8 bytes
    bool dhcpEnabled = false;
    // (address, mask); an adapter without IPv4 address has ("0.0.0.0", "0.0.0.0").
    std::vector<std::pair<QString, QString>> addresses;
    QStringList gateways; // empty when none
    QString dhcpServer;   // empty without a lease
    QString primaryWins;
    QString secondaryWins;
    qint64 leaseObtained = 0; // seconds since 1970, 0 when not known
    qint64 leaseExpires = 0;
};

// Where the readers look; tests point them at files of their own.
struct NetworkInfoPaths {
    QString resolvConf = QStringLiteral("/etc/resolv.conf");
    QString routeTable = QStringLiteral("/proc/net/route");
    QString ipForward = QStringLiteral("/proc/sys/net/ipv4/ip_forward");
    QString networkdLeases = leaseFolderOverride().value_or(QStringLiteral("/run/systemd/netif/leases"));
    QStringList dhclientLeaseDirs =
        leaseFolderOverride() ? QStringList{*leaseFolderOverride()}
                              : QStringList{QStringLiteral("/var/lib/dhcp"), QStringLiteral("/var/lib/dhclient"),
                                            QStringLiteral("/var/lib/NetworkManager")};

    // ORVANE_DHCP_LEASES_DIR, when set, is the one folder searched for leases: the tests
    // point it at an empty folder, so no run pings this machine's DHCP servers.
    static std::optional<QString> leaseFolderOverride();
};

// 0 on success, else an errno value.
int GetNetworkParams(NetworkParams& out, const NetworkInfoPaths& paths = {});
int GetAdaptersInfo(std::vector<AdapterInfo>& out, const NetworkInfoPaths& paths = {});

// The pieces, for tests.
QStringList parseResolvConf(const QByteArray& text, QString* domain = nullptr);
// Gateways of /proc/net/route, per interface name, in table order.
std::vector<std::pair<QString, QString>> parseDefaultGateways(const QByteArray& text);

struct DhcpLease {
    QString server;
    qint64 obtained = 0;
    qint64 expires = 0;
    bool valid() const { return !server.isEmpty(); }
};
// A systemd-networkd lease file (KEY=value lines); mtime stands for the time obtained.
DhcpLease parseNetworkdLease(const QByteArray& text, qint64 mtime);
// The last lease for the interface in a dhclient lease file.
DhcpLease parseDhclientLeases(const QByteArray& text, const QString& interfaceName);

} // namespace net

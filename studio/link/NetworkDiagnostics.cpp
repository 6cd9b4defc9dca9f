#include "studio/link/NetworkDiagnostics.h"

#include "library/SettingsAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <exception>

namespace unitlink {

namespace {

const QString kSettings = QStringLiteral("Settings");

QString adapterTypeLine(quint32 type)
{
    switch (type) {
    case net::AdapterEthernet: return QStringLiteral("Adapter name: Ethernet adapter ");
    case net::AdapterTokenRing: return QStringLiteral("Adapter name: Token Ring adapter ");
    case net::AdapterFddi: return QStringLiteral("Adapter name: FDDI adapter ");
    case net::AdapterPpp: return QStringLiteral("Adapter name: PPP adapter");
    case net::AdapterLoopback: return QStringLiteral("Adapter name: Loopback adapter ");
    case net::AdapterSlip: return QStringLiteral("Adapter name: Slip adapter ");
    default: return QStringLiteral("Adapter name: Other adapter ");
    }
}

QString nodeTypeLine(quint32 type)
{
    switch (type) {
    case 1: return QStringLiteral("Node type: Broadcast");
    case 2: return QStringLiteral("Node type: Peer to peer");
    case 4: return QStringLiteral("Node type: Mixed");
    case 8: return QStringLiteral("Node type: Hybrid");
    default: return QStringLiteral("Unknown node type");
    }
}

} // namespace

NetworkDiagnostics::NetworkDiagnostics(StudioState& state, const ProgramLog& log, NetworkPanelView& panel,
                                       RemoteLinkView& remote, Sources sources)
    : s_(state), log_(log), panel_(panel), remote_(remote), src_(std::move(sources))
{
    if (!src_.networkParams)
        src_.networkParams = [](net::NetworkParams& p) { return net::GetNetworkParams(p); };
    if (!src_.adapters)
        src_.adapters = [](std::vector<net::AdapterInfo>& a) { return net::GetAdaptersInfo(a); };
}

QString NetworkDiagnostics::TrimAtNull(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString NetworkDiagnostics::hardwareAddressText(const QByteArray& bytes)
{
    QStringList parts;
    for (const char b : bytes)
        parts.append(QString::number(quint8(b), 16).toUpper());
    return parts.join(u'-');
}

QString NetworkDiagnostics::leaseTimeText(qint64 seconds)
{
    if (seconds == 0)
        return QString();
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return QLocale().toString(t, QStringLiteral("dddd, MMM d HH:mm:ss yyyy"));
}

void NetworkDiagnostics::writeLine(const QString& line, bool newLog) const
{
    log_.WriteLogLine(line, newLog);
}

void NetworkDiagnostics::reportError(const QString& prefix, int number, const QString& description) const
{
    forms::MsgBox(prefix + QString::number(number) + QStringLiteral("  ") + description, forms::vbOKOnly);
}

void NetworkDiagnostics::UpdateNetworkInfo(std::function<void()> done)
{
    if (running_)
        return;
    running_ = true;
    auto finish = [this, done = std::move(done)](qint32 result) {
        fillPanel(result);
        panel_.SetUpdateNetworkInfoEnabled(true);
        running_ = false;
        if (done)
            done();
    };
    try {
        panel_.SetUpdateNetworkInfoEnabled(false);
        panel_.ResetAdapterList({QStringLiteral("IP Address"), QStringLiteral("Subnet Mask"),
                                 QStringLiteral("DHCP Server"), QStringLiteral("DHCP Status")});
        panel_.HideNetworkIcons();
        const QString value =
            orvanetalun::readSetting(s_.SettingsRegistry.get(), kSettings, SettingKey, QStringLiteral("1"));
        if (vb::Val(value) == 1) {
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kSettings, SettingKey, QStringLiteral("1"));
            WriteNetworkDiagnostics(std::move(finish));
        } else {
            finish(Disabled);
        }
    } catch (const vb::VbError& e) {
        reportError(QStringLiteral("Error UpdateNetworkInfo: "), e.number(), e.description());
        panel_.SetUpdateNetworkInfoEnabled(true);
        running_ = false;
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Error UpdateNetworkInfo: "), 51, QString::fromLocal8Bit(e.what()));
        panel_.SetUpdateNetworkInfoEnabled(true);
        running_ = false;
    }
}

void NetworkDiagnostics::fillPanel(qint32 result)
{
    try {
        switch (result) {
        case AllAnswered:
        case DhcpPingFailed:
            for (const AdapterSummary& a : adapters_) {
                if (!a.DHCPServer.isEmpty())
                    panel_.AddAdapterRow(
                        {a.IPAddress, a.SubnetMask, a.DHCPServer,
                         a.DHCPPingResult != 0 ? QStringLiteral("Unreachable") : QStringLiteral("Good")});
                else
                    panel_.AddAdapterRow({a.IPAddress, a.SubnetMask, QStringLiteral("Disabled"), QString()});
            }
            break;
        case Disabled:
            panel_.AddAdapterRow({QStringLiteral("Network Diagnostics Disabled.")});
            remote_.SetNetworkStatusText(QStringLiteral("Network Diagnostics Disabled."));
            remote_.ShowBadNetworkIcon();
            break;
        case NoNetworkParams:
            remote_.ShowBadNetworkIcon();
            remote_.SetNetworkStatusText(
                QStringLiteral("No TCP/IP installation detected.  Check with your network administrator."));
            break;
        default:
            remote_.ShowBadNetworkIcon();
            remote_.SetNetworkStatusText(
                QStringLiteral("Unknown error in your network configuration. Check with your network administrator."));
            break;
        }
    } catch (const vb::VbError& e) {
        reportError(QStringLiteral("Error UpdateNetworkInfo: "), e.number(), e.description());
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Error UpdateNetworkInfo: "), 51, QString::fromLocal8Bit(e.what()));
    }
}

void NetworkDiagnostics::WriteNetworkDiagnostics(const std::function<void(qint32)>& done)
{
    qint32 result = AllAnswered;
    try {
        net::NetworkParams p;
        int rc = src_.networkParams(p);
        writeLine(QStringLiteral("*****Network Parameters*****"), true);
        if (rc != 0) {
            writeLine(QStringLiteral("GetNetworkParams sizing failed with error ") + QString::number(rc));
            done(NoNetworkParams);
            return;
        }
        writeLine(QStringLiteral("Host Name: ") + TrimAtNull(p.hostName));
        writeLine(QStringLiteral("DNS Servers: ") + (p.dnsServers.isEmpty() ? QString() : TrimAtNull(p.dnsServers[0])));
        for (qsizetype i = 1; i < p.dnsServers.size(); ++i)
            writeLine(QStringLiteral("DNS Servers:  ") + TrimAtNull(p.dnsServers[i]));
        writeLine(nodeTypeLine(p.nodeType));
        writeLine(QStringLiteral("NetBIOS Scope ID: ") + TrimAtNull(p.scopeId));
        writeLine(p.enableRouting ? QStringLiteral("IP Routing Enabled") : QStringLiteral("IP Routing not enabled"));
        writeLine(p.enableProxy ? QStringLiteral("WINS Proxy Enabled ") : QStringLiteral("WINS Proxy not Enabled "));
        writeLine(p.enableDns ? QStringLiteral("NetBIOS Resolution Uses DNS ")
                              : QStringLiteral("NetBIOS Resolution Does not use DNS  "));

        std::vector<net::AdapterInfo> list;
        rc = src_.adapters(list);
        if (rc != 0) {
            writeLine(QStringLiteral("GetAdaptersInfo sizing failed with error ") + QString::number(rc));
            done(NoAdapterList);
            return;
        }
        writeLine(QStringLiteral("======================="));
        writeLine(QStringLiteral(" "));
        writeLine(QStringLiteral("*****Adapter Info*****"));
        adapters_.clear();
        for (const net::AdapterInfo& a : list) {
            adapters_.emplace_back();
            writeLine(adapterTypeLine(a.type));
            writeLine(QStringLiteral("AdapterDescription: ") + TrimAtNull(a.description));
            writeLine(QStringLiteral("Physical Address: ") + hardwareAddressText(a.hardwareAddress.left(8)));
            writeLine(a.dhcpEnabled ? QStringLiteral("DHCP Enabled ") : QStringLiteral("DHCP Disabled"));
            if (!a.addresses.empty()) {
                adapters_.back().IPAddress = TrimAtNull(a.addresses.front().first);
                adapters_.back().SubnetMask = TrimAtNull(a.addresses.front().second);
            }
            for (const auto& [address, mask] : a.addresses) {
                writeLine(QStringLiteral("IP Address: ") + TrimAtNull(address));
                writeLine(QStringLiteral("Subnet Mask: ") + TrimAtNull(mask));
            }
            writeLine(QStringLiteral("Default Gateway: ")
                      + (a.gateways.isEmpty() ? QString() : TrimAtNull(a.gateways[0])));
            for (qsizetype i = 1; i < a.gateways.size(); ++i)
                writeLine(QStringLiteral("IP Address: ") + TrimAtNull(a.gateways[i]));
            adapters_.back().DHCPServer = TrimAtNull(a.dhcpServer);
            writeLine(QStringLiteral("DHCP Server: ") + adapters_.back().DHCPServer);
            writeLine(QStringLiteral("Primary WINS Server: ") + TrimAtNull(a.primaryWins));
            writeLine(QStringLiteral("Secondary WINS Server: ") + TrimAtNull(a.secondaryWins));
            writeLine(QStringLiteral("Lease Obtained: ") + leaseTimeText(a.leaseObtained));
            writeLine(QStringLiteral("Lease Expires: ") + leaseTimeText(a.leaseExpires));
            if (a.dhcpEnabled) {
                const QString server = adapters_.back().DHCPServer;
                writeLine(QStringLiteral(">>>Pinging DHCP Server at Address: ") + server + QStringLiteral("<<<"));
                const qint32 ping = src_.pingAndLog(server, true);
                adapters_.back().DHCPPingResult = ping;
                if (ping != 0)
                    result = DhcpPingFailed;
            }
            writeLine(QStringLiteral("----------"));
        }

        const QString address = src_.unitAddress ? src_.unitAddress() : QString();
        if (address.isEmpty()) {
            remote_.ShowBadNetworkIcon();
            remote_.SetNetworkStatusText(QStringLiteral("Enter a valid remote server IP address."));
        } else {
            writeLine(QStringLiteral("****************"));
            writeLine(QStringLiteral(">>>Pinging Hardware at Address: ") + address + QStringLiteral("<<<"));
            if (src_.pingAndLog(address, true) != 0) {
                remote_.ShowBadNetworkIcon();
                remote_.SetNetworkStatusText(QStringLiteral("Hardware at address ") + address
                                             + QStringLiteral(" is not reachable"));
            } else {
                if (src_.startUnitCheck && src_.startUnitCheck(address, [this, address, result, done] {
                        afterUnitCheck(address, result, done);
                    }))
                    return;
                s_.HardwareCheckResult = 2;
                afterUnitCheck(address, result, done);
                return;
            }
        }
        writeLine(QStringLiteral("End of Log File"));
    } catch (const vb::VbError& e) {
        reportError(QStringLiteral("Error GetIPInfo: "), e.number(), e.description());
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Error GetIPInfo: "), 51, QString::fromLocal8Bit(e.what()));
    }
    done(result);
}

void NetworkDiagnostics::afterUnitCheck(const QString& address, qint32 result, const std::function<void(qint32)>& done)
{
    try {
        const QString text = ShowUnitCheckVerdict(remote_, s_.HardwareCheckResult, address);
        if (s_.HardwareCheckResult == 0)
            writeLine(QStringLiteral("Proper Orvane hardware detected, Hardware is Ready"));
        else if (!text.isEmpty())
            writeLine(text);
        writeLine(QStringLiteral("End of Log File"));
    } catch (const vb::VbError& e) {
        reportError(QStringLiteral("Error GetIPInfo: "), e.number(), e.description());
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Error GetIPInfo: "), 51, QString::fromLocal8Bit(e.what()));
    }
    done(result);
}

} // namespace unitlink

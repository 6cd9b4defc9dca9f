// The network report, the program log and the unit ping.
#include "studio/link/NetworkDiagnostics.h"
#include "studio/link/ProgramLog.h"
#include "studio/link/UnitPing.h"
#include "tests/studio/link/NetLinkTestSupport.h"

#include "platform/vb/VbError.h"
#include "tests/support/EventWait.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>

using namespace netlinktest;
using unitlink::NetworkDiagnostics;
using unitlink::ProgramLog;
using unitlink::UnitPing;

namespace {

// Runs the network report against invented adapters, echo results and unit checks, and compares
// the log line by line along with the panel rows, status text and icon. The lambdas from sources()
// read the fixture's members when called, so a test changes an outcome by setting a member before
// the run. The unit check has two halves: startUnitCheck keeps the callback, and the report stays
// running until finishCheck calls it. Further tests cover the text helpers, the program log and
// the unit ping alone, and two use the real machine.
class FakePanel : public unitlink::NetworkPanelView {
public:
    void SetUpdateNetworkInfoEnabled(bool on) override { enabledLog.append(on); }
    void ResetAdapterList(const QStringList& c) override
    {
        columns = c;
        // Rows survive until the next reset, so an empty list after a failed run shows that the
        // run did reset the panel and added nothing.
        rows.clear();
    }
    void AddAdapterRow(const QStringList& cells) override { rows.append(cells.join(u'|')); }
    void HideNetworkIcons() override { ++hides; }

    // Holds each call in order, so {false, true} means switched off for the run and on again after
    // it.
    QList<bool> enabledLog;
    QStringList columns;
    QStringList rows;
    int hides = 0;
};

// Returns the log as lines without their terminators. A log that can't be opened gives one marker
// line, so a comparison fails with readable text.
QStringList logLines(const ProgramLog& log)
{
    QFile f(log.ProgramLogFile());
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no log>")};
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // The text ends with a terminator, so the split leaves an empty last piece: "a\r\nb\r\n" gives
    // "a", "b" and "".
    lines.removeLast();
    return lines;
}

class DiagnosticsTest : public ::testing::Test {
protected:
    DiagnosticsTest() : guard(box)
    {
        state.SettingsRegistry = privateSettings();
        state.AppDataFolder = dir.path();
        log.setFolder(dir.path());

        params.hostName = QStringLiteral("studio-pc");
        // Characters after an embedded null must not reach the report, which is expected to log
        // only "studio-pc".
        params.hostName.append(QChar(0)).append(QStringLiteral("junk"));
        params.dnsServers = {QStringLiteral("192.0.2.53"), QStringLiteral("192.0.2.54")};
        net::AdapterInfo a;
        a.type = net::AdapterEthernet;
        a.description = QStringLiteral("eth0");
        a.hardwareAddress = QByteArray::fromHex("000A1B2C3D4E");
        a.dhcpEnabled = true;
        // The log lists both address pairs, but the panel row for this adapter shows only the
        // first.
        a.addresses = {{QStringLiteral("192.0.2.2"), QStringLiteral("255.255.255.0")},
                       {QStringLiteral("198.51.100.7"), QStringLiteral("255.255.0.0")}};
        // The report labels the first gateway "Default Gateway: " and the second merely "IP
        // Address: ", the same label as the adapter's own addresses.
        a.gateways = {QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.254")};
        a.dhcpServer = QStringLiteral("192.0.2.1");
        // No expiry is set, so the report has a dated "Lease Obtained: " line and an empty "Lease
        // Expires: " one.
        a.leaseObtained = 1700000000;
        net::AdapterInfo b;
        // This adapter has no DHCP, gateway or hardware address, which covers the empty fields and
        // the path that pings no DHCP server.
        b.type = net::AdapterPpp;
        b.description = QStringLiteral("ppp0");
        b.addresses = {{QStringLiteral("10.0.0.1"), QStringLiteral("255.255.255.255")}};
        adapters = {a, b};
    }

    // The lambdas capture the fixture by pointer, so a NetworkDiagnostics built from them must not
    // be used after the fixture is gone.
    NetworkDiagnostics::Sources sources()
    {
        NetworkDiagnostics::Sources s;
        s.networkParams = [this](net::NetworkParams& p) {
            p = params;
            // Zero means success; any other code ends the report with an error line that quotes
            // it.
            return paramsCode;
        };
        s.adapters = [this](std::vector<net::AdapterInfo>& out) {
            out = adapters;
            return adaptersCode;
        };
        s.pingAndLog = [this](const QString& address, bool writeToLog) {
            // Noted before the ping, so pinged keeps the order in which addresses were tried.
            pinged.append(address);
            return ping.PingAndLog(address, writeToLog);
        };
        s.unitAddress = [this] { return unitAddress; };
        s.startUnitCheck = [this](const QString& address, std::function<void()> done) {
            checked.append(address);
            state.HardwareCheckPending = true;
            // Kept rather than called, so UpdateNetworkInfo returns while the run is still open,
            // as it does when a real unit has yet to answer.
            pendingCheck = std::move(done);
            return true;
        };
        return s;
    }

    // Ends the check that startUnitCheck left open. The callback takes no argument, so the result
    // travels through state and has to be stored before the call.
    void finishCheck(qint16 result)
    {
        state.HardwareCheckResult = result;
        state.HardwareCheckPending = false;
        ASSERT_TRUE(pendingCheck);
        // The member is emptied before the callback runs, so a callback that starts another check
        // can store its own, and a second finishCheck without a new check fails the assertion
        // above.
        std::exchange(pendingCheck, {})();
    }

    QTemporaryDir dir;
    StudioState state;
    ProgramLog log;
    forms::FakeMessageBox box;
    // Declared after box, so it is built on a live box and destroyed before it.
    forms::ServiceGuard<forms::MessageBoxService> guard;
    FakePanel panel;
    FakeRemoteView remote;
    net::NetworkParams params;
    std::vector<net::AdapterInfo> adapters;
    int paramsCode = 0;
    int adaptersCode = 0;
    std::map<QString, qint32> answers; // address -> echo result (missing: 0)
    // Every echo reports 3 ms, which is where the "Time : 3 ms" lines come from. The lambda reads
    // answers at each ping, so a test may change them between runs.
    UnitPing ping{log, [this](const QString& address, net::EchoReply& r) {
                      r.roundTripTime = 3;
                      return answers.count(address) ? answers[address] : 0;
                  }};
    QStringList pinged;
    QStringList checked;
    QString unitAddress = QStringLiteral("10.1.2.3");
    std::function<void()> pendingCheck;
};

} // namespace

TEST_F(DiagnosticsTest, FullReportPingsAndChecksTheUnit)
{
    // Only the DHCP server gets a failing code; the unit's address is not in the map and so gets
    // 0.
    answers[QStringLiteral("192.0.2.1")] = 11010;
    NetworkDiagnostics d(state, log, panel, remote, sources());
    bool done = false;
    d.UpdateNetworkInfo([&] { done = true; });
    EXPECT_FALSE(done); // waiting for the unit's greeting
    EXPECT_TRUE(d.Running());
    EXPECT_EQ(checked, QStringList{"10.1.2.3"});
    EXPECT_EQ(panel.enabledLog, QList<bool>{false});
    finishCheck(0);
    EXPECT_TRUE(done);
    EXPECT_FALSE(d.Running());
    EXPECT_EQ(panel.enabledLog, (QList<bool>{false, true}));

    // The whole log in order. Hardware bytes lose their leading zeros, so 00 0A 1B starts
    // "0-A-1B", and ppp0 has no ping block because it has no DHCP server.
    const QStringList want = {
        "*****Network Parameters*****",
        "Host Name: studio-pc",
        "DNS Servers: 192.0.2.53",
        "DNS Servers:  192.0.2.54",
        "Unknown node type",
        "NetBIOS Scope ID: ",
        "IP Routing not enabled",
        "WINS Proxy not Enabled ",
        "NetBIOS Resolution Does not use DNS  ",
        "=======================",
        " ",
        "*****Adapter Info*****",
        "Adapter name: Ethernet adapter ",
        "AdapterDescription: eth0",
        "Physical Address: 0-A-1B-2C-3D-4E",
        "DHCP Enabled ",
        "IP Address: 192.0.2.2",
        "Subnet Mask: 255.255.255.0",
        "IP Address: 198.51.100.7",
        "Subnet Mask: 255.255.0.0",
        "Default Gateway: 192.0.2.1",
        "IP Address: 192.0.2.254",
        "DHCP Server: 192.0.2.1",
        "Primary WINS Server: ",
        "Secondary WINS Server: ",
        "Lease Obtained: " + NetworkDiagnostics::leaseTimeText(1700000000),
        "Lease Expires: ",
        ">>>Pinging DHCP Server at Address: 192.0.2.1<<<",
        "Raw ICMP code: 11010",
        "Ping Response Message : Request Timed Out",
        "Time : 3 ms",
        "----------",
        "Adapter name: PPP adapter",
        "AdapterDescription: ppp0",
        "Physical Address: ",
        "DHCP Disabled",
        "IP Address: 10.0.0.1",
        "Subnet Mask: 255.255.255.255",
        "Default Gateway: ",
        "DHCP Server: ",
        "Primary WINS Server: ",
        "Secondary WINS Server: ",
        "Lease Obtained: ",
        "Lease Expires: ",
        "----------",
        "****************",
        ">>>Pinging Hardware at Address: 10.1.2.3<<<",
        "Raw ICMP code: 0",
        "Ping Response Message : Success!",
        "Time : 3 ms",
        "Proper Orvane hardware detected, Hardware is Ready",
        "End of Log File",
    };
    EXPECT_EQ(logLines(log), want);
    EXPECT_EQ(pinged, (QStringList{"192.0.2.1", "10.1.2.3"}));

    // Result 0 (a DHCP ping failed): one row per adapter.
    EXPECT_EQ(panel.columns, (QStringList{"IP Address", "Subnet Mask", "DHCP Server", "DHCP Status"}));
    EXPECT_EQ(panel.rows,
              (QStringList{"192.0.2.2|255.255.255.0|192.0.2.1|Unreachable", "10.0.0.1|255.255.255.255|Disabled|"}));
    // An assertion that stops the test, because the next lines index both entries.
    ASSERT_EQ(d.NetworkAdapters().size(), 2u);
    EXPECT_EQ(d.NetworkAdapters()[0].DHCPPingResult, 11010);
    EXPECT_EQ(d.NetworkAdapters()[1].DHCPPingResult, 0);
    EXPECT_EQ(remote.networkIcon, 8);
    EXPECT_EQ(remote.networkStatus, "Orvane Hardware Status: Ready");
    EXPECT_EQ(state.SettingsRegistry->GetSetting("Settings", "NetworkDiagnosis", "<none>"), "1");

    // A second run while one waits is refused.
    d.UpdateNetworkInfo();
    d.UpdateNetworkInfo();
    // One check from the first run and one from the two calls above; had the second call not been
    // refused, this would be 3.
    EXPECT_EQ(checked.size(), 2);
    // Ends the run still waiting, whose callback would otherwise stay in pendingCheck after d is
    // destroyed.
    finishCheck(0);
}

TEST_F(DiagnosticsTest, UnitOutcomes)
{
    // Each case sets the unit's address, its echo code and its check result. The last field tells
    // whether the run gets as far as the check: an empty address or a failed echo ends it earlier.
    const struct {
        QString address;
        qint32 echo;
        qint16 check;
        QString status;
        int icon;
        bool checks;
    } cases[] = {
        {"", 0, 0, "Enter a valid remote server IP address.", 9, false},
        {"10.9.9.9", 11010, 0, "Hardware at address 10.9.9.9 is not reachable", 9, false},
        {"10.1.2.3", 0, 1,
         "Hardware at IP address 10.1.2.3 is not a valid Orvane hardware. Check the proper IP address in the front "
         "panel",
         9, true},
        {"10.1.2.3", 0, 2, "Unknown hardware detected at IP address 10.1.2.3. No unit answered at 10.1.2.3.", 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        unitAddress = c.address;
        answers[c.address] = c.echo;
        // Without adapters no DHCP server is pinged, so the outcome depends on the unit alone.
        adapters.clear();
        NetworkDiagnostics d(state, log, panel, remote, sources());
        d.UpdateNetworkInfo();
        // Where no check was started there is no callback to call, and finishCheck would fail.
        if (c.checks)
            finishCheck(c.check);
        EXPECT_FALSE(d.Running());
        EXPECT_EQ(remote.networkStatus, c.status);
        EXPECT_EQ(remote.networkIcon, c.icon);
        const QStringList lines = logLines(log);
        EXPECT_EQ(lines.back(), "End of Log File");
        // The row of asterisks opens the unit's section, which is left out when there is no
        // address to ping.
        EXPECT_EQ(lines.contains("****************"), !c.address.isEmpty());
        // The status text is also logged once the check has run; for an empty or unreachable
        // address it goes only to the remote view.
        EXPECT_EQ(lines.contains(c.status), c.checks);
    }
}

TEST_F(DiagnosticsTest, SwitchedOffAndFailures)
{
    // Off: no log at all, one row, the status text and the bad picture.
    for (const QString& value : {QStringLiteral("0"), QStringLiteral("off")}) {
        state.SettingsRegistry->SaveSetting("Settings", "NetworkDiagnosis", value);
        NetworkDiagnostics d(state, log, panel, remote, sources());
        d.UpdateNetworkInfo();
        // Holds only while no earlier run has made a log, so the switched-off cases must come
        // before the failing ones below.
        EXPECT_FALSE(QFile::exists(log.ProgramLogFile()));
        EXPECT_EQ(panel.rows, QStringList{"Network Diagnostics Disabled."});
        EXPECT_EQ(remote.networkStatus, "Network Diagnostics Disabled.");
        EXPECT_EQ(remote.networkIcon, 9);
        // A switched-off run leaves the stored value as it found it.
        EXPECT_EQ(state.SettingsRegistry->GetSetting("Settings", "NetworkDiagnosis", "<none>"), value);
    }
    state.SettingsRegistry->SaveSetting("Settings", "NetworkDiagnosis", "1");

    paramsCode = 5;
    {
        NetworkDiagnostics d(state, log, panel, remote, sources());
        d.UpdateNetworkInfo();
        // Failing to read the parameters ends the run at once: the adapter section is not even
        // begun.
        EXPECT_EQ(logLines(log),
                  (QStringList{"*****Network Parameters*****", "GetNetworkParams sizing failed with error 5"}));
        EXPECT_EQ(remote.networkStatus, "No TCP/IP installation detected.  Check with your network administrator.");
        // The row left by the switched-off runs is gone too, so the panel was reset before the
        // failure.
        EXPECT_TRUE(panel.rows.isEmpty());
    }
    paramsCode = 0;
    adaptersCode = 12;
    {
        NetworkDiagnostics d(state, log, panel, remote, sources());
        d.UpdateNetworkInfo();
        // The parameter section is complete by now, so only the last line is compared.
        EXPECT_EQ(logLines(log).back(), "GetAdaptersInfo sizing failed with error 12");
        EXPECT_EQ(remote.networkStatus,
                  "Unknown error in your network configuration. Check with your network administrator.");
        EXPECT_EQ(remote.networkIcon, 9);
        // A failed run must also switch the panel's control back on.
        EXPECT_EQ(panel.enabledLog.back(), true);
    }
}

TEST(DiagnosticsText, TrimHardwareAndLeaseTimes)
{
    EXPECT_EQ(NetworkDiagnostics::TrimAtNull(QString()), "");
    EXPECT_EQ(NetworkDiagnostics::TrimAtNull(QString(QChar(0)) + "x"), "");
    EXPECT_EQ(NetworkDiagnostics::TrimAtNull(QStringLiteral("abc")), "abc");
    EXPECT_EQ(NetworkDiagnostics::hardwareAddressText(QByteArray::fromHex("000A1B2C3D4E")), "0-A-1B-2C-3D-4E");
    EXPECT_EQ(NetworkDiagnostics::hardwareAddressText({}), "");
    // A default-built QLocale copies the current default, which is put back at the end so later
    // tests aren't affected.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The time is given in UTC: 1700000000 is 19675 whole days plus 80000 seconds, and 80000
    // seconds is 22:13:20.
    EXPECT_EQ(NetworkDiagnostics::leaseTimeText(1700000000), "Tuesday, Nov 14 22:13:20 2023");
    EXPECT_EQ(NetworkDiagnostics::leaseTimeText(5), "Thursday, Jan 1 00:00:05 1970");
    // Zero stands for no lease time and gives empty text, not the first second of 1970.
    EXPECT_EQ(NetworkDiagnostics::leaseTimeText(0), "");
    QLocale::setDefault(before);
}

// The report's adapter lines for this machine, against `ip -j addr`.
TEST_F(DiagnosticsTest, ReportOfThisMachineMatchesIpAddr)
{
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (ip.isEmpty())
        GTEST_SKIP() << "ip is not installed";
    QProcess p;
    p.start(ip, {"-j", "addr"});
    ASSERT_TRUE(p.waitForFinished(testsupport::kEventWaitMs));
    const QJsonArray links = QJsonDocument::fromJson(p.readAllStandardOutput()).array();

    // The ping stays faked, so a DHCP server found on this machine is not really contacted.
    auto s = sources();
    s.networkParams = nullptr; // the real readers
    s.adapters = nullptr;
    // With no unit address there is no check to wait for, so the report is complete when
    // UpdateNetworkInfo returns.
    unitAddress.clear();
    NetworkDiagnostics d(state, log, panel, remote, std::move(s));
    d.UpdateNetworkInfo();
    const QStringList lines = logLines(log);
    EXPECT_EQ(lines.back(), "End of Log File");

    QStringList want;
    for (const QJsonValue v : links) {
        const QJsonObject link = v.toObject();
        want.append("AdapterDescription: " + link["ifname"].toString());
        QStringList bytes;
        // Brings the address into the report's form, at most eight bytes in upper-case hex without
        // leading zeros: "00:0a:1b" becomes "0-A-1B".
        for (const QString& b : link["address"].toString().split(u':', Qt::SkipEmptyParts).mid(0, 8))
            bytes.append(QString::number(b.toUInt(nullptr, 16), 16).toUpper());
        want.append("Physical Address: " + bytes.join(u'-'));
        bool any = false;
        for (const QJsonValue a : link["addr_info"].toArray()) {
            const QJsonObject ai = a.toObject();
            if (ai["family"].toString() != "inet")
                continue;
            any = true;
            const int prefix = ai["prefixlen"].toInt();
            in_addr m{};
            // A prefix of 24 shifts by 8 and gives 0xFFFFFF00, or 255.255.255.0. Prefix 0 is
            // handled apart because shifting a 32-bit value by 32 is undefined.
            m.s_addr = htonl(prefix == 0 ? 0 : quint32(0xFFFFFFFFu << (32 - prefix)));
            want.append("IP Address: " + ai["local"].toString());
            want.append("Subnet Mask: " + QString::fromLatin1(inet_ntoa(m)));
        }
        // The report shows a link without an IPv4 address as a pair of zero addresses.
        if (!any)
            want << "IP Address: 0.0.0.0"
                 << "Subnet Mask: 0.0.0.0";
    }
    QStringList got;
    // Further gateways are logged as "IP Address: " too, so lines from "Default Gateway: " up to
    // the next "Adapter name: " are skipped; otherwise they would count as adapter addresses.
    bool inGateways = false;
    for (const QString& l : lines) {
        if (l.startsWith("Default Gateway: "))
            inGateways = true;
        if (l.startsWith("Adapter name: "))
            inGateways = false;
        if (!inGateways
            && (l.startsWith("AdapterDescription: ") || l.startsWith("Physical Address: ")
                || l.startsWith("IP Address: ") || l.startsWith("Subnet Mask: ")))
            got.append(l);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(panel.rows.size(), links.size());
}

TEST(ProgramLog, NewLogReplacesAndAppendNeedsALog)
{
    QTemporaryDir dir;
    ProgramLog log(dir.path());
    EXPECT_EQ(log.ProgramLogFile(), dir.path() + "/Tessaline.log");
    // Without the second argument a line is only appended to an existing log, so this one is lost.
    log.WriteLogLine("dropped");
    EXPECT_FALSE(QFile::exists(log.ProgramLogFile()));
    log.WriteLogLine("first", true);
    log.WriteLogLine(QStringLiteral("caf\u00e9 \u20ac"));
    QFile f(log.ProgramLogFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each character becomes one byte of the Windows Western code page: é is E9 and the euro sign
    // is 80.
    EXPECT_EQ(f.readAll(), QByteArray("first\r\ncaf\xe9 \x80\r\n"));
    f.close();
    log.WriteLogLine("again", true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("again\r\n"));
    f.close();

    // No data folder, or one that is not there: nothing is written anywhere.
    ProgramLog none;
    EXPECT_EQ(none.ProgramLogFile(), "");
    none.WriteLogLine("x", true);
    ProgramLog missing(dir.path() + "/absent");
    missing.WriteLogLine("x", true);
    EXPECT_FALSE(QFile::exists(dir.path() + "/absent/Tessaline.log"));
}

TEST(UnitPing, LogsThreeLinesAndTrapsErrors)
{
    QTemporaryDir dir;
    ProgramLog log(dir.path());
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard(box);
    log.WriteLogLine("start", true);

    qint32 next = -1;
    bool fail = false;
    UnitPing ping(log, [&](const QString&, net::EchoReply& r) -> qint32 {
        if (fail)
            throw vb::VbError(7, "Modping", "Out of memory");
        r.roundTripTime = 0;
        return next;
    });
    // A code of -1 is still logged as three lines, with a text for unknown codes.
    EXPECT_EQ(ping.PingAndLog("abc", true), -1);
    EXPECT_EQ(logLines(log),
              (QStringList{"start", "Raw ICMP code: -1", "Ping Response Message : Unknown Response", "Time : 0 ms"}));
    next = 11010;
    EXPECT_EQ(ping.PingAndLog("10.0.0.9", false), 11010);
    // Still the four lines from before: with false the ping returns its code but writes nothing.
    EXPECT_EQ(logLines(log).size(), 4);

    // A trapped error is a failure, never "answered".
    fail = true;
    EXPECT_NE(ping.PingAndLog("10.0.0.9", true), 0);
    // The trapped error replaces the three usual lines with one. The log puts one space after the
    // number, the message box two.
    EXPECT_EQ(logLines(log).back(), "7 Out of memory");
    EXPECT_EQ(box.texts(), QStringList{"7  Out of memory"});
}

TEST(UnitPing, RealEchoToLoopback)
{
    QTemporaryDir dir;
    ProgramLog log(dir.path());
    // Appending needs an existing log, so the ping's lines would be dropped without this one.
    log.WriteLogLine("start", true);
    UnitPing ping(log);
    const qint32 r = ping.PingAndLog("127.0.0.1", true);
    if (r == -1)
        GTEST_SKIP() << "no ICMP socket may be opened here";
    EXPECT_EQ(r, 0);
    // Index 2, after "start" and the raw code line.
    EXPECT_EQ(logLines(log)[2], "Ping Response Message : Success!");
}

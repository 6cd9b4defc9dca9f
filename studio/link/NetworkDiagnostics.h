#pragma once
// The main window's network panel: UpdateNetworkInfo fills it from a fresh
// network report (WriteNetworkDiagnostics), which writes the PC's network
// parameters and adapters to the program log, pings every DHCP server and
// the unit, and runs the unit check of the chosen link for a unit that
// answered (the FTP greeting; with the TCP link, a connection to its port).
//
// The unit check waits for the unit's greeting without blocking: the report
// goes on from the event loop once the check is over, and UpdateNetworkInfo's
// done (when given) runs after the panel has been filled.
//
// Setting Settings/NetworkDiagnosis (default "1"): the diagnostics run only
// when its numeric value is 1.
#include "platform/net/NetworkInfo.h"
#include "studio/link/ProgramLog.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/model/StudioState.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace unitlink {

struct AdapterSummary {
    QString IPAddress;
    QString SubnetMask;
    QString DHCPServer;
    qint32 DHCPPingResult = 0;
};

// What the panel needs of the main window beyond RemoteLinkView's status
// text and pictures. The main window implements it over its controls.
class NetworkPanelView {
public:
    virtual ~NetworkPanelView() = default;
    // mnuUpdateNetworkInfo and cmdOK(2) ("Update") together.
    virtual void SetUpdateNetworkInfoEnabled(bool enabled) = 0;
    // ListView1: remove rows and columns, report view, these columns each a
    // fifth of the list's width.
    virtual void ResetAdapterList(const QStringList& columns) = 0;
    virtual void AddAdapterRow(const QStringList& cells) = 0;
    // Hides ImgTextFormatted(8) and (9).
    virtual void HideNetworkIcons() = 0;
};

class NetworkDiagnostics {
public:
    static inline const QString SettingKey = QStringLiteral("NetworkDiagnosis");

    // Report results.
    enum Result : qint32 {
        AllAnswered = 1,
        DhcpPingFailed = 0,
        NoNetworkParams = -1,
        NoAdapterList = -2,
        Disabled = 99,
    };

    struct Sources {
        std::function<int(net::NetworkParams&)> networkParams;       // default: net::GetNetworkParams
        std::function<int(std::vector<net::AdapterInfo>&)> adapters; // default: net::GetAdaptersInfo
        std::function<qint32(const QString&, bool)> pingAndLog;      // PingAndLog; required
        std::function<QString()> unitAddress;                        // GetUnitIPAddress; required
        // The chosen link's unit check (FtpRemoteSend::StartUnitCheck,
        // TcpRemoteSend::StartUnitCheck): starts it and runs done when
        // StudioState::HardwareCheckResult holds its outcome; false when none
        // could start. Without it the unit counts as silent.
        std::function<bool(const QString&, std::function<void()>)> startUnitCheck;
    };

    NetworkDiagnostics(StudioState& state, const ProgramLog& log, NetworkPanelView& panel, RemoteLinkView& remote,
                       Sources sources);

    // The button, the menu item and the main window's load. Refused while a run is on.
    void UpdateNetworkInfo(std::function<void()> done = {});
    bool Running() const { return running_; }

    // The report; done gets its result.
    void WriteNetworkDiagnostics(const std::function<void(qint32)>& done);

    const std::vector<AdapterSummary>& NetworkAdapters() const { return adapters_; }

    // The text before its first NUL.
    static QString TrimAtNull(const QString& text);
    // "0-A-1B-2C-3D-4E".
    static QString hardwareAddressText(const QByteArray& bytes);
    // "dddd, mmm d hh:mm:ss yyyy" of seconds since 1970 (no time-zone shift); empty for 0.
    static QString leaseTimeText(qint64 seconds);

private:
    void fillPanel(qint32 result);
    void writeLine(const QString& line, bool newLog = false) const;
    void afterUnitCheck(const QString& address, qint32 result, const std::function<void(qint32)>& done);
    void reportError(const QString& prefix, int number, const QString& description) const;

    StudioState& s_;
    const ProgramLog& log_;
    NetworkPanelView& panel_;
    RemoteLinkView& remote_;
    Sources src_;
    std::vector<AdapterSummary> adapters_;
    bool running_ = false;
};

} // namespace unitlink

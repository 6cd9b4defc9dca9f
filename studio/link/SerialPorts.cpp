// Serial ports: probing, Open Port and Close Port, the port and speed menus.
#include "studio/link/UnitLink.h"

#include "platform/serial/SerialComm.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

namespace unitlink {

QString UnitLink::ListComPorts()
{
    QString list;
    for (int n = 1; n <= 4; ++n) {
        try {
            comm_.SetCommPort(n);
            comm_.SetPortOpen(true);
            comm_.SetPortOpen(false);
            s_.ComPortAvailable[size_t(n)] = true;
            list += QString::number(n) + QLatin1Char(',');
        } catch (...) {
            qCDebug(lcStudioLink) << "UnitLink::ListComPorts failed";
        }
    }
    return list;
}

bool UnitLink::IsComPortAvailable(int port) const
{
    if (port < 1 || port > 4)
        return false;
    return s_.ComPortAvailable[size_t(port)];
}

void UnitLink::com_start()
{
    comm_.SetInputLen(0);
    comm_.SetRThreshold(1);
    comm_.SetSThreshold(0);
    if (!comm_.PortOpen())
        comm_.SetPortOpen(true);
}

void UnitLink::cmdOK_Click(int index)
{
    if (index == 1) {
        CloseLink(CloseReason::PortClosed);
        return;
    }
    if (index == 2) {
        if (hooks_.UpdateNetworkInfo)
            hooks_.UpdateNetworkInfo();
        return;
    }
    if (index != 0)
        return;

    // Open Port.
    bool valid = true;
    if (IsComPortAvailable(s_.CurrentComPort)) {
        try {
            if (comm_.PortOpen())
                comm_.SetPortOpen(false);
            comm_.SetCommPort(s_.CurrentComPort);
        } catch (...) {
            qCDebug(lcStudioLink) << "UnitLink::cmdOK_Click failed";
        }
    } else {
        message(QStringLiteral("Current com port selection is not valid"));
        valid = false;
    }
    s_.SelectedPortSettings = QString::number(s_.SerialBaud) + s_.SerialParityPart + s_.SerialBitsPart;
    try {
        comm_.SetSettings(s_.SelectedPortSettings);
    } catch (...) {
        qCDebug(lcStudioLink) << "UnitLink::cmdOK_Click: SetSettings failed";
    }
    if (valid) {
        bool opened = false;
        try {
            comm_.SetPortOpen(true);
            opened = true;
        } catch (...) {
            qCDebug(lcStudioLink) << "UnitLink::cmdOK_Click failed";
        }
        if (opened) {
            timers_.timeComCon->start();
            if (!menuChecked(LinkMenu::OverDrive))
                view_.SetStatusText(1, QStringLiteral("COM%1 %2").arg(s_.CurrentComPort).arg(s_.SelectedPortSettings));
            view_.SetStatusImage(1);
            view_.RefreshStatusBar();
            p_.LinkState = 1;
            saveSetting(QString::fromLatin1(PortSection), QStringLiteral("COM"), QString::number(s_.CurrentComPort));
            saveSetting(QString::fromLatin1(PortSection), QStringLiteral("BAUD"), QString::number(s_.SerialBaud));
        } else {
            // The link stays closed, so the send command asks for a working port
            // and leaves the Send button enabled.
            message(QStringLiteral("Port COM%1 could not be opened, please try another port").arg(s_.CurrentComPort));
        }
    }
    try {
        com_start();
    } catch (...) {
        qCDebug(lcStudioLink) << "UnitLink::cmdOK_Click: com_start failed";
    }
}

void UnitLink::mnuCom_Click(int port)
{
    static constexpr LinkMenu items[] = {LinkMenu::Com1, LinkMenu::Com2, LinkMenu::Com3, LinkMenu::Com4};
    if (port < 1 || port > 4)
        return;
    if (hooks_.SetComMenu)
        hooks_.SetComMenu(port, menuChecked(items[port - 1]), 0);
}

void UnitLink::mnuFlow_Click()
{
    if (hooks_.SetComMenu)
        hooks_.SetComMenu(8, menuChecked(LinkMenu::Flow), 0);
}

void UnitLink::mnuSlow_Click()
{
    if (menuChecked(LinkMenu::Slow))
        return;
    view_.SetMenuChecked(LinkMenu::Slow, true);
    view_.SetMenuChecked(LinkMenu::Turbo, false);
    saveSetting(QStringLiteral("File"), QStringLiteral("Speed"), QStringLiteral("0"));
}

void UnitLink::mnuTurbo_Click()
{
    if (menuChecked(LinkMenu::Turbo))
        return;
    view_.SetMenuChecked(LinkMenu::Slow, false);
    view_.SetMenuChecked(LinkMenu::Turbo, true);
    saveSetting(QStringLiteral("File"), QStringLiteral("Speed"), QStringLiteral("1"));
}

} // namespace unitlink

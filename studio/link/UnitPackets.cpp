// The unit's packets and the transfer result.
#include "studio/link/LinkFrame.h"
#include "studio/link/UnitLink.h"

#include "platform/serial/SerialComm.h"
#include "studio/model/StudioLogging.h"

#include <optional>

namespace unitlink {

void UnitLink::HandleHardwarePacket()
{
    const QByteArray packet = p_.ReceivedPacket;
    const int p = menuChecked(LinkMenu::OverDrive) ? 0 : p_.ProtocolFlag ? 3 : 1;
    // Payload byte k; empty beyond the end of a short packet (the packet is then ignored).
    auto payload = [&](int k) -> std::optional<quint8> {
        if (p + k >= packet.size())
            return std::nullopt;
        return quint8(packet[p + k]);
    };
    const auto command = payload(0);
    if (!command)
        return;

    switch (*command) {
    case 0: { // link test
        const auto a = payload(1);
        const auto b = payload(2);
        if (!a || !b || *a != *b)
            return;
        const quint8 sub = *a;
        if (sub == 0 || sub == 1 || sub == 2 || sub == 4 || sub == 5) {
            SendPacket(QByteArray(3, '\0'), PacketKindData);
        } else if (sub == 6 && !p_.CrcSwitchDone) {
            // The reply goes out in the old mode; the switch follows it.
            SendPacket(QByteArray("\x00\x06\x06", 3), PacketKindData, [this](SendOutcome o) {
                if (!SendWentOut(o))
                    return;
                p_.CrcSwitchDone = true;
                p_.ProtocolFlag = true;
                p_.CheckMode = QLatin1String(CheckMode16Bit);
            });
        }
        return;
    }
    case 1: // identification request
        SendPacket(p_.IdentPacket, PacketKindData, [this](SendOutcome o) {
            if (SendWentOut(o))
                p_.IdentSent = true;
        });
        return;
    case 2: // the unit's serial number
        view_.SetSerialLabel(QStringLiteral("Serial Number Received"));
        view_.SetStatusText(3, QStringLiteral("Sn IN"));
        if (!p_.IdentSent) {
            SendPacket(p_.IdentPacket, PacketKindData, [this](SendOutcome o) {
                if (!SendWentOut(o))
                    return;
                p_.IdentSent = true;
                p_.ConnectAttempts = 1;
                emit stateChanged();
            });
        }
        return;
    case 3: // logo request
        SendPacket(p_.LogoPacket, PacketKindData, [this](SendOutcome o) {
            if (!SendWentOut(o))
                return;
            p_.LinkUp = true;
            emit stateChanged();
        });
        return;
    case 5: // switch reset
        p_.CrcSwitchDone = false;
        return;
    case 23: { // speed and transfer start (serial)
        const auto high = payload(1);
        const auto low = payload(2);
        if (!high || !low)
            return;
        const quint8 code = menuChecked(LinkMenu::Turbo) ? 3 : 0;
        const quint8 h = *high;
        const quint8 l = *low;
        // The reply reaches the unit at the old speed; the port switches after it.
        SendPacket(QByteArray(1, char(21)) + QByteArray(1, char(code)), PacketKindData, [this, h, l](SendOutcome o) {
            if (!SendWentOut(o))
                return;
            auto switchTo = [this](const QString& settings) {
                try {
                    comm_.SetSettings(settings);
                } catch (...) {
                    qCDebug(lcStudioLink) << "UnitLink::HandleHardwarePacket: SetSettings failed";
                }
                view_.SetStatusText(1, QStringLiteral("Comm%1 %2").arg(comm_.CommPort()).arg(settings));
            };
            if (menuChecked(LinkMenu::Slow))
                switchTo(QStringLiteral("9600,n,8,2"));
            if (menuChecked(LinkMenu::Turbo))
                switchTo(QStringLiteral("57600,n,8,2"));
            callTransferLogo(h, l, 0);
        });
        return;
    }
    case 25: { // transfer result
        const auto result = payload(1);
        if (result)
            ShowTransferResult(*result);
        return;
    }
    case 26: { // transfer start (USB)
        const auto high = payload(1);
        const auto low = payload(2);
        const auto window = payload(3);
        if (high && low && window)
            callTransferLogo(*high, *low, *window);
        return;
    }
    case 27: // window ready (USB)
        timers_.USBTimer->stop();
        p_.UsbReady = true;
        UsbStateChanged();
        return;
    default: return;
    }
}

void UnitLink::callTransferLogo(quint8 high, quint8 low, quint8 window)
{
    if (!hooks_.TransferLogo)
        return;
    try {
        hooks_.TransferLogo(high, low, window);
    } catch (...) {
        qCDebug(lcStudioLink) << "UnitLink::callTransferLogo: TransferLogo failed";
        // the driver reports its own failures; none leaves the packet handler
    }
}

void UnitLink::ShowTransferResult(quint8 result)
{
    timers_.timeComCon->stop();
    view_.HideProgressWindow();
    // The result is the running send's: it names that send's file, whatever was picked since.
    const QString file = p_.SentLogoName;
    // SendBusy is only set inside a frame write, which never yields here.
    CloseLink(CloseReason::TransferResult);
    switch (result) {
    case 0:
        view_.TickSendLogoCheck();
        message(QStringLiteral("Logo File ") + file + QStringLiteral(" Transferred."));
        break;
    case 1:
        message(QStringLiteral("Hardware Memory Error, Please delete older logo's before sending new one's, or turn "
                               "off Logo with the same name. Error 01."));
        break;
    case 2: message(QStringLiteral("Error writing ") + file + QStringLiteral(" to flash. Error 02.")); break;
    case 3: message(QStringLiteral("Error Closing ") + file + QStringLiteral(" Error 03.")); break;
    default: break;
    }
    view_.FocusMainWindow();
}

} // namespace unitlink

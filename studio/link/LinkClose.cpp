// Closing the link: the one place where a serial or USB connection ends.
#include "studio/link/LinkFrame.h"
#include "studio/link/UnitLink.h"

#include "platform/serial/SerialComm.h"
#include "platform/vb/Vb.h"
#include "studio/model/StudioLogging.h"

namespace unitlink {

void UnitLink::CloseLink(CloseReason reason)
{
    const qint16 code = qint16(reason);
    try {
        if (comm_.PortOpen()) {
            timers_.timeComCon->stop();
            timers_.RetranTimer->stop();
            comm_.SetPortOpen(false);
        }
    } catch (...) {
        qCDebug(lcStudioLink) << "UnitLink::CloseLink failed";
    }
    packetLog_.writeInt16(code);
    packetLog_.close();
    view_.SetStatusImage(4);
    view_.RefreshStatusBar();
    p_.LinkState = 4;
    view_.HideProgressWindow();
    // Every link timer stops, the transfer confirmation among them, so that no
    // stale tick reaches the next connection.
    for (LinkTimer* t : timers_.all())
        t->stop();
    p_.ProtocolFlag = false;
    p_.TxSequence = 1;
    p_.SendBusy = false;
    p_.CrcSwitchDone = false;
    closeSharedFile();
    p_.IdentSent = false;
    p_.LinkUp = false;
    s_.CanRunFlag = true;
    p_.CheckMode = QLatin1String(CheckModeNone);
    // A new connection starts with a fresh retry allowance and receive state.
    p_.RetryCount = 0;
    p_.InReceiveFrame = false;
    receiveFrame_.clear();
    strayByteCount_ = 0;
    std::vector<SendDone> cancelled;
    cancelPending(cancelled);
    view_.SetStatusText(1, QStringLiteral("Port Closed") + vb::Str(code));
    try {
        comm_.SetSettings(s_.SelectedPortSettings);
    } catch (...) {
        qCDebug(lcStudioLink) << "UnitLink::CloseLink: SetSettings failed";
    }
    timers_.RetranTimer->stop();
    view_.SetMainWindowEnabled(true);
    // Whatever ended the connection, a loaded logo can be sent again.
    view_.SendEnded(s_.LogoFileLoaded);
    if (reason == CloseReason::NotConfirmed || reason == CloseReason::UsbShortWrite)
        message(QStringLiteral("Logo Transfer not confirmed, Please resend logo. If problems persist, try transfer at "
                               "slower speed")
                + vb::Str(code));
    if (menuChecked(LinkMenu::OverDrive) && p_.UsbHandle != 0) {
        if (usb_)
            p_.UsbBytesWritten = usb_->CloseUSB(p_.UsbHandle);
        p_.UsbHandle = 0;
    }
    emit stateChanged();
    emit linkClosed(reason);
    runAll(cancelled, SendOutcome::Cancelled);
}

} // namespace unitlink

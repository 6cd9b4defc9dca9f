// The transfer start: the dialogue with the unit up to the transfer request.
#include "common/UnitFileName.h"
#include "platform/charset/Charset.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Vb.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/SendChecks.h"
#include "studio/link/UnitLink.h"
#include "studio/link/UsbReceive.h"

#include <QFileInfo>

namespace unitlink {

// Builds 22 bytes: their count, 16 for the name, the length high byte first, then 2 for USB or 0
// for serial. Length 70000 gives 0, 1, 17, 112 in bytes 17 to 20.
QByteArray LogoTransfer::BuildTransferRequest(const QString& fileName, quint32 length, bool usb)
{
    QByteArray request(22, char(0xFF));
    request[0] = char(22);
    const QByteArray name = charset::toAnsi(fileName).left(16);
    for (int i = 0; i < name.size(); ++i)
        request[1 + i] = name[i];
    // A shorter name is ended by one zero and the rest of its field stays 0xFF: 5 bytes fill 1 to
    // 5, the zero goes in 6. A name of 16 bytes or more fills the field with no zero.
    if (name.size() < 16)
        request[1 + name.size()] = 0;
    request[17] = char(length / 16777216);
    request[18] = char((length / 65536) % 256);
    request[19] = char((length / 256) % 256);
    request[20] = char(length % 256);
    request[21] = char(usb ? 2 : 0);
    return request;
}

void LogoTransfer::StartTransfer()
{
    if (RefuseWhileSending(Sending()))
        return;
    QString refusal;
    std::shared_ptr<LogoSend> send = LogoSend::open(
        remote_.DialogFileName(),
        {usbMode() ? SendLink::Usb : SendLink::Serial, QString(), QString(), s_.CurrentFilePath}, &refusal);
    if (!send) {
        message(refusal);
        return;
    }
    StartTransfer(std::move(send));
}

// Takes over an opened send; a null one, or one asked for during a transfer, changes nothing. USB
// opens the device, announces the logo and requests at once; serial requests now only if the unit
// has already asked, otherwise it waits.
void LogoTransfer::StartTransfer(std::shared_ptr<LogoSend> send)
{
    if (!send || RefuseWhileSending(Sending()))
        return;
    send_ = std::move(send);
    lastPackSent_ = false;
    closeText_.reset();
    link_.protocol().SentLogoName = send_->logoName();
    link_.protocol().ErrorCount = 0;
    if (usbMode()) {
        link_.protocol().UsbReady = false;
        link_.protocol().UsbHandle = usb_ ? usb_->OpenUSB(host_.FirstUsbDevicePath()) : 0;
        if (link_.protocol().UsbHandle == 0) {
            // Nothing would reach the unit: say so at once.
            closeWith(CloseReason::UsbNoAnswer,
                      QStringLiteral("Error maintaining USB Communications, file transfer aborted."));
            view_.SetStatusText(1, QStringLiteral("USB Port Closed 17"));
            return;
        }
        view_.SetStatusText(1, QStringLiteral("USB Port Opened"));
        // Both flags precede the announcement: a USB packet is held until UsbReady, and LinkUp
        // must be true here for the test after SendPacket to show that the write closed the link.
        link_.protocol().UsbReady = true;
        link_.protocol().LinkUp = true;
        link_.SendPacket(link_.protocol().LogoPacket, PacketKindData);
        timers_.USBTimer->stop();
        link_.protocol().UsbTimedOut = false;
        if (!link_.protocol().LinkUp)
            return; // the announcement failed and closed the link
        timers_.ReadUSBTimer->start();
        view_.SetStatusText(1, QStringLiteral("USB Read Timer On"));
        sendRequest();
        return;
    }
    link_.protocol().SnCount = 0;
    timers_.timeComCon->start();
    link_.protocol().ConnectAttempts = 2;
    if (link_.protocol().LinkUp)
        sendRequest();
    else
        startWait(Wait::UnitRequest);
}

void LogoTransfer::sendRequest()
{
    // The send's file, by the name every link gives it and the length it was checked at.
    if (!send_)
        return;
    // The clamp keeps the cast from wrapping: a length of 4294967296 would otherwise be announced
    // as 0.
    const QByteArray request = BuildTransferRequest(
        send_->storedName(), quint32(std::clamp<qint64>(send_->length(), 0, 0xFFFFFFFFLL)), usbMode());
    view_.SetStatusImage(2);
    view_.RefreshStatusBar();
    view_.SetStatusText(3, QStringLiteral("Initiating File Transfer"));
    link_.SendPacket(request, PacketKindData);
}

// ---- USB receive polling ----

QList<QByteArray> LogoTransfer::SplitUsbPackets(const QByteArray& read)
{
    // The qualifier reaches the free function; the bare name would find this method again and
    // recurse without end.
    return unitlink::SplitUsbPackets(read);
}

// One poll makes one read. No data leaves the link open, an error closes it, and data is split
// into packets that are handled in order. Once the link is down, the poll stops both USB timers.
void LogoTransfer::PollUsb()
{
    if (!link_.protocol().LinkUp) {
        timers_.ReadUSBTimer->stop();
        timers_.USBTimer->stop();
        return;
    }
    QByteArray buffer(UsbReadBytes, '\0');
    const qint32 n = usb_ ? usb_->AsyncReadUSB(link_.protocol().UsbHandle, buffer) : usb::ReadBadHandle;
    view_.SetStatusText(1, QStringLiteral("USB Read") + vb::Str(n));
    if (n == usb::ReadNothing || n == 0) {
        view_.SetStatusText(1, QStringLiteral("No USB Read"));
        return;
    }
    if (n == usb::ReadFailed) {
        link_.CloseLink(CloseReason::UsbReadFailed);
        view_.SetStatusText(1, QStringLiteral("USB Closed 18"));
        return;
    }
    // Takes the negative results left after the two tests above, including the bad handle used
    // when there are no USB calls.
    if (n < 0) {
        link_.CloseLink(CloseReason::UsbBadHandle);
        view_.SetStatusText(1, QStringLiteral("USB Closed 19"));
        return;
    }
    // Drops the zero filler behind the bytes read, which would otherwise be split as packet data.
    buffer.truncate(std::min<qint32>(n, UsbReadBytes));
    const QList<QByteArray> packets = SplitUsbPackets(buffer);
    // Handling a packet can close the link and even lead to a new one, so the handle is compared
    // as well as LinkUp; leftover packets then never reach another connection.
    const qint32 handle = link_.protocol().UsbHandle;
    for (const QByteArray& packet : packets) {
        // A packet that closed the link (the result) ends the read.
        if (!link_.protocol().LinkUp || link_.protocol().UsbHandle != handle)
            break;
        link_.protocol().ReceivedPacket = packet;
        link_.HandleHardwarePacket();
    }
    view_.SetStatusText(1, QStringLiteral("Proc Mess ") + vb::Str(0));
}

} // namespace unitlink

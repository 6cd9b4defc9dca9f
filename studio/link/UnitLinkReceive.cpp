// Serial receive: comm events, frame collection, checks, reactions.
#include "studio/link/LinkFrame.h"
#include "studio/link/UnitLink.h"

#include "platform/serial/SerialComm.h"
#include "studio/model/StudioLogging.h"

namespace unitlink {

void UnitLink::OnCommEvent()
{
    switch (comm_.CommEvent()) {
    case serial::comEvReceive: OnSerialReceive(); break;
    case serial::comEventCTSTO:
        CloseLink(CloseReason::CtsTimeout);
        closeSharedFile();
        message(QStringLiteral("CTS Timeout Transfer aborted"));
        break;
    case serial::comEventLineFailed:
        // The adapter or the unit vanished: nothing sent will arrive, so wait for no retry.
        if (portOpen())
            giveUp();
        break;
    default: // overruns, framing errors and the rest: the damaged frame fails its check
        break;
    }
}

void UnitLink::OnSerialReceive()
{
    // A message box opened from here runs events; bytes arriving meanwhile wait
    // in the control and are read by this loop when it resumes.
    if (receiving_)
        return;
    receiving_ = true;
    stopReading_ = false;
    while (!stopReading_ && portOpen() && comm_.InBufferCount() > 0) {
        QByteArray in;
        try {
            comm_.SetInputLen(1);
            in = comm_.Input();
        } catch (...) {
            qCDebug(lcStudioLink) << "UnitLink::OnSerialReceive failed";
            break;
        }
        if (in.isEmpty())
            break;
        const quint8 b = quint8(in[0]);
        switch (b) {
        case STX:
            receiveFrame_.clear();
            p_.InReceiveFrame = true;
            break;
        case ETX: {
            // An ETX outside a frame hands the last frame over again, which its
            // sequence numbers make harmless; it is not counted as line noise.
            p_.InReceiveFrame = false;
            view_.SetStatusImage(2);
            const QByteArray frame = receiveFrame_; // kept until the next STX
            ProcessIncomingFrame(frame);
            // The bar is drawn once what the frame's answer sends has left (the next pack
            // after an acknowledgement goes out from the event loop, before this).
            redrawStatusBarSoon();
            break;
        }
        case ACK: break;
        case SYN: unitReset(); break;
        default:
            if (p_.InReceiveFrame) {
                if (receiveFrame_.size() >= MaxFrameBytes) {
                    // Longer than any unit frame: not a frame of ours.
                    p_.InReceiveFrame = false;
                    receiveFrame_.clear();
                    strayByte();
                } else {
                    receiveFrame_.append(char(b));
                }
            } else {
                strayByte();
            }
            break;
        }
    }
    receiving_ = false;
}

void UnitLink::redrawStatusBarSoon()
{
    if (redrawPosted_)
        return;
    redrawPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            redrawPosted_ = false;
            view_.RefreshStatusBar();
        },
        Qt::QueuedConnection);
}

void UnitLink::unitReset()
{
    if (p_.LinkUp) {
        view_.RedrawMainWindow();
        CloseLink(CloseReason::ProtocolReset);
        message(QStringLiteral("Problem with communications Protocol Reset detected."));
        stopReading_ = true;
        return;
    }
    try {
        comm_.Output(QByteArray(1, char(ACK)));
    } catch (...) {
        qCDebug(lcStudioLink) << "UnitLink::unitReset: Output failed";
    }
    view_.RedrawMainWindow();
    p_.ProtocolFlag = false;
    p_.TxSequence = 1;
    p_.SendBusy = false;
    p_.CrcSwitchDone = false;
    p_.IdentSent = false;
    p_.LinkUp = false;
    s_.CanRunFlag = true;
    p_.CheckMode = QLatin1String(CheckModeNone);
    strayByteCount_ = 0;
    emit stateChanged();
    // What waited for the old link has nothing to wait for any more.
    std::vector<SendDone> cancelled;
    cancelPending(cancelled);
    runAll(cancelled, SendOutcome::Cancelled);
}

void UnitLink::strayByte()
{
    ++strayByteCount_;
    if (strayByteCount_ <= 2)
        return;
    strayByteCount_ = 0;
    if (comm_.Settings() == s_.SelectedPortSettings) {
        CloseLink(CloseReason::UnknownDevice);
        message(QStringLiteral("Unknown Device, Check Communications"));
        stopReading_ = true;
    }
}

void UnitLink::ProcessIncomingFrame(const QByteArray& frame)
{
    if (frame.size() <= 1)
        return;
    bool danglingEscape = false;
    unstuffedPacket_ = UnstuffBytes(frame, &danglingEscape);
    const bool crc16 = p_.CheckMode == QLatin1String(CheckMode16Bit);
    if (!crc16) {
        // Unchecked modes: a frame cut after its escape byte is dropped.
        if (!danglingEscape && !unstuffedPacket_.isEmpty())
            CheckReceivedPacket();
        return;
    }
    const quint8 type = unstuffedPacket_.isEmpty() ? 0 : quint8(unstuffedPacket_[0]);
    if (p_.ProtocolFlag) {
        if (unstuffedPacket_.size() < 4)
            return;
        if (type == TypeNone) {
            CheckReceivedPacket();
            return;
        }
        // Implicit acknowledgement, before the check: the unit's frame carries
        // its acknowledgement number and its own sequence number.
        if (type == TypeSequenced) {
            p_.RxSequence = quint8(unstuffedPacket_[2]);
            if (p_.IdentSent && quint8(unstuffedPacket_[1]) == p_.TxSequence && !s_.CanRunFlag)
                acknowledged();
        }
    }
    // A frame cut after its escape byte, or with no room for the CRC, fails the check.
    bool passed = false;
    if (!danglingEscape && unstuffedPacket_.size() >= 3) {
        p_.PacketCrc = 0xFFFF;
        const qsizetype n = unstuffedPacket_.size() - 2;
        for (qsizetype i = 0; i < n; ++i)
            p_.PacketCrc = UpdateCrc(p_.PacketCrc, quint8(unstuffedPacket_[i]));
        const qint32 got = quint8(unstuffedPacket_[n]) * 256 + quint8(unstuffedPacket_[n + 1]);
        passed = p_.PacketCrc == got;
    }
    if (!passed) {
        reactCrcMismatch();
        return;
    }
    const quint8 ackNumber = unstuffedPacket_.size() > 1 ? quint8(unstuffedPacket_[1]) : 0;
    if (type == TypeAck) {
        if (ackNumber == p_.TxSequence && !s_.CanRunFlag)
            acknowledged();
        return;
    }
    if (type == TypeNak) {
        reactNak(ackNumber);
        return;
    }
    reactDataFrame();
    CheckReceivedPacket();
}

void UnitLink::CheckReceivedPacket()
{
    p_.ReceivedPacket = unstuffedPacket_;
    ShowCheckMode();
    if (p_.CheckMode == QLatin1String(CheckMode8Bit))
        CheckSum8();
    if (p_.ReceivedPacket.size() > 1)
        HandleHardwarePacket();
}

void UnitLink::ShowCheckMode()
{
    if (!p_.ReceivedPacket.isEmpty()) {
        bool known = true;
        switch (quint8(p_.ReceivedPacket[0])) {
        case TypeResetNone:
        case TypeNone:
            p_.CheckMode = QLatin1String(CheckModeNone);
            p_.ProtocolFlag = false;
            break;
        case Type8Bit:
            p_.CheckMode = QLatin1String(CheckMode8Bit);
            p_.ProtocolFlag = false;
            break;
        case Type16Bit:
            p_.CheckMode = QLatin1String(CheckMode16Bit);
            p_.ProtocolFlag = false;
            break;
        case TypeSequenced:
            p_.CheckMode = QLatin1String(CheckMode16Bit);
            p_.ProtocolFlag = true;
            break;
        default: known = false; break;
        }
        if (known)
            packetText_ = QStringLiteral("Data");
    }
    view_.SetCommInfo(0, p_.CheckMode);
    view_.SetCommInfo(1, p_.ProtocolFlag ? QStringLiteral("True") : QStringLiteral("False"));
    view_.SetCommInfo(2, packetText_);
}

void UnitLink::CheckSum8()
{
    // The unit's 8-bit rule differs from the PC's; packets pass whatever the outcome.
    lastCheckSum8_ = ReceiverCheckSum8(p_.ReceivedPacket);
}

} // namespace unitlink

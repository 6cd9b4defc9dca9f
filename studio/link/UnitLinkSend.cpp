// Sending packets, acknowledgement and retransmission.
#include "studio/link/LinkFrame.h"
#include "studio/link/UnitLink.h"

#include "platform/serial/SerialComm.h"
#include "platform/vb/Vb.h"
#include "studio/model/StudioLogging.h"

namespace unitlink {

void UnitLink::InitCrcTable()
{
    unitlink::InitCrcTable(p_.CrcTable);
}

qint32 UnitLink::UpdateCrc(qint32 crc, quint8 b) const
{
    return unitlink::UpdateCrc(p_.CrcTable, crc, b);
}

void UnitLink::StuffPacket(const QByteArray& bytes, int selector)
{
    (selector == 0 ? stuffedBody_ : stuffedCheck_) = StuffBytes(bytes);
}

void UnitLink::finish(const SendDone& done, SendOutcome outcome)
{
    // Continuations run inside serial and timer events: nothing may escape them.
    if (!done)
        return;
    try {
        done(outcome);
    } catch (...) {
        qCDebug(lcStudioLink) << "UnitLink::finish: completion callback failed";
    }
}

void UnitLink::runAll(std::vector<SendDone>& dones, SendOutcome outcome)
{
    std::vector<SendDone> run;
    run.swap(dones);
    for (const SendDone& d : run)
        finish(d, outcome);
}

void UnitLink::SendPacket(const QByteArray& data, PacketKind kind, SendDone done)
{
    if (menuChecked(LinkMenu::OverDrive) && p_.UsbHandle != 0) {
        sendUsb(data, std::move(done));
        return;
    }
    if (!portOpen()) {
        CloseLink(CloseReason::PortClosed);
        finish(done, SendOutcome::NotSent);
        return;
    }
    // A new data packet keeps the gap after an ACK or NAK the PC sent, and waits
    // until a sequenced packet still outstanding is acknowledged or given up:
    // two packets never share one sequence number.
    if (kind == PacketKindData
        && (!pauseQueue_.empty() || (p_.ProtocolFlag && outstanding_) || (p_.LinkUp && timers_.AckPause->isActive()))) {
        pauseQueue_.push_back({data, std::move(done)});
        return;
    }
    sendSerial(data, kind, std::move(done));
}

void UnitLink::ResendPacket(const QByteArray& data)
{
    SendPacket(data, PacketKindResend);
}

void UnitLink::sendUsb(const QByteArray& data, SendDone done)
{
    if (!p_.UsbReady) {
        if (p_.UsbTimedOut) {
            finish(done, SendOutcome::NotSent);
            return;
        }
        usbQueue_.push_back({data, std::move(done)});
        return;
    }
    p_.UsbBytesWritten = usb_ ? usb_->SendToUSB(p_.UsbHandle, data) : 0;
    if (!data.isEmpty())
        view_.SetStatusText(1, QStringLiteral("USB Packet Out") + vb::Str(int(quint8(data[0]))));
    if (p_.UsbBytesWritten == data.size()) {
        finish(done, SendOutcome::Written);
        return;
    }
    CloseLink(CloseReason::UsbShortWrite);
    finish(done, SendOutcome::NotSent);
}

void UnitLink::UsbStateChanged()
{
    emit stateChanged();
    while (!usbQueue_.empty()) {
        if (p_.UsbTimedOut) {
            std::deque<Queued> dropped;
            dropped.swap(usbQueue_);
            for (const Queued& q : dropped)
                finish(q.done, SendOutcome::NotSent);
            return;
        }
        if (!p_.UsbReady)
            return;
        Queued q = std::move(usbQueue_.front());
        usbQueue_.pop_front();
        SendPacket(q.data, PacketKindData, std::move(q.done));
    }
}

void UnitLink::sendSerial(const QByteArray& data, PacketKind kind, SendDone done)
{
    const bool isData = kind == PacketKindData || kind == PacketKindResend;
    writeSerialFrame(data, kind);
    if (!(p_.ProtocolFlag && isData)) {
        finish(done, SendOutcome::Written);
        return;
    }
    // One wait per packet: a retransmission re-arms the wait of the packet it
    // repeats; a new data packet takes over the wait of one still outstanding,
    // whose sender then continues after it.
    s_.CanRunFlag = false;
    timers_.RetranTimer->stop();
    if (kind == PacketKindData || !outstanding_) {
        Outstanding next;
        if (done)
            next.done.push_back(std::move(done));
        if (outstanding_)
            for (SendDone& d : outstanding_->done)
                next.done.push_back(std::move(d));
        outstanding_ = std::move(next);
    } else if (done) {
        outstanding_->done.insert(outstanding_->done.begin(), std::move(done));
    }
    outstanding_->draining = true;
    // The acknowledgement time-out counts from the moment the frame has crossed
    // the line: its time on the wire at the port's settings, or the device's
    // drained report when that comes later (flow control holding it back).
    if (comm_.OutBufferCount() == 0)
        frameLeftPort();
}

void UnitLink::writeSerialFrame(const QByteArray& data, PacketKind kind)
{
    const bool isData = kind == PacketKindData || kind == PacketKindResend;
    p_.SendBusy = true;
    p_.PacketCrc = 0;
    if (p_.ProtocolFlag && isData) {
        if (s_.CanRunFlag)
            p_.TxSequence = p_.TxSequence == 0 ? 1 : 0;
        if (kind == PacketKindData)
            p_.LastDataPacket = data;
    }
    if (!isData && p_.RxSequence > 1)
        p_.RxSequence = 0;

    quint8 type = TypeNoMode;
    QByteArray check;
    if (p_.CheckMode == QLatin1String(CheckModeNone)) {
        type = TypeNone;
    } else if (p_.CheckMode == QLatin1String(CheckMode8Bit)) {
        type = Type8Bit;
        check.append(char(SenderCheckByte8(QByteArray(1, char(type)) + (isData ? data : QByteArray()))));
    } else if (p_.CheckMode == QLatin1String(CheckMode16Bit)) {
        p_.PacketCrc = 0xFFFF;
        if (!p_.ProtocolFlag)
            type = Type16Bit;
        else
            type = isData ? TypeSequenced : kind == PacketKindAck ? TypeAck : TypeNak;
        p_.PacketCrc = UpdateCrc(p_.PacketCrc, type);
        if (p_.ProtocolFlag) {
            p_.PacketCrc = UpdateCrc(p_.PacketCrc, p_.RxSequence);
            p_.PacketCrc = UpdateCrc(p_.PacketCrc, isData ? p_.TxSequence : 0);
        }
        if (isData)
            for (const char c : data)
                p_.PacketCrc = UpdateCrc(p_.PacketCrc, quint8(c));
        check.append(char((p_.PacketCrc >> 8) & 0xFF)).append(char(p_.PacketCrc & 0xFF));
    }

    frameBody_.clear();
    if (p_.ProtocolFlag)
        frameBody_.append(char(p_.RxSequence)).append(char(p_.TxSequence));
    frameBody_.append(data);
    StuffPacket(frameBody_, 0);

    QByteArray frame;
    frame.reserve(stuffedBody_.size() + 8);
    frame.append(char(STX)).append(char(type));
    // The frame's log record, written once the frame has gone to the port: the unit's answer
    // waits for no disk write.
    QString record;
    if (packetLog_.isOpen()) {
        const QString hexType = QString::number(type, 16).toUpper();
        if (!isData)
            record = QStringLiteral("%1 %2 %3 %4B").arg(p_.TxSequence).arg(int(kind)).arg(hexType).arg(p_.RetryCount);
        else if (stuffedBody_.size() >= 4)
            record = QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(p_.TxSequence)
                         .arg(int(kind))
                         .arg(QString::number(quint8(stuffedBody_[3]), 16).toUpper(), hexType)
                         .arg(p_.RetryCount);
    }
    if (isData)
        frame.append(stuffedBody_);
    else
        frame.append(char(p_.RxSequence)).append(char(0));
    StuffPacket(check, 1);
    frame.append(stuffedCheck_);
    frame.append(char(ETX));
    try {
        comm_.Output(frame);
    } catch (...) {
        qCDebug(lcStudioLink) << "UnitLink::writeSerialFrame: Output failed";
    }
    if (!record.isEmpty())
        packetLog_.writeRecord(record);
    p_.SendBusy = false;
}

void UnitLink::frameLeftPort()
{
    if (outstanding_ && outstanding_->draining) {
        outstanding_->draining = false;
        timers_.RetranTimer->startAfter(timers_.RetranTimer->interval() + comm_.OutputWireMs());
    }
}

void UnitLink::acknowledged()
{
    // The unit holds the frame, so the line has carried it (a line that runs
    // faster than its settings never makes the next wait longer).
    comm_.OutputArrived();
    timers_.RetranTimer->stop();
    s_.CanRunFlag = true;
    p_.RetryCount = 0;
    settle(SendOutcome::Acknowledged);
}

void UnitLink::settle(SendOutcome outcome)
{
    if (outstanding_) {
        std::vector<SendDone> dones = std::move(outstanding_->done);
        outstanding_.reset();
        runAll(dones, outcome);
        emit ackWaitEnded();
    }
    pumpPauseQueue();
}

bool UnitLink::retryLimitsExceeded() const
{
    return p_.SnCount > 9 || p_.RetryCount > 5;
}

void UnitLink::RetranTimer_Timer()
{
    timers_.RetranTimer->stop();
    if (!s_.CanRunFlag && p_.IdentSent) {
        ++p_.RetryCount;
        // The limits are tested at every time-out, so a silent unit ends the
        // transfer after a bounded number of repeats.
        if (retryLimitsExceeded()) {
            giveUp();
            return;
        }
        SendPacket(p_.LastDataPacket, PacketKindResend);
        return;
    }
    if (!outstanding_)
        return;
    if (s_.CanRunFlag)
        settle(SendOutcome::Acknowledged);
    else if (retryLimitsExceeded())
        giveUp();
    else
        settle(SendOutcome::NotAcknowledged);
}

void UnitLink::giveUp()
{
    std::vector<SendDone> dones;
    if (outstanding_) {
        dones = std::move(outstanding_->done);
        outstanding_.reset();
    }
    timers_.timeComCon->stop();
    view_.SetMainWindowEnabled(true);
    closeSharedFile();
    view_.HideProgressWindow();
    CloseLink(CloseReason::RetransmissionFailed);
    p_.SnCount = 0;
    message(QStringLiteral(
        "Error in communications, Retransmission failed. Retry transfer at slower speed, or fade out Logos"));
    view_.HideProgressWindow();
    runAll(dones, SendOutcome::GivenUp);
}

void UnitLink::AckPause_Timer()
{
    timers_.AckPause->stop();
    pumpPauseQueue();
}

void UnitLink::pumpPauseQueue()
{
    while (!pauseQueue_.empty() && !outstanding_ && !(p_.LinkUp && timers_.AckPause->isActive())) {
        Queued q = std::move(pauseQueue_.front());
        pauseQueue_.pop_front();
        if (!portOpen()) {
            CloseLink(CloseReason::PortClosed);
            finish(q.done, SendOutcome::NotSent);
            continue;
        }
        sendSerial(q.data, PacketKindData, std::move(q.done));
    }
}

void UnitLink::cancelPending(std::vector<SendDone>& out)
{
    timers_.RetranTimer->stop();
    if (outstanding_) {
        for (SendDone& d : outstanding_->done)
            out.push_back(std::move(d));
        outstanding_.reset();
    }
    for (Queued& q : pauseQueue_)
        out.push_back(std::move(q.done));
    pauseQueue_.clear();
    for (Queued& q : usbQueue_)
        out.push_back(std::move(q.done));
    usbQueue_.clear();
}

// --- reactions to received frames (16-bit modes) ---

void UnitLink::reactNak(quint8 ackNumber)
{
    if (ackNumber != p_.TxSequence) {
        view_.SetStatusText(4, QStringLiteral("Problem 4"));
        return;
    }
    timers_.RetranTimer->stop();
    s_.CanRunFlag = false;
    ++p_.ErrorCount;
    view_.SetStatusText(4, QStringLiteral("Nck In %1 %2").arg(ackNumber).arg(p_.TxSequence));
    // A NAK resend counts toward the same limit as a time-out resend.
    ++p_.RetryCount;
    if (retryLimitsExceeded()) {
        giveUp();
        return;
    }
    ResendPacket(p_.LastDataPacket);
    view_.SetStatusText(4, QStringLiteral("Error Count: ") + vb::Str(p_.ErrorCount));
}

void UnitLink::reactDataFrame()
{
    SendPacket(QByteArray(), PacketKindAck);
    SendPacket(QByteArray(), PacketKindAck);
    if (unstuffedPacket_.size() > 2)
        p_.LastGoodSequence = quint8(unstuffedPacket_[2]);
    timers_.AckPause->start();
}

void UnitLink::reactCrcMismatch()
{
    // A damaged copy of a frame already taken is dropped; anything else is refused.
    if (unstuffedPacket_.size() >= 3 && quint8(unstuffedPacket_[2]) == p_.LastGoodSequence)
        return;
    SendPacket(QByteArray(), PacketKindNak);
    timers_.AckPause->start();
}

} // namespace unitlink

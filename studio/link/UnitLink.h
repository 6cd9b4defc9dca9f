#pragma once
// The framed packet link to one logo inserter over the serial port (and the
// USB write of the same packets): sending with acknowledgement and
// retransmission, the serial receive state machine, the unit's packets and the
// transfer result, the serial port choices and the closing of the link.
//
// Nothing here blocks or runs a nested event loop. Where the link waits (for an
// acknowledgement, for the gap after an ACK, for the USB unit to be ready) the
// wait is a state that the timers and the serial events end; the code that
// sent the packet continues in the SendDone it passed to SendPacket.
#include "studio/link/LinkTimer.h"
#include "studio/link/LinkView.h"
#include "studio/link/PacketLog.h"
#include "studio/model/StudioState.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace serial {
class SerialComm;
}

namespace unitlink {

enum PacketKind : int {
    PacketKindData = 0,    // a new data packet
    PacketKindAck = 1,     // an acknowledgement frame (data ignored)
    PacketKindNak = 2,     // a negative acknowledgement frame (data ignored)
    PacketKindResend = 3,  // a retransmission of LastDataPacket
};

// How a send ended, for the code that continues after it.
enum class SendOutcome {
    Written,          // written; nothing to wait for (unsequenced, ACK/NAK, USB)
    Acknowledged,     // the unit acknowledged the sequenced packet
    NotAcknowledged,  // the wait ended without acknowledgement, within the limits
    GivenUp,          // the retransmission limits were exceeded; the link is closed
    Cancelled,        // the link was closed or reset while the packet waited
    NotSent,          // port closed, USB wait timed out or USB write short
};
using SendDone = std::function<void(SendOutcome)>;

// True for the outcomes after which the sender's own code goes on.
inline bool SendWentOut(SendOutcome o)
{
    return o == SendOutcome::Written || o == SendOutcome::Acknowledged || o == SendOutcome::NotAcknowledged;
}

class UnitLink : public QObject {
    Q_OBJECT
public:
    UnitLink(StudioState& state, serial::SerialComm& comm, LinkTimers& timers, LinkView& view,
             QObject* parent = nullptr);
    ~UnitLink() override;

    void setHooks(LinkHooks hooks) { hooks_ = std::move(hooks); }
    void setUsbCalls(UsbLinkCalls* usb) { usb_ = usb; }
    PacketLog& packetLog() { return packetLog_; }
    serial::SerialComm& comm() { return comm_; }

    // The link's share of the main window load: fixed packets, sequence and
    // receive state, the CRC table, the closed-link picture.
    void InitLink();

    // Settings of the link (section, key, default).
    static constexpr const char* IdentCodeSection = "Settings";
    static constexpr const char* IdentCodeKey = "UnitIdentCode";
    // Ten hexadecimal digits: the five bytes after the 2 of IdentPacket ("ORVNE").
    static constexpr const char* IdentCodeDefault = "4F52564E45";
    static constexpr const char* DeviceSection = "Serial";  // keys "COM1" to "COM4": device paths
    static constexpr const char* PortSection = "Port";      // the toolkit's own values COM and BAUD
    // The five code bytes of a setting text; the default for a text that is not ten hex digits.
    static QByteArray ParseIdentCode(const QString& text);

    // --- frame format ---
    void InitCrcTable();
    qint32 UpdateCrc(qint32 crc, quint8 b) const;
    // Escapes bytes into StuffedBody (selector 0) or StuffedCheck (otherwise).
    void StuffPacket(const QByteArray& bytes, int selector);
    const QByteArray& FrameBody() const { return frameBody_; }
    const QByteArray& StuffedBody() const { return stuffedBody_; }
    const QByteArray& StuffedCheck() const { return stuffedCheck_; }

    // --- sending ---
    // Writes one packet. For a sequenced data packet the wait for its
    // acknowledgement follows; done runs when that wait ends (at once otherwise).
    void SendPacket(const QByteArray& data, PacketKind kind, SendDone done = {});
    void ResendPacket(const QByteArray& data);
    void RetranTimer_Timer();
    void AckPause_Timer();
    // A sequenced data packet is written and waits for its acknowledgement.
    bool AckOutstanding() const { return outstanding_.has_value(); }
    // Call after changing UsbReady or UsbTimedOut: a USB send that waits for
    // the unit goes out, or is dropped when the wait timed out.
    void UsbStateChanged();

    // --- serial receive ---
    void OnCommEvent();
    void OnSerialReceive();
    void ProcessIncomingFrame(const QByteArray& frame);
    void CheckReceivedPacket();
    void ShowCheckMode();
    void CheckSum8();
    const QByteArray& UnstuffedPacket() const { return unstuffedPacket_; }
    qint16 StrayByteCount() const { return strayByteCount_; }
    // The outcome of the last CheckSum8 (kept for diagnosis; packets pass either way).
    bool LastCheckSum8Matched() const { return lastCheckSum8_; }
    // An unterminated frame longer than this is dropped.
    static constexpr int MaxFrameBytes = 4096;

    // --- unit packets ---
    void HandleHardwarePacket();
    void ShowTransferResult(quint8 result);

    // --- serial ports ---
    QString ListComPorts();
    bool IsComPortAvailable(int port) const;
    void com_start();
    void cmdOK_Click(int index);
    void mnuCom_Click(int port);  // mnuCom1_Click to mnuCom4_Click
    void mnuFlow_Click();
    void mnuSlow_Click();
    void mnuTurbo_Click();

    // --- close ---
    void CloseLink(qint16 reason);

signals:
    // After every CloseLink, with its reason.
    void linkClosed(int reason);

private:
    struct Queued {
        QByteArray data;
        SendDone done;
    };
    struct Outstanding {
        std::vector<SendDone> done;  // run in order when the wait ends
        bool draining = true;        // the frame has not left the port yet
    };

    void sendUsb(const QByteArray& data, SendDone done);
    void sendSerial(const QByteArray& data, PacketKind kind, SendDone done);
    void writeSerialFrame(const QByteArray& data, PacketKind kind);
    void frameLeftPort();
    void acknowledged();
    void settle(SendOutcome outcome);
    void giveUp();
    bool retryLimitsExceeded() const;
    void pumpPauseQueue();
    void cancelPending(std::vector<SendDone>& out);
    static void runAll(std::vector<SendDone>& dones, SendOutcome outcome);
    static void finish(const SendDone& done, SendOutcome outcome);

    void callTransferLogo(quint8 high, quint8 low, quint8 window);
    void reactNak(quint8 ackNumber);
    void reactDataFrame();
    void reactCrcMismatch();
    void unitReset();
    void strayByte();
    void closeSharedFile();
    void message(const QString& text);
    QString getSetting(const QString& section, const QString& key, const QString& def) const;
    void saveSetting(const QString& section, const QString& key, const QString& value);
    bool menuChecked(LinkMenu item) const { return view_.IsMenuChecked(item); }
    bool portOpen() const;

    StudioState& s_;
    serial::SerialComm& comm_;
    LinkTimers& timers_;
    LinkView& view_;
    LinkHooks hooks_;
    UsbLinkCalls* usb_ = nullptr;
    PacketLog packetLog_;

    QByteArray frameBody_;
    QByteArray stuffedBody_;
    QByteArray stuffedCheck_;

    std::optional<Outstanding> outstanding_;
    std::deque<Queued> pauseQueue_;  // data packets waiting for the AckPause gap
    std::deque<Queued> usbQueue_;    // USB packets waiting for UsbReady

    QByteArray receiveFrame_;
    QByteArray unstuffedPacket_;
    qint16 strayByteCount_ = 0;
    bool receiving_ = false;
    bool stopReading_ = false;
    bool lastCheckSum8_ = false;
    QString packetText_;
};

} // namespace unitlink

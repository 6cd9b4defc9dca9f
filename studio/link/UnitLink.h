#pragma once
// The framed packet link to one logo inserter over the serial port (and the
// USB write of the same packets): sending with acknowledgement and
// retransmission, the serial receive state machine, the unit's packets and the
// transfer result, the serial port choices and the closing of the link.
//
// Nothing here blocks or runs a nested event loop. Where the link waits (for an
// acknowledgement, for the gap after an ACK, for the USB unit to be ready) the
// wait is a state that the timers and the serial events end; the code that
// sent the packet continues in the SendDone it passed to SendPacket. A data
// packet waits while a sequenced one is outstanding, so no two share a number.
// The status bar is redrawn for a received frame from the event loop, once what
// the frame's answer sends (an ACK, the next pack) has been written.
#include "studio/link/LinkTimer.h"
#include "studio/link/LinkView.h"
#include "studio/link/PacketLog.h"
#include "studio/model/StudioState.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace serial {
class SerialComm;
}
class QIODevice;

namespace unitlink {

enum PacketKind : int {
    PacketKindData = 0,   // a new data packet
    PacketKindAck = 1,    // an acknowledgement frame (data ignored)
    PacketKindNak = 2,    // a negative acknowledgement frame (data ignored)
    PacketKindResend = 3, // a retransmission of LastDataPacket
};

// Why the link was closed. The number is what the packet log and status panel 1 record.
enum class CloseReason : qint16 {
    TransferResult = 1,       // the unit reported the transfer result
    RetransmissionFailed = 2, // retry limits exceeded, or the line failed under a send
    ProtocolReset = 4,        // the unit reset the protocol while the link was up
    UnknownDevice = 5,        // bytes outside frames at the chosen port settings
    ConnectFailed = 6,        // the unit never asked for the logo, or went silent after its serial number
    LinkLost = 7,             // the link did not come back during a transfer
    Cancelled = 8,            // the user cancelled the transfer
    CtsTimeout = 9,           // clear-to-send time-out
    PortClosed = 10,          // Close Port, or a packet to go out on a closed port
    DriverFailure = 11,       // the transfer driver failed (block size, pack size, file)
    NotConfirmed = 15,        // the transfer confirmation wait ran out
    UsbShortWrite = 16,       // the USB library wrote fewer bytes than the packet holds
    UsbNoAnswer = 17,         // the USB unit did not answer in time
    UsbReadFailed = 18,       // USB read returned -1
    UsbBadHandle = 19,        // USB read returned -2, or no USB device during a transfer
    DeviceRemoved = 21,       // a device went away during a USB transfer
};

// The packet protocol's own state: sequence numbers, retry counts, receive
// state and the flags of one connection. CloseLink brings it back to idle.
struct LinkProtocol {
    QString CheckMode;                           // "None", "8bit", "16bit"; empty until the first mode is chosen
    bool ProtocolFlag = false;                   // sequenced protocol: ACK, NAK and retransmission active
    quint8 TxSequence = 0;                       // sequence number of the data packet being sent, 0 or 1
    quint8 RxSequence = 0;                       // acknowledgement number the PC sends
    qint32 PacketCrc = 0;                        // running check of the frame being built or verified
    std::array<qint32, 257> CrcTable{};          // entries 0 to 255 filled by InitCrcTable
    QByteArray LastDataPacket;                   // what every retransmission sends
    qint16 RetryCount = 0;                       // resends (time-out or NAK) of the outstanding packet
    qint32 ErrorCount = 0;                       // NAKs received in the current transfer
    bool SendBusy = false;                       // a serial frame is being written
    qint16 LastGoodSequence = 0;                 // sequence byte of the last good data frame received
    QByteArray ReceivedPacket;                   // the unit packet being handled
    QByteArray IdentPacket;                      // 2, then the program's 5-byte identification code
    QByteArray LogoPacket;                       // 4, "LOGO", six bytes 0
    bool IdentSent = false;                      // the identification packet has been sent
    bool LinkUp = false;                         // the unit asked for the logo (serial) or the USB start ran
    bool CrcSwitchDone = false;                  // the unit's 16-bit switch has been answered
    qint32 ConnectAttempts = 0;                  // connection attempts of the transfer start
    qint16 SnCount = 0;                          // attempt counter of the connection timer
    qint32 UsbHandle = 0;                        // open USB device; 0 none
    bool UsbReady = false;                       // the unit takes the next USB packet
    bool UsbTimedOut = false;                    // the USB wait timer ran out
    qint32 UsbBytesWritten = 0;                  // result of the last USB write or close
    qint16 LinkState = 4;                        // 4 serial link closed, 1 Open Port ran for a valid port
    bool InReceiveFrame = false;                 // an STX has been seen and no ETX since
    std::shared_ptr<QIODevice> SharedFileNumber; // the logo file being sent; CloseLink closes it
    QString SentLogoName;                        // the running send's logo, as the result names it (set by its send)
};

// How a send ended, for the code that continues after it.
enum class SendOutcome {
    Written,         // written; nothing to wait for (unsequenced, ACK/NAK, USB)
    Acknowledged,    // the unit acknowledged the sequenced packet
    NotAcknowledged, // the wait ended without acknowledgement, within the limits
    GivenUp,         // the retransmission limits were exceeded; the link is closed
    Cancelled,       // the link was closed or reset while the packet waited
    NotSent,         // port closed, USB wait timed out or USB write short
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
    LinkProtocol& protocol() { return p_; }
    const LinkProtocol& protocol() const { return p_; }

    // The link's share of the main window load: fixed packets, sequence and
    // receive state, the CRC table, the closed-link picture.
    void InitLink();

    // Settings of the link (section, key, default).
    static constexpr const char* IdentCodeSection = "Settings";
    static constexpr const char* IdentCodeKey = "UnitIdentCode";
    // Ten hexadecimal digits: the five bytes after the 2 of IdentPacket ("ORVNE").
    static constexpr const char* IdentCodeDefault = "4F52564E45";
    static constexpr const char* DeviceSection = "Serial"; // keys "COM1" to "COM4": device paths
    static constexpr const char* PortSection = "Port";     // the toolkit's own values COM and BAUD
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
    // Call after changing a connection flag of protocol() from outside the
    // link (LinkUp, ConnectAttempts, SnCount, UsbHandle): emits stateChanged.
    void NotifyStateChanged() { emit stateChanged(); }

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
    void mnuCom_Click(int port); // mnuCom1_Click to mnuCom4_Click
    void mnuFlow_Click();
    void mnuSlow_Click();
    void mnuTurbo_Click();

    // --- close ---
    void CloseLink(CloseReason reason);

signals:
    // After every CloseLink, with its reason.
    void linkClosed(unitlink::CloseReason reason);
    // The wait of a sequenced packet ended within the limits (acknowledged or
    // not), after its senders continued and before a waiting packet goes out.
    void ackWaitEnded();
    // A connection flag that a waiting sender watches changed (LinkUp,
    // ConnectAttempts, SnCount, UsbReady, UsbTimedOut, UsbHandle), the port
    // was opened or closed, or CloseLink ran (before linkClosed).
    void stateChanged();

private:
    struct Queued {
        QByteArray data;
        SendDone done;
    };
    struct Outstanding {
        std::vector<SendDone> done; // run in order when the wait ends
        bool draining = true;       // the frame has not left the port yet
    };

    // The timers that wait for the unit over the line: the acknowledgement time-out, the
    // connection attempts, the transfer confirmation.
    std::array<LinkTimer*, 3> unitWaits() const;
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
    // One redraw of the status bar from the event loop, however many frames asked for it.
    void redrawStatusBarSoon();
    void strayByte();
    void closeSharedFile();
    void message(const QString& text);
    QString getSetting(const QString& section, const QString& key, const QString& def) const;
    void saveSetting(const QString& section, const QString& key, const QString& value);
    bool menuChecked(LinkMenu item) const { return view_.IsMenuChecked(item); }
    bool portOpen() const;

    StudioState& s_;
    LinkProtocol p_;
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
    std::deque<Queued> pauseQueue_; // data packets waiting for the AckPause gap
    std::deque<Queued> usbQueue_;   // USB packets waiting for UsbReady

    QByteArray receiveFrame_;
    QByteArray unstuffedPacket_;
    qint16 strayByteCount_ = 0;
    bool receiving_ = false;
    bool stopReading_ = false;
    bool lastCheckSum8_ = false;
    bool redrawPosted_ = false;
    QString packetText_;
};

} // namespace unitlink

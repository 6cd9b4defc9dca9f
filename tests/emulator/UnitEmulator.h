#pragma once
// A logo inserter unit on the far end of a pseudo-terminal: it speaks the unit's
// side of the framed packet link (link tests, the 16-bit switch, its serial
// number, the logo request, the transfer start, ACK and NAK of every frame,
// the result) and injects faults (NAKs, silence, garbage, split frames).
//
// Its framing and CRC are written independently of the studio's link code, so
// tests against it check the link's bytes, not a copy of them.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <QElapsedTimer>

#include <deque>
#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace emu {

// How the unit frames its own packets.
enum class UnitMode {
    Unchecked, // type 0xC4, no check bytes
    Crc16,     // type 0xC6, CRC, no sequence bytes
    Sequenced, // type 0xC2, acknowledgement and sequence bytes, CRC
};

// One frame from the PC, unescaped: the type byte, the body (between type and
// check bytes) and whether its check matched.
// What the line does to one frame from the PC before the unit sees it.
enum class Fault {
    None,
    Drop,    // lost on the line: the unit sees nothing
    Corrupt, // arrives damaged: the unit NAKs it
    HangUp,  // the unit (or its adapter) vanishes as the frame arrives
};

struct PcFrame {
    quint8 type = 0;
    QByteArray body;
    bool checkOk = false;
    QByteArray wire; // the bytes between STX and ETX as they arrived
};

// The unit's CRC register: 0xFFFF, then every byte shifted in most significant
// bit first with the polynomial 0x1021 (bitwise, no table).
quint16 unitCrc(const QByteArray& bytes);
QByteArray unitEscape(const QByteArray& bytes);

class UnitEmulator : public QObject {
    Q_OBJECT
public:
    explicit UnitEmulator(QObject* parent = nullptr);
    ~UnitEmulator() override;

    // Opens a pseudo-terminal pair; the PC side opens slavePath().
    bool open(QString* error = nullptr);
    QString slavePath() const { return slavePath_; }
    // In place of open: the unit on a line in this process, as a unit reads its receiver.
    // The line hands it the PC's bytes by receive; the unit's own go to out.
    void attach(std::function<void(const QByteArray&)> out);
    void receive(const QByteArray& bytes);
    void close();

    void setMode(UnitMode mode) { mode_ = mode; }
    UnitMode mode() const { return mode_; }

    // One unit packet (command byte first) framed in the current mode.
    void sendPacket(const QByteArray& data);
    // The result held back (holdResult) goes out now; false when none waits.
    bool sendHeldResult();
    // A sequenced frame with a sequence number of the caller's choice (no toggle).
    void sendSequenced(const QByteArray& data, quint8 sequence);
    // An acknowledgement of the PC's sequence number, written at once (with autoAck off).
    void sendAck(quint8 sequence) { sendControl(0x42, sequence); }
    // Bytes as they stand: garbage, a raw SYN, a hand-made frame.
    void sendRaw(const QByteArray& bytes);
    // Later writes go out in chunks of n bytes, one chunk per event-loop turn (0: whole).
    void setSplitWrites(int chunk) { splitChunk_ = chunk; }
    // Paces both directions as a line at baud would, bitsPerByte bits a byte
    // (0: no pacing). Bytes from the PC reach the unit, and the unit's bytes
    // reach the PC, no sooner than the line carries them.
    void setLineRate(int baud, int bitsPerByte = 11);
    // Closes the unit's side of the pseudo-terminal: the PC's end sees a hang-up.
    void hangUp();
    // Paced bytes are still on the line, in either direction.
    bool LineBusy() const { return !rxLine_.empty() || !txLine_.empty(); }

    // Starts a session as a unit does after power-up: the 16-bit switch request
    // in the unsequenced 16-bit mode; the rest follows from the PC's answers
    // (serial number, logo request) while scripted is on.
    void startSession();

    // --- behaviour ---
    bool autoAck = true;     // ACK each good sequenced data frame
    int nakNext = 0;         // NAK the next n good sequenced data frames instead
    bool silent = false;     // answer nothing at all
    bool scripted = true;    // answer the PC's packets as a unit does
    quint16 blockSize = 256; // block size of the transfer start (command 23)
    quint8 result = 0;       // transfer result sent when the logo is complete
    bool holdResult = false; // the result waits for sendHeldResult()
    QByteArray serialNumber = QByteArray("SN0042");
    // Decides the fate of each frame from the PC (none: every frame arrives intact).
    std::function<Fault(const PcFrame&)> fault;
    // Bytes written once, right after the unit's next ACK (line noise between frames).
    QByteArray afterNextAck;

    // --- what arrived ---
    QList<PcFrame> frames;      // every frame from the PC
    QList<QByteArray> packets;  // data of each new good data packet, in order
    QByteArray logo;            // the data of the logo packs, in order
    QByteArray transferRequest; // the last transfer request (command 22)
    quint32 requestedLength = 0;
    int speedCode = -1; // the PC's speed reply
    int rawAcks = 0;    // raw 0x06 bytes outside frames
    int acksSent = 0;
    int naksSent = 0;
    int duplicates = 0; // sequenced data frames repeating the last sequence
    qint64 bytesReceived = 0;

    // Data frames from the PC, of the given type, in order.
    QList<PcFrame> dataFrames() const;

signals:
    void frameReceived(const emu::PcFrame& frame);
    void packetReceived(const QByteArray& data);
    void logoComplete();

private:
    void makeTimers();
    bool live() const { return master_ >= 0 || bool(lineOut_); }
    void onReadable();
    void take(const char* bytes, qsizetype n);
    void onByte(quint8 b);
    void onFrame(const QByteArray& wire);
    void onPcPacket(const QByteArray& data);
    void sendControl(quint8 type, quint8 number);
    void write(const QByteArray& bytes);
    void flushQueue();
    void writeNow(const QByteArray& bytes);
    void pump();
    void schedulePump();

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const QByteArray&)> lineOut_; // attached to a line in this process
    std::unique_ptr<QTimer> splitTimer_;
    UnitMode mode_ = UnitMode::Crc16;
    int splitChunk_ = 0;
    std::deque<QByteArray> outQueue_;
    bool inFrame_ = false;
    QByteArray frame_;
    quint8 unitSequence_ = 0;
    int lastPcSequence_ = -1;
    // Line pacing: bytes with the time (ns on clock_) they are due.
    qint64 byteNs_ = 0;
    QElapsedTimer clock_;
    std::deque<std::pair<qint64, quint8>> rxLine_;     // PC to unit
    std::deque<std::pair<qint64, QByteArray>> txLine_; // unit to PC
    qint64 rxFreeAt_ = 0;
    qint64 txFreeAt_ = 0;
    std::unique_ptr<QTimer> lineTimer_;
    bool resultHeld_ = false;
};

} // namespace emu

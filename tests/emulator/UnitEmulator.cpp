/*
 * Plays the unit's end of the link, over a pseudo-terminal or a callback. Incoming bytes pass
 * through take, onByte and onFrame, which checks, records and answers a frame before onPcPacket
 * reacts to its data. Replies are framed by sendPacket or sendControl and leave through write and
 * writeNow. With a line rate set, both directions wait in timed queues that pump empties; split
 * writes add a further queue behind that. Call open or attach first, since without a live line
 * bytes are dropped both ways.
 */
#include "tests/emulator/UnitEmulator.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace emu {
namespace {

constexpr quint8 kStx = 0x02;
constexpr quint8 kEtx = 0x03;
constexpr quint8 kDle = 0x10;
constexpr qint64 kEarlyNs = 500'000; // how early a paced byte may be handed over

// Bytes that may not appear bare inside a frame, STX and ETX among them because onByte splits
// frames on those. XOR with 0xA0 turns each into a value outside this set, such as 0x02 into 0xA2.
bool special(quint8 b)
{
    return b == 0x02 || b == 0x03 || b == 0x06 || b == 0x0A || b == 0x0D || b == 0x10 || b == 0x16 || b == 0x18;
}

// Undoes unitEscape: the pair 10 A2 becomes 02. A DLE with nothing after it is kept as it stands.
QByteArray unescape(const QByteArray& wire)
{
    QByteArray out;
    for (qsizetype i = 0; i < wire.size(); ++i) {
        if (quint8(wire[i]) == kDle && i + 1 < wire.size()) {
            out.append(char(quint8(wire[i + 1]) ^ 0xA0));
            ++i;
        } else {
            out.append(wire[i]);
        }
    }
    return out;
}

// Number of check bytes at the end of a frame: one for the sum of type 0xC5, two for the CRC
// types, none for other types.
int checkLength(quint8 type)
{
    switch (type) {
    case 0xC5: return 1;
    case 0xC6:
    case 0xC2:
    case 0x42:
    case 0x82: return 2;
    default: return 0;
    }
}

// The CRC covers the type and body before escaping, and is itself escaped, high byte first. The
// type byte goes out bare, so it must not be a special one, and typeAndBody must not be empty.
QByteArray withCrc(const QByteArray& typeAndBody)
{
    const quint16 crc = unitCrc(typeAndBody);
    QByteArray out;
    out.append(char(kStx));
    out.append(typeAndBody[0]);
    out.append(unitEscape(typeAndBody.mid(1)));
    QByteArray check;
    check.append(char(crc >> 8)).append(char(crc & 0xFF));
    out.append(unitEscape(check));
    out.append(char(kEtx));
    return out;
}

} // namespace

quint16 unitCrc(const QByteArray& bytes)
{
    quint32 reg = 0xFFFF;
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = reg & 0x8000;
            // Data bits enter at the low end, and no zero bits are pushed through afterwards. From
            // 0xFFFF, a first 0 bit gives 0xFFFE, and as the top bit was set the XOR makes it
            // 0xEFDF.
            reg = ((reg << 1) | ((b >> bit) & 1)) & 0xFFFF;
            if (top)
                reg ^= 0x1021;
        }
    }
    return quint16(reg);
}

QByteArray unitEscape(const QByteArray& bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        if (special(quint8(c))) {
            out.append(char(kDle));
            out.append(char(quint8(c) ^ 0xA0));
        } else {
            out.append(c);
        }
    }
    return out;
}

UnitEmulator::UnitEmulator(QObject* parent) : QObject(parent) {}

UnitEmulator::~UnitEmulator()
{
    close();
}

// Both ends stay open here, so the master does not see a hang-up when the PC closes its own
// handle. Raw mode keeps the terminal from echoing or translating control bytes, and the
// non-blocking master lets onReadable read until nothing is left. Close-on-exec keeps child
// processes from holding the line open after hangUp.
bool UnitEmulator::open(QString* error)
{
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slavePath_ = QString::fromLocal8Bit(name);
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &UnitEmulator::onReadable);
    makeTimers();
    return true;
}

void UnitEmulator::attach(std::function<void(const QByteArray&)> out)
{
    // Has to come before lineOut_ is set, because it clears that callback as well as the timers.
    close();
    lineOut_ = std::move(out);
    makeTimers();
}

void UnitEmulator::receive(const QByteArray& bytes)
{
    if (live())
        take(bytes.constData(), bytes.size());
}

void UnitEmulator::makeTimers()
{
    splitTimer_ = std::make_unique<QTimer>();
    // Fires once per event-loop turn until flushQueue stops it.
    splitTimer_->setInterval(0);
    connect(splitTimer_.get(), &QTimer::timeout, this, &UnitEmulator::flushQueue);
    lineTimer_ = std::make_unique<QTimer>();
    lineTimer_->setSingleShot(true);
    lineTimer_->setTimerType(Qt::PreciseTimer);
    connect(lineTimer_.get(), &QTimer::timeout, this, &UnitEmulator::pump);
}

// Derives the time one byte takes: 11 bits at 9600 baud last 1,145,833 ns. Restarting the clock
// resets the time base, so change the rate while LineBusy() is false.
void UnitEmulator::setLineRate(int baud, int bitsPerByte)
{
    byteNs_ = baud > 0 ? qint64(1'000'000'000LL) * bitsPerByte / baud : 0;
    clock_.start();
    rxFreeAt_ = txFreeAt_ = 0;
}

// Can run in the middle of receiving, through a HangUp fault; the loops in take and pump therefore
// test live() before each byte. The notifier goes before its descriptor is closed, and the -1
// values make a second call harmless.
void UnitEmulator::hangUp()
{
    notifier_.reset();
    lineOut_ = nullptr;
    if (lineTimer_)
        lineTimer_->stop();
    rxLine_.clear();
    txLine_.clear();
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}

// Each queue is in order of due time, so comparing the two front entries finds the next byte due.
// With both queues empty the timer is left alone.
void UnitEmulator::schedulePump()
{
    qint64 next = -1;
    if (!rxLine_.empty())
        next = rxLine_.front().first;
    if (!txLine_.empty() && (next < 0 || txLine_.front().first < next))
        next = txLine_.front().first;
    if (next < 0 || !lineTimer_)
        return;
    // Timers run in whole milliseconds: wake at or before the byte is due; pump
    // delivers what falls due within half a millisecond, so the line neither
    // gains nor loses time on average.
    const qint64 waitNs = next - clock_.nsecsElapsed() - kEarlyNs;
    // For a byte due in 2.7 ms, waitNs is 2.2 ms and the timer runs for 2 ms. The byte is then
    // still 0.7 ms off, so pump schedules again with 0. Overdue bytes would give a negative wait,
    // hence the lower bound.
    lineTimer_->start(int(std::max<qint64>(0, waitNs / 1'000'000)));
}

void UnitEmulator::pump()
{
    const qint64 now = clock_.nsecsElapsed() + kEarlyNs;
    while (!txLine_.empty() && txLine_.front().first <= now) {
        const QByteArray bytes = std::move(txLine_.front().second);
        // Taken off the queue before it is handed on, since the receiver may hang up and clear the
        // queue meanwhile; the same holds for rxLine_ below.
        txLine_.pop_front();
        writeNow(bytes);
    }
    while (!rxLine_.empty() && rxLine_.front().first <= now && live()) {
        const quint8 b = rxLine_.front().second;
        rxLine_.pop_front();
        onByte(b);
    }
    schedulePump();
}

void UnitEmulator::close()
{
    hangUp();
    splitTimer_.reset();
    lineTimer_.reset();
}

void UnitEmulator::startSession()
{
    mode_ = UnitMode::Crc16;
    // No sequence has been seen yet, so the PC's first sequenced frame cannot count as a
    // duplicate.
    lastPcSequence_ = -1;
    // The length is given because the packet starts with a zero byte, which would end a C string.
    sendPacket(QByteArray("\x00\x06\x06", 3));
}

void UnitEmulator::sendPacket(const QByteArray& data)
{
    switch (mode_) {
    case UnitMode::Unchecked:
        write(QByteArray(1, char(kStx)) + QByteArray(1, char(0xC4)) + unitEscape(data) + QByteArray(1, char(kEtx)));
        break;
    case UnitMode::Crc16: write(withCrc(QByteArray(1, char(0xC6)) + data)); break;
    case UnitMode::Sequenced:
        // Alternates between 1 and 0, beginning with 1 on a new emulator.
        unitSequence_ ^= 1;
        sendSequenced(data, unitSequence_);
        break;
    }
}

void UnitEmulator::sendSequenced(const QByteArray& data, quint8 sequence)
{
    QByteArray p;
    p.append(char(0xC2));
    // Carries the PC's last accepted sequence number, or 0 when there has been none.
    p.append(char(lastPcSequence_ < 0 ? 0 : lastPcSequence_));
    p.append(char(sequence));
    p.append(data);
    write(withCrc(p));
}

void UnitEmulator::sendRaw(const QByteArray& bytes)
{
    // No framing or escaping is added, but line pacing and split writes still apply.
    write(bytes);
}

void UnitEmulator::sendControl(quint8 type, quint8 number)
{
    QByteArray p;
    p.append(char(type)).append(char(number)).append(char(0));
    write(withCrc(p));
    if (type == 0x42) {
        ++acksSent;
        // Emptied before the write, so an ACK triggered by that write cannot send the same bytes
        // again.
        if (!afterNextAck.isEmpty())
            write(std::exchange(afterNextAck, {}));
    } else {
        ++naksSent;
    }
}

void UnitEmulator::write(const QByteArray& bytes)
{
    if (!live() || bytes.isEmpty())
        return;
    if (byteNs_ > 0) {
        // Byte by byte, each once the line has carried it.
        qint64 at = std::max(txFreeAt_, clock_.nsecsElapsed());
        for (const char c : bytes) {
            at += byteNs_;
            txLine_.emplace_back(at, QByteArray(1, c));
        }
        txFreeAt_ = at;
        schedulePump();
        return;
    }
    writeNow(bytes);
}

// Split writes take precedence, then the callback, then the pseudo-terminal. live() is tested
// again because queued chunks can still arrive here after a hang-up.
void UnitEmulator::writeNow(const QByteArray& bytes)
{
    if (!live())
        return;
    if (splitChunk_ > 0) {
        // Ten bytes in chunks of 4 are queued as 4, 4 and 2.
        for (qsizetype i = 0; i < bytes.size(); i += splitChunk_)
            outQueue_.push_back(bytes.mid(i, splitChunk_));
        splitTimer_->start();
        return;
    }
    if (lineOut_) {
        const auto out = lineOut_; // the unit may hang up while the line takes them
        out(bytes);
        return;
    }
    qsizetype done = 0;
    // The master may take only part of the bytes. When its buffer is full, poll waits up to 100 ms
    // for room before the next try, which holds up the event loop; other errors drop the rest.
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

void UnitEmulator::flushQueue()
{
    if (outQueue_.empty()) {
        splitTimer_->stop();
        return;
    }
    const QByteArray chunk = outQueue_.front();
    outQueue_.pop_front();
    const int keep = splitChunk_;
    // Switched off for this one call, otherwise writeNow would queue the chunk again instead of
    // sending it.
    splitChunk_ = 0;
    writeNow(chunk);
    splitChunk_ = keep;
}

QList<PcFrame> UnitEmulator::dataFrames() const
{
    QList<PcFrame> out;
    // Skips ACK (0x42) and NAK (0x82) frames, but keeps repeats and frames whose check failed.
    for (const PcFrame& f : frames)
        if (f.type != 0x42 && f.type != 0x82)
            out.append(f);
    return out;
}

void UnitEmulator::onReadable()
{
    char buffer[4096];
    for (;;) {
        // Reads until the descriptor has nothing more. If a frame caused a hang-up, master_ is -1
        // by now, the read fails and the loop ends.
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            take(buffer, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
}

void UnitEmulator::take(const char* bytes, qsizetype n)
{
    // Counts raw bytes on arrival, before pacing, framing or faults.
    bytesReceived += n;
    if (byteNs_ > 0) {
        qint64 at = std::max(rxFreeAt_, clock_.nsecsElapsed());
        for (qsizetype i = 0; i < n; ++i) {
            at += byteNs_;
            rxLine_.emplace_back(at, quint8(bytes[i]));
        }
        rxFreeAt_ = at;
        schedulePump();
        return;
    }
    for (qsizetype i = 0; i < n && live(); ++i)
        onByte(quint8(bytes[i]));
}

// STX starts a new frame even inside an unfinished one, whose bytes are then discarded. An ETX
// outside a frame has no effect, and 0x06 counts as a raw ACK only there.
void UnitEmulator::onByte(quint8 b)
{
    if (b == kStx) {
        inFrame_ = true;
        frame_.clear();
    } else if (b == kEtx && inFrame_) {
        inFrame_ = false;
        onFrame(frame_);
    } else if (inFrame_) {
        frame_.append(char(b));
    } else if (b == 0x06) {
        ++rawAcks;
    }
}

void UnitEmulator::onFrame(const QByteArray& wire)
{
    const QByteArray u = unescape(wire);
    if (u.isEmpty())
        return;
    PcFrame f;
    f.wire = wire;
    f.type = quint8(u[0]);
    const int checks = checkLength(f.type);
    // Too short to hold its check bytes: such a frame is ignored without reaching the fault hook
    // or the record.
    if (u.size() < 1 + checks)
        return;
    f.body = u.mid(1, u.size() - 1 - checks);
    const QByteArray covered = u.left(u.size() - checks);
    // Asked before the check is computed, so the hook sees type, body and wire while checkOk is
    // still false. Frames that are dropped or cause a hang-up never get into frames.
    const Fault fate = fault ? fault(f) : Fault::None;
    if (fate == Fault::Drop)
        return;
    if (fate == Fault::HangUp) {
        hangUp();
        return;
    }
    if (checks == 2) {
        const quint16 got = quint16(quint8(u[u.size() - 2]) << 8 | quint8(u[u.size() - 1]));
        f.checkOk = unitCrc(covered) == got;
    } else if (checks == 1) {
        unsigned sum = 0;
        for (const char c : covered)
            sum += quint8(c);
        // Sum modulo 256 with its bits inverted: type C5 and body 01 add up to C6, so the check
        // byte is 39.
        f.checkOk = quint8((sum % 256) ^ 0xFF) == quint8(u.back());
    } else {
        f.checkOk = true;
    }
    if (fate == Fault::Corrupt)
        f.checkOk = false;
    frames.append(f);
    emit frameReceived(f);

    // ACK and NAK are recorded but not answered, or the two ends would keep acknowledging each
    // other.
    if (f.type == 0x42 || f.type == 0x82)
        return;
    if (f.type == 0xC2) {
        const quint8 seq = f.body.size() >= 2 ? quint8(f.body[1]) : 0;
        if (silent)
            return;
        // A body under two bytes has no sequence number, so its NAK names 0.
        if (!f.checkOk || f.body.size() < 2) {
            sendControl(0x82, seq);
            return;
        }
        if (nakNext > 0) {
            // The frame is refused before lastPcSequence_ changes, so the PC's repeat is accepted
            // as new.
            --nakNext;
            sendControl(0x82, seq);
            return;
        }
        // Sent before the duplicate test: a repeated frame is acknowledged again, because the PC
        // may have missed the first ACK, but its data is not delivered twice.
        if (autoAck)
            sendControl(0x42, seq);
        if (int(seq) == lastPcSequence_) {
            ++duplicates;
            return;
        }
        lastPcSequence_ = seq;
        onPcPacket(f.body.mid(2));
        return;
    }
    // Unsequenced data; the PC's unsequenced answers (a CRC over the type byte only) fail here.
    if (!f.checkOk || silent)
        return;
    onPcPacket(f.body);
}

bool UnitEmulator::sendHeldResult()
{
    // Clearing the flag first makes a second call return false. The value of result is read now,
    // so it can still be changed while the result is held.
    if (!std::exchange(resultHeld_, false))
        return false;
    sendPacket(QByteArray(1, char(25)) + QByteArray(1, char(result)));
    return true;
}

void UnitEmulator::onPcPacket(const QByteArray& data)
{
    packets.append(data);
    emit packetReceived(data);
    if (!scripted || silent || data.isEmpty())
        return;
    switch (quint8(data[0])) {
    case 0:
        if (data == QByteArray("\x00\x06\x06", 3)) {
            // Set before sending, so the serial number already goes out in a sequenced frame.
            mode_ = UnitMode::Sequenced;
            sendPacket(QByteArray(1, char(2)) + serialNumber);
        }
        break;
    case 2: sendPacket(QByteArray(1, char(3))); break;
    case 21:
        if (data.size() > 1)
            speedCode = quint8(data[1]);
        break;
    case 22:
        transferRequest = data;
        requestedLength = 0;
        // Bytes 17 to 20 hold the length, most significant first: 00 01 00 00 gives 65536. A
        // shorter request contributes only the bytes it has.
        for (int i = 17; i <= 20 && i < data.size(); ++i)
            requestedLength = requestedLength * 256 + quint8(data[i]);
        logo.clear();
        sendPacket(QByteArray(1, char(23)) + QByteArray(1, char(blockSize >> 8))
                   + QByteArray(1, char(blockSize & 0xFF)));
        break;
    case 24:
        logo.append(data.mid(1));
        // A request for 600 bytes in blocks of 256 is complete at the third pack, with 256 + 256 +
        // 88.
        if (logo.size() >= qsizetype(requestedLength)) {
            // Emitted before holdResult and result are read, so a directly connected slot can
            // still decide the outcome.
            emit logoComplete();
            if (holdResult)
                resultHeld_ = true;
            else
                sendPacket(QByteArray(1, char(25)) + QByteArray(1, char(result)));
        }
        break;
    default: break;
    }
}

} // namespace emu

// The serial packet link: how many bytes cross the line for each byte of a
// 64 KiB logo (frames, escaping, the unit's ACK frames), which gives the share
// of the line's rate that carries logo data; 1 MiB of logo sent in packs over a
// pseudo-terminal to a unit that acknowledges every pack, with the processor
// time the link spends on it, beside `cat` dumping the same bytes onto the same
// kind of line; and what a user waits for: a whole send, from Send to the
// unit's result, to the unit emulator (unit_emulator_peer) behind a line paced
// at the port's baud, by the link alone (9600 and 115200) and by the studio's
// main window (Snail Slow, 9600, and Turbo, 57600), beside the logo dumped raw
// onto the same line by `stty` and `cat file > port`, with the ratio to the
// time the studio's own bytes were on the wire and to the floor the protocol
// allows (both directions' bytes on the wire and the two gaps after the PC's
// acknowledgements that a data packet waits for), and the count of packs that
// had to go out again. The units run in processes of their own, so that none of
// their work is counted with the studio's; each comparison in alternating
// pairs, with the medians and the median and spread of its ratio.
#include "bench/BenchSupport.h"
#include "bench/StudioWindow.h"
#include "common/logofile/LogoFile.h"
#include "library/clsOrvansRegistry.h"
#include "platform/serial/SerialComm.h"
#include "platform/serial/TermiosSerialDevice.h"
#include "studio/link/LinkFrame.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/PortCheck.h"
#include "studio/link/SendCommand.h"
#include "studio/link/UnitLink.h"
#include "studio/model/StudioState.h"
#include "studio/shell/frmStart.h"
#include "tests/common/logofile/SampleLogo.h"
#include "tests/emulator/PeerProcess.h"
#include "tests/emulator/UnitEmulator.h"
#include "tests/emulator/UnitPeer.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/serial/PacedPtyLine.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace unitlink;

constexpr int kBitsPerByte = 11; // start bit, 8 data bits, 2 stop bits: the port's 8,N,2

// ---- the units, in a process of their own ----

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The unit's side, reduced to what a pack stream needs: an ACK for every data frame; or,
// taking raw bytes, nothing but the count.
class AckingUnit {
public:
    AckingUnit()
    {
        char name[256] = {};
        ::openpty(&master_, &slave_, name, nullptr, nullptr);
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
        notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
    }
    ~AckingUnit()
    {
        notifier_.reset();
        ::close(master_);
        ::close(slave_);
    }
    AckingUnit(const AckingUnit&) = delete;
    AckingUnit& operator=(const AckingUnit&) = delete;

    QString path;
    qint64 bytesIn = 0;  // PC to unit
    qint64 bytesOut = 0; // unit to PC
    bool acking = true;
    std::function<void()> received; // after each read

private:
    void onReadable()
    {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(master_, buf, sizeof buf)) > 0) {
            bytesIn += n;
            for (ssize_t i = 0; i < n && acking; ++i) {
                const quint8 b = quint8(buf[i]);
                if (b == STX) {
                    frame_.clear();
                    inFrame_ = true;
                } else if (b == ETX && inFrame_) {
                    inFrame_ = false;
                    const QByteArray u = UnstuffBytes(frame_);
                    if (u.size() >= 3 && quint8(u[0]) == TypeSequenced)
                        ack(quint8(u[2]));
                } else if (inFrame_) {
                    frame_.append(char(b));
                }
            }
        }
        if (received)
            received();
    }
    void ack(quint8 sequence)
    {
        QByteArray p;
        p.append(char(TypeAck)).append(char(sequence)).append('\0');
        const qint32 crc = CrcOver(DefaultCrcTable(), p);
        QByteArray check;
        check.append(char(crc >> 8)).append(char(crc & 0xFF));
        const QByteArray frame =
            QByteArray(1, char(STX)) + p.left(1) + StuffBytes(p.mid(1)) + StuffBytes(check) + QByteArray(1, char(ETX));
        bytesOut += ::write(master_, frame.constData(), size_t(frame.size()));
    }

    int master_ = -1;
    int slave_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray frame_;
    bool inFrame_ = false;
};

// This program as a unit (--unit-peer acking | paced | echo): it prints "PTY <path>", the device
// the PC opens, and takes lines on its input:
//   start    the paced unit starts its session
//   raw N    raw bytes come (the unit takes them without a word): "HAVE <n>" once it has N in all
//   report   acking: "REPORT <bytes in> <bytes out>"; paced: "REPORT <logo bytes> <logo SHA-256>
//            <packs sent again> <baud> <bits a character> <seconds the PC's bytes were on the wire>";
//            echo: "REPORT <the PC's answers> <their median ms> <their mean ms>"
//   spans    paced and echo: "SPANS " and the line's answer spans (PacedPtyLine::answerSpansText)
// The echo unit is the paced line with a far end that answers every burst ending in ETX with an
// acknowledgement's length of bytes at once: it measures what a PC that answers at once meets.
// It ends when its input closes.
int unitPeer(int argc, char** argv, const QByteArray& mode)
{
    QCoreApplication app(argc, argv);
    if (mode != "acking")
        serialtest::PacedPtyLine::wakeFirst(); // as the send's own unit
    std::unique_ptr<AckingUnit> acking;
    std::unique_ptr<emu::UnitEmulator> unit;
    std::unique_ptr<serialtest::PacedPtyLine> line;
    if (mode == "acking") {
        acking = std::make_unique<AckingUnit>();
        say("PTY " + acking->path.toLocal8Bit());
    } else if (mode == "echo") {
        line = std::make_unique<serialtest::PacedPtyLine>();
        QString error;
        const bool opened = line->open(
            [l = line.get()](const QByteArray& bytes) {
                if (bytes.endsWith(char(ETX)))
                    l->fromFar(QByteArray(6, 'y') + char(ETX));
            },
            &error);
        if (!opened) {
            std::fprintf(stderr, "unit peer: %s\n", qPrintable(error));
            return 1;
        }
        say("PTY " + line->pcPath().toLocal8Bit());
    } else {
        unit = std::make_unique<emu::UnitEmulator>();
        line = std::make_unique<serialtest::PacedPtyLine>();
        QString error;
        unit->attach([l = line.get()](const QByteArray& bytes) { l->fromFar(bytes); });
        if (!line->open([u = unit.get()](const QByteArray& bytes) { u->receive(bytes); }, &error)) {
            std::fprintf(stderr, "unit peer: %s\n", qPrintable(error));
            return 1;
        }
        say("PTY " + line->pcPath().toLocal8Bit());
    }
    const auto received = [&] { return acking ? acking->bytesIn : unit ? unit->bytesReceived : 0; };
    qint64 rawBytes = -1;
    QTimer poll; // the emulator counts raw bytes without a signal
    poll.setInterval(1);
    const auto checkRaw = [&] {
        if (rawBytes >= 0 && received() >= rawBytes) {
            say("HAVE " + QByteArray::number(received()));
            rawBytes = -1;
            poll.stop();
        }
    };
    QObject::connect(&poll, &QTimer::timeout, checkRaw);
    if (acking)
        acking->received = checkRaw;
    const auto commands = emu::onCommandLines([&](const QByteArray& command) {
        if (command == "start" && unit) {
            unit->startSession();
        } else if (command.startsWith("raw ")) {
            if (acking)
                acking->acking = false;
            else
                unit->scripted = false;
            rawBytes = command.mid(4).toLongLong();
            if (unit)
                poll.start();
            checkRaw();
        } else if (command == "spans" && line) {
            say("SPANS " + line->answerSpansText());
        } else if (command == "report" && !unit && line) {
            std::vector<qint64> ns = line->pcAnswerNs();
            std::sort(ns.begin(), ns.end());
            double sum = 0;
            for (const qint64 n : ns)
                sum += double(n);
            const double median = ns.empty() ? 0 : double(ns[ns.size() / 2]) / 1e6;
            const double mean = ns.empty() ? 0 : sum / double(ns.size()) / 1e6;
            say("REPORT " + QByteArray::number(qsizetype(ns.size())) + ' ' + QByteArray::number(median, 'f', 3) + ' '
                + QByteArray::number(mean, 'f', 3));
        } else if (command == "report" && acking) {
            say("REPORT " + QByteArray::number(acking->bytesIn) + ' ' + QByteArray::number(acking->bytesOut));
        } else if (command == "report") {
            const QByteArray sha = QCryptographicHash::hash(unit->logo, QCryptographicHash::Sha256).toHex();
            say("REPORT " + QByteArray::number(unit->logo.size()) + ' ' + sha + ' '
                + QByteArray::number(unit->duplicates + unit->naksSent) + ' ' + QByteArray::number(line->baud()) + ' '
                + QByteArray::number(line->bitsPerCharacter()) + ' '
                + QByteArray::number(line->busySecondsToFar(), 'f', 6));
        }
    });
    return QCoreApplication::exec();
}

// A unit peer started from this program, for the length of a run.
class UnitProcess {
public:
    explicit UnitProcess(const char* mode)
    {
        if (process_.start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--unit-peer"), QString::fromLatin1(mode)}))
            path_ = QString::fromLocal8Bit(process_.nextLine("PTY ").mid(4));
    }

    // The device the PC opens; empty when the unit did not come up.
    QString path() const { return path_; }
    void tell(const QByteArray& command) { process_.tell(command); }
    // The fields of the unit's answer to "report"; empty when it did not answer.
    QList<QByteArray> report()
    {
        tell("report");
        return process_.nextLine("REPORT ").split(' ');
    }
    // The line's spans of the PC's answers; false when the unit did not give them.
    bool answerSpans(serialtest::PacedPtyLine::AnswerSpans* spans)
    {
        tell("spans");
        return serialtest::PacedPtyLine::readAnswerSpans(process_.nextLine("SPANS ").mid(6), spans);
    }
    // The next line the unit prints that begins with prefix; empty when none came in time.
    QByteArray nextLine(const QByteArray& prefix, int timeoutMs = 30000)
    {
        return process_.nextLine(prefix, timeoutMs);
    }

private:
    emu::PeerProcess process_;
    QString path_;
};

// What a user would do instead of a send: `cat file > port` (after `stty` for a paced line),
// timed from its start until the unit has every byte; below 0 when it did not.
double rawDump(UnitProcess& unit, const QString& file, qint64 bytes, int baud)
{
    if (unit.path().isEmpty())
        return -1;
    unit.tell("raw " + QByteArray::number(bytes));
    QString script = QStringLiteral("cat \"$2\" > \"$1\"");
    if (baud > 0)
        script = QStringLiteral("stty -F \"$1\" %1 cs8 -parenb cstopb raw && ").arg(baud) + script;
    QProcess sh;
    QElapsedTimer clock;
    clock.start();
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), unit.path(), file});
    const QByteArray have = unit.nextLine("HAVE ", 300000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const bool ended = sh.waitForFinished(30000) && sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0;
    if (have.isEmpty() || !ended) {
        std::fprintf(stderr, "the raw dump did not reach the unit whole\n");
        return -1;
    }
    return seconds;
}

// ---- the link over an unpaced pseudo-terminal ----

class NullView : public LinkView {
public:
    void SetStatusText(int, const QString&) override {}
    QString StatusText(int) const override { return {}; }
    void SetStatusImage(int) override {}
    void SetCommInfo(int, const QString&) override {}
    void SetSerialLabel(const QString&) override {}
    bool IsMenuChecked(LinkMenu) const override { return false; }
    void SetMenuChecked(LinkMenu, bool) override {}
    bool IsMenuEnabled(LinkMenu) const override { return true; }
    void SetMenuEnabled(LinkMenu, bool) override {}
    void SetSendButtonEnabled(bool) override {}
    void SetMainWindowEnabled(bool) override {}
    void FocusMainWindow() override {}
    void HideProgressWindow() override {}
    void TickSendLogoCheck() override {}
};

struct Result {
    qint64 pcBytes = 0;
    qint64 unitBytes = 0;
    double seconds = -1;   // below 0: the send did not end
    double cpuSeconds = 0; // this process's
};

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Sends the logo in 256-byte packs (command 24 and the data), each after the
// previous one was acknowledged, over the sequenced 16-bit protocol.
Result sendLogo(const QByteArray& logo)
{
    UnitProcess unit("acking");
    if (unit.path().isEmpty())
        return {};
    serial::SerialComm comm;
    StudioState state;
    LinkTimers timers = LinkTimers::manual();
    timers.AckPause->stop();
    NullView view;
    UnitLink link(state, comm, timers, view);
    link.InitLink();
    comm.setPortResolver([&](int) { return unit.path(); });
    comm.SetSettings(QStringLiteral("57600,N,8,2"));
    comm.SetRThreshold(1);
    comm.SetPortOpen(true);
    link.protocol().CheckMode = QLatin1String(CheckMode16Bit);
    link.protocol().ProtocolFlag = true;
    link.protocol().IdentSent = true;
    link.protocol().LinkUp = true;

    qsizetype offset = 0;
    bool done = false;
    int unacknowledged = 0;
    std::function<void()> next = [&] {
        if (offset >= logo.size()) {
            done = true;
            return;
        }
        const QByteArray pack = QByteArray(1, char(24)) + logo.mid(offset, 256);
        offset += 256;
        link.SendPacket(pack, PacketKindData, [&](SendOutcome o) {
            unacknowledged += o != SendOutcome::Acknowledged;
            next();
        });
    };
    const double cpu0 = processSeconds();
    QElapsedTimer clock;
    clock.start();
    next();
    QDeadlineTimer deadline(120000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Result r;
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    r.cpuSeconds = processSeconds() - cpu0;
    const QList<QByteArray> report = unit.report();
    if (report.size() == 3) {
        r.pcBytes = report[1].toLongLong();
        r.unitBytes = report[2].toLongLong();
    }
    if (!done || unacknowledged > 0 || r.pcBytes <= logo.size()) {
        std::fprintf(stderr, "the link stalled, or a pack was not acknowledged\n");
        r.seconds = -1;
    }
    return r;
}

QByteArray randomLogo(int size)
{
    QByteArray d(size, '\0');
    QRandomGenerator rng(7);
    for (char& c : d)
        c = char(rng.bounded(256));
    return d;
}

void WireBytesPerLogoByte(benchmark::State& st)
{
    const QByteArray logo = st.range(0) == 0 ? randomLogo(65536) : QByteArray(65536, char(0x10));
    Result r;
    for (auto _ : st) {
        r = sendLogo(logo);
        if (r.seconds < 0) {
            st.SkipWithError("the link stalled");
            return;
        }
    }
    const double payload = double(logo.size());
    st.counters["pc_bytes_per_byte"] = double(r.pcBytes) / payload;
    st.counters["unit_bytes_per_byte"] = double(r.unitBytes) / payload;
    st.counters["line_bytes_per_byte"] = double(r.pcBytes + r.unitBytes) / payload;
    // Share of the PC-to-unit rate that is logo data; the ACKs travel the other way.
    st.counters["logo_share_pct"] = 100.0 * payload / double(r.pcBytes);
    st.SetLabel(st.range(0) == 0 ? "random data" : "every byte escaped");
}
BENCHMARK(WireBytesPerLogoByte)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The logos the runs send, and their files for the raw dumps.
struct Logos {
    QTemporaryDir dir;
    std::map<int, QByteArray> bytes;
    std::map<int, QString> files;

    const QByteArray& logo(int size)
    {
        if (!bytes.count(size)) {
            bytes[size] = randomLogo(size);
            files[size] = dir.filePath(QStringLiteral("logo%1.ovl").arg(size));
            QFile f(files[size]);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes[size]) != size)
                files[size].clear();
        }
        return bytes[size];
    }
    const QString& file(int size)
    {
        logo(size);
        return files[size];
    }
};

Logos& logos()
{
    static Logos l;
    return l;
}

std::vector<double> linkCpu; // processor seconds of each send of 1 MiB

// ---- a whole send over a paced line ----

class NullRemote : public RemoteLinkView {
public:
    bool IsRemoteMenuChecked(RemoteMenu) const override { return false; }
    void SetRemoteMenuChecked(RemoteMenu, bool) override {}
    void SetFlowCaption(const QString&) override {}
    void SetRemoteFramesVisible(bool) override {}
    QString AddressText(int) const override { return {}; }
    void SetAddressText(int, const QString&) override {}
    QString DialogFileName() const override { return fileName; }
    void SetProgressMaximum(float) override {}
    void SetProgressValue(float) override {}
    void ShowTransferProgress(const QString&) override {}
    void SetElapsedCaption(const QString&) override {}
    void SetNetworkStatusText(const QString&) override {}
    void ShowGoodNetworkIcon() override {}
    void ShowBadNetworkIcon() override {}
    QString fileName;
};

class NullHost : public TransferHost {
public:
    void SetLogoPreview() override {}
    void ClearLogoDetails() override {}
    void BringMainWindowToFront() override {}
    QString FirstUsbDevicePath() const override { return {}; }
};

class NullProgress : public TransferProgressView {
public:
    void SetBarMaximum(int) override {}
    void SetBarValue(int) override {}
    void SetActivityText(const QString&) override {}
    void SetPercentText(const QString&) override {}
    void SetPackText(const QString&) override {}
    void SetCancelVisible(bool) override {}
    void ShowProgress() override {}
    void HideProgress() override {}
    void SetCancelHandler(std::function<void()>) override {}
};

struct PacedResult {
    double seconds = -1;        // Send pressed to the unit's result; below 0: the send failed
    double pcLineSeconds = 0;   // the PC's bytes on the wire, frames and handshake included
    double floorSeconds = 0;    // the least the protocol allows (pacedFloor)
    int resentPacks = 0;        // pack frames the unit saw more than once
    double unitLineSeconds = 0; // the unit's bytes on the wire
    double lineSeconds = 0;     // the line carrying bytes either way
    double pcAnswerMs = 0;      // the median wait from the unit's last byte to the PC's next
    double unitAnswerMs = 0;    // and from the PC's last byte to the unit's next
    int pcAnswers = 0;          // the PC's answers
    double lineLateSeconds = 0; // the relay's own lateness handing the unit's bytes to the PC
    // The PC's answers split at the port's reads and writes (the link's road only: its port's
    // device is stamped); below 0 where not split.
    double toReadMs = -1, turnMs = -1, intoLineMs = -1; // medians of each part
    double toReadSeconds = 0, turnSeconds = 0;          // the first two parts summed over the send
    double intoLineSeconds = -1;                        // the last part, summed over the send
    double firstByteMs = -1;                            // Send pressed to the line's first byte
};

// The monotonic clock every process shares (the line's spans are on it).
qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// The port's own device, stamping each read that brought bytes and each write on the monotonic
// clock; everything else is the device's.
class StampedDevice : public serial::SerialDevice {
public:
    StampedDevice()
    {
        connect(&device_, &SerialDevice::readyRead, this, [this] {
            reads.push_back(monotonicNs());
            emit readyRead();
        });
        connect(&device_, &SerialDevice::outputDrained, this, &SerialDevice::outputDrained);
        connect(&device_, &SerialDevice::ctsTimeout, this, &SerialDevice::ctsTimeout);
        connect(&device_, &SerialDevice::lineFailed, this, &SerialDevice::lineFailed);
    }
    bool open(const QString& path, QString* error) override { return device_.open(path, error); }
    void close() override { device_.close(); }
    bool isOpen() const override { return device_.isOpen(); }
    bool configure(const serial::SerialSettings& settings, serial::Handshaking handshaking, QString* error) override
    {
        return device_.configure(settings, handshaking, error);
    }
    void write(const QByteArray& bytes) override
    {
        writes.push_back(monotonicNs());
        device_.write(bytes);
    }
    QByteArray readAll() override { return device_.readAll(); }
    qint64 pendingOutput() const override { return device_.pendingOutput(); }
    void takeWaiting() override { device_.takeWaiting(); }

    std::vector<qint64> reads, writes;

private:
    serial::TermiosSerialDevice device_;
};

// Splits each of the PC's answers the line saw (from its handing the PC the unit's last byte to
// its taking the PC's next off the pseudo-terminal) at the port's first read after the first and
// its last write before the second: the pseudo-terminal's worker and the PC's waking, the PC's
// own turn, and the worker again on the way into the line, which a real line does not have (a
// UART shifts out what it is handed). Fills r's split; false when no answer could be split.
bool splitAnswers(const std::vector<serialtest::PacedPtyLine::Span>& spans, const std::vector<qint64>& reads,
                  const std::vector<qint64>& writes, PacedResult& r)
{
    std::vector<double> toRead, turn, intoLine;
    double intoLineSum = 0;
    for (const auto& span : spans) {
        const auto read = std::lower_bound(reads.begin(), reads.end(), span.handedNs);
        auto write = std::upper_bound(writes.begin(), writes.end(), span.takenNs);
        if (read == reads.end() || write == writes.begin())
            continue;
        --write;
        if (*read > *write)
            continue;
        toRead.push_back(double(*read - span.handedNs) / 1e6);
        turn.push_back(double(*write - *read) / 1e6);
        r.toReadSeconds += double(*read - span.handedNs) / 1e9;
        r.turnSeconds += double(*write - *read) / 1e9;
        intoLine.push_back(double(span.takenNs - *write) / 1e6);
        intoLineSum += double(span.takenNs - *write) / 1e9;
    }
    if (intoLine.empty())
        return false;
    r.toReadMs = benchsupport::median(toRead);
    r.turnMs = benchsupport::median(turn);
    r.intoLineMs = benchsupport::median(intoLine);
    r.intoLineSeconds = intoLineSum;
    return true;
}

// Seconds the line takes to carry n bytes at baud.
double wireSeconds(double bytes, int baud)
{
    return bytes * kBitsPerByte / baud;
}

// The least a whole send can take over a paced line: the time the line carries bytes, one way
// or the other, and the two gaps after the PC's acknowledgements that a data packet of the send
// waits for: 50 ms from the moment the PC hands its two ACK frames (7 bytes each) to the port,
// while the line carries them and, after the logo request, the logo packet (17 bytes) and the
// unit's ACK of it; less the PC's last two ACKs, which cross after the unit's result is shown.
// The handshake runs at the port's own speed.
double pacedFloor(const emu::UnitReport& r, int handshakeBaud)
{
    const double gap = LinkTimers::AckPauseInterval / 1000.0;
    const double afterRequest = std::max(0.0, gap - wireSeconds(14 + 17 + 7, handshakeBaud));
    const double afterStart = std::max(0.0, gap - wireSeconds(14, handshakeBaud));
    return r.lineSeconds + afterRequest + afterStart - wireSeconds(14, r.baud);
}

// The unit's report of a paced send: the logo whole, at the baud the send ended at.
bool unitTookTheLogo(const std::optional<emu::UnitReport>& r, const QByteArray& logo, int baud)
{
    if (!r || r->logoBytes != logo.size()
        || r->logoSha256 != QCryptographicHash::hash(logo, QCryptographicHash::Sha256)) {
        std::fprintf(stderr, "the unit did not take the logo whole\n");
        return false;
    }
    if (r->baud != baud) {
        std::fprintf(stderr, "the line ran at %d baud, not %d\n", r->baud, baud);
        return false;
    }
    return true;
}

// Runs the events as the program's own loop does (it sleeps while nothing comes) until done
// or the deadline.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // the deadline is looked at even when nothing comes
    wake.start(1000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// Writes the logo as LOGO1.OVL in dir and starts the unit's process behind a paced line.
bool writeLogoBesidePacedUnit(const QTemporaryDir& dir, const QByteArray& logo, emu::UnitPeer& unit)
{
    QFile f(dir.filePath(QStringLiteral("LOGO1.OVL")));
    if (!f.open(QIODevice::WriteOnly) || f.write(logo) != logo.size())
        return false;
    f.close();
    emu::UnitPeer::Options o;
    o.paced = true;
    o.wakeFirst = true; // the stand-in for a line and a unit adds no wait for a processor
    return unit.start(o);
}

// Send pressed to the unit's result, with the real link timers and port check, over a line
// that carries bytes at the port's own baud, by the link and its driver alone.
PacedResult pacedSend(const QByteArray& logo, int baud)
{
    QTemporaryDir dir;
    emu::UnitPeer unit;
    if (!writeLogoBesidePacedUnit(dir, logo, unit))
        return {};
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard(box);
    StudioState state;
    state.AppDataFolder = dir.path();
    state.SettingsRegistry = std::make_shared<orvanetalun::clsOrvansRegistry>();
    state.SettingsRegistry->setAppName(QStringLiteral("TessalineLinkBench"));
    state.SettingsRegistry->SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
    state.CurrentComPort = 1;
    // Neither speed item is ticked: the whole send runs at the port's own speed.
    state.SerialBaud = baud;
    state.SerialParityPart = QStringLiteral(",N,");
    state.SerialBitsPart = QStringLiteral("8,2");
    state.CurrentFilePath = QStringLiteral("LOGO1.OVL");
    state.LogoFileLoaded = true;
    auto stamped = std::make_unique<StampedDevice>();
    StampedDevice& device = *stamped;
    serial::SerialComm comm(std::move(stamped));
    LinkTimers timers = LinkTimers::qt();
    NullView view;
    NullRemote remote;
    remote.fileName = dir.filePath(QStringLiteral("LOGO1.OVL"));
    NullHost host;
    NullProgress progress;
    UnitLink link(state, comm, timers, view);
    link.InitLink();
    link.ListComPorts();
    LogoTransfer transfer(state, link, timers, view, remote, host, progress, nullptr);
    link.setHooks(LinkHooks{nullptr, nullptr, [&](quint8 h, quint8 l, quint8 w) { transfer.TransferLogo(h, l, w); }});
    SendCommand send(state, link, view, remote, transfer);
    PortCheck check(state, link, timers, view);

    QElapsedTimer clock;
    clock.start();
    const qint64 pressedNs = monotonicNs();
    send.btnSendCommand_Click();
    unit.startSession();
    const bool ended = waitFor([&] { return !box.calls().empty(); }, 300000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const std::optional<emu::UnitReport> r = unit.report();
    if (!ended || box.last().request.text != QStringLiteral("Logo File LOGO1.OVL Transferred.")) {
        std::fprintf(stderr, "the paced send failed\n");
        return {};
    }
    if (!unitTookTheLogo(r, logo, baud))
        return {};
    PacedResult result{seconds,
                       r->pcLineSeconds,
                       pacedFloor(*r, baud),
                       r->packs - int((logo.size() + 255) / 256),
                       r->unitLineSeconds,
                       r->lineSeconds,
                       r->pcAnswerMedianMs,
                       r->unitAnswerMedianMs,
                       r->pcAnswers};
    if (const auto spans = unit.answerSpans()) {
        result.lineLateSeconds = double(spans->latenessNs) / 1e9;
        result.firstByteMs = double(spans->firstTakenNs - pressedNs) / 1e6;
        splitAnswers(spans->spans, device.reads, device.writes, result);
    }
    return result;
}

// A logo file of about `bytes` bytes, as the studio writes it.
QByteArray studioLogo(int bytes)
{
    const int pixels = 200;
    return logofile::serializeLogoFile(sample::plainStill(std::max(1, bytes / (pixels * 6)), pixels));
}

// Send pressed to the unit's result in the studio's main window, as a user sends a logo:
// picked with Preview Select, the port opened at 9600 by Send, the packs at the speed of the
// ticked speed item (Snail Slow 9600, Turbo 57600) with the window's progress shown for each.
PacedResult windowSend(const QByteArray& logo, bool turbo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOGO1.OVL"));
    emu::UnitPeer unit;
    if (!writeLogoBesidePacedUnit(dir, logo, unit))
        return {};
    benchsupport::prepareStudioSettings(dir.filePath(QStringLiteral("config")), QStringLiteral("0"));
    {
        orvanetalun::clsOrvansRegistry store;
        store.setAppName(QStringLiteral("Tessaline"));
        store.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
        store.SaveSetting(QStringLiteral("File"), QStringLiteral("Speed"),
                          turbo ? QStringLiteral("1") : QStringLiteral("0"));
        store.SaveSetting(QStringLiteral("File"), QStringLiteral("Load"), dir.path());
    }
    benchsupport::StartedStudio studio;
    if (!studio.started())
        return {};
    frmStart& w = *studio.window;
    studio.dialogs.answerFile(path);
    w.bPreSel->click();
    if (!w.state().LogoFileLoaded) {
        std::fprintf(stderr, "the studio did not take the logo: %s\n", qPrintable(studio.box.texts().join(u'|')));
        return {};
    }
    studio.box.clear();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    const qint64 pressedNs = monotonicNs();
    w.btnSendCommand->click();
    unit.startSession();
    const bool ended = waitFor([&] { return !studio.box.calls().empty(); }, 300000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const std::optional<emu::UnitReport> r = unit.report();
    if (!ended || studio.box.last().request.text != QStringLiteral("Logo File LOGO1 Transferred.")) {
        std::fprintf(stderr, "the window's send failed: %s\n", qPrintable(studio.box.texts().join(u'|')));
        return {};
    }
    if (!unitTookTheLogo(r, logo, turbo ? 57600 : 9600))
        return {};
    PacedResult result{seconds,
                       r->pcLineSeconds,
                       pacedFloor(*r, 9600),
                       r->packs - int((logo.size() + 255) / 256),
                       r->unitLineSeconds,
                       r->lineSeconds,
                       r->pcAnswerMedianMs,
                       r->unitAnswerMedianMs,
                       r->pcAnswers};
    // The window's port is its own: its answers are not split (the hop into the line is taken
    // from a PC that answers at once, after the send).
    if (const auto spans = unit.answerSpans()) {
        result.lineLateSeconds = double(spans->latenessNs) / 1e9;
        result.firstByteMs = double(spans->firstTakenNs - pressedNs) / 1e6;
    }
    return result;
}

// A PC that answers at once, over the same paced line at baud: a burst of about 10 ms of the
// line, then, the moment the far end's answer has come whole, the next; the line's own count of
// the time from its last byte to the PC's next (median and mean ms), and the part of it from the
// PC's write to the relay's taking the burst off the pseudo-terminal (the worker on the way into
// the line, which a real line does not have; median and mean ms). What the studio's answers
// take beyond it is the studio's; this much is the pseudo-terminals' and the waking of the
// processes on these cores. Below 0 when the line did not answer.
struct AtOnce {
    double medianMs = -1, meanMs = -1;
    double intoLineMedianMs = -1, intoLineMeanMs = -1;
};

AtOnce answerAtOnce(int baud, int rounds)
{
    UnitProcess unit("echo");
    if (unit.path().isEmpty())
        return {};
    const int fd = ::open(unit.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return {};
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    t.c_cflag |= CSTOPB;
    const speed_t speed = baud == 9600 ? B9600 : baud == 57600 ? B57600 : B115200;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    ::tcsetattr(fd, TCSANOW, &t);
    QByteArray burst(std::max(8, baud / 1100) - 1, 'x');
    burst.append(char(ETX));
    std::vector<qint64> writes;
    bool whole = true;
    for (int i = 0; i < rounds && whole; ++i) {
        writes.push_back(monotonicNs());
        whole = ::write(fd, burst.constData(), size_t(burst.size())) == burst.size();
        for (char got = 0; whole && got != char(ETX);) {
            pollfd p{fd, POLLIN, 0};
            whole = ::poll(&p, 1, 30000) == 1 && ::read(fd, &got, 1) == 1;
        }
    }
    ::close(fd);
    const QList<QByteArray> report = unit.report();
    serialtest::PacedPtyLine::AnswerSpans line;
    if (!whole || report.size() != 4 || !unit.answerSpans(&line))
        return {};
    const std::vector<serialtest::PacedPtyLine::Span>& spans = line.spans;
    // Every burst but the first answers one of the line's hand-overs.
    std::vector<double> intoLine;
    for (size_t i = 0; i < spans.size() && i + 1 < writes.size(); ++i)
        intoLine.push_back(double(spans[i].takenNs - writes[i + 1]) / 1e6);
    double sum = 0;
    for (const double ms : intoLine)
        sum += ms;
    AtOnce a{report[2].toDouble(), report[3].toDouble(), -1, -1};
    if (!intoLine.empty()) {
        a.intoLineMedianMs = benchsupport::median(intoLine);
        a.intoLineMeanMs = sum / double(intoLine.size());
    }
    return a;
}

struct PacedUse {
    std::vector<double> line;                       // the PC's bytes on the wire, each send
    std::vector<double> floor;                      // the protocol's floor, each send
    std::vector<double> unit;                       // the unit's bytes on the wire, each send
    std::vector<double> either;                     // the line carrying bytes either way, each send
    std::vector<double> pcAnswer, unitAnswer;       // each send's median answer of each end
    std::vector<double> overLine, overFloor;        // each send's time over them
    std::vector<double> overFloorMs;                // each send's time over the floor, a PC's answer
    std::vector<double> echoMedian, echoMean;       // a PC that answers at once, after each send
    std::vector<double> echoIntoLine;               // its mean hop into the line (ms)
    std::vector<double> toRead, turn, intoLine;     // each send's split answers (medians, ms)
    std::vector<double> toReadSeconds, turnSeconds; // and the first two parts in all (s)
    std::vector<double> firstByteMs;                // Send pressed to the line's first byte
    std::vector<double> intoLineSeconds;            // each send's hops into the line (measured or from the echo)
    std::vector<double> lineLate;                   // each send's relay lateness toward the PC (s)
    std::vector<double> overLineOfARealLine;        // each send less both / the PC's bytes on the wire
    int resent = 0;                                 // the most packs sent again in a send
    bool estimated = false;                         // the hops into the line are the echo's
    void add(const PacedResult& r, const AtOnce& echo)
    {
        overFloorMs.push_back(r.pcAnswers > 0 ? (r.seconds - r.floorSeconds) * 1e3 / r.pcAnswers : 0);
        line.push_back(r.pcLineSeconds);
        floor.push_back(r.floorSeconds);
        unit.push_back(r.unitLineSeconds);
        either.push_back(r.lineSeconds);
        pcAnswer.push_back(r.pcAnswerMs);
        unitAnswer.push_back(r.unitAnswerMs);
        overLine.push_back(r.seconds / r.pcLineSeconds);
        overFloor.push_back(r.seconds / r.floorSeconds);
        resent = std::max(resent, r.resentPacks);
        if (echo.meanMs >= 0) {
            echoMedian.push_back(echo.medianMs);
            echoMean.push_back(echo.meanMs);
        }
        if (echo.intoLineMeanMs >= 0)
            echoIntoLine.push_back(echo.intoLineMeanMs);
        if (r.turnMs >= 0) {
            toRead.push_back(r.toReadMs);
            turn.push_back(r.turnMs);
            intoLine.push_back(r.intoLineMs);
            toReadSeconds.push_back(r.toReadSeconds);
            turnSeconds.push_back(r.turnSeconds);
        }
        if (r.firstByteMs >= 0)
            firstByteMs.push_back(r.firstByteMs);
        double hops = r.intoLineSeconds;
        if (hops < 0 && echo.intoLineMeanMs >= 0) {
            hops = echo.intoLineMeanMs * r.pcAnswers / 1e3;
            estimated = true;
        }
        if (hops >= 0) {
            intoLineSeconds.push_back(hops);
            lineLate.push_back(r.lineLateSeconds);
            overLineOfARealLine.push_back((r.seconds - hops - r.lineLateSeconds) / r.pcLineSeconds);
        }
    }
};
std::map<std::string, PacedUse> pacedUse;

// The bytes a paced send takes in the once-over: eight packs.
constexpr int kOncePacedBytes = 2 * 1024;

std::string pacedName(int baud, int bytes)
{
    return "PacedWholeSend/" + std::to_string(baud) + '/' + std::to_string(bytes);
}

std::string windowName(bool turbo, int bytes)
{
    return std::string("WindowSend/") + (turbo ? "Turbo57600" : "Slow9600") + '/' + std::to_string(bytes);
}

// What a paced comparison adds to its line: the wire and the floor, and the send against each.
void printPacedUse(const std::string& name, int logoBytes, int baud)
{
    if (!benchsupport::ran(name))
        return;
    const PacedUse& u = pacedUse[name];
    const auto spread = [](const std::vector<double>& v) {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return std::make_pair(*low, *high);
    };
    std::printf("%-56s on the wire: the logo's bytes %.3f s, the PC's %.3f s, the unit's %.3f s, either %.3f s; the "
                "floor %.3f s (medians); at most %d packs sent again\n",
                "", wireSeconds(logoBytes, baud), benchsupport::median(u.line), benchsupport::median(u.unit),
                benchsupport::median(u.either), benchsupport::median(u.floor), u.resent);
    std::printf("%-56s from the unit's last byte to the PC's next %.3f ms, from the PC's last byte to the unit's "
                "next %.3f ms (medians)\n",
                "", benchsupport::median(u.pcAnswer), benchsupport::median(u.unitAnswer));
    if (!u.turn.empty())
        std::printf(
            "%-56s the PC's answers split at its port: the line's hand-over to the PC's read %.3f ms (the "
            "pseudo-terminal's worker and the PC's waking, as a real line's receiver has them), the read to its "
            "write %.3f ms (the studio's own turn), the write to the relay's taking it %.3f ms (medians); in "
            "all %.3f, %.3f (the rest of the protocol's gaps after its ACKs among them) and %.3f s (medians)\n",
            "", benchsupport::median(u.toRead), benchsupport::median(u.turn), benchsupport::median(u.intoLine),
            benchsupport::median(u.toReadSeconds), benchsupport::median(u.turnSeconds),
            benchsupport::median(u.intoLineSeconds));
    if (!u.firstByteMs.empty())
        std::printf("%-56s Send pressed to the first byte on the line %.3f ms (median)\n", "",
                    benchsupport::median(u.firstByteMs));
    if (!u.echoMean.empty())
        std::printf("%-56s the send over the floor %.3f ms a PC's answer; a PC that answers at once over the same line "
                    "%.3f ms (median %.3f; medians of %zu runs): the pseudo-terminals' and the processes' waking\n",
                    "", benchsupport::median(u.overFloorMs), benchsupport::median(u.echoMean),
                    benchsupport::median(u.echoMedian), u.echoMean.size());
    if (!u.overLineOfARealLine.empty()) {
        std::printf(
            "%-56s what this line adds that a real one does not: the pseudo-terminal's hop into the line %.3f s "
            "a send (%s), the relay's lateness toward the PC %.3f s (medians)\n",
            "", benchsupport::median(u.intoLineSeconds),
            u.estimated ? "a PC that answers at once meets it, times the send's answers" : "measured at the port",
            benchsupport::median(u.lineLate));
        if (!u.echoIntoLine.empty())
            std::printf(
                "%-56s (a PC that answers at once: its hop into the line %.3f ms an answer, mean; median of runs)\n",
                "", benchsupport::median(u.echoIntoLine));
    }
    const auto [lineLow, lineHigh] = spread(u.overLine);
    const auto [floorLow, floorHigh] = spread(u.overFloor);
    std::printf("%-56s the send / the PC's bytes on the wire %.3f (%.3f-%.3f), / the floor %.3f (%.3f-%.3f); the "
                "floor / the PC's bytes %.3f\n",
                "", benchsupport::median(u.overLine), lineLow, lineHigh, benchsupport::median(u.overFloor), floorLow,
                floorHigh, benchsupport::median(u.floor) / benchsupport::median(u.line));
    if (u.overLineOfARealLine.empty()) {
        benchsupport::keepLimit("  the send / the PC's bytes on the wire", benchsupport::median(u.overLine), 1.05,
                                "%.3f (limit %.2f: %s)");
        return;
    }
    // The goal is a real line's: the send less what this line adds to it.
    const auto [realLow, realHigh] = spread(u.overLineOfARealLine);
    std::printf("%-56s the send less what this line adds / the PC's bytes on the wire %.3f (%.3f-%.3f)\n", "",
                benchsupport::median(u.overLineOfARealLine), realLow, realHigh);
    benchsupport::keepLimit("  the send on a real line / the PC's bytes on the wire",
                            benchsupport::median(u.overLineOfARealLine), 1.05, "%.3f (limit %.2f: %s)");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--unit-peer")
        return unitPeer(argc, argv, QByteArray(argv[2]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    constexpr int kMiB = 1 << 20;
    if (logos().file(kMiB).isEmpty()) {
        std::fprintf(stderr, "the logo files could not be written\n");
        return 1;
    }
    benchsupport::registerPaired(
        "LinkSend1MiBOverPty",
        [] {
            const Result r = sendLogo(logos().logo(kMiB));
            if (r.seconds >= 0)
                linkCpu.push_back(r.cpuSeconds);
            return r.seconds;
        },
        [] {
            UnitProcess unit("acking");
            return rawDump(unit, logos().file(kMiB), kMiB, 0);
        },
        benchsupport::pairCount(5));
    const std::pair<int, int> paced[] = {{9600, 8 * 1024}, {115200, 64 * 1024}};
    for (const auto& [baud, full] : paced) {
        const std::string name = pacedName(baud, full);
        // The line is paced at its baud: the once-over sends a few packs of the same road.
        const int bytes = benchsupport::sized(full, kOncePacedBytes);
        benchsupport::registerPaired(
            name,
            [name, baud = baud, bytes] {
                const PacedResult r = pacedSend(logos().logo(bytes), baud);
                if (r.seconds >= 0)
                    pacedUse[name].add(r, answerAtOnce(baud, benchsupport::sized(40, 4)));
                return r.seconds;
            },
            [baud = baud, bytes] {
                UnitProcess unit("paced");
                return rawDump(unit, logos().file(bytes), bytes, baud);
            },
            benchsupport::pairCount(3))
            ->Unit(benchmark::kSecond);
    }
    // The window's roads: the logo file as the studio writes it, dumped raw beside it.
    // The test run's once-over takes the same roads with smaller logos.
    const std::pair<bool, int> windowRoads[] = {{false, benchsupport::sized(8 * 1024, 2 * 1024)},
                                                {true, benchsupport::sized(64 * 1024, 8 * 1024)}};
    std::map<int, QByteArray> windowLogos;
    std::map<int, QString> windowFiles;
    for (const auto& [turbo, bytes] : windowRoads) {
        windowLogos[bytes] = studioLogo(bytes);
        windowFiles[bytes] = logos().dir.filePath(QStringLiteral("studio%1.ovl").arg(bytes));
        QFile f(windowFiles[bytes]);
        if (!f.open(QIODevice::WriteOnly) || f.write(windowLogos[bytes]) != windowLogos[bytes].size()) {
            std::fprintf(stderr, "the logo files could not be written\n");
            return 1;
        }
    }
    for (const auto& [turbo, bytes] : windowRoads) {
        const std::string name = windowName(turbo, bytes);
        const QByteArray& logo = windowLogos[bytes];
        const QString& file = windowFiles[bytes];
        benchsupport::registerPaired(
            name,
            [name, turbo = turbo, &logo] {
                const PacedResult r = windowSend(logo, turbo);
                if (r.seconds >= 0)
                    pacedUse[name].add(r, answerAtOnce(turbo ? 57600 : 9600, benchsupport::sized(40, 4)));
                return r.seconds;
            },
            [turbo = turbo, &logo, &file] {
                UnitProcess unit("paced");
                return rawDump(unit, file, logo.size(), turbo ? 57600 : 9600);
            },
            benchsupport::pairCount(3))
            ->Unit(benchmark::kSecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool any = benchsupport::ran("LinkSend1MiBOverPty");
    for (const auto& [baud, bytes] : paced)
        any = any || benchsupport::ran(pacedName(baud, bytes));
    for (const auto& [turbo, bytes] : windowRoads)
        any = any || benchsupport::ran(windowName(turbo, bytes));
    if (any)
        std::printf("\nthe link / the same bytes dumped raw by cat:\n");
    benchsupport::printPaired("LinkSend1MiBOverPty", "1 MiB in acknowledged packs, unpaced / cat");
    if (benchsupport::ran("LinkSend1MiBOverPty"))
        std::printf("%-56s %.1f ms of this process's processor time a MiB (median)\n", "",
                    benchsupport::median(linkCpu) * 1e3);
    for (const auto& [baud, full] : paced) {
        const std::string name = pacedName(baud, full);
        const int bytes = benchsupport::sized(full, kOncePacedBytes);
        benchsupport::printPaired(name, QStringLiteral("whole send, %1 KiB at %2 baud, 8,N,2 / stty, cat")
                                            .arg(bytes / 1024)
                                            .arg(baud)
                                            .toUtf8()
                                            .constData());
        printPacedUse(name, bytes, baud);
    }
    for (const auto& [turbo, bytes] : windowRoads) {
        const std::string name = windowName(turbo, bytes);
        const int baud = turbo ? 57600 : 9600;
        benchsupport::printPaired(name, QStringLiteral("window's send, %1 KiB, %2 at %3 / stty, cat")
                                            .arg(bytes / 1024)
                                            .arg(turbo ? QStringLiteral("Turbo") : QStringLiteral("Snail Slow"))
                                            .arg(baud)
                                            .toUtf8()
                                            .constData());
        printPacedUse(name, int(windowLogos[bytes].size()), baud);
    }
    return benchsupport::limitsStatus();
}

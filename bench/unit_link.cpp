// The serial packet link: how many bytes cross the line for each byte of a
// 64 KiB logo (frames, escaping, the unit's ACK frames), which gives the share
// of the line's rate that carries logo data; 1 MiB of logo sent in packs over a
// pseudo-terminal to a unit that acknowledges every pack, with the processor
// time the link spends on it, beside `cat` dumping the same bytes onto the same
// kind of line; and what a user waits for: a whole send, from Send to the
// unit's result, over a line paced at the port's baud (9600 and 115200), beside
// the logo dumped raw onto the same line by `stty` and `cat file > port`, with
// the wire time of the logo's bytes and of every byte the PC sent and the count
// of packs that had to go out again. The units run in processes of their own
// (this program started with --unit-peer), so that none of their work is
// counted with the link's; each comparison in alternating pairs, with the
// medians and the median and spread of its ratio.
#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "platform/serial/SerialComm.h"
#include "studio/link/LinkFrame.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/PortCheck.h"
#include "studio/link/SendCommand.h"
#include "studio/link/UnitLink.h"
#include "studio/model/StudioState.h"
#include "tests/emulator/PeerProcess.h"
#include "tests/emulator/UnitEmulator.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/serial/PacedPtyLine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

// This program as a unit (--unit-peer acking | paced): it prints "PTY <path>", the device the
// PC opens, and takes lines on its input:
//   start    the paced unit starts its session
//   raw N    raw bytes come (the unit takes them without a word): "HAVE <n>" once it has N in all
//   report   acking: "REPORT <bytes in> <bytes out>"; paced: "REPORT <logo bytes> <logo SHA-256>
//            <packs sent again> <baud> <bits a character> <seconds the PC's bytes were on the wire>"
// It ends when its input closes.
int unitPeer(int argc, char** argv, const QByteArray& mode)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<AckingUnit> acking;
    std::unique_ptr<emu::UnitEmulator> unit;
    std::unique_ptr<serialtest::PacedPtyLine> line;
    if (mode == "acking") {
        acking = std::make_unique<AckingUnit>();
        say("PTY " + acking->path.toLocal8Bit());
    } else {
        unit = std::make_unique<emu::UnitEmulator>();
        line = std::make_unique<serialtest::PacedPtyLine>();
        QString error;
        if (!unit->open(&error) || !line->open(unit->slavePath(), &error)) {
            std::fprintf(stderr, "unit peer: %s\n", qPrintable(error));
            return 1;
        }
        say("PTY " + line->pcPath().toLocal8Bit());
    }
    const auto received = [&] { return acking ? acking->bytesIn : unit->bytesReceived; };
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
    double seconds = -1;    // Send pressed to the unit's result; below 0: the send failed
    double lineSeconds = 0; // the PC's bytes on the wire, frames and handshake included
    int resentPacks = 0;    // data frames the unit saw more than once, and refused ones
};

// Send pressed to the unit's result, with the real link timers and port check,
// over a line that carries bytes at the port's own baud.
PacedResult pacedSend(const QByteArray& logo, int baud)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("LOGO1.OVL")));
    if (!f.open(QIODevice::WriteOnly) || f.write(logo) != logo.size())
        return {};
    f.close();

    UnitProcess unit("paced");
    if (unit.path().isEmpty())
        return {};
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard(box);
    StudioState state;
    state.AppDataFolder = dir.path();
    state.SettingsRegistry = std::make_shared<orvanetalun::clsOrvansRegistry>();
    state.SettingsRegistry->setAppName(QStringLiteral("TessalineLinkBench"));
    state.SettingsRegistry->SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.path());
    state.CurrentComPort = 1;
    // Neither speed item is ticked: the whole send runs at the port's own speed.
    state.SerialBaud = baud;
    state.SerialParityPart = QStringLiteral(",N,");
    state.SerialBitsPart = QStringLiteral("8,2");
    state.CurrentFilePath = QStringLiteral("LOGO1.OVL");
    state.LogoFileLoaded = true;
    serial::SerialComm comm;
    LinkTimers timers = LinkTimers::qt();
    NullView view;
    NullRemote remote;
    remote.fileName = f.fileName();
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
    send.btnSendCommand_Click();
    unit.tell("start");
    QDeadlineTimer deadline(300000);
    while (box.calls().empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // REPORT <logo bytes> <SHA-256> <packs sent again> <baud> <bits a character> <wire seconds>
    const QList<QByteArray> r = unit.report();
    const QByteArray sha = QCryptographicHash::hash(logo, QCryptographicHash::Sha256).toHex();
    if (box.calls().empty() || box.last().request.text != QStringLiteral("Logo File LOGO1.OVL Transferred.")
        || r.size() != 7 || r[1].toLongLong() != logo.size() || r[2] != sha) {
        std::fprintf(stderr, "the paced send failed\n");
        return {};
    }
    if (r[4].toInt() != baud || r[5].toInt() != kBitsPerByte) {
        std::fprintf(stderr, "the line ran at other settings\n");
        return {};
    }
    return {seconds, r[6].toDouble(), r[3].toInt()};
}

struct PacedUse {
    std::vector<double> line; // the PC's bytes on the wire, each send
    int resent = 0;           // the most packs sent again in a send
};
std::map<std::string, PacedUse> pacedUse;

// The bytes a paced send takes in the once-over: eight packs.
constexpr int kOncePacedBytes = 2 * 1024;

std::string pacedName(int baud, int bytes)
{
    return "PacedWholeSend/" + std::to_string(baud) + '/' + std::to_string(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--unit-peer")
        return unitPeer(argc, argv, QByteArray(argv[2]));
    QCoreApplication app(argc, argv);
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
                if (r.seconds >= 0) {
                    pacedUse[name].line.push_back(r.lineSeconds);
                    pacedUse[name].resent = std::max(pacedUse[name].resent, r.resentPacks);
                }
                return r.seconds;
            },
            [baud = baud, bytes] {
                UnitProcess unit("paced");
                return rawDump(unit, logos().file(bytes), bytes, baud);
            },
            benchsupport::pairCount(3))
            ->Unit(benchmark::kSecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (benchsupport::ran("LinkSend1MiBOverPty") || benchsupport::ran(pacedName(9600, 8 * 1024))
        || benchsupport::ran(pacedName(115200, 64 * 1024)))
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
        if (benchsupport::ran(name))
            std::printf("%-56s the logo's bytes on the wire %.3f s, the PC's %.3f s (median); at most %d packs "
                        "sent again\n",
                        "", double(bytes) * kBitsPerByte / baud, benchsupport::median(pacedUse[name].line),
                        pacedUse[name].resent);
    }
    return 0;
}

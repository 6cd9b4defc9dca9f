// The serial packet link: how many bytes cross the line for each byte of a
// 64 KiB logo (frames, escaping, the unit's ACK frames), which gives the share
// of the line's rate that carries logo data; the CPU time the link spends
// per MiB of logo sent over a pseudo-terminal to a unit that acknowledges
// every pack; and what a user waits for: a whole send, from Send to the unit's
// result, over a line paced at the port's baud (9600 and 115200), beside the
// wire time of the logo's bytes, of every byte the PC sent, and the logo
// dumped raw onto the same line (as `cat file > port` would), with the count
// of packs that had to go out again.
#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "platform/serial/SerialComm.h"
#include "studio/link/LinkFrame.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/PortCheck.h"
#include "studio/link/SendCommand.h"
#include "studio/link/UnitLink.h"
#include "studio/model/StudioState.h"
#include "tests/emulator/UnitEmulator.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/serial/PacedPtyLine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace unitlink;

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

// The unit's side, reduced to what a pack stream needs: an ACK for every data frame.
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

    QString path;
    qint64 bytesIn = 0;  // PC to unit
    qint64 bytesOut = 0; // unit to PC

private:
    void onReadable()
    {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(master_, buf, sizeof buf)) > 0) {
            bytesIn += n;
            for (ssize_t i = 0; i < n; ++i) {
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

struct Result {
    qint64 pcBytes = 0;
    qint64 unitBytes = 0;
};

// Sends the logo in 256-byte packs (command 24 and the data), each after the
// previous one was acknowledged, over the sequenced 16-bit protocol.
Result sendLogo(const QByteArray& logo)
{
    AckingUnit unit;
    serial::SerialComm comm;
    StudioState state;
    LinkTimers timers = LinkTimers::manual();
    timers.AckPause->stop();
    NullView view;
    UnitLink link(state, comm, timers, view);
    link.InitLink();
    comm.setPortResolver([&](int) { return unit.path; });
    comm.SetSettings(QStringLiteral("57600,N,8,2"));
    comm.SetRThreshold(1);
    comm.SetPortOpen(true);
    link.protocol().CheckMode = QLatin1String(CheckMode16Bit);
    link.protocol().ProtocolFlag = true;
    link.protocol().IdentSent = true;
    link.protocol().LinkUp = true;

    qsizetype offset = 0;
    bool done = false;
    std::function<void()> next = [&] {
        if (offset >= logo.size()) {
            done = true;
            return;
        }
        const QByteArray pack = QByteArray(1, char(24)) + logo.mid(offset, 256);
        offset += 256;
        link.SendPacket(pack, PacketKindData, [&](SendOutcome) { next(); });
    };
    next();
    QDeadlineTimer deadline(120000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done)
        qFatal("the link stalled");
    QCoreApplication::processEvents();
    return {unit.bytesIn, unit.bytesOut};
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
    for (auto _ : st)
        r = sendLogo(logo);
    const double payload = double(logo.size());
    st.counters["pc_bytes_per_byte"] = double(r.pcBytes) / payload;
    st.counters["unit_bytes_per_byte"] = double(r.unitBytes) / payload;
    st.counters["line_bytes_per_byte"] = double(r.pcBytes + r.unitBytes) / payload;
    // Share of the PC-to-unit rate that is logo data; the ACKs travel the other way.
    st.counters["logo_share_pct"] = 100.0 * payload / double(r.pcBytes);
    st.SetLabel(st.range(0) == 0 ? "random data" : "every byte escaped");
}
BENCHMARK(WireBytesPerLogoByte)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void CpuPerMiBOverPty(benchmark::State& st)
{
    const QByteArray logo = randomLogo(1 << 20);
    for (auto _ : st)
        sendLogo(logo);
    st.SetBytesProcessed(st.iterations() * logo.size());
    st.counters["packs"] = double(logo.size() / 256);
}
BENCHMARK(CpuPerMiBOverPty)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(benchsupport::iterations(3))
    ->Unit(benchmark::kMillisecond);

// ---- a whole send over a paced line ----

constexpr int kBitsPerByte = 11; // start bit, 8 data bits, 2 stop bits: the port's 8,N,2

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
    double seconds = 0;     // Send pressed to the unit's result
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
        qFatal("cannot write the logo");
    f.close();

    emu::UnitEmulator unit;
    if (!unit.open())
        qFatal("no pseudo-terminal");
    serialtest::PacedPtyLine line;
    if (!line.open(unit.slavePath()))
        qFatal("no paced line");
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard(box);
    StudioState state;
    state.AppDataFolder = dir.path();
    state.SettingsRegistry = std::make_shared<orvanetalun::clsOrvansRegistry>();
    state.SettingsRegistry->setAppName(QStringLiteral("TessalineLinkBench"));
    state.SettingsRegistry->SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), line.pcPath());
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
    unit.startSession();
    QDeadlineTimer deadline(300000);
    while (box.calls().empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (box.calls().empty() || box.last().request.text != QStringLiteral("Logo File LOGO1.OVL Transferred.")
        || unit.logo != logo)
        qFatal("the paced send failed");
    if (line.baud() != baud || line.bitsPerCharacter() != kBitsPerByte)
        qFatal("the line ran at other settings");
    return {seconds, line.busySecondsToFar(), unit.duplicates + unit.naksSent};
}

// What a user would do instead: the logo's bytes written raw onto the same
// paced line (cat file > port), until the far end has them all.
double rawDump(qint64 bytes, int baud)
{
    emu::UnitEmulator unit;
    if (!unit.open())
        qFatal("no pseudo-terminal");
    unit.scripted = false;
    serialtest::PacedPtyLine line;
    if (!line.open(unit.slavePath()))
        qFatal("no paced line");
    serial::SerialComm comm;
    comm.setPortResolver([&](int) { return line.pcPath(); });
    comm.SetSettings(QStringLiteral("%1,N,8,2").arg(baud));
    comm.SetPortOpen(true);
    QElapsedTimer clock;
    clock.start();
    comm.Output(QByteArray(int(bytes), 'x'));
    QDeadlineTimer deadline(300000);
    while ((unit.bytesReceived < bytes || line.busy()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return double(clock.nsecsElapsed()) / 1e9;
}

// A whole send at the given baud (range 0) of a logo of range 1 bytes.
void PacedWholeSend(benchmark::State& st)
{
    const int baud = int(st.range(0));
    const QByteArray logo = randomLogo(int(st.range(1)));
    PacedResult r;
    double raw = 0;
    for (auto _ : st) {
        r = pacedSend(logo, baud);
        raw = rawDump(logo.size(), baud);
    }
    // The logo's own bytes on the wire: the least any send can take.
    const double useful = double(logo.size()) * kBitsPerByte / baud;
    st.counters["send_s"] = r.seconds;
    st.counters["raw_dump_s"] = raw;
    st.counters["useful_wire_s"] = useful;
    st.counters["line_wire_s"] = r.lineSeconds;
    st.counters["send_per_useful_wire"] = r.seconds / useful;
    st.counters["send_per_line_wire"] = r.seconds / r.lineSeconds;
    st.counters["send_per_raw_dump"] = r.seconds / raw;
    st.counters["resent_packs"] = r.resentPacks;
    st.SetLabel(QStringLiteral("%1 KiB at %2 baud, 8,N,2").arg(logo.size() / 1024).arg(baud).toStdString());
}
BENCHMARK(PacedWholeSend)
    ->Args({9600, 8 * 1024})
    ->Args({115200, 64 * 1024})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

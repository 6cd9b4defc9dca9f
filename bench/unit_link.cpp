// The serial packet link: how many bytes cross the line for each byte of a
// 64 KiB logo (frames, escaping, the unit's ACK frames), which gives the share
// of the line's rate that carries logo data, and the CPU time the link spends
// per MiB of logo sent over a pseudo-terminal to a unit that acknowledges
// every pack.
#include "platform/serial/SerialComm.h"
#include "studio/link/LinkFrame.h"
#include "studio/link/UnitLink.h"
#include "studio/model/StudioState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSocketNotifier>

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
        termios t {};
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
    qint64 bytesIn = 0;   // PC to unit
    qint64 bytesOut = 0;  // unit to PC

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
        const QByteArray frame = QByteArray(1, char(STX)) + p.left(1) + StuffBytes(p.mid(1)) + StuffBytes(check)
            + QByteArray(1, char(ETX));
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
BENCHMARK(CpuPerMiBOverPty)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A 615 MB 1080i animation logo (99 full frames, laid out as the HD animation
// writer lays it out, written in the benchmark's own folder): the studio's
// reader opening it before a send, one manager edit on it (Right, then Left
// back), and the TCP send of it to a loopback unit that reads everything,
// beside `cat FILE > /dev/null` as the floor. Each prints its time against the
// floor and its peak memory above the memory it started with.
#include "studio/link/TcpRemoteSend.h"
#include "studio/logofile/LogoDetailsPanel.h"
#include "studio/logofile/LogoFileReader.h"
#include "studio/model/StudioState.h"

#include "manager/model/LogoEdits.h"
#include "tests/common/logofile/LargeLogo.h"
#include "tests/peers/FtpPeer.h"
#include "tests/studio/link/NetLinkTestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <sys/resource.h>

namespace {

constexpr int Frames = 99;

struct Shared {
    QTemporaryDir dir;
    QString file;
    qint64 size = 0;
    double catSeconds = 0;
    long catPeakKb = 0;
    std::map<std::string, std::pair<double, double>> results; // seconds, peak MB above idle
};
Shared* shared = nullptr;

long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// The peak resident memory starts again from the memory in use now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Runs f once, returning its seconds and its peak resident memory above what was resident before, in MB.
template <class F>
std::pair<double, double> measured(F&& f)
{
    resetPeak();
    const long idle = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    f();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    return {seconds, double(statusKb("VmHWM:") - idle) / 1024.0};
}

bool runCat()
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {shared->file});
    return cat.waitForFinished(120000) && cat.exitStatus() == QProcess::NormalExit && cat.exitCode() == 0;
}

void record(benchmark::State& state, const std::string& name, double seconds, double peakMb)
{
    auto& r = shared->results[name];
    r.first = seconds;
    r.second = std::max(r.second, peakMb);
    state.counters["peak_MB_above_idle"] = peakMb;
    if (shared->catSeconds > 0)
        state.counters["time_over_cat"] = seconds / shared->catSeconds;
}

// Times `step` once an iteration; it returns what went wrong, or nothing.
template <class Step>
void timeEach(benchmark::State& state, const std::string& name, Step&& step)
{
    double last = 0, peak = 0;
    for (auto _ : state) {
        QString failure;
        const auto [seconds, mb] = measured([&] { failure = step(); });
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            return;
        }
        state.SetIterationTime(seconds);
        last = seconds;
        peak = std::max(peak, mb);
    }
    record(state, name, last, peak);
}

void BM_Cat(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!runCat()) {
            state.SkipWithError("cat failed");
            return;
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        shared->catSeconds = seconds; // warm: the last run
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    shared->catPeakKb = children.ru_maxrss;
    state.counters["cat_peak_MB"] = double(children.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(state.iterations() * shared->size);
}

struct NoPreview : LogoFileReaderHost {
    void SetPositioningPreview(std::int16_t&) override {}
    void SetLogoPreview() override {}
};

void BM_StudioReader(benchmark::State& state)
{
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    StudioState s;
    LogoDetailsPanel panel;
    NoPreview host;
    LogoFileReader reader(s, panel, host);
    timeEach(state, "studio reader", [&] {
        reader.LoadLogoFile(shared->file, shared->file);
        return s.LogoFileLoaded ? QString() : reader.errorString();
    });
}

void BM_ManagerEdit(benchmark::State& state)
{
    int alignment = 2;
    timeEach(state, "manager edit", [&] {
        clsAlignLogo edit;
        edit.setFilePath(shared->file);
        edit.setAlignmentType(alignment);
        alignment = alignment == 2 ? 1 : 2; // Right, then Left back
        return edit.AlignLogo() ? QString() : edit.failure();
    });
}

void BM_TcpSend(benchmark::State& state)
{
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    StudioState s;
    s.LogoFileLoaded = true;
    netlinktest::FakeMainView view;
    netlinktest::FakeRemoteView remote;
    remote.address = {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
    remote.dialogFileName = shared->file;
    s.CurrentFilePath = QStringLiteral("ANIM99.OVL");
    QTcpServer unit;
    if (!unit.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("no loopback listener");
        return;
    }
    unitlink::TcpRemoteSend send(s, view, remote);
    send.setRemotePort(unit.serverPort());
    timeEach(state, "TCP send", [&] {
        qint64 got = 0;
        send.SendFileTcp();
        QTcpSocket* peer = nullptr;
        testpeers::waitUntil(
            [&] {
                if (!peer && unit.hasPendingConnections()) {
                    peer = unit.nextPendingConnection();
                    peer->setReadBufferSize(256 * 1024);
                }
                if (peer)
                    while (peer->bytesAvailable() > 0)
                        got += peer->read(256 * 1024).size();
                return got >= shared->size + 16 || !box.calls().empty();
            },
            120000);
        if (peer)
            peer->deleteLater();
        return got == shared->size + 16 ? QString() : QStringLiteral("the unit did not get the whole block");
    });
    state.SetBytesProcessed(state.iterations() * shared->size);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    shared = new Shared;
    shared->file = shared->dir.filePath(QStringLiteral("ANIM99.OVL"));
    shared->size = sample::writeLargeLogo(shared->file, sample::hdAnimationHead(Frames), Frames);
    if (shared->size <= 0) {
        std::fprintf(stderr, "the logo could not be written in %s\n", qPrintable(shared->dir.path()));
        return 1;
    }
    std::printf("logo: %lld bytes, %d 1080i frames\n", static_cast<long long>(shared->size), Frames);
    benchmark::RegisterBenchmark("CatFloor615MB", BM_Cat)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("StudioReader615MB", BM_StudioReader)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("ManagerEdit615MB", BM_ManagerEdit)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("TcpSend615MB", BM_TcpSend)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("cat FILE > /dev/null: %.1f ms, %.1f MB peak\n", shared->catSeconds * 1000,
                double(shared->catPeakKb) / 1024.0);
    for (const auto& [name, r] : shared->results)
        std::printf("%s: %.2f ms, %.2f x cat, %.2f MB peak above idle\n", name.c_str(), r.first * 1000,
                    shared->catSeconds > 0 ? r.first / shared->catSeconds : 0.0, r.second);
    benchmark::Shutdown();
    delete shared;
    return 0;
}

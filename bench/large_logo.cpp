// A 615 MB 1080i animation logo (99 full frames, laid out as the HD animation
// writer lays it out, written in the benchmark's own folder): the studio's
// reader opening it before a send, one manager edit on it (Right, then Left
// back), and the TCP send of it to a loopback unit in a process of its own
// (bench/tcp_sink.py) that reads everything, each beside `cat FILE >
// /dev/null` as the floor, in alternating pairs. Prints the medians, the
// median and spread of the ratio to the floor, and the highest peak memory of
// a run above the memory it started with (this process only: the unit is not
// counted).
#include "bench/BenchSupport.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/logofile/LogoDetailsPanel.h"
#include "studio/logofile/LogoFileReader.h"
#include "studio/model/StudioState.h"

#include "manager/model/LogoEdits.h"
#include "tests/common/logofile/LargeLogo.h"
#include "tests/peers/PeerProcess.h"
#include "tests/studio/link/NetLinkTestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

const int Frames = benchsupport::sized(99, 3);

struct Shared {
    QTemporaryDir dir;
    QString file;
    qint64 size = 0;
    std::map<std::string, double> peakMb; // the highest of the runs, above idle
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

// A run of step (it returns what went wrong, or nothing) timed by the wall
// clock, its peak resident memory above what was resident before kept under name.
benchsupport::TimedRun measured(const std::string& name, std::function<QString()> step)
{
    return [name, step = std::move(step)] {
        resetPeak();
        const long idle = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        const QString failure = step();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), qPrintable(failure));
            return -1.0;
        }
        double& peak = shared->peakMb[name];
        peak = std::max(peak, double(statusKb("VmHWM:") - idle) / 1024.0);
        return seconds;
    };
}

benchsupport::TimedRun cat()
{
    return benchsupport::wallClock([] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), {shared->file});
        return cat.waitForFinished(120000) && cat.exitStatus() == QProcess::NormalExit && cat.exitCode() == 0;
    });
}

struct NoPreview : LogoFileReaderHost {
    void SetPositioningPreview(std::int16_t&) override {}
    void SetLogoPreview() override {}
};

struct Reader {
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    StudioState s;
    LogoDetailsPanel panel;
    NoPreview host;
    LogoFileReader reader{s, panel, host};
};

QString readOnce(Reader& r)
{
    r.reader.LoadLogoFile(shared->file, shared->file);
    return r.s.LogoFileLoaded ? QString() : r.reader.errorString();
}

QString editOnce(int& alignment)
{
    clsAlignLogo edit;
    edit.setFilePath(shared->file);
    edit.setAlignmentType(alignment);
    alignment = alignment == 2 ? 1 : 2; // Right, then Left back
    return edit.AlignLogo() ? QString() : edit.failure();
}

// The studio's TCP send to a unit in a process of its own, which says when it has the whole block.
struct Sender {
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    StudioState s;
    netlinktest::FakeMainView view;
    netlinktest::FakeRemoteView remote;
    QProcess unit;
    quint16 port = 0;
    std::unique_ptr<unitlink::TcpRemoteSend> send;

    Sender()
    {
        s.LogoFileLoaded = true;
        remote.address = {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        remote.dialogFileName = shared->file;
        s.CurrentFilePath = QStringLiteral("ANIM99.OVL");
        port = testpeers::startPeerProcess(
            unit, {QStringLiteral(ORVANE_BENCH_DIR "/tcp_sink.py"), QString::number(shared->size + 16)});
        send = std::make_unique<unitlink::TcpRemoteSend>(s, view, remote);
        send->setRemotePort(port);
    }
    ~Sender() { testpeers::stopPeerProcess(unit); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    QString once()
    {
        if (port == 0)
            return QStringLiteral("the unit did not start");
        unit.readAllStandardOutput();
        send->SendFileTcp();
        QByteArray said;
        testpeers::waitUntil(
            [&] {
                said += unit.readAllStandardOutput();
                return said.contains('\n') || !box.calls().empty() || unit.state() != QProcess::Running;
            },
            120000);
        const QByteArray expected = "GOT " + QByteArray::number(shared->size + 16);
        return said.trimmed() == expected ? QString() : QStringLiteral("the unit did not get the whole block");
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    shared = new Shared;
    shared->file = shared->dir.filePath(QStringLiteral("ANIM99.OVL"));
    shared->size = sample::writeLargeLogo(shared->file, sample::hdAnimationHead(Frames), Frames);
    if (shared->size <= 0) {
        std::fprintf(stderr, "the logo could not be written in %s\n", qPrintable(shared->dir.path()));
        return 1;
    }
    std::printf("logo: %lld bytes, %d 1080i frames\n", static_cast<long long>(shared->size), Frames);
    {
        Reader reader;
        int alignment = 2;
        Sender sender;
        benchsupport::registerPaired("StudioReader615MB",
                                     measured("StudioReader615MB", [&] { return readOnce(reader); }), cat(),
                                     benchsupport::pairCount(9));
        benchsupport::registerPaired("ManagerEdit615MB",
                                     measured("ManagerEdit615MB", [&] { return editOnce(alignment); }), cat(),
                                     benchsupport::pairCount(9));
        benchsupport::registerPaired("TcpSend615MB", measured("TcpSend615MB", [&] { return sender.once(); }), cat(),
                                     benchsupport::pairCount(3));
        benchmark::RunSpecifiedBenchmarks();
    }
    std::printf("\nours / cat FILE > /dev/null (the floor); peak: this process's memory above idle, the highest run\n");
    for (const char* name : {"StudioReader615MB", "ManagerEdit615MB", "TcpSend615MB"}) {
        benchsupport::printPaired(name, name);
        if (shared->peakMb.count(name))
            std::printf("%-56s peak %.2f MB above idle\n", "", shared->peakMb[name]);
    }
    benchmark::Shutdown();
    delete shared;
    return 0;
}

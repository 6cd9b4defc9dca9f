// What a user waits for when the manager sends one 20 MB file to a group of
// units: the device manager fed by QueueUpload fans it out to N fake units
// (127.0.0.1 to 127.0.0.N, one pyftpdlib process on one port), timed to the
// last UploadComplete, beside `xargs -P N curl -T` of the same file to the same
// units and beside the same curls one after another (`xargs -P 1`). Reports the
// wall time, the CPU time (this process; for curl, xargs and all its curls) and
// the peak resident set (this process; for curl, the largest single curl), and
// prints the ratios of the wall times. A second set of 100 units has one unit
// in ten failing (552 to STOR, a data connection cut short that still answers
// 226, a session closed mid-upload, 550 to STOR): timed to the last unit's
// outcome, its upload complete or its error.
#include "bench/BenchSupport.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "tests/peers/FtpPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr qint64 FileBytes = 20LL * 1000 * 1000;
constexpr int MaxUnits = 250;
constexpr int WaitMs = 600000; // an upper bound for a broken run only
const QString kName = QStringLiteral("UP.OVL");

using testpeers::unitAddress;

constexpr int FaultMixUnits = 100;

// Units 127.0.0.1 .. 127.0.0.count; every tenth one fails in its own way.
testpeers::FtpPeerOptions faultMix(int count)
{
    testpeers::FtpPeerOptions o = testpeers::bulkUnits(count);
    for (int i = 10; i <= count; i += 10) {
        testpeers::FtpFault f;
        f.command = QStringLiteral("STOR");
        switch ((i / 10) % 4) {
        case 0: f.reply = QStringLiteral("552 Storage allocation exceeded."); break;
        case 1:
            f.action = QStringLiteral("cut-226");
            f.bytes = FileBytes - 200000;
            break;
        case 2:
            f.action = QStringLiteral("cut");
            f.bytes = FileBytes / 2;
            break;
        default: f.reply = QStringLiteral("550 Permission denied."); break;
        }
        o.units[size_t(i - 1)].faults.push_back(f);
    }
    return o;
}

bool failing(int unit)
{
    return unit % 10 == 0;
}

struct Shared {
    testpeers::FtpPeer peer{testpeers::bulkUnits(MaxUnits)};
    testpeers::FtpPeer faultPeer{faultMix(FaultMixUnits)};
    QTemporaryDir dir;
    QString file;
    QString curl;
    QString time;                          // /usr/bin/time, for the peak resident set of one curl
    std::map<std::string, double> seconds; // by "<road> <N>"
    std::map<std::string, double> cpu;     // CPU seconds of that best run
};

Shared* shared = nullptr;

bool prepare()
{
    shared = new Shared;
    if (!shared->peer.start() || !shared->faultPeer.start())
        return false;
    shared->file = shared->dir.filePath(QStringLiteral("big.ovl"));
    QDir(shared->dir.path()).mkpath(QStringLiteral("Logs"));
    QDir(shared->dir.path()).mkpath(QStringLiteral("DailyLogs"));
    QDir(shared->dir.path()).mkpath(QStringLiteral("Temp"));
    return benchsupport::writePatternFile(shared->file, FileBytes);
}

// Every one of the first n units holds the whole file (in the fault mix, every
// unit that does not fail); the copies are then removed, so that 250 units
// never hold more than one round of copies.
bool delivered(int n, bool mix = false)
{
    bool ok = true;
    for (int i = 1; i <= n; ++i) {
        const QString path = (mix ? shared->faultPeer : shared->peer).unitPath(unitAddress(i), kName);
        if (!(mix && failing(i)) && QFileInfo(path).size() != FileBytes)
            ok = false;
        QFile::remove(path);
    }
    return ok;
}

double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The peak resident set of this process since resetPeak(), in MB.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
double peakMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
// The largest resident set of one process that /usr/bin/time wrote to path, in MB.
// (The rusage of this process's own children cannot tell: a child keeps the
// high-water mark of this process from before its exec.)
double timedPeakMB(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toDouble() / 1024.0 : 0;
}

void record(benchmark::State& state, const std::string& road, double wall, double cpu, double rss)
{
    state.SetIterationTime(wall);
    state.counters["cpu_s"] = cpu;
    state.counters["peak_rss_MB"] = rss;
    const std::string key = road + ' ' + std::to_string(state.range(0));
    auto it = shared->seconds.find(key);
    if (it == shared->seconds.end() || wall < it->second) {
        shared->seconds[key] = wall;
        shared->cpu[key] = cpu;
    }
}

void BM_DeviceManager(benchmark::State& state, bool mix)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        manager::clsDeviceManager dm(shared->dir.path());
        dm.setFtpPort((mix ? shared->faultPeer : shared->peer).port());
        orvanetalun::clsEntries units, files;
        for (int i = 1; i <= n; ++i)
            units.Add(manager::makeUnitEntry(unitAddress(i), QStringLiteral("Unit %1").arg(i), QStringLiteral("Orvane"),
                                             QStringLiteral("bench")));
        auto e = orvanetalun::clsEntryInfo::create();
        e->setEntryType(orvanetalun::eEntryType::tFile);
        e->setSourceFileName(kName);
        e->setSourceFilePath(shared->file);
        e->setDestFileName(kName);
        files.Add(e);
        QSet<QString> done;
        QSet<QString> failed;
        QObject::connect(&dm, &manager::clsDeviceManager::UploadComplete, [&](const QString& ip) { done.insert(ip); });
        QObject::connect(&dm, &manager::clsDeviceManager::FTPError,
                         [&](const QString& ip, qint32, const QString&) { failed.insert(ip); });
        resetPeak();
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer t;
        t.start();
        manager::QueueUpload(dm, units, files);
        bool all = testpeers::waitUntil(
            [&] { return mix ? (done | failed).size() >= n : done.size() >= n || !failed.isEmpty(); }, WaitMs);
        for (int i = 1; i <= n && all; ++i) {
            // Each unit has exactly its own outcome: failing units fail, the others complete.
            const QString ip = unitAddress(i);
            const bool fails = mix && failing(i);
            all = failed.contains(ip) == fails && done.contains(ip) == !fails;
        }
        const double wall = double(t.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
        const double rss = peakMB();
        // The sessions log out before the next round.
        testpeers::waitUntil([&] { return dm.FTPConnections().Count() == 0; }, 60000);
        if (!all || !delivered(n, mix)) {
            state.SkipWithError("the upload did not reach every unit, or a failure was not reported as one");
            return;
        }
        record(state, mix ? "manager-mix" : "manager", wall, cpu, rss);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes * n);
}

// curl -T of the file to each of the first n units, `parallel` at a time.
void BM_Curl(benchmark::State& state, bool parallel, bool mix)
{
    const int n = int(state.range(0));
    const quint16 port = (mix ? shared->faultPeer : shared->peer).port();
    QByteArray urls;
    for (int i = 1; i <= n; ++i)
        urls += QStringLiteral("ftp://%1:%2/%3\n").arg(unitAddress(i)).arg(port).arg(kName).toLatin1();
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
        const QString peakFile = shared->dir.filePath(QStringLiteral("curl.rss"));
        QFile::remove(peakFile);
        QStringList args{QStringLiteral("xargs"),        QStringLiteral("-P"), QString::number(parallel ? n : 1),
                         QStringLiteral("-n"),           QStringLiteral("1"),  shared->curl,
                         QStringLiteral("-s"),           QStringLiteral("-S"), QStringLiteral("--user"),
                         QStringLiteral("Orvane:bench"), QStringLiteral("-T"), shared->file};
        QString program = args.takeFirst();
        if (!shared->time.isEmpty()) {
            args.prepend(program);
            args = QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), peakFile} + args;
            program = shared->time;
        }
        p.start(program, args);
        bool ok = p.waitForStarted(20000);
        if (ok) {
            p.write(urls);
            p.closeWriteChannel();
            // With failing units in the mix, xargs reports their failures (curl takes a cut with 226 as stored).
            ok = p.waitForFinished(WaitMs) && p.exitStatus() == QProcess::NormalExit && (mix || p.exitCode() == 0);
        }
        const double wall = double(t.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
        if (!ok || !delivered(n, mix)) {
            state.SkipWithError("curl did not reach every unit");
            return;
        }
        record(state, std::string(parallel ? "curl-parallel" : "curl-serial") + (mix ? "-mix" : ""), wall, cpu,
               timedPeakMB(peakFile));
    }
    state.SetBytesProcessed(state.iterations() * FileBytes * n);
}

void printRatios()
{
    for (const int n : {1, 10, 100, MaxUnits}) {
        const std::string k = ' ' + std::to_string(n);
        const auto m = shared->seconds.find("manager" + k);
        if (m == shared->seconds.end())
            continue;
        for (const char* other : {"curl-parallel", "curl-serial"}) {
            const auto o = shared->seconds.find(other + k);
            if (o != shared->seconds.end() && o->second > 0)
                std::printf(
                    "N=%d manager / %s: time %.2f (%.0f ms against %.0f ms), CPU %.2f (%.2f s against %.2f s)\n", n,
                    other, m->second / o->second, m->second * 1000, o->second * 1000,
                    shared->cpu[m->first] / shared->cpu[o->first], shared->cpu[m->first], shared->cpu[o->first]);
        }
    }
    const std::string k = ' ' + std::to_string(FaultMixUnits);
    const auto m = shared->seconds.find("manager-mix" + k);
    const auto o = shared->seconds.find("curl-parallel-mix" + k);
    if (m != shared->seconds.end() && o != shared->seconds.end() && o->second > 0)
        std::printf("N=%d, 10 %% failing, manager / curl-parallel: time %.2f (%.0f ms against %.0f ms), CPU %.2f "
                    "(%.2f s against %.2f s)\n",
                    FaultMixUnits, m->second / o->second, m->second * 1000, o->second * 1000,
                    shared->cpu[m->first] / shared->cpu[o->first], shared->cpu[m->first], shared->cpu[o->first]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    manager::raiseOpenFileLimit();
    if (!prepare()) {
        std::fprintf(stderr, "the fake units (pyftpdlib) could not be started\n");
        return 1;
    }
    shared->curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable())
        shared->time = QStringLiteral("/usr/bin/time");
    for (const int n : {1, 10, 100, MaxUnits}) {
        benchmark::RegisterBenchmark("DeviceManagerUpload20MB", BM_DeviceManager, false)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        if (shared->curl.isEmpty())
            continue;
        benchmark::RegisterBenchmark("CurlParallelUpload20MB", BM_Curl, true, false)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark("CurlSerialUpload20MB", BM_Curl, false, false)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("DeviceManagerUpload20MBTenPercentFailing", BM_DeviceManager, true)
        ->Arg(FaultMixUnits)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    if (!shared->curl.isEmpty()) {
        benchmark::RegisterBenchmark("CurlParallelUpload20MBTenPercentFailing", BM_Curl, true, true)
            ->Arg(FaultMixUnits)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    benchmark::Shutdown();
    delete shared;
    return 0;
}

// What a user waits for when the manager sends one 20 MB file to a group of
// units: the device manager fed by QueueUpload fans it out to N fake units
// (127.0.0.1 to 127.0.0.N, one pyftpdlib process on one port), timed to the
// last UploadComplete, beside `xargs -P N curl -T` of the same file to the same
// units and beside the same curls one after another (`xargs -P 1`), each in
// alternating pairs. Prints the median wall times and the median and spread of
// their ratio, the median CPU times (this process; for curl, xargs and all its
// curls) and the highest peak resident set of a run (this process; for curl,
// the largest single curl). A second set of 100 units has one unit in ten
// failing (552 to STOR, a data connection cut short that still answers 226, a
// session closed mid-upload, 550 to STOR): timed to the last unit's outcome,
// its upload complete or its error.
//
// The fake units are a single Python process, which runs on this process's
// cores unless ORVANE_BENCH_PEER_CORES names cores of its own ("12,13", "12-13"),
// as units on other machines would. Each comparison also prints the peer's own
// processor time during each side's runs: no sender can finish before the
// peer's busiest process has taken every byte, nor before the peer's cores have
// done all its processes' work, so the larger of those over curl's wall time is
// a floor under the ratio that no sender can go below with this peer; on cores
// shared with the peer, none before those cores have done the peer's work and
// its own (their CPU over the cores, a second floor).
// A second set of units at 100 and 250 is shared among SpreadProcesses peer
// processes (as units that each have a processor of their own), for both sides
// in the same run.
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
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const qint64 FileBytes = benchsupport::sized<qint64>(20LL * 1000 * 1000, 1000 * 1000);
constexpr int MaxUnits = 250;
constexpr int WaitMs = 600000; // an upper bound for a broken run only
const QString kName = QStringLiteral("UP.OVL");

using testpeers::unitAddress;

const int FaultMixUnits = benchsupport::sized(100, 10);
constexpr int SpreadProcesses = 8;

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

// The cores ORVANE_BENCH_PEER_CORES names ("12,13", "12-15"); empty: the peer runs on ours.
std::vector<int> peerCores()
{
    std::vector<int> cores;
    for (const QString& part : qEnvironmentVariable("ORVANE_BENCH_PEER_CORES").split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(u'-');
        bool first = false;
        bool last = false;
        const int from = ends.value(0).toInt(&first);
        const int to = ends.size() > 1 ? ends.value(1).toInt(&last) : from;
        if (!first || (ends.size() > 1 && !last) || ends.size() > 2 || from < 0 || to < from || to >= CPU_SETSIZE) {
            std::fprintf(stderr, "ORVANE_BENCH_PEER_CORES: no list of cores: %s\n", qPrintable(part));
            std::exit(2);
        }
        for (int core = from; core <= to; ++core)
            cores.push_back(core);
    }
    return cores;
}

testpeers::FtpPeerOptions onPeerCores(testpeers::FtpPeerOptions o)
{
    o.cores = peerCores();
    return o;
}

testpeers::FtpPeerOptions spread(int count)
{
    testpeers::FtpPeerOptions o = testpeers::bulkUnits(count);
    o.processes = SpreadProcesses;
    return o;
}

enum class Units { One, Spread, Mix };

struct Shared {
    testpeers::FtpPeer peer{onPeerCores(testpeers::bulkUnits(MaxUnits))};
    testpeers::FtpPeer spreadPeer{onPeerCores(spread(MaxUnits))};
    testpeers::FtpPeer faultPeer{onPeerCores(faultMix(FaultMixUnits))};
    QTemporaryDir dir;
    QString file;
    QString curl;
    QString time; // /usr/bin/time, for the peak resident set of one curl
};

// What a comparison's runs took beside their wall time: CPU seconds of each, and the highest peak;
// the fake units' CPU seconds during each side's runs (all their processes, and the busiest one).
struct Use {
    std::vector<double> cpuOurs, cpuTheirs;
    std::vector<double> peerOurs, peerTheirs, busiestOurs, busiestTheirs;
    double peakOurs = 0, peakTheirs = 0; // MB
};
std::map<std::string, Use> uses;

Shared* shared = nullptr;

bool prepare()
{
    shared = new Shared;
    if (!shared->peer.start() || !shared->spreadPeer.start() || !shared->faultPeer.start())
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
testpeers::FtpPeer& peerOf(Units units)
{
    return units == Units::Mix ? shared->faultPeer : units == Units::Spread ? shared->spreadPeer : shared->peer;
}

// The processor seconds each of the peer's processes has used so far.
std::map<qint64, double> peerCpu(Units units)
{
    std::map<qint64, double> cpu;
    for (const qint64 id : peerOf(units).processIds())
        cpu[id] = testpeers::FtpPeer::cpuSecondsOf(id);
    return cpu;
}

// What the peer's processes used since `before`: all of them, and the busiest one.
std::pair<double, double> peerUsed(Units units, const std::map<qint64, double>& before)
{
    double all = 0;
    double busiest = 0;
    for (const auto& [id, now] : peerCpu(units)) {
        const auto it = before.find(id);
        const double used = now - (it == before.end() ? 0 : it->second);
        all += used;
        busiest = std::max(busiest, used);
    }
    return {all, busiest};
}

bool delivered(int n, Units units)
{
    const bool mix = units == Units::Mix;
    bool ok = true;
    for (int i = 1; i <= n; ++i) {
        const QString path = peerOf(units).unitPath(unitAddress(i), kName);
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
// The largest resident set of one process that /usr/bin/time wrote to path, in MB: its
// last line (an exit with an error puts a line before it). (The rusage of this process's
// own children cannot tell: a child keeps the high-water mark of this process from
// before its exec.)
double timedPeakMB(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().split('\n').last().toDouble() / 1024.0 : 0;
}

// The manager's upload of the file to the first n units, as a run of the comparison name.
benchsupport::TimedRun managerRun(const std::string& name, int n, Units kind)
{
    return [name, n, kind] {
        const bool mix = kind == Units::Mix;
        manager::clsDeviceManager dm(shared->dir.path());
        dm.setFtpPort(peerOf(kind).port());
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
        const std::map<qint64, double> peer0 = peerCpu(kind);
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
        const auto [peer, busiest] = peerUsed(kind, peer0);
        const double rss = peakMB();
        // The sessions log out before the next run.
        testpeers::waitUntil([&] { return dm.FTPConnections().Count() == 0; }, 60000);
        if (!delivered(n, kind) || !all) {
            std::fprintf(stderr, "the upload did not reach every unit, or a failure was not reported as one\n");
            return -1.0;
        }
        // A repetition's figures start afresh with its pairs (ours is its first run).
        if (benchsupport::pairedTimes()[name].ours.empty())
            uses[name] = {};
        Use& use = uses[name];
        use.cpuOurs.push_back(cpu);
        use.peerOurs.push_back(peer);
        use.busiestOurs.push_back(busiest);
        use.peakOurs = std::max(use.peakOurs, rss);
        return wall;
    };
}

// curl -T of the file to each of the first n units, `parallel` at a time, as a run of the comparison name.
benchsupport::TimedRun curlRun(const std::string& name, int n, bool parallel, Units kind)
{
    return [name, n, parallel, kind] {
        const bool mix = kind == Units::Mix;
        const quint16 port = peerOf(kind).port();
        QByteArray urls;
        for (int i = 1; i <= n; ++i)
            urls += QStringLiteral("ftp://%1:%2/%3\n").arg(unitAddress(i)).arg(port).arg(kName).toLatin1();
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
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        const std::map<qint64, double> peer0 = peerCpu(kind);
        const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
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
        const auto [peer, busiest] = peerUsed(kind, peer0);
        if (!delivered(n, kind) || !ok) {
            std::fprintf(stderr, "curl did not reach every unit\n");
            return -1.0;
        }
        Use& use = uses[name];
        use.cpuTheirs.push_back(cpu);
        use.peerTheirs.push_back(peer);
        use.busiestTheirs.push_back(busiest);
        use.peakTheirs = std::max(use.peakTheirs, timedPeakMB(peakFile));
        return wall;
    };
}

std::string comparison(const char* road, int n)
{
    return std::string(road) + '/' + std::to_string(n);
}

// The processors this process may run on (the peer, its child, inherits them unless it has its own).
std::vector<int> coresOfThisProcess()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &set))
                cores.push_back(core);
    return cores;
}

QString coreList(const std::vector<int>& cores)
{
    QStringList names;
    for (const int core : cores)
        names << QString::number(core);
    return names.join(u',');
}

void print(const std::string& name, const std::string& what)
{
    if (!benchsupport::ran(name))
        return;
    benchsupport::printPaired(name, what.c_str());
    const Use& use = uses[name];
    std::printf("%-56s CPU %.2f s / %.2f s (medians), peak %.1f MB / %.1f MB%s\n", "",
                benchsupport::median(use.cpuOurs), benchsupport::median(use.cpuTheirs), use.peakOurs, use.peakTheirs,
                shared->time.isEmpty() ? " (no /usr/bin/time: curl's not measured)" : "");
    // Our run cannot end before the peer's busiest process has done its part of it, nor before the
    // peer's cores have done all of the peer's part; where they are ours too, nor before they have
    // done both their parts.
    const benchsupport::Pairs& p = benchsupport::pairedTimes().at(name);
    const std::vector<int> ours = coresOfThisProcess();
    const std::vector<int> own = peerCores();
    const std::vector<int>& theirs = own.empty() ? ours : own;
    int sharedCores = 0;
    for (const int core : theirs)
        sharedCores += int(std::count(ours.begin(), ours.end(), core));
    std::vector<double> floors;
    std::vector<double> coreFloors;
    std::vector<double> busyForCurl; // how much of its cores' time the peer took while curl ran
    for (std::size_t i = 0; i < p.theirs.size() && i < use.busiestOurs.size(); ++i) {
        if (p.theirs[i] <= 0)
            continue;
        if (i < use.peerTheirs.size())
            busyForCurl.push_back(use.peerTheirs[i] / (p.theirs[i] * double(theirs.size())));
        const double peer = std::max(use.busiestOurs[i], use.peerOurs[i] / double(theirs.size()));
        floors.push_back(peer / p.theirs[i]);
        const double both = (use.peerOurs[i] + use.cpuOurs[i]) / double(std::max<std::size_t>(1, ours.size()));
        coreFloors.push_back(std::max(peer, both) / p.theirs[i]);
    }
    std::printf("%-56s peer CPU %.2f s / %.2f s, its busiest process %.2f s / %.2f s (medians), on cores %s "
                "(ours %s): floor of the ratio %.3g by the peer",
                "", benchsupport::median(use.peerOurs), benchsupport::median(use.peerTheirs),
                benchsupport::median(use.busiestOurs), benchsupport::median(use.busiestTheirs),
                qPrintable(coreList(theirs)), qPrintable(coreList(ours)), benchsupport::median(floors));
    if (sharedCores > 0)
        std::printf(", %.3g with ours on the %d cores we share", benchsupport::median(coreFloors), sharedCores);
    // Near 100 %, curl's own time is the peer's, and the ratio says little of ours.
    std::printf("; its cores %.0f %% busy while curl ran\n", 100 * benchsupport::median(busyForCurl));
}

constexpr const char* kParallel = "DeviceManagerUpload20MBVsCurlParallel";
constexpr const char* kSerial = "DeviceManagerUpload20MBVsCurlSerial";
constexpr const char* kSpread = "DeviceManagerUpload20MBVsCurlParallelSpreadPeer";
constexpr const char* kMix = "DeviceManagerUpload20MBTenPercentFailingVsCurlParallel";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    manager::raiseOpenFileLimit();
    if (!prepare()) {
        std::fprintf(stderr, "the fake units (pyftpdlib) could not be started\n");
        return 1;
    }
    shared->curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (shared->curl.isEmpty()) {
        std::fprintf(stderr, "curl is needed beside the device manager\n");
        return 1;
    }
    if (QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable())
        shared->time = QStringLiteral("/usr/bin/time");
    for (const int n : {1, 10, 100, MaxUnits}) {
        const int pairs = benchsupport::pairCount(n < 100 ? 5 : 3);
        const std::string parallel = comparison(kParallel, n);
        const std::string serial = comparison(kSerial, n);
        benchsupport::registerPaired(parallel, managerRun(parallel, n, Units::One),
                                     curlRun(parallel, n, true, Units::One), pairs);
        benchsupport::registerPaired(serial, managerRun(serial, n, Units::One), curlRun(serial, n, false, Units::One),
                                     pairs);
        if (n >= 100) {
            const std::string spread = comparison(kSpread, n);
            benchsupport::registerPaired(spread, managerRun(spread, n, Units::Spread),
                                         curlRun(spread, n, true, Units::Spread), pairs);
        }
    }
    const std::string mix = comparison(kMix, FaultMixUnits);
    benchsupport::registerPaired(mix, managerRun(mix, FaultMixUnits, Units::Mix),
                                 curlRun(mix, FaultMixUnits, true, Units::Mix), benchsupport::pairCount(3));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!benchsupport::pairedTimes().empty())
        std::printf("\nthe device manager / curl, to the same fake units:\n");
    for (const int n : {1, 10, 100, MaxUnits}) {
        print(comparison(kParallel, n), "N=" + std::to_string(n) + " / xargs -P N curl -T");
        print(comparison(kSerial, n), "N=" + std::to_string(n) + " / xargs -P 1 curl -T");
        print(comparison(kSpread, n), "N=" + std::to_string(n) + ", units in " + std::to_string(SpreadProcesses)
                                          + " processes / xargs -P N curl -T");
    }
    print(mix, "N=" + std::to_string(FaultMixUnits) + ", 10 % failing / xargs -P N curl -T");
    delete shared;
    return 0;
}

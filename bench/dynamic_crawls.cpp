// Dynamic crawls at their largest: a unit's list of 10,000 crawls (about
// 1 MB) fetched over loopback, parsed and shown in the dynamic crawl window's
// list view, beside socat in another process reading the same bytes from the
// same peer and ending after the same quiet gap (socat -T 0.02; the window
// hands a list on after 20 ms of quiet too), and beside a plain python socket
// client that stops at the bytes' known count (the peer runs before any clock
// starts; each run starts its client afresh; the window must take at most 1.5
// times as long as socat); the longest stall of the window while it takes the
// largest and the most hostile replies (limit 100 ms); and
// a 10,000-crawl history saved and loaded, beside xmllint --noout reading it;
// and a hostile 1 MiB reply of blanks without a line end parsed, beside only
// decoding its bytes (what any reader of the reply pays).
#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "manager/crawls/DynamicCrawlWire.h"
#include "manager/crawls/clsDynamicCrawlHistory.h"
#include "manager/crawls/clsTCPCrawl.h"
#include "manager/crawls/frmDynamicCrawl.h"
#include "platform/charset/Charset.h"
#include "platform/vb/VbError.h"
#include "tests/peers/CrawlPeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCrawls = 10000;

// Seconds per iteration of each benchmark, for the ratios at the end.
std::map<std::string, double> seconds;

// Times once() in every iteration; a false from it ends the benchmark with failure.
void timeEach(benchmark::State& state, const char* name, const char* failure, const std::function<bool()>& once)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = once();
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (!ok) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(s);
        total += s;
    }
    if (state.iterations() > 0)
        seconds[name] = total / double(state.iterations());
}

QString textOf(int i)
{
    // 78 characters: each entry is about 100 bytes on the wire.
    return QStringLiteral("Crawl %1 ").arg(i, 5, 10, QLatin1Char('0')).leftJustified(78, u'x');
}

struct Shared {
    std::unique_ptr<testpeers::CrawlPeer> peer;
    QTemporaryDir dir;
    crawls::clsDynamicCrawlsPtr history = crawls::clsDynamicCrawls::create();
    qint64 replyBytes = 0;
};

Shared* shared = nullptr;

bool prepare()
{
    shared = new Shared;
    // The window's settings and history stay in the run's own folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(shared->dir.filePath(QStringLiteral("config"))));
    testpeers::CrawlPeerOptions o;
    for (int i = 1; i <= kCrawls; ++i) {
        o.store.push_back({i, QStringLiteral("Group"), textOf(i)});
        shared->history->Add(crawls::clsDynamicCrawl::create(int16_t(i), QStringLiteral("Group"), textOf(i)));
        shared->replyBytes += QStringLiteral(" %1 Group 78\r\n %2\r\n\r\n").arg(i).arg(textOf(i)).size();
    }
    shared->replyBytes += 7; // "CRAWL\r\n"
    shared->peer = std::make_unique<testpeers::CrawlPeer>(o);
    if (!shared->peer->start() || shared->replyBytes >= crawls::clsTCPCrawl::ReplyCapBytes)
        return false;
    // The peer makes its list reply once; every run after that is served the same bytes.
    const QString warm = QStringLiteral("import socket,sys\n"
                                        "s=socket.create_connection((sys.argv[1],int(sys.argv[2])))\n"
                                        "s.sendall(b'list \\r\\n')\n"
                                        "n=int(sys.argv[3]);got=0\n"
                                        "while got<n:\n"
                                        "    d=s.recv(65536)\n"
                                        "    if not d: sys.exit(1)\n"
                                        "    got+=len(d)\n");
    return benchsupport::runProgram(testpeers::pythonPath(),
                                    {QStringLiteral("-c"), warm, shared->peer->host(),
                                     QString::number(shared->peer->port()), QString::number(shared->replyBytes)});
}

frmDynamicCrawl::Setup windowSetup(quint16 port)
{
    frmDynamicCrawl::Setup setup;
    setup.settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    setup.settings->setAppName(QStringLiteral("DynamicCrawlsBench"));
    // A folder of its own: the history benchmarks write a 10,000-crawl history beside it.
    setup.appDataFolder = shared->dir.filePath(QStringLiteral("window"));
    QDir().mkpath(setup.appDataFolder);
    setup.port = port;
    return setup;
}

// The window as the explorer opens it for the unit, timed until its view shows the list;
// seconds, or -1 when the list did not arrive whole.
double windowFetch(frmDynamicCrawl& window)
{
    QElapsedTimer t;
    t.start();
    window.show();
    const bool came = testpeers::waitUntil(
        [&] { return window.lvActiveCrawl->model()->rowCount() == kCrawls || !window.statusText().isEmpty(); }, 30000);
    const double s = double(t.nsecsElapsed()) / 1e9;
    const bool whole = came && window.lvActiveCrawl->model()->rowCount() == kCrawls;
    window.close(); // its settings and history are written outside the time
    return whole ? s : -1;
}

void BM_ListIntoTheView(benchmark::State& state)
{
    frmDynamicCrawl window(windowSetup(shared->peer->port()));
    window.resize(800, 600);
    window.setIPAddress(shared->peer->host());
    double total = 0;
    for (auto _ : state) {
        const double s = windowFetch(window);
        if (s < 0) {
            state.SkipWithError("the list did not arrive whole");
            return;
        }
        state.SetIterationTime(s);
        total += s;
    }
    if (state.iterations() > 0)
        seconds["list"] = total / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * shared->replyBytes);
}

// socat as a user would fetch the list: the command on its input, which stays
// open, so that it ends 20 ms after the last byte, as the window hands it on.
bool socatFetch(const QString& socat)
{
    QProcess p;
    p.start(socat, {QStringLiteral("-T"), QStringLiteral("0.02"), QStringLiteral("-"),
                    QStringLiteral("TCP:%1:%2").arg(shared->peer->host()).arg(shared->peer->port())});
    if (!p.waitForStarted(10000))
        return false;
    p.write("list \r\n");
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return false;
    return p.readAllStandardOutput().size() == shared->replyBytes;
}

void BM_SocatFetchesTheList(benchmark::State& state, QString socat)
{
    timeEach(state, "socat", "socat could not fetch the list", [&] { return socatFetch(socat); });
    state.SetBytesProcessed(state.iterations() * shared->replyBytes);
}

void BM_PythonFetchesTheList(benchmark::State& state)
{
    const QString script = QStringLiteral("import socket,sys\n"
                                          "s=socket.create_connection((sys.argv[1],int(sys.argv[2])))\n"
                                          "s.sendall(b'list \\r\\n')\n"
                                          "n=int(sys.argv[3]);got=0\n"
                                          "while got<n:\n"
                                          "    d=s.recv(65536)\n"
                                          "    if not d: sys.exit(1)\n"
                                          "    got+=len(d)\n");
    timeEach(state, "python", "python could not fetch the list", [&] {
        return benchsupport::runProgram(testpeers::pythonPath(),
                                        {QStringLiteral("-c"), script, shared->peer->host(),
                                         QString::number(shared->peer->port()), QString::number(shared->replyBytes)});
    });
    state.SetBytesProcessed(state.iterations() * shared->replyBytes);
}

QString historyPath()
{
    return shared->dir.filePath(crawls::clsDynamicCrawlHistory::kFileName);
}

void BM_HistorySave(benchmark::State& state)
{
    timeEach(state, "save", "the history could not be saved", [] {
        crawls::clsDynamicCrawlHistory h;
        h.setHistoryFilename(historyPath());
        return h.SaveHistoryCrawls(shared->history, crawls::clsDynamicCrawlHistory::SaveCrawls);
    });
}

bool ensureHistoryFile()
{
    crawls::clsDynamicCrawlHistory h;
    h.setHistoryFilename(historyPath());
    return QFileInfo::exists(historyPath())
           || h.SaveHistoryCrawls(shared->history, crawls::clsDynamicCrawlHistory::SaveCrawls);
}

void BM_HistoryLoad(benchmark::State& state)
{
    if (!ensureHistoryFile()) {
        state.SkipWithError("the history could not be saved");
        return;
    }
    timeEach(state, "load", "the history did not load whole", [] {
        crawls::clsDynamicCrawlHistory h;
        h.setHistoryFilename(historyPath());
        try {
            h.GetHistoryCrawls();
        } catch (const vb::VbError&) {
            return false;
        }
        return h.HistoryCrawls() && h.HistoryCrawls()->Count() == kCrawls;
    });
}

void BM_XmllintNoout(benchmark::State& state, QString xmllint)
{
    if (!ensureHistoryFile()) {
        state.SkipWithError("the history could not be saved");
        return;
    }
    timeEach(state, "xmllint", "xmllint failed", [&] {
        return benchsupport::runProgram(xmllint, {QStringLiteral("--noout"), historyPath()});
    });
}

const QByteArray& blankReply()
{
    static const QByteArray bytes = "x\r\n" + QByteArray(1 << 20, ' ');
    return bytes;
}

void BM_BlankReplyParse(benchmark::State& state)
{
    timeEach(state, "blanks", "the blank reply was not taken as a list", [] {
        crawls::CrawlReplyScan scan;
        scan.scan(blankReply());
        const crawls::CrawlReply r = crawls::parseCrawlReply(blankReply());
        return r.kind == crawls::CrawlReply::List && scan.state() == crawls::CrawlReplyScan::Incomplete;
    });
}

void BM_BlankReplyDecode(benchmark::State& state)
{
    timeEach(state, "decode", "the blank reply did not decode", [] {
        const QString s = charset::fromAnsi(blankReply());
        benchmark::DoNotOptimize(s.data());
        return s.size() == blankReply().size();
    });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The window and socat in turn, so that the machine's load falls on both alike.
void alternateWithSocat(const QString& socat, int rounds)
{
    frmDynamicCrawl window(windowSetup(shared->peer->port()));
    window.resize(800, 600);
    window.setIPAddress(shared->peer->host());
    std::vector<double> ours, theirs;
    int cut = 0; // socat runs that ended early: the peer was off the processor longer than 20 ms
    for (int i = 0; i < rounds && cut < 3 * rounds; ++i) {
        const double w = windowFetch(window);
        QElapsedTimer t;
        t.start();
        const bool ok = socatFetch(socat);
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (w < 0) {
            std::printf("the alternating runs failed (the window)\n");
            return;
        }
        if (!ok) {
            ++cut;
            --i;
            continue;
        }
        ours.push_back(w);
        theirs.push_back(s);
    }
    if (ours.empty())
        return;
    const double ratio = median(ours) / median(theirs);
    std::printf("%-48s %.1f ms / %.1f ms = %.2f (limit 1.50: %s; %d socat runs ended early)\n",
                "list into the view / socat -T 0.02, medians", median(ours) * 1000, median(theirs) * 1000, ratio,
                ratio <= 1.5 ? "kept" : "NOT KEPT", cut);
}

// The longest time the window's event loop did not turn while it took a unit's reply, in ms;
// -1 when the window did not come to the expected end.
double longestStall(const testpeers::CrawlPeerOptions& options, const std::function<bool(frmDynamicCrawl&)>& done)
{
    testpeers::CrawlPeer peer(options);
    if (!peer.start())
        return -1;
    frmDynamicCrawl::Setup setup = windowSetup(peer.port());
    setup.replyTimeoutMs = 30000; // the peer makes a 31 MB reply first
    frmDynamicCrawl window(setup);
    window.resize(800, 600);
    window.setIPAddress(peer.host());
    window.show(); // its first showing and painting are not the reply's
    testpeers::waitUntil([] { return false; }, 300);
    window.close();
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > 50000000 && qEnvironmentVariableIsSet("STALLDEBUG"))
            std::printf("stall %.1f ms at %.1f ms, rows %d\n", double(now - last) / 1e6, double(now) / 1e6,
                        window.lvActiveCrawl->model()->rowCount());
        worst = std::max(worst, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    window.show();
    const bool came = testpeers::waitUntil([&] { return done(window); }, 60000);
    testpeers::waitUntil([] { return false; }, 200); // what follows the end
    tick.stop();
    window.close();
    return came ? double(worst) / 1e6 : -1;
}

void printStalls()
{
    const auto status = [](frmDynamicCrawl& w) { return !w.statusText().isEmpty(); };
    testpeers::CrawlPeerOptions noise;
    noise.answerBytes = "5" + QByteArray(20 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 1; i < noise.answerBytes.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        noise.answerBytes[i] = char(x & 0xff);
    }
    testpeers::CrawlPeerOptions line;
    line.answerBytes = "5 " + QByteArray(1 << 20, 'm') + "\r\n";
    testpeers::CrawlPeerOptions largest;
    for (int i = 0; i < 65536; ++i)
        largest.store.push_back({i - 32768, QStringLiteral("Group"), QString(460, QChar(u'a' + i % 26))});
    const struct {
        const char* what;
        const testpeers::CrawlPeerOptions* options;
        std::function<bool(frmDynamicCrawl&)> done;
    } cases[] = {
        {"20 MB of noise after a 5", &noise, status},
        {"a 1 MB status line", &line, status},
        {"65,536 crawls of 460 characters (31 MB)", &largest,
         [](frmDynamicCrawl& w) { return w.lvActiveCrawl->model()->rowCount() == 65536 || !w.statusText().isEmpty(); }},
    };
    for (const auto& c : cases) {
        const double ms = longestStall(*c.options, c.done);
        std::printf("%-48s %.1f ms (limit 100 ms: %s)\n", (std::string("longest stall: ") + c.what).c_str(), ms,
                    ms < 0      ? "the window did not come to its end"
                    : ms <= 100 ? "kept"
                                : "NOT KEPT");
    }
}

void printRatio(const char* what, const char* ours, const char* theirs)
{
    if (seconds.count(ours) && seconds.count(theirs) && seconds[theirs] > 0)
        std::printf("%-48s %.2f\n", what, seconds[ours] / seconds[theirs]);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!prepare()) {
        std::fprintf(stderr, "the crawl peer could not be started\n");
        return 1;
    }
    benchmark::RegisterBenchmark("DynamicCrawlList10000IntoTheView", BM_ListIntoTheView)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(5));
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (!socat.isEmpty()) {
        benchmark::RegisterBenchmark("SocatFetches10000", BM_SocatFetchesTheList, socat)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(benchsupport::iterations(5));
    } else {
        std::fprintf(stderr, "socat is not installed (tools/deps.sh installs it): no ratio to it\n");
    }
    benchmark::RegisterBenchmark("PythonSocketFetches10000", BM_PythonFetchesTheList)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(5));
    benchmark::RegisterBenchmark("HistorySave10000", BM_HistorySave)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(5));
    benchmark::RegisterBenchmark("HistoryLoad10000", BM_HistoryLoad)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(5));
    benchmark::RegisterBenchmark("BlankReply1MiBParse", BM_BlankReplyParse)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(5));
    benchmark::RegisterBenchmark("BlankReply1MiBDecode", BM_BlankReplyDecode)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(5));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty()) {
        benchmark::RegisterBenchmark("XmllintNoout10000", BM_XmllintNoout, xmllint)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(benchsupport::iterations(5));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nratios (ours / theirs, per iteration)\n");
    printRatio("list into the view / socat -T 0.02 (limit 1.50)", "list", "socat");
    printRatio("list into the view / python fetch", "list", "python");
    printRatio("history save / xmllint --noout", "save", "xmllint");
    printRatio("history load / xmllint --noout", "load", "xmllint");
    printRatio("1 MiB blank reply parse / decode", "blanks", "decode");
    if (seconds.count("blanks"))
        std::printf("%-48s %.1f ms (limit 50 ms)\n", "1 MiB blank reply parse", seconds["blanks"] * 1000);
    if (!socat.isEmpty())
        alternateWithSocat(socat, benchsupport::pairCount(9));
    printStalls();
    delete shared;
    return 0;
}

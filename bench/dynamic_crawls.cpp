// Dynamic crawls at their largest: a unit's list of 10,000 crawls (about
// 1 MB) fetched over loopback, parsed and shown in the dynamic crawl window's
// list view, at the window's first open in a fresh process (the window made over a
// stand-in of the program's main window and shown, timed in that process until its
// list view has painted the whole list; in the program's first run, which writes the
// default history, and in a later one, which finds it) and in a window shown again, each beside socat's
// whole process reading the same bytes from the same peer, read to their known count and then the same quiet gap the
// window waits before it hands a list on, and beside a plain python socket client that stops at the count (the peer
// runs before any clock starts; each run starts its client afresh; the median ratio to socat must be at most 1.5); the
// longest stall of the window while it takes the largest and the most hostile replies (limit 100 ms); and a
// 10,000-crawl history saved and loaded, beside xmllint --noout reading it; and a hostile 1 MiB reply of blanks without
// a line end parsed, beside only decoding its bytes (what any reader of the reply pays), limit 50 ms. Each comparison
// in alternating pairs, with the medians and the median and spread of its ratio. The limits are judged in an optimised
// build without the sanitizers alone, where a limit not kept ends the run with 1; elsewhere (the test run's once-over)
// they are printed and not judged.
#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "manager/crawls/DynamicCrawlWire.h"
#include "manager/crawls/clsDynamicCrawlHistory.h"
#include "manager/crawls/clsTCPCrawl.h"
#include "manager/crawls/frmDynamicCrawl.h"
#include "platform/charset/Charset.h"
#include "platform/forms/StandardIcons.h"
#include "platform/vb/VbError.h"
#include "tests/peers/CrawlPeer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCrawls = 10000;

// Limits are judged in a plain optimised build only, never under the sanitizers nor in the
// test run's once-over.
#if defined(__OPTIMIZE__)
const bool kLimitsJudged = benchsupport::limitsJudged();
#else
const bool kLimitsJudged = false;
#endif

int limitsMissed = 0;
int runsFailed = 0; // runs outside the paired benchmarks whose output was wrong, in any build

// What a limit's line says of it; a limit not kept in a judged build fails the run.
const char* verdict(bool kept)
{
    if (!kLimitsJudged)
        return "not judged in this build";
    if (!kept)
        ++limitsMissed;
    return kept ? "kept" : "NOT KEPT";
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
    QString socat;
    int socatCut = 0;                        // socat runs that failed, run again
    std::unique_ptr<frmDynamicCrawl> window; // the one the list runs show, made in the first
    std::unique_ptr<QObject> windowPaints;   // its list view's paints (RowsAtPaint)
};

Shared* shared = nullptr;

// A plain python socket client: the list command, then the reply's known count of bytes.
bool pythonFetch()
{
    static const QString script = QStringLiteral("import socket,sys\n"
                                                 "s=socket.create_connection((sys.argv[1],int(sys.argv[2])))\n"
                                                 "s.sendall(b'list \\r\\n')\n"
                                                 "n=int(sys.argv[3]);got=0\n"
                                                 "while got<n:\n"
                                                 "    d=s.recv(65536)\n"
                                                 "    if not d: sys.exit(1)\n"
                                                 "    got+=len(d)\n");
    return benchsupport::runProgram(testpeers::pythonPath(),
                                    {QStringLiteral("-c"), script, shared->peer->host(),
                                     QString::number(shared->peer->port()), QString::number(shared->replyBytes)});
}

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
    return pythonFetch();
}

// Turns the event loop as the program's own loop does, waiting in it for the next event (the
// socket's data, a timer) rather than polling, until pred holds or timeoutMs have passed; true
// when pred held. A loop that slept between polls would turn late on a busy machine each time the
// window waits for the unit, and the window would be charged for the sleeps.
bool turnUntil(const std::function<bool()>& pred, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // the loop wakes at least this often, so that the deadline is seen
    wake.start(50);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The rows a list view's model held when the view's last paint began (-1 before one), and what
// runs as each begins. A paint runs inside one turn of the event loop, so a turn after which a
// paint is seen to have begun with the whole list ends with that list painted.
struct RowsAtPaint : QObject {
    explicit RowsAtPaint(QTreeView& view) : view_(view) { view.viewport()->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            rows = view_.model() ? view_.model()->rowCount() : 0;
            if (began)
                began(rows);
        }
        return QObject::eventFilter(o, e);
    }
    int rows = -1;
    std::function<void(int)> began;

private:
    QTreeView& view_;
};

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

// The window as the explorer opens it for the unit, timed until its list view has painted the
// whole list; seconds, or -1 when the list did not arrive whole. The window is made before the
// first run's clock starts; that run pays its first showing.
double windowFetch()
{
    if (!shared->window) {
        shared->window = std::make_unique<frmDynamicCrawl>(windowSetup(shared->peer->port()));
        shared->window->resize(800, 600);
        shared->window->setIPAddress(shared->peer->host());
        shared->windowPaints = std::make_unique<RowsAtPaint>(*shared->window->lvActiveCrawl);
    }
    frmDynamicCrawl& window = *shared->window;
    auto& painted = static_cast<RowsAtPaint&>(*shared->windowPaints);
    painted.rows = -1;
    QElapsedTimer t;
    t.start();
    window.show();
    const bool came = turnUntil([&] { return painted.rows == kCrawls || !window.statusText().isEmpty(); }, 30000);
    const double s = double(t.nsecsElapsed()) / 1e9;
    const bool whole = came && painted.rows == kCrawls;
    window.close(); // its settings and history are written outside the time
    if (!whole)
        std::fprintf(stderr, "the list did not arrive whole\n");
    return whole ? s : -1;
}

// The window's first open in a process of its own, as the explorer opens it in a run of the
// program (the folder holds what earlier runs left, or nothing): in the child (run with --first-open), the window made
// over the program's main window, shown and timed until its list view has painted the whole list, every first use of
// the window's own (its icons, its fonts, the view's first rows) paid in the time; the child
// prints the seconds (with FIRSTOPENDEBUG set, a line before them of when the window was made,
// shown and filled, and the processor time it took). The program's own start and its main
// window (the application's style as the manager's main sets it, a menu bar, a tool bar, a
// status bar and the explorer in a window of the main window's work area), shown and painted
// first, are not the window's and are not timed; socat's whole process is. Seconds, or -1 when
// the list did not arrive whole.
int firstOpenChild(const QString& host, quint16 port, const QString& folder)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config"))); // a first start's settings
    forms::readStylePicturesAsPng();                                                   // as the manager's main does
    frmDynamicCrawl::Setup setup;
    setup.settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    setup.settings->setAppName(QStringLiteral("DynamicCrawlsBench"));
    setup.appDataFolder = folder;
    setup.port = port;
    // The program's own window is up before the crawl window can be opened from it: the
    // application's font and style are in use already, and so is what its bars and the
    // explorer's window in its work area load (the work area's window buttons read their
    // pictures through the image plugins, all loaded then).
    QMainWindow main;
    for (const char* menu : {"&File", "&View", "&Tools", "&Windows", "&Help"})
        main.menuBar()->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("Exit"));
    QToolBar* bar = main.addToolBar(QStringLiteral("Toolbar1"));
    for (const QStyle::StandardPixmap p : {QStyle::SP_FileIcon, QStyle::SP_DirIcon, QStyle::SP_TrashIcon})
        bar->addAction(forms::standardIcon(p), QStringLiteral("Add New Unit"));
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* explorer = new QTreeView;
    area->addSubWindow(explorer)->setWindowTitle(QStringLiteral("Units Explorer"));
    main.statusBar()->showMessage(QStringLiteral("Ready"));
    main.resize(1366, 768);
    main.show();
    turnUntil([] { return false; }, 200);
    const double cpu0 = double(std::clock()) * 1e3 / CLOCKS_PER_SEC;
    const auto usage = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return std::make_pair(double(u.ru_utime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec) / 1e3,
                              double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) / 1e3);
    };
    const auto usage0 = usage();
    const auto faults = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_minflt + u.ru_majflt;
    };
    const long faults0 = faults();
    QElapsedTimer t;
    t.start();
    // Owned by the main window, as the program opens it.
    auto* window = new frmDynamicCrawl(setup, &main);
    const double made = double(t.nsecsElapsed()) / 1e6;
    // The list view's paints: when each began, and with how many rows.
    QString paints;
    RowsAtPaint painted(*window->lvActiveCrawl);
    painted.began = [&](int rows) {
        paints += QStringLiteral(" %1 ms/%2").arg(double(t.nsecsElapsed()) / 1e6, 0, 'f', 1).arg(rows);
    };
    window->resize(800, 600);
    window->setIPAddress(host);
    window->show();
    const double shown = double(t.nsecsElapsed()) / 1e6;
    const bool came = turnUntil([&] { return painted.rows == kCrawls || !window->statusText().isEmpty(); }, 30000);
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (!came || painted.rows != kCrawls)
        return 1;
    if (qEnvironmentVariableIsSet("FIRSTOPENDEBUG"))
        std::fprintf(
            stdout,
            "made %.1f ms, shown %.1f ms, list painted %.1f ms, processor %.1f ms since start (user %.1f, system "
            "%.1f), %ld page faults; painted%s\n",
            made, shown, s * 1e3, double(std::clock()) * 1e3 / CLOCKS_PER_SEC - cpu0, usage().first - usage0.first,
            usage().second - usage0.second, faults() - faults0, qPrintable(paints));
    std::printf("%.9f\n", s);
    std::fflush(stdout);
    if (const QString grab = qEnvironmentVariable("FIRSTOPENGRAB"); !grab.isEmpty()) {
        turnUntil([] { return false; }, 300); // the rows painted
        window->grab().save(grab);
    }
    window->close();
    return 0;
}

// A first open in a fresh process: the program's first (no history nor settings of an earlier
// run, so that the window writes its default history, on a thread of its own beside its first
// painting) or a later one (the history an earlier run left, in place before the clock starts).
double firstOpenRun(bool earlierRun)
{
    const QString folder = shared->dir.filePath(QStringLiteral("first-open"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (earlierRun) {
        crawls::clsDynamicCrawlHistory h;
        h.setHistoryFilename(QDir(folder).filePath(crawls::clsDynamicCrawlHistory::kFileName));
        if (!h.SaveHistoryCrawls(nullptr, crawls::clsDynamicCrawlHistory::SaveDefault))
            return -1;
    }
    QByteArray out;
    if (!benchsupport::runProgram(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--first-open"), shared->peer->host(), QString::number(shared->peer->port()), folder},
            60000, &out)) {
        std::fprintf(stderr, "the first open did not show the list whole\n");
        return -1;
    }
    bool ok = false;
    const QList<QByteArray> lines = out.trimmed().split('\n');
    if (lines.size() > 1)
        std::fprintf(stderr, "%s\n", lines.front().constData());
    const double s = lines.back().toDouble(&ok);
    return ok ? s : -1;
}

double firstOpen()
{
    return firstOpenRun(false);
}

double laterFirstOpen()
{
    return firstOpenRun(true);
}

// socat as a user would fetch the list: the command on its input, which stays open, and its
// output read until the reply's known count of bytes has come (an end no pause of the peer can
// fake), then the same quiet gap the window waits before it hands a list on (the protocol gives
// no count, so neither can tell the list ended sooner). The clock stops there; socat is ended
// after it. Its -T only bounds a run that went wrong. Seconds, or -1 when the bytes did not all
// come or more came after them.
double socatFetch()
{
    const qint64 expected = shared->replyBytes;
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(shared->socat, {QStringLiteral("-T"), QStringLiteral("30"), QStringLiteral("-"),
                            QStringLiteral("TCP:%1:%2").arg(shared->peer->host()).arg(shared->peer->port())});
    if (!p.waitForStarted(10000))
        return -1;
    p.write("list \r\n");
    const QDeadlineTimer bound(30000);
    qint64 got = 0;
    QByteArray last; // the last bytes read
    while (got < expected && !bound.hasExpired()) {
        if (p.bytesAvailable() == 0 && !p.waitForReadyRead(int(std::max<qint64>(1, bound.remainingTime()))))
            break; // socat ended (or the bound passed) before the whole reply
        QByteArray piece = p.readAllStandardOutput();
        got += piece.size();
        last = piece.size() >= 4 ? std::move(piece) : last + piece;
    }
    const bool more = got == expected && p.waitForReadyRead(crawls::clsTCPCrawl::ListGapMs);
    const double s = double(t.nsecsElapsed()) / 1e9;
    p.kill();
    p.waitForFinished(10000);
    return got == expected && !more && last.endsWith("\r\n\r\n") ? s : -1;
}

// A socat run that got the whole list. One that did not (socat or its link failed) is counted
// and run again, three times at most.
double socatRun()
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const double s = socatFetch();
        if (s >= 0)
            return s;
        ++shared->socatCut;
    }
    return -1;
}

QString historyPath()
{
    return shared->dir.filePath(crawls::clsDynamicCrawlHistory::kFileName);
}

bool historySave()
{
    crawls::clsDynamicCrawlHistory h;
    h.setHistoryFilename(historyPath());
    return h.SaveHistoryCrawls(shared->history, crawls::clsDynamicCrawlHistory::SaveCrawls);
}

bool ensureHistoryFile()
{
    return QFileInfo::exists(historyPath()) || historySave();
}

bool historyLoad()
{
    if (!ensureHistoryFile())
        return false;
    crawls::clsDynamicCrawlHistory h;
    h.setHistoryFilename(historyPath());
    try {
        h.GetHistoryCrawls();
    } catch (const vb::VbError&) {
        return false;
    }
    return h.HistoryCrawls() && h.HistoryCrawls()->Count() == kCrawls;
}

bool xmllintNoout(const QString& xmllint)
{
    return ensureHistoryFile() && benchsupport::runProgram(xmllint, {QStringLiteral("--noout"), historyPath()});
}

const QByteArray& blankReply()
{
    static const QByteArray bytes = "x\r\n" + QByteArray(1 << 20, ' ');
    return bytes;
}

bool blankReplyParse()
{
    crawls::CrawlReplyScan scan;
    scan.scan(blankReply());
    const crawls::CrawlReply r = crawls::parseCrawlReply(blankReply());
    return r.kind == crawls::CrawlReply::List && scan.state() == crawls::CrawlReplyScan::Incomplete;
}

bool blankReplyDecode()
{
    const QString s = charset::fromAnsi(blankReply());
    benchmark::DoNotOptimize(s.data());
    return s.size() == blankReply().size();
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
    turnUntil([] { return false; }, 300);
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
    const bool came = turnUntil([&] { return done(window); }, 600000); // a bound for a broken run only
    turnUntil([] { return false; }, 200);                              // what follows the end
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
    // The largest list a unit holds; the once-over takes a sixteenth of it.
    const int crawls = benchsupport::sized(65536, 4096);
    const std::string largestWhat = QStringLiteral("%L1 crawls of 460 characters (%2 MB)")
                                        .arg(crawls)
                                        .arg((crawls * 470 + 500000) / 1000000)
                                        .toStdString();
    testpeers::CrawlPeerOptions largest;
    for (int i = 0; i < crawls; ++i)
        largest.store.push_back({i - 32768, QStringLiteral("Group"), QString(460, QChar(u'a' + i % 26))});
    const struct {
        const char* what;
        const testpeers::CrawlPeerOptions* options;
        std::function<bool(frmDynamicCrawl&)> done;
    } cases[] = {
        {"20 MB of noise after a 5", &noise, status},
        {"a 1 MB status line", &line, status},
        {largestWhat.c_str(), &largest,
         [crawls](frmDynamicCrawl& w) {
             return w.lvActiveCrawl->model()->rowCount() == crawls || !w.statusText().isEmpty();
         }},
    };
    for (const auto& c : cases) {
        const double ms = longestStall(*c.options, c.done);
        if (ms < 0)
            ++runsFailed;
        std::printf("%-48s %.1f ms (limit 100 ms: %s)\n", (std::string("longest stall: ") + c.what).c_str(), ms,
                    ms < 0 ? "the window did not come to its end" : verdict(ms <= 100));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen, unless the environment names a platform (a screen of a given size for a grab,
    // "offscreen:configfile=screen.json"); the first opens' processes take the same.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--first-open")
        return firstOpenChild(QString::fromLocal8Bit(argv[2]), quint16(QByteArray(argv[3]).toUInt()),
                              QString::fromLocal8Bit(argv[4]));
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!prepare()) {
        std::fprintf(stderr, "the crawl peer could not be started\n");
        return 1;
    }
    shared->socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (!shared->socat.isEmpty()) {
        benchsupport::registerPaired("DynamicCrawlFirstOpen10000VsSocat", firstOpen, socatRun,
                                     benchsupport::pairCount(9));
        benchsupport::registerPaired("DynamicCrawlLaterFirstOpen10000VsSocat", laterFirstOpen, socatRun,
                                     benchsupport::pairCount(9));
        benchsupport::registerPaired("DynamicCrawlList10000VsSocat", windowFetch, socatRun, benchsupport::pairCount(9));
    } else
        std::fprintf(stderr, "socat is not installed (tools/deps.sh installs it): no ratio to it\n");
    benchsupport::registerPaired("DynamicCrawlList10000VsPython", windowFetch, benchsupport::wallClock(pythonFetch),
                                 benchsupport::pairCount(5));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    const auto xmllintRun = benchsupport::wallClock([xmllint] { return xmllintNoout(xmllint); });
    if (!xmllint.isEmpty()) {
        benchsupport::registerPaired("HistorySave10000VsXmllint", benchsupport::wallClock(historySave), xmllintRun,
                                     benchsupport::pairCount(5));
        benchsupport::registerPaired("HistoryLoad10000VsXmllint", benchsupport::wallClock(historyLoad), xmllintRun,
                                     benchsupport::pairCount(5));
    } else {
        std::fprintf(stderr, "xmllint is not installed: no history comparisons\n");
    }
    benchsupport::registerPaired("BlankReply1MiBParseVsDecode", benchsupport::wallClock(blankReplyParse),
                                 benchsupport::wallClock(blankReplyDecode), benchsupport::pairCount(5));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared->windowPaints.reset();
    shared->window.reset();
    if (benchsupport::pairedTimes().empty()) {
        delete shared;
        return 0; // listed only, or filtered out
    }
    std::printf("\nours / theirs, in alternating pairs\n");
    const struct {
        const char* name;
        const char* what;
        const char* ratio;
    } firstOpens[] = {
        {"DynamicCrawlFirstOpen10000VsSocat", "first open, list painted / socat's process",
         "first open / socat, median ratio"},
        {"DynamicCrawlLaterFirstOpen10000VsSocat", "a later run's first open (history kept) / socat",
         "a later run's first open / socat, median ratio"},
    };
    for (const auto& f : firstOpens) {
        benchsupport::printPaired(f.name, f.what);
        const double firstRatio = benchsupport::medianRatio(f.name);
        if (firstRatio >= 0)
            std::printf("%-56s %.2f (limit 1.50: %s)\n", f.ratio, firstRatio, verdict(firstRatio <= 1.5));
    }
    benchsupport::printPaired("DynamicCrawlList10000VsSocat", "list painted again / socat to the count, quiet gap");
    const double socatRatio = benchsupport::medianRatio("DynamicCrawlList10000VsSocat");
    if (socatRatio >= 0)
        std::printf("%-56s %.2f (limit 1.50: %s; %d socat runs failed, run again)\n",
                    "list painted again / socat, median ratio", socatRatio, verdict(socatRatio <= 1.5),
                    shared->socatCut);
    benchsupport::printPaired("DynamicCrawlList10000VsPython", "list painted again / python fetch");
    benchsupport::printPaired("HistorySave10000VsXmllint", "history save / xmllint --noout");
    benchsupport::printPaired("HistoryLoad10000VsXmllint", "history load / xmllint --noout");
    benchsupport::printPaired("BlankReply1MiBParseVsDecode", "1 MiB blank reply parse / decode");
    const benchsupport::Pairs& blanks = benchsupport::pairedTimes()["BlankReply1MiBParseVsDecode"];
    if (benchsupport::ran("BlankReply1MiBParseVsDecode"))
        std::printf("%-56s %.1f ms (limit 50 ms: %s)\n", "1 MiB blank reply parse, median",
                    benchsupport::median(blanks.ours) * 1000, verdict(benchsupport::median(blanks.ours) <= 0.05));
    printStalls();
    delete shared;
    return limitsMissed > 0 || runsFailed > 0 ? 1 : 0;
}

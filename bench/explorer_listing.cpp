// What a user waits for on a unit whose folder lists 100,000 files, in the units explorer on
// the live engine against a fake unit (pyftpdlib, tests/peers): the click on the unit until
// its listing is shown, the longest gap of the event loop meanwhile, and the click on the
// next unit (the list emptied, that unit's login queued), and the click on the next unit while
// the listing is still being read, beside curl listing the same folder of the same fake unit,
// in alternating pairs. Prints the median times, the median and spread of each ratio to curl's
// listing (the showing's median kept to 1.5), and the longest gaps of the window's event loop,
// each kept to 100 ms, beside the gaps of an idle event loop on the same cores in the same run;
// and the longest gap while a third unit's listing of 60 MB is read up to the listing limit and
// let go of.
//
// A gap is measured two ways: how long the window leaves an input unanswered (a thread of the
// meter's own sends the time every millisecond over a socket, as a display server's events
// come, and the window reads them in its event loop), and the longest time between the ticks
// of a 2 ms timer.
#include "bench/BenchSupport.h"
#include "bench/ExplorerBench.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "tests/peers/FtpPeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The once-over takes a fifth: still many reads of the listing, several slices of its lines
// and of the list's rows, and several batches freed, on the same road.
const int Files = benchsupport::sized(100000, 20000);
constexpr int WaitMs = 300000; // an upper bound for a broken run only

using testpeers::unitAddress;

// The units: two that list Files files, and a third whose every listing is 60 MB of lines.
testpeers::FtpPeerOptions benchUnits()
{
    testpeers::FtpPeerOptions o = testpeers::bulkUnits(3);
    testpeers::FtpFault longListing;
    longListing.command = QStringLiteral("LIST");
    longListing.action = QStringLiteral("long");
    longListing.bytes = 60 * 1000 * 1000;
    o.units[2].faults.push_back(longListing);
    return o;
}

// The longest gaps of one stretch of the event loop, in seconds.
struct Gaps {
    double input = 0; // the longest wait of an input
    double timer = 0; // the longest time between two ticks of a 2 ms timer
};

struct Shared {
    testpeers::FtpPeer peer{benchUnits()};
    QTemporaryDir dir;
    QString curl;
    std::vector<double> left;    // each run's click on the next unit, in the order of the pairs
    std::vector<Gaps> showing;   // each run's longest gaps, click to listing shown
    std::vector<Gaps> leaving;   // each run's, at the click on the next unit
    std::vector<Gaps> meanwhile; // each run's, at a click on the next unit while a listing is read
};

Shared* shared = nullptr;

bool prepare()
{
    shared = new Shared;
    if (!shared->peer.start())
        return false;
    benchexplorer::prepareDataFolder(shared->dir.path());
    const QString root = shared->peer.unitRoot(unitAddress(1));
    for (int i = 0; i < Files; ++i) {
        QFile f(root + QStringLiteral("/LOGO%1.OVL").arg(i, 6, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return benchexplorer::saveUnitsList(shared->dir.path(), 3);
}

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The longest gaps of the event loop between start() and stop(): the longest an input waited
// to be read (a byte with its send time every millisecond from a thread of the meter's own,
// over a socket pair), and the longest time between the ticks of a 2 ms timer.
class GapMeter {
public:
    GapMeter()
    {
        timer_.setInterval(2);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = monotonicNs();
            longestTick_ = std::max(longestTick_, now - lastTick_);
            lastTick_ = now;
        });
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends_) != 0)
            throw std::runtime_error("no socket pair for the gap meter");
        notifier_ = std::make_unique<QSocketNotifier>(ends_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readInputs(); });
    }
    ~GapMeter()
    {
        stopSender();
        notifier_.reset();
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    GapMeter(const GapMeter&) = delete;
    GapMeter& operator=(const GapMeter&) = delete;

    void start()
    {
        stopSender();
        readInputs();
        longestWait_ = 0;
        longestTick_ = 0;
        lastTick_ = monotonicNs();
        timer_.start();
        sending_ = true;
        sender_ = std::thread([this] {
            // One input a millisecond until stop(). When the socket is full the window is far
            // behind, and its oldest unread input already counts the wait.
            while (sending_.load()) {
                const qint64 sent = monotonicNs();
                [[maybe_unused]] const ssize_t written = ::write(ends_[1], &sent, sizeof sent);
                ::usleep(1000);
            }
        });
    }
    Gaps stop()
    {
        stopSender();
        readInputs();
        timer_.stop();
        const qint64 now = monotonicNs();
        longestTick_ = std::max(longestTick_, now - lastTick_);
        return {double(longestWait_) / 1e9, double(longestTick_) / 1e9};
    }

private:
    void stopSender()
    {
        sending_ = false;
        if (sender_.joinable())
            sender_.join();
    }
    // Every input waiting: the oldest one has waited longest.
    void readInputs()
    {
        const qint64 now = monotonicNs();
        bool first = true;
        qint64 sent[256];
        for (int reads = 0; reads < 64; ++reads) {
            const ssize_t n = ::read(ends_[0], sent, sizeof sent);
            if (n < qint64(sizeof(qint64)))
                break;
            if (first)
                longestWait_ = std::max(longestWait_, now - sent[0]);
            first = false;
        }
    }

    QTimer timer_;
    int ends_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::thread sender_;
    std::atomic<bool> sending_{false};
    qint64 longestWait_ = 0;
    qint64 longestTick_ = 0;
    qint64 lastTick_ = 0;
};

// The gaps of an idle event loop over the same stretch, on the same cores.
Gaps idleGaps(int ms)
{
    GapMeter meter;
    meter.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return meter.stop();
}

bool curlListing()
{
    const QString url = QStringLiteral("ftp://%1:%2/").arg(unitAddress(1)).arg(shared->peer.port());
    QByteArray out;
    return benchsupport::runProgram(shared->curl,
                                    {QStringLiteral("-s"), QStringLiteral("-u"), QStringLiteral("Orvane:bench"), url},
                                    WaitMs, &out)
           && out.count('\n') >= Files;
}

// One run in a window of its own: the seconds from the click on the unit to its listing shown
// (the click on the next unit and the gaps kept in shared); below 0 when it went wrong.
double explorerListing()
{
    benchexplorer::Reports reports;
    auto ftp = benchexplorer::openExplorer(shared->dir.path(), shared->peer.port(), reports, QSize(1366, 768));
    if (!ftp) {
        std::fprintf(stderr, "the explorer did not load\n");
        return -1;
    }
    manager::clsFTPTree& tree = *ftp->FTPTree();
    manager::clsFTPList& list = *ftp->FTPList();
    GapMeter meter;

    // Showing: from the click on the unit to its rows in the list.
    const manager::clsTreeNodePtr first = tree.TreeNodes().Item(unitAddress(1));
    meter.start();
    QElapsedTimer t;
    t.start();
    tree.setCurrentNode(first);
    ftp->FTPTree_NodeClicked(first);
    if (!testpeers::waitUntil([&] { return list.FTPListItems().Count() >= Files; }, WaitMs)) {
        std::fprintf(stderr, "the listing was not shown\n");
        return -1;
    }
    const double shown = double(t.nsecsElapsed()) / 1e9;
    const Gaps showingGaps = meter.stop();

    // Leaving: the click on the next unit, which empties the list and queues its login.
    const manager::clsTreeNodePtr second = tree.TreeNodes().Item(unitAddress(2));
    meter.start();
    t.restart();
    tree.setCurrentNode(second);
    ftp->FTPTree_NodeClicked(second);
    const double left = double(t.nsecsElapsed()) / 1e9;
    QApplication::processEvents();
    const Gaps leftGaps = meter.stop();
    if (list.FTPListItems().Count() != 0) {
        std::fprintf(stderr, "the list was not emptied\n");
        return -1;
    }
    shared->left.push_back(left);
    shared->showing.push_back(showingGaps);
    shared->leaving.push_back(leftGaps);

    // Meanwhile: the unit logged in afresh and clicked, and the next unit clicked while the
    // listing is still being read into entries; it is let go of when it is read.
    manager::clsFTPConnections& connections = ftp->DeviceManager()->FTPConnections();
    manager::QueueLogout(*ftp->DeviceManager(), unitAddress(1));
    testpeers::waitUntil([&] { return !connections.ItemExists(unitAddress(1)); }, 30000);
    tree.setCurrentNode(first);
    ftp->FTPTree_NodeClicked(first);
    if (!testpeers::waitUntil(
            [&] {
                if (!connections.ItemExists(unitAddress(1)))
                    return false;
                const manager::clsFTPConnectionPtr c = connections.Item(unitAddress(1));
                return c->ListingLinesReadEarly() > 0 || c->ReadingListing();
            },
            WaitMs)) {
        std::fprintf(stderr, "the listing was not read\n");
        return -1;
    }
    meter.start();
    tree.setCurrentNode(second);
    ftp->FTPTree_NodeClicked(second);
    testpeers::waitUntil(
        [&] { return !connections.Item(unitAddress(1))->Busy() && !list.Filling() && !ftp->DeviceManager()->Busy(); },
        WaitMs);
    shared->meanwhile.push_back(meter.stop());
    if (list.FTPListItems().Count() >= Files) {
        std::fprintf(stderr, "the listing of the unit left was shown\n");
        return -1;
    }

    manager::LogoutAllUnits(*ftp);
    testpeers::waitUntil([&] { return ftp->DeviceManager()->FTPConnections().Count() == 0; }, 30000);
    ftp->Form_QueryUnload();
    ftp.reset();
    return shown;
}

// The longest gaps from the click on the unit that lists 60 MB until its listing has failed at
// the limit and the lines read are let go of; none when it went wrong.
std::optional<Gaps> longListingGaps()
{
    benchexplorer::Reports reports;
    auto ftp = benchexplorer::openExplorer(shared->dir.path(), shared->peer.port(), reports, QSize(1366, 768));
    if (!ftp)
        return std::nullopt;
    bool failed = false;
    QObject::connect(ftp->DeviceManager(), &manager::clsDeviceManager::FTPError,
                     [&](const QString& ip, qint32, const QString&) { failed = failed || ip == unitAddress(3); });
    manager::clsFTPTree& tree = *ftp->FTPTree();
    const manager::clsTreeNodePtr unit = tree.TreeNodes().Item(unitAddress(3));
    GapMeter meter;
    meter.start();
    tree.setCurrentNode(unit);
    ftp->FTPTree_NodeClicked(unit);
    const bool ended = testpeers::waitUntil([&] { return failed && !ftp->DeviceManager()->Busy(); }, WaitMs);
    // The lines read are freed over the turns after the failure.
    QElapsedTimer after;
    after.start();
    testpeers::waitUntil([&] { return after.elapsed() > 500; }, WaitMs);
    const Gaps gaps = meter.stop();
    manager::LogoutAllUnits(*ftp);
    testpeers::waitUntil([&] { return ftp->DeviceManager()->FTPConnections().Count() == 0; }, 30000);
    ftp->Form_QueryUnload();
    ftp.reset();
    if (!ended)
        return std::nullopt;
    return gaps;
}

// Prints the median and the most of the runs' longest gaps, and keeps the most of each kind to
// 100 ms.
void printGaps(const char* what, const std::vector<Gaps>& runs)
{
    std::vector<double> inputs, timers;
    for (const Gaps& g : runs) {
        inputs.push_back(g.input * 1000);
        timers.push_back(g.timer * 1000);
    }
    if (runs.empty())
        return;
    std::printf("%-56s median %5.1f / %5.1f ms of %zu runs\n", what, benchsupport::median(inputs),
                benchsupport::median(timers), runs.size());
    const std::string input = std::string("  the longest input's wait, ") + what;
    const std::string timer = std::string("  the longest timer gap, ") + what;
    const char* format = "%6.1f ms (limit %.0f ms: %s)";
    benchsupport::keepLimit(input.c_str(), *std::max_element(inputs.begin(), inputs.end()), 100, format);
    benchsupport::keepLimit(timer.c_str(), *std::max_element(timers.begin(), timers.end()), 100, format);
}

int run(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!prepare()) {
        std::fprintf(stderr, "the fake unit (pyftpdlib) could not be started or filled\n");
        return 1;
    }
    shared->curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (shared->curl.isEmpty()) {
        std::fprintf(stderr, "curl is needed beside the explorer\n");
        return 1;
    }
    benchsupport::registerPaired("ExplorerListing100000", explorerListing, benchsupport::wallClock(curlListing),
                                 benchsupport::pairCount(3));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The clicks on the next unit, beside the curl listings of the same pairs.
    const benchsupport::Pairs& listing = benchsupport::pairedTimes()["ExplorerListing100000"];
    if (listing.ours.size() == shared->left.size())
        benchsupport::pairedTimes()["ExplorerLeaving100000"] = {shared->left, listing.theirs};
    if (!benchsupport::ran("ExplorerListing100000")) {
        delete shared;
        return 0;
    }
    // The idle loop's gaps over as long as a showing took, on the same cores, after the runs.
    const Gaps idle = idleGaps(int(benchsupport::median(listing.ours) * 1000));
    std::printf("\nthe explorer / curl listing the same folder:\n");
    benchsupport::printPaired("ExplorerListing100000", "click on the unit to its 100,000 files shown / curl");
    benchsupport::printPaired("ExplorerLeaving100000", "click on the next unit (the list emptied) / curl");
    benchsupport::keepLimit("click on the unit to its files shown / curl, median",
                            benchsupport::medianRatio("ExplorerListing100000"), 1.5, "%6.2f   (limit %.2f: %s)");
    // The listing's lines are read as they come and into entries a slice at a turn, the list
    // fills a slice at a turn and empties with one reset: no gap should reach 100 ms.
    std::printf("\nlongest gaps of the event loop (an input's wait / a 2 ms timer's), beside an idle loop's "
                "%.1f / %.1f ms:\n",
                idle.input * 1000, idle.timer * 1000);
    printGaps("the showing", shared->showing);
    printGaps("the click on the next unit", shared->leaving);
    printGaps("the next unit while a listing is read", shared->meanwhile);
    // A listing of 60 MB is read a piece at a turn up to the limit, and its lines freed a
    // share at a turn.
    const std::optional<Gaps> longGaps = longListingGaps();
    if (!longGaps)
        std::fprintf(stderr, "the listing of 60 MB did not fail at the limit\n");
    else
        printGaps("a unit that lists 60 MB", {*longGaps});
    delete shared;
    return benchsupport::limitsStatus();
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the benchmark failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "the benchmark failed\n");
    }
    return 1;
}

// What a user waits for on a unit whose folder lists 100,000 files, in the units explorer on
// the live engine against a fake unit (pyftpdlib, tests/peers): the click on the unit until
// its listing is shown, the longest stall of the event loop meanwhile, and the click on the
// next unit (the list emptied, that unit's login queued), and the click on the next unit while
// the listing is still being read, beside curl listing the same folder of the same fake unit,
// in alternating pairs. Prints the median times, the median and spread of each ratio to curl's
// listing, and the longest stalls, each with whether it kept to 100 ms; and the longest stall
// while a third unit's listing of 60 MB is read up to the listing limit and let go of.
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
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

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

struct Shared {
    testpeers::FtpPeer peer{benchUnits()};
    QTemporaryDir dir;
    QString curl;
    std::vector<double> left;  // each run's click on the next unit, in the order of the pairs
    double shown = 0;          // best click to listing shown
    double stall = 0;          // the longest stall of the best run
    double bestLeft = 0;       // best click on the next unit
    double leftStall = 0;      // its longest stall
    double meanwhileStall = 0; // the longest stall at a click on the next unit while a listing is read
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

// The longest gap between the ticks of a 2 ms timer: how long the window did not answer.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stop()
    {
        timer_.stop();
        longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
        return double(longest_) / 1e9;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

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
// (the click on the next unit and the stalls kept in shared); below 0 when it went wrong.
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
    StallMeter meter;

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
    const double stall = meter.stop();

    // Leaving: the click on the next unit, which empties the list and queues its login.
    const manager::clsTreeNodePtr second = tree.TreeNodes().Item(unitAddress(2));
    meter.start();
    t.restart();
    tree.setCurrentNode(second);
    ftp->FTPTree_NodeClicked(second);
    const double left = double(t.nsecsElapsed()) / 1e9;
    QApplication::processEvents();
    const double leftStall = meter.stop();
    if (list.FTPListItems().Count() != 0) {
        std::fprintf(stderr, "the list was not emptied\n");
        return -1;
    }
    shared->left.push_back(left);
    if (shared->shown == 0 || shown < shared->shown) {
        shared->shown = shown;
        shared->stall = stall;
    }
    if (shared->bestLeft == 0 || left < shared->bestLeft) {
        shared->bestLeft = left;
        shared->leftStall = leftStall;
    }

    // Meanwhile: the unit logged in afresh and clicked, and the next unit clicked while the
    // listing is still being read into entries; it is let go of when it is read.
    manager::clsFTPConnections& connections = ftp->DeviceManager()->FTPConnections();
    manager::QueueLogout(*ftp->DeviceManager(), unitAddress(1));
    testpeers::waitUntil([&] { return !connections.ItemExists(unitAddress(1)); }, 30000);
    tree.setCurrentNode(first);
    ftp->FTPTree_NodeClicked(first);
    if (!testpeers::waitUntil(
            [&] {
                return connections.ItemExists(unitAddress(1)) && connections.Item(unitAddress(1))->ReadingListing();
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
    shared->meanwhileStall = std::max(shared->meanwhileStall, meter.stop());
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

// The longest stall from the click on the unit that lists 60 MB until its listing has failed at
// the limit and the lines read are let go of; below 0 when it went wrong.
double longListingStall()
{
    benchexplorer::Reports reports;
    auto ftp = benchexplorer::openExplorer(shared->dir.path(), shared->peer.port(), reports, QSize(1366, 768));
    if (!ftp)
        return -1;
    bool failed = false;
    QObject::connect(ftp->DeviceManager(), &manager::clsDeviceManager::FTPError,
                     [&](const QString& ip, qint32, const QString&) { failed = failed || ip == unitAddress(3); });
    manager::clsFTPTree& tree = *ftp->FTPTree();
    const manager::clsTreeNodePtr unit = tree.TreeNodes().Item(unitAddress(3));
    StallMeter meter;
    meter.start();
    tree.setCurrentNode(unit);
    ftp->FTPTree_NodeClicked(unit);
    const bool ended = testpeers::waitUntil([&] { return failed && !ftp->DeviceManager()->Busy(); }, WaitMs);
    // The lines read are freed over the turns after the failure.
    QElapsedTimer after;
    after.start();
    testpeers::waitUntil([&] { return after.elapsed() > 500; }, WaitMs);
    const double stall = meter.stop();
    manager::LogoutAllUnits(*ftp);
    testpeers::waitUntil([&] { return ftp->DeviceManager()->FTPConnections().Count() == 0; }, 30000);
    ftp->Form_QueryUnload();
    ftp.reset();
    return ended ? stall : -1;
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
    std::printf("\nthe explorer / curl listing the same folder:\n");
    benchsupport::printPaired("ExplorerListing100000", "click on the unit to its 100,000 files shown / curl");
    benchsupport::printPaired("ExplorerLeaving100000", "click on the next unit (the list emptied) / curl");
    // The listing's lines are read as they come and into entries a slice at a time, the list
    // fills a slice at a time and empties with one reset: no stall should reach 100 ms.
    const char* format = "%6.0f ms (limit %.0f ms: %s)";
    benchsupport::keepLimit("longest stall, the fastest showing", shared->stall * 1000, 100, format);
    benchsupport::keepLimit("longest stall, the fastest leaving", shared->leftStall * 1000, 100, format);
    benchsupport::keepLimit("longest stall, the next unit while a listing is read", shared->meanwhileStall * 1000, 100,
                            format);
    // A listing of 60 MB is read a piece at a turn up to the limit, and its lines freed a
    // share at a turn.
    const double longStall = longListingStall();
    if (longStall < 0)
        std::fprintf(stderr, "the listing of 60 MB did not fail at the limit\n");
    else
        benchsupport::keepLimit("longest stall, a unit that lists 60 MB", longStall * 1000, 100, format);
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

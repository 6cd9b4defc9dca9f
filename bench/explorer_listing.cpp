// What a user waits for on a unit whose folder lists 100,000 files, in the units explorer on
// the live engine against a fake unit (pyftpdlib, tests/peers): the click on the unit until
// its listing is shown, the longest stall of the event loop meanwhile, and the click on the
// next unit (the list emptied, that unit's login queued), beside curl listing the same folder
// of the same fake unit in the same run. Prints the ratios.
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
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int Files = 100000;
constexpr int WaitMs = 300000; // an upper bound for a broken run only

using testpeers::unitAddress;

struct Shared {
    testpeers::FtpPeer peer{testpeers::bulkUnits(2)};
    QTemporaryDir dir;
    double curl = 0;      // best
    double shown = 0;     // best click to listing shown
    double stall = 0;     // the longest stall of the best run
    double left = 0;      // best click on the next unit
    double leftStall = 0; // its longest stall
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
    return benchexplorer::saveUnitsList(shared->dir.path(), 2);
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

void BM_CurlListing(benchmark::State& state)
{
    const QString curl = benchsupport::findProgram(state, QStringLiteral("curl"), "curl is not installed");
    if (curl.isEmpty())
        return;
    const QString url = QStringLiteral("ftp://%1:%2/").arg(unitAddress(1)).arg(shared->peer.port());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QByteArray out;
        if (!benchsupport::runProgram(
                curl, {QStringLiteral("-s"), QStringLiteral("-u"), QStringLiteral("Orvane:bench"), url}, WaitMs, &out)
            || out.count('\n') < Files) {
            state.SkipWithError("curl did not list the folder");
            return;
        }
        const double wall = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(wall);
        if (shared->curl == 0 || wall < shared->curl)
            shared->curl = wall;
    }
}

void BM_ExplorerListing(benchmark::State& state)
{
    for (auto _ : state) {
        benchexplorer::Reports reports;
        auto ftp = benchexplorer::openExplorer(shared->dir.path(), shared->peer.port(), reports, QSize(1366, 768));
        if (!ftp) {
            state.SkipWithError("the explorer did not load");
            return;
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
            state.SkipWithError("the listing was not shown");
            return;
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
            state.SkipWithError("the list was not emptied");
            return;
        }
        state.SetIterationTime(shown);
        if (shared->shown == 0 || shown < shared->shown) {
            shared->shown = shown;
            shared->stall = stall;
        }
        if (shared->left == 0 || left < shared->left) {
            shared->left = left;
            shared->leftStall = leftStall;
        }
        manager::LogoutAllUnits(*ftp);
        testpeers::waitUntil([&] { return ftp->DeviceManager()->FTPConnections().Count() == 0; }, 30000);
        ftp->Form_QueryUnload();
        ftp.reset();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        std::fprintf(stderr, "the fake unit (pyftpdlib) could not be started or filled\n");
        return 1;
    }
    benchmark::RegisterBenchmark("CurlListing100000", BM_CurlListing)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(3));
    benchmark::RegisterBenchmark("ExplorerListing100000", BM_ExplorerListing)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(3));
    benchmark::RunSpecifiedBenchmarks();
    if (shared->curl > 0 && shared->shown > 0)
        std::printf("explorer / curl: shown %.2f (%.0f ms against %.0f ms), the longest stall meanwhile %.0f ms; "
                    "left for the next unit in %.0f ms (%.2f of curl's listing), the longest stall %.0f ms\n",
                    shared->shown / shared->curl, shared->shown * 1000, shared->curl * 1000, shared->stall * 1000,
                    shared->left * 1000, shared->left / shared->curl, shared->leftStall * 1000);
    benchmark::Shutdown();
    delete shared;
    return 0;
}

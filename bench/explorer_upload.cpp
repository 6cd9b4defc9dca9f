// What a user waits for when dropping one 20 MB file on "Units" in the units explorer with
// 100 units: the explorer window with its tree, list, progress windows and blinking status
// attached to the device manager, timed from the drop to the last UploadComplete, beside the
// same upload queued on a bare device manager (the engine alone) in the same run, against
// the same fake units (127.0.0.1 to 127.0.0.100, one pyftpdlib process). Prints the ratio of
// the wall times: the explorer must not cost the upload its speed.
#include "bench/BenchSupport.h"
#include "bench/ExplorerBench.h"
#include "common/logofile/LogoEncoding.h"
#include "common/logofile/LogoFile.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "manager/units/clsProgress.h"
#include "platform/fs/AtomicFile.h"
#include "tests/peers/FtpPeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr qint64 FileBytes = 20LL * 1000 * 1000;
constexpr int Units = 100;
constexpr int WaitMs = 600000; // an upper bound for a broken run only
const QString kName = QStringLiteral("UP.OVL");

using benchexplorer::unitEntry;
using testpeers::unitAddress;

struct Shared {
    testpeers::FtpPeer peer{testpeers::bulkUnits(Units)};
    QTemporaryDir dir;
    QString file;
    std::map<std::string, double> seconds;
    int progressWindows = 0;
    int toggles = 0;
};

Shared* shared = nullptr;

// A 1080i logo file of FileBytes: its pictures' samples a fixed pattern.
bool writeLogoFile(const QString& path)
{
    logofile::LogoFileContents c;
    c.placement->Logo_HDHeight = 1080;
    c.placement->Logo_HDWidth = 1920;
    const qsizetype frame = serializeLogoFile(c).size();
    c.pixelData = QByteArray(FileBytes - frame, Qt::Uninitialized);
    for (qsizetype i = 0; i < c.pixelData.size(); ++i)
        c.pixelData[i] = char((i * 2654435761u) >> 24);
    QByteArray bytes = serializeLogoFile(c);
    logofile::padToMultipleOf8(bytes);
    return bytes.size() == FileBytes && fs::writeFileAtomically(path, bytes);
}

orvanetalun::clsEntryInfoPtr fileEntry()
{
    auto e = orvanetalun::clsEntryInfo::create();
    e->setEntryType(orvanetalun::eEntryType::tFile);
    e->setSourceFileName(kName);
    e->setSourceFilePath(shared->file);
    e->setDestFileName(kName);
    return e;
}

bool prepare()
{
    shared = new Shared;
    if (!shared->peer.start())
        return false;
    benchexplorer::prepareDataFolder(shared->dir.path());
    shared->file = QDir(shared->dir.path()).filePath(QStringLiteral("big.ovl"));
    return writeLogoFile(shared->file) && benchexplorer::saveUnitsList(shared->dir.path(), Units);
}

// Every unit holds the whole file; the copies are then removed for the next road.
bool delivered()
{
    bool ok = true;
    for (int i = 1; i <= Units; ++i) {
        const QString path = shared->peer.unitPath(unitAddress(i), kName);
        if (QFileInfo(path).size() != FileBytes)
            ok = false;
        QFile::remove(path);
    }
    return ok;
}

void record(benchmark::State& state, const std::string& road, double wall)
{
    state.SetIterationTime(wall);
    auto it = shared->seconds.find(road);
    if (it == shared->seconds.end() || wall < it->second)
        shared->seconds[road] = wall;
}

void BM_EngineAlone(benchmark::State& state)
{
    for (auto _ : state) {
        manager::clsDeviceManager dm(shared->dir.path());
        dm.setFtpPort(shared->peer.port());
        orvanetalun::clsEntries units, files;
        for (int n = 1; n <= Units; ++n)
            units.Add(unitEntry(n));
        files.Add(fileEntry());
        QSet<QString> done;
        int errors = 0;
        QObject::connect(&dm, &manager::clsDeviceManager::UploadComplete, &dm,
                         [&](const QString& ip) { done.insert(ip); });
        QObject::connect(&dm, &manager::clsDeviceManager::FTPError, &dm,
                         [&](const QString&, qint32, const QString&) { ++errors; });
        QElapsedTimer t;
        t.start();
        manager::QueueUpload(dm, units, files);
        const bool all =
            testpeers::waitUntil([&] { return done.size() >= Units || errors > 0; }, WaitMs) && errors == 0;
        const double wall = double(t.nsecsElapsed()) / 1e9;
        testpeers::waitUntil([&] { return dm.FTPConnections().Count() == 0; }, 60000);
        if (!all || !delivered()) {
            state.SkipWithError("the upload did not reach every unit");
            return;
        }
        record(state, "engine", wall);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes * Units);
}

void BM_Explorer(benchmark::State& state)
{
    for (auto _ : state) {
        benchexplorer::Reports reports;
        auto ftp = benchexplorer::openExplorer(shared->dir.path(), shared->peer.port(), reports, QSize(900, 600));
        if (!ftp) {
            state.SkipWithError("the explorer did not load");
            return;
        }
        manager::clsDeviceManager& dm = *ftp->DeviceManager();
        QSet<QString> done;
        int errors = 0;
        int windows = 0;
        QObject::connect(&dm, &manager::clsDeviceManager::UploadComplete, &dm,
                         [&](const QString& ip) { done.insert(ip); });
        QObject::connect(&dm, &manager::clsDeviceManager::FTPError, &dm,
                         [&](const QString&, qint32, const QString&) { ++errors; });
        QObject::connect(&dm, &manager::clsDeviceManager::UploadProgress, &dm, [&](const QString&, qint32, qint32) {
            windows = std::max(windows, int(ftp->ProgressManager()->Progresses().Count()));
        });
        ftp->FTPTree()->DropedItems()->Add(fileEntry());
        const manager::clsTreeNodePtr unitsNode = ftp->FTPTree()->TreeNodes().Item(manager::clsFTPTree::kUnitsKey);
        QElapsedTimer t;
        t.start();
        ftp->FTPTree_FilesDragDrop(unitsNode);
        const bool all =
            testpeers::waitUntil([&] { return done.size() >= Units || errors > 0; }, WaitMs) && errors == 0;
        const double wall = double(t.nsecsElapsed()) / 1e9;
        testpeers::waitUntil([&] { return dm.FTPConnections().Count() == 0; }, 60000);
        shared->progressWindows = windows;
        shared->toggles = reports.toggles;
        ftp->Form_QueryUnload();
        ftp.reset();
        if (!all || !delivered()) {
            state.SkipWithError("the upload did not reach every unit");
            return;
        }
        record(state, "explorer", wall);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes * Units);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    manager::raiseOpenFileLimit();
    if (!prepare()) {
        std::fprintf(stderr, "the fake units (pyftpdlib) could not be started\n");
        return 1;
    }
    benchmark::RegisterBenchmark("EngineAloneUpload20MBx100", BM_EngineAlone)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("ExplorerUpload20MBx100", BM_Explorer)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    const auto e = shared->seconds.find("engine");
    const auto x = shared->seconds.find("explorer");
    if (e != shared->seconds.end() && x != shared->seconds.end() && e->second > 0)
        std::printf("explorer / engine alone: time %.2f (%.0f ms against %.0f ms); %d progress windows open at most, "
                    "%d indicator toggles\n",
                    x->second / e->second, x->second * 1000, e->second * 1000, shared->progressWindows,
                    shared->toggles);
    benchmark::Shutdown();
    delete shared;
    return 0;
}

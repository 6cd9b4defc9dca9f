// What a user waits for when dropping one 20 MB file on "Units" in the units explorer with
// 100 units: the explorer window with its tree, list, progress windows and blinking status
// attached to the device manager, timed from the drop to the last UploadComplete, beside the
// same upload queued on a bare device manager (the engine alone) in the same run, against
// the same fake units (127.0.0.1 to 127.0.0.100, one pyftpdlib process of its own), in
// alternating pairs. Prints the median wall times and the median and spread of their ratio:
// the explorer must not cost the upload its speed. Every unit's copy is checked whole.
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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

const qint64 FileBytes = benchsupport::sized<qint64>(20LL * 1000 * 1000, 1000 * 1000);
const int Units = benchsupport::sized(100, 10);
constexpr int WaitMs = 600000; // an upper bound for a broken run only
const QString kName = QStringLiteral("UP.OVL");

using benchexplorer::unitEntry;
using testpeers::unitAddress;

struct Shared {
    testpeers::FtpPeer peer{testpeers::bulkUnits(Units)};
    QTemporaryDir dir;
    QString file;
    int progressWindows = 0; // the most open at once in a run
    int toggles = 0;         // the most indicator changes of a run
};

Shared* shared = nullptr;

// A 1080i logo file of FileBytes (in the once-over, of 80 lines): its pictures' samples a fixed
// pattern.
bool writeLogoFile(const QString& path)
{
    logofile::LogoFileContents c;
    c.placement->Logo_HDHeight = benchsupport::sized(1080, 80);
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

// Seconds from the start of the upload to the last UploadComplete on dm, after start();
// below 0 when a unit reported an error or the upload did not reach every unit.
double timeUpload(manager::clsDeviceManager& dm, const std::function<void()>& start)
{
    QSet<QString> done;
    int errors = 0;
    QObject::connect(&dm, &manager::clsDeviceManager::UploadComplete, &dm, [&](const QString& ip) { done.insert(ip); });
    QObject::connect(&dm, &manager::clsDeviceManager::FTPError, &dm,
                     [&](const QString&, qint32, const QString&) { ++errors; });
    QElapsedTimer t;
    t.start();
    start();
    const bool all = testpeers::waitUntil([&] { return done.size() >= Units || errors > 0; }, WaitMs) && errors == 0;
    const double wall = double(t.nsecsElapsed()) / 1e9;
    testpeers::waitUntil([&] { return dm.FTPConnections().Count() == 0; }, 60000);
    return all ? wall : -1;
}

double engineAlone()
{
    manager::clsDeviceManager dm(shared->dir.path());
    dm.setFtpPort(shared->peer.port());
    orvanetalun::clsEntries units, files;
    for (int n = 1; n <= Units; ++n)
        units.Add(unitEntry(n));
    files.Add(fileEntry());
    const double wall = timeUpload(dm, [&] { manager::QueueUpload(dm, units, files); });
    return delivered() && wall >= 0 ? wall : -1;
}

double explorer()
{
    benchexplorer::Reports reports;
    auto ftp = benchexplorer::openExplorer(shared->dir.path(), shared->peer.port(), reports, QSize(900, 600));
    if (!ftp) {
        std::fprintf(stderr, "the explorer did not load\n");
        return -1;
    }
    manager::clsDeviceManager& dm = *ftp->DeviceManager();
    int windows = 0;
    QObject::connect(&dm, &manager::clsDeviceManager::UploadProgress, &dm, [&](const QString&, qint32, qint32) {
        windows = std::max(windows, int(ftp->ProgressManager()->Progresses().Count()));
    });
    ftp->FTPTree()->DropedItems()->Add(fileEntry());
    const manager::clsTreeNodePtr unitsNode = ftp->FTPTree()->TreeNodes().Item(manager::clsFTPTree::kUnitsKey);
    const double wall = timeUpload(dm, [&] { ftp->FTPTree_FilesDragDrop(unitsNode); });
    shared->progressWindows = std::max(shared->progressWindows, windows);
    shared->toggles = std::max(shared->toggles, reports.toggles);
    ftp->Form_QueryUnload();
    ftp.reset();
    return delivered() && wall >= 0 ? wall : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    manager::raiseOpenFileLimit();
    if (!prepare()) {
        std::fprintf(stderr, "the fake units (pyftpdlib) could not be started\n");
        return 1;
    }
    benchsupport::registerPaired("ExplorerUpload20MBx100", explorer, engineAlone, benchsupport::pairCount(3));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (benchsupport::ran("ExplorerUpload20MBx100")) {
        std::printf("\n");
        benchsupport::printPaired("ExplorerUpload20MBx100", "drop on Units in the explorer / the engine alone");
        std::printf("%d progress windows open at most, %d indicator toggles at most in a run\n",
                    shared->progressWindows, shared->toggles);
    }
    delete shared;
    return 0;
}

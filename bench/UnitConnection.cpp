// What a user waits for when the manager sends a 200 MB file to a unit or
// fetches one from it: one unit connection working login, the transfer and
// logout against a fake unit on loopback, beside curl -T and curl -o of the
// same file. Prints the ratio of the two.
#include "bench/BenchSupport.h"
#include "manager/engine/clsFTPConnection.h"
#include "tests/peers/FtpPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr qint64 FileBytes = 200LL * 1000 * 1000;
const QString kUnit = QStringLiteral("127.0.0.40");

struct Shared {
    testpeers::FtpPeer peer{[] {
        testpeers::FtpPeerOptions o;
        testpeers::FtpUnit u;
        u.address = kUnit;
        u.bootFolder = false;
        o.units = {u};
        return o;
    }()};
    QTemporaryDir dir;
    QString file;
    std::map<std::string, double> best; // seconds per benchmark
};

Shared* shared = nullptr;

bool prepare()
{
    shared = new Shared;
    if (!shared->peer.start())
        return false;
    shared->file = shared->dir.filePath(QStringLiteral("big.ovl"));
    if (!benchsupport::writePatternFile(shared->file, FileBytes))
        return false;
    // The file the retrievals fetch.
    return QFile::copy(shared->file, shared->peer.unitPath(kUnit, QStringLiteral("BIG.OVL")));
}

// Ends the loop when the connection reports its session closed.
class Owner : public manager::ConnectionParent {
public:
    explicit Owner(QEventLoop& loop) : loop_(loop) {}
    void ConnectionRaiseEvents(const QString&, qint32 op, qint32, qint32, const QVariant&, const QVariant& second, bool,
                               qint32) override
    {
        if ((op == net::FtpOpStore || op == net::FtpOpRetrieve) && !second.isValid())
            done = true;
        if (op == net::FtpOpLogout)
            loop_.quit();
    }
    void ConnectionRaiseError(const QString&, qint32) override { failed = true; }
    void ConnectionRaiseDebug(const QString&) override {}
    void ConnectionRaiseFirmwareUpgrade(const QString&, qint32, qint32, qint32, qint32, const QString&) override {}
    void DoLog(const QString&, const QString&) override {}
    void ProcessThumbnail(const QString&, const QString&, const QString&, qint32, QByteArray& data) override
    {
        data.clear();
    }
    bool StripExtensionFlag() const override { return false; }

    bool done = false;
    bool failed = false;

private:
    QEventLoop& loop_;
};

manager::clsActionPtr actionOf(qint32 code, orvanetalun::clsEntryInfoPtr file = nullptr)
{
    auto a = std::make_shared<manager::clsAction>();
    a->Action = code;
    if (file)
        a->Files()->Add(file);
    return a;
}

// One whole road: login, the transfer, logout. False on an error.
bool connectionRoad(bool store)
{
    QEventLoop loop;
    Owner owner(loop);
    auto c = manager::clsFTPConnection::create(shared->dir.path());
    c->setIPAddress(kUnit);
    c->setUserName(QStringLiteral("Orvane"));
    c->setPassword(QStringLiteral("bench"));
    c->setParent(&owner);
    c->FTP().setPort(shared->peer.port());
    auto entry = orvanetalun::clsEntryInfo::create();
    entry->setEntryType(orvanetalun::eEntryType::tFile);
    if (store) {
        entry->setSourceFilePath(shared->file);
        entry->setDestFileName(QStringLiteral("UP.OVL"));
    } else {
        entry->setSourceFileName(QStringLiteral("BIG.OVL"));
        entry->setDestFilePath(shared->dir.path());
        entry->setDestFileName(QStringLiteral("down.ovl"));
    }
    c->Actions().Add(actionOf(manager::ActionLogin));
    c->Actions().Add(actionOf(store ? manager::ActionUpload : manager::ActionDownload, entry));
    c->Actions().Add(actionOf(manager::ActionLogout));
    c->SetNextAction();
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    c.reset();
    return owner.done && !owner.failed;
}

void record(benchmark::State& state, const char* name, double seconds)
{
    state.SetIterationTime(seconds);
    auto it = shared->best.find(name);
    if (it == shared->best.end() || seconds < it->second)
        shared->best[name] = seconds;
}

void BM_Connection(benchmark::State& state, bool store)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!connectionRoad(store)) {
            state.SkipWithError("the transfer failed");
            return;
        }
        record(state, store ? "connection STOR" : "connection RETR", double(t.nsecsElapsed()) / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void BM_Curl(benchmark::State& state, const QString& curl, bool store)
{
    const QString url = QStringLiteral("ftp://%1:%2/").arg(kUnit).arg(shared->peer.port());
    for (auto _ : state) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        QStringList args{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--user"),
                         QStringLiteral("Orvane:bench")};
        if (store)
            args << QStringLiteral("-T") << shared->file << url + QStringLiteral("CURL.OVL");
        else
            args << QStringLiteral("-o") << shared->dir.filePath(QStringLiteral("curl.ovl"))
                 << url + QStringLiteral("BIG.OVL");
        p.start(curl, args);
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        record(state, store ? "curl STOR" : "curl RETR", double(t.nsecsElapsed()) / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void printRatio(const char* ours, const char* theirs)
{
    const auto a = shared->best.find(ours);
    const auto b = shared->best.find(theirs);
    if (a != shared->best.end() && b != shared->best.end() && b->second > 0)
        std::printf("%s / %s: %.2f (%.0f ms against %.0f ms)\n", ours, theirs, a->second / b->second, a->second * 1000,
                    b->second * 1000);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        std::fprintf(stderr, "the fake unit (pyftpdlib) could not be started\n");
        return 1;
    }
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    for (const bool store : {true, false}) {
        benchmark::RegisterBenchmark(store ? "ConnectionStore200MB" : "ConnectionRetrieve200MB", BM_Connection, store)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(benchsupport::iterations(3));
        if (!curl.isEmpty()) {
            benchmark::RegisterBenchmark(store ? "CurlStore200MB" : "CurlRetrieve200MB", BM_Curl, curl, store)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(benchsupport::iterations(3));
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    printRatio("connection STOR", "curl STOR");
    printRatio("connection RETR", "curl RETR");
    benchmark::Shutdown();
    delete shared;
    return 0;
}

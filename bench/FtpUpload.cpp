// Upload speed of the FTP client against pyftpdlib on loopback: one 50 MB
// file, beside curl -T of the same file (when curl is installed), and many
// small sessions at once on the one thread.
#include "bench/BenchSupport.h"
#include "platform/net/FtpClient.h"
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

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr qint64 FileBytes = 50LL * 1000 * 1000;

struct Shared {
    testpeers::FtpPeer peer;
    QTemporaryDir dir;
    QString file;
    QString small;
};

Shared* shared = nullptr;

bool prepare()
{
    shared = new Shared;
    if (!shared->peer.start())
        return false;
    shared->file = shared->dir.filePath(QStringLiteral("big.ovl"));
    shared->small = shared->dir.filePath(QStringLiteral("small.ovl"));
    return benchsupport::writePatternFile(shared->file, FileBytes)
           && benchsupport::writePatternFile(shared->small, 64 * 1024);
}

// Runs one session (login, store, logout) to its end; false on an error.
bool uploadOnce(const QString& local, const QString& remote)
{
    net::FtpClient c;
    c.setPort(shared->peer.port());
    QEventLoop loop;
    bool ok = true;
    QObject::connect(&c, &net::FtpClient::Error, [&](qint32, const QString&) { ok = false; });
    QObject::connect(&c, &net::FtpClient::StateChanged, [&] {
        if (c.State() == net::FtpStateClosed)
            loop.quit();
    });
    c.Login(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("plom"));
    c.Store(remote, local);
    c.Logout();
    loop.exec();
    return ok;
}

void BM_FtpClientUpload50MB(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!uploadOnce(shared->file, QStringLiteral("BIG.OVL"))) {
            state.SkipWithError("upload failed");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void BM_CurlUpload50MB(benchmark::State& state, const QString& curl)
{
    for (auto _ : state) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(curl, {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--user"),
                       QStringLiteral("anonymous:plom"), QStringLiteral("-T"), shared->file,
                       QStringLiteral("ftp://127.0.0.1:%1/CURL.OVL").arg(shared->peer.port())});
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

// Sessions, each logging in, storing 64 KiB and logging out, all at once.
void BM_ManySessions64KiB(benchmark::State& state)
{
    const int sessions = int(state.range(0));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::vector<std::unique_ptr<net::FtpClient>> clients;
        int open = sessions;
        bool ok = true;
        QEventLoop loop;
        for (int i = 0; i < sessions; ++i) {
            auto c = std::make_unique<net::FtpClient>();
            net::FtpClient* raw = c.get();
            c->setPort(shared->peer.port());
            QObject::connect(raw, &net::FtpClient::Error, [&](qint32, const QString&) { ok = false; });
            QObject::connect(raw, &net::FtpClient::StateChanged, [&, raw] {
                if (raw->State() == net::FtpStateClosed && --open == 0)
                    loop.quit();
            });
            c->Login(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("plom"));
            c->Store(QStringLiteral("UNIT%1.OVL").arg(i), shared->small);
            c->Logout();
            clients.push_back(std::move(c));
        }
        loop.exec();
        if (!ok) {
            state.SkipWithError("a session failed");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * sessions);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        fprintf(stderr, "the FTP peer (pyftpdlib) could not be started\n");
        return 1;
    }
    benchmark::RegisterBenchmark("FtpClientUpload50MB", BM_FtpClientUpload50MB)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(3));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (!curl.isEmpty()) {
        benchmark::RegisterBenchmark("CurlUpload50MB", BM_CurlUpload50MB, curl)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(benchsupport::iterations(3));
    }
    benchmark::RegisterBenchmark("ManySessions64KiB", BM_ManySessions64KiB)
        ->Arg(100)
        ->Arg(300)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(2));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete shared;
    return 0;
}

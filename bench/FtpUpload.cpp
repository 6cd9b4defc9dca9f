// Upload speed of the FTP client against pyftpdlib on loopback: one 50 MB file, beside
// curl -T of the same file, and many small sessions at once on the one thread (100 and 300,
// each logging in, storing 64 KiB and logging out), beside one curl storing the same files
// in as many transfers at once (--parallel). In alternating pairs, with the median and spread
// of each ratio; every file stored is checked on the server's disk.
#include "bench/BenchSupport.h"
#include "platform/net/FtpClient.h"
#include "tests/peers/FtpPeer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The once-over takes a tenth: still many reads and writes of the one session.
const qint64 FileBytes = benchsupport::sized<qint64>(50LL * 1000 * 1000, 5 * 1000 * 1000);
constexpr qint64 SmallBytes = 64 * 1024;
constexpr int WaitMs = 300000; // an upper bound for a broken run only

struct Shared {
    testpeers::FtpPeer peer;
    QTemporaryDir dir;
    QString file;
    QString small;
    QString curl;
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
           && benchsupport::writePatternFile(shared->small, SmallBytes);
}

// The server holds name whole; it is removed for the next run.
bool stored(const QString& name, qint64 bytes)
{
    const QString path = shared->peer.pathOf(name);
    const bool whole = QFileInfo(path).size() == bytes;
    QFile::remove(path);
    return whole;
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

QString urlOf(const QString& name)
{
    return QStringLiteral("ftp://127.0.0.1:%1/%2").arg(shared->peer.port()).arg(name);
}

bool curl(const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(shared->curl, QStringList{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--user"),
                                      QStringLiteral("anonymous:plom")}
                              + args);
    return p.waitForFinished(WaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString smallName(int i)
{
    return QStringLiteral("UNIT%1.OVL").arg(i);
}

// Sessions, each logging in, storing 64 KiB and logging out, all at once.
bool manySessions(int sessions)
{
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
        c->Store(smallName(i), shared->small);
        c->Logout();
        clients.push_back(std::move(c));
    }
    loop.exec();
    return ok;
}

// One curl storing the 64 KiB file under each name, all the transfers at once.
bool curlMany(int sessions)
{
    QStringList args{QStringLiteral("--parallel"), QStringLiteral("--parallel-immediate"),
                     QStringLiteral("--parallel-max"), QString::number(sessions)};
    for (int i = 0; i < sessions; ++i)
        args << QStringLiteral("-T") << shared->small << urlOf(smallName(i));
    return curl(args);
}

// Every one of the 64 KiB files is on the server whole; they are removed for the next run.
bool allStored(int sessions)
{
    bool ok = true;
    for (int i = 0; i < sessions; ++i)
        ok = stored(smallName(i), SmallBytes) && ok;
    return ok;
}

std::string manyName(int sessions)
{
    return "ManySessions64KiB/" + std::to_string(sessions);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!prepare()) {
        std::fprintf(stderr, "the FTP peer (pyftpdlib) could not be started\n");
        return 1;
    }
    shared->curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (shared->curl.isEmpty()) {
        std::fprintf(stderr, "curl is needed beside the FTP client\n");
        return 1;
    }
    benchsupport::registerPaired(
        "FtpClientUpload50MB",
        benchsupport::timedRun([] { return uploadOnce(shared->file, QStringLiteral("BIG.OVL")); },
                               [] { return stored(QStringLiteral("BIG.OVL"), FileBytes); }),
        benchsupport::timedRun(
            [] {
                return curl({QStringLiteral("-T"), shared->file, urlOf(QStringLiteral("CURL.OVL"))});
            },
            [] { return stored(QStringLiteral("CURL.OVL"), FileBytes); }),
        benchsupport::pairCount(5));
    for (const int sessions : {100, 300})
        benchsupport::registerPaired(manyName(sessions),
                                     benchsupport::timedRun([sessions] { return manySessions(sessions); },
                                                            [sessions] { return allStored(sessions); }),
                                     benchsupport::timedRun([sessions] { return curlMany(sessions); },
                                                            [sessions] { return allStored(sessions); }),
                                     benchsupport::pairCount(5));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (benchsupport::ran("FtpClientUpload50MB") || benchsupport::ran(manyName(100))
        || benchsupport::ran(manyName(300)))
        std::printf("\nthe FTP client / curl, on the same server:\n");
    benchsupport::printPaired("FtpClientUpload50MB", "one 50 MB file / curl -T");
    for (const int sessions : {100, 300})
        benchsupport::printPaired(
            manyName(sessions),
            QStringLiteral("%1 sessions of 64 KiB at once / curl --parallel").arg(sessions).toUtf8().constData());
    delete shared;
    return 0;
}

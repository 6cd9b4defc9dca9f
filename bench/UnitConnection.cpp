// What a user waits for when the manager sends a 200 MB file to a unit or
// fetches one from it: one unit connection working login, the transfer and
// logout against a fake unit on loopback (pyftpdlib in a process of its own),
// beside curl -T and curl -o of the same file, in alternating pairs, with the
// median and spread of each ratio. Every file moved is checked whole.
#include "bench/BenchSupport.h"
#include "manager/engine/clsFTPConnection.h"
#include "tests/peers/FtpPeer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace {

// Both the size of the file written for the transfers and the size each moved file must have
// afterwards, so the two can't drift apart.
const qint64 FileBytes = benchsupport::sized<qint64>(200LL * 1000 * 1000, 5 * 1000 * 1000);
const QString kUnit = QStringLiteral("127.0.0.40");

// What every run uses: the fake unit, a local folder with the source file, and the path to curl.
// prepare() makes it and main deletes it after the last run, so the registered runs may reach it
// through the global pointer.
struct Shared {
    // The options are built in a lambda called on the spot, because the peer takes them in its
    // constructor.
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
    QString curl;
};

Shared* shared = nullptr;

// Must succeed before a road runs. The unit is started first, then the file is written, then its
// copy goes into the unit's folder, so stores and retrievals move the same bytes.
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
        // A transfer report counts as the end only when its second value is an invalid QVariant;
        // one that carries a value leaves done as it was.
        if ((op == net::FtpOpStore || op == net::FtpOpRetrieve) && !second.isValid())
            done = true;
        if (op == net::FtpOpLogout)
            loop_.quit();
    }
    // An error is only noted here. The loop runs on until the logout report or the time limit.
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

// Login and logout pass no file, so their file list stays empty.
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
    // For a store the source is a full local path and the target a bare name on the unit. For a
    // retrieval the source is the bare name, and the local target is given as folder and name
    // apart.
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
    // The queue is complete before it is started: login, transfer, logout.
    c->SetNextAction();
    // Ends a run that hangs after 300 s; a transfer not done by then makes the result false. With
    // the loop as receiver, a timer left over from a quick run can't fire into a later one.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    // Let go before the result is read and while owner, which the connection knows by plain
    // pointer, still exists.
    c.reset();
    return owner.done && !owner.failed;
}

QString downloaded(const char* name)
{
    return shared->dir.filePath(QString::fromLatin1(name));
}

// file has the whole 200 MB; it is removed for the next run.
bool whole(const QString& file)
{
    // Compares the size, not the bytes. A missing file has size 0 and fails. Without the removal,
    // a leftover could pass for the output of a later run that moved nothing.
    const bool ok = QFileInfo(file).size() == FileBytes;
    QFile::remove(file);
    return ok;
}

bool curlRoad(bool store)
{
    const QString url = QStringLiteral("ftp://%1:%2/").arg(kUnit).arg(shared->peer.port());
    // -s hides the progress meter, and -S still lets errors through.
    QStringList args{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--user"),
                     QStringLiteral("Orvane:bench")};
    if (store)
        args << QStringLiteral("-T") << shared->file << url + QStringLiteral("CURL.OVL");
    else
        args << QStringLiteral("-o") << downloaded("curl.ovl") << url + QStringLiteral("BIG.OVL");
    QProcess p;
    p.start(shared->curl, args);
    // The exit code means something only after a normal exit, hence the order. A curl that can't
    // start or exceeds 300 s gives false.
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The exchange leaves null behind, so calling this again, or before prepare(), deletes
    // nothing.
    benchsupport::Unattended unattended([] { delete std::exchange(shared, nullptr); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!prepare()) {
        std::fprintf(stderr, "the fake unit (pyftpdlib) could not be started\n");
        return 1;
    }
    shared->curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (shared->curl.isEmpty()) {
        std::fprintf(stderr, "curl is needed beside the unit connection\n");
        return 1;
    }
    // Makes the check for a file stored on the unit. The inner lambda keeps only the pointer, so
    // name must outlive the registration, as the string literals below do.
    const auto onUnit = [](const char* name) {
        return [name] { return whole(shared->peer.unitPath(kUnit, QString::fromLatin1(name))); };
    };
    benchsupport::registerPaired(
        "ConnectionStore200MB", benchsupport::timedRun([] { return connectionRoad(true); }, onUnit("UP.OVL")),
        benchsupport::timedRun([] { return curlRoad(true); }, onUnit("CURL.OVL")), benchsupport::pairCount(5));
    benchsupport::registerPaired(
        "ConnectionRetrieve200MB",
        benchsupport::timedRun([] { return connectionRoad(false); }, [] { return whole(downloaded("down.ovl")); }),
        benchsupport::timedRun([] { return curlRoad(false); }, [] { return whole(downloaded("curl.ovl")); }),
        benchsupport::pairCount(5));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The heading is printed only if at least one pair ran. These names must match the registered
    // ones.
    if (benchsupport::ran("ConnectionStore200MB") || benchsupport::ran("ConnectionRetrieve200MB"))
        std::printf("\nthe unit connection's road / curl's, on the same fake unit:\n");
    benchsupport::printPaired("ConnectionStore200MB", "store 200 MB (login, STOR, logout) / curl -T");
    benchsupport::printPaired("ConnectionRetrieve200MB", "retrieve 200 MB (login, RETR, logout) / curl -o");
    // Deleted by hand while app still exists.
    delete shared;
    return 0;
}

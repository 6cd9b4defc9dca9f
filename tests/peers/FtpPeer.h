#pragma once
// Starts tests/peers/ftpserver.py (pyftpdlib) on loopback for the length of a
// test, in a private root folder. Header only, so that test areas and
// benchmarks can share it.
//
// With no units it serves 127.0.0.1 from root(). With units, one process
// plays every unit on one port, each on its own address 127.0.0.N with its
// own root folder, scripted SITE replies, faults and command log.
#include "tests/support/EventWait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sched.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace testpeers {

// A fault injected into the commands of one unit that match (see ftpserver.py).
struct FtpFault {
    QString command;                          // "USER", "PASS", "STOR", "RETR", "LIST", "SITE STATE", "CONNECT", ...
    QString argument;                         // a shell pattern; empty: any argument
    QString action = QStringLiteral("reply"); // reply, delay, close, silent, close-after, cut, cut-226, trickle, ...
    QString reply;                            // for "reply" and "cut-reply": the whole reply line, "552 Disk full."
    double seconds = 0;                       // for "delay"; for "trickle" the gap between lines
    qint64 bytes = 0;                         // for "cut"
    int skip = 0;                             // matching commands let through first
    int times = 0;                            // how often it applies; 0: always
    QString until = {};                       // for "cut-reply": the file in the unit's root that releases it
};

// One fake unit.
struct FtpUnit {
    QString address;                          // 127.0.0.N
    QString password;                         // empty: any password
    QString listing = QStringLiteral("unit"); // "unit", "normal" or "dos" (IIS's DOS form)
    bool bootFolder = true;                   // a "[boot]" folder in its root
    QString home;                             // the folder a login starts in; empty: the root
    qint64 rate = 0;                          // bytes per second of its transfers; 0: no limit
    qint64 rcvbuf = 0;                        // its data connections' receive buffer; 0: the system's
    qint64 grow = 0;                          // a store's receive buffer after its first read; 0: as it was
    qint64 stall = 0;                         // a store reads this many bytes and then no more; 0: all
    bool logQueue = false;                    // a store logs "QUEUED <most held unread>" before "TRANSFER"
    double idle = 0;                          // seconds idle before it ends a session with 421; 0: 600
    QString model = QStringLiteral("ZU7310VO");
    int state = 1;    // STATE digit
    int fadeOut = 25; // FADE_OUT and FRAMES value
    QString crawl = QStringLiteral("NO CRAWL");
    QString mode = QStringLiteral("normal");          // a mode of ftpserver.py, "hold-stor" say
    std::vector<std::pair<QString, QString>> replies; // SITE word -> reply template
    std::vector<FtpFault> faults;
};

struct FtpPeerOptions {
    QString mode = QStringLiteral("normal"); // see ftpserver.py (without units)
    QString banner = QStringLiteral("pyftpdlib ready.");
    QString anonPassword;       // empty: any password
    qint64 limit = 65536;       // bytes for the close-* modes
    std::vector<FtpUnit> units; // empty: one server on 127.0.0.1
    int processes = 1;          // with units: the processes they are shared among
    std::vector<int> cores;     // the processors the peer and its workers run on; empty: this process's
};

// Loopback address of fake unit n (1..254).
inline QString unitAddress(int n)
{
    return QStringLiteral("127.0.0.%1").arg(n);
}

// Fake units 127.0.0.1 .. 127.0.0.count with no boot folder, for bulk transfers.
inline FtpPeerOptions bulkUnits(int count)
{
    FtpPeerOptions o;
    for (int n = 1; n <= count; ++n) {
        FtpUnit u;
        u.address = unitAddress(n);
        u.bootFolder = false;
        o.units.push_back(u);
    }
    return o;
}

// A unit whose first listing trickles a line every 0.2 s and whose second listing stops after
// its first line (the next never comes), with no boot folder.
inline FtpUnit tricklingUnit(const QString& address)
{
    FtpUnit u;
    u.address = address;
    u.bootFolder = false;
    FtpFault slow;
    slow.command = QStringLiteral("LIST");
    slow.action = QStringLiteral("trickle");
    slow.seconds = 0.2;
    slow.times = 1;
    FtpFault stops = slow;
    stops.seconds = 600; // the second line never comes
    u.faults = {slow, stops};
    return u;
}

inline QString pythonPath()
{
    const QByteArray env = qgetenv("ORVANE_TEST_PYTHON");
    return env.isEmpty() ? QStringLiteral("/usr/bin/python3") : QString::fromLocal8Bit(env);
}

inline QString peerScript()
{
    // An absolute path from the build, whatever folder the test runs in.
    return QStringLiteral(ORVANE_TEST_PEERS_DIR "/ftpserver.py");
}

// Runs events until pred() holds or the time is up; returns pred(). The time
// is only an upper bound for a broken test, never a pace the test relies on;
// the pending events run at least once, however late the call comes.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = testsupport::kEventWaitMs)
{
    QDeadlineTimer deadline(timeoutMs);
    bool ranOnce = false;
    while (!pred()) {
        if (ranOnce && deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ranOnce = true;
        QThread::usleep(500);
    }
    return true;
}

class FtpPeer {
public:
    explicit FtpPeer(FtpPeerOptions options = {}) : options_(std::move(options)) {}
    ~FtpPeer() { stop(); }
    FtpPeer(const FtpPeer&) = delete;
    FtpPeer& operator=(const FtpPeer&) = delete;

    // Starts the server and waits for its port; false when it did not come up.
    bool start()
    {
        if (!root_.isValid())
            return false;
        QStringList args{peerScript(),
                         QStringLiteral("--root"),
                         root_.path(),
                         QStringLiteral("--mode"),
                         options_.mode,
                         QStringLiteral("--banner"),
                         options_.banner,
                         QStringLiteral("--limit"),
                         QString::number(options_.limit)};
        if (!options_.anonPassword.isEmpty())
            args << QStringLiteral("--anon-password") << options_.anonPassword;
        if (!options_.units.empty()) {
            if (!writeUnits())
                return false;
            args << QStringLiteral("--units") << root_.filePath(QStringLiteral("units.json"));
            if (options_.processes > 1)
                args << QStringLiteral("--processes") << QString::number(options_.processes);
        }
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        if (!options_.cores.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (const int core : options_.cores)
                if (core >= 0 && core < CPU_SETSIZE)
                    CPU_SET(core, &set);
            // In the child before it runs Python: the workers it forks inherit the set.
            process_.setChildProcessModifier([set] { sched_setaffinity(0, sizeof set, &set); });
        }
        process_.start(pythonPath(), args);
        if (!process_.waitForStarted(testsupport::kEventWaitMs))
            return false;
        QByteArray out;
        QDeadlineTimer deadline(testsupport::kEventWaitMs);
        while (!out.contains('\n')) {
            if (deadline.hasExpired() || process_.state() != QProcess::Running)
                return false;
            process_.waitForReadyRead(200);
            out += process_.readAllStandardOutput();
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("PORT "))
            return false;
        port_ = quint16(line.mid(5).toUInt());
        return port_ != 0;
    }

    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(testsupport::kEventWaitMs);
        }
    }

    quint16 port() const { return port_; }

    // The peer's processes: the one started and the workers it forked (empty when it is not running).
    std::vector<qint64> processIds() const
    {
        std::vector<qint64> ids;
        const qint64 first = process_.processId();
        if (first <= 0)
            return ids;
        ids.push_back(first);
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool number = false;
            const qint64 id = entry.toLongLong(&number);
            if (number && id != first && statField(id, 4) == first)
                ids.push_back(id);
        }
        return ids;
    }

    // Processor seconds (user and system) process `id` has used so far; 0 when it has gone.
    static double cpuSecondsOf(qint64 id)
    {
        const qint64 user = statField(id, 14);
        const qint64 system = statField(id, 15);
        return user < 0 || system < 0 ? 0 : double(user + system) / double(sysconf(_SC_CLK_TCK));
    }
    QString root() const { return root_.path(); }

    // A unit's root folder, its files and the lines of its command log.
    QString unitRoot(const QString& address) const { return root_.path() + QStringLiteral("/units/") + address; }
    QString unitPath(const QString& address, const QString& name) const { return unitRoot(address) + u'/' + name; }
    QByteArray unitFileBytes(const QString& address, const QString& name) const
    {
        QFile f(unitPath(address, name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool putUnitFile(const QString& address, const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(unitPath(address, name)).absolutePath());
        QFile f(unitPath(address, name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QStringList commands(const QString& address) const
    {
        QFile f(root_.path() + QStringLiteral("/logs/") + address + QStringLiteral(".log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    QString pathOf(const QString& name) const { return root_.path() + u'/' + name; }
    QByteArray fileBytes(const QString& name) const
    {
        QFile f(pathOf(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool putFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(pathOf(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private:
    // Field n (from 1, as proc(5) counts) of /proc/<id>/stat; -1 when it cannot be read.
    static qint64 statField(qint64 id, int n)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(id));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = f.read(1024);
        // The name (field 2) is in parentheses and may hold blanks: count from its end.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || n < 3)
            return -1;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        return n - 3 < rest.size() ? rest[n - 3].toLongLong() : -1;
    }

    bool writeUnits() const
    {
        QJsonArray units;
        QDir().mkpath(root_.path() + QStringLiteral("/logs"));
        for (const FtpUnit& u : options_.units) {
            QDir().mkpath(unitRoot(u.address));
            QJsonObject o{{"address", u.address},
                          {"root", unitRoot(u.address)},
                          {"log", root_.path() + QStringLiteral("/logs/") + u.address + QStringLiteral(".log")},
                          {"listing", u.listing},
                          {"boot", u.bootFolder},
                          {"home", u.home},
                          {"rate", double(u.rate)},
                          {"rcvbuf", double(u.rcvbuf)},
                          {"queue", u.logQueue},
                          {"grow", double(u.grow)},
                          {"stall", double(u.stall)},
                          {"idle", u.idle},
                          {"model", u.model},
                          {"state", u.state},
                          {"fade_out", u.fadeOut},
                          {"crawl", u.crawl},
                          {"mode", u.mode}};
            if (!u.password.isEmpty())
                o.insert(QStringLiteral("password"), u.password);
            QJsonObject replies;
            for (const auto& [word, text] : u.replies)
                replies.insert(word, text);
            o.insert(QStringLiteral("replies"), replies);
            QJsonArray faults;
            for (const FtpFault& f : u.faults) {
                QJsonObject fo{{"command", f.command}, {"action", f.action}, {"skip", f.skip}, {"times", f.times}};
                if (!f.argument.isEmpty())
                    fo.insert(QStringLiteral("argument"), f.argument);
                if (!f.reply.isEmpty())
                    fo.insert(QStringLiteral("reply"), f.reply);
                if (!f.until.isEmpty())
                    fo.insert(QStringLiteral("until"), f.until);
                if (f.seconds > 0)
                    fo.insert(QStringLiteral("seconds"), f.seconds);
                if (f.bytes > 0)
                    fo.insert(QStringLiteral("bytes"), double(f.bytes));
                faults.append(fo);
            }
            o.insert(QStringLiteral("faults"), faults);
            units.append(o);
        }
        QFile f(root_.filePath(QStringLiteral("units.json")));
        const QByteArray json = QJsonDocument(QJsonObject{{"units", units}}).toJson();
        return f.open(QIODevice::WriteOnly) && f.write(json) == json.size();
    }

    FtpPeerOptions options_;
    QTemporaryDir root_;
    QProcess process_;
    quint16 port_ = 0;
};

// A started peer, or nullptr when it did not come up (the suite then skips its tests).
inline FtpPeer* startedPeer(FtpPeerOptions options)
{
    auto* peer = new FtpPeer(std::move(options));
    if (!peer->start()) {
        delete peer;
        return nullptr;
    }
    return peer;
}

} // namespace testpeers

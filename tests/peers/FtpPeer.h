#pragma once
// Starts tests/peers/ftpserver.py (pyftpdlib) on 127.0.0.1 for the length of a
// test, in a private root folder. Header only, so that test areas and
// benchmarks can share it.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace testpeers {

struct FtpPeerOptions {
    QString mode = QStringLiteral("normal");  // see ftpserver.py
    QString banner = QStringLiteral("pyftpdlib ready.");
    QString anonPassword;                     // empty: any password
    qint64 limit = 65536;                     // bytes for the close-* modes
};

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
// is only an upper bound for a broken test, never a pace the test relies on.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
        QStringList args{peerScript(), QStringLiteral("--root"), root_.path(), QStringLiteral("--mode"), options_.mode,
                         QStringLiteral("--banner"), options_.banner, QStringLiteral("--limit"),
                         QString::number(options_.limit)};
        if (!options_.anonPassword.isEmpty())
            args << QStringLiteral("--anon-password") << options_.anonPassword;
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(pythonPath(), args);
        if (!process_.waitForStarted(20000))
            return false;
        QByteArray out;
        QDeadlineTimer deadline(30000);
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
            process_.waitForFinished(5000);
        }
    }

    quint16 port() const { return port_; }
    QString root() const { return root_.path(); }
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
    FtpPeerOptions options_;
    QTemporaryDir root_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace testpeers

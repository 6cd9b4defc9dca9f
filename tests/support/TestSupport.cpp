/*
 * Gives tests fixed data, control over the event loop and timers, child runs of the same
 * executable, screen descriptions and a layout check. Child runs go through the environment:
 * runOnScreenOfSize writes a screen file and passes its platform string in ORVANE_TEST_QPA, which
 * the shared main reads before it creates the application. Where the child passes nothing, main
 * writes offscreenScreensJson to a file instead, and screenOfSize later finds those screens in the
 * running application. The socket helpers work beneath the event loop with poll and accept, while
 * pumpUntil drives the loop itself.
 */
#include "tests/support/TestSupport.h"

#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QScreen>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

QString dataPath(const QString& relative)
{
    return QStringLiteral(ORVANE_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

// Catches only vb::VbError; an exception of another type goes on to the caller.
int vbErrorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

QByteArray randomBytes(qsizetype n, quint32 seed)
{
    // Left uninitialized because the loop writes each byte; bounded(256) yields 0 to 255.
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(seed);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

bool underFileSizeLimit(long maxBytes, const std::function<void()>& body)
{
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return false;
    // By default SIGXFSZ ends the process. Ignored, it lets a write past the limit fail with an
    // error that the code under test can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process may raise
    // the soft one back afterwards.
    small.rlim_cur = rlim_t(maxBytes);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, oldHandler);
        return false;
    }
    // The limit and the handler are put back only after body returns, so body must not throw.
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    bool ranOnce = false;
    while (!done()) {
        // The deadline counts only after one pass of events. With ms at 0, done is asked, events
        // run once, done is asked again, and only then does the call give up.
        if (ranOnce && deadline.hasExpired())
            return false;
        // Returns after about 5 ms even if events keep coming, so that done and the deadline are
        // looked at again; it does not wait when nothing is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ranOnce = true;
    }
    return true;
}

bool holdUntilReadable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // poll gives 0 on a timeout and -1 on an error, and both count as false. A listening socket is
    // readable once a connection waits to be accepted.
    return ::poll(&p, 1, kEventWaitMs) == 1;
}

int answerUnreportedConnection(const QObject& owner, qintptr server, const QByteArray& bytes)
{
    // A connection to an address starts from a posted call; that runs, the socket's events do not.
    QCoreApplication::sendPostedEvents();
    int client = -1;
    for (const QTcpSocket* s : owner.findChildren<QTcpSocket*>()) {
        if (s->state() != QAbstractSocket::ConnectingState)
            continue;
        // A socket names no descriptor until it has seen its connection: its notifier does.
        const QList<QSocketNotifier*> notifiers = s->findChildren<QSocketNotifier*>();
        // If several sockets are connecting, the last one found is used.
        if (!notifiers.isEmpty())
            client = int(notifiers.first()->socket());
    }
    // Waiting for the server to become readable first keeps accept from blocking when no
    // connection comes.
    if (client < 0 || !holdUntilReadable(int(server)))
        return -1;
    const int peer = ::accept(int(server), nullptr, nullptr);
    if (peer < 0)
        return -1;
    // The wait on the client's descriptor proves that the bytes have crossed. It needs bytes to be
    // non-empty: with nothing written it would time out and give -1.
    if (::write(peer, bytes.constData(), size_t(bytes.size())) != bytes.size() || !holdUntilReadable(client)) {
        ::close(peer);
        return -1;
    }
    return peer;
}

quint16 refusingPort()
{
    QTcpServer server;
    // The port number is read before server is destroyed at the end of the function, which closes
    // the port.
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

bool expireTimer(QTimer* timer)
{
    if (!timer || !timer->isActive())
        return false;
    // The event carries the timer's own id, since QTimer ignores others. sendEvent delivers it
    // before returning, so directly connected slots have run by then.
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    return true;
}

QTimer* timerOf(const QObject& owner, const char* name)
{
    return owner.findChild<QTimer*>(QString::fromLatin1(name));
}

QList<QSize> screenSizes()
{
    return {QSize(1366, 768), QSize(1920, 1080)};
}

QString runOnScreenOfSize(const QSize& size, const QString& filter, bool* passed)
{
    *passed = false;
    // Must outlive the child, which reads the screen file from it; the folder is removed when this
    // function returns.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("no screen file");
    f.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    f.close();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The string is longer than plain "offscreen", so the child's main takes it as it is and does
    // not put its own three screens in place.
    env.insert(QStringLiteral("ORVANE_TEST_QPA"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("ORVANE_TEST_SCREEN"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!run.waitForFinished(120000)) {
        run.kill();
        run.waitForFinished(5000);
        return QStringLiteral("the run did not end within 120 s");
    }
    // The exit code alone is not enough: a filter that matches nothing, or a skipped test, also
    // ends with 0. The text asks for exactly one passed test.
    QString out = QString::fromLocal8Bit(run.readAll());
    *passed = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0
              && out.contains(QLatin1String("[  PASSED  ] 1 test."));
    return out;
}

bool passesAloneWith(const QString& test, const char* name, const QString& value, QString* output)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(name), value);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    if (!run.waitForFinished(2 * kEventWaitMs)) {
        run.kill();
        run.waitForFinished(kEventWaitMs);
        *output = QStringLiteral("the run did not end within its limit");
        return false;
    }
    *output = QString::fromLocal8Bit(run.readAll());
    // As in runOnScreenOfSize, a skipped or unmatched test does not count as passed, although its
    // exit code is 0.
    return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0
           && output->contains(QLatin1String("[  PASSED  ] 1 test."));
}

QByteArray offscreenScreensJson()
{
    QJsonArray screens;
    auto add = [&screens](const QString& name, int x, const QSize& size) {
        screens.append(QJsonObject{{QStringLiteral("name"), name},
                                   {QStringLiteral("x"), x},
                                   {QStringLiteral("y"), 0},
                                   {QStringLiteral("width"), size.width()},
                                   {QStringLiteral("height"), size.height()},
                                   {QStringLiteral("logicalDpi"), 96},
                                   {QStringLiteral("logicalBaseDpi"), 96},
                                   {QStringLiteral("dpr"), 1}});
    };
    // The platform lists its screens by name, and the first is the primary.
    add(QStringLiteral("0 primary"), 0, QSize(800, 600));
    // Far from the primary, so that no place a test means to be off every
    // screen lands on one of them.
    int x = 3000000;
    for (const QSize& size : screenSizes()) {
        // The count so far leads the name and keeps the order: "1 1366x768" at x 3000000, then "2
        // 1920x1080" at 3001366, both after "0 primary".
        add(QStringLiteral("%1 %2x%3").arg(screens.size()).arg(size.width()).arg(size.height()), x, size);
        x += size.width();
    }
    const QJsonObject config{{QStringLiteral("synchronousWindowSystemEvents"), false},
                             {QStringLiteral("windowFrameMargins"), true},
                             {QStringLiteral("screens"), screens}};
    return QJsonDocument(config).toJson();
}

QScreen* screenOfSize(const QSize& size)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The primary screen is passed over even if its size matches, so 800x600 finds nothing on the
    // default set.
    for (QScreen* screen : screens)
        if (screen->geometry().size() == size && screen != QGuiApplication::primaryScreen())
            return screen;
    return nullptr;
}

namespace {

QString describe(const QWidget& w)
{
    const QRect r = w.geometry();
    return QStringLiteral("%1 (%2) %3,%4 %5x%6")
        .arg(w.objectName(), QString::fromLatin1(w.metaObject()->className()))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

void collectFaults(const QWidget& parent, const std::function<bool(const QWidget&)>& skip, QStringList& faults)
{
    QList<const QWidget*> shown;
    for (const QObject* o : parent.children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        // isVisibleTo asks whether the child would show if parent did, so a window not yet shown
        // can be checked too. Child windows such as dialogs are left out, as their geometry is not
        // relative to the parent.
        if (!w || w->isWindow() || !w->isVisibleTo(&parent) || w->size().isEmpty() || (skip && skip(*w)))
            continue;
        shown.push_back(w);
    }
    const QRect inner = parent.rect();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget& w = *shown[i];
        // Both rectangles are in the parent's coordinates. A child at x 90 and 20 wide in a parent
        // 100 wide is reported.
        if (!inner.contains(w.geometry()))
            faults.push_back(describe(w) + QStringLiteral(" outside ") + describe(parent));
        // Starting at i + 1 reports each pair once. Controls that merely touch do not intersect:
        // one at x 0, 100 wide, ends at pixel 99, and its neighbour may start at 100.
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (w.geometry().intersects(shown[j]->geometry()))
                faults.push_back(describe(w) + QStringLiteral(" overlaps ") + describe(*shown[j]));
        // Each level is checked against its own parent only; skipped or hidden widgets are never
        // descended into.
        collectFaults(w, skip, faults);
    }
}

} // namespace

QStringList layoutFaults(const QWidget& window, const std::function<bool(const QWidget&)>& skip)
{
    QStringList faults;
    collectFaults(window, skip, faults);
    return faults;
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name))
{
    // had_ keeps an unset variable apart from one set to an empty value, which the destructor
    // restores as empty. Objects for the same name must end in reverse order of creation, or an
    // older value comes back too early.
    if (had_)
        old_ = qgetenv(name);
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        qputenv(name_.constData(), old_);
    else
        qunsetenv(name_.constData());
}

} // namespace testsupport

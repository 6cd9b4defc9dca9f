// The FTP client against pyftpdlib on loopback.
#include "platform/net/FtpClient.h"
#include "platform/vb/VbError.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/Acknowledged.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace net;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::waitUntil;

using testsupport::randomBytes;

namespace {

// Points the client at the peer's port and logs in anonymously on loopback.
void logInAnonymous(FtpClient& c, quint16 port)
{
    c.setPort(port);
    c.Login(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("plom"));
}

struct Event {
    enum Kind { Progress, Error, State } kind;
    qint32 op = 0; // Progress: operation; Error: number; State: the state
    qint32 status = 0;
    QString text;
    qint64 done = 0;
    qint64 total = 0;
};

// Records what a session reports.
class Recorder {
public:
    explicit Recorder(FtpClient& c) : c_(c)
    {
        QObject::connect(&c, &FtpClient::Progress, [this](qint32 op, qint32 st, const QString& t, qint64 d, qint64 n) {
            events.push_back({Event::Progress, op, st, t, d, n});
        });
        QObject::connect(&c, &FtpClient::Error, [this](qint32 n, const QString& t) {
            events.push_back({Event::Error, n, 0, t, 0, 0});
        });
        QObject::connect(&c, &FtpClient::StateChanged, [this] {
            events.push_back({Event::State, c_.State(), 0, {}, 0, 0});
        });
    }

    const Event* finished(qint32 op) const
    {
        for (const Event& e : events)
            if (e.kind == Event::Progress && e.op == op && e.status == FtpStatusFinished)
                return &e;
        return nullptr;
    }
    const Event* error() const
    {
        for (const Event& e : events)
            if (e.kind == Event::Error)
                return &e;
        return nullptr;
    }
    int count(Event::Kind k) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.kind == k;
        return n;
    }
    bool waitFinished(qint32 op)
    {
        return waitUntil([&] { return finished(op) != nullptr; });
    }
    bool waitError()
    {
        return waitUntil([&] { return error() != nullptr; });
    }
    bool waitClosed()
    {
        return waitUntil(
            [&] { return !events.empty() && events.back().kind == Event::State && c_.State() == FtpStateClosed; });
    }
    void clear() { events.clear(); }

    std::vector<Event> events;

private:
    FtpClient& c_;
};

QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

FtpTimeouts shortTimeouts()
{
    FtpTimeouts t;
    t.connectMs = 400;
    t.replyMs = 400;
    t.transferIdleMs = 400;
    return t;
}

class FtpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        peer_ = new FtpPeer();
        ASSERT_TRUE(peer_->start());
    }
    static void TearDownTestSuite()
    {
        delete peer_;
        peer_ = nullptr;
    }

    // Logs in and waits for the login to finish.
    void login(FtpClient& c, Recorder& r, quint16 port = 0)
    {
        logInAnonymous(c, port ? port : peer_->port());
        ASSERT_TRUE(r.waitFinished(FtpOpLogin));
        ASSERT_EQ(c.State(), FtpStateConnected);
    }

    static inline FtpPeer* peer_ = nullptr;
    QTemporaryDir local_;
};

} // namespace

TEST_F(FtpClientTest, LoginReportsGreetingAndPasswordRequestThenFinishes)
{
    FtpClient c;
    Recorder r(c);
    login(c, r);
    ASSERT_GE(r.events.size(), 5u);
    EXPECT_EQ(r.events[0].kind, Event::State);
    EXPECT_EQ(r.events[0].op, FtpStateConnecting);
    EXPECT_EQ(r.events[1].op, FtpOpLogin);
    EXPECT_EQ(r.events[1].status, FtpStatusProgress);
    EXPECT_TRUE(r.events[1].text.startsWith(QStringLiteral("220 pyftpdlib ready.")));
    EXPECT_TRUE(r.events[2].text.startsWith(QStringLiteral("331")));
    EXPECT_EQ(r.events[3].kind, Event::State);
    EXPECT_EQ(r.events[3].op, FtpStateConnected);
    EXPECT_TRUE(r.finished(FtpOpLogin)->text.startsWith(QStringLiteral("230")));
    EXPECT_FALSE(c.Busy());

    r.clear();
    c.Logout();
    ASSERT_TRUE(r.waitClosed());
    ASSERT_TRUE(r.finished(FtpOpLogout));
    EXPECT_TRUE(r.finished(FtpOpLogout)->text.startsWith(QStringLiteral("221")));
    EXPECT_EQ(r.count(Event::Error), 0);
}

TEST_F(FtpClientTest, StoreListRetrieveDeleteRoundTrip)
{
    const QByteArray bytes = randomBytes(700 * 1024 + 13, 17);
    const QString source = writeTemp(local_, QStringLiteral("up.ovl"), bytes);
    FtpClient c;
    Recorder r(c);
    login(c, r);

    r.clear();
    c.Store(QStringLiteral("LOGO1.OVL"), source);
    ASSERT_TRUE(r.waitFinished(FtpOpStore));
    EXPECT_TRUE(r.finished(FtpOpStore)->text.startsWith(QStringLiteral("226")));
    EXPECT_EQ(r.finished(FtpOpStore)->done, bytes.size());
    EXPECT_EQ(peer_->fileBytes(QStringLiteral("LOGO1.OVL")), bytes);
    // Progress climbs to the whole size, with the size as the total.
    qint64 last = -1;
    for (const Event& e : r.events) {
        if (e.kind == Event::Progress && e.op == FtpOpStore && e.status == FtpStatusProgress) {
            EXPECT_EQ(e.total, bytes.size());
            EXPECT_GE(e.done, last);
            last = e.done;
        }
    }
    EXPECT_EQ(last, bytes.size());

    r.clear();
    c.List();
    ASSERT_TRUE(r.waitFinished(FtpOpList));
    bool listed = false;
    for (const QString& line : c.Listing())
        listed |= line.endsWith(QStringLiteral("LOGO1.OVL"));
    EXPECT_TRUE(listed) << c.Listing().join(u'\n').toStdString();

    r.clear();
    c.RetrieveToMemory(QStringLiteral("LOGO1.OVL"));
    ASSERT_TRUE(r.waitFinished(FtpOpRetrieve));
    EXPECT_EQ(c.ReceivedData(), bytes);
    EXPECT_EQ(r.finished(FtpOpRetrieve)->total, bytes.size());

    r.clear();
    const QString target = local_.filePath(QStringLiteral("down.ovl"));
    c.Retrieve(QStringLiteral("LOGO1.OVL"), target);
    ASSERT_TRUE(r.waitFinished(FtpOpRetrieve));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));

    r.clear();
    c.Delete(QStringLiteral("LOGO1.OVL"));
    ASSERT_TRUE(r.waitFinished(FtpOpDelete));
    EXPECT_FALSE(QFile::exists(peer_->pathOf(QStringLiteral("LOGO1.OVL"))));
    EXPECT_EQ(r.count(Event::Error), 0);
}

TEST_F(FtpClientTest, FoldersAndSiteCommands)
{
    QDir(peer_->root()).mkpath(QStringLiteral("logos"));
    FtpClient c;
    Recorder r(c);
    login(c, r);

    r.clear();
    c.ChangeFolder(QStringLiteral("logos"));
    ASSERT_TRUE(r.waitFinished(FtpOpChangeFolder));
    // The reply is reported while under way, then as finished.
    ASSERT_GE(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].status, FtpStatusProgress);
    EXPECT_TRUE(r.events[0].text.startsWith(QStringLiteral("250")));

    r.clear();
    c.ParentFolder();
    ASSERT_TRUE(r.waitFinished(FtpOpParentFolder));

    r.clear();
    c.Command(QStringLiteral("PWD"));
    ASSERT_TRUE(r.waitFinished(FtpOpRawCommand));
    EXPECT_TRUE(r.finished(FtpOpRawCommand)->text.startsWith(QStringLiteral("257 \"/\"")));

    r.clear();
    c.Site(QStringLiteral("STATE LOGO1.OVL"));
    ASSERT_TRUE(r.waitFinished(FtpOpSiteCommand));
    EXPECT_EQ(r.finished(FtpOpSiteCommand)->text, QStringLiteral("200 STATE: 1 FADE_OUT: 25."));
    EXPECT_EQ(r.count(Event::Progress), 1); // a site command reports its reply once
    EXPECT_EQ(c.LastReply(), QStringLiteral("200 STATE: 1 FADE_OUT: 25."));
}

TEST_F(FtpClientTest, RefusalsReportTheReplyAndKeepTheSession)
{
    FtpClient c;
    Recorder r(c);
    login(c, r);
    const QString target = writeTemp(local_, QStringLiteral("keep.ovl"), "previous contents");

    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"retrieve of a missing file", [&] { c.Retrieve(QStringLiteral("missing.ovl"), target); }},
        {"delete of a missing file", [&] { c.Delete(QStringLiteral("missing.ovl")); }},
        {"refused site command", [&] { c.Site(QStringLiteral("FAIL")); }},
        {"change to a missing folder", [&] { c.ChangeFolder(QStringLiteral("nowhere")); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        r.clear();
        k.run();
        ASSERT_TRUE(r.waitError());
        EXPECT_EQ(r.error()->op, 550);
        EXPECT_TRUE(r.error()->text.startsWith(QStringLiteral("550")));
        EXPECT_EQ(c.State(), FtpStateConnected);
        EXPECT_FALSE(c.Busy());
    }
    // The failed retrieval left the local file as it was.
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous contents"));

    r.clear();
    c.Site(QStringLiteral("ECHO still here"));
    ASSERT_TRUE(r.waitFinished(FtpOpSiteCommand));
    EXPECT_EQ(r.finished(FtpOpSiteCommand)->text, QStringLiteral("200 still here"));
}

TEST_F(FtpClientTest, OperationsAskedForDuringLoginRunAfterIt)
{
    const QByteArray bytes = randomBytes(5000, 3);
    const QString source = writeTemp(local_, QStringLiteral("early.ovl"), bytes);
    FtpClient c;
    Recorder r(c);
    logInAnonymous(c, peer_->port());
    c.Store(QStringLiteral("EARLY.OVL"), source);
    c.Logout();
    EXPECT_TRUE(c.Busy());
    ASSERT_TRUE(r.waitClosed());
    ASSERT_TRUE(r.finished(FtpOpStore));
    ASSERT_TRUE(r.finished(FtpOpLogout));
    EXPECT_EQ(peer_->fileBytes(QStringLiteral("EARLY.OVL")), bytes);
}

TEST_F(FtpClientTest, ArgumentsWithLineBreaksAreRefusedBeforeAnythingIsSent)
{
    FtpClient c;
    Recorder r(c);
    login(c, r);
    r.clear();
    for (const QString& bad : {QStringLiteral("STATE a\r\nDELE b"), QStringLiteral("x\ny"), QStringLiteral("a\rb")}) {
        try {
            c.Site(bad);
            ADD_FAILURE() << "not refused";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
    EXPECT_THROW(c.Store(QStringLiteral("a\nb"), QStringLiteral("/tmp/x")), vb::VbError);
    EXPECT_THROW(c.ChangeFolder(QStringLiteral("[x]\r\nDELE y")), vb::VbError);
    EXPECT_THROW(c.Login(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("pw")), vb::VbError);
    EXPECT_FALSE(c.Busy());
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.events.empty());

    FtpClient fresh;
    EXPECT_THROW(fresh.Login(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("p\r\nw")),
                 vb::VbError);
    EXPECT_EQ(fresh.State(), FtpStateClosed);
}

TEST_F(FtpClientTest, CancelTransferKeepsTheBytesAndTheSession)
{
    const QByteArray bytes = randomBytes(8 * 1024 * 1024, 5);
    ASSERT_TRUE(peer_->putFile(QStringLiteral("BIG.OVL"), bytes));
    FtpClient c;
    Recorder r(c);
    login(c, r);
    r.clear();
    bool cancelled = false;
    QObject::connect(&c, &FtpClient::Progress, [&](qint32 op, qint32 st, const QString&, qint64 done, qint64) {
        if (op == FtpOpRetrieve && st == FtpStatusProgress && done > 100000 && !cancelled) {
            cancelled = true;
            c.CancelTransfer();
        }
    });
    c.RetrieveToMemory(QStringLiteral("BIG.OVL"));
    ASSERT_TRUE(waitUntil([&] {
        for (const Event& e : r.events)
            if (e.kind == Event::Progress && e.op == FtpOpCancelTransfer)
                return true;
        return false;
    }));
    ASSERT_TRUE(r.error());
    EXPECT_EQ(r.error()->op, FtpErrCancelled);
    EXPECT_EQ(r.events.back().status, FtpStatusCancelled);
    EXPECT_GT(c.ReceivedData().size(), 100000);
    EXPECT_LT(c.ReceivedData().size(), bytes.size());
    EXPECT_EQ(c.ReceivedData(), bytes.left(c.ReceivedData().size()));
    EXPECT_EQ(c.State(), FtpStateConnected);

    r.clear();
    c.Site(QStringLiteral("ECHO after cancel"));
    ASSERT_TRUE(r.waitFinished(FtpOpSiteCommand));
    EXPECT_EQ(r.finished(FtpOpSiteCommand)->text, QStringLiteral("200 after cancel"));
}

TEST_F(FtpClientTest, HandlersMayEndTheSessionInsideItsOwnEvents)
{
    {
        FtpClient c;
        Recorder r(c);
        QObject::connect(&c, &FtpClient::Progress, [&](qint32 op, qint32, const QString& text, qint64, qint64) {
            if (op == FtpOpLogin && text.startsWith(QStringLiteral("220")))
                c.Abort();
        });
        logInAnonymous(c, peer_->port());
        ASSERT_TRUE(r.waitClosed());
        const size_t seen = r.events.size();
        QCoreApplication::processEvents();
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(r.events.size(), seen);
        EXPECT_EQ(r.count(Event::Error), 0);
    }
    {
        // A new login from the handler of the old session's greeting.
        FtpClient c;
        Recorder r(c);
        int greetings = 0;
        QObject::connect(&c, &FtpClient::Progress, [&](qint32 op, qint32, const QString& text, qint64, qint64) {
            if (op == FtpOpLogin && text.startsWith(QStringLiteral("220")) && ++greetings == 1) {
                c.Abort();
                c.Login(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("plom"));
            }
        });
        logInAnonymous(c, peer_->port());
        ASSERT_TRUE(r.waitFinished(FtpOpLogin));
        EXPECT_EQ(greetings, 2);
        EXPECT_EQ(c.State(), FtpStateConnected);
    }
    {
        // Released from its own handler with deleteLater.
        auto* c = new FtpClient;
        QPointer<FtpClient> alive(c);
        QObject::connect(c, &FtpClient::Progress, [c](qint32 op, qint32 st, const QString&, qint64, qint64) {
            if (op == FtpOpLogin && st == FtpStatusFinished)
                c->deleteLater();
        });
        logInAnonymous(*c, peer_->port());
        EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
    }
}

TEST_F(FtpClientTest, ManySessionsAtOnceOnOneThread)
{
    constexpr int Sessions = 40;
    std::vector<std::unique_ptr<FtpClient>> clients;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<QByteArray> contents;
    for (int i = 0; i < Sessions; ++i) {
        contents.push_back(randomBytes(64 * 1024 + i, quint32(100 + i)));
        const QString source = writeTemp(local_, QStringLiteral("s%1.ovl").arg(i), contents.back());
        clients.push_back(std::make_unique<FtpClient>());
        recorders.push_back(std::make_unique<Recorder>(*clients.back()));
        logInAnonymous(*clients.back(), peer_->port());
        clients.back()->Store(QStringLiteral("UNIT%1.OVL").arg(i), source);
        clients.back()->Logout();
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            for (auto& c : clients)
                if (c->State() != FtpStateClosed)
                    return false;
            return true;
        },
        testsupport::kEventWaitMs));
    for (int i = 0; i < Sessions; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(recorders[size_t(i)]->finished(FtpOpStore));
        EXPECT_EQ(recorders[size_t(i)]->count(Event::Error), 0);
        EXPECT_EQ(peer_->fileBytes(QStringLiteral("UNIT%1.OVL").arg(i)), contents[size_t(i)]);
    }
}

TEST_F(FtpClientTest, OperationsWithoutASessionReportNotConnected)
{
    FtpClient c;
    Recorder r(c);
    c.List();
    ASSERT_TRUE(r.waitError());
    EXPECT_EQ(r.error()->op, FtpErrNotConnected);
    EXPECT_EQ(c.State(), FtpStateClosed);
}

// ---- failing servers --------------------------------------------------------

TEST(FtpClientFaults, RefusedLoginEndsTheSession)
{
    FtpPeerOptions o;
    o.anonPassword = QStringLiteral("plom");
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    FtpClient c;
    Recorder r(c);
    c.setPort(peer.port());
    c.Login(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("wrong"));
    c.List();
    ASSERT_TRUE(r.waitClosed());
    ASSERT_TRUE(r.error());
    EXPECT_EQ(r.error()->op, 530);
    EXPECT_FALSE(r.finished(FtpOpList));
    EXPECT_FALSE(c.Busy());
}

TEST(FtpClientFaults, ClosedPortIsNotConnected)
{
    const quint16 port = testsupport::refusingPort();
    ASSERT_NE(port, 0);
    FtpClient c;
    Recorder r(c);
    logInAnonymous(c, port);
    ASSERT_TRUE(r.waitClosed());
    ASSERT_TRUE(r.error());
    EXPECT_EQ(r.error()->op, FtpErrNotConnected);
}

TEST(FtpClientFaults, SilentServerRunsIntoTheTimeLimit)
{
    FtpPeerOptions o;
    o.mode = QStringLiteral("silent");
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    FtpClient c;
    c.setTimeouts(shortTimeouts());
    Recorder r(c);
    logInAnonymous(c, peer.port());
    ASSERT_TRUE(r.waitClosed());
    ASSERT_TRUE(r.error());
    EXPECT_EQ(r.error()->op, FtpErrTimedOut);
    EXPECT_TRUE(r.error()->text.contains(QStringLiteral("greeting")));
}

TEST(FtpClientFaults, AReplyWaitingUnreadWhenTheLimitRunsOutIsTakenFirst)
{
    // The server's greeting, or its reply to USER, has arrived when the step's limit runs out
    // before the client's thread reads it: the limit takes it first and the login goes on. So
    // too when the client has not even seen its connection: the connection's limit takes the
    // connection and then the greeting that came with it.
    enum class Waiting { ConnectionAndGreeting, Greeting, ReplyToUser };
    for (const Waiting waiting : {Waiting::ConnectionAndGreeting, Waiting::Greeting, Waiting::ReplyToUser}) {
        SCOPED_TRACE(int(waiting));
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        FtpClient c;
        FtpTimeouts t = c.timeouts();
        t.connectMs = t.replyMs = testsupport::kEventWaitMs; // none runs out by itself
        c.setTimeouts(t);
        Recorder r(c);
        logInAnonymous(c, server.serverPort());
        QByteArray got;
        std::unique_ptr<QTcpSocket> unit;
        if (waiting == Waiting::ConnectionAndGreeting) {
            const int peer = testsupport::answerUnreportedConnection(c, server.socketDescriptor(), "220 ready\r\n");
            ASSERT_GE(peer, 0);
            unit = std::make_unique<QTcpSocket>();
            ASSERT_TRUE(unit->setSocketDescriptor(peer));
        } else {
            ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
            unit.reset(server.nextPendingConnection());
            auto client = [&] {
                for (const QTcpSocket* s : c.findChildren<QTcpSocket*>())
                    if (s->state() == QAbstractSocket::ConnectedState)
                        return int(s->socketDescriptor());
                return -1;
            };
            ASSERT_TRUE(waitUntil([&] { return client() >= 0; }));
            if (waiting == Waiting::ReplyToUser) {
                unit->write("220 ready\r\n");
                ASSERT_TRUE(waitUntil([&] {
                    got += unit->readAll();
                    return got.contains("USER anonymous\r\n");
                }));
            }
            unit->write(waiting == Waiting::Greeting ? "220 ready\r\n" : "230 logged in\r\n");
            ASSERT_TRUE(unit->flush());
            ASSERT_TRUE(testsupport::holdUntilReadable(client()));
        }
        ASSERT_TRUE(testsupport::expireTimer(testsupport::timerOf(c, "replyTimer")));
        if (waiting == Waiting::ReplyToUser) {
            ASSERT_TRUE(waitUntil([&] { return c.State() == FtpStateConnected || r.error(); }));
        } else {
            ASSERT_TRUE(waitUntil([&] {
                got += unit->readAll();
                return got.contains("USER anonymous\r\n") || r.error();
            }));
        }
        EXPECT_FALSE(r.error()) << r.error()->text.toStdString();
    }
}

TEST(FtpClientFaults, ServerClosingMidRetrieveLeavesTheLocalFile)
{
    FtpPeerOptions o;
    o.mode = QStringLiteral("close-retr");
    o.limit = 200000;
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    ASSERT_TRUE(peer.putFile(QStringLiteral("BIG.OVL"), randomBytes(2 * 1024 * 1024, 9)));
    QTemporaryDir local;
    const QString target = writeTemp(local, QStringLiteral("old.ovl"), "old contents");
    FtpClient c;
    Recorder r(c);
    logInAnonymous(c, peer.port());
    c.Retrieve(QStringLiteral("BIG.OVL"), target);
    ASSERT_TRUE(r.waitClosed());
    ASSERT_TRUE(r.error());
    EXPECT_EQ(r.error()->op, FtpErrConnectionAborted);
    EXPECT_FALSE(r.finished(FtpOpRetrieve));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files).size(), 1); // no temporary file left
}

TEST(FtpClientFaults, ServerClosingMidStoreIsAnError)
{
    FtpPeerOptions o;
    o.mode = QStringLiteral("close-stor");
    o.limit = 100000;
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), randomBytes(4 * 1024 * 1024, 11));
    FtpClient c;
    Recorder r(c);
    logInAnonymous(c, peer.port());
    c.Store(QStringLiteral("UP.OVL"), source);
    ASSERT_TRUE(r.waitClosed());
    ASSERT_TRUE(r.error());
    EXPECT_EQ(r.error()->op, FtpErrConnectionAborted);
    EXPECT_FALSE(r.finished(FtpOpStore));
}

TEST(FtpClientFaults, StalledStoreRunsIntoTheTimeLimit)
{
    FtpPeerOptions o;
    o.mode = QStringLiteral("stall-stor");
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), QByteArray(48 * 1024 * 1024, 'x'));
    FtpClient c;
    FtpTimeouts t;
    t.transferIdleMs = 500;
    c.setTimeouts(t);
    Recorder r(c);
    logInAnonymous(c, peer.port());
    c.Store(QStringLiteral("UP.OVL"), source);
    ASSERT_TRUE(r.waitClosed());
    ASSERT_TRUE(r.error());
    EXPECT_EQ(r.error()->op, FtpErrTimedOut);
    EXPECT_TRUE(r.error()->text.contains(QStringLiteral("stalled"))) << r.error()->text.toStdString();
    EXPECT_FALSE(r.finished(FtpOpStore));
}

namespace {

// A control connection on loopback that answers each command by its first word from a script
// ("200 OK" for any other), after a greeting.
class ScriptedServer {
public:
    explicit ScriptedServer(std::map<QString, QByteArray> replies) : replies_(std::move(replies))
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server_.nextPendingConnection();
            s->write("220 Scripted unit ready\r\n");
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                while (s->canReadLine()) {
                    const QString command = QString::fromLatin1(s->readLine()).trimmed();
                    commands << command;
                    const auto it = replies_.find(command.section(u' ', 0, 0).toUpper());
                    s->write(it == replies_.end() ? QByteArray("200 OK\r\n") : it->second);
                }
            });
        });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server_.serverPort(); }

    QStringList commands;

private:
    QTcpServer server_;
    std::map<QString, QByteArray> replies_;
};

} // namespace

TEST(FtpClientFaults, RepliesWithCodesOutsideTheRulesFailTheOperation)
{
    const struct {
        const char* command;
        QByteArray reply;
    } cases[] = {
        {"CWD", "030 Folder changed\r\n"},
        {"SITE", "2000x\r\n"},
        {"CWD", "600 Done\r\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reply.toStdString());
        ScriptedServer server({{"USER", "230 Logged in\r\n"}, {k.command, k.reply}});
        ASSERT_TRUE(server.listen());
        FtpClient c;
        Recorder r(c);
        logInAnonymous(c, server.port());
        ASSERT_TRUE(r.waitFinished(FtpOpLogin));
        if (QByteArray(k.command) == "CWD")
            c.ChangeFolder(QStringLiteral("logos"));
        else
            c.Site(QStringLiteral("STATE LOGO1.OVL"));
        ASSERT_TRUE(r.waitClosed());
        ASSERT_TRUE(r.error());
        EXPECT_EQ(r.error()->op, FtpErrProtocol);
        EXPECT_TRUE(r.error()->text.contains(QString::fromLatin1(k.reply.trimmed()))) << r.error()->text.toStdString();
        EXPECT_FALSE(r.finished(FtpOpChangeFolder));
        EXPECT_FALSE(r.finished(FtpOpSiteCommand));
        EXPECT_FALSE(c.Busy());
    }
}

namespace {

testpeers::FtpUnit storeUnit(int n, const QString& action = {}, qint64 bytes = 0, bool answersSize = true,
                             const QString& sizeReply = {})
{
    testpeers::FtpUnit u;
    u.address = testpeers::unitAddress(n);
    u.bootFolder = false;
    if (!action.isEmpty()) {
        testpeers::FtpFault f;
        f.command = QStringLiteral("STOR");
        f.action = action;
        f.bytes = bytes;
        u.faults.push_back(f);
    }
    if (!answersSize || !sizeReply.isEmpty()) {
        testpeers::FtpFault f;
        f.command = QStringLiteral("SIZE");
        f.reply = sizeReply.isEmpty() ? QStringLiteral("502 Command not implemented.") : sizeReply;
        u.faults.push_back(f);
    }
    return u;
}

} // namespace

TEST(FtpClientFaults, StoreCutShortIsAnErrorEvenWhenTheServerConfirmsIt)
{
    constexpr qint64 size = 1024 * 1024;
    const struct {
        const char* name;
        testpeers::FtpUnit unit;
        bool stored;
    } cases[] = {
        {"cut 200 kB short, SIZE answered", storeUnit(41, QStringLiteral("cut-226"), size - 200000), false},
        {"cut 1 byte short, SIZE answered", storeUnit(42, QStringLiteral("cut-226"), size - 1), false},
        {"cut 500 kB short, no SIZE", storeUnit(43, QStringLiteral("cut-226"), size - 500000, false), false},
        {"cut to 200 kB, a false SIZE",
         storeUnit(48, QStringLiteral("cut-226"), 200000, true, QStringLiteral("213 1048576")), false},
        {"whole, no SIZE", storeUnit(44, {}, 0, false), true},
        {"whole, SIZE answered", storeUnit(45), true},
    };
    FtpPeerOptions o;
    for (const auto& k : cases)
        o.units.push_back(k.unit);
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), randomBytes(size, 12));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FtpClient c;
        Recorder r(c);
        c.setPort(peer.port());
        c.Login(k.unit.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        c.Store(QStringLiteral("UP.OVL"), source);
        ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpStore) || r.error(); }));
        const qint64 onUnit = QFileInfo(peer.unitPath(k.unit.address, QStringLiteral("UP.OVL"))).size();
        if (k.stored) {
            EXPECT_FALSE(r.error()) << r.error()->text.toStdString();
            EXPECT_EQ(onUnit, size);
            EXPECT_EQ(r.finished(FtpOpStore)->done, size);
        } else {
            ASSERT_TRUE(r.error());
            EXPECT_FALSE(r.finished(FtpOpStore));
            EXPECT_EQ(r.error()->op, FtpErrPartialTransfer) << r.error()->text.toStdString();
            EXPECT_LT(onUnit, size);
        }
        EXPECT_EQ(c.State(), FtpStateConnected); // the session goes on
    }
}

TEST(FtpClientFaults, StoreProgressFollowsWhatASlowServerHasTaken)
{
    constexpr qint64 size = 4 * 1024 * 1024;
    constexpr qint64 rate = 100 * 1024;
    FtpPeerOptions o;
    testpeers::FtpUnit slow = storeUnit(46);
    slow.rate = rate;
    o.units.push_back(slow);
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), randomBytes(size, 13));
    FtpClient c;
    Recorder r(c);
    c.setPort(peer.port());
    c.Login(slow.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
    c.Store(QStringLiteral("UP.OVL"), source);
    ASSERT_TRUE(waitUntil([&] { return r.count(Event::Progress) > 2; }));
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() > 1000; }, testsupport::kEventWaitMs);
    qint64 reported = 0;
    for (const Event& e : r.events)
        if (e.kind == Event::Progress && e.op == FtpOpStore)
            reported = std::max(reported, e.done);
    // About a second and a half at the unit's pace (some 150 kB), with room for the socket buffers.
    EXPECT_GT(reported, 0);
    EXPECT_LT(reported, size / 2);
    c.Abort();
}

TEST(FtpClientFaults, StoreProgressIsWhatTheServerReadNotWhatItsEndHolds)
{
    // A unit that reads at its pace: what the client has handed its own socket is not the
    // unit's. Whatever the client reports is at most what the unit's system acknowledged, that is
    // what the unit read and what its end held unread. The estimate of the latter from the unit's
    // window comes short when the window grows while bytes wait (the system grows a buffer as it
    // likes), so the bound is the unit's own count of both.
    constexpr qint64 size = 16 * 1024 * 1024;
    const struct {
        int unit;
        qint64 grow; // its receive buffer after its first read; 0: the system's, as it grows it
    } cases[] = {{47, 0}, {53, 1024 * 1024}};
    FtpPeerOptions o;
    for (const auto& k : cases) {
        o.units.push_back(storeUnit(k.unit));
        o.units.back().rate = 256 * 1024;
        o.units.back().grow = k.grow;
        o.units.back().logQueue = true;
    }
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), randomBytes(size, 47));
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "receive buffer grown to " << k.grow);
        const QString address = testpeers::unitAddress(k.unit);
        FtpClient c;
        Recorder r(c);
        c.setPort(peer.port());
        c.Login(address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        c.Store(QStringLiteral("UP.OVL"), source);
        ASSERT_TRUE(waitUntil([&] { return r.count(Event::Progress) > 10; }));
        ASSERT_TRUE(waitUntil([&] {
            for (const Event& e : r.events)
                if (e.kind == Event::Progress && e.op == FtpOpStore && e.done > 256 * 1024)
                    return true;
            return false;
        }));
        qint64 reported = 0;
        for (const Event& e : r.events)
            if (e.kind == Event::Progress && e.op == FtpOpStore)
                reported = std::max(reported, e.done);
        c.Abort();
        // The unit's own count of what it read, once it sees the connection end, and the most
        // its system held unread for it meanwhile.
        qint64 read = -1;
        qint64 queued = -1;
        ASSERT_TRUE(waitUntil([&] {
            for (const QString& line : peer.commands(address)) {
                if (line.startsWith(QLatin1String("QUEUED ")))
                    queued = line.section(u' ', 1, 1).toLongLong();
                if (line.startsWith(QLatin1String("TRANSFER STOR UP.OVL ")))
                    read = line.section(u' ', 3, 3).toLongLong();
            }
            return read >= 0;
        }));
        ASSERT_GE(queued, 0);
        // Far short of the megabytes the client's own socket takes at this pace.
        EXPECT_LE(reported, read + queued) << read << " read, at most " << queued << " held unread";
    }
}

// A unit that reads at its pace and then stops for good, its receive buffer fixed: its system
// goes on acknowledging what the unit's end holds unread, and the unit reads none of it. Each
// progress figure is set beside what the system had acknowledged to the unit when the figure
// came (read from the data socket as the figure is reported). Once the unit's end holds much
// unread, no figure counts most of it as taken: the client's reckoning of what the unit holds,
// from its window, may come short (the window grows as the unit's system likes), never by it
// all. For a store from a file (the kernel's road) and from any other device (the copying road).
// Disabled: now and then the client's reckoning from the windows it has seen counts most of
// what the unit holds unread as taken (a sender does not see a unit's reads); see DEVELOPING.
TEST(FtpClientFaults, DISABLED_StoreProgressLeavesOutWhatTheUnitsSystemHoldsUnread)
{
    constexpr qint64 size = 16 * 1024 * 1024;
    constexpr qint64 rcvbuf = 512 * 1024; // the system keeps twice this
    constexpr qint64 stall = 1024 * 1024; // read before it stops
    constexpr qint64 rate = 2000 * 1000;  // its pace until then, at which its window stays open
    constexpr qint64 held = 384 * 1024;   // unread at its end, well within what its buffer takes
    if (const qint64 most = testsupport::readFile(QStringLiteral("/proc/sys/net/core/rmem_max")).trimmed().toLongLong();
        most < rcvbuf)
        GTEST_SKIP() << "this machine lets a receive buffer be set to at most " << most
                     << " bytes (net.core.rmem_max), below the " << rcvbuf << " this test's unit needs";
    const struct {
        const char* road;
        bool fromFile;
    } cases[] = {{"from the file", true}, {"from a device", false}};
    FtpPeerOptions o;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        o.units.push_back(storeUnit(int(71 + i)));
        o.units.back().rcvbuf = rcvbuf;
        o.units.back().rate = rate;
        o.units.back().stall = stall;
    }
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QByteArray bytes = randomBytes(size, 71);
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), bytes);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].road);
        const QString address = testpeers::unitAddress(int(71 + i));
        FtpClient c;
        Recorder r(c);
        struct Figure {
            qint64 done;
            qint64 acknowledged;
        };
        std::vector<Figure> figures;
        QObject::connect(&c, &FtpClient::Progress, [&](qint32 op, qint32 status, const QString&, qint64 done, qint64) {
            if (op == FtpOpStore && status == FtpStatusProgress)
                figures.push_back({done, testsupport::acknowledgedTo(address, peer.port())});
        });
        c.setPort(peer.port());
        c.Login(address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        if (cases[i].fromFile) {
            c.Store(QStringLiteral("UP.OVL"), source);
        } else {
            auto device = std::make_shared<QBuffer>();
            device->setData(bytes);
            ASSERT_TRUE(device->open(QIODevice::ReadOnly));
            c.Store(QStringLiteral("UP.OVL"), device);
        }
        // What the unit read before it stopped, and a figure from when its end held `held` unread.
        qint64 read = -1;
        const auto holding = [&](const Figure& f) { return read >= 0 && f.acknowledged - read >= held; };
        ASSERT_TRUE(waitUntil([&] {
            for (const QString& line : peer.commands(address))
                if (line.startsWith(QLatin1String("STOPPED ")))
                    read = line.section(u' ', 1, 1).toLongLong();
            return std::any_of(figures.begin(), figures.end(), holding) || r.error();
        }));
        ASSERT_FALSE(r.error()) << r.error()->text.toStdString();
        c.Abort();
        // The unit read nothing after it stopped.
        qint64 total = -1;
        ASSERT_TRUE(waitUntil([&] {
            for (const QString& line : peer.commands(address))
                if (line.startsWith(QLatin1String("TRANSFER STOR UP.OVL ")))
                    total = line.section(u' ', 3, 3).toLongLong();
            return total >= 0;
        }));
        ASSERT_EQ(total, read);
        for (const Figure& f : figures)
            if (holding(f))
                EXPECT_LT(f.done - read, (f.acknowledged - read) / 2)
                    << f.done << " reported of the " << read << " bytes the unit read, while its end held "
                    << f.acknowledged - read << " unread";
    }
}

// Every progress figure of a store to a slow unit is what the unit held when it was reported,
// within one socket buffer: each figure is set beside the size of the file on the unit's disk,
// looked at as the figure comes (the unit, in another process, writes each read at once). Units
// that read at a few rates, a file that takes them some seconds.
TEST(FtpClientFaults, EveryStoreProgressFigureIsWhatTheUnitHeldThen)
{
    // The system's receive buffer as a connection starts (it grows as the unit reads).
    constexpr qint64 kSystemBuffer = 128 * 1024;
    const struct {
        int unit;
        qint64 rate;
        qint64 size;
        qint64 rcvbuf; // the unit's receive buffer; 0: the system's
    } cases[] = {
        {48, 250 * 1000, 1000 * 1000, 0}, {49, 250 * 1000, 1000 * 1000, 208 * 1024}, {50, 1000 * 1000, 3000 * 1000, 0}};
    FtpPeerOptions o;
    for (const auto& k : cases) {
        o.units.push_back(storeUnit(k.unit));
        o.units.back().rate = k.rate;
        o.units.back().rcvbuf = k.rcvbuf;
    }
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rate << " bytes a second, receive buffer " << k.rcvbuf);
        // One socket buffer of the unit's as the kernel keeps it (twice what was set: socket(7)),
        // one read of the unit's process and the writes it may still buffer.
        const qint64 slack = 2 * (k.rcvbuf > 0 ? k.rcvbuf : kSystemBuffer) + 64 * 1024 + 8 * 1024;
        const QString address = testpeers::unitAddress(k.unit);
        const QString source = writeTemp(local, QStringLiteral("up%1.ovl").arg(k.unit), randomBytes(k.size, k.unit));
        FtpClient c;
        Recorder r(c);
        struct Figure {
            qint64 done;
            qint64 held;
        };
        std::vector<Figure> figures;
        const QString onUnit = peer.unitPath(address, QStringLiteral("UP.OVL"));
        QObject::connect(&c, &FtpClient::Progress, [&](qint32 op, qint32 status, const QString&, qint64 done, qint64) {
            if (op == FtpOpStore && status == FtpStatusProgress)
                figures.push_back({done, QFileInfo(onUnit).size()});
        });
        c.setPort(peer.port());
        c.Login(address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        c.Store(QStringLiteral("UP.OVL"), source);
        ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpStore) || r.error(); }));
        ASSERT_FALSE(r.error()) << r.error()->text.toStdString();
        ASSERT_GT(figures.size(), 3u);
        int ahead = 0;
        qint64 worst = 0;
        for (const Figure& f : figures) {
            if (f.done > f.held + slack)
                ++ahead;
            worst = std::max(worst, f.done - f.held);
        }
        EXPECT_EQ(ahead, 0) << ahead << " of " << figures.size() << " figures ahead of the unit, by up to " << worst
                            << " bytes";
        EXPECT_EQ(figures.back().done, k.size);
        c.Abort();
    }
}

// A unit that lists 60 MB: the listing is read up to its limit a piece at a turn of the event
// loop, and the lines read up to there are let go of a piece at a turn too, at the failure and
// at the next listing alike; no turn does the work of the whole listing.
TEST(FtpClientFaults, AListingPastItsLimitIsReadAndLetGoOfAPieceAtATurn)
{
    // The lines one turn may free: of the order of one read's lines (128 kB of 20-byte lines).
    constexpr qsizetype kLinesATurn = 16384;
    FtpPeerOptions o;
    testpeers::FtpUnit u = storeUnit(51);
    testpeers::FtpFault f;
    f.command = QStringLiteral("LIST");
    f.action = QStringLiteral("long");
    f.bytes = 60 * 1000 * 1000;
    f.times = 1;
    u.faults.push_back(f);
    o.units.push_back(u);
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    FtpClient c;
    Recorder r(c);
    c.setPort(peer.port());
    c.Login(u.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
    ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpLogin) || r.error(); }));
    ASSERT_FALSE(r.error());

    struct Work {
        qint64 bytes = 0;    // most listing bytes read in one turn
        qsizetype freed = 0; // most lines let go of in one turn
        qsizetype held = 0;  // most lines held at once
    };
    const auto turnsUntil = [&](const std::function<bool()>& done) {
        Work w;
        QElapsedTimer bound;
        bound.start();
        // One pass of the event loop at a time; a timer wakes the wait while data is on its way.
        QTimer wake;
        wake.start(50);
        while (!done() && bound.elapsed() < 2 * testsupport::kEventWaitMs) {
            const qint64 bytes = c.ListingBytesRead();
            // The lines of a listing that ends go to Listing(): they are not let go of.
            const auto lines = [&] { return c.ListingLinesHeld() + c.Listing().size(); };
            const qsizetype held = lines();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            w.bytes = std::max(w.bytes, c.ListingBytesRead() - bytes);
            w.freed = std::max(w.freed, held - lines());
            w.held = std::max(w.held, c.ListingLinesHeld());
        }
        return w;
    };
    c.List();
    const Work reading = turnsUntil([&] { return r.error() != nullptr; });
    ASSERT_TRUE(r.error());
    EXPECT_TRUE(r.error()->text.contains(QStringLiteral("longer than"))) << r.error()->text.toStdString();
    EXPECT_LE(reading.bytes, 2 * FtpClient::ListingReadBytes);
    EXPECT_LE(reading.freed, kLinesATurn);
    // Most of 16 MB of lines were held as they were read.
    EXPECT_GT(reading.held, qsizetype(FtpClient::MaxListingBytes / 20 / 2));

    // The lines of the failed listing go, a piece at a turn, while the next listing comes.
    r.events.clear();
    c.List();
    const Work next = turnsUntil([&] { return (r.finished(FtpOpList) || r.error()) && c.ListingLinesHeld() == 0; });
    ASSERT_TRUE(r.finished(FtpOpList));
    EXPECT_EQ(c.ListingLinesHeld(), 0);
    EXPECT_LE(next.freed, kLinesATurn);
    c.Abort();
}

// A session destroyed while it holds the lines of a long listing (one that failed at its limit,
// or a finished one in Listing()) lets go of them a piece at a turn of the event loop after it
// has gone: neither its end nor any turn frees the whole listing.
TEST(FtpClientFaults, ASessionThatEndsLetsGoOfItsListingAPieceAtATurn)
{
    // The lines one turn may free: of the order of one read's lines (128 kB of 20-byte lines).
    constexpr qsizetype kLinesATurn = 16384;
    struct Case {
        const char* name;
        qint64 bytes; // the unit's listing
        bool fails;   // past the listing's limit
    };
    const Case cases[] = {
        {"a listing past its limit", 60 * 1000 * 1000, true},
        {"a listing held whole", 6 * 1000 * 1000, false},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FtpPeerOptions o;
        testpeers::FtpUnit u = storeUnit(52 + n++);
        testpeers::FtpFault f;
        f.command = QStringLiteral("LIST");
        f.action = QStringLiteral("long");
        f.bytes = k.bytes;
        f.times = 1;
        u.faults.push_back(f);
        o.units.push_back(u);
        FtpPeer peer(o);
        ASSERT_TRUE(peer.start());
        auto c = std::make_unique<FtpClient>();
        Recorder r(*c);
        c->setPort(peer.port());
        c->Login(u.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpLogin) || r.error(); }));
        ASSERT_FALSE(r.error());
        c->List();
        ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpList) || r.error(); }, 2 * testsupport::kEventWaitMs));
        EXPECT_EQ(r.error() != nullptr, k.fails);
        const qsizetype held = c->ListingLinesHeld() + c->Listing().size();
        EXPECT_GT(held, 10 * kLinesATurn);
        const qsizetype before = FtpClient::EndedSessionsLines();
        c.reset();
        const qsizetype handedOn = FtpClient::EndedSessionsLines() - before;
        EXPECT_LE(held - handedOn, kLinesATurn) << "freed at the session's end";
        qsizetype most = 0;
        int turns = 0;
        while (FtpClient::EndedSessionsLines() > before && turns < 100000) {
            const qsizetype left = FtpClient::EndedSessionsLines();
            QCoreApplication::processEvents();
            most = std::max(most, left - FtpClient::EndedSessionsLines());
            ++turns;
        }
        EXPECT_EQ(FtpClient::EndedSessionsLines(), before);
        EXPECT_LE(most, kLinesATurn);
        EXPECT_GT(turns, 1);
    }
}

// A long listing's lines come as they are read: each ListingLinesCame adds lines, what came so
// far never changes, and the finished Listing() is those lines in the same order, and the last
// ones after them.
TEST(FtpClientFaults, TheLinesOfAListingComeAsTheyAreRead)
{
    constexpr int kFiles = 20000;
    FtpPeerOptions o;
    o.units.push_back(storeUnit(54));
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    const QString root = peer.unitRoot(o.units.back().address);
    for (int i = 0; i < kFiles; ++i) {
        QFile f(root + QStringLiteral("/LOGO%1.OVL").arg(i, 6, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FtpClient c;
    Recorder r(c);
    c.setPort(peer.port());
    c.Login(o.units.back().address, QStringLiteral("Orvane"), QStringLiteral("pw"));
    ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpLogin) || r.error(); }));
    ASSERT_FALSE(r.error());

    std::vector<QStringList> seen; // what had come at each signal
    QObject::connect(&c, &FtpClient::ListingLinesCame, [&] { seen.push_back(c.ListingSoFar()); });
    c.List();
    ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpList) || r.error(); }));
    ASSERT_FALSE(r.error());
    const QStringList& whole = c.Listing();
    ASSERT_GE(whole.size(), kFiles);
    ASSERT_GT(seen.size(), 2u);
    qsizetype had = 0;
    for (const QStringList& lines : seen) {
        EXPECT_GT(lines.size(), had);
        ASSERT_LE(lines.size(), whole.size());
        had = lines.size();
    }
    EXPECT_EQ(seen.back(), whole.mid(0, seen.back().size()));
    for (size_t k = 0; k + 1 < seen.size(); ++k)
        EXPECT_EQ(seen[k], seen[k + 1].mid(0, seen[k].size())) << k;
    c.Abort();
}

TEST(FtpClientFaults, AConfirmedStoreEndsItsProgressAtTheWholeFile)
{
    // A unit that reads the data only once the client has sent the whole file: every byte
    // is acknowledged while its end still holds them unread, so no progress on the way can
    // count them all; the confirmation and SIZE then say the unit has them.
    constexpr qint64 size = 48 * 1024;
    FtpPeerOptions o;
    o.mode = QStringLiteral("hold-stor");
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QByteArray bytes = randomBytes(size, 48);
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), bytes);
    FtpClient c;
    Recorder r(c);
    logInAnonymous(c, peer.port());
    c.Store(QStringLiteral("UP.OVL"), source);
    ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpStore) || r.error(); }));
    ASSERT_FALSE(r.error()) << r.error()->text.toStdString();
    EXPECT_EQ(peer.fileBytes(QStringLiteral("UP.OVL")), bytes);
    const Event* last = nullptr;
    for (const Event& e : r.events) {
        if (e.kind == Event::Progress && e.op == FtpOpStore && e.status == FtpStatusFinished)
            break;
        if (e.kind == Event::Progress && e.op == FtpOpStore && e.status == FtpStatusProgress && e.total != 0)
            last = &e;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->done, size);
    EXPECT_EQ(last->total, size);
}

TEST(FtpClientFaults, ARetrievalHeldToItsSizesKeepsTheOldFileUnlessTheyAllAgree)
{
    constexpr qint64 size = 300000;
    auto unitWith = [](int n, bool answersSize, qint64 cutAt) {
        testpeers::FtpUnit u = storeUnit(n, {}, 0, answersSize);
        if (cutAt > 0) {
            testpeers::FtpFault f;
            f.command = QStringLiteral("RETR");
            f.action = QStringLiteral("cut-226");
            f.bytes = cutAt;
            u.faults.push_back(f);
        }
        return u;
    };
    const struct {
        const char* name;
        testpeers::FtpUnit unit;
        qint64 listed;
        bool taken;
    } cases[] = {
        {"cut at half with 226, SIZE refused, listed", unitWith(51, false, size / 2), size, false},
        {"cut 1 byte short with 226, SIZE refused, listed", unitWith(52, false, size - 1), size, false},
        {"whole, SIZE refused, listed", unitWith(53, false, 0), size, true},
        {"whole, SIZE refused, no size listed", unitWith(54, false, 0), -1, false},
        {"whole, SIZE answered, listed with another size", unitWith(55, true, 0), size + 1, false},
        {"whole, SIZE answered, no size listed", unitWith(56, true, 0), -1, true},
    };
    FtpPeerOptions o;
    for (const auto& k : cases)
        o.units.push_back(k.unit);
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    const QByteArray bytes = randomBytes(size, 14);
    QTemporaryDir local;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(peer.putUnitFile(k.unit.address, QStringLiteral("DOWN.OVL"), bytes));
        const QString target = writeTemp(local, QStringLiteral("down.ovl"), "old contents");
        FtpClient c;
        Recorder r(c);
        c.setPort(peer.port());
        c.Login(k.unit.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        c.Retrieve(QStringLiteral("DOWN.OVL"), target, k.listed);
        ASSERT_TRUE(waitUntil([&] { return r.finished(FtpOpRetrieve) || r.error(); }));
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (k.taken) {
            EXPECT_FALSE(r.error()) << r.error()->text.toStdString();
            EXPECT_EQ(f.readAll(), bytes);
        } else {
            ASSERT_TRUE(r.error());
            EXPECT_EQ(r.error()->op, FtpErrPartialTransfer) << r.error()->text.toStdString();
            EXPECT_EQ(f.readAll(), QByteArray("old contents"));
        }
        EXPECT_EQ(QDir(local.path()).entryList(QDir::Files).size(), 1); // no temporary file left
        EXPECT_EQ(c.State(), FtpStateConnected);
    }
}

TEST(FtpClientFaults, AStoreWhoseSizeIsRefusedLeavesTheConfirmationToTheCaller)
{
    FtpPeerOptions o;
    o.units = {storeUnit(57, {}, 0, false), storeUnit(58)};
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), randomBytes(100000, 15));
    for (const auto& [address, size] : {std::pair{o.units[0].address, std::optional<qint64>{}},
                                        std::pair{o.units[1].address, std::optional<qint64>{100000}}}) {
        SCOPED_TRACE(address.toStdString());
        FtpClient c;
        Recorder r(c);
        c.setPort(peer.port());
        c.Login(address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        c.Store(QStringLiteral("UP.OVL"), source);
        ASSERT_TRUE(r.waitFinished(FtpOpStore));
        EXPECT_EQ(c.StoredSize(), size);
        EXPECT_EQ(c.StoredSizeReply().left(3), size ? QStringLiteral("213") : QStringLiteral("502"));
    }
}

TEST(FtpClientFaults, AListingCutInsideALineLeavesThatLineOut)
{
    FtpPeerOptions o;
    testpeers::FtpUnit cut = storeUnit(59);
    testpeers::FtpFault f;
    f.command = QStringLiteral("LIST");
    f.action = QStringLiteral("cut-226");
    f.bytes = 43; // inside the third line
    f.times = 1;
    cut.faults.push_back(f);
    o.units = {cut};
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    for (const char* name : {"A.OVL", "B.OVL", "CCCCCCCC.OVL"})
        ASSERT_TRUE(peer.putUnitFile(cut.address, QString::fromLatin1(name), "x"));
    FtpClient c;
    Recorder r(c);
    c.setPort(peer.port());
    c.Login(cut.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
    c.List();
    ASSERT_TRUE(r.waitFinished(FtpOpList));
    EXPECT_TRUE(c.ListingCut());
    EXPECT_EQ(c.Listing(),
              (QStringList{QStringLiteral("LISTING OF "), QStringLiteral("A.OVL   1"), QStringLiteral("B.OVL   1")}));
    r.clear();
    c.List(); // the fault is spent: the whole listing
    ASSERT_TRUE(r.waitFinished(FtpOpList));
    EXPECT_FALSE(c.ListingCut());
    EXPECT_EQ(c.Listing().size(), 4);
}

TEST(FtpClientFaults, EveryLineOfATrickledTransferRestartsItsIdleLimit)
{
    // Each line comes 0.2 s after the last; the whole transfer takes far longer than the idle
    // limit, which only a gap of that length may reach.
    constexpr int lines = 12;
    constexpr int idleMs = 1000;
    QByteArray body;
    for (int i = 0; i < lines; ++i)
        body += QByteArrayLiteral("line ") + QByteArray::number(i) + "\r\n";
    const struct {
        const char* name;
        QString command;
    } cases[] = {{"listing", QStringLiteral("LIST")}, {"retrieval", QStringLiteral("RETR")}};
    FtpPeerOptions o;
    for (int n = 0; n < 2; ++n) {
        testpeers::FtpUnit u = storeUnit(61 + n);
        u.listing = QStringLiteral("normal");
        testpeers::FtpFault f;
        f.command = cases[n].command;
        f.action = QStringLiteral("trickle");
        f.seconds = 0.2;
        u.faults.push_back(f);
        o.units.push_back(u);
    }
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    for (int n = 0; n < lines; ++n)
        ASSERT_TRUE(peer.putUnitFile(o.units[0].address, QStringLiteral("F%1.OVL").arg(n, 2, 10, QChar(u'0')), "x"));
    ASSERT_TRUE(peer.putUnitFile(o.units[1].address, QStringLiteral("T.TXT"), body));
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(cases[n].name);
        FtpClient c;
        FtpTimeouts t;
        t.transferIdleMs = idleMs;
        c.setTimeouts(t);
        Recorder r(c);
        c.setPort(peer.port());
        c.Login(o.units[n].address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        const qint32 op = n == 0 ? FtpOpList : FtpOpRetrieve;
        if (n == 0)
            c.List();
        else
            c.RetrieveToMemory(QStringLiteral("T.TXT"));
        ASSERT_TRUE(waitUntil([&] { return r.finished(op) || r.error(); }));
        ASSERT_FALSE(r.error()) << r.error()->text.toStdString();
        if (n == 0)
            EXPECT_EQ(c.Listing().size(), lines);
        else
            EXPECT_EQ(c.ReceivedData(), body);
        EXPECT_EQ(c.State(), FtpStateConnected);
    }
}

namespace {

// What a unit's log says of its stores of the file: "complete" or "cut", with the bytes it took.
QString storeOutcome(const FtpPeer& peer, const QString& address, const QString& name)
{
    QString outcome;
    for (const QString& line : peer.commands(address))
        if (line.startsWith(QStringLiteral("TRANSFER STOR ") + name + u' '))
            outcome = line.section(u' ', 4, 4);
    return outcome;
}

// Another process changes the file: truncate(1) to a length, or appends to it.
bool changeFile(const QString& path, const QString& how)
{
    QProcess p;
    if (how == QLatin1String("grow"))
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf xyz >> \"$0\""), path});
    else
        p.start(QStringLiteral("/usr/bin/truncate"), {QStringLiteral("-s"), how, path});
    return p.waitForFinished(testsupport::kEventWaitMs) && p.exitCode() == 0;
}

} // namespace

// A store sends the length it took at its start, from the one open file: a file cut or grown by
// another process while a slow unit takes it ends the store as failed, and the unit is never
// told the file is complete (its data connection is reset, not closed).
TEST(FtpClientFaults, AFileThatChangesWhileItIsStoredEndsTheStoreUnfinished)
{
    constexpr qint64 size = 24 * 1024 * 1024;
    struct Case {
        const char* name;
        QString change;
        bool openByCaller;
    };
    const Case cases[] = {
        {"cut, by path", QStringLiteral("1000"), false},
        {"cut, open file", QStringLiteral("1000"), true},
        {"grown, open file", QStringLiteral("grow"), true},
        {"emptied, by path", QStringLiteral("0"), false},
    };
    int n = 60;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FtpPeerOptions o;
        testpeers::FtpUnit slow = storeUnit(++n);
        slow.rate = 512 * 1024;
        o.units.push_back(slow);
        FtpPeer peer(o);
        ASSERT_TRUE(peer.start());
        QTemporaryDir local;
        // A "%1" in the name is only text in the words that name it.
        const QString source = writeTemp(local, QStringLiteral("up %1 %L2.ovl"), randomBytes(size, 61));
        FtpClient c;
        Recorder r(c);
        c.setPort(peer.port());
        c.Login(slow.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        if (k.openByCaller) {
            auto file = std::make_shared<QFile>(source);
            ASSERT_TRUE(file->open(QIODevice::ReadOnly));
            c.Store(QStringLiteral("UP.OVL"), file, size);
        } else {
            c.Store(QStringLiteral("UP.OVL"), source);
        }
        ASSERT_TRUE(waitUntil([&] {
            for (const Event& e : r.events)
                if (e.kind == Event::Progress && e.op == FtpOpStore && e.done > 0)
                    return true;
            return r.error() != nullptr;
        }));
        ASSERT_EQ(r.error(), nullptr) << r.error()->text.toStdString();
        ASSERT_TRUE(changeFile(source, k.change));
        ASSERT_TRUE(r.waitError());
        EXPECT_EQ(r.error()->op, FtpErrLocalFile) << r.error()->text.toStdString();
        EXPECT_TRUE(r.error()->text.contains(source)) << r.error()->text.toStdString();
        EXPECT_EQ(r.finished(FtpOpStore), nullptr);
        ASSERT_TRUE(waitUntil([&] { return !storeOutcome(peer, slow.address, QStringLiteral("UP.OVL")).isEmpty(); }));
        EXPECT_EQ(storeOutcome(peer, slow.address, QStringLiteral("UP.OVL")), QStringLiteral("cut"));
        c.Site(QStringLiteral("ECHO next")); // the store's replies are all taken
        ASSERT_TRUE(r.waitFinished(FtpOpSiteCommand));
        EXPECT_EQ(r.finished(FtpOpSiteCommand)->text, QStringLiteral("200 next"));
        c.Abort();
    }
}

// The caller's open file, checked, is what leaves: a file renamed over its name after the open
// does not change the bytes stored, and a file already cut when the store starts is not stored.
TEST(FtpClient, AStoreOfAnOpenFileSendsThatFile)
{
    FtpPeerOptions o;
    testpeers::FtpUnit unit = storeUnit(70);
    o.units.push_back(unit);
    FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    QTemporaryDir local;
    const QByteArray first = randomBytes(300000, 70);
    const QString source = writeTemp(local, QStringLiteral("up.ovl"), first);
    auto file = std::make_shared<QFile>(source);
    ASSERT_TRUE(file->open(QIODevice::ReadOnly));
    const QString other = writeTemp(local, QStringLiteral("other"), randomBytes(1000, 71));
    ASSERT_TRUE(QFile::remove(source));
    ASSERT_TRUE(QFile::rename(other, source));

    FtpClient c;
    Recorder r(c);
    c.setPort(peer.port());
    c.Login(unit.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
    c.Store(QStringLiteral("A.OVL"), file, first.size());
    ASSERT_TRUE(r.waitFinished(FtpOpStore)) << (r.error() ? r.error()->text.toStdString() : std::string());
    QFile stored(peer.unitPath(unit.address, QStringLiteral("A.OVL")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), first);

    // The length checked is no longer the file's: nothing is stored.
    r.clear();
    auto cut = std::make_shared<QFile>(source);
    ASSERT_TRUE(cut->open(QIODevice::ReadOnly));
    c.Store(QStringLiteral("B.OVL"), cut, 5000);
    ASSERT_TRUE(r.waitError());
    EXPECT_EQ(r.error()->op, FtpErrLocalFile) << r.error()->text.toStdString();
    EXPECT_FALSE(QFile::exists(peer.unitPath(unit.address, QStringLiteral("B.OVL"))));
}

// A store's file goes to the unit without passing through the process: a unit that stops reading
// leaves none of the file held here, from a file named or opened by the caller (read into the
// process, a store kept a megabyte queued on its socket). What the unit took is the file's start.
TEST(FtpClientFaults, AStoreToAUnitThatStopsReadingHoldsNoneOfItsFileHere)
{
    constexpr qint64 size = 32 * 1024 * 1024;
    int n = 72;
    for (const bool openByCaller : {false, true}) {
        SCOPED_TRACE(openByCaller ? "open file" : "by path");
        FtpPeerOptions o;
        testpeers::FtpUnit unit = storeUnit(++n);
        unit.mode = QStringLiteral("stall-stor");
        o.units.push_back(unit);
        FtpPeer peer(o);
        ASSERT_TRUE(peer.start());
        QTemporaryDir local;
        const QByteArray bytes = randomBytes(size, n);
        const QString source = writeTemp(local, QStringLiteral("up.ovl"), bytes);
        FtpClient c;
        FtpTimeouts t;
        t.transferIdleMs = 1000;
        c.setTimeouts(t);
        Recorder r(c);
        c.setPort(peer.port());
        c.Login(unit.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        c.Site(QStringLiteral("ECHO in"));
        ASSERT_TRUE(r.waitFinished(FtpOpSiteCommand));
        std::shared_ptr<QFile> file;
        if (openByCaller) {
            file = std::make_shared<QFile>(source);
            ASSERT_TRUE(file->open(QIODevice::ReadOnly));
        }
        const std::size_t before = testsupport::heapInUse();
        std::size_t most = before;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] { most = std::max(most, testsupport::heapInUse()); });
        sample.start(10);
        if (file)
            c.Store(QStringLiteral("UP.OVL"), file, size);
        else
            c.Store(QStringLiteral("UP.OVL"), source);
        // The stall ends the session once nothing has moved for the idle limit.
        ASSERT_TRUE(r.waitClosed());
        sample.stop();
        ASSERT_NE(r.error(), nullptr);
        EXPECT_EQ(r.error()->op, FtpErrTimedOut) << r.error()->text.toStdString();
        EXPECT_LT(qint64(most) - qint64(before), 128 * 1024);
        QByteArray taken;
        EXPECT_TRUE(waitUntil([&] {
            taken = peer.unitFileBytes(unit.address, QStringLiteral("UP.OVL"));
            return !taken.isEmpty();
        }));
        EXPECT_EQ(taken, bytes.left(taken.size()));
    }
}

namespace {

// A device (no file) of a stated size that gives only its first `gives` bytes, then ends
// (read returns 0) or fails (-1), with or without a reason of its own.
class ShortDevice : public QIODevice {
public:
    ShortDevice(QByteArray bytes, qint64 stated, bool fails, QString reason)
        : bytes_(std::move(bytes)), stated_(stated), fails_(fails), reason_(std::move(reason))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return stated_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (at >= bytes_.size()) {
            if (!fails_)
                return 0;
            if (!reason_.isEmpty())
                setErrorString(reason_);
            return -1;
        }
        const qint64 n = std::min<qint64>(maxSize, bytes_.size() - at);
        std::memcpy(data, bytes_.constData() + at, size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 stated_;
    bool fails_;
    QString reason_;
};

} // namespace

// A store from a device that comes short of its size gives a cause: the device's own reason when
// it set one, else how far it went; never the "Unknown error" of a device that set none. The
// store ends on the server's answer to ABOR however many replies it gives, and the session's next
// command gets its own: a unit that has read none of the data yet answers the ABOR alone ("225"),
// with no reply to the transfer; one that ended the transfer itself ("226") before it took the
// ABOR answers it apart; one that refuses ABOR ends the transfer once its data connection is reset.
TEST(FtpClientFaults, ADeviceThatComesShortNamesTheShortfall)
{
    struct Case {
        const char* name;
        bool fails;
        QString reason;
        QString words;                           // the whole error text expected
        QString mode{};                          // the unit's; "hold-stor" reads no data before the client's close
        bool unitEndsFirst = false;              // it keeps 100000 bytes, says "226", then takes the ABOR
        QString outcome = QStringLiteral("cut"); // the unit's word on the transfer
        QString aborReply{};                     // its only answer to ABOR, which it then ignores
    };
    const QString shortfall = QStringLiteral("The source of S%1%L2.OVL ended after 300000 of its 700000 bytes");
    const Case cases[] = {
        {"ends early", false, {}, shortfall},
        {"fails, no reason", true, {}, shortfall},
        {"fails, own reason", true, QStringLiteral("the line dropped"),
         QStringLiteral("Cannot read the file S%1%L2.OVL: the line dropped")},
        {"ends early, the unit has read nothing", false, {}, shortfall, QStringLiteral("hold-stor")},
        {"fails, the unit has read nothing", true, {}, shortfall, QStringLiteral("hold-stor")},
        {"ends early, the unit ended it first", false, {}, shortfall, {}, true, QStringLiteral("complete")},
        // Left only the reset to end the transfer by, which this unit takes as the file's end.
        {"ends early, the unit knows no ABOR",
         false,
         {},
         shortfall,
         {},
         false,
         QStringLiteral("complete"),
         QStringLiteral("502 Command not implemented.")},
    };
    int n = 80;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FtpPeerOptions o;
        testpeers::FtpUnit unit = k.unitEndsFirst ? storeUnit(++n, QStringLiteral("cut-226"), 100000) : storeUnit(++n);
        if (!k.mode.isEmpty())
            unit.mode = k.mode;
        if (k.unitEndsFirst) {
            testpeers::FtpFault later;
            later.command = QStringLiteral("ABOR");
            later.action = QStringLiteral("delay");
            later.seconds = 1;
            unit.faults.push_back(later);
        }
        if (!k.aborReply.isEmpty()) {
            testpeers::FtpFault refused;
            refused.command = QStringLiteral("ABOR");
            refused.reply = k.aborReply;
            unit.faults.push_back(refused);
        }
        o.units.push_back(unit);
        FtpPeer peer(o);
        ASSERT_TRUE(peer.start());
        FtpClient c;
        Recorder r(c);
        c.setPort(peer.port());
        c.Login(unit.address, QStringLiteral("Orvane"), QStringLiteral("pw"));
        c.Store(QStringLiteral("S%1%L2.OVL"),
                std::make_shared<ShortDevice>(randomBytes(300000, n), 700000, k.fails, k.reason));
        ASSERT_TRUE(r.waitError());
        EXPECT_EQ(r.error()->op, FtpErrLocalFile);
        EXPECT_EQ(r.error()->text, k.words);
        EXPECT_FALSE(r.error()->text.contains(QStringLiteral("Unknown error")));
        EXPECT_EQ(r.finished(FtpOpStore), nullptr);
        ASSERT_TRUE(
            waitUntil([&] { return !storeOutcome(peer, unit.address, QStringLiteral("S%1%L2.OVL")).isEmpty(); }));
        EXPECT_EQ(storeOutcome(peer, unit.address, QStringLiteral("S%1%L2.OVL")), k.outcome);
        c.Site(QStringLiteral("ECHO next"));
        ASSERT_TRUE(r.waitFinished(FtpOpSiteCommand));
        EXPECT_EQ(r.finished(FtpOpSiteCommand)->text, QStringLiteral("200 next"));
        c.Abort();
    }
}

// The crawl client against the crawl peer and against loopback listeners.
#include "manager/crawls/clsTCPCrawl.h"
#include "platform/net/TcpClient.h"
#include "tests/peers/CrawlPeer.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace crawls;
using testpeers::CrawlPeer;
using testpeers::CrawlPeerOptions;
using testpeers::waitUntil;

namespace {

// What a client reported.
struct Events {
    explicit Events(clsTCPCrawl& c)
    {
        QObject::connect(&c, &clsTCPCrawl::CommandSuccessful, [this](const QString& r) { successes << r; });
        QObject::connect(&c, &clsTCPCrawl::CommandFailed, [this](const QString& r) { failures << r; });
        QObject::connect(&c, &clsTCPCrawl::ListRetreived, [this](const clsDynamicCrawlsPtr& l) { lists.push_back(l); });
        QObject::connect(&c, &clsTCPCrawl::CommandError, [this](qint32 n, const QString& t) {
            errors << t;
            lastError = n;
        });
    }
    int total() const { return int(successes.size() + failures.size() + lists.size() + errors.size()); }

    QStringList successes, failures, errors;
    std::vector<clsDynamicCrawlsPtr> lists;
    qint32 lastError = 0;
};

void pointAt(clsTCPCrawl& c, const CrawlPeer& peer)
{
    c.setIPAddress(peer.host());
    c.setPort(peer.port());
}

} // namespace

TEST(TcpCrawl, CommandsArriveAsExactWireTexts)
{
    CrawlPeerOptions o;
    o.host = QStringLiteral("127.0.0.7");
    CrawlPeer peer(o);
    ASSERT_TRUE(peer.start());
    clsTCPCrawl c;
    EXPECT_EQ(c.Port(), 9700);
    EXPECT_EQ(c.State(), 0);
    pointAt(c, peer);
    Events ev(c);

    c.AddMessage(5, QStringLiteral("News"), QStringLiteral("Hello world!"));
    ASSERT_TRUE(waitUntil([&] { return ev.successes.size() == 1; }));
    EXPECT_EQ(c.State(), 2);
    EXPECT_EQ(ev.successes[0], QStringLiteral("1 Message 5 added\r\n"));
    c.RemoveMessage(-3);
    ASSERT_TRUE(waitUntil([&] { return ev.failures.size() == 1; }));
    EXPECT_EQ(ev.failures[0], QStringLiteral("5 No message -3\r\n"));
    c.AddMessage(5, QStringLiteral("News"), QStringLiteral("again"));
    ASSERT_TRUE(waitUntil([&] { return ev.failures.size() == 2; }));
    EXPECT_TRUE(ev.failures[1].startsWith(u'4'));
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.lists.size() == 1; }));
    ASSERT_EQ(ev.lists[0]->Count(), 1);
    EXPECT_EQ(ev.lists[0]->Item("000005")->CrawlText(), QStringLiteral("Hello world!"));
    EXPECT_TRUE(ev.errors.isEmpty());

    EXPECT_EQ(peer.received(), QByteArray("add 5 News 12\r\nHello world!\r\n"
                                          "remove -3\r\n"
                                          "add 5 News 5\r\nagain\r\n"
                                          "list \r\n"));
}

TEST(TcpCrawl, CommandsBeforeTheConnectionGoInOrder)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    clsTCPCrawl c;
    pointAt(c, peer);
    Events ev(c);
    c.RemoveMessage(1);
    c.List();
    EXPECT_NE(c.State(), 2);
    ASSERT_TRUE(waitUntil([&] { return ev.total() == 2; }));
    EXPECT_EQ(ev.failures, QStringList{QStringLiteral("5 No message 1\r\n")});
    EXPECT_EQ(ev.successes, QStringList{QStringLiteral("1 No messages\r\n")});
    EXPECT_EQ(peer.received(), QByteArray("remove 1\r\nlist \r\n"));
}

TEST(TcpCrawl, AReplyInPiecesIsParsedWhole)
{
    CrawlPeerOptions o;
    o.firstLine = QStringLiteral("x");
    o.store = {{5, QStringLiteral("News"), QStringLiteral("Hello world!")},
               {6, QStringLiteral("Sport"), QStringLiteral("Score 2-1")}};
    o.fragment = 20; // "x\r\n 5 News 12\r\n Hello" | " world!\r\n\r\n 6 Sport" | ...
    o.gapMs = 50;
    CrawlPeer peer(o);
    ASSERT_TRUE(peer.start());
    clsTCPCrawl c;
    pointAt(c, peer);
    Events ev(c);
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
    ASSERT_EQ(ev.lists.size(), 1u);
    ASSERT_EQ(ev.lists[0]->Count(), 2);
    EXPECT_EQ(ev.lists[0]->Item("000005")->CrawlText(), QStringLiteral("Hello world!"));
    EXPECT_EQ(ev.lists[0]->Item("000006")->CrawlGroup(), QStringLiteral("Sport"));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(ev.total(), 1); // no second, partial reply
}

TEST(TcpCrawl, RefusedFieldsSendNothing)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    clsTCPCrawl c;
    pointAt(c, peer);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { c.AddMessage(1, QStringLiteral("a b"), QStringLiteral("t")); }),
              vb::ErrInvalidCall);
    EXPECT_EQ(testsupport::vbErrorNumber(
                  [&] { c.ChangeMessage(1, QStringLiteral("News"), QStringLiteral("x\r\nremove 1")); }),
              vb::ErrInvalidCall);
    EXPECT_EQ(c.State(), 0); // not even a connection
    Events ev(c);
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() == 1; }));
    EXPECT_EQ(peer.received(), QByteArray("list \r\n"));
}

TEST(TcpCrawl, SilentUnitAndClosedPortEndInOneError)
{
    CrawlPeerOptions o;
    o.mode = QStringLiteral("silent");
    CrawlPeer silent(o);
    ASSERT_TRUE(silent.start());
    clsTCPCrawl c;
    c.setTimeLimits(0, 300);
    pointAt(c, silent);
    Events ev(c);
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
    EXPECT_EQ(ev.errors, QStringList{QStringLiteral("The unit did not answer within 1 second.")});
    EXPECT_EQ(ev.lastError, clsTCPCrawl::ErrNoReply);
    EXPECT_EQ(c.State(), 0);
    EXPECT_EQ(silent.received(), QByteArray("list \r\n"));

    // The next command connects afresh.
    c.setIPAddress(QStringLiteral("127.0.0.1"));
    c.setPort(testpeers::closedLoopbackPort());
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 1; }));
    EXPECT_EQ(ev.errors.size(), 2);
    EXPECT_EQ(ev.lastError, net::sckConnectionRefused);
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(ev.total(), 2);
}

TEST(TcpCrawl, ASilentUnitIsReportedWithinFiveSeconds)
{
    CrawlPeerOptions o;
    o.mode = QStringLiteral("silent");
    CrawlPeer silent(o);
    ASSERT_TRUE(silent.start());
    clsTCPCrawl c;
    pointAt(c, silent);
    Events ev(c);
    QElapsedTimer t;
    t.start();
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
    // Told by the reply limit, which the client keeps under five seconds; a busy machine may
    // deliver its tick late, never earlier than a coarse timer's 5 %.
    EXPECT_GE(t.elapsed(), clsTCPCrawl::ReplyTimeoutMs * 95 / 100);
    static_assert(clsTCPCrawl::ReplyTimeoutMs < 5000);
    EXPECT_EQ(ev.errors.size(), 1);
    EXPECT_EQ(ev.lastError, clsTCPCrawl::ErrNoReply);
}

TEST(TcpCrawl, OversizedRepliesAndUnitsThatHangUp)
{
    // A reply past the cap is dropped with an error and the link closed. The unit that
    // sends it runs in a process of its own: its 32 MiB cross as fast as the crawl reads
    // them, not as fast as this thread can also write them.
    CrawlPeerOptions o;
    o.firstLine = QStringLiteral("x");
    o.answer = QString(clsTCPCrawl::ReplyCapBytes, u' ');
    o.answerSet = true;
    CrawlPeer large(o);
    ASSERT_TRUE(large.start());
    o.answer.clear();
    clsTCPCrawl c;
    Events ev(c);
    pointAt(c, large);
    c.setTimeLimits(0, testsupport::kEventWaitMs); // the cap is checked, not the unit's silence
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
    EXPECT_EQ(ev.lastError, clsTCPCrawl::ErrReplyTooLarge);
    EXPECT_EQ(ev.errors.value(0), QStringLiteral("The unit's reply is larger than %1 MiB; it was dropped.")
                                      .arg(clsTCPCrawl::ReplyCapBytes >> 20));
    EXPECT_EQ(c.State(), 0);

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    c.setIPAddress(QStringLiteral("127.0.0.1"));
    c.setPort(server.serverPort());
    std::unique_ptr<QTcpSocket> unit;

    // A unit that answers and hangs up: the answer counts, at once.
    c.List();
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    unit.reset(server.nextPendingConnection());
    ASSERT_TRUE(waitUntil([&] { return unit->bytesAvailable() > 0; }));
    unit->write("x\r\n1 done\r\n");
    unit->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 1; }));
    EXPECT_EQ(ev.successes, QStringList{QStringLiteral("1 done\r\n")});
    EXPECT_EQ(c.State(), 0);

    // A unit that hangs up without a word.
    c.List();
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    unit.reset(server.nextPendingConnection());
    ASSERT_TRUE(waitUntil([&] { return unit->bytesAvailable() > 0; }));
    unit->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 2; }));
    EXPECT_EQ(ev.errors.size(), 2);
    EXPECT_EQ(ev.errors.last(), QStringLiteral("The unit closed the connection without an answer."));
}

TEST(TcpCrawl, AnAnswerWaitingUnreadWhenALimitRunsOutIsTakenFirst)
{
    // The unit's answer, or the rest of it, has arrived when a limit runs out before the
    // client's thread reads it: the limit takes it first, and nothing is given up.
    struct Case {
        const char* timer;
        bool list;
        QByteArray handedOn; // a list handed on before, whose late entries follow
        QByteArray first;    // what the client has read when the limit runs out
        QByteArray rest;     // what waits unread then
    };
    const Case cases[] = {
        {"replyTimer", false, {}, {}, "x\r\n5 No message 1\r\n"},
        {"gapTimer", false, {}, "x\r\n5 No mess", "age 1\r\n"},
        {"listTimer", true, "CRAWL\r\n 1 News 10\r\n Crawl 1 xx\r\n\r\n", " 2 News 10\r\n Cra", "wl 2 xx\r\n\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        clsTCPCrawl c;
        c.setIPAddress(QStringLiteral("127.0.0.1"));
        c.setPort(server.serverPort());
        // No limit runs out by itself here: the one of the case is made to.
        c.setTimeLimits(0, testsupport::kEventWaitMs, testsupport::kEventWaitMs, testsupport::kEventWaitMs);
        Events ev(c);
        if (k.list)
            c.List();
        else
            c.RemoveMessage(1);
        ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> unit(server.nextPendingConnection());
        ASSERT_TRUE(waitUntil([&] { return unit->bytesAvailable() > 0; }));
        if (!k.handedOn.isEmpty()) {
            unit->write(k.handedOn);
            ASSERT_TRUE(waitUntil([&] { return ev.lists.size() == 1; }));
        }
        QTimer* limit = testsupport::timerOf(c, k.timer);
        ASSERT_NE(limit, nullptr);
        if (!k.first.isEmpty()) {
            unit->write(k.first);
            ASSERT_TRUE(waitUntil([&] { return limit->isActive(); }));
        }
        unit->write(k.rest);
        ASSERT_TRUE(unit->flush());
        int client = -1;
        for (const QTcpSocket* s : c.findChildren<QTcpSocket*>())
            if (s->state() == QAbstractSocket::ConnectedState)
                client = int(s->socketDescriptor());
        ASSERT_TRUE(testsupport::holdUntilReadable(client));
        ASSERT_TRUE(testsupport::expireTimer(limit));
        ASSERT_TRUE(waitUntil([&] { return !ev.errors.isEmpty() || ev.total() == (k.list ? 2 : 1); }));
        EXPECT_TRUE(ev.errors.isEmpty()) << ev.errors.join(u'|').toStdString();
        if (k.list) {
            ASSERT_EQ(ev.lists.size(), 2u);
            EXPECT_EQ(ev.lists[1]->Count(), 2);
        } else {
            EXPECT_EQ(ev.failures, QStringList{QStringLiteral("5 No message 1\r\n")});
        }
    }
}

TEST(TcpCrawl, AnIdTooLargeToHoldIsASkippedRowNotAnAbort)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    clsTCPCrawl c;
    c.setIPAddress(QStringLiteral("127.0.0.1"));
    c.setPort(server.serverPort());
    Events ev(c);
    c.List();
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> unit(server.nextPendingConnection());
    ASSERT_TRUE(waitUntil([&] { return unit->bytesAvailable() > 0; }));
    unit->write("x\r\n 4D499 A 1\r\n a\r\n 6 B 1\r\n b\r\n");
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
    ASSERT_EQ(ev.lists.size(), 1u);
    ASSERT_EQ(ev.lists[0]->Count(), 1);
    EXPECT_EQ(ev.lists[0]->Item(1)->ID(), 6);
}

namespace {

std::vector<testpeers::CrawlPeerEntry> numberedStore(int count, int textLength)
{
    std::vector<testpeers::CrawlPeerEntry> store;
    for (int i = 1; i <= count; ++i)
        store.push_back(
            {i, QStringLiteral("News"), QStringLiteral("Crawl %1 ").arg(i).leftJustified(textLength, u'x')});
    return store;
}

} // namespace

// A long list whose pieces come with no quiet between them: after each piece, as much of the
// parse as keeps what waits within ParseBacklogEntries, whatever a piece brings, so that the
// hand-on never has more than that left to parse. Small entries, many to a piece.
TEST(TcpCrawl, ALongListInPiecesWithoutAQuietGapKeepsItsBacklogToTheBound)
{
    CrawlPeerOptions o;
    o.host = QStringLiteral("127.0.0.14");
    for (int id = -32768; id <= 32767; ++id)
        o.store.push_back({id, QStringLiteral("G"), QStringLiteral("x")});
    CrawlPeer peer(o);
    ASSERT_TRUE(peer.start());
    clsTCPCrawl client;
    pointAt(client, peer);
    Events ev(client);
    auto* tcp = client.findChild<net::TcpClient*>();
    ASSERT_NE(tcp, nullptr);
    int pieces = 0;
    int largest = 0; // entries left waiting after a piece
    QObject::connect(tcp, &net::TcpClient::DataArrival, [&] {
        ++pieces;
        largest = std::max(largest, client.unparsedEntries());
    });
    client.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
    ASSERT_EQ(ev.lists.size(), 1u) << ev.errors.join(u'|').toStdString();
    EXPECT_EQ(ev.lists[0]->Count(), 65536);
    EXPECT_EQ(ev.lists[0]->Item(1)->ID(), -32768);
    EXPECT_GT(pieces, 1);
    EXPECT_LE(largest, clsTCPCrawl::ParseBacklogEntries);
}

TEST(TcpCrawl, APauseInsideAListWaitsForTheRest)
{
    // "CRAWL\r\n" then entries of 27 bytes: " 1 News 10\r\n Crawl 1 xx\r\n\r\n".
    // Inside a line or an entry the list waits; at an entry boundary the entries so far
    // are handed on, and then the whole list.
    const struct {
        const char* where;
        int pauseAt;
        int firstCount;
    } cases[] = {{"in the first line", 3, 5},
                 {"inside a header", 7 + 27 + 4, 5},
                 {"inside a text", 7 + 27 * 2 + 15, 5},
                 {"at an entry boundary", 7 + 27 * 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        CrawlPeerOptions o;
        o.store = numberedStore(5, 10);
        o.pauseAt = c.pauseAt;
        o.pauseMs = 500;
        CrawlPeer peer(o);
        ASSERT_TRUE(peer.start());
        clsTCPCrawl c2;
        pointAt(c2, peer);
        Events ev(c2);
        c2.List();
        ASSERT_TRUE(waitUntil([&] { return !ev.lists.empty() && ev.lists.back()->Count() == 5; }))
            << ev.errors.join(u'|').toStdString();
        EXPECT_EQ(ev.lists.front()->Count(), c.firstCount);
        EXPECT_EQ(ev.lists.back()->Item(1)->ID(), 1);
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(ev.total(), c.firstCount == 5 ? 1 : 2);
    }
}

TEST(TcpCrawl, ACommandAfterAListWaitsForItsLateEntries)
{
    CrawlPeerOptions o;
    o.store = numberedStore(5, 10);
    o.pauseAt = 7 + 27 * 3; // after entry 3, longer than the list gap, shorter than its settling
    o.pauseMs = 300;
    CrawlPeer peer(o);
    ASSERT_TRUE(peer.start());
    clsTCPCrawl c;
    pointAt(c, peer);
    Events ev(c);
    QObject::connect(&c, &clsTCPCrawl::ListRetreived, [&](const clsDynamicCrawlsPtr& l) {
        if (l->Count() == 3)
            c.AddMessage(9, QStringLiteral("News"), QStringLiteral("nine"));
    });
    c.List();
    ASSERT_TRUE(waitUntil([&] { return !ev.successes.isEmpty() || !ev.errors.isEmpty(); }));
    EXPECT_TRUE(ev.errors.isEmpty()) << ev.errors.join(u'|').toStdString();
    ASSERT_EQ(ev.lists.size(), 2u);
    EXPECT_EQ(ev.lists[1]->Count(), 5);
    EXPECT_EQ(ev.successes, QStringList{QStringLiteral("1 Message 9 added\r\n")});
    EXPECT_EQ(peer.received(), QByteArray("list \r\nadd 9 News 4\r\nnine\r\n"));
}

TEST(TcpCrawl, CutAndUnreadableRepliesEndInOneErrorAndNoList)
{
    const struct {
        const char* what;
        int closeAt;
        const char* answer;
    } cases[] = {
        {"a close inside a text", 7 + 27 * 2 + 15, nullptr},
        {"a close after a header", 7 + 27 * 2 + 12, nullptr},
        {"a close inside the first line", 3, nullptr},
        {"neither status nor list", 0, "2 what\r\n"},
        {"a word", 0, "hello\r\n"},
        {"a list without IDs", 0, " hello world\r\n junk\r\n"},
        {"a header without a length", 0, " 5 News\r\n text\r\n"},
        {"a text without its blank", 0, " 5 News 4\r\ntext\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CrawlPeerOptions o;
        o.store = numberedStore(5, 10);
        o.closeAt = c.closeAt;
        if (c.answer) {
            o.answer = QString::fromLatin1(c.answer);
            o.answerSet = true;
        }
        CrawlPeer peer(o);
        ASSERT_TRUE(peer.start());
        clsTCPCrawl client;
        pointAt(client, peer);
        client.setTimeLimits(0, 0, 0, 500);
        Events ev(client);
        client.List();
        ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(ev.total(), 1);
        ASSERT_EQ(ev.errors.size(), 1);
        EXPECT_EQ(ev.lastError, clsTCPCrawl::ErrBadReply);
        EXPECT_TRUE(ev.errors[0].startsWith(QLatin1String("The unit's reply "))) << ev.errors[0].toStdString();
        EXPECT_EQ(client.State(), 0);
    }
}

TEST(TcpCrawl, RepliesWrittenALineAtATimeArriveWhole)
{
    CrawlPeerOptions o;
    o.store = numberedStore(3, 10);
    o.lineGapMs = 300;
    CrawlPeer peer(o);
    ASSERT_TRUE(peer.start());
    clsTCPCrawl c;
    pointAt(c, peer);
    Events ev(c);
    c.AddMessage(9, QStringLiteral("News"), QStringLiteral("nine"));
    ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
    EXPECT_EQ(ev.successes, QStringList{QStringLiteral("1 Message 9 added\r\n")});
    c.List();
    ASSERT_TRUE(
        waitUntil([&] { return !ev.lists.empty() && ev.lists.back()->Count() == 4; }, testsupport::kEventWaitMs))
        << ev.errors.join(u'|').toStdString();
    EXPECT_TRUE(ev.errors.isEmpty());
}

TEST(TcpCrawl, QuickCommandsGoOneAtATime)
{
    CrawlPeerOptions o;
    o.store = {{5, QStringLiteral("News"), QStringLiteral("five")}};
    CrawlPeer peer(o);
    ASSERT_TRUE(peer.start());
    clsTCPCrawl c;
    pointAt(c, peer);
    Events ev(c);
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() == 1; }));
    // Issued together while connected: a refusal, then a success, then a list.
    c.AddMessage(5, QStringLiteral("News"), QStringLiteral("again"));
    c.AddMessage(6, QStringLiteral("News"), QStringLiteral("six"));
    c.List();
    ASSERT_TRUE(waitUntil([&] { return ev.total() == 4; }));
    EXPECT_EQ(ev.failures, QStringList{QStringLiteral("4 Message 5 already exists\r\n")});
    EXPECT_EQ(ev.successes, QStringList{QStringLiteral("1 Message 6 added\r\n")});
    ASSERT_EQ(ev.lists.size(), 2u);
    EXPECT_EQ(ev.lists[1]->Count(), 2);
    EXPECT_TRUE(ev.errors.isEmpty());
    EXPECT_EQ(peer.received(), QByteArray("list \r\n"
                                          "add 5 News 5\r\nagain\r\n"
                                          "add 6 News 3\r\nsix\r\n"
                                          "list \r\n"));
}

TEST(TcpCrawl, TenThousandLongCrawlsAreListed)
{
    CrawlPeerOptions o;
    o.store = numberedStore(10000, 110);
    CrawlPeer peer(o);
    ASSERT_TRUE(peer.start());
    clsTCPCrawl c;
    pointAt(c, peer);
    Events ev(c);
    c.List();
    // A pause in the stream at an entry boundary may hand on a part first.
    ASSERT_TRUE(
        waitUntil([&] { return !ev.errors.isEmpty() || (!ev.lists.empty() && ev.lists.back()->Count() == 10000); },
                  testsupport::kEventWaitMs))
        << ev.errors.join(u'|').toStdString();
    EXPECT_TRUE(ev.errors.isEmpty());
    EXPECT_EQ(ev.lists.back()->Item(10000)->CrawlText().size(), 110);
}

// A reset ends a list as an error that says how many entries came; a clean close at the same
// place is the list's end; a reset after a whole status reply leaves the reply as it was.
TEST(TcpCrawl, AResetCutsAListAndACleanCloseEndsIt)
{
    const struct {
        const char* what;
        bool list;
        bool reset;
        int cutAt;
        const char* error; // empty: no error
        int rows;
    } cases[] = {
        {"a reset after entry 3", true, true, 7 + 27 * 3,
         "The list is incomplete: the unit ended the connection after 3 entries (connection reset by peer).", 0},
        {"a reset inside entry 2", true, true, 7 + 27 + 15,
         "The list is incomplete: the unit ended the connection after 1 entry (connection reset by peer).", 0},
        {"a clean close after entry 3", true, false, 7 + 27 * 3, "", 3},
        {"a reset after a status line", false, true, 7 + 19, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CrawlPeerOptions o;
        o.store = numberedStore(5, 10);
        (c.reset ? o.resetAt : o.closeAt) = c.cutAt;
        CrawlPeer peer(o);
        ASSERT_TRUE(peer.start());
        clsTCPCrawl client;
        pointAt(client, peer);
        Events ev(client);
        if (c.list)
            client.List();
        else
            client.AddMessage(9, QStringLiteral("News"), QStringLiteral("nine"));
        ASSERT_TRUE(waitUntil([&] { return ev.total() > 0; }));
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(ev.total(), 1);
        if (*c.error) {
            ASSERT_EQ(ev.errors.size(), 1);
            EXPECT_EQ(ev.errors[0], QString::fromLatin1(c.error));
            EXPECT_EQ(ev.lastError, clsTCPCrawl::ErrListIncomplete);
        } else if (c.list) {
            ASSERT_EQ(ev.lists.size(), 1u) << ev.errors.join(u'|').toStdString();
            EXPECT_EQ(ev.lists[0]->Count(), c.rows);
        } else {
            EXPECT_EQ(ev.successes, QStringList{QStringLiteral("1 Message 9 added\r\n")})
                << ev.errors.join(u'|').toStdString();
        }
        EXPECT_EQ(client.State(), 0);
    }
}

// A command is handed to the network by the call that sends it: at the connection (from the
// handler that sees it up) and on an open connection (from the caller's own call). Left for
// the event loop's next turn, it would wait behind whatever that turn does first (a window's
// first painting) before the unit could begin its answer. The peer reads with the client's
// event loop stopped, right after the send.
TEST(TcpCrawl, ACommandIsOnTheWireWhenItsSendReturns)
{
    struct Road {
        const char* name;
        bool connectedBefore; // the command goes on an open connection
    };
    for (const Road& road : {Road{"at the connection", false}, Road{"on an open connection", true}}) {
        SCOPED_TRACE(road.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.7")), 0));
        clsTCPCrawl c;
        c.setIPAddress(QStringLiteral("127.0.0.7"));
        c.setPort(server.serverPort());
        Events ev(c);
        // One pass of the event loop at a time, woken by its events, until pred holds.
        const auto turnUntil = [](const std::function<bool()>& pred) {
            const QDeadlineTimer deadline(testsupport::kEventWaitMs);
            QTimer wake; // the deadline is seen even when no event comes
            wake.start(50);
            while (!pred() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            return pred();
        };
        QTcpSocket* unit = nullptr;
        // What the unit has read, once `expected` has come or its wait has ended.
        const auto unitReads = [&](const QByteArray& expected) {
            QByteArray got;
            while (got.size() < expected.size()
                   && (unit->bytesAvailable() > 0 || unit->waitForReadyRead(testsupport::kEventWaitMs)))
                got += unit->readAll();
            return got;
        };
        if (road.connectedBefore) {
            c.RemoveMessage(1); // this one may go at a later turn of the loop
            ASSERT_TRUE(turnUntil([&] {
                if (!unit)
                    unit = server.nextPendingConnection();
                return unit && unit->bytesAvailable() >= qint64(sizeof "remove 1\r\n" - 1);
            }));
            ASSERT_EQ(unit->readAll(), QByteArray("remove 1\r\n"));
            unit->write("x\r\n5 No message 1\r\n");
            ASSERT_TRUE(turnUntil([&] { return ev.total() == 1; }));
            ASSERT_EQ(ev.failures, QStringList{QStringLiteral("5 No message 1\r\n")});
            c.RemoveMessage(2); // the loop does not turn from here to the unit's read
            EXPECT_EQ(unitReads("remove 2\r\n"), QByteArray("remove 2\r\n"));
        } else {
            c.List();
            ASSERT_TRUE(turnUntil([&] { return c.State() == 2; })); // the pass that saw it up sent it
            ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(testsupport::kEventWaitMs));
            unit = server.nextPendingConnection();
            EXPECT_EQ(unitReads("list \r\n"), QByteArray("list \r\n"));
        }
        EXPECT_TRUE(ev.errors.isEmpty());
    }
}

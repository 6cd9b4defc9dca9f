// A listener that runs a nested event loop (as a modal message box does) and
// ends the session inside it: the clients' sockets must outlive the signal
// they are still emitting further down the stack. (A socket freed there is
// touched again only inside the toolkit, where the sanitizer does not look:
// the tests watch the sockets themselves.)
#include "platform/net/FtpClient.h"
#include "platform/net/TcpClient.h"
#include "tests/peers/FtpPeer.h"

#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using testpeers::waitUntil;

namespace {

// Runs events for ms, with end() called from the nested loop; the number of
// owner's connected sockets (one of them is emitting) freed meanwhile.
int nestedLoop(QObject& owner, int ms, const std::function<void()>& end)
{
    QList<QPointer<QTcpSocket>> live;
    for (QTcpSocket* s : owner.findChildren<QTcpSocket*>())
        if (s->state() == QAbstractSocket::ConnectedState)
            live.append(s);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, end);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return int(std::count_if(live.begin(), live.end(), [](const QPointer<QTcpSocket>& s) { return s.isNull(); }));
}

} // namespace

TEST(NestedLoop, FtpSessionEndedInsideAReplyHandler)
{
    QTcpServer unit;
    ASSERT_TRUE(unit.listen(QHostAddress::LocalHost));
    QObject::connect(&unit, &QTcpServer::newConnection, [&] { unit.nextPendingConnection()->write("220 ready\r\n"); });
    net::FtpClient ftp;
    ftp.setPort(unit.serverPort());
    int greetings = 0;
    int freed = -1;
    QObject::connect(&ftp, &net::FtpClient::Progress, [&](qint32 op, qint32, const QString&, qint64, qint64) {
        if (op == net::FtpOpLogin && ++greetings == 1)
            freed = nestedLoop(ftp, 200, [&] { ftp.Abort(); });
    });
    ftp.Login(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return greetings == 1 && ftp.State() == net::FtpStateClosed; }));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(greetings, 1);
    EXPECT_EQ(freed, 0);
    EXPECT_TRUE(ftp.findChildren<QTcpSocket*>().isEmpty()); // released once the handler returned
}

TEST(NestedLoop, TcpConnectionClosedInsideADataHandler)
{
    QTcpServer unit;
    ASSERT_TRUE(unit.listen(QHostAddress::LocalHost));
    QObject::connect(&unit, &QTcpServer::newConnection, [&] { unit.nextPendingConnection()->write("PMax 100"); });
    net::TcpClient tcp;
    tcp.SetRemoteHost(QStringLiteral("127.0.0.1"));
    tcp.SetRemotePort(unit.serverPort());
    int arrivals = 0;
    int freed = -1;
    QObject::connect(&tcp, &net::TcpClient::DataArrival, [&](qint32) {
        if (++arrivals == 1)
            freed = nestedLoop(tcp, 200, [&] { tcp.Close(); });
    });
    tcp.Connect();
    ASSERT_TRUE(waitUntil([&] { return arrivals == 1 && tcp.State() == net::sckClosed; }));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(freed, 0);
    EXPECT_TRUE(tcp.findChildren<QTcpSocket*>().isEmpty());
}

// The TCP client control against loopback listeners.
#include "platform/net/TcpClient.h"
#include "platform/vb/VbError.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/EventWait.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using namespace net;
using testpeers::waitUntil;

TEST(TcpClient, ConnectSendReceiveAndPeerClose)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TcpClient c;
    c.SetRemoteHost(QStringLiteral("127.0.0.1"));
    c.SetRemotePort(server.serverPort());
    int connected = 0, sendComplete = 0, closed = 0;
    QByteArray got;
    QObject::connect(&c, &TcpClient::Connected, [&] { ++connected; });
    QObject::connect(&c, &TcpClient::SendComplete, [&] { ++sendComplete; });
    QObject::connect(&c, &TcpClient::Closed, [&] { ++closed; });
    QObject::connect(&c, &TcpClient::DataArrival, [&](qint32 n) {
        EXPECT_EQ(n, c.BytesReceived());
        got += c.GetData();
    });
    c.Connect();
    EXPECT_EQ(c.State(), sckConnecting);
    EXPECT_THROW(c.Connect(), vb::VbError);
    ASSERT_TRUE(waitUntil([&] { return connected == 1 && server.hasPendingConnections(); }));
    EXPECT_EQ(c.State(), sckConnected);
    QTcpSocket* peer = server.nextPendingConnection();

    const QByteArray block(300000, 'b');
    c.SendData(block);
    QByteArray atPeer;
    ASSERT_TRUE(waitUntil([&] {
        atPeer += peer->readAll();
        return atPeer.size() == block.size() && sendComplete > 0;
    }));
    EXPECT_EQ(atPeer, block);

    peer->write("PMax 20480");
    ASSERT_TRUE(waitUntil([&] { return got == "PMax 20480"; }));
    peer->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(c.State(), sckClosing);
    c.Close();
    EXPECT_EQ(c.State(), sckClosed);
    EXPECT_THROW(c.SendData("x"), vb::VbError);
}

// A connection the client has not seen yet while the unit has taken it and answered: a reply
// limit's take and the connection's own limit both raise the connection and the answer.
TEST(TcpClient, WhatCameWithAnUnseenConnectionIsTakenWithIt)
{
    for (const bool connectLimit : {false, true}) {
        SCOPED_TRACE(connectLimit ? "the connection's limit" : "a reply limit's take");
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        TcpClient c;
        c.SetRemoteHost(QStringLiteral("127.0.0.1"));
        c.SetRemotePort(server.serverPort());
        c.SetConnectTimeout(testsupport::kEventWaitMs); // it runs out only when the test says
        int connected = 0;
        QStringList errors;
        QByteArray got;
        QObject::connect(&c, &TcpClient::Connected, [&] { ++connected; });
        QObject::connect(&c, &TcpClient::Error, [&](qint32, const QString& text) { errors.append(text); });
        QObject::connect(&c, &TcpClient::DataArrival, [&](qint32) { got += c.GetData(); });
        c.Connect();
        const int peer = testsupport::answerUnreportedConnection(c, server.socketDescriptor(), "PMax 20480");
        ASSERT_GE(peer, 0);
        EXPECT_EQ(connected, 0);
        if (connectLimit)
            ASSERT_TRUE(testsupport::expireTimer(testsupport::timerOf(c, "connectTimer")));
        else
            c.TakeWaiting();
        EXPECT_EQ(connected, 1);
        EXPECT_EQ(c.State(), sckConnected);
        EXPECT_EQ(got, "PMax 20480");
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        ::close(peer);
    }
}

TEST(TcpClient, RefusedConnectionEndsInTheErrorState)
{
    const quint16 port = testsupport::refusingPort();
    ASSERT_NE(port, 0);
    TcpClient c;
    c.SetRemoteHost(QStringLiteral("127.0.0.1"));
    c.SetRemotePort(port);
    qint32 error = 0;
    QObject::connect(&c, &TcpClient::Error, [&](qint32 n, const QString&) { error = n; });
    c.Connect();
    ASSERT_TRUE(waitUntil([&] { return error != 0; }));
    EXPECT_EQ(error, sckConnectionRefused);
    EXPECT_EQ(c.State(), sckError);
    c.Close();
    EXPECT_EQ(c.State(), sckClosed);
}

// A refusal that came while nothing served the connection's events is the refusal when the
// connection's limit runs out, and told once: the peer answered, in time.
TEST(TcpClient, ARefusalWaitingWhenTheLimitRunsOutIsARefusal)
{
    const quint16 port = testsupport::refusingPort();
    ASSERT_NE(port, 0);
    TcpClient c;
    c.SetRemoteHost(QStringLiteral("127.0.0.1"));
    c.SetRemotePort(port);
    c.SetConnectTimeout(testsupport::kEventWaitMs); // it runs out only when the test says
    std::vector<qint32> errors;
    QObject::connect(&c, &TcpClient::Error, [&](qint32 n, const QString&) { errors.push_back(n); });
    c.Connect();
    // The attempt starts from a posted call; that runs, the socket's events do not. The refusal
    // is then seen on the attempt's descriptor, which only its notifier names.
    QCoreApplication::sendPostedEvents();
    int attempt = -1;
    for (const QSocketNotifier* n : c.findChildren<QSocketNotifier*>())
        attempt = int(n->socket());
    ASSERT_GE(attempt, 0);
    pollfd p{attempt, POLLOUT, 0};
    ASSERT_EQ(::poll(&p, 1, testsupport::kEventWaitMs), 1);
    ASSERT_TRUE(p.revents & (POLLERR | POLLHUP)) << p.revents;
    ASSERT_TRUE(errors.empty());
    ASSERT_TRUE(testsupport::expireTimer(testsupport::timerOf(c, "connectTimer")));
    EXPECT_EQ(errors, std::vector<qint32>{sckConnectionRefused});
    EXPECT_EQ(c.State(), sckError);
    waitUntil([] { return false; }, 200); // nothing more comes
    EXPECT_EQ(errors, std::vector<qint32>{sckConnectionRefused});
    c.Close();
    EXPECT_EQ(c.State(), sckClosed);
}

TEST(TcpClient, AFloodIsReadInBoundedPieces)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TcpClient c;
    c.SetRemoteHost(QStringLiteral("127.0.0.1"));
    c.SetRemotePort(server.serverPort());
    qint64 largest = 0, total = 0;
    QObject::connect(&c, &TcpClient::DataArrival, [&](qint32 n) {
        largest = qMax<qint64>(largest, n);
        total += c.GetData(1000).size(); // a reader that takes little at a time
    });
    c.Connect();
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    const qint64 flood = 4 * 1024 * 1024;
    peer->write(QByteArray(flood, 'f'));
    ASSERT_TRUE(waitUntil([&] { return total == flood; }, testsupport::kEventWaitMs));
    EXPECT_LE(largest, TcpClient::ReadBufferBytes);
}

// The TCP remote send and the unit's replies, against a loopback listener.
#include "studio/link/SendChecks.h"
#include "studio/link/TcpRemoteSend.h"
#include "tests/peers/FtpPeer.h"
#include "tests/peers/SinkPeer.h"
#include "tests/studio/link/NetLinkTestSupport.h"

#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include "tests/common/logofile/LargeLogo.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <sys/socket.h>

using namespace netlinktest;
using testpeers::waitUntil;
using unitlink::TcpRemoteSend;

namespace {

// A unit with little room for bytes it has not read yet, as a small unit has:
// its connections take at most 16 KB beyond what it has read.
class SmallBufferUnit : public QTcpServer {
public:
    static constexpr int Room = 16 * 1024;
    SmallBufferUnit()
    {
        listen(QHostAddress::LocalHost);
        const int bytes = Room;
        ::setsockopt(int(socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setReadBufferSize(Room);
        socket->setSocketDescriptor(descriptor);
        addPendingConnection(socket);
    }
};

class TcpSendTest : public ::testing::Test {
protected:
    TcpSendTest() : guard(box)
    {
        remote.address = {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        state.LogoFileLoaded = true; // the send command sends nothing otherwise
        EXPECT_TRUE(unit.listen(QHostAddress::LocalHost));
        send.setRemotePort(unit.serverPort());
    }

    // A logo file in the dialog and its bare name in CurrentFilePath.
    void chooseFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        remote.dialogFileName = path;
        state.CurrentFilePath = name;
    }

    // What the unit received on its next connection, once size bytes are in.
    QByteArray received(qsizetype size)
    {
        if (!waitUntil([&] { return peer || unit.hasPendingConnections(); }))
            return {};
        if (!peer)
            peer = unit.nextPendingConnection();
        QByteArray got;
        waitUntil([&] {
            got += peer->readAll();
            return got.size() >= size;
        });
        return got;
    }

    StudioState state;
    FakeMainView view;
    FakeRemoteView remote;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard;
    QTemporaryDir dir;
    QTcpServer unit;
    QTcpSocket* peer = nullptr;
    TcpRemoteSend send{state, view, remote};
};

// The descriptor of the client's open connection.
int openSocketOf(const net::TcpClient& client)
{
    for (const QTcpSocket* s : client.findChildren<QTcpSocket*>())
        if (s->state() == QAbstractSocket::ConnectedState)
            return int(s->socketDescriptor());
    return -1;
}

using testsupport::heapInUse;

QByteArray logoBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + 3) & 0xFF);
    return b;
}

} // namespace

TEST(TcpTransferBlock, NameIsRightAlignedInTheLastSixteenBytes)
{
    const auto empty = TcpRemoteSend::BuildTransferBlock({}, QStringLiteral("ABCDEFGHIJ"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, QByteArray(6, '\0') + "ABCDEFGHIJ");

    const QByteArray file = logoBytes(100);
    const auto full = TcpRemoteSend::BuildTransferBlock(file, QStringLiteral("LOGO_NAME_16.OVL"));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, file + "LOGO_NAME_16.OVL");

    // Longer than the field: refused (it would cover the end of the logo data).
    EXPECT_FALSE(TcpRemoteSend::BuildTransferBlock(file, QStringLiteral("A_NAME_OF_THIRTY_CHARACTERS.OVL").left(30)));
    // ANSI codes, one byte a character.
    const auto ansi = TcpRemoteSend::BuildTransferBlock({}, QStringLiteral("CAF\u00C9.OVL"));
    ASSERT_TRUE(ansi);
    EXPECT_EQ(ansi->right(8), QByteArray("CAF\xC9.OVL"));
}

TEST_F(TcpSendTest, UnitReceivesFileAndNameAndItsRepliesDriveTheDisplay)
{
    const QByteArray file = logoBytes(1000);
    chooseFile(QStringLiteral("LOGO1.OVL"), file);
    send.SendFileTcp();
    const QByteArray got = received(1016);
    ASSERT_EQ(got.size(), 1016);
    EXPECT_EQ(got.left(1000), file);
    // The name the unit stores it by: the file's, without its logo extension.
    EXPECT_EQ(got.mid(1000), QByteArray(11, '\0') + "LOGO1");
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("3:Data Sent to Remote ")));

    peer->write("PMax:20480");
    ASSERT_TRUE(waitUntil([&] { return remote.progressShown; }));
    EXPECT_EQ(remote.progressMax, 20480.f);
    EXPECT_EQ(remote.progressValue, 0.f);
    EXPECT_EQ(remote.progressCaption, QStringLiteral("Transferring Logo"));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("PMax:20480"));
    EXPECT_EQ(view.StatusText(3), QStringLiteral("PMax:20480"));

    peer->write("PVal 1 024");
    ASSERT_TRUE(waitUntil([&] { return remote.progressValue == 1024.f; }));
    // The unit has all of the block only when its count reaches its maximum.
    EXPECT_FALSE(view.statusLog.contains(QStringLiteral("3:Send Complete!")));
    peer->write("PVal 20480");
    EXPECT_TRUE(waitUntil([&] { return view.StatusText(3) == QStringLiteral("Send Complete!"); }));
    EXPECT_EQ(remote.progressValue, 20480.f);

    peer->write("Logo Transferred to the unit, saved as LOGO1.OVL in memory slot 3");
    ASSERT_TRUE(waitUntil([&] { return view.progressHidden > 0; }));
    EXPECT_EQ(view.StatusText(3),
              QStringLiteral("Transferred to the unit, saved as LOGO1.OVL in memory slot 3").left(40));
    EXPECT_EQ(view.statusImage, 2);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(TcpSendTest, RepliesAreReadMarkerByMarker)
{
    struct Case {
        const char* reply;
        float max, value;
        bool shown, hidden;
        const char* panel1;
        const char* panel3;
    };
    const Case cases[] = {
        {"Remote unit ready", 100, 0, false, false, "Remote unit ready", "Remote unit ready"},
        {"pmax 500", 100, 0, false, false, "", "pmax 500"},                              // markers are case-sensitive
        {"PVal 250 Logo done", 100, 250, false, true, "", "done"},                       // both, in order
        {"PMax=abc", 0, 0, true, false, "PMax=abc", "PMax=abc"},                         // no number reads 0
        {"PMax 1e3 PMax 5", 1000, 0, true, false, "PMax 1e3 PMax 5", "PMax 1e3 PMax 5"}, // first occurrence
        // Values out of range are clamped to 0 .. 2^32, never converted unchecked.
        {"PMax 1E39", 4294967296.f, 0, true, false, "PMax 1E39", "PMax 1E39"},
        {"PVal 1E400", 100, 0, false, false, "", "PVal 1E400"}, // beyond a double: refused
        {"PVal -20", 100, 0, false, false, "", "PVal -20"},
        {"PMax -1E39 PVal 7", 0, 7, true, false, "PMax -1E39 PVal 7", "PMax -1E39 PVal 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FakeMainView v;
        FakeRemoteView r;
        TcpRemoteSend s(state, v, r);
        s.ShowReply(QString::fromLatin1(c.reply));
        EXPECT_EQ(r.progressMax, c.max);
        EXPECT_EQ(r.progressValue, c.value);
        EXPECT_EQ(r.progressShown, c.shown);
        EXPECT_EQ(v.progressHidden > 0, c.hidden);
        EXPECT_EQ(v.StatusText(1), QString::fromLatin1(c.panel1));
        EXPECT_EQ(v.StatusText(3), QString::fromLatin1(c.panel3));
    }
}

TEST_F(TcpSendTest, LongNameIsRefusedBeforeAnyConnection)
{
    chooseFile(QStringLiteral("A_VERY_LONG_LOGO_NAME.OVL"), logoBytes(100));
    send.SendFileTcp();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.contains(QStringLiteral("A_VERY_LONG_LOGO_NAME.OVL")));
    EXPECT_TRUE(box.last().request.text.contains(QStringLiteral("16")));
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(unit.hasPendingConnections());
    EXPECT_EQ(send.tcpClient().State(), net::sckClosed);
}

TEST_F(TcpSendTest, UnreadableFileIsReported)
{
    remote.dialogFileName = dir.filePath(QStringLiteral("missing.ovl"));
    state.CurrentFilePath = QStringLiteral("missing.ovl");
    send.SendFileTcp();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.contains(QStringLiteral("could not be read")));
    EXPECT_EQ(send.tcpClient().State(), net::sckClosed);
}

TEST_F(TcpSendTest, RefusedConnectionGivesTheStateMessage)
{
    unit.close();
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(10));
    send.SendFileTcp();
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("TCP State Error  9. Please try again!\n\nConnection refused"));
    EXPECT_EQ(box.last().request.flags, forms::vbOKOnly);
    EXPECT_EQ(send.tcpClient().State(), net::sckClosed);
}

TEST_F(TcpSendTest, NextSendClosesTheOpenConnectionFirst)
{
    chooseFile(QStringLiteral("ONE.OVL"), logoBytes(50));
    send.SendFileTcp();
    ASSERT_EQ(received(66).size(), 66);
    peer->write("Logo Stored"); // the send has ended; its connection stays open
    ASSERT_TRUE(waitUntil([&] { return !send.Sending(); }));
    QTcpSocket* first = peer;
    peer = nullptr;
    chooseFile(QStringLiteral("TWO.OVL"), logoBytes(60));
    send.SendFileTcp();
    const QByteArray second = received(76);
    EXPECT_EQ(second.right(4), QByteArray("\0TWO", 4));
    EXPECT_NE(peer, first);
    EXPECT_TRUE(waitUntil([&] { return first->state() == QAbstractSocket::UnconnectedState; }));
}

// A send asked for while one runs, in each of its stages (connecting, handing
// over the block, waiting for the unit's last word), is refused with a message:
// the running send keeps its connection and its file, and its messages name its
// own logo whatever the dialog names since.
TEST_F(TcpSendTest, ASendAskedForWhileOneRunsIsRefusedAndLeavesItWhole)
{
    const QByteArray one = logoBytes(3 << 20);
    chooseFile(QStringLiteral("ONE.OVL"), one);
    send.SendFileTcp();
    ASSERT_TRUE(send.Sending());
    const QString other = dir.filePath(QStringLiteral("TWO.OVL"));
    chooseFile(QStringLiteral("TWO.OVL"), logoBytes(70));
    send.SendFileTcp(); // while it connects
    ASSERT_TRUE(waitUntil([&] { return unit.hasPendingConnections(); }));
    peer = unit.nextPendingConnection();
    QByteArray got;
    ASSERT_TRUE(waitUntil([&] {
        got += peer->readAll();
        return got.size() >= (1 << 20);
    }));
    send.SendFileTcp(); // while the block goes
    got += peer->readAll();
    ASSERT_TRUE(waitUntil([&] {
        got += peer->readAll();
        return got.size() >= one.size() + 16;
    }));
    send.SendFileTcp(); // while the unit has the last word
    ASSERT_EQ(box.calls().size(), 3u);
    for (const auto& call : box.calls())
        EXPECT_EQ(call.request.text, unitlink::SendBusyText);
    EXPECT_EQ(got, one + QByteArray(13, '\0') + "ONE");
    EXPECT_FALSE(unit.hasPendingConnections());
    EXPECT_EQ(peer->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(send.AwaitingUnit());
    EXPECT_EQ(QFileInfo(other).size(), 70);

    peer->abort(); // the unit vanishes before its last word
    ASSERT_TRUE(waitUntil([&] { return box.calls().size() == 4u; }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File ONE.OVL not Transferred: The unit closed the "
                                                      "connection. Please resend logo."));
    EXPECT_FALSE(send.Sending());
}

TEST_F(TcpSendTest, UnitThatNeverAnswersEndsWithTheMessage)
{
    send.setReplyTimeoutMs(300);
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(1000));
    send.SendFileTcp();
    ASSERT_EQ(received(1016).size(), 1016);
    peer->write("PMax 1016"); // the progress window comes up, then the unit falls silent
    ASSERT_TRUE(waitUntil([&] { return remote.progressShown; }));
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL not Transferred: The unit did not answer "
                                                      "in time. Please resend logo."));
    EXPECT_GT(view.progressHidden, 0);
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_EQ(view.StatusText(3), QStringLiteral("Logo not Sent"));
    EXPECT_EQ(send.tcpClient().State(), net::sckClosed);
    EXPECT_FALSE(send.AwaitingUnit());
}

TEST_F(TcpSendTest, UnitThatDropsTheConnectionMidFileEndsWithTheMessage)
{
    send.setReplyTimeoutMs(5000);
    chooseFile(QStringLiteral("BIG.OVL"), logoBytes(4 << 20));
    send.SendFileTcp();
    ASSERT_EQ(received(1 << 20).size() >= (1 << 20), true);
    peer->abort(); // the unit vanishes after 1 MB
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.startsWith(QStringLiteral("Logo File BIG.OVL not Transferred: ")));
    EXPECT_TRUE(box.last().request.text.endsWith(QStringLiteral(". Please resend logo.")));
    // A block that did not all go is never called complete.
    EXPECT_FALSE(view.statusLog.contains(QStringLiteral("3:Send Complete!")))
        << view.statusLog.join(u'|').toStdString();
    EXPECT_GT(view.progressHidden, 0);
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_EQ(send.tcpClient().State(), net::sckClosed);
}

TEST_F(TcpSendTest, RepliesArrivingOneByteAtATimeAreJoined)
{
    send.setReplyTimeoutMs(5000);
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(100));
    send.SendFileTcp();
    ASSERT_EQ(received(116).size(), 116);
    for (const char c : QByteArray("PMax 2048PVal 1024Logo Stored")) {
        if (c == '\0')
            break;
        peer->write(&c, 1);
        peer->flush();
        waitUntil([] { return false; }, 2);
    }
    ASSERT_TRUE(waitUntil([&] { return view.StatusText(3) == QStringLiteral("Stored"); }));
    EXPECT_EQ(remote.progressMax, 2048.f);
    EXPECT_EQ(remote.progressValue, 1024.f);
    EXPECT_GT(view.progressHidden, 0);
    EXPECT_FALSE(send.AwaitingUnit());
    // The unit closing the connection after its last word is no failure.
    peer->disconnectFromHost();
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(TcpSendTest, NoReplyShownIsLongerThanTheCap)
{
    // A reply held from one read grows past the cap with the next, which also
    // ends it with a marker: it is shown cut at the cap, and the marker after
    // it still counts.
    send.setReplyTimeoutMs(5000);
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(100));
    send.SendFileTcp();
    ASSERT_EQ(received(116).size(), 116);
    const QByteArray first = "Remote " + QByteArray(4000, 'a');
    peer->write(first);
    ASSERT_TRUE(waitUntil([&] { return view.StatusText(3).size() == first.size(); }));
    const QByteArray more = QByteArray(4000, 'b');
    peer->write(more + "PVal 5");
    ASSERT_TRUE(waitUntil([&] { return remote.progressValue == 5.f; }));
    for (const QString& entry : view.statusLog)
        EXPECT_LE(entry.size() - 2, TcpRemoteSend::MaxReplyBytes) << entry.left(40).toStdString();
    const QString cut = QString::fromLatin1((first + more).left(TcpRemoteSend::MaxReplyBytes));
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("3:") + cut));
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("1:") + cut)); // a "Remo" reply reaches panel 1
    EXPECT_LT(send.HeldReplyBytes(), TcpRemoteSend::MaxReplyBytes);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(TcpSendTest, SlowUnitThatKeepsReadingIsNotGivenUp)
{
    // The unit takes the block in slowly and answers only at its end: the
    // silence limit is much shorter than the transfer, yet bytes keep leaving.
    // A busy machine may keep this thread, and with it the unit's reads, away
    // for as long as the limit: such a run, which does not have the premise,
    // is run again, three times at most.
    const QByteArray file = logoBytes(2 << 20);
    QByteArray got;
    std::unique_ptr<SmallBufferUnit> slow;
    for (int attempt = 0; attempt < 3; ++attempt) {
        box.clear();
        peer = nullptr;
        send.setReplyTimeoutMs(500);
        slow = std::make_unique<SmallBufferUnit>();
        send.setRemotePort(slow->serverPort());
        chooseFile(QStringLiteral("BIG.OVL"), file);
        send.SendFileTcp();
        ASSERT_TRUE(waitUntil([&] { return slow->hasPendingConnections(); }));
        peer = slow->nextPendingConnection();
        peer->write("PMax 2097168");
        got.clear();
        QTimer reader;
        QElapsedTimer sinceLast;
        sinceLast.start();
        qint64 longestGap = 0;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            got += peer->read(SmallBufferUnit::Room);
            longestGap = std::max(longestGap, sinceLast.restart());
        });
        reader.start(10);
        ASSERT_TRUE(waitUntil([&] { return got.size() >= file.size() + 16 || !box.calls().empty(); }));
        reader.stop();
        if (box.calls().empty() || longestGap < 400)
            break;
        ASSERT_TRUE(waitUntil([&] { return !send.AwaitingUnit(); }));
    }
    EXPECT_TRUE(box.calls().empty()) << box.last().request.text.toStdString();
    ASSERT_EQ(got.size(), file.size() + 16);
    EXPECT_TRUE(got.left(file.size()) == file);
    EXPECT_TRUE(remote.progressShown);
    EXPECT_TRUE(send.AwaitingUnit());
    // Shown: bytes kept leaving for longer than the limit. The unit's last word may come late
    // on a busy machine; the limit now leaves it room.
    send.setReplyTimeoutMs(testsupport::kEventWaitMs);
    peer->write("PVal 2097168Logo Stored");
    ASSERT_TRUE(waitUntil([&] { return view.StatusText(3) == QStringLiteral("Stored"); }));
    EXPECT_EQ(remote.progressValue, 2097168.f);
    EXPECT_FALSE(send.AwaitingUnit());
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(TcpSendTest, AnAnswerWaitingUnreadAtTheLimitIsTakenBeforeTheSendGivesUp)
{
    // The unit answers, and the limit runs out before the studio's thread reads the answer:
    // the limit takes what waits first, and gives up only on a unit that sent no progress.
    struct Case {
        const char* answer;
        bool givenUp;
        bool awaiting;
    };
    const Case cases[] = {{"Logo Stored", false, false}, {"PVal 500", false, true}, {"ab#c ", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        box.clear();
        peer = nullptr;
        send.setReplyTimeoutMs(testsupport::kEventWaitMs);
        chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(1000));
        send.SendFileTcp();
        ASSERT_EQ(received(1016).size(), 1016);
        ASSERT_TRUE(waitUntil([&] { return send.tcpClient().BytesToSend() == 0; }));
        peer->write(c.answer);
        ASSERT_TRUE(peer->flush());
        ASSERT_TRUE(testsupport::holdUntilReadable(openSocketOf(send.tcpClient())));
        ASSERT_TRUE(testsupport::expireTimer(testsupport::timerOf(send, "replyTimer")));
        EXPECT_EQ(!box.calls().empty(), c.givenUp);
        EXPECT_EQ(send.AwaitingUnit(), c.awaiting);
        if (c.givenUp)
            EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL not Transferred: The unit did "
                                                              "not answer in time. Please resend logo."));
        else if (c.awaiting)
            EXPECT_EQ(remote.progressValue, 500.f);
        else
            EXPECT_EQ(view.StatusText(3), QStringLiteral("Stored"));
        send.setReplyTimeoutMs(testsupport::kEventWaitMs);
        if (send.AwaitingUnit()) {
            peer->write("Logo Stored");
            ASSERT_TRUE(waitUntil([&] { return !send.AwaitingUnit(); }));
        }
    }
}

TEST_F(TcpSendTest, UnitThatNeitherReadsNorAnswersIsGivenUpOnce)
{
    send.setReplyTimeoutMs(300);
    SmallBufferUnit mute;
    send.setRemotePort(mute.serverPort());
    chooseFile(QStringLiteral("BIG.OVL"), logoBytes(8 << 20));
    send.SendFileTcp();
    ASSERT_TRUE(waitUntil([&] { return mute.hasPendingConnections(); }));
    peer = mute.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File BIG.OVL not Transferred: The unit did not answer "
                                                      "in time. Please resend logo."));
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_EQ(send.tcpClient().State(), net::sckClosed);
}

TEST_F(TcpSendTest, OnlyProgressRepliesKeepASilentSendAlive)
{
    // Replies every 200 ms against a limit of 1500 ms: progress keeps the send
    // open until the unit's last word; other text does not, and the send is
    // given up once, at the limit.
    struct Case {
        const char* reply;
        bool givenUp;
    };
    // A busy machine may hold the talker back: a run in which two replies came 1 s or more
    // apart does not have the premise (progress well inside the limit) and is run again, three
    // times at most.
    const Case cases[] = {{"ab#c ", true}, {"PVal 10", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        int sent = 0;
        qint64 longestGap = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            box.clear();
            peer = nullptr;
            send.setReplyTimeoutMs(1500);
            chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(1000));
            send.SendFileTcp();
            ASSERT_EQ(received(1016).size(), 1016);
            QTimer talker;
            QElapsedTimer sinceLast;
            sinceLast.start();
            sent = 0;
            longestGap = 0;
            // Progress is a value that grows: each reply names a larger one.
            QObject::connect(&talker, &QTimer::timeout, [&] {
                peer->write(c.givenUp ? QByteArray(c.reply) : "PVal " + QByteArray::number(10 * (sent + 1)));
                ++sent;
                longestGap = std::max(longestGap, sinceLast.restart());
            });
            talker.start(200);
            ASSERT_TRUE(waitUntil([&] { return !box.calls().empty() || sent >= 12; }));
            talker.stop();
            if (!c.givenUp)
                peer->write("Logo Stored");
            ASSERT_TRUE(waitUntil([&] { return !send.AwaitingUnit(); }));
            if (c.givenUp || longestGap < 1000)
                break;
        }
        waitUntil([] { return false; }, 100);
        EXPECT_FALSE(send.AwaitingUnit());
        if (c.givenUp) {
            EXPECT_LT(sent, 12);
            ASSERT_EQ(box.calls().size(), 1u);
            EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL not Transferred: The unit did "
                                                              "not answer in time. Please resend logo."));
            EXPECT_EQ(send.tcpClient().State(), net::sckClosed);
        } else {
            EXPECT_TRUE(box.calls().empty());
            EXPECT_EQ(view.StatusText(3), QStringLiteral("Stored"));
        }
        EXPECT_TRUE(view.sendEnabled);
    }
}

TEST_F(TcpSendTest, LargeAnimationIsSentABlockAtATimeAndArrivesWhole)
{
    // Eleven 1080i full frames: over 64 MiB.
    const QString path = dir.filePath(QStringLiteral("ANIM11.OVL"));
    const qint64 size = sample::writeLargeLogo(path, sample::hdAnimationHead(11), 11);
    ASSERT_GT(size, 64 * 1024 * 1024);
    remote.dialogFileName = path;
    state.CurrentFilePath = QStringLiteral("ANIM11.OVL");
    send.setReplyTimeoutMs(30000);
    // The unit runs in a process of its own: the heap measured is the studio's alone,
    // whatever the unit's reads leave waiting on a busy machine.
    testpeers::SinkPeer far;
    ASSERT_TRUE(far.start(size + 16));
    send.setRemotePort(far.port());

    const std::size_t idle = heapInUse();
    std::size_t peak = idle;
    // Sampled after each of the send's own steps (it queues its next part on BytesSent).
    QObject::connect(&send.tcpClient(), &net::TcpClient::BytesSent, [&] { peak = std::max(peak, heapInUse()); });
    send.SendFileTcp();
    ASSERT_TRUE(waitUntil(
        [&] {
            peak = std::max(peak, heapInUse());
            return far.done() || !box.calls().empty();
        },
        2 * testsupport::kEventWaitMs));
    EXPECT_TRUE(box.calls().empty()) << box.last().request.text.toStdString();
    ASSERT_EQ(far.result().bytes, size + 16);
    EXPECT_EQ(far.result().last16, QByteArray(10, '\0') + "ANIM11"); // stored without its .OVL
    QCryptographicHash expected(QCryptographicHash::Sha256);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.addData(&f));
    }
    expected.addData(QByteArray(10, '\0') + "ANIM11");
    EXPECT_EQ(far.result().sha256, expected.result());
    EXPECT_TRUE(waitUntil([&] { return view.StatusText(3) == QStringLiteral("Send Complete!"); }));
    // The send holds at most SendBlockBytes queued and one part being read: 8 MiB leaves
    // room for the toolkit's own buffers.
    EXPECT_LT(peak - idle, std::size_t(8) << 20) << "peak heap above idle during the send";
}

TEST_F(TcpSendTest, TheUnitCheckAsksByAConnectionThatCarriesNothing)
{
    // A unit that takes the connection is there; none at the port is not; a
    // running send's connection is the unit's answer, and no second one is made.
    struct Case {
        const char* name;
        bool listening;
        bool sending;
        qint16 result;
    };
    const Case cases[] = {{"a unit listens", true, false, 0},
                          {"nothing at the port", false, false, 2},
                          {"while a send runs", true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer there;
        ASSERT_TRUE(there.listen(QHostAddress::LocalHost));
        const quint16 port = there.serverPort();
        if (!c.listening)
            there.close();
        send.setRemotePort(port);
        if (c.sending) {
            chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(100));
            send.SendFileTcp();
            ASSERT_TRUE(waitUntil([&] { return there.hasPendingConnections(); }));
            ASSERT_TRUE(waitUntil([&] { return send.AwaitingUnit(); }));
        }
        QTcpSocket* sendConnection = c.sending ? there.nextPendingConnection() : nullptr;
        state.HardwareCheckResult = -1;
        bool done = false;
        ASSERT_TRUE(send.StartUnitCheck(QStringLiteral("127.0.0.1"), [&] { done = true; }));
        EXPECT_FALSE(send.StartUnitCheck(QStringLiteral("127.0.0.1"), [] {})); // one at a time
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(state.HardwareCheckResult, c.result);
        EXPECT_FALSE(send.UnitCheckRunning());
        if (c.listening && !c.sending) {
            ASSERT_TRUE(waitUntil([&] { return there.hasPendingConnections(); }));
            QTcpSocket* probe = there.nextPendingConnection();
            waitUntil([&] { return probe->state() != QAbstractSocket::ConnectedState; });
            EXPECT_TRUE(probe->readAll().isEmpty());
        }
        if (c.sending) {
            EXPECT_FALSE(there.hasPendingConnections());
            EXPECT_TRUE(send.AwaitingUnit());
            sendConnection->write("Logo Stored");
            ASSERT_TRUE(waitUntil([&] { return !send.AwaitingUnit(); }));
        }
    }
}

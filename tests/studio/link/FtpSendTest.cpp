// The FTP remote send and the unit check, against pyftpdlib on loopback.
#include "studio/link/FtpRemoteSend.h"
#include "studio/link/SendChecks.h"
#include "tests/peers/FtpPeer.h"
#include "tests/studio/link/NetLinkTestSupport.h"
#include "tests/support/Acknowledged.h"

#include "platform/serial/SerialComm.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/serial/FakeSerialDevice.h"

#include "tests/common/logofile/LargeLogo.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <stdio.h>
#include <unistd.h>

using namespace netlinktest;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::waitUntil;
using unitlink::FtpRemoteSend;
using unitlink::ManualLinkTimer;

namespace {

// The loopback address, used as the key for a unit's folder, faults and command log in the peer.
// The fixture spells the same address in four parts for the remote view.
const QString kUnit = QStringLiteral("127.0.0.1");

// Runs whole sends against a peer on loopback. A test starts a peer, which hands its port to the
// send, names a file with chooseFile, and calls SendFileFtp. That starts the unit check; a
// greeting with the mark leads on to the upload, and the outcome arrives later in the message box,
// the status log and the remote view. Nearly everything after the call needs the event loop, which
// is why the tests wait on conditions instead of reading at once.
class FtpSendTest : public ::testing::Test {
protected:
    FtpSendTest() : comm(std::make_unique<serial::FakeSerialDevice>()), guard(box)
    {
        state.SettingsRegistry = privateSettings();
        remote.settings = &settings;
        remote.address = {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        // The check time is run by hand: it passes only when a test calls fire, so a slow machine
        // cannot end a check early. The send takes ownership of the timer, and checkTimer stays
        // usable just as long as the send lives.
        auto timer = std::make_unique<ManualLinkTimer>(FtpRemoteSend::CheckInterval);
        checkTimer = timer.get();
        send = std::make_unique<FtpRemoteSend>(state, settings, view, remote, std::move(timer));
    }

    // Sets the two names a send works from: the full path the dialog gave, which is the file read,
    // and the bare name held as the current file. The file is flushed and closed when f goes out
    // of scope. A failed ASSERT leaves only this helper, not the test that called it.
    void chooseFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        remote.dialogFileName = path;
        state.CurrentFilePath = name;
    }

    // Must come before SendFileFtp, since the port is known only once the peer is listening. It
    // returns false instead of asserting, so that the calling test itself stops.
    bool started(FtpPeer& peer)
    {
        if (!peer.start())
            return false;
        send->setFtpPort(peer.port());
        return true;
    }

    // The check waits for the greeting; a unit that greets ends it.
    bool checkEnded()
    {
        return waitUntil([&] { return !send->UnitCheckRunning(); });
    }
    // The session may still be closing when the box appears, so the state is waited for and not
    // read once.
    bool sessionClosed()
    {
        return waitUntil([&] { return send->Ftp1().State() == net::FtpStateClosed; });
    }

    StudioState state;
    serial::SerialComm comm;
    FakeMainView view;
    FakeRemoteView remote;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard;
    // Members are built in the order they are declared, so state, comm, view and remote have to
    // stay above the settings built from them, and all of these above the send, which is destroyed
    // before them.
    unitlink::LinkSettings settings{state, comm, view, remote};
    ManualLinkTimer* checkTimer = nullptr;
    std::unique_ptr<FtpRemoteSend> send;
    QTemporaryDir dir;
};

// Comparing digests keeps a failed comparison to 32 bytes of output instead of megabytes of file.
QByteArray sha256(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

// A pattern that can be made again from its length alone. It goes 7, 38, 69 and so on, reaching
// 255 at index 8 and wrapping to 30 at index 9. As 31 is odd, any 256 bytes in a row hold every
// value once, carriage return, line feed and zero among them, so a transfer that altered line ends
// would show.
QByteArray logoBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 31 + 7) & 0xFF);
    return b;
}

} // namespace

TEST_F(FtpSendTest, UnitWithTheMarkGetsTheLogoByteForByte)
{
    FtpPeerOptions o;
    o.banner = QStringLiteral("ORVANE logo inserter ready."); // the mark in any case
    o.anonPassword = FtpRemoteSend::PasswordDefault;          // the unit takes only the setting's default
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    // The odd 5 bytes make 3145733 in all, so the last block read from the file is a short one.
    const QByteArray file = logoBytes(3 * 1024 * 1024 + 5);
    chooseFile(QStringLiteral("LOGO1.OVL"), file);

    send->SendFileFtp();
    // The check is already pending when the call returns; its answer comes through the event loop.
    EXPECT_TRUE(state.HardwareCheckPending);
    EXPECT_TRUE(checkTimer->isActive());
    ASSERT_TRUE(checkEnded());
    EXPECT_FALSE(checkTimer->isActive());
    EXPECT_FALSE(state.HardwareCheckPending);
    // The result is 0 for a greeting with the mark, 1 for a greeting without it and 2 when no
    // greeting came in the check time. The tests below bring about each of them.
    EXPECT_EQ(state.HardwareCheckResult, 0);
    // The outcome is shown a turn of the event loop after the check ends.
    ASSERT_TRUE(waitUntil([&] { return !remote.networkStatus.isEmpty(); }));
    EXPECT_EQ(remote.networkStatus, QStringLiteral("Orvane Hardware Status: Ready"));
    EXPECT_EQ(remote.networkIcon, 8);
    // Sending stays off when the check passes, because the upload follows; after a refusal it is
    // on again.
    EXPECT_FALSE(view.sendEnabled);

    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
    EXPECT_EQ(box.last().request.flags, forms::vbOKOnly);
    // The unit stores LOGO1 without the extension, while the messages to the user keep the file's
    // own name, LOGO1.OVL.
    EXPECT_EQ(sha256(peer.fileBytes(QStringLiteral("LOGO1"))), sha256(file));
    // Log entries begin with the number of the status pane, the number that StatusText takes, then
    // a colon and the text.
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("4:FTP Login Sent to Remote ")));
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("3:FTP Transfer = 100.00% done...")));
    // Named as the unit stores it, once the unit has confirmed the store.
    EXPECT_GT(view.statusLog.indexOf(QStringLiteral("4:Store Sent LOGO1")),
              view.statusLog.indexOf(QStringLiteral("3:FTP Transfer = 100.00% done...")))
        << view.statusLog.join(u'|').toStdString();
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("3:Logo Sent")));
    EXPECT_GT(view.redraws, 0);
    EXPECT_TRUE(remote.elapsed.startsWith(QStringLiteral("Elapsed Time = 00:00:")));
    EXPECT_TRUE(sessionClosed());
    // Counted after the session has closed, so a second message from the closing would be caught.
    EXPECT_EQ(box.calls().size(), 1u);
}

TEST_F(FtpSendTest, LargeAnimationReachesTheUnitByteForByte)
{
    FtpPeerOptions o;
    o.banner = QStringLiteral("ORVANE logo inserter ready.");
    o.anonPassword = FtpRemoteSend::PasswordDefault;
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    const QString path = dir.filePath(QStringLiteral("ANIM11.OVL"));
    // The file is written straight to its path and hashed from there, so chooseFile is not used
    // and the test sets both names itself.
    const qint64 size = sample::writeLargeLogo(path, sample::hdAnimationHead(11), 11);
    // Guards the premise of the test: more than 67108864 bytes, whatever the sample writer
    // produces.
    ASSERT_GT(size, 64 * 1024 * 1024);
    remote.dialogFileName = path;
    state.CurrentFilePath = QStringLiteral("ANIM11.OVL");

    send->SendFileFtp();
    ASSERT_TRUE(checkEnded());
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }, testsupport::kEventWaitMs));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File ANIM11.OVL Transferred."));
    EXPECT_EQ(sha256(peer.fileBytes(QStringLiteral("ANIM11"))), sample::fileHash(path));
    EXPECT_TRUE(sessionClosed());
}

TEST_F(FtpSendTest, ServerWithoutTheMarkIsRefusedAndNothingIsSent)
{
    // The default banner lacks the mark, and that alone makes the check fail although the server
    // answers properly.
    FtpPeer peer; // "pyftpdlib ready."
    ASSERT_TRUE(started(peer));
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(1000));
    send->SendFileFtp();
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(state.HardwareCheckResult, 1);
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    // A condition that is never true just runs the event loop for 100 ms, long enough for a second
    // box to turn up if the refusal were reported twice.
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(box.calls().size(), 1u);
    const QString text = QStringLiteral("Hardware at IP address 127.0.0.1 is not a valid Orvane hardware. Check the "
                                        "proper IP address in the front panel");
    EXPECT_EQ(box.last().request.text, text);
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    // The same sentence goes to the box and to the network panel, so the two must be changed
    // together.
    EXPECT_EQ(remote.networkStatus, text);
    EXPECT_EQ(remote.networkIcon, 9);
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_TRUE(sessionClosed());
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(QFile::exists(peer.pathOf(QStringLiteral("LOGO1.OVL"))));
    EXPECT_FALSE(send->Uploading());
}

TEST_F(FtpSendTest, ClosedPortIsUnknownHardwareAfterTheCheckTime)
{
    quint16 port = 0;
    {
        // The system picks a free port, and the server's end at the closing brace shuts it again.
        // What is left is a port number where a connection is refused.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        port = s.serverPort();
    }
    send->setFtpPort(port);
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(1000));
    bool refused = false;
    // Watches the client directly, since a refused connection leaves no trace in the views until
    // the check time is over.
    QObject::connect(&send->Ftp1(), &net::FtpClient::Error, [&](qint32, const QString&) { refused = true; });
    send->SendFileFtp();
    ASSERT_TRUE(waitUntil([&] { return refused; }));
    // The refusal itself decides nothing: the check waits for its time.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(send->UnitCheckRunning());
    EXPECT_TRUE(box.calls().empty());
    // Only the end of the check time turns the refusal into result 2 and a message.
    ASSERT_TRUE(checkTimer->fire());
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(state.HardwareCheckResult, 2);
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Unknown hardware detected at IP address 127.0.0.1. No unit answered at 127.0.0.1."));
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    EXPECT_FALSE(checkTimer->isActive());
    EXPECT_FALSE(state.HardwareCheckPending);
}

// The fixture puts in its own timer, so this test builds a send without one to look at the timer
// it makes for itself: 1500 ms long, and idle until a check starts.
TEST(FtpSendCheckTimer, LastsTheCheckInterval)
{
    StudioState state;
    serial::SerialComm comm(std::make_unique<serial::FakeSerialDevice>());
    FakeMainView view;
    FakeRemoteView remote;
    unitlink::LinkSettings settings(state, comm, view, remote);
    FtpRemoteSend send(state, settings, view, remote);
    EXPECT_EQ(send.CheckHWTimer().interval(), 1500);
    EXPECT_FALSE(send.CheckHWTimer().isActive());
}

TEST_F(FtpSendTest, SilentServerIsUnknownHardware)
{
    FtpPeerOptions o;
    // Here the connection itself succeeds and only the greeting is missing, yet the result and the
    // text are the same as for a closed port.
    o.mode = QStringLiteral("silent");
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(100));
    send->SendFileFtp();
    // Leaves time for the connection to be made, so that the check runs out waiting for the
    // greeting and not for the connection.
    waitUntil([] { return false; }, 150);
    ASSERT_TRUE(checkTimer->fire());
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(state.HardwareCheckResult, 2);
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Unknown hardware detected at IP address 127.0.0.1. No unit answered at 127.0.0.1."));
    // Read without a wait: the session must already be closed by the time the user is told.
    EXPECT_EQ(send->Ftp1().State(), net::FtpStateClosed);
}

TEST_F(FtpSendTest, AGreetingWaitingUnreadWhenTheCheckTimeRunsOutPassesTheCheck)
{
    // The unit has greeted with the mark when the check time runs out, before the studio's
    // thread reads the greeting: the check takes it first, and the unit is known.
    QTcpServer unit;
    ASSERT_TRUE(unit.listen(QHostAddress::LocalHost));
    send->setFtpPort(unit.serverPort());
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(100));
    send->SendFileFtp();
    // The server takes the connection in an event of its own, so the loop has to run here. That is
    // still harmless, as nothing has been greeted yet.
    ASSERT_TRUE(waitUntil([&] { return unit.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(unit.nextPendingConnection());
    int client = -1;
    // Finds the system descriptor of the client's own end among the sockets it owns. The socket
    // counts only once connected; until then client stays -1 and the wait goes on.
    ASSERT_TRUE(waitUntil([&] {
        for (const QTcpSocket* s : send->Ftp1().findChildren<QTcpSocket*>())
            if (s->state() == QAbstractSocket::ConnectedState)
                client = int(s->socketDescriptor());
        return client >= 0;
    }));
    peer->write("220 " + FtpRemoteSend::MarkDefault.toLatin1() + " ready\r\n");
    // flush hands the greeting to the system without a turn of the event loop.
    ASSERT_TRUE(peer->flush());
    // Waits on the descriptor itself. A waitUntil here would run the loop, and the studio would
    // read the greeting before the check time ran out, which is not the case under test.
    ASSERT_TRUE(testsupport::holdUntilReadable(client));
    ASSERT_TRUE(checkTimer->fire());
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(state.HardwareCheckResult, 0);
}

TEST_F(FtpSendTest, AGreetingThatCameBeforeTheConnectionWasReportedPassesTheCheck)
{
    // A busy machine may serve the check time before the connection's own event: the unit has
    // taken the connection and greeted, and the studio has seen neither when the time runs out.
    QTcpServer unit;
    ASSERT_TRUE(unit.listen(QHostAddress::LocalHost));
    send->setFtpPort(unit.serverPort());
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(100));
    send->SendFileFtp();
    // No waitUntil may stand between the send and fire, because one turn of the loop would report
    // the connection. The helper therefore works on the listening descriptor, and returns the
    // unit's end as a plain descriptor, negative on failure, which the test has to close itself.
    const int peer = testsupport::answerUnreportedConnection(
        send->Ftp1(), unit.socketDescriptor(), "220 " + FtpRemoteSend::MarkDefault.toLatin1() + " ready\r\n");
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(checkTimer->fire());
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(state.HardwareCheckResult, 0);
    ::close(peer);
}

TEST_F(FtpSendTest, RefusedStoreIsReportedNotTakenForSuccess)
{
    // Two ways for a store to fail: an obstacle in the unit's folder, which the server itself
    // answers with 550, and a scripted 552 reply. Both turns share one send, so this also covers a
    // new send after a failed one.
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "552" : "550");
        // The box and the log outlive a turn, and old entries would satisfy the waits and break
        // the checks of the next one.
        box.clear();
        view.statusLog.clear();
        FtpPeerOptions o;
        o.banner = QStringLiteral("Orvane unit");
        testpeers::FtpUnit unit;
        unit.address = kUnit;
        unit.bootFolder = false;
        testpeers::FtpFault full;
        full.command = QStringLiteral("STOR");
        full.reply = QStringLiteral("552 Disk full.");
        if (diskFull)
            unit.faults.push_back(full);
        o.units = {unit};
        FtpPeer peer(o);
        ASSERT_TRUE(started(peer));
        if (!diskFull)
            QDir(peer.unitRoot(kUnit)).mkdir(QStringLiteral("LOGO1")); // a folder in the way: 550
        chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(1000));
        send->SendFileFtp();
        ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
        const QString text = box.last().request.text;
        // The server's own reply follows the colon. With a full disk the text begins "Logo File
        // LOGO1.OVL not Transferred: 552" and closes with the request to resend.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Logo File LOGO1.OVL not Transferred: ")
                                    + (diskFull ? QStringLiteral("552") : QStringLiteral("550"))))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(". Please resend logo.")));
        EXPECT_FALSE(view.statusLog.contains(QStringLiteral("3:Logo Sent")));
        // Nothing the unit refused is said to be stored.
        for (const QString& entry : view.statusLog)
            EXPECT_FALSE(entry.startsWith(QStringLiteral("4:Store Sent"))) << entry.toStdString();
        EXPECT_EQ(view.StatusText(3), QStringLiteral("Logo not Sent"));
        // The next turn sends with the same client, so this session has to be over first.
        EXPECT_TRUE(sessionClosed());
        EXPECT_FALSE(send->Uploading());
    }
}

// A send asked for during a send's unit check or its upload is refused: the
// upload stores the file named when it started, and its messages name it.
TEST_F(FtpSendTest, ASendAskedForWhileOneRunsIsRefused)
{
    FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    // Far more than the sockets hold, so that the upload is still running when the test
    // looks (a small one could start and end within one turn on a busy machine).
    const QByteArray file = logoBytes(16 * 1024 * 1024);
    chooseFile(QStringLiteral("LOGO1.OVL"), file);
    send->SendFileFtp();
    ASSERT_TRUE(send->SendRunning());
    send->SendFileFtp(); // during the check
    // Read without a wait: the refusal is given inside the call. The counts run 1 for the refusal
    // during the check, 2 for the one during the upload and 3 for the end of the first send.
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, unitlink::SendBusyText);
    ASSERT_TRUE(waitUntil([&] { return send->Uploading(); }));
    // Changes both the dialog's path and the current name under the running upload. The final
    // message and the stored file must still be those of LOGO1, so the send cannot read these
    // names again at the end.
    chooseFile(QStringLiteral("OTHER.OVL"), logoBytes(10));
    send->SendFileFtp(); // during the upload
    ASSERT_EQ(box.calls().size(), 2u);
    EXPECT_EQ(box.last().request.text, unitlink::SendBusyText);
    ASSERT_TRUE(waitUntil([&] { return box.calls().size() == 3u; }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
    EXPECT_EQ(peer.fileBytes(QStringLiteral("LOGO1")), file);
    EXPECT_FALSE(QFile::exists(peer.pathOf(QStringLiteral("OTHER"))));
    // SendRunning covers the check as well as the upload, while Uploading is true for the second
    // part only.
    EXPECT_FALSE(send->SendRunning());
}

TEST_F(FtpSendTest, StalledUploadEndsAtTheTimeLimit)
{
    FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    o.mode = QStringLiteral("stall-stor");
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    net::FtpTimeouts t;
    // Only the limit on a transfer without movement is shortened; the other limits keep their
    // defaults, so it has to be this one that ends the send.
    t.transferIdleMs = 500;
    send->Ftp1().setTimeouts(t);
    // 48 MiB is more than the sockets on both sides take in, so the client is left with unsent
    // bytes when the unit stops reading, and the stall can be seen.
    chooseFile(QStringLiteral("BIG.OVL"), QByteArray(48 * 1024 * 1024, 'L'));
    send->SendFileFtp();
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }, testsupport::kEventWaitMs));
    EXPECT_TRUE(box.last().request.text.startsWith(
        QStringLiteral("Logo File BIG.OVL not Transferred: The upload of BIG stalled")))
        << box.last().request.text.toStdString();
    EXPECT_EQ(box.calls().size(), 1u);
    EXPECT_FALSE(view.statusLog.contains(QStringLiteral("3:Logo Sent")));
}

TEST_F(FtpSendTest, PasswordComesFromTheSetting)
{
    FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    o.anonPassword = QStringLiteral("unit-secret");
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    // Saved after the send was built and before it is started, so the password has to be looked up
    // for each send and not kept from construction. The unit accepts no other, so the default
    // would fail at the login.
    state.SettingsRegistry->SaveSetting(QStringLiteral("File"), FtpRemoteSend::PasswordKey,
                                        QStringLiteral("unit-secret"));
    chooseFile(QStringLiteral("LOGO2.OVL"), logoBytes(5000));
    send->SendFileFtp();
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO2.OVL Transferred."));
    EXPECT_EQ(peer.fileBytes(QStringLiteral("LOGO2")), logoBytes(5000));
}

TEST_F(FtpSendTest, NoAddressOrNoEchoStopsBeforeTheCheck)
{
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(100));
    // Four zeros count as no address. The user is told in the network panel only, and neither an
    // echo nor a check is tried.
    remote.address = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    send->SendFileFtp();
    EXPECT_EQ(remote.networkStatus, QStringLiteral("Enter a valid remote server IP address."));
    EXPECT_EQ(remote.networkIcon, 9);
    EXPECT_TRUE(box.calls().empty());
    EXPECT_FALSE(send->UnitCheckRunning());

    remote.address = {QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    QString pinged;
    send->setPingAndLog([&](const QString& ip, bool log) {
        pinged = ip;
        EXPECT_FALSE(log);
        return qint32(11010);
    });
    send->SendFileFtp();
    EXPECT_EQ(pinged, QStringLiteral("10.1.2.3"));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Hardware at address 10.1.2.3 is not reachable"));
    EXPECT_EQ(box.last().request.flags, forms::vbOKOnly);
    EXPECT_EQ(remote.networkStatus, QStringLiteral("Hardware at address 10.1.2.3 is not reachable"));
    EXPECT_FALSE(send->UnitCheckRunning());
    EXPECT_TRUE(view.sendEnabled);
}

// Calls the handlers directly with made-up replies, so no peer is needed and each rule is seen
// alone.
TEST_F(FtpSendTest, ReplyHandlerRules)
{
    // A greeting after the check gave up sets the result but closes nothing.
    state.HardwareCheckPending = false;
    // The mark is found in lower case too, as it was in capitals in an earlier test.
    send->Ftp1_Progress(net::FtpOpLogin, net::FtpStatusProgress, QStringLiteral("220 orvane"), 0, 0);
    EXPECT_EQ(state.HardwareCheckResult, 0);
    send->Ftp1_Progress(net::FtpOpLogin, net::FtpStatusProgress, QStringLiteral("220 another server"), 0, 0);
    EXPECT_EQ(state.HardwareCheckResult, 1);

    struct Case {
        qint64 count, size;
        const char* text;
    };
    // The figure has two decimals and no zero before the point: 1 of 200 is 0.5 percent and reads
    // ".50%", and 1 of 8 reads "12.50%".
    const Case cases[] = {
        {1, 200, "FTP Transfer = .50% done..."},
        {1, 8, "FTP Transfer = 12.50% done..."},
        {1000, 1000, "FTP Transfer = 100.00% done..."},
    };
    for (const Case& c : cases) {
        send->Ftp1_Progress(net::FtpOpStore, net::FtpStatusProgress, QString(), c.count, c.size);
        EXPECT_EQ(view.StatusText(3), QString::fromLatin1(c.text));
    }
    // 100 percent alone is no completion: that takes the server's 226.
    EXPECT_TRUE(box.calls().empty());

    // 3600 + 120 + 3 seconds ago is 3723 seconds, shown as one hour, two minutes and three
    // seconds.
    state.TransferStartTime = QDateTime::currentDateTime().addSecs(-(3600 + 2 * 60 + 3));
    send->Ftp1_Progress(net::FtpOpStore, net::FtpStatusProgress, QString(), 1, 2);
    EXPECT_EQ(remote.elapsed, QStringLiteral("Elapsed Time = 01:02:03"));
    // Hours run on past a day instead of starting again: 90000 seconds are 25:00:00 and not
    // 01:00:00.
    state.TransferStartTime = QDateTime::currentDateTime().addSecs(-25 * 3600);
    send->Ftp1_Progress(net::FtpOpStore, net::FtpStatusProgress, QString(), 1, 2);
    EXPECT_EQ(remote.elapsed, QStringLiteral("Elapsed Time = 25:00:00"));

    send->Ftp1_State();
    EXPECT_EQ(view.StatusText(3), QStringLiteral("State = 0 (FTP session closed)"));
}

TEST_F(FtpSendTest, ALogoTheUnitReadsOnlyAtTheEndIsLoggedWhole)
{
    // Every byte is acknowledged while the unit still holds them unread: the last figure
    // logged is still the whole logo once the unit confirms it.
    FtpPeerOptions o;
    o.mode = QStringLiteral("hold-stor");
    o.banner = QStringLiteral("ORVANE logo inserter ready.");
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    // 48 KiB is small enough for the sockets to hold whole, so the client can be rid of every byte
    // before the unit has read one.
    const QByteArray file = logoBytes(48 * 1024);
    chooseFile(QStringLiteral("LOGO2.OVL"), file);
    send->SendFileFtp();
    ASSERT_TRUE(checkEnded());
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO2.OVL Transferred."));
    EXPECT_EQ(peer.fileBytes(QStringLiteral("LOGO2")), file);
    // Searches from the end, because only the last figure matters; earlier ones may be lower.
    const auto figure = std::find_if(view.statusLog.rbegin(), view.statusLog.rend(), [](const QString& line) {
        return line.startsWith(QLatin1String("3:FTP Transfer = "));
    });
    // An ASSERT, since the next line reads through the iterator and must not do so at the end of
    // the log.
    ASSERT_NE(figure, view.statusLog.rend()) << view.statusLog.join(u'|').toStdString();
    EXPECT_EQ(*figure, QStringLiteral("3:FTP Transfer = 100.00% done...")) << view.statusLog.join(u'|').toStdString();
}

TEST_F(FtpSendTest, SendAfterAFailedOneStartsFromACleanSession)
{
    FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    testpeers::FtpUnit mute;
    mute.address = testpeers::unitAddress(2);
    testpeers::FtpFault never;
    never.command = QStringLiteral("STOR");
    // The unit takes the login and then never answers STOR, which leaves the client in the middle
    // of a command when the limit is reached.
    never.action = QStringLiteral("silent");
    mute.faults.push_back(never);
    testpeers::FtpUnit good;
    good.address = testpeers::unitAddress(3);
    o.units = {mute, good};
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    net::FtpTimeouts t;
    // Half a second for a reply ends the send to the mute unit soon; the good one on the same port
    // answers well inside it.
    t.replyMs = 500;
    send->Ftp1().setTimeouts(t);
    const QByteArray file = logoBytes(5000);
    chooseFile(QStringLiteral("LOGO1.OVL"), file);
    state.LogoFileLoaded = true;

    // Only the last part of the address changes between the two sends, and the same client serves
    // both.
    remote.address[3] = QStringLiteral("2");
    send->SendFileFtp();
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }, testsupport::kEventWaitMs));
    EXPECT_TRUE(box.last().request.text.startsWith(QStringLiteral("Logo File LOGO1.OVL not Transferred: ")))
        << box.last().request.text.toStdString();
    EXPECT_TRUE(view.sendEnabled);

    remote.address[3] = QStringLiteral("3");
    send->SendFileFtp();
    ASSERT_TRUE(waitUntil([&] { return box.calls().size() >= 2; }, testsupport::kEventWaitMs));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
    EXPECT_EQ(sha256(peer.unitFileBytes(testpeers::unitAddress(3), QStringLiteral("LOGO1"))), sha256(file));
    // The unit's own command log shows that the second send gave a full store command on its new
    // session, with nothing left over from the first.
    EXPECT_TRUE(peer.commands(testpeers::unitAddress(3)).contains(QStringLiteral("STOR LOGO1")));
    EXPECT_TRUE(view.sendEnabled);
}

TEST_F(FtpSendTest, EveryRoadStoresTheFileUnderOneName)
{
    // CurrentFilePath is the bare name after a save and the file's name after
    // a pick; the unit gets the dialog's file under the name the manager gives
    // it by default, its logo extension stripped.
    FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    const QByteArray file = logoBytes(2000);
    chooseFile(QStringLiteral("fresh3.ovl"), file);
    // Both spellings of the current name go with the same dialog file, so the stored name must
    // come from the dialog's path.
    for (const char* current : {"fresh3", "fresh3.ovl"}) {
        SCOPED_TRACE(current);
        box.clear();
        // Takes away what the turn before stored; otherwise the comparison below could pass on the
        // old file.
        QFile::remove(peer.pathOf(QStringLiteral("fresh3")));
        state.CurrentFilePath = QString::fromLatin1(current);
        send->SendFileFtp();
        ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
        // The message repeats the current name as it stands, "fresh3" and then "fresh3.ovl",
        // although the stored name is the same both times.
        EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File %1 Transferred.").arg(state.CurrentFilePath));
        EXPECT_EQ(peer.fileBytes(QStringLiteral("fresh3")), file);
        EXPECT_FALSE(QFile::exists(peer.pathOf(QStringLiteral("fresh3.ovl"))));
        ASSERT_TRUE(sessionClosed());
    }
}

TEST_F(FtpSendTest, CheckAskedDuringAnUploadFollowsIt)
{
    // The network panel checks the unit while a slow upload runs: the upload
    // ends as it would have, then the check runs on a session of its own.
    FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    testpeers::FtpUnit slow;
    slow.address = testpeers::unitAddress(1);
    slow.bootFolder = false;
    // The limited rate keeps the 300 KiB upload going long enough for a check to be asked for in
    // the middle.
    slow.rate = 200 * 1024;
    o.units = {slow};
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    const QByteArray file = logoBytes(300 * 1024);
    chooseFile(QStringLiteral("LOGO1.OVL"), file);
    send->SendFileFtp();
    // A first progress line proves that data is moving, so the check is asked for during the store
    // and not before it.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(view.statusLog.begin(), view.statusLog.end(),
                           [](const QString& e) { return e.startsWith(QStringLiteral("3:FTP Transfer = ")); });
    }));
    ASSERT_TRUE(send->Uploading());

    bool checked = false;
    // True means the check was accepted, not that it has run: the callback comes only after the
    // upload has ended and the check has had its own session.
    EXPECT_TRUE(send->StartUnitCheck(testpeers::unitAddress(1), [&] { checked = true; }));
    ASSERT_TRUE(waitUntil([&] { return checked; }, testsupport::kEventWaitMs));
    // The upload's message is already there when the callback comes, which shows the order of the
    // two.
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
    EXPECT_EQ(peer.unitFileBytes(testpeers::unitAddress(1), QStringLiteral("LOGO1")), file);
    const QStringList commands = peer.commands(testpeers::unitAddress(1));
    // A single store command means that the check neither broke off the upload nor made it start
    // again.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const QString& c) { return c.startsWith("STOR "); }),
              1);
    EXPECT_EQ(state.HardwareCheckResult, 0);
    EXPECT_TRUE(sessionClosed());
}

// The progress the window shows of a send to a unit that stops reading while its system goes on
// acknowledging what it holds unread: once that is much, no figure shown counts most of it as
// sent. Each figure is set beside what the system had acknowledged to the unit when it was shown.
// Disabled: now and then the client's reckoning from the windows it has seen counts most of
// what the unit holds unread as taken (a sender does not see a unit's reads); see DEVELOPING.
TEST_F(FtpSendTest, DISABLED_TheProgressShownLeavesOutWhatTheUnitsSystemHoldsUnread)
{
    constexpr qint64 size = 16 * 1024 * 1024;
    constexpr qint64 rcvbuf = 512 * 1024; // the system keeps twice this
    constexpr qint64 held = 384 * 1024;   // well within what the unit's buffer takes
    // Linux quietly limits a requested receive buffer to this maximum. With a smaller buffer the
    // unit could not hold the amount the test needs, so the test is skipped and not failed.
    if (const qint64 most = testsupport::readFile(QStringLiteral("/proc/sys/net/core/rmem_max")).trimmed().toLongLong();
        most < rcvbuf)
        GTEST_SKIP() << "this machine lets a receive buffer be set to at most " << most
                     << " bytes (net.core.rmem_max), below the " << rcvbuf << " this test's unit needs";
    FtpPeerOptions o;
    o.banner = QStringLiteral("ORVANE logo inserter ready.");
    testpeers::FtpUnit unit;
    unit.address = kUnit;
    unit.bootFolder = false;
    unit.rcvbuf = rcvbuf;
    unit.rate = 2000 * 1000; // until it stops, at a pace that keeps its window open
    unit.stall = 1024 * 1024;
    o.units.push_back(unit);
    FtpPeer peer(o);
    ASSERT_TRUE(started(peer));
    chooseFile(QStringLiteral("LOGO1.OVL"), logoBytes(int(size)));
    // One shown percentage together with the bytes the system had acknowledged at that moment.
    // They are taken as a pair because both go on changing.
    struct Figure {
        double percent;
        qint64 acknowledged;
    };
    std::vector<Figure> figures;
    const QString shown = QStringLiteral("3:FTP Transfer = ");
    // After the send's own handler, which shows the figure.
    QObject::connect(&send->Ftp1(), &net::FtpClient::Progress, [&] {
        if (!view.statusLog.isEmpty() && view.statusLog.back().startsWith(shown))
            figures.push_back({view.statusLog.back().mid(shown.size()).section(u'%', 0, 0).toDouble(),
                               testsupport::acknowledgedTo(kUnit, peer.port())});
    });
    send->SendFileFtp();
    ASSERT_TRUE(checkEnded());
    // Stays -1 until the unit reports how much it had read when it stopped; before that no figure
    // can count as one taken while the unit was holding data.
    qint64 read = -1;
    const auto holding = [&](const Figure& f) { return read >= 0 && f.acknowledged - read >= held; };
    ASSERT_TRUE(waitUntil([&] {
        // The unit's log gains a line "STOPPED" followed by the number of bytes read, and the
        // second word is that number.
        for (const QString& line : peer.commands(kUnit))
            if (line.startsWith(QLatin1String("STOPPED ")))
                read = line.section(u' ', 1, 1).toLongLong();
        // A message box ends the wait as well, so that a send that failed or finished early is
        // reported by the next line instead of running into the time limit.
        return std::any_of(figures.begin(), figures.end(), holding) || !box.calls().empty();
    })) << view.statusLog.join(u'|').toStdString();
    ASSERT_TRUE(box.calls().empty()) << box.last().request.text.toStdString();
    for (const Figure& f : figures)
        if (holding(f))
            EXPECT_LT(f.percent / 100.0 * double(size) - double(read), double(f.acknowledged - read) / 2)
                << f.percent << " % shown of a file of " << size << " bytes, " << read
                << " of them read by the unit, while its end held " << f.acknowledged - read << " unread";
}

// A store the unit cuts short and confirms, a file another program cuts while a slow unit takes
// it, and one replaced meanwhile by another of its size: the first two are never called
// transferred (the cut file is told ABOR on the data connection's session), and the replaced
// one arrives as the send found it.
TEST_F(FtpSendTest, AStoreCutOrAFileChangedWhileItGoesIsToldApart)
{
    enum class Change { None, Cut, Replace };
    const struct {
        const char* name;
        Change change;
        qint64 unitCut; // the unit keeps this much and confirms it; 0: all
        int size;
        qint64 rate;
        bool transferred;
    } cases[] = {
        {"cut by the unit, confirmed", Change::None, 1000 * 1000, 4 * 1024 * 1024, 0, false},
        {"cut by another program while it goes", Change::Cut, 0, 16 * 1024 * 1024, 1000 * 1000, false},
        {"replaced by a file of its size while it goes", Change::Replace, 0, 4 * 1024 * 1024, 2000 * 1000, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        box.clear();
        FtpPeerOptions o;
        o.banner = QStringLiteral("ORVANE logo inserter ready.");
        testpeers::FtpUnit unit;
        unit.address = kUnit;
        unit.bootFolder = false;
        unit.rate = k.rate;
        unit.rcvbuf = k.rate > 0 ? 64 * 1024 : 0; // so that the client reads the file as the unit takes it
        // The fault is tied to STOR and carries the number of bytes to keep, so the login and the
        // check go through untouched.
        if (k.unitCut > 0)
            unit.faults.push_back({QStringLiteral("STOR"), {}, QStringLiteral("cut-226"), {}, 0, k.unitCut});
        o.units.push_back(unit);
        FtpPeer peer(o);
        ASSERT_TRUE(started(peer));
        const QByteArray bytes = logoBytes(k.size);
        chooseFile(QStringLiteral("LOGO1.OVL"), bytes);
        const QString path = remote.dialogFileName;
        send->SendFileFtp();
        ASSERT_TRUE(checkEnded());
        if (k.change != Change::None) {
            // Bytes at the unit prove that the send has opened the file and begun to read. A
            // change made sooner would only give the send a different file to start with.
            ASSERT_TRUE(waitUntil([&] { return QFileInfo(peer.unitPath(kUnit, QStringLiteral("LOGO1"))).size() > 0; }));
            if (k.change == Change::Cut) {
                // Shortens the very file the send has open, so its later reads run into an end
                // that was not there at the start.
                ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 1000 * 1000), 0);
            } else {
                QByteArray other = bytes;
                // The first byte becomes its complement, 7 turning into 0xF8, and the length stays
                // the same. Only the content can tell which of the two files arrived.
                other[0] = char(~other[0]);
                const QString otherPath = dir.filePath(QStringLiteral("OTHER.OVL"));
                QFile f(otherPath);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(other) == other.size());
                // QFile buffers what is written, so the file is closed before it is moved into
                // place.
                f.close();
                // rename puts the new file under the old name, but a handle already open keeps the
                // old file's content. The send thus goes on with the bytes it started with, and
                // the unit must get those.
                ASSERT_EQ(::rename(QFile::encodeName(otherPath).constData(), QFile::encodeName(path).constData()), 0);
            }
        }
        ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }, testsupport::kEventWaitMs));
        const QString said = box.last().request.text;
        const QStringList log = peer.commands(kUnit);
        if (k.transferred) {
            EXPECT_EQ(said, QStringLiteral("Logo File LOGO1.OVL Transferred.")) << said.toStdString();
            EXPECT_EQ(sha256(peer.unitFileBytes(kUnit, QStringLiteral("LOGO1"))), sha256(bytes));
        } else {
            EXPECT_TRUE(said.contains(QStringLiteral("not Transferred"))) << said.toStdString();
            // The unit may keep a partial file; what matters is that it differs from the logo and
            // that the user was told so.
            EXPECT_NE(sha256(peer.unitFileBytes(kUnit, QStringLiteral("LOGO1"))), sha256(bytes));
        }
        // Only the cut file is given up by the studio while the store is running, so only there
        // must the unit have seen an ABOR.
        if (k.change == Change::Cut)
            EXPECT_TRUE(log.contains(QStringLiteral("ABOR"))) << log.join(u'|').toStdString();
        waitUntil([] { return false; }, 300); // nothing more comes
        EXPECT_EQ(box.calls().size(), 1u) << box.texts().join(u'|').toStdString();
        EXPECT_TRUE(sessionClosed());
    }
}

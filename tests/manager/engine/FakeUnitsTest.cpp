// The fake units of tests/peers, checked with curl as an independent client.
#include "tests/peers/FtpPeer.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

using testpeers::FtpFault;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::FtpUnit;

namespace {

// A finished run as the tests see it. The exit code tells whether the transfer worked, and the FTP
// dialogue has to be looked for in err, not in out.
struct CurlResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Puts fixed options before the caller's. -v makes curl print the control dialogue to stderr with
// server lines marked "< ", which the reply checks search for; -sS drops the progress meter but
// keeps error messages, and --max-time ends a stuck transfer after 20 seconds.
CurlResult curl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("curl"),
            QStringList{QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("20"), QStringLiteral("-v")}
                + args);
    // On a timeout the process is killed and waited for again, so that the QProcess is not
    // destroyed while its child still runs.
    if (!p.waitForFinished(testsupport::kEventWaitMs)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), QString::fromLatin1(p.readAllStandardOutput()),
            QString::fromLatin1(p.readAllStandardError())};
}

class FakeUnits : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without curl no peer is created; the null peer_ is what SetUp looks at to skip each
        // test.
        if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
            return;
        FtpPeerOptions o;
        FtpUnit five;
        five.address = QStringLiteral("127.0.0.5");
        // State and fade-out come back in the SITE STATE reply, here "200 STATE: 3 FADE_OUT: 50."
        five.state = 3;
        five.fadeOut = 50;
        FtpFault full;
        full.command = QStringLiteral("STOR");
        // The pattern limits the fault to matching names: storing FULL.OVL gets the 552 reply,
        // while OK.OVL is accepted by the same unit.
        full.argument = QStringLiteral("FULL*");
        full.reply = QStringLiteral("552 Storage allocation exceeded.");
        five.faults.push_back(full);
        FtpUnit six;
        six.address = QStringLiteral("127.0.0.6");
        six.model = QStringLiteral("SD7310KQ");
        // A scripted reply replaces the usual STATE answer of this unit. {arg} is filled from the
        // command, so SITE STATE A.OVL yields "201 STATE: A.OVL not found."
        six.replies.push_back({QStringLiteral("STATE"), QStringLiteral("201 STATE: {arg} not found.")});
        o.units = {five, six};
        peer_ = new FtpPeer(o);
        ASSERT_TRUE(peer_->start());
        // The size matters here, as the root listing must show 1234 next to the name.
        peer_->putUnitFile(QStringLiteral("127.0.0.5"), QStringLiteral("A.OVL"), QByteArray(1234, 'a'));
        peer_->putUnitFile(QStringLiteral("127.0.0.5"), QStringLiteral("[LOGOS]/B.OVL"), "b");
        peer_->putUnitFile(QStringLiteral("127.0.0.6"), QStringLiteral("SIX.OVL"), "six");
    }
    static void TearDownTestSuite()
    {
        delete peer_;
        // Cleared so that a repeated run of the suite in the same process does not find a dangling
        // pointer in SetUp.
        peer_ = nullptr;
    }
    void SetUp() override
    {
        // Skipping here keeps the test body from running, where url() and the log checks would
        // dereference the null peer_.
        if (!peer_)
            GTEST_SKIP() << "curl is missing";
    }
    static QString url(const char* address, const QString& path = QStringLiteral("/"))
    {
        // The path is inserted last because it may hold percent escapes. In "/%5BLOGOS%5D/" a
        // later arg() call would take %5 for a place marker.
        return QStringLiteral("ftp://%1:%2%3").arg(QString::fromLatin1(address)).arg(peer_->port()).arg(path);
    }

    static FtpPeer* peer_;
};

FtpPeer* FakeUnits::peer_ = nullptr;

} // namespace

TEST_F(FakeUnits, EachAddressIsItsOwnUnitOnOnePort)
{
    const CurlResult five = curl({url("127.0.0.5")});
    ASSERT_EQ(five.exitCode, 0) << five.err.toStdString();
    // Line ends are reduced to \n before comparing. The root shows [LOGOS] without its content,
    // and also a [boot] entry that the fixture did not put there.
    EXPECT_EQ(QString(five.out).remove(u'\r'), QStringLiteral("LISTING OF \nA.OVL   1234\n[LOGOS]\n[boot]\n"));

    // The brackets are percent-encoded because curl reads plain ones in a URL as a range pattern.
    // The trailing slash asks for a directory listing.
    const CurlResult logos = curl({url("127.0.0.5", QStringLiteral("/%5BLOGOS%5D/"))});
    EXPECT_EQ(QString(logos.out).remove(u'\r'), QStringLiteral("LISTING OF [LOGOS]\nB.OVL   1\n"));

    // --list-only makes curl send NLST in place of LIST, which the log check below relies on.
    const CurlResult names = curl({QStringLiteral("--list-only"), url("127.0.0.6")});
    ASSERT_EQ(names.exitCode, 0) << names.err.toStdString();
    EXPECT_TRUE(names.out.contains(QStringLiteral("SIX.OVL")));
    EXPECT_FALSE(names.out.contains(QStringLiteral("A.OVL")));

    const QStringList log = peer_->commands(QStringLiteral("127.0.0.6"));
    EXPECT_TRUE(log.contains(QStringLiteral("NLST")));
    // The log holds a masked password, not the one curl sent.
    EXPECT_TRUE(log.contains(QStringLiteral("PASS ******")));
}

TEST_F(FakeUnits, ScriptedSiteRepliesAndFaults)
{
    // -Q sends a raw command ahead of the listing that the URL asks for. The closing \r\n in the
    // expected text makes sure that nothing follows it on the reply line.
    CurlResult r = curl({QStringLiteral("-Q"), QStringLiteral("SITE STATE A.OVL"), url("127.0.0.5")});
    EXPECT_TRUE(r.err.contains(QStringLiteral("< 200 STATE: 3 FADE_OUT: 50.\r\n"))) << r.err.toStdString();
    r = curl({QStringLiteral("-Q"), QStringLiteral("SITE STATE A.OVL"), url("127.0.0.6")});
    EXPECT_TRUE(r.err.contains(QStringLiteral("< 201 STATE: A.OVL not found.\r\n"))) << r.err.toStdString();
    // Both commands travel over one session, in the order given.
    r = curl({QStringLiteral("-Q"), QStringLiteral("SITE PROD_INFO"), QStringLiteral("-Q"),
              QStringLiteral("SITE reboot reboot reboot"), url("127.0.0.6")});
    EXPECT_TRUE(r.err.contains(QStringLiteral("< 200 PROD_INFO: SD7310KQ.\r\n"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("< 200 UNIT WILL REBOOT WHEN FTP SESSION TERMINATES.\r\n")));
    EXPECT_TRUE(peer_->commands(QStringLiteral("127.0.0.6")).contains(QStringLiteral("SITE reboot reboot reboot")));

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("x.ovl"));
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("xyz");
    // Closing flushes the buffered bytes, so curl finds all three of them on disk.
    f.close();
    r = curl({QStringLiteral("-T"), local, url("127.0.0.5", QStringLiteral("/FULL.OVL"))});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("< 552 Storage allocation exceeded."))) << r.err.toStdString();
    // A refused upload must leave no bytes behind under its name.
    EXPECT_TRUE(peer_->unitFileBytes(QStringLiteral("127.0.0.5"), QStringLiteral("FULL.OVL")).isEmpty());

    r = curl({QStringLiteral("-T"), local, url("127.0.0.5", QStringLiteral("/OK.OVL"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(peer_->unitFileBytes(QStringLiteral("127.0.0.5"), QStringLiteral("OK.OVL")), QByteArray("xyz"));
    // The log also records the finished transfer with its byte count, 3 for "xyz".
    EXPECT_TRUE(
        peer_->commands(QStringLiteral("127.0.0.5")).contains(QStringLiteral("TRANSFER STOR OK.OVL 3 complete")));
}

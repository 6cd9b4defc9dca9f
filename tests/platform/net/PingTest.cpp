/*
 * Checks the ICMP echo call against loopback, against addresses it has to refuse and against a
 * host that stays silent. PingAddress returns a status and fills an EchoReply, with -1 meaning
 * that no echo was made. Silence cannot be had from the normal loopback, so one test starts this
 * same program again in a private network namespace, where the child test measures the timeout.
 */
#include "platform/net/IcmpEcho.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace net;

namespace {

// Sends a real echo to an address known to be valid, so -1 can be put down to the socket. A
// timeout still counts as available.
bool icmpAvailable()
{
    EchoReply r;
    return PingAddress(QStringLiteral("127.0.0.1"), r) != -1;
}

} // namespace

TEST(Ping, LoopbackAnswers)
{
    if (!icmpAvailable())
        GTEST_SKIP() << "no ICMP socket may be opened here";
    EchoReply reply;
    EXPECT_EQ(PingAddress(QStringLiteral("127.0.0.1"), reply), IpSuccess);
    EXPECT_EQ(reply.status, IpSuccess);
    EXPECT_EQ(reply.address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(reply.data, QByteArrayLiteral("hello"));
    EXPECT_LT(reply.roundTripTime, 1000u);
}

TEST(Ping, UnusableAddressesSendNothing)
{
    for (const char* address : {"", "abc", "0.0.0.0", "255.255.255.255", "10.1.2.3 x", "...", "1.2.3.4\n"}) {
        SCOPED_TRACE(address);
        EchoReply reply;
        EXPECT_EQ(PingAddress(QString::fromLatin1(address), reply), -1);
    }
    EXPECT_EQ(GetIcmpStatusText(-1), QStringLiteral("Unknown Response"));
}

TEST(Ping, StatusTexts)
{
    const std::pair<qint32, const char*> table[] = {
        {0, "Success!"},
        {11001, "Buffer Too Small"},
        {11003, "Destination Host Unreachable"},
        {11010, "Request Timed Out"},
        {11013, "TimeToLive Expired Transit"},
        {11018, "Bad Destination"},
        {11032, "Negotiating IPSEC"},
        {11050, "General Failure"},
        {11019, "Unknown Response"},
        {-99, "Unknown Response"},
    };
    for (const auto& [code, text] : table)
        EXPECT_EQ(GetIcmpStatusText(code), QString::fromLatin1(text)) << code;
}

// Run inside a private network namespace whose loopback ignores echoes.
TEST(PingChild, SilentHostTimesOut)
{
    // Keeps the test out of ordinary runs, where loopback answers and no timeout would come.
    if (qgetenv("ORVANE_PING_CHILD").isEmpty())
        GTEST_SKIP() << "only run as a child process";
    EchoReply reply;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(PingAddress(QStringLiteral("127.0.0.1"), reply), IpReqTimedOut);
    const qint64 ms = t.elapsed();
    // The wait is about one second; 950 leaves some room for timer rounding.
    EXPECT_GE(ms, 950);
    EXPECT_LT(ms, testsupport::kEventWaitMs); // it ends: a bound for a broken run only
    EXPECT_EQ(reply.status, IpReqTimedOut);
    EXPECT_EQ(reply.roundTripTime, 0u);
}

TEST(Ping, HostThatDropsEchoesTimesOutAfterASecond)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (unshare.isEmpty() || ip.isEmpty())
        GTEST_SKIP() << "unshare or ip missing";
    // A user and network namespace of our own: loopback up, echoes ignored.
    const QString script = ip
                           + QStringLiteral(" link set lo up && echo 1 > /proc/sys/net/ipv4/icmp_echo_ignore_all"
                                            " && exec \"$0\" --gtest_filter=PingChild.SilentHostTimesOut");
    QProcess probe;
    // Tries the same namespace options on a harmless command first, so that a system that forbids
    // them skips the test instead of failing it.
    probe.start(unshare, {"-rn", "true"});
    if (!probe.waitForFinished(testsupport::kEventWaitMs) || probe.exitCode() != 0)
        GTEST_SKIP() << "network namespaces are not available here";

    QProcess child;
    // Starts from the full environment because setProcessEnvironment replaces the inherited one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_PING_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The program path after the script becomes $0 in the shell. The script's exec then replaces
    // the shell, so the exit code read below is the child test's own.
    child.start(unshare, {"-rn", "sh", "-c", script, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(testsupport::kEventWaitMs));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    // Exit code 0 alone is not enough: a skipped test also exits with 0, but is not counted as
    // passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

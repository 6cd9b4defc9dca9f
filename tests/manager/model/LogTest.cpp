/*
 * Checks the log's line format, encoding, clearing, reopening and file names against real files in
 * temporary folders. The clock and locale are passed in, so each expected line is known to the
 * second. Writing returns nothing to test, so the outcome is seen through the file's bytes and
 * through GetLog.
 */
#include "manager/model/clsLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace manager;

namespace {

// What `date` prints for a time in the C locale.
QString dateOf(const QString& when)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // The zone applies both to reading the time and to printing it, so the clock time comes out
    // unshifted and only its format changes: 14:28:07 becomes 02:28:07PM.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("date"), {QStringLiteral("-d"), when, QStringLiteral("+%d/%m/%Y-%I:%M:%S%p")});
    EXPECT_TRUE(p.waitForFinished(testsupport::kEventWaitMs));
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

struct FixedClock {
    QDateTime now;
    QDateTime operator()() const { return now; }
};

} // namespace

TEST(Log, LinesMatchTheSystemDateInTheCLocale)
{
    QTemporaryDir dir;
    auto clock = std::make_shared<FixedClock>();
    // The lambda shares the clock object, so a new time set in the loop reaches the log that
    // already exists.
    clsLog log([clock] { return clock->now; }, QLocale::c());
    log.setLogFilesPath(dir.path());
    log.setFileName(QStringLiteral("10.1.2.3.log"));

    QString expected;
    // An afternoon time and the two edges of the 12-hour clock: 00:10 prints as 12:10AM and 12:00
    // as 12:00:00PM.
    for (const char* when : {"2006-03-05 14:28:07", "2006-03-05 00:10:00", "2006-03-05 12:00:00"}) {
        clock->now = QDateTime::fromString(QString::fromLatin1(when), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        log.WriteToLog(QStringLiteral("Uploaded file: A.OVL"));
        expected += dateOf(QString::fromLatin1(when)) + QStringLiteral("  Uploaded file: A.OVL\r\n");
    }
    // Literal texts pin the expected string itself, which otherwise rests only on what the date
    // command printed.
    EXPECT_TRUE(expected.startsWith(QStringLiteral("05/03/2006-02:28:07PM  ")));
    EXPECT_TRUE(expected.contains(QStringLiteral("05/03/2006-12:10:00AM  ")));
    EXPECT_TRUE(expected.contains(QStringLiteral("05/03/2006-12:00:00PM  ")));
    EXPECT_EQ(testsupport::readFile(log.fullPath()), expected.toLatin1());
    EXPECT_EQ(log.GetLog(), expected);
}

TEST(Log, TextIsWindows1252AndClearEmptiesTheLog)
{
    QTemporaryDir dir;
    clsLog log([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 1, 2)); }, QLocale::c());
    log.setLogFilesPath(dir.path());
    log.setFileName(QStringLiteral("u.log"));
    log.WriteToLog(QStringLiteral("caf\u00E9 \u20AC"));
    // The euro sign tells Windows-1252 from Latin-1: it is byte 0x80 in the first and has no byte
    // in the second.
    EXPECT_EQ(testsupport::readFile(log.fullPath()), QByteArray("05/03/2024-09:01:02AM  caf\xE9 \x80\r\n"));
    EXPECT_EQ(log.GetLog(), QStringLiteral("05/03/2024-09:01:02AM  caf\u00E9 \u20AC\r\n"));

    // Clearing has to work even on a file whose owner may only read it.
    QFile::setPermissions(log.fullPath(), QFileDevice::ReadOwner);
    log.ClearLog();
    EXPECT_FALSE(QFile::exists(log.fullPath()));
    EXPECT_EQ(log.GetLog(), QString());
    log.ClearLog(); // a missing file is fine
    log.WriteToLog(QStringLiteral("again"));
    EXPECT_EQ(log.GetLog(), QStringLiteral("05/03/2024-09:01:02AM  again\r\n"));
}

TEST(Log, FailuresDropLinesAndRenameWaitsForReopen)
{
    QTemporaryDir dir;
    clsLog log([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 1, 2)); }, QLocale::c());
    log.setLogFilesPath(dir.filePath(QStringLiteral("missing")));
    log.setFileName(QStringLiteral("a.log"));
    log.WriteToLog(QStringLiteral("lost"));
    EXPECT_EQ(log.GetLog(), QString());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("missing"))));
    log.WriteToLog(QStringLiteral("kept")); // each line tries to open again
    // Only the second line is there: a line that could not be written is dropped, not held back
    // for later.
    EXPECT_EQ(log.GetLog(), QStringLiteral("05/03/2024-09:01:02AM  kept\r\n"));

    log.setFileName(QStringLiteral("b.log"));
    // A new name alone does not switch files; lines go to the file already open until OpenLog is
    // called.
    log.WriteToLog(QStringLiteral("still a"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/b.log"))));
    log.OpenLog();
    log.WriteToLog(QStringLiteral("now b"));
    EXPECT_EQ(log.GetLog(), QStringLiteral("05/03/2024-09:01:02AM  now b\r\n"));
}

TEST(Log, FileNames)
{
    // Separators, spaces and control characters each become one underscore, so the CR and LF of
    // "a/b\r\n" give "a_b__". Dots stay when other characters accompany them, but a name of dots
    // alone has each replaced, and an empty address yields a single underscore.
    const std::pair<const char*, const char*> rows[] = {
        {"10.1.2.3", "10.1.2.3.log"},
        {"127.0.0.5", "127.0.0.5.log"},
        {"../x", ".._x.log"},
        {"..\\..\\x", ".._.._x.log"},
        {"..", "__.log"},
        {".", "_.log"},
        {"", "_.log"},
        {"unit one", "unit_one.log"},
        {"a/b\r\n", "a_b__.log"},
        {"300.1.2.3", "300.1.2.3.log"}, // not an address, but safe as it stands
        {"host-1.example", "host-1.example.log"},
    };
    for (const auto& [address, name] : rows) {
        const QString got = unitLogFileName(QString::fromLatin1(address));
        EXPECT_EQ(got, QString::fromLatin1(name)) << address;
        EXPECT_FALSE(got.contains(u'/') || got.contains(u'\\')) << address;
    }
    // Day, month and a two-digit year, in that order.
    EXPECT_EQ(dailyLogFileName(QDate(2024, 3, 5)), QStringLiteral("Log05-03-24.log"));
}

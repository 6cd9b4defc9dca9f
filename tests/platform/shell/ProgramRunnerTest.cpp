/*
 * Starts a small shell script as a real child process and reads back the arguments it received, to
 * show that they pass unsplit and unexpanded. The script leaves its result in a file, which
 * waitForFile() polls for. Another test puts a recording double in place of the runner, so that
 * nothing is started.
 */
#include "platform/shell/ProgramRunner.h"
#include "tests/support/EventWait.h"
#include "tests/support/platform/shell/ProgramRunnerDouble.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// A stub that writes each of its arguments on a line of out, then "done".
QString writeStub(const QTemporaryDir& dir, const QString& out)
{
    QString path = dir.filePath(QStringLiteral("stub"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The script writes to a temporary name and moves the file into place at the end, so whoever
    // sees the file sees it whole. The target path stands in single quotes and must not contain
    // one.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\necho done >> \"$0.tmp\"\nmv "
            "\"$0.tmp\" '");
    f.write(out.toUtf8());
    f.write("'\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Returns the contents as soon as the file can be opened, or an empty array once the shared wait
// has run out.
QByteArray waitForFile(const QString& path)
{
    QDeadlineTimer deadline(testsupport::kEventWaitMs);
    while (!deadline.hasExpired()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
        QThread::msleep(10);
    }
    return {};
}

} // namespace

TEST(ProgramRunner, StartsWithEachArgumentWhole)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("argv"));
    const QString stub = writeStub(dir, out);
    ASSERT_FALSE(stub.isEmpty());
    // If a shell read this text, the quote and semicolon would end the argument and the touch
    // would create a file.
    const QString hostile =
        QStringLiteral("a b\"; touch ") + dir.filePath(QStringLiteral("pwned")) + QStringLiteral(" #");
    ASSERT_TRUE(shell::startProgram(stub, {hostile, QStringLiteral("$HOME"), QString()}));
    // The empty third argument shows as the blank line before "done". Having waited for that line,
    // the check below knows the script has finished.
    EXPECT_EQ(waitForFile(out), (hostile + QStringLiteral("\n$HOME\n\ndone\n")).toUtf8());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

TEST(ProgramRunner, MissingProgramIsNotStarted)
{
    QTemporaryDir dir;
    EXPECT_FALSE(shell::startProgram(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(shell::startProgram(QString()));
}

TEST(ProgramRunner, DoubleRecordsInsteadOfStarting)
{
    shell::RecordingProgramRunner runner;
    forms::ServiceGuard guard(runner);
    EXPECT_TRUE(shell::startProgram(QStringLiteral("/bin/false"), {QStringLiteral("x y")}));
    // A refused start is recorded as well, so two starts are expected.
    runner.setAnswer(false);
    EXPECT_FALSE(shell::startProgram(QStringLiteral("tool")));
    ASSERT_EQ(runner.starts().size(), 2u);
    EXPECT_EQ(runner.starts()[0].arguments, QStringList{QStringLiteral("x y")});
    EXPECT_EQ(runner.starts()[1].program, QStringLiteral("tool"));
}

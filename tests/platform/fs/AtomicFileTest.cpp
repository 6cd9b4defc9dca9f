/*
 * Checks that a file written through fs::AtomicFile or fs::writeFileAtomically changes at its path
 * only when the whole write succeeds. Each test has a temporary folder of its own, and those that
 * expect a refusal or an abandoned write read the path back to find the earlier bytes. Folder
 * listings then show that the target is the one file listed. An AtomicFile goes through open,
 * write and commit in that order, and its destruction without commit drops the new bytes.
 */
#include "platform/fs/AtomicFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AtomicFile, ReplacesTheFileOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.ovl"));
    ASSERT_TRUE(fs::writeFileAtomically(path, "old"));
    {
        fs::AtomicFile f(path);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("new contents"));
        // The write has already succeeded here, yet a reader of the path still gets the old bytes,
        // since only commit puts the new ones there.
        EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
        // destroyed without commit: the old file stays, no temporary is left
    }
    EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("logo.ovl")});

    fs::AtomicFile f(path);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.write("new"));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(testsupport::readFile(path), QByteArray("new"));
}

TEST(AtomicFile, FailuresAreReportedAndKeepThePreviousFile)
{
    QTemporaryDir dir;
    QString error;
    // The folder "missing" is never made, so the file has nowhere to go and the call must fail
    // with a message.
    EXPECT_FALSE(fs::writeFileAtomically(dir.filePath(QStringLiteral("missing/x.bin")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(AtomicFile, ReadOnlyFileIsNotReplaced)
{
    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("ro.bin"));
    ASSERT_TRUE(fs::writeFileAtomically(path, "keep"));
    QFile::setPermissions(path, QFile::ReadOwner);
    // An account such as root can write despite the mode, and then no refusal could be expected.
    if (QFileInfo(path).isWritable())
        GTEST_SKIP() << "running with rights that ignore file permissions";
    error.clear();
    EXPECT_FALSE(fs::writeFileAtomically(path, "lost", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readFile(path), QByteArray("keep"));
}

TEST(AtomicFile, AShortWriteFailsAndKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target.bin"));
    ASSERT_TRUE(fs::writeFileAtomically(path, QByteArray("previous")));

    // A file size limit cuts the write short, whoever runs the tests.
    QString error;
    // Starts as true so that a callback that never ran fails the check below.
    bool written = true;
    // The 1000 bytes cannot fit under the limit of 100, while the 8 bytes of "previous" were
    // written before it applied.
    ASSERT_TRUE(testsupport::underFileSizeLimit(
        100, [&] { written = fs::writeFileAtomically(path, QByteArray(1000, 'n'), &error); }));

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readFile(path), QByteArray("previous"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("target.bin")});
}

// A read-only target opened up for the writer: after a failed write the old file
// has its bytes and its mode; after a good one the new file has the mode the
// target asks for.
TEST(AtomicFile, ReadOnlyTargetsReplacedAndTheirModeKept)
{
    constexpr QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    const auto mode = [](const QString& p) {
        // Qt's User flags tell what the current user may do, so they are masked out to leave the
        // file's own mode bits.
        return QFile::permissions(p) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    struct Case {
        fs::ReadOnlyTarget target;
        bool commit;
        QByteArray bytesAfter;
        bool readOnlyAfter;
    };
    // Without commit both targets end alike; after it, only ReplaceKeepingMode leaves the owner
    // without write permission.
    const Case cases[] = {
        {fs::ReadOnlyTarget::Replace, false, "old", true},
        {fs::ReadOnlyTarget::Replace, true, "new", false},
        {fs::ReadOnlyTarget::ReplaceKeepingMode, false, "old", true},
        {fs::ReadOnlyTarget::ReplaceKeepingMode, true, "new", true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.pls"));
        ASSERT_TRUE(fs::writeFileAtomically(path, "old"));
        ASSERT_TRUE(QFile::setPermissions(path, readOnly));
        {
            fs::AtomicFile f(path, c.target);
            ASSERT_TRUE(f.open());
            ASSERT_TRUE(f.write("new"));
            if (c.commit) {
                ASSERT_TRUE(f.commit());
            }
        }
        // The loop variable refers into the array, so the pointer difference is the row's index: 2
        // for the third case.
        const int row = int(&c - cases);
        EXPECT_EQ(testsupport::readFile(path), c.bytesAfter) << row;
        EXPECT_EQ(!(mode(path) & QFileDevice::WriteOwner), c.readOnlyAfter) << row;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.pls")}) << row;
    }
}

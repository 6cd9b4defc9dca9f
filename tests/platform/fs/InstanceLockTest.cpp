#include "platform/fs/InstanceLock.h"

#include "tests/support/InChild.h"
#include "tests/support/SyncTrap.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// Qt's own lock file is the other side: each refuses the lock the other holds, and Qt reads
// the holder's process id from ours.
TEST(InstanceLock, EachRefusesWhatTheOtherHoldsAndTheFileGoesWithTheLock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.lock"));
    {
        fs::InstanceLock lock(path);
        ASSERT_TRUE(lock.tryLock());
        fs::InstanceLock second(path);
        EXPECT_FALSE(second.tryLock());
        QLockFile qt(path);
        EXPECT_FALSE(qt.tryLock(0));
        qint64 pid = 0;
        QString host, app;
        ASSERT_TRUE(qt.getLockInfo(&pid, &host, &app));
        EXPECT_EQ(pid, qint64(::getpid()));
    }
    EXPECT_FALSE(QFile::exists(path));
    QLockFile qt(path);
    ASSERT_TRUE(qt.tryLock(0));
    fs::InstanceLock lock(path);
    EXPECT_FALSE(lock.tryLock());
    qt.unlock();
    EXPECT_TRUE(lock.tryLock());
}

// A holder killed with the lock held leaves its file; the next one takes the lock at once.
// The file removed under a holder (a cleaner of the temporary folder) and a second program's
// made and locked in its place: the first one's end leaves the second's file and lock alone.
TEST(InstanceLock, AHolderEndingLeavesTheFileASecondMadeInPlaceOfItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.lock"));
    auto first = std::make_unique<fs::InstanceLock>(path);
    ASSERT_TRUE(first->tryLock());
    ASSERT_TRUE(QFile::remove(path));
    fs::InstanceLock second(path);
    ASSERT_TRUE(second.tryLock());
    first.reset();
    EXPECT_TRUE(QFile::exists(path));
    fs::InstanceLock third(path);
    EXPECT_FALSE(third.tryLock());
}

// A lock path that is no plain file is refused, and left as it was.
TEST(InstanceLock, APathThatIsNoPlainFileIsRefused)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.lock"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    fs::InstanceLock lock(fifo);
    EXPECT_FALSE(lock.tryLock());
    EXPECT_TRUE(QFileInfo(fifo).exists());
}

TEST(InstanceLock, AFileLeftByAKilledHolderHoldsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.lock"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        fs::InstanceLock lock(path);
        const char held = lock.tryLock() ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(QFile::exists(path));
    fs::InstanceLock lock(path);
    EXPECT_TRUE(lock.tryLock());
}

// Taking the lock waits for no disk: under a trap on every sync call, Qt's lock file (which
// syncs its file) ends its process, and ours takes the lock.
TEST(InstanceLock, TakingItWaitsForNoDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.lock"));
    const struct {
        const char* name;
        std::function<bool()> take;
        bool syncs;
    } locks[] = {
        {"QLockFile", [&path] { return QLockFile(path).tryLock(0); }, true},
        {"fs::InstanceLock", [&path] { return fs::InstanceLock(path).tryLock(); }, false},
    };
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.name);
        const int result = testsupport::inChild([&lock] {
            if (!testsupport::trapDiskSyncs())
                return 3;
            return lock.take() ? 0 : 1;
        });
        EXPECT_EQ(result, lock.syncs ? -2 : 0);
        QFile::remove(path);
    }
}

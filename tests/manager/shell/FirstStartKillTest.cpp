// The program's first start killed at every moment its disk changes: after each file it puts in
// place. The next start reads every password of the units list the killed one left.
#include "library/clsEntries.h"
#include "manager/model/ManagerState.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/shell/frmMain.h"
#include "manager/shell/modMain.h"
#include "platform/fs/CommitHook.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

const char* const kKillAt = "ORVANE_TEST_KILL_AT_COMMIT";
const QString kUnit = QStringLiteral("192.168.0.100"); // of the default units list; never dialled here
const QString kShippedPassword = QStringLiteral("marrowink");

int commits = 0;
int killAt = 0;

void countCommit(const QString& path)
{
    std::printf("COMMIT %s\n", qPrintable(path));
    std::fflush(stdout);
    if (++commits == killAt)
        ::kill(::getpid(), SIGKILL);
}

// The folders a start works in; a child takes its parent's.
const char* const kTrees[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "ORVANE_MACHINE_CONFIG_DIR"};

QByteArray parentName(const char* name)
{
    return QByteArray("ORVANE_TEST_PARENT_") + name;
}

void removeTrees()
{
    for (const char* name : kTrees)
        QDir(qEnvironmentVariable(name)).removeRecursively();
}

// A whole start and end of the program; `running` sees it once its panes are in. False when
// they did not come in 30 s.
bool startAndEnd(manager::ManagerState& state, const std::function<void()>& running = {})
{
    manager::Startup startup(state, manager::programLinks());
    if (!startup.Main(QString()))
        return false;
    frmMain* window = startup.MainWindow();
    const bool in =
        window
        && testsupport::pumpUntil([window] { return window->explorer() && window->explorer()->LocalPane() != nullptr; },
                                  testsupport::kEventWaitMs);
    if (in && running)
        running();
    return in;
}

} // namespace

// Run by EveryPasswordIsReadAfterAKillAtAnyFileWrite: a first start that kills itself once the
// file numbered ORVANE_TEST_KILL_AT_COMMIT is in place; it prints how many files it wrote.
TEST(FirstStartKill, Child)
{
    if (qEnvironmentVariable(kKillAt).isEmpty())
        GTEST_SKIP() << "run by EveryPasswordIsReadAfterAKillAtAnyFileWrite";
    killAt = qEnvironmentVariableIntValue(kKillAt);
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> trees;
    for (const char* name : kTrees)
        trees.push_back(std::make_unique<testsupport::ScopedEnv>(name, qgetenv(parentName(name).constData())));
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    fs::setCommitHook(countCommit);
    {
        manager::ManagerState state;
        EXPECT_TRUE(startAndEnd(state));
        manager::UnitsManager.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::setCommitHook(nullptr);
    std::printf("COMMITS %d\n", commits);
    std::fflush(stdout);
}

TEST(FirstStartKill, EveryPasswordIsReadAfterAKillAtAnyFileWrite)
{
    const auto runChild = [](int at, QString* out) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kKillAt), QString::number(at));
        for (const char* name : kTrees)
            env.insert(QString::fromLatin1(parentName(name)), qEnvironmentVariable(name));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FirstStartKill.Child")});
        if (!child.waitForFinished(2 * testsupport::kEventWaitMs)) {
            child.kill();
            child.waitForFinished(testsupport::kEventWaitMs);
        }
        *out = QString::fromLocal8Bit(child.readAll());
        return child.exitStatus() == QProcess::CrashExit;
    };
    removeTrees();
    QString out;
    EXPECT_FALSE(runChild(-1, &out)) << out.toStdString();
    const QRegularExpressionMatch counted = QRegularExpression(QStringLiteral("COMMITS (\\d+)")).match(out);
    ASSERT_TRUE(counted.hasMatch()) << out.toStdString();
    const int files = counted.captured(1).toInt();
    ASSERT_GE(files, 2) << out.toStdString(); // the settings and the units list at least

    for (int at = 1; at <= files; ++at) {
        SCOPED_TRACE(at);
        removeTrees();
        EXPECT_TRUE(runChild(at, &out)) << out.toStdString();
        forms::FakeMessageBox box;
        forms::ServiceGuard<forms::MessageBoxService> guard{box};
        {
            manager::ManagerState state;
            ASSERT_TRUE(startAndEnd(state, [] {
                ASSERT_TRUE(manager::UnitsManager);
                EXPECT_TRUE(manager::UnitsManager->UnreadablePasswords().isEmpty());
                const auto units = manager::UnitsManager->HardwareList();
                ASSERT_TRUE(units && units->ItemExists(kUnit));
                EXPECT_EQ(units->Item(kUnit)->Password(), kShippedPassword);
            }));
            for (const QString& text : box.texts())
                EXPECT_FALSE(text.contains(QStringLiteral("could not be read"))) << text.toStdString();
            manager::UnitsManager.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    removeTrees();
}

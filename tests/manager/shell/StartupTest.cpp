#include "common/HeldSettings.h"
#include "library/DefaultUnitLogin.h"
#include "library/clsOrvansRegistry.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "manager/model/ManagerState.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/shell/ExplorerAdapters.h"
#include "manager/shell/WindowSettings.h"
#include "manager/shell/frmDebug.h"
#include "manager/shell/frmMain.h"
#include "manager/shell/frmSplash.h"
#include "manager/shell/modMain.h"
#include "manager/units/frmAddHardware.h"
#include "platform/registry/Registry.h"
#include "platform/vb/VbError.h"
#include "tests/manager/shell/ShellFixture.h"
#include "tests/support/InChild.h"
#include "tests/support/SyncTrap.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

using manager::ParseCommandLine;

TEST(ParseCommandLine, SplitsAtBlanksAndTabsUpToTheLimit)
{
    const struct {
        const char* line;
        int maxArgs;
        QStringList words;
    } cases[] = {
        {"  a\tbb  c ", 10, {"", "a", "bb", "c"}},
        {"/DEBUG extra words", 1, {"", "/DEBUG"}},
        {" \t  \t", 1, {""}},
        {"", 10, {""}},
        {"one", 0, {""}},
        {"x\ty z", 2, {"", "x", "y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommandLine(QLatin1String(c.line), c.maxArgs), c.words) << c.line;
    EXPECT_EQ(manager::commandLineOf({QStringLiteral("talunvova"), QStringLiteral("/debug"), QStringLiteral("x")}),
              QStringLiteral("/debug x"));
}

namespace {

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
        QDir(qEnvironmentVariable("XDG_DATA_HOME")).removeRecursively();
        QDir(qEnvironmentVariable("ORVANE_MACHINE_CONFIG_DIR")).removeRecursively();
    }
    QString appData() const
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvane/Blendbench/Orvane TALUN Vova");
    }
    QString userSettingsFile() const
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane/Orvane TALUN Vova.conf");
    }
    // The event loop runs until the explorer and the local pane of window, which load once it is
    // on the screen, are in; false after 30 s.
    static bool panesLoaded(frmMain* window)
    {
        return testsupport::pumpUntil(
            [window] { return window->explorer() && window->explorer()->LocalPane() != nullptr; },
            testsupport::kEventWaitMs);
    }
    manager::ManagerState state;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
};

} // namespace

TEST_F(StartupFixture, SlashDebugInAnyCaseStartsDebugMode)
{
    for (const char* line : {"/debug", "/DEBUG x", "/DeBuG"}) {
        manager::ManagerState s;
        manager::Startup startup(s);
        ASSERT_TRUE(startup.Main(QLatin1String(line))) << line;
        EXPECT_TRUE(s.DebugMode);
        EXPECT_EQ(s.DebugSuffix, QStringLiteral("Debug"));
        EXPECT_EQ(s.CommandLineArgs.size(), 2);
        ASSERT_NE(startup.MainWindow(), nullptr);
        // The debug window comes with the rest of the load, once the main window is on the screen.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return startup.MainWindow()->debugWindow() != nullptr; },
                                           testsupport::kEventWaitMs));
        frmDebug* debug = startup.MainWindow()->debugWindow();
        EXPECT_TRUE(manager::IsFormLoaded(QStringLiteral("FRMDEBUG")));
        // The lower third of the child area.
        const QSize area = startup.MainWindow()->mdiArea->viewport()->size();
        EXPECT_GT(area.height(), 100);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return debug->parentWidget()->y() > 0; }));
        EXPECT_NEAR(debug->parentWidget()->y(), 2 * area.height() / 3, 1);
        EXPECT_NEAR(debug->parentWidget()->height(), area.height() / 3, 1);
    }
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(StartupFixture, AnyOtherFirstWordEndsTheProgramWithAMessage)
{
    for (const char* line : {"-debug", "DEBUG", "/debugx"}) {
        box.clear();
        manager::Startup startup(state);
        EXPECT_FALSE(startup.Main(QLatin1String(line))) << line;
        EXPECT_EQ(startup.MainWindow(), nullptr);
        EXPECT_EQ(startup.Splash(), nullptr);
        ASSERT_EQ(box.texts(), QStringList{QStringLiteral("Invalid command line arrangement.")});
        EXPECT_EQ(box.last().request.icon, forms::vbCritical);
        EXPECT_EQ(box.last().request.title, QStringLiteral("Orvane TALUN Vova"));
    }
    // Nothing was written: no settings, no data folder.
    EXPECT_FALSE(QFileInfo::exists(userSettingsFile()));
    EXPECT_FALSE(QFileInfo::exists(appData()));
}

TEST_F(StartupFixture, BlanksStartNormallyAndTheFirstRunCopiesMachineSettingsOnce)
{
    // A machine-wide default login, copied to the user on the first run.
    const QString machine = qEnvironmentVariable("ORVANE_MACHINE_CONFIG_DIR");
    ASSERT_TRUE(QDir().mkpath(machine));
    QFile conf(machine + QStringLiteral("/Orvane TALUN Vova.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[Settings]\nDefaultUnitUser=Operator\n");
    conf.close();

    {
        manager::Startup startup(state);
        ASSERT_TRUE(startup.Main(QStringLiteral(" \t ")));
        EXPECT_FALSE(state.DebugMode);
        EXPECT_TRUE(state.DebugSuffix.isEmpty());
        EXPECT_EQ(state.AppDataFolder, appData());
        ASSERT_TRUE(state.SettingsRegistry);
        EXPECT_EQ(state.SettingsRegistry->AppName(), QStringLiteral("Orvane TALUN Vova"));
        EXPECT_EQ(state.SettingsRegistry->GetSetting(QStringLiteral("Settings"), QStringLiteral("RegValuesCloned")),
                  QStringLiteral("1"));
        EXPECT_EQ(orvanetalun::defaultUnitLogin().userName, QStringLiteral("Operator"));
        ASSERT_NE(startup.MainWindow(), nullptr);
        EXPECT_EQ(startup.MainWindow()->windowTitle(), QStringLiteral("Orvane - TALUN Vova"));
        EXPECT_EQ(startup.MainWindow()->debugWindow(), nullptr);
        EXPECT_NE(startup.Splash(), nullptr);
        EXPECT_TRUE(QFileInfo(appData() + QStringLiteral("/DailyLogs")).isDir());
    }
    orvanetalun::setDefaultUnitLogin(orvanetalun::shippedUnitLogin());

    // The second run copies nothing: a user change stays.
    orvanetalun::clsOrvansRegistry user;
    user.setAppName(QStringLiteral("Orvane TALUN Vova"));
    user.SaveSetting(QStringLiteral("Settings"), QStringLiteral("DefaultUnitUser"), QStringLiteral("Mine"));
    manager::ManagerState again;
    manager::Startup startup(again);
    ASSERT_TRUE(startup.Main(QString()));
    EXPECT_EQ(user.GetSetting(QStringLiteral("Settings"), QStringLiteral("DefaultUnitUser")), QStringLiteral("Mine"));
    orvanetalun::setDefaultUnitLogin(orvanetalun::shippedUnitLogin());
}

TEST_F(StartupFixture, ASecondInstanceEndsSilently)
{
    QLockFile first(manager::Startup::lockFilePath());
    ASSERT_TRUE(first.tryLock(0));
    {
        manager::Startup startup(state);
        EXPECT_FALSE(startup.Main(QStringLiteral("/debug")));
        EXPECT_EQ(startup.MainWindow(), nullptr);
        EXPECT_TRUE(box.calls().empty());
        EXPECT_FALSE(state.SettingsRegistry);
    }

    // The program itself, started while the lock is held, ends at once.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../manager/talunvova");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(program, {QStringLiteral("-not-checked-before-the-lock")});
    // A second instance that went on would run until it is closed: ending by itself at
    // all is what shows it. The limit only bounds a broken run, however busy the machine
    // (the program's start under the sanitizers takes seconds there).
    const bool finished = second.waitForFinished(testsupport::kEventWaitMs);
    if (!finished) {
        second.kill();
        second.waitForFinished(testsupport::kEventWaitMs);
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    first.unlock();

    // Once the first is gone, a start-up goes ahead.
    manager::ManagerState next;
    manager::Startup startup(next);
    EXPECT_TRUE(startup.Main(QString()));
}

// The start takes its one-instance lock and puts its window on the screen waiting for no
// disk: in a child whose every sync call ends it, the window is shown.
TEST_F(StartupFixture, TheWindowIsShownWithoutWaitingForTheDisk)
{
    const int result = testsupport::inChild([this] {
        if (!testsupport::trapDiskSyncs())
            return 3;
        manager::Startup startup(state);
        if (!startup.Main(QString()))
            return 1;
        // Ends here: the held settings are written once the window is on the screen.
        ::_exit(startup.MainWindow() && startup.MainWindow()->isVisible() ? 0 : 2);
    });
    EXPECT_EQ(result, 0) << "-2: a sync call before the window was shown";
}

// One instance per user and display session: the same user on another display (X or
// Wayland), or with another home, starts a program of its own while this session's runs.
TEST_F(StartupFixture, AnotherDisplayOrHomeStartsItsOwnInstance)
{
    QLockFile first(manager::Startup::lockFilePath());
    ASSERT_TRUE(first.tryLock(0));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../manager/talunvova");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QTemporaryDir otherHome;
    const std::pair<const char*, QString> sessions[] = {
        {"DISPLAY", QStringLiteral(":97")},
        {"WAYLAND_DISPLAY", QStringLiteral("wayland-97")},
        {"HOME", otherHome.path()},
    };
    for (const auto& [name, value] : sessions) {
        SCOPED_TRACE(name);
        // Where that session keeps its lock, as the program there works it out.
        const QByteArray mine = qgetenv(name);
        const bool had = qEnvironmentVariableIsSet(name);
        qputenv(name, value.toLocal8Bit());
        const QString theirs = manager::Startup::lockFilePath();
        if (had)
            qputenv(name, mine);
        else
            qunsetenv(name);
        EXPECT_NE(theirs, manager::Startup::lockFilePath());

        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QString::fromLatin1(name), value);
        other.setProcessEnvironment(env);
        other.start(program, QStringList());
        ASSERT_TRUE(other.waitForStarted(testsupport::kEventWaitMs));
        // Started, it holds a lock of its own; a second instance would have ended without one.
        QDeadlineTimer deadline(testsupport::kEventWaitMs);
        qint64 holder = 0;
        while (!deadline.hasExpired() && other.state() == QProcess::Running) {
            QLockFile probe(theirs);
            QString host, app;
            if (probe.getLockInfo(&holder, &host, &app) && holder == other.processId())
                break;
            other.waitForFinished(50);
        }
        const bool running = other.state() == QProcess::Running;
        const qint64 pid = other.processId();
        other.kill();
        other.waitForFinished(testsupport::kEventWaitMs);
        if (theirs != manager::Startup::lockFilePath())
            QFile::remove(theirs);
        EXPECT_TRUE(running) << "it ended: " << other.readAllStandardError().toStdString();
        EXPECT_EQ(holder, pid);
    }
    first.unlock();
}

namespace {

// An explorer whose load fails, as one that cannot make its device manager.
class FailingExplorer : public shelltest::FakeExplorer {
public:
    using FakeExplorer::FakeExplorer;
    void ShowExplorer() override { throw vb::VbError(5, QStringLiteral("frmFTP.Load"), QStringLiteral("no explorer")); }
};

} // namespace

// The main window goes on the screen before the explorer and the local pane load; they load
// by themselves right after, inside its area, and the settings the start-up stored reach
// their file then.
TEST_F(StartupFixture, TheWindowIsOnTheScreenBeforeItsPanesLoad)
{
    manager::Startup startup(state, manager::programLinks());
    ASSERT_TRUE(startup.Main(QString()));
    frmMain* window = startup.MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->explorer(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(userSettingsFile()));
    ASSERT_TRUE(panesLoaded(window));
    EXPECT_FALSE(startup.ended());
    EXPECT_TRUE(box.calls().empty());
    const QRect area = window->mdiArea->viewport()->rect();
    for (QWidget* pane : {window->explorer()->Explorer(), window->explorer()->LocalPane()}) {
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isVisible());
        EXPECT_TRUE(area.contains(pane->parentWidget()->geometry())) << pane->objectName().toStdString();
    }
    EXPECT_EQ(window->focusWidget() ? window->focusWidget()->window() : nullptr, window);
    EXPECT_TRUE(window->mnuFTPList->isChecked());
    EXPECT_TRUE(window->mnuLocalList->isChecked());
    EXPECT_TRUE(QFileInfo::exists(userSettingsFile()));
    manager::UnitsManager.reset();
}

// The settings the start-up held cannot be written when it ends (the settings folder's lock
// cannot be taken): the user is told once, in a box, and the program goes on.
TEST_F(StartupFixture, AFailedWriteOfTheHeldSettingsIsSaidOnce)
{
    {
        manager::Startup first(state, manager::programLinks());
        ASSERT_TRUE(first.Main(QString()));
        ASSERT_TRUE(panesLoaded(first.MainWindow()));
        manager::UnitsManager.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(box.texts().isEmpty()) << box.texts().join(u'\n').toStdString();
    // A setting the next start stores again, held.
    orvanetalun::clsOrvansRegistry store;
    store.setAppName(QStringLiteral("Orvane TALUN Vova"));
    ASSERT_TRUE(store.SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"), QStringLiteral("*")));
    const QByteArray before = testsupport::readFile(userSettingsFile());

    manager::ManagerState next;
    manager::Startup startup(next, manager::programLinks());
    ASSERT_TRUE(startup.Main(QString()));
    const QString lock = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane/.lock");
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QDir().mkpath(lock));
    ASSERT_TRUE(panesLoaded(startup.MainWindow()));
    EXPECT_FALSE(startup.ended());
    const QString said = heldSettingsFailureText(registry::statusText(registry::Status::IoError));
    EXPECT_EQ(box.texts().count(said), 1) << box.texts().join(u'\n').toStdString();
    EXPECT_EQ(testsupport::readFile(userSettingsFile()), before);
    QDir(lock).removeRecursively();
    manager::UnitsManager.reset();
}

// Add New Unit asked for at the window's first map, before its panes have loaded (Ctrl+U at
// once): whether the user answers before the panes are in or after, the unit goes into the
// store the panes load, into Units.xml when saved, and into the tree and the Units list.
TEST_F(StartupFixture, AddNewUnitAtTheFirstMapReachesTheTree)
{
    for (const bool answerAtOnce : {true, false}) {
        SCOPED_TRACE(answerAtOnce ? "answered at once" : "answered after the panes loaded");
        SetUp();
        manager::Startup startup(state, manager::programLinks());
        ASSERT_TRUE(startup.Main(QString()));
        frmMain* window = startup.MainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->explorer(), nullptr) << "the panes load after the first map";
        const QString ip = QStringLiteral("127.0.0.9");
        int asked = 0;
        window->showModal = [&](QDialog& dialog) {
            auto* add = qobject_cast<manager::frmAddHardware*>(&dialog);
            if (!add)
                return int(QDialog::Rejected);
            ++asked;
            if (!answerAtOnce) {
                EXPECT_TRUE(panesLoaded(window));
            }
            for (int i = 0; i < 4; ++i)
                add->txtIPAddress[size_t(i)]->setText(ip.section(u'.', i, i));
            add->txtName->setText(QStringLiteral("Studio 9"));
            add->cmdOK_Click();
            return add->result();
        };
        window->mnuAddNewUnit->trigger();
        ASSERT_TRUE(panesLoaded(window));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return asked > 0; }, testsupport::kEventWaitMs));
        EXPECT_EQ(asked, 1);
        ASSERT_TRUE(manager::UnitsManager);
        EXPECT_TRUE(manager::UnitsManager->HardwareList()->ItemExists(ip));
        auto* panes = dynamic_cast<manager::ExplorerWindows*>(window->explorer());
        ASSERT_NE(panes, nullptr);
        manager::frmFTP* ftp = panes->ftp();
        ASSERT_NE(ftp, nullptr);
        ASSERT_TRUE(ftp->FTPTree()->TreeNodes().ItemExists(ip));
        EXPECT_EQ(ftp->FTPTree()->TreeNodes().Item(ip)->NodeText(), QStringLiteral("Studio 9"));
        EXPECT_TRUE(ftp->FTPList()->FTPListItems().ItemExists(ip)) << "the Units list shows it";
        window->SaveListSettings(manager::UnitsManager->FileName());
        QFile units(manager::UnitsManager->FileName());
        ASSERT_TRUE(units.open(QIODevice::ReadOnly));
        EXPECT_TRUE(units.readAll().contains(ip.toLatin1()));
        manager::UnitsManager.reset();
    }
}

// Panes whose stored places lie beyond the main window's area (saved on a larger screen) are
// brought inside it once they have loaded after the window was shown.
TEST_F(StartupFixture, PanesStoredBeyondTheAreaComeInsideIt)
{
    {
        orvanetalun::clsOrvansRegistry user;
        user.setAppName(QStringLiteral("Orvane TALUN Vova"));
        for (const char* pane : {"FTP", "Local"}) {
            const QString name = QLatin1String(pane);
            user.SaveSetting(QStringLiteral("Settings"), name + QStringLiteral("Left"), QStringLiteral("600000"));
            user.SaveSetting(QStringLiteral("Settings"), name + QStringLiteral("Top"), QStringLiteral("300000"));
            user.SaveSetting(QStringLiteral("Settings"), name + QStringLiteral("Width"), QStringLiteral("6000"));
            user.SaveSetting(QStringLiteral("Settings"), name + QStringLiteral("Height"), QStringLiteral("3000"));
        }
    }
    manager::Startup startup(state, manager::programLinks());
    ASSERT_TRUE(startup.Main(QString()));
    frmMain* window = startup.MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(panesLoaded(window));
    const QRect area = window->mdiArea->contentsRect();
    for (QWidget* pane : {window->explorer()->Explorer(), window->explorer()->LocalPane()}) {
        const QRect frame = manager::frameOf(pane)->geometry();
        EXPECT_TRUE(QRect(QPoint(0, 0), area.size()).contains(frame))
            << pane->objectName().toStdString() << " at " << frame.x() << "," << frame.y();
        EXPECT_EQ(frame.size(), QSize(400, 200)) << pane->objectName().toStdString();
    }
    manager::UnitsManager.reset();
}

// The program's first start on the screen this process was started with (ORVANE_TEST_SCREEN, as
// PanesFitCommonScreens starts it): the main window's frame on the work area, and the panes,
// loaded after it was shown, inside its area and apart.
TEST_F(StartupFixture, PanesOnTheGivenScreen)
{
    const QString wanted = qEnvironmentVariable("ORVANE_TEST_SCREEN");
    if (wanted.isEmpty())
        GTEST_SKIP() << "run by PanesFitCommonScreens";
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height()), wanted);
    manager::Startup startup(state, manager::programLinks());
    ASSERT_TRUE(startup.Main(QString()));
    frmMain* window = startup.MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(panesLoaded(window));
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry()));
    const QRect area = window->mdiArea->viewport()->rect();
    const QRect explorer = manager::frameOf(window->explorer()->Explorer())->geometry();
    const QRect local = manager::frameOf(window->explorer()->LocalPane())->geometry();
    EXPECT_TRUE(area.contains(explorer)) << explorer.y() << "+" << explorer.height() << " in " << area.height();
    EXPECT_TRUE(area.contains(local)) << local.y() << "+" << local.height() << " in " << area.height();
    EXPECT_FALSE(explorer.intersects(local));
    EXPECT_GT(explorer.height(), area.height() / 3);
    EXPECT_GT(local.height(), area.height() / 3);
    // The explorer's tree, caption and list inside it and apart.
    QWidget* ftp = window->explorer()->Explorer();
    std::vector<QWidget*> controls;
    for (const char* name : {"treevFTP", "lblFTPList", "listvFTP"})
        if (auto* c = ftp->findChild<QWidget*>(QLatin1String(name)))
            controls.push_back(c);
    ASSERT_EQ(controls.size(), 3u);
    for (QWidget* c : controls) {
        EXPECT_TRUE(ftp->rect().contains(c->geometry())) << c->objectName().toStdString();
        for (QWidget* other : controls)
            EXPECT_TRUE(other == c || !c->geometry().intersects(other->geometry()))
                << c->objectName().toStdString() << " and " << other->objectName().toStdString();
    }
    manager::UnitsManager.reset();
}

TEST(StartupLayout, PanesFitCommonScreens)
{
    for (const QSize& size : testsupport::screenSizes()) {
        SCOPED_TRACE(size.width());
        bool passed = false;
        const QString out =
            testsupport::runOnScreenOfSize(size, QStringLiteral("StartupFixture.PanesOnTheGivenScreen"), &passed);
        EXPECT_TRUE(passed) << out.toStdString();
    }
}

// A failure of the load after the window was shown takes the start-up's error path: the
// message, the splash and the window gone, and the program ends.
TEST_F(StartupFixture, AFailureAfterTheWindowIsShownTakesTheErrorPath)
{
    manager::ShellLinks links;
    links.explorer = [](frmMain& main) { return std::make_unique<FailingExplorer>(main); };
    manager::Startup startup(state, links);
    int ends = 0;
    startup.onEnded = [&ends] { ++ends; };
    ASSERT_TRUE(startup.Main(QString()));
    QPointer<frmMain> window = startup.MainWindow();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return startup.ended(); }, testsupport::kEventWaitMs));
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(box.texts(), QStringList{QStringLiteral("Sub Main Error# 5 no explorer")});
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    EXPECT_EQ(box.last().request.title, QStringLiteral("Orvane TALUN Vova"));
    EXPECT_EQ(startup.MainWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(startup.Splash(), nullptr);
    QLockFile next(manager::Startup::lockFilePath());
    EXPECT_TRUE(next.tryLock(0));
}

TEST_F(StartupFixture, AFailureTakesTheErrorPath)
{
    // A data home that is a file: the data folder cannot be made.
    const QString blocker = qEnvironmentVariable("HOME") + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    testsupport::ScopedEnv env("XDG_DATA_HOME", blocker.toLocal8Bit());
    manager::Startup startup(state);
    EXPECT_FALSE(startup.Main(QString()));
    EXPECT_EQ(startup.MainWindow(), nullptr);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.texts().front().startsWith(QStringLiteral("Sub Main Error# 75 ")))
        << box.texts().front().toStdString();
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    QFile::remove(blocker);
}

TEST(frmSplash, ClosesOnTheThirdTickOrAtAClick)
{
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    EXPECT_EQ(splash->tmrSplash->interval(), 200);
    EXPECT_TRUE(splash->tmrSplash->isActive());
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Release 1.0.0"));
    EXPECT_EQ(splash->lblProductName->text(), QStringLiteral("Orvane TALUN Vova"));
    splash->tmrSplash_Timer();
    splash->tmrSplash_Timer();
    EXPECT_EQ(splash->ticks(), 2);
    EXPECT_TRUE(splash->isVisible());
    splash->tmrSplash_Timer();
    EXPECT_FALSE(splash->isVisible());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return splash.isNull(); }));

    splash = new frmSplash;
    splash->show();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(splash->Picture1, &click);
    EXPECT_FALSE(splash->isVisible());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return splash.isNull(); }));
}

TEST(frmDebug, TakesLinesWhileOpenAndKeepsItsPlace)
{
    manager::ManagerState s;
    s.SettingsRegistry = std::make_shared<orvanetalun::clsOrvansRegistry>();
    s.SettingsRegistry->setAppName(QStringLiteral("Orvane TALUN Vova"));
    QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
    s.WriteDebug(QStringLiteral("not in debug mode"));

    s.DebugMode = true;
    QMdiArea area;
    area.resize(900, 600);
    auto* debug = new frmDebug(s);
    QMdiSubWindow* sub = area.addSubWindow(debug);
    area.show();
    // The lower third of the area by default.
    EXPECT_EQ(debug->placementTwips(QSize(900, 600)), QRect(0, 6000, 13500, 3000));
    s.DebugMode = false;
    EXPECT_EQ(debug->placementTwips(QSize(900, 600)), QRect(0, 9000, 13500, 4500)); // D = 2 outside debug mode
    s.DebugMode = true;

    s.WriteDebug(QStringLiteral("Login 127.0.0.1"));
    s.WriteDebug(QStringLiteral("List 127.0.0.1"));
    ASSERT_EQ(debug->lstDebug->count(), 2);
    EXPECT_EQ(debug->lstDebug->currentRow(), 1);
    EXPECT_EQ(debug->lstDebug->item(1)->text(), QStringLiteral("List 127.0.0.1"));

    sub->setGeometry(30, 40, 300, 200);
    sub->close();
    s.WriteDebug(QStringLiteral("lost")); // the window is gone: dropped without a fault
    EXPECT_EQ(s.SettingsRegistry->GetSetting(QStringLiteral("Settings"), QStringLiteral("DebugTop")),
              QStringLiteral("600"));
    EXPECT_EQ(s.SettingsRegistry->GetSetting(QStringLiteral("Settings"), QStringLiteral("DebugWidth")),
              QStringLiteral("4500"));
    frmDebug reopened(s);
    EXPECT_EQ(reopened.placementTwips(QSize(900, 600)), QRect(450, 600, 4500, 3000));
}

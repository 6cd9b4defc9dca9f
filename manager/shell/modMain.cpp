#include "manager/shell/modMain.h"

#include "common/HeldSettings.h"
#include "common/clsRegistryClone.h"
#include "common/clsSystemFolder.h"
#include "library/DefaultUnitLogin.h"
#include "library/SettingsAccess.h"
#include "manager/model/ManagerState.h"
#include "manager/shell/AppInfo.h"
#include "manager/shell/ExplorerAdapters.h"
#include "manager/shell/ToolWindows.h"
#include "manager/shell/frmMain.h"
#include "manager/shell/frmSplash.h"
#include "platform/forms/AfterShown.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/Registry.h"
#include "platform/vb/VbError.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMdiSubWindow>
#include <QStandardPaths>

#include <unistd.h>

#include <utility>

namespace manager {

QStringList ParseCommandLine(const QString& commandLine, int maxArgs)
{
    QStringList args(std::max(0, maxArgs) + 1);
    int count = 0;
    bool inWord = false;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (count == maxArgs)
                break;
            ++count;
            inWord = true;
        }
        args[count] += c;
    }
    return args.mid(0, count + 1);
}

bool IsFormLoaded(const QString& formName)
{
    const QString wanted = formName.toUpper();
    for (QWidget* w : QApplication::allWidgets()) {
        const bool form = w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (form && w->objectName().toUpper() == wanted)
            return true;
    }
    return false;
}

QString commandLineOf(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

ShellLinks programLinks()
{
    auto tools = std::make_shared<ToolWindows>();
    ShellLinks links;
    links.explorer = [tools](frmMain& main) {
        return std::make_unique<ExplorerWindows>(main, tools, std::make_unique<MainLocalPane>(main));
    };
    links.options = [tools](frmMain& main) { tools->ShowOptions(main); };
    links.crawlEditor = [tools](frmMain& main) { tools->OpenCrawlEditor(main); };
    links.firmwareUpgrade = [tools](frmMain& main) { tools->OpenFirmwareUpgrade(main); };
    return links;
}

Startup::Startup(ManagerState& state, ShellLinks links) : state_(state), links_(std::move(links)) {}

Startup::~Startup()
{
    delete mainWindow_.data();
    if (splash_)
        splash_->close();
}

void Startup::finishStart()
{
    if (std::exchange(panesPending_, false))
        loadPanes();
    endHeldWrites(heldSettings_, kAppTitle);
}

void Startup::loadPanes()
{
    QPointer<frmMain> window = mainWindow_;
    if (!window)
        return;
    try {
        window->Form_LoadPanes();
        if (window->closeRequested()) {
            // The explorer found no units list it could use and has said so.
            if (splash_)
                splash_->close();
            window->close();
            end();
        }
    } catch (const std::exception& e) {
        failed(e);
        // This runs from an event of the window's own: it goes once that has returned.
        if (window) {
            window->hide();
            window->deleteLater();
        }
        mainWindow_ = nullptr;
        end();
    }
}

void Startup::failed(const std::exception& e)
{
    int number = 0;
    QString description = QString::fromLocal8Bit(e.what());
    if (const auto* vbe = dynamic_cast<const vb::VbError*>(&e)) {
        number = vbe->number();
        description = vbe->description();
    }
    if (splash_)
        splash_->close();
    const QString text = QStringLiteral("Sub Main Error# ") + QString::number(number) + QLatin1Char(' ') + description;
    forms::MsgBox(text, forms::vbCritical, kAppTitle);
    state_.WriteDebug(text);
}

void Startup::end()
{
    ended_ = true;
    heldSettings_.reset();
    lock_.reset();
    if (onEnded)
        onEnded();
}

frmMain* Startup::MainWindow() const
{
    return mainWindow_;
}

frmSplash* Startup::Splash() const
{
    return splash_;
}

QString Startup::lockFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // One instance per user and display session: the same user on another display, or
    // with another home, runs one of their own.
    const QByteArray session = QByteArray::number(qulonglong(::getuid())) + '\n' + qgetenv("DISPLAY") + '\n'
                               + qgetenv("WAYLAND_DISPLAY") + '\n' + qgetenv("HOME");
    const QByteArray key = QCryptographicHash::hash(session, QCryptographicHash::Sha1).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("TalunVova-") + QString::fromLatin1(key) + QStringLiteral(".lock"));
}

bool Startup::Main(const QString& commandLine)
{
    // 1. One instance per session: a second one ends at once, silently.
    // Held while the program runs; the kernel lets it go when the process ends, however it ends.
    lock_ = std::make_unique<fs::InstanceLock>(lockFilePath());
    if (!lock_->tryLock()) {
        lock_.reset();
        return false;
    }

    try {
        // 2-4. The command line: no word, or "/DEBUG" in any case.
        state_.CommandLineArgs = ParseCommandLine(commandLine, 1);
        if (state_.CommandLineArgs.size() > 1) {
            if (state_.CommandLineArgs.at(1).toUpper() != QLatin1String("/DEBUG")) {
                forms::MsgBox(QStringLiteral("Invalid command line arrangement."), forms::vbCritical, kAppTitle);
                state_.DebugMode = false;
                lock_.reset();
                return false;
            }
            state_.DebugMode = true;
        } else {
            state_.DebugMode = false;
        }
        state_.DebugSuffix = state_.DebugMode ? QStringLiteral("Debug") : QString();

        // 5. The data folder.
        state_.AppDataFolder = clsSystemFolder(kAppTitle).AppPath();

        // 6. The splash, painted once before the slower steps.
        splash_ = new frmSplash;
        splash_->show();
        QCoreApplication::processEvents();

        // 7-8. The settings store, the one-time copy of the machine-wide settings,
        // and the login new units start with.
        // The start-up stores many settings: they reach the file once, when the main window is on
        // the screen.
        heldSettings_ = std::make_unique<registry::HeldWrites>();
        auto settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
        settings->setAppName(kAppTitle);
        state_.SettingsRegistry = settings;
        cloneMachineSettingsOnce(*settings);
        orvanetalun::loadDefaultUnitLogin(
            [settings](const QString& section, const QString& key, const QString& fallback) {
                return orvanetalun::readSetting(settings.get(), section, key, fallback);
            });

        // 9. The main window. It goes on the screen once its status bar is set up; the
        // explorer and the local pane load right after, once it is there.
        auto* window = new frmMain(state_, links_);
        window->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow_ = window;
        new forms::AfterShown(window, [this] { finishStart(); });
        window->Form_LoadWindow();
        panesPending_ = true;
        window->show();
        return true;
    } catch (const std::exception& e) {
        failed(e);
        delete mainWindow_.data();
        heldSettings_.reset();
        lock_.reset();
        return false;
    }
}

} // namespace manager

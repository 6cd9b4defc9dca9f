#pragma once
// The network manager's start-up: one instance per session, the command line
// (only "/DEBUG" is accepted), the data folder, the splash, the settings store
// with its one-time copy of the machine-wide settings, then the main window.
#include "manager/shell/ShellLinks.h"
#include "platform/fs/InstanceLock.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class frmMain;
class frmSplash;
namespace registry {
class HeldWrites;
}

namespace manager {

struct ManagerState;

// The words of a command line: element 0 empty, then at most maxArgs words split
// at blanks and tabs.
QStringList ParseCommandLine(const QString& commandLine, int maxArgs = 10);

// True when a window of the program with this name (compared in upper case) is loaded.
bool IsFormLoaded(const QString& formName);

// The command line as the program's own: the arguments Qt left, joined by blanks.
QString commandLineOf(const QStringList& arguments);

// The links of the whole program: the units explorer, the options, crawl editor and
// firmware upgrade windows.
ShellLinks programLinks();

class Startup {
public:
    explicit Startup(ManagerState& state, ShellLinks links = {});
    ~Startup();

    // Runs the start-up up to the main window on the screen. True when it is there; false when
    // the program ends (a second instance, a refused command line, a failure).
    bool Main(const QString& commandLine);

    frmMain* MainWindow() const;
    frmSplash* Splash() const;
    // The start-up's last part, for once the main window is on the screen: the explorer and
    // the local pane load (a failure there, or a units list that cannot be had, ends the
    // program), and the settings the start-up stored are written to their file. It runs by
    // itself on the event loop's first turn after the main window is first exposed; called, it
    // runs at once, and only once.
    void finishStart();
    // True once the program is to end after its window was shown.
    bool ended() const { return ended_; }
    // Runs when the program is to end after its window was shown (the program leaves its
    // event loop).
    std::function<void()> onEnded;

    // The lock that keeps a second instance out, in the user's runtime folder, named
    // after the user, the display (X or Wayland) and the home folder.
    static QString lockFilePath();

private:
    ManagerState& state_;
    ShellLinks links_;
    std::unique_ptr<fs::InstanceLock> lock_;
    QPointer<frmMain> mainWindow_;
    QPointer<frmSplash> splash_;
    // The settings the start-up stores, held until finishStart.
    std::unique_ptr<registry::HeldWrites> heldSettings_;
    bool panesPending_ = false;
    bool ended_ = false;

    void loadPanes();
    // The error path: the splash goes and the failure is said (and traced in debug mode).
    void failed(const std::exception& e);
    void end();
};

} // namespace manager

#pragma once
// The network manager's program-wide variables: set by the start-up and the main
// window's load, read by every window for the rest of the run. main() owns the
// one instance; windows hold a reference to it. Each area adds the variables it
// owns here, under the name its own code gives them; nobody keeps a second copy.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvanetalun {
class clsOrvansRegistry;
}

namespace manager {

struct ManagerState {
    // ---- start-up ----
    QStringList CommandLineArgs; // element 0 empty, then the words taken
    bool DebugMode = false;      // started with /DEBUG
    QString DebugSuffix;         // "Debug" in debug mode: joined to window position keys
    QString AppDataFolder;       // per-user data folder
    std::shared_ptr<orvanetalun::clsOrvansRegistry> SettingsRegistry; // the program's settings store

    // ---- main window: folders and options read at its load ----
    QString TempFilesFolder;       // Data/TempFilesPath
    QString CrawlFilesFolder;      // Data/CrawlFilePath
    QString PlaylistFilesFolder;   // Data/PlaylistFilePath
    QString LogFilesFolder;        // AppDataFolder/Logs
    QString DailyLogsFolder;       // AppDataFolder/DailyLogs
    bool StripExtensionOn = false; // uploads lose their logo extension (Data/StripExtension)

    // The debug window's list while it is open; none otherwise.
    std::function<void(const QString& line)> debugWindow;

    // Appends the line to the debug window and selects it; nothing outside debug
    // mode or while the window is closed.
    void WriteDebug(const QString& text) const
    {
        if (DebugMode && debugWindow)
            debugWindow(text);
    }
};

} // namespace manager

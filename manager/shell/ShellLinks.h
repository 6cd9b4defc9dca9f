#pragma once
// What the main window needs of windows that other areas own. Each link is set
// when the program is put together (programLinks, modMain.h); a link that is not set does
// nothing, so the main window runs, and is tested, without those windows.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;
class frmMain;

namespace manager {

class clsDeviceManager;
class UnitsViewsHost;

// The units explorer and its local files pane, both child windows of the main
// window. The explorer owns the device manager; its commands do nothing while
// it is closed.
class ExplorerPanes {
public:
    virtual ~ExplorerPanes() = default;

    // Opening makes and shows a closed window; the windows set and clear the
    // marks of the main window's "FTP List" and "Local List" items themselves.
    virtual void ShowExplorer() = 0;
    virtual void CloseExplorer() = 0;
    virtual void ShowLocalPane() = 0;
    virtual void CloseLocalPane() = 0;
    // The windows while open, none while closed; the default layout places the
    // controls it finds in them by name.
    virtual QWidget* Explorer() const = 0;
    virtual QWidget* LocalPane() const = 0;
    // The default layout has placed the explorer's controls; it keeps their places
    // for its later resizes.
    virtual void ExplorerArranged() {}
    // The same for the local pane's controls.
    virtual void LocalPaneArranged() {}

    virtual clsDeviceManager* DeviceManager() = 0;
    // The explorer's tree and list for the add-unit and add-group dialogs.
    virtual UnitsViewsHost* UnitsViews() = 0;

    // Reads the units list file and rebuilds the tree and the caption.
    virtual void LoadUnitsList(const QString& fileName) = 0;
    // Resets the error and warning icons of every unit node.
    virtual void ClearErrorLogos() = 0;
    virtual void DownloadSelectedFiles() = 0;
    virtual void DeleteSelectedFiles() = 0;
    virtual void LogoutAllUnits() = 0;
    // Thumbnails of the list's logo files: mode 1 all items, 2 the selected ones.
    virtual void OpenSelectedFiles(int mode) = 0;

    // The tree's current node: kind 1 a unit, 2 a folder of a unit; kind 0 when none.
    struct Node {
        qint32 NodeType = 0;
        QString IPAddress;
    };
    virtual Node CurrentNode() = 0;

    // The remote list: view 0 large icons, 1 small icons, 2 list, 3 details.
    virtual void setListView(qint16 view) = 0;
    virtual bool InThumbnailMode() = 0;
    // 1 units, 2 or 3 the folders and files of a unit's folder, 4 groups.
    virtual qint32 ListType() = 0;
    // How many files (not folders) the list holds.
    virtual qint32 ListFileCount() = 0;
    virtual void SetListForThumbnailView() = 0;
    virtual void RestoreItems() = 0;
};

struct ShellLinks {
    // Makes the explorer link once, at the main window's load.
    std::function<std::unique_ptr<ExplorerPanes>(frmMain&)> explorer;
    // The options dialog, modal.
    std::function<void(frmMain&)> options;
    // The crawl editor, a child window.
    std::function<void(frmMain&)> crawlEditor;
    // The firmware upgrade window, not modal.
    std::function<void(frmMain&)> firmwareUpgrade;
    // The animated text window, not modal; without it the main window opens its own.
    std::function<void(frmMain&)> animText;
};

} // namespace manager

#pragma once
// The network manager's main window: a multiple-document window whose children
// are the units explorer, the local files pane, the debug window and the tool
// windows. It reads the data folders and options at its load, keeps the units
// list file through its File menu, and flashes the status bar's error panel
// while the explorer reports unit errors.
#include "manager/shell/ShellLinks.h"
#include "platform/forms/CommonDialog.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class frmDebug;

namespace manager {
struct ManagerState;
class clsStatus;
class StatusPanelBar;
} // namespace manager

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(manager::ManagerState& state, manager::ShellLinks links = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    manager::ManagerState& state() { return state_; }

    // ---- load and unload ----
    // The whole load: Form_LoadWindow, then Form_LoadPanes.
    void Form_Load();
    // The load up to the status bar: the window's place, the folders and options, the status
    // object. The window can go on the screen after it.
    void Form_LoadWindow();
    // The rest of the load: the explorer and the local pane, and the debug window in debug mode.
    void Form_LoadPanes();
    // Saves the position and folders unless minimised, then releases the program's
    // objects. Runs once, when the window closes.
    void Form_Unload();
    // Places the main window, the explorer and the local pane as first installed.
    void ArrangeDefaultLayout();

    // ---- the units list file ----
    // Writes the units list to the file when it has unsaved changes; a failed
    // write asks for another name.
    void SaveListSettings(const QString& FileName);
    // Asks for a name and writes the units list there, changed or not.
    void SaveListSettingsToNewFile();

    // ---- error indicator ----
    // A unit error: the error panel flashes and "Clear Warnings" is enabled.
    void StartErrorFlashing();
    // The flashing stops and "Clear Warnings" is disabled; the units' pictures stay.
    void EndErrorFlashing();
    void ErrTimer_Timer();
    void StatusBar_StopErrorFlashing();

    // ---- commands ----
    void mnuLoadSettings_Click();
    void mnuFTPList_Click();
    void mnuLocalList_Click();
    void mnuDailyLog_Click();
    void mnuAddNewUnit_Click();
    void mnuAddNewGroup_Click();
    void mnuSendCrawl_Click();
    void mnuUpgradeFirmware_Click();
    void mnuOptions_Click();
    void mnuCascade_Click();
    void mnuAbout_Click();
    void mnuTest_Click();
    void mnuRestore_Click();
    void Toolbar1_ButtonClick(const QString& key);
    void Toolbar1_ButtonMenuClick(const QString& key);

    // A child window in the window's area, shown.
    QMdiSubWindow* addChildWindow(QWidget* window);
    // The explorer link; none when the program has no explorer.
    manager::ExplorerPanes* explorer() { return explorer_.get(); }
    // The debug window while it is open.
    frmDebug* debugWindow() const;
    // The animated text window while it is open.
    QWidget* animTextWindow() const;
    // The animated text window, opened when it is not open.
    void openAnimText();
    // The inner width and height of the window's child area, in twips.
    QSize clientSizeTwips() const;
    // Closes the window once the running handler has returned (a fatal failure of a
    // child window); the start-up then ends the program.
    void requestClose();
    bool closeRequested() const { return closeRequested_; }
    // True while the window's close closes its children, which ends the program unless one refuses.
    bool closing() const { return closing_; }
    // The button of the tool bar by key; none for an unknown key.
    QToolButton* button(const QString& key) const;
    // The button's current choice ("AddNew": "1" or "2"; "Views": the view's key).
    QString buttonTag(const QString& key) const;

    // Shows a dialog modally and returns its result; tests answer in its place.
    std::function<int(QDialog&)> showModal;

    // ---- controls ----
    QMdiArea* mdiArea = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QPushButton* cmdClearError = nullptr;
    manager::StatusPanelBar* FTPStatusBar = nullptr;
    QTimer* ErrTimer = nullptr;
    // The status object of FTPStatusBar, from the load on.
    manager::clsStatus* StatusBar = nullptr;
    // The common dialog of Load Settings and Save Settings As.
    forms::CommonDialog CD1;

    QMenu* mnuFile = nullptr;
    QAction* mnuLoadSettings = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuview = nullptr;
    QAction* mnuFTPList = nullptr;
    QAction* mnuLocalList = nullptr;
    QAction* mnuDailyLog = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuAddNewUnit = nullptr;
    QAction* mnuAddNewGroup = nullptr;
    QAction* mnuSendCrawl = nullptr;
    QAction* mnuUpgradeFirmware = nullptr;
    QAction* mnuOptions = nullptr;
    QMenu* mnuWindows = nullptr;
    QAction* mnuCascade = nullptr;
    QAction* mnuDefaultPostions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuUsingTALUN = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuTest = nullptr;
    QAction* mnuRestore = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void placeDebugWindow();
    // Shrinks and moves the children whose frames reach past the area.
    void fitChildWindows();
    void buildToolBar();
    void buildStatusBar();
    QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                      void (frmMain::*handler)());
    void listOpenWindows();
    // Opened before the panes load (a shortcut at the first map), the dialog opens once they
    // have: it adds to the store they load and shows the entry in their views.
    void showAddUnit();
    void showAddGroup();
    void showViews(const QString& key);
    void ThumbnailSwitch();
    bool saveUnitsList(const QString& fileName, bool evenUnchanged);
    void saveUnitsListAs(bool evenUnchanged);
    manager::clsDeviceManager* deviceManager();
    QString setting(const QString& section, const QString& key, const QString& fallback) const;
    void saveSetting(const QString& section, const QString& key, const QString& value) const;

    manager::ManagerState& state_;
    manager::ShellLinks links_;
    std::unique_ptr<manager::ExplorerPanes> explorer_;
    QPointer<frmDebug> debugWindow_;
    QPointer<QWidget> animText_;
    QMap<QString, QToolButton*> buttons_;
    QMap<QString, QString> tags_;
    bool unloaded_ = false;
    bool debugPlacementPending_ = false;
    bool shownOnce_ = false;
    bool closeRequested_ = false;
    bool closing_ = false;
    bool panesLoaded_ = false;
    // A dialog asked for before the panes loaded, opened right after they have.
    void (frmMain::*afterPanes_)() = nullptr;
};

/*
 * Joins the units explorer and the local files pane to the main window. ExplorerWindows creates
 * the explorer as an MDI child and lends it three adapters, through which it reaches the main
 * window, the crawl windows and the status displays. Commands travel the other way: they ask ftp()
 * for a usable explorer and give an empty result or do nothing without one. Both panes are held by
 * QPointer, since their frames delete them on closing. The adapters keep plain references and
 * pointers to the main window, the tool windows and the local pane, so those must outlive them.
 */
#include "manager/shell/ExplorerAdapters.h"

#include "manager/crawls/frmAnimText.h"
#include "manager/crawls/frmCrawlEditor.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "manager/model/ManagerState.h"
#include "manager/shell/ToolWindows.h"
#include "manager/shell/WindowSettings.h"
#include "manager/shell/frmMain.h"
#include "manager/units/clsPopUpMenu.h"
#include "manager/units/clsStatus.h"
#include "manager/units/frmCreatePlayList.h"
#include "manager/units/frmFirmwareUpgrade.h"
#include "platform/forms/Twips.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

namespace manager {

namespace {

// Brings a child window of the area to the front.
void activate(frmMain& main, QWidget* window)
{
    // The parent of an MDI child is its frame, and the area activates frames, not their contents.
    // A window without such a frame is left as it is.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        main.mdiArea->setActiveSubWindow(sub);
}

// Puts the window in the main window's area before its load, which places the child window's
// frame, then loads and shows it. A load that throws takes the window with it.
template <class Window>
void loadAsChild(frmMain& main, Window* window, QPointer<Window>& held)
{
    QMdiSubWindow* sub = main.mdiArea->addSubWindow(window);
    // Closing the frame destroys it together with the window inside, which also clears the
    // QPointer in held.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Set before the load, so that code called back from Form_Load can already find the window
    // through this pointer.
    held = window;
    try {
        window->Form_Load();
    } catch (...) {
        // Cleared first, so nobody reaches the window through held while it is being destroyed.
        // Deleting the frame deletes the window as its child, and the exception then goes on to
        // the caller.
        held = nullptr;
        delete sub;
        throw;
    }
    sub->show();
}

} // namespace

// ---- MainLocalPane ----

MainLocalPane::MainLocalPane(frmMain& main) : main_(main)
{
    AddMenuPictures(menuPictures_);
}

MainLocalPane::~MainLocalPane()
{
    // The pane was given a pointer to menuPictures_. Deleting it in the destructor body removes it
    // before that member is destroyed.
    if (pane_)
        delete frameOf(pane_);
}

frmLocal* MainLocalPane::pane() const
{
    return pane_;
}

void MainLocalPane::Show()
{
    if (frmLocal* open = pane()) {
        activate(main_, open);
        return;
    }
    const ManagerState& state = main_.state();
    frmLocal::Setup setup;
    setup.host = this;
    setup.settings = state.SettingsRegistry;
    setup.appDataFolder = state.AppDataFolder;
    setup.debugMode = state.DebugMode;
    // Lent, not handed over: the list stays a member of this object.
    setup.menuPictures = &menuPictures_;
    try {
        loadAsChild(main_, new frmLocal(std::move(setup)), pane_);
    } catch (...) {
        // A failed load must not leave the menu item marked, as no pane is open then. loadAsChild
        // has already cleared pane_, so a later Show starts afresh.
        main_.mnuLocalList->setChecked(false);
        throw;
    }
}

void MainLocalPane::Close()
{
    if (frmLocal* open = pane())
        frameOf(open)->close();
}

QWidget* MainLocalPane::Window() const
{
    return pane();
}

LocalFilesSource* MainLocalPane::Source()
{
    return pane();
}

QSize MainLocalPane::mainClientSizeTwips() const
{
    return main_.clientSizeTwips();
}

void MainLocalPane::setLocalListChecked(bool checked)
{
    // Clearing pane_ along with the mark matters because a closed frame is deleted only later.
    // Otherwise a Show in between would bring the closing pane forward instead of making a new
    // one.
    main_.mnuLocalList->setChecked(checked);
    if (!checked)
        pane_ = nullptr; // its frame goes later
}

// ---- MainExplorerReports ----

void MainExplorerReports::setStatusText(const QString& text)
{
    // The status bar may be absent, in which case text and indicator changes are dropped.
    if (main_.StatusBar)
        main_.StatusBar->setDisplayText(text);
}

int MainExplorerReports::IndicatorColor() const
{
    // Gives 0 when there is no status bar.
    return main_.StatusBar ? int(main_.StatusBar->IndicatorColor()) : 0;
}

void MainExplorerReports::setIndicatorColor(int indicator)
{
    if (main_.StatusBar)
        main_.StatusBar->setIndicatorColor(indicator);
}

void MainExplorerReports::SetToReady()
{
    if (main_.StatusBar)
        main_.StatusBar->SetToReady();
}

void MainExplorerReports::StartErrorIndication()
{
    main_.StartErrorFlashing();
}

void MainExplorerReports::StopErrorIndication()
{
    main_.EndErrorFlashing();
}

namespace {

// The firmware upgrade window, made when it is not open.
frmFirmwareUpgrade& firmwareWindow(frmMain& main, ToolWindows& tools)
{
    // Only a visible window counts as open. An upgrade report that arrives after the window was
    // closed therefore opens a new one, so the three report methods below can bring up a window by
    // themselves.
    if (frmFirmwareUpgrade* open = tools.FirmwareUpgrade())
        return *open;
    return *tools.OpenFirmwareUpgrade(main);
}

} // namespace

void MainExplorerReports::AddUpgradeInfo(const QString& line)
{
    QListWidget* info = firmwareWindow(main_, tools_).lstUpgradeInfo;
    info->addItem(line);
    // Keeps the newest line in view as reports come in.
    info->scrollToBottom();
}

void MainExplorerReports::SetUpgradeNodeDone(const QString& ipAddress)
{
    firmwareWindow(main_, tools_).UnitsTree()->SetNodeDone(ipAddress);
}

void MainExplorerReports::SetUpgradeNodeError(const QString& ipAddress)
{
    firmwareWindow(main_, tools_).UnitsTree()->SetNodeError(ipAddress);
}

// ---- MainExplorerHost ----

void MainExplorerHost::setMainCaption(const QString& caption)
{
    main_.setWindowTitle(caption);
}

void MainExplorerHost::setFTPListChecked(bool checked)
{
    main_.mnuFTPList->setChecked(checked);
}

void MainExplorerHost::SaveListSettings(const QString& path)
{
    main_.SaveListSettings(path);
}

void MainExplorerHost::closeMainWindow()
{
    main_.requestClose();
}

bool MainExplorerHost::programEnding() const
{
    return main_.closing();
}

QSize MainExplorerHost::mainClientSizeTwips() const
{
    return main_.clientSizeTwips();
}

void MainExplorerHost::WriteDebug(const QString& text)
{
    main_.state().WriteDebug(text);
}

LocalFilesSource* MainExplorerHost::localPane()
{
    // The source is offered only while the pane's window exists, so callers should ask again each
    // time rather than keep the pointer.
    return localPane_ && localPane_->Window() ? localPane_->Source() : nullptr;
}

void MainExplorerHost::OpenFirmwareUpgrade(const orvanetalun::clsEntries& units)
{
    // The call gives either the open window or a newly made one, so the result needs no null test.
    tools_.OpenFirmwareUpgrade(main_)->AddCheckedUnits(&units);
}

void MainExplorerHost::OpenCreatePlayList(const QStringList& files, const orvanetalun::clsEntryInfoPtr& unit)
{
    tools_.OpenCreatePlayList(main_, files, unit);
}

void MainExplorerHost::CloseUnitWindows()
{
    tools_.CloseUnitWindows();
}

// ---- MainCrawlWindows ----

void MainCrawlWindows::OpenCrawlEditor(const orvanetalun::clsEntries& units)
{
    tools_.OpenCrawlEditor(main_)->AddCrawlUnits(&units);
}

void MainCrawlWindows::OpenTextTeasers(const orvanetalun::clsEntries& units)
{
    main_.openAnimText();
    // The main window may have no animated text window, or one of another type, even after the
    // call above. The units are then not passed on.
    if (auto* window = qobject_cast<frmAnimText*>(main_.animTextWindow()))
        window->AddUnits(&units);
}

void MainCrawlWindows::OpenDynamicCrawl(const QString& ipAddress)
{
    tools_.OpenDynamicCrawl(main_, ipAddress);
}

void MainCrawlWindows::CloseCrawlEditor()
{
    frmCrawlEditor::Unload();
}

// ---- ExplorerWindows ----

ExplorerWindows::ExplorerWindows(frmMain& main, std::shared_ptr<ToolWindows> tools,
                                 std::unique_ptr<LocalPaneWindow> localPane)
    : main_(main), tools_(std::move(tools)), localPane_(std::move(localPane)), host_(main, *tools_, localPane_.get()),
      crawls_(main, *tools_), reports_(main, *tools_)
{}

// Members go in reverse order of declaration: the three adapters are destroyed before localPane_
// and tools_, which they point into. The explorer window itself is not deleted here, because ftp_
// only watches it.
ExplorerWindows::~ExplorerWindows() = default;

// Decides whether the explorer can be used. It must exist, have finished loading and still have
// its device manager, so a window in the middle of loading or closing counts as closed.
frmFTP* ExplorerWindows::ftp() const
{
    // A closed explorer has let its device manager go; the window itself goes later.
    return ftp_ && ftp_->Loaded() && ftp_->DeviceManager() ? ftp_.data() : nullptr;
}

void ExplorerWindows::ShowExplorer()
{
    if (frmFTP* open = ftp()) {
        activate(main_, open);
        return;
    }
    const ManagerState& state = main_.state();
    frmFTP::Setup setup;
    // The window receives pointers to members of this object, so host_, crawls_ and reports_ must
    // stay alive as long as it does.
    setup.host = &host_;
    setup.crawlWindows = &crawls_;
    setup.reports = &reports_;
    setup.settings = state.SettingsRegistry;
    setup.appDataFolder = state.AppDataFolder;
    // Read from the state at each call, so a folder changed in the options applies without
    // reopening the explorer. The QPointer gives an empty path once the main window is gone.
    setup.tempFilesFolder = [main = QPointer<frmMain>(&main_)] {
        return main ? main->state().TempFilesFolder : QString();
    };
    setup.debugMode = state.DebugMode;
    setup.stripExtensionOn = state.StripExtensionOn;
    setup.showModal = [main = QPointer<frmMain>(&main_)](QDialog& dialog) {
        if (main)
            main->showModal(dialog);
    };
    // ftp_ may still point to an earlier explorer that is closing. It is simply replaced, and that
    // window goes with its own frame.
    loadAsChild(main_, new frmFTP(std::move(setup)), ftp_);
}

void ExplorerWindows::CloseExplorer()
{
    if (frmFTP* open = ftp())
        frameOf(open)->close();
}

void ExplorerWindows::ShowLocalPane()
{
    if (localPane_)
        localPane_->Show();
}

void ExplorerWindows::CloseLocalPane()
{
    if (localPane_)
        localPane_->Close();
}

QWidget* ExplorerWindows::Explorer() const
{
    return ftp();
}

QWidget* ExplorerWindows::LocalPane() const
{
    return localPane_ ? localPane_->Window() : nullptr;
}

void ExplorerWindows::ExplorerArranged()
{
    frmFTP* open = ftp();
    if (!open)
        return;
    // Geometry is relative to the control's parent and in pixels, while the layout is kept in
    // twips.
    auto twips = [](const QWidget* control) {
        const QRect r = forms::pixelsToTwips(control->geometry());
        return TwipsRect{r.x(), r.y(), r.width(), r.height()};
    };
    ExplorerLayout layout;
    layout.tree = twips(open->treevFTP);
    layout.label = twips(open->lblFTPList);
    layout.logo = twips(open->imgLogo);
    layout.list = twips(open->listvFTP);
    open->setLayout(layout);
}

void ExplorerWindows::LocalPaneArranged()
{
    // The pane is known here only as a QWidget, so one that is not a frmLocal is passed over.
    if (auto* pane = qobject_cast<frmLocal*>(LocalPane()))
        pane->LayoutArranged();
}

clsDeviceManager* ExplorerWindows::DeviceManager()
{
    frmFTP* open = ftp();
    return open ? open->DeviceManager() : nullptr;
}

UnitsViewsHost* ExplorerWindows::UnitsViews()
{
    frmFTP* open = ftp();
    return open ? open->UnitsViews() : nullptr;
}

void ExplorerWindows::LoadUnitsList(const QString& fileName)
{
    if (frmFTP* open = ftp())
        open->LoadUnitsList(fileName);
}

void ExplorerWindows::ClearErrorLogos()
{
    if (frmFTP* open = ftp())
        open->ClearErrorLogos();
}

void ExplorerWindows::DownloadSelectedFiles()
{
    // The qualifier is needed: inside this method the plain name would find the method itself, not
    // the free function. The same holds for deleting and logging out below.
    if (frmFTP* open = ftp())
        manager::DownloadSelectedFiles(*open);
}

void ExplorerWindows::DeleteSelectedFiles()
{
    if (frmFTP* open = ftp())
        manager::DeleteSelectedFiles(*open);
}

void ExplorerWindows::LogoutAllUnits()
{
    if (frmFTP* open = ftp())
        manager::LogoutAllUnits(*open);
}

void ExplorerWindows::OpenSelectedFiles(int mode)
{
    if (frmFTP* open = ftp())
        PrepareDownLoadThumbnail(*open, mode);
}

ExplorerPanes::Node ExplorerWindows::CurrentNode()
{
    frmFTP* open = ftp();
    const clsTreeNodePtr node = open && open->FTPTree() ? open->FTPTree()->CurrentNode() : nullptr;
    // An empty Node has kind 0 and no address, which callers read as no current node.
    if (!node)
        return {};
    return {node->NodeType(), node->IPAddress()};
}

void ExplorerWindows::setListView(qint16 view)
{
    if (frmFTP* open = ftp(); open && open->FTPList())
        open->FTPList()->setView(view);
}

bool ExplorerWindows::InThumbnailMode()
{
    frmFTP* open = ftp();
    // False also when the explorer is closed or has no list.
    return open && open->FTPList() && open->FTPList()->InThumbnailMode();
}

qint32 ExplorerWindows::ListType()
{
    frmFTP* open = ftp();
    // 0 stands for no list, as the real types start at 1.
    return open && open->FTPList() ? open->FTPList()->ListType() : 0;
}

qint32 ExplorerWindows::ListFileCount()
{
    frmFTP* open = ftp();
    if (!open || !open->FTPList())
        return 0;
    qint32 files = 0;
    // Folders and null rows add nothing: a list of two folders and three files gives 3.
    for (const clsFTPListItemPtr& row : open->FTPList()->FTPListItems())
        files += row && row->EntryType() == int32_t(orvanetalun::eEntryType::tFile) ? 1 : 0;
    return files;
}

void ExplorerWindows::SetListForThumbnailView()
{
    // The list is tested separately from the explorer, here and in RestoreItems, so a window
    // without one ignores the command.
    if (frmFTP* open = ftp(); open && open->FTPList())
        open->FTPList()->SetListForThumbnailView();
}

void ExplorerWindows::RestoreItems()
{
    if (frmFTP* open = ftp(); open && open->FTPList())
        open->FTPList()->RestoreItems();
}

} // namespace manager

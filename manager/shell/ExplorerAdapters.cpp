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
#include "manager/units/frmCreatePlayList.h"
#include "manager/units/frmFirmwareUpgrade.h"
#include "platform/forms/Twips.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

namespace manager {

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
    return localPane_ && localPane_->Window() ? localPane_->Source() : nullptr;
}

void MainExplorerHost::OpenFirmwareUpgrade(const orvanetalun::clsEntries& units)
{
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
    if (auto* window = qobject_cast<frmAnimText*>(main_.animTextWindow()))
        window->AddUnits(&units);
}

void MainCrawlWindows::CloseCrawlEditor()
{
    frmCrawlEditor::Unload();
}

// ---- ExplorerWindows ----

ExplorerWindows::ExplorerWindows(frmMain& main, std::shared_ptr<ToolWindows> tools,
                                 std::unique_ptr<LocalPaneWindow> localPane)
    : main_(main), tools_(std::move(tools)), localPane_(std::move(localPane)),
      host_(main, *tools_, localPane_.get()), crawls_(main, *tools_)
{
}

ExplorerWindows::~ExplorerWindows() = default;

frmFTP* ExplorerWindows::ftp() const
{
    // A closed explorer has let its device manager go; the window itself goes later.
    return ftp_ && ftp_->Loaded() && ftp_->DeviceManager() ? ftp_.data() : nullptr;
}

void ExplorerWindows::ShowExplorer()
{
    if (frmFTP* open = ftp()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
            main_.mdiArea->setActiveSubWindow(sub);
        return;
    }
    const ManagerState& state = main_.state();
    frmFTP::Setup setup;
    setup.host = &host_;
    setup.crawlWindows = &crawls_;
    setup.settings = state.SettingsRegistry;
    setup.appDataFolder = state.AppDataFolder;
    setup.debugMode = state.DebugMode;
    setup.stripExtensionOn = state.StripExtensionOn;
    setup.showModal = [main = QPointer<frmMain>(&main_)](QDialog& dialog) {
        if (main)
            main->showModal(dialog);
    };
    auto* window = new frmFTP(std::move(setup));
    // In the area before its load, which places the child window's frame.
    QMdiSubWindow* sub = main_.mdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    ftp_ = window;
    try {
        window->Form_Load();
    } catch (...) {
        ftp_ = nullptr;
        delete sub;
        throw;
    }
    sub->show();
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
    return open && open->FTPList() && open->FTPList()->InThumbnailMode();
}

qint32 ExplorerWindows::ListType()
{
    frmFTP* open = ftp();
    return open && open->FTPList() ? open->FTPList()->ListType() : 0;
}

void ExplorerWindows::SetListForThumbnailView()
{
    if (frmFTP* open = ftp(); open && open->FTPList())
        open->FTPList()->SetListForThumbnailView();
}

void ExplorerWindows::RestoreItems()
{
    if (frmFTP* open = ftp(); open && open->FTPList())
        open->FTPList()->RestoreItems();
}

} // namespace manager

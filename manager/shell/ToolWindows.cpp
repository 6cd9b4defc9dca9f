/*
 * Opens, reuses and closes the main window's tool windows. Each opener first looks for a window it
 * can use again, and otherwise fills a Setup from the program state and makes a new one. QPointers
 * track the windows without owning them, so one that has been destroyed reads as null. The crawl
 * editor and the firmware window get a function that looks up the explorer's device manager when
 * called, while the playlist window is tied to one device manager.
 */
#include "manager/shell/ToolWindows.h"

#include "manager/crawls/frmCrawlEditor.h"
#include "manager/crawls/frmDynamicCrawl.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/model/ManagerState.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/shell/frmMain.h"
#include "manager/shell/frmOptions.h"
#include "manager/shell/modFolderBrowse.h"
#include "manager/units/frmCreatePlayList.h"
#include "manager/units/frmFirmwareUpgrade.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace manager {

namespace {

// Shows a window that is already open in front of the others.
void bringToFront(QWidget* window)
{
    // show() alone would leave a minimized window minimized, so it is restored first.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

clsDeviceManager* explorerDeviceManager(frmMain& main)
{
    // There may be no explorer link at all, which counts the same as a closed explorer.
    return main.explorer() ? main.explorer()->DeviceManager() : nullptr;
}

void ToolWindows::ShowOptions(frmMain& main)
{
    ManagerState& state = main.state();
    OptionsContext context;
    context.settings = state.SettingsRegistry;
    // These three are passed by address, so the dialog works on the live values in the state.
    context.TempFilesFolder = &state.TempFilesFolder;
    context.CrawlFilesFolder = &state.CrawlFilesFolder;
    context.StripExtensionOn = &state.StripExtensionOn;
    context.LogFilesFolder = state.LogFilesFolder;
    context.DailyLogsFolder = state.DailyLogsFolder;
    context.DeviceManager = explorerDeviceManager(main);
    context.CreateFolderIfMissing = [](const QString& folder) { CreateFolderIfMissing(folder); };
    frmOptions dialog(std::move(context), &main);
    main.showModal(dialog);
}

frmCrawlEditor* ToolWindows::OpenCrawlEditor(frmMain& main)
{
    if (frmCrawlEditor* loaded = frmCrawlEditor::Instance()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(loaded->parentWidget()))
            main.mdiArea->setActiveSubWindow(sub);
        return loaded;
    }
    ManagerState& state = main.state();
    frmCrawlEditor::Setup setup;
    setup.settings = state.SettingsRegistry;
    setup.appDataFolder = state.AppDataFolder;
    setup.crawlFilesFolder = state.CrawlFilesFolder;
    // Without a units manager the editor gets no unit list.
    setup.units = UnitsManager ? UnitsManager->HardwareList() : nullptr;
    const QSize client = main.clientSizeTwips();
    setup.mainWidth = client.width();
    setup.mainHeight = client.height();
    // Holds a reference to the state and reads the option at each call, so the state must outlive
    // the editor. The device manager lookup below checks the main window through a QPointer
    // instead.
    setup.stripExtensionOn = [&state] { return state.StripExtensionOn; };
    setup.deviceManager = [main = QPointer<frmMain>(&main)] { return main ? explorerDeviceManager(*main) : nullptr; };
    return frmCrawlEditor::Load(main.mdiArea, setup);
}

frmFirmwareUpgrade* ToolWindows::OpenFirmwareUpgrade(frmMain& main)
{
    // A closed window may still exist, so being visible is what counts as open. A minimized window
    // is still visible in Qt and is restored rather than replaced.
    if (firmware_ && firmware_->isVisible()) {
        bringToFront(firmware_);
        return firmware_;
    }
    frmFirmwareUpgrade::Setup setup;
    setup.settings = main.state().SettingsRegistry;
    setup.deviceManager = [main = QPointer<frmMain>(&main)] { return main ? explorerDeviceManager(*main) : nullptr; };
    firmware_ = new frmFirmwareUpgrade(std::move(setup), &main);
    firmware_->show();
    return firmware_;
}

frmCreatePlayList* ToolWindows::OpenCreatePlayList(frmMain& main, const QStringList& files,
                                                   const orvanetalun::clsEntryInfoPtr& unit)
{
    clsDeviceManager* dm = explorerDeviceManager(main);
    if (!dm)
        return nullptr;
    // The window works with the device manager it was built with, so a reopened explorer, which
    // brings another one, needs a new window. playlistDeviceManager_ is a QPointer and turns null
    // when its object is destroyed, so a new device manager at the same memory address is not
    // taken for the old one.
    if (!playlist_ || !playlist_->isVisible() || playlistDeviceManager_ != dm) {
        playlist_ = new frmCreatePlayList(*dm, main.state().PlaylistFilesFolder, &main);
        playlistDeviceManager_ = dm;
        // The window queues on the explorer's device manager, which goes with the explorer's
        // window; the device manager itself is disconnected before it goes.
        QObject::connect(main.explorer()->Explorer(), &QObject::destroyed, playlist_, &QWidget::close);
    }
    // Set for a reused window as well, replacing the files and unit of the previous opening.
    playlist_->setFTPFiles(files);
    playlist_->setFTPUnit(unit);
    bringToFront(playlist_);
    return playlist_;
}

frmDynamicCrawl* ToolWindows::OpenDynamicCrawl(frmMain& main, const QString& ipAddress)
{
    // Unlike the windows above, visibility is not tested: a hidden window is used again, and a new
    // one is made only after the old one was destroyed.
    if (!dynamicCrawl_) {
        frmDynamicCrawl::Setup setup;
        setup.settings = main.state().SettingsRegistry;
        setup.appDataFolder = main.state().AppDataFolder;
        dynamicCrawl_ = new frmDynamicCrawl(std::move(setup), &main);
    }
    dynamicCrawl_->setIPAddress(ipAddress);
    bringToFront(dynamicCrawl_);
    return dynamicCrawl_;
}

frmDynamicCrawl* ToolWindows::DynamicCrawl() const
{
    // May give a window that is hidden, whereas the two getters below give only visible ones.
    return dynamicCrawl_.data();
}

frmFirmwareUpgrade* ToolWindows::FirmwareUpgrade() const
{
    return firmware_ && firmware_->isVisible() ? firmware_.data() : nullptr;
}

frmCreatePlayList* ToolWindows::CreatePlayList() const
{
    return playlist_ && playlist_->isVisible() ? playlist_.data() : nullptr;
}

void ToolWindows::CloseUnitWindows()
{
    // The crawl editor and the dynamic crawl window are left open.
    if (firmware_)
        firmware_->close();
    if (playlist_)
        playlist_->close();
}

} // namespace manager

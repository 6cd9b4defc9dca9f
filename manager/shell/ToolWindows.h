#pragma once
// The main window's tool windows: the options dialog, the crawl editor, the firmware
// upgrade window and the unit playlist window. The menus, the tool bar and the units
// explorer open them here. They reach the device manager through the explorer and find
// none while it is closed.
#include "library/clsEntryInfo.h"

#include <QPointer>
#include <QStringList>

class frmCrawlEditor;
class frmDynamicCrawl;
class frmMain;

namespace manager {

class clsDeviceManager;
class frmCreatePlayList;
class frmFirmwareUpgrade;

// The explorer's device manager; none while the explorer is closed.
clsDeviceManager* explorerDeviceManager(frmMain& main);

class ToolWindows {
public:
    // Modal, over the program's folders and options (through the main window's showModal).
    void ShowOptions(frmMain& main);
    // Loads the crawl editor as a child window when it is not loaded; gives the window.
    frmCrawlEditor* OpenCrawlEditor(frmMain& main);
    // Not modal, one at a time: made when none is open, brought to the front otherwise.
    frmFirmwareUpgrade* OpenFirmwareUpgrade(frmMain& main);
    // The playlist window for the unit, not modal, one at a time. It queues on the
    // explorer's device manager and closes when that goes; none while the explorer is closed.
    frmCreatePlayList* OpenCreatePlayList(frmMain& main, const QStringList& files,
                                          const orvanetalun::clsEntryInfoPtr& unit);
    // The one dynamic crawl window, not modal: made at the first opening, then given the
    // unit's address and shown (loaded afresh after a close) or brought to the front.
    frmDynamicCrawl* OpenDynamicCrawl(frmMain& main, const QString& ipAddress);
    frmDynamicCrawl* DynamicCrawl() const;
    // Closes the firmware upgrade and playlist windows, which hold units of the old list.
    void CloseUnitWindows();

    // The windows while they are open.
    frmFirmwareUpgrade* FirmwareUpgrade() const;
    frmCreatePlayList* CreatePlayList() const;

private:
    QPointer<frmFirmwareUpgrade> firmware_;
    QPointer<frmCreatePlayList> playlist_;
    QPointer<frmDynamicCrawl> dynamicCrawl_;
    QPointer<clsDeviceManager> playlistDeviceManager_;
};

} // namespace manager

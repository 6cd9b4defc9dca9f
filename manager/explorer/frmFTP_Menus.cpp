// The units explorer's pop-up menus: the menu of the clicked node or row, and the command
// that the chosen caption names (compared upper-cased).
#include "manager/explorer/frmFTP.h"

#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/ExplorerUnitsViews.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/clsPopUpMenu.h"
#include "manager/units/frmAddGroup.h"
#include "manager/units/frmAddHardware.h"

using orvanetalun::eEntryType;

namespace manager {

namespace {

// Plain int32_t copies of the entry kinds, because NodeType() and EntryType() are compared with
// them as integers.
constexpr int32_t kUnit = int32_t(eEntryType::tHardware);
constexpr int32_t kFile = int32_t(eEntryType::tFile);
constexpr int32_t kGroup = int32_t(eEntryType::tGroup);
constexpr int32_t kRoot = int32_t(eEntryType::tRoot);

// The window a command opens for a unit or a group's units; none for other commands.
frmFTP::OpenForUnits unitWindowOf(const QString& command)
{
    // Gives back a pointer to a member function, so that RunSharedCommand can pass the chosen
    // opener either an address or a group key. The comparison is exact, so the command has to be
    // upper case already.
    if (command == QLatin1String("SEND CRAWL"))
        return &frmFTP::OpenCrawlEditorFor;
    if (command == QLatin1String("TEXT TEASERS"))
        return &frmFTP::OpenTextTeasersFor;
    if (command == QLatin1String("UPGRADE FIRMWARE"))
        return &frmFTP::OpenFirmwareUpgradeFor;
    return nullptr;
}

} // namespace

// Runs the commands that tree nodes and list rows have in common. True means that the caption was
// one of them, even if nothing was done, as with LOGOUT for a unit without a connection; the
// callers then stop, and only on false do they try their own commands. They test deviceManager_
// before the call, since it is dereferenced at once.
bool frmFTP::RunSharedCommand(const QString& command, int32_t kind, const QString& ipAddress, const QString& key)
{
    clsDeviceManager& dm = *deviceManager_;
    const bool connected = dm.FTPConnections().ItemExists(ipAddress);
    if (command == QLatin1String("LOGOUT")) {
        if (connected)
            QueueLogout(dm, ipAddress);
    } else if (command == QLatin1String("FLUSH PENDING ACTIONS")) {
        // The flush goes by key while connected was found by address, so both have to name a
        // connection.
        if (connected && dm.FTPConnections().ItemExists(key))
            dm.FlushPendingActions(key);
    } else if (command == QLatin1String("ADD NEW UNIT")) {
        // The dialog is a local object that ends with this branch; unitsViews_ goes on owning the
        // views it is lent.
        frmAddHardware dialog(unitsViews_.get(), this);
        showModal(dialog);
    } else if (command == QLatin1String("ADD NEW GROUP")) {
        frmAddGroup dialog(unitsViews_.get(), this);
        showModal(dialog);
    } else if (command == QLatin1String("REMOVE GROUP")) {
        RemoveSelectedGroup(*this, key);
    } else if (command == QLatin1String("DYNAMIC CRAWL")) {
        // One unit's crawls: groups open nothing.
        if (kind == kUnit && setup_.crawlWindows && UnitsManager && UnitsManager->GetUnitInfo(ipAddress))
            setup_.crawlWindows->OpenDynamicCrawl(ipAddress);
    } else if (const OpenForUnits open = unitWindowOf(command)) {
        // A unit by its address, a group by its key; other kinds open nothing.
        if (kind == kUnit)
            (this->*open)(ipAddress, kUnit);
        else if (kind == kGroup)
            (this->*open)(key, kGroup);
    } else {
        // No shared caption matched, which includes the empty one that ShowPopUpMenu returns for a
        // kind without a menu.
        return false;
    }
    return true;
}

// Returns the chosen caption as the menu spells it; the Run methods turn it to upper case. An
// empty result matches no command, so callers pass it on without a test.
QString frmFTP::ShowPopUpMenu(int32_t kind, const QString& key)
{
    // A kind without a menu (the Enterprise and Trash Can nodes) shows none.
    if (clsPopUpMenu::Entries(qint16(kind), key).empty())
        return QString();
    // The menu object lives only while its menu is shown.
    auto menu = std::make_unique<clsPopUpMenu>();
    menu->sethImageList(&imgPopupMenu);
    QString caption = menu->PopUpMenu(double(qint16(kind)), key);
    // The menu is released before the caption goes back, so it is gone while the command runs,
    // even if that opens a modal dialog.
    menu.reset();
    return caption;
}

void frmFTP::FTPTree_NodeRightClicked(const clsTreeNodePtr& node)
{
    if (!node)
        return;
    RunNodeCommand(ShowPopUpMenu(node->NodeType(), node->Key()), node);
}

void frmFTP::FTPList_ItemRightClicked(const clsFTPListItemPtr& item)
{
    if (!item)
        return;
    RunItemCommand(ShowPopUpMenu(item->EntryType(), item->Key()), item);
}

// Offers the caption to RunSharedCommand first and then tries the commands handled for tree nodes
// alone.
void frmFTP::RunNodeCommand(const QString& caption, const clsTreeNodePtr& node)
{
    if (!node || !deviceManager_)
        return;
    const QString command = caption.toUpper();
    const int32_t kind = node->NodeType();
    if (RunSharedCommand(command, kind, node->IPAddress(), node->Key()))
        return;
    if (command == QLatin1String("REMOVE UNIT")) {
        // From the tree the unit itself is deleted. RunItemCommand has to look at the folder shown
        // first, because a row inside a group stands for a membership.
        DeleteHardware(*this, node->Key());
    } else if (command == QLatin1String("PROPERTIES")) {
        if (kind == kUnit)
            ShowUnitProperties(node->IPAddress());
    } else if (command == QLatin1String("OPEN")) {
        // Takes the same road as a click on the node, with its login, folder change and listing.
        FTPTree_NodeClicked(node);
    } else if (command == QLatin1String("LOGOUT ALL")) {
        LogoutAllUnits(*this);
    }
}

// Part of these commands use the clicked row, but the helpers that receive only the form, such as
// CueSelected, are not told which row was clicked.
void frmFTP::RunItemCommand(const QString& caption, const clsFTPListItemPtr& item)
{
    if (!item || !deviceManager_ || !ftpList_)
        return;
    const QString command = caption.toUpper();
    const int32_t kind = item->EntryType();
    if (RunSharedCommand(command, kind, item->IPAddress(), item->Key()))
        return;
    if (command == QLatin1String("DELETE")) {
        DeleteSelectedFiles(*this);
    } else if (command == QLatin1String("DOWNLOAD")) {
        DownloadSelectedFiles(*this);
    } else if (command == QLatin1String("REMOVE UNIT")) {
        // What removal means depends on the node whose contents are listed, not on the row: under
        // a root node the unit is deleted, under a group it only leaves the group, and under other
        // nodes nothing happens.
        const clsTreeNodePtr shown = ftpList_->FolderNode();
        if (!shown)
            return;
        if (shown->NodeType() == kRoot) {
            DeleteHardware(*this, item->Key());
        } else if (shown->NodeType() == kGroup && UnitsManager) {
            // Inside a group only the membership goes; the unit stays in the store.
            const clsGroupsPtr& groups = UnitsManager->Groups();
            if (!groups->ItemExists(shown->Key()))
                return;
            // Bound by reference, so that Remove changes the group's own list and not a copy.
            clsGroupMembers& members = groups->Item(shown->Key())->MembersList();
            if (members.ItemExists(item->Key()))
                members.Remove(item->Key());
            // The row goes even if the member was already missing, which brings the list back in
            // line with the group.
            ftpList_->RemoveItem(item);
            UnitsManager->setDirtyUnitsFlag(true);
        }
    } else if (command == QLatin1String("PROPERTIES")) {
        if (kind == kUnit)
            ShowUnitProperties(item->IPAddress());
        else if (kind == kFile)
            PrepareDownLoadThumbnail(*this, int32_t(orvanetalun::eThumbnailType::tProperty));
    } else if (command == QLatin1String("OPEN")) {
        // Opens units and folders only: FTPList_ItemClicked returns without action for a file row.
        FTPList_ItemClicked(item);
    } else if (command == QLatin1String("ENABLE SCHEDULE")) {
        ScheduleEnableSelected(*this);
    } else if (command == QLatin1String("DISABLE SCHEDULE")) {
        ScheduleDisableSelected(*this);
    } else if (command == QLatin1String("CUE")) {
        CueSelected(*this);
    } else if (command == QLatin1String("FADE IN")) {
        FadeInSelected(*this);
    } else if (command == QLatin1String("FADE OUT")) {
        FadeOutSelected(*this);
    } else if (command == QLatin1String("CREATE PLAYLIST")) {
        if (setup_.host && UnitsManager) {
            // The playlist is offered the text of every row listed, selected or not; the clicked
            // row only tells which unit it is for.
            QStringList files;
            for (const clsFTPListItemPtr& row : ftpList_->FTPListItems())
                files << row->EntryText();
            setup_.host->OpenCreatePlayList(files, UnitsManager->GetUnitInfo(item->IPAddress()));
        }
    }
}

} // namespace manager

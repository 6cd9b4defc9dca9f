/*
 * Carries out the explorer's commands by reading the list's selection, turning rows into entries
 * and passing them to the Queue functions, or by editing UnitsManager directly. For selected files
 * the path is fileSelection, then unitOf for the first row's unit, then filesOf for the rows, and
 * a null from either of the first two ends the command quietly. Store edits follow a fixed order:
 * confirm, change the store, set the dirty flag, then bring the tree and the list into line. Some
 * commands run inside trapped, which turns exceptions into log lines.
 */
#include "manager/explorer/ExplorerCommands.h"

#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/ThumbManager.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include "common/UnitFileName.h"
#include "library/SettingsAccess.h"
#include "manager/model/ManagerLogging.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;

namespace manager {

namespace {

// Which fields of a row a command's file entries carry.
enum class Family { Delete, Download, Thumbnail, SiteCommand };

// Source name, source path, type and key are filled for every family. A site command also repeats
// the name as destination, a download gets a destination name, folder and size, a thumbnail gets
// only the size, and a delete gets nothing more.
clsEntryInfoPtr fileEntryOf(const clsFTPListItem& row, Family family, frmFTP& ftp)
{
    auto e = clsEntryInfo::create();
    e->setSourceFileName(row.EntryText());
    e->setEntryType(orvanetalun::eEntryType(row.EntryType()));
    e->setSourceFilePath(row.Path());
    e->setKey(row.Key());
    if (family == Family::SiteCommand)
        e->setDestFileName(row.EntryText());
    if (family == Family::Download) {
        // Without a device manager there is no flag to read, and the extension setting counts as
        // off.
        const bool strip = ftp.DeviceManager() && ftp.DeviceManager()->StripExtensionFlag();
        e->setDestFileName(unitfiles::downloadedName(row.EntryText(), strip));
    }
    if (family == Family::Download)
        e->setDestFilePath(GetLocalFolder(ftp));
    if (family == Family::Download || family == Family::Thumbnail)
        e->setSize(row.Size());
    return e;
}

// The selection when its first row is a file; none otherwise.
clsFTPListItemsPtr fileSelection(frmFTP& ftp)
{
    if (!ftp.FTPList())
        return nullptr;
    clsFTPListItemsPtr selected = ftp.FTPList()->SelectedItems();
    if (!selected || selected->Count() == 0)
        return nullptr;
    // Only the first row is tested, and Item counts from 1. A selection that starts with a file
    // and goes on with a folder therefore passes whole, and each entry carries its own row's type.
    if (selected->Item(1)->EntryType() != int32_t(eEntryType::tFile))
        return nullptr;
    return selected;
}

// The units list of a command: the store's entry of the row's unit; none when the store no
// longer holds it.
clsEntriesPtr unitOf(const clsFTPListItem& row)
{
    clsEntryInfoPtr unit = UnitsManager ? UnitsManager->GetUnitInfo(row.IPAddress()) : nullptr;
    if (!unit)
        return nullptr;
    auto units = std::make_shared<clsEntries>();
    units->Add(unit);
    return units;
}

// Entries keep the order of the rows and are stored under the row's key, the same key that each
// entry carries itself.
clsEntries filesOf(const clsFTPListItems& rows, Family family, frmFTP& ftp)
{
    clsEntries files;
    for (const clsFTPListItemPtr& row : rows)
        files.Add(fileEntryOf(*row, family, ftp), row->Key());
    return files;
}

using SiteBuilder = void (*)(clsDeviceManager&, const clsEntries&, const clsEntries&);

// The unit comes from the first selected row, while the files come from all of them. As the unit
// list holds exactly one entry, the per-unit builders behind these commands queue one action that
// carries all the files.
void siteCommandOnSelection(frmFTP& ftp, SiteBuilder builder)
{
    const clsFTPListItemsPtr selected = fileSelection(ftp);
    if (!selected || !ftp.DeviceManager())
        return;
    const clsEntriesPtr units = unitOf(*selected->Item(1));
    if (!units)
        return;
    builder(*ftp.DeviceManager(), *units, filesOf(*selected, Family::SiteCommand, ftp));
}

// Runs the body and stops VbError and std::exception here, so the caller goes on as if the command
// had ended. A return inside the body leaves only the body. Work done before the throw is not
// undone.
void trapped(frmFTP& ftp, const QString& name, const std::function<void()>& body)
{
    try {
        // The VbError handler stands first so that the error's own number and description reach
        // the debug line; other exceptions are reported with number 0.
        body();
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerExplorer).noquote() << name << "failed:" << e.what();
        if (ftp.DebugMode())
            ftp.WriteDebug(QStringLiteral("Error in SUB %1# %2 %3").arg(name).arg(e.number()).arg(e.description()));
    } catch (const std::exception& e) {
        qCDebug(lcManagerExplorer).noquote() << name << "failed:" << e.what();
        if (ftp.DebugMode())
            ftp.WriteDebug(QStringLiteral("Error in SUB %1# 0 %2").arg(name, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

void DeleteSelectedFiles(frmFTP& ftp)
{
    const clsFTPListItemsPtr selected = fileSelection(ftp);
    if (!selected || !ftp.DeviceManager())
        return;
    // Any answer but Yes, a closed box included, leaves the files alone. The question comes after
    // the selection check, so it is not asked when there is nothing to delete.
    if (forms::MsgBox(QStringLiteral("Delete selected files?"), forms::vbYesNo | forms::vbQuestion) != forms::vbYes)
        return;
    const clsFTPListItemPtr first = selected->Item(1);
    const clsEntriesPtr units = unitOf(*first);
    if (!units)
        return;
    QueueDelete(*ftp.DeviceManager(), *units, filesOf(*selected, Family::Delete, ftp));
    // Queued behind the delete, so that the new listing is requested after the deletion and not
    // before it.
    QueueList(*ftp.DeviceManager(), first->IPAddress());
}

void DownloadSelectedFiles(frmFTP& ftp)
{
    const clsFTPListItemsPtr selected = fileSelection(ftp);
    if (!selected || !ftp.DeviceManager())
        return;
    const clsFTPListItemPtr first = selected->Item(1);
    const clsEntriesPtr units = unitOf(*first);
    if (!units)
        return;
    QueueDownload(*ftp.DeviceManager(), *units, filesOf(*selected, Family::Download, ftp));
    // FTPList needs no check of its own here, because fileSelection returns null when there is no
    // list. In thumbnail mode no new listing is queued.
    if (!ftp.FTPList()->InThumbnailMode())
        QueueList(*ftp.DeviceManager(), first->IPAddress());
}

QString GetLocalFolder(frmFTP& ftp)
{
    if (ftp.host()) {
        if (LocalFilesSource* pane = ftp.host()->localPane())
            return pane->LocalFolder();
    }
    return orvanetalun::readSetting(&ftp.settings(), QStringLiteral("Data"), QStringLiteral("LocalFilePath"),
                                    ftp.AppDataFolder());
}

// The result is never null: without a UnitsManager, or with no member in the store, it is an empty
// list. Entries follow the order of the members.
clsEntriesPtr GetGroupUnits(clsGroup& group)
{
    auto units = std::make_shared<clsEntries>();
    if (!UnitsManager)
        return units;
    const clsEntriesPtr& stored = UnitsManager->HardwareList();
    for (const QStringView member : group.MembersList()) {
        const QString address = member.trimmed().toString();
        // Members are plain addresses and can outlive their unit, so each is looked up before it
        // is fetched. Of three members with one no longer stored, two entries come back.
        if (!address.isEmpty() && stored->ItemExists(address))
            units->Add(UnitsManager->GetUnitInfo(address));
    }
    return units;
}

void RemoveSelectedGroup(frmFTP& ftp, const QString& name)
{
    // An unknown group name ends the command before the question is asked.
    if (!UnitsManager || !ftp.FTPTree() || !UnitsManager->Groups()->ItemExists(name))
        return;
    if (forms::MsgBox(QStringLiteral("Delete Group ") + name + u'?', forms::vbOKCancel | forms::vbQuestion)
        != forms::vbOK)
        return;
    UnitsManager->Groups()->Remove(name);
    UnitsManager->setDirtyUnitsFlag(true);
    if (clsTreeNodePtr node = ftp.FTPTree()->TreeNodes().Item(name))
        ftp.FTPTree()->RemoveNode(node);
    const clsTreeNodePtr shown = ftp.FTPList()->FolderNode();
    // The list is rebuilt only while it shows the Groups root, the one view where the removed
    // group would still appear as a row.
    if (shown && shown->NodeText() == QLatin1String("Groups") && shown->NodeType() == int32_t(eEntryType::tRoot)) {
        ftp.FTPList()->RemoveAll();
        ftp.FTPList()->AddItem(*UnitsManager->GetGroupsList());
    }
}

void DeleteHardware(frmFTP& ftp, const QString& address)
{
    trapped(ftp, QStringLiteral("DeleteHardware"), [&] {
        if (!UnitsManager || !ftp.FTPTree() || !UnitsManager->HardwareList()->ItemExists(address))
            return;
        if (forms::MsgBox(QStringLiteral("Delete Unit ") + address + u'?', forms::vbOKCancel | forms::vbQuestion)
            != forms::vbOK)
            return;
        UnitsManager->HardwareList()->Remove(address);
        UnitsManager->setDirtyUnitsFlag(true);
        if (clsTreeNodePtr node = ftp.FTPTree()->TreeNodes().Item(address))
            ftp.FTPTree()->RemoveNode(node);
        // Groups refer to units by address, so removing the unit from the store does not take it
        // out of them. Each group that lists the address is cleared of it here.
        for (const clsGroupPtr& group : *UnitsManager->Groups()) {
            clsGroupMembers& members = group->MembersList();
            if (members.ItemExists(address)) {
                members.Remove(address);
                UnitsManager->setDirtyUnitsFlag(true);
            }
        }
        // Rows of type tHardware may include the deleted unit, so the list is emptied and filled
        // again from the store, after the store has changed.
        if (ftp.FTPList()->ListType() == int32_t(eEntryType::tHardware)) {
            ftp.FTPList()->RemoveAll();
            ftp.FTPList()->AddItem(*UnitsManager->HardwareList());
        }
    });
}

void LogoutAllUnits(frmFTP& ftp)
{
    clsDeviceManager* dm = ftp.DeviceManager();
    if (!dm)
        return;
    // The addresses are collected first because QueueLogout calls SetNextAction; the walk over
    // FTPConnections is then already finished and cannot be upset by a change to the connections.
    std::vector<QString> addresses;
    for (const clsFTPConnectionPtr& c : dm->FTPConnections())
        if (c)
            addresses.push_back(c->IPAddress());
    for (const QString& address : addresses)
        QueueLogout(*dm, address);
}

void PrepareDownLoadThumbnail(frmFTP& ftp, int32_t type)
{
    trapped(ftp, QStringLiteral("PrepareDownLoadThumbnail"), [&] {
        if (!ftp.FTPList() || !ftp.DeviceManager())
            return;
        clsEntries files;
        clsEntriesPtr units = std::make_shared<clsEntries>();
        if (type == int32_t(orvanetalun::eThumbnailType::tThumbGroup)) {
            const clsFTPListItems& all = ftp.FTPList()->FTPListItems();
            // Item(1) below needs at least one row, so an empty list ends the command here.
            if (all.Count() == 0)
                return;
            files = filesOf(all, Family::Thumbnail, ftp);
            units = unitOf(*all.Item(1));
        } else if (type == int32_t(orvanetalun::eThumbnailType::tProperty)) {
            const clsFTPListItemsPtr selected = fileSelection(ftp);
            if (!selected)
                return;
            clsThumbManager* thumbs = ftp.ThumbManager();
            // A file whose window is already open is just shown, and only the others are
            // requested. With three files selected and one window open, that window comes up and
            // two entries go into the action.
            for (const clsFTPListItemPtr& row : *selected) {
                if (thumbs && thumbs->ThumbForms().ItemExists(row->Key()))
                    thumbs->ThumbForms().Item(row->Key())->Show();
                else
                    files.Add(fileEntryOf(*row, Family::Thumbnail, ftp), row->Key());
            }
            units = unitOf(*selected->Item(1));
        }
        if (!units)
            return;
        QueueThumbnail(*ftp.DeviceManager(), *units, files, type);
    });
}

// This command and the four below differ only in the builder they pass on; all the checks are in
// siteCommandOnSelection.
void ScheduleEnableSelected(frmFTP& ftp)
{
    siteCommandOnSelection(ftp, &QueueScheduleEnable);
}
void ScheduleDisableSelected(frmFTP& ftp)
{
    siteCommandOnSelection(ftp, &QueueScheduleDisable);
}
void FadeInSelected(frmFTP& ftp)
{
    siteCommandOnSelection(ftp, &QueueFadeIn);
}
void FadeOutSelected(frmFTP& ftp)
{
    siteCommandOnSelection(ftp, &QueueFadeOut);
}
void CueSelected(frmFTP& ftp)
{
    siteCommandOnSelection(ftp, &QueueCue);
}

} // namespace manager

// The units explorer's unit properties windows: at most one per unit, all closed with the
// explorer, and the two requests a window sends back (clear the log, store the details).
#include "manager/explorer/frmFTP.h"

#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/model/FileNames.h"
#include "manager/model/clsLog.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/clsHardwareProperties.h"
#include "manager/units/frmHardwareProperties.h"

#include "platform/vb/VbError.h"

#include <QDir>
#include <QFileInfo>

namespace manager {

void frmFTP::ShowUnitProperties(const QString& ipAddress)
{
    if (propertiesManager_)
        propertiesManager_->ShowUnitProperties(ipAddress);
}

void frmFTP::CloseUnitPropertiesWindows()
{
    if (!propertiesManager_)
        return;
    propertiesManager_->UnloadAll();
    propertiesManager_.reset();
}

void frmFTP::HardwarePropertiesManager_ClearLogRequested(const QString& ipAddress)
{
    try {
        clsDeviceManager* dm = deviceManager_.get();
        if (dm && dm->FTPConnections().ItemExists(ipAddress)) {
            dm->FTPConnections().Item(ipAddress)->ClearLog();
            return;
        }
        // The file name comes from the address through the log's own naming, so no address
        // reaches outside the logs folder.
        const QString path = QDir(LogFilesFolder()).filePath(unitLogFileName(ipAddress));
        if (QFileInfo::exists(path) && !clsFileSystemObject::DeleteFile(path))
            throw vb::VbError(75, QStringLiteral("frmFTP"), QStringLiteral("Path/File access error"));
    } catch (const vb::VbError& e) {
        if (setup_.debugMode)
            WriteDebug(QStringLiteral("Error in clearing the Log# %1 %2").arg(e.number()).arg(e.description()));
    }
}

void frmFTP::HardwarePropertiesManager_SaveHardwareChanges(const orvanetalun::clsEntryInfoPtr& edited)
{
    if (!edited || !UnitsManager)
        return;
    const QString ip = edited->IPAddress();
    const orvanetalun::clsEntriesPtr& units = UnitsManager->HardwareList();
    if (!units->ItemExists(ip))
        return;
    const orvanetalun::clsEntryInfoPtr stored = units->Item(ip);
    stored->setEntryText(edited->EntryText());
    stored->setUserName(edited->UserName());
    stored->setPassword(edited->Password());
    if (ftpTree_) {
        if (const clsTreeNodePtr node = ftpTree_->TreeNodes().Item(ip))
            node->setNodeText(edited->EntryText());
    }
    if (ftpList_) {
        if (const clsFTPListItemPtr row = ftpList_->FTPListItems().Item(ip))
            row->setEntryText(edited->EntryText());
    }
    if (captionUnit_ == ip)
        setListingCaption(ip, captionFolder_);
    UnitsManager->setDirtyUnitsFlag(true);
}

} // namespace manager

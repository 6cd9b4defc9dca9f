// The units explorer's clicks: a tree node decides what the list shows and, for units and
// their folders, queues the login, folder change and listing; a unit or folder row opens its
// node. The listing arrives later through the device manager's ListComplete.
#include "manager/explorer/frmFTP.h"

#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include "manager/model/ManagerLogging.h"
#include "platform/vb/Vb.h"

#include <QLabel>

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::eEntryType;
using orvanetalun::eStateIcon;

namespace manager {

namespace {

constexpr int32_t kUnit = int32_t(eEntryType::tHardware);
constexpr int32_t kFolder = int32_t(eEntryType::tFolder);
constexpr int32_t kFile = int32_t(eEntryType::tFile);
constexpr int32_t kGroup = int32_t(eEntryType::tGroup);
constexpr int32_t kRoot = int32_t(eEntryType::tRoot);

} // namespace

void frmFTP::FTPTree_NodeClicked(const clsTreeNodePtr& node)
{
    if (!node || !ftpTree_ || !ftpList_ || !deviceManager_ || !UnitsManager)
        return;
    clsDeviceManager& dm = *deviceManager_;
    const int32_t type = node->NodeType();
    leaveListedUnit(type == kUnit || type == kFolder ? node->IPAddress() : QString());
    switch (type) {
    case kUnit: {
        dm.setCurrentNode(vb::ObjectRef(node));
        ftpList_->setFolderNode(node);
        ftpList_->setIPAddress(node->IPAddress());
        ftpList_->setListType(kFile);
        ftpList_->RemoveAll();
        setCaption(QStringLiteral(" Listing of: ") + node->IPAddress());
        const QString ip = node->IPAddress();
        clsFTPConnectionPtr c = dm.FTPConnections().ItemExists(ip) ? dm.FTPConnections().Item(ip) : nullptr;
        const bool connected = c && vb::Val(c->Status()) == double(ConnectionConnected);
        if (!connected) {
            QueueLogin(dm, ip);
            QueueFolderUp(dm, ip);
            QueueList(dm, ip);
        } else if (c->CurrentFolder() != node->Path()) {
            QueueFolderUp(dm, ip);
            QueueList(dm, ip);
        }
        break;
    }
    case kFolder: {
        ftpList_->setIPAddress(node->IPAddress());
        ftpList_->setListType(kFile);
        dm.setCurrentNode(vb::ObjectRef(node));
        ftpList_->setFolderNode(node);
        // A unit whose session has ended logs in again for it.
        const QString ip = node->IPAddress();
        auto folder = clsEntryInfo::create();
        folder->setDestFilePath(node->Path());
        folder->setEntryType(eEntryType::tFolder);
        folder->setIPAddress(ip);
        clsEntries folders;
        folders.Add(folder);
        QueueChangeFolder(dm, ip, folders);
        QueueList(dm, ip);
        break;
    }
    case kGroup: {
        ftpList_->RemoveAll();
        ftpList_->setIPAddress(QString());
        ftpList_->setListType(kGroup);
        ftpList_->setFolderNode(node);
        setCaption(QStringLiteral(" Group: ") + node->NodeText());
        const clsGroupsPtr& groups = UnitsManager->Groups();
        if (groups->ItemExists(node->Key()))
            ftpList_->AddItem(*GetGroupUnits(*groups->Item(node->Key())));
        break;
    }
    case kRoot: {
        const QString& key = node->Key();
        if (key == clsFTPTree::kRootKey) {
            ftpList_->RemoveAll();
            setCaption(QStringLiteral(" Enterprise"));
        } else if (key == clsFTPTree::kUnitsKey) {
            ftpList_->RemoveAll();
            ftpList_->setListType(kUnit); // named so also while there is no unit
            ftpList_->setFolderNode(ftpTree_->CurrentNode());
            ftpList_->AddItem(*UnitsManager->HardwareList());
            setCaption(QStringLiteral(" Units"));
        } else if (key == clsFTPTree::kGroupsKey) {
            ftpList_->RemoveAll();
            ftpList_->setListType(kGroup);
            ftpList_->setFolderNode(ftpTree_->CurrentNode());
            setCaption(QStringLiteral(" Groups"));
            ftpList_->AddItem(*UnitsManager->GetGroupsList());
        } else if (key == clsFTPTree::kRecycleBinKey) {
            ftpList_->RemoveAll();
            setCaption(QStringLiteral(" RecycleBin"));
        }
        break;
    }
    default: break;
    }
}

void frmFTP::leaveListedUnit(const QString& next)
{
    leftUnits_.remove(next);
    const QString shown = ftpList_->IPAddress();
    if (shown.isEmpty() || shown == next)
        return;
    clsFTPConnections& connections = deviceManager_->FTPConnections();
    if (connections.ItemExists(shown) && connections.Item(shown)->Busy())
        leftUnits_.insert(shown);
}

void frmFTP::FTPList_ItemClicked(const clsFTPListItemPtr& item)
{
    if (!item || !ftpTree_)
        return;
    QString key;
    if (item->EntryType() == kUnit)
        key = item->IPAddress();
    else if (item->EntryType() == kFolder)
        key = item->IPAddress() + item->Path();
    else
        return;
    // A row whose node has gone meanwhile is ignored.
    const clsTreeNodePtr node = ftpTree_->TreeNodes().Item(key);
    if (!node)
        return;
    ftpTree_->setCurrentNode(node);
    FTPTree_NodeClicked(node);
}

// ---- listings and sessions ----

void frmFTP::DeviceManager_ListComplete(const QString& ip)
{
    if (!deviceManager_ || !ftpTree_ || !ftpList_)
        return;
    try {
        clsFTPConnections& connections = deviceManager_->FTPConnections();
        if (!connections.ItemExists(ip))
            return;
        const clsFTPConnectionPtr c = connections.Item(ip);
        clearUnitErrorsDoneBy(ip);
        orvanetalun::clsEntriesPtr listing = c->Listing();
        c->setListing(nullptr);
        if (leftUnits_.remove(ip)) {
            // The user went on from this unit while it was listed: what the list shows stands.
            listingRelease_.release(listing);
            return;
        }
        ftpList_->RemoveAll();
        const clsTreeNodePtr asked = c->CurrentNode().as<clsTreeNode>();
        const clsTreeNodePtr current = ftpTree_->CurrentNode();
        if (current && current->NodeType() == kUnit && asked)
            ftpTree_->RemoveAllChildern(asked);
        if (listing) {
            ftpTree_->AddNode(*listing);
            ftpList_->AddItem(*listing);
        }
        const QString folder = c->CurrentFolder();
        setListingCaption(ip, !folder.isEmpty() && folder != QLatin1String("***")
                                  ? QString(QStringLiteral("\\") + folder)
                                  : QString());
        listingRelease_.release(listing);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerExplorer) << "frmFTP::DeviceManager_ListComplete failed:" << e.what();
        if (setup_.debugMode)
            WriteDebug(QStringLiteral("Err frmFTP DVM_ListComplete Sub#  %1 %2").arg(e.number()).arg(e.description()));
    }
}

void frmFTP::DeviceManager_LoginComplete(const QString& ip)
{
    clearUnitErrorsDoneBy(ip);
    // A failure that still stands keeps its picture.
    const auto failed = unitErrors_.constFind(ip);
    setStateIcon(ip, failed != unitErrors_.cend() ? failed->back().state : int32_t(eStateIcon::tConnectedUnit));
}

void frmFTP::DeviceManager_SessionEnded(const QString& ip)
{
    const auto failed = unitErrors_.constFind(ip);
    setStateIcon(ip, failed != unitErrors_.cend() ? failed->back().state : int32_t(eStateIcon::tLogedOut));
}

void frmFTP::DeviceManager_LogoutComplete(const QString& ip)
{
    if (!ftpTree_ || !ftpList_)
        return;
    // A unit whose last action failed keeps its error picture past the logout that follows.
    const auto failed = unitErrors_.constFind(ip);
    const int32_t state = failed != unitErrors_.cend() ? failed->back().state : int32_t(eStateIcon::tLogedOut);
    // The unit's node keeps the folders it listed, as the user had it open: a logout on any
    // road (the user's, a firmware run's, a crawl's, Logout All) ends the session, not the
    // user's place; the next listing of the unit renews them.
    if (const clsTreeNodePtr node = ftpTree_->TreeNodes().Item(ip))
        node->setStateIcon(state);
    if (UnitsManager && UnitsManager->HardwareList()->ItemExists(ip))
        UnitsManager->HardwareList()->Item(ip)->setStateIcon(eStateIcon(state));
    if (ftpList_->IPAddress() == ip) {
        if (const clsTreeNodePtr units = ftpTree_->TreeNodes().Item(clsFTPTree::kUnitsKey)) {
            ftpTree_->setCurrentNode(units);
            FTPTree_NodeClicked(units);
        }
    }
}

} // namespace manager

#pragma once
// What a drop on the units explorer's views does: the unit actions it queues, in order, and
// the changes of the units store (units joining a group). The rules read the drop target,
// the dropped entries and the list's context at the moment of the drop and need no widget;
// the window runs the plan they give. Group and unit sets come from the global UnitsManager.
#include "manager/explorer/ExplorerRecords.h"

#include "library/clsEntries.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UploadSources;

namespace manager {

class clsDeviceManager;

// The remote list's context when something is dropped.
struct DropListContext {
    int32_t listType = 0;        // 1 units, 2 or 3 a unit's listing, 4 groups
    clsTreeNodePtr folderNode;   // the node whose contents the list shows
    QString ipAddress;           // the unit whose files are shown
    clsFTPListItemsPtr selected; // the selected rows in order; none when nothing is selected
};

// Beside the list: the default folder of the unit's connection (none without a connection)
// and the folder that copies between units pass through.
struct DropWorld {
    DropListContext list;
    std::function<std::optional<QString>(const QString& ipAddress)> defaultFolderOf;
    QString tempFilesFolder;
};

// One queued action.
struct DropStep {
    enum Kind { Upload, ChangeFolder, List, RemoteTransfer };
    Kind kind = Upload;
    QString ipAddress;                      // ChangeFolder, List
    orvanetalun::clsEntriesPtr units;       // Upload; RemoteTransfer: the source unit
    orvanetalun::clsEntriesPtr files;       // Upload; ChangeFolder: the folder; RemoteTransfer: the downloads
    qint32 mode = 0;                        // RemoteTransfer
    orvanetalun::clsEntriesPtr targetUnits; // RemoteTransfer
    orvanetalun::clsEntriesPtr targetFiles; // RemoteTransfer: the uploads
    bool inTopFolder = false;               // Upload: into the units' top folders
};

struct DropPlan {
    std::vector<DropStep> steps;
    bool trash = false; // the remote list's selection goes to the Trash Can afterwards
};

// The copy mode of a drop between units; a drop never moves.
constexpr qint32 kRemoteCopyToRemote = 512;

// Files (from the desktop, or the local pane's selection appended) dropped on a tree node.
DropPlan FilesOnNode(const clsTreeNode& node, const orvanetalun::clsEntries& files, const DropWorld& world);
// The remote list's selected rows dropped on a tree node: a copy of files between units, or
// units joining a group (a store change made here: it sets DirtyUnitsFlag), then the Trash
// Can when the node is it.
DropPlan ControlsOnNode(const clsTreeNode& node, const DropWorld& world);
// Files dropped on the remote list, on the row target (none for empty space).
DropPlan ItemsOnList(const clsFTPListItem* target, const orvanetalun::clsEntries& files, const DropWorld& world);

// Adds each unit row not yet a member to the group; the number added. A change sets the
// store's DirtyUnitsFlag.
int AddRowsToGroup(const QString& groupName, const clsFTPListItems& rows);
// Removes the members with these addresses from the group; the number removed. A change
// sets the store's DirtyUnitsFlag.
int RemoveFromGroup(const QString& groupName, const QStringList& addresses);

// What the Trash Can does with the list's selection.
struct TrashPlan {
    enum What { Nothing, DeleteFiles, RemoveGroupMembers, DeleteUnits, RemoveGroups };
    What what = Nothing;
    QString groupName; // RemoveGroupMembers
    QStringList keys;  // the rows' addresses (members, units) or keys (groups)
};
TrashPlan PlanTrash(const DropListContext& list);

// Queues the steps on the device manager, in order.
// sources: the dropped files as opened and checked (uploadRefusal), which its uploads send.
void RunDropPlan(clsDeviceManager& dm, const DropPlan& plan,
                 const std::shared_ptr<const UploadSources>& sources = nullptr);

} // namespace manager

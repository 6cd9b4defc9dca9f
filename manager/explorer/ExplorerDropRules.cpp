/*
 * Works out what a drop in the explorer means and later carries it out. The planning functions
 * look at the node or row under the drop and at the DropWorld, and answer with a DropPlan, an
 * ordered list of steps, or a TrashPlan. RunDropPlan then turns each step into a call of a Queue
 * function, in the order of the list. Planning queues nothing on the device manager, but dropping
 * unit rows on a group changes the group's members at once.
 */
#include "manager/explorer/ExplorerDropRules.h"

#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include "library/PathNames.h"

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;

namespace manager {

namespace {

// Nodes and rows report their type as int32_t, so the enum values are converted once here and can
// serve as case labels and in comparisons.
constexpr int32_t kRoot = int32_t(eEntryType::tRoot);
constexpr int32_t kUnit = int32_t(eEntryType::tHardware);
constexpr int32_t kFolder = int32_t(eEntryType::tFolder);
constexpr int32_t kFile = int32_t(eEntryType::tFile);
constexpr int32_t kGroup = int32_t(eEntryType::tGroup);

// The step gets a collection of its own, so that it does not depend on the caller's collection
// still existing when the plan runs.
clsEntriesPtr copyOf(const clsEntries& entries)
{
    auto out = std::make_shared<clsEntries>();
    out->Clone(entries);
    return out;
}

// An empty list, not null, when there is no UnitsManager.
clsEntriesPtr allUnits()
{
    auto out = std::make_shared<clsEntries>();
    if (UnitsManager)
        out->Clone(*UnitsManager->HardwareList());
    return out;
}

// The store's unit at the address, under key (none: no key); empty when it is not stored.
clsEntriesPtr unitAt(const QString& address, bool keyed = true)
{
    auto out = std::make_shared<clsEntries>();
    if (UnitsManager) {
        if (clsEntryInfoPtr unit = UnitsManager->GetUnitInfo(address))
            out->Add(unit, keyed ? address : QString());
    }
    return out;
}

// A null result covers an unset UnitsManager, an empty name and an unknown group. A group that is
// returned therefore also proves that UnitsManager is set, which AddRowsToGroup and
// RemoveFromGroup rely on when they set the dirty flag.
clsGroupPtr groupNamed(const QString& name)
{
    if (!UnitsManager || name.isEmpty() || !UnitsManager->Groups()->ItemExists(name))
        return nullptr;
    return UnitsManager->Groups()->Item(name);
}

clsEntriesPtr membersOf(const QString& groupName)
{
    const clsGroupPtr group = groupNamed(groupName);
    return group ? GetGroupUnits(*group) : std::make_shared<clsEntries>();
}

// Wraps the path in a one-entry list because QueueChangeFolder takes its target as file entries.
clsEntriesPtr folderEntry(const QString& address, const QString& path)
{
    auto folder = clsEntryInfo::create();
    folder->setDestFilePath(path);
    folder->setEntryType(eEntryType::tFolder);
    folder->setIPAddress(address);
    auto out = std::make_shared<clsEntries>();
    out->Add(folder);
    return out;
}

DropStep upload(clsEntriesPtr units, const clsEntries& files)
{
    DropStep s;
    s.kind = DropStep::Upload;
    s.units = std::move(units);
    s.files = copyOf(files);
    return s;
}

DropStep changeFolder(const QString& address, const QString& path)
{
    DropStep s;
    s.kind = DropStep::ChangeFolder;
    s.ipAddress = address;
    s.files = folderEntry(address, path);
    return s;
}

DropStep list(const QString& address)
{
    DropStep s;
    s.kind = DropStep::List;
    s.ipAddress = address;
    return s;
}

// Nodes are compared by key, so the list's folder node need not be the same object as the node
// under the drop.
bool listShows(const DropWorld& world, const clsTreeNode& node)
{
    return world.list.folderNode && world.list.folderNode->Key() == node.Key();
}

// A null result also means that list.selected may be null, so callers touch the selection only
// after this has returned a row.
clsFTPListItemPtr firstSelected(const DropListContext& list)
{
    return list.selected && list.selected->Count() > 0 ? list.selected->Item(1) : nullptr;
}

bool isTrashCan(const clsTreeNode& node)
{
    return node.NodeType() == kRoot && node.Key().toUpper() == clsFTPTree::kRecycleBinKey.toUpper();
}

// The units a copy between units goes to; none when the target stands for no unit.
clsEntriesPtr copyTargets(const clsTreeNode& node)
{
    switch (node.NodeType()) {
    case kUnit:
    case kFolder: return unitAt(node.IPAddress(), false);
    case kGroup: {
        const clsGroupPtr group = groupNamed(node.Key());
        // A group without members gives null rather than an empty list, and null is what makes
        // ControlsOnNode plan no copy.
        if (!group || group->MembersList().isEmpty())
            return nullptr;
        return GetGroupUnits(*group);
    }
    case kRoot:
        if (node.Key() == clsFTPTree::kUnitsKey && UnitsManager && UnitsManager->HardwareList()->Count() > 0)
            return allUnits();
        return nullptr;
    default: return nullptr;
    }
}

// Makes two entries for each selected row, one for each half of the journey through the temporary
// folder. For clip.avi and a temporary folder C:\Temp, the first entry has C:\Temp as destination
// folder and clip.avi as destination name, and the second has the full path of C:\Temp\clip.avi as
// its source. The caller must have checked that the selection is not null.
DropStep remoteCopy(const clsTreeNode& node, const clsEntriesPtr& targets, const DropWorld& world)
{
    DropStep s;
    s.kind = DropStep::RemoteTransfer;
    // Passed on as the kind of QueueRemoteTransfer, which queues nothing for a value other than
    // its copy and move kinds.
    s.mode = kRemoteCopyToRemote;
    s.units = unitAt(world.list.ipAddress, false);
    s.files = std::make_shared<clsEntries>();
    s.targetUnits = targets;
    s.targetFiles = std::make_shared<clsEntries>();
    for (const clsFTPListItemPtr& row : *world.list.selected) {
        auto down = clsEntryInfo::create();
        down->setSourceFileName(row->EntryText());
        down->setSourceFilePath(row->Path());
        down->setSourceFileIP(row->IPAddress());
        down->setKey(row->Key());
        down->setEntryType(eEntryType(row->EntryType()));
        down->setDestFileName(row->EntryText());
        down->setDestFilePath(world.tempFilesFolder);
        down->setSize(row->Size());
        s.files->Add(down, row->Key());

        auto up = clsEntryInfo::create();
        up->setSourceFileName(row->EntryText());
        up->setSourceFilePath(orvanetalun::toNativeSeparators(world.tempFilesFolder + u'/' + row->EntryText()));
        up->setEntryType(eEntryType(row->EntryType()));
        up->setDestFileName(row->EntryText());
        // QueueRemoteTransfer reads this path and the address below from the first of these
        // entries to decide whether the target must change folder before the upload.
        up->setDestFilePath(node.Path());
        up->setIPAddress(node.IPAddress());
        up->setSize(row->Size());
        s.targetFiles->Add(up);
    }
    return s;
}

} // namespace

DropPlan FilesOnNode(const clsTreeNode& node, const clsEntries& files, const DropWorld& world)
{
    DropPlan plan;
    switch (node.NodeType()) {
    case kRoot:
        if (node.Key() == clsFTPTree::kUnitsKey)
            plan.steps.push_back(upload(allUnits(), files));
        break;
    case kUnit: {
        // Into the unit's top folder, the folder its node stands for, connected or not and
        // whatever folder its session is in.
        plan.steps.push_back(upload(unitAt(node.Key()), files));
        // back() is the upload just added, so the flag has to be set before a list step is pushed
        // behind it.
        plan.steps.back().inTopFolder = true;
        bool listing = listShows(world, node);
        // The list may show the unit's folder through another node. If defaultFolderOf gives a
        // path equal to the path of the folder shown, the drop changes what is on view and the
        // list is refreshed too. An empty optional means no refresh.
        if (!listing && world.list.folderNode && world.defaultFolderOf) {
            const std::optional<QString> folder = world.defaultFolderOf(node.IPAddress());
            listing = folder && *folder == world.list.folderNode->Path();
        }
        if (listing)
            plan.steps.push_back(list(node.IPAddress()));
        break;
    }
    case kFolder:
        // The change of folder must stand before the upload: inTopFolder stays unset here, so the
        // files are meant for the folder named by this step.
        plan.steps.push_back(changeFolder(node.IPAddress(), node.Path()));
        plan.steps.push_back(upload(unitAt(node.IPAddress()), files));
        if (listShows(world, node))
            plan.steps.push_back(list(node.IPAddress()));
        break;
    case kGroup: plan.steps.push_back(upload(membersOf(node.Key()), files)); break;
    default: break;
    }
    return plan;
}

DropPlan ControlsOnNode(const clsTreeNode& node, const DropWorld& world)
{
    DropPlan plan;
    if (const clsFTPListItemPtr first = firstSelected(world.list)) {
        // The first row's type decides for the whole selection.
        if (first->EntryType() == kFile) {
            if (const clsEntriesPtr targets = copyTargets(node))
                plan.steps.push_back(remoteCopy(node, targets, world));
        } else if (first->EntryType() == kUnit && node.NodeType() == kGroup) {
            // Takes effect during planning, so the returned plan has no step for it and running
            // the plan does not repeat it.
            AddRowsToGroup(node.Key(), *world.list.selected);
        }
    }
    // Set for any kind of selection, even none; what is to be deleted is worked out separately by
    // PlanTrash.
    plan.trash = isTrashCan(node);
    return plan;
}

DropPlan ItemsOnList(const clsFTPListItem* target, const clsEntries& files, const DropWorld& world)
{
    DropPlan plan;
    const DropListContext& context = world.list;
    switch (context.listType) {
    case 1:
        if (target && context.folderNode && context.folderNode->NodeText().toUpper() == QLatin1String("UNITS")) {
            // A drop on a selected row goes to all the selected units, a drop on another row to
            // that one alone. With A and B selected, dropping on B uploads to both, dropping on C
            // only to C.
            const bool selected = context.selected && context.selected->ItemExists(target->Key());
            if (selected) {
                auto units = std::make_shared<clsEntries>();
                for (const clsFTPListItemPtr& row : *context.selected) {
                    // Rows whose unit is not in the store are left out, and a second row with the
                    // same address does not add the unit twice.
                    if (clsEntryInfoPtr unit = UnitsManager ? UnitsManager->GetUnitInfo(row->IPAddress()) : nullptr;
                        unit && !units->ItemExists(row->IPAddress()))
                        units->Add(unit, row->IPAddress());
                }
                plan.steps.push_back(upload(units, files));
            } else {
                plan.steps.push_back(upload(unitAt(target->IPAddress()), files));
            }
        }
        break;
    case 2:
        if (target) {
            plan.steps.push_back(changeFolder(target->IPAddress(), target->Path()));
            plan.steps.push_back(upload(unitAt(target->IPAddress()), files));
        }
        break;
    case 3:
        // No target row is needed here: the files go to the unit the list belongs to, and the
        // listing after the upload brings the new files into view.
        plan.steps.push_back(upload(unitAt(context.ipAddress), files));
        plan.steps.push_back(list(context.ipAddress));
        break;
    case 4:
        if (target)
            plan.steps.push_back(upload(membersOf(target->Key()), files));
        break;
    default: break;
    }
    return plan;
}

// Returns how many rows TryAdd accepted, and 0 for an unknown group. Rows without a key or an
// address are passed over.
int AddRowsToGroup(const QString& groupName, const clsFTPListItems& rows)
{
    const clsGroupPtr group = groupNamed(groupName);
    if (!group)
        return 0;
    clsGroupMembers& members = group->MembersList();
    int added = 0;
    for (const clsFTPListItemPtr& row : rows) {
        // a unit's row is keyed by its address, which is all a member holds
        if (row && !row->Key().isEmpty() && !row->IPAddress().isEmpty() && members.TryAdd(row->IPAddress()))
            ++added;
    }
    // The store is marked changed only when a member was really added.
    if (added > 0)
        UnitsManager->setDirtyUnitsFlag(true);
    return added;
}

int RemoveFromGroup(const QString& groupName, const QStringList& addresses)
{
    const clsGroupPtr group = groupNamed(groupName);
    if (!group)
        return 0;
    int removed = 0;
    for (const QString& address : addresses) {
        // An address given twice counts once, since after the first removal it no longer exists in
        // the group.
        if (!address.isEmpty() && group->MembersList().ItemExists(address)) {
            group->MembersList().Remove(address);
            ++removed;
        }
    }
    if (removed > 0)
        UnitsManager->setDirtyUnitsFlag(true);
    return removed;
}

TrashPlan PlanTrash(const DropListContext& list)
{
    TrashPlan plan;
    const clsFTPListItemPtr first = firstSelected(list);
    if (!first)
        return plan;
    switch (first->EntryType()) {
    case kFile: plan.what = TrashPlan::DeleteFiles; return plan;
    case kUnit:
        // The same unit rows mean different things in different places: under a group node they
        // are taken out of the group, under a root node the units themselves are deleted. Without
        // a folder node that cannot be told, so the plan is returned as constructed.
        if (!list.folderNode)
            return plan;
        if (list.folderNode->NodeType() == kGroup) {
            plan.what = TrashPlan::RemoveGroupMembers;
            plan.groupName = list.folderNode->Key();
        } else if (list.folderNode->NodeType() == kRoot) {
            plan.what = TrashPlan::DeleteUnits;
        } else {
            return plan;
        }
        // Units are named by address and groups, below, by row key, which are the names the store
        // looks them up by.
        for (const clsFTPListItemPtr& row : *list.selected)
            plan.keys << row->IPAddress();
        return plan;
    case kGroup:
        plan.what = TrashPlan::RemoveGroups;
        for (const clsFTPListItemPtr& row : *list.selected)
            plan.keys << row->Key();
        return plan;
    default: return plan;
    }
}

// Every upload step gets the same sources, so the files are not opened again for each step. If
// sources is null, QueueUpload opens them itself, once per upload step.
void RunDropPlan(clsDeviceManager& dm, const DropPlan& plan, const std::shared_ptr<const UploadSources>& sources)
{
    // Steps leave the collections they don't use null, while the Queue functions take references;
    // this shared empty list stands in for them.
    static const clsEntries none;
    for (const DropStep& s : plan.steps) {
        switch (s.kind) {
        case DropStep::Upload:
            QueueUpload(dm, s.units ? *s.units : none, s.files ? *s.files : none, s.inTopFolder, sources);
            break;
        case DropStep::ChangeFolder: QueueChangeFolder(dm, s.ipAddress, s.files ? *s.files : none); break;
        case DropStep::List: QueueList(dm, s.ipAddress); break;
        case DropStep::RemoteTransfer:
            QueueRemoteTransfer(dm, s.mode, s.units ? *s.units : none, s.files ? *s.files : none,
                                s.targetUnits ? *s.targetUnits : none, s.targetFiles ? *s.targetFiles : none);
            break;
        }
    }
}

} // namespace manager

/*
 * Connects the animated text window's unit and sending links to a checked tree and the device
 * manager's queue functions. Checked units are read from the tree, and sends look up the device
 * manager at the moment they are made.
 */
#include "manager/shell/AnimTextAdapters.h"

#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/units/clsCheckedTree.h"

#include <QTreeWidget>

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfoPtr;

namespace manager {

QWidget* CheckedTreeUnits::widget()
{
    return tree_.TreeView();
}

orvanetalun::clsEntriesPtr CheckedTreeUnits::CheckedNodes()
{
    orvanetalun::clsEntriesPtr picked = tree_.CheckedNodes();
    return picked ? picked : std::make_shared<clsEntries>();
}

void CheckedTreeUnits::CheckNodes(const clsEntries& units)
{
    clsEntries found;
    for (clsEntryInfoPtr u : units) {
        // A null entry ends the loop too. Units found before it are still checked: with A, B and C
        // where B has no node, only A reaches the tree.
        if (!u || !tree_.node(clsCheckedTree::NodeKeyFromAddress(u->Key())))
            break;
        found.Add(u);
    }
    tree_.CheckNodes(found);
}

void DeviceManagerSender::QueueLogoState(const clsEntries& units, const clsEntries& files)
{
    // Both an unset function and a null result drop the send.
    if (clsDeviceManager* dm = dm_ ? dm_() : nullptr)
        manager::QueueLogoState(*dm, units, files);
}

void DeviceManagerSender::QueueUpload(const clsEntries& units, const clsEntries& files,
                                      std::shared_ptr<const UploadSources> sources)
{
    if (clsDeviceManager* dm = dm_ ? dm_() : nullptr)
        manager::QueueUpload(*dm, units, files, false, std::move(sources));
}

} // namespace manager

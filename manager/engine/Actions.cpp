/*
 * Gives codes their trace texts and implements the action and its queue. GetNextAction leaves the
 * queued action at position 1 and builds a copy with collections of its own, so that whoever works
 * the copy can drop entries through GetNextFile without emptying the original. The entries
 * themselves are shared between the two.
 */
#include "manager/engine/Actions.h"

#include "platform/vb/VbError.h"

#include <vector>

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfoPtr;

namespace manager {

QString GetActionName(qint32 code)
{
    switch (code) {
    case ActionIdle: return QStringLiteral("Idle");
    case ActionUpload: return QStringLiteral("Upload");
    case ActionDownload: return QStringLiteral("DownLoad");
    case ActionDelete: return QStringLiteral("Delete");
    case ActionLogin: return QStringLiteral("Login");
    case ActionLogout: return QStringLiteral("Logout");
    case ActionChangeFolder: return QStringLiteral("Change Folder");
    case ActionFolderUp: return QStringLiteral("Folder UP");
    case ActionList: return QStringLiteral("List");
    case ActionRemoteCopy: return QStringLiteral("Remote Copy To Remote");
    case ActionRemoteMove: return QStringLiteral("Remote Move To Remote");
    case ActionThumbnail: return QStringLiteral("Thumbnail");
    case ActionFadeIn: return QStringLiteral("Fade In");
    case ActionFadeOut: return QStringLiteral("Fade Out");
    case ActionCue: return QStringLiteral("Cue");
    case ActionState: return QStringLiteral("State");
    case ActionProductInfo: return QStringLiteral("Product Info");
    case ActionCrawlState: return QStringLiteral("Is Crawl Running");
    case ActionScheduleEnable: return QStringLiteral("Scheduale Enable");
    case ActionScheduleDisable: return QStringLiteral("Scheduale Disable");
    default: return QString();
    }
}

QString GetConnectionStateName(qint32 state)
{
    switch (state) {
    case ConnectionClosed: return QStringLiteral("Closed");
    case ConnectionConnecting: return QStringLiteral("Connecting");
    case ConnectionConnected: return QStringLiteral("Connected");
    case ConnectionClosing: return QStringLiteral("Closing");
    default: return QString();
    }
}

// Made on first read, so callers can dereference the result without a null check. The reference is
// to the member itself: after setUnits it shows the new collection.
const clsEntriesPtr& clsAction::Units()
{
    if (!units_)
        units_ = std::make_shared<clsEntries>();
    return units_;
}

const clsEntriesPtr& clsAction::Files()
{
    if (!files_)
        files_ = std::make_shared<clsEntries>();
    return files_;
}

// The entry returned stays at position 1, so a second call gives the same one until the caller
// removes it. With folder, folder, file A, kind 3 removes both folders and returns A; another kind
// returns the first folder and removes nothing.
clsEntryInfoPtr clsAction::GetNextFile(qint32 kind)
{
    clsEntries& files = *Files();
    if (files.Count() == 0)
        return nullptr;
    if (kind != orvanetalun::toInt(orvanetalun::eEntryType::tFile))
        return files.Item(1);
    while (files.Count() > 0 && files.Item(1)->EntryType() != orvanetalun::eEntryType::tFile)
        files.Remove(1);
    return files.Count() > 0 ? files.Item(1) : nullptr;
}

clsActionPtr clsActions::Add(clsActionPtr& action, const QString& key)
{
    return vb::addTaking(items_, action, key);
}

clsActionPtr clsActions::GetNextAction() const
{
    if (items_.Count() == 0)
        return nullptr;
    const clsActionPtr& head = items_.Item(1);
    auto copy = std::make_shared<clsAction>();
    copy->ActionID = head->ActionID;
    copy->Action = head->Action;
    copy->Notify = head->Notify;
    auto files = std::make_shared<clsEntries>();
    files->Clone(*head->Files());
    // Counted before the move below, which leaves this pointer null. Folder entries count too: one
    // folder and two files give 3.
    copy->TasksCounter = files->Count();
    copy->setFiles(std::move(files));
    copy->ErrorTasksCount = 0;
    copy->GoodTasksCount = 0;
    auto units = std::make_shared<clsEntries>();
    units->Clone(*head->Units());
    copy->setUnits(std::move(units));
    // WaitingForAction is not carried over, so the copy waits for nothing. Sources is a shared
    // pointer: the copy sends from the same open files.
    copy->ThumbnailType = head->ThumbnailType;
    copy->InTopFolder = head->InTopFolder;
    copy->Unconfirmed = head->Unconfirmed;
    copy->Sources = head->Sources;
    return copy;
}

void clsActions::Clone(const clsActions& source)
{
    // The pointers are gathered first, so that cloning a queue into itself does not walk a
    // collection that grows meanwhile: two actions become four. Both queues then share the same
    // action objects.
    std::vector<clsActionPtr> members(source.begin(), source.end());
    for (auto& member : members)
        items_.Add(std::move(member));
}

} // namespace manager

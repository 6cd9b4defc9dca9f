/*
 * Turns each request into one or more clsAction objects and hands them to the device manager. The
 * functions differ in how they share out the work: one action for a single address, one action for
 * a whole set of units, or one action for each unit. They share one order of calls: fill the
 * action, add it to Actions(), then call SetNextAction. QueueRemoteTransfer is the exception, as
 * it also fills PendingActions() with actions that wait for a download.
 */
#include "manager/engine/modActions.h"

#include "manager/engine/clsDeviceManager.h"
#include "manager/model/UploadSources.h"
#include "manager/model/clsVirudeUnitsManager.h"

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;

namespace manager {

namespace {

// The result is not null even when UnitsManager is unset or has no entry for the address, so
// callers add it without a check.
clsEntryInfoPtr unitAt(const QString& ip)
{
    clsEntryInfoPtr u = UnitsManager ? UnitsManager->GetUnitInfo(ip) : nullptr;
    return u ? u : clsEntryInfo::create();
}

void queueByAddress(clsDeviceManager& dm, qint32 code, const QString& ip, const clsEntries* files = nullptr)
{
    auto a = std::make_shared<clsAction>();
    a->Action = code;
    clsEntryInfoPtr u = unitAt(ip);
    // The address is passed as the key beside the entry, so it stays with the action even when
    // unitAt had to supply a blank entry.
    a->Units()->Add(u, ip);
    if (files)
        a->Files()->Clone(*files);
    dm.Actions().Add(a);
    dm.SetNextAction();
}

// Builds the action without queuing it, so that a caller can still set further fields, such as
// InTopFolder or ThumbnailType, before queueForAll adds it and moves the queue on.
clsActionPtr forAll(qint32 code, const clsEntries& units, const clsEntries& files)
{
    auto a = std::make_shared<clsAction>();
    a->Action = code;
    a->Units()->Clone(units);
    a->Files()->Clone(files);
    return a;
}

void queueForAll(clsDeviceManager& dm, clsActionPtr a)
{
    dm.Actions().Add(a);
    dm.SetNextAction();
}

// With three units and two files this queues three actions, each with one unit and both files. A
// null files pointer leaves the action's file list as constructed.
void queueEach(clsDeviceManager& dm, qint32 code, const clsEntries& units, const clsEntries* files)
{
    // The loop runs over its own copy of the pointers, so a change to the units collection while
    // SetNextAction runs cannot disturb the iteration.
    const std::vector<clsEntryInfoPtr> list(units.begin(), units.end());
    for (clsEntryInfoPtr u : list) {
        auto a = std::make_shared<clsAction>();
        a->Action = code;
        a->Units()->Add(u);
        if (files)
            a->Files()->Clone(*files);
        dm.Actions().Add(a);
        dm.SetNextAction();
    }
}

} // namespace

void QueueLogin(clsDeviceManager& dm, const QString& ip)
{
    queueByAddress(dm, ActionLogin, ip);
}
void QueueList(clsDeviceManager& dm, const QString& ip)
{
    queueByAddress(dm, ActionList, ip);
}
void QueueLogout(clsDeviceManager& dm, const QString& ip)
{
    queueByAddress(dm, ActionLogout, ip);
}
void QueueFolderUp(clsDeviceManager& dm, const QString& ip)
{
    queueByAddress(dm, ActionFolderUp, ip);
}
void QueueChangeFolder(clsDeviceManager& dm, const QString& ip, const clsEntries& files)
{
    queueByAddress(dm, ActionChangeFolder, ip, &files);
}

void QueueUpload(clsDeviceManager& dm, const clsEntries& units, const clsEntries& files, bool inTopFolder,
                 std::shared_ptr<const UploadSources> sources)
{
    clsActionPtr a = forAll(ActionUpload, units, files);
    a->InTopFolder = inTopFolder;
    // Settled before the action is queued, because queueForAll calls SetNextAction at once and the
    // action must be complete by then.
    a->Sources = sources ? std::move(sources) : UploadSources::open(files);
    queueForAll(dm, a);
}

void QueueDownload(clsDeviceManager& dm, const clsEntries& units, const clsEntries& files)
{
    queueForAll(dm, forAll(ActionDownload, units, files));
}

void QueueThumbnail(clsDeviceManager& dm, const clsEntries& units, const clsEntries& files, qint32 thumbnailType)
{
    clsActionPtr a = forAll(ActionThumbnail, units, files);
    a->ThumbnailType = thumbnailType;
    queueForAll(dm, a);
}

void QueueDelete(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    queueEach(dm, ActionDelete, u, &f);
}
void QueueScheduleEnable(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    queueEach(dm, ActionScheduleEnable, u, &f);
}
void QueueScheduleDisable(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    queueEach(dm, ActionScheduleDisable, u, &f);
}
void QueueFadeIn(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    queueEach(dm, ActionFadeIn, u, &f);
}
void QueueFadeOut(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    queueEach(dm, ActionFadeOut, u, &f);
}
void QueueCue(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    queueEach(dm, ActionCue, u, &f);
}
void QueueLogoState(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    queueEach(dm, ActionState, u, &f);
}
void QueueCrawlState(clsDeviceManager& dm, const clsEntries& u)
{
    queueEach(dm, ActionCrawlState, u, nullptr);
}

void QueueRemoteTransfer(clsDeviceManager& dm, qint32 kind, const clsEntries& sourceUnits,
                         const clsEntries& sourceFiles, const clsEntries& targetUnits, const clsEntries& targetFiles)
{
    if (kind != ActionRemoteCopy && kind != ActionRemoteMove)
        return;
    clsActionPtr download = forAll(ActionDownload, sourceUnits, sourceFiles);
    // The download gets its ID here rather than later because the pending actions must name it in
    // WaitingForAction.
    const qint32 d = dm.GetActionID();
    download->ActionID = d;
    download->Notify = 2;
    dm.Actions().Add(download);

    // Each follow-up gets an ID of its own, also used as its key in text form, and waits for the
    // download, not for another follow-up. If the IDs handed out were 7, 8, 9 and 10, a move with
    // a folder change would have download 7, and delete 8, change 9 and upload 10 all waiting for
    // 7.
    auto pend = [&](clsActionPtr a) {
        a->ActionID = dm.GetActionID();
        a->WaitingForAction = d;
        const QString key = QString::number(a->ActionID);
        dm.PendingActions().Add(a, key);
    };
    if (kind == ActionRemoteMove)
        pend(forAll(ActionDelete, sourceUnits, sourceFiles));
    if (targetFiles.Count() > 0) {
        const clsEntryInfoPtr first = targetFiles.Item(1);
        // Only the first target entry is looked at, and Item counts from 1. A destination path
        // that is empty or equal to the unit's address names no folder, so no change of folder is
        // added.
        if (!first->DestFilePath().isEmpty() && first->DestFilePath() != first->IPAddress()) {
            auto folder = clsEntryInfo::create();
            folder->setDestFilePath(first->DestFilePath());
            folder->setEntryType(orvanetalun::eEntryType::tFolder);
            folder->setIPAddress(first->IPAddress());
            auto change = std::make_shared<clsAction>();
            change->Action = ActionChangeFolder;
            clsEntryInfoPtr unit = unitAt(first->IPAddress());
            change->Units()->Add(unit);
            change->Files()->Add(folder);
            pend(change);
        }
    }
    pend(forAll(ActionUpload, targetUnits, targetFiles));
    // Called once, after the follow-ups are registered, so that the download cannot start before
    // the actions waiting for it exist.
    dm.SetNextAction();
}

} // namespace manager

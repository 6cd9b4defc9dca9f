#pragma once
// Everything the manager does on a unit travels as an action: one request
// (log in, upload these files, fade this logo in, ...) addressed to units.
// The device manager queues actions and hands per-unit working copies to the
// unit connections, which work them one file at a time.
#include "library/Enumerations.h"
#include "library/clsEntries.h"
#include "platform/net/FtpClient.h"
#include "platform/vb/Collection.h"

#include <QHash>
#include <QString>

#include <memory>

class UploadSources;

namespace manager {

// Action codes, one bit each; an action carries exactly one (0: none yet).
enum ActionType : qint32 {
    ActionIdle = orvanetalun::toInt(orvanetalun::eOperation::tIdle),
    ActionUpload = orvanetalun::toInt(orvanetalun::eOperation::tUpLoad),
    ActionDownload = orvanetalun::toInt(orvanetalun::eOperation::tDownLoad),
    ActionDelete = orvanetalun::toInt(orvanetalun::eOperation::tDelete),
    ActionLogin = orvanetalun::toInt(orvanetalun::eOperation::tLogin),
    ActionLogout = orvanetalun::toInt(orvanetalun::eOperation::tLogout),
    ActionChangeFolder = orvanetalun::toInt(orvanetalun::eOperation::tChangeFolder),
    ActionFolderUp = orvanetalun::toInt(orvanetalun::eOperation::tFolderUp),
    ActionList = orvanetalun::toInt(orvanetalun::eOperation::tList),
    ActionRemoteCopy = orvanetalun::toInt(orvanetalun::eOperation::tRemoteCopyToRemote),
    ActionRemoteMove = orvanetalun::toInt(orvanetalun::eOperation::tRemoteMoveToRemote),
    ActionThumbnail = orvanetalun::toInt(orvanetalun::eOperation::tThumbnail),
    ActionFadeIn = orvanetalun::toInt(orvanetalun::eOperation::tFadeIn),
    ActionFadeOut = orvanetalun::toInt(orvanetalun::eOperation::tFadeOut),
    ActionCue = orvanetalun::toInt(orvanetalun::eOperation::tCue),
    ActionState = orvanetalun::toInt(orvanetalun::eOperation::tState), // -32768, never +32768
    ActionProductInfo = orvanetalun::toInt(orvanetalun::eOperation::tProdInfo),
    ActionCrawlState = orvanetalun::toInt(orvanetalun::eOperation::tIsCrawlRunning),
    ActionReboot = orvanetalun::toInt(orvanetalun::eOperation::tReBoot),
    ActionFirmwareUpgrade = orvanetalun::toInt(orvanetalun::eOperation::tFirmwareUpgrade),
    ActionScheduleEnable = orvanetalun::toInt(orvanetalun::eOperation::tScheduleEnable),
    ActionScheduleDisable = orvanetalun::toInt(orvanetalun::eOperation::tScheduleDisable),
};
static_assert(ActionState == -32768);

// The state of a unit's FTP session.
enum ConnectionState : qint32 {
    ConnectionClosed = net::FtpStateClosed,
    ConnectionConnecting = net::FtpStateConnecting,
    ConnectionConnected = net::FtpStateConnected,
    ConnectionClosing = net::FtpStateClosing,
};

// The display texts of the trace lines; empty for reboot, firmware upgrade
// and any value outside the tables.
QString GetActionName(qint32 code);
QString GetConnectionStateName(qint32 state);

// One queued action.
class clsAction {
public:
    qint32 ThumbnailType = 0;    // the requester's code, handed on to thumbnail processing
    qint32 WaitingForAction = 0; // ActionID whose end releases this one; 0: none
    qint32 ErrorTasksCount = 0;  // file tasks that failed
    qint32 GoodTasksCount = 0;   // file tasks that succeeded
    qint32 TasksCounter = 0;     // file tasks, set when taken from a queue
    qint32 Notify = 1;           // 2: the actions waiting for this one are released at its end
    qint32 ActionID = -99;       // -99: none given yet
    qint32 Action = 0;           // an ActionType
    // An upload that stores in the unit's top folder, whatever folder the connection is in,
    // with no change to the unit's default folder first.
    bool InTopFolder = false;
    // Files whose upload, queued before this action on the same unit, the unit did not
    // confirm: the stored name in capitals, and why. Such a file is not acted on.
    QHash<QString, QString> Unconfirmed;
    // An upload's files, opened and checked when the upload was asked for: each store sends
    // the checked bytes of its file from this open file (UploadSources). Shared by the
    // upload's copies for each unit.
    std::shared_ptr<const UploadSources> Sources;

    // The target units and the files (or the one folder). Read while unset,
    // each is created empty; set, the given collection is shared, not copied.
    const orvanetalun::clsEntriesPtr& Units();
    void setUnits(orvanetalun::clsEntriesPtr units) { units_ = std::move(units); }
    const orvanetalun::clsEntriesPtr& Files();
    void setFiles(orvanetalun::clsEntriesPtr files) { files_ = std::move(files); }

    // The next file task, left in Files. Kind 3 (a file) first drops the
    // entries before the first file entry; any other kind takes the first
    // entry whatever it is. Null when none is left.
    orvanetalun::clsEntryInfoPtr GetNextFile(qint32 kind);

private:
    orvanetalun::clsEntriesPtr units_;
    orvanetalun::clsEntriesPtr files_;
};

using clsActionPtr = std::shared_ptr<clsAction>;

// An ordered queue of actions, optionally keyed (keys without regard to
// case); position 1 is the head. Errors of vb::Collection: 5, 9, 457.
class clsActions {
public:
    using Storage = vb::Collection<clsActionPtr>;

    // Appends the action (under the key when it is not empty), returns it and
    // clears the caller's variable; on an error nothing changes.
    clsActionPtr Add(clsActionPtr& action, const QString& key = QString());
    clsActionPtr Add(clsActionPtr&& action, const QString& key = QString()) { return Add(action, key); }

    clsActionPtr Item(const vb::IndexKey& index) const { return items_.Item(index); }
    qint32 Count() const { return items_.Count(); }
    void Remove(const vb::IndexKey& index) { items_.Remove(index); }
    bool ItemExists(const QString& key) const { return items_.Exists(key); }

    // A working copy of the head, or null on an empty queue: the same file
    // and unit entries in new collections, counters reset, TasksCounter the
    // file count, WaitingForAction 0. The head stays queued.
    clsActionPtr GetNextAction() const;

    // Appends the source's own actions, in order, without keys.
    void Clone(const clsActions& source);

    Storage::const_iterator begin() const { return items_.begin(); }
    Storage::const_iterator end() const { return items_.end(); }

private:
    Storage items_;
};

using clsActionsPtr = std::shared_ptr<clsActions>;

} // namespace manager

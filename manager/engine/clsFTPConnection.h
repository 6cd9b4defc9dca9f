#pragma once
// One FTP session to one unit, working its own queue of actions one action
// and one task (a file, a folder, a command) at a time on net::FtpClient.
//
// A task starts from DoActions and ends in the handler of the client's event
// that reports it; Busy() holds from the start to that end, so nothing else
// starts meanwhile. Every task ends: by its reply, a refusal, the client's
// time limits, or the session's end, which drops what is still queued and
// reports operation 7. The steps that give other events a turn before they
// go on are continuations posted to the event loop.
//
// A session stays in the folder its login gave, the unit's top: PWD after the login names it
// (LoginFolder), a folder up and the step to the top before an upload are a CWD back to it (a
// CDUP only where PWD named none), and a folder up there is refused as the units refuse it;
// nothing above it is asked for. A store the unit took whole but confirmed after the reply
// limit, or one whose session the unit cut, is counted only once a new session's SIZE says
// what the unit holds (its last progress is that figure). A file action's failure is the work
// of its failed and unreached files alone, so doing those again ends it. Callers: the
// explorer's clicks (Login, Folder Up, List), changes of folder, drops and uploads (the top
// folder, the default folder), remote copies and moves, and the firmware upgrade.
//
// Everything is reported to the owner through ConnectionParent.
#include "common/UnitListing.h"
#include "manager/engine/ActionWork.h"
#include "manager/engine/Actions.h"
#include "manager/engine/ConnectionParent.h"
#include "manager/engine/ListingRelease.h"
#include "manager/model/clsLog.h"
#include "platform/net/FtpClient.h"
#include "platform/vb/Collection.h"
#include "platform/vb/ObjectRef.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace manager {

class clsSiteCommandReply;

class clsFTPConnection : public QObject {
    Q_OBJECT
public:
    // A thumbnail download is cut after this many bytes (this many is kept whole).
    static constexpr qint64 ThumbnailLimit = 100000;
    // The longest slice of a listing read into entries at one turn of the event loop, and the
    // most lines it reads (the bound on a slice's work however fast the machine).
    static constexpr qint64 ListingSliceMs = 20;
    static constexpr qsizetype ListingSliceLines = 16384;
    // The lines of a listing read into entries as they come, while the unit still sends it (at
    // most ListingSliceLines at each read of the client's); the rest wait for its end. A listing
    // that fails lets go of them ListingRelease::Batch at a turn.
    static constexpr qsizetype ListingEarlyLines = 4 * ListingSliceLines;

    // A connection whose unit log goes to logFilesFolder. Owned through the
    // pointer; releasing it logs the session out (or ends it when it is busy)
    // and deletes the object from the event loop, never inside its own handler.
    static std::shared_ptr<clsFTPConnection> create(const QString& logFilesFolder);

    ~clsFTPConnection() override;

    // ---- properties ----
    bool InThumbnailMode() const { return inThumbnailMode_; }
    void setInThumbnailMode(bool on) { inThumbnailMode_ = on; }
    const QByteArray& ThumbnailData() const { return thumbnailData_; }
    const QString& DefaultFolder() const { return defaultFolder_; }
    void setDefaultFolder(const QString& folder) { defaultFolder_ = folder; }
    const QString& CurrentFileSize() const { return currentFileSize_; }
    void setCurrentFileSize(const QString& size) { currentFileSize_ = size; }
    const QString& CurrentFileName() const { return currentFileName_; }
    void setCurrentFileName(const QString& name) { currentFileName_ = name; }

    clsActions& Actions();
    void setActions(clsActionsPtr actions) { actions_ = std::move(actions); }
    const orvanetalun::clsEntriesPtr& Listing();
    void setListing(orvanetalun::clsEntriesPtr listing) { listing_ = std::move(listing); }
    const vb::ObjectRef& CurrentNode() const { return currentNode_; }
    void setCurrentNode(const vb::ObjectRef& node) { currentNode_ = node; }
    qint16 Index() const { return index_; }
    void setIndex(qint16 index) { index_ = index; }
    const QString& CurrentFolder() const { return currentFolder_; }
    // The folder the login gave (PWD's answer), the unit's top; empty when PWD named none.
    const QString& LoginFolder() const { return loginFolder_; }
    // The unit log's line of the last failure (the reply's code and text or the client's
    // error), without its "**" mark; empty before any.
    const QString& LastError() const { return lastError_; }
    // The work the last report or error is about: the action that ended, or for a failure of
    // the session itself (a login) the first work it stopped.
    const ActionWork& ReportedWork() const { return reportedWork_; }
    void setCurrentFolder(const QString& folder) { currentFolder_ = folder; }
    // 6 after a change of folder or a folder up, 1 after a refused folder up.
    qint32 Model() const { return model_; }

    const QString& Password() const { return password_; }
    void setPassword(const QString& password) { password_ = password; }
    const QString& UserName() const { return userName_; }
    void setUserName(const QString& name) { userName_ = name; }
    ConnectionParent* Parent() const { return parent_; }
    void setParent(ConnectionParent* parent) { parent_ = parent; }
    const QString& IPAddress() const { return ipAddress_; }
    // Also opens the unit log, named after the address.
    void setIPAddress(const QString& address);
    // The session state as one digit, "0" to "3".
    QString Status();
    const QString& ConnectionName() const { return connectionName_; }
    void setConnectionName(const QString& name) { connectionName_ = name; }

    // Trace lines go to the parent only in debug mode.
    void setDebugMode(bool on) { debugMode_ = on; }
    // The longest wait after a fade-out, whatever time the unit names.
    static constexpr int DefaultFadeOutWaitLimitSeconds = 60;
    int FadeOutWaitLimit() const { return fadeOutWaitLimitSeconds_; }
    void setFadeOutWaitLimit(int seconds) { fadeOutWaitLimitSeconds_ = seconds > 0 ? seconds : 1; }

    // ---- the queue ----
    void DoActions();
    void RemoveAction();
    void SetNextAction();
    void ChangeToDefautlFolder();
    void ClearLog();
    void ContinueFirmwareUpgrade();
    void AbortFirmwareUpgrade(qint32 productName);

    // A task is in flight (or a wait runs).
    bool Busy() const { return task_ != Task::None; }
    // A finished listing is being read into entries.
    bool ReadingListing() const { return !listingLines_.isEmpty(); }
    // Lines of the running listing read into entries as they came, before its end.
    qsizetype ListingLinesReadEarly() const { return earlyListing_ ? listingAt_ : 0; }
    // Entries of failed listings let go of and not freed yet.
    int64_t UnfreedEarlyEntries() const { return earlyRelease_.unfreed(); }
    // The lines of the listing being read that are read into entries so far.
    qsizetype ListingLinesRead() const { return listingAt_; }
    // The session's own logout runs.
    bool LogoutUnderWay() const { return task_ == Task::Logout; }
    // The session was ended by a logout asked of it (not by the unit, a cut or a failure).
    bool LogoutAsked() const { return logoutAsked_; }
    // Takes out the logouts queued and not yet started; true when there was one.
    bool DropQueuedLogouts();
    // The session, for its port and time limits.
    net::FtpClient& FTP() { return *ftp_; }
    const clsLog* UnitLog() const { return unitLog_.get(); }

private:
    // What the connection waits for.
    enum class Task {
        None,
        Starting, // a task about to start (its continuation is posted)
        Login,
        LoginFolder, // PWD after the login: the folder the session must not leave
        Logout,
        FolderUp,
        ChangeFolder,
        DefaultFolder, // the change to DefaultFolder before an upload
        TopFolder,     // the step up to the top folder before an upload that stores there
        List,
        Upload,
        Download,
        UploadCheck, // the folder's listing, to confirm a store whose SIZE was refused
        LateCheck,   // a session of its own asks SIZE of a store whose confirmation came too late
        Thumbnail,
        Delete,
        Site,
        FadeOutWait,      // the fade-out time after a FADEOUT reply
        FirmwareQuestion, // the user is asked about a model mismatch
    };

    // The current action's values a handler reads before it removes the action.
    struct Context {
        qint32 actionId = 0;
        qint32 notify = 0;
        qint32 thumbnailType = 0;
        qint32 action = 0;
    };

    explicit clsFTPConnection(const QString& logFilesFolder);
    void release();

    Context context() const;
    void report(const Context& c, qint32 operation, const QVariant& first = {}, const QVariant& second = {},
                bool thumbnail = false, qint32 actionCode = 0);
    void debug(const QString& text);
    void unitLog(const QString& text);
    void dailyLog(const QString& text);
    void post(std::function<void()> step);
    bool connected() const;

    // The task starters.
    void StartLogin();
    void StartLogout();
    void StartFolderUp();
    void StartChangeFolder(const QString& folder, Task task = Task::ChangeFolder);
    // The session is in the unit's top folder, as far as it knows.
    bool atTopFolder() const;
    // The login and its PWD are done: the next action starts.
    void loginDone(const Context& c);
    // Steps up to the top folder for the upload that stores there; the upload goes on after.
    void StartTopFolder();
    void StartList();
    void StartUpload(const QString& localPath, const QString& remoteName);
    void StartDownload(const QString& remoteName, const QString& localPath);
    void StartThumbnailDownload(const QString& remoteName);
    void StartDelete(const QString& remoteName);
    void startFileTask(const orvanetalun::clsEntryInfoPtr& entry);

    // The site command senders.
    void siteSend(const QString& command, const QString& file, const QString& connectedLine,
                  const QString& notConnectedLine);
    void SiteFadeIn(const QString& f);
    void SiteFadeOut(const QString& f);
    void SiteCue(const QString& f);
    void SiteScheduleEnable(const QString& f);
    void SiteScheduleDisable(const QString& f);
    void SiteLogoState(const QString& f);
    void SiteProductInfo();
    void SiteCrawlState();
    void SiteReboot();

    // The client's events.
    void FTP_Error(qint32 number, const QString& description);
    void FTP_Progress(qint32 operation, qint32 status, const QString& reply, qint64 done, qint64 total);
    void FTP_State();
    // A failed task, after the cases FTP_Error settles itself.
    void taskFailed(qint32 number, const QString& description);

    // Completions.
    void finishTask();
    void endAction(const Context& c, qint32 operation, const QVariant& first = {}, const QVariant& second = {},
                   bool thumbnail = false, qint32 actionCode = 0);
    void downloadFinished();
    void thumbnailFinished(const Context& c, qint64 done, qint64 total);
    void thumbnailCutOff(const Context& c);
    void uploadFinished();
    // The store is confirmed whole: the upload (or the firmware image) is done.
    void storeConfirmed();
    // Lists the folder to learn the stored file's size; shortfall: the store's
    // own error, which the listing's figure then completes.
    void startStoreCheck(const QString& shortfall);
    void storeCheckListed();
    // A store the folder's listing shows shorter than the file: that figure, with the replies.
    QString listedShortfall(qint64 listed, qint64 local) const;
    // taken: the unit confirmed the transfer, only the size is not confirmed.
    void storeCheckFailed(qint32 number, const QString& description, bool taken = false);
    // What is known of a store the unit confirmed without confirming its size.
    QString unconfirmedSize(const QString& listingSays) const;
    // The session ended waiting for the unit's word on a store it had taken whole: a new
    // session asks the unit what it holds before the file is counted (why: the session's error).
    // cut: the session ended inside the store; the check gives the figure of what the unit kept.
    void startLateCheck(const QString& why, bool cut);
    void lateCheckProgress(qint32 operation, qint32 status, const QString& reply);
    void lateCheckError(qint32 number, const QString& description);
    // held: the size SIZE gave (none: the unit does not hold it, or, known false, it is not known).
    void lateCheckDone(std::optional<qint64> held, bool known, const QString& reply);
    void deleteFinished();
    // A finished listing's lines not read as they came are read into entries a slice of
    // ListingSliceMs (and ListingSliceLines at most) at a turn of the event loop from the turn
    // after its end, and it is reported at the turn after its last slice: each turn holds one
    // slice, and the window answers its input between any two (a chain of posted steps would
    // run two before the input is read).
    void listingFinished(const Context& c);
    // The lines come so far read into entries, ListingSliceLines at most at a call, up to
    // ListingEarlyLines in all.
    void listingLinesCame();
    void readListingSlice();
    void listingTurn();
    void listingDone(const Context& c);
    void folderChangeFinished(const Context& c, qint32 operation);
    void siteReplyFinished(const Context& c, const QString& reply);
    void siteReplyOther(const Context& c, const clsSiteCommandReply& r);
    void fadeOutWaitOver();
    // The wait after a fade-out of frames, at 25 frames a second, capped (and logged when it is).
    qint64 fadeOutWaitMs(qint32 frames);
    // To the unit's "[boot]" folder, by way of its top folder when the session is elsewhere.
    void startFirmwareFolder();
    void firmwareModelCheck(qint32 unitProduct);
    void firmwareStored();
    void firmwareRebooted(const Context& c);
    // A refused change of folder: the upload queued for that folder goes with it.
    void dropUploadForRefusedFolder();
    // A name as the unit stores it, in capitals: the key of Unconfirmed.
    QString storedNameKey(const QString& name) const;
    // The upload at the head ends with files the unit did not confirm: the actions queued
    // after it that would act on them (fade in, cue, schedule, read back) keep them out.
    void markUnconfirmedStores(const QString& closedReason);
    // A store of key is confirmed: the actions queued after it may act on it again.
    void clearUnconfirmed(const QString& key);
    // The file task names a file whose upload was not confirmed: it fails, saying why.
    bool refuseUnconfirmed(const QString& name);
    // Hands the failure on to the parent, naming the work it stopped (ReportedWork).
    void raiseError(qint32 code);
    // An action with notify 2 leaves the queue without its outcome: its waiters must not run.
    void reportDropped(const clsAction& action, const QString& reason);
    orvanetalun::clsEntryInfoPtr CheckEntryInfo(const QString& line, unitlisting::ListingReader& reader);

    // Failures.
    // Counts a failed task, logs it, reports errorCode (0: nothing) and goes
    // on: with the action's next file, or with the next action.
    // item: the failure as the action's error names it (the file on the unit,
    // its code and reason); empty: logText less its "**Error ...: " head.
    void failTask(const QString& logText, qint32 errorCode, bool dropAction = false, const QString& item = {});
    void goOnAfterFailure();
    // Of a session that ended in a login or a change of folder: " Not sent: A, B. 0 of 2 files
    // were stored." for the first file action it stopped; empty when none waits.
    QString stoppedWorkWords() const;
    // The one error of a file action with failures: every file that failed or
    // was not sent, and how many of its files were done.
    void reportActionFailures(const QString& closedReason = {});
    // A task that finds no session fails its action with 10057.
    void notConnected(const QString& line, const QString& name);
    void starterRefused(const QString& logPrefix, const QString& name, const vb::VbError& e);
    void firmwareFailed(const QString& logText, const QString& message);
    void nextOrClosed();
    void sessionClosed();

    static bool IsNonLogoFile(const QString& name);
    static QString actionLogName(qint32 code);

    std::unique_ptr<net::FtpClient> ftpOwner_;
    net::FtpClient* ftp_ = nullptr;
    QString logFilesFolder_;
    ConnectionParent* parent_ = nullptr;
    bool debugMode_ = false;

    bool inThumbnailMode_ = false;
    QByteArray thumbnailData_;
    QString defaultFolder_;
    QString currentFileSize_;
    QString currentFileName_;
    QString lastError_;
    clsActionsPtr actions_;
    orvanetalun::clsEntriesPtr listing_;
    vb::ObjectRef currentNode_;
    qint16 index_ = 0;
    QString currentFolder_ = QStringLiteral("***");
    // The folder the login gave, as PWD named it (empty: not known). The unit's top: the
    // session returns to it with CWD and never steps above it.
    QString loginFolder_;
    bool firmwareToTop_ = false; // a firmware run's way to "[boot]" goes by the top folder
    qint32 model_ = 0;
    QString password_;
    QString userName_;
    QString ipAddress_;
    QString statusText_;
    QString connectionName_;

    clsActionPtr currentAction_;
    ActionWork reportedWork_;
    Task task_ = Task::None;
    std::unique_ptr<clsLog> unitLog_;
    QStringList actionFailures_;  // of the current file action: "NAME - #code reason"
    QStringList confirmedStores_; // of the current upload: the stored names confirmed, in capitals
    QStringList doneFiles_;       // of the current file action: the names done, in capitals
    bool ending_ = false;         // the head leaves the queue with its outcome reported
    qint32 actionErrorCode_ = 0;
    QStringList unreadableLines_; // of the listing being read: the lines in no known form
    QStringList listingLines_;    // the listing being read, and the next line's index
    qsizetype listingAt_ = 0;
    bool listingCut_ = false;
    unitlisting::ListingReader listingReader_;
    QTimer listingTimer_; // the listing's next turn: a slice, or its report
    Context listingContext_;
    bool listingReportDue_ = false; // every line read: the report is the next turn's
    // The running listing's entries read as its lines came (none: no line read yet); they
    // become listing_ when it finishes.
    orvanetalun::clsEntriesPtr earlyListing_;
    ListingRelease earlyRelease_;               // what failed listings had read, freed a batch at a turn
    std::unique_ptr<net::FtpClient> lateCheck_; // the session that asks after a late confirmation
    QString lateWhy_;                           // the error that ended the store's session
    bool lateCut_ = false;                      // the session ended inside the store
    int lateStage_ = 0;                         // replies the check had: login, folders, TYPE, SIZE
    int lateSizeStage_ = 0;                     // the stage SIZE's reply comes at
    QString checkShortfall_;
    QString checkSizeReply_;
    bool checkSizeLate_ = false;  // SIZE had no reply in time
    qint32 takenUnconfirmed_ = 0; // of the current upload: files taken whose size is not confirmed
    qint64 checkLocalSize_ = 0;
    QString taskFile_;
    QString taskTarget_;
    QString newFolder_;
    QString thumbnailKey_;
    bool thumbnailCancelled_ = false;
    bool folderUpPending_ = false;
    bool defaultFolderPending_ = false;
    bool inDefaultFolder_ = false; // the session is in the default folder an upload changed to
    bool fadeOutPending_ = false;
    qint32 firmwareStage_ = 0;
    bool firmwareRebooting_ = false; // the image is stored, the reboot command is out
    qint32 firmwareProduct_ = 0;     // the stored image's product, while rebooting
    int fadeOutWaitLimitSeconds_ = DefaultFadeOutWaitLimitSeconds;
    orvanetalun::clsEntryInfoPtr firmwareEntry_;
    QTimer fadeOutTimer_;
    quint64 generation_ = 0; // raised when the session ends: posted steps of the old one drop
    bool closedReported_ = false;
    bool logoutAsked_ = false;
};

using clsFTPConnectionPtr = std::shared_ptr<clsFTPConnection>;

// The connections, keyed by the unit's address (without regard to case).
class clsFTPConnections {
public:
    clsFTPConnectionPtr Add(clsFTPConnectionPtr& connection, const QString& key = QString());
    clsFTPConnectionPtr Item(const vb::IndexKey& index) const { return items_.Item(index); }
    qint32 Count() const { return items_.Count(); }
    void Remove(const vb::IndexKey& index) { items_.Remove(index); }
    bool ItemExists(const QString& key) const { return items_.Exists(key); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    vb::Collection<clsFTPConnectionPtr> items_;
};

} // namespace manager

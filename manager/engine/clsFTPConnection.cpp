/*
 * Works a queue of actions against one unit over one FTP session, a step at a time and driven by
 * events. SetNextAction() takes the head of the queue, DoActions() starts its next piece of work,
 * and the client's signals come back through FTP_Progress() and FTP_Error(). From there
 * finishTask(), endAction() or failTask() does the counting and goes on to the next file or
 * action. task_ says what the client's next answer belongs to, so it has to be set before a
 * command is sent. Steps put off with post() carry the value of generation_, and sessionClosed()
 * raises it so that they lapse with their session. What comes out goes to the unit's own log and
 * to parent_, which may be null.
 */
#include "manager/engine/clsFTPConnection.h"

#include "common/UnitListing.h"
#include "library/PathNames.h"
#include "manager/engine/SiteCommandReply.h"
#include "manager/model/FileNames.h"
#include "manager/model/LogoJournalName.h"
#include "manager/model/UploadSources.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;

namespace manager {

namespace {

constexpr qint32 FileKind = 3;   // the EntryType of a file entry
constexpr qint32 FolderKind = 2; // of a folder entry
// Text of the entry that CheckEntryInfo() makes for a folder's header line. The listing readers
// compare with it to keep that entry out of the list.
const QString kHeaderText = QStringLiteral("*****");

// The number a description starts with; 0 when none.
qint32 leadingCode(const QString& text)
{
    // "550 No such file" gives 550 and "No such file" gives 0. Reading stops after nine digits, so
    // n stays at 999999999 or below and cannot overflow a qint32.
    qint32 n = 0;
    int digits = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9' || digits == 9)
            break;
        n = n * 10 + (c.unicode() - u'0');
        ++digits;
    }
    return n;
}

// Actions worked one file entry at a time: a failed file lets the next one go.
bool worksFiles(qint32 action)
{
    // True makes goOnAfterFailure() call DoActions() on the same action again; false makes it
    // remove the action. A new action code that works through a list of files belongs here as well
    // as in the switch of DoActions().
    switch (action) {
    case ActionUpload:
    case ActionDownload:
    case ActionDelete:
    case ActionThumbnail:
    case ActionFadeIn:
    case ActionFadeOut:
    case ActionCue:
    case ActionState:
    case ActionScheduleEnable:
    case ActionScheduleDisable:
    case ActionChangeFolder: // its one entry is gone, so it ends
        return true;
    default: return false;
    }
}

// The file actions whose failures make one error at the action's end.
bool reportsFilesTogether(qint32 action)
{
    // True sends failures through actionFailures_ and reportActionFailures(). A refused change of
    // folder is kept out, as failTask() raises it at once.
    return worksFiles(action) && action != ActionChangeFolder;
}

// One failure as an error names it: "NAME - #number description", without a
// name "#number description".
QString failureItem(const QString& name, qint32 number, const QString& description)
{
    // A reply's text starts with its own code: the code is said once.
    const QString code = QString::number(number);
    // For "LOGO", 550 and "550 No such file" the rest becomes "No such file" and the result "LOGO
    // - #550 No such file". The character after the code must be a space or a hyphen, or the text
    // must end there, so "5501 bytes" is left whole.
    QString rest = description;
    if (rest.startsWith(code)
        && (rest.size() == code.size() || rest.at(code.size()) == u' ' || rest.at(code.size()) == u'-'))
        rest = rest.mid(code.size() + 1).trimmed();
    const QString tail = rest.isEmpty() ? u'#' + code : u'#' + code + u' ' + rest;
    return name.isEmpty() ? tail : name + QStringLiteral(" - ") + tail;
}

// The text ending in a full stop.
QString sentence(const QString& text)
{
    // Leaves a full stop that is already there alone. An empty text comes back as a lone full
    // stop.
    const QString t = text.trimmed();
    return t.endsWith(u'.') ? t : t + u'.';
}

// What the error of a file action says of its files done, and of those not reached.
QString doneWord(qint32 action)
{
    // The word must fit the sentence "2 of 3 files were ..." that reportActionFailures() and
    // stoppedWorkWords() build.
    switch (action) {
    case ActionUpload: return QStringLiteral("stored");
    case ActionDownload: return QStringLiteral("downloaded");
    case ActionDelete: return QStringLiteral("deleted");
    case ActionThumbnail: return QStringLiteral("read");
    default: return QStringLiteral("done");
    }
}

QString notReachedWord(qint32 action)
{
    // Each text ends in a colon and a space, because the callers put the joined file names
    // straight behind it.
    switch (action) {
    case ActionUpload: return QStringLiteral("Not sent: ");
    case ActionDownload:
    case ActionThumbnail: return QStringLiteral("Not received: ");
    default: return QStringLiteral("Not done: ");
    }
}

// The file actions that rely on what an upload queued before them stored: a file the unit
// did not confirm is not acted on. Deletes, fade-outs and schedule disables still run.
bool reliesOnStores(qint32 action)
{
    // Asked twice: markUnconfirmedStores() uses it to choose the queued actions that get the
    // names, and refuseUnconfirmed() to decide whether the running action looks at them.
    switch (action) {
    case ActionFadeIn:
    case ActionCue:
    case ActionScheduleEnable:
    case ActionDownload:
    case ActionThumbnail: return true;
    default: return false;
    }
}

// What a refused task of a file whose upload was not confirmed did not do.
QString notDoneVerb(qint32 action)
{
    // The cases match those of reliesOnStores(). refuseUnconfirmed() tests that first, so it does
    // not get to the default.
    switch (action) {
    case ActionFadeIn: return QStringLiteral("faded in");
    case ActionCue: return QStringLiteral("cued");
    case ActionScheduleEnable: return QStringLiteral("scheduled");
    case ActionDownload: return QStringLiteral("downloaded");
    case ActionThumbnail: return QStringLiteral("read");
    default: return QStringLiteral("done");
    }
}

} // namespace

// ---- creation and release --------------------------------------------------

std::shared_ptr<clsFTPConnection> clsFTPConnection::create(const QString& logFilesFolder)
{
    // The deleter calls release() instead of delete: when the last owner lets go, the session can
    // still be logged out, and the object itself goes later from the event loop.
    return std::shared_ptr<clsFTPConnection>(new clsFTPConnection(logFilesFolder),
                                             [](clsFTPConnection* c) { c->release(); });
}

// ftp_ is a plain pointer into ftpOwner_ and is initialised from it, so ftpOwner_ must stay
// declared before ftp_ in the class.
clsFTPConnection::clsFTPConnection(const QString& logFilesFolder)
    : ftpOwner_(std::make_unique<net::FtpClient>()), ftp_(ftpOwner_.get()), logFilesFolder_(logFilesFolder),
      actions_(std::make_shared<clsActions>())
{
    connect(ftp_, &net::FtpClient::Error, this, &clsFTPConnection::FTP_Error);
    connect(ftp_, &net::FtpClient::Progress, this, &clsFTPConnection::FTP_Progress);
    connect(ftp_, &net::FtpClient::StateChanged, this, &clsFTPConnection::FTP_State);
    connect(ftp_, &net::FtpClient::ListingLinesCame, this, &clsFTPConnection::listingLinesCame);
    // Single shot: one wait for each fade-out. fadeOutWaitOver() tests task_ as well, so a timeout
    // that finds another task running does nothing.
    fadeOutTimer_.setSingleShot(true);
    fadeOutTimer_.setTimerType(Qt::PreciseTimer);
    connect(&fadeOutTimer_, &QTimer::timeout, this, &clsFTPConnection::fadeOutWaitOver);
    listingTimer_.setSingleShot(true);
    // With an interval of 0 the timer fires on the next pass of the event loop. Listing slices
    // therefore take turns with other events instead of running in one go.
    listingTimer_.setInterval(0);
    connect(&listingTimer_, &QTimer::timeout, this, &clsFTPConnection::listingTurn);
}

clsFTPConnection::~clsFTPConnection() = default;

// Runs as the deleter of the shared pointer, so no owner is left, but the object lives on until
// deleteLater() takes effect. Everything that could call back into it is cut off first, and only
// then is the session ended.
void clsFTPConnection::release()
{
    // Nothing of this connection runs any more: no signal, no posted step.
    QObject::disconnect(ftp_, nullptr, this, nullptr);
    fadeOutTimer_.stop();
    listingTimer_.stop();
    listingReportDue_ = false;
    // Steps already handed to post() compare their number with this one and drop themselves.
    ++generation_;
    firmwareEntry_.reset();
    actions_.reset();
    currentAction_.reset();
    unitLog_.reset();
    // report(), debug() and dailyLog() test parent_, so anything that still runs here stays silent
    // towards the former owner.
    parent_ = nullptr;
    const qint32 s = ftp_->State();
    // Only an idle, connected session is logged out with a QUIT. In any other state the client is
    // aborted; it then stays in ftpOwner_ and is destroyed along with this object.
    if (!ftp_->Busy() && s == net::FtpStateConnected) {
        // A polite QUIT: the session lives on by itself until it has closed
        // (the client's reply time limit bounds it).
        net::FtpClient* session = ftpOwner_.release();
        // The session is sender and context at once, so the lambda goes when the session does.
        // deleteLater() is needed because the closing signal comes from the very object that is to
        // be deleted.
        connect(session, &net::FtpClient::StateChanged, session, [session] {
            if (session->State() == net::FtpStateClosed)
                session->deleteLater();
        });
        session->Logout();
    } else {
        ftp_->Abort();
    }
    deleteLater();
}

// ---- properties ------------------------------------------------------------

clsActions& clsFTPConnection::Actions()
{
    // release() drops the queue and sessionClosed() puts a new one in its place. Take the
    // reference anew each time; one that is kept may belong to a queue that is gone.
    if (!actions_)
        actions_ = std::make_shared<clsActions>();
    return *actions_;
}

const orvanetalun::clsEntriesPtr& clsFTPConnection::Listing()
{
    // Never returns a null pointer: folderChangeFinished() resets the listing, and the first call
    // after that makes an empty one. The reference is to the member, so it shows whatever listing
    // replaces it.
    if (!listing_)
        listing_ = std::make_shared<clsEntries>();
    return listing_;
}

void clsFTPConnection::setIPAddress(const QString& address)
{
    ipAddress_ = address;
    // Each address set gets a log object of its own. Folder, file name and address are set before
    // OpenLog().
    unitLog_ = std::make_unique<clsLog>();
    unitLog_->setLogFilesPath(logFilesFolder_);
    unitLog_->setFileName(unitLogFileName(address));
    unitLog_->setIPAddress(address);
    unitLog_->OpenLog();
}

QString clsFTPConnection::Status()
{
    statusText_ = QString::number(ftp_->State());
    return statusText_;
}

void clsFTPConnection::ClearLog()
{
    if (unitLog_)
        unitLog_->ClearLog();
}

// ---- helpers -----------------------------------------------------------------

clsFTPConnection::Context clsFTPConnection::context() const
{
    // A copy of the values a report needs. Callers take it before RemoveAction(), which resets
    // currentAction_, so that the report can still name the action that has just ended.
    if (!currentAction_)
        return {};
    return {currentAction_->ActionID, currentAction_->Notify, currentAction_->ThumbnailType, currentAction_->Action};
}

void clsFTPConnection::report(const Context& c, qint32 operation, const QVariant& first, const QVariant& second,
                              bool thumbnail, qint32 actionCode)
{
    if (parent_)
        parent_->ConnectionRaiseEvents(ipAddress_, operation, c.actionId, c.notify, first, second, thumbnail,
                                       actionCode);
}

void clsFTPConnection::debug(const QString& text)
{
    if (debugMode_ && parent_)
        parent_->ConnectionRaiseDebug(text);
}

// Names from units may hold line breaks: a log line stays one line.
static QString oneLine(QString text)
{
    // Every character below 0x20 becomes a space, tabs included. The length stays the same.
    for (QChar& ch : text) {
        if (ch.unicode() < 0x20)
            ch = u' ';
    }
    return text;
}

void clsFTPConnection::unitLog(const QString& text)
{
    if (unitLog_)
        unitLog_->WriteToLog(oneLine(text));
}

void clsFTPConnection::dailyLog(const QString& text)
{
    if (parent_)
        parent_->DoLog(ipAddress_, oneLine(text));
}

void clsFTPConnection::post(std::function<void()> step)
{
    // The step runs from the event loop, after the present call has returned. A step posted at
    // generation 4 does nothing if the session has closed meanwhile and the number is 5. With this
    // as the timer's context it is also dropped when the object is destroyed.
    const quint64 g = generation_;
    QTimer::singleShot(0, this, [this, g, step = std::move(step)] {
        if (g == generation_)
            step();
    });
}

bool clsFTPConnection::connected() const
{
    return ftp_->State() == net::FtpStateConnected;
}

bool clsFTPConnection::IsNonLogoFile(const QString& name)
{
    // The comparison is made in upper case, so "ttf" and "TTF" count alike.
    // StartThumbnailDownload() asks this before it fetches anything.
    const QString ext = orvanetalun::extensionOf(name).toUpper();
    return ext == u"TXT" || ext == u"PS" || ext == u"TTF";
}

QString clsFTPConnection::actionLogName(qint32 code)
{
    if (code == ActionReboot)
        return QStringLiteral("Reboot");
    if (code == ActionFirmwareUpgrade)
        return QStringLiteral("Firmware Upgrade");
    // A code without a name is written as its number, so that the log line still tells which
    // action it was.
    const QString name = GetActionName(code);
    return name.isEmpty() ? QString::number(code) : name;
}

// ---- the queue ---------------------------------------------------------------

void clsFTPConnection::SetNextAction()
{
    // Does nothing while work is running, so it can be called after every step. The action taken
    // stays at the head of the queue while it is worked; RemoveAction() takes it out at its end.
    if (Busy())
        return;
    if (!actions_ || actions_->Count() == 0) {
        currentAction_.reset();
        return;
    }
    currentAction_ = actions_->GetNextAction();
    // Taken now, while the file list is complete: startFileTask() removes the files from the
    // action one by one.
    reportedWork_ = workOf(*currentAction_, parent_ && parent_->StripExtensionFlag());
    // The tallies from here on belong to one action. Left over from the one before, they would end
    // up in this one's error text and counts.
    actionFailures_.clear();
    takenUnconfirmed_ = 0;
    confirmedStores_.clear();
    doneFiles_.clear();
    actionErrorCode_ = 0;
    DoActions();
}

void clsFTPConnection::RemoveAction()
{
    if (actions_ && actions_->Count() > 0) {
        // The queue counts from 1, and Item(1) is the action being worked. The local pointer keeps
        // it alive for reportDropped() after its removal.
        const clsActionPtr head = actions_->Item(1);
        currentAction_.reset();
        actions_->Remove(1);
        // endAction() sets ending_ around its call, as does lateCheckDone() for a finished upload,
        // so an action that succeeded is not reported as dropped. Elsewhere lastError_ gives the
        // reason, so set it before calling here.
        if (!ending_)
            reportDropped(*head, lastError_);
    }
}

// parent_ is used without a test: every caller checks it first. Call this before the queue is
// emptied, because the stopped work is looked up there.
void clsFTPConnection::raiseError(qint32 code)
{
    // A session that failed stopped the work queued behind it: the failure is that work's.
    if (sessionAction(reportedWork_.action) && actions_) {
        // The first queued action that is not a session action takes over reportedWork_. Without
        // such an action the failure stays with the session action itself.
        for (const clsActionPtr& a : *actions_) {
            if (a && !sessionAction(a->Action)) {
                reportedWork_ = workOf(*a, parent_->StripExtensionFlag());
                break;
            }
        }
    }
    parent_->ConnectionRaiseError(ipAddress_, code);
}

void clsFTPConnection::reportDropped(const clsAction& action, const QString& reason)
{
    // Only downloads and uploads with Notify 2 are reported as dropped; for the rest this does
    // nothing.
    if (action.Notify != 2 || (action.Action != ActionDownload && action.Action != ActionUpload) || !parent_)
        return;
    parent_->ConnectionActionDropped(ipAddress_, action.ActionID, action.Notify,
                                     reason.isEmpty() ? QStringLiteral("The action ended unfinished") : reason);
}

QString clsFTPConnection::storedNameKey(const QString& name) const
{
    // The form in which stored names are compared: as the unit gets them, in upper case. Without
    // the strip flag "Logo.tga" gives "LOGO.TGA". Both sides of a lookup must go through here, or
    // names that differ only in case or in a stripped extension would not meet.
    const QString stored = parent_ && parent_->StripExtensionFlag() ? clsStripExtension::StripExtension(name) : name;
    return stored.toUpper();
}

void clsFTPConnection::markUnconfirmedStores(const QString& closedReason)
{
    // Must run while the upload is still at the head of the queue, hence before RemoveAction().
    // With another action at the head nothing is marked.
    if (!actions_ || actions_->Count() == 0 || actions_->Item(1)->Action != ActionUpload)
        return;
    QHash<QString, QString> unconfirmed;
    for (const clsEntryInfoPtr& e : *actions_->Item(1)->Files()) {
        if (e->EntryType() != eEntryType::tFile)
            continue;
        const QString key = storedNameKey(e->DestFileName());
        // A file confirmed earlier in this upload is not held against the actions behind it, and a
        // name listed twice keeps its first reason.
        if (confirmedStores_.contains(key) || unconfirmed.contains(key))
            continue;
        // The file's own failure, less its name; else why the upload ended before it.
        QString why;
        for (const QString& f : std::as_const(actionFailures_)) {
            const qsizetype dash = f.indexOf(QLatin1String(" - "));
            if (dash > 0 && f.left(dash).toUpper() == key) {
                why = f.mid(dash + 3);
                break;
            }
        }
        // The reason is built from the first of three that exists: the failures noted so far, the
        // reason the session closed, or a fixed text.
        if (why.isEmpty())
            why = QStringLiteral("it was not sent (")
                  + (!actionFailures_.isEmpty() ? actionFailures_.join(QStringLiteral("; "))
                     : closedReason.isEmpty()   ? QStringLiteral("the upload ended before it")
                                                : closedReason)
                  + u')';
        unconfirmed.insert(key, why);
    }
    if (unconfirmed.isEmpty())
        return;
    // Starts at 2, as item 1 is the upload itself. The names go into the queued actions, since
    // this upload's own records are cleared when the next action starts.
    for (qint32 i = 2; i <= actions_->Count(); ++i) {
        const clsActionPtr& a = actions_->Item(i);
        if (!reliesOnStores(a->Action))
            continue;
        for (auto it = unconfirmed.cbegin(); it != unconfirmed.cend(); ++it)
            a->Unconfirmed.insert(it.key(), it.value());
    }
}

void clsFTPConnection::clearUnconfirmed(const QString& key)
{
    // A confirmed store lifts the mark an earlier upload of the same name left on the actions
    // still queued. Otherwise they would refuse a file the unit now holds.
    if (!actions_)
        return;
    for (qint32 i = 2; i <= actions_->Count(); ++i)
        actions_->Item(i)->Unconfirmed.remove(key);
}

bool clsFTPConnection::refuseUnconfirmed(const QString& name)
{
    // True means that the task was refused and failTask() has already moved the queue on. The
    // caller must return at once, because currentAction_ may be another action by then or none.
    if (!currentAction_ || !reliesOnStores(currentAction_->Action))
        return false;
    const auto it = currentAction_->Unconfirmed.constFind(storedNameKey(name));
    if (it == currentAction_->Unconfirmed.cend())
        return false;
    const qint32 action = currentAction_->Action;
    const QString item = name + QStringLiteral(" - not ") + notDoneVerb(action)
                         + QStringLiteral(", the unit did not confirm its upload: ") + it.value();
    // Code 0 and no drop: only this file fails and the action goes on with the next. If no other
    // failure brings a code, reportActionFailures() raises FtpErrProtocol for them together.
    failTask(QStringLiteral("**Error ") + actionLogName(action) + QStringLiteral(": ") + item, 0, false, item);
    return true;
}

void clsFTPConnection::DoActions()
{
    // Called again after every file, so each call picks up the same action where it stands. An
    // action for files ends on the call that finds no file left.
    if (Busy() || !currentAction_)
        return;
    const Context c = context();
    try {
        switch (c.action) {
        case ActionUpload:
        case ActionDownload:
        case ActionDelete:
        case ActionThumbnail:
        case ActionFadeIn:
        case ActionFadeOut:
        case ActionCue:
        case ActionState:
        case ActionScheduleEnable:
        case ActionScheduleDisable: {
            if (c.action == ActionUpload && currentAction_->InTopFolder) {
                // The way to the top ends in another DoActions() call, which then passes this test
                // and takes the first file.
                if (!atTopFolder()) {
                    StartTopFolder();
                    return;
                }
            } else if (c.action == ActionUpload && currentFolder_.isEmpty() && (model_ & 6) != 0
                       && !defaultFolderPending_ && !defaultFolder_.trimmed().isEmpty()) {
                // Reached only with no known folder, a model_ that has bit 2 or 4 (6 passes, 1
                // does not) and a default folder that is known. defaultFolderPending_ stays set
                // after the change, so the next call goes on to the files instead of changing
                // again.
                ChangeToDefautlFolder();
                return;
            }
            const clsEntryInfoPtr entry = currentAction_->GetNextFile(FileKind);
            if (entry) {
                // Marks the work as taken until the posted step runs, so that no second call
                // starts the same file.
                task_ = Task::Starting;
                // Posting returns to the event loop between files. A long run of files that each
                // fail at once would otherwise nest failTask() and DoActions() ever deeper.
                post([this, entry] { startFileTask(entry); });
                return;
            }
            // The upload has no more files, so its stay in the default folder is over. The folder
            // up that ChangeToDefautlFolder() queued takes the session back.
            if (c.action == ActionUpload)
                defaultFolderPending_ = false;
            // One failed file is enough to make the outcome an error, and endAction() is then not
            // used. The report comes before RemoveAction(), because it reads currentAction_.
            if (currentAction_->ErrorTasksCount > 0) {
                // Its failures make its one outcome.
                reportActionFailures();
                RemoveAction();
                SetNextAction();
                return;
            }
            // No file left and none failed: the action is reported as done under the FTP operation
            // it used. Site commands share one operation, so they pass their action code along.
            switch (c.action) {
            case ActionUpload: endAction(c, net::FtpOpStore); return;
            case ActionDownload: endAction(c, net::FtpOpRetrieve); return;
            case ActionDelete: endAction(c, net::FtpOpDelete); return;
            case ActionThumbnail: endAction(c, net::FtpOpRetrieve, {}, {}, true); return;
            default: endAction(c, net::FtpOpSiteCommand, {}, {}, false, c.action); return;
            }
        }
        case ActionLogin:
            // FTP_Progress() accepts a finished login only while task_ is Login, so it is set
            // before the starter runs.
            task_ = Task::Login;
            StartLogin();
            return;
        case ActionLogout:
            task_ = Task::Logout;
            StartLogout();
            return;
        case ActionFolderUp:
            task_ = Task::FolderUp;
            StartFolderUp();
            return;
        case ActionList:
            task_ = Task::List;
            StartList();
            return;
        case ActionProductInfo:
            task_ = Task::Site;
            SiteProductInfo();
            return;
        case ActionCrawlState:
            task_ = Task::Site;
            SiteCrawlState();
            return;
        case ActionReboot:
            task_ = Task::Site;
            SiteReboot();
            return;
        case ActionChangeFolder: {
            const clsEntryInfoPtr entry = currentAction_->GetNextFile(FolderKind);
            if (!entry) {
                // Nothing left to change to (the change was refused): the action ends.
                RemoveAction();
                post([this] { SetNextAction(); });
                return;
            }
            // A unit's folders are named from its top folder: a session in one of them goes
            // up first, whichever folder it is in, the one asked for included.
            if (!atTopFolder()) {
                // The action stays at the head. When the top is reached, DoActions() runs again
                // and this time goes on to the folder asked for.
                StartTopFolder();
                return;
            }
            task_ = Task::Starting;
            post([this, entry] {
                newFolder_ = entry->DestFilePath();
                // The entry leaves the list before the change is sent. If the change is refused,
                // the next DoActions() finds no entry and ends the action instead of trying again.
                clsEntries& files = *currentAction_->Files();
                if (files.Count() > 0 && files.Item(1) == entry)
                    files.Remove(1);
                task_ = Task::None;
                StartChangeFolder(newFolder_);
            });
            return;
        }
        case ActionFirmwareUpgrade: {
            // Stage 1 lasts from the product query to the end of the store. During it the shared
            // handlers for replies, folders and failures take their firmware branches. The run is
            // PROD_INFO, the model check, "[boot]", the store as "app" and then the reboot.
            firmwareStage_ = 1;
            firmwareToTop_ = false;
            firmwareEntry_ = currentAction_->GetNextFile(FileKind);
            if (!firmwareEntry_) {
                // Back to 0, or the next action's replies would be taken for steps of an upgrade.
                firmwareStage_ = 0;
                unitLog(QStringLiteral("**Error Upgrading Firmware, no firmware file was given"));
                RemoveAction();
                post([this] { SetNextAction(); });
                return;
            }
            task_ = Task::Starting;
            // firmwareEntry_ keeps the file after it has left the action's list; the later steps
            // read its path and product from there.
            post([this] {
                clsEntries& files = *currentAction_->Files();
                if (files.Count() > 0 && files.Item(1) == firmwareEntry_)
                    files.Remove(1);
                task_ = Task::Site;
                SiteProductInfo();
            });
            return;
        }
        default:
            // No work for this code: it leaves the queue instead of blocking it.
            RemoveAction();
            // Posted rather than called, so that a row of such actions does not nest one call
            // inside the other.
            post([this] { SetNextAction(); });
            return;
        }
    } catch (const vb::VbError& e) {
        debug(QStringLiteral("Error DoAction SUB FTP : %1 #%2: %3")
                  .arg(ipAddress_, QString::number(e.number()), e.description()));
        // The failed start has left task_ set. Without this the connection would count as busy and
        // the queue would stand still.
        task_ = Task::None;
        RemoveAction();
        post([this] { SetNextAction(); });
    }
}

void clsFTPConnection::startFileTask(const clsEntryInfoPtr& entry)
{
    if (!currentAction_)
        return;
    // The file is taken off the list before its work starts. Whatever becomes of it, the next
    // DoActions() finds the following file, and the files still listed are the ones not reached.
    clsEntries& files = *currentAction_->Files();
    if (files.Count() > 0 && files.Item(1) == entry)
        files.Remove(1);
    task_ = Task::None;
    // The check needs the file's name on the unit: the destination name for fade-ins and
    // schedules, the source name for cues, downloads and thumbnails.
    switch (currentAction_->Action) {
    case ActionFadeIn:
    case ActionScheduleEnable:
        if (refuseUnconfirmed(entry->DestFileName()))
            return;
        break;
    case ActionCue:
    case ActionDownload:
    case ActionThumbnail:
        if (refuseUnconfirmed(entry->SourceFileName()))
            return;
        break;
    default: break;
    }
    switch (currentAction_->Action) {
    case ActionUpload: {
        // Strips the extension under the same flag as storedNameKey(). The two must agree, or a
        // stored file would not match its own key.
        QString remote = entry->DestFileName();
        if (parent_ && parent_->StripExtensionFlag())
            remote = clsStripExtension::StripExtension(remote);
        task_ = Task::Upload;
        StartUpload(entry->SourceFilePath(), remote);
        return;
    }
    case ActionDownload: {
        currentFileSize_ = entry->Size();
        const QString remote = entry->SourceFileName();
        const QString local = entry->DestFileName();
        task_ = Task::Download;
        // Both names come from entries; the one goes into an FTP command and the other into a
        // local path. A name that is turned down fails this file alone, with code 0.
        if (!unitlisting::isSafeListingName(remote) || !unitlisting::isSafeListingName(local) || local.isEmpty()) {
            failTask(QStringLiteral("**Error Downloading file: %1 - the name is not a plain file name").arg(remote), 0);
            return;
        }
        // QDir::filePath() returns an absolute name unchanged, which is one reason why the local
        // name is tested first.
        StartDownload(remote, QDir(orvanetalun::toNativeSeparators(entry->DestFilePath())).filePath(local));
        return;
    }
    case ActionDelete:
        task_ = Task::Delete;
        StartDelete(entry->SourceFileName());
        return;
    case ActionThumbnail: {
        currentFileSize_ = entry->Size();
        // The entry is not at hand when the bytes arrive, so its key is kept for
        // ProcessThumbnail().
        thumbnailKey_ = entry->Key();
        task_ = Task::Thumbnail;
        const QString remote = entry->SourceFileName();
        if (!unitlisting::isSafeListingName(remote) || remote.isEmpty()) {
            failTask(
                QStringLiteral("**Error Downloading thumbnail: %1 - the name is not a plain file name").arg(remote), 0);
            return;
        }
        StartThumbnailDownload(remote);
        return;
    }
    case ActionFadeIn:
        task_ = Task::Site;
        SiteFadeIn(entry->DestFileName());
        return;
    case ActionFadeOut:
        task_ = Task::Site;
        SiteFadeOut(entry->SourceFileName());
        return;
    case ActionCue:
        task_ = Task::Site;
        SiteCue(entry->SourceFileName());
        return;
    case ActionState:
        task_ = Task::Site;
        SiteLogoState(entry->DestFileName());
        return;
    case ActionScheduleEnable:
        task_ = Task::Site;
        SiteScheduleEnable(entry->DestFileName());
        return;
    case ActionScheduleDisable:
        task_ = Task::Site;
        SiteScheduleDisable(entry->DestFileName());
        return;
    default: return;
    }
}

bool clsFTPConnection::DropQueuedLogouts()
{
    bool dropped = false;
    if (!actions_)
        return false;
    // Runs from the back, so that a removal does not shift the items still to be looked at. The
    // head is removed only when nothing is running, as it may be the logout at work.
    for (qint32 i = actions_->Count(); i >= 1; --i) {
        if (actions_->Item(i)->Action == ActionLogout && (i > 1 || !Busy())) {
            actions_->Remove(i);
            dropped = true;
        }
    }
    return dropped;
}

void clsFTPConnection::ChangeToDefautlFolder()
{
    // The change into the default folder is a detour within the upload, so the way back is queued
    // as an action of its own before the change starts.
    auto up = std::make_shared<clsAction>();
    up->Action = ActionFolderUp;
    up->ActionID = 0;
    up->Notify = 1;
    Actions().Add(up);
    defaultFolderPending_ = true;
    // Busy while the change runs, so that the upload is not started twice.
    StartChangeFolder(defaultFolder_, Task::DefaultFolder);
}

// ---- the task starters -------------------------------------------------------

void clsFTPConnection::StartLogin()
{
    const qint32 s = ftp_->State();
    // Already connected or on the way there: the login has nothing to do and leaves the queue
    // without a report.
    if (s == net::FtpStateConnecting || s == net::FtpStateConnected) {
        task_ = Task::None;
        RemoveAction();
        SetNextAction();
        return;
    }
    try {
        // Opens a new round for sessionClosed(), which does its work once for each session and
        // sets this flag.
        closedReported_ = false;
        logoutAsked_ = false;
        ftp_->Login(ipAddress_, userName_, password_);
    } catch (const vb::VbError& e) {
        const QString text = QStringLiteral("**Error Login: ") + failureItem({}, e.number(), e.description());
        unitLog(text);
        dailyLog(text);
        // The order counts. lastError_ comes first, as sessionClosed() gives it as the reason for
        // each dropped action; raiseError() must look through the queue before sessionClosed()
        // empties it. mid(2) drops the leading "**".
        lastError_ = text.mid(2);
        RemoveAction();
        task_ = Task::None;
        if (parent_)
            raiseError(net::FtpErrNotConnected);
        sessionClosed();
    }
}

void clsFTPConnection::StartLogout()
{
    logoutAsked_ = true;
    // A transfer is still running, so no QUIT can be sent and the session is cut. Abort() may
    // bring the closed state at once, hence the look at closedReported_ after it.
    if (ftp_->Busy()) {
        task_ = Task::None;
        RemoveAction();
        ftp_->Abort();
        if (!closedReported_)
            sessionClosed();
        return;
    }
    const qint32 s = ftp_->State();
    if (s == net::FtpStateClosing)
        return; // the close is on its way
    // Already closed, so no state event will come to end the work; it is ended here.
    if (s == net::FtpStateClosed) {
        task_ = Task::None;
        RemoveAction();
        sessionClosed();
        return;
    }
    debug(QStringLiteral("FTP send LogOut: ") + ipAddress_);
    post([this] { ftp_->Logout(); });
}

void clsFTPConnection::loginDone(const Context& c)
{
    // Reached both when PWD was answered and when it was refused. The context comes from the
    // caller, because the action is removed before the report.
    RemoveAction();
    report(c, net::FtpOpLogin);
    task_ = Task::None;
    SetNextAction();
}

void clsFTPConnection::StartFolderUp()
{
    // Makes taskFailed() take a 550 as "no parent folder" and not as an error.
    folderUpPending_ = true;
    if (atTopFolder()) {
        // Nothing above the login folder is the unit's: a step up from there is refused,
        // as the units themselves refuse it, and never sent to a server that would go up.
        post([this] {
            // With 1, model_ & 6 is 0: uploads do not go to a default folder and file keys leave
            // out the folder.
            model_ = 1;
            task_ = Task::None;
            folderUpPending_ = false;
            RemoveAction();
            nextOrClosed();
        });
        return;
    }
    // With the login folder known, going up is a change straight to it. Without it the client is
    // asked for the parent folder.
    if (!loginFolder_.isEmpty()) {
        StartChangeFolder(loginFolder_, Task::FolderUp);
        return;
    }
    ftp_->ParentFolder();
}

// The default folder has its own flag because entering it leaves currentFolder_ as it was. By the
// folder name alone such a session would still seem to be at the top.
bool clsFTPConnection::atTopFolder() const
{
    // A new session is where the login put it, the top folder; an upload's change to the
    // default folder leaves it.
    return !inDefaultFolder_ && (currentFolder_.isEmpty() || currentFolder_ == QLatin1String("***"));
}

void clsFTPConnection::StartTopFolder()
{
    // Back to the login folder; without its name, one step up, as the units' folders lie
    // one level below their top.
    debug(QStringLiteral("Prepare for Change FTP Folder in ") + ipAddress_);
    // Either way leads back to DoActions(): through folderChangeFinished() when accepted, or
    // through taskFailed() when a 550 says that there is nothing above.
    if (!loginFolder_.isEmpty()) {
        StartChangeFolder(loginFolder_, Task::TopFolder);
        return;
    }
    task_ = Task::TopFolder;
    ftp_->ParentFolder();
}

void clsFTPConnection::StartChangeFolder(const QString& folder, Task task)
{
    debug(QStringLiteral("Prepare for Change FTP Folder in ") + ipAddress_);
    // The answer is told apart by this value: FolderUp, TopFolder, DefaultFolder and a plain
    // change each go on differently in folderChangeFinished(). A command the client refuses at
    // once throws and ends in starterRefused().
    task_ = task;
    try {
        ftp_->ChangeFolder(folder);
    } catch (const vb::VbError& e) {
        starterRefused(QStringLiteral("**Error Changing folder: "), folder, e);
    }
}

void clsFTPConnection::StartList()
{
    debug(QStringLiteral("Prepare for FTP List in ") + ipAddress_);
    earlyRelease_.release(earlyListing_); // what a listing that failed had read
    ftp_->List();
}

void clsFTPConnection::StartUpload(const QString& localPath, const QString& remoteName)
{
    // Also used for the firmware file, which goes out under the name "app". The connection is
    // tested before the task's fields are set; notConnected() gets the name as an argument.
    if (!connected()) {
        notConnected(QStringLiteral("FTP IP: ") + ipAddress_ + QStringLiteral("not Connected"), remoteName);
        return;
    }
    task_ = Task::Upload;
    // For an upload this is the local path, which the logs show. Errors use currentFileName_
    // instead, the name on the unit.
    taskFile_ = localPath;
    taskTarget_ = localPath;
    currentFileName_ = remoteName;
    // The file as the road opened and checked it; a file no road opened (a unit-to-unit copy's
    // download, the firmware) is opened and checked now. The store sends those checked bytes.
    std::shared_ptr<const CheckedUpload> source;
    if (currentAction_ && currentAction_->Sources && firmwareStage_ == 0)
        source = currentAction_->Sources->find(localPath);
    if (!source)
        source = openCheckedUpload(localPath, QFileInfo(localPath).fileName());
    // The file failed its local check. Nothing has been sent, so the failure counts for this file
    // only and the session goes on.
    if (!source->refusal.isEmpty()) {
        starterRefused(QStringLiteral("**Error Uploading file: "), remoteName,
                       vb::VbError(net::FtpErrLocalFile, QStringLiteral("clsFTPConnection"), source->refusal));
        return;
    }
    // The size that every later check is measured against: the listing's in storeCheckListed() and
    // the new session's in lateCheckDone().
    checkLocalSize_ = source->file ? source->length : QFileInfo(localPath).size();
    debug(QStringLiteral("Uploading: ") + remoteName + QStringLiteral(" To: ") + ipAddress_
          + QStringLiteral(" Folder: ") + currentFolder_);
    try {
        if (source->file)
            ftp_->Store(remoteName, source->file, source->length, localPath);
        else
            ftp_->Store(remoteName, localPath); // it reports the file it cannot read
    } catch (const vb::VbError& e) {
        starterRefused(QStringLiteral("**Error Uploading file: "), remoteName, e);
    }
}

void clsFTPConnection::StartDownload(const QString& remoteName, const QString& localPath)
{
    if (!connected()) {
        notConnected(QStringLiteral("FTP IP: ") + ipAddress_ + QStringLiteral("not connected"), remoteName);
        return;
    }
    // The client reports both kinds of retrieve under one operation. FTP_Progress() tells a
    // download from a thumbnail by this flag alone.
    inThumbnailMode_ = false;
    taskFile_ = remoteName;
    taskTarget_ = localPath;
    currentFileName_ = remoteName;
    debug(QStringLiteral("DownLoading: ") + remoteName + QStringLiteral(" From: ") + ipAddress_);
    try {
        // The listing's size: the local copy is replaced only by a file of every size known of it.
        bool listed = false;
        // "20480" passes 20480. An empty text, one that is no number or a negative value passes
        // -1, which stands for no known size.
        const qint64 size = currentFileSize_.trimmed().toLongLong(&listed);
        ftp_->Retrieve(remoteName, localPath, listed && size >= 0 ? size : -1);
    } catch (const vb::VbError& e) {
        starterRefused(QStringLiteral("**Error Downloading file: "), remoteName, e);
    }
}

void clsFTPConnection::StartThumbnailDownload(const QString& remoteName)
{
    if (IsNonLogoFile(remoteName)) {
        // Not a logo: reported at once, with no thumbnail bytes.
        thumbnailData_.clear();
        const qint32 type = currentAction_ ? currentAction_->ThumbnailType : 0;
        if (parent_)
            parent_->ProcessThumbnail(ipAddress_, thumbnailKey_, remoteName, type, thumbnailData_);
        taskFile_.clear();
        taskTarget_.clear();
        // Counts as a good file although nothing was transferred, so that the action's total still
        // adds up.
        if (currentAction_)
            ++currentAction_->GoodTasksCount;
        task_ = Task::None;
        DoActions();
        return;
    }
    if (!connected()) {
        notConnected(QStringLiteral("FTP IP: ") + ipAddress_ + QStringLiteral("not connected"), remoteName);
        return;
    }
    inThumbnailMode_ = true;
    // Cleared for each file, as it lets FTP_Progress() cancel a transfer only once.
    thumbnailCancelled_ = false;
    taskFile_ = remoteName;
    currentFileName_ = remoteName;
    debug(QStringLiteral("DownLoading Thumbnail: ") + remoteName + QStringLiteral(" From: ") + ipAddress_);
    thumbnailData_.clear();
    try {
        ftp_->RetrieveToMemory(remoteName);
    } catch (const vb::VbError& e) {
        starterRefused(QStringLiteral("**Error Downloading thumbnail: "), remoteName, e);
    }
}

void clsFTPConnection::StartDelete(const QString& remoteName)
{
    if (!connected()) {
        notConnected(QStringLiteral("Delete: Not connected"), remoteName);
        return;
    }
    debug(QStringLiteral("Deleting: ") + remoteName + QStringLiteral(" From: ") + ipAddress_);
    taskFile_ = remoteName;
    taskTarget_.clear();
    try {
        ftp_->Delete(remoteName);
    } catch (const vb::VbError& e) {
        starterRefused(QStringLiteral("**Error Deleting file: "), remoteName, e);
    }
}

// ---- the site command senders ------------------------------------------------

void clsFTPConnection::siteSend(const QString& command, const QString& file, const QString& connectedLine,
                                const QString& notConnectedLine)
{
    // The shared way out for the commands below; they differ only in the command word and the
    // texts. The file is empty for commands that concern the whole unit.
    if (!connected()) {
        notConnected(notConnectedLine, file);
        return;
    }
    debug(connectedLine);
    task_ = Task::Site;
    // Replies are logged under this name, and the fade-out that follows a state query uses it as
    // the logo to fade.
    taskFile_ = file;
    taskTarget_.clear();
    try {
        ftp_->Site(command);
    } catch (const vb::VbError& e) {
        starterRefused(QStringLiteral("**Error Sending command: "), file, e);
    }
}

void clsFTPConnection::SiteFadeIn(const QString& f)
{
    siteSend(QStringLiteral("FADEIN ") + f, f,
             QStringLiteral("Fading In: ") + f + QStringLiteral(" Unit: ") + ipAddress_,
             QStringLiteral("Fade In: Not connected"));
}

void clsFTPConnection::SiteFadeOut(const QString& f)
{
    // Sent for a fade-out action, and also from siteReplyFinished() when a state or crawl query
    // finds a logo running. fadeOutPending_ tells the two replies apart.
    siteSend(QStringLiteral("FADEOUT ") + f, f,
             QStringLiteral("Fading Out: ") + f + QStringLiteral(" Unit: ") + ipAddress_,
             QStringLiteral("Fade Out: Not connected"));
}

void clsFTPConnection::SiteCue(const QString& f)
{
    siteSend(QStringLiteral("CUE ") + f, f, QStringLiteral("Cueing: ") + f + QStringLiteral(" Unit: ") + ipAddress_,
             QStringLiteral("Cue: Not connected"));
}

void clsFTPConnection::SiteScheduleEnable(const QString& f)
{
    siteSend(QStringLiteral("SCHEDULE_ENABLE ") + f, f,
             QStringLiteral("Schedule Enable: ") + f + QStringLiteral(" Unit: ") + ipAddress_,
             QStringLiteral("Schedule Enable: Not connected"));
}

void clsFTPConnection::SiteScheduleDisable(const QString& f)
{
    siteSend(QStringLiteral("SCHEDULE_DISABLE ") + f, f,
             QStringLiteral("Schedule Disable: ") + f + QStringLiteral(" Unit: ") + ipAddress_,
             QStringLiteral("Schedule Disable: Not connected"));
}

void clsFTPConnection::SiteLogoState(const QString& f)
{
    siteSend(QStringLiteral("STATE ") + f, f,
             QStringLiteral("Logo State: ") + f + QStringLiteral(" Unit: ") + ipAddress_,
             QStringLiteral("Logo State: Not connected"));
}

void clsFTPConnection::SiteProductInfo()
{
    // Sent for a product query and as the first step of a firmware upgrade. firmwareStage_ decides
    // which of them the reply serves.
    siteSend(QStringLiteral("PROD_INFO"), QString(), QStringLiteral("ProductInfo Unit: ") + ipAddress_,
             QStringLiteral("ProductInfo: Not connected"));
}

void clsFTPConnection::SiteCrawlState()
{
    siteSend(QStringLiteral("CRAWL_ST"), QString(), QStringLiteral("IsCrawlRunning Unit: ") + ipAddress_,
             QStringLiteral("IsCrawlRunning: Not connected"));
}

void clsFTPConnection::SiteReboot()
{
    // Sent for a reboot action and as the last step of a firmware upgrade, where
    // firmwareRebooting_ marks the reply.
    siteSend(QStringLiteral("reboot reboot reboot"), QString(), QStringLiteral("Reboot Unit: ") + ipAddress_,
             QStringLiteral("Reboot Unit: Not connected"));
}

// ---- the client's events -----------------------------------------------------

void clsFTPConnection::FTP_Progress(qint32 operation, qint32 status, const QString& reply, qint64 done, qint64 total)
{
    // Taken first, because several branches below remove the action before they report it.
    const Context c = context();
    try {
        if (status == net::FtpStatusFinished) {
            switch (operation) {
            case net::FtpOpLogin:
                if (task_ != Task::Login)
                    return;
                // Where the login put the session: its top, never left upwards.
                task_ = Task::LoginFolder;
                // Cleared before PWD is asked, so that a folder from an earlier session cannot
                // stay behind.
                loginFolder_.clear();
                ftp_->Command(QStringLiteral("PWD"));
                return;
            case net::FtpOpRawCommand:
                if (task_ != Task::LoginFolder)
                    return;
                // A reply that cannot be parsed leaves the folder empty. The login still succeeds,
                // and later moves to the top ask for the parent folder instead.
                loginFolder_ = net::parseFolderReply(reply).value_or(QString());
                loginDone(c);
                return;
            case net::FtpOpLogout:
                // Only a logout that is the running task has an action at the head to remove.
                // Another action found there is left for sessionClosed() to report.
                if (task_ == Task::Logout)
                    RemoveAction();
                task_ = Task::None;
                return; // the state event that follows ends the connection
            case net::FtpOpRetrieve:
                if (inThumbnailMode_)
                    thumbnailFinished(c, done, total);
                else
                    downloadFinished();
                return;
            case net::FtpOpStore:
                // Firmware stores take this way too; storeConfirmed() sorts them out once the size
                // is settled.
                if (!ftp_->StoredSize()) {
                    startStoreCheck(QString()); // SIZE told nothing: the listing tells
                    return;
                }
                storeConfirmed();
                return;
            case net::FtpOpDelete: deleteFinished(); return;
            case net::FtpOpList:
                // The listing was asked for to check a store, so it is searched for that one file
                // and does not replace the listing shown.
                if (task_ == Task::UploadCheck)
                    storeCheckListed();
                else
                    listingFinished(c);
                return;
            case net::FtpOpSiteCommand: siteReplyFinished(c, reply); return;
            case net::FtpOpChangeFolder:
            case net::FtpOpParentFolder:
                // A folder up is a CWD back to the login folder where PWD named it.
                folderChangeFinished(c, task_ == Task::FolderUp ? qint32(net::FtpOpParentFolder) : operation);
                return;
            default: return;
            }
        }
        if (status == net::FtpStatusProgress) {
            if (operation == net::FtpOpRetrieve) {
                if (inThumbnailMode_) {
                    // Only the head of a logo is needed for its thumbnail.
                    if (done > ThumbnailLimit && !thumbnailCancelled_) {
                        // Set before the cancel, since more progress may come in before the
                        // transfer stops. The bytes are taken over when the cancellation is
                        // reported, in thumbnailCutOff().
                        thumbnailCancelled_ = true;
                        ftp_->CancelTransfer();
                        report(c, net::FtpOpRetrieve, qint32(done), qint32(total), true);
                    }
                    return;
                }
                // Without a known total there is no share to report.
                if (total != 0)
                    report(c, net::FtpOpRetrieve, qint32(done), qint32(total));
                return;
            }
            if (operation == net::FtpOpStore) {
                if (total != 0)
                    report(c, net::FtpOpStore, qint32(done), qint32(total));
                return;
            }
            if (operation == net::FtpOpSiteCommand) {
                // A site command's reply that comes as progress also ends the action. The action
                // code for the report is read from the reply itself.
                clsSiteCommandReply r;
                r.AnalyseSiteReply(reply);
                RemoveAction();
                report(c, net::FtpOpSiteCommand, {}, {}, true, r.SiteCommand);
                task_ = Task::None;
                SetNextAction();
            }
            return;
        }
        // Second half of the cut made above: the transfer has stopped and the head of the logo is
        // ready to be taken.
        if (status == net::FtpStatusCancelled && operation == net::FtpOpCancelTransfer && inThumbnailMode_)
            thumbnailCutOff(c);
    } catch (const vb::VbError& e) {
        debug(QStringLiteral("Error Progress SUB FTP : %1 #%2: %3")
                  .arg(ipAddress_, QString::number(e.number()), e.description()));
        // The action ends here rather than being worked again from its first file.
        task_ = Task::None;
        RemoveAction();
        post([this] { SetNextAction(); });
    }
}

void clsFTPConnection::FTP_State()
{
    const qint32 s = ftp_->State();
    if (s == net::FtpStateClosed) {
        // The old session may close while a new one asks about the file. Ending the work here
        // would drop the upload before its outcome is known; lateCheckDone() sees to the end.
        if (task_ == Task::LateCheck)
            return; // the check's outcome ends the session's work
        sessionClosed();
        return;
    }
    if (s >= net::FtpStateConnecting && s <= net::FtpStateClosing)
        debug(QStringLiteral("FTP ") + ipAddress_ + QStringLiteral(" status: ") + GetConnectionStateName(s));
}

void clsFTPConnection::FTP_Error(qint32 number, const QString& description)
{
    // The running listing failed: what it had read as it came goes now, not at the next one.
    earlyRelease_.release(earlyListing_);
    const Context c = context();
    if (c.action == ActionThumbnail && number == net::FtpErrCancelled)
        return; // the cut thumbnail is reported with the cancellation
    if (closedReported_ && !currentAction_)
        return; // nothing of a closed session is left to fail
    // The tests from here on go from the special to the general. Each returns, so that
    // taskFailed() sees only what none of them explains.
    if (number == 421 && task_ == Task::None && !currentAction_) {
        // The unit ended a session that had nothing to do: a quiet disconnect, and the
        // next action logs in again.
        unitLog(QStringLiteral("The unit closed the idle session: ") + description);
        debug(ipAddress_ + QStringLiteral("- the unit closed the idle session: ") + description);
        if (ftp_->State() == net::FtpStateClosed)
            sessionClosed();
        return;
    }
    // Numbers below 1000 are the unit's replies; the client's own errors lie above. With the
    // session still open, a refused PWD does not spoil the login.
    if (task_ == Task::LoginFolder && number < 1000 && connected()) {
        // PWD refused: the folder is not known, and a folder up is a CDUP.
        loginFolder_.clear();
        loginDone(c);
        return;
    }
    if (task_ == Task::Upload && number == net::FtpErrTimedOut && ftp_->StoreReplyLate() && firmwareStage_ == 0) {
        // The unit took every byte; its word came too late. What it holds is asked, not assumed.
        startLateCheck(description, false);
        return;
    }
    // Firmware is left out of both late checks; its failed store goes to taskFailed() and ends the
    // upgrade.
    if (task_ == Task::Upload && number == net::FtpErrConnectionAborted && firmwareStage_ == 0
        && ftp_->State() == net::FtpStateClosed) {
        // The unit cut the session inside the store: the last figure is what it kept, asked.
        startLateCheck(description, true);
        return;
    }
    if (task_ == Task::Upload && number == net::FtpErrPartialTransfer && !ftp_->StoredSize() && connected()) {
        // A shortfall SIZE gave no figure for: the folder's listing gives what the unit holds.
        startStoreCheck(description);
        return;
    }
    if (task_ == Task::UploadCheck) {
        // A shortfall was known before the listing was asked for, so that is the failure to tell,
        // not the listing's. If the session has gone as well, the number says so.
        if (!checkShortfall_.isEmpty()) {
            storeCheckFailed(connected() ? qint32(net::FtpErrPartialTransfer) : number, checkShortfall_);
            return;
        }
        // The unit confirmed the transfer: it holds the file, whatever became of the session since.
        storeCheckFailed(net::FtpErrPartialTransfer,
                         unconfirmedSize(QStringLiteral("failed: ") + description.trimmed()), true);
        return;
    }
    taskFailed(number, description);
}

void clsFTPConnection::taskFailed(qint32 number, const QString& description)
{
    // Sorts out refusals that are no failures first, then firmware, and leaves the rest to
    // failTask().
    const Context c = context();
    // The reply code a refusal's text starts with; the client's own errors have none.
    const qint32 code = number < 1000 ? leadingCode(description) : 0;
    // Only 100 to 599 counts as a reply code. "550 Not found" gives 550; a text without a code
    // gives 0, and the client's number is used instead.
    const qint32 n = code >= 100 && code < 600 ? code : 0;
    // An upload's error names the file on the unit.
    const QString name = task_ == Task::Upload ? currentFileName_ : taskFile_;
    // Built before the task's names are cleared in the next lines.
    const QString d = failureItem(name, number, description);
    taskFile_.clear();
    taskTarget_.clear();

    if (n == 550 && task_ == Task::TopFolder) {
        // No folder above: the session is at the top already.
        currentFolder_.clear();
        task_ = Task::None;
        // The exchange clears the flag as it is read. A later 550, for "[boot]" itself, then
        // counts as a real failure.
        if (firmwareStage_ == 1 && std::exchange(firmwareToTop_, false)) {
            // A firmware run goes on to "[boot]" from here, as once at the top.
            inDefaultFolder_ = false;
            StartChangeFolder(QStringLiteral("[boot]"));
            return;
        }
        DoActions();
        return;
    }
    if (n == 550 && folderUpPending_) {
        // The unit has no parent folder: quietly noted.
        model_ = 1;
        // task_ is cleared before nextOrClosed(), as SetNextAction() does nothing while a task is
        // running.
        task_ = Task::None;
        folderUpPending_ = false;
        RemoveAction();
        nextOrClosed();
        return;
    }
    if (firmwareStage_ == 1 || c.action == ActionFirmwareUpgrade) {
        // A 504 gets a message of its own, as it tells that the unit has no such upgrade. The
        // branch covers the query, the folder change, the store and the reboot.
        if (n == 504) {
            const QString text =
                QStringLiteral("**Error Upgrading Firmware, Current firmware doesn't support FTP firmware upgrade");
            firmwareFailed(text, QStringLiteral("Current firmware doesn't support FTP firmware upgrade"));
        } else {
            firmwareFailed(QStringLiteral("**Error Upgrading Firmware: ") + d,
                           QStringLiteral("Firmware upgrade failed: ") + description);
        }
        return;
    }

    // The folder an upload was meant for is refused: the file must not land elsewhere.
    const bool folderRefused = task_ == Task::DefaultFolder || task_ == Task::TopFolder;
    // Done before failTask() moves the queue on, as the action behind this one would otherwise
    // start in the wrong folder.
    if (c.action == ActionChangeFolder)
        dropUploadForRefusedFolder();
    QString text;
    switch (c.action) {
    case ActionDelete: text = QStringLiteral("**Error Deleting file: ") + d; break;
    case ActionUpload: text = QStringLiteral("**Error Uploading file: ") + d; break;
    case ActionDownload: text = QStringLiteral("**Error Downloading file: ") + d; break;
    default: text = QStringLiteral("**Error ") + actionLogName(c.action) + QStringLiteral(": ") + d; break;
    }
    // While the session is open a failed file lets the action go on with its
    // next one; a unit that is down, a closed session or a refused folder ends it.
    // A transfer that stalled after the unit answered its command is no unit that is down.
    const bool down = number == net::FtpErrNotConnected || (number == net::FtpErrTimedOut && !ftp_->Stalled());
    const bool ends = down || folderRefused || ftp_->State() == net::FtpStateClosed;
    // A unit that is down is reported as FtpErrNotConnected whatever the client said. Otherwise
    // the reply code comes first, say 553, and then the client's own number.
    failTask(text, down ? qint32(net::FtpErrNotConnected) : (n != 0 ? n : number), ends, d);
}

void clsFTPConnection::dropUploadForRefusedFolder()
{
    if (!actions_ || actions_->Count() < 2)
        return;
    // The files of the action after it are in that folder: none is acted on in another.
    const clsActionPtr next = actions_->Item(2);
    if (!reportsFilesTogether(next->Action))
        return;
    unitLog(QStringLiteral("Action dropped, its folder was refused: ") + actionLogName(next->Action));
    actions_->Remove(2);
    reportDropped(*next, QStringLiteral("its folder was refused"));
}

// ---- completions -------------------------------------------------------------

void clsFTPConnection::finishTask()
{
    // A file done: a failure of its action names only the files that were not.
    const QString done = task_ == Task::Upload ? storedNameKey(currentFileName_) : taskFile_.toUpper();
    // reportActionFailures() later takes these names off the work it reports, so repeating that
    // work leaves out the files already done.
    if (!done.isEmpty())
        doneFiles_ << done;
    taskFile_.clear();
    taskTarget_.clear();
    if (currentAction_)
        ++currentAction_->GoodTasksCount;
    task_ = Task::None;
    // Asks the same action for its next file. It is DoActions() that notices the last file is done
    // and ends the action.
    DoActions();
}

void clsFTPConnection::endAction(const Context& c, qint32 operation, const QVariant& first, const QVariant& second,
                                 bool thumbnail, qint32 actionCode)
{
    // The flag covers the removal alone, so RemoveAction() does not report a finished action as
    // dropped.
    ending_ = true;
    RemoveAction();
    ending_ = false;
    // The action has already left the queue, so a handler that looks at it does not find finished
    // work. task_ is cleared after the report, so work queued by the handler waits for
    // SetNextAction() below.
    report(c, operation, first, second, thumbnail, actionCode);
    task_ = Task::None;
    SetNextAction();
}

void clsFTPConnection::downloadFinished()
{
    debug(QStringLiteral("Finished DownLoading file in FTP: ") + ipAddress_);
    // The file in the folder is a new one: an edit journal of the one it replaced is no longer its.
    if (const QString stays = removeLogoJournal(taskTarget_); !stays.isEmpty())
        debug(QStringLiteral("The edit journal of %1 cannot be removed: %2").arg(taskTarget_, stays));
    // Both names are logged before finishTask() clears them. A journal that could not be removed
    // is only noted and does not fail the download.
    unitLog(QStringLiteral("Downloaded file: ") + taskFile_ + QStringLiteral(" to: ") + taskTarget_);
    dailyLog(QStringLiteral("Downloaded file: ") + taskFile_);
    finishTask();
}

void clsFTPConnection::thumbnailFinished(const Context& c, qint64 done, qint64 total)
{
    debug(QStringLiteral("Finished DownLoading Thumbnail n FTP: ") + ipAddress_);
    // The whole file came in before the limit was passed. After its last progress report it goes
    // the same way as one that was cut.
    report(c, net::FtpOpRetrieve, qint32(done), qint32(total), true);
    thumbnailCutOff(c);
}

void clsFTPConnection::thumbnailCutOff(const Context& c)
{
    // The bytes may be only the head of the file. Either way finishTask() counts the thumbnail as
    // a good one.
    thumbnailData_ = ftp_->TakeReceivedData();
    // A thumbnail goes to memory: the line names the file's place on the unit and the bytes read.
    // ("***": the session has not learnt its folder, so the name alone.)
    const bool folderKnown = !currentFolder_.isEmpty() && currentFolder_ != QLatin1String("***");
    const QString onUnit = folderKnown ? currentFolder_ + u'/' + taskFile_ : taskFile_;
    unitLog(QStringLiteral("Downloaded thumbnail of: ") + onUnit
            + QStringLiteral(" to: memory (%1 bytes)").arg(thumbnailData_.size()));
    if (parent_) {
        dailyLog(QStringLiteral("Downloaded thumbnail: ") + taskFile_);
        parent_->ProcessThumbnail(ipAddress_, thumbnailKey_, taskFile_, c.thumbnailType, thumbnailData_);
    }
    finishTask();
}

void clsFTPConnection::storeConfirmed()
{
    // Called once the size is settled, by SIZE or by the listing. Stage 1 means that the stored
    // file was the firmware.
    if (firmwareStage_ == 1)
        firmwareStored();
    else
        uploadFinished();
}

QString clsFTPConnection::unconfirmedSize(const QString& listingSays) const
{
    // Late and missing answers to SIZE get different wording. Both texts go to arg() in one call,
    // so a "%1" within the unit's reply is not taken for a place to fill.
    if (checkSizeLate_)
        return QStringLiteral("The unit took the file but did not confirm its size in time (SIZE: %1), and the "
                              "folder's listing %2")
            .arg(checkSizeReply_, listingSays);
    return QStringLiteral("The unit took the file but did not confirm its size: SIZE gave none (%1) and the folder's "
                          "listing %2")
        .arg(checkSizeReply_, listingSays);
}

void clsFTPConnection::startStoreCheck(const QString& shortfall)
{
    // This value sends the end of the listing to storeCheckListed(), keeps listingLinesCame() away
    // from it, and gives a failed listing its own branch in FTP_Error().
    task_ = Task::UploadCheck;
    // Empty when the unit confirmed the transfer and only the size is open. Otherwise it holds the
    // shortfall already reported, and the listing can only make the figure more exact.
    checkShortfall_ = shortfall;
    // What the client knows of SIZE is copied before List() starts the next command.
    checkSizeReply_ = ftp_->StoredSizeReply();
    checkSizeLate_ = ftp_->StoredSizeLate();
    if (checkSizeLate_)
        unitLog(QStringLiteral("The unit took ") + currentFileName_
                + QStringLiteral(" but did not confirm its size in time (SIZE: ") + checkSizeReply_
                + QStringLiteral("); its folder's listing is asked for it"));
    debug(QStringLiteral("Checking the size of ") + currentFileName_ + QStringLiteral(" in the listing of ")
          + ipAddress_);
    ftp_->List();
}

void clsFTPConnection::storeCheckListed()
{
    // The stored file's line in the folder's listing, and its size.
    std::optional<qint64> listed;
    // Kept apart from listed: a line may name the file and give no readable size, and the error
    // text then says just that.
    bool shown = false;
    // The exact name goes first. If the folder holds both "Logo" and "LOGO", the spelling that was
    // sent wins; ignoring case is the second try.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        // Each pass reads the listing from its first line, so it starts with a new reader.
        unitlisting::ListingReader reader;
        for (const QString& line : ftp_->Listing()) {
            const unitlisting::ListingLine l = reader.next(line);
            if (l.kind != unitlisting::LineKind::File || l.name.compare(currentFileName_, cs) != 0)
                continue;
            shown = true;
            bool ok = false;
            const qint64 n = l.size.toLongLong(&ok);
            if (ok)
                listed = n;
            break;
        }
        if (shown)
            break;
    }
    const qint64 local = checkLocalSize_;
    if (!checkShortfall_.isEmpty()) {
        // A shortfall: the listing gives what the unit holds, the one figure (the socket's
        // count of the bytes acknowledged before the unit ended the transfer is left out).
        storeCheckFailed(net::FtpErrPartialTransfer,
                         listed && *listed < local ? listedShortfall(*listed, local) : checkShortfall_);
        return;
    }
    // For a local file of 5000 bytes, 5000 in the listing confirms it, 3000 gives "Only 3000 of
    // 5000", and 6000 is an error too. Without a figure the file counts as taken but not
    // confirmed.
    if (listed && *listed == local) {
        // Back to Upload before going on, as finishTask() chooses the file's key by this value.
        task_ = Task::Upload;
        storeConfirmed();
        return;
    }
    QString text;
    if (listed && *listed < local) {
        text = listedShortfall(*listed, local);
    } else if (listed) {
        text = QStringLiteral("%1 bytes were stored of a file of %2 bytes, as the folder's listing shows (SIZE: %3)")
                   .arg(*listed)
                   .arg(local)
                   .arg(checkSizeReply_);
    } else {
        text = unconfirmedSize(shown ? QStringLiteral("gives no size for it") : QStringLiteral("does not show it"));
    }
    storeCheckFailed(net::FtpErrPartialTransfer, text, !listed);
}

QString clsFTPConnection::listedShortfall(qint64 listed, qint64 local) const
{
    // What the unit kept, and the SIZE that could not say it; its confirmation of the transfer
    // is no word of a shortfall.
    return QStringLiteral("Only %1 of %2 bytes were stored, as the folder's listing shows (SIZE: %3)")
        .arg(listed)
        .arg(local)
        .arg(checkSizeReply_.trimmed());
}

void clsFTPConnection::storeCheckFailed(qint32 number, const QString& description, bool taken)
{
    // Emptied so that the next check does not begin with this file's shortfall. The caller has
    // passed the text on already.
    checkShortfall_.clear();
    if (taken)
        ++takenUnconfirmed_;
    task_ = Task::Upload; // the store's failure, named by its file
    taskFailed(number, description);
}

void clsFTPConnection::uploadFinished()
{
    const QString key = storedNameKey(currentFileName_);
    // Noted before finishTask(): if a later file fails, markUnconfirmedStores() leaves out the
    // names found here.
    confirmedStores_ << key;
    clearUnconfirmed(key);
    unitLog(QStringLiteral("Uploaded file: ") + taskFile_);
    dailyLog(QStringLiteral("Uploaded file: ") + taskFile_);
    debug(QStringLiteral("Finished UpLoading file in FTP: ") + ipAddress_);
    finishTask();
}

void clsFTPConnection::startLateCheck(const QString& why, bool cut)
{
    // Holds the action open while a second client asks the unit. FTP_State() passes over the old
    // session's close as long as this is set.
    task_ = Task::LateCheck;
    lateWhy_ = why.trimmed();
    lateCut_ = cut;
    lateStage_ = 0;
    if (cut)
        unitLog(QStringLiteral("The session ended inside the upload of %1 (%2); a new session asks what the unit kept")
                    .arg(currentFileName_, lateWhy_));
    else
        unitLog(QStringLiteral("The unit took all %1 bytes of %2, but its confirmation did not come in time (%3); a "
                               "new session asks what it holds")
                    .arg(checkLocalSize_)
                    .arg(currentFileName_, lateWhy_));
    // The folder the store went to: the login folder, and the folder below it the session was in.
    QStringList folders;
    if (!loginFolder_.isEmpty())
        folders << loginFolder_;
    // In the default folder currentFolder_ does not name the place, so the folder is taken from
    // defaultFolder_. At the top there is nothing to add.
    const QString below = inDefaultFolder_ ? defaultFolder_ : (atTopFolder() ? QString() : currentFolder_);
    if (!below.isEmpty())
        folders << below;
    // A second client with the same port and time limits, as the first session has ended or is out
    // of step with its replies.
    lateCheck_ = std::make_unique<net::FtpClient>();
    lateCheck_->setPort(ftp_->port());
    lateCheck_->setTimeouts(ftp_->timeouts());
    connect(lateCheck_.get(), &net::FtpClient::Progress, this,
            [this](qint32 operation, qint32 status, const QString& reply, qint64, qint64) {
                lateCheckProgress(operation, status, reply);
            });
    connect(lateCheck_.get(), &net::FtpClient::Error, this, &clsFTPConnection::lateCheckError);
    try {
        lateCheck_->Login(ipAddress_, userName_, password_);
        // The commands are handed over one after another, and the replies are told apart by their
        // order alone. Adding a command here means changing the count below.
        for (const QString& f : folders)
            lateCheck_->ChangeFolder(f);
        lateCheck_->Command(QStringLiteral("TYPE I"));
        lateCheck_->Command(QStringLiteral("SIZE ") + currentFileName_);
        // The number of replies that come before the one to SIZE: login, folders and TYPE. With
        // two folders that is 1 + 2 + 1 = 4, with none it is 2.
        lateSizeStage_ = 1 + int(folders.size()) + 1;
    } catch (const vb::VbError& e) {
        lateCheckDone(std::nullopt, false, e.description());
    }
}

void clsFTPConnection::lateCheckProgress(qint32 operation, qint32 status, const QString& reply)
{
    if (status != net::FtpStatusFinished || task_ != Task::LateCheck)
        return;
    if (operation != net::FtpOpLogin && operation != net::FtpOpChangeFolder && operation != net::FtpOpRawCommand)
        return;
    // With a count of 4, the replies that find lateStage_ at 0 to 3 are passed over and the fifth
    // is read as the size.
    if (lateStage_++ < lateSizeStage_)
        return;
    // A reply that cannot be parsed gives no size and is passed on as not known, which is
    // different from a file that is not there.
    const std::optional<qint64> held = net::parseSizeReply(reply);
    lateCheckDone(held, held.has_value(), reply);
}

void clsFTPConnection::lateCheckError(qint32 number, const QString& description)
{
    if (task_ != Task::LateCheck)
        return;
    // SIZE refused with 550: the unit holds no such file. Any other failure tells nothing.
    const bool noFile = lateStage_ == lateSizeStage_ && number == 550;
    lateCheckDone(std::nullopt, noFile, failureItem({}, number, description));
}

void clsFTPConnection::lateCheckDone(std::optional<qint64> held, bool known, const QString& reply)
{
    if (lateCheck_) {
        // Cut off before Abort(), so that ending the second client does not call back into this
        // object.
        QObject::disconnect(lateCheck_.get(), nullptr, this, nullptr);
        lateCheck_->Abort();
        lateCheck_.release()->deleteLater(); // its own signal may still be on the stack
    }
    const QString name = currentFileName_;
    const QString said = reply.trimmed();
    task_ = Task::Upload;
    // Shown only when the unit holds less than the whole file, so that the last progress figure is
    // not above what was kept.
    if (held && *held < checkLocalSize_ && checkLocalSize_ > 0) {
        // The transfer's last figure: what the unit kept.
        report(context(), net::FtpOpStore, qint32(*held), qint32(checkLocalSize_));
    }
    if (held && *held == checkLocalSize_) {
        const QString key = storedNameKey(name);
        confirmedStores_ << key;
        doneFiles_ << key;
        clearUnconfirmed(key);
        unitLog(QStringLiteral("Uploaded file: ") + taskFile_
                + QStringLiteral(" (confirmed by a new session: %1)").arg(said));
        dailyLog(QStringLiteral("Uploaded file: ") + taskFile_);
        taskFile_.clear();
        taskTarget_.clear();
        task_ = Task::None;
        const Context c = context();
        bool left = false;
        // The file is good but its session is over. What still has to be settled is whether the
        // action is complete or has files that can no longer be sent.
        if (currentAction_) {
            ++currentAction_->GoodTasksCount;
            for (const clsEntryInfoPtr& e : *currentAction_->Files())
                left = left || e->EntryType() == eEntryType::tFile;
        }
        // If this was the last of three files and none failed, the upload is reported as done. If
        // a file is left, the action stays in place and sessionClosed() reports it, naming that
        // file as not sent.
        if (currentAction_ && !left && currentAction_->ErrorTasksCount == 0 && actionFailures_.isEmpty()) {
            ending_ = true;
            RemoveAction();
            ending_ = false;
            report(c, net::FtpOpStore);
        }
        sessionClosed();
        return;
    }
    QString found;
    qint32 code = lateCut_ ? qint32(net::FtpErrConnectionAborted) : qint32(net::FtpErrPartialTransfer);
    if (held) {
        found = QStringLiteral("a new session finds %1 of its %2 bytes on the unit (%3)")
                    .arg(*held)
                    .arg(checkLocalSize_)
                    .arg(said);
    } else if (known) {
        found = QStringLiteral("a new session finds no such file on the unit (%1)").arg(said);
    } else if (!lateCut_) {
        // Nothing is known either way: the unit took every byte without confirming the file.
        ++takenUnconfirmed_;
        code = net::FtpErrTimedOut;
        found = QStringLiteral("whether the unit holds it is not known: a new session could not ask (%1)").arg(said);
    } else {
        code = net::FtpErrConnectionAborted;
        found = QStringLiteral("what the unit kept is not known: a new session could not ask (%1)").arg(said);
    }
    const qint32 number = lateCut_ ? qint32(net::FtpErrConnectionAborted) : qint32(net::FtpErrTimedOut);
    const QString item = failureItem(name, number, lateWhy_ + QStringLiteral("; ") + found);
    // Passes true to end the action, since the session that carried it is lost. The number inside
    // the text tells how the transfer ended; the code that is raised can differ from it.
    failTask(QStringLiteral("**Error Uploading file: ") + item, code, true, item);
}

void clsFTPConnection::deleteFinished()
{
    unitLog(QStringLiteral("Deleted file: ") + taskFile_);
    dailyLog(QStringLiteral("Deleted file: ") + taskFile_);
    taskFile_.clear();
    taskTarget_.clear();
    debug(QStringLiteral("Finished Deleting file in FTP: ") + ipAddress_);
    finishTask();
}

clsEntryInfoPtr clsFTPConnection::CheckEntryInfo(const QString& line, unitlisting::ListingReader& reader)
{
    // Each line must go through the same reader once and in order. The result is null for a line
    // that gives no entry, so callers test it before adding.
    const unitlisting::ListingLine l = reader.next(line);
    if (l.serverForm && currentFolder_ == QLatin1String("***"))
        currentFolder_.clear(); // a server names no folder: the session is where it logged in
    auto e = clsEntryInfo::create();
    e->setIPAddress(ipAddress_);
    switch (l.kind) {
    case unitlisting::LineKind::Header:
        // Changes the connection's state, not just the entry: the file lines that follow take
        // their path from this folder.
        currentFolder_ = l.folder;
        e->setEntryText(kHeaderText);
        e->setEntryType(eEntryType::tNon);
        e->setPath(currentFolder_);
        e->setKey(ipAddress_ + e->Path() + e->EntryText());
        return e;
    case unitlisting::LineKind::Folder:
        e->setEntryText(l.name);
        e->setEntryType(eEntryType::tFolder);
        e->setPath(l.name);
        e->setKey(ipAddress_ + e->Path());
        e->setParent(currentNode_);
        // A unit's first folder is where its uploads go; a server's folders are only folders.
        if (defaultFolder_.trimmed().isEmpty() && !l.serverForm)
            defaultFolder_ = l.name;
        return e;
    case unitlisting::LineKind::File:
        e->setEntryText(l.name);
        e->setEntryType(eEntryType::tFile);
        e->setPath(currentFolder_);
        // With model_ 6 the folder is part of the key, so the same name in two folders stays two
        // entries. With 1 the key is the address and the name.
        e->setKey((model_ & 6) != 0 ? ipAddress_ + e->Path() + e->EntryText() : ipAddress_ + e->EntryText());
        e->setSize(l.size);
        return e;
    // Kept for listingDone(), which counts these lines and quotes the first.
    case unitlisting::LineKind::Unreadable: unreadableLines_ << line; return nullptr;
    case unitlisting::LineKind::None: break;
    }
    // A line whose name could reach a command or a path unchecked.
    debug(QStringLiteral("Error CheckEntryInfo SUB FTP : %1 #5: an unusable listing line was skipped").arg(ipAddress_));
    return nullptr;
}

void clsFTPConnection::listingLinesCame()
{
    // Only a listing whose end is read into entries (not a store's check), and none while
    // the one before is still read.
    if (task_ == Task::None || task_ == Task::UploadCheck || !listingLines_.isEmpty() || listingReportDue_)
        return;
    const QStringList& lines = ftp_->ListingSoFar();
    // The first lines of a listing start a new early one and reset all that belongs to it. Later
    // calls go on from listingAt_.
    if (!earlyListing_) {
        if (lines.isEmpty())
            return;
        earlyListing_ = std::make_shared<clsEntries>();
        unreadableLines_.clear();
        listingAt_ = 0;
        listingReader_ = unitlisting::ListingReader();
    }
    // As a slice: ListingSliceMs at most; what is left is read at the next call or the end.
    const qsizetype end = std::min({lines.size(), ListingEarlyLines, listingAt_ + ListingSliceLines});
    QElapsedTimer slice;
    slice.start();
    // The end is the smallest of three: the lines that came, ListingEarlyLines for the listing as
    // a whole, and ListingSliceLines for this call.
    while (listingAt_ < end) {
        clsEntryInfoPtr e = CheckEntryInfo(lines.at(listingAt_++), listingReader_);
        if (e && e->EntryText() != kHeaderText)
            earlyListing_->Add(e);
        // The clock is read once in 256 lines, which keeps its cost low. Lines left over are not
        // lost, as listingAt_ stays where it is.
        if ((listingAt_ % 256) == 0 && slice.elapsed() >= ListingSliceMs)
            return;
    }
}

void clsFTPConnection::listingFinished(const Context& c)
{
    // The lines read as they came lead the listing: the rest goes on from them.
    if (earlyListing_ && listingAt_ <= ftp_->Listing().size()) {
        // The early entries become the listing and listingAt_ is kept: if 1000 of 5000 lines were
        // read, the slices go on at index 1000. Without an early listing everything starts at 0.
        listing_ = std::exchange(earlyListing_, nullptr);
    } else {
        earlyRelease_.release(earlyListing_);
        listing_ = std::make_shared<clsEntries>();
        unreadableLines_.clear();
        listingAt_ = 0;
        listingReader_ = unitlisting::ListingReader();
    }
    listingLines_ = ftp_->Listing();
    listingCut_ = ftp_->ListingCut();
    // The context is kept as well, because the report is made in a later turn of the event loop.
    listingContext_ = c;
    listingReportDue_ = false;
    // The next turn: this one may have read the last lines that came.
    listingTimer_.start();
}

void clsFTPConnection::listingTurn()
{
    // The timer serves two kinds of turn: reading slices and, once they are done, the report. The
    // flag is cleared before listingDone(), which may start the next action.
    if (std::exchange(listingReportDue_, false))
        listingDone(listingContext_);
    else
        readListingSlice();
}

void clsFTPConnection::readListingSlice()
{
    // A slice of the lines at a time, so that a long listing never holds the window; the
    // task stays the listing's meanwhile, and a session that ends drops the next slice.
    QElapsedTimer slice;
    slice.start();
    const qsizetype first = listingAt_;
    while (listingAt_ < listingLines_.size()) {
        clsEntryInfoPtr e = CheckEntryInfo(listingLines_.at(listingAt_++), listingReader_);
        if (e && e->EntryText() != kHeaderText)
            listing_->Add(e);
        // Gives way only at a multiple of 256 lines and only if lines are left, so a listing that
        // ends right there does not cost an empty turn.
        if ((listingAt_ % 256) == 0 && (slice.elapsed() >= ListingSliceMs || listingAt_ - first >= ListingSliceLines)
            && listingAt_ < listingLines_.size()) {
            listingTimer_.start();
            return;
        }
    }
    listingLines_.clear();
    // The report gets a turn of its own. Until then the flag also keeps listingLinesCame() from
    // starting another listing.
    listingReportDue_ = true;
    listingTimer_.start();
}

void clsFTPConnection::listingDone(const Context& c)
{
    if (!listingReader_.unitForm() && currentFolder_ == QLatin1String("***"))
        currentFolder_.clear(); // a server names no folder: the session is where it logged in
    // Only a listing that is complete and was read throughout ends as a success.
    if (!listingCut_ && unreadableLines_.isEmpty()) {
        endAction(c, net::FtpOpList);
        return;
    }
    // What came is shown; a cut last line or a line in no known form is not, and the error
    // says so. The count is taken first: the explorer takes the listing in the report.
    QString text;
    if (listingCut_)
        text = QStringLiteral("**Error List: The listing is incomplete: its last line was cut off (%1 entries shown)")
                   .arg(listing_->Count());
    else
        text = QStringLiteral("**Error List: The listing could not be read: %1 of its lines %2 in no form known here "
                              "(the first: \"%3\"); %4 entries shown")
                   // One pass: a "%1" in the quoted line is text, not a place for the count.
                   .arg(QString::number(unreadableLines_.size()),
                        unreadableLines_.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                        unreadableLines_.first().left(120), QString::number(listing_->Count()));
    unreadableLines_.clear();
    // The partial listing is reported first and the error raised after it, so the entries are
    // there when the message comes.
    RemoveAction();
    report(c, net::FtpOpList);
    lastError_ = text.mid(2);
    unitLog(text);
    dailyLog(text);
    if (parent_)
        raiseError(net::FtpErrProtocol);
    task_ = Task::None;
    SetNextAction();
}

void clsFTPConnection::folderChangeFinished(const Context& c, qint32 operation)
{
    // Firmware steps go first, as the code below would end the action with a plain folder report.
    if (firmwareStage_ == 1) {
        // The first answer is the way to the top, after which "[boot]" is entered. The flag is
        // then clear, so the second answer starts the store.
        if (std::exchange(firmwareToTop_, false)) {
            inDefaultFolder_ = false;
            currentFolder_.clear();
            StartChangeFolder(QStringLiteral("[boot]"));
        } else if (firmwareEntry_) {
            StartUpload(firmwareEntry_->SourceFilePath(), QStringLiteral("app"));
        }
        return;
    }
    if (firmwareStage_ != 0)
        return;
    if (defaultFolderPending_ && task_ == Task::DefaultFolder) {
        // currentFolder_ is left as it is; this flag alone tells atTopFolder() that the session
        // has moved. DoActions() then goes on with the upload that asked for the change.
        inDefaultFolder_ = true;
        task_ = Task::None;
        DoActions();
        return;
    }
    inDefaultFolder_ = false;
    if (task_ == Task::TopFolder) {
        currentFolder_.clear();
        // The action that needed the top is still at the head. It is started again and now finds
        // the session where it wants it.
        task_ = Task::None;
        DoActions();
        return;
    }
    folderUpPending_ = false;
    // A change that went through sets bits 2 and 4, so file keys carry the folder and uploads may
    // use the default folder. A refused folder up sets 1 instead.
    model_ = 6;
    // The old listing belongs to the folder just left. Listing() gives an empty one until the next
    // listing is read.
    listing_.reset();
    // A unit's folders lie one level below its top: a step up is at the top (a unit's next
    // listing names its folder all the same; a server's does not).
    currentFolder_ = operation == net::FtpOpChangeFolder ? newFolder_ : QString();
    endAction(c, operation);
}

void clsFTPConnection::siteReplyFinished(const Context& c, const QString& reply)
{
    clsSiteCommandReply r;
    r.AnalyseSiteReply(reply);
    if (r.DoneCode == 200) {
        // A fade-out that was sent on behalf of a state or crawl query is not logged as a command
        // of its own.
        const bool logoCommand = r.SiteCommand == ActionFadeIn || r.SiteCommand == ActionCue
                                 || (r.SiteCommand == ActionFadeOut && !fadeOutPending_);
        if (logoCommand)
            unitLog(actionLogName(r.SiteCommand) + QStringLiteral(" done: ") + taskFile_ + QStringLiteral(" - ")
                    + reply.trimmed());
        switch (r.SiteCommand) {
        case ActionProductInfo:
            // One reply serves two askers: in stage 1 it goes to the model check, and in stage 0
            // it ends the product query with name and type.
            if (firmwareStage_ == 1)
                firmwareModelCheck(r.ProductName);
            else if (firmwareStage_ == 0)
                endAction(c, net::FtpOpSiteCommand, r.ProductName, r.ProductType, false, r.SiteCommand);
            return;
        case ActionState:
            if (r.LogoState != 8 && r.LogoState != 4) {
                endAction(c, net::FtpOpSiteCommand, r.LogoState, r.FadeOutFrames, false, r.SiteCommand);
                return;
            }
            // The logo is on air (or cued): fade it out first.
            fadeOutPending_ = true;
            task_ = Task::Site;
            SiteFadeOut(taskFile_);
            return;
        case ActionFadeOut:
            // A fade-out asked for by an action is one finished file. A pending one has its
            // running time waited out before the queue goes on.
            if (!fadeOutPending_) {
                finishTask();
                return;
            }
            // A timer, not a loop: other units go on, and midnight plays no part.
            task_ = Task::FadeOutWait;
            fadeOutTimer_.start(int(fadeOutWaitMs(r.FadeOutFrames)));
            return;
        case ActionCrawlState:
            // No crawl is running: the answer is reported and the action ends. Otherwise the
            // crawl's logo is faded out first, just as for a logo found on air.
            if (!r.IsCrawlLogoRunning) {
                endAction(c, net::FtpOpSiteCommand, r.IsCrawlLogoRunning, r.CrawlLogoName, false, c.action);
                return;
            }
            fadeOutPending_ = true;
            task_ = Task::Site;
            SiteFadeOut(r.CrawlLogoName);
            return;
        case ActionReboot:
            // Tells the success of the upgrade first; endAction() below then takes the action off
            // the queue in either case.
            if (firmwareRebooting_)
                firmwareRebooted(c);
            endAction(c, net::FtpOpSiteCommand, {}, {}, false, r.SiteCommand);
            return;
        default: finishTask(); return;
        }
    }
    // 201 is the unit's "no such logo". A state query still reports what the reply holds, and a
    // fade or a cue counts as done.
    if (r.DoneCode == 201) {
        switch (r.SiteCommand) {
        case ActionState:
            endAction(c, net::FtpOpSiteCommand, r.LogoState, r.FadeOutFrames, false, r.SiteCommand);
            return;
        case ActionScheduleEnable:
        case ActionScheduleDisable:
            taskFile_.clear();
            taskTarget_.clear();
            task_ = Task::None;
            RemoveAction();
            SetNextAction();
            return;
        default: finishTask(); return;
        }
    }
    siteReplyOther(c, r);
}

void clsFTPConnection::siteReplyOther(const Context& c, const clsSiteCommandReply& r)
{
    // Neither done (200) nor "no such logo" (201): the task failed.
    fadeOutPending_ = false;
    // The stage is already 0 by the time of the reboot, so the second flag is needed to know a
    // refused reboot as a failed upgrade.
    if (firmwareStage_ == 1 || firmwareRebooting_) {
        firmwareFailed(QStringLiteral("**Error Upgrading Firmware: ") + r.CommandReply,
                       QStringLiteral("Firmware upgrade failed: ") + r.CommandReply);
        return;
    }
    const QString text = QStringLiteral("**Error ") + actionLogName(c.action) + QStringLiteral(": ")
                         + failureItem(taskFile_, r.DoneCode, r.CommandReply);
    taskFile_.clear();
    taskTarget_.clear();
    // No separate item is passed, so failTask() takes it from the log line by cutting off the
    // head.
    failTask(text, r.DoneCode);
}

qint64 clsFTPConnection::fadeOutWaitMs(qint32 frames)
{
    // Counts 25 frames to the second: 50 frames give 50 * 1000 / 25 = 2000 ms. The product is
    // worked out in 64 bits, so a large count cannot overflow. A negative count ends as 0.
    const qint64 wanted = qint64(frames) * 1000 / 25;
    const qint64 limit = qint64(fadeOutWaitLimitSeconds_) * 1000;
    if (wanted <= limit)
        return std::max<qint64>(wanted, 0);
    unitLog(QStringLiteral("The fade-out of %1 frames (%2 s) is waited for %3 s only")
                .arg(frames)
                .arg(wanted / 1000)
                .arg(fadeOutWaitLimitSeconds_));
    return limit;
}

void clsFTPConnection::fadeOutWaitOver()
{
    // The timer can only end the wait it was started for.
    if (task_ != Task::FadeOutWait)
        return;
    fadeOutPending_ = false;
    // Ends the state or crawl query that brought on the fade-out, and the queue goes on.
    RemoveAction();
    task_ = Task::None;
    SetNextAction();
}

void clsFTPConnection::startFirmwareFolder()
{
    // The unit's "[boot]" lies in its top folder: a session the user took elsewhere goes back
    // to the top first.
    firmwareToTop_ = !atTopFolder();
    if (firmwareToTop_) {
        StartTopFolder();
        return;
    }
    StartChangeFolder(QStringLiteral("[boot]"));
}

void clsFTPConnection::firmwareModelCheck(qint32 unitProduct)
{
    // A missing entry gives 0, and 0 matches nothing: with both products at 0 the test below still
    // fails.
    const qint32 fileProduct = firmwareEntry_ ? orvanetalun::toInt(firmwareEntry_->BinFileType()) : 0;
    // An unknown or unread model matches nothing.
    if (unitProduct > 0 && fileProduct > 0 && unitProduct == fileProduct) {
        startFirmwareFolder();
        return;
    }
    // A silent upgrade has no one to ask, so a mismatch ends it at once.
    if (firmwareEntry_ && firmwareEntry_->SilentFirmwareUpgrade()) {
        AbortFirmwareUpgrade(unitProduct);
        return;
    }
    if (parent_) {
        parent_->ConnectionRaiseDebug(
            QStringLiteral("Firmware file %1 doesn't match the Keyer Product %2").arg(fileProduct).arg(unitProduct));
    }
    // The upgrade stands still here, with task_ marking the open question, until
    // ContinueFirmwareUpgrade() or AbortFirmwareUpgrade() is called. The numbers passed to the
    // owner are 1 for the question, 2 for done and 3 for failed or aborted.
    task_ = Task::FirmwareQuestion;
    if (parent_)
        parent_->ConnectionRaiseFirmwareUpgrade(ipAddress_, 1, ActionFirmwareUpgrade, unitProduct, fileProduct,
                                                QString());
}

void clsFTPConnection::ContinueFirmwareUpgrade()
{
    // Both tests are needed: an answer that comes after the session closed, or a second one, must
    // not start the folder change.
    if (firmwareStage_ == 1 && task_ == Task::FirmwareQuestion)
        startFirmwareFolder();
}

void clsFTPConnection::AbortFirmwareUpgrade(qint32 productName)
{
    if (firmwareStage_ != 1)
        return;
    if (parent_)
        parent_->ConnectionRaiseDebug(QStringLiteral("Aborting Firmware Upgrade in: ") + ipAddress_);
    unitLog(QStringLiteral("Aborting Firmware Upgrade, Incompatible firmware file."));
    firmwareStage_ = 0;
    // Read before the entry is released a few lines below, as the report still names the file's
    // product.
    const qint32 fileProduct = firmwareEntry_ ? orvanetalun::toInt(firmwareEntry_->BinFileType()) : 0;
    if (parent_)
        parent_->ConnectionRaiseFirmwareUpgrade(
            ipAddress_, 3, ActionFirmwareUpgrade, productName, fileProduct,
            QStringLiteral("Firmware upgrade aborted due to incompatible firmware file."));
    firmwareEntry_.reset();
    RemoveAction();
    task_ = Task::None;
    SetNextAction();
}

void clsFTPConnection::firmwareStored()
{
    // The upgrade is done only once the unit has taken the reboot command.
    firmwareProduct_ = firmwareEntry_ ? orvanetalun::toInt(firmwareEntry_->BinFileType()) : 0;
    // Takes over from the stage, which goes to 0 here: the reply to the reboot is known by this
    // flag. The product number is kept beforehand, as the entry is released.
    firmwareRebooting_ = true;
    firmwareEntry_.reset();
    firmwareStage_ = 0;
    defaultFolderPending_ = false;
    SiteReboot();
}

void clsFTPConnection::firmwareRebooted(const Context& c)
{
    firmwareRebooting_ = false;
    if (parent_)
        parent_->ConnectionRaiseDebug(QStringLiteral("Firmware Successfully Upgraded"));
    unitLog(QStringLiteral("Firmware Successfully Upgraded"));
    dailyLog(QStringLiteral("Firmware Successfully Upgraded"));
    // Reported as a store, in addition to the site command that endAction() reports for the
    // reboot.
    report(c, net::FtpOpStore);
    if (parent_)
        parent_->ConnectionRaiseFirmwareUpgrade(ipAddress_, 2, ActionFirmwareUpgrade, firmwareProduct_,
                                                firmwareProduct_, QString());
}

// ---- failures ----------------------------------------------------------------

void clsFTPConnection::failTask(const QString& logText, qint32 errorCode, bool dropAction, const QString& item)
{
    // The common end of a failed task. For file actions the failure is collected and the next file
    // is tried, unless dropAction is set or the session has closed; for other actions it is raised
    // at once. Callers must return right after it, as the next work may already have started.
    unitLog(logText);
    dailyLog(logText);
    debug(ipAddress_ + QStringLiteral("- ") + logText);
    if (currentAction_)
        ++currentAction_->ErrorTasksCount;
    taskFile_.clear();
    taskTarget_.clear();
    task_ = Task::None;
    const bool closed = ftp_->State() == net::FtpStateClosed;
    if (currentAction_ && reportsFilesTogether(currentAction_->Action)) {
        QString failure = item;
        if (failure.isEmpty()) {
            // The log line less its "**Error ...: " head.
            failure = logText.startsWith(QLatin1String("**")) ? logText.mid(2) : logText;
            // "**Error Cue: LOGO - #550 text" becomes "LOGO - #550 text", the form in which the
            // other failures are listed.
            const qsizetype head = failure.indexOf(QLatin1String(": "));
            if (head >= 0)
                failure = failure.mid(head + 2);
        }
        actionFailures_ << failure;
        // The first code is kept, but one that ends the action replaces it. If a file was refused
        // with 553 and the unit then went down, FtpErrNotConnected is raised.
        if (errorCode != 0 && (actionErrorCode_ == 0 || dropAction || closed))
            actionErrorCode_ = errorCode;
        if (!dropAction && !closed) {
            DoActions(); // the next file; the action's end reports
            return;
        }
        // Before RemoveAction(), since it reads the action and sets lastError_, which a dropped
        // action gives as its reason.
        reportActionFailures();
        RemoveAction();
        if (closed) {
            sessionClosed();
            return;
        }
        SetNextAction();
        return;
    }
    lastError_ = logText.startsWith(QLatin1String("**")) ? logText.mid(2) : logText;
    const bool sessionFailed = currentAction_ && sessionAction(currentAction_->Action);
    if (dropAction)
        RemoveAction();
    // A login or a change of folder that ended the session names the work it stopped.
    if (closed && sessionFailed) {
        // Looked up while the queue still holds the stopped work, as sessionClosed() empties it.
        const QString stopped = stoppedWorkWords();
        if (!stopped.isEmpty())
            lastError_ = sentence(lastError_) + stopped;
    }
    // With code 0 the failure of such an action is logged but not raised.
    if (parent_ && errorCode != 0)
        raiseError(errorCode);
    if (closed) {
        sessionClosed();
        return;
    }
    if (!currentAction_) {
        SetNextAction();
        return;
    }
    goOnAfterFailure();
}

void clsFTPConnection::reportActionFailures(const QString& closedReason)
{
    if (!currentAction_)
        return;
    const qint32 action = currentAction_->Action;
    if (action == ActionUpload)
        markUnconfirmedStores(closedReason);
    QStringList notReached;
    for (const clsEntryInfoPtr& e : *currentAction_->Files()) {
        if (e->EntryType() != eEntryType::tFile)
            continue;
        // The name is taken from the side that startFileTask() uses for the action, so the message
        // shows the same name as the command would have.
        QString name = action == ActionUpload || action == ActionFadeIn || action == ActionState
                               || action == ActionScheduleEnable || action == ActionScheduleDisable
                           ? e->DestFileName()
                           : e->SourceFileName();
        if (action == ActionUpload && parent_ && parent_->StripExtensionFlag())
            name = clsStripExtension::StripExtension(name);
        notReached << name;
    }
    if (actionFailures_.isEmpty() && notReached.isEmpty())
        return;
    QString text;
    switch (action) {
    case ActionDelete: text = QStringLiteral("Error Deleting file: "); break;
    case ActionUpload: text = QStringLiteral("Error Uploading file: "); break;
    case ActionDownload: text = QStringLiteral("Error Downloading file: "); break;
    default: text = QStringLiteral("Error ") + actionLogName(action) + QStringLiteral(": "); break;
    }
    text += sentence(actionFailures_.isEmpty() ? closedReason : actionFailures_.join(QStringLiteral("; ")));
    if (!notReached.isEmpty())
        text += u' ' + notReachedWord(action) + notReached.join(QStringLiteral(", ")) + u'.';
    const qint32 good = currentAction_->GoodTasksCount;
    // The larger of the two counts, so the total is not below the files accounted for. With 3
    // good, 1 failed and 1 not reached it is at least 5, and the text reads "3 of 5 files were
    // stored."
    const qint32 total = std::max<qint32>(currentAction_->TasksCounter,
                                          good + currentAction_->ErrorTasksCount + qint32(notReached.size()));
    if (action == ActionUpload && takenUnconfirmed_ > 0)
        text += QStringLiteral(" %1 of %2 files were stored and confirmed; the unit took %3 more without confirming "
                               "%4 size.")
                    .arg(good)
                    .arg(total)
                    .arg(takenUnconfirmed_)
                    .arg(takenUnconfirmed_ == 1 ? QStringLiteral("its") : QStringLiteral("their"));
    else
        text += QStringLiteral(" %1 of %2 files were %3.").arg(good).arg(total).arg(doneWord(action));
    takenUnconfirmed_ = 0;
    // Failures that brought only code 0, such as refused names, would otherwise not be raised with
    // a number of their own.
    const qint32 code = actionErrorCode_ != 0 ? actionErrorCode_ : qint32(net::FtpErrProtocol);
    actionFailures_.clear();
    actionErrorCode_ = 0;
    lastError_ = text;
    unitLog(QStringLiteral("**") + text);
    dailyLog(QStringLiteral("**") + text);
    // The failure is the work of the files that failed or were not reached: doing those
    // again ends it.
    if (reportedWork_.action == action)
        reportedWork_.files.removeIf([&](const QString& name) { return doneFiles_.contains(name); });
    if (parent_)
        raiseError(code);
}

QString clsFTPConnection::stoppedWorkWords() const
{
    // Describes the first queued file action that still has files; two uploads waiting give "Not
    // sent: A, B. 0 of 2 files were stored." The leading space is there because the text is put
    // behind another sentence.
    if (!actions_)
        return {};
    for (const clsActionPtr& a : *actions_) {
        if (!a || sessionAction(a->Action) || !reportsFilesTogether(a->Action))
            continue;
        const ActionWork work = workOf(*a, parent_ && parent_->StripExtensionFlag());
        if (work.files.isEmpty())
            continue;
        QStringList names;
        for (const clsEntryInfoPtr& e : *a->Files()) {
            if (e && e->EntryType() == eEntryType::tFile)
                names << (a->Action == ActionUpload || a->Action == ActionFadeIn ? e->DestFileName()
                                                                                 : e->SourceFileName());
        }
        return u' ' + notReachedWord(a->Action) + names.join(QStringLiteral(", "))
               + QStringLiteral(". 0 of %1 files were %2.").arg(names.size()).arg(doneWord(a->Action));
    }
    return {};
}

void clsFTPConnection::goOnAfterFailure()
{
    // File actions that report together do not come here. A refused folder change does:
    // DoActions() finds its entry gone and ends it.
    if (currentAction_ && worksFiles(currentAction_->Action)) {
        DoActions(); // the next file of the same action
        return;
    }
    RemoveAction();
    SetNextAction();
}

void clsFTPConnection::notConnected(const QString& line, const QString& name)
{
    debug(line);
    if (firmwareStage_ == 1) {
        firmwareFailed(QStringLiteral("**Error Upgrading Firmware: Unit not connected"),
                       QStringLiteral("Unit not connected"));
        return;
    }
    const qint32 action = currentAction_ ? currentAction_->Action : 0;
    const QString item = failureItem(name, net::FtpErrNotConnected, QStringLiteral("Not connected"));
    // Drops the whole action, since without a session its other files would fail in the same way.
    failTask(QStringLiteral("**Error ") + actionLogName(action) + QStringLiteral(": ") + item, net::FtpErrNotConnected,
             true, item);
}

void clsFTPConnection::starterRefused(const QString& logPrefix, const QString& name, const vb::VbError& e)
{
    const QString text = logPrefix + failureItem(name, e.number(), e.description());
    if (firmwareStage_ == 1) {
        firmwareFailed(text, QStringLiteral("Firmware upgrade failed: ") + e.description());
        return;
    }
    // The client refused the command before sending it. Code 0 and no drop let a file action go on
    // with its next file.
    failTask(text, 0);
}

void clsFTPConnection::firmwareFailed(const QString& logText, const QString& message)
{
    unitLog(logText);
    dailyLog(logText);
    debug(ipAddress_ + QStringLiteral("- ") + logText);
    // Worked out before the entry is released. During the reboot it is already gone, and the
    // product kept by firmwareStored() is used.
    const qint32 fileProduct = firmwareEntry_ ? orvanetalun::toInt(firmwareEntry_->BinFileType())
                                              : (firmwareRebooting_ ? firmwareProduct_ : 0);
    // Both marks are cleared before the queue moves on, or the next action would be taken for part
    // of the upgrade.
    firmwareStage_ = 0;
    firmwareRebooting_ = false;
    firmwareEntry_.reset();
    if (currentAction_)
        ++currentAction_->ErrorTasksCount;
    taskFile_.clear();
    taskTarget_.clear();
    task_ = Task::None;
    RemoveAction();
    if (parent_)
        parent_->ConnectionRaiseFirmwareUpgrade(ipAddress_, 3, ActionFirmwareUpgrade, 0, fileProduct, message);
    nextOrClosed();
}

void clsFTPConnection::nextOrClosed()
{
    // A session that has closed in the meantime must have its queue dropped and reported; the next
    // action must not be started on it.
    if (ftp_->State() == net::FtpStateClosed) {
        sessionClosed();
        return;
    }
    SetNextAction();
}

void clsFTPConnection::sessionClosed()
{
    // Can be reached several times for one session, from the state event and from failures. The
    // flag lets the first call through and is set before any report, which might lead back here.
    if (closedReported_)
        return;
    closedReported_ = true;
    ++generation_;
    listingLines_.clear(); // a listing still being read goes with the session, and its report
    earlyRelease_.release(earlyListing_);
    listingTimer_.stop();
    listingReportDue_ = false;
    fadeOutTimer_.stop();
    if (currentAction_ && reportsFilesTogether(currentAction_->Action)) {
        // Set only if no failure brought a code, so the error already known stays the one raised.
        if (actionErrorCode_ == 0)
            actionErrorCode_ = net::FtpErrConnectionAborted;
        reportActionFailures(QStringLiteral("The session closed"));
    }
    // The actions are held here past the removal of the queue, as they are reported only after the
    // state has been reset.
    std::vector<clsActionPtr> dropped;
    if (actions_) {
        for (const clsActionPtr& a : *actions_) {
            unitLog(QStringLiteral("Action dropped, the session closed: ") + actionLogName(a->Action));
            dropped.push_back(a);
        }
    }
    // A new queue is in place before the owner hears of the dropped actions. What it queues in
    // answer is kept and is not lost with the old one.
    actions_ = std::make_shared<clsActions>();
    currentAction_.reset();
    task_ = Task::None;
    folderUpPending_ = false;
    defaultFolderPending_ = false;
    inDefaultFolder_ = false;
    fadeOutPending_ = false;
    firmwareStage_ = 0;
    firmwareRebooting_ = false;
    firmwareEntry_.reset();
    taskFile_.clear();
    taskTarget_.clear();
    const QString why = lastError_.isEmpty() ? QStringLiteral("The session closed") : lastError_;
    for (const clsActionPtr& a : dropped)
        reportDropped(*a, why);
    // The owner takes the connection out of its collection here.
    Context closed;
    // A logout with action 0 and Notify 2 tells the owner that the connection is over. It must
    // stay the last step, as the owner lets the connection go here.
    closed.actionId = 0;
    closed.notify = 2;
    report(closed, net::FtpOpLogout);
}

// ---- the collection ----------------------------------------------------------

clsFTPConnectionPtr clsFTPConnections::Add(clsFTPConnectionPtr& connection, const QString& key)
{
    return vb::addTaking(items_, connection, key);
}

} // namespace manager

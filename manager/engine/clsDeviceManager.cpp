/*
 * Spreads queued actions over one FTP connection per unit and turns the connections' reports into
 * Qt signals. SetNextAction takes working copies from the queue, DoAction splits each into steps
 * for its units, opening sessions where needed, and queueStep hands the steps to the connections.
 * When a transfer with notify 2 ends well, the actions waiting for it move from PendingActions to
 * the queue; when it fails, they are dropped. A session that ends unasked leaves its place in
 * places_, which the unit's next session takes up again.
 */
#include "manager/engine/clsDeviceManager.h"

#include "manager/model/ManagerLogging.h"
#include "platform/vb/VbError.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <utility>

#include <sys/resource.h>

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;

namespace manager {

// Each session uses descriptors for its sockets, so many units can exceed the soft limit. A
// process may raise that limit up to the hard one without special rights. When either call fails,
// the program goes on with the limit it had.
void raiseOpenFileLimit()
{
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return;
    if (lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

namespace {

ConnectionHooks liveHooks()
{
    ConnectionHooks h;
    h.create = [](const QString& folder) { return clsFTPConnection::create(folder); };
    h.start = [](clsFTPConnection& c) { c.SetNextAction(); };
    h.state = [](clsFTPConnection& c) { return c.Status().toInt(); };
    return h;
}

// The trap prefix of a step's builder.
QString builderPrefix(qint32 code)
{
    const char* name = "";
    switch (code) {
    case ActionLogin: name = "LoginAction"; break;
    case ActionLogout: name = "LogOutAction"; break;
    case ActionList: name = "ListAction"; break;
    case ActionUpload: name = "UpLoadAction"; break;
    case ActionDownload: name = "DownLoadAction"; break;
    case ActionThumbnail: name = "DownLoad Thumbnail Action"; break;
    case ActionDelete: name = "DeleteAction"; break;
    case ActionChangeFolder: name = "ChangeFolderAction"; break;
    case ActionFolderUp: name = "FolderUPAction"; break;
    case ActionScheduleEnable: name = "ScheduleEnableAction"; break;
    case ActionScheduleDisable: name = "ScheduleDisableAction"; break;
    case ActionFadeIn: name = "FadeInAction"; break;
    case ActionFadeOut: name = "FadeOutAction"; break;
    case ActionCue: name = "CueAction"; break;
    case ActionState: name = "StateAction"; break;
    case ActionProductInfo: name = "ProdInfoAction"; break;
    case ActionCrawlState: name = "IsCrawlRunning"; break;
    case ActionReboot: name = "ReBootAction"; break;
    case ActionFirmwareUpgrade: name = "FirmwareUpgradeAction"; break;
    default: break;
    }
    return QStringLiteral("Err DVM ") + QLatin1String(name) + QStringLiteral(" SUB: ");
}

// How DoAction treats an action on each unit. OneOff closes a session that was opened just for it,
// Plain and List leave it open, Upload looks its connection up by the unit's Key, and None is
// removed from the queue with nothing done.
enum class Row { None, Login, Logout, Upload, List, OneOff, Plain };

Row rowOf(qint32 code)
{
    switch (code) {
    case ActionLogin: return Row::Login;
    case ActionLogout: return Row::Logout;
    case ActionUpload: return Row::Upload;
    case ActionList: return Row::List;
    case ActionScheduleEnable:
    case ActionScheduleDisable:
    case ActionReboot:
    case ActionFadeIn:
    case ActionFadeOut:
    case ActionCue: return Row::OneOff;
    case ActionDownload:
    case ActionDelete:
    case ActionChangeFolder:
    case ActionFolderUp:
    case ActionThumbnail:
    case ActionState:
    case ActionProductInfo:
    case ActionCrawlState:
    case ActionFirmwareUpgrade: return Row::Plain;
    default: return Row::None;
    }
}

} // namespace

clsDeviceManager::clsDeviceManager(const QString& appDataFolder, QObject* parent)
    : clsDeviceManager(appDataFolder, liveHooks(), parent)
{}

clsDeviceManager::clsDeviceManager(const QString& appDataFolder, ConnectionHooks hooks, QObject* parent)
    : QObject(parent), appDataFolder_(appDataFolder), hooks_(std::move(hooks)),
      actions_(std::make_shared<clsActions>()), connections_(std::make_unique<clsFTPConnections>())
{
    // A caller may replace single hooks; those left empty get the live version, so later calls
    // need not test them.
    const ConnectionHooks live = liveHooks();
    if (!hooks_.create)
        hooks_.create = live.create;
    if (!hooks_.start)
        hooks_.start = live.start;
    if (!hooks_.state)
        hooks_.state = live.state;
    raiseOpenFileLimit();
    // Named once: a run past midnight keeps the file of the day it started.
    dailyLog_.setLogFilesPath(DailyLogsFolder());
    dailyLog_.setFileName(dailyLogFileName(QDate::currentDate()));
    dailyLogFileName_ = dailyLog_.FileName();
    dailyLog_.OpenLog();
}

clsDeviceManager::~clsDeviceManager()
{
    // Connections already taken out go first, while the other members still exist.
    leaving_.clear();
    // The connections must not report into a half-destroyed owner.
    if (connections_) {
        for (const clsFTPConnectionPtr& c : *connections_)
            c->setParent(nullptr);
    }
}

clsActions& clsDeviceManager::Actions()
{
    // Shutdown resets the queue, so a later call here starts a new, empty one.
    if (!actions_)
        actions_ = std::make_shared<clsActions>();
    return *actions_;
}

clsActions& clsDeviceManager::PendingActions()
{
    if (!pending_)
        pending_ = std::make_shared<clsActions>();
    return *pending_;
}

clsFTPConnections& clsDeviceManager::FTPConnections()
{
    if (!connections_)
        connections_ = std::make_unique<clsFTPConnections>();
    return *connections_;
}

// ---- dispatch ------------------------------------------------------------------

qint32 clsDeviceManager::GetActionID()
{
    // The numbers wrap before reaching 1000000: after 999999 comes 1. The 0 is left to the steps
    // the manager adds by itself, such as a login before an upload.
    ++actionCounter_;
    if (actionCounter_ >= 1000000)
        actionCounter_ = 1;
    return actionCounter_;
}

void clsDeviceManager::SetNextAction()
{
    // A loop, not a recursion: the queue may be thousands of actions long.
    // Reached inside a dispatch (from an event handler), it returns at once
    // and the running loop takes what was queued.
    if (busy_ || dispatching_)
        return;
    dispatching_ = true;
    try {
        // The loop ends because DoAction takes the head off the queue on success and on failure
        // alike. If it stayed, the same action would be dispatched again without end.
        while (!busy_ && Actions().Count() > 0) {
            current_ = Actions().GetNextAction();
            DoAction();
        }
    } catch (...) {
        qCDebug(lcManagerEngine) << "clsDeviceManager::SetNextAction failed";
        trap(QStringLiteral("Err DVM SetNextActoin SUB: "), std::current_exception());
    }
    // Done after the handler, so an error cannot leave dispatching_ set and block each later call.
    current_.reset();
    dispatching_ = false;
}

// Gives each unit of the current action its steps, chosen by the kind of action and the state of
// the unit's session. An upload to a unit without a connection becomes login, return to the
// remembered place if there is one, upload, and a logout unless the session replaces one that
// ended by itself. On an open session it is the upload alone.
void clsDeviceManager::DoAction()
{
    if (busy_ || !current_)
        return;
    try {
        // One number serves all units of the action, so the reports of their connections can be
        // traced to the same request.
        const qint32 id = current_->ActionID == -99 ? GetActionID() : current_->ActionID;
        const qint32 code = current_->Action;
        const Row row = rowOf(code);
        if (row != Row::None) {
            busy_ = true;
            // The loop walks its own copy of the pointers, because signals emitted below may run
            // other code before the next unit is reached.
            std::vector<clsEntryInfoPtr> units(current_->Units()->begin(), current_->Units()->end());
            for (const clsEntryInfoPtr& u : units) {
                if (!u)
                    continue;
                const QString ip = u->IPAddress();
                // AddNewConnection stores under the IP address, so an uploaded unit's Key has to
                // equal its address to find the session.
                const QString key = row == Row::Upload ? u->Key() : ip;
                bool exists = FTPConnections().ItemExists(key);
                qint32 state = exists ? stateOf(*FTPConnections().Item(key)) : qint32(ConnectionClosed);
                // A logout queued or under way would end the session under the new work.
                bool logoutAfter = false;
                if (exists && row != Row::Logout) {
                    clsFTPConnection& c = *FTPConnections().Item(key);
                    if (state == ConnectionClosing || c.LogoutUnderWay()) {
                        // It is going: the new work gets a session of its own.
                        takeOut(key);
                        emit LogoutComplete(key);
                        // With the old connection gone, these two values send the switch below
                        // down the path for a unit that has none.
                        exists = false;
                        state = ConnectionClosed;
                    } else if ((state == ConnectionConnected || state == ConnectionConnecting) && c.Busy()) {
                        // A logout waiting behind the work in flight moves behind the new work.
                        logoutAfter = c.DropQueuedLogouts();
                    }
                }
                const bool connected = state == ConnectionConnected;
                switch (row) {
                case Row::Login:
                    // A requested login starts afresh: the place kept from an earlier session is
                    // forgotten. AddNewConnection does nothing when the unit already has a
                    // connection.
                    places_.remove(ip);
                    AddNewConnection(u);
                    queueStep(ActionLogin, u, u->Key(), 0);
                    break;
                // For a unit without a connection the lookup in queueStep fails; the error is
                // trapped there and nothing is queued.
                case Row::Logout: queueStep(ActionLogout, u, ip, id); break;
                case Row::Upload:
                    if (!exists) {
                        // A session that replaces one that ended on its own stays open as that one did.
                        const bool reopened = places_.contains(ip);
                        AddNewConnection(u);
                        queueStep(ActionLogin, u, u->Key(), 0);
                        // For an upload to the top folder the code of a folder change is passed,
                        // so that restorePlace brings back the default folder and node but does
                        // not move the session.
                        restorePlace(key, current_->InTopFolder ? ActionFolderUp : code);
                        queueStep(ActionUpload, u, key, id);
                        if (!reopened)
                            queueStep(ActionLogout, u, ip, id);
                    } else if (connected || state == ConnectionConnecting) {
                        // While the session is connecting, the upload just lines up behind what
                        // the connection already has; no second login is added.
                        queueStep(ActionUpload, u, key, id);
                    } else {
                        queueStep(ActionLogin, u, u->Key(), 0);
                        queueStep(ActionUpload, u, key, id);
                    }
                    break;
                case Row::List:
                case Row::OneOff:
                case Row::Plain:
                    if (!exists) {
                        // Read before restorePlace, which takes the entry out of places_.
                        const bool reopened = places_.contains(ip);
                        AddNewConnection(u);
                        queueStep(ActionLogin, u, u->Key(), 0);
                        restorePlace(ip, code);
                        queueStep(code, u, ip, id);
                        // A fade-in on a unit without a session gives login, fade in, logout.
                        // After a listing the new session stays open, and so does one that
                        // replaces a session ended by itself.
                        if (row == Row::OneOff && !reopened)
                            queueStep(ActionLogout, u, ip, id);
                    } else if (connected) {
                        queueStep(code, u, ip, id);
                    } else {
                        // Reached in each state but connected, so a session still connecting gets
                        // a login step here too, unlike in the upload case.
                        queueStep(ActionLogin, u, u->Key(), 0);
                        queueStep(code, u, ip, id);
                    }
                    break;
                case Row::None: break;
                }
                // Puts back the logout that was removed above, now behind the new work. A login
                // request is the exception: it cancels the waiting logout.
                if (logoutAfter && row != Row::Login)
                    queueStep(ActionLogout, u, ip, id);
            }
        }
        busy_ = false;
        // Position 1 is still the action just worked, since actions queued by signal handlers
        // meanwhile were appended behind it.
        RemoveAction();
    } catch (...) {
        // The action is dropped and the next one taken.
        trap(QStringLiteral("Err DVM DoAction SUB: "), std::current_exception());
        busy_ = false;
        // Notify 2 means that other actions may wait for this one. It will not run to its end, so
        // they are dropped and reported here, with the first unit named as their source.
        if (current_ && current_->Notify == 2) {
            const qint32 id = current_->ActionID;
            const clsEntryInfoPtr source = current_->Units()->Count() > 0 ? current_->Units()->Item(1) : nullptr;
            DropWaitingActions(id, source ? source->IPAddress() : QString(),
                               QStringLiteral("the download could not be queued"));
        }
        current_.reset();
        // An error escaping from here would reach SetNextAction's handler and end the loop with
        // actions still queued.
        try {
            if (Actions().Count() > 0)
                Actions().Remove(1);
        } catch (...) {
            qCDebug(lcManagerEngine) << "clsDeviceManager::DoAction: Actions failed";
        }
    }
}

// Traps its own error. If it reached the handler in DoAction, that would remove a second action,
// one not yet worked.
void clsDeviceManager::RemoveAction()
{
    current_.reset();
    try {
        Actions().Remove(1);
    } catch (...) {
        qCDebug(lcManagerEngine) << "clsDeviceManager::RemoveAction failed";
        trap(QStringLiteral("Err DVM RemoveAction SUB: "), std::current_exception());
    }
}

// Stores a connection only once it is fully set up. An error is trapped, not passed on: the
// queueStep calls that follow then find no connection and trap in their turn.
void clsDeviceManager::AddNewConnection(const clsEntryInfoPtr& unit)
{
    try {
        if (FTPConnections().ItemExists(unit->IPAddress()))
            return;
        clsFTPConnectionPtr c = hooks_.create(LogFilesFolder());
        c->setConnectionName(unit->EntryText());
        c->setIPAddress(unit->IPAddress());
        c->setUserName(unit->UserName());
        c->setPassword(unit->Password());
        c->setParent(this);
        c->setCurrentNode(currentNode_);
        c->setDebugMode(debugMode_);
        c->FTP().setPort(ftpPort_);
        c->setFadeOutWaitLimit(fadeOutWaitLimit_);
        // The node goes to the first connection created after it was set. With three new units in
        // one action, the first gets it and the other two an empty one.
        currentNode_ = vb::ObjectRef();
        const QString key = c->IPAddress();
        FTPConnections().Add(c, key);
    } catch (...) {
        qCDebug(lcManagerEngine) << "clsDeviceManager::AddNewConnection failed";
        trap(QStringLiteral("Err DVM AddNewConnection SUB: "), std::current_exception());
    }
}

// Takes a new session back to where the unit's last one was when it ended unasked. It has to run
// between the login step and the requested work, as the connection's queue is worked in order.
void clsDeviceManager::restorePlace(const QString& ip, qint32 code)
{
    if (!places_.contains(ip))
        return;
    // Taken out, not just read: a place is used for one session only, even when the connection
    // turns out to be missing.
    const Place place = places_.take(ip);
    if (!FTPConnections().ItemExists(ip))
        return;
    try {
        clsFTPConnectionPtr c = FTPConnections().Item(ip);
        // Only gaps are filled; a default folder or node the new connection already has wins over
        // the remembered one.
        if (c->DefaultFolder().isEmpty())
            c->setDefaultFolder(place.defaultFolder);
        if (!c->CurrentNode())
            c->setCurrentNode(place.node);
        // An action that changes the folder itself needs no move beforehand, and without a known
        // folder there is nowhere to go.
        if (place.folder.isEmpty() || code == ActionChangeFolder || code == ActionFolderUp)
            return;
        auto step = std::make_shared<clsAction>();
        step->Action = ActionChangeFolder;
        step->ActionID = 0;
        auto folder = clsEntryInfo::create();
        folder->setEntryType(orvanetalun::eEntryType::tFolder);
        folder->setDestFilePath(place.folder);
        folder->setIPAddress(ip);
        step->Files()->Add(folder);
        debug(QStringLiteral("Back to folder ") + place.folder + QStringLiteral(" in FTP: ") + ip);
        c->Actions().Add(step);
        hooks_.start(*c);
    } catch (...) {
        qCDebug(lcManagerEngine) << "clsDeviceManager::restorePlace failed";
        trap(builderPrefix(ActionChangeFolder), std::current_exception());
    }
}

// Builds a separate action for one connection and starts it. Login and logout carry the unit, a
// listing neither unit nor files, the rest the file entries. Errors are trapped here, so trouble
// with one unit does not keep the remaining units from getting their steps.
void clsDeviceManager::queueStep(qint32 code, const clsEntryInfoPtr& unit, const QString& key, qint32 id)
{
    try {
        clsFTPConnectionPtr c = FTPConnections().Item(key);
        auto step = std::make_shared<clsAction>();
        step->Action = code;
        step->ActionID = id;
        step->Notify = current_->Notify;
        if (code == ActionLogin || code == ActionLogout) {
            clsEntryInfoPtr u = unit;
            step->Units()->Add(u);
        } else if (code != ActionList) {
            // Each connection gets a collection of its own, because working through the files
            // removes entries from it. Sources below stays shared by all steps of the upload.
            auto files = std::make_shared<clsEntries>();
            files->Clone(*current_->Files());
            step->setFiles(files);
            if (code == ActionThumbnail)
                step->ThumbnailType = current_->ThumbnailType;
            step->InTopFolder = current_->InTopFolder;
            step->Sources = current_->Sources;
        }
        if (code != ActionLogout && code != ActionList)
            debug(QStringLiteral("Added Action: ") + GetActionName(code) + QStringLiteral(" to FTP: ") + key);
        c->Actions().Add(step);
        hooks_.start(*c);
    } catch (...) {
        qCDebug(lcManagerEngine) << "clsDeviceManager::queueStep failed";
        trap(builderPrefix(code), std::current_exception());
    }
}

namespace {

// A 530 whose server words are not about its room for one more client (too many clients, a
// limit reached): a refusal of the login itself.
bool speaksOfTheLogin(const QString& reason)
{
    // Only the words after "#530" are searched, when that mark is there. "#530 Too many clients"
    // gives false, "#530 Login incorrect" gives true.
    const qsizetype at = reason.indexOf(QLatin1String("#530"));
    static const QRegularExpression room(QStringLiteral("too many|maximum|limit|clients|busy"),
                                         QRegularExpression::CaseInsensitiveOption);
    return !(at >= 0 ? reason.mid(at + 4) : reason).contains(room);
}

} // namespace

// Keeps reported_ set to the work a signal is about for as long as its handlers run. The value
// from before is put back at the end of the scope, so a report raised inside a handler does not
// spoil the outer one.
class clsDeviceManager::Reporting {
public:
    Reporting(clsDeviceManager& dm, ActionWork work) : dm_(dm), before_(std::exchange(dm.reported_, std::move(work))) {}
    // The work the connection at ip reported last.
    Reporting(clsDeviceManager& dm, const QString& ip)
        : Reporting(dm,
                    dm.FTPConnections().ItemExists(ip) ? dm.FTPConnections().Item(ip)->ReportedWork() : ActionWork{})
    {}
    ~Reporting() { dm_.reported_ = std::move(before_); }
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

private:
    clsDeviceManager& dm_;
    ActionWork before_;
};

// Removes the actions that wait for a transfer which did not succeed, and reports each waiting
// upload as failed for each of its target units. A waiting action of another kind is dropped
// without a message.
void clsDeviceManager::DropWaitingActions(qint32 identifier, const QString& sourceIp, const QString& reason)
{
    std::vector<std::pair<QString, clsActionPtr>> waiting;
    for (const clsActionPtr& p : PendingActions()) {
        // Gathered first and removed afterwards, as removing would disturb the walk. The key is
        // the action's number as text, so pending actions must have been stored under that key.
        // The pointers kept here hold them alive for the messages.
        if (p->WaitingForAction == identifier)
            waiting.push_back({QString::number(p->ActionID), p});
    }
    if (waiting.empty())
        return;
    bool move = false;
    for (auto& [key, p] : waiting) {
        // A delete waiting beside the upload shows that the files were to be moved. This only
        // chooses the wording: with two names it reads "were not moved" instead of "were not
        // copied".
        move = move || p->Action == ActionDelete;
        PendingActions().Remove(key);
    }
    for (auto& [key, p] : waiting) {
        if (p->Action != ActionUpload)
            continue;
        QStringList names;
        for (const clsEntryInfoPtr& f : *p->Files()) {
            if (f->EntryType() == orvanetalun::eEntryType::tFile)
                names << f->DestFileName();
        }
        for (const clsEntryInfoPtr& u : *p->Units()) {
            if (!u)
                continue;
            const QString target = u->IPAddress();
            const QString text =
                QStringLiteral("Unit %1: %2 %3 not %4 from %5, its download failed: %6")
                    .arg(target, names.join(QStringLiteral(", ")),
                         names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                         move ? QStringLiteral("moved") : QStringLiteral("copied"), sourceIp, reason.trimmed());
            DoLog(target, text);
            // The failure belongs to the upload that never started on the target, so its work
            // comes from the waiting action and not from the last report of a connection.
            const Reporting reporting(*this, workOf(*p, stripExtension_));
            emit FTPError(target, 3, text);
        }
    }
}

void clsDeviceManager::ConnectionActionDropped(const QString& ip, qint32 actionId, qint32 notify, const QString& reason)
{
    if (notify == 2)
        DropWaitingActions(actionId, ip, reason);
}

// Puts the actions waiting for a finished transfer on the main queue in their pending order, so an
// upload stored ahead of its delete also runs ahead of it. The queued copy has the default Notify
// of 1 and releases nothing further itself.
void clsDeviceManager::ReleaseWaitingActions(qint32 identifier)
{
    std::vector<std::pair<QString, clsActionPtr>> moving;
    for (const clsActionPtr& p : PendingActions()) {
        if (p->WaitingForAction == identifier)
            moving.push_back({QString::number(p->ActionID), p});
    }
    for (auto& [key, p] : moving) {
        auto a = std::make_shared<clsAction>();
        a->Action = p->Action;
        a->ActionID = p->ActionID;
        a->ErrorTasksCount = p->ErrorTasksCount;
        a->GoodTasksCount = p->GoodTasksCount;
        a->TasksCounter = p->TasksCounter;
        a->WaitingForAction = p->WaitingForAction;
        a->Files()->Clone(*p->Files());
        a->Units()->Clone(*p->Units());
        Actions().Add(a);
        PendingActions().Remove(key);
    }
    SetNextAction();
}

qint32 clsDeviceManager::stateOf(clsFTPConnection& c)
{
    return hooks_.state(c);
}

// ---- relays --------------------------------------------------------------------

void clsDeviceManager::ConnectionRaiseEvents(const QString& ip, qint32 operation, qint32 actionId, qint32 notify,
                                             const QVariant& first, const QVariant& second, bool thumbnailMarker,
                                             qint32 actionCode)
{
    // For transfers a second value marks a progress report; without one the transfer has ended.
    const bool hasSecond = second.isValid();
    const Reporting reporting(*this, ip);
    switch (operation) {
    case net::FtpOpLogin: emit LoginComplete(ip); break;
    case net::FtpOpLogout:
        // Only the stored connection's logout counts; a connection already
        // taken out has no parent any more and cannot report.
        if (!FTPConnections().ItemExists(ip)) {
            debug(QStringLiteral("Logout of a unit without a connection ignored: ") + ip);
            return;
        }
        // The session ended without a logout request. Its place is stored and its connection taken
        // out before the signal, so a handler that queues new work at once gets a new connection
        // that returns to that place.
        if (const clsFTPConnectionPtr c = FTPConnections().Item(ip); !c->LogoutAsked()) {
            // A folder reached by a change of folder is where the next session goes back to.
            QString folder = c->CurrentFolder();
            // In these cases no folder is kept; restorePlace then brings back only the default
            // folder and the node.
            if ((c->Model() & 6) == 0 || folder == QLatin1String("***"))
                folder.clear();
            places_.insert(ip, Place{folder, c->DefaultFolder(), c->CurrentNode()});
            takeOut(ip);
            emit SessionEnded(ip);
            break;
        }
        // After a requested logout the next session starts without a remembered place.
        places_.remove(ip);
        takeOut(ip);
        emit LogoutComplete(ip);
        break;
    case net::FtpOpRetrieve:
        if (!hasSecond) {
            if (thumbnailMarker) {
                emit ThumbnailComplete(ip);
            } else if (notify == 2) {
                // The completion is announced before the waiting actions are released, so
                // listeners hear of the download ahead of the work that follows from it.
                emit DownLoadComplete(ip);
                ReleaseWaitingActions(actionId);
            } else if (notify == 1) {
                emit DownLoadComplete(ip);
            }
        } else if (thumbnailMarker) {
            emit ThumbnailProgress(ip, first.toInt(), second.toInt());
        } else {
            emit DownloadProgress(ip, first.toInt(), second.toInt());
        }
        break;
    case net::FtpOpStore:
        // An upload with notify 2 releases what waits for it and emits no UploadComplete; that
        // signal is for notify 1.
        if (hasSecond)
            emit UploadProgress(ip, first.toInt(), second.toInt());
        else if (notify == 2)
            ReleaseWaitingActions(actionId);
        else if (notify == 1)
            emit UploadComplete(ip);
        break;
    case net::FtpOpDelete: emit DeleteComplete(ip); break;
    case net::FtpOpList: emit ListComplete(ip); break;
    case net::FtpOpSiteCommand:
        switch (actionCode) {
        case ActionFadeIn: emit FadeInComplete(ip); break;
        case ActionFadeOut: emit FadeOutComplete(ip); break;
        case ActionCue: emit CueComplete(ip); break;
        case ActionState: emit StateComplete(ip, first.toInt(), qint16(second.toInt())); break;
        case ActionProductInfo: emit ProdInfoComplete(ip, first.toInt(), second.toInt()); break;
        case ActionCrawlState: emit IsCrawlRunningComplete(ip, first.toBool(), second.toString()); break;
        case ActionReboot: emit SendReBootComplete(ip); break;
        case ActionScheduleEnable: emit SchedualeEnableComplete(ip); break;
        case ActionScheduleDisable: emit SchedualeDisableComplete(ip); break;
        default: break;
        }
        break;
    default: break;
    }
}

void clsDeviceManager::ConnectionRaiseError(const QString& ip, qint32 code)
{
    if (code == 0 || code == net::FtpErrCancelled) // the user's own cancel
        return;
    // Handlers of the error signal can read from reported_ which work failed, as long as the unit
    // still has its connection; otherwise the work is unknown.
    const Reporting reporting(*this, ip);
    // Every message carries the reason the unit log has for it.
    const QString reason = FTPConnections().ItemExists(ip) ? FTPConnections().Item(ip)->LastError() : QString();
    // The signal's number sorts the failure: 9 for a file that cannot be accessed, 8 for a unit
    // that is down, 3 for the rest. With code 530 the reason decides the text: "Login incorrect"
    // reads as a refused login, "Too many clients" as a session turned away.
    switch (code) {
    case 450:
        emit FTPError(ip, 9,
                      reason.isEmpty()
                          ? QStringLiteral("File is not accessible.")
                          : QStringLiteral("File is not accessible. Unit ") + ip + QStringLiteral(": ") + reason);
        return;
    case net::FtpErrNotConnected:
        emit FTPError(ip, 8,
                      QStringLiteral("Unit ") + ip
                          + (reason.isEmpty() ? QStringLiteral(" is down.") : QStringLiteral(" is down: ") + reason));
        return;
    default: {
        // 550, storage full (552) and every other refusal or broken transfer.
        if (reason.isEmpty())
            emit FTPError(ip, 3, QStringLiteral("File System Error."));
        else if (code == 530 && speaksOfTheLogin(reason))
            emit FTPError(ip, 3, QStringLiteral("Unit ") + ip + QStringLiteral(" refused the login: ") + reason);
        else if (code == 530) // too many clients, a closed service: the server's own reason
            emit FTPError(ip, 3, QStringLiteral("Unit ") + ip + QStringLiteral(" turned the session away: ") + reason);
        else
            emit FTPError(ip, 3, QStringLiteral("Unit ") + ip + QStringLiteral(": ") + reason);
        return;
    }
    }
}

void clsDeviceManager::ConnectionRaiseDebug(const QString& text)
{
    emit FTPDebug(text);
}

void clsDeviceManager::ConnectionRaiseFirmwareUpgrade(const QString& ip, qint32 kind, qint32, qint32 unitProduct,
                                                      qint32 firmwareProduct, const QString& message)
{
    const Reporting reporting(*this, ip);
    switch (kind) {
    case 1: emit FirmwareUpgradeQuestion(ip, 1, unitProduct, firmwareProduct); break;
    case 2: emit FirmwareUpgradeDone(ip, 2); break;
    case 3: emit FirmwareUpgradeError(ip, 3, unitProduct, firmwareProduct, message); break;
    default: break;
    }
}

// A failed write is only traced, so that trouble with the log does not break off the work being
// logged.
void clsDeviceManager::DoLog(const QString& first, const QString& second)
{
    try {
        dailyLog_.WriteToLog(first + u'-' + second);
    } catch (...) {
        qCDebug(lcManagerEngine) << "clsDeviceManager::DoLog: WriteToLog failed";
    }
}

void clsDeviceManager::ProcessThumbnail(const QString& ip, const QString& fileKey, const QString& fileName,
                                        qint32 thumbnailType, QByteArray& data)
{
    // The bytes are gone once the signal returns, so a slot that needs them later must keep its
    // own copy.
    emit ThumbnailDownloaded(ip, fileKey, fileName, thumbnailType, data);
    data.clear();
}

void clsDeviceManager::ClearLog()
{
    try {
        dailyLog_.ClearLog();
    } catch (...) {
        trap(QStringLiteral("Error in DVM FTP ClearLog# "), std::current_exception());
    }
}

// Counts sessions that are connecting or closing as well as connected ones.
qint32 clsDeviceManager::ActiveConnections()
{
    qint32 n = 0;
    for (const clsFTPConnectionPtr& c : FTPConnections()) {
        if (stateOf(*c) != ConnectionClosed)
            ++n;
    }
    return n;
}

// Drops the unit's connection along with its queued work, without queuing a logout step first. The
// lookup comes first so that an unknown address raises its error before anything changes.
void clsDeviceManager::FlushPendingActions(const QString& ip)
{
    FTPConnections().Item(ip); // error 5 when there is none
    takeOut(ip);
    emit LogoutComplete(ip);
}

// Removes a connection from the collection, cuts its reports off and lets it go a little later.
// Removal comes first, so that handlers of the failure signals below already find the unit without
// a connection.
void clsDeviceManager::takeOut(const QString& ip)
{
    clsFTPConnectionPtr c = FTPConnections().Item(ip);
    FTPConnections().Remove(ip);
    // Work still queued on it goes with it: what waits for that work must not run.
    std::vector<qint32> awaited;
    // The numbers are collected before anything is dropped, because DropWaitingActions emits
    // signals whose handlers could change the queue being walked.
    for (const clsActionPtr& a : c->Actions()) {
        if (a->Notify == 2 && (a->Action == ActionDownload || a->Action == ActionUpload))
            awaited.push_back(a->ActionID);
    }
    for (const qint32 id : awaited)
        DropWaitingActions(id, ip, QStringLiteral("its connection was closed with the download still queued"));
    c->setParent(nullptr);
    // The connection may be reporting right now: it goes after its callback.
    // The posted step holds no connection itself, so that one left in the
    // queue at exit releases nothing while the event queue is torn down.
    leaving_.push_back(std::move(c));
    // Only the first connection to arrive starts the timer; others that come before it fires are
    // released by the same step.
    if (leaving_.size() == 1)
        QTimer::singleShot(0, this, [this] { leaving_.clear(); });
}

// Detaches all connections before the first is freed, so none reports while the others go. Unlike
// takeOut it releases them at once, so it must not be called from inside a connection's report.
void clsDeviceManager::Shutdown()
{
    if (connections_) {
        std::vector<clsFTPConnectionPtr> all;
        for (const clsFTPConnectionPtr& c : *connections_) {
            c->setParent(nullptr);
            all.push_back(c);
        }
        // The manager holds an empty collection before the old connections are released, so
        // nothing can look one of them up meanwhile.
        connections_ = std::make_unique<clsFTPConnections>();
        leaving_.insert(leaving_.end(), all.begin(), all.end());
    }
    leaving_.clear();
    actions_.reset();
    pending_.reset();
    current_.reset();
}

// ---- traces ----------------------------------------------------------------------

void clsDeviceManager::debug(const QString& text)
{
    if (debugMode_)
        emit FTPDebug(text);
}

// Throws the stored exception again to sort it by type. A VbError shows its own number and
// description; anything else is shown with the number 5. Without debug mode the error leaves no
// trace here.
void clsDeviceManager::trap(const QString& prefix, const std::exception_ptr& e)
{
    if (!debugMode_)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const vb::VbError& err) {
        emit FTPDebug(prefix + QString::number(err.number()) + u' ' + err.description());
    } catch (const std::exception& err) {
        emit FTPDebug(prefix + QStringLiteral("5 ") + QString::fromLocal8Bit(err.what()));
    } catch (...) {
        emit FTPDebug(prefix + QStringLiteral("5 Unknown error"));
    }
}

} // namespace manager

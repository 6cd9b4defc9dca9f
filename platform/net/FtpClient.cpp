/*
 * Runs one FTP session as a state machine on the event loop. A public call checks its arguments
 * and queues a request; startNext takes one at a time, send writes its command and notes in step_
 * which reply is awaited, and dispatch hands each parsed reply to that step's handler. The one
 * timer_ limits whichever wait is running. Progress, Error and StateChanged go out through
 * guardedEmit, because a listener may end, replace or destroy the session; code with work left
 * after an emission must stop when the guard returns false. closeSession raises generation_, which
 * also cancels steps still waiting in the event loop.
 */
#include "platform/net/FtpClient.h"

#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"
#include "platform/vb/VbError.h"

#include <QFile>
#include <QMetaMethod>
#include <QTcpSocket>

namespace net {

namespace {

const QString kSource = QStringLiteral("FtpClient");

// Arguments are pasted into a command line that send ends with CR LF. A folder given as "a", CR
// LF, "DELE b" would go out as two commands, and the extra reply would put every later one out of
// step.
void refuseArgument(const QString& text, const QString& what)
{
    if (text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0)))
        throw vb::VbError(vb::ErrInvalidCall, kSource,
                          QStringLiteral("The %1 holds a line break or a NUL character; nothing was sent").arg(what));
}

// A remote file name (and, where one is needed, a local path) that may be sent.
void refuseFileNames(const QString& remote, const QString* localPath = nullptr)
{
    // Only the remote name is checked for characters, as it is the one that travels in a command;
    // the local path merely has to be present.
    refuseArgument(remote, QStringLiteral("remote file name"));
    if (remote.isEmpty() || (localPath && localPath->isEmpty()))
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("A file name is missing"));
}

// The Error number of a reply that ends a request: its code when it is a
// refusal, a protocol error for a reply the step does not expect.
qint32 replyErrorNumber(int code)
{
    // A 530 is passed on as 530, while a 332, or a 2xx where none fits, becomes FtpErrProtocol
    // (12001).
    return code >= 400 ? code : FtpErrProtocol;
}

// The Error number of a failed socket: a unit that cannot be reached is "not
// connected", a time-out is "timed out", everything else an aborted connection.
qint32 socketErrorNumber(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketAddressNotAvailableError: return FtpErrNotConnected;
    case QAbstractSocket::SocketTimeoutError: return FtpErrTimedOut;
    default: return FtpErrConnectionAborted;
    }
}

} // namespace

FtpClient::FtpClient(QObject* parent) : QObject(parent)
{
    // Before a limit ends the step, what the connections already hold is taken.
    timer_.setTake([this] { TakeWaiting(); });
    timer_.setExpired([this] { onTimeout(); });
    carryTimer_.setInterval(50);
    connect(&carryTimer_, &QTimer::timeout, this, &FtpClient::onCarryTick);
    // Zero-interval single shots fire once, on a later pass of the event loop, so each start buys
    // one share of work and other events get their turn in between.
    for (QTimer* t : {&listingTurn_, &releaseTimer_}) {
        t->setSingleShot(true);
        t->setInterval(0);
    }
    connect(&listingTurn_, &QTimer::timeout, this, &FtpClient::onListingTurn);
    connect(&releaseTimer_, &QTimer::timeout, this, &FtpClient::freeSomeLines);
}

// The data connection goes first so that bytes already received are counted before a final reply
// waiting on the control connection is handled. control_ is read only after those handlers have
// run, and so reflects a session they ended.
void FtpClient::TakeWaiting()
{
    takeSocketEvents(data_);
    takeSocketEvents(control_);
}

FtpClient::~FtpClient()
{
    timer_.stop();
    dropSockets();
    // The argument is commit: a retrieval cut short here does not replace its target file.
    releaseTransfer(false);
    handOverLines();
}

void FtpClient::releaseParked()
{
    // The exchange empties parked_ before the loop, and a QPointer reads as null when its socket
    // has already been deleted.
    for (const QPointer<QTcpSocket>& socket : std::exchange(parked_, {}))
        if (socket)
            socket->deleteLater();
}

// ---- signal guards --------------------------------------------------------

bool FtpClient::alive(quint64 generation) const
{
    return generation_ == generation;
}

// Compares the session before and after the listeners ran. If a handler calls Abort while
// generation_ is 4, it comes back as 5 and the result is false; CancelTransfer gives false through
// interruptions_ although the session lives on. self is tested first because the other two tests
// read members, which a destroyed client no longer has.
template <typename Emit>
bool FtpClient::guardedEmit(Emit&& emitSignal)
{
    const quint64 g = generation_;
    const quint64 i = interruptions_;
    QPointer<FtpClient> self(this);
    emitSignal();
    return self && alive(g) && interruptions_ == i;
}

bool FtpClient::emitProgress(qint32 op, qint32 status, const QString& reply, qint64 done, qint64 total)
{
    return guardedEmit([&] { emit Progress(op, status, reply, done, total); });
}

bool FtpClient::emitError(qint32 number, const QString& description)
{
    return guardedEmit([&] { emit Error(number, description); });
}

bool FtpClient::emitStateChanged()
{
    return guardedEmit([&] { emit StateChanged(); });
}

// The step carries the generation it was posted in, so one posted in generation 4 does nothing
// once a new Login has made it 5. interruptions_ is left out on purpose of the test:
// CancelTransfer raises it and then posts endCancelled through here. Qt drops the call if the
// client is destroyed first.
template <typename Fn>
void FtpClient::later(Fn&& step)
{
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, g, step = std::forward<Fn>(step)] {
            if (alive(g))
                step();
        },
        Qt::QueuedConnection);
}

// The guard's result is not passed on, so a caller that lets this emit must do so as its last
// step; one with more to do passes false and emits by itself.
void FtpClient::setState(qint32 s, bool emitNow)
{
    if (state_ == s)
        return;
    state_ = s;
    if (emitNow)
        emitStateChanged();
}

// ---- public operations ----------------------------------------------------

void FtpClient::Login(const QString& host, const QString& user, const QString& password)
{
    refuseArgument(host, QStringLiteral("host name"));
    refuseArgument(user, QStringLiteral("user name"));
    refuseArgument(password, QStringLiteral("password"));
    if (host.trimmed().isEmpty())
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("No server address was given"));
    if (state_ == FtpStateConnecting || state_ == FtpStateConnected)
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("A session with %1 is already open").arg(host_));

    // A session that is still closing ends here, without a report of its own.
    closeSession(false);
    host_ = host.trimmed();
    stalled_ = false;
    storeReplyLate_ = false;
    user_ = user;
    password_ = password;
    // The server of a new session has not been told a transfer type; one remembered from the last
    // session would be wrong here.
    type_ = QChar();
    // The login fills the current_ slot itself instead of going through the queue. Operations
    // asked for meanwhile therefore only line up, until loginAccepted frees the slot and calls
    // startNext.
    current_ = Request{FtpOpLogin, {}, {}, false};

    control_ = new QTcpSocket(this);
    control_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(control_, &QTcpSocket::connected, this, socketEvent(&FtpClient::onControlConnected));
    connect(control_, &QTcpSocket::readyRead, this, socketEvent(&FtpClient::onControlReadyRead));
    connect(control_, &QTcpSocket::disconnected, this, socketEvent(&FtpClient::onControlClosed));
    connect(control_, &QTcpSocket::errorOccurred, this, socketEvent(&FtpClient::onControlError));
    step_ = Step::Connecting;
    arm(timeouts_.connectMs);
    control_->connectToHost(host_, port_);
    setState(FtpStateConnecting, true);
}

void FtpClient::Logout()
{
    // On a closed session this stays silent, where the other queued operations report
    // FtpErrNotConnected through enqueue.
    if (state_ == FtpStateClosed && !control_)
        return;
    enqueue({FtpOpLogout, {}, {}, false});
}

void FtpClient::Abort()
{
    const bool wasOpen = state_ != FtpStateClosed || control_;
    closeSession(false);
    if (wasOpen)
        emitStateChanged();
}

// Records the cancel and, once a data connection is involved, drops it; Error and Progress come
// later, from endCancelled. Outside a transfer, or with a cancel already pending, the call has no
// effect.
void FtpClient::CancelTransfer()
{
    if (!current_ || !isTransfer() || cancelRequested_)
        return;
    cancelRequested_ = true;
    ++interruptions_; // whatever runs below this call stops; the session goes on
    switch (step_) {
    case Step::Type:
    case Step::Size:
    case Step::Pasv:
    case Step::Epsv:
        // The reply to the preparing command ends the transfer (endCancelled).
        return;
    case Step::DataConnecting:
        // RETR, STOR or LIST has not been sent: nothing to wait for.
        dropData();
        // endCancelled is posted rather than called, so that nothing is reported inside
        // CancelTransfer, which may itself be running in a signal handler.
        step_ = Step::Cancelling;
        later([this] { endCancelled(); });
        return;
    case Step::TransferStart:
    case Step::Transfer:
        dropData();
        // The server has already given its final reply. Waiting in Cancelling for another would
        // only run into the time limit.
        if (finalReply_) {
            later([this] { endCancelled(); });
            return;
        }
        step_ = Step::Cancelling;
        // Replaces the transfer's idle limit: with the data connection gone, only the reply is
        // left to wait for.
        arm(timeouts_.replyMs);
        return;
    // In StoredSize the flag is all that is set. onTimeout reads it there and treats a missing
    // SIZE reply as a plain time-out instead of calling storedSizeLate.
    default: return;
    }
}

void FtpClient::Command(const QString& text)
{
    refuseArgument(text, QStringLiteral("command"));
    if (text.trimmed().isEmpty())
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("The command is empty"));
    enqueue({FtpOpRawCommand, text, {}, false});
}

void FtpClient::ChangeFolder(const QString& folder)
{
    refuseArgument(folder, QStringLiteral("folder name"));
    enqueue({FtpOpChangeFolder, folder, {}, false});
}

void FtpClient::ParentFolder()
{
    enqueue({FtpOpParentFolder, {}, {}, false});
}

void FtpClient::Site(const QString& text)
{
    refuseArgument(text, QStringLiteral("site command"));
    enqueue({FtpOpSiteCommand, text, {}, false});
}

void FtpClient::List(const QString& argument)
{
    refuseArgument(argument, QStringLiteral("listing argument"));
    enqueue({FtpOpList, argument, {}, false});
}

void FtpClient::Retrieve(const QString& remote, const QString& localPath)
{
    refuseFileNames(remote, &localPath);
    enqueue({FtpOpRetrieve, remote, localPath, false});
}

void FtpClient::Retrieve(const QString& remote, const QString& localPath, qint64 listedSize)
{
    refuseFileNames(remote, &localPath);
    Request r{FtpOpRetrieve, remote, localPath, false};
    r.sizeChecked = true;
    // Every negative value becomes -1, the mark for no listed size. Zero is kept, being the known
    // size of an empty file.
    r.listedSize = listedSize < 0 ? -1 : listedSize;
    enqueue(std::move(r));
}

void FtpClient::RetrieveToMemory(const QString& remote)
{
    refuseFileNames(remote);
    enqueue({FtpOpRetrieve, remote, {}, true});
}

void FtpClient::Store(const QString& remote, std::shared_ptr<QIODevice> source)
{
    refuseFileNames(remote);
    if (!source || !source->isReadable())
        throw vb::VbError(5, QStringLiteral("FtpClient"), QStringLiteral("Invalid procedure call or argument"));
    // Named in the store's errors by the name it is stored under.
    Request r{FtpOpStore, remote, remote, false};
    // The length is fixed at the call, not when the store's turn comes, and must be read before
    // source is moved from.
    r.sourceLength = source->size();
    r.source = std::move(source);
    enqueue(std::move(r));
}

void FtpClient::Store(const QString& remote, const QString& localPath)
{
    refuseFileNames(remote, &localPath);
    enqueue({FtpOpStore, remote, localPath, false});
}

void FtpClient::Store(const QString& remote, std::shared_ptr<QFile> source, qint64 length, const QString& shownName)
{
    if (!source || !source->isOpen() || length < 0)
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("The file to store is not open"));
    // Falls back from the given name to the file's own and then to a fixed text. The last also
    // keeps refuseFileNames from rejecting a nameless open file for an empty path.
    const QString localPath = !shownName.isEmpty()           ? shownName
                              : source->fileName().isEmpty() ? QStringLiteral("(open file)")
                                                             : source->fileName();
    refuseFileNames(remote, &localPath);
    Request r{FtpOpStore, remote, localPath, false};
    r.source = std::move(source);
    r.sourceLength = length;
    enqueue(std::move(r));
}

void FtpClient::Delete(const QString& remote)
{
    refuseFileNames(remote);
    enqueue({FtpOpDelete, remote, {}, false});
}

// ---- the queue ------------------------------------------------------------

void FtpClient::enqueue(Request r)
{
    if (state_ == FtpStateClosed && !control_) {
        refuseLater(FtpErrNotConnected, QStringLiteral("Not connected"));
        return;
    }
    queue_.push_back(std::move(r));
    if (!current_) {
        // Started from the event loop, so that nothing is reported inside the caller's call.
        later([this] { startNext(); });
    }
}

// The caller gets no exception: Error arrives after its call has returned. A Login made before
// then raises generation_, and the refusal is not reported.
void FtpClient::refuseLater(qint32 number, const QString& description)
{
    later([this, number, description] { emitError(number, description); });
}

void FtpClient::startNext()
{
    // Two calls in a row on an idle session each post a startNext. The first takes a request; the
    // second finds current_ set and returns.
    if (current_ || step_ != Step::Idle || queue_.empty())
        return;
    if (state_ != FtpStateConnected) {
        // Waiting for the login, or the session is gone.
        if (state_ == FtpStateClosed) {
            queue_.clear();
        }
        return;
    }
    current_ = std::move(queue_.front());
    // Removed before it starts, because startRequest can emit signals and a handler may clear the
    // queue.
    queue_.pop_front();
    startRequest();
}

void FtpClient::startRequest()
{
    const Request& r = *current_;
    switch (r.op) {
    case FtpOpRawCommand: send(r.argument, Step::Command, timeouts_.replyMs); return;
    case FtpOpChangeFolder: send(QStringLiteral("CWD ") + r.argument, Step::Command, timeouts_.replyMs); return;
    case FtpOpParentFolder: send(QStringLiteral("CDUP"), Step::Command, timeouts_.replyMs); return;
    case FtpOpSiteCommand: send(QStringLiteral("SITE ") + r.argument, Step::Command, timeouts_.replyMs); return;
    case FtpOpDelete: send(QStringLiteral("DELE ") + r.argument, Step::Command, timeouts_.replyMs); return;
    case FtpOpLogout:
        // The state changes silently and is announced only after QUIT is written. Announced first,
        // a handler that logs in again would have QUIT sent on its new session.
        setState(FtpStateClosing, false);
        send(QStringLiteral("QUIT"), Step::Quit, timeouts_.replyMs);
        emitStateChanged();
        return;
    case FtpOpRetrieve:
    case FtpOpStore:
    case FtpOpList: beginTransfer(); return;
    default: finishRequest(); return;
    }
}

// Frees the slot but does not start the next request. The reply handlers call it before their
// final reports, so that a listener already finds the request gone, and call startNext only if the
// guard lets them go on.
void FtpClient::finishRequest()
{
    current_.reset();
    step_ = Step::Idle;
    timer_.stop();
    cancelRequested_ = false;
}

// ---- the control connection -----------------------------------------------

void FtpClient::send(const QString& line, Step next, int timeoutMs)
{
    step_ = next;
    // The comparison ignores case, so a password sent as a raw "pass ..." through Command is
    // masked as well.
    trace(u'>', line.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive) ? QStringLiteral("PASS ****") : line);
    if (control_)
        control_->write(charset::toAnsi(line) + "\r\n");
    arm(timeoutMs);
}

void FtpClient::trace(QChar direction, const QString& line)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&FtpClient::Trace)))
        emit Trace(direction + u' ' + line);
}

void FtpClient::arm(int ms)
{
    timer_.start(ms < 0 ? 0 : ms);
}

void FtpClient::dropSocket(QTcpSocket*& socket, bool abort)
{
    if (!socket)
        return;
    // Must come before abort, which emits disconnected at once and would otherwise re-enter this
    // object's close handlers.
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (abort)
        socket->abort();
    if (socketEvents_ > 0)
        parked_.emplace_back(socket);
    else
        socket->deleteLater();
    socket = nullptr;
}

void FtpClient::dropData(bool abort)
{
    carryTimer_.stop();
    // A socket notifier has to be off before the descriptor it watches is closed.
    stopStoreWritable();
    dropSocket(data_, abort);
}

void FtpClient::dropSockets()
{
    stopStoreWritable();
    dropSocket(data_, true);
    dropSocket(control_, true);
}

// generation_ is raised first, so that posted steps and guards further up the stack see the
// session as over. Waiting requests are dropped without a report each, and owed replies are
// forgotten along with the connection they would have come on. setState is last because a handler
// may log in again from it, and anything cleared afterwards would belong to the new session.
void FtpClient::closeSession(bool emitState)
{
    ++generation_;
    timer_.stop();
    dropSockets();
    releaseTransfer(false);
    reader_.reset();
    owedReplies_ = 0;
    current_.reset();
    queue_.clear();
    step_ = Step::Idle;
    cancelRequested_ = false;
    setState(FtpStateClosed, emitState);
}

// The session is closed before Error goes out, so a handler may call Login from it. In that case
// the guard returns false and the old session's StateChanged is withheld, since the state is by
// then that of the new one.
void FtpClient::failSession(qint32 number, const QString& description)
{
    const bool wasOpen = state_ != FtpStateClosed;
    closeSession(false);
    if (!emitError(number, description))
        return;
    if (wasOpen)
        emitStateChanged();
}

void FtpClient::onControlConnected()
{
    step_ = Step::Greeting;
    // The limit starts afresh: at the default 15000 ms a server may take almost 15 seconds to
    // accept and almost 15 more to greet.
    arm(timeouts_.connectMs);
}

void FtpClient::onControlReadyRead()
{
    if (!control_)
        return;
    const QByteArray bytes = control_->readAll();
    if (!reader_.feed(bytes)) {
        // A copy: ending the session clears the reader.
        const QString why = reader_.error();
        failSession(FtpErrProtocol, why);
        return;
    }
    // A handler may cancel a transfer (which keeps the session) or end the
    // session; only the latter stops the replies already received.
    QPointer<FtpClient> self(this);
    while (auto r = reader_.next()) {
        const QTcpSocket* session = control_;
        dispatch(*r);
        // A null control_ means the session ended, a different one that a handler logged in again.
        // The pointers can be compared because a socket dropped inside a handler is parked, not
        // freed, so the new one cannot have its address.
        if (!self || control_ != session || !control_)
            return;
    }
}

void FtpClient::onControlClosed()
{
    // A last reply, such as 221 or 421, can arrive together with the close. It is handled first,
    // and may itself end the session, hence the second check of control_.
    if (control_ && control_->bytesAvailable() > 0)
        onControlReadyRead();
    if (!control_)
        return;
    if (step_ == Step::Quit) {
        endLogout(QString());
        return;
    }
    // With nothing asked for, a server hanging up is only a change of state, not an Error.
    if (step_ == Step::Idle && state_ == FtpStateConnected) {
        closeSession(true);
        return;
    }
    failSession(FtpErrConnectionAborted, QStringLiteral("The server closed the connection"));
}

void FtpClient::onControlError()
{
    if (!control_)
        return;
    const auto e = control_->error();
    if (e == QAbstractSocket::RemoteHostClosedError)
        return; // onControlClosed follows
    const QString text = step_ == Step::Connecting
                             ? QStringLiteral("Could not connect to %1: %2").arg(host_, control_->errorString())
                             : control_->errorString();
    failSession(socketErrorNumber(e), text);
}

void FtpClient::onTimeout()
{
    switch (step_) {
    case Step::Idle: return;
    case Step::Connecting: failSession(FtpErrTimedOut, QStringLiteral("Timed out connecting to %1").arg(host_)); return;
    case Step::Greeting:
        failSession(FtpErrTimedOut, QStringLiteral("Timed out waiting for the greeting of %1").arg(host_));
        return;
    case Step::Quit:
        // No answer to QUIT: the session ends all the same.
        endLogout(QString());
        return;
    case Step::DataConnecting:
        failSession(FtpErrTimedOut, QStringLiteral("Timed out opening the data connection"));
        return;
    case Step::StoredSize:
        if (!cancelRequested_) {
            storedSizeLate();
            return;
        }
        break;
    case Step::Size: sizeLate(); return;
    case Step::Transfer:
        // While the data connection runs, the limit means that no byte moved. Once dataDone_ is
        // set only the final reply is missing, so the case falls through and stalled_ stays false.
        if (!dataDone_) {
            stalled_ = true;
            failSession(FtpErrTimedOut, QStringLiteral("%1 stalled: no data moved for %2 ms")
                                            .arg(stalledTransfer(), QString::number(timeouts_.transferIdleMs)));
            return;
        }
        [[fallthrough]];
    default: break;
    }
    // Every byte of a store was taken and its data connection closed cleanly: only the
    // server's word is missing, which is no word that the file is lost.
    storeReplyLate_ = step_ == Step::Transfer && current_ && current_->op == FtpOpStore && dataDone_ && storeClosing_
                      && !storeCut_ && done_ == total_;
    // Comes after the flag is worked out, because closeSession resets step_ and current_, which
    // the flag depends on.
    failSession(FtpErrTimedOut, QStringLiteral("Timed out waiting for the server's reply"));
}

QString FtpClient::stalledTransfer() const
{
    if (!current_)
        return QStringLiteral("The transfer");
    switch (current_->op) {
    case FtpOpList: return QStringLiteral("The listing");
    case FtpOpRetrieve: return QStringLiteral("The download of ") + current_->argument;
    case FtpOpStore: return QStringLiteral("The upload of ") + current_->argument;
    default: return QStringLiteral("The transfer");
    }
}

void FtpClient::dispatch(const FtpReply& reply)
{
    lastReply_ = reply.text;
    trace(u'<', reply.text);
    // With one SIZE given up on, owedReplies_ is 1: its late 213 brings it to 0 and is dropped,
    // and the next reply goes to the handler of the current step. A 1xx settles nothing, as a
    // final reply still follows it. The late reply is traced and kept in lastReply_ all the same.
    if (owedReplies_ > 0 && !reply.preliminary()) {
        // The late reply to a command given up on: replies come in order, so this is it.
        --owedReplies_;
        if (reply.code == 421)
            failSession(421, reply.text);
        return;
    }
    switch (step_) {
    case Step::Greeting: onGreetingReply(reply); return;
    case Step::User: onUserReply(reply); return;
    case Step::Pass: onPassReply(reply); return;
    case Step::Command: onCommandReply(reply); return;
    case Step::Type: onTypeReply(reply); return;
    case Step::Size: onSizeReply(reply); return;
    case Step::Pasv: onPasvReply(reply); return;
    case Step::Epsv: onEpsvReply(reply); return;
    case Step::TransferStart: onTransferStartReply(reply); return;
    case Step::Transfer: onTransferReply(reply); return;
    case Step::Cancelling: onCancellingReply(reply); return;
    case Step::StoredSize: onStoredSizeReply(reply); return;
    case Step::Quit: onQuitReply(reply); return;
    case Step::Idle:
    case Step::Connecting:
    case Step::DataConnecting:
        // Nothing was asked: only a notice that the server is closing matters.
        if (reply.code == 421)
            failSession(421, reply.text);
        return;
    }
}

// ---- login and logout -----------------------------------------------------

void FtpClient::onGreetingReply(const FtpReply& r)
{
    // Neither the step nor the timer changes, so a 120 does not extend the limit set on
    // connecting.
    if (r.preliminary()) { // 120: ready in a while
        emitProgress(FtpOpLogin, FtpStatusProgress, r.text, 0, 0);
        return;
    }
    if (r.code != 220) {
        failSession(replyErrorNumber(r.code), r.text);
        return;
    }
    // After a handler's Abort, going on would set a step and start the timer for a session that
    // has ended.
    if (!emitProgress(FtpOpLogin, FtpStatusProgress, r.text, 0, 0))
        return;
    send(QStringLiteral("USER ") + user_, Step::User, timeouts_.replyMs);
}

void FtpClient::onUserReply(const FtpReply& r)
{
    // A 230 right after USER means that no password is wanted, so PASS is never sent.
    if (r.code == 230 || r.code == 202) {
        loginAccepted(r);
        return;
    }
    if (r.code == 331) {
        if (!emitProgress(FtpOpLogin, FtpStatusProgress, r.text, 0, 0))
            return;
        send(QStringLiteral("PASS ") + password_, Step::Pass, timeouts_.replyMs);
        return;
    }
    failSession(replyErrorNumber(r.code), r.text);
}

void FtpClient::onPassReply(const FtpReply& r)
{
    if (r.code == 230 || r.code == 202) {
        loginAccepted(r);
        return;
    }
    // 332 (an account is needed) is not supported: the login fails.
    failSession(replyErrorNumber(r.code), r.text);
}

// The slot is freed and the state set before anything is emitted, so handlers can already ask for
// operations. state_ is set directly because the guard's result is needed here. startNext comes
// last and takes up what was queued during the login.
void FtpClient::loginAccepted(const FtpReply& r)
{
    finishRequest();
    state_ = FtpStateConnected;
    if (!emitStateChanged())
        return;
    if (!emitProgress(FtpOpLogin, FtpStatusFinished, r.text, 0, 0))
        return;
    startNext();
}

void FtpClient::onQuitReply(const FtpReply& r)
{
    if (!r.preliminary())
        endLogout(r.text);
}

// Requests queued behind the Logout go with the session, unreported. A handler that logs in again
// on the Progress suppresses the StateChanged of the old session.
void FtpClient::endLogout(const QString& reply)
{
    closeSession(false);
    if (!emitProgress(FtpOpLogout, FtpStatusFinished, reply, 0, 0))
        return;
    emitStateChanged();
}

// ---- single-reply commands ------------------------------------------------

bool FtpClient::endsOnRefusal(const FtpReply& r)
{
    if (!r.refusal())
        return false;
    endRequestWithError(r.code, r.text);
    return true;
}

void FtpClient::onCommandReply(const FtpReply& r)
{
    // Copied because finishRequest clears current_ before the reports. A ChangeFolder answered
    // with 250 yields Progress (4, 1) and then (4, 0), a Delete just (23, 0).
    const qint32 op = current_ ? current_->op : FtpOpRawCommand;
    const bool reportsReply = op == FtpOpRawCommand || op == FtpOpChangeFolder || op == FtpOpParentFolder;
    if (r.preliminary()) {
        if (reportsReply)
            emitProgress(op, FtpStatusProgress, r.text, 0, 0);
        return;
    }
    // Only a 4xx or 5xx fails the request. A 350 to a raw RNFR ends it as a success, and the
    // caller sends the RNTO as a command of its own.
    if (endsOnRefusal(r))
        return;
    finishRequest();
    if (reportsReply && !emitProgress(op, FtpStatusProgress, r.text, 0, 0))
        return;
    if (!emitProgress(op, FtpStatusFinished, r.text, 0, 0))
        return;
    startNext();
}

} // namespace net

#include "platform/net/FtpClient.h"

#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"
#include "platform/vb/VbError.h"

#include <QFile>
#include <QHostAddress>
#include <QMetaMethod>
#include <QTcpSocket>

namespace net {

namespace {

constexpr qint64 StoreChunk = 256 * 1024;
constexpr qint64 StoreHighWater = 1024 * 1024;

const QString kSource = QStringLiteral("FtpClient");

void refuseArgument(const QString& text, const QString& what)
{
    if (text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0)))
        throw vb::VbError(vb::ErrInvalidCall, kSource,
                          QStringLiteral("The %1 holds a line break or a NUL character; nothing was sent").arg(what));
}

// A remote file name (and, where one is needed, a local path) that may be sent.
void refuseFileNames(const QString& remote, const QString* localPath = nullptr)
{
    refuseArgument(remote, QStringLiteral("remote file name"));
    if (remote.isEmpty() || (localPath && localPath->isEmpty()))
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("A file name is missing"));
}

bool isRetrieve(qint32 op)
{
    return op == FtpOpRetrieve;
}

// The Error number of a failed socket: a unit that cannot be reached is "not
// connected", a time-out is "timed out", everything else an aborted connection.
qint32 socketErrorNumber(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketAddressNotAvailableError:
        return FtpErrNotConnected;
    case QAbstractSocket::SocketTimeoutError:
        return FtpErrTimedOut;
    default:
        return FtpErrConnectionAborted;
    }
}

} // namespace

FtpClient::FtpClient(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FtpClient::onTimeout);
}

FtpClient::~FtpClient()
{
    timer_.stop();
    dropSockets();
    releaseTransfer(false);
}

// ---- signal guards --------------------------------------------------------

bool FtpClient::alive(quint64 generation) const
{
    return generation_ == generation;
}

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

template <typename Fn>
void FtpClient::later(Fn&& step)
{
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this, [this, g, step = std::forward<Fn>(step)] {
            if (alive(g))
                step();
        },
        Qt::QueuedConnection);
}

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
    user_ = user;
    password_ = password;
    type_ = QChar();
    current_ = Request{FtpOpLogin, {}, {}, false};

    control_ = new QTcpSocket(this);
    control_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(control_, &QTcpSocket::connected, this, &FtpClient::onControlConnected);
    connect(control_, &QTcpSocket::readyRead, this, &FtpClient::onControlReadyRead);
    connect(control_, &QTcpSocket::disconnected, this, &FtpClient::onControlClosed);
    connect(control_, &QTcpSocket::errorOccurred, this, &FtpClient::onControlError);
    step_ = Step::Connecting;
    arm(timeouts_.connectMs);
    control_->connectToHost(host_, port_);
    setState(FtpStateConnecting, true);
}

void FtpClient::Logout()
{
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

void FtpClient::CancelTransfer()
{
    if (!current_ || !isTransfer() || cancelRequested_)
        return;
    cancelRequested_ = true;
    ++interruptions_;  // whatever runs below this call stops; the session goes on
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
        step_ = Step::Cancelling;
        later([this] { endCancelled(); });
        return;
    case Step::TransferStart:
    case Step::Transfer:
        dropData();
        if (finalReply_) {
            later([this] { endCancelled(); });
            return;
        }
        step_ = Step::Cancelling;
        arm(timeouts_.replyMs);
        return;
    default:
        return;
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

void FtpClient::RetrieveToMemory(const QString& remote)
{
    refuseFileNames(remote);
    enqueue({FtpOpRetrieve, remote, {}, true});
}

void FtpClient::Store(const QString& remote, const QString& localPath)
{
    refuseFileNames(remote, &localPath);
    enqueue({FtpOpStore, remote, localPath, false});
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

void FtpClient::refuseLater(qint32 number, const QString& description)
{
    later([this, number, description] { emitError(number, description); });
}

void FtpClient::startNext()
{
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
    queue_.pop_front();
    startRequest();
}

void FtpClient::startRequest()
{
    const Request& r = *current_;
    switch (r.op) {
    case FtpOpRawCommand:
        send(r.argument, Step::Command, timeouts_.replyMs);
        return;
    case FtpOpChangeFolder:
        send(QStringLiteral("CWD ") + r.argument, Step::Command, timeouts_.replyMs);
        return;
    case FtpOpParentFolder:
        send(QStringLiteral("CDUP"), Step::Command, timeouts_.replyMs);
        return;
    case FtpOpSiteCommand:
        send(QStringLiteral("SITE ") + r.argument, Step::Command, timeouts_.replyMs);
        return;
    case FtpOpDelete:
        send(QStringLiteral("DELE ") + r.argument, Step::Command, timeouts_.replyMs);
        return;
    case FtpOpLogout:
        setState(FtpStateClosing, false);
        send(QStringLiteral("QUIT"), Step::Quit, timeouts_.replyMs);
        emitStateChanged();
        return;
    case FtpOpRetrieve:
    case FtpOpStore:
    case FtpOpList:
        beginTransfer();
        return;
    default:
        finishRequest();
        return;
    }
}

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
    if (isSignalConnected(QMetaMethod::fromSignal(&FtpClient::Trace))) {
        const QString shown = line.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive) ? QStringLiteral("PASS ****") : line;
        emit Trace(QStringLiteral("> ") + shown);
    }
    if (control_)
        control_->write(charset::toAnsi(line) + "\r\n");
    arm(timeoutMs);
}

void FtpClient::arm(int ms)
{
    timer_.start(ms < 0 ? 0 : ms);
}

void FtpClient::dropSocket(QTcpSocket*& socket, bool abort)
{
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (abort)
        socket->abort();
    socket->deleteLater();
    socket = nullptr;
}

void FtpClient::dropData(bool abort)
{
    dropSocket(data_, abort);
}

void FtpClient::dropSockets()
{
    dropSocket(data_, true);
    dropSocket(control_, true);
}

void FtpClient::closeSession(bool emitState)
{
    ++generation_;
    timer_.stop();
    dropSockets();
    releaseTransfer(false);
    reader_.reset();
    current_.reset();
    queue_.clear();
    step_ = Step::Idle;
    cancelRequested_ = false;
    setState(FtpStateClosed, emitState);
}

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
        if (!self || control_ != session || !control_)
            return;
    }
}

void FtpClient::onControlClosed()
{
    if (control_ && control_->bytesAvailable() > 0)
        onControlReadyRead();
    if (!control_)
        return;
    if (step_ == Step::Quit) {
        endLogout(QString());
        return;
    }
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
        return;  // onControlClosed follows
    const QString text = step_ == Step::Connecting
        ? QStringLiteral("Could not connect to %1: %2").arg(host_, control_->errorString())
        : control_->errorString();
    failSession(socketErrorNumber(e), text);
}

void FtpClient::onTimeout()
{
    switch (step_) {
    case Step::Idle:
        return;
    case Step::Connecting:
        failSession(FtpErrTimedOut, QStringLiteral("Timed out connecting to %1").arg(host_));
        return;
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
    case Step::Transfer:
        if (!dataDone_) {
            failSession(FtpErrTimedOut,
                        QStringLiteral("The transfer stalled: no data moved for %1 ms").arg(timeouts_.transferIdleMs));
            return;
        }
        [[fallthrough]];
    default:
        failSession(FtpErrTimedOut, QStringLiteral("Timed out waiting for the server's reply"));
        return;
    }
}

void FtpClient::dispatch(const FtpReply& reply)
{
    lastReply_ = reply.text;
    if (isSignalConnected(QMetaMethod::fromSignal(&FtpClient::Trace)))
        emit Trace(QStringLiteral("< ") + reply.text);
    switch (step_) {
    case Step::Greeting:
        onGreetingReply(reply);
        return;
    case Step::User:
        onUserReply(reply);
        return;
    case Step::Pass:
        onPassReply(reply);
        return;
    case Step::Command:
        onCommandReply(reply);
        return;
    case Step::Type:
        onTypeReply(reply);
        return;
    case Step::Size:
        onSizeReply(reply);
        return;
    case Step::Pasv:
        onPasvReply(reply);
        return;
    case Step::Epsv:
        onEpsvReply(reply);
        return;
    case Step::TransferStart:
        onTransferStartReply(reply);
        return;
    case Step::Transfer:
        onTransferReply(reply);
        return;
    case Step::Cancelling:
        onCancellingReply(reply);
        return;
    case Step::Quit:
        onQuitReply(reply);
        return;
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
    if (r.preliminary()) {  // 120: ready in a while
        emitProgress(FtpOpLogin, FtpStatusProgress, r.text, 0, 0);
        return;
    }
    if (r.code != 220) {
        failSession(r.code >= 400 ? r.code : FtpErrProtocol, r.text);
        return;
    }
    if (!emitProgress(FtpOpLogin, FtpStatusProgress, r.text, 0, 0))
        return;
    send(QStringLiteral("USER ") + user_, Step::User, timeouts_.replyMs);
}

void FtpClient::onUserReply(const FtpReply& r)
{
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
    failSession(r.code >= 400 ? r.code : FtpErrProtocol, r.text);
}

void FtpClient::onPassReply(const FtpReply& r)
{
    if (r.code == 230 || r.code == 202) {
        loginAccepted(r);
        return;
    }
    // 332 (an account is needed) is not supported: the login fails.
    failSession(r.code >= 400 ? r.code : FtpErrProtocol, r.text);
}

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

void FtpClient::endLogout(const QString& reply)
{
    closeSession(false);
    if (!emitProgress(FtpOpLogout, FtpStatusFinished, reply, 0, 0))
        return;
    emitStateChanged();
}

// ---- single-reply commands ------------------------------------------------

void FtpClient::refuseRequest(const FtpReply& r)
{
    if (r.code == 421) {
        failSession(421, r.text);
        return;
    }
    finishRequest();
    if (!emitError(r.code >= 400 ? r.code : FtpErrProtocol, r.text))
        return;
    startNext();
}

void FtpClient::onCommandReply(const FtpReply& r)
{
    const qint32 op = current_ ? current_->op : FtpOpRawCommand;
    const bool reportsReply = op == FtpOpRawCommand || op == FtpOpChangeFolder || op == FtpOpParentFolder;
    if (r.preliminary()) {
        if (reportsReply)
            emitProgress(op, FtpStatusProgress, r.text, 0, 0);
        return;
    }
    if (r.refusal()) {
        refuseRequest(r);
        return;
    }
    finishRequest();
    if (reportsReply && !emitProgress(op, FtpStatusProgress, r.text, 0, 0))
        return;
    if (!emitProgress(op, FtpStatusFinished, r.text, 0, 0))
        return;
    startNext();
}

// ---- transfers ------------------------------------------------------------

bool FtpClient::isTransfer() const
{
    return current_ && (current_->op == FtpOpRetrieve || current_->op == FtpOpStore || current_->op == FtpOpList);
}

QString FtpClient::transferCommand() const
{
    switch (current_->op) {
    case FtpOpRetrieve:
        return QStringLiteral("RETR ") + current_->argument;
    case FtpOpStore:
        return QStringLiteral("STOR ") + current_->argument;
    default:
        return current_->argument.isEmpty() ? QStringLiteral("LIST") : QStringLiteral("LIST ") + current_->argument;
    }
}

void FtpClient::releaseTransfer(bool commit)
{
    dropData();
    if (sink_ && !commit)
        sink_->cancel();
    sink_.reset();
    source_.reset();
    finalReply_.reset();
    pendingError_.reset();
    dataDone_ = false;
    sourceAtEnd_ = false;
    epsvTried_ = false;
}

void FtpClient::beginTransfer()
{
    releaseTransfer(false);
    done_ = 0;
    total_ = 0;
    sizeKnown_ = false;
    listingBytes_.clear();
    const Request& r = *current_;
    if (r.op == FtpOpStore) {
        source_ = std::make_unique<QFile>(r.localPath);
        if (!source_->open(QIODevice::ReadOnly)) {
            const QString why = source_->errorString();
            source_.reset();
            finishRequest();
            if (emitError(FtpErrLocalFile, QStringLiteral("Cannot read the file %1: %2").arg(r.localPath, why)))
                startNext();
            return;
        }
        total_ = source_->size();
        sizeKnown_ = true;
    } else if (r.op == FtpOpRetrieve) {
        if (r.toMemory) {
            received_.clear();
        } else {
            sink_ = std::make_unique<fs::AtomicFile>(r.localPath);
            if (!sink_->open()) {
                const QString why = sink_->errorString();
                sink_.reset();
                finishRequest();
                if (emitError(FtpErrLocalFile, QStringLiteral("Cannot write the file %1: %2").arg(r.localPath, why)))
                    startNext();
                return;
            }
        }
    }
    const QChar wanted = r.op == FtpOpList ? QChar(u'A') : QChar(u'I');
    if (type_ != wanted) {
        send(QStringLiteral("TYPE ") + wanted, Step::Type, timeouts_.replyMs);
        return;
    }
    afterType();
}

bool FtpClient::preparingReplyEnds(const FtpReply& r)
{
    if (r.preliminary())
        return true;
    if (cancelRequested_) {
        endCancelled();
        return true;
    }
    return false;
}

void FtpClient::onTypeReply(const FtpReply& r)
{
    if (preparingReplyEnds(r))
        return;
    if (r.refusal()) {
        endTransferWithError(r.code, r.text);
        return;
    }
    type_ = current_->op == FtpOpList ? QChar(u'A') : QChar(u'I');
    afterType();
}

void FtpClient::afterType()
{
    if (current_->op == FtpOpRetrieve) {
        send(QStringLiteral("SIZE ") + current_->argument, Step::Size, timeouts_.replyMs);
        return;
    }
    sendPasv();
}

void FtpClient::onSizeReply(const FtpReply& r)
{
    if (preparingReplyEnds(r))
        return;
    if (r.code == 421) {
        failSession(421, r.text);
        return;
    }
    // A server without SIZE (or one that refuses it) still gets the RETR.
    if (const auto n = parseSizeReply(r.text)) {
        total_ = *n;
        sizeKnown_ = true;
    }
    sendPasv();
}

void FtpClient::sendPasv()
{
    send(QStringLiteral("PASV"), Step::Pasv, timeouts_.replyMs);
}

void FtpClient::onPasvReply(const FtpReply& r)
{
    if (preparingReplyEnds(r))
        return;
    if (r.refusal()) {
        if (r.code >= 500 && r.code != 421 && !epsvTried_) {
            epsvTried_ = true;
            send(QStringLiteral("EPSV"), Step::Epsv, timeouts_.replyMs);
            return;
        }
        endTransferWithError(r.code, r.text);
        return;
    }
    connectData(parsePasvPort(r.text), r);
}

void FtpClient::onEpsvReply(const FtpReply& r)
{
    if (preparingReplyEnds(r))
        return;
    if (r.refusal()) {
        endTransferWithError(r.code, r.text);
        return;
    }
    connectData(parseEpsvPort(r.text), r);
}

void FtpClient::connectData(std::optional<quint16> port, const FtpReply& r)
{
    if (!port) {
        endTransferWithError(FtpErrProtocol, QStringLiteral("The server's passive mode reply cannot be read: %1").arg(r.text));
        return;
    }
    data_ = new QTcpSocket(this);
    connect(data_, &QTcpSocket::connected, this, &FtpClient::onDataConnected);
    connect(data_, &QTcpSocket::readyRead, this, &FtpClient::onDataReadyRead);
    connect(data_, &QTcpSocket::bytesWritten, this, &FtpClient::onDataBytesWritten);
    connect(data_, &QTcpSocket::disconnected, this, &FtpClient::onDataClosed);
    connect(data_, &QTcpSocket::errorOccurred, this, &FtpClient::onDataError);
    step_ = Step::DataConnecting;
    arm(timeouts_.connectMs);
    // The data connection goes to the server the session talks to, whatever
    // address its passive reply names.
    data_->connectToHost(control_->peerAddress(), *port);
}

void FtpClient::onDataConnected()
{
    send(transferCommand(), Step::TransferStart, timeouts_.replyMs);
}

void FtpClient::onTransferStartReply(const FtpReply& r)
{
    if (r.preliminary()) {
        if (current_->op == FtpOpRetrieve && !sizeKnown_) {
            if (const auto n = parseOpeningSize(r.text)) {
                total_ = *n;
                sizeKnown_ = true;
            }
        }
        step_ = Step::Transfer;
        arm(dataDone_ ? timeouts_.replyMs : timeouts_.transferIdleMs);
        if (current_->op != FtpOpList) {
            if (!emitProgress(current_->op, FtpStatusProgress, r.text, done_, total_))
                return;
        }
        if (current_->op == FtpOpStore)
            pumpStore();
        return;
    }
    if (r.refusal()) {
        endTransferWithError(r.code, r.text);
        return;
    }
    // A final reply without a 1xx: the data connection decides the rest.
    step_ = Step::Transfer;
    onTransferReply(r);
}

void FtpClient::onTransferReply(const FtpReply& r)
{
    if (r.preliminary())
        return;
    if (r.refusal()) {
        endTransferWithError(r.code, r.text);
        return;
    }
    finalReply_ = r;
    if (current_->op == FtpOpStore && !dataDone_ && !sourceAtEnd_) {
        // Confirmed before the file was sent: the server did not take it all.
        dataDone_ = true;
    }
    arm(timeouts_.replyMs);
    maybeFinishTransfer();
}

void FtpClient::onCancellingReply(const FtpReply& r)
{
    if (r.preliminary())
        return;
    finalReply_ = r;
    if (pendingError_) {
        const auto [number, text] = *pendingError_;
        endTransferWithError(number, text);
        return;
    }
    endCancelled();
}

void FtpClient::onDataReadyRead()
{
    if (!data_ || !current_)
        return;
    const QByteArray bytes = data_->readAll();
    if (bytes.isEmpty())
        return;
    done_ += bytes.size();
    if (current_->op == FtpOpList) {
        listingBytes_.append(bytes);
        if (listingBytes_.size() > MaxListingBytes)
            abandonTransfer(FtpErrProtocol, QStringLiteral("The listing is longer than %1 bytes").arg(MaxListingBytes));
        return;
    }
    if (current_->op != FtpOpRetrieve)
        return;  // a store's data connection carries nothing back
    if (current_->toMemory) {
        if (received_.size() + bytes.size() > MaxMemoryRetrieveBytes) {
            abandonTransfer(FtpErrProtocol, QStringLiteral("The file is larger than %1 bytes").arg(MaxMemoryRetrieveBytes));
            return;
        }
        received_.append(bytes);
    } else if (sink_ && !sink_->write(bytes)) {
        abandonTransfer(FtpErrLocalFile, QStringLiteral("Cannot write the file %1: %2").arg(current_->localPath, sink_->errorString()));
        return;
    }
    if (step_ == Step::Transfer && !finalReply_)
        arm(timeouts_.transferIdleMs);
    emitProgress(FtpOpRetrieve, FtpStatusProgress, QString(), done_, total_);
}

void FtpClient::pumpStore()
{
    if (!data_ || !source_ || step_ != Step::Transfer || finalReply_)
        return;
    while (!sourceAtEnd_ && data_->bytesToWrite() < StoreHighWater) {
        const QByteArray chunk = source_->read(StoreChunk);
        if (chunk.isEmpty()) {
            if (source_->error() != QFileDevice::NoError && !source_->atEnd()) {
                abandonTransfer(FtpErrLocalFile,
                                QStringLiteral("Cannot read the file %1: %2").arg(current_->localPath, source_->errorString()));
                return;
            }
            sourceAtEnd_ = true;
            break;
        }
        data_->write(chunk);
        if (source_->atEnd())
            sourceAtEnd_ = true;
    }
    if (sourceAtEnd_ && data_->bytesToWrite() == 0)
        data_->disconnectFromHost();  // the end of the file; onDataClosed follows
}

void FtpClient::onDataBytesWritten(qint64 n)
{
    if (!current_ || current_->op != FtpOpStore)
        return;
    done_ += n;
    if (step_ == Step::Transfer && !finalReply_)
        arm(timeouts_.transferIdleMs);
    if (!emitProgress(FtpOpStore, FtpStatusProgress, QString(), done_, total_))
        return;
    pumpStore();
}

void FtpClient::onDataClosed()
{
    if (!data_)
        return;
    if (data_->bytesAvailable() > 0)
        onDataReadyRead();
    if (!data_)
        return;
    if (step_ == Step::DataConnecting) {
        endTransferWithError(FtpErrConnectionAborted, QStringLiteral("The server closed the data connection"));
        return;
    }
    dataEnded(false);
}

void FtpClient::onDataError()
{
    if (!data_)
        return;
    const auto e = data_->error();
    if (e == QAbstractSocket::RemoteHostClosedError)
        return;  // onDataClosed follows
    if (step_ == Step::DataConnecting) {
        endTransferWithError(socketErrorNumber(e) == FtpErrTimedOut ? FtpErrTimedOut : FtpErrConnectionAborted,
                             QStringLiteral("The data connection could not be opened: %1").arg(data_->errorString()));
        return;
    }
    // A broken data connection: the server's reply to the transfer tells the rest.
    dataEnded(true);
}

void FtpClient::dataEnded(bool abort)
{
    dropData(abort);
    dataDone_ = true;
    if (step_ == Step::Transfer && !finalReply_)
        arm(timeouts_.replyMs);
    maybeFinishTransfer();
}

void FtpClient::maybeFinishTransfer()
{
    if (!current_ || !dataDone_ || !finalReply_ || (step_ != Step::Transfer))
        return;
    const FtpReply reply = *finalReply_;
    const qint32 op = current_->op;
    if (op == FtpOpStore && done_ != total_) {
        endTransferWithError(FtpErrPartialTransfer,
                             QStringLiteral("Only %1 of %2 bytes were sent: %3").arg(done_).arg(total_).arg(reply.text));
        return;
    }
    if (isRetrieve(op) && sizeKnown_ && done_ != total_) {
        endTransferWithError(FtpErrPartialTransfer,
                             QStringLiteral("%1 bytes were received of a file of %2 bytes: %3").arg(done_).arg(total_).arg(reply.text));
        return;
    }
    if (sink_ && !sink_->commit()) {
        const QString why = sink_->errorString();
        const QString path = current_->localPath;
        endTransferWithError(FtpErrLocalFile, QStringLiteral("Cannot write the file %1: %2").arg(path, why));
        return;
    }
    if (op == FtpOpList) {
        listing_.clear();
        for (const QByteArray& raw : listingBytes_.split('\n')) {
            QByteArray line = raw;
            if (line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty())
                listing_.append(charset::fromAnsi(line));
        }
        listingBytes_.clear();
    }
    const qint64 done = done_;
    const qint64 total = sizeKnown_ ? total_ : done_;
    releaseTransfer(true);
    finishRequest();
    if (!emitProgress(op, FtpStatusFinished, reply.text, done, total))
        return;
    startNext();
}

void FtpClient::endTransferWithError(qint32 number, const QString& description)
{
    if (number == 421) {
        failSession(421, description);
        return;
    }
    releaseTransfer(false);
    finishRequest();
    if (!emitError(number, description))
        return;
    startNext();
}

void FtpClient::abandonTransfer(qint32 number, const QString& description)
{
    // Drop the data connection and wait for the server's word on the transfer,
    // so that the next command's reply is not mistaken for it.
    dropData();
    if (finalReply_ || step_ == Step::DataConnecting) {
        endTransferWithError(number, description);
        return;
    }
    pendingError_ = std::make_pair(number, description);
    step_ = Step::Cancelling;
    arm(timeouts_.replyMs);
}

void FtpClient::endCancelled()
{
    const QString reply = finalReply_ ? finalReply_->text : QString();
    const qint64 done = done_;
    const qint64 total = total_;
    releaseTransfer(false);
    finishRequest();
    if (!emitError(FtpErrCancelled, QStringLiteral("The transfer was cancelled")))
        return;
    if (!emitProgress(FtpOpCancelTransfer, FtpStatusCancelled, reply, done, total))
        return;
    startNext();
}

} // namespace net

// The transfers of FtpClient: preparing them (TYPE, SIZE, PASV or EPSV), the
// data connection, and ending them once data and the server's reply agree.
#include "platform/net/FileSend.h"
#include "platform/net/FtpClient.h"
#include "platform/net/StoreShortfall.h"

#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <linux/sockios.h>
#include <linux/tcp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>

namespace net {

namespace {

// A store hands its file over in pieces of StoreChunk; read into the process, at most
// StoreHighWater of it is queued on the socket.
constexpr qint64 StoreChunk = 256 * 1024;
constexpr qint64 StoreHighWater = 1024 * 1024;

// The reason a device gave for a failed read; empty when it set none (QIODevice then says
// "Unknown error", which names no cause).
QString deviceReason(const QIODevice& source)
{
    if (const auto* file = qobject_cast<const QFileDevice*>(&source))
        return file->error() != QFileDevice::NoError ? file->errorString() : QString();
    static const QString unset = QBuffer().errorString();
    const QString why = source.errorString();
    return why == unset ? QString() : why;
}

QString changedWhileSent(const QString& path, qint64 now, qint64 total)
{
    return QStringLiteral("The file %1 changed while it was sent: it holds %2 bytes, not %3")
        .arg(path, QString::number(now), QString::number(total));
}

} // namespace

QString storeShortfallText(qint64 sent, qint64 total, std::optional<qint64> stored, const QString& sizeReply)
{
    if (sent < total) {
        return stored ? QStringLiteral("The transfer was cut after %1 of %2 bytes, though the server reports %3 bytes")
                            .arg(sent)
                            .arg(total)
                            .arg(*stored)
                      : QStringLiteral("Only %1 of %2 bytes were sent").arg(sent).arg(total);
    }
    // Every byte went out, but the server ended the data connection before the client did.
    return stored ? QStringLiteral("All %1 bytes were sent, but the server ended the transfer before the end of the "
                                   "file was signalled; it reports %2 bytes")
                        .arg(total)
                        .arg(*stored)
                  : QStringLiteral("All %1 bytes were sent, but the server ended the transfer before the end of the "
                                   "file was signalled and did not confirm the stored size (SIZE: %2)")
                        .arg(total)
                        .arg(sizeReply.trimmed());
}

qsizetype FtpClient::ListingLinesHeld() const
{
    qsizetype n = listingLines_.size();
    for (const QStringList& lines : releasing_)
        n += lines.isDetached() ? lines.size() : 0;
    return n;
}

void FtpClient::releaseLines(QStringList lines)
{
    if (lines.isEmpty())
        return;
    releasing_.push_back(std::move(lines));
    if (!releaseTimer_.isActive())
        releaseTimer_.start();
}

void FtpClient::freeSomeLines()
{
    qsizetype budget = ListingFreeLines;
    while (budget > 0 && !releasing_.empty()) {
        QStringList& lines = releasing_.back();
        if (!lines.isDetached()) {
            releasing_.pop_back(); // another holder frees them
            continue;
        }
        const qsizetype n = std::min(budget, lines.size());
        lines.resize(lines.size() - n);
        budget -= n;
        if (lines.isEmpty())
            releasing_.pop_back();
    }
    if (!releasing_.empty())
        releaseTimer_.start();
}

namespace {

std::atomic<qsizetype> endedSessionsLines{0};

// The lines of a session that has gone, freed FtpClient::ListingFreeLines at a turn of the
// event loop of the thread it ended in; it ends itself once they are all freed. The
// application (or the thread, when it ends first) takes it down with what is left.
class EndedSessionLines final : public QObject {
public:
    explicit EndedSessionLines(std::vector<QStringList> lines) : lines_(std::move(lines))
    {
        for (const QStringList& l : lines_)
            held_ += l.size();
        endedSessionsLines += held_;
        if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() == thread())
            setParent(app);
        else
            connect(thread(), &QThread::finished, this, &QObject::deleteLater);
        turn_.setSingleShot(true);
        turn_.setInterval(0);
        connect(&turn_, &QTimer::timeout, this, &EndedSessionLines::freeSome);
        turn_.start();
    }
    ~EndedSessionLines() override { endedSessionsLines -= held_; }
    EndedSessionLines(const EndedSessionLines&) = delete;
    EndedSessionLines& operator=(const EndedSessionLines&) = delete;

private:
    void freeSome()
    {
        qsizetype budget = FtpClient::ListingFreeLines;
        while (budget > 0 && !lines_.empty()) {
            QStringList& lines = lines_.back();
            const qsizetype n = std::min(budget, lines.size());
            lines.resize(lines.size() - n);
            budget -= n;
            held_ -= n;
            endedSessionsLines -= n;
            if (lines.isEmpty())
                lines_.pop_back();
        }
        if (lines_.empty())
            deleteLater();
        else
            turn_.start();
    }

    std::vector<QStringList> lines_;
    qsizetype held_ = 0;
    QTimer turn_;
};

} // namespace

qsizetype FtpClient::EndedSessionsLines()
{
    return endedSessionsLines.load();
}

void FtpClient::handOverLines()
{
    releaseTimer_.stop();
    std::vector<QStringList> lines = std::exchange(releasing_, {});
    lines.push_back(std::exchange(listing_, {}));
    lines.push_back(std::exchange(listingLines_, {}));
    // Lines another holder shares are its to free.
    std::erase_if(lines, [](const QStringList& l) { return l.isEmpty() || !l.isDetached(); });
    if (!lines.empty())
        new EndedSessionLines(std::move(lines)); // ends itself
}

void FtpClient::onListingTurn()
{
    listingTurnRead_ = 0;
    if (data_ && current_ && current_->op == FtpOpList && data_->bytesAvailable() > 0)
        onDataReadyRead();
}

bool FtpClient::isTransfer() const
{
    return current_ && (current_->op == FtpOpRetrieve || current_->op == FtpOpStore || current_->op == FtpOpList);
}

QString FtpClient::transferCommand() const
{
    switch (current_->op) {
    case FtpOpRetrieve: return QStringLiteral("RETR ") + current_->argument;
    case FtpOpStore: return QStringLiteral("STOR ") + current_->argument;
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
    releaseLines(std::exchange(listingLines_, {}));
    listingTurn_.stop();
    listingTurnRead_ = 0;
    dataDone_ = false;
    sourceAtEnd_ = false;
    storeFromFile_ = false;
    epsvTried_ = false;
    storeClosing_ = false;
    storeCut_ = false;
    abortWait_ = AbortWait::None;
}

void FtpClient::beginTransfer()
{
    releaseTransfer(false);
    done_ = 0;
    written_ = 0;
    taken_ = 0;
    serverWindow_ = 0;
    total_ = 0;
    sizeKnown_ = false;
    sizeReply_.clear();
    listingBytes_.clear();
    releaseLines(std::exchange(listingLines_, {}));
    listingRead_ = 0;
    const Request& r = *current_;
    if (r.op == FtpOpStore) {
        storedSize_.reset();
        storedSizeReply_.clear();
        storedSizeLate_ = false;
        storeConfirmation_.clear();
        sourceRead_ = 0;
        if (r.source) {
            source_ = r.source;
            total_ = r.sourceLength;
            if (!source_->isOpen() || source_->size() != total_) {
                endRequestWithError(FtpErrLocalFile,
                                    QStringLiteral("The file %1 changed before it was sent: it holds "
                                                   "%2 bytes, not the %3 it was checked with")
                                        .arg(r.localPath, QString::number(source_->size()), QString::number(total_)));
                return;
            }
        } else {
            auto file = std::make_shared<QFile>(r.localPath);
            if (!file->open(QIODevice::ReadOnly)) {
                endRequestWithError(
                    FtpErrLocalFile,
                    QStringLiteral("Cannot read the file %1: %2").arg(r.localPath, file->errorString()));
                return;
            }
            total_ = file->size();
            source_ = std::move(file);
        }
        sizeKnown_ = true;
        const auto* file = qobject_cast<const QFileDevice*>(source_.get());
        storeFromFile_ = file && file->handle() >= 0;
    } else if (r.op == FtpOpRetrieve) {
        if (r.toMemory) {
            received_.clear();
        } else {
            sink_ = std::make_unique<fs::AtomicFile>(r.localPath);
            if (!sink_->open()) {
                endRequestWithError(
                    FtpErrLocalFile,
                    QStringLiteral("Cannot write the file %1: %2").arg(r.localPath, sink_->errorString()));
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
    if (endsOnRefusal(r))
        return;
    type_ = current_->op == FtpOpList ? QChar(u'A') : QChar(u'I');
    afterType();
}

void FtpClient::afterType()
{
    if (current_->op == FtpOpRetrieve) {
        send(QStringLiteral("SIZE ") + current_->argument, Step::Size, timeouts_.sizeMs);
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
    sizeReply_ = r.text;
    if (const auto n = parseSizeReply(r.text)) {
        total_ = *n;
        sizeKnown_ = true;
    } else if (current_->listedSize >= 0) {
        total_ = current_->listedSize; // for the progress reports
    }
    sendPasv();
}

void FtpClient::sizeLate()
{
    ++owedReplies_;
    if (cancelRequested_) {
        endCancelled();
        return;
    }
    sizeReply_ = QStringLiteral("no reply within %1 s").arg(double(timeouts_.sizeMs) / 1000.0);
    if (current_->listedSize >= 0)
        total_ = current_->listedSize; // for the progress reports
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
        endRequestWithError(r.code, r.text);
        return;
    }
    connectData(parsePasvPort(r.text), r);
}

void FtpClient::onEpsvReply(const FtpReply& r)
{
    if (preparingReplyEnds(r))
        return;
    if (endsOnRefusal(r))
        return;
    connectData(parseEpsvPort(r.text), r);
}

void FtpClient::connectData(std::optional<quint16> port, const FtpReply& r)
{
    if (!port) {
        const QString fault = passivePortFault(r.text);
        endRequestWithError(FtpErrProtocol,
                            fault.isEmpty()
                                ? QStringLiteral("The server's passive mode reply cannot be read: %1").arg(r.text)
                                : QStringLiteral("The port the server's passive mode reply names is refused (%1): %2")
                                      .arg(fault, r.text));
        return;
    }
    data_ = new QTcpSocket(this);
    // A listing is taken a piece at a turn: the lines of a long one that arrived at once are
    // never all decoded in one turn of the event loop.
    if (current_->op == FtpOpList)
        data_->setReadBufferSize(ListingReadBytes);
    connect(data_, &QTcpSocket::connected, this, socketEvent(&FtpClient::onDataConnected));
    connect(data_, &QTcpSocket::readyRead, this, socketEvent(&FtpClient::onDataReadyRead));
    connect(data_, &QTcpSocket::bytesWritten, this, socketEvent(&FtpClient::onDataBytesWritten));
    connect(data_, &QTcpSocket::disconnected, this, socketEvent(&FtpClient::onDataClosed));
    connect(data_, &QTcpSocket::errorOccurred, this, socketEvent(&FtpClient::onDataError));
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
        if (current_->op == FtpOpStore) {
            carryTimer_.start();
            pumpStore();
        }
        return;
    }
    if (endsOnRefusal(r))
        return;
    // A final reply without a 1xx: the data connection decides the rest.
    step_ = Step::Transfer;
    onTransferReply(r);
}

void FtpClient::onTransferReply(const FtpReply& r)
{
    if (r.preliminary())
        return;
    if (endsOnRefusal(r))
        return;
    finalReply_ = r;
    if (current_->op == FtpOpStore && !dataDone_) {
        // Confirmed before the data connection ended: the server has what it took,
        // and, unless the client had closed it with every byte taken, it cut the file.
        done_ = acknowledged();
        storeCut_ = !storeClosing_;
        dataDone_ = true;
    }
    arm(timeouts_.replyMs);
    maybeFinishTransfer();
}

void FtpClient::onCancellingReply(const FtpReply& r)
{
    if (r.preliminary())
        return;
    if (abortWait_ != AbortWait::None) {
        if (r.code == 421) {
            failSession(421, r.text);
            return;
        }
        if (!abortAnswered(r))
            return;
    }
    finalReply_ = r;
    if (pendingError_) {
        const auto [number, text] = *pendingError_;
        endRequestWithError(number, text);
        return;
    }
    endCancelled();
}

void FtpClient::onDataReadyRead()
{
    if (!data_ || !current_)
        return;
    QByteArray bytes;
    if (current_->op == FtpOpList && !takeAll_) {
        // At most ListingReadBytes at a turn; what waits is read at the next.
        const qint64 room = ListingReadBytes - listingTurnRead_;
        if (room > 0) {
            bytes = data_->read(room);
            listingTurnRead_ += bytes.size();
        }
        if (!listingTurn_.isActive())
            listingTurn_.start();
    } else {
        bytes = data_->readAll();
    }
    if (bytes.isEmpty())
        return;
    done_ += bytes.size();
    if (current_->op == FtpOpList)
        listingRead_ = done_;
    // Every byte that moves restarts the idle limit, on a listing as on a retrieval.
    if (step_ == Step::Transfer && !finalReply_)
        arm(timeouts_.transferIdleMs);
    if (current_->op == FtpOpList) {
        if (done_ > MaxListingBytes) {
            abandonTransfer(FtpErrProtocol, QStringLiteral("The listing is longer than %1 bytes").arg(MaxListingBytes));
            return;
        }
        // The whole lines are read as they come, so that the end of a long listing costs
        // no more than any of its reads; a line's start waits for its end.
        listingBytes_.append(bytes);
        const qsizetype end = listingBytes_.lastIndexOf('\n');
        if (end < 0)
            return;
        qsizetype from = 0;
        const qsizetype had = listingLines_.size();
        while (from <= end) {
            const qsizetype lineEnd = listingBytes_.indexOf('\n', from);
            qsizetype length = lineEnd - from;
            if (length > 0 && listingBytes_.at(lineEnd - 1) == '\r')
                --length;
            if (length > 0)
                listingLines_.append(charset::fromAnsi(QByteArrayView(listingBytes_).sliced(from, length)));
            from = lineEnd + 1;
        }
        listingBytes_.remove(0, end + 1);
        // Last: a handler may end the session.
        if (listingLines_.size() > had)
            emit ListingLinesCame();
        return;
    }
    if (current_->op != FtpOpRetrieve)
        return; // a store's data connection carries nothing back
    if (current_->toMemory) {
        if (received_.size() + bytes.size() > MaxMemoryRetrieveBytes) {
            abandonTransfer(FtpErrProtocol,
                            QStringLiteral("The file is larger than %1 bytes").arg(MaxMemoryRetrieveBytes));
            return;
        }
        received_.append(bytes);
    } else if (sink_ && !sink_->write(bytes)) {
        abandonTransfer(FtpErrLocalFile,
                        QStringLiteral("Cannot write the file %1: %2").arg(current_->localPath, sink_->errorString()));
        return;
    }
    emitProgress(FtpOpRetrieve, FtpStatusProgress, QString(), done_, total_);
}

// A store's file goes to the data connection from the file itself, inside the kernel, while the
// socket takes it; a source that is no open file, and what is left of a file once the kernel
// refuses that road (the file came short or failed, the connection broke), is read into the
// process and written, at most StoreHighWater queued. At most StoreHighWater leaves in one turn
// of the event loop. Either way every piece is read by offset
// from the one open file, checked against the length taken at the start before it goes; what
// was handed over counts in written_ and the progress is what the server acknowledged.
void FtpClient::pumpStore()
{
    if (!data_ || !source_ || step_ != Step::Transfer || finalReply_)
        return;
    if (storeFromFile_ && !pumpStoreFromFile())
        return;
    while (!sourceAtEnd_ && data_->bytesToWrite() < StoreHighWater) {
        // The file must keep the length taken at the start, up to its last byte read.
        if (const qint64 now = source_->size(); now != total_) {
            abandonStore(changedWhileSent(current_->localPath, now, total_));
            return;
        }
        const qint64 wanted = std::min<qint64>(StoreChunk, total_ - sourceRead_);
        if (wanted <= 0) {
            sourceAtEnd_ = true;
            break;
        }
        // Read by offset: the file may be shared with other stores.
        QByteArray chunk;
        if (source_->seek(sourceRead_))
            chunk = source_->read(wanted);
        if (chunk.isEmpty()) {
            // A file is named as a file; any other device as the source of the name it is stored under.
            const bool isFile = qobject_cast<const QFileDevice*>(source_.get()) != nullptr;
            const QString why = deviceReason(*source_);
            const QString counts = QString::number(sourceRead_) + QStringLiteral(" of its ") + QString::number(total_)
                                   + QStringLiteral(" bytes");
            abandonStore(!why.isEmpty() ? QStringLiteral("Cannot read the file %1: %2").arg(current_->localPath, why)
                         : isFile       ? QStringLiteral("The file %1 ended after %2").arg(current_->localPath, counts)
                                  : QStringLiteral("The source of %1 ended after %2").arg(current_->localPath, counts));
            return;
        }
        sourceRead_ += chunk.size();
        data_->write(chunk);
    }
    if (sourceAtEnd_ && data_->bytesToWrite() == 0)
        closeStoreWhenCarried();
}

bool FtpClient::pumpStoreFromFile()
{
    const auto* file = qobject_cast<const QFileDevice*>(source_.get());
    const int in = file ? file->handle() : -1;
    const qintptr out = data_->socketDescriptor();
    if (in < 0 || out < 0 || data_->bytesToWrite() > 0) {
        storeFromFile_ = false;
        return true;
    }
    qint64 sent = 0;
    bool full = false; // the pump goes on when the socket has room
    while (!sourceAtEnd_) {
        if (sent >= StoreHighWater) {
            full = true; // the turn's bound: the socket has room, so the next turn goes on
            break;
        }
        if (const qint64 now = source_->size(); now != total_) {
            abandonStore(changedWhileSent(current_->localPath, now, total_));
            return false;
        }
        const qint64 wanted = std::min<qint64>(StoreChunk, total_ - sourceRead_);
        if (wanted <= 0) {
            sourceAtEnd_ = true;
            break;
        }
        const FileSendResult r = sendFileTo(int(out), in, sourceRead_, wanted);
        if (r.sent > 0) {
            sourceRead_ += r.sent;
            written_ += r.sent;
            sent += r.sent;
            continue;
        }
        if (r.error == EAGAIN || r.error == EWOULDBLOCK) {
            full = true;
            break;
        }
        // The file ended early or failed, or the connection broke: the copying road takes the
        // rest and says what went wrong as it does for any source.
        storeFromFile_ = false;
        break;
    }
    if (full) {
        if (!storeWritable_) {
            storeWritable_ = new QSocketNotifier(out, QSocketNotifier::Write, data_);
            connect(storeWritable_, &QSocketNotifier::activated, this, socketEvent(&FtpClient::onStoreWritable));
        }
        storeWritable_->setEnabled(true);
    }
    if (sent > 0 && !refreshCarried())
        return false;
    return !full;
}

void FtpClient::onStoreWritable()
{
    if (storeWritable_)
        storeWritable_->setEnabled(false);
    if (data_ && current_ && current_->op == FtpOpStore && storeFromFile_)
        pumpStore();
}

// Before the data socket closes, or its descriptor could be taken by another.
void FtpClient::stopStoreWritable()
{
    if (QSocketNotifier* n = storeWritable_.data()) {
        n->setEnabled(false);
        QObject::disconnect(n, nullptr, this, nullptr);
        n->deleteLater();
    }
    storeWritable_ = nullptr;
}

// The store ends on the ABOR's answer, however many replies the server gives it: "426" then
// "226" (a transfer it had under way), "225" alone (nothing read yet, or no transfer left), the
// transfer's own end sent before the ABOR came and then the ABOR's (a lone "226" is told apart by
// a NOOP), or a refused ABOR and then, the data connection reset, the transfer's end. No reply
// is left over for the next command, and no wait outlasts the reply limit. Its one caller is
// pumpStore (a file that changed, a device that came short or failed).
void FtpClient::abandonStore(const QString& description)
{
    // The end of the data connection, closed or reset, is the end of the file to a server: it is
    // told ABOR first and the data connection is held open (and no longer fed) until it answers.
    carryTimer_.stop();
    stopStoreWritable();
    if (data_) {
        QObject::disconnect(data_, nullptr, this, nullptr);
        // Should it be dropped before the answer, a reset rather than a close.
        const qintptr fd = data_->socketDescriptor();
        const linger reset{1, 0};
        if (fd >= 0)
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    if (finalReply_) {
        endRequestWithError(FtpErrLocalFile, description);
        return;
    }
    pendingError_ = std::make_pair(qint32(FtpErrLocalFile), description);
    abortWait_ = AbortWait::First;
    send(QStringLiteral("ABOR"), Step::Cancelling, timeouts_.replyMs);
}

bool FtpClient::abortAnswered(const FtpReply& r)
{
    switch (abortWait_) {
    case AbortWait::First:
        if (r.code == 225)
            return true; // it answers only an ABOR
        if (r.code >= 400) {
            // The transfer's end (426, or the server's own cut) or a refused ABOR: one reply
            // follows either way once the data connection is gone.
            dropData(true);
            abortWait_ = AbortWait::Second;
            arm(timeouts_.replyMs);
            return false;
        }
        // A "226" is the ABOR's answer, or the end of a transfer the server ended itself just
        // before the ABOR came, with the ABOR's still to come. The NOOP's reply tells them apart.
        abortWait_ = AbortWait::Marker;
        send(QStringLiteral("NOOP"), Step::Cancelling, timeouts_.replyMs);
        return false;
    case AbortWait::Marker:
        // Every server answers NOOP with a 200; anything else is the ABOR's answer (a refusal
        // too), and the NOOP's follows.
        if (r.code / 100 != 2 || r.code == 225 || r.code == 226)
            ++owedReplies_;
        return true;
    case AbortWait::Second:
    case AbortWait::None: return true;
    }
    return true;
}

qint64 FtpClient::acknowledged() const
{
    if (!data_)
        return done_;
    const qintptr fd = data_->socketDescriptor();
    int unacknowledged = 0;
    // SIOCOUTQ: bytes in the send queue that the peer has not acknowledged.
    if (fd < 0 || ::ioctl(int(fd), SIOCOUTQ, &unacknowledged) != 0)
        return done_;
    return std::clamp(written_ - qint64(unacknowledged), done_, written_);
}

qint64 FtpClient::heldByServer()
{
    if (!data_)
        return 0;
    const qintptr fd = data_->socketDescriptor();
    tcp_info info{};
    socklen_t length = sizeof info;
    if (fd < 0 || ::getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &length) != 0
        || length < socklen_t(offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd))
        return 0;
    // The server's window shrinks by what its end holds unread.
    serverWindow_ = std::max<qint64>(serverWindow_, info.tcpi_snd_wnd);
    return serverWindow_ - qint64(info.tcpi_snd_wnd);
}

bool FtpClient::refreshCarried()
{
    const qint64 now = acknowledged();
    if (now <= done_)
        return true;
    done_ = now;
    if (step_ == Step::Transfer && !finalReply_)
        arm(timeouts_.transferIdleMs);
    taken_ = std::clamp(done_ - heldByServer(), taken_, done_);
    return emitProgress(FtpOpStore, FtpStatusProgress, QString(), taken_, total_);
}

void FtpClient::onCarryTick()
{
    if (!data_ || !current_ || current_->op != FtpOpStore || step_ != Step::Transfer || finalReply_) {
        carryTimer_.stop();
        return;
    }
    if (!refreshCarried())
        return;
    if (sourceAtEnd_ && data_ && data_->bytesToWrite() == 0)
        closeStoreWhenCarried();
}

void FtpClient::closeStoreWhenCarried()
{
    if (done_ < written_) {
        if (!carryTimer_.isActive())
            carryTimer_.start();
        return; // the tick closes it
    }
    carryTimer_.stop();
    storeClosing_ = true;
    data_->disconnectFromHost(); // the end of the file; onDataClosed follows
}

void FtpClient::onDataBytesWritten(qint64 n)
{
    if (!current_ || current_->op != FtpOpStore)
        return;
    written_ += n;
    if (!refreshCarried())
        return;
    pumpStore();
}

void FtpClient::onDataClosed()
{
    stopStoreWritable();
    if (!data_)
        return;
    if (data_->bytesAvailable() > 0) {
        // The end of the data: all it holds is read now.
        takeAll_ = true;
        onDataReadyRead();
        takeAll_ = false;
    }
    if (!data_)
        return;
    if (step_ == Step::DataConnecting) {
        endRequestWithError(FtpErrConnectionAborted, QStringLiteral("The server closed the data connection"));
        return;
    }
    dataEnded(false);
}

void FtpClient::onDataError()
{
    stopStoreWritable();
    if (!data_)
        return;
    const auto e = data_->error();
    if (e == QAbstractSocket::RemoteHostClosedError)
        return; // onDataClosed follows
    if (step_ == Step::DataConnecting) {
        endRequestWithError(e == QAbstractSocket::SocketTimeoutError ? FtpErrTimedOut : FtpErrConnectionAborted,
                            QStringLiteral("The data connection could not be opened: %1").arg(data_->errorString()));
        return;
    }
    // A broken data connection: the server's reply to the transfer tells the rest.
    dataEnded(true);
}

void FtpClient::dataEnded(bool abort)
{
    if (current_ && current_->op == FtpOpStore) {
        if (storeClosing_) {
            done_ = acknowledged(); // what the server had when the connection ended
        } else {
            // The server ended it before it had the file: a reset empties the send
            // queue, so the count stays at what was acknowledged before.
            storeCut_ = true;
        }
    }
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
    if (current_->op == FtpOpStore) {
        // The server's own word on what it stored, for a shortfall too.
        dropData();
        send(QStringLiteral("SIZE ") + current_->argument, Step::StoredSize, timeouts_.storedSizeMs);
        return;
    }
    completeTransfer();
}

void FtpClient::onStoredSizeReply(const FtpReply& r)
{
    if (r.preliminary())
        return;
    if (r.code == 421) {
        failSession(421, r.text);
        return;
    }
    if (cancelRequested_) {
        endCancelled();
        return;
    }
    storedSizeReply_ = r.text;
    storedSize_ = parseSizeReply(r.text);
    endStore();
}

void FtpClient::storedSizeLate()
{
    ++owedReplies_;
    storedSizeLate_ = true;
    storedSize_.reset();
    storedSizeReply_ = QStringLiteral("no reply within %1 s").arg(double(timeouts_.storedSizeMs) / 1000.0);
    endStore();
}

void FtpClient::endStore()
{
    // The server's confirmation of a store it kept short of the file is no word of the failure:
    // a shortfall says what the server kept, and the confirmation stays in StoreConfirmation().
    const QString confirmation = finalReply_ ? finalReply_->text : QString();
    storeConfirmation_ = confirmation;
    const bool shortfall = storeCut_ || done_ != total_;
    // A short file: the last progress is what the server says it kept.
    if (storedSize_ && *storedSize_ < total_
        && !emitProgress(FtpOpStore, FtpStatusProgress, QString(), *storedSize_, total_))
        return;
    if (storedSize_ && *storedSize_ < total_) {
        endRequestWithError(FtpErrPartialTransfer,
                            QStringLiteral("Only %1 of %2 bytes were stored").arg(*storedSize_).arg(total_));
        return;
    }
    if (shortfall) {
        endRequestWithError(FtpErrPartialTransfer, storeShortfallText(done_, total_, storedSize_, storedSizeReply_));
        return;
    }
    if (storedSize_ && *storedSize_ != total_) {
        endRequestWithError(FtpErrPartialTransfer,
                            QStringLiteral("%1 bytes were stored of a file of %2 bytes").arg(*storedSize_).arg(total_));
        return;
    }
    // Every byte acknowledged and the transfer confirmed: the server has the whole file,
    // whatever the estimate of what its end still held unread at the last progress.
    if (taken_ < total_) {
        taken_ = total_;
        if (!emitProgress(FtpOpStore, FtpStatusProgress, QString(), total_, total_))
            return;
    }
    // Confirmed by SIZE, or (SIZE refused) left to the caller to confirm.
    completeTransfer();
}

void FtpClient::completeTransfer()
{
    const FtpReply reply = *finalReply_;
    const qint32 op = current_->op;
    if (op == FtpOpRetrieve && current_->sizeChecked) {
        const qint64 listed = current_->listedSize;
        if (!sizeKnown_ && listed < 0) {
            endRequestWithError(FtpErrPartialTransfer,
                                QStringLiteral("%1 bytes were received, but the size of the file is not known (SIZE: "
                                               "%2; the listing gives none): %3")
                                    .arg(done_)
                                    .arg(sizeReply_, reply.text));
            return;
        }
        if (listed >= 0 && done_ != listed) {
            endRequestWithError(FtpErrPartialTransfer,
                                QStringLiteral("%1 bytes were received of a file of %2 bytes (as listed): %3")
                                    .arg(done_)
                                    .arg(listed)
                                    .arg(reply.text));
            return;
        }
    }
    if (op == FtpOpRetrieve && sizeKnown_ && done_ != total_) {
        endRequestWithError(
            FtpErrPartialTransfer,
            QStringLiteral("%1 bytes were received of a file of %2 bytes: %3").arg(done_).arg(total_).arg(reply.text));
        return;
    }
    if (sink_ && !sink_->commit()) {
        const QString why = sink_->errorString();
        const QString path = current_->localPath;
        endRequestWithError(FtpErrLocalFile, QStringLiteral("Cannot write the file %1: %2").arg(path, why));
        return;
    }
    if (op == FtpOpList) {
        // A last line without its line end was cut off on the way.
        listingCut_ = !listingBytes_.isEmpty();
        releaseLines(std::exchange(listing_, std::exchange(listingLines_, {})));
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

void FtpClient::endRequestWithError(qint32 number, const QString& description)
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
    // so that the next command's reply is not mistaken for it. A store's is
    // reset, not ended: an end would tell the server the file is whole.
    if (data_ && current_ && current_->op == FtpOpStore) {
        const linger reset{1, 0};
        ::setsockopt(int(data_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    dropData();
    if (finalReply_ || step_ == Step::DataConnecting) {
        endRequestWithError(number, description);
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

#include "manager/crawls/clsTCPCrawl.h"

#include "manager/crawls/DynamicCrawlWire.h"
#include "platform/net/TcpClient.h"
#include "platform/vb/VbError.h"

#include <utility>

namespace crawls {

namespace {

const QString kSource = QStringLiteral("clsTCPCrawl");

QString seconds(int ms)
{
    const int s = (ms + 999) / 1000;
    return s == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(s);
}

} // namespace

clsTCPCrawl::clsTCPCrawl(QObject* parent) : QObject(parent), tcp_(new net::TcpClient(this))
{
    tcp_->SetConnectTimeout(ConnectTimeoutMs);
    gapTimer_.setSingleShot(true);
    replyTimer_.setSingleShot(true);
    settleTimer_.setSingleShot(true);
    connect(&gapTimer_, &QTimer::timeout, this, &clsTCPCrawl::onReplyGap);
    connect(&settleTimer_, &QTimer::timeout, this, &clsTCPCrawl::onSettled);
    connect(&replyTimer_, &QTimer::timeout, this, &clsTCPCrawl::onReplyTimeout);
    connect(tcp_, &net::TcpClient::Connected, this, &clsTCPCrawl::onConnected);
    connect(tcp_, &net::TcpClient::DataArrival, this, &clsTCPCrawl::onDataArrival);
    connect(tcp_, &net::TcpClient::Error, this, &clsTCPCrawl::onSocketError);
    connect(tcp_, &net::TcpClient::Closed, this, &clsTCPCrawl::onClosed);
}

clsTCPCrawl::~clsTCPCrawl()
{
    QObject::disconnect(tcp_, nullptr, this, nullptr);
    if (tcp_->State() != net::sckClosed)
        tcp_->Close();
}

void clsTCPCrawl::setTimeLimits(int connectMs, int replyMs, int replyDurationMs, int replyStallMs)
{
    replyStallMs_ = replyStallMs > 0 ? replyStallMs : ReplyStallMs;
    tcp_->SetConnectTimeout(connectMs > 0 ? connectMs : ConnectTimeoutMs);
    replyTimeoutMs_ = replyMs > 0 ? replyMs : ReplyTimeoutMs;
    replyDurationMs_ = replyDurationMs > 0 ? replyDurationMs : ReplyDurationMs;
}

void clsTCPCrawl::setListGaps(int gapMs, int settleMs)
{
    listGapMs_ = gapMs > 0 ? gapMs : ListGapMs;
    listSettleMs_ = settleMs > 0 ? settleMs : ListSettleMs;
}

qint32 clsTCPCrawl::State() const
{
    switch (tcp_->State()) {
    case net::sckClosed: return 0;
    case net::sckConnected: return 2;
    case net::sckListening: // never used by a client; kept apart from "connected"
        return 1;
    default: return tcp_->State();
    }
}

void clsTCPCrawl::AddMessage(int16_t id, const QString& group, const QString& text)
{
    const QString problem = crawlFieldProblem(group, text);
    if (!problem.isEmpty())
        throw vb::VbError(vb::ErrInvalidCall, kSource, problem);
    send(Command::Add, addCommand(id, group, text));
}

void clsTCPCrawl::ChangeMessage(int16_t id, const QString& group, const QString& text)
{
    const QString problem = crawlFieldProblem(group, text);
    if (!problem.isEmpty())
        throw vb::VbError(vb::ErrInvalidCall, kSource, problem);
    send(Command::Change, changeCommand(id, group, text));
}

void clsTCPCrawl::RemoveMessage(int16_t id)
{
    send(Command::Remove, removeCommand(id));
}

void clsTCPCrawl::List()
{
    send(Command::List, listCommand());
}

void clsTCPCrawl::send(Command kind, const QByteArray& command)
{
    if (awaiting_ || settling_ || hasPending_ || !queue_.empty()) {
        // Behind the commands that wait already, in order.
        queue_.emplace_back(kind, command);
        return;
    }
    dispatch(kind, command);
}

void clsTCPCrawl::dispatch(Command kind, const QByteArray& command)
{
    if (tcp_->State() == net::sckConnected) {
        transmit(kind, command);
        return;
    }
    pending_ = command;
    pendingKind_ = kind;
    hasPending_ = true;
    Connect();
}

void clsTCPCrawl::transmit(Command kind, const QByteArray& command)
{
    closeList();
    reply_.clear();
    scan_.reset();
    tcp_->SendData(command);
    lastCommand_ = kind;
    awaiting_ = true;
    replyTimer_.start(replyTimeoutMs_);
}

void clsTCPCrawl::sendNext()
{
    if (awaiting_ || settling_ || hasPending_ || queue_.empty())
        return;
    auto [kind, command] = std::move(queue_.front());
    queue_.pop_front();
    try {
        dispatch(kind, command);
    } catch (const vb::VbError& e) {
        // Called from the event loop: the socket's refusal is this command's error.
        fail(e.number(), e.description());
    }
}

void clsTCPCrawl::Connect()
{
    switch (tcp_->State()) {
    case net::sckConnected:
    case net::sckConnecting:
    case net::sckResolvingHost:
    case net::sckHostResolved: return; // up, or on its way up
    case net::sckClosed: break;
    default:
        tcp_->Close(); // failed or closed by the unit: start afresh
        break;
    }
    tcp_->SetRemoteHost(ipAddress_);
    tcp_->SetRemotePort(port_);
    tcp_->Connect();
}

void clsTCPCrawl::Disconnect()
{
    gapTimer_.stop();
    replyTimer_.stop();
    closeList();
    reply_.clear();
    scan_.reset();
    queue_.clear();
    awaiting_ = false;
    tcp_->Close();
}

void clsTCPCrawl::onConnected()
{
    if (!hasPending_ || pending_.isEmpty())
        return;
    const QByteArray command = pending_;
    pending_.clear();
    hasPending_ = false;
    transmit(pendingKind_, command);
}

void clsTCPCrawl::onDataArrival()
{
    const QByteArray data = tcp_->GetData();
    if (data.isEmpty())
        return;
    if (!awaiting_) {
        if (!listOpen_) {
            // Not the reply of a command (the rest of one that failed, or a unit
            // talking by itself): the link is closed, so the next reply starts clean.
            fail(ErrBadReply, QStringLiteral("The unit sent data that was not asked for; it was dropped."));
            return;
        }
        // More of the list handed on: it is read on as the same reply.
        awaiting_ = true;
        settleTimer_.stop();
        replyTimer_.start(replyDurationMs_);
    } else if (reply_.isEmpty()) {
        replyTimer_.start(replyDurationMs_);
    }
    if (reply_.size() + data.size() > ReplyCapBytes) {
        fail(ErrReplyTooLarge,
             QStringLiteral("The unit's reply is larger than %1 MiB; it was dropped.").arg(ReplyCapBytes >> 20));
        return;
    }
    reply_ += data;
    switch (scan_.scan(reply_)) {
    case CrawlReplyScan::Unreadable:
        fail(ErrBadReply, QStringLiteral("The unit's reply could not be read: %1.").arg(scan_.problem()));
        return;
    case CrawlReplyScan::Complete: gapTimer_.start(scan_.isList() ? listGapMs_ : ReplyGapMs); return;
    case CrawlReplyScan::Incomplete:
        // The first line alone may be the whole answer to a list: an empty one.
        gapTimer_.start(lastCommand_ == Command::List && scan_.firstLineOnly() ? listGapMs_ : replyStallMs_);
        return;
    }
}

void clsTCPCrawl::onReplyGap()
{
    endReply(QStringLiteral("nothing more came for %1").arg(seconds(replyStallMs_)));
}

void clsTCPCrawl::endReply(const QString& cutBy)
{
    const bool listing = lastCommand_ == Command::List;
    const bool firstLineOnly = listing && scan_.state() == CrawlReplyScan::Incomplete && scan_.firstLineOnly();
    if (scan_.state() != CrawlReplyScan::Complete && !firstLineOnly) {
        fail(ErrBadReply, QStringLiteral("The unit's reply is incomplete (%1): %2.").arg(scan_.problem(), cutBy));
        return;
    }
    gapTimer_.stop();
    replyTimer_.stop();
    awaiting_ = false;
    CrawlReply reply;
    if (firstLineOnly) {
        reply.kind = CrawlReply::List;
        reply.crawls = clsDynamicCrawls::create();
    } else {
        try {
            reply = parseCrawlReply(reply_);
        } catch (const std::exception& e) {
            // Parsing raises nothing on any bytes; should it, the error stays here,
            // inside a timer's or a socket's handler.
            fail(ErrBadReply,
                 QStringLiteral("The unit's reply could not be read: %1").arg(QString::fromUtf8(e.what())));
            return;
        }
    }
    if (listing && reply.kind == CrawlReply::Failed && reply.text.startsWith(QLatin1String("404"))
        && (reply.text.size() == 3 || !reply.text[3].isDigit())) {
        // "404 NO CRAWLS": the unit holds none.
        reply.kind = CrawlReply::List;
        reply.crawls = clsDynamicCrawls::create();
    }
    // A list may go on while the link is up and its end has not been seen.
    listOpen_ = reply.kind == CrawlReply::List && !scan_.ended() && tcp_->State() == net::sckConnected;
    if (listOpen_) {
        settling_ = true;
        settleTimer_.start(listSettleMs_);
    } else {
        reply_.clear();
        scan_.reset();
        QMetaObject::invokeMethod(this, &clsTCPCrawl::sendNext, Qt::QueuedConnection);
    }
    switch (reply.kind) {
    case CrawlReply::Successful: emit CommandSuccessful(reply.text); break;
    case CrawlReply::Failed: emit CommandFailed(reply.text); break;
    case CrawlReply::List: emit ListRetreived(reply.crawls); break;
    case CrawlReply::Dropped:
        emit CommandError(ErrBadReply, QStringLiteral("The unit's reply could not be read."));
        break;
    }
}

void clsTCPCrawl::onSettled()
{
    settling_ = false;
    sendNext();
}

void clsTCPCrawl::closeList()
{
    listOpen_ = false;
    settling_ = false;
    settleTimer_.stop();
}

void clsTCPCrawl::onReplyTimeout()
{
    if (reply_.isEmpty())
        fail(ErrNoReply, QStringLiteral("The unit did not answer within %1.").arg(seconds(replyTimeoutMs_)));
    else
        fail(ErrNoReply, QStringLiteral("The unit's reply did not end within %1.").arg(seconds(replyDurationMs_)));
}

void clsTCPCrawl::onSocketError(qint32 number, const QString& description)
{
    if (!awaiting_) {
        // Between replies: the link is gone; the next command connects afresh.
        fail(number, description);
        return;
    }
    if (!reply_.isEmpty() && scan_.state() == CrawlReplyScan::Complete) {
        // The unit broke the link after a whole answer: the answer counts.
        tcp_->Close();
        endReply(QString());
        return;
    }
    if (!reply_.isEmpty()) {
        fail(ErrBadReply, QStringLiteral("The unit's reply is incomplete (%1): the connection broke (%2).")
                              .arg(scan_.problem(), description));
        return;
    }
    fail(number, description);
}

void clsTCPCrawl::onClosed()
{
    if (awaiting_ && !reply_.isEmpty()) {
        // Closed before the reply is handed on, so that a command its handler
        // issues connects afresh.
        tcp_->Close();
        endReply(QStringLiteral("the unit closed the connection"));
        return;
    }
    if (awaiting_) {
        fail(net::sckConnectionReset, QStringLiteral("The unit closed the connection without an answer."));
        return;
    }
    tcp_->Close();
    if (listOpen_) {
        // The list it handed on last is whole; waiting commands go on over a new link.
        closeList();
        reply_.clear();
        scan_.reset();
        QMetaObject::invokeMethod(this, &clsTCPCrawl::sendNext, Qt::QueuedConnection);
    }
}

void clsTCPCrawl::fail(qint32 number, const QString& description)
{
    gapTimer_.stop();
    replyTimer_.stop();
    reply_.clear();
    scan_.reset();
    awaiting_ = false;
    closeList();
    pending_.clear();
    hasPending_ = false;
    tcp_->Close();
    emit CommandError(number, description);
    // The commands that waited go on, over a new connection.
    QMetaObject::invokeMethod(this, &clsTCPCrawl::sendNext, Qt::QueuedConnection);
}

} // namespace crawls

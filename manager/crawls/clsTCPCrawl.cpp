#include "manager/crawls/clsTCPCrawl.h"

#include "manager/crawls/DynamicCrawlWire.h"
#include "platform/net/TcpClient.h"
#include "platform/vb/VbError.h"

#include <QElapsedTimer>

#include <algorithm>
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
    // Each limit takes what the connection already holds before it ends anything.
    for (net::ReplyTimer* timer : {&gapTimer_, &replyTimer_, &settleTimer_, &listTimer_})
        timer->setTake([this] { tcp_->TakeWaiting(); });
    listTimer_.setExpired([this] { onListGap(); });
    gapTimer_.setExpired([this] { onReplyGap(); });
    settleTimer_.setExpired([this] { onSettled(); });
    replyTimer_.setExpired([this] { onReplyTimeout(); });
    connect(tcp_, &net::TcpClient::Connected, this, &clsTCPCrawl::onConnected);
    connect(tcp_, &net::TcpClient::DataArrival, this, &clsTCPCrawl::onDataArrival);
    connect(tcp_, &net::TcpClient::Error, this, &clsTCPCrawl::onSocketError);
    connect(tcp_, &net::TcpClient::Closed, this, &clsTCPCrawl::onClosed);
    parseTimer_.setSingleShot(true);
    connect(&parseTimer_, &QTimer::timeout, this, &clsTCPCrawl::parseWhileQuiet);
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
    if (collector_.awaiting() || settling_ || hasPending_ || !queue_.empty()) {
        // Behind the commands that wait already, in order.
        queue_.emplace_back(kind, command);
        return;
    }
    dispatch(kind, command);
}

std::vector<std::pair<clsTCPCrawl::Command, QByteArray>> clsTCPCrawl::waitingCommands() const
{
    std::vector<std::pair<Command, QByteArray>> out;
    if (hasPending_)
        out.emplace_back(pendingKind_, pending_);
    out.insert(out.end(), queue_.begin(), queue_.end());
    return out;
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
    gapTimer_.stop();
    tcp_->SendData(command);
    // An open list stays open: late entries still continue it.
    collector_.begin(kind == Command::List);
    lastCommand_ = kind;
    replyTimer_.start(replyTimeoutMs_);
    // On the wire now: the unit answers while the window goes on (its first painting, at the
    // connection), not after. Last, since a failure to send is reported from within.
    tcp_->Flush();
}

void clsTCPCrawl::sendNext()
{
    if (collector_.awaiting() || settling_ || hasPending_ || queue_.empty())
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
    collector_.reset();
    queue_.clear();
    pending_.clear();
    hasPending_ = false;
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
    const bool replyBegun = collector_.replySize() > 0;
    const CrawlReplyCollector::Arrival a = collector_.add(data);
    switch (a.problem) {
    case CrawlReplyCollector::NoProblem: break;
    case CrawlReplyCollector::TooLarge: fail(ErrReplyTooLarge, a.description); return;
    case CrawlReplyCollector::Unreadable:
    case CrawlReplyCollector::NotAskedFor: fail(ErrBadReply, a.description); return;
    }
    // The entries that came are parsed once the line is quiet: the next piece is read first,
    // unless a long list has left too many waiting. Slices then until no more than that wait,
    // whatever the piece brought: pieces that keep coming would otherwise never give the quiet.
    while (collector_.unparsedEntries() > ParseBacklogEntries && parseSlice()) {
    }
    if (collector_.unparsedEntries() > 0)
        parseTimer_.start(ParseQuietMs);
    if (a.listData) {
        listGrown_ = listGrown_ || a.listGrew;
        if (settling_)
            settleTimer_.start(listSettleMs_);
        if (collector_.awaiting() && !a.replyData)
            replyTimer_.start(replyDurationMs_); // the unit is busy with the list before it
        if (a.listEnded) {
            listTimer_.stop();
            handOnList();
            closeList();
            if (!collector_.awaiting())
                QMetaObject::invokeMethod(this, &clsTCPCrawl::sendNext, Qt::QueuedConnection);
        } else {
            listTimer_.start(collector_.openListWhole() ? listGapMs_ : replyStallMs_);
        }
    }
    if (!a.replyData || !collector_.awaiting())
        return;
    if (!replyBegun)
        replyTimer_.start(replyDurationMs_);
    const CrawlReplyScan& scan = collector_.replyScan();
    if (scan.state() == CrawlReplyScan::Complete)
        gapTimer_.start(scan.isList() ? listGapMs_ : ReplyGapMs);
    else
        // The first line alone may be the whole answer to a list: an empty one.
        gapTimer_.start(collector_.replyFirstLineOnly() ? listGapMs_ : replyStallMs_);
}

bool clsTCPCrawl::parseSlice()
{
    QElapsedTimer slice;
    slice.start();
    int left = ParseSliceEntries;
    while (left > 0 && slice.elapsed() < ParseSliceMs) {
        const int parsed = collector_.parseSome(std::min(left, ParseSliceEntries / 8));
        if (parsed == 0)
            return false; // none left
        left -= parsed;
    }
    return collector_.unparsedEntries() > 0;
}

void clsTCPCrawl::parseWhileQuiet()
{
    if (parseSlice())
        parseTimer_.start(0); // the next slice after what waits in the loop
}

void clsTCPCrawl::onReplyGap()
{
    endReply(QStringLiteral("nothing more came for %1").arg(seconds(replyStallMs_)));
}

void clsTCPCrawl::endReply(const QString& cutBy)
{
    if (!collector_.replyWhole()) {
        fail(ErrBadReply,
             QStringLiteral("The unit's reply is incomplete (%1): %2.").arg(collector_.replyScan().problem(), cutBy));
        return;
    }
    gapTimer_.stop();
    replyTimer_.stop();
    const bool listing = lastCommand_ == Command::List;
    CrawlReply reply;
    try {
        reply = collector_.takeReply();
    } catch (const std::exception& e) {
        // Parsing raises nothing on any bytes; should it, the error stays here,
        // inside a timer's or a socket's handler.
        fail(ErrBadReply, QStringLiteral("The unit's reply could not be read: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (listing && reply.kind == CrawlReply::Failed && reply.text.startsWith(QLatin1String("404"))
        && (reply.text.size() == 3 || !reply.text[3].isDigit())) {
        // "404 NO CRAWLS": the unit holds none.
        reply.kind = CrawlReply::List;
        reply.crawls = clsDynamicCrawls::create();
    }
    // A list may go on while the link is up and its end has not been seen.
    if (collector_.listOpen() && tcp_->State() != net::sckConnected)
        collector_.closeList();
    if (collector_.listOpen()) {
        listGrown_ = false;
        settling_ = true;
        settleTimer_.start(listSettleMs_);
    } else {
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

void clsTCPCrawl::handOnList()
{
    if (!listGrown_ || !collector_.listOpen())
        return;
    listGrown_ = false;
    emit ListRetreived(collector_.openList());
}

void clsTCPCrawl::onListGap()
{
    if (!collector_.listOpen())
        return;
    if (!collector_.openListWhole()) {
        fail(ErrBadReply, QStringLiteral("The unit's reply is incomplete (%1): nothing more came for %2.")
                              .arg(collector_.openListProblem(), seconds(replyStallMs_)));
        return;
    }
    handOnList();
}

void clsTCPCrawl::onSettled()
{
    settling_ = false;
    sendNext();
}

void clsTCPCrawl::closeList()
{
    collector_.closeList();
    listGrown_ = false;
    listTimer_.stop();
    settling_ = false;
    settleTimer_.stop();
}

void clsTCPCrawl::onReplyTimeout()
{
    if (collector_.replySize() == 0)
        fail(ErrNoReply, QStringLiteral("The unit did not answer within %1.").arg(seconds(replyTimeoutMs_)));
    else
        fail(ErrNoReply, QStringLiteral("The unit's reply did not end within %1.").arg(seconds(replyDurationMs_)));
}

bool clsTCPCrawl::listCut(const QString& how)
{
    int entries = -1;
    if (collector_.listOpen())
        entries = collector_.openListEntries();
    else if (collector_.awaiting() && collector_.replyScan().isList() && !collector_.replyScan().ended())
        entries = collector_.replyScan().entries();
    if (entries < 0)
        return false;
    // The entries handed on so far stay with the holder; what it holds is not the whole list.
    fail(ErrListIncomplete,
         QStringLiteral("The list is incomplete: the unit ended the connection after %1 (%2).")
             .arg(entries == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(entries), how));
    return true;
}

void clsTCPCrawl::onSocketError(qint32 number, const QString& description)
{
    if (listCut(description))
        return;
    const bool awaiting = collector_.awaiting();
    if (!awaiting) {
        // Between replies: the link is gone; the next command connects afresh.
        fail(number, description);
        return;
    }
    if (collector_.replySize() > 0 && collector_.replyScan().state() == CrawlReplyScan::Complete) {
        // The unit broke the link after a whole answer: the answer counts.
        tcp_->Close();
        endReply(QString());
        return;
    }
    if (collector_.replySize() > 0) {
        fail(ErrBadReply, QStringLiteral("The unit's reply is incomplete (%1): the connection broke (%2).")
                              .arg(collector_.replyScan().problem(), description));
        return;
    }
    fail(number, description);
}

void clsTCPCrawl::onClosed()
{
    if (tcp_->ClosedByReset() && listCut(QStringLiteral("connection reset by peer")))
        return;
    if (collector_.listOpen()) {
        // A clean close ends the list handed on: whole, unless it stopped inside an entry.
        if (!collector_.openListWhole()) {
            fail(ErrBadReply, QStringLiteral("The unit's reply is incomplete (%1): the unit closed the connection.")
                                  .arg(collector_.openListProblem()));
            return;
        }
        handOnList();
        closeList();
    }
    if (collector_.awaiting() && collector_.replySize() > 0) {
        // Closed before the reply is handed on, so that a command its handler
        // issues connects afresh.
        tcp_->Close();
        endReply(QStringLiteral("the unit closed the connection"));
        return;
    }
    if (collector_.awaiting()) {
        fail(net::sckConnectionReset, QStringLiteral("The unit closed the connection without an answer."));
        return;
    }
    tcp_->Close();
    // Waiting commands go on over a new link.
    QMetaObject::invokeMethod(this, &clsTCPCrawl::sendNext, Qt::QueuedConnection);
}

void clsTCPCrawl::fail(qint32 number, const QString& description)
{
    gapTimer_.stop();
    replyTimer_.stop();
    closeList();
    collector_.reset();
    pending_.clear();
    hasPending_ = false;
    tcp_->Close();
    emit CommandError(number, description);
    // The commands that waited go on, over a new connection.
    QMetaObject::invokeMethod(this, &clsTCPCrawl::sendNext, Qt::QueuedConnection);
}

} // namespace crawls

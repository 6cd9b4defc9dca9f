#include "manager/crawls/CrawlReplyCollector.h"

#include <algorithm>
#include <utility>

namespace crawls {

namespace {

// Past this, a reply's bytes get room for the largest reply at once.
constexpr qsizetype DirectRoomBytes = qsizetype(1) << 20;

// Appends with room for a mebibyte at first, so that a list of that size (10,000 crawls) is
// never copied on its way; past it, with room for the largest reply there can be (`room`) at
// once, so that a long list is never copied again: copying 16 MB into new memory stalled the
// window for a quarter of a second. Room that no byte fills is address space, not memory.
void appendGrowing(QByteArray& to, QByteArrayView data, qsizetype room)
{
    const qsizetype needed = to.size() + data.size();
    if (needed > to.capacity()) {
        const qsizetype doubled = std::max({needed, 2 * to.capacity(), DirectRoomBytes});
        to.reserve(doubled > DirectRoomBytes ? std::max(needed, room) : doubled);
    }
    to.append(data);
}

// The most bytes a reply or an open list holds before it is refused.
constexpr qsizetype ReplyRoomBytes = CrawlReplyCollector::ListCapBytes + CrawlReplyCollector::StatusCapBytes;

} // namespace

QString CrawlReplyCollector::tooLarge(qsizetype cap)
{
    return cap >= (qsizetype(1) << 20)
               ? QStringLiteral("The unit's reply is larger than %1 MiB; it was dropped.").arg(cap >> 20)
               : QStringLiteral("The unit's reply is larger than %1 KiB; it was dropped.").arg(cap >> 10);
}

int CrawlReplyCollector::parseNew(Part& part, int maxEntries)
{
    const CrawlReplyScan& scan = part.scan;
    if (!scan.isList() || scan.entryEnd() <= part.parsedTo || maxEntries <= 0)
        return 0;
    int steps = 0;
    if (part.copy && part.list.use_count() == 1)
        part.copy.reset(); // its holder let it go: the list itself goes on
    if (!part.list) {
        part.list = clsDynamicCrawls::create();
    } else if (part.copy || part.list.use_count() > 1) {
        // Whoever holds the list handed on keeps it as it was: the entries after it go into a
        // copy, made a step at a time like the parse, its crawls and keys shared, not made again.
        if (!part.copy) {
            part.copy = clsDynamicCrawls::create();
            part.copy->Reserve(scan.entries() - part.skipped);
        }
        const int from = part.copy->Count();
        steps = std::max(0, std::min(maxEntries, part.list->Count() - from));
        for (int i = from + 1; i <= from + steps; ++i)
            part.copy->TryAdd(part.list->Item(i), part.list->KeyAt(i));
        copiedEntries_ += steps;
        if (part.copy->Count() < part.list->Count())
            return steps;
        part.list = std::exchange(part.copy, nullptr);
        if (steps == maxEntries)
            return steps;
    }
    // Room for every entry found so far: the index is not built again as they go in.
    part.list->Reserve(scan.entries() - part.skipped);
    const int before = part.parsed;
    part.parsedTo = parseCrawlEntries(part.bytes, std::max(part.parsedTo, scan.bodyStart()), scan.entryEnd(),
                                      *part.list, &part.skipped, maxEntries - steps, &part.parsed);
    return steps + part.parsed - before;
}

int CrawlReplyCollector::unparsed(const Part& part)
{
    return part.scan.isList() ? std::max(0, part.scan.entries() - part.parsed) : 0;
}

int CrawlReplyCollector::unparsedEntries() const
{
    return (open_ ? unparsed(*open_) : 0) + (awaiting_ ? unparsed(reply_) : 0);
}

int CrawlReplyCollector::parseSome(int maxEntries)
{
    int done = 0;
    for (Part* part : {open_ ? &*open_ : nullptr, awaiting_ ? &reply_ : nullptr}) {
        if (!part)
            continue;
        done += parseNew(*part, maxEntries - done);
    }
    return done;
}

void CrawlReplyCollector::begin(bool listCommand)
{
    reply_ = Part();
    awaiting_ = true;
    awaitingList_ = listCommand;
}

void CrawlReplyCollector::reset()
{
    reply_ = Part();
    open_.reset();
    awaiting_ = false;
    awaitingList_ = false;
}

CrawlReplyCollector::Arrival CrawlReplyCollector::add(QByteArrayView data)
{
    Arrival a;
    if (open_) {
        Part& list = *open_;
        if (list.bytes.size() + data.size() > ListCapBytes + StatusCapBytes) {
            a.problem = TooLarge;
            a.description = tooLarge(ListCapBytes);
            return a;
        }
        const qsizetype before = list.bytes.size();
        const int entries = list.scan.entries();
        appendGrowing(list.bytes, data, ReplyRoomBytes);
        const CrawlReplyScan::State state = list.scan.scan(list.bytes);
        a.listData = true;
        if (state == CrawlReplyScan::Unreadable) {
            a.problem = Unreadable;
            a.description = QStringLiteral("The unit's reply could not be read: %1.").arg(list.scan.problem());
            return a;
        }
        const qsizetype end = list.scan.ended() ? std::max(before, list.scan.endOfList()) : -1;
        if (list.bytes.size() > ListCapBytes && end < 0) {
            a.problem = TooLarge;
            a.description = tooLarge(ListCapBytes);
            return a;
        }
        a.listGrew = list.scan.entries() > entries;
        if (!list.scan.ended())
            return a;
        // What follows the line that ended the list is the next reply's, or
        // (nothing being awaited) the rest of the list's own reply.
        a.listEnded = true;
        data = end >= 0 ? data.sliced(end - before) : QByteArrayView();
        list.bytes.truncate(std::max(before, end));
        if (!awaiting_ || data.isEmpty())
            return a;
    } else if (!awaiting_) {
        a.problem = NotAskedFor;
        a.description = QStringLiteral("The unit sent data that was not asked for; it was dropped.");
        return a;
    }

    Part& reply = reply_;
    appendGrowing(reply.bytes, data, ReplyRoomBytes);
    a.replyData = true;
    const CrawlReplyScan::State state = reply.scan.scan(reply.bytes);
    const qsizetype cap = reply.scan.isList() ? ListCapBytes : StatusCapBytes;
    if (reply.bytes.size() > cap) {
        a.problem = TooLarge;
        a.description = tooLarge(cap);
        return a;
    }
    if (state == CrawlReplyScan::Unreadable) {
        a.problem = Unreadable;
        a.description = QStringLiteral("The unit's reply could not be read: %1.").arg(reply.scan.problem());
        return a;
    }
    return a;
}

bool CrawlReplyCollector::replyFirstLineOnly() const
{
    return awaitingList_ && reply_.scan.state() == CrawlReplyScan::Incomplete && reply_.scan.firstLineOnly();
}

bool CrawlReplyCollector::replyWhole() const
{
    return reply_.scan.state() == CrawlReplyScan::Complete || replyFirstLineOnly();
}

CrawlReply CrawlReplyCollector::takeReply()
{
    CrawlReply out;
    Part part = std::exchange(reply_, Part());
    awaiting_ = false;
    if (part.scan.isList() || (awaitingList_ && part.scan.firstLineOnly())) {
        parseNew(part);
        out.kind = CrawlReply::List;
        out.crawls = part.list ? part.list : clsDynamicCrawls::create();
        part.list = out.crawls;
        out.skipped = part.skipped;
        if (!part.scan.ended())
            open_ = std::move(part);
    } else {
        // A status reply, at most StatusCapBytes.
        out = parseCrawlReply(part.bytes);
    }
    awaitingList_ = false;
    return out;
}

bool CrawlReplyCollector::openListWhole() const
{
    return open_ && (open_->scan.state() == CrawlReplyScan::Complete || open_->scan.firstLineOnly());
}

int CrawlReplyCollector::openListEntries() const
{
    return open_ ? open_->scan.entries() : 0;
}

QString CrawlReplyCollector::openListProblem() const
{
    return open_ ? open_->scan.problem() : QString();
}

clsDynamicCrawlsPtr CrawlReplyCollector::openList()
{
    if (!open_)
        return clsDynamicCrawls::create();
    parseNew(*open_);
    if (!open_->list)
        open_->list = clsDynamicCrawls::create();
    return open_->list;
}

} // namespace crawls

// libFuzzer target of the crawl client's reply collection: a reply in pieces,
// with quiet gaps between them, a command sent while a list is open, and runs
// of repeated pieces that reach the size caps. Nothing raises; no reply kept
// passes its cap; a list handed on is the one the parser reads from the same
// bytes at once, however much of it was parsed between the pieces (the
// length of each piece sets it), and entries that continue it never change
// it; a reply collected in pieces ends as one scanned whole.
//
// Input: byte 0 chooses the command (bit 0: a list) and whether a status
// command follows the first list (bit 1). Then operations: a byte L below
// 0x80 adds the next L bytes as one arrival (0 is a quiet gap); L from 0x80
// repeats the next byte's worth of bytes (L - 0x80) * 1024 times.
#include "manager/crawls/CrawlReplyCollector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace crawls;

namespace {

bool sameList(const clsDynamicCrawls& a, const clsDynamicCrawls& b)
{
    if (a.Count() != b.Count())
        return false;
    auto j = b.begin();
    for (const auto& c : a) {
        const auto& d = *j++;
        if (c->ID() != d->ID() || c->CrawlGroup() != d->CrawlGroup() || c->CrawlText() != d->CrawlText())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool listCommand = (data[0] & 1) != 0;
    const bool statusAfter = (data[0] & 2) != 0;
    CrawlReplyCollector c;
    c.begin(listCommand);
    QByteArray fed;     // every byte of the first reply, as one
    bool taken = false; // the first reply has been handed on
    bool sentAfter = false;
    clsDynamicCrawlsPtr handedOn; // the first list handed on, which nothing changes after
    int handedOnCount = 0;
    size_t i = 1;
    while (i < size) {
        const uint8_t op = data[i++];
        QByteArray piece;
        if (op >= 0x80) {
            const size_t n = i < size ? size_t(data[i++]) % 8 + 1 : 1;
            const QByteArray unit(reinterpret_cast<const char*>(data + i), qsizetype(std::min(n, size - i)));
            i += size_t(unit.size());
            const qsizetype times = qsizetype(op - 0x80) * 1024;
            piece = unit.repeated(times);
        } else if (op > 0) {
            const size_t n = std::min(size_t(op), size - i);
            piece = QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(n));
            i += n;
        }
        if (piece.isEmpty()) {
            // A quiet gap.
            if (c.awaiting() && c.replyWhole()) {
                const CrawlReply r = c.takeReply();
                if (!taken) {
                    taken = true;
                    handedOn = r.crawls;
                    handedOnCount = r.crawls ? r.crawls->Count() : 0;
                    const CrawlReply whole = parseCrawlReply(fed);
                    if (r.kind == CrawlReply::List && !c.replyFirstLineOnly()) {
                        if (!r.crawls)
                            __builtin_trap();
                        if (whole.kind == CrawlReply::List && !sameList(*r.crawls, *whole.crawls))
                            __builtin_trap();
                    } else if (r.kind != whole.kind || r.text != whole.text) {
                        __builtin_trap();
                    }
                }
            } else if (c.listOpen() && !sentAfter && c.openListWhole()) {
                const clsDynamicCrawlsPtr open = c.openList();
                const CrawlReply whole = parseCrawlReply(fed);
                if (whole.kind == CrawlReply::List && !sameList(*open, *whole.crawls))
                    __builtin_trap();
                if (statusAfter) {
                    c.begin(false);
                    sentAfter = true;
                }
            }
            continue;
        }
        const bool toFirst = !taken || (c.listOpen() && !sentAfter);
        const CrawlReplyCollector::Arrival a = c.add(piece);
        if (a.problem != CrawlReplyCollector::NoProblem) {
            if (a.description.isEmpty())
                __builtin_trap();
            return 0; // the client closes the link here
        }
        if (toFirst)
            fed += piece;
        // As the client's parse while the line is quiet: a few entries, or none.
        if (const int bound = int(piece.size() % 5); c.parseSome(bound) > bound)
            __builtin_trap();
        if (a.listEnded && !sentAfter) {
            const CrawlReply whole = parseCrawlReply(fed);
            if (whole.kind == CrawlReply::List && !sameList(*c.openList(), *whole.crawls))
                __builtin_trap();
            c.closeList(); // as the client does
        } else if (a.listEnded) {
            c.closeList();
        }
        if (c.replySize()
            > (c.replyScan().isList() ? CrawlReplyCollector::ListCapBytes : CrawlReplyCollector::StatusCapBytes))
            __builtin_trap();
        if (!taken && fed.size() < (qsizetype(1) << 16)) {
            CrawlReplyScan once;
            if (once.scan(fed) != c.replyScan().state() || once.entries() != c.replyScan().entries())
                __builtin_trap();
        }
        if (handedOn && handedOn->Count() != handedOnCount)
            __builtin_trap();
    }
    return 0;
}

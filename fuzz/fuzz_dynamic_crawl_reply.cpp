// libFuzzer target of the dynamic crawl reply parser and of the scan that tells
// when a reply has arrived whole: any bytes give a status, a list or nothing,
// never an exception; a list holds each key once; a reply scanned in two
// pieces ends in the same state as one scanned whole.
#include "manager/crawls/DynamicCrawlWire.h"

#include <cstddef>
#include <cstdint>

using namespace crawls;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CrawlReply reply = parseCrawlReply(bytes);
    if (reply.kind == CrawlReply::List) {
        if (!reply.crawls)
            __builtin_trap();
        for (const auto& c : *reply.crawls)
            if (!reply.crawls->ItemExists(crawlKey(c->ID())))
                __builtin_trap();
    } else if (reply.crawls || reply.skipped != 0) {
        __builtin_trap();
    }

    CrawlReplyScan whole;
    const CrawlReplyScan::State state = whole.scan(bytes);
    CrawlReplyScan pieces;
    const qsizetype cut = size > 0 ? qsizetype(data[0]) * bytes.size() / 256 : 0;
    pieces.scan(bytes.first(cut));
    if (pieces.scan(bytes) != state || pieces.isList() != whole.isList())
        __builtin_trap();
    // A whole reply is one the parser takes: a status or a list.
    if (state == CrawlReplyScan::Complete && reply.kind == CrawlReply::Dropped)
        __builtin_trap();
    if (state == CrawlReplyScan::Complete && whole.isList() != (reply.kind == CrawlReply::List))
        __builtin_trap();
    return 0;
}

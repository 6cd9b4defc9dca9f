// libFuzzer target of the site command reply reader: any reply a unit sends, as one text or
// line by line, must fill the record without an exception, with values in their ranges.
#include "manager/engine/SiteCommandReply.h"

#include "platform/charset/Charset.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using manager::clsSiteCommandReply;

namespace {

void check(const QString& reply)
{
    clsSiteCommandReply r;
    try {
        r.AnalyseSiteReply(reply);
    } catch (...) {
        __builtin_trap();
    }
    if (r.CommandReply != reply)
        __builtin_trap();
    if (r.DoneCode < 0 || r.DoneCode > 999 || r.FadeOutFrames < 0)
        __builtin_trap();
    switch (r.LogoState) {
    case -1:
    case 0:
    case 1:
    case 2:
    case 4:
    case 8:
    case 16: break;
    default: __builtin_trap();
    }
    if ((r.ProductName == -1) != (r.ProductType == -1))
        __builtin_trap();
    if (!r.IsCrawlLogoRunning && !r.CrawlLogoName.isEmpty())
        __builtin_trap();
    if (r.Messege.size() > reply.size() || r.CrawlLogoName.size() > reply.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Replies arrive as Windows-1252 text.
    const QString text = charset::fromAnsi(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    check(text);
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        check(line);
    return 0;
}

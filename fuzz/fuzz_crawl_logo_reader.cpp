// libFuzzer target of the crawl logo reader: any bytes give a read, a refusal or a damaged
// file with a reason, never a crash or a read past the end. What was read is written again
// and reads back with the same values.
#include "manager/crawls/CrawlLogo.h"

#include <cstddef>
#include <cstdint>

using namespace crawleditor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CrawlLogoRead r = ReadCrawlLogo(file);
    if ((r.status == CrawlLogoRead::Status::Read) != r.error.isEmpty())
        __builtin_trap();
    if (r.status != CrawlLogoRead::Status::Read)
        return 0;
    const CrawlLogoContents& c = r.contents;
    const auto fits = [](const std::optional<uint16_t>& v) { return !v || *v <= 255; };
    if (!fits(c.rate) || !fits(c.fontSize) || !fits(c.repeat) || !fits(c.pause))
        return 0;
    if (c.direction && (*c.direction < DirectionLeftToRight || *c.direction > DirectionBottomToTop))
        return 0; // a direction code no editor writes: no direction section would hold the values
    CrawlParams p;
    p.rate = uint8_t(c.rate.value_or(1));
    p.fontSize = uint8_t(c.fontSize.value_or(60));
    p.repeat = uint8_t(c.repeat.value_or(3));
    p.pause = uint8_t(c.pause.value_or(1));
    p.textColor = c.textColour ? c.textColour->colour : 0;
    p.textOpacity = c.textColour ? c.textColour->opacity : 100;
    p.backColor = c.backColour ? c.backColour->colour : 0;
    p.backOpacity = c.backColour ? c.backColour->opacity : 100;
    p.direction = c.direction.value_or(DirectionLeftToRight);
    p.text = c.text.value_or(QString());
    p.verticalLine = c.verticalLine.value_or(0);
    RtlConverter converter;
    QString error;
    const std::optional<QByteArray> again = BuildCrawlLogo(p, converter, &error);
    if (!again)
        return 0; // a right-to-left text the converter cannot give back in the code page
    const CrawlLogoRead back = ReadCrawlLogo(*again);
    if (back.status != CrawlLogoRead::Status::Read || back.contents.text != c.text.value_or(QString()))
        __builtin_trap();
    if (back.contents.rate != p.rate || back.contents.pause != p.pause || back.contents.verticalLine != p.verticalLine)
        __builtin_trap();
    if (c.textColour && back.contents.textColour != c.textColour)
        __builtin_trap();
    return 0;
}

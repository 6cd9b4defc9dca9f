// libFuzzer target of the RTF reader of crawl texts: any bytes give a text or a reason, in
// one pass. A text read is written again, and the written file reads back to a text that
// survives a second round unchanged.
#include "manager/crawls/RtfText.h"

#include <cstddef>
#include <cstdint>

using namespace crawleditor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView rtf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<QString> text = RtfToPlainText(rtf, &error);
    if (text.has_value() == !error.isEmpty())
        __builtin_trap();
    if (!text)
        return 0;
    const std::optional<QString> once = RtfToPlainText(PlainTextToRtf(*text));
    if (!once)
        __builtin_trap();
    if (RtfToPlainText(PlainTextToRtf(*once)) != once)
        __builtin_trap();
    return 0;
}

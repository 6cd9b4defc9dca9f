// libFuzzer target of the crawl history file reader: any file gives the crawls
// it holds or error 1501, never another exception or a crash. Crawls read are
// saved again and read back the same.
#include "manager/crawls/clsDynamicCrawlHistory.h"
#include "platform/vb/VbError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace crawls;

namespace {

const QTemporaryDir& folder()
{
    static const QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = folder().filePath(QStringLiteral("in.xml"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    clsDynamicCrawlHistory in;
    in.setHistoryFilename(path);
    try {
        in.GetHistoryCrawls();
    } catch (const vb::VbError& e) {
        if (e.number() != clsDynamicCrawlHistory::ErrHistoryRead)
            __builtin_trap();
        return 0;
    }
    if (!in.HistoryCrawls())
        return 0; // another root, or no Basic element
    clsDynamicCrawlHistory out;
    out.setHistoryFilename(folder().filePath(QStringLiteral("out.xml")));
    if (!out.SaveHistoryCrawls(in.HistoryCrawls(), clsDynamicCrawlHistory::SaveCrawls))
        __builtin_trap();
    clsDynamicCrawlHistory back;
    back.setHistoryFilename(out.HistoryFilename());
    back.GetHistoryCrawls();
    const clsDynamicCrawlsPtr& a = in.HistoryCrawls();
    const clsDynamicCrawlsPtr& b = back.HistoryCrawls();
    if (!b || a->Count() != b->Count())
        __builtin_trap();
    for (int32_t i = 1; i <= a->Count(); ++i) {
        const auto x = a->Item(i);
        const auto y = b->Item(i);
        if (x->ID() != y->ID() || x->CrawlGroup() != y->CrawlGroup() || x->CrawlText() != y->CrawlText())
            __builtin_trap();
    }
    return 0;
}

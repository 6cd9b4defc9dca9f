// Opening a large rich text crawl file (the LibreOffice fixture's paragraphs repeated to about
// 4 MB): the file read and turned into the crawl text. Beside it, unrtf --text on the same
// file, the tool a user would reach for; the ratio is printed.
#include "manager/crawls/CrawlSourceFiles.h"

#include "bench/BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double oursSeconds = 0;
double unrtfSeconds = 0;

struct Fixture {
    Fixture()
    {
        QFile f(QStringLiteral(ORVANE_TEST_PEERS_DIR "/../data/crawls/soffice-crawl.rtf"));
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray rtf = f.readAll();
        const qsizetype bodyStart = rtf.indexOf("\\pard\\plain");
        const qsizetype bodyEnd = rtf.lastIndexOf('}');
        if (bodyStart < 0 || bodyEnd <= bodyStart)
            return;
        const QByteArray body = rtf.mid(bodyStart, bodyEnd - bodyStart);
        QByteArray big = rtf.left(bodyStart);
        while (big.size() < 4 * 1024 * 1024)
            big += body;
        big += "}\n";
        path = dir.filePath(QStringLiteral("big.rtf"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(big) != big.size())
            path.clear();
        size = big.size();
    }
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenRichTextCrawl(benchmark::State& state)
{
    Fixture& f = fixture();
    if (f.path.isEmpty()) {
        state.SkipWithError("no rich text file");
        return;
    }
    QElapsedTimer clock;
    std::int64_t ns = 0;
    for (auto _ : state) {
        clock.start();
        QString error;
        const std::optional<QString> text =
            crawleditor::ReadCrawlTextFile(f.path, crawleditor::CrawlFileKind::RichText, &error);
        if (!text) {
            state.SkipWithError("the file did not read");
            return;
        }
        benchmark::DoNotOptimize(text->size());
        ns += clock.nsecsElapsed();
    }
    oursSeconds = double(ns) / 1e9 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_UnrtfText(benchmark::State& state)
{
    const QString unrtf = benchsupport::findProgram(state, QStringLiteral("unrtf"), "unrtf is not installed");
    Fixture& f = fixture();
    if (unrtf.isEmpty() || f.path.isEmpty())
        return;
    QElapsedTimer clock;
    std::int64_t ns = 0;
    for (auto _ : state) {
        clock.start();
        QByteArray out;
        if (!benchsupport::runProgram(unrtf, {QStringLiteral("--text"), f.path}, 120000, &out)) {
            state.SkipWithError("unrtf failed");
            return;
        }
        benchmark::DoNotOptimize(out.size());
        ns += clock.nsecsElapsed();
    }
    unrtfSeconds = double(ns) / 1e9 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.size);
}

} // namespace

BENCHMARK(BM_OpenRichTextCrawl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnrtfText)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const int rc = benchsupport::runWithOffscreenApplication(argc, argv);
    if (oursSeconds > 0 && unrtfSeconds > 0)
        std::printf("rich text crawl open / unrtf --text of the same file: %.2f\n", oursSeconds / unrtfSeconds);
    return rc;
}

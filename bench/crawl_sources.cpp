// Opening a large rich text crawl file (the LibreOffice fixture's paragraphs repeated to about
// 4 MB): the file read and turned into the crawl text. Beside it, unrtf --text on the same
// file, the tool a user would reach for; in alternating pairs, with the median and spread of
// the ratio.
#include "manager/crawls/CrawlSourceFiles.h"

#include "bench/BenchSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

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

// The crawl text of the file; false when it did not read or came out empty.
bool openRichTextCrawl()
{
    QString error;
    const std::optional<QString> text =
        crawleditor::ReadCrawlTextFile(fixture().path, crawleditor::CrawlFileKind::RichText, &error);
    if (!text || text->isEmpty())
        return false;
    benchmark::DoNotOptimize(text->size());
    return true;
}

bool unrtfText(const QString& unrtf)
{
    QByteArray out;
    return benchsupport::runProgram(unrtf, {QStringLiteral("--text"), fixture().path}, 120000, &out) && !out.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty() || fixture().path.isEmpty()) {
        std::fprintf(stderr, "unrtf and the rich text file are needed\n");
        return 1;
    }
    benchsupport::registerPaired("OpenRichTextCrawl4MB", benchsupport::wallClock(openRichTextCrawl),
                                 benchsupport::wallClock([&unrtf] { return unrtfText(unrtf); }),
                                 benchsupport::pairCount(7));
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (!benchsupport::ran("OpenRichTextCrawl4MB"))
            return;
        std::printf("\nrich text file: %lld bytes\n", static_cast<long long>(fixture().size));
        benchsupport::printPaired("OpenRichTextCrawl4MB", "rich text crawl open / unrtf --text of the same file");
    });
}

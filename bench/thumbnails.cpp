// Thumbnails of 1,000 local logo files as the thumbnail view builds them (read
// the head, decode the record and pixels, draw the 239 x 134 canvas into the
// image list), beside "head -c 96656" over the same files, which only reads the
// bytes of the largest thumbnail head. The ratio of the two is printed at the end.
#include "manager/explorer/ThumbManager.h"

#include "bench/BenchSupport.h"
#include "common/logofile/LogoFile.h"
#include "platform/forms/ImageList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFiles = 1000;

struct Corpus {
    QTemporaryDir dir;
    QStringList paths;

    Corpus()
    {
        for (int i = 0; i < kFiles; ++i) {
            const int standard = i % 4;
            logofile::LogoFileContents c;
            logofile::ThumbnailSection t;
            t.Thumb_Standard = std::uint8_t(standard);
            t.pixels = QByteArray(logofile::thumbnailSize(standard)->imageBytes(), char(i));
            c.thumbnail = t;
            c.pixelData = QByteArray(200000, '\x11'); // the logo's own pixels after the head
            const QString path = dir.filePath(QStringLiteral("logo%1.ovl").arg(i));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(logofile::serializeLogoFile(c));
            paths << path;
        }
    }
};

Corpus& corpus()
{
    static Corpus c;
    return c;
}

double thumbnailSeconds = 0;
double headSeconds = 0;

void BM_ThumbnailViewOf1000Files(benchmark::State& state)
{
    Corpus& files = corpus();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        forms::ImageList list;
        clsThumbManager manager;
        manager.setImgThumbnail(&list);
        int shown = 0;
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("logo%1.ovl").arg(i);
            shown +=
                manager
                    .ProcessThumbnailFromFile({}, name, name, orvanetalun::eThumbnailType::tThumbGroup, files.paths[i])
                    .has_value();
        }
        if (shown != kFiles) {
            state.SkipWithError("a thumbnail was not read");
            return;
        }
        thumbnailSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(thumbnailSeconds);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_HeadC96656Of1000Files(benchmark::State& state)
{
    const QString head = benchsupport::findProgram(state, QStringLiteral("head"), "head is not installed");
    if (head.isEmpty())
        return;
    QStringList args = {QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("96656")};
    args += corpus().paths;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QByteArray out;
        if (!benchsupport::runProgram(head, args, 60000, &out)) {
            state.SkipWithError("head failed");
            return;
        }
        headSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(headSeconds);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

} // namespace

BENCHMARK(BM_ThumbnailViewOf1000Files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_HeadC96656Of1000Files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv)
{
    const int rc = benchsupport::runWithOffscreenApplication(argc, argv);
    if (rc == 0 && thumbnailSeconds > 0 && headSeconds > 0)
        std::printf("thumbnail view / head -c: %.2f\n", thumbnailSeconds / headSeconds);
    return rc;
}

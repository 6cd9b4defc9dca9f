// Save and load of the largest animation playlist the model allows (32
// segments of 65535 frames, about 12.6 MB): image built, written through the
// atomic writer, read back and decoded. Beside it, dd copying a file of the
// same size, the least a user's own tool would take; the ratio is printed.
#include "studio/animation/PlaylistFile.h"

#include "bench/BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double playlistSeconds = 0;
double ddSeconds = 0;

struct Fixture {
    Fixture()
    {
        for (int i = 1; i <= 100; ++i)
            w.fillFiles.push_back(AnimFileEntry{QStringLiteral("frame%1.bmp").arg(i, 4, 10, QLatin1Char('0')),
                                                QStringLiteral("/data/frames/")});
        w.segments.assign(kAnimMaxSegments, AnimSegment(std::size_t(kAnimMaxSegmentSteps), AnimFrame{7, 0, 1}));
        w.attrs.assign(kAnimMaxSegments, AnimSegmentAttr{1, 0});
        path = dir.filePath(QStringLiteral("big.ova"));
    }
    QTemporaryDir dir;
    animation::PlaylistWorkspace w;
    QString path;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SaveAndLoadPlaylist(benchmark::State& state)
{
    Fixture& f = fixture();
    qint64 size = 0;
    QElapsedTimer clock;
    std::int64_t ns = 0;
    for (auto _ : state) {
        clock.start();
        const std::optional<QByteArray> image = animation::encodePlaylist(f.w);
        if (!image || !animation::writePlaylistFile(f.path, *image)) {
            state.SkipWithError("save failed");
            return;
        }
        QFile file(f.path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("load failed");
            return;
        }
        const animation::PlaylistReadResult r = animation::decodePlaylist(file.readAll());
        benchmark::DoNotOptimize(r.ok);
        ns += clock.nsecsElapsed();
        size = image->size();
    }
    playlistSeconds = double(ns) / 1e9 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["MB"] = double(size) / 1e6;
}

void BM_DdSameSize(benchmark::State& state)
{
    const QString dd = benchsupport::findProgram(state, QStringLiteral("dd"), "dd is not installed");
    if (dd.isEmpty())
        return;
    Fixture& f = fixture();
    const std::optional<QByteArray> image = animation::encodePlaylist(f.w);
    if (!image || !animation::writePlaylistFile(f.path, *image)) {
        state.SkipWithError("no source file");
        return;
    }
    const QString out = f.dir.filePath(QStringLiteral("copy.bin"));
    QElapsedTimer clock;
    std::int64_t ns = 0;
    for (auto _ : state) {
        clock.start();
        if (!benchsupport::runProgram(dd, {QStringLiteral("if=") + f.path, QStringLiteral("of=") + out,
                                           QStringLiteral("bs=1M"), QStringLiteral("conv=fsync"),
                                           QStringLiteral("status=none")})) {
            state.SkipWithError("dd failed");
            return;
        }
        ns += clock.nsecsElapsed();
    }
    ddSeconds = double(ns) / 1e9 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * image->size());
}

} // namespace

BENCHMARK(BM_SaveAndLoadPlaylist)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DdSameSize)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const int rc = benchsupport::runWithOffscreenApplication(argc, argv);
    if (playlistSeconds > 0 && ddSeconds > 0)
        std::printf("playlist save+load / dd of the same size: %.2f\n", playlistSeconds / ddSeconds);
    return rc;
}

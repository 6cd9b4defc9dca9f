// The SD animation writer on a 100-frame 720 x 480 animation: every frame a
// picture file of its own, loaded by the picture decoder, formatted and
// encoded, and the file written through the atomic writer. The counter gives
// frames per second. The save benchmark adds what the save does around the
// writer: the file written once straight to the target, padded.
#include "studio/logofile/AnimationLogoWriter.h"

#include "bench/BenchSupport.h"
#include "tests/studio/logofile/FakeAnimationHost.h"

#include "studio/formatting/SaveLogo.h"
#include "studio/model/StudioState.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrames = 100;
constexpr int kWidth = 720;
constexpr int kHeight = 480;

struct Animation {
    Animation()
    {
        folder = dir.path() + QLatin1Char('/');
        s.VideoStandard = 0;
        s.ThumbnailsOn = false;
        s.AnimFillFiles.resize(1);
        s.AnimKeyFiles.resize(2);
        AnimSegment segment;
        for (int i = 0; i < kFrames; ++i) {
            QImage image(kWidth, kHeight, QImage::Format_RGB888);
            for (int y = 0; y < kHeight; ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < kWidth * 3; ++x)
                    line[x] = uchar(x * 7 + y * 3 + i * 11);
            }
            const QString name = QStringLiteral("frame%1.bmp").arg(i, 3, 10, QLatin1Char('0'));
            image.save(folder + name, "BMP");
            AnimFileEntry entry;
            entry.Folder = folder;
            entry.FileName = name;
            s.AnimFillFiles.push_back(entry);
            segment.push_back(AnimFrame{qint16(i + 1), 0, 1});
        }
        s.AnimSegments = {segment};
        s.AnimSegmentAttrs = {AnimSegmentAttr{0, 0}};

        in.outputPath = folder + QStringLiteral("anim.ovl");
        const PaneGeometry pane{0, 0, float(kWidth), float(kHeight)};
        in.unformattedPane = in.unformattedPane0 = in.formattedPane = in.formattedPane0 = pane;
        in.reader.keyPaneWidth = float(kWidth);
        in.reader.keyPaneHeight = float(kHeight);
        in.reader.formattedFill = in.reader.unformattedFill = pane;
        in.reader.FontMode = {1, 1, 1};
    }

    QTemporaryDir dir;
    QString folder;
    StudioState s;
    AnimationWriterInput in;
};

// Times `save` once per iteration, each time from the first frame loaded afresh.
template <typename Save>
void timeSaves(benchmark::State& state, Animation& a, animtest::FakeAnimationHost& host, Save save)
{
    for (auto _ : state) {
        state.PauseTiming();
        host.loadFirst(AnimFilePath(a.s.AnimFillFiles[1]));
        state.ResumeTiming();
        save();
    }
}

void BM_WriteAnimationLogo100x720x480(benchmark::State& state)
{
    Animation a;
    animtest::FakeAnimationHost host(a.s, formatting::FormatWindow{kWidth, kHeight, 0, 0});
    timeSaves(state, a, host, [&] { benchmark::DoNotOptimize(WriteAnimationLogo(a.s, a.in, host).fileSize); });
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteAnimationLogo100x720x480)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAnimationOnce100x720x480(benchmark::State& state)
{
    Animation a;
    animtest::FakeAnimationHost host(a.s, formatting::FormatWindow{kWidth, kHeight, 0, 0});
    a.in.padToMultipleOf8 = true;
    timeSaves(state, a, host, [&] { benchmark::DoNotOptimize(WriteAnimationLogo(a.s, a.in, host).fileSize); });
}
BENCHMARK(BM_SaveAnimationOnce100x720x480)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithOffscreenApplication(argc, argv);
}

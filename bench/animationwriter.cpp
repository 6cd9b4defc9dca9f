// The SD animation writer on a 100-frame 720 x 480 animation: every frame a
// picture file of its own, loaded by the picture decoder, formatted and
// encoded, and the file written through the atomic writer. The counter gives
// frames per second. The save benchmark adds what the save does around the
// writer: the file written once straight to the target, padded.
//
// The 625 save of 30 PNG frames of 720 x 576 runs beside the ImageMagick
// commands a user would run instead on the same files (a grey key and a
// 4:2:2 Rec. 709 fill of every frame), and the ratio is printed after the run.
#include "studio/logofile/AnimationLogoWriter.h"

#include "bench/BenchSupport.h"
#include "tests/studio/logofile/FakeAnimationHost.h"

#include "studio/formatting/SaveLogo.h"
#include "studio/model/StudioState.h"
#include "studio/standards/StandardGeometry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

benchsupport::Seconds seconds;

// An animation of `frames` frames of one picture file each, in a folder of its
// own, on the studio state of the given video standard.
struct Animation {
    Animation(int frames, int width, int height, qint16 standard, const char* format)
        : frames(frames), width(width), height(height)
    {
        folder = dir.path() + QLatin1Char('/');
        s.VideoStandard = standard;
        s.ThumbnailsOn = false;
        s.AnimFillFiles.resize(1);
        s.AnimKeyFiles.resize(2);
        AnimSegment segment;
        const QString suffix = QString::fromLatin1(format).toLower();
        for (int i = 0; i < frames; ++i) {
            QImage image(width, height, QImage::Format_RGB888);
            for (int y = 0; y < height; ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < width * 3; ++x)
                    line[x] = uchar(x * 7 + y * 3 + i * 11);
            }
            const QString name = QStringLiteral("frame%1.").arg(i, 3, 10, QLatin1Char('0')) + suffix;
            image.save(folder + name, format);
            framePaths << folder + name;
            AnimFileEntry entry;
            entry.Folder = folder;
            entry.FileName = name;
            s.AnimFillFiles.push_back(entry);
            segment.push_back(AnimFrame{qint16(i + 1), 0, 1});
        }
        s.AnimSegments = {segment};
        s.AnimSegmentAttrs = {AnimSegmentAttr{0, 0}};

        in.outputPath = folder + QStringLiteral("anim.ovl");
        const PaneGeometry pane{0, 0, float(width), float(height)};
        in.unformattedPane = in.unformattedPane0 = in.formattedPane = in.formattedPane0 = pane;
        in.reader.keyPaneWidth = float(width);
        in.reader.keyPaneHeight = float(height);
        in.reader.formattedFill = in.reader.unformattedFill = pane;
        in.reader.FontMode = {1, 1, 1};
    }

    formatting::FormatWindow window() const { return {width, height, 0, 0}; }

    int frames, width, height;
    QTemporaryDir dir;
    QString folder;
    QStringList framePaths;
    StudioState s;
    AnimationWriterInput in;
};

// Times `save` once per iteration, each time from the first frame loaded
// afresh; the mean of the timed part goes to perIteration when given.
template <typename Save>
void timeSaves(benchmark::State& state, Animation& a, animtest::FakeAnimationHost& host, Save save,
               double* perIteration = nullptr)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.loadFirst(AnimFilePath(a.s.AnimFillFiles[1]));
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        save();
        total += double(t.nsecsElapsed()) / 1e9;
    }
    if (perIteration && state.iterations() > 0)
        *perIteration = total / double(state.iterations());
}

// The whole save of the 7300-series writer, padded as the save pads it; the
// bytes written per iteration are given.
void timeWholeSave(benchmark::State& state, Animation& a, double* perIteration = nullptr)
{
    animtest::FakeAnimationHost host(a.s, a.window());
    a.in.padToMultipleOf8 = true;
    qsizetype written = 0;
    timeSaves(
        state, a, host, [&] { benchmark::DoNotOptimize(written = WriteAnimationLogo(a.s, a.in, host).fileSize); },
        perIteration);
    benchsupport::setBytesPerIteration(state, std::size_t(written));
}

void BM_WriteAnimationLogo100x720x480(benchmark::State& state)
{
    Animation a(100, 720, 480, standards::k525, "BMP");
    animtest::FakeAnimationHost host(a.s, a.window());
    timeSaves(state, a, host, [&] { benchmark::DoNotOptimize(WriteAnimationLogo(a.s, a.in, host).fileSize); });
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * a.frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteAnimationLogo100x720x480)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAnimationOnce100x720x480(benchmark::State& state)
{
    Animation a(100, 720, 480, standards::k525, "BMP");
    timeWholeSave(state, a);
}
BENCHMARK(BM_SaveAnimationOnce100x720x480)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 625 animation both sides work on, written once for the run.
Animation& animation625()
{
    static Animation a(30, 720, 576, standards::k625, "PNG");
    return a;
}

void BM_SaveAnimationOnce30x720x576(benchmark::State& state)
{
    timeWholeSave(state, animation625(), &seconds["studio"]);
}
BENCHMARK(BM_SaveAnimationOnce30x720x576)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(benchsupport::iterations(5));

// One convert for the keys of all frames (one file of them all) and one for
// the fills (a file per frame), as whole processes.
void BM_MagickKeyAndFill30x720x576(benchmark::State& state)
{
    const QString convert = benchsupport::findProgram(state, QStringLiteral("convert"), "ImageMagick is not installed");
    if (convert.isEmpty())
        return;
    const Animation& a = animation625();
    const QString key = a.folder + QStringLiteral("key.raw");
    QStringList fills;
    for (int i = 0; i < a.frames; ++i)
        fills << a.folder + QStringLiteral("fill%1.yuv").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList keyArgs = QStringList(a.framePaths) << QStringLiteral("-colorspace") << QStringLiteral("gray")
                                                          << QStringLiteral("gray:") + key;
    const QStringList fillArgs = QStringList(a.framePaths)
                                 << QStringLiteral("-colorspace") << QStringLiteral("Rec709YCbCr")
                                 << QStringLiteral("-sampling-factor") << QStringLiteral("4:2:2")
                                 << QStringLiteral("yuv:") + a.folder + QStringLiteral("fill%02d.yuv");
    const qint64 pixels = qint64(a.width) * a.height;
    benchsupport::timeEach(
        state, seconds["magick"],
        [&] {
            return benchsupport::runConvert(convert, keyArgs, {key}, pixels * a.frames)
                   && benchsupport::runConvert(convert, fillArgs, fills, pixels * 2);
        },
        "convert failed");
}
BENCHMARK(BM_MagickKeyAndFill30x720x576)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::iterations(5));

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        benchsupport::printRatio(seconds, "625 animation save / ImageMagick key and fill", "studio", "magick");
    });
}

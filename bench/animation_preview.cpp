// The animation page's preview playback on a started main window, offscreen:
// 100 HD frames of 1920 x 1080 played by "Fade In" at the fastest speed
// (15 ms a step), one and three passes of the segment; steps per second
// achieved against requested, for the first (decoding) pass and the later ones. Beside it, what a playback that decodes
// every step would manage (each frame decoded again per step, as a plain image viewer's slideshow does), in the same
// run; the ratio is printed. Last, the timing check: 30 frames with repeat 1, segment repeat 1 and the slider at 30
// must play for 0.9 s within 10 %.
#include "studio/shell/frmStart.h"

#include "bench/BenchSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

struct Bench {
    QTemporaryDir frames;
    std::unique_ptr<frmStart> window;
    forms::FakeMessageBox box;
    double achievedSteps = 0;
    double firstPassSeconds = 0;
    double allPassesSeconds = 0;
    double requestedSteps = 0;
    double decodingSteps = 0;
};

Bench* bench = nullptr;

// n frames w x h named prefix000.png .., each with a moving bar.
QStringList writeFrames(const QString& folder, const QString& prefix, int n, int w, int h)
{
    QStringList names;
    for (int i = 0; i < n; ++i) {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(QColor(20, 40, 60));
        QPainter p(&image);
        p.fillRect(i * w / n, 0, w / n + 1, h, QColor(220, 200, 30));
        p.end();
        const QString name = prefix + QStringLiteral("%1.png").arg(i, 3, 10, QLatin1Char('0'));
        image.save(folder + QLatin1Char('/') + name, "PNG");
        names << name;
    }
    return names;
}

// One segment of the named frames, each held one step, passed `passes` times.
void setAnimation(StudioState& s, const QString& folder, const QStringList& names, int passes)
{
    s.AnimFillFiles = {AnimFileEntry{}};
    AnimSegment segment;
    for (const QString& name : names) {
        s.AnimFillFiles.push_back(AnimFileEntry{name, folder + QLatin1Char('/')});
        segment.push_back(AnimFrame{qint16(s.AnimFillFiles.size() - 1), 0, 1});
    }
    s.AnimSegments = {segment};
    s.AnimSegmentAttrs = {AnimSegmentAttr{double(passes), 0}};
}

// Plays from "Fade In" to the end; the wall time in seconds.
double play(frmStart& w)
{
    QElapsedTimer clock;
    clock.start();
    w.btnAnniPrev->click();
    while (w.animationPreview().playing())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return double(clock.elapsed()) / 1000.0;
}

// state.range(0) passes of the segment; the first decodes each frame, the others show the kept pictures.
void BM_PreviewHdPlayback(benchmark::State& state)
{
    Bench& b = *bench;
    static const QStringList names = writeFrames(b.frames.path(), QStringLiteral("hd"), 100, 1920, 1080);
    StudioState& s = b.window->state();
    const int passes = int(state.range(0));
    setAnimation(s, b.frames.path(), names, passes);
    b.window->sAnniS->setValue(15);
    double seconds = 0;
    for (auto _ : state) {
        seconds = play(*b.window);
        state.SetIterationTime(seconds);
    }
    (passes == 1 ? b.firstPassSeconds : b.allPassesSeconds) = seconds;
    b.requestedSteps = 1000.0 / 15;
    state.counters["steps_per_s"] = 100.0 * passes / seconds;
    state.counters["requested_per_s"] = b.requestedSteps;
    if (passes > 1)
        b.achievedSteps = 100.0 * passes / seconds;
}

void BM_DecodeEveryStep(benchmark::State& state)
{
    Bench& b = *bench;
    QStringList paths;
    for (int i = 0; i < 100; ++i)
        paths << b.frames.filePath(QStringLiteral("hd%1.png").arg(i, 3, 10, QLatin1Char('0')));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int pass = 0; pass < 3; ++pass)
            for (const QString& path : paths) {
                QImage image = QImageReader(path).read();
                benchmark::DoNotOptimize(image.constBits());
            }
        const double seconds = double(clock.elapsed()) / 1000.0;
        b.decodingSteps = 300.0 / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["steps_per_s"] = b.decodingSteps;
}

// 30 small frames at 30 ms: 0.9 s within 10 %.
void timingCheck(frmStart& w, const QString& folder)
{
    const QStringList names = writeFrames(folder, QStringLiteral("sd"), 30, 64, 32);
    setAnimation(w.state(), folder, names, 1);
    w.sAnniS->setValue(30);
    const double seconds = play(w);
    const bool ok = seconds >= 0.81 && seconds <= 0.99;
    std::printf("30 frames at 30 ms played in %.3f s (0.9 s +- 10 %%): %s\n", seconds, ok ? "ok" : "OUT OF RANGE");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    benchsupport::prepareStudioSettings(config.path(), QStringLiteral("2"));
    QApplication app(argc, argv);
    const bool listing = std::any_of(
        argv + 1, argv + argc, [](const char* a) { return std::string_view(a).starts_with("--benchmark_list_tests"); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Bench b;
    bench = &b;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard(b.box);
    b.window = std::make_unique<frmStart>();
    b.window->Form_Load();
    if (b.window->unloaded())
        return 1;
    b.window->show();
    b.window->finishStart();
    QApplication::processEvents();

    benchmark::RegisterBenchmark("PreviewHdPlayback", BM_PreviewHdPlayback)
        ->Arg(1)
        ->Arg(3)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DecodeEveryStep", BM_DecodeEveryStep)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    if (listing)
        return 0;
    if (b.requestedSteps > 0)
        std::printf("preview steps per second: %.1f achieved, %.1f requested (%.2f)\n", b.achievedSteps,
                    b.requestedSteps, b.achievedSteps / b.requestedSteps);
    if (b.allPassesSeconds > b.firstPassSeconds && b.firstPassSeconds > 0)
        std::printf("first pass (decoding) %.1f steps per second, later passes %.1f\n", 100 / b.firstPassSeconds,
                    200 / (b.allPassesSeconds - b.firstPassSeconds));
    if (b.decodingSteps > 0)
        std::printf("preview against decoding every step: %.2f\n", b.achievedSteps / b.decodingSteps);
    // The playback's pace is printed, not judged: a busy machine moves it.
    timingCheck(*b.window, b.frames.path());
    b.window.reset();
    benchmark::Shutdown();
    return 0;
}

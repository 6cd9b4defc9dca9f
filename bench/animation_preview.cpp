// The animation page's preview playback on a started main window, offscreen:
// 100 HD frames of 1920 x 1080 played by "Fade In" at the fastest speed
// (15 ms a step), one and three passes of the segment; steps per second
// achieved against requested, for the first (decoding) pass and the later
// ones. Beside it, ImageMagick's convert, in a process of its own, decoding
// the frame of every step in turn (each frame again per step, as a plain image
// viewer's slideshow does); in alternating pairs, with the median and spread of
// each ratio. Last, the timing check: 30 frames with repeat 1, segment repeat
// 1 and the slider at 30 must play for 0.9 s within 10 %.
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
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

struct Bench {
    QTemporaryDir frames;
    std::unique_ptr<frmStart> window;
    forms::FakeMessageBox box;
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
    return double(clock.nsecsElapsed()) / 1e9;
}

const int kFrames = benchsupport::sized(100, 10);
constexpr int kIntervalMs = 15;

const QStringList& hdFrames()
{
    static const QStringList names = writeFrames(bench->frames.path(), QStringLiteral("hd"), kFrames, 1920, 1080);
    return names;
}

// `passes` passes of the segment, the slider at its fastest; the first pass decodes each frame, the
// others show the kept pictures. Made ready before the clock starts; failed when a message was shown.
benchsupport::TimedRun preview(int passes)
{
    return [passes] {
        Bench& b = *bench;
        setAnimation(b.window->state(), b.frames.path(), hdFrames(), passes);
        b.window->sAnniS->setValue(kIntervalMs);
        b.box.clear();
        const double seconds = play(*b.window);
        return b.box.calls().empty() && !b.window->animationPreview().playing() ? seconds : -1.0;
    };
}

// ImageMagick's convert decoding every step's frame in turn, `passes` times over, each let go once
// read (a slideshow that decodes every step, as fast as it can).
benchsupport::TimedRun decodeEveryStep(int passes)
{
    return [passes] {
        QStringList args;
        for (int pass = 0; pass < passes; ++pass)
            for (const QString& name : hdFrames())
                args << bench->frames.filePath(name) << QStringLiteral("+delete");
        args.removeLast(); // the last frame is the output's: convert needs one
        args << QStringLiteral("null:");
        static const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
        return benchsupport::wallClock([&] { return benchsupport::runProgram(convert, args, 600000); })();
    };
}

std::string previewName(int passes)
{
    return "PreviewHdPlayback/" + std::to_string(passes);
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

    if (benchsupport::imageMagick(QStringLiteral("convert")).isEmpty()) {
        std::fprintf(stderr, "ImageMagick's convert is needed\n");
        return 1;
    }
    for (const auto& [passes, pairs] : {std::pair{1, 5}, std::pair{3, 3}})
        benchsupport::registerPaired(previewName(passes), preview(passes), decodeEveryStep(passes),
                                     benchsupport::pairCount(pairs));
    benchmark::RunSpecifiedBenchmarks();
    if (listing)
        return 0;
    std::printf("\n100 HD frames at %d ms a step / convert decoding every step's frame:\n", kIntervalMs);
    benchsupport::printPaired(previewName(1), "preview, one pass");
    benchsupport::printPaired(previewName(3), "preview, three passes");
    const auto& times = benchsupport::pairedTimes();
    const auto one = times.find(previewName(1)), three = times.find(previewName(3));
    const double requested = 1000.0 / kIntervalMs;
    if (three != times.end() && !three->second.ours.empty()) {
        const double achieved = 3 * kFrames / benchsupport::median(three->second.ours);
        std::printf("preview steps per second: %.1f achieved, %.1f requested (%.2f)\n", achieved, requested,
                    achieved / requested);
        if (one != times.end() && !one->second.ours.empty()) {
            const double first = benchsupport::median(one->second.ours);
            const double all = benchsupport::median(three->second.ours);
            if (all > first)
                std::printf("first pass (decoding) %.1f steps per second, later passes %.1f\n", kFrames / first,
                            2 * kFrames / (all - first));
        }
    }
    // The playback's pace is printed, not judged: a busy machine moves it.
    timingCheck(*b.window, b.frames.path());
    b.window.reset();
    benchmark::Shutdown();
    return 0;
}

// "Save Animation" on the main window, offscreen, as a whole process: one
// segment of PNG frames keyed by their mask colour, formatted into one box
// (625, 525) or all 16 boxes (1080i) on the 7300 series, beside the
// ImageMagick commands that do comparable work on every frame.
//
//   bench_animation_road                       a 10-frame 625 save beside
//                                              ImageMagick, and the ratio
//   bench_animation_road --frames DIR N sd|525|hd
//                                              writes N frames into DIR
//   bench_animation_road [--settings DIR] --road sd|525|hd FRAMES N OUT
//                                              one save of the first N frames
//                                              of FRAMES, for animation_road.sh
//
// As in bench_picture_road, the saves run on the settings of a studio that has
// been started before; --settings DIR keeps them across processes.
#include "studio/shell/frmStart.h"

#include "library/clsOrvansRegistry.h"
#include "platform/gdi/Dib.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"
#include "bench/StudioWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// The mask colour: the ground of every frame, picked at its top-left pixel.
constexpr int kMaskRed = 7, kMaskGreen = 8, kMaskBlue = 9;

QString framePath(const QString& folder, int i)
{
    return folder + QStringLiteral("/frame%1.png").arg(i, 3, 10, QLatin1Char('0'));
}

// Frame i: a patterned disc that moves with i on the mask-colour ground.
bool writeFrame(const QString& path, int width, int height, int i)
{
    QImage picture(width, height, QImage::Format_RGB888);
    const int cx = width / 4 + (i * 7) % (width / 2), cy = height / 2;
    const int r2 = (height / 3) * (height / 3);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int dx = x - cx, dy = y - cy;
            uchar* p = row + 3 * x;
            if (dx * dx + dy * dy < r2) {
                p[0] = uchar(x * 7 + y + i);
                p[1] = uchar((x ^ y) + i * 3);
                p[2] = uchar(y * 3 + i * 5);
            } else {
                p[0] = kMaskRed;
                p[1] = kMaskGreen;
                p[2] = kMaskBlue;
            }
        }
    }
    return picture.save(path, "PNG");
}

// The frames' standard: sd 625 (720 x 576), 525 (720 x 480), hd 1080i (1920 x 1080).
enum class Kind { Sd, Ntsc, Hd };

Kind kindOf(const char* name)
{
    return std::strcmp(name, "hd") == 0 ? Kind::Hd : std::strcmp(name, "525") == 0 ? Kind::Ntsc : Kind::Sd;
}

bool writeFrames(const QString& folder, int count, Kind kind)
{
    QDir().mkpath(folder);
    const int width = kind == Kind::Hd ? 1920 : 720;
    const int height = kind == Kind::Hd ? 1080 : kind == Kind::Ntsc ? 480 : 576;
    for (int i = 0; i < count; ++i)
        if (!writeFrame(framePath(folder, i), width, height, i))
            return false;
    return true;
}

// One "Save Animation" of frames 0 .. count - 1 of `folder` on a started main
// window: false when no file was written.
bool runSave(const QString& folder, int count, bool hd, const QString& out)
{
    benchsupport::StartedStudio studio;
    if (!studio.started())
        return false;
    frmStart* const w = studio.window.get();
    forms::FakeMessageBox& box = studio.box;
    forms::FakeCommonDialogs& dialogs = studio.dialogs;
    StudioState& s = w->state();
    s.ThumbnailsOn = false;
    s.AnimFillFiles = {AnimFileEntry{}};
    s.AnimSegments = {AnimSegment{}};
    for (int i = 0; i < count; ++i) {
        const QFileInfo frame(framePath(folder, i));
        s.AnimFillFiles.push_back(
            AnimFileEntry{frame.fileName(), frame.absolutePath() + QLatin1Char('/'), kMaskRed, kMaskGreen, kMaskBlue});
        s.AnimSegments[0].push_back(AnimFrame{qint16(i + 1), 1, 1});
    }
    s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
    s.MaskColor = {kMaskRed, kMaskGreen, kMaskBlue};
    for (std::size_t b = 0; b < w->sGrabHand.size(); ++b)
        w->sGrabHand[b]->setChecked(hd || b == 0);

    QFile::remove(out);
    dialogs.answerFile(out);
    w->btnSAnniL->click();
    QApplication::processEvents();
    if (QFile(out).size() > 0)
        return true;
    std::fprintf(stderr, "the save failed: %s\n", qPrintable(box.texts().join(QStringLiteral(" / "))));
    return false;
}

struct Bench {
    QTemporaryDir dir;
    QString frames() const { return dir.filePath(QStringLiteral("frames")); }
};
Bench* bench = nullptr;
benchsupport::Seconds seconds;
constexpr int kBenchFrames = 10;

void BM_SaveAnimation10x625(benchmark::State& state)
{
    const QString out = bench->dir.filePath(QStringLiteral("anim.ovl"));
    benchsupport::timeEach(
        state, seconds["studio"], [&] { return runSave(bench->frames(), kBenchFrames, false, out); },
        "the save did not write a logo");
}

// Per frame, as for a still: the key from the mask colour, then the 4:2:2 fill.
void BM_MagickKeyAndFill10x625(benchmark::State& state)
{
    const QString convert = benchsupport::findProgram(state, QStringLiteral("convert"), "ImageMagick is not installed");
    if (convert.isEmpty())
        return;
    const QString key = bench->dir.filePath(QStringLiteral("key.raw"));
    const QString fill = bench->dir.filePath(QStringLiteral("fill.yuv"));
    const QString mask = QStringLiteral("rgb(%1,%2,%3)").arg(kMaskRed).arg(kMaskGreen).arg(kMaskBlue);
    benchsupport::timeEach(
        state, seconds["magick"],
        [&] {
            for (int i = 0; i < kBenchFrames; ++i) {
                const QString frame = framePath(bench->frames(), i);
                if (!benchsupport::runConvert(convert,
                                              {frame, QStringLiteral("-transparent"), mask, QStringLiteral("-alpha"),
                                               QStringLiteral("extract"), QStringLiteral("gray:") + key},
                                              {key}, 720 * 576)
                    || !benchsupport::runConvert(convert,
                                                 {frame, QStringLiteral("-colorspace"), QStringLiteral("Rec709YCbCr"),
                                                  QStringLiteral("-sampling-factor"), QStringLiteral("4:2:2"),
                                                  QStringLiteral("yuv:") + fill},
                                                 {fill}, 720 * 576 * 2))
                    return false;
            }
            return true;
        },
        "convert failed");
}

} // namespace

int main(int argc, char** argv)
{
    gdi::returnLargeBlocksToTheSystem(); // as the studio's own start does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 5 && std::strcmp(argv[1], "--frames") == 0) {
        QCoreApplication app(argc, argv);
        return writeFrames(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), kindOf(argv[4])) ? 0 : 1;
    }
    const benchsupport::SettingsFolder settings(argc, argv);
    const bool road = argc >= 6 && std::strcmp(argv[1], "--road") == 0;
    const Kind kind = road ? kindOf(argv[2]) : Kind::Sd;
    const bool hd = kind == Kind::Hd;
    settings.use(hd ? QStringLiteral("2") : kind == Kind::Ntsc ? QStringLiteral("0") : QStringLiteral("1"));
    QApplication app(argc, argv);
    if (settings.fresh())
        benchsupport::startStudioOnce();
    if (road) {
        if (!runSave(QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]), hd, QString::fromLocal8Bit(argv[5])))
            return 1;
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Bench b;
    bench = &b;
    if (!b.dir.isValid() || !writeFrames(b.frames(), kBenchFrames, Kind::Sd)) {
        std::fprintf(stderr, "the frames could not be written\n");
        return 1;
    }
    benchmark::RegisterBenchmark("SaveAnimation10x625", &BM_SaveAnimation10x625)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(3));
    benchmark::RegisterBenchmark("MagickKeyAndFill10x625", &BM_MagickKeyAndFill10x625)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(3));
    benchmark::RunSpecifiedBenchmarks();
    benchsupport::printRatio(seconds, "Save Animation / ImageMagick key and fill, 10 frames", "studio", "magick");
    benchmark::Shutdown();
    return 0;
}

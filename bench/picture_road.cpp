// The main-window picture road of a 1080i logo, offscreen: PNG import with
// its alpha as key, Format over all 16 boxes on the 7300 series and Save,
// with and without Soft Key and Low-Pass, beside the ImageMagick commands
// that do comparable work.
//
//   bench_picture_road                    the benchmarks and their ratios
//   bench_picture_road [--settings DIR] --road IN OUT [--filters]
//                                         one road as a whole process, for
//                                         picture_road.sh
//
// The roads run on the settings of a studio that has been started before, as
// an operator's has: a fresh folder is prepared and the studio started once
// in it before any road, so a road writes no setting its start would write
// anyway. --settings DIR keeps that folder across processes: a DIR without
// settings is prepared and started once, later processes reuse it as it is.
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
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// A 1920 x 1080 picture with a soft-edged alpha, like a logo cut from a frame.
bool writeLogoPicture(const QString& path)
{
    QImage picture(1920, 1080, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int dx = x - 960, dy = y - 540;
            const int d = (dx * dx) / 1600 + (dy * dy) / 450;
            const int alpha = d < 400 ? 255 : (d < 656 ? 255 - (d - 400) : 0);
            row[x] = qRgba((x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255, alpha);
        }
    }
    return picture.save(path, "PNG");
}

// The settings of a fresh studio on 1080i and the 7300 series, in a folder of its own.
void prepareSettings(const QString& configHome)
{
    benchsupport::prepareStudioSettings(configHome, QStringLiteral("2"));
    orvanetalun::clsOrvansRegistry store;
    store.setAppName(QStringLiteral("Tessaline"));
    store.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Platform"), QStringLiteral("7300"));
}

// Starts the main window once and closes it: the settings its start writes are then there.
void startStudioOnce()
{
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard(box);
    auto w = std::make_unique<frmStart>();
    w->Form_Load();
    QApplication::processEvents();
}

bool failed(const char* step, const forms::FakeMessageBox& box)
{
    std::fprintf(stderr, "%s failed: %s\n", step, qPrintable(box.texts().join(QStringLiteral(" / "))));
    return false;
}

// One road on a started main window: false when a step did not happen.
bool runRoad(const QString& in, const QString& out, bool filters)
{
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard(box);
    box.setDefaultAnswer(forms::vbNo); // no send offer taken
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard(dialogs);

    auto w = std::make_unique<frmStart>();
    w->Form_Load();
    if (w->unloaded())
        return false;
    w->show();
    QApplication::processEvents();
    w->state().ThumbnailsOn = false;

    dialogs.answerFile(in);
    w->Command1->click();
    QApplication::processEvents();
    if (!w->state().PictureLoaded || !w->state().KeyFromFile)
        return failed("import", box);
    if (filters) {
        w->mnuSoftKey->trigger();
        w->mnuLPC->trigger();
        QApplication::processEvents();
    }
    for (QCheckBox* hand : w->sGrabHand)
        hand->setChecked(true);
    w->cbTrim->click();
    QApplication::processEvents();
    if (!w->state().LogoFormatted)
        return failed("format", box);
    QFile::remove(out);
    dialogs.answerFile(out);
    w->cbSave->click();
    QApplication::processEvents();
    return QFile(out).size() > 0 || failed("save", box);
}

struct Files {
    QTemporaryDir dir;
    QString png() const { return dir.filePath(QStringLiteral("in.png")); }
    QString logo() const { return dir.filePath(QStringLiteral("out.ovl")); }
};

Files* files = nullptr;
benchsupport::Seconds seconds;

void timeRoad(benchmark::State& state, const char* name, bool filters)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!runRoad(files->png(), files->logo(), filters)) {
            state.SkipWithError("the road did not save a logo");
            return;
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        total += s;
        state.SetIterationTime(s);
    }
    seconds[name] = total / double(state.iterations());
}

void BM_Road1080i(benchmark::State& state)
{
    timeRoad(state, "road", false);
}

void BM_Road1080iSoftKeyLowPass(benchmark::State& state)
{
    timeRoad(state, "filters", true);
}

void timeMagick(benchmark::State& state, const char* name, bool blur)
{
    const QString convert = benchsupport::findProgram(state, QStringLiteral("convert"), "ImageMagick is not installed");
    if (convert.isEmpty())
        return;
    const QString key = files->dir.filePath(QStringLiteral("key.raw"));
    const QString fill = files->dir.filePath(QStringLiteral("fill.yuv"));
    QStringList keyArgs{files->png(), QStringLiteral("-alpha"), QStringLiteral("extract")};
    if (blur)
        keyArgs << QStringLiteral("-blur") << QStringLiteral("0x1");
    keyArgs << QStringLiteral("gray:") + key;
    double total = 0;
    const QStringList fillArgs{files->png(),
                               QStringLiteral("-colorspace"),
                               QStringLiteral("Rec709YCbCr"),
                               QStringLiteral("-sampling-factor"),
                               QStringLiteral("4:2:2"),
                               QStringLiteral("yuv:") + fill};
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = benchsupport::runProgram(convert, keyArgs);
        if (!ok || !benchsupport::runConvert(convert, fillArgs, {fill}, 1920 * 1080 * 2)) {
            state.SkipWithError("convert failed");
            return;
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        total += s;
        state.SetIterationTime(s);
    }
    seconds[name] = total / double(state.iterations());
}

void BM_MagickKeyAndFill(benchmark::State& state)
{
    timeMagick(state, "magick", false);
}

void BM_MagickKeyBlurAndFill(benchmark::State& state)
{
    timeMagick(state, "magick blur", true);
}

} // namespace

int main(int argc, char** argv)
{
    gdi::returnLargeBlocksToTheSystem(); // as the studio's own start does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A settings folder of its own unless one is given: made only then, so
    // that a road run on a given one times no folder made and removed.
    std::optional<QTemporaryDir> ownConfig;
    QString config;
    bool kept = false;
    if (argc >= 3 && std::strcmp(argv[1], "--settings") == 0) {
        // Absolute, or the settings would not go there.
        config = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        kept = true;
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    } else {
        config = ownConfig.emplace().path();
    }
    const bool started = kept && QFileInfo::exists(config + QStringLiteral("/Orvane"));
    if (started)
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    else
        prepareSettings(config);
    QApplication app(argc, argv);
    const bool oneRun = argc >= 2
                        && (std::strcmp(argv[1], "--road") == 0 || std::strcmp(argv[1], "--picture") == 0
                            || std::strcmp(argv[1], "--idle") == 0);
    if ((kept && !started) || !oneRun)
        startStudioOnce();
    if (argc >= 4 && std::strcmp(argv[1], "--road") == 0) {
        const bool filters = argc >= 5 && std::strcmp(argv[4], "--filters") == 0;
        if (!runRoad(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), filters)) {
            std::fprintf(stderr, "the road did not save a logo\n");
            return 1;
        }
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--picture") == 0)
        return writeLogoPicture(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc >= 2 && std::strcmp(argv[1], "--idle") == 0) {
        // The started main window and nothing else: the resident memory beside the road's.
        forms::FakeMessageBox box;
        forms::ServiceGuard<forms::MessageBoxService> boxGuard(box);
        auto w = std::make_unique<frmStart>();
        w->Form_Load();
        w->show();
        QApplication::processEvents();
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Files f;
    files = &f;
    if (!f.dir.isValid() || !writeLogoPicture(f.png())) {
        std::fprintf(stderr, "the picture could not be written\n");
        return 1;
    }
    for (auto [name, fn] : {std::pair{"Road1080i", &BM_Road1080i}, std::pair{"MagickKeyAndFill", &BM_MagickKeyAndFill},
                            std::pair{"Road1080iSoftKeyLowPass", &BM_Road1080iSoftKeyLowPass},
                            std::pair{"MagickKeyBlurAndFill", &BM_MagickKeyBlurAndFill}})
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchsupport::printRatio(seconds, "road / ImageMagick key and fill", "road", "magick");
    benchsupport::printRatio(seconds, "road with Soft Key, Low-Pass / ImageMagick with blur", "filters", "magick blur");
    benchmark::Shutdown();
    return 0;
}

// The main-window picture road of a 1080i logo, offscreen: PNG import with
// its alpha as key, Format over all 16 boxes on the 7300 series and Save
// (with the thumbnail, as the default setting has it), with and without Soft
// Key and Low-Pass, each a whole process from its start to its end, beside
// ImageMagick doing comparable work in one process, truly single-threaded
// (OMP_NUM_THREADS=1) and with its default threads.
//
//   bench_picture_road                    the benchmarks and their ratios
//   bench_picture_road [--settings DIR] [--standard 0|1|2] --road IN OUT [--filters]
//                                         one road as a whole process on the
//                                         settings' standard (a new folder's:
//                                         1080i unless given); 525 and 625 in
//                                         one box, 1080i in all
//   bench_picture_road [--settings DIR] [--standard 0|1|2] --picture KIND OUT
//                                         writes a picture of the standard's
//                                         size (logo, noise, flat, gradient)
//                                         for picture_road.sh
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
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"
#include "bench/StudioWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The size of a picture of video standard 0 (525), 1 (625) or 2 (1080i).
QSize pictureSize(int standard)
{
    return standard == 0 ? QSize(720, 486) : standard == 1 ? QSize(720, 576) : QSize(1920, 1080);
}

// The pictures of the road, with an alpha, as PNG files: "logo" a logo with a
// soft-edged alpha, "noise" random colour and alpha (the PNG barely
// compresses), "flat" a few flat-coloured shapes with hard edges on a
// transparent ground, "gradient" colour and alpha ramps; laid out for 1920 x
// 1080 and scaled to the size given.
bool writePicture(const QString& kind, const QString& path, QSize size)
{
    const int width = size.width(), height = size.height();
    QImage picture(width, height, QImage::Format_ARGB32);
    std::uint32_t seed = 0x2545F491U;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const int fy = y * 1080 / height;
        for (int x = 0; x < picture.width(); ++x) {
            const int fx = x * 1920 / width;
            const int dx = fx - 960, dy = fy - 540;
            if (kind == QLatin1String("noise")) {
                row[x] = next();
            } else if (kind == QLatin1String("flat")) {
                const bool disc = dx * dx + dy * dy < 300 * 300;
                const bool bar = fy >= 820 && fy < 940 && fx >= 160 && fx < 1760;
                const bool box = fx >= 200 && fx < 520 && fy >= 140 && fy < 400;
                row[x] = disc ? qRgba(200, 30, 40, 255)
                              : (bar ? qRgba(20, 60, 160, 192) : (box ? qRgba(250, 210, 0, 255) : qRgba(0, 0, 0, 0)));
            } else if (kind == QLatin1String("gradient")) {
                row[x] = qRgba(fx * 255 / 1919, fy * 255 / 1079, (fx + fy) * 255 / 2998, 255 - fy * 255 / 1079);
            } else {
                const int d = (dx * dx) / 1600 + (dy * dy) / 450;
                const int alpha = d < 400 ? 255 : (d < 656 ? 255 - (d - 400) : 0);
                row[x] = qRgba((x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255, alpha);
            }
        }
    }
    return picture.save(path, "PNG");
}

bool failed(const char* step, const forms::FakeMessageBox& box)
{
    std::fprintf(stderr, "%s failed: %s\n", step, qPrintable(box.texts().join(QStringLiteral(" / "))));
    return false;
}

// One road on a started main window, formatted into every box in HD, the
// first alone in SD: false when a step did not happen.
bool runRoad(const QString& in, const QString& out, bool filters)
{
    benchsupport::StartedStudio studio;
    if (!studio.started())
        return false;
    frmStart* const w = studio.window.get();
    forms::FakeMessageBox& box = studio.box;
    forms::FakeCommonDialogs& dialogs = studio.dialogs;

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
    const bool allBoxes = w->state().VideoStandard >= 2;
    for (std::size_t b = 0; b < w->sGrabHand.size(); ++b)
        w->sGrabHand[b]->setChecked(allBoxes || b == 0);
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
    QString config() const { return dir.filePath(QStringLiteral("config")); }
};

Files* files = nullptr;
QString self;
benchsupport::Seconds seconds;

// ImageMagick's own convert on PATH, passing over scripts that stand in for
// it: their interpreter's start would be timed with every run.
QString realConvert(benchmark::State& state)
{
    QString found = benchsupport::findProgram(state, QStringLiteral("convert"), "ImageMagick is not installed");
    if (found.isEmpty())
        return found;
    for (const QString& dir : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QFileInfo candidate(QDir(dir).filePath(QStringLiteral("convert")));
        QFile f(candidate.canonicalFilePath());
        if (candidate.isExecutable() && f.open(QIODevice::ReadOnly)
            && f.read(4)
                   == QByteArray("\x7f"
                                 "ELF"))
            return candidate.canonicalFilePath();
    }
    state.SkipWithError("only a stand-in for ImageMagick's convert is installed");
    return {};
}

// Times whole processes of program with args, one an iteration: as a user
// waits for a command, from its start to its end. singleThreaded: with
// OMP_NUM_THREADS=1, ImageMagick's only way to start no worker threads.
void timeProcess(benchmark::State& state, const char* name, const QString& program, const QStringList& args,
                 const std::function<bool()>& done, bool singleThreaded = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (singleThreaded)
        environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(program, args);
        const bool finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (!finished || !done()) {
            state.SkipWithError("the run did not write what it should");
            return;
        }
        total += s;
        state.SetIterationTime(s);
    }
    seconds[name] = total / double(state.iterations());
}

void timeRoad(benchmark::State& state, const char* name, bool filters)
{
    QStringList args{QStringLiteral("--settings"), files->config(), QStringLiteral("--road"), files->png(),
                     files->logo()};
    if (filters)
        args << QStringLiteral("--filters");
    timeProcess(state, name, self, args, [] {
        const bool written = QFile(files->logo()).size() > 0;
        QFile::remove(files->logo());
        return written;
    });
}

void BM_Road1080i(benchmark::State& state)
{
    timeRoad(state, "road", false);
}

void BM_Road1080iSoftKeyLowPass(benchmark::State& state)
{
    timeRoad(state, "filters", true);
}

// Key, fill and thumbnail from one decode, in one convert.
void timeMagick(benchmark::State& state, const char* name, bool blur, bool singleThreaded)
{
    const QString convert = realConvert(state);
    if (convert.isEmpty())
        return;
    const QString key = files->dir.filePath(QStringLiteral("key.gray"));
    const QString fill = files->dir.filePath(QStringLiteral("fill.yuv"));
    const QString thumb = files->dir.filePath(QStringLiteral("thumb.rgb"));
    QStringList args{files->png(), QStringLiteral("("), QStringLiteral("+clone"), QStringLiteral("-alpha"),
                     QStringLiteral("extract")};
    if (blur)
        args << QStringLiteral("-blur") << QStringLiteral("0x1");
    args << QStringLiteral("-write") << QStringLiteral("gray:") + key << QStringLiteral("+delete")
         << QStringLiteral(")") << QStringLiteral("(") << QStringLiteral("+clone") << QStringLiteral("-alpha")
         << QStringLiteral("off") << QStringLiteral("-thumbnail") << QStringLiteral("239x134!")
         << QStringLiteral("-write") << QStringLiteral("rgb:") + thumb << QStringLiteral("+delete")
         << QStringLiteral(")") << QStringLiteral("-alpha") << QStringLiteral("off") << QStringLiteral("-colorspace")
         << QStringLiteral("Rec709YCbCr") << QStringLiteral("-sampling-factor") << QStringLiteral("4:2:2")
         << QStringLiteral("yuv:") + fill;
    // The yuv writer exits with 1 on a good write: the outputs' sizes decide.
    timeProcess(
        state, name, convert, args,
        [key, fill, thumb] {
            const bool written = QFile(key).size() == 1920 * 1080 && QFile(fill).size() == 1920 * 1080 * 2
                                 && QFile(thumb).size() == 239 * 134 * 3;
            for (const QString& f : {key, fill, thumb})
                QFile::remove(f);
            return written;
        },
        singleThreaded);
}

void BM_MagickKeyAndFill1Thread(benchmark::State& state)
{
    timeMagick(state, "magick 1", false, true);
}

void BM_MagickKeyAndFill(benchmark::State& state)
{
    timeMagick(state, "magick", false, false);
}

void BM_MagickKeyBlurAndFill1Thread(benchmark::State& state)
{
    timeMagick(state, "magick blur 1", true, true);
}

void BM_MagickKeyBlurAndFill(benchmark::State& state)
{
    timeMagick(state, "magick blur", true, false);
}

} // namespace

int main(int argc, char** argv)
{
    gdi::returnLargeBlocksToTheSystem(); // as the studio's own start does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A settings folder of its own unless one is given: made only then, so
    // that a road run on a given one times no folder made and removed.
    const benchsupport::SettingsFolder settings(argc, argv);
    // The standard a settings folder made here gets: 1080i unless given.
    int standard = 2;
    if (argc >= 3 && std::strcmp(argv[1], "--standard") == 0) {
        standard = std::clamp(std::atoi(argv[2]), 0, 2);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    settings.use(QString::number(standard));
    QApplication app(argc, argv);
    const bool oneRun = argc >= 2
                        && (std::strcmp(argv[1], "--road") == 0 || std::strcmp(argv[1], "--picture") == 0
                            || std::strcmp(argv[1], "--idle") == 0);
    if ((settings.named() && settings.fresh()) || !oneRun)
        benchsupport::startStudioOnce();
    if (argc >= 4 && std::strcmp(argv[1], "--road") == 0) {
        const bool filters = argc >= 5 && std::strcmp(argv[4], "--filters") == 0;
        if (!runRoad(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), filters)) {
            std::fprintf(stderr, "the road did not save a logo\n");
            return 1;
        }
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--picture") == 0)
        return writePicture(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), pictureSize(standard))
                   ? 0
                   : 1;
    if (argc >= 2 && std::strcmp(argv[1], "--idle") == 0) {
        // The started main window and nothing else: the resident memory beside the road's.
        forms::FakeMessageBox box;
        forms::ServiceGuard<forms::MessageBoxService> boxGuard(box);
        auto w = std::make_unique<frmStart>();
        w->Form_Load();
        w->show();
        w->finishStart();
        QApplication::processEvents();
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Files f;
    files = &f;
    self = QCoreApplication::applicationFilePath();
    // The picture, and the settings folder prepared and started once by a
    // process of its own, as picture_road.sh does.
    if (!f.dir.isValid()
        || !benchsupport::runProgram(self, {QStringLiteral("--settings"), f.config(), QStringLiteral("--picture"),
                                            QStringLiteral("logo"), f.png()})) {
        std::fprintf(stderr, "the picture could not be written\n");
        return 1;
    }
    for (auto [name, fn] :
         {std::pair{"Road1080i", &BM_Road1080i}, std::pair{"MagickKeyAndFill1Thread", &BM_MagickKeyAndFill1Thread},
          std::pair{"MagickKeyAndFill", &BM_MagickKeyAndFill},
          std::pair{"Road1080iSoftKeyLowPass", &BM_Road1080iSoftKeyLowPass},
          std::pair{"MagickKeyBlurAndFill1Thread", &BM_MagickKeyBlurAndFill1Thread},
          std::pair{"MagickKeyBlurAndFill", &BM_MagickKeyBlurAndFill}})
        benchmark::RegisterBenchmark(name, fn)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(benchsupport::iterations(5));
    benchmark::RunSpecifiedBenchmarks();
    benchsupport::printRatio(seconds, "road / ImageMagick key and fill, 1 thread", "road", "magick 1");
    benchsupport::printRatio(seconds, "road / ImageMagick key and fill", "road", "magick");
    benchsupport::printRatio(seconds, "road with Soft Key, Low-Pass / ImageMagick with blur, 1 thread", "filters",
                             "magick blur 1");
    benchsupport::printRatio(seconds, "road with Soft Key, Low-Pass / ImageMagick with blur", "filters", "magick blur");
    benchmark::Shutdown();
    return 0;
}

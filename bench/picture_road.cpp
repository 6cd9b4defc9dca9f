// The main-window picture road of a 1080i logo, offscreen: PNG import with
// its alpha as key, Format over all 16 boxes on the 7300 series and Save
// (with the thumbnail, as the default setting has it), with and without Soft
// Key and Low-Pass, each a whole process from its start to its end, beside
// ImageMagick doing comparable work in one process, truly single-threaded
// (OMP_NUM_THREADS=1) and with its default threads; in alternating pairs, with
// the median and spread of each ratio; and the 625 and 525 roads (one box) beside one
// convert making the same key, fill (Rec.601) and thumbnail of the same picture.
//
//   bench_picture_road                    the comparisons and their ratios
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
#include "platform/forms/BandedPainting.h"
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

// The picture and the prepared settings folder of each standard: 2 (1080i) as "in.png" and
// "config", the others by their number.
struct Files {
    QTemporaryDir dir;
    QString png(int standard = 2) const
    {
        return dir.filePath(standard == 2 ? QStringLiteral("in.png") : QStringLiteral("in%1.png").arg(standard));
    }
    QString logo() const { return dir.filePath(QStringLiteral("out.ovl")); }
    QString config(int standard = 2) const
    {
        return dir.filePath(standard == 2 ? QStringLiteral("config") : QStringLiteral("config%1").arg(standard));
    }
};

// The thumbnail the studio saves beside a logo of the standard.
QSize thumbnailSize(int standard)
{
    return standard == 0 ? QSize(143, 95) : standard == 1 ? QSize(143, 114) : QSize(239, 134);
}

Files* files = nullptr;
QString self;

// The environment of a process: ImageMagick truly single-threaded (OMP_NUM_THREADS=1, its only
// way to start no worker threads), with its default threads (none set), or as this one's.
enum class Threads { One, Default, Inherited };

QProcessEnvironment environmentFor(Threads threads)
{
    return threads == Threads::Inherited ? QProcessEnvironment::systemEnvironment()
                                         : benchsupport::magickEnvironment(threads == Threads::One);
}

// A whole process of program with args, timed from its start to its end as a user waits for a
// command; done, after the clock stops, checks what it wrote. A run that does not end normally
// or writes the wrong thing is a failed run (below 0).
benchsupport::TimedRun processRun(const char* what, const QString& program, const QStringList& args,
                                  const std::function<bool()>& done, Threads threads)
{
    return [=, environment = environmentFor(threads)] {
        QProcess p;
        p.setProcessEnvironment(environment);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        const bool finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (!finished || !done()) {
            std::fprintf(stderr, "%s did not write what it should\n", what);
            return -1.0;
        }
        return s;
    };
}

benchsupport::TimedRun road(bool filters, int standard = 2)
{
    QStringList args{QStringLiteral("--settings"), files->config(standard), QStringLiteral("--road"),
                     files->png(standard), files->logo()};
    if (filters)
        args << QStringLiteral("--filters");
    return processRun(
        "the road", self, args,
        [] {
            const bool written = QFile(files->logo()).size() > 0;
            QFile::remove(files->logo());
            return written;
        },
        Threads::Inherited);
}

// Key, fill and thumbnail from one decode, in one convert: Rec.709 in 1080i, Rec.601 in SD.
benchsupport::TimedRun magick(const QString& convert, bool blur, Threads threads, int standard = 2)
{
    const QSize size = pictureSize(standard);
    const QSize thumbnail = thumbnailSize(standard);
    const qint64 pixels = qint64(size.width()) * size.height();
    const QString key = files->dir.filePath(QStringLiteral("key.gray"));
    const QString fill = files->dir.filePath(QStringLiteral("fill.yuv"));
    const QString thumb = files->dir.filePath(QStringLiteral("thumb.rgb"));
    QStringList args{files->png(standard), QStringLiteral("("), QStringLiteral("+clone"), QStringLiteral("-alpha"),
                     QStringLiteral("extract")};
    if (blur)
        args << QStringLiteral("-blur") << QStringLiteral("0x1");
    args << QStringLiteral("-write") << QStringLiteral("gray:") + key << QStringLiteral("+delete")
         << QStringLiteral(")") << QStringLiteral("(") << QStringLiteral("+clone") << QStringLiteral("-alpha")
         << QStringLiteral("off") << QStringLiteral("-thumbnail")
         << QStringLiteral("%1x%2!").arg(thumbnail.width()).arg(thumbnail.height()) << QStringLiteral("-write")
         << QStringLiteral("rgb:") + thumb << QStringLiteral("+delete") << QStringLiteral(")")
         << QStringLiteral("-alpha") << QStringLiteral("off") << QStringLiteral("-colorspace")
         << (standard == 2 ? QStringLiteral("Rec709YCbCr") : QStringLiteral("Rec601YCbCr"))
         << QStringLiteral("-sampling-factor") << QStringLiteral("4:2:2") << QStringLiteral("yuv:") + fill;
    // The yuv writer exits with 1 on a good write: the outputs' sizes decide.
    return processRun(
        "convert", convert, args,
        [key, fill, thumb, pixels, thumbnail] {
            const bool written = QFile(key).size() == pixels && QFile(fill).size() == pixels * 2
                                 && QFile(thumb).size() == qint64(thumbnail.width()) * thumbnail.height() * 3;
            for (const QString& f : {key, fill, thumb})
                QFile::remove(f);
            return written;
        },
        threads);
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
    forms::useBandedPainting(); // as the studio's own start does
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
    for (int standard : {2, 1, 0}) {
        if (!f.dir.isValid()
            || !benchsupport::runProgram(self,
                                         {QStringLiteral("--settings"), f.config(standard),
                                          QStringLiteral("--standard"), QString::number(standard),
                                          QStringLiteral("--picture"), QStringLiteral("logo"), f.png(standard)})) {
            std::fprintf(stderr, "the picture could not be written\n");
            return 1;
        }
    }
    const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::fprintf(stderr, "ImageMagick's convert is not installed\n");
        return 1;
    }
    const struct {
        const char* name;
        bool filters;
        Threads threads;
    } comparisons[] = {{"Road1080i_vs_Magick1Thread", false, Threads::One},
                       {"Road1080i_vs_Magick", false, Threads::Default},
                       {"Road1080iSoftKeyLowPass_vs_MagickBlur1Thread", true, Threads::One},
                       {"Road1080iSoftKeyLowPass_vs_MagickBlur", true, Threads::Default}};
    for (const auto& c : comparisons)
        benchsupport::registerPaired(c.name, road(c.filters), magick(convert, c.filters, c.threads),
                                     benchsupport::pairCount(5));
    // The SD roads, where the studio's own start is much of the road.
    const struct {
        const char* name;
        int standard;
    } sd[] = {{"Road625_vs_Magick1Thread", 1}, {"Road525_vs_Magick1Thread", 0}};
    for (const auto& c : sd)
        benchsupport::registerPaired(c.name, road(false, c.standard), magick(convert, false, Threads::One, c.standard),
                                     benchsupport::pairCount(5));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!benchsupport::pairedTimes().empty())
        std::printf("\nthe road as a whole process / one convert making key, fill and thumbnail (the road "
                    "with filters: Soft Key and Low-Pass, convert with blur):\n");
    benchsupport::printPaired("Road1080i_vs_Magick1Thread", "road / convert, 1 thread");
    benchsupport::printPaired("Road1080i_vs_Magick", "road / convert, default threads");
    benchsupport::printPaired("Road1080iSoftKeyLowPass_vs_MagickBlur1Thread",
                              "road with filters / convert with blur, 1 thread");
    benchsupport::printPaired("Road1080iSoftKeyLowPass_vs_MagickBlur",
                              "road with filters / convert with blur, default threads");
    benchsupport::printPaired("Road625_vs_Magick1Thread", "625 road, one box / convert, 1 thread");
    benchsupport::printPaired("Road525_vs_Magick1Thread", "525 road, one box / convert, 1 thread");
    for (const auto& c : sd)
        if (benchsupport::ran(c.name))
            benchsupport::keepLimit(c.name, benchsupport::medianRatio(c.name), 1.0, "%.3f (limit %.2f: %s)");
    return benchsupport::limitsStatus();
}

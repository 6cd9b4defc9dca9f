// "Save Animation" on the main window, offscreen, as a whole process: one
// segment of PNG frames keyed by their mask colour, formatted into one box
// (625, 525) or all 16 boxes (1080i) on the 7300 series, beside the
// ImageMagick commands that do comparable work on every frame (one mogrify run
// for the keys and one for the fills, and two convert commands a frame), truly
// single-threaded (OMP_NUM_THREADS=1) and with their default threads, in
// alternating pairs, with the median and spread of each ratio. Every timed
// ImageMagick run must write the keys and fills of two convert commands a
// frame byte for byte, and every timed save the logo of the first save.
//
//   bench_animation_road                       a 10-frame 625 save beside
//                                              ImageMagick, and the ratios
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
#include <QProcess>
#include <QProcessEnvironment>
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
#include <utility>
#include <vector>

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
    QString config() const { return dir.filePath(QStringLiteral("config")); }
    QString logo() const { return dir.filePath(QStringLiteral("anim.ovl")); }
    // Two convert commands a frame, as for a still: the keys and fills every timed
    // ImageMagick run must write again, byte for byte.
    QString reference() const { return dir.filePath(QStringLiteral("reference")); }
    QString magickOut() const { return dir.filePath(QStringLiteral("magick")); }
    QByteArray firstLogo; // the first save's, which every timed save writes again
};
Bench* bench = nullptr;
QString self;
const int kBenchFrames = benchsupport::sized(10, 3);
constexpr int kWidth = 720, kHeight = 576;

// The exit code of program run to its end, or -1 when it did not end normally.
int runToEnd(const QString& program, const QStringList& args,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

QString outputName(int i, const char* suffix)
{
    return QStringLiteral("frame%1.").arg(i, 3, 10, QLatin1Char('0')) + QLatin1String(suffix);
}

// ImageMagick commands, each one process, writing frameNNN.gray and frameNNN.yuv of every frame
// into out. The yuv writer exits with 1 on a good write: the outputs decide, not the exit codes.
using Commands = std::vector<std::pair<QString, QStringList>>;

const QString kMask = QStringLiteral("rgb(%1,%2,%3)").arg(kMaskRed).arg(kMaskGreen).arg(kMaskBlue);

// Two convert commands a frame: the key from the mask colour, then the 4:2:2 fill.
Commands eachFrame(const QString& convert, const QString& out)
{
    Commands commands;
    for (int i = 0; i < kBenchFrames; ++i) {
        const QString frame = framePath(bench->frames(), i);
        commands.push_back(
            {convert,
             {frame, QStringLiteral("-transparent"), kMask, QStringLiteral("-alpha"), QStringLiteral("extract"),
              QStringLiteral("gray:") + out + QLatin1Char('/') + outputName(i, "gray")}});
        commands.push_back(
            {convert,
             {frame, QStringLiteral("-colorspace"), QStringLiteral("Rec709YCbCr"), QStringLiteral("-sampling-factor"),
              QStringLiteral("4:2:2"), QStringLiteral("yuv:") + out + QLatin1Char('/') + outputName(i, "yuv")}});
    }
    return commands;
}

// One mogrify run over all the frames for the keys and one for the fills, as a user converts a
// sequence.
Commands oneRun(const QString& mogrify, const QString& out)
{
    QStringList frames;
    for (int i = 0; i < kBenchFrames; ++i)
        frames << framePath(bench->frames(), i);
    return {{mogrify,
             QStringList{QStringLiteral("-path"), out, QStringLiteral("-format"), QStringLiteral("gray"),
                         QStringLiteral("-transparent"), kMask, QStringLiteral("-alpha"), QStringLiteral("extract")}
                 + frames},
            {mogrify, QStringList{QStringLiteral("-path"), out, QStringLiteral("-format"), QStringLiteral("yuv"),
                                  QStringLiteral("-colorspace"), QStringLiteral("Rec709YCbCr"),
                                  QStringLiteral("-sampling-factor"), QStringLiteral("4:2:2")}
                          + frames}};
}

bool runAll(const Commands& commands, const QProcessEnvironment& environment)
{
    for (const auto& [program, args] : commands)
        if (runToEnd(program, args, environment) < 0)
            return false;
    return true;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The keys and fills in out are the reference's, byte for byte.
bool sameAsReference(const QString& out)
{
    for (int i = 0; i < kBenchFrames; ++i)
        for (const char* suffix : {"gray", "yuv"}) {
            const QByteArray written = contents(out + QLatin1Char('/') + outputName(i, suffix));
            if (written.isEmpty() || written != contents(bench->reference() + QLatin1Char('/') + outputName(i, suffix)))
                return false;
        }
    return true;
}

// The reference keys and fills, of the sizes a 625 frame's have.
bool writeReference(const QString& convert)
{
    QDir(bench->reference()).removeRecursively();
    QDir().mkpath(bench->reference());
    if (!runAll(eachFrame(convert, bench->reference()), benchsupport::magickEnvironment(true)))
        return false;
    for (int i = 0; i < kBenchFrames; ++i)
        if (QFile(bench->reference() + QLatin1Char('/') + outputName(i, "gray")).size() != kWidth * kHeight
            || QFile(bench->reference() + QLatin1Char('/') + outputName(i, "yuv")).size() != kWidth * kHeight * 2)
            return false;
    return true;
}

// Save Animation of the frames as a whole process, from its start to its end, on the settings of
// a studio started before; its logo checked after the clock stops.
double studioSave()
{
    const QStringList args{
        QStringLiteral("--settings"),  bench->config(), QStringLiteral("--road"), QStringLiteral("sd"), bench->frames(),
        QString::number(kBenchFrames), bench->logo()};
    QFile::remove(bench->logo());
    QElapsedTimer t;
    t.start();
    const int exitCode = runToEnd(self, args);
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (exitCode != 0 || contents(bench->logo()) != bench->firstLogo) {
        std::fprintf(stderr, "the save did not write the logo the first save wrote\n");
        return -1;
    }
    return s;
}

// The commands, timed from the first's start to the last's end; their outputs checked against
// the reference after the clock stops.
benchsupport::TimedRun magick(Commands commands, bool singleThreaded)
{
    return [commands = std::move(commands), environment = benchsupport::magickEnvironment(singleThreaded)] {
        QDir(bench->magickOut()).removeRecursively();
        QDir().mkpath(bench->magickOut());
        QElapsedTimer t;
        t.start();
        const bool ran = runAll(commands, environment);
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (!ran || !sameAsReference(bench->magickOut())) {
            std::fprintf(stderr, "ImageMagick did not write the keys and fills of two convert commands a frame\n");
            return -1.0;
        }
        return s;
    };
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
    if (road && settings.fresh())
        benchsupport::startStudioOnce();
    if (road) {
        if (!runSave(QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]), hd, QString::fromLocal8Bit(argv[5])))
            return 1;
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    const QString mogrify = benchsupport::imageMagick(QStringLiteral("mogrify"));
    if (convert.isEmpty() || mogrify.isEmpty()) {
        std::fprintf(stderr, "ImageMagick's convert and mogrify are not installed\n");
        return 1;
    }
    Bench b;
    bench = &b;
    self = QCoreApplication::applicationFilePath();
    if (!b.dir.isValid() || !writeFrames(b.frames(), kBenchFrames, Kind::Sd)) {
        std::fprintf(stderr, "the frames could not be written\n");
        return 1;
    }
    // The settings folder prepared and the studio started once by a save of its own, as
    // animation_road.sh does; its logo is the one every timed save must write again.
    const int firstSave = runToEnd(self, {QStringLiteral("--settings"), b.config(), QStringLiteral("--road"),
                                          QStringLiteral("sd"), b.frames(), QString::number(kBenchFrames), b.logo()});
    b.firstLogo = contents(b.logo());
    if (firstSave != 0 || b.firstLogo.isEmpty()) {
        std::fprintf(stderr, "the first save did not write a logo\n");
        return 1;
    }
    if (!writeReference(convert)) {
        std::fprintf(stderr, "convert did not write the keys and fills\n");
        return 1;
    }
    const struct {
        const char* name;
        const char* what;
        Commands commands;
        bool singleThreaded;
    } comparisons[] = {{"SaveAnimation10x625_vs_Mogrify1Thread", "Save Animation / mogrify keys, fills, 1 thread",
                        oneRun(mogrify, b.magickOut()), true},
                       {"SaveAnimation10x625_vs_Mogrify", "Save Animation / mogrify keys, fills, default threads",
                        oneRun(mogrify, b.magickOut()), false},
                       {"SaveAnimation10x625_vs_ConvertEachFrame1Thread",
                        "Save Animation / 2 converts a frame, 1 thread", eachFrame(convert, b.magickOut()), true},
                       {"SaveAnimation10x625_vs_ConvertEachFrame",
                        "Save Animation / 2 converts a frame, default threads", eachFrame(convert, b.magickOut()),
                        false}};
    for (const auto& c : comparisons)
        benchsupport::registerPaired(c.name, studioSave, magick(c.commands, c.singleThreaded),
                                     benchsupport::pairCount(3));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!benchsupport::pairedTimes().empty())
        std::printf("\nSave Animation of 10 625 frames as a whole process / ImageMagick's keys and fills (one "
                    "mogrify run for the keys and one for the fills, or two convert commands a frame):\n");
    for (const auto& c : comparisons)
        benchsupport::printPaired(c.name, c.what);
    return 0;
}

// The SD animation writer on a 100-frame 720 x 480 animation: every frame a
// picture file of its own, loaded by the picture decoder, formatted and
// encoded, and the file written through the atomic writer. The save adds what
// the save does around the writer: the file written once straight to the
// target, padded; it runs on the 100 frames and on a 625 animation of 30 PNG
// frames of 720 x 576. Each beside the ImageMagick commands a user would run
// instead on the same files (a grey key of every frame in one convert and a
// 4:2:2 Rec. 709 fill of every frame in another), truly single-threaded
// (OMP_NUM_THREADS=1) and with their default threads, in alternating pairs,
// with the median and spread of each ratio and the writer's frames a second.
#include "studio/logofile/AnimationLogoWriter.h"

#include "bench/BenchSupport.h"
#include "tests/studio/logofile/FakeAnimationHost.h"

#include "studio/formatting/SaveLogo.h"
#include "studio/model/StudioState.h"
#include "studio/standards/StandardGeometry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <vector>

namespace {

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
            written = image.save(folder + name, format) && written;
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
    bool written = true;
    QTemporaryDir dir;
    QString folder;
    QStringList framePaths;
    StudioState s;
    AnimationWriterInput in;
    animtest::FakeAnimationHost host{s, window()};
};

const int k525Frames = benchsupport::sized(100, 8);

// The animations, each written once for the run, before the first clock starts.
Animation& animation525()
{
    static Animation a(k525Frames, 720, 480, standards::k525, "BMP");
    return a;
}

Animation& animation625()
{
    static Animation a(benchsupport::sized(30, 4), 720, 576, standards::k625, "PNG");
    return a;
}

// The 7300-series writer's save of the animation, from its first frame loaded afresh (before the
// clock starts, as the save finds it loaded); padded as the save pads it when `padded`. A write
// that does not hold every frame (D + 1 images, the last pair twice) or whose file is not as long
// as written fails.
benchsupport::TimedRun save(Animation& (*animation)(), bool padded)
{
    return [animation, padded] {
        Animation& a = animation();
        a.in.padToMultipleOf8 = padded;
        a.host.messages.clear();
        if (!a.written || !a.host.loadFirst(AnimFilePath(a.s.AnimFillFiles[1]))) {
            std::fprintf(stderr, "the first frame could not be loaded\n");
            return -1.0;
        }
        AnimationWriterResult r;
        QElapsedTimer t;
        t.start();
        try {
            r = WriteAnimationLogo(a.s, a.in, a.host);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the write failed: %s\n", e.what());
            return -1.0;
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const qint64 length = padded ? (r.fileSize + 7) / 8 * 8 : r.fileSize;
        if (r.imageCount != a.frames + 1 || QFile(a.in.outputPath).size() != length || !a.host.messages.isEmpty()) {
            std::fprintf(stderr, "the write did not hold every frame: %s\n",
                         qPrintable(a.host.messages.join(QStringLiteral(" / "))));
            return -1.0;
        }
        return seconds;
    };
}

// Runs convert with args to its end, truly single-threaded (OMP_NUM_THREADS=1, its only way to
// start no worker threads) or with its default threads. Its yuv writer exits with 1 on a good
// write, so the exit code is not looked at: the outputs decide.
bool runConvert(const QString& convert, const QStringList& args, bool singleThreaded)
{
    QProcess p;
    p.setProcessEnvironment(benchsupport::magickEnvironment(singleThreaded));
    p.start(convert, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
}

// One convert for the keys of all frames (one file of them all) and one for the fills (a file
// per frame), as whole processes; the outputs, removed before the clock starts, are checked by
// their sizes after it stops.
benchsupport::TimedRun magick(const QString& convert, Animation& (*animation)(), bool singleThreaded)
{
    return [convert, animation, singleThreaded] {
        const Animation& a = animation();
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
        QFile::remove(key);
        for (const QString& fill : fills)
            QFile::remove(fill);
        QElapsedTimer t;
        t.start();
        const bool ran = runConvert(convert, keyArgs, singleThreaded) && runConvert(convert, fillArgs, singleThreaded);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const qint64 pixels = qint64(a.width) * a.height;
        bool written = ran && QFile(key).size() == pixels * a.frames;
        for (const QString& fill : fills)
            written = written && QFile(fill).size() == pixels * 2;
        if (!written) {
            std::fprintf(stderr, "convert did not write every key and fill\n");
            return -1.0;
        }
        return seconds;
    };
}

const struct {
    const char* name;
    const char* what;
    Animation& (*animation)();
    bool padded, singleThreaded;
} kComparisons[] = {{"WriteAnimationLogo100x720x480_vs_Convert1Thread",
                     "writer, 100 525 BMP frames / convert, 1 thread", animation525, false, true},
                    {"WriteAnimationLogo100x720x480_vs_Convert",
                     "writer, 100 525 BMP frames / convert, default threads", animation525, false, false},
                    {"SaveAnimationOnce100x720x480_vs_Convert1Thread", "save, 100 525 BMP frames / convert, 1 thread",
                     animation525, true, true},
                    {"SaveAnimationOnce100x720x480_vs_Convert", "save, 100 525 BMP frames / convert, default threads",
                     animation525, true, false},
                    {"SaveAnimationOnce30x720x576_vs_Convert1Thread", "save, 30 625 PNG frames / convert, 1 thread",
                     animation625, true, true},
                    {"SaveAnimationOnce30x720x576_vs_Convert", "save, 30 625 PNG frames / convert, default threads",
                     animation625, true, false}};

} // namespace

int main(int argc, char** argv)
{
    const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::fprintf(stderr, "ImageMagick's convert is not installed\n");
        return 1;
    }
    for (const auto& c : kComparisons)
        benchsupport::registerPaired(c.name, save(c.animation, c.padded),
                                     magick(convert, c.animation, c.singleThreaded), benchsupport::pairCount(5));
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (!benchsupport::pairedTimes().empty())
            std::printf("\nthe 7300-series writer / one convert for the keys and one for the fills:\n");
        for (const auto& c : kComparisons)
            benchsupport::printPaired(c.name, c.what);
        // The writer's frames a second, over the runs of both its comparisons.
        std::vector<double> writes;
        for (const char* name :
             {"WriteAnimationLogo100x720x480_vs_Convert1Thread", "WriteAnimationLogo100x720x480_vs_Convert"}) {
            const auto it = benchsupport::pairedTimes().find(name);
            if (it != benchsupport::pairedTimes().end())
                writes.insert(writes.end(), it->second.ours.begin(), it->second.ours.end());
        }
        if (!writes.empty())
            std::printf("writer, 100 525 BMP frames: %.1f frames/s (median of %zu writes)\n",
                        k525Frames / benchsupport::median(writes), writes.size());
    });
}

// Import of a 1920 x 1080 32-bit picture as a logo fill: as a TGA through our
// own reader, as a PNG through the picture decoder, each beside ImageMagick's
// "convert in.tga out.bmp" ("in.png" for the PNG) on the same file, in a
// process of its own. Each import builds the fill, key and combined work
// pictures. The TGA reader alone (the file's bytes in memory) is set beside
// convert decoding the same file to raw RGBA. In alternating pairs, with the
// median and spread of each ratio.
//
// Get Logo of the largest picture taken (8192 x 4096, 32-bit), as a TGA and as
// a PNG, each in a fresh process of its own, beside Pillow reading the same
// file (Image.open().load(), a whole process): the medians of both times and
// the highest peak resident memory of each whole process, with their ratios.
#include "studio/imaging/ImagingController.h"
#include "studio/imaging/ImagingHost.h"
#include "studio/imaging/ImportController.h"
#include "studio/imaging/ImportHost.h"
#include "studio/imaging/TgaReader.h"
#include "studio/model/StudioState.h"

#include "bench/BenchSupport.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A main window that only holds the picture surfaces.
class BenchWindow : public imaging::ImagingHost, public imaging::ImportHost {
public:
    gdi::PictureSurface& Picture5(int i) override { return picture5[std::size_t(i)]; }
    gdi::PictureSurface& PictKey(int i) override { return pictKey[std::size_t(i)]; }
    gdi::PictureSurface& PictCombo(int i) override { return pictCombo[std::size_t(i)]; }
    gdi::PictureSurface& pbSlate() override { return other; }
    gdi::PictureSurface& PictPixnew(int) override { return other; }
    QString CD1FileName() const override { return cd1; }
    void setCD1FileName(const QString& path) override { cd1 = path; }
    QString CurrentFilePath() const override { return current; }
    void setCurrentFilePath(const QString& path) override { current = path; }
    int CurrentLogo() const override { return 0; }
    bool slatePageSelected() const override { return false; }
    void setPick(double, double) override {}
    void SetMaskColor(std::int16_t) override {}
    imaging::SlatePictureTarget slatePictureTarget() const override { return {}; }
    void enableKeyFilterMenus() override {}
    void markFillView() override {}
    void setSizeReadouts(const QString&, const QString&) override {}
    void placeMapLogoMarker(double, double, double, double) override {}
    void setCheckListItem(int, int) override {}
    void setCaption(const QString&) override {}
    void refreshWindow() override {}
    void msgBox(const QString&) override {}
    bool saveSetting(const QString&, const QString&, const QString&) override { return true; }
    void showLoadingStatus(const QString&) override {}
    void showProgress(int, const QString&) override {}
    void setProgressValue(int) override {}
    void hideProgress() override {}
    gdi::PictureSurface& pAnniLogo(int i) override { return anni[std::size_t(i)]; }
    void setAnniContainSize(double, double) override {}
    bool standard525Selected() const override { return false; }

    std::array<gdi::PictureSurface, 2> picture5, pictKey, pictCombo;
    std::array<gdi::PictureSurface, 3> anni;
    gdi::PictureSurface other;
    QString cd1, current;
};

QImage benchPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = qRgba(x & 0xFF, y & 0xFF, (x + y) & 0xFF, (x * 3 + y) & 0xFF);
    }
    return image;
}

// The largest picture taken; the once-over reads a band of it on the same road.
const int kLargeWidth = 8192;
const int kLargeHeight = benchsupport::sized(4096, 256);

// Levels that change from pixel to pixel, alpha over its whole range.
QImage largePicture()
{
    QImage image(kLargeWidth, kLargeHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kLargeHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kLargeWidth; ++x)
            line[x] = qRgba((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF, (x / 32 + y) & 0xFF);
    }
    return image;
}

QByteArray tga32(const QImage& image)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(image.width() & 0xFF);
    bytes[13] = char(image.width() >> 8);
    bytes[14] = char(image.height() & 0xFF);
    bytes[15] = char(image.height() >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    bytes.reserve(18 + image.width() * image.height() * 4);
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            bytes += char(qBlue(line[x]));
            bytes += char(qGreen(line[x]));
            bytes += char(qRed(line[x]));
            bytes += char(qAlpha(line[x]));
        }
    }
    return bytes;
}

// A picture written as a 32-bit TGA and as a PNG, in a folder of its own.
struct Files {
    QTemporaryDir dir;
    QString tga;
    QString png;
    Files(const QImage& picture, const QString& name, int pngQuality)
    {
        tga = dir.filePath(name + QStringLiteral(".tga"));
        png = dir.filePath(name + QStringLiteral(".png"));
        QFile file(tga);
        if (file.open(QIODevice::WriteOnly))
            file.write(tga32(picture));
        file.close();
        picture.save(png, nullptr, pngQuality);
    }
};

Files& files()
{
    static Files f(benchPicture(), QStringLiteral("in"), -1);
    return f;
}

Files& largeFiles()
{
    static Files f(largePicture(), QStringLiteral("large"), 10);
    return f;
}

// The highest peak resident memory of a whole process, in kB, by run name.
std::map<std::string, long>& peaks()
{
    static std::map<std::string, long> p;
    return p;
}

constexpr const char* GetLogoChild = "ORVANE_BENCH_GET_LOGO";

// Runs program with args; true when it ends well and its last output line is a peak in kB,
// which is kept as the highest of name's runs.
bool runForPeak(const std::string& name, const QString& program, const QStringList& args,
                const QProcessEnvironment& environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), p.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const long kb = lines.isEmpty() ? 0 : lines.last().trimmed().toLong(&ok);
    if (!ok || kb <= 0)
        return false;
    long& peak = peaks()[name];
    peak = std::max(peak, kb);
    return true;
}

// Get Logo of path in a fresh process of this program (see main).
benchsupport::TimedRun getLogoProcess(const std::string& name, bool tga)
{
    return benchsupport::timedRun(
        [name, tga] {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QLatin1String(GetLogoChild), tga ? QStringLiteral("tga") : QStringLiteral("png"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            const QString path = tga ? largeFiles().tga : largeFiles().png;
            return runForPeak(name, QCoreApplication::applicationFilePath(), {path}, environment);
        },
        {}, [] { largeFiles(); });
}

// Pillow reading path whole, in a process of its own. Its peak is its own
// memory's (VmHWM): getrusage's maxrss would keep this process's from before the exec.
benchsupport::TimedRun pillowProcess(const std::string& name, bool tga)
{
    return benchsupport::timedRun(
        [name, tga] {
            const QString path = tga ? largeFiles().tga : largeFiles().png;
            return runForPeak(name, QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import sys\nfrom PIL import Image\n"
                                              "im = Image.open(sys.argv[1])\nim.load()\n"
                                              "assert im.size == (%1, %2) and im.mode == 'RGBA'\n"
                                              "print([l.split()[1] for l in open('/proc/self/status') "
                                              "if l.startswith('VmHWM:')][0])")
                                   .arg(kLargeWidth)
                                   .arg(kLargeHeight),
                               path},
                              QProcessEnvironment::systemEnvironment());
        },
        {}, [] { largeFiles(); });
}

// The studio's import with its work pictures, made before the first run.
struct Importer {
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    StudioState s;
    BenchWindow window;
    imaging::ImagingController pictures{s, window};
    imaging::ImportController importer{s, pictures, window, window};

    bool import(const QString& path, bool tga)
    {
        window.cd1 = path;
        s.PictureLoaded = false;
        if (tga)
            importer.ImportTga(QStringLiteral("Image"));
        else
            importer.ImportFillAndKey(QStringLiteral("Image"));
        return true;
    }
    // A 32-bit picture of the size imported, with no message.
    bool imported(int width = kWidth, int height = kHeight) const
    {
        return s.PictureLoaded && s.Is32Bit && box.calls().empty() && s.DibWidth == width
               && std::abs(s.DibHeight) == height;
    }
};

std::unique_ptr<Importer> importer;

void prepare()
{
    files();
    if (!importer)
        importer = std::make_unique<Importer>();
}

// convert in a process of its own; true when out, removed first, has at least `bytes` bytes.
bool convertTo(const QStringList& args, const QString& out, qint64 bytes)
{
    static const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    QFile::remove(out);
    return !convert.isEmpty() && benchsupport::runProgram(convert, args) && QFileInfo(out).size() >= bytes;
}

bool convertToBmp(const QString& in)
{
    const QString out = files().dir.filePath(QStringLiteral("out.bmp"));
    return convertTo({in, out}, out, qint64(kWidth) * kHeight * 3);
}

} // namespace

// The child of getLogoProcess: one Get Logo of the file named, then this process's peak.
int getLogoOnce(int argc, char** argv, bool tga)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Importer one;
    one.import(QString::fromLocal8Bit(argv[1]), tga);
    if (!one.imported(kLargeWidth, kLargeHeight))
        return 1;
    std::printf("%ld\n", testsupport::peakKilobytes());
    return 0;
}

int main(int argc, char** argv)
{
    if (const QByteArray child = qgetenv(GetLogoChild); !child.isEmpty())
        return getLogoOnce(argc, argv, child == "tga");
    if (benchsupport::imageMagick(QStringLiteral("convert")).isEmpty()) {
        std::fprintf(stderr, "ImageMagick's convert is needed\n");
        return 1;
    }
    const auto imported = [] { return importer->imported(); };
    benchsupport::registerPaired(
        "ImportTga32", benchsupport::timedRun([] { return importer->import(files().tga, true); }, imported, prepare),
        benchsupport::wallClock([] { return convertToBmp(files().tga); }), benchsupport::pairCount(9));
    benchsupport::registerPaired(
        "ImportPng32", benchsupport::timedRun([] { return importer->import(files().png, false); }, imported, prepare),
        benchsupport::wallClock([] { return convertToBmp(files().png); }), benchsupport::pairCount(9));
    // The reader alone: header, bounds check and the split into colour and key rows.
    QByteArray bytes;
    imaging::TgaPicture read;
    benchsupport::registerPaired("ReadTga32",
                                 benchsupport::timedRun(
                                     [&] {
                                         read = imaging::readTga(bytes, imaging::TgaUse::Fill);
                                         benchmark::DoNotOptimize(read.colour.data());
                                         return true;
                                     },
                                     [&] {
                                         return read.refusal.isEmpty() && read.header.width == kWidth
                                                && read.header.height == kHeight
                                                && read.colour.size() >= std::size_t(kWidth) * kHeight * 3
                                                && read.alpha.size() >= std::size_t(kWidth) * kHeight;
                                     },
                                     [&] {
                                         if (bytes.isEmpty()) {
                                             QFile file(files().tga);
                                             if (file.open(QIODevice::ReadOnly))
                                                 bytes = file.readAll();
                                         }
                                     }),
                                 benchsupport::wallClock([] {
                                     const QString out = files().dir.filePath(QStringLiteral("out.rgba"));
                                     return convertTo({files().tga, QStringLiteral("-depth"), QStringLiteral("8"),
                                                       QStringLiteral("rgba:") + out},
                                                      out, qint64(kWidth) * kHeight * 4);
                                 }),
                                 benchsupport::pairCount(9));
    // Get Logo of the largest picture as a user meets it, a fresh process each time.
    const int largePairs = benchsupport::pairCount(5);
    benchsupport::registerPaired("GetLogoTga8192x4096", getLogoProcess("GetLogoTga8192x4096", true),
                                 pillowProcess("PillowTga8192x4096", true), largePairs);
    benchsupport::registerPaired("GetLogoPng8192x4096", getLogoProcess("GetLogoPng8192x4096", false),
                                 pillowProcess("PillowPng8192x4096", false), largePairs);
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (benchsupport::pairedTimes().empty())
            return; // nothing ran (a listing)
        std::printf("\nGet Logo of %d x %d, 32-bit, a fresh process each, against Pillow's Image.open().load() "
                    "of the same file (a whole process):\n",
                    kLargeWidth, kLargeHeight);
        benchsupport::printPaired("GetLogoTga8192x4096", "Get Logo of the TGA / Pillow");
        benchsupport::printPaired("GetLogoPng8192x4096", "Get Logo of the PNG / Pillow");
        for (const char* kind : {"Tga", "Png"}) {
            const long ours = peaks()[std::string("GetLogo") + kind + "8192x4096"];
            const long theirs = peaks()[std::string("Pillow") + kind + "8192x4096"];
            if (ours > 0 && theirs > 0)
                std::printf("peak memory, Get Logo of the %s: %.1f MB, Pillow %.1f MB: %.2fx\n",
                            kind[0] == 'T' ? "TGA" : "PNG", double(ours) / 1024, double(theirs) / 1024,
                            double(ours) / double(theirs));
        }
        std::printf("\n1920 x 1080, 32-bit, against convert on the same file (a whole process):\n");
        benchsupport::printPaired("ImportTga32", "import of the TGA / convert in.tga out.bmp");
        benchsupport::printPaired("ImportPng32", "import of the PNG / convert in.png out.bmp");
        benchsupport::printPaired("ReadTga32", "TGA reader alone / convert in.tga rgba:out");
        importer.reset();
    });
}

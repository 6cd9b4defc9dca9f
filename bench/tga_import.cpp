// Import of a 1920 x 1080 32-bit picture as a logo fill: as a TGA through our
// own reader, as a PNG through the picture decoder, each beside ImageMagick's
// "convert in.tga out.bmp" ("in.png" for the PNG) on the same file, in a
// process of its own. Each import builds the fill, key and combined work
// pictures. The TGA reader alone (the file's bytes in memory) is set beside
// convert decoding the same file to raw RGBA. In alternating pairs, with the
// median and spread of each ratio.
#include "studio/imaging/ImagingController.h"
#include "studio/imaging/ImagingHost.h"
#include "studio/imaging/ImportController.h"
#include "studio/imaging/ImportHost.h"
#include "studio/imaging/TgaReader.h"
#include "studio/model/StudioState.h"

#include "bench/BenchSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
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

struct Files {
    QTemporaryDir dir;
    QString tga;
    QString png;
    Files()
    {
        const QImage picture = benchPicture();
        tga = dir.filePath(QStringLiteral("in.tga"));
        png = dir.filePath(QStringLiteral("in.png"));
        QFile file(tga);
        if (file.open(QIODevice::WriteOnly))
            file.write(tga32(picture));
        file.close();
        picture.save(png);
    }
};

Files& files()
{
    static Files f;
    return f;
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
    bool imported() const
    {
        return s.PictureLoaded && s.Is32Bit && box.calls().empty() && s.DibWidth == kWidth
               && std::abs(s.DibHeight) == kHeight;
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

int main(int argc, char** argv)
{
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
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (benchsupport::pairedTimes().empty())
            return; // nothing ran (a listing)
        std::printf("\n1920 x 1080, 32-bit, against convert on the same file (a whole process):\n");
        benchsupport::printPaired("ImportTga32", "import of the TGA / convert in.tga out.bmp");
        benchsupport::printPaired("ImportPng32", "import of the PNG / convert in.png out.bmp");
        benchsupport::printPaired("ReadTga32", "TGA reader alone / convert in.tga rgba:out");
        importer.reset();
    });
}

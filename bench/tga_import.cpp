// Import of a 1920 x 1080 32-bit picture as a logo fill: as a TGA through our
// own reader, as a PNG through the picture decoder, and beside them
// ImageMagick's "convert in.tga out.bmp" on the same TGA file when it is
// installed. Each import builds the fill, key and combined work pictures.
#include "studio/imaging/ImagingController.h"
#include "studio/imaging/ImagingHost.h"
#include "studio/imaging/ImportController.h"
#include "studio/imaging/ImportHost.h"
#include "studio/imaging/TgaReader.h"
#include "studio/model/StudioState.h"

#include "bench/BenchSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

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

void importAs(benchmark::State& state, const QString& path, bool tga)
{
    forms::FakeMessageBox box;
    forms::ServiceGuard guard(box);
    StudioState s;
    BenchWindow window;
    imaging::ImagingController pictures(s, window);
    imaging::ImportController importer(s, pictures, window, window);
    window.cd1 = path;
    for (auto _ : state) {
        if (tga)
            importer.ImportTga(QStringLiteral("Image"));
        else
            importer.ImportFillAndKey(QStringLiteral("Image"));
        if (!s.PictureLoaded || !s.Is32Bit || !box.calls().empty()) {
            state.SkipWithError("the picture was not imported");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}

void BM_ImportTga32(benchmark::State& state)
{
    importAs(state, files().tga, true);
}
void BM_ImportPng32(benchmark::State& state)
{
    importAs(state, files().png, false);
}

// The reader alone: header, bounds check and the split into colour and key rows.
void BM_ReadTga32(benchmark::State& state)
{
    QFile file(files().tga);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no fixture");
        return;
    }
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        imaging::TgaPicture picture = imaging::readTga(bytes, imaging::TgaUse::Fill);
        benchmark::DoNotOptimize(picture.colour.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ImageMagickConvertTgaToBmp(benchmark::State& state)
{
    const QString convert =
        benchsupport::findProgram(state, QStringLiteral("convert"), "ImageMagick's convert is not installed");
    if (convert.isEmpty())
        return;
    const QString out = files().dir.filePath(QStringLiteral("out.bmp"));
    for (auto _ : state) {
        if (!benchsupport::runProgram(convert, {files().tga, out})) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}

} // namespace

BENCHMARK(BM_ImportTga32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPng32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTga32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagickConvertTgaToBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return benchsupport::runWithOffscreenApplication(argc, argv);
}

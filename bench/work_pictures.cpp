// The raster work on a 1920 x 1080 work picture: copy, key mask build and
// fill-through-key combine, the copy into a pane and the quarter-size pane,
// each beside a plain memcpy of the same bytes in this process (the floor) and
// beside ImageMagick's convert doing the like on the same picture as a file,
// in a process of its own (the copy as a rewrite of the picture, the pane as
// raw RGBA, the mask by -opaque, the combination by Multiply, the quarter by
// -sample); in alternating pairs, with the median and spread of each ratio.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Raster.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
// The "Trans" mask colour, found in a block of the fill.
constexpr gdi::ColorRef MaskColour = gdi::rgb(7, 20, 3);
constexpr int Block = 100;

gdi::DcPtr picture(int bits = 24)
{
    gdi::DcPtr dc = gdi::createCompatibleDC();
    auto dib = std::make_shared<gdi::Dib>(Width, -Height, bits);
    benchsupport::fillPattern(*dib);
    dc->selectBitmap(dib);
    return dc;
}

gdi::Dib& dib(const gdi::DcPtr& dc)
{
    return *dc->bitmap();
}

// Points spread over the picture, for the checks.
template <class Test>
bool everywhere(Test test)
{
    for (int y = 0; y < Height; y += 37)
        for (int x = 0; x < Width; x += 53)
            if (!test(x, y))
                return false;
    return true;
}

qint64 ppmBytes(int w, int h)
{
    return QByteArray("P6\n" + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n255\n").size()
           + qint64(w) * h * 3;
}

} // namespace

int main(int argc, char** argv)
{
    gdi::DcPtr fill = picture(), key = picture(), copy = picture(), pane = picture(32), combo = picture();
    gdi::DcPtr paneSource = picture(32), maskKey = picture();
    gdi::DcPtr mono = gdi::createCompatibleDC();
    mono->selectBitmap(gdi::createBitmap(Width, Height, 1, 1));
    gdi::DcPtr quarter = gdi::createCompatibleDC();
    quarter->selectBitmap(std::make_shared<gdi::Dib>(Width / 4, -Height / 4, 32));
    for (int y = 0; y < Block; ++y)
        for (int x = 0; x < Block; ++x)
            dib(fill).setPixel(x, y, MaskColour);
    // Every key pixel black or white, as a key is.
    for (std::uint8_t& b : dib(key).bits())
        b = b & 0x80 ? 0xFF : 0;

    QTemporaryDir dir;
    const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    const QString fillFile = dir.filePath(QStringLiteral("fill.ppm")),
                  keyFile = dir.filePath(QStringLiteral("key.ppm")), outPpm = dir.filePath(QStringLiteral("out.ppm")),
                  outRgba = dir.filePath(QStringLiteral("out.rgba"));
    if (convert.isEmpty() || !dib(fill).toImage().save(fillFile, "PPM") || !dib(key).toImage().save(keyFile, "PPM")) {
        std::fprintf(stderr, "ImageMagick's convert and the picture files are needed\n");
        return 1;
    }
    const auto magick = [&](QStringList args, const QString& out, qint64 bytes) {
        args << out;
        return benchsupport::wallClock(
            [&convert, args, out, bytes] { return benchsupport::runConvert(convert, args, {out}, bytes); });
    };
    const QString mask = QStringLiteral("rgb(%1,%2,%3)")
                             .arg(gdi::redOf(MaskColour))
                             .arg(gdi::greenOf(MaskColour))
                             .arg(gdi::blueOf(MaskColour));

    std::vector<std::uint8_t> from(dib(fill).bits().begin(), dib(fill).bits().end()), to(from.size());
    const auto memcpyFloor = benchsupport::wallClock([&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
        return to.back() == from.back();
    });

    struct Road {
        std::string name;
        const char* what;
        benchsupport::TimedRun ours, theirs;
        const char* theirsWhat;
    };
    const std::vector<Road> roads{
        // A whole 24-bit picture onto another shares its pixels until one of the two is written.
        {"CopyFill", "copy of the fill",
         benchsupport::timedRun(
             [&] { return gdi::bitBlt(copy.get(), 0, 0, Width, Height, fill.get(), 0, 0, gdi::SrcCopy); },
             [&] {
                 const auto a = std::as_const(dib(copy)).bits(), b = std::as_const(dib(fill)).bits();
                 return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
             }),
         magick({fillFile}, outPpm, ppmBytes(Width, Height)), "the picture rewritten"},
        {"CopyToPane", "copy into a 32-bit pane",
         benchsupport::timedRun(
             [&] { return gdi::bitBlt(pane.get(), 0, 0, Width, Height, fill.get(), 0, 0, gdi::SrcCopy); },
             [&] { return everywhere([&](int x, int y) { return dib(pane).pixel(x, y) == dib(fill).pixel(x, y); }); }),
         magick({fillFile, QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-depth"),
                 QStringLiteral("8"), QStringLiteral("rgba:") + outRgba},
                outRgba, qint64(Width) * Height * 4),
         "as raw RGBA"},
        // The "Trans" key: fill to monochrome by the mask colour, monochrome to the key, then the key inverted.
        {"MaskBuild", "key mask build",
         benchsupport::timedRun(
             [&] {
                 fill->setBkColor(MaskColour);
                 mono->setTextColor(gdi::White);
                 gdi::bitBlt(mono.get(), 0, 0, Width, Height, fill.get(), 0, 0, gdi::SrcCopy);
                 gdi::bitBlt(maskKey.get(), 0, 0, Width, Height, mono.get(), 0, 0, gdi::SrcCopy);
                 gdi::invertRect(maskKey.get(), {0, 0, Width, Height});
                 return true;
             },
             [&] {
                 // One colour where the fill has the mask colour, the other elsewhere.
                 const gdi::ColorRef inside = dib(maskKey).pixel(0, 0),
                                     outside = dib(maskKey).pixel(Width - 1, Height - 1);
                 return inside != outside && (inside == gdi::White || inside == gdi::Black)
                        && everywhere([&](int x, int y) {
                               return dib(maskKey).pixel(x, y)
                                      == (dib(fill).pixel(x, y) == MaskColour ? inside : outside);
                           });
             }),
         magick({fillFile, QStringLiteral("-fill"), QStringLiteral("white"), QStringLiteral("+opaque"), mask,
                 QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("-opaque"), mask},
                outPpm, ppmBytes(Width, Height)),
         "-opaque"},
        // The combined picture: the fill copied in, the key ANDed over it.
        {"Combine", "combination of fill and key",
         benchsupport::timedRun(
             [&] {
                 gdi::bitBlt(combo.get(), 0, 0, Width, Height, fill.get(), 0, 0, gdi::SrcCopy);
                 gdi::bitBlt(combo.get(), 0, 0, Width, Height, key.get(), 0, 0, gdi::SrcAnd);
                 return true;
             },
             [&] {
                 return everywhere([&](int x, int y) {
                     return dib(combo).pixel(x, y) == (dib(fill).pixel(x, y) & dib(key).pixel(x, y));
                 });
             }),
         magick(
             {fillFile, keyFile, QStringLiteral("-compose"), QStringLiteral("Multiply"), QStringLiteral("-composite")},
             outPpm, ppmBytes(Width, Height)),
         "-compose Multiply"},
        // The quarter-size pane: each pixel the AND of the pixels it stands for.
        {"QuarterStretch", "quarter-size pane",
         benchsupport::timedRun(
             [&] {
                 gdi::stretchBlt(quarter.get(), 0, 0, Width / 4, Height / 4, paneSource.get(), 0, 0, Width, Height,
                                 gdi::SrcCopy);
                 return true;
             },
             [&] {
                 return everywhere([&](int x, int y) {
                     const gdi::ColorRef q = dib(quarter).pixel(x / 4, y / 4);
                     return (q & dib(paneSource).pixel(x / 4 * 4, y / 4 * 4)) == q;
                 });
             }),
         magick({fillFile, QStringLiteral("-sample"), QStringLiteral("%1x%2").arg(Width / 4).arg(Height / 4)}, outPpm,
                ppmBytes(Width / 4, Height / 4)),
         "-sample 25%"},
    };
    for (const Road& road : roads) {
        benchsupport::registerPaired(road.name + "VsMemcpy", road.ours, memcpyFloor, benchsupport::pairCount(21));
        benchsupport::registerPaired(road.name + "VsConvert", road.ours, road.theirs, benchsupport::pairCount(7));
    }
    return benchsupport::runWithOffscreenApplication(argc, argv, [&roads] {
        if (benchsupport::pairedTimes().empty())
            return; // nothing ran (a listing)
        std::printf("\n1920 x 1080, against memcpy of the picture's bytes (this process):\n");
        for (const Road& road : roads)
            benchsupport::printPaired(road.name + "VsMemcpy", road.what);
        std::printf("\nagainst convert on the picture as a file (a whole process):\n");
        for (const Road& road : roads)
            benchsupport::printPaired(road.name + "VsConvert",
                                      (std::string(road.what) + " / " + road.theirsWhat).c_str());
    });
}

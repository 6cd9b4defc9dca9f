// The formatting work: format and combine of the largest HD window
// (2048 x 1080), and the slate soft key and low-pass filter on 1920 x 1080,
// each beside a plain pass over the same bytes in this process (the floor) and
// beside ImageMagick's convert doing the like on the same picture files in a
// process of its own (the combination by Multiply, padded black to the window;
// the filters as "-blur 0x1", not the same operation), in alternating pairs,
// with the median and spread of each ratio.
#include "studio/formatting/FormattedPictures.h"
#include "studio/formatting/SlateFilters.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;
constexpr int WindowW = 2048;

gdi::DibPtr picture(int w, int h)
{
    auto dib = std::make_shared<gdi::Dib>(w, -h, 24);
    benchsupport::fillPattern(*dib);
    return dib;
}

// A key with black holes, so the soft key finds edges everywhere.
gdi::DibPtr patchyKey(int w, int h)
{
    auto dib = picture(w, h);
    benchsupport::punchHoles(*dib);
    return dib;
}

// Bytes of a binary PPM of w x h.
qint64 ppmBytes(int w, int h)
{
    return QByteArray("P6\n" + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n255\n").size()
           + qint64(w) * h * 3;
}

// The same bytes touched once: two copies and one pass over them.
struct PlainPass2048 {
    static constexpr std::size_t size = std::size_t(WindowW) * 3 * H;
    std::vector<std::uint8_t> a = std::vector<std::uint8_t>(size, 7), b = std::vector<std::uint8_t>(size, 9),
                              fa = std::vector<std::uint8_t>(size), fb = std::vector<std::uint8_t>(size),
                              out = std::vector<std::uint8_t>(size);
    bool operator()()
    {
        std::memcpy(fa.data(), a.data(), size);
        std::memcpy(fb.data(), b.data(), size);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = std::uint8_t(fa[i] ^ fb[i]);
        benchmark::DoNotOptimize(out.data());
        return out[0] == (7 ^ 9);
    }
};

// One read-modify-write pass over the 1920 x 1080 bytes.
struct PlainPass1920 {
    std::vector<std::uint8_t> buffer;
    bool operator()()
    {
        for (std::size_t i = 0; i + 3 < buffer.size(); ++i)
            buffer[i] = std::uint8_t((buffer[i] + buffer[i + 3]) >> 1);
        benchmark::DoNotOptimize(buffer.data());
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    const auto fill = picture(W, H);
    const auto key = picture(W, H);
    const auto holes = patchyKey(W, H);
    const QString fillFile = dir.filePath(QStringLiteral("fill.ppm")),
                  keyFile = dir.filePath(QStringLiteral("key.ppm")),
                  holesFile = dir.filePath(QStringLiteral("holes.ppm")), out = dir.filePath(QStringLiteral("out.ppm"));
    if (convert.isEmpty() || !fill->toImage().save(fillFile, "PPM") || !key->toImage().save(keyFile, "PPM")
        || !holes->toImage().save(holesFile, "PPM")) {
        std::fprintf(stderr, "ImageMagick's convert and the picture files are needed\n");
        return 1;
    }

    const formatting::FormatWindow window{WindowW, H, 0, 0};
    const auto placement = formatting::formatPlacement(window, 0, 0, 64);
    const auto formatAndCombine = benchsupport::wallClock([&] {
        auto set = formatting::formatPictures(fill.get(), key.get(), placement);
        benchmark::DoNotOptimize(set.comboPixels.data());
        return set.rowBytes == WindowW * 3 && set.comboPixels.size() == std::size_t(set.rowBytes) * H;
    });
    const auto multiply = benchsupport::wallClock([&] {
        return benchsupport::runConvert(convert,
                                        {fillFile, keyFile, QStringLiteral("-compose"), QStringLiteral("Multiply"),
                                         QStringLiteral("-composite"), QStringLiteral("-background"),
                                         QStringLiteral("black"), QStringLiteral("-extent"),
                                         QStringLiteral("%1x%2").arg(WindowW).arg(H), out},
                                        {out}, ppmBytes(WindowW, H));
    });
    const auto blur = [&](const QString& in) {
        return benchsupport::wallClock([&convert, in, &out] {
            return benchsupport::runConvert(convert, {in, QStringLiteral("-blur"), QStringLiteral("0x1"), out}, {out},
                                            ppmBytes(W, H));
        });
    };
    // The soft key alone: the copy of the key it works on is made before the clock starts.
    const gdi::Dib& original = *holes;
    gdi::Dib softened = original;
    const benchsupport::TimedRun softKey = [&]() -> double {
        softened = original;
        benchmark::DoNotOptimize(softened.bits().data()); // its own pixels
        QElapsedTimer t;
        t.start();
        formatting::softenKey(softened);
        const double s = double(t.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(softened.bits().data());
        // Holes everywhere: every pass changes some of the key.
        const auto before = original.bits();
        const auto after = std::as_const(softened).bits();
        return after.size() == before.size() && !std::equal(after.begin(), after.end(), before.begin()) ? s : -1.0;
    };
    std::vector<std::uint8_t> lowPassBuffer(fill->bits().begin(), fill->bits().end());
    const auto lowPass = benchsupport::wallClock([&] { return formatting::lowPassFilter(lowPassBuffer, W, H); });
    PlainPass2048 plain2048;
    PlainPass1920 plain1920{std::vector<std::uint8_t>(fill->bits().begin(), fill->bits().end())};

    benchsupport::registerPaired("FormatAndCombine2048x1080VsPlainPass", formatAndCombine,
                                 benchsupport::wallClock(std::ref(plain2048)), benchsupport::pairCount(15));
    benchsupport::registerPaired("FormatAndCombine2048x1080VsConvert", formatAndCombine, multiply,
                                 benchsupport::pairCount(7));
    benchsupport::registerPaired("SoftKey1920x1080VsPlainPass", softKey, benchsupport::wallClock(std::ref(plain1920)),
                                 benchsupport::pairCount(15));
    benchsupport::registerPaired("SoftKey1920x1080VsConvert", softKey, blur(holesFile), benchsupport::pairCount(7));
    benchsupport::registerPaired("LowPass1920x1080VsPlainPass", lowPass, benchsupport::wallClock(std::ref(plain1920)),
                                 benchsupport::pairCount(15));
    benchsupport::registerPaired("LowPass1920x1080VsConvert", lowPass, blur(fillFile), benchsupport::pairCount(7));

    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (benchsupport::pairedTimes().empty())
            return; // nothing ran (a listing)
        std::printf("\nagainst a plain pass over the same bytes (this process):\n");
        benchsupport::printPaired("FormatAndCombine2048x1080VsPlainPass", "format and combine, 2048 x 1080");
        benchsupport::printPaired("SoftKey1920x1080VsPlainPass", "slate soft key, 1920 x 1080");
        benchsupport::printPaired("LowPass1920x1080VsPlainPass", "low-pass filter, 1920 x 1080");
        std::printf("\nagainst convert on the same picture files (a whole process):\n");
        benchsupport::printPaired("FormatAndCombine2048x1080VsConvert",
                                  "format and combine / -compose Multiply -extent 2048x1080");
        benchsupport::printPaired("SoftKey1920x1080VsConvert", "slate soft key / -blur 0x1");
        benchsupport::printPaired("LowPass1920x1080VsConvert", "low-pass filter / -blur 0x1");
    });
}

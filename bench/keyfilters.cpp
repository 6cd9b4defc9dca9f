// The key commands' pixel work on a 1920 x 1080 work picture: the soft key of
// the key, the low-pass filter of the fill and the self key's combination,
// beside ImageMagick's "convert -blur" on the same picture as a yardstick (a
// Gaussian blur run as a subprocess, file read and write included: not the
// same operation), in alternating pairs, with the median and spread of each ratio.
#include "studio/formatting/KeyFilters.h"
#include "studio/formatting/SlateFilters.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include <memory>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

gdi::Dib picture()
{
    gdi::Dib dib(W, -H, 24);
    benchsupport::fillPattern(dib);
    return dib;
}

// A key with black holes, so the soft key finds edges everywhere.
gdi::Dib patchyKey()
{
    gdi::Dib dib = picture();
    benchsupport::punchHoles(dib);
    return dib;
}

// The same picture as a binary PPM (top line first, red green blue).
QByteArray ppm(const gdi::Dib& dib)
{
    QByteArray out = QByteArray("P6\n") + QByteArray::number(W) + ' ' + QByteArray::number(H) + "\n255\n";
    out.reserve(out.size() + W * H * 3);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* row = dib.row(y);
        for (int x = 0; x < W; ++x) {
            out.append(char(row[3 * x + 2]));
            out.append(char(row[3 * x + 1]));
            out.append(char(row[3 * x]));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.ppm"));
    const QString out = dir.filePath(QStringLiteral("out.ppm"));
    const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    {
        QFile f(in);
        if (convert.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(ppm(picture())) < 0) {
            std::fprintf(stderr, "ImageMagick's convert and a picture file are needed\n");
            return 1;
        }
    }
    const auto blur = benchsupport::wallClock([&] {
        return benchsupport::runProgram(convert, {in, QStringLiteral("-blur"), QStringLiteral("0x1"), out});
    });
    const gdi::Dib key = patchyKey();
    gdi::Dib fill = picture();
    benchsupport::registerPaired("SoftKey1920x1080", benchsupport::wallClock([&] {
                                     gdi::Dib k = key;
                                     formatting::softenKey(k);
                                     benchmark::DoNotOptimize(k.bits().data());
                                     return true;
                                 }),
                                 blur, benchsupport::pairCount(7));
    benchsupport::registerPaired("LowPass1920x1080", benchsupport::wallClock([&] {
                                     formatting::lowPassFilter(fill.bits(), W, H);
                                     benchmark::DoNotOptimize(fill.bits().data());
                                     return true;
                                 }),
                                 blur, benchsupport::pairCount(7));
    benchsupport::registerPaired("SelfKeyCombine1920x1080", benchsupport::wallClock([&] {
                                     auto combined = formatting::selfKeyCombine(fill.bits(), fill.bits());
                                     benchmark::DoNotOptimize(combined.data());
                                     return true;
                                 }),
                                 blur, benchsupport::pairCount(7));
    const auto summary = [] {
        std::printf("\nthe key command / convert -blur 0x1 on the same picture (a whole process):\n");
        benchsupport::printPaired("SoftKey1920x1080", "Soft Key (with the copy of the key)");
        benchsupport::printPaired("LowPass1920x1080", "Low-Pass filter");
        benchsupport::printPaired("SelfKeyCombine1920x1080", "self key combination");
    };
    return benchsupport::runWithOffscreenApplication(argc, argv, summary);
}

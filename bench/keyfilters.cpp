// The key commands' pixel work on a 1920 x 1080 work picture: the soft key of
// the key, the low-pass filter of the fill and the self key's combination,
// beside ImageMagick's "convert -blur" on the same picture as a yardstick (a
// Gaussian blur run as a subprocess, file read and write included: not the
// same operation). The ImageMagick case is skipped when convert is missing.
#include "studio/formatting/KeyFilters.h"
#include "studio/formatting/SlateFilters.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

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

void BM_SoftKey1920x1080(benchmark::State& state)
{
    const gdi::Dib source = patchyKey();
    for (auto _ : state) {
        state.PauseTiming();
        gdi::Dib key = source;
        state.ResumeTiming();
        formatting::softenKey(key);
        benchmark::DoNotOptimize(key.bits().data());
    }
    benchsupport::setBytesPerIteration(state, source.imageSize());
}
BENCHMARK(BM_SoftKey1920x1080)->Unit(benchmark::kMillisecond);

void BM_LowPass1920x1080(benchmark::State& state)
{
    gdi::Dib fill = picture();
    for (auto _ : state) {
        formatting::lowPassFilter(fill.bits(), W, H);
        benchmark::DoNotOptimize(fill.bits().data());
    }
    benchsupport::setBytesPerIteration(state, fill.imageSize());
}
BENCHMARK(BM_LowPass1920x1080)->Unit(benchmark::kMillisecond);

void BM_SelfKeyCombine1920x1080(benchmark::State& state)
{
    const gdi::Dib fill = picture();
    for (auto _ : state) {
        auto out = formatting::selfKeyCombine(fill.bits(), fill.bits());
        benchmark::DoNotOptimize(out.data());
    }
    benchsupport::setBytesPerIteration(state, fill.imageSize());
}
BENCHMARK(BM_SelfKeyCombine1920x1080)->Unit(benchmark::kMillisecond);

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

void BM_ImageMagickBlur1920x1080(benchmark::State& state)
{
    const QString convert =
        benchsupport::findProgram(state, QStringLiteral("convert"), "ImageMagick convert is not installed");
    if (convert.isEmpty())
        return;
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.ppm"));
    const QString out = dir.filePath(QStringLiteral("out.ppm"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(ppm(picture())) < 0) {
            state.SkipWithError("cannot write the picture");
            return;
        }
    }
    for (auto _ : state) {
        if (!benchsupport::runProgram(convert, {in, QStringLiteral("-blur"), QStringLiteral("0x1"), out})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    benchsupport::setBytesPerIteration(state, std::size_t(W) * H * 3);
}
BENCHMARK(BM_ImageMagickBlur1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// The formatting work: format and combine of the largest HD window
// (2048 x 1080), and the slate soft key and low-pass filter on 1920 x 1080,
// each beside a plain pass over the same bytes.
#include "studio/formatting/FormattedPictures.h"
#include "studio/formatting/SlateFilters.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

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

void BM_FormatAndCombine2048x1080(benchmark::State& state)
{
    const auto fill = picture(1920, 1080);
    const auto key = picture(1920, 1080);
    const formatting::FormatWindow window{2048, 1080, 0, 0};
    const auto placement = formatting::formatPlacement(window, 0, 0, 64);
    std::size_t size = 0;
    for (auto _ : state) {
        auto set = formatting::formatPictures(fill.get(), key.get(), placement);
        size = set.comboPixels.size();
        benchmark::DoNotOptimize(set.comboPixels.data());
    }
    benchsupport::setBytesPerIteration(state, size);
}
BENCHMARK(BM_FormatAndCombine2048x1080)->Unit(benchmark::kMillisecond);

// The same bytes touched once: two copies and one pass over them.
void BM_PlainPass2048x1080(benchmark::State& state)
{
    const std::size_t size = std::size_t(2048) * 3 * 1080;
    std::vector<std::uint8_t> a(size, 7), b(size, 9), fa(size), fb(size), out(size);
    for (auto _ : state) {
        std::memcpy(fa.data(), a.data(), size);
        std::memcpy(fb.data(), b.data(), size);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = std::uint8_t(fa[i] ^ fb[i]);
        benchmark::DoNotOptimize(out.data());
    }
    benchsupport::setBytesPerIteration(state, size);
}
BENCHMARK(BM_PlainPass2048x1080)->Unit(benchmark::kMillisecond);

void BM_SoftKey1920x1080(benchmark::State& state)
{
    const auto original = patchyKey(1920, 1080);
    gdi::Dib key = *original;
    for (auto _ : state) {
        state.PauseTiming();
        key = *original;
        state.ResumeTiming();
        formatting::softenKey(key);
        benchmark::DoNotOptimize(key.bits().data());
    }
    benchsupport::setBytesPerIteration(state, key.imageSize());
}
BENCHMARK(BM_SoftKey1920x1080)->Unit(benchmark::kMillisecond);

void BM_LowPass1920x1080(benchmark::State& state)
{
    const auto original = picture(1920, 1080);
    std::vector<std::uint8_t> buffer(original->bits().begin(), original->bits().end());
    for (auto _ : state) {
        formatting::lowPassFilter(buffer, 1920, 1080);
        benchmark::DoNotOptimize(buffer.data());
    }
    benchsupport::setBytesPerIteration(state, buffer.size());
}
BENCHMARK(BM_LowPass1920x1080)->Unit(benchmark::kMillisecond);

// One read-modify-write pass over the 1920 x 1080 bytes.
void BM_PlainPass1920x1080(benchmark::State& state)
{
    const auto original = picture(1920, 1080);
    std::vector<std::uint8_t> buffer(original->bits().begin(), original->bits().end());
    for (auto _ : state) {
        for (std::size_t i = 0; i + 3 < buffer.size(); ++i)
            buffer[i] = std::uint8_t((buffer[i] + buffer[i + 3]) >> 1);
        benchmark::DoNotOptimize(buffer.data());
    }
    benchsupport::setBytesPerIteration(state, buffer.size());
}
BENCHMARK(BM_PlainPass1920x1080)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Making the rows of a picture that are written whole next (a 1080i picture's
// 6 MB of 24-bit rows, and a 1080i pixel table of 1,080 rows of 1,920
// records), left as the memory holds them, beside malloc of the same bytes,
// which touches none of them either, in alternating pairs. Prints the medians
// and the median and spread of the ratio.
#include "bench/BenchSupport.h"
#include "platform/gdi/LargePages.h"
#include "studio/model/LogoPixelRecord.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kPictureBytes = std::size_t(1920) * 3 * 1080;
constexpr std::size_t kLines = 1080, kPixels = 1920;

bool makeRows()
{
    const gdi::RowBytes rows = gdi::unfilledBytes(kPictureBytes);
    benchmark::DoNotOptimize(rows.data());
    return rows.size() == kPictureBytes;
}

bool makeTable()
{
    const LogoPixelTable table = newLogoPixelTable(kLines, kPixels);
    benchmark::DoNotOptimize(table.back().data());
    return table.size() == kLines && table.back().size() == kPixels;
}

bool mallocBytes(std::size_t bytes)
{
    void* p = std::malloc(bytes);
    // As an input only: an operand the compiler may take as changed would be freed as changed.
    benchmark::DoNotOptimize(static_cast<const void*>(p));
    std::free(p);
    return p != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchsupport::registerPaired("UnfilledPictureRows6MB", benchsupport::wallClock(makeRows),
                                 benchsupport::wallClock([] { return mallocBytes(kPictureBytes); }),
                                 benchsupport::pairCount(51));
    benchsupport::registerPaired(
        "UnfilledPixelTable1080i", benchsupport::wallClock(makeTable),
        benchsupport::wallClock([] { return mallocBytes(kLines * kPixels * sizeof(LogoPixelRecord)); }),
        benchsupport::pairCount(51));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nrows left unfilled / malloc of the same bytes:\n");
    benchsupport::printPaired("UnfilledPictureRows6MB", "1080i picture rows, 6 MB");
    benchsupport::printPaired("UnfilledPixelTable1080i", "1080i pixel table, 1,080 x 1,920 records");
    return 0;
}

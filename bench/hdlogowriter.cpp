// Writing a full-frame 1920 x 1080 HD still logo with each series' writer,
// beside dd writing the same number of bytes to a file in the same folder
// (synced, as the atomic writer syncs). The ratio of the two writers' median
// times is printed at the end; for a steady figure run
//   bench_hdlogowriter --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include "studio/logofile/HdLogoWriter.h"

#include "bench/BenchSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct FullFrame {
    FullFrame()
        : fillDc(gdi::createCompatibleDC()), keyDc(gdi::createCompatibleDC()),
          fill(std::make_shared<gdi::Dib>(kWidth, kHeight, 24)), key(std::make_shared<gdi::Dib>(kWidth, kHeight, 24))
    {
        fillDc->selectBitmap(fill);
        keyDc->selectBitmap(key);
        benchsupport::fillPattern(*fill);
        for (std::uint8_t& b : key->bits())
            b = 255;
        benchsupport::fullFrameHdInput(in, fillDc.get(), keyDc.get(), kWidth, kHeight);
    }
    gdi::DcPtr fillDc, keyDc;
    gdi::DibPtr fill, key;
    HdLogoInput in;
};

FullFrame& frame()
{
    static FullFrame f;
    return f;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

qint64 lastFileSize = 56 + 3 * qint64(kWidth) * (kHeight - 1);
// The mean time and iteration count of each run, by writer. The runs of
// fewer iterations than the most are the library's trial runs that find the
// count: they are left out of the figure.
std::map<std::string, std::vector<std::pair<benchmark::IterationCount, double>>> runs;

double medianOfFullRuns(const std::vector<std::pair<benchmark::IterationCount, double>>& all)
{
    benchmark::IterationCount most = 0;
    for (const auto& [iterations, mean] : all)
        most = std::max(most, iterations);
    std::vector<double> v;
    for (const auto& [iterations, mean] : all)
        if (iterations == most)
            v.push_back(mean);
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

void BM_WriteHdLogo_FullFrame(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("plain.ovl"));
    FullFrame& f = frame();
    double mean = 0;
    benchsupport::timeEach(state, mean, [&] {
        const HdLogoResult r = WriteHdLogo(f.in, path);
        benchmark::DoNotOptimize(r.logo.size());
        return true;
    });
    runs["7200"].emplace_back(state.iterations(), mean);
    lastFileSize = QFileInfo(path).size();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * lastFileSize);
}
BENCHMARK(BM_WriteHdLogo_FullFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_WriteHdLogoWithLibrary_FullFrame(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("library.ovl"));
    FullFrame& f = frame();
    double mean = 0;
    benchsupport::timeEach(state, mean, [&] {
        HdLogoResult r = WriteHdLogoWithLibrary(f.in, path);
        benchmark::DoNotOptimize(r.logo.size());
        // The table goes back to the next save, as the studio's state hands it on.
        f.in.reusableRows = std::move(r.pixelRows);
        return true;
    });
    runs["7300"].emplace_back(state.iterations(), mean);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * QFileInfo(path).size());
}
BENCHMARK(BM_WriteHdLogoWithLibrary_FullFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_dd_SameBytes(benchmark::State& state)
{
    const QString dd = benchsupport::findProgram(state, QStringLiteral("dd"), "dd not found");
    if (dd.isEmpty())
        return;
    const QString path = folder().filePath(QStringLiteral("dd.bin"));
    const QStringList args{
        QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + path, QStringLiteral("bs=%1").arg(lastFileSize),
        QStringLiteral("count=1"),      QStringLiteral("conv=fsync"), QStringLiteral("status=none")};
    for (auto _ : state) {
        if (!benchsupport::runProgram(dd, args)) {
            state.SkipWithError("dd failed");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * lastFileSize);
}
BENCHMARK(BM_dd_SameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        benchsupport::Seconds seconds;
        for (const auto& [writer, times] : runs)
            seconds[writer] = medianOfFullRuns(times);
        benchsupport::printRatio(seconds, "ratio 7300-series writer / 7200-series writer (medians)", "7300", "7200");
    });
}

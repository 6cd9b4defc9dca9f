// The slate formatted into a 2048 x 1080 logo with the slate background on:
// render, mask, key and combined picture, as Send Slate runs it. Beside it a
// memcpy of the same bytes and ImageMagick's Multiply of the same fill and
// key, the tool one would use to combine the two pictures by hand.
#include "bench/BenchSupport.h"
#include "tests/studio/slatewizard/FakeSlateWizardHost.h"

#include "studio/slatewizard/frmSaveSlate.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double slateSeconds = 0;
double memcpySeconds = 0;
double magickSeconds = 0;

struct SlateBench {
    SlateBench()
    {
        s.VideoStandard = 2; // 1080i: the whole grid, 2048 x 1080 with the background on
        s.StandardScale = 4;
        for (int i = 0; i < 3; ++i) {
            SlateObject o;
            o.Layer = qint16(i + 1);
            o.FontName = QStringLiteral("DejaVu Sans");
            o.PointSize = 18;
            o.TextColor = 65535;
            o.BackColor = 255;
            o.Top = 20 + 80 * i;
            o.Left = 20;
            o.Bottom = 60 + 80 * i;
            o.Right = 400;
            o.Text = QStringLiteral("Tonight at nine: the slate line %1").arg(i + 1);
            o.Align = QStringLiteral("Left");
            s.SlateObjects.push_back(o);
        }
        host.slateBackground = true;
        host.canvasBack = 0x402010;
    }
    StudioState s;
    FakeSlateWizardHost host{s};
};

void SlateFormat(benchmark::State& state)
{
    SlateBench b;
    frmSaveSlate dialog(b.s, b.host);
    for (auto _ : state) {
        if (!dialog.sFormatSlate()) {
            state.SkipWithError("the slate did not format");
            return;
        }
        benchmark::ClobberMemory();
    }
    benchsupport::setBytesPerIteration(state, b.s.FormattedFillDib->imageSize());
}
BENCHMARK(SlateFormat)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(20));

void MemcpySameBytes(benchmark::State& state)
{
    const std::size_t size = std::size_t(gdi::dibRowStride(2048, 24)) * 1080;
    std::vector<std::uint8_t> a(size, 7), c(size);
    for (auto _ : state) {
        std::memcpy(c.data(), a.data(), size);
        benchmark::ClobberMemory();
    }
    benchsupport::setBytesPerIteration(state, size);
}
BENCHMARK(MemcpySameBytes)->Unit(benchmark::kMillisecond);

void ImageMagickMultiply(benchmark::State& state)
{
    const QString convert = benchsupport::findProgram(state, QStringLiteral("convert"), "ImageMagick is not installed");
    if (convert.isEmpty())
        return;
    SlateBench b;
    frmSaveSlate dialog(b.s, b.host);
    if (!dialog.sFormatSlate()) {
        state.SkipWithError("the slate did not format");
        return;
    }
    QTemporaryDir dir;
    const QString fill = dir.filePath(QStringLiteral("fill.bmp")), key = dir.filePath(QStringLiteral("key.bmp"));
    b.s.FormattedFillDib->toImage().save(fill);
    b.s.FormattedKeyDib->toImage().save(key);
    const QString out = dir.filePath(QStringLiteral("combo.bmp"));
    for (auto _ : state) {
        if (!benchsupport::runProgram(convert, {fill, key, QStringLiteral("-compose"), QStringLiteral("Multiply"),
                                                QStringLiteral("-composite"), out})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    benchsupport::setBytesPerIteration(state, b.s.FormattedFillDib->imageSize());
}
BENCHMARK(ImageMagickMultiply)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(5));

// Keeps each benchmark's mean time per iteration for the summary.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1e3; // milliseconds
            const std::string name = run.benchmark_name();
            if (name.rfind("SlateFormat", 0) == 0)
                slateSeconds = seconds;
            else if (name.rfind("MemcpySameBytes", 0) == 0)
                memcpySeconds = seconds;
            else if (name.rfind("ImageMagickMultiply", 0) == 0)
                magickSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    if (slateSeconds > 0 && memcpySeconds > 0)
        std::printf("slate format / memcpy of the same bytes: %.1f\n", slateSeconds / memcpySeconds);
    if (slateSeconds > 0 && magickSeconds > 0)
        std::printf("slate format / ImageMagick Multiply alone: %.2f\n", slateSeconds / magickSeconds);
    return 0;
}

// The slate formatted into a 2048 x 1080 logo with the slate background on:
// render, mask, key and combined picture, as Send Slate runs it. Beside it a
// memcpy of the same bytes in this process (the floor) and ImageMagick's
// Multiply of the same fill and key in a process of its own, the tool one
// would use to combine the two pictures by hand; in alternating pairs, with
// the median and spread of each ratio.
#include "bench/BenchSupport.h"
#include "tests/studio/slatewizard/FakeSlateWizardHost.h"

#include "studio/slatewizard/frmSaveSlate.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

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

constexpr int W = 2048;
constexpr int H = 1080;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended;
    const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    SlateBench b;
    frmSaveSlate dialog(b.s, b.host);
    QTemporaryDir dir;
    const QString fill = dir.filePath(QStringLiteral("fill.bmp")), key = dir.filePath(QStringLiteral("key.bmp")),
                  combo = dir.filePath(QStringLiteral("combo.bmp"));
    // The peer's pictures are the slate's own.
    if (convert.isEmpty() || !dialog.sFormatSlate() || !b.s.FormattedFillDib->toImage().save(fill)
        || !b.s.FormattedKeyDib->toImage().save(key)) {
        std::fprintf(stderr, "ImageMagick's convert and a formatted slate are needed\n");
        return 1;
    }
    const auto slate = benchsupport::wallClock([&] {
        const bool ok = dialog.sFormatSlate();
        benchmark::ClobberMemory();
        return ok && b.s.FormattedFillDib && b.s.FormattedFillDib->width() == W
               && b.s.FormattedFillDib->absHeight() == H && b.s.FormattedKeyDib && b.s.FormattedKeyDib->width() == W;
    });
    const std::size_t size = std::size_t(gdi::dibRowStride(W, 24)) * H;
    std::vector<std::uint8_t> from(size, 7), to(size);
    const auto copy = benchsupport::wallClock([&] {
        std::memcpy(to.data(), from.data(), size);
        benchmark::ClobberMemory();
        return to[size - 1] == 7;
    });
    const auto multiply = benchsupport::wallClock([&] {
        QFile::remove(combo);
        return benchsupport::runProgram(convert, {fill, key, QStringLiteral("-compose"), QStringLiteral("Multiply"),
                                                  QStringLiteral("-composite"), combo})
               && QFileInfo(combo).size() >= qint64(W) * H * 3;
    });
    benchsupport::registerPaired("SlateFormatVsMemcpy", slate, copy, benchsupport::pairCount(21));
    benchsupport::registerPaired("SlateFormatVsMultiply", slate, multiply, benchsupport::pairCount(7));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (benchsupport::pairedTimes().empty())
        return 0; // nothing ran (a listing)
    std::printf("\nslate format, 2048 x 1080 with the background:\n");
    benchsupport::printPaired("SlateFormatVsMemcpy", "slate format / memcpy of the same bytes");
    benchsupport::printPaired("SlateFormatVsMultiply", "slate format / convert -compose Multiply");
    return 0;
}

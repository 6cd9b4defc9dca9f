// Writing one 1080i analog clock logo with generated hands and its hands file
// (hands drawn, file built and both committed), beside dd writing 4 MiB of
// zeros to a file in the same folder, as the atomic writer syncs.
#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/ClockLogoInput.h"
#include "studio/logofile/HdLogoWriter.h"
#include "studio/model/StudioState.h"

#include "bench/BenchSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 256;

double oursSeconds = 0;
double ddSeconds = 0;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_ClockLogo1080iGeneratedWithHandsFile(benchmark::State& state)
{
    gdi::DcPtr fillDc = gdi::createCompatibleDC();
    gdi::DcPtr keyDc = gdi::createCompatibleDC();
    auto fill = std::make_shared<gdi::Dib>(kWidth, kHeight, 24);
    auto key = std::make_shared<gdi::Dib>(kWidth, kHeight, 24);
    fillDc->selectBitmap(fill);
    keyDc->selectBitmap(key);
    benchsupport::fillPattern(*fill);
    for (std::uint8_t& b : key->bits())
        b = 255;
    StudioState s;
    s.VideoStandard = 2;
    s.ACLKChoosen = true;
    s.AnalogClock = std::make_shared<clsAnalogClock>();
    s.AnalogClock->Ratio = 100;
    s.AnalogClock->ClockFormat = 2;
    s.AnalogClock->ClockRadius = 128;
    s.AnalogClock->Offset = 24;
    s.AnalogClock->GenerateAutoHands = true;
    s.AnalogClock->CreateOVHFile = true;
    const QString path = folder().filePath(QStringLiteral("clock.ovl"));
    benchsupport::timeEach(
        state, oursSeconds,
        [&] {
            HdLogoInput in;
            benchsupport::fullFrameHdInput(in, fillDc.get(), keyDc.get(), kWidth, kHeight);
            in.ACLKChoosen = true;
            analogClockInputFromState(in.clock, s);
            const HdLogoResult r = WriteHdLogoWithLibrary(in, path);
            return r.handsFile && r.handsFile->size() == 3342388;
        },
        "the write failed");
}

void BM_dd_4MiB(benchmark::State& state)
{
    const QString dd = benchsupport::findProgram(state, QStringLiteral("dd"), "dd not found");
    if (dd.isEmpty())
        return;
    const QString path = folder().filePath(QStringLiteral("f"));
    const QStringList args{QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + path, QStringLiteral("bs=1M"),
                           QStringLiteral("count=4"),      QStringLiteral("conv=fsync"), QStringLiteral("status=none")};
    benchsupport::timeEach(
        state, ddSeconds, [&] { return benchsupport::runProgram(dd, args); }, "the write failed");
}

} // namespace

BENCHMARK(BM_ClockLogo1080iGeneratedWithHandsFile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(5));
BENCHMARK(BM_dd_4MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(5));

int main(int argc, char** argv)
{
    const int rc = benchsupport::runWithOffscreenApplication(argc, argv);
    if (oursSeconds > 0 && ddSeconds > 0)
        std::printf("\nclock logo with hands file / dd 4 MiB: %.2f\n", oursSeconds / ddSeconds);
    return rc;
}

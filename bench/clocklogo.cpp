// Writing one 1080i analog clock logo with generated hands and its hands file
// (hands drawn, file built and both committed), beside dd writing 4 MiB of
// zeros to a file in the same folder and syncing it, as the atomic writer
// syncs; in alternating pairs, with the median and spread of the ratio.
#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/ClockLogoInput.h"
#include "studio/logofile/HdLogoWriter.h"
#include "studio/model/StudioState.h"

#include "bench/BenchSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 256;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A 256 x 256 picture in full frame and the clock of generated hands, with a hands file.
struct Clock {
    gdi::DcPtr fillDc = gdi::createCompatibleDC();
    gdi::DcPtr keyDc = gdi::createCompatibleDC();
    StudioState s;
    QString path = folder().filePath(QStringLiteral("clock.ovl"));

    Clock()
    {
        auto fill = std::make_shared<gdi::Dib>(kWidth, kHeight, 24);
        auto key = std::make_shared<gdi::Dib>(kWidth, kHeight, 24);
        fillDc->selectBitmap(fill);
        keyDc->selectBitmap(key);
        benchsupport::fillPattern(*fill);
        for (std::uint8_t& b : key->bits())
            b = 255;
        s.VideoStandard = 2;
        s.ACLKChoosen = true;
        s.AnalogClock = std::make_shared<clsAnalogClock>();
        s.AnalogClock->Ratio = 100;
        s.AnalogClock->ClockFormat = 2;
        s.AnalogClock->ClockRadius = 128;
        s.AnalogClock->Offset = 24;
        s.AnalogClock->GenerateAutoHands = true;
        s.AnalogClock->CreateOVHFile = true;
    }

    bool write()
    {
        HdLogoInput in;
        benchsupport::fullFrameHdInput(in, fillDc.get(), keyDc.get(), kWidth, kHeight);
        in.ACLKChoosen = true;
        analogClockInputFromState(in.clock, s);
        const HdLogoResult r = WriteHdLogoWithLibrary(in, path);
        return r.handsFile && r.handsFile->size() == 3342388;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const QString dd = QStandardPaths::findExecutable(QStringLiteral("dd"));
    if (dd.isEmpty()) {
        std::fprintf(stderr, "dd is needed\n");
        return 1;
    }
    const QString ddFile = folder().filePath(QStringLiteral("f"));
    const QStringList args{QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + ddFile,
                           QStringLiteral("bs=1M"),        QStringLiteral("count=4"),
                           QStringLiteral("conv=fsync"),   QStringLiteral("status=none")};
    // Made at the first run (the application is there by then), before its clock starts.
    std::unique_ptr<Clock> clock;
    const auto write = benchsupport::wallClock([&] { return clock->write() && QFileInfo(clock->path).size() > 0; });
    benchsupport::registerPaired(
        "ClockLogo1080iGeneratedWithHandsFile",
        [&] {
            if (!clock)
                clock = std::make_unique<Clock>();
            return write();
        },
        benchsupport::wallClock(
            [&] { return benchsupport::runProgram(dd, args) && QFileInfo(ddFile).size() == qint64(4) << 20; }),
        benchsupport::pairCount(7));
    return benchsupport::runWithOffscreenApplication(argc, argv, [&] {
        if (benchsupport::pairedTimes().empty())
            return; // nothing ran (a listing)
        std::printf("\n");
        benchsupport::printPaired("ClockLogo1080iGeneratedWithHandsFile",
                                  "clock logo with hands file / dd 4 MiB, fsync");
        clock.reset();
    });
}

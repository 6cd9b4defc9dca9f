// Writing a full-frame 1920 x 1080 HD still logo with each series' writer,
// beside dd writing as many bytes as its file has to a file in the same folder
// (synced, as the atomic writer syncs), and the 7300-series writer beside the
// 7200-series one; in alternating pairs, with the median and spread of each ratio.
#include "studio/logofile/HdLogoWriter.h"

#include "bench/BenchSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <map>
#include <utility>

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

QString logoPath(bool library)
{
    return folder().filePath(library ? QStringLiteral("library.ovl") : QStringLiteral("plain.ovl"));
}

// The length of the last file of each writer (7300 series: true).
std::map<bool, qint64> fileBytes;

// One save by the 7200-series writer or (library) the 7300-series writer, timed by the wall
// clock; the file checked to hold the logo built after the clock stops. The 7300 writer's pixel
// table goes back to the next save, as the studio's state hands it on.
double writeOnce(bool library)
{
    FullFrame& f = frame();
    const QString path = logoPath(library);
    HdLogoResult r;
    QElapsedTimer t;
    t.start();
    try {
        r = library ? WriteHdLogoWithLibrary(f.in, path) : WriteHdLogo(f.in, path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the write failed: %s\n", e.what());
        return -1;
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (library)
        f.in.reusableRows = std::move(r.pixelRows);
    QFile file(path);
    if (r.logo.isEmpty() || !file.open(QIODevice::ReadOnly) || file.readAll() != r.logo) {
        std::fprintf(stderr, "the file does not hold the logo built\n");
        return -1;
    }
    fileBytes[library] = r.logo.size();
    return seconds;
}

benchsupport::TimedRun writer(bool library)
{
    return [library] { return writeOnce(library); };
}

// dd writing as many bytes as the writer's file has (one write of it first when it has none
// yet), synced, as a whole process.
benchsupport::TimedRun dd(const QString& program, bool library)
{
    return [program, library] {
        if (fileBytes[library] == 0 && writeOnce(library) < 0)
            return -1.0;
        const qint64 bytes = fileBytes[library];
        const QString path = folder().filePath(QStringLiteral("dd.bin"));
        const QStringList args{QStringLiteral("if=/dev/zero"),     QStringLiteral("of=") + path,
                               QStringLiteral("bs=%1").arg(bytes), QStringLiteral("count=1"),
                               QStringLiteral("conv=fsync"),       QStringLiteral("status=none")};
        QElapsedTimer t;
        t.start();
        const bool ran = benchsupport::runProgram(program, args);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (!ran || QFileInfo(path).size() != bytes) {
            std::fprintf(stderr, "dd did not write the bytes\n");
            return -1.0;
        }
        return seconds;
    };
}

} // namespace

int main(int argc, char** argv)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dd"));
    if (program.isEmpty()) {
        std::fprintf(stderr, "dd is not installed\n");
        return 1;
    }
    benchsupport::registerPaired("WriteHdLogo7200_FullFrame_vs_dd", writer(false), dd(program, false),
                                 benchsupport::pairCount(15));
    benchsupport::registerPaired("WriteHdLogo7300_FullFrame_vs_dd", writer(true), dd(program, true),
                                 benchsupport::pairCount(15));
    benchsupport::registerPaired("WriteHdLogo7300_vs_7200_FullFrame", writer(true), writer(false),
                                 benchsupport::pairCount(15));
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (!benchsupport::pairedTimes().empty())
            std::printf("\na full-frame 1080i still logo:\n");
        benchsupport::printPaired("WriteHdLogo7200_FullFrame_vs_dd", "7200-series writer / dd of its bytes, synced");
        benchsupport::printPaired("WriteHdLogo7300_FullFrame_vs_dd", "7300-series writer / dd of its bytes, synced");
        benchsupport::printPaired("WriteHdLogo7300_vs_7200_FullFrame", "7300-series writer / 7200-series writer");
    });
}

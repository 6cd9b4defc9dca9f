// TIFF decoding beside Pillow: an LZW-compressed RGB TIFF of 4096 x 2048 (a
// gradient under noise, written by Pillow), decoded by the studio's picture
// decoder (LoadFile: the file read, the strips decoded by libtiff, the rows
// converted) and by Pillow's Image.open().load() on the same file, its decode
// timed inside its own process so that Python's start is not counted; in
// alternating pairs, with the median and spread of the ratio.
#include "studio/imaging/ImageDecoder.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString picture()
{
    return folder().filePath(QStringLiteral("lzw.tif"));
}

bool makePicture(int width, int height)
{
    const QString script =
        QStringLiteral("import random, sys\n"
                       "from PIL import Image\n"
                       "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
                       "rng = random.Random(1)\n"
                       "noise = Image.frombytes('L', (w, h), rng.randbytes(w * h)).point(lambda v: v // 8)\n"
                       "ramp = Image.linear_gradient('L').resize((w, h))\n"
                       "Image.merge('RGB', (ramp, noise, ramp.transpose(Image.Transpose.FLIP_LEFT_RIGHT)))"
                       ".save(sys.argv[1], compression='tiff_lzw')\n");
    return benchsupport::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), script, picture(), QString::number(width), QString::number(height)}, 120000);
}

double pillowDecode()
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, time\nfrom PIL import Image\nt = time.perf_counter()\n"
                                 "Image.open(sys.argv[1]).load()\nprint(time.perf_counter() - t)\n"),
                  picture()});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // The whole size in a timed run, a smaller one in the test run's once-over.
    if (!makePicture(4096, benchsupport::sized(2048, 256))) {
        std::fprintf(stderr, "Pillow could not write the picture\n");
        return 1;
    }
    benchsupport::registerPaired("DecodeLzwTiff", benchsupport::wallClock([] {
                                     const auto decoder = imaging::createImageDecoder();
                                     return decoder->LoadFile(picture()) == 1 && !decoder->PixelData().empty();
                                 }),
                                 [] { return pillowDecode(); });
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        benchsupport::printPaired("DecodeLzwTiff", "LZW TIFF decode / Pillow's Image.open().load()");
    });
}

// Each pixel pass of a 1920 x 1080 logo after its picture is decoded, beside a
// memcpy of the same bytes (the larger of what the pass reads and writes) into
// memory that is already mapped:
//   split    the decoded 32-bit rows into 24-bit colour and alpha rows
//   cut      the format window out of the fill and key, with the combined
//            picture, into the pictures of the format before and into new ones
//   convert  fill and key rows into the HD pixel records, a line at a time
//   encode   the records into the file's 3-byte samples, a line at a time
//   write    the file's bytes into the page cache (the disk sync is not a pass)
// The ratios are printed at the end.
#include "studio/formatting/FormattedPictures.h"
#include "studio/imaging/ImageDecoder.h"

#include "bench/BenchSupport.h"
#include "platform/gdi/Dib.h"
#include "platform/ycbcr/YCbCr.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kRowBytes = kWidth * 3;
constexpr std::size_t kPictureBytes = kRowBytes * kHeight;
constexpr std::size_t kRecordBytes = sizeof(ycbcr::PixelRecord) * kWidth * kHeight;

struct Pass {
    double seconds = 0;
    double yardstick = 0;
    std::size_t bytes = 0;
};
std::map<std::string, Pass> passes;

gdi::DibPtr picture()
{
    auto dib = std::make_shared<gdi::Dib>(kWidth, -kHeight, 24);
    benchsupport::fillPattern(*dib);
    return dib;
}

// A memcpy of `bytes` between buffers touched before the timing starts.
void BM_Memcpy(benchmark::State& state, const std::string& pass)
{
    const std::size_t bytes = passes[pass].bytes;
    std::vector<std::uint8_t> from(bytes, 5), to(bytes, 1);
    benchsupport::timeEach(state, passes[pass].yardstick, [&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        return true;
    });
    benchsupport::setBytesPerIteration(state, bytes);
}

void BM_Split(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, (x + y) & 255);
    }
    gdi::RowBytes colour, alpha;
    imaging::splitPictureRows(image, colour, &alpha);
    benchsupport::timeEach(state, passes["split"].seconds, [&] {
        imaging::splitPictureRows(image, colour, &alpha);
        benchmark::DoNotOptimize(alpha.data());
        return true;
    });
    // It reads 4 bytes a pixel and writes 6.
    passes["split"].bytes = 2 * kPictureBytes;
}

// The cut into the set of the format before (same window size), and into new pictures.
void cut(benchmark::State& state, const char* pass, bool reuse)
{
    const auto fill = picture();
    const auto key = picture();
    const auto placement = formatting::formatPlacement({kWidth, kHeight, 0, 0}, 0, 0, 0);
    formatting::FormattedSet set = formatting::formatPictures(fill.get(), key.get(), placement);
    benchsupport::timeEach(state, passes[pass].seconds, [&] {
        if (reuse)
            formatting::formatPictures(set, fill.get(), key.get(), placement);
        else
            set = formatting::formatPictures(fill.get(), key.get(), placement);
        benchmark::DoNotOptimize(set.comboPixels.data());
        return true;
    });
    // Two pictures copied, their rows twice more, and the combination.
    passes[pass].bytes = 5 * kPictureBytes;
}

void BM_Cut(benchmark::State& state)
{
    cut(state, "cut", true);
}

void BM_CutNewPictures(benchmark::State& state)
{
    cut(state, "cut new", false);
}

// Each line into one work row, as both HD writers convert.
void BM_Convert(benchmark::State& state)
{
    const auto fill = picture();
    const auto key = picture();
    std::vector<ycbcr::PixelRecord> row(kWidth);
    benchsupport::timeEach(state, passes["convert"].seconds, [&] {
        for (int y = 0; y < kHeight; ++y) {
            ycbcr::convertHdRow(*fill, *key, y, 0, kWidth, row.data());
            benchmark::DoNotOptimize(row.data());
        }
        return true;
    });
    passes["convert"].bytes = kRecordBytes;
}

// Each line from a work row just converted, as both HD writers encode: the
// rows of eight lines converted beforehand serve in turn.
void BM_Encode(benchmark::State& state)
{
    const auto fill = picture();
    const auto key = picture();
    constexpr int kRows = 8;
    std::vector<ycbcr::PixelRecord> rows(std::size_t(kWidth) * kRows);
    for (int y = 0; y < kRows; ++y)
        ycbcr::convertHdRow(*fill, *key, y, 0, kWidth, rows.data() + std::size_t(y) * kWidth);
    std::vector<std::uint8_t> samples(kPictureBytes, 1);
    benchsupport::timeEach(state, passes["encode"].seconds, [&] {
        for (int y = 0; y < kHeight; ++y)
            ycbcr::encodeHdLine(rows.data() + std::size_t(y % kRows) * kWidth, kWidth,
                                samples.data() + std::size_t(y) * kRowBytes);
        benchmark::DoNotOptimize(samples.data());
        return true;
    });
    passes["encode"].bytes = kRecordBytes;
}

void BM_Write(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray logo(qsizetype(kPictureBytes), '\x5a');
    QFile file(dir.filePath(QStringLiteral("logo.ovl")));
    benchsupport::timeEach(
        state, passes["write"].seconds,
        [&] {
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            const bool ok = file.write(logo) == logo.size();
            file.close();
            return ok;
        },
        "the logo could not be written");
    passes["write"].bytes = kPictureBytes;
}

void printRatios()
{
    std::printf("\n%-10s %10s %12s %12s %8s\n", "pass", "MB", "pass ms", "memcpy ms", "ratio");
    for (const char* name : {"split", "cut", "cut new", "convert", "encode", "write"}) {
        const Pass& p = passes[name];
        if (p.seconds > 0 && p.yardstick > 0)
            std::printf("%-10s %10.1f %12.2f %12.2f %8.2f\n", name, double(p.bytes) / 1e6, p.seconds * 1e3,
                        p.yardstick * 1e3, p.seconds / p.yardstick);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (auto [name, pass, fn] :
         {std::tuple{"Split1920x1080", "split", &BM_Split}, std::tuple{"Cut1920x1080", "cut", &BM_Cut},
          std::tuple{"CutNewPictures1920x1080", "cut new", &BM_CutNewPictures},
          std::tuple{"Convert1920x1080", "convert", &BM_Convert}, std::tuple{"Encode1920x1080", "encode", &BM_Encode},
          std::tuple{"Write1920x1080", "write", &BM_Write}}) {
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);
        const std::string p = pass;
        std::string yardstick = std::string("Memcpy_") + pass;
        std::replace(yardstick.begin(), yardstick.end(), ' ', '_');
        benchmark::RegisterBenchmark(yardstick.c_str(), [p](benchmark::State& s) { BM_Memcpy(s, p); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return benchsupport::runWithOffscreenApplication(argc, argv, printRatios);
}

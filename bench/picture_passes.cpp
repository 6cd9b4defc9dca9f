// Each pixel pass of a 1920 x 1080 logo after its picture is decoded, beside a
// memcpy of the same bytes (the larger of what the pass reads and writes) into
// memory that is already mapped:
//   split    the decoded 32-bit rows into 24-bit colour and alpha rows
//   cut      the format window out of the fill and key, with the combined
//            picture, into the pictures of the format before and into new ones
//   convert  fill and key rows into the HD pixel records, a line at a time
//   encode   the records into the file's 3-byte samples, a line at a time
//   write    the file's bytes into the page cache (the disk sync is not a pass)
// Each pass and its memcpy run in alternating pairs, in this process (neither's time includes the
// other's), with the median and spread of each ratio printed at the end.
#include "studio/formatting/FormattedPictures.h"
#include "studio/imaging/ImageDecoder.h"

#include "bench/BenchSupport.h"
#include "platform/gdi/Dib.h"
#include "platform/ycbcr/YCbCr.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kRowBytes = kWidth * 3;
constexpr std::size_t kPictureBytes = kRowBytes * kHeight;
constexpr std::size_t kRecordBytes = sizeof(ycbcr::PixelRecord) * kWidth * kHeight;

// Builds a run's buffers and gives the run; called before the first run's clock starts.
using Make = std::function<std::function<bool()>()>;

// A pass and its memcpy. The buffers of one comparison at a time are kept: the last one's are
// dropped when the next one's are built.
struct Comparison {
    Make pass, yardstick;
    std::function<bool()> passRun, yardstickRun;
};

Comparison*& built()
{
    static Comparison* current = nullptr;
    return current;
}

// The run of one side of c, timed by the wall clock, the buffers of both sides built first.
benchsupport::TimedRun timed(const std::shared_ptr<Comparison>& c, bool pass)
{
    return [c, pass] {
        if (built() != c.get()) {
            if (Comparison* last = built())
                last->passRun = last->yardstickRun = nullptr;
            c->passRun = c->pass();
            c->yardstickRun = c->yardstick();
            built() = c.get();
        }
        const std::function<bool()>& run = pass ? c->passRun : c->yardstickRun;
        QElapsedTimer t;
        t.start();
        const bool ok = run();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        return ok ? seconds : -1.0;
    };
}

gdi::DibPtr picture()
{
    auto dib = std::make_shared<gdi::Dib>(kWidth, -kHeight, 24);
    benchsupport::fillPattern(*dib);
    return dib;
}

// A memcpy of `bytes` between buffers touched before the timing starts.
Make memcpyOf(std::size_t bytes)
{
    return [bytes] {
        auto from = std::make_shared<std::vector<std::uint8_t>>(bytes, 5);
        auto to = std::make_shared<std::vector<std::uint8_t>>(bytes, 1);
        return [from, to, bytes] {
            std::memcpy(to->data(), from->data(), bytes);
            benchmark::DoNotOptimize(to->data());
            return true;
        };
    };
}

std::function<bool()> split()
{
    auto image = std::make_shared<QImage>(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, (x + y) & 255);
    }
    auto colour = std::make_shared<gdi::RowBytes>();
    auto alpha = std::make_shared<gdi::RowBytes>();
    imaging::splitPictureRows(*image, *colour, alpha.get());
    return [image, colour, alpha] {
        imaging::splitPictureRows(*image, *colour, alpha.get());
        benchmark::DoNotOptimize(alpha->data());
        return colour->size() == kPictureBytes;
    };
}

// The cut into the set of the format before (same window size), or into new pictures.
Make cut(bool reuse)
{
    return [reuse] {
        const auto fill = picture();
        const auto key = picture();
        const auto placement = formatting::formatPlacement({kWidth, kHeight, 0, 0}, 0, 0, 0);
        auto set =
            std::make_shared<formatting::FormattedSet>(formatting::formatPictures(fill.get(), key.get(), placement));
        return std::function<bool()>([fill, key, placement, set, reuse] {
            if (reuse)
                formatting::formatPictures(*set, fill.get(), key.get(), placement);
            else
                *set = formatting::formatPictures(fill.get(), key.get(), placement);
            benchmark::DoNotOptimize(set->comboPixels.data());
            return set->fill && set->key;
        });
    };
}

// Each line into one work row, as both HD writers convert.
std::function<bool()> convert()
{
    const auto fill = picture();
    const auto key = picture();
    auto row = std::make_shared<std::vector<ycbcr::PixelRecord>>(kWidth);
    return [fill, key, row] {
        for (int y = 0; y < kHeight; ++y) {
            ycbcr::convertHdRow(*fill, *key, y, 0, kWidth, row->data());
            benchmark::DoNotOptimize(row->data());
        }
        return true;
    };
}

// Each line from a work row just converted, as both HD writers encode: the
// rows of eight lines converted beforehand serve in turn.
std::function<bool()> encode()
{
    const auto fill = picture();
    const auto key = picture();
    constexpr int kRows = 8;
    auto rows = std::make_shared<std::vector<ycbcr::PixelRecord>>(std::size_t(kWidth) * kRows);
    for (int y = 0; y < kRows; ++y)
        ycbcr::convertHdRow(*fill, *key, y, 0, kWidth, rows->data() + std::size_t(y) * kWidth);
    auto samples = std::make_shared<std::vector<std::uint8_t>>(kPictureBytes, 1);
    return [rows, samples] {
        for (int y = 0; y < kHeight; ++y)
            ycbcr::encodeHdLine(rows->data() + std::size_t(y % kRows) * kWidth, kWidth,
                                samples->data() + std::size_t(y) * kRowBytes);
        benchmark::DoNotOptimize(samples->data());
        return true;
    };
}

std::function<bool()> writeLogo()
{
    auto dir = std::make_shared<QTemporaryDir>();
    auto logo = std::make_shared<QByteArray>(qsizetype(kPictureBytes), '\x5a');
    auto file = std::make_shared<QFile>(dir->filePath(QStringLiteral("logo.ovl")));
    return [dir, logo, file] {
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool ok = file->write(*logo) == logo->size();
        file->close();
        return ok && file->size() == logo->size();
    };
}

struct PassEntry {
    const char* name;  // of the comparison
    const char* label; // as printed
    Make make;
    std::size_t bytes; // the larger of what the pass reads and writes: the memcpy's
};

const std::vector<PassEntry>& passTable()
{
    // The split reads 4 bytes a pixel and writes 6; the cut copies two pictures, their rows
    // twice more, and the combination.
    static const std::vector<PassEntry> table{
        {"Split1920x1080_vs_Memcpy", "split", split, 2 * kPictureBytes},
        {"Cut1920x1080_vs_Memcpy", "cut", cut(true), 5 * kPictureBytes},
        {"CutNewPictures1920x1080_vs_Memcpy", "cut new", cut(false), 5 * kPictureBytes},
        {"Convert1920x1080_vs_Memcpy", "convert", convert, kRecordBytes},
        {"Encode1920x1080_vs_Memcpy", "encode", encode, kRecordBytes},
        {"Write1920x1080_vs_Memcpy", "write", writeLogo, kPictureBytes}};
    return table;
}

void printRatios()
{
    if (!benchsupport::pairedTimes().empty())
        std::printf("\nthe pass / a memcpy of its bytes into mapped memory:\n");
    for (const PassEntry& p : passTable()) {
        const std::string what = std::string(p.label) + " (" + std::to_string((p.bytes + 500000) / 1000000) + " MB)";
        benchsupport::printPaired(p.name, what.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const PassEntry& p : passTable()) {
        const auto c = std::make_shared<Comparison>(Comparison{p.make, memcpyOf(p.bytes), {}, {}});
        benchsupport::registerPaired(p.name, timed(c, true), timed(c, false), benchsupport::pairCount(15));
    }
    return benchsupport::runWithOffscreenApplication(argc, argv, printRatios);
}

#include "studio/imaging/ImageDecoder.h"
#include "studio/imaging/PictureReaders.h"

#include "tests/studio/imaging/PictureTable.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

#include "platform/Sanitizers.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

QImage noise(int width, int height, QImage::Format format, unsigned seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, rng());
    return image.convertToFormat(format);
}

// What the decoder hands over, beside the same file through Qt's reader and
// the row split.
struct Decoded {
    std::int16_t result = 0;
    std::int32_t width = 0, height = 0, depth = 0;
    gdi::RowBytes colour, alpha;
};

Decoded decode(const QString& path)
{
    const auto decoder = imaging::createImageDecoder();
    Decoded d;
    d.result = decoder->LoadFile(path);
    d.width = decoder->Width();
    d.height = decoder->Height();
    d.depth = decoder->DepthCode();
    d.colour = decoder->PixelData();
    d.alpha = decoder->AlphaData();
    return d;
}

Decoded throughQt(const QString& path)
{
    Decoded d;
    QImage image(path);
    if (image.isNull())
        return d;
    d.result = 1;
    d.depth = image.hasAlphaChannel() ? imaging::kDepth32 : imaging::kDepth24;
    image = image.convertToFormat(d.depth == imaging::kDepth32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    d.width = image.width();
    d.height = image.height();
    imaging::splitPictureRows(image, d.colour, d.depth == imaging::kDepth32 ? &d.alpha : nullptr);
    return d;
}

} // namespace

TEST(ImageDecoder, PngFilesOfEveryKindGiveQtsPixels)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QImage image;
    };
    QImage linear = noise(13, 5, QImage::Format_ARGB32, 7);
    linear.setColorSpace(QColorSpace::SRgbLinear); // a gamma chunk the pixels do not follow
    QImage palette = noise(9, 4, QImage::Format_ARGB32, 8).convertToFormat(QImage::Format_Indexed8);
    const Case cases[] = {
        {"rgba", noise(13, 5, QImage::Format_ARGB32, 1)},
        {"rgb", noise(13, 5, QImage::Format_RGB32, 2)},
        {"one pixel wide", noise(1, 3, QImage::Format_ARGB32, 3)},
        {"with a colour space", linear},
        {"16-bit", noise(6, 3, QImage::Format_RGBA64, 4)},
        {"grey", noise(7, 3, QImage::Format_Grayscale8, 5)},
        {"palette", palette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        ASSERT_TRUE(c.image.save(path, "PNG"));
        const Decoded ours = decode(path);
        const Decoded qt = throughQt(path);
        ASSERT_EQ(ours.result, 1);
        EXPECT_EQ(ours.width, qt.width);
        EXPECT_EQ(ours.height, qt.height);
        EXPECT_EQ(ours.depth, qt.depth);
        EXPECT_EQ(ours.colour, qt.colour);
        EXPECT_EQ(ours.alpha, qt.alpha);
    }
}

// The rows are not zero-filled before the pixels are written: a large
// picture's come from large pages, and only the bytes that pad each row to 4
// are zeroed.
TEST(ImageDecoder, LargePicturesRowsComeFromLargePagesAndEveryRowsPaddingIsZero)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int width, height;
        QImage::Format format;
        bool large;
    };
    const Case cases[] = {
        {"small rgba", 13, 5, QImage::Format_ARGB32, false},
        {"1080i wide by one, rgb", 1921, 1080, QImage::Format_RGB32, true},
        {"1080i wide by one, rgba", 1921, 1080, QImage::Format_ARGB32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.width, c.height, c.format);
        for (int y = 0; y < c.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < c.width; ++x)
                line[x] = qRgba(x, y, x ^ y, 255 - (x & 255)); // no zero byte
        }
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        ASSERT_TRUE(image.save(path, "PNG", 0));
        const Decoded ours = decode(path);
        ASSERT_EQ(ours.result, 1);
        const std::size_t used = std::size_t(c.width) * 3, stride = (used + 3) & ~std::size_t(3);
        const std::size_t alphaUsed = std::size_t(c.width), alphaStride = (alphaUsed + 3) & ~std::size_t(3);
        const bool alpha = c.format == QImage::Format_ARGB32;
        ASSERT_EQ(ours.colour.size(), stride * std::size_t(c.height));
        ASSERT_EQ(ours.alpha.size(), alpha ? alphaStride * std::size_t(c.height) : 0);
        EXPECT_EQ(ours.colour.get_allocator().arena() != nullptr, c.large);
        for (std::size_t y = 0; y < std::size_t(c.height); ++y) {
            for (std::size_t i = used; i < stride; ++i)
                ASSERT_EQ(ours.colour[y * stride + i], 0) << y;
            for (std::size_t i = alphaUsed; alpha && i < alphaStride; ++i)
                ASSERT_EQ(ours.alpha[y * alphaStride + i], 0) << y;
        }
    }
}

TEST(ImageDecoder, ACutOrDamagedPngIsRefusedWithNothingHandedOverAsByQt)
{
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.png"));
    ASSERT_TRUE(noise(64, 64, QImage::Format_ARGB32, 9).save(whole, "PNG"));
    const QByteArray bytes = testsupport::readFile(whole);
    QByteArray damaged = bytes;
    damaged[bytes.size() / 2] = char(damaged[bytes.size() / 2] ^ 0x55); // inside the pixel data
    for (const auto& [name, content] :
         {std::pair{"cut in its pixels", bytes.left(bytes.size() / 2)},
          std::pair{"without its end", bytes.left(bytes.size() - 12)}, std::pair{"damaged", damaged}}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("bad.png"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        const Decoded ours = decode(path);
        EXPECT_EQ(ours.result, 0);
        EXPECT_TRUE(ours.colour.empty());
        EXPECT_TRUE(ours.alpha.empty());
        EXPECT_EQ(throughQt(path).result, 0); // as Qt's reader refuses it
    }
}

TEST(ImageDecoder, MangledPngsAreReadOrRefusedAsQtDoes)
{
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.png"));
    ASSERT_TRUE(noise(16, 8, QImage::Format_ARGB32, 10).save(whole, "PNG"));
    const QByteArray bytes = testsupport::readFile(whole);
    std::mt19937 rng(11);
    const QString path = dir.filePath(QStringLiteral("mangled.png"));
    for (int i = 0; i < 150; ++i) {
        QByteArray mangled = bytes;
        for (int n = 1 + int(rng() % 4); n > 0; --n)
            mangled[qsizetype(rng() % std::uint32_t(mangled.size()))] = char(rng());
        if (i % 3 == 0)
            mangled.truncate(qsizetype(rng() % std::uint32_t(mangled.size())));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mangled);
        f.close();
        const Decoded ours = decode(path);
        const Decoded qt = throughQt(path);
        ASSERT_EQ(ours.result, qt.result) << i;
        if (ours.result == 1) {
            ASSERT_EQ(ours.colour, qt.colour) << i;
            ASSERT_EQ(ours.alpha, qt.alpha) << i;
        }
    }
}

namespace {

QString fixture(const char* name)
{
    return testsupport::dataPath(QStringLiteral("imaging/") + QLatin1String(name));
}

QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

void putLe(QByteArray& b, qsizetype at, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + i] = char(v >> (8 * i));
}

std::uint32_t crc32Of(QByteArrayView bytes)
{
    std::uint32_t c = 0xFFFFFFFF;
    for (char ch : bytes) {
        c ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

QByteArray be32Bytes(std::uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return be32Bytes(std::uint32_t(data.size())) + typed + be32Bytes(crc32Of(typed));
}

// Small files, made by hand, whose headers claim far more pixels than their
// bytes can hold, each within the decoder's size limits.
struct Claim {
    const char* name;
    QByteArray bytes;
};

std::vector<Claim> hugeClaims()
{
    // 14 + 40 header bytes and two of pixels: a 24-bit BMP of 16,711,751 x 2.
    QByteArray bmp(56, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLe(bmp, 2, 56, 4);
    putLe(bmp, 10, 54, 4);
    putLe(bmp, 14, 40, 4);
    putLe(bmp, 18, 16711751, 4);
    putLe(bmp, 22, 2, 4);
    putLe(bmp, 26, 1, 2);
    putLe(bmp, 28, 24, 2);

    // An 8-bit RGBA PNG of 8000 x 4000 whose one IDAT chunk holds 20 bytes.
    QByteArray ihdr = be32Bytes(8000) + be32Bytes(4000);
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray png =
        QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9) + QByteArray(11, '\0'))
        + pngChunk("IEND", {});

    // A baseline grey JPEG of 8000 x 4000 (500,000 blocks) with 8 bytes of scan.
    QByteArray jpeg("\xFF\xD8\xFF\xDB\x00\x43\x00", 7);
    jpeg += QByteArray(64, '\x01');
    jpeg += QByteArray("\xFF\xC0\x00\x0B\x08\x0F\xA0\x1F\x40\x01\x01\x11\x00", 13);
    jpeg += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    jpeg += QByteArray(8, '\0');
    jpeg += QByteArray("\xFF\xD9", 2);

    // A GIF of 8000 x 4000 whose image has 4 bytes of data.
    QByteArray gif("GIF89a", 6);
    gif += QByteArray("\x40\x1F\xA0\x0F\x80\x00\x00", 7);
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += QByteArray("\x2C\x00\x00\x00\x00\x40\x1F\xA0\x0F\x00", 10);
    gif += QByteArray("\x02\x04\x84\x01\x00\x05\x00\x3B", 8);
    return {{"bmp", bmp}, {"png", png}, {"jpg", jpeg}, {"gif", gif}};
}

using testsupport::peakKilobytes;
using testsupport::resetPeakKilobytes;

constexpr const char* ClaimsChild = "ORVANE_DECODER_CLAIMS_CHILD";

} // namespace

// Whole pictures of every format decode; lossless ones give the pixels of the
// same picture read from its PNG (ImageMagick wrote them all from it), the
// 4-bit RLE BMP, written by hand, the pixels its script describes.
TEST(ImageDecoder, WholePicturesOfEveryFormatAreRead)
{
    const Decoded truth = decode(fixture("rgb100.png"));
    ASSERT_EQ(truth.result, 1);
    ASSERT_EQ(truth.width, 100);
    gdi::RowBytes rle4Truth(truth.colour.size());
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const int i = (x / 7 + y / 5) % 16;
            std::uint8_t* p = rle4Truth.data() + std::size_t(y) * 300 + std::size_t(x) * 3;
            p[0] = std::uint8_t(8 * i); // blue
            p[1] = std::uint8_t(255 - 16 * i);
            p[2] = std::uint8_t(16 * i); // red
        }
    struct Case {
        const char* name;
        const gdi::RowBytes* pixels; // nothing for a lossy format
    };
    const Case cases[] = {
        {"rgb100.bmp", &truth.colour}, {"rgb100_rle8.bmp", &truth.colour},  {"rgb100_rle4.bmp", &rle4Truth},
        {"rgb100.gif", &truth.colour}, {"rgb100.tif", &truth.colour},       {"rgb100.ico", &truth.colour},
        {"rgb100.jpg", nullptr},       {"rgb100_progressive.jpg", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(fixture(c.name));
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.width, 100);
        EXPECT_EQ(d.height, 100);
        ASSERT_EQ(d.colour.size(), truth.colour.size());
        if (c.pixels) {
            EXPECT_TRUE(d.colour == *c.pixels);
        }
        EXPECT_EQ(imaging::measurePicture(fixture(c.name)), QSize(100, 100));
    }
}

// A picture cut inside its pixel data is refused, whatever its format, and
// nothing is handed over: Qt's readers take a cut BMP, JPEG or GIF whole.
TEST(ImageDecoder, APictureCutInsideItsPixelsIsRefused)
{
    QTemporaryDir dir;
    const char* names[] = {"rgb100.bmp", "rgb100_rle8.bmp", "rgb100_rle4.bmp", "rgb100.jpg", "rgb100_progressive.jpg",
                           "rgb100.gif", "rgb100.tif",      "rgb100.ico",      "rgb100.png"};
    for (const char* name : names) {
        const QByteArray whole = testsupport::readFile(fixture(name));
        ASSERT_FALSE(whole.isEmpty()) << name;
        for (int percent : {60, 90}) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(percent) + "%");
            const QString path = writeBytes(dir, QStringLiteral("cut.") + QFileInfo(QLatin1String(name)).suffix(),
                                            whole.left(whole.size() * percent / 100));
            const Decoded d = decode(path);
            EXPECT_EQ(d.result, 0);
            EXPECT_TRUE(d.colour.empty());
            EXPECT_TRUE(d.alpha.empty());
            // TIFF and ICO readers may find a cut only when they decode.
            if (!QByteArray(name).endsWith(".tif") && !QByteArray(name).endsWith(".ico")) {
                EXPECT_FALSE(imaging::measurePicture(path));
            }
        }
    }
    // One byte short of the last row is a cut too; a JPEG one byte short of its
    // end marker holds all its data and is read as one without the marker.
    const QString bmp =
        writeBytes(dir, QStringLiteral("short.bmp"), testsupport::readFile(fixture("rgb100.bmp")).chopped(1));
    EXPECT_EQ(decode(bmp).result, 0);
    const QString jpeg =
        writeBytes(dir, QStringLiteral("short.jpg"), testsupport::readFile(fixture("rgb100.jpg")).chopped(1));
    const Decoded shortJpeg = decode(jpeg);
    EXPECT_EQ(shortJpeg.result, 1);
    EXPECT_TRUE(shortJpeg.colour == decode(fixture("rgb100.jpg")).colour);
}

// A file whose header claims more pixels than its bytes can hold is refused
// before its picture is made: in a process of its own, the decodes of all of
// them leave its peak memory within a few megabytes.
TEST(ImageDecoder, AClaimBeyondWhatTheBytesCanHoldIsRefusedWithoutItsMemory)
{
    QTemporaryDir dir;
    std::vector<QString> paths;
    for (const Claim& c : hugeClaims())
        paths.push_back(writeBytes(dir, QStringLiteral("claim.") + QLatin1String(c.name), c.bytes));
    if (qEnvironmentVariableIsSet(ClaimsChild)) {
        const long before = peakKilobytes();
        for (const QString& path : paths) {
            EXPECT_EQ(decode(path).result, 0) << path.toStdString();
            EXPECT_FALSE(imaging::measurePicture(path)) << path.toStdString();
        }
        const long grown = peakKilobytes() - before;
        EXPECT_LT(grown, 24 * 1024) << "the peak grew by " << grown << " kB";
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ClaimsChild), QStringLiteral("1"));
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ImageDecoder.AClaimBeyondWhatTheBytesCanHoldIsRefusedWithoutItsMemory")});
    ASSERT_TRUE(child.waitForFinished(2 * testsupport::kEventWaitMs));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

namespace {

// The expected pixels as the decoder's rows: blue, green, red, rows padded to 4.
gdi::RowBytes expectedColour(const picturetable::Expected& e)
{
    const std::size_t stride = (std::size_t(e.width) * 3 + 3) & ~std::size_t(3);
    gdi::RowBytes rows(stride * std::size_t(e.height), 0);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            std::uint8_t* p = rows.data() + stride * std::size_t(y) + 3 * std::size_t(x);
            p[0] = e.blue(x, y);
            p[1] = e.green(x, y);
            p[2] = e.red(x, y);
        }
    return rows;
}

// The expected alpha as the decoder's alpha rows: a byte a pixel, rows padded to 4.
gdi::RowBytes expectedAlpha(const picturetable::Expected& e)
{
    const std::size_t stride = (std::size_t(e.width) + 3) & ~std::size_t(3);
    gdi::RowBytes rows(stride * std::size_t(e.height), 0);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x)
            rows[stride * std::size_t(y) + std::size_t(x)] = e.alphaAt(x, y);
    return rows;
}

// The first pixel where two row arrays differ, for the failure's message.
std::string firstDifference(const gdi::RowBytes& ours, const gdi::RowBytes& truth, int width, std::size_t perPixel = 3)
{
    const std::size_t stride = (std::size_t(width) * perPixel + 3) & ~std::size_t(3);
    for (std::size_t i = 0; i < std::min(ours.size(), truth.size()); ++i)
        if (ours[i] != truth[i])
            return "first difference at x " + std::to_string(i % stride / perPixel) + ", y "
                   + std::to_string(i / stride) + ": " + std::to_string(ours[i]) + " for " + std::to_string(truth[i]);
    return "sizes " + std::to_string(ours.size()) + " and " + std::to_string(truth.size());
}

} // namespace

// Pictures written by outside tools come in with exactly the pixels their
// sources hold or an independent decoder reads; broken ones are refused with
// nothing handed over. The measured size is the decoded one.
TEST(ImageDecoder, ThePictureTableComesInAsOutsideDecodersReadIt)
{
    const std::vector<picturetable::Case> table = picturetable::cases();
    ASSERT_GT(table.size(), 40u) << "the picture table was not made";
    for (const picturetable::Case& c : table) {
        SCOPED_TRACE(QFileInfo(c.file).fileName().toStdString() + ": " + c.note.toStdString());
        const Decoded d = decode(c.file);
        if (!c.taken) {
            EXPECT_EQ(d.result, 0);
            EXPECT_TRUE(d.colour.empty());
            EXPECT_TRUE(d.alpha.empty());
            const auto decoder = imaging::createImageDecoder();
            decoder->LoadFile(c.file);
            EXPECT_EQ(decoder->Refusal(), c.tooLarge      ? imaging::PictureRefusal::TooLarge
                                          : c.unsupported ? imaging::PictureRefusal::Unsupported
                                          : c.colourSpace ? imaging::PictureRefusal::ColourSpace
                                                          : imaging::PictureRefusal::Corrupt);
            continue;
        }
        const picturetable::Expected e = picturetable::expected(c.file);
        ASSERT_GT(e.width, 0);
        EXPECT_EQ(d.result, 1);
        if (d.result != 1)
            continue;
        EXPECT_EQ(d.width, e.width);
        EXPECT_EQ(d.height, e.height);
        EXPECT_EQ(d.depth, e.alpha ? imaging::kDepth32 : imaging::kDepth24);
        const gdi::RowBytes colour = expectedColour(e);
        EXPECT_TRUE(d.colour == colour) << firstDifference(d.colour, colour, e.width);
        if (e.alpha) {
            const gdi::RowBytes alpha = expectedAlpha(e);
            EXPECT_TRUE(d.alpha == alpha) << firstDifference(d.alpha, alpha, e.width, 1);
        }
        EXPECT_EQ(imaging::measurePicture(c.file), QSize(e.width, e.height));
    }
}

// Files whose decoding the picture's size must bound, not what they repeat or
// inflate to. Each is refused by the bound that holds its work to the picture
// (the reason names it) before that work is done, and the peak memory of its
// read grows by little more than the picture: a progressive JPEG of 8192 x 4096
// whose last scan comes 1,000 times more, a 100 x 100 PNG whose image data
// inflates to 1 GiB, a 1 x 1 PNG under 1,000 text chunks of 7.9 MB each (taken,
// its text never inflated), and TIFFs whose tiles cover far more than the
// picture. A 16-bit PNG of 8192 x 4096, inside the size limit, comes in exact.
TEST(ImageDecoder, HostilePicturesAreRefusedAndLargeOnesReadWithinTheirSizesWork)
{
    // The JPEG and TIFF readers stand in their modules.
    const auto jpegReader = [](QByteArrayView f, imaging::PictureRead& o, bool m) {
        return imaging::readThroughModule(imaging::PictureFormat::Jpeg, f, o, m);
    };
    const auto tiffReader = [](QByteArrayView f, imaging::PictureRead& o, bool m) {
        return imaging::readThroughModule(imaging::PictureFormat::Tiff, f, o, m);
    };
    const QString folder = picturetable::madeFolder(true);
    ASSERT_FALSE(folder.isEmpty()) << "the hostile pictures were not made";
    struct Case {
        const char* name;
        bool (*read)(QByteArrayView, imaging::PictureRead&, bool);
        const char* bound; // what the refusal names; none: taken
        long width, height;
    };
    const Case cases[] = {
        {"repeated_scans.jpg", jpegReader, "progression", 8192, 4096},
        {"inflates_far.png", imaging::readPng, "far beyond its rows", 100, 100},
        {"text_chunks.png", imaging::readPng, nullptr, 1, 1},
        {"tiles_far_1.tif", tiffReader, "TIFF tiles of 1 x 1081344 cover", 8192, 1},
        {"tiles_far_16.tif", tiffReader, "TIFF tiles of 16 x 2162688 cover", 8192, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(QDir(folder).filePath(QLatin1String(c.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The peak is counted from here: what the reader itself holds at once.
        const long start = resetPeakKilobytes();
        imaging::PictureRead out;
        const bool taken = c.read(bytes, out, false);
        const long grown = peakKilobytes() - start;
        // The picture's colour rows and 4 MB: a 7.9 MB text chunk or a band of
        // far tiles inflated would show here.
        const long pictureKb = c.width * 3 * c.height / 1024;
        EXPECT_LT(grown, pictureKb + 4 * 1024) << "the peak grew by " << grown << " kB";
        if (!c.bound) {
            ASSERT_TRUE(taken) << out.reason.toStdString();
            ASSERT_EQ(out.colour.size(), 4u);
            EXPECT_EQ(out.colour[0], 0x30);
            EXPECT_EQ(out.colour[1], 0x20);
            EXPECT_EQ(out.colour[2], 0x10);
        } else {
            EXPECT_FALSE(taken);
            EXPECT_TRUE(out.reason.contains(QLatin1String(c.bound))) << out.reason.toStdString();
        }
        // The decoder's own road gives the same answer.
        EXPECT_EQ(decode(file.fileName()).result, c.bound ? 0 : 1);
    }
    const Decoded d = decode(QDir(folder).filePath(QStringLiteral("deep_8192x4096.png")));
    ASSERT_EQ(d.result, 1);
    ASSERT_EQ(d.width, 8192);
    ASSERT_EQ(d.height, 4096);
    EXPECT_EQ(d.depth, imaging::kDepth24);
    ASSERT_EQ(d.colour.size(), std::size_t(8192) * 3 * 4096);
    std::size_t wrong = 0;
    for (std::size_t y = 0; y < 4096; ++y) {
        const std::uint8_t* row = d.colour.data() + y * 8192 * 3;
        const std::uint8_t v = std::uint8_t(y % 256);
        for (std::size_t x = 0; x < 8192; ++x)
            wrong += row[3 * x] != 7 || row[3 * x + 1] != 255 - v || row[3 * x + 2] != v;
    }
    EXPECT_EQ(wrong, 0u);
}

// A picture another program cuts to half while it is read is refused as
// corrupt, decoded or measured, in every format; before, the file was mapped
// and the reader died of a bus error past the new end. A FIFO is not waited on.
TEST(ImageDecoder, APictureCutWhileReadIsRefusedAsCorruptAndAFifoIsNotRead)
{
    const QStringList large = picturetable::largePictures();
    ASSERT_EQ(large.size(), 5) << "the large pictures were not made";
    QTemporaryDir dir;
    for (const QString& picture : large) {
        SCOPED_TRACE(QFileInfo(picture).fileName().toStdString());
        ASSERT_EQ(decode(picture).result, 1);
        {
            picturetable::CutWhileRead cut(picture, dir.path());
            const auto decoder = imaging::createImageDecoder();
            EXPECT_EQ(decoder->LoadFile(cut.path()), 0);
            EXPECT_EQ(cut.cuts(), 1);
            EXPECT_EQ(decoder->Refusal(), imaging::PictureRefusal::Corrupt);
            EXPECT_TRUE(decoder->PixelData().empty());
        }
        {
            picturetable::CutWhileRead cut(picture, dir.path());
            imaging::PictureRefusal why = imaging::PictureRefusal::None;
            EXPECT_FALSE(imaging::measurePicture(cut.path(), &why));
            EXPECT_EQ(cut.cuts(), 1);
            EXPECT_EQ(why, imaging::PictureRefusal::Corrupt);
        }
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    const auto decoder = imaging::createImageDecoder();
    EXPECT_EQ(decoder->LoadFile(fifo), 0); // returns: no writer is waited for
    EXPECT_EQ(decoder->Refusal(), imaging::PictureRefusal::NotPicture);
}

namespace {

// Runs this test executable again with only `test`, with `marker` set in its environment; true when
// that one test passed there.
void passesInAProcessOfItsOwn(const char* test, const char* marker)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    ASSERT_TRUE(child.waitForFinished(2 * testsupport::kEventWaitMs));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test."))) << out.toStdString();
}

// Whether a library whose file name starts with `name` is mapped in this process.
bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + name);
}

} // namespace

// The JPEG, TIFF and GIF readers are modules, each loaded with the first picture of its kind
// with the codec library under it: a process that reads PNG and BMP loads none of them. In a
// process of its own, which has read no picture.
TEST(ImageDecoder, AReaderModuleIsLoadedWithTheFirstPictureOfItsKind)
{
    const QString folder = picturetable::madeFolder();
    ASSERT_FALSE(folder.isEmpty()) << "the pictures were not made";
    if (!qEnvironmentVariableIsSet("ORVANE_PICTURE_MODULES_CHILD"))
        return passesInAProcessOfItsOwn("ImageDecoder.AReaderModuleIsLoadedWithTheFirstPictureOfItsKind",
                                        "ORVANE_PICTURE_MODULES_CHILD");
    // The sanitizer tree loads libjpeg with the program (studio/CMakeLists.txt).
    const char* const codecs[] = {"libgif.", ORVANE_ADDRESS_SANITIZER ? nullptr : "libjpeg.", "libtiff."};
    for (const char* name : {"large.png", "pal8.bmp"})
        EXPECT_EQ(decode(QDir(folder).filePath(QLatin1String(name))).result, 1) << name;
    for (const char* codec : codecs)
        EXPECT_TRUE(!codec || !mapped(codec)) << codec;
    // libtiff needs libjpeg, so the TIFF comes last.
    const std::pair<const char*, const char*> firsts[] = {{"plain.gif", "liborvane_picture_gif.so"},
                                                          {"baseline.jpg", "liborvane_picture_jpeg.so"},
                                                          {"rgb.tif", "liborvane_picture_tiff.so"}};
    for (std::size_t i = 0; i < std::size(firsts); ++i) {
        SCOPED_TRACE(firsts[i].first);
        EXPECT_FALSE(mapped(firsts[i].second));
        EXPECT_TRUE(!codecs[i] || !mapped(codecs[i]));
        EXPECT_EQ(decode(QDir(folder).filePath(QLatin1String(firsts[i].first))).result, 1);
        EXPECT_TRUE(mapped(firsts[i].second));
        EXPECT_TRUE(!codecs[i] || mapped(codecs[i]));
    }
}

// Where a reader's module cannot be loaded, each picture of its kind is refused with a message
// that says so, and every other kind still reads. In a process of its own, which has loaded no
// module yet; the same pictures read in this process are the truth.
TEST(ImageDecoder, APictureWhoseReaderModuleIsMissingIsRefusedAndSaysSo)
{
    const QString folder = picturetable::madeFolder();
    ASSERT_FALSE(folder.isEmpty()) << "the pictures were not made";
    const char* const kinds[] = {"baseline.jpg", "rgb.tif", "plain.gif", "large.png", "pal8.bmp"};
    if (!qEnvironmentVariableIsSet("ORVANE_NO_PICTURE_MODULES_CHILD")) {
        for (const char* name : kinds)
            EXPECT_EQ(decode(QDir(folder).filePath(QLatin1String(name))).result, 1) << name;
        return passesInAProcessOfItsOwn("ImageDecoder.APictureWhoseReaderModuleIsMissingIsRefusedAndSaysSo",
                                        "ORVANE_NO_PICTURE_MODULES_CHILD");
    }
    QTemporaryDir empty;
    imaging::setPictureModuleFolder(empty.path());
    for (const char* name : kinds) {
        SCOPED_TRACE(name);
        const QString path = QDir(folder).filePath(QLatin1String(name));
        const auto decoder = imaging::createImageDecoder();
        const bool moduled = !QLatin1String(name).endsWith(QLatin1String(".png"))
                             && !QLatin1String(name).endsWith(QLatin1String(".bmp"));
        EXPECT_EQ(decoder->LoadFile(path), moduled ? 0 : 1);
        EXPECT_EQ(decoder->Refusal(), moduled ? imaging::PictureRefusal::NoReader : imaging::PictureRefusal::None);
    }
    // The user is told the reader is missing, not that the picture is damaged.
    EXPECT_NE(imaging::refusalMessage(imaging::PictureRefusal::NoReader, {}),
              imaging::refusalMessage(imaging::PictureRefusal::Corrupt, {}));
}

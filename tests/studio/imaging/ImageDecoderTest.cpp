#include "studio/imaging/ImageDecoder.h"

#include "tests/support/TestSupport.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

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
        const bool alpha = c.format == QImage::Format_ARGB32;
        ASSERT_EQ(ours.colour.size(), stride * std::size_t(c.height));
        ASSERT_EQ(ours.alpha.size(), alpha ? ours.colour.size() : 0);
        EXPECT_EQ(ours.colour.get_allocator().arena() != nullptr, c.large);
        for (std::size_t y = 0; y < std::size_t(c.height); ++y)
            for (std::size_t i = used; i < stride; ++i) {
                ASSERT_EQ(ours.colour[y * stride + i], 0) << y;
                if (alpha) {
                    ASSERT_EQ(ours.alpha[y * stride + i], 0) << y;
                }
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

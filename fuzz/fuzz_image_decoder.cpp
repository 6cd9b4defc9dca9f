// libFuzzer target of the picture decoder: any bytes in a file must give either
// a refusal with nothing handed over, or a picture of a size it may take whose
// rows are exactly as long as its size states, without a crash or a read past
// the end. Every file is first checked to hold the pixel data its header
// announces, then read by its format's reader (libpng, libjpeg-turbo, libtiff,
// giflib with our LZW decoder, our BMP and ICO readers). The measured size of a
// picture taken is its decoded size.
#include "studio/imaging/ImageDecoder.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QSize>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_image_decoder";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static QTemporaryDir dir;
    (void)offscreen;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const auto decoder = imaging::createImageDecoder();
    const std::int16_t result = decoder->LoadFile(path);
    const gdi::RowBytes colour = decoder->PixelData();
    const gdi::RowBytes alpha = decoder->AlphaData();
    if (result != 1) {
        if (!colour.empty() || !alpha.empty())
            __builtin_trap();
        return 0;
    }
    const std::int64_t w = decoder->Width(), h = decoder->Height();
    if (w <= 0 || h <= 0 || w * h > imaging::kDecoderMaxPixels)
        __builtin_trap();
    const std::size_t rows = std::size_t((w * 3 + 3) & ~std::int64_t(3)) * std::size_t(h);
    const std::size_t alphaRows = std::size_t((w + 3) & ~std::int64_t(3)) * std::size_t(h);
    if (colour.size() != rows || alpha.size() != (decoder->DepthCode() == imaging::kDepth32 ? alphaRows : 0))
        __builtin_trap();
    if (imaging::measurePicture(path) != QSize(int(w), int(h)) || imaging::checkPicture(path) != QSize(int(w), int(h)))
        __builtin_trap();
    return 0;
}

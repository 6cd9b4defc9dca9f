// Get Logo of the largest picture taken, with its alpha, as the road's memory
// sees it: what it holds at its peak, beside what it must hold.
#include "tests/studio/imaging/ImportTestHost.h"

#include "platform/Sanitizers.h"
#include "tests/support/EventWait.h"
#include "tests/support/PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using importtest::ImportFixture;

constexpr int Width = 8192;
constexpr int Height = 4096;
constexpr const char* CaseVariable = "ORVANE_LARGE_GET_LOGO_CASE";
constexpr const char* FolderVariable = "ORVANE_LARGE_GET_LOGO_FOLDER";

// The picture's levels: colour and alpha that change from pixel to pixel.
std::uint8_t level(int x, int y, int channel)
{
    switch (channel) {
    case 0: return std::uint8_t(x ^ y);       // blue
    case 1: return std::uint8_t(y * 3);       // green
    case 2: return std::uint8_t(x * 7 + y);   // red
    default: return std::uint8_t(x / 32 + y); // alpha
    }
}

// The picture as a PNG (written by Qt) and as a TGA stored bottom row first.
void writePictures(const QDir& folder)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    QByteArray tga(18 + qsizetype(Width) * Height * 4, '\0');
    tga[2] = 2;
    tga[12] = char(Width & 0xFF);
    tga[13] = char(Width >> 8);
    tga[14] = char(Height & 0xFF);
    tga[15] = char(Height >> 8);
    tga[16] = 32;
    tga[17] = 8;
    for (int y = 0; y < Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* out = reinterpret_cast<std::uint8_t*>(tga.data()) + 18 + std::size_t(Height - 1 - y) * Width * 4;
        for (int x = 0; x < Width; ++x) {
            line[x] = qRgba(level(x, y, 2), level(x, y, 1), level(x, y, 0), level(x, y, 3));
            for (int c = 0; c < 4; ++c)
                *out++ = level(x, y, c);
        }
    }
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("large.png")), "PNG", 80));
    QFile file(folder.filePath(QStringLiteral("large.tga")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(tga), tga.size());
}

struct Case {
    const char* file;
    bool overAPicture; // a Get Logo while a picture of that size is loaded
};
const Case Cases[] = {
    {"large.png", false},
    {"large.tga", false},
    {"large.png", true},
    {"large.tga", true},
};

class LargeGetLogo : public ImportFixture {
protected:
    void getLogo(const QString& path)
    {
        if (path.endsWith(QLatin1String(".tga")))
            importTga(path);
        else
            importImage(path);
    }
};

} // namespace

// Get Logo of an 8192 x 4096 picture with alpha, as a PNG and as a TGA, holds
// at its peak the three work pictures (fill, key and the two combined) and
// their quarter panes, and a few MB. Over a picture already loaded, whose
// pictures stay until the new one is read whole, it holds beyond them only the
// new rows: the colour, and the alpha at one byte a pixel. Each case runs in a
// process of its own, whose peak no earlier case has raised (under the address
// sanitizer with its quarantine off, so that a block freed is gone); the key
// and the fill are checked against the picture's own levels on a sample of rows.
TEST_F(LargeGetLogo, ThePeakIsTheWorkPicturesAndTheNewRows)
{
    const QByteArray child = qgetenv(CaseVariable);
    if (child.isEmpty()) {
        QTemporaryDir folder;
        writePictures(QDir(folder.path()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        environment.insert(QLatin1String(FolderVariable), folder.path());
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=0"));
        for (std::size_t i = 0; i < std::size(Cases); ++i) {
            SCOPED_TRACE(std::string(Cases[i].file) + (Cases[i].overAPicture ? " over a picture" : ""));
            environment.insert(QLatin1String(CaseVariable), QString::number(i));
            QProcess run;
            run.setProcessEnvironment(environment);
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=LargeGetLogo.ThePeakIsTheWorkPicturesAndTheNewRows")});
            ASSERT_TRUE(run.waitForFinished(2 * testsupport::kEventWaitMs));
            EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
        }
        return;
    }
    const Case c = Cases[child.toUInt()];
    const QString path = QDir(qEnvironmentVariable(FolderVariable)).filePath(QLatin1String(c.file));
    if (c.overAPicture) {
        getLogo(path);
        ASSERT_TRUE(s.PictureLoaded);
    }
    const long start = testsupport::resetPeakKilobytes();
    getLogo(path);
    const long grown = testsupport::peakKilobytes() - start;
    ASSERT_TRUE(s.PictureLoaded);
    ASSERT_TRUE(s.Is32Bit);
    ASSERT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_EQ(s.DibWidth, Width);
    ASSERT_EQ(std::abs(s.DibHeight), Height);

    const long pictureKb = long(std::size_t(Width) * 3 * Height / 1024);
    const long quarterKb = long(std::size_t(Width / 4) * 3 * (Height / 4) / 1024);
    const long alphaKb = long(std::size_t(Width) * Height / 1024);
    const long picturesKb = 3 * pictureKb + 3 * quarterKb;
    long boundKb = c.overAPicture ? pictureKb + alphaKb : picturesKb;
    // The sanitizer's shadow: an eighth of every byte allocated, the new
    // pictures that take the old ones' place included.
    if (ORVANE_ADDRESS_SANITIZER)
        boundKb += (c.overAPicture ? pictureKb + alphaKb + picturesKb : picturesKb) / 8;
    EXPECT_LT(grown, boundKb + 8 * 1024) << "the peak grew by " << grown << " kB";

    std::size_t wrong = 0;
    for (int y = 0; y < Height; y += 97)
        for (int x = 0; x < Width; ++x) {
            const gdi::ColorRef fill = s.FillBitmap->pixel(x, y);
            const gdi::ColorRef key = s.KeyBitmap->pixel(x, y);
            const std::uint8_t a = level(x, y, 3);
            wrong += fill != gdi::rgb(level(x, y, 2), level(x, y, 1), level(x, y, 0)) || key != gdi::rgb(a, a, a);
        }
    EXPECT_EQ(wrong, 0u);
}

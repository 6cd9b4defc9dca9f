#include "studio/logofile/LogoThumbnail.h"
#include "tests/support/EventWait.h"

#include "common/logofile/LogoFile.h"
#include "platform/fs/ByteWriter.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

namespace {

// A black work view of the standard's size with a red 40 x 20 logo at (left, top).
struct Pictures {
    Pictures(int width, int height, double left, double top)
    {
        background.setWidth(width);
        background.setHeight(height);
        background.setBackColor(gdi::Black);
        logo.setWidth(40);
        logo.setHeight(20);
        logo.setBackColor(gdi::rgb(255, 0, 0));
        logo.move(left, top);
    }
    gdi::PictureSurface background;
    gdi::PictureSurface logo;
};

QByteArray section(const ThumbnailElements& e, const Pictures& p, const logofile::PlacementBlock& placement = {})
{
    fs::ByteWriter out;
    std::vector<QString> reports;
    EXPECT_TRUE(
        WriteLogoThumbnail(out, e, placement, p.background, p.logo, [&](const QString& m) { reports.push_back(m); }));
    EXPECT_TRUE(reports.empty());
    return out.data();
}

// The thumbnail's pixels with a bitmap file header in front.
QByteArray asBmpFile(const QByteArray& pixels, int width, int height)
{
    fs::ByteWriter b;
    b.bytes("BM").u32le(std::uint32_t(54 + pixels.size())).u32le(0).u32le(54);
    b.u32le(40).i32le(width).i32le(height).u16le(1).u16le(24).u32le(0).u32le(std::uint32_t(pixels.size()));
    b.u32le(2835).u32le(2835).u32le(0).u32le(0);
    b.bytes(pixels);
    return b.data();
}

} // namespace

TEST(LogoThumbnail, LengthsAndSizesPerStandard)
{
    struct Case {
        std::int16_t standard;
        int width, height;
        const char* length;
        qsizetype size;
    };
    const Case cases[] = {
        {0, 720, 486, "0000a0dc", 41188},
        {1, 720, 576, "0000c0ec", 49396},
        {2, 1920, 1080, "0001796c", 96628},
        {3, 1280, 720, "0000a76c", 42868},
    };
    for (const Case& c : cases) {
        Pictures p(c.width, c.height, 100, 100);
        ThumbnailElements e;
        e.VideoStandard = c.standard;
        const QByteArray s = section(e, p);
        ASSERT_EQ(s.size(), c.size) << c.standard;
        EXPECT_EQ(s.left(4), QByteArray("THMB"));
        EXPECT_EQ(s.mid(4, 4).toHex(), QByteArray(c.length));
        EXPECT_EQ(s.mid(8, 4).toHex(), QByteArray("01") + QByteArray::number(c.standard, 16).rightJustified(2, '0')
                                           + QByteArray("0000")); // version, standard, logo, pad count 0
        // Every row ends in its zero bytes (the 525 rows: 429 pixel bytes and 3 zeros).
        const logofile::ThumbnailSize size = *logofile::thumbnailSize(c.standard);
        const int pad = size.rowBytes - 3 * size.width;
        for (int row = 0; row < size.height && pad > 0; ++row)
            ASSERT_EQ(s.mid(148 + qsizetype(row) * size.rowBytes + 3 * size.width, pad), QByteArray(pad, '\0'));
    }
}

TEST(LogoThumbnail, PictureOpensInImageToolsAtTheStandardsSize)
{
    // A red logo in the middle of a 1080i frame.
    Pictures p(1920, 1080, 960, 540);
    ThumbnailElements e;
    e.VideoStandard = 2;
    const QByteArray s = section(e, p);
    const QByteArray bmp = asBmpFile(s.mid(148), 239, 134);

    QImage image;
    ASSERT_TRUE(image.loadFromData(bmp, "BMP"));
    EXPECT_EQ(image.size(), QSize(239, 134));
    // Shrunk by 1920 / 239 across and 1080 / 134 down: the logo lands near (119, 67).
    EXPECT_EQ(image.pixelColor(121, 68), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(115, 68), QColor(0, 0, 0));

    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (identify.isEmpty())
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumbnail.bmp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();
    QProcess run;
    run.start(identify, {QStringLiteral("-format"), QStringLiteral("%wx%h"), path});
    ASSERT_TRUE(run.waitForFinished(testsupport::kEventWaitMs));
    EXPECT_EQ(run.readAllStandardOutput().trimmed(), QByteArray("239x134"));
}

TEST(LogoThumbnail, ElementRecords)
{
    Pictures p(1280, 720, 0, 0);
    ThumbnailElements e;
    e.VideoStandard = 3;
    logofile::PlacementBlock placement;
    placement.Logo_Top = 0x1234;
    placement.Logo_Quick = 10;

    // Nothing chosen: the three records are zero.
    QByteArray s = section(e, p, placement);
    EXPECT_EQ(s.mid(16, 20).toHex(), QByteArray("1234") + QByteArray(32, '0') + "000a");
    EXPECT_EQ(s.mid(36, 112), QByteArray(112, '\0'));

    TextLogoItem temperature;
    temperature.FormatBytes = QByteArray::fromHex("0002");
    temperature.HorizontalBytes = QByteArray::fromHex("0102");
    temperature.VerticalBytes = QByteArray::fromHex("0304");
    temperature.FontSizeBytes = QByteArray::fromHex("0001");
    temperature.ModeBytes = QByteArray::fromHex("0001");
    temperature.Color = 255; // red
    temperature.FontName = QStringLiteral("Default Font");
    TextLogoItem clock = temperature;
    clock.FontName = QStringLiteral("DejaVu Sans");
    e.TextChoosen = {true, true};
    e.temperature = &temperature;
    e.digitalClock = &clock;
    e.DClockTimeOffset = {1, 5, 30, 0};
    e.ACLKChoosen = true;
    e.analogClock = {2, 128, 3, 16711680, 0x00FF00, 0x123456};
    e.AclkTimeOffset = {0, 2, 0, 0};
    e.WorkspaceView = 4;
    s = section(e, p, placement);
    EXPECT_EQ(s.mid(10, 1).toHex(), QByteArray("03"));
    EXPECT_EQ(s.mid(36, 12).toHex(), QByteArray("010201020304"
                                                "0101"
                                                "ff000000"));
    EXPECT_EQ(s.mid(48, 32), QByteArray("Utopia-Regular") + QByteArray(18, '\0'));
    EXPECT_EQ(s.mid(80, 12).toHex(), QByteArray("010201020304"
                                                "0101"
                                                "ff000000"));
    EXPECT_EQ(s.mid(92, 32), QByteArray("DejaVu Sans") + QByteArray(21, '\0'));
    EXPECT_EQ(s.mid(124, 4).toHex(), QByteArray("01051e00"));
    EXPECT_EQ(s.mid(128, 20).toHex(), QByteArray("01028003"
                                                 "0000ff00"
                                                 "00ff0000"
                                                 "56341200"
                                                 "00020000"));

    // The shared decoder reads the same records back from a file.
    fs::ByteWriter file;
    logofile::writeHeader(file, {});
    logofile::writeFad4(file, {});
    file.bytes(s);
    logofile::writeEndMarker(file);
    logofile::writePlacement(file, placement);
    const logofile::LogoFileContents c = logofile::parseLogoFile(file.data());
    ASSERT_TRUE(c.thumbnail);
    EXPECT_EQ(c.thumbnail->placement, placement);
    EXPECT_EQ(c.thumbnail->temperature.Temperature_Color, 255u);
    EXPECT_EQ(c.thumbnail->analogClock.ACLK_HourColor, 16711680u);
    EXPECT_EQ(c.thumbnail->digitalClock.DClock_MinuteOffset, 30);
}

TEST(LogoThumbnail, SlateIsTheBackgroundAlone)
{
    Pictures p(720, 486, 0, 0);
    ThumbnailElements e;
    e.VideoStandard = 0;
    e.WorkspaceView = 1;
    const QByteArray s = section(e, p);
    EXPECT_EQ(s.mid(10, 1).toHex(), QByteArray("01"));
    EXPECT_EQ(s.mid(148), QByteArray(41040, '\0')); // the red logo is not drawn
    e.WorkspaceView = 0;
    EXPECT_NE(section(e, p).mid(148), QByteArray(41040, '\0'));
}

TEST(LogoThumbnail, FailureAppendsNothing)
{
    Pictures p(720, 486, 0, 0);
    ThumbnailElements e;
    fs::ByteWriter out;
    out.bytes("before");
    std::vector<QString> reports;
    auto report = [&](const QString& m) { reports.push_back(m); };

    e.WorkspaceView = 3; // the file utilities page has no picture
    EXPECT_FALSE(WriteLogoThumbnail(out, e, {}, p.background, p.logo, report));
    e.WorkspaceView = 0;
    e.VideoStandard = 7;
    EXPECT_FALSE(WriteLogoThumbnail(out, e, {}, p.background, p.logo, report));
    e.VideoStandard = 0;
    gdi::PictureSurface empty;
    EXPECT_FALSE(WriteLogoThumbnail(out, e, {}, empty, p.logo, report));

    EXPECT_EQ(out.data(), QByteArray("before"));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], QStringLiteral("Error in creating Logo Thumbnail"));
    EXPECT_EQ(thumbnailType(3), 255);
    EXPECT_EQ(thumbnailType(4), 3);
}

// The thumbnail is the background with the logo drawn on it whole, shrunk
// colour on colour: the same bytes for logos inside and across every edge,
// pictures smaller than the thumbnail and grounds of one colour.
TEST(LogoThumbnail, PixelsAreTheWholeCompositeShrunk)
{
    auto noise = [](gdi::PictureSurface& s, std::uint32_t seed) {
        const gdi::DibPtr& d = s.hdc().bitmap();
        for (int y = 0; y < d->absHeight(); ++y)
            for (int x = 0; x < d->width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                d->setPixel(x, y, gdi::ColorRef(seed >> 8) & 0xFFFFFF);
            }
    };
    struct Case {
        std::int16_t standard;
        int width, height;
        double left, top;
        int logoWidth, logoHeight;
        bool flatGround;
    } cases[] = {
        {1, 720, 576, 100, 80, 300, 200, false},   {0, 720, 486, -50.4, -30, 200, 100, false},
        {1, 720, 576, 650, 500.6, 200, 150, true}, {2, 1920, 1080, 0, 0, 1920, 1080, false},
        {3, 1280, 720, 1279, 719, 10, 10, false},  {1, 100, 60, 10, 5, 30, 40, false},
        {0, 720, 486, 300, -400, 50, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.standard << " " << c.left << "," << c.top);
        gdi::PictureSurface background;
        background.resize(c.width, c.height);
        background.setBackColor(gdi::rgb(20, 40, 60));
        if (!c.flatGround)
            noise(background, 7);
        gdi::PictureSurface logo;
        logo.resize(c.logoWidth, c.logoHeight);
        noise(logo, 11);
        logo.move(c.left, c.top);
        ThumbnailElements e;
        e.VideoStandard = c.standard;
        const QByteArray pixels = thumbnailPixels(e, background, logo);

        const logofile::ThumbnailSize size = *logofile::thumbnailSize(c.standard);
        gdi::DcPtr whole = gdi::createCompatibleDC();
        whole->selectBitmap(std::make_shared<gdi::Dib>(c.width, c.height, 24));
        ASSERT_TRUE(gdi::bitBlt(whole.get(), 0, 0, c.width, c.height, &background.hdc(), 0, 0, gdi::SrcCopy));
        ASSERT_TRUE(gdi::bitBlt(whole.get(), vb::CInt(c.left), vb::CInt(c.top), c.logoWidth, c.logoHeight, &logo.hdc(),
                                0, 0, gdi::SrcCopy));
        gdi::DcPtr thumb = gdi::createCompatibleDC();
        thumb->selectBitmap(std::make_shared<gdi::Dib>(size.width, size.height, 24));
        gdi::setStretchBltMode(thumb.get(), gdi::ColorOnColor);
        ASSERT_TRUE(gdi::stretchBlt(thumb.get(), 0, 0, size.width, size.height, whole.get(), 0, 0, c.width, c.height,
                                    gdi::SrcCopy));
        const std::span<const std::uint8_t> expected = std::as_const(*thumb->bitmap()).bits();
        ASSERT_EQ(pixels.size(), qsizetype(expected.size()));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const std::uint8_t*>(pixels.data())));
        if (c.flatGround) {
            EXPECT_TRUE(background.hdc().bitmap()->pendingFill()); // the ground of one colour is not made
        }
    }
}

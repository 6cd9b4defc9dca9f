#include "studio/logofile/HdLogoWriter.h"
#include "tests/studio/logofile/LogoWriterFixture.h"
#include "tests/support/TestSupport.h"

#include "studio/logofile/LogoFileReader.h"
#include "studio/logofile/LogoThumbnail.h"

#include "common/logofile/LogoFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/LargePages.h"
#include "platform/vb/VbError.h"
#include "platform/ycbcr/YCbCr.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tuple>

namespace {

using logowritertest::hexAt;

// A formatted HD logo: white fill, black key until keyBlock.
struct Logo : logowritertest::WriterLogo {
    Logo(int width = 64, int height = 40, std::int16_t standard = 2) : WriterLogo(width, height)
    {
        in.VideoStandard = standard;
        in.formattedPane = {999, 999, 1, 1}; // never read by the HD writers
    }
};

// The sample formulas written out again on their own: BT.709 to 10-bit
// levels, the 1/4 1/2 1/4 chroma filter with the edge value repeated, the
// value raised when it has a fraction, and the three bytes as the format
// describes them.
QByteArray referenceSamples(const gdi::Dib& fill, const gdi::Dib& key, const LogoPlacementRect& p)
{
    QByteArray out;
    const int n = p.PixelCount;
    std::vector<int> Y(n), Cb(n), Cr(n), K(n);
    for (int line = p.FirstLine; line < p.FirstLine + p.LineCount; ++line) {
        for (int i = 0; i < n; ++i) {
            const int x = p.FirstPixel + i;
            const bool inside = x < fill.width() && line < fill.absHeight();
            const std::uint32_t rgb = inside ? fill.pixel(x, line) : 0;
            const std::uint32_t k = inside ? key.pixel(x, line) & 0xFF : 0;
            const double r = (rgb & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = ((rgb >> 16) & 0xFF) / 255.0;
            const double y = r * 0.2126 + g * 0.7152 + b * 0.0722;
            Y[i] = int(std::floor(876 * y + 64 + 0.5));
            Cb[i] = int(std::floor(896 * ((b - y) * (0.5 / (1 - 0.0722))) + 512 + 0.5));
            Cr[i] = int(std::floor(896 * ((r - y) * (0.5 / (1 - 0.2126))) + 512 + 0.5));
            K[i] = int(k) >= 240 ? 8 : (int(k) + 16) / 32;
        }
        for (int i = 0; i < n; ++i) {
            int quarters = 0; // the filtered value in quarters
            if (i % 2 == 0)
                quarters = Cb[i == 0 ? 0 : i - 1] + 2 * Cb[i] + Cb[i + 1 < n ? i + 1 : i];
            else
                quarters = Cr[i == 1 ? 0 : i - 2] + 2 * Cr[i - 1] + Cr[i];
            const int c = (quarters + 3) / 4;
            out.append(char(K[i] * 16 + (Y[i] >> 6)));
            out.append(char((Y[i] & 63) * 4 + (c >> 8)));
            out.append(char(c & 255));
        }
    }
    return out;
}

} // namespace

TEST(HdLogoWriter, PlainFileWithTheWorkedSamples)
{
    // 4 x 2 stored: a key line at 0 gives two lines (the second is transparent).
    Logo logo(8, 4);
    logo.keyBlock(0, 0, 3, 0);
    logo.fill->setPixel(0, 1, gdi::Black);
    logo.fill->setPixel(1, 1, gdi::Black);
    logo.fill->setPixel(2, 1, gdi::Black);
    logo.fill->setPixel(3, 1, gdi::Black);
    logo.in.reader.formattedFill = {0, 101, 8, 4};
    logo.in.quick[9] = true;
    logo.in.SaveThumbnails = true;
    logo.in.reader.TextChoosen = {true, true};
    logo.in.ACLKChoosen = true;
    int thumbnails = 0;
    logo.in.writeThumbnail = [&](fs::ByteWriter&, const logofile::LogoHeaderFields&, int) { ++thumbnails; };
    std::vector<std::pair<QString, int>> status;
    logo.in.status = [&](const QString& text, int image) { status.emplace_back(text, image); };

    const HdLogoResult r = buildHdLogo(logo.in);
    const QByteArray& f = r.logo;
    ASSERT_EQ(f.size(), 56 + 3 * 2 * 4);
    EXPECT_EQ(hexAt(f, 0, 28), QByteArray("4f564c1a00010001"
                                          "464144340000000a"
                                          "0000002802000000"
                                          "00280000"));
    EXPECT_EQ(hexAt(f, 28, 8), QByteArray("0000000000000000"));
    // Top Int(101 / 2 + 21) = 71, height 4, left 0, width 8, HD 0/0/2/4, no GPI, quick 10.
    EXPECT_EQ(hexAt(f, 36, 20), QByteArray("0047000400000008"
                                           "0000000000020004"
                                           "0000000a"));
    EXPECT_EQ(hexAt(f, 56, 12), QByteArray("8eb2008eb2008eb2008eb200"));
    EXPECT_EQ(hexAt(f, 68, 12), QByteArray("010200010200010200010200"));
    EXPECT_EQ(thumbnails, 0);
    EXPECT_FALSE(r.handsFile);
    EXPECT_TRUE(r.pixelRows.empty());
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[1], std::make_pair(QStringLiteral("Logo Data Created"), 2));
    EXPECT_EQ(r.fields.header.Logo_Type, 1);
    EXPECT_EQ(r.fields.placement.Logo_Top, 71);
}

TEST(HdLogoWriter, PlacementAndEffectFields)
{
    struct Case {
        std::int16_t standard;
        float top, left;
        const char* topAndPosition;
    };
    const Case cases[] = {
        {3, 0, 0, "001a0000"},   {2, 0, 0, "00150000"},  {2, 101, 7, "00470007"},
        {3, 101, 7, "007f0007"}, {2, 0, -3, "0015ffc0"}, {3, 0, -5, "001aff80"},
    };
    for (const Case& c : cases) {
        Logo logo(8, 4, c.standard);
        logo.keyBlock(0, 0, 3, 0);
        logo.in.reader.formattedFill = {c.left, c.top, 8, 4};
        for (auto* build : {&buildHdLogo, &buildHdLogoWithLibrary}) {
            const HdLogoResult r = build(logo.in);
            const qsizetype at = r.logo.size() - 24 - 20;
            EXPECT_EQ(hexAt(r.logo, at, 2) + hexAt(r.logo, at + 4, 2), QByteArray(c.topAndPosition))
                << c.standard << " " << c.top << " " << c.left;
        }
    }

    struct Effects {
        int fadeIn, hold, fadeOut, intensity;
        const char* type1; // FadIn, MaxLevel, Hold, FadeOut on the 512 scale
    };
    const Effects effects[] = {
        {560, 600, 560, 0, "0028020000000028"},
        {0, 0, 0, 50, "0258010002580258"},
        {0, 0, 0, 99, "0258000502580258"},
        {0, 0, 0, 100, "0258000002580258"},
    };
    for (const Effects& e : effects) {
        Logo logo(8, 4);
        logo.keyBlock(0, 0, 3, 0);
        logo.in.effects = {e.fadeIn, e.fadeOut, e.hold, e.intensity};
        EXPECT_EQ(hexAt(buildHdLogo(logo.in).logo, 18, 8), QByteArray(e.type1));
    }
    // The library writer stores the level on the 2048 scale.
    Logo logo(8, 4);
    logo.keyBlock(0, 0, 3, 0);
    logo.in.effects = {0, 0, 0, 50};
    EXPECT_EQ(hexAt(buildHdLogoWithLibrary(logo.in).logo, 20, 2), QByteArray("0400"));
    logo.in.gpi = {false, false, true, true};
    EXPECT_EQ(hexAt(buildHdLogo(logo.in).logo, 52, 4), QByteArray("00030000"));
}

TEST(HdLogoWriter, KeyLevelSteps)
{
    Logo logo(8, 4);
    const gdi::ColorRef keys[] = {gdi::rgb(15, 15, 15), gdi::rgb(16, 16, 16), gdi::rgb(239, 0, 0), gdi::rgb(240, 0, 0)};
    for (int x = 0; x < 4; ++x)
        logo.key->setPixel(x, 0, keys[x]);
    const QByteArray f = buildHdLogo(logo.in).logo;
    const auto s = ycbcr::decodeHdSamples(f.mid(56), 2, 4);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0].keyLevel, 0);
    EXPECT_EQ(s[1].keyLevel, 1);
    EXPECT_EQ(s[2].keyLevel, 7);
    EXPECT_EQ(s[3].keyLevel, 8);
}

TEST(HdLogoWriter, RandomPictureMatchesTheFormulasInBothSeries)
{
    Logo logo(96, 41);
    QRandomGenerator random(20261215);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 96; ++x) {
            logo.fill->setPixel(x, y, random.bounded(0x1000000));
            const int k = random.bounded(256);
            logo.key->setPixel(x, y, gdi::rgb(k, k, k));
        }
    const HdLogoResult plain = buildHdLogo(logo.in);
    const LogoPlacementRect p = plain.placement;
    ASSERT_GT(p.LineCount, 30);
    ASSERT_EQ(p.PixelCount, 96);
    const QByteArray expected = referenceSamples(*logo.fill, *logo.key, p);
    ASSERT_EQ(plain.logo.size(), 56 + expected.size());
    EXPECT_TRUE(plain.logo.mid(56) == expected);

    // A 7300-series file of the same logo walks to its pixel data, and the
    // pixel data are the same bytes.
    const HdLogoResult library = buildHdLogoWithLibrary(logo.in);
    for (const QByteArray* file : {&plain.logo, &library.logo}) {
        const logofile::LogoLayout layout = logofile::walkLogoFile(*file);
        ASSERT_TRUE(layout.placement);
        const auto samples = ycbcr::decodeHdSamples(file->mid(layout.pixelDataOffset), layout.placement->Logo_HDHeight,
                                                    layout.placement->Logo_HDWidth);
        ASSERT_EQ(qsizetype(samples.size()) * 3, expected.size());
        EXPECT_TRUE(file->mid(layout.pixelDataOffset) == expected);
    }
    ASSERT_EQ(library.pixelRows.size(), std::size_t(p.LineCount));
    EXPECT_EQ(library.pixelRows[0][0].red, std::uint8_t(logo.fill->pixel(0, p.FirstLine) & 0xFF));
}

// The previous save's table handed back in: its storage is filled in place
// when the size matches, with the same bytes and records as a save without
// it; a table of another size is left whole and a new one is built.
TEST(HdLogoWriterWithLibrary, ReusesThePreviousTableOfTheSameSize)
{
    Logo logo(32, 12);
    QRandomGenerator random(7300);
    auto paint = [&] {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 32; ++x) {
                logo.fill->setPixel(x, y, random.bounded(0x1000000));
                const int k = random.bounded(16, 256);
                logo.key->setPixel(x, y, gdi::rgb(k, k, k));
            }
    };
    paint();
    HdLogoResult first = buildHdLogoWithLibrary(logo.in);
    ASSERT_FALSE(first.pixelRows.empty());
    paint();
    const HdLogoResult fresh = buildHdLogoWithLibrary(logo.in);
    ASSERT_FALSE(fresh.logo == first.logo);

    const std::size_t lines = fresh.pixelRows.size(), pixels = fresh.pixelRows[0].size();
    struct Case {
        const char* name;
        LogoPixelTable previous;
        bool sameStorage;
    };
    const Case cases[] = {
        {"the previous save's table", std::move(first.pixelRows), true},
        {"a table of stale records", LogoPixelTable(lines, LogoPixelRow(pixels, {1, 2, 3, 4, 5, 6, 7})), true},
        {"one line fewer", LogoPixelTable(lines - 1, LogoPixelRow(pixels)), false},
        {"one line a pixel short",
         [&] {
             LogoPixelTable t(lines, LogoPixelRow(pixels));
             t.back().pop_back();
             return t;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logo.in.reusableRows = c.previous;
        const LogoPixelRecord* storage = logo.in.reusableRows[0].data();
        const HdLogoResult again = buildHdLogoWithLibrary(logo.in);
        EXPECT_TRUE(again.logo == fresh.logo);
        EXPECT_EQ(again.pixelRows, fresh.pixelRows);
        EXPECT_EQ(again.pixelRows[0].data() == storage, c.sameStorage);
        if (!c.sameStorage) {
            EXPECT_EQ(logo.in.reusableRows, c.previous);
        }
    }
}

// A table of 2 MB and more (1920 x 96 records) is built in one block of large
// pages, its lines one after another, with the records the conversion writes;
// a small table takes the heap, with the same records.
TEST(HdLogoWriterWithLibrary, ALargeTableLiesInOneBlockOfLargePages)
{
    for (const auto& [width, height, large] : {std::tuple{1920, 96, true}, std::tuple{64, 40, false}}) {
        SCOPED_TRACE(width);
        Logo logo(width, height);
        logo.keyBlock(0, 0, width - 1, height - 1);
        for (int y = 0; y < height; ++y)
            logo.fill->setPixel(y % width, y, gdi::rgb(y & 255, 7, 200));
        const HdLogoResult result = buildHdLogoWithLibrary(logo.in);
        const LogoPixelTable& rows = result.pixelRows;
        const LogoPlacementRect& p = result.placement;
        ASSERT_EQ(rows.size(), std::size_t(p.LineCount));
        ASSERT_GT(p.LineCount, height - 4);
        ASSERT_EQ(rows[0].size(), std::size_t(p.PixelCount));
        const auto pixels = std::size_t(p.PixelCount);
        const auto first = reinterpret_cast<std::uintptr_t>(rows[0].data());
        EXPECT_EQ(first % gdi::kLargePageSize == 0, large);
        bool following = true;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto at = reinterpret_cast<std::uintptr_t>(rows[i].data());
            const auto end = reinterpret_cast<std::uintptr_t>(rows[i - 1].data() + pixels);
            following = following && at >= end && at - end <= 64;
        }
        EXPECT_EQ(following, large);
        for (std::size_t i = 0; i < rows.size(); i += 7) {
            const int y = p.FirstLine + int(i);
            for (std::size_t j = 0; j < pixels; j += 97) {
                const int x = p.FirstPixel + int(j);
                const bool marked = x == y % width;
                EXPECT_EQ(rows[i][j], marked ? ycbcr::convertHdPixel(std::uint8_t(y & 255), 7, 200, 255)
                                             : ycbcr::convertHdPixel(255, 255, 255, 255))
                    << i << " " << j;
            }
            const std::size_t mark = std::size_t(y % width - p.FirstPixel);
            if (mark < pixels) {
                EXPECT_EQ(rows[i][mark], ycbcr::convertHdPixel(std::uint8_t(y & 255), 7, 200, 255)) << i;
            }
        }
    }
}

TEST(HdLogoWriterWithLibrary, PlainLayoutAndTheThumbnailAtTwentyEight)
{
    Logo logo(64, 40);
    logo.keyBlock(8, 10, 55, 28);
    std::vector<std::pair<QString, int>> status;
    logo.in.status = [&](const QString& text, int image) { status.emplace_back(text, image); };

    const HdLogoResult plain = buildHdLogoWithLibrary(logo.in);
    const QByteArray& f = plain.logo;
    EXPECT_EQ(hexAt(f, 4, 2), QByteArray("0002"));
    EXPECT_EQ(hexAt(f, 28, 12), QByteArray("434c53500000000200030000"));
    EXPECT_EQ(hexAt(f, 40, 8), QByteArray("0000000000000000"));
    EXPECT_EQ(f.size(), 68 + 3 * 20 * 48);
    EXPECT_EQ(status.back(), std::make_pair(QStringLiteral("Logo Data Created via DLL"), 2));

    // With the thumbnail (1080i): THMB at 28, CLSP right after the section.
    gdi::PictureSurface background, pane;
    background.setWidth(1920);
    background.setHeight(1080);
    background.setBackColor(0);
    pane.setWidth(64);
    pane.setHeight(40);
    pane.setBackColor(gdi::White);
    pane.move(300, 200);
    logo.in.SaveThumbnails = true;
    logo.in.CurrentPage = 0;
    ThumbnailElements elements;
    elements.VideoStandard = 2;
    logo.in.writeThumbnail = [&](fs::ByteWriter& out, const logofile::LogoHeaderFields& fields, int page) {
        elements.WorkspaceView = std::int16_t(page);
        WriteLogoThumbnail(out, elements, fields.placement, background, pane);
    };
    const QByteArray t = buildHdLogoWithLibrary(logo.in).logo;
    EXPECT_EQ(t.mid(28, 4), QByteArray("THMB"));
    EXPECT_EQ(hexAt(t, 32, 4), QByteArray("0001796c"));
    EXPECT_EQ(hexAt(t, 36, 2), QByteArray("0102"));
    EXPECT_EQ(t.mid(96656, 4), QByteArray("CLSP"));
    EXPECT_EQ(t.size(), f.size() + 96628);
    const LogoFileReadout readout = readLogoBytes(t);
    EXPECT_TRUE(readout.hasThumbnail);
    EXPECT_EQ(readout.thumbnailPixels.size(), 96480);
    // The thumbnail's placement copy is the file's own placement block.
    const logofile::LogoFileContents c = logofile::parseLogoFile(t);
    EXPECT_EQ(c.thumbnail->placement, *c.placement);

    // Page 3 writes none.
    logo.in.CurrentPage = 3;
    EXPECT_EQ(buildHdLogoWithLibrary(logo.in).logo.size(), f.size());
}

TEST(HdLogoWriterWithLibrary, TextWindowWithoutTheSdLimits)
{
    Logo logo(720, 486);
    logo.in.reader.formattedFill = {0, 0, 720, 486};
    logo.in.reader.unformattedFill = {10, 20, 100, 50};
    logo.in.reader.TextChoosen = {true, false};
    TextLogoItem temperature;
    temperature.FontName = QStringLiteral("DejaVu Sans");
    temperature.FontSize = QStringLiteral("Small");
    logo.in.temperature = {&temperature, {10, 20, 60}};
    const HdLogoResult r = buildHdLogoWithLibrary(logo.in);
    const logofile::LogoLayout layout = logofile::walkLogoFile(r.logo);
    ASSERT_EQ(layout.sections.size(), 3u);
    EXPECT_EQ(layout.sections[0].tag, logofile::tags::CLSP);
    EXPECT_EQ(layout.sections[1].tag, logofile::tags::CWND);
    EXPECT_EQ(layout.sections[2].tag, logofile::tags::TEMP);
    EXPECT_EQ(hexAt(r.logo, layout.sections[1].bodyOffset, 4), QByteArray("003c002d")); // 60, 45
    // The text element's defaults: pixel count made a multiple of 4.
    EXPECT_EQ(r.placement.PixelCount % 4, 0);
}

TEST(HdLogoWriterWithLibrary, LibraryFailureWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.ovl"));
    ASSERT_TRUE(fs::writeFileAtomically(path, "previous logo file"));

    // A text window with no line of pixels, so that the rows cannot be made.
    Logo logo(8, 4);
    logo.in.reader.keyPaneHeight = 1;
    try {
        WriteHdLogoWithLibrary(logo.in, path);
        FAIL() << "no error";
    } catch (const HdLibraryError& e) {
        EXPECT_EQ(e.number(), vb::ErrSubscript);
        EXPECT_EQ(e.description(), QStringLiteral("Unknown Error In OVL Create:  9"));
    }
    EXPECT_EQ(testsupport::readFile(path), QByteArray("previous logo file"));

    // A complete write replaces the file and reads back.
    logo.in.reader.keyPaneHeight = 4;
    logo.keyBlock(0, 0, 3, 0);
    const HdLogoResult r = WriteHdLogoWithLibrary(logo.in, path);
    EXPECT_EQ(testsupport::readFile(path), r.logo);
    EXPECT_EQ(readLogoBytes(r.logo).fields.placement.Logo_HDWidth, 4);

    // The plain writer refuses a folder it cannot write into and leaves the file.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { WriteHdLogo(logo.in, path + QStringLiteral("/x.ovl")); }),
              HdWriteFailed);
    const HdLogoResult plain = WriteHdLogo(logo.in, path);
    EXPECT_EQ(testsupport::readFile(path), plain.logo);
    EXPECT_EQ(readLogoBytes(plain.logo).fields.header.Logo_Type, 1);
}

// The TGA reader's header rules, row layout and bounds checks.
#include "studio/imaging/TgaReader.h"

#include "ImportTestHost.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

#include "platform/Sanitizers.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace imaging;

namespace {

// Builds an 18-byte TGA header with both sizes stored low byte first, so a width of 1920 (0x780)
// becomes 0x80, 0x07. Bytes it does not set stay zero, among them byte 0, the length of the image
// ID, so a test that wants an ID has to set that byte itself.
QByteArray header(int colorMapType, int imageType, int width, int height, int depth, int descriptor = 0)
{
    QByteArray h(18, '\0');
    h[1] = char(colorMapType);
    h[2] = char(imageType);
    h[12] = char(width & 0xFF);
    h[13] = char(width >> 8);
    h[14] = char(height & 0xFF);
    h[15] = char(height >> 8);
    h[16] = char(depth);
    h[17] = char(descriptor);
    return h;
}

// The picture a read TGA shows: rows in file order, the first one at the top
// only when the file says so; the alpha's levels as grey.
QImage picture(const TgaPicture& tga, bool alpha)
{
    const TgaHeader& h = tga.header;
    const gdi::RowBytes& rows = alpha ? tga.alpha : tga.colour;
    // Alpha rows hold one byte a pixel and are rounded up to four bytes here, while colour rows
    // take their padding from the picture. At width 7 that is 8 bytes for alpha and 21 + 3 = 24
    // for colour.
    const std::size_t stride =
        alpha ? (std::size_t(h.width) + 3) & ~std::size_t(3) : std::size_t(h.width) * 3 + std::size_t(tga.padding);
    QImage image(h.width, h.height, QImage::Format_RGB32);
    for (int row = 0; row < h.height; ++row) {
        // A file that is not top-first starts with the bottom row, so with a height of 4 its row 0
        // is drawn at y = 3.
        const int y = h.topFirst() ? row : h.height - 1 - row;
        const std::uint8_t* p = rows.data() + stride * std::size_t(row);
        // Colour pixels are stored blue, green, red, hence the reversed order in qRgb.
        for (int x = 0; x < h.width; ++x, p += alpha ? 1 : 3)
            image.setPixel(x, y, alpha ? qRgb(p[0], p[0], p[0]) : qRgb(p[2], p[1], p[0]));
    }
    return image;
}

// Environment variable that tells a child process which case of the peak memory test to run. While
// it is unset the test acts as the parent.
constexpr const char* PeakChild = "ORVANE_TGA_PEAK_CASE";

using testsupport::peakKilobytes;
using testsupport::resetPeakKilobytes;

QByteArray fixture(const char* name)
{
    return testsupport::readFile(testsupport::dataPath(QStringLiteral("imaging/") + name));
}

} // namespace

TEST(TgaReader, HeaderRulesJudgeTheBytesInFileOrder)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        TgaUse use;
        QString message;
    };
    // An empty message means the header is accepted. The second case breaks two rules at once,
    // colour map 1 and type 10, and the message shows that the colour map is judged first. Several
    // cases repeat one header under another use, because the use alone can change the verdict: 32
    // bits is refused for a key but accepted for a key frame.
    const Case cases[] = {
        {"empty file reads as zeros", QByteArray(), TgaUse::Fill, tgamsg::NoImageData},
        {"colour map 1 before the image type", header(1, 10, 4, 4, 24), TgaUse::Fill, tgamsg::OnlyTrueColorBitmaps},
        {"colour map 2", header(2, 2, 4, 4, 24), TgaUse::Fill, tgamsg::NotValid},
        {"type 0", header(0, 0, 4, 4, 24), TgaUse::Fill, tgamsg::NoImageData},
        {"type 1", header(0, 1, 4, 4, 24), TgaUse::Fill, tgamsg::OnlyUnmapped},
        {"type 9", header(0, 9, 4, 4, 24), TgaUse::Fill, tgamsg::OnlyUnmapped},
        {"type 10", header(0, 10, 4, 4, 24), TgaUse::Fill, tgamsg::OnlyUnencoded},
        {"type 11", header(0, 11, 4, 4, 24), TgaUse::Fill, tgamsg::OnlyUnencoded},
        {"type 5", header(0, 5, 4, 4, 24), TgaUse::Fill, tgamsg::NotValid},
        {"type 3 at 24 bits reads like type 2", header(0, 3, 4, 4, 24), TgaUse::Fill, QString()},
        {"no width", header(0, 2, 0, 4, 24), TgaUse::Fill, tgamsg::NoImageData},
        {"16 bits for a fill", header(0, 2, 4, 4, 16), TgaUse::Fill, tgamsg::OnlyTrueColorImages},
        {"16 bits for a frame", header(0, 2, 4, 4, 16), TgaUse::Frame, tgamsg::OnlyTrueColorBitmaps},
        {"32-bit key", header(0, 2, 4, 4, 32), TgaUse::Key, tgamsg::KeyOnly24},
        {"32-bit key frame", header(0, 2, 4, 4, 32), TgaUse::Frame, QString()},
        {"preview takes only the depth rule", header(1, 10, 4, 4, 24), TgaUse::Preview, QString()},
        {"preview depth", header(0, 2, 4, 4, 8), TgaUse::Preview, tgamsg::OnlyTrueColorBitmaps},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tgaHeaderRefusal(parseTgaHeader(c.bytes), c.use), c.message) << c.what;
}

TEST(TgaReader, RowPaddingBringsRowsToFourBytes)
{
    // The padding rounds width * 3 up to a multiple of four: 5 pixels take 15 bytes and need 1
    // more. Since 3 * width + width is itself a multiple of four, the result equals width modulo
    // 4, so 7 gives 3.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 1}, {1920, 0}, {7, 3}};
    for (const auto& [width, padding] : cases)
        EXPECT_EQ(tgaRowPadding(width), padding) << width;
}

TEST(TgaReader, ImageMagickFilesReadAsTheirSourcePictures)
{
    const QImage rgb(testsupport::dataPath(QStringLiteral("imaging/rgb.png")));
    const QImage rgba =
        QImage(testsupport::dataPath(QStringLiteral("imaging/rgba.png"))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(rgb.isNull());
    ASSERT_FALSE(rgba.isNull());
    struct Case {
        const char* file;
        int depth;
        bool topFirst;
    };
    // The same pictures in both row orders and both depths. Because picture() turns the rows
    // upright, every variant can be compared with one source PNG.
    const Case cases[] = {
        {"rgb24.tga", 24, false},  {"rgb24_tl.tga", 24, true},  {"rgb24_id.tga", 24, false},
        {"rgba32.tga", 32, false}, {"rgba32_tl.tga", 32, true}, {"rgba32_tl_id.tga", 32, true},
    };
    for (const Case& c : cases) {
        const TgaPicture tga = readTga(fixture(c.file), TgaUse::Fill);
        ASSERT_TRUE(tga.refusal.isEmpty()) << c.file << ": " << tga.refusal.toStdString();
        EXPECT_EQ(tga.header.depth, c.depth) << c.file;
        EXPECT_EQ(tga.header.topFirst(), c.topFirst) << c.file;
        EXPECT_EQ(tga.padding, 3) << c.file; // 7 pixels: 21 bytes a row
        // The colour plane of a 32-bit file is compared separately from its alpha, which shows
        // that the reader splits the two without mixing their bytes.
        EXPECT_EQ(importtest::colourDifferences(picture(tga, false), c.depth == 32 ? rgba : rgb), 0) << c.file;
        if (c.depth == 32)
            EXPECT_EQ(importtest::colourDifferences(picture(tga, true), importtest::alphaAsGrey(rgba)), 0) << c.file;
        else
            EXPECT_TRUE(tga.alpha.empty());
    }
}

TEST(TgaReader, OtherToolsEncodingsAreRefusedWithTheirTexts)
{
    // These refusals come from real files but carry the same texts as the hand-made headers in the
    // rules test.
    EXPECT_EQ(readTga(fixture("rle.tga"), TgaUse::Fill).refusal, tgamsg::OnlyUnencoded);
    EXPECT_EQ(readTga(fixture("pal.tga"), TgaUse::Fill).refusal, tgamsg::OnlyTrueColorBitmaps);
    EXPECT_EQ(readTga(fixture("grey.tga"), TgaUse::Fill).refusal, tgamsg::OnlyTrueColorImages);
}

TEST(TgaReader, ShortOrOversizedFilesAreRefusedBeforeAnythingIsRead)
{
    for (const char* name : {"rgb24.tga", "rgba32_tl_id.tga"}) {
        const QByteArray whole = fixture(name);
        ASSERT_FALSE(whole.isEmpty());
        EXPECT_TRUE(readTga(whole, TgaUse::Fill).refusal.isEmpty());
        // The last cut leaves just the 18 header bytes. The header itself is still valid there, so
        // the refusal has to come from comparing the file's length with the pixels it promises.
        for (qsizetype cut : {qsizetype(1), qsizetype(3), whole.size() - 18})
            EXPECT_EQ(readTga(whole.left(whole.size() - cut), TgaUse::Fill).refusal, tgamsg::ReadError)
                << name << " less " << cut;
    }
    // The image ID counts: 10 ID bytes and the pixels of 2 x 1 need 34 bytes.
    QByteArray withId = header(0, 2, 2, 1, 24);
    // Byte 0 announces ten ID bytes between the header and the pixels. The total is 18 + 10 + 2 *
    // 3 = 34, with no row padding counted, as the file stores none.
    withId[0] = 10;
    // Brings the file to 33 bytes, one short of what it needs; the single byte appended below
    // makes it exactly enough.
    withId += QByteArray(15, 'x');
    EXPECT_EQ(readTga(withId, TgaUse::Fill).refusal, tgamsg::ReadError);
    withId += 'x';
    EXPECT_TRUE(readTga(withId, TgaUse::Fill).refusal.isEmpty());

    // Huge sides in a small file never allocate their pixels.
    EXPECT_EQ(readTga(header(0, 2, 16383, 16383, 32) + QByteArray(64, '\0'), TgaUse::Fill).refusal, tgamsg::ReadError);
    // 40000 does not fit a signed 16-bit number, so this also covers a size whose top bit is set.
    EXPECT_EQ(readTga(header(0, 2, 40000, 2, 24) + QByteArray(64, '\0'), TgaUse::Fill).refusal, tgamsg::ReadError);
    // The length passed below is exactly the header plus the pixels, 10,800,000,018 bytes, and the
    // picture is still refused, so a sufficient length alone is not enough. The product is formed
    // in 64 bits because it would overflow an int.
    TgaHeader wide = parseTgaHeader(header(0, 2, 60000, 60000, 24));
    EXPECT_FALSE(tgaDataFits(wide, std::int64_t(60000) * 60000 * 3 + 18));
}

TEST(TgaReader, CopyPadsRowsAndCopiesNothingFromAShortFile)
{
    // The escapes are octal, so \10 to \14 are the bytes 8 to 12. Twelve bytes are two rows of two
    // 3-byte pixels.
    const QByteArray file = header(0, 2, 2, 2, 24) + QByteArray("\1\2\3\4\5\6\7\10\11\12\13\14", 12);
    gdi::RowBytes rows;
    std::vector<std::int32_t> done;
    // The callback receives each row number as the copy proceeds. The padding of 2 is passed in by
    // the caller and appears as two zero bytes after each row of six.
    EXPECT_TRUE(copyTga24Rows(file, parseTgaHeader(file), 2, rows, [&](std::int32_t y) { done.push_back(y); }));
    EXPECT_EQ(done, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(rows, (gdi::RowBytes{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}));

    // rows still holds the 16 bytes of the first copy, so finding it empty afterwards proves that
    // a refused copy clears its output and does not merely leave it alone.
    done.clear();
    EXPECT_FALSE(
        copyTga24Rows(file.chopped(1), parseTgaHeader(file), 2, rows, [&](std::int32_t y) { done.push_back(y); }));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(done.empty());
}

TEST(TgaReader, SplitOfAShortSourceFailsWithErrorThousandThree)
{
    cls32BitTGA split;
    split.setImageWidth(2);
    split.setImageHeight(2);
    split.setImagePadding(2);
    // Two by two pixels of four bytes need 16 bytes after the header; 15 are given.
    std::vector<std::uint8_t> source(18 + 15, 7);
    try {
        // FAIL guards against a split that returns normally, which would otherwise skip the checks
        // in the handler.
        split.SperateKey(source);
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 1003);
        EXPECT_EQ(e.description(), QStringLiteral("Import failed, error reading file"));
    }
    // The source is emptied even when the split fails, so a caller cannot use its buffer again
    // after the call. The outputs are empty too, with no partial rows left behind.
    EXPECT_TRUE(source.empty());
    EXPECT_TRUE(split.BMPRGB().empty());
    EXPECT_TRUE(split.BMPAlpha().empty());

    // Two 4-byte pixels, 10 to 13 and 14 to 17, whose last bytes 13 and 17 are the alpha.
    std::vector<std::uint8_t> whole(18, 0);
    for (int i = 0; i < 8; ++i)
        whole.push_back(std::uint8_t(10 + i));
    // The same object is used again after its failure. Height and padding keep the value 2 set
    // above, and only the width changes.
    split.setImageWidth(1);
    std::vector<std::int32_t> rows;
    split.setProgress([&](std::int32_t y) { rows.push_back(y); });
    split.SperateKey(whole);
    // Each colour row is 3 pixel bytes plus the 2 padding bytes that were set, although 1 would
    // align it. The alpha rows ignore that setting and are filled up to four bytes.
    EXPECT_EQ(split.BMPRGB(), (gdi::RowBytes{10, 11, 12, 0, 0, 14, 15, 16, 0, 0}));
    EXPECT_EQ(split.BMPAlpha(), (gdi::RowBytes{13, 0, 0, 0, 17, 0, 0, 0}));
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(whole.empty());
}

// The largest picture the reader takes, of either depth, costs the rows it
// hands back and a few MB beyond the file's bytes; every pixel lands where a
// model of the format puts it. Each case runs in a process of its own, whose
// peak no earlier case has raised.
TEST(TgaReader, LargestPicturesCostTheirRowsAndAFewMegabytes)
{
    // The sides give 33,554,432 pixels: 96 MiB of colour, and 32 MiB of alpha at 32 bits. A row of
    // 8192 * 3 bytes is already a multiple of four, so no padding enters the sums.
    constexpr int w = 8192;
    constexpr int h = 4096;
    // The file pixel of file row r and file column f, blue first, alpha last.
    const auto level = [](int f, int r, int channel) {
        // Blue and green carry the low bytes of column and row, and red mixes in their higher
        // bits, so a misplaced row or column shows up. For f = 300 and r = 513 the bytes are 44,
        // 1, 18 and 53.
        switch (channel) {
        case 0: return std::uint8_t(f);
        case 1: return std::uint8_t(r);
        case 2: return std::uint8_t((f >> 8) * 16 + (r >> 8));
        default: return std::uint8_t(f * 7 + r);
        }
    };
    struct Case {
        int depth;
        int descriptor;
    };
    // Bit 0x10 stores each row from right to left, and bit 0x20 puts the top row first.
    const Case cases[] = {{32, 0x10}, {32, 0x20}, {24, 0x10}};
    const QByteArray child = qgetenv(PeakChild);
    if (child.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An inherited shard setting could assign the one filtered test to another shard. The
        // child would then run nothing and still exit with 0.
        environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            environment.insert(QLatin1String(PeakChild), QString::number(i));
            QProcess run;
            run.setProcessEnvironment(environment);
            run.setProcessChannelMode(QProcess::MergedChannels);
            // Starts this same test program again, filtered to this test; the variable set above
            // sends the child past the parent branch.
            run.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=TgaReader.LargestPicturesCostTheirRowsAndAFewMegabytes")});
            ASSERT_TRUE(run.waitForFinished(2 * testsupport::kEventWaitMs));
            EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
        }
        return;
    }
    const Case c = cases[child.toUInt()];
    const int bytes = c.depth / 8;
    QByteArray file = header(0, 2, w, h, c.depth, c.descriptor);
    file.resize(18 + qsizetype(w) * h * bytes);
    auto* out = reinterpret_cast<std::uint8_t*>(file.data()) + 18;
    for (int r = 0; r < h; ++r)
        for (int f = 0; f < w; ++f)
            for (int ch = 0; ch < bytes; ++ch)
                *out++ = level(f, r, ch);

    // The measurement starts once the file's bytes are in memory, so the growth counts only what
    // readTga adds.
    const long start = resetPeakKilobytes();
    const TgaPicture tga = readTga(file, TgaUse::Fill);
    const long grown = peakKilobytes() - start;
    ASSERT_TRUE(tga.refusal.isEmpty()) << tga.refusal.toStdString();
    const std::size_t stride = std::size_t(w) * 3;
    ASSERT_EQ(tga.padding, 0);
    ASSERT_EQ(tga.colour.size(), stride * h);
    ASSERT_EQ(tga.alpha.size(), c.depth == 32 ? std::size_t(w) * h : 0u);
    // For 32 bits this is 131,072 kB, so without the sanitizer the limit below is 139,264 kB.
    long rowsKb = long((tga.colour.size() + tga.alpha.size()) / 1024);
    // The sanitizer's shadow: an eighth of every byte allocated.
    if (ORVANE_ADDRESS_SANITIZER)
        rowsKb += rowsKb / 8;
    EXPECT_LT(grown, rowsKb + 8 * 1024) << "the peak grew by " << grown << " kB";

    const bool mirrored = (c.descriptor & 0x10) != 0;
    // Mismatches are counted and checked once, since an expectation for each of 33 million pixels
    // would be far too slow.
    std::size_t wrong = 0;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            // The reader hands rows back left to right, so in a mirrored file x = 0 must show file
            // column 8191. Rows stay in file order whatever the descriptor says, which is why r
            // needs no such mapping.
            const int f = mirrored ? w - 1 - x : x;
            const std::uint8_t* p = tga.colour.data() + stride * std::size_t(r) + 3 * std::size_t(x);
            wrong += p[0] != level(f, r, 0) || p[1] != level(f, r, 1) || p[2] != level(f, r, 2);
            if (c.depth == 32) {
                wrong += tga.alpha[std::size_t(w) * std::size_t(r) + std::size_t(x)] != level(f, r, 3);
            }
        }
    EXPECT_EQ(wrong, 0u);
}

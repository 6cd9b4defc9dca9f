#include "platform/gdi/Dib.h"
#include "platform/Sanitizers.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/LargePages.h"

#include "tests/support/LargePagesProbe.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace gdi;

TEST(Dib, RowsArePaddedToFourBytes)
{
    struct Case {
        int width;
        int bits;
        int stride;
    } cases[] = {
        {1, 24, 4}, {2, 24, 8}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16}, {1, 32, 4},
        {3, 8, 4},  {5, 8, 8},  {1, 1, 4},   {32, 1, 4},  {33, 1, 8},
    };
    for (const Case& c : cases) {
        Dib dib(c.width, 2, c.bits);
        EXPECT_EQ(dib.stride(), c.stride) << c.width << "x" << c.bits;
        EXPECT_EQ(dib.imageSize(), std::size_t(c.stride) * 2);
    }
    EXPECT_EQ(dibRowStride(0x7FFFFFFF, 24), -1);
}

TEST(Dib, NewBitmapsAreBlack)
{
    Dib dib(3, 3, 24);
    for (std::uint8_t b : dib.bits())
        EXPECT_EQ(b, 0);
    EXPECT_EQ(dib.pixel(2, 2), Black);
}

TEST(Dib, RowOrderFollowsTheSignOfTheHeight)
{
    Dib bottomUp(1, 2, 24);
    bottomUp.setPixel(0, 0, rgb(1, 2, 3)); // top line
    // The top line is stored last; blue, green, red.
    EXPECT_EQ(bottomUp.bits()[4], 3);
    EXPECT_EQ(bottomUp.bits()[5], 2);
    EXPECT_EQ(bottomUp.bits()[6], 1);

    Dib topDown(1, -2, 24);
    topDown.setPixel(0, 0, rgb(1, 2, 3));
    EXPECT_EQ(topDown.bits()[0], 3);
    EXPECT_EQ(topDown.bits()[2], 1);
    EXPECT_EQ(topDown.absHeight(), 2);
}

TEST(Dib, PixelsHaveRedInTheLowByte)
{
    Dib dib(2, 1, 32);
    EXPECT_EQ(dib.setPixel(1, 0, 0x00332211), 0x00332211u);
    EXPECT_EQ(dib.row(0)[4], 0x33); // blue byte first
    EXPECT_EQ(dib.row(0)[6], 0x11);
    EXPECT_EQ(redOf(dib.pixel(1, 0)), 0x11);
    EXPECT_EQ(blueOf(dib.pixel(1, 0)), 0x33);
    EXPECT_EQ(dib.pixel(2, 0), ClrInvalid);
    EXPECT_EQ(dib.pixel(0, -1), ClrInvalid);
    EXPECT_EQ(dib.setPixel(-1, 0, White), ClrInvalid);
}

TEST(Dib, MonochromeTakesTheNearerOfBlackAndWhite)
{
    Dib mono(9, 1, 1);
    EXPECT_EQ(mono.setPixel(8, 0, rgb(200, 200, 200)), White);
    EXPECT_EQ(mono.setPixel(0, 0, rgb(100, 100, 100)), Black);
    EXPECT_EQ(mono.row(0)[1], 0x80); // bit 1 at the high end of the second byte
}

TEST(Dib, CreationRefusesWhatCannotBeMade)
{
    BitmapInfo info = makeBitmapInfo(0, 4, 24);
    EXPECT_EQ(createDIBSection(info), nullptr);
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    info = makeBitmapInfo(4, 0, 24);
    EXPECT_EQ(createDIBSection(info), nullptr);
    info = makeBitmapInfo(4, 4, 16);
    EXPECT_EQ(createDIBSection(info), nullptr);
    info = makeBitmapInfo(4, 4, 24);
    info.header.compression = 1;
    EXPECT_EQ(createDIBSection(info), nullptr);
    info = makeBitmapInfo(30000, 30000, 24); // more than a 32-bit image size
    EXPECT_EQ(createDIBSection(info), nullptr);

    const DibPtr made = createDIBSection(makeBitmapInfo(4, -3, 24));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTopDown());
}

TEST(Dib, MonochromeBitmapFromWordPaddedRows)
{
    const std::uint8_t rows[] = {0xA0, 0x00, 0x40, 0x00}; // 3 pixels: 101, 010
    const DibPtr mono = createBitmap(3, 2, 1, 1, rows);
    ASSERT_NE(mono, nullptr);
    EXPECT_TRUE(mono->isMonochrome());
    EXPECT_EQ(mono->pixel(0, 0), White);
    EXPECT_EQ(mono->pixel(1, 0), Black);
    EXPECT_EQ(mono->pixel(1, 1), White);
    EXPECT_EQ(createBitmap(3, 2, 1, 1, std::span<const std::uint8_t>(rows, 2)), nullptr);
    EXPECT_EQ(createBitmap(3, 2, 1, 8), nullptr);
}

TEST(Dib, ScanLinesFollowTheHeaderRowOrder)
{
    // Buffer of a 2 x 2 picture, two 8-byte rows: first row blue, second red.
    std::vector<std::uint8_t> buffer = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
    Dib dib(2, 2, 24);

    ASSERT_EQ(setDIBits(dib, 0, 2, buffer, makeBitmapInfo(2, 2, 24)), 2);
    EXPECT_EQ(dib.pixel(0, 1), rgb(0, 0, 255)); // bottom-up: first row is the bottom line
    EXPECT_EQ(dib.pixel(0, 0), rgb(255, 0, 0));

    ASSERT_EQ(setDIBits(dib, 0, 2, buffer, makeBitmapInfo(2, -2, 24)), 2);
    EXPECT_EQ(dib.pixel(1, 0), rgb(0, 0, 255)); // top-down: first row is the top line

    std::vector<std::uint8_t> back(100, 7);
    ASSERT_EQ(getDIBits(dib, 0, 2, back, makeBitmapInfo(2, -2, 24)), 2);
    EXPECT_EQ(back, buffer); // sized to the lines read

    ASSERT_EQ(getDIBits(dib, 1, 5, back, makeBitmapInfo(2, 2, 24)), 1);
    EXPECT_EQ(back.size(), 8u);
    EXPECT_EQ(back[0], 255); // scan 1 of a bottom-up buffer is the top line (blue)
}

TEST(Dib, ScanLineTransfersConvertDepths)
{
    Dib dib(3, 1, 32);
    const std::vector<std::uint8_t> row24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    ASSERT_EQ(setDIBits(dib, 0, 1, row24, makeBitmapInfo(3, 1, 24)), 1);
    EXPECT_EQ(dib.pixel(2, 0), rgb(9, 8, 7));
    std::vector<std::uint8_t> back;
    ASSERT_EQ(getDIBits(dib, 0, 1, back, makeBitmapInfo(3, 1, 24)), 1);
    EXPECT_EQ(back, row24);
}

TEST(Dib, ScanLineTransfersRefuseBadBuffersAndHeaders)
{
    Dib dib(3, 2, 24);
    const std::vector<std::uint8_t> shortBuffer(23, 0x11); // two rows need 24 bytes
    EXPECT_EQ(setDIBits(dib, 0, 2, shortBuffer, makeBitmapInfo(3, 2, 24)), 0);
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    EXPECT_EQ(dib.pixel(0, 0), Black); // nothing written
    EXPECT_EQ(setDIBits(dib, 0, 1, shortBuffer, makeBitmapInfo(3, 2, 24)), 1);

    const std::vector<std::uint8_t> enough(64, 0);
    EXPECT_EQ(setDIBits(dib, 0, 2, enough, makeBitmapInfo(4, 2, 24)), 0); // other width
    EXPECT_EQ(setDIBits(dib, 2, 1, enough, makeBitmapInfo(3, 2, 24)), 0); // past the last line
    EXPECT_EQ(setDIBits(dib, 0, 0, enough, makeBitmapInfo(3, 2, 24)), 0);
}

TEST(Dib, HandedOverScanLinesBecomeThePixelsOfAWholeBitmap)
{
    // A 1 x 2 picture: 4-byte rows, the padding byte dirty.
    const std::vector<std::uint8_t> rows = {1, 2, 3, 9, 4, 5, 6, 9};
    for (const int height : {2, -2}) {
        SCOPED_TRACE(height);
        Dib dib(1, height, 24);
        std::vector<std::uint8_t> given = rows;
        const std::uint8_t* bytes = given.data();
        ASSERT_EQ(setDIBits(dib, 0, 2, std::move(given), makeBitmapInfo(1, height, 24)), 2);
        // NOLINTNEXTLINE(bugprone-use-after-move): taken, not copied
        EXPECT_TRUE(given.empty());
        EXPECT_EQ(dib.bits().data(), bytes);
        EXPECT_EQ(dib.pixel(0, height > 0 ? 1 : 0), rgb(3, 2, 1)); // the first row in the header's order
        EXPECT_EQ(dib.bits()[3], 0);                               // padding cleared
    }
    // Another row order, part of the lines or too few bytes: copied as before, the bytes kept.
    struct Case {
        int startScan, lines, headerHeight;
        std::size_t size;
    };
    for (const Case c : {Case{0, 2, -2, 8}, Case{0, 1, 2, 8}, Case{0, 2, 2, 7}}) {
        Dib dib(1, 2, 24);
        std::vector<std::uint8_t> given(rows.begin(), rows.begin() + std::ptrdiff_t(c.size));
        const int copied =
            setDIBits(dib, c.startScan, c.lines, std::move(given), makeBitmapInfo(1, c.headerHeight, 24));
        EXPECT_EQ(copied, c.size < 8 ? 0 : c.lines);
        // NOLINTNEXTLINE(bugprone-use-after-move)
        EXPECT_EQ(given.size(), c.size);
    }
}

TEST(Dib, BitmapBitsAreTopDownRows)
{
    Dib dib(1, 2, 24);
    dib.setPixel(0, 0, rgb(9, 9, 9));
    std::vector<std::uint8_t> bits;
    EXPECT_EQ(getBitmapBits(dib, 1000, bits), 8u);
    EXPECT_EQ(bits[0], 9);
    EXPECT_EQ(bits[4], 0);
    EXPECT_EQ(getBitmapBits(dib, 5, bits), 5u);
}

TEST(Dib, ImageRoundTrip)
{
    Dib dib(2, 2, 24);
    dib.setPixel(1, 0, rgb(10, 20, 30));
    const QImage image = dib.toImage();
    EXPECT_EQ(image.pixel(1, 0), qRgb(10, 20, 30));
    const DibPtr back = Dib::fromImage(image);
    EXPECT_TRUE(back->isTopDown());
    EXPECT_EQ(back->pixel(1, 0), rgb(10, 20, 30));
    EXPECT_EQ(back->pixel(0, 1), Black);
}

// An image for showing holds a top-down 24-bit bitmap's pixels as a copy of
// the bitmap would: the bitmap's next write leaves the image as it was. Other
// bitmaps convert.
TEST(Dib, ASharedImageKeepsWhatItShowedWhenTheBitmapIsWritten)
{
    const auto writes = std::vector<std::pair<const char*, void (*)(Dib&)>>{
        {"setPixel", [](Dib& d) { d.setPixel(1, 0, rgb(9, 9, 9)); }},
        {"row", [](Dib& d) { std::fill_n(d.row(0) + 3, 3, std::uint8_t(9)); }},
        {"bits", [](Dib& d) { std::fill_n(d.bits().begin() + 3, 3, std::uint8_t(9)); }},
        {"fillAll", [](Dib& d) { d.fillAll(rgb(9, 9, 9)); }},
        {"overwriteAll",
         [](Dib& d) {
             d.overwriteAll();
             for (std::int32_t y = 0; y < d.absHeight(); ++y)
                 std::fill_n(d.row(y), d.width() * 3, std::uint8_t(9));
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        Dib dib(3, -2, 24);
        dib.setPixel(0, 1, rgb(1, 2, 3));
        const QImage image = dib.sharedImage();
        ASSERT_EQ(image.size(), QSize(3, 2));
        EXPECT_EQ(image.constBits(), std::as_const(dib).bits().data()); // no copy made to show it
        write(dib);
        EXPECT_EQ(dib.pixel(1, 0), rgb(9, 9, 9));
        EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(0, 1), qRgb(1, 2, 3));
    }
    // The image outlives the bitmap.
    QImage kept;
    {
        Dib dib(2, -1, 24);
        dib.setPixel(1, 0, rgb(7, 8, 9));
        kept = dib.sharedImage();
    }
    EXPECT_EQ(kept.pixel(1, 0), qRgb(7, 8, 9));

    // Bottom-up, 32-bit, 8-bit, a waiting fill: converted images of the same pixels.
    Dib bottomUp(2, 2, 24);
    bottomUp.setPixel(1, 0, rgb(10, 20, 30));
    Dib wide(2, -2, 32);
    wide.setPixel(1, 0, rgb(10, 20, 30));
    Dib indexed(2, -2, 8);
    indexed.setPixel(1, 0, rgb(40, 40, 40));
    const Dib filled(2, -2, 24, Dib::FilledWith{rgb(10, 20, 30)});
    const QImage ofFill = filled.sharedImage();
    EXPECT_TRUE(filled.pendingFill()); // showing a fill does not make it
    EXPECT_EQ(ofFill, filled.toImage());
    for (const Dib* d : {&std::as_const(bottomUp), &std::as_const(wide), &std::as_const(indexed), &filled}) {
        const QImage converted = d->sharedImage();
        EXPECT_EQ(converted, d->toImage());
        EXPECT_NE(converted.constBits(), d->bits().data());
    }
}

// Copies share their pixels until one is written; every way of writing gives
// the writer pixels of its own and leaves the other holder as it was.
TEST(Dib, CopiesSharePixelsUntilEitherIsWritten)
{
    const auto writes = std::vector<std::pair<const char*, void (*)(Dib&)>>{
        {"setPixel", [](Dib& d) { d.setPixel(1, 0, rgb(9, 9, 9)); }},
        {"row", [](Dib& d) { std::fill_n(d.row(0) + 3, 3, std::uint8_t(9)); }},
        {"bits", [](Dib& d) { std::fill_n(d.bits().begin() + 3, 3, std::uint8_t(9)); }},
    };
    for (const auto& [name, write] : writes) {
        for (bool writeCopy : {false, true}) {
            SCOPED_TRACE(std::string(name) + (writeCopy ? " on the copy" : " on the original"));
            Dib original(3, -2, 24);
            original.setPixel(0, 1, rgb(1, 2, 3));
            Dib copy = original;
            EXPECT_TRUE(copy.sharesBitsWith(original));
            write(writeCopy ? copy : original);
            EXPECT_FALSE(copy.sharesBitsWith(original));
            const Dib& untouched = writeCopy ? original : copy;
            const Dib& written = writeCopy ? copy : original;
            EXPECT_EQ(untouched.pixel(1, 0), Black);
            EXPECT_EQ(written.pixel(1, 0), rgb(9, 9, 9));
            EXPECT_EQ(written.pixel(0, 1), rgb(1, 2, 3)); // the rest came along
        }
    }
    // Writing a pixel with the colour it holds keeps the share.
    Dib a(2, 2, 24);
    a.setPixel(0, 0, rgb(4, 5, 6));
    Dib b = a;
    EXPECT_EQ(b.setPixel(0, 0, rgb(4, 5, 6)), rgb(4, 5, 6));
    EXPECT_TRUE(b.sharesBitsWith(a));
}

TEST(Dib, SharingNeedsTheSameSizeAndFormat)
{
    Dib source(4, -3, 24);
    source.setPixel(3, 2, rgb(7, 8, 9));
    struct Case {
        const char* what;
        Dib target;
        bool follows;
        bool shares;
    } cases[] = {
        {"same", Dib(4, -3, 24), false, true},
        {"wider", Dib(5, -3, 24), false, false},
        {"taller", Dib(4, -4, 24), false, false},
        {"32-bit", Dib(4, -3, 32), false, false},
        {"other row order", Dib(4, 3, 24), false, false},
        {"other row order, following", Dib(4, 3, 24), true, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.target.setRowOrderFollowsShares(c.follows);
        const std::int32_t height = c.target.height();
        EXPECT_EQ(c.target.shareBits(source), c.shares);
        EXPECT_EQ(c.target.sharesBitsWith(source), c.shares);
        EXPECT_EQ(c.target.height(), c.shares ? source.height() : height);
        if (c.shares) {
            EXPECT_EQ(c.target.pixel(3, 2), rgb(7, 8, 9));
        }
    }
    Dib grey(2, 2, 8);
    Dib ramp(2, 2, 8, std::vector<RgbQuad>(256, RgbQuad{1, 1, 1, 0}));
    EXPECT_FALSE(ramp.shareBits(grey)); // another colour table
    EXPECT_FALSE(source.shareBits(source));
}

// Pixels written at once need no zero fill, but the bytes that pad the rows
// are never pixels and start at zero.
TEST(Dib, UnfilledBitmapsHaveZeroRowPadding)
{
    for (int bits : {1, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        Dib dib(5, -3, bits, Dib::unfilled);
        EXPECT_EQ(dib.imageSize(), std::size_t(dib.stride()) * 3);
        const std::size_t used = std::size_t((5 * bits + 7) / 8);
        for (int y = 0; y < 3; ++y)
            for (std::size_t i = used; i < std::size_t(dib.stride()); ++i)
                EXPECT_EQ(dib.row(y)[i], 0) << y << " " << i;
    }
    EXPECT_EQ(Dib(0, 0, 24, Dib::unfilled).imageSize(), 0u);
}

// A fill of one colour takes no memory until the pixels are used, and then
// they are what a fill written at once would have made.
TEST(Dib, AFillIsMadeWhenItsPixelsAreFirstUsed)
{
    const ColorRef colour = rgb(200, 100, 50);
    for (int bits : {1, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        Dib now(5, 3, bits);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                now.setPixel(x, y, colour);
        Dib later(5, 3, bits, Dib::FilledWith{colour});
        ASSERT_TRUE(later.pendingFill());
        EXPECT_EQ(*later.pendingFill(), now.pixel(4, 2));
        EXPECT_EQ(later.pixel(4, 2), now.pixel(4, 2)); // a read of one pixel makes nothing
        EXPECT_TRUE(later.pendingFill());
        const Dib copy = later;
        const std::span<const std::uint8_t> made = std::as_const(later).bits();
        EXPECT_TRUE(std::equal(made.begin(), made.end(), now.bits().begin(), now.bits().end()));
        EXPECT_FALSE(later.pendingFill());
        EXPECT_TRUE(copy.pendingFill()); // the copy keeps its own fill waiting
    }
    // Written after the fill: the rest keeps the colour; a new fill replaces the drawing.
    Dib dib(4, -2, 24, Dib::FilledWith{colour});
    dib.setPixel(1, 1, Black);
    EXPECT_EQ(dib.pixel(0, 0), colour);
    EXPECT_EQ(dib.pixel(1, 1), Black);
    dib.fillAll(White);
    EXPECT_EQ(dib.pixel(1, 1), White);
    EXPECT_EQ(dib.toImage().pixel(3, 1), qRgb(255, 255, 255));
    Dib empty(0, 0, 24, Dib::FilledWith{colour});
    EXPECT_FALSE(empty.pendingFill());
}

namespace {

using testsupport::largePagesOnAdvice;
using testsupport::mappingField;
using testsupport::mappingFlags;

[[maybe_unused]] long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Minor faults of `rounds` pictures of 8 MB made, written over and freed in turn.
[[maybe_unused]] long faultsOfPictures(int rounds)
{
    const long before = minorFaults();
    for (int i = 0; i < rounds; ++i) {
        gdi::Dib picture(2048, 1024, 32, gdi::Dib::unfilled);
        std::fill(picture.bits().begin(), picture.bits().end(), std::uint8_t(i));
    }
    return minorFaults() - before;
}

} // namespace

TEST(Dib, PicturePixelsAreAdvisedLargePagesAndStayBlack)
{
    if (!largePagesOnAdvice())
        GTEST_SKIP() << "the system gives no large pages on advice";
    for (const bool zeroed : {true, false}) {
        auto dib = zeroed ? Dib(1920, 1080, 24) : Dib(1920, 1080, 24, Dib::Unfilled{});
        std::uint8_t* bits = dib.bits().data();
        const std::size_t mid = dib.bits().size() / 2;
        EXPECT_NE(mappingFlags(bits + mid).find(" hg"), std::string::npos) << zeroed;
        if (zeroed) {
            EXPECT_EQ(std::count(dib.bits().begin(), dib.bits().end(), 0), std::ptrdiff_t(dib.bits().size()));
        }
    }
    // A small block and no block are left alone.
    std::vector<std::uint8_t> small(4096, 7);
    adviseLargePages(small.data(), small.size());
    adviseLargePages(nullptr, 1 << 22);
    EXPECT_EQ(std::count(small.begin(), small.end(), 7), 4096);
}

// A block whose last large page it would use half or more of is mapped to the
// end of that page, so the system can back it with one large page too: the
// pixels of a 1080i picture (5.93 MiB) then lie in three large pages, where
// the last 1.93 MiB took some 500 small ones.
TEST(LargePages, ABlockMostlyUsingItsLastLargePageIsMappedToItsEnd)
{
    if (!largePagesOnAdvice())
        GTEST_SKIP() << "the system gives no large pages on advice";
    for (const std::size_t size : {std::size_t(1920) * 1080 * 3, 3 * gdi::kLargePageSize - 4096}) {
        SCOPED_TRACE(size);
        const std::shared_ptr<std::uint8_t[]> block = gdi::mapLargeBlock(size);
        ASSERT_TRUE(block);
        std::fill(block.get(), block.get() + size, std::uint8_t(1));
        const long huge = std::atol(mappingField(block.get(), "AnonHugePages:").c_str());
        if (huge < 4096)
            GTEST_SKIP() << "no large pages to be had";
        EXPECT_GE(huge, 6144);
    }
}

// A command that makes the same pictures over and over reuses their pages
// while large blocks are kept; outside it each picture's pages are fresh.
TEST(Dib, LargeBlocksKeptReuseTheirPages)
{
#if ORVANE_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
#else
    gdi::returnLargeBlocksToTheSystem(); // as the studio's start does
    constexpr long kPages = 2048L * 1024 * 4 / 4096;
    const long fresh = faultsOfPictures(8);
    long kept = 0;
    {
        const gdi::LargeBlocksKept keep;
        kept = faultsOfPictures(8);
    }
    EXPECT_LE(kept, 2 * kPages);
    // Without huge pages every fresh page faults, and does again once the last one ends.
    if (fresh > 4 * kPages) {
        EXPECT_LT(kept * 2, fresh);
        EXPECT_GT(faultsOfPictures(8), 4 * kPages);
    }
#endif
}

// The rows of a table share one block of large pages when they are large
// together: carved one after another, the first on a large-page boundary.
// Rows beyond its room, copies and small tables come from the heap; moves and
// swaps take the storage along. Unfilled rows leave records made without a
// value as they are; the others value-initialise them.
TEST(RowAllocator, RowsOfOneArena)
{
    using Row = std::vector<std::uint32_t, gdi::RowAllocator<std::uint32_t>>;
    using Allocator = gdi::RowAllocator<std::uint32_t>;
    constexpr std::size_t kRows = 8, kWords = 128 * 1024; // 4 MB
    const std::shared_ptr<gdi::RowArena> arena = gdi::RowArena::make(kRows, kWords * 4);
    ASSERT_TRUE(arena);
    EXPECT_FALSE(gdi::RowArena::make(kRows, 1024)); // 8 KB: the heap's
    EXPECT_FALSE(gdi::RowArena::make(0, kWords * 4));
    std::vector<Row> rows;
    for (std::size_t i = 0; i < kRows; ++i)
        rows.emplace_back(kWords, Allocator(arena, Allocator::unfilled));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rows[0].data()) % gdi::kLargePageSize, 0U);
    for (std::size_t i = 1; i < kRows; ++i) {
        EXPECT_TRUE(arena->holds(rows[i].data())) << i;
        EXPECT_GE(rows[i].data(), rows[i - 1].data() + kWords) << i;
        EXPECT_LE(rows[i].data(), rows[i - 1].data() + kWords + 16) << i;
    }
    if (largePagesOnAdvice()) {
        EXPECT_NE(mappingFlags(rows[3].data()).find(" hg"), std::string::npos);
    }

    // Beyond the room: the heap.
    Row beyond(kWords, Allocator(arena, Allocator::unfilled));
    EXPECT_FALSE(arena->holds(beyond.data()));

    const struct {
        const char* name;
        Allocator allocator;
        bool keeps; // a record made without a value keeps its bytes
    } cases[] = {
        {"unfilled, in the arena", Allocator(arena, Allocator::unfilled), true},
        {"unfilled, on the heap", Allocator({}, Allocator::unfilled), true},
        {"filled", Allocator(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row row(c.allocator);
        row.reserve(4);
        row.assign({1, 2, 3, 4});
        const std::uint32_t* storage = row.data();
        row.resize(2);
        row.resize(4);
        ASSERT_EQ(row.data(), storage);
        EXPECT_EQ(row[3], c.keeps ? 4U : 0U);
    }

    // A copy takes the heap and fills; a move and a swap take the storage along.
    rows[1][5] = 77;
    const Row copy = rows[1];
    EXPECT_FALSE(arena->holds(copy.data()));
    EXPECT_FALSE(copy.get_allocator().leavesUnfilled());
    EXPECT_EQ(copy[5], 77U);
    const std::uint32_t* storage = rows[1].data();
    Row moved = std::move(rows[1]);
    EXPECT_EQ(moved.data(), storage);
    Row other(3, 9);
    other.swap(moved);
    EXPECT_EQ(other.data(), storage);
    EXPECT_EQ(moved, Row(3, 9));
    other = copy; // a row of the arena keeps it for its new records
    EXPECT_EQ(other, copy);
}

// A row made whole by unfilledRow: in the arena, of the size asked, its
// allocator kept, so that records the row makes later are left as they are
// too; with an allocator that fills, its records are value-initialised.
TEST(RowAllocator, RowsMadeWhole)
{
    using Allocator = gdi::RowAllocator<std::uint32_t>;
    constexpr std::size_t kWords = 1024 * 1024; // 4 MB
    const std::shared_ptr<gdi::RowArena> arena = gdi::RowArena::make(1, kWords * 4);
    ASSERT_TRUE(arena);
    auto row = gdi::unfilledRow(kWords, Allocator(arena, Allocator::unfilled));
    ASSERT_EQ(row.size(), kWords);
    EXPECT_TRUE(arena->holds(row.data()));
    EXPECT_TRUE(arena->holds(row.data() + kWords - 1));
    EXPECT_TRUE(row.get_allocator().leavesUnfilled());
    row[kWords - 1] = 7;
    row.resize(kWords - 1);
    row.resize(kWords);
    EXPECT_EQ(row[kWords - 1], 7U);

    auto filled = gdi::unfilledRow(5, Allocator());
    EXPECT_EQ(filled, (std::vector<std::uint32_t, Allocator>(5, 0U)));
    EXPECT_TRUE(gdi::unfilledRow(0, Allocator(arena, Allocator::unfilled)).empty());

    const gdi::RowBytes bytes = gdi::unfilledBytes(3 * 1024 * 1024);
    EXPECT_EQ(bytes.size(), 3U * 1024 * 1024);
    EXPECT_TRUE(bytes.get_allocator().leavesUnfilled());
}

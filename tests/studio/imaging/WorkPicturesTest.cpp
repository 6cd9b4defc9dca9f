/*
 * Checks the bitmap helpers on their own, then the fill, key and combined pictures that the import
 * builds from them. The fixture decodes a gradient into the shared state, makes the fill from it
 * and then a full key; CopyToDib needs both before it can combine them. Tests replace the key
 * through its device context or by putting pixel rows into the state and calling LoadDib. Results
 * are read back from the state's bitmaps and from the panes of a fake host, which also records
 * messages and refreshes.
 */
#include "tests/studio/imaging/FakeImagingHost.h"

#include "studio/imaging/DibToolkit.h"

#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

using namespace imaging;
using namespace imaging::test;

namespace {

// Red depends on x alone and green on y alone, so in the small pictures compared here a shifted or
// flipped pixel has the wrong colour. Pixel (2, 1) is 50, 55, 197.
gdi::ColorRef gradient(int x, int y)
{
    return gdi::rgb(10 + x * 20, 30 + y * 25, 200 - x - y);
}

class WorkPictures : public testing::Test, public ImagingFixtureBase {
protected:
    // A fill with the default full key, as the "Image" import makes them.
    void importFill(int width, int height)
    {
        decoded(state, width, height, gradient);
        imaging.Copy24BitDib(0);
        imaging.MakeMaskBitmaps(QStringLiteral("Full"));
    }
};

} // namespace

TEST(DibToolkit, RowBytesRoundUpToFour)
{
    // The products are widths in pixels times three bytes: 2 pixels take 6 bytes and round up to
    // 8.
    for (const auto& [in, out] : {std::pair{0, 0}, {3, 4}, {4, 4}, {5, 8}, {1 * 3, 4}, {2 * 3, 8}, {4 * 3, 12}})
        EXPECT_EQ(DibRowBytes(in), out) << in;
    try {
        // Rounding 2,147,483,646 up to a multiple of four gives 2,147,483,648, one more than a
        // signed 32-bit number holds. That must raise the overflow error, not wrap round.
        DibRowBytes(0x7FFFFFFE);
        FAIL() << "no overflow";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::ErrOverflow);
    }
}

TEST(DibToolkit, WholeNumbersRoundHalvesToEven)
{
    // A half goes to the even neighbour, so 1.5 and 2.5 both give 2, and -2.5 gives -2.
    for (const auto& [in, out] : {std::pair{2.5, 2}, {1.5, 2}, {3.5, 4}, {-2.5, -2}, {7.5, 8}, {0.49, 0}})
        EXPECT_EQ(wholeNumber(in), out) << in;
    // Three thousand million lies beyond the signed 32-bit range.
    EXPECT_THROW(wholeNumber(3e9), vb::VbError);
    // A number that is not negative gets a space where the minus sign would stand.
    EXPECT_EQ(errorNumberText(87), QStringLiteral(" 87"));
    EXPECT_EQ(errorNumberText(-1), QStringLiteral("-1"));
}

TEST(DibToolkit, ReleaseIsIdempotent)
{
    gdi::DcPtr dc = gdi::createCompatibleDC();
    gdi::DibPtr bitmap = gdi::createDIBSection(gdi::makeBitmapInfo(2, 2, 24));
    // Selecting returns the bitmap that was there before. ReleaseDib acts only when it has all
    // three handles, so this one must be kept.
    gdi::DibPtr old = gdi::selectObject(dc.get(), bitmap);
    ASSERT_TRUE(old);

    gdi::DibPtr none;
    ReleaseDib(dc, none, old); // one of the three missing: nothing happens
    EXPECT_TRUE(dc && old);

    ReleaseDib(dc, bitmap, old);
    EXPECT_FALSE(dc || bitmap || old);
    // All three are null by now, and a second release must leave them so.
    ReleaseDib(dc, bitmap, old);
    EXPECT_FALSE(dc || bitmap || old);
}

TEST(DibToolkit, DuplicateKeepsTheRectangleAndBlackBeyondIt)
{
    gdi::DcPtr dc = gdi::createCompatibleDC();
    // A negative height makes the bitmap top-down, with row 0 at the top.
    gdi::DibPtr bitmap = gdi::createDIBSection(gdi::makeBitmapInfo(4, -3, 24));
    gdi::selectObject(dc.get(), bitmap);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap->setPixel(x, y, gradient(x, y));

    // Asks for 3 x 3 pixels from (2, 1) of a 4 x 3 picture. Only columns 2 to 3 and rows 1 to 2
    // exist, so a 2 x 2 corner is copied and the rest is black. The new bitmap replaces the old
    // one in both the variable and the device context.
    DuplicateDib(dc, bitmap, 2, 1, 3, 3);
    ASSERT_TRUE(dc && bitmap);
    EXPECT_EQ(bitmap->width(), 3);
    EXPECT_EQ(bitmap->height(), 3);
    EXPECT_EQ(dc->bitmap(), bitmap);
    EXPECT_EQ(bitmap->pixel(0, 0), gradient(2, 1));
    EXPECT_EQ(bitmap->pixel(1, 1), gradient(3, 2));
    EXPECT_EQ(bitmap->pixel(2, 0), gdi::Black); // past the right edge
    EXPECT_EQ(bitmap->pixel(0, 2), gdi::Black); // past the bottom

    DuplicateDib(dc, bitmap, 0, 0, 0, 0); // an unwritten crop rectangle
    // The device context survives an empty rectangle but the bitmap is null, so callers have to
    // check the bitmap.
    EXPECT_TRUE(dc);
    EXPECT_FALSE(bitmap);
}

TEST_F(WorkPictures, QuarterPanesRoundHalvesToEven)
{
    // The quarters are 2.5, 1.5 and 3.5, which round to 2, 2 and 4.
    for (const auto& [width, quarter] : {std::pair{10, 2}, {6, 2}, {14, 4}}) {
        importFill(width, 8);
        // The pane's width keeps the fraction; only its pixel width is rounded.
        EXPECT_EQ(host.picture5[1].width(), width / 4.0);
        EXPECT_EQ(host.picture5[1].pixelWidth(), quarter) << width;
        EXPECT_EQ(host.pictKey[1].pixelWidth(), quarter) << width;
        imaging.CopyToDib();
        EXPECT_EQ(host.pictCombo[1].pixelWidth(), quarter) << width;
        EXPECT_EQ(host.pictCombo[1].pixelHeight(), 2);
    }
}

TEST_F(WorkPictures, CombinedPictureIsTheFillThroughTheKey)
{
    importFill(3, 2);
    // All-white key: the fill unchanged.
    gdi::bitBlt(state.KeyDC.get(), 0, 0, 3, 2, nullptr, 0, 0, gdi::Whiteness);
    imaging.CopyToDib();
    ASSERT_TRUE(state.ComboBitmap);
    EXPECT_TRUE(std::equal(state.ComboBitmap->bits().begin(), state.ComboBitmap->bits().end(),
                           state.FillBitmap->bits().begin()));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(gdi::getPixel(&host.pictCombo[0].hdc(), x, y), gradient(x, y));
    EXPECT_GE(host.pictCombo[1].refreshCount(), 1);
    EXPECT_GE(host.windowRefreshes, 1);

    // All-black key: black.
    gdi::bitBlt(state.KeyDC.get(), 0, 0, 3, 2, nullptr, 0, 0, gdi::Blackness);
    const gdi::DibPtr previous = state.ComboBitmap;
    imaging.CopyToDib();
    EXPECT_NE(state.ComboBitmap, previous); // rebuilt, the old one released
    for (std::uint8_t b : state.ComboBitmap->bits())
        EXPECT_EQ(b, 0);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(WorkPictures, TopDownPicturesShowUpright)
{
    importFill(2, 3); // DibHeight -3
    ASSERT_TRUE(state.FillBitmap->isTopDown());
    // The pane reports a positive height although the bitmap's is negative. Checking the first and
    // the last row then rules out a picture drawn upside down.
    EXPECT_EQ(host.picture5[0].height(), 3);
    EXPECT_EQ(gdi::getPixel(&host.picture5[0].hdc(), 1, 0), gradient(1, 0));
    EXPECT_EQ(gdi::getPixel(&host.picture5[0].hdc(), 1, 2), gradient(1, 2));
}

TEST_F(WorkPictures, KeyPictureFromPixelRows)
{
    importFill(3, 2);
    state.PixelBytes = pixelRows(3, 2, [](int x, int y) { return gdi::rgb(x * 100, x * 100, y * 50); });
    // LoadDib builds the key from PixelBytes, using the size the import left in the state.
    imaging.LoadDib(0);
    ASSERT_TRUE(state.KeyBitmap);
    EXPECT_EQ(state.KeyBitmap->height(), -2);
    EXPECT_EQ(state.KeyBitmap->pixel(2, 1), gdi::rgb(200, 200, 50));
    EXPECT_EQ(gdi::getPixel(&host.pictKey[0].hdc(), 2, 1), gdi::rgb(200, 200, 50));
    EXPECT_FALSE(state.PixelBytes.empty()); // kept on this path
    EXPECT_FALSE(host.pictKey[0].visible());
    EXPECT_FALSE(host.pictKey[1].visible());
    EXPECT_FALSE(host.picture5[0].visible());
    EXPECT_EQ(host.pictKey[0].hdc().textColor(), gdi::rgb(0, 255, 0));
    EXPECT_EQ(host.pictKey[1].width(), 0.75);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(WorkPictures, KeyPictureIsCroppedToTheCropRectangle)
{
    // The crop is set before the import because it applies to the fill too.
    state.CropToRect = true;
    state.CropLeft = 1;
    state.CropTop = 1;
    state.CropWidth = 2;
    state.CropHeight = 2;
    importFill(4, 3); // the fill is cropped to 2 x 2 as well
    ASSERT_EQ(state.KeyBitmap->width(), 2);

    // Gives the source size of the new rows, 4 x 3 and top-down, since LoadDib has to read them
    // whole before it crops.
    state.DibWidth = 4;
    state.DibHeight = -3;
    state.PixelBytes = pixelRows(4, 3, gradient);
    imaging.LoadDib(0);
    // The state now holds the cropped size, with a positive height, and the pixel rows are
    // released, unlike on the uncropped path.
    EXPECT_EQ(state.DibWidth, 2);
    EXPECT_EQ(state.DibHeight, 2);
    EXPECT_TRUE(state.PixelBytes.empty());
    // The crop starts at (1, 1), so each pixel comes from one column further right and one row
    // further down in the source.
    EXPECT_EQ(state.KeyBitmap->pixel(0, 0), gradient(1, 1));
    EXPECT_EQ(state.KeyBitmap->pixel(1, 1), gradient(2, 2));
    EXPECT_EQ(host.pictKey[0].pixelWidth(), 2);
    EXPECT_EQ(gdi::getPixel(&host.pictKey[0].hdc(), 1, 0), gradient(2, 1));
}

TEST_F(WorkPictures, ShortPixelRowsAreRefusedNotOverread)
{
    importFill(3, 2);
    state.PixelBytes.assign(10, 0xFF); // two rows of 3 pixels need 24 bytes
    imaging.LoadDib(0);
    ASSERT_EQ(host.messages.size(), 1);
    // The two spaces before 87 are one from the message and one from the number's sign position.
    EXPECT_EQ(host.messages[0], QStringLiteral("Error loading DIB, Contact Orvane with Error  87"));
    EXPECT_EQ(state.GdiResult, 0);
    EXPECT_EQ(state.GdiLastError, 87);
}

/*
 * Exercises the drawing surface behind a picture box: rounding of its size, what a resize or a
 * clear leaves, the notices its window gets, and when its bitmap shares pixels or puts off making
 * them. Each test makes fresh surfaces, sets colour and size, draws through hdc() with the raster
 * functions and reads back with getPixel. Setting the back colour erases the drawing, so tests
 * that need both set it before they draw.
 */
#include "platform/gdi/PictureSurface.h"
#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

#include <utility>

using namespace gdi;

TEST(PictureSurface, SizesRoundToWholePixelsHalvesToEven)
{
    PictureSurface pane;
    // 2.5 is the value that tells half-to-even from half-up: it gives 2, where half-up would give
    // 3. 3.5 and 7.5 go up to the even 4 and 8, which rules out plain truncation. A negative size
    // counts as 0 pixels.
    for (const auto& [size, pixels] : {std::pair{2.5, 2}, {7.5, 8}, {3.5, 4}, {10.0, 10}, {0.4, 0}, {-3.0, 0}}) {
        pane.setWidth(size);
        pane.setHeight(size);
        EXPECT_EQ(pane.pixelWidth(), pixels) << size;
        EXPECT_EQ(pane.pixelHeight(), pixels) << size;
        // The size is kept as it was set, so 2.5 reads back as 2.5 beside a pixel width of 2, and
        // -3.0 beside 0.
        EXPECT_EQ(pane.width(), size);
    }
}

TEST(PictureSurface, ResizingKeepsTheDrawingThatOverlaps)
{
    PictureSurface pane;
    pane.setBackColor(rgb(1, 2, 3));
    pane.setWidth(2);
    pane.setHeight(2);
    setPixel(&pane.hdc(), 1, 1, rgb(200, 0, 0));
    pane.setWidth(3);
    EXPECT_EQ(getPixel(&pane.hdc(), 1, 1), rgb(200, 0, 0));
    EXPECT_EQ(getPixel(&pane.hdc(), 2, 1), rgb(1, 2, 3));
    // With one row left, row 1 lies outside the bitmap, and getPixel answers ClrInvalid there.
    pane.setHeight(1);
    EXPECT_EQ(getPixel(&pane.hdc(), 1, 1), ClrInvalid);
}

// Both sides at once: one new surface, the old pixels where they overlap and
// the back colour in the right strip, the bottom strip and the corner.
TEST(PictureSurface, ResizeAtOnceKeepsTheOverlapAndFillsTheRest)
{
    PictureSurface pane;
    pane.setBackColor(rgb(1, 2, 3));
    pane.resize(2, 2);
    setPixel(&pane.hdc(), 1, 1, rgb(200, 0, 0));
    setPixel(&pane.hdc(), 0, 0, rgb(0, 90, 0));
    int changes = 0;
    // Attached after the first resize, so the count covers the second alone. Two sides change in
    // that call, yet the window must hear of it once.
    pane.geometryChanged = [&] { ++changes; };
    pane.resize(4, 3);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(pane.pixelWidth(), 4);
    ASSERT_EQ(pane.pixelHeight(), 3);
    EXPECT_EQ(getPixel(&pane.hdc(), 0, 0), rgb(0, 90, 0));
    EXPECT_EQ(getPixel(&pane.hdc(), 1, 1), rgb(200, 0, 0));
    for (const auto& [x, y] : {std::pair{2, 0}, {3, 1}, {0, 2}, {3, 2}})
        EXPECT_EQ(getPixel(&pane.hdc(), x, y), rgb(1, 2, 3)) << x << "," << y;
    pane.resize(1, 1);
    EXPECT_EQ(getPixel(&pane.hdc(), 0, 0), rgb(0, 90, 0));
    EXPECT_EQ(getPixel(&pane.hdc(), 1, 0), ClrInvalid);
}

TEST(PictureSurface, ColoursAreTheDrawingAttributes)
{
    PictureSurface pane;
    pane.setWidth(2);
    pane.setHeight(1);
    setPixel(&pane.hdc(), 0, 0, White);
    pane.setBackColor(rgb(5, 6, 7)); // clears, as a picture box's back colour does
    EXPECT_EQ(getPixel(&pane.hdc(), 0, 0), rgb(5, 6, 7));
    EXPECT_EQ(pane.hdc().bkColor(), rgb(5, 6, 7));
    pane.setForeColor(rgb(0, 255, 0));
    EXPECT_EQ(pane.hdc().textColor(), rgb(0, 255, 0));
    // Gives cls something to erase; the pixel held the back colour already.
    setPixel(&pane.hdc(), 1, 0, White);
    pane.cls();
    EXPECT_EQ(getPixel(&pane.hdc(), 1, 0), rgb(5, 6, 7));
}

TEST(PictureSurface, TellsItsWindowOfChanges)
{
    PictureSurface pane;
    int geometry = 0;
    int refreshes = 0;
    pane.geometryChanged = [&] { ++geometry; };
    pane.refreshed = [&] { ++refreshes; };
    pane.move(3, 4);
    pane.setVisible(false);
    pane.refresh();
    // One notice each for move and setVisible. The refresh goes to the other callback and must not
    // add a third.
    EXPECT_EQ(geometry, 2);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(pane.refreshCount(), 1);
    EXPECT_EQ(pane.left(), 3);
    EXPECT_FALSE(pane.visible());
}

// A whole picture copied onto a pane of its size is shown without a copy of
// its pixels, whichever its row order; drawing on either afterwards leaves the
// other as it was.
TEST(PictureSurface, AWholePictureOfItsSizeIsSharedUntilDrawnOn)
{
    // A negative height stores the top row first, a positive one the bottom row first.
    for (int height : {-3, 3}) {
        SCOPED_TRACE(height);
        DeviceContext work;
        work.selectBitmap(std::make_shared<Dib>(4, height, 24));
        setPixel(&work, 1, 0, rgb(10, 20, 30));
        PictureSurface pane;
        pane.resize(4, 3);
        ASSERT_TRUE(bitBlt(&pane.hdc(), 0, 0, 4, 3, &work, 0, 0, SrcCopy));
        EXPECT_TRUE(pane.hdc().bitmap()->sharesBitsWith(*work.bitmap()));
        EXPECT_EQ(pane.image().pixel(1, 0), qRgb(10, 20, 30));

        setPixel(&work, 2, 2, rgb(0, 0, 255)); // the work picture moves on
        EXPECT_EQ(getPixel(&pane.hdc(), 2, 2), Black);
        // Copying again renews the sharing, so that the next write tests the pane's side. The pane
        // must then take its own copy of the pixels with their contents: the blue at (2, 2) has to
        // survive the write at (0, 1).
        ASSERT_TRUE(bitBlt(&pane.hdc(), 0, 0, 4, 3, &work, 0, 0, SrcCopy));
        setPixel(&pane.hdc(), 0, 1, rgb(0, 255, 0)); // and so does the pane
        EXPECT_EQ(getPixel(&work, 0, 1), Black);
        EXPECT_EQ(getPixel(&pane.hdc(), 2, 2), rgb(0, 0, 255));
        ASSERT_TRUE(bitBlt(&pane.hdc(), 0, 0, 4, 3, &work, 0, 0, SrcCopy));
        // The clear must replace the pane's pixels, not fill the shared ones in place, or the work
        // picture would lose its mark at (1, 0).
        pane.setBackColor(rgb(5, 5, 5)); // clears the pane only
        EXPECT_EQ(getPixel(&work, 1, 0), rgb(10, 20, 30));
        EXPECT_EQ(getPixel(&pane.hdc(), 1, 0), rgb(5, 5, 5));
    }
}

TEST(PictureSurface, PartOfAPictureIsCopied)
{
    DeviceContext work;
    work.selectBitmap(std::make_shared<Dib>(4, -3, 24));
    setPixel(&work, 1, 1, rgb(10, 20, 30));
    DeviceContext wide;
    wide.selectBitmap(std::make_shared<Dib>(5, -3, 24));
    DeviceContext deep;
    deep.selectBitmap(std::make_shared<Dib>(4, -3, 32));
    struct Case {
        const char* what;
        const DeviceContext* source;
        int x, y, width, height, srcX, srcY;
        int markX; // where the marked pixel lands on row 1
    } cases[] = {
        {"a part", &work, 0, 0, 3, 3, 0, 0, 1},         {"moved", &work, 1, 0, 4, 3, 0, 0, 2},
        {"from inside", &work, 0, 0, 4, 3, 1, 0, 0},    {"a wider picture", &wide, 0, 0, 4, 3, 0, 0, -1},
        {"another depth", &deep, 0, 0, 4, 3, 0, 0, -1},
    };
    // Each case breaks one condition for sharing: full extent, target origin, source origin, equal
    // width or equal depth. The mark at source column 1 lands on column 1 - srcX + x, so "moved"
    // puts it on 2 and "from inside" on 0. The wide and deep sources carry no mark, hence -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureSurface pane;
        pane.setBackColor(rgb(5, 5, 5));
        pane.resize(4, 3);
        ASSERT_TRUE(bitBlt(&pane.hdc(), c.x, c.y, c.width, c.height, c.source, c.srcX, c.srcY, SrcCopy));
        EXPECT_FALSE(pane.hdc().bitmap()->sharesBitsWith(*c.source->bitmap()));
        if (c.markX >= 0) {
            EXPECT_EQ(getPixel(&pane.hdc(), c.markX, 1), rgb(10, 20, 30));
        }
        // Column 3 keeps the back colour where the copy is 3 wide, and where it starts at source
        // column 1 and so runs out of source after 3 columns. The other cases bring black from the
        // source's row 0.
        EXPECT_EQ(getPixel(&pane.hdc(), 3, 0), c.width == 3 || c.srcX == 1 ? rgb(5, 5, 5) : Black);
    }
}

// A cleared pane, and a blank one resized, hold no pixels until drawn on or shown.
TEST(PictureSurface, ABlankPaneHoldsNoPixels)
{
    PictureSurface pane;
    pane.setBackColor(rgb(1, 2, 3));
    pane.resize(4, 3);
    EXPECT_EQ(pane.hdc().bitmap()->pendingFill(), rgb(1, 2, 3));
    setPixel(&pane.hdc(), 1, 1, rgb(200, 0, 0));
    EXPECT_FALSE(pane.hdc().bitmap()->pendingFill());
    pane.cls();
    EXPECT_EQ(pane.hdc().bitmap()->pendingFill(), rgb(1, 2, 3));
    pane.resize(6, 5);
    EXPECT_EQ(pane.hdc().bitmap()->pendingFill(), rgb(1, 2, 3));
    EXPECT_EQ(pane.image().pixel(5, 4), qRgb(1, 2, 3));
    // A part filled is made at once, the rest keeping the back colour.
    const Brush red{false, rgb(255, 0, 0)};
    // The right edge is exclusive: column 1 turns red and column 2 does not.
    fillRect(&pane.hdc(), {0, 0, 2, 5}, &red);
    EXPECT_FALSE(pane.hdc().bitmap()->pendingFill());
    EXPECT_EQ(getPixel(&pane.hdc(), 1, 4), rgb(255, 0, 0));
    EXPECT_EQ(getPixel(&pane.hdc(), 2, 4), rgb(1, 2, 3));
}

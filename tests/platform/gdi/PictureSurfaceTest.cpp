#include "platform/gdi/PictureSurface.h"
#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

#include <utility>

using namespace gdi;

TEST(PictureSurface, SizesRoundToWholePixelsHalvesToEven)
{
    PictureSurface pane;
    for (const auto& [size, pixels] : {std::pair{2.5, 2}, {7.5, 8}, {3.5, 4}, {10.0, 10}, {0.4, 0}, {-3.0, 0}}) {
        pane.setWidth(size);
        pane.setHeight(size);
        EXPECT_EQ(pane.pixelWidth(), pixels) << size;
        EXPECT_EQ(pane.pixelHeight(), pixels) << size;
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
    pane.setBackColor(rgb(5, 6, 7));  // clears, as a picture box's back colour does
    EXPECT_EQ(getPixel(&pane.hdc(), 0, 0), rgb(5, 6, 7));
    EXPECT_EQ(pane.hdc().bkColor(), rgb(5, 6, 7));
    pane.setForeColor(rgb(0, 255, 0));
    EXPECT_EQ(pane.hdc().textColor(), rgb(0, 255, 0));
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
    EXPECT_EQ(geometry, 2);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(pane.refreshCount(), 1);
    EXPECT_EQ(pane.left(), 3);
    EXPECT_FALSE(pane.visible());
}

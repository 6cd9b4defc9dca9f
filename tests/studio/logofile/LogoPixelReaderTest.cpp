#include "studio/logofile/LogoPixelReader.h"

#include "studio/model/StudioState.h"

#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

namespace {

// A formatted key of width x height, black, with a surface holding it.
struct Key {
    Key(int width, int height) : dc(gdi::createCompatibleDC()), dib(std::make_shared<gdi::Dib>(width, height, 24))
    {
        dc->selectBitmap(dib);
        input.keyPaneWidth = float(width);
        input.keyPaneHeight = float(height);
        input.formattedFill = {0, 0, float(width), float(height)};
        input.unformattedFill = {0, 0, float(width), float(height)};
        input.FontMode = {1, 1, 1};
    }
    void fill(int x0, int y0, int x1, int y1, gdi::ColorRef colour = gdi::White)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                dib->setPixel(x, y, colour);
    }
    LogoPlacementRect read() { return ReadLogoPixels(*dc, input); }

    gdi::DcPtr dc;
    gdi::DibPtr dib;
    LogoPixelReaderInput input;
};

LogoPlacementRect rect(int firstLine, int lineCount, int firstPixel, int pixelCount)
{
    return {std::int16_t(firstLine), std::int16_t(lineCount), std::int16_t(firstPixel), std::int16_t(pixelCount)};
}

} // namespace

TEST(LogoPixelReader, EmptyKeyAndTheTwoBlackenedPixels)
{
    Key empty(64, 40);
    EXPECT_EQ(empty.read(), rect(0, 2, 0, 4));

    Key corner(64, 40);
    corner.fill(0, 39, 1, 39, gdi::rgb(128, 128, 128));
    EXPECT_EQ(corner.read(), rect(0, 2, 0, 4));
    EXPECT_EQ(corner.dib->pixel(0, 39), gdi::Black);
    EXPECT_EQ(corner.dib->pixel(1, 39), gdi::Black);

    // The third pixel of the last line still counts.
    Key third(64, 40);
    third.fill(2, 39, 2, 39);
    EXPECT_EQ(third.read(), rect(39, 2, 2, 4));
}

TEST(LogoPixelReader, LinesAreMadeEvenAndCapped)
{
    struct Case {
        int first, last, height;
        LogoPlacementRect expected;
    };
    const Case cases[] = {
        {10, 19, 60, rect(10, 12, 4, 4)}, // 19 - 10 + 2 = 11, made even
        {10, 20, 60, rect(10, 12, 4, 4)},
        {0, 59, 60, rect(0, 59, 4, 4)},   // all lines: 61, made even, capped at H - 1
        {98, 99, 100, rect(98, 4, 4, 4)}, // reaches past the last line
    };
    for (const auto& c : cases) {
        Key key(32, c.height);
        key.fill(4, c.first, 5, c.last);
        EXPECT_EQ(key.read(), c.expected) << c.first << ".." << c.last;
    }
}

TEST(LogoPixelReader, PixelsStartEvenAndGrowToGroupsOfFour)
{
    struct Case {
        int first, last, width;
        LogoPlacementRect expected;
    };
    const Case cases[] = {
        {7, 17, 64, rect(3, 2, 6, 12)},
        {7, 18, 64, rect(3, 2, 6, 16)},
        {20, 29, 30, rect(3, 2, 18, 12)}, // the added pixels would pass the right edge
    };
    for (const auto& c : cases) {
        Key key(c.width, 10);
        key.fill(c.first, 3, c.last, 3);
        EXPECT_EQ(key.read(), c.expected) << c.first << ".." << c.last;
    }
}

TEST(LogoPixelReader, TextOverrideOnlyForKeyRenderedTextUnder256)
{
    Key key(400, 400);
    key.fill(10, 10, 309, 309); // 300 x 300
    key.input.formattedFill = {0, 0, 400, 400};
    key.input.unformattedFill = {40, 20, 256, 256};
    const LogoPlacementRect scanned = rect(10, 302, 10, 300); // 309 - 10 + 2 = 301, made even

    EXPECT_EQ(key.read(), scanned); // no text element
    key.input.TextChoosen[1] = true;
    EXPECT_EQ(key.read(), scanned); // every font mode "Fill Rendering"
    key.input.FontMode = {1, 1, 0}; // the date item's mode counts though the date is not chosen
    EXPECT_EQ(key.read(), scanned); // both counts 256 or more

    Key small(400, 400);
    small.fill(10, 10, 309, 109); // 100 lines by 300 pixels
    small.input.unformattedFill = {40, 20, 256, 256};
    small.input.DateChoosen = true;
    small.input.FontMode = {0, 1, 1};
    EXPECT_EQ(small.read(), rect(19, 256, 39, 256));

    // The unformatted fill pane starts 8 lines above the formatted one.
    small.input.unformattedFill = {40, -8, 256, 256};
    EXPECT_EQ(small.read(), rect(0, 248, 39, 256));
}

TEST(LogoPixelReader, StudioStateGivesTheTextChoices)
{
    StudioState state;
    state.TextChoosen[0] = true;
    state.DigitalClockItem.ModeBytes = QByteArray("\0\1", 2);
    const LogoPixelReaderInput input = textElementInput(state);
    EXPECT_TRUE(input.TextChoosen[0]);
    EXPECT_FALSE(input.DateChoosen);
    EXPECT_EQ(input.FontMode[0], 0);
    EXPECT_EQ(input.FontMode[1], 1);
}

// One set byte of one channel decides a pixel, wherever it lies against the
// eight-byte steps of the row scan: at either end of a row and in between.
TEST(LogoPixelReader, ASingleChannelByteMarksItsPixel)
{
    struct Case {
        int x0, y0, x1, y1;
        gdi::ColorRef first, last;
        LogoPlacementRect expected;
    };
    const Case cases[] = {
        {0, 3, 66, 3, gdi::rgb(0, 0, 1), gdi::rgb(1, 0, 0), rect(3, 2, -1, 68)},
        {5, 7, 8, 20, gdi::rgb(0, 2, 0), gdi::rgb(0, 0, 9), rect(7, 16, 4, 8)},
        {21, 1, 42, 30, gdi::rgb(3, 0, 0), gdi::rgb(0, 4, 0), rect(1, 32, 20, 24)},
    };
    for (const Case& c : cases) {
        Key key(67, 40);
        key.fill(c.x0, c.y0, c.x0, c.y0, c.first);
        key.fill(c.x1, c.y1, c.x1, c.y1, c.last);
        EXPECT_EQ(key.read(), c.expected) << c.x0 << "," << c.x1;
    }
}

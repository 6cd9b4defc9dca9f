#include "tests/studio/imaging/FakeImagingHost.h"

#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

using namespace imaging;
using namespace imaging::test;

namespace {

constexpr gdi::ColorRef Clear = gdi::rgb(0, 128, 255);

gdi::ColorRef gradient(int x, int y)
{
    return gdi::rgb(10 + x * 20, 30 + y * 25, 200 - x - y);
}
gdi::ColorRef spotted(int x, int y)
{
    return (x + y) % 2 == 0 ? Clear : gradient(x, y);
}
gdi::ColorRef backdrop(int x, int y)
{
    return gdi::rgb(x * 30, 250 - y * 30, 77);
}

class SlatePicture : public testing::Test, public ImagingFixtureBase {
protected:
    void SetUp() override
    {
        gdi::PictureSurface& target = host.pictPixnew[0];
        target.setWidth(6);
        target.setHeight(5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                gdi::setPixel(&target.hdc(), x, y, backdrop(x, y));
        host.cd1FileName = QStringLiteral("/slates/picture.png");
    }

    void drawAt(int x, int y, std::int16_t transparent, gdi::ColorRef (*picture)(int, int))
    {
        host.slateObject.IsTransparent = transparent;
        host.slateObject.TransparentColor = double(Clear);
        host.slateObject.SlateDrawX = x;
        host.slateObject.SlateDrawY = y;
        decoded(state, 3, 2, picture);
        imaging.Copy24BitDibWithMask2();
    }

    // The render picture after drawing picture at (2, 1), leaving out Clear when asked.
    void expectRender(gdi::ColorRef (*picture)(int, int), bool leaveOutClear)
    {
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                gdi::ColorRef expected = backdrop(x, y);
                if (x >= 2 && x < 5 && y >= 1 && y < 3) {
                    const gdi::ColorRef p = picture(x - 2, y - 1);
                    if (!(leaveOutClear && p == Clear))
                        expected = p;
                }
                EXPECT_EQ(gdi::getPixel(&host.pictPixnew[0].hdc(), x, y), expected) << x << "," << y;
            }
    }

    // Bounding box of the slate canvas pixels that are no longer white.
    QRect drawnOnCanvas()
    {
        QRect box;
        for (int y = 0; y < host.slate.pixelHeight(); ++y)
            for (int x = 0; x < host.slate.pixelWidth(); ++x)
                if (gdi::getPixel(&host.slate.hdc(), x, y) != gdi::White)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

} // namespace

TEST_F(SlatePicture, TransparentDrawingLeavesOutTheColour)
{
    drawAt(2, 1, -1, spotted);
    expectRender(spotted, true);
    EXPECT_TRUE(state.PictureLoaded);
    EXPECT_EQ(host.currentFilePath, QStringLiteral("/slates/picture.png"));
    EXPECT_GE(host.pictPixnew[0].refreshCount(), 1);
    // The panes keep the mask and the prepared picture, hidden above the canvas.
    EXPECT_EQ(host.picture5[1].top(), -2);
    EXPECT_EQ(host.picture5[0].top(), -2);
    EXPECT_FALSE(host.picture5[0].visible());
    EXPECT_FALSE(host.picture5[1].visible());
    EXPECT_EQ(gdi::getPixel(&host.picture5[1].hdc(), 0, 0), gdi::White);
    EXPECT_EQ(gdi::getPixel(&host.picture5[1].hdc(), 1, 0), gdi::Black);
    EXPECT_EQ(gdi::getPixel(&host.picture5[0].hdc(), 0, 0), gdi::Black);
    EXPECT_EQ(gdi::getPixel(&host.picture5[0].hdc(), 1, 0), gradient(1, 0));
    EXPECT_FALSE(state.KeyDC); // no key is made
}

TEST_F(SlatePicture, TransparentWithoutTheColourIsARectangle)
{
    drawAt(2, 1, -1, gradient);
    expectRender(gradient, true);
}

TEST_F(SlatePicture, PictureOfOnlyTheColourLeavesTheTarget)
{
    drawAt(2, 1, -1, [](int, int) { return Clear; });
    expectRender([](int, int) { return Clear; }, true);
}

TEST_F(SlatePicture, OnlyExactTrueIsTransparent)
{
    drawAt(2, 1, 1, spotted);
    expectRender(spotted, false);
    EXPECT_EQ(host.picture5[1].top(), 0); // the mask panes were not used
}

TEST_F(SlatePicture, PictureReachingPastTheTargetIsClipped)
{
    drawAt(4, 4, 0, gradient);
    EXPECT_EQ(gdi::getPixel(&host.pictPixnew[0].hdc(), 5, 4), gradient(1, 0));
    EXPECT_EQ(gdi::getPixel(&host.pictPixnew[0].hdc(), 3, 4), backdrop(3, 4));
}

TEST_F(SlatePicture, EditorCanvasShowsThePictureScaledDown)
{
    const struct {
        std::int16_t scale;
        int width, height;
        std::int16_t transparent;
        QRect drawn;
    } cases[] = {
        {4, 100, 60, 0, QRect(7, 9, 25, 15)},
        {2, 101, 61, 0, QRect(7, 9, 50, 30)},
        {2, 101, 61, -1, QRect(7, 9, 50, 30)},
        {1, 20, 10, -1, QRect(7, 9, 20, 10)},
    };
    for (const auto& c : cases) {
        host.slate.setWidth(200);
        host.slate.setHeight(200);
        host.slate.setBackColor(gdi::White);
        host.currentFilePath = QStringLiteral("unchanged");
        host.slateObject = {c.transparent, double(Clear), 7, 9, c.scale};
        state.DibWidth = c.width;
        state.DibHeight = -c.height;
        state.PixelBytes = pixelRows(c.width, c.height, gradient);
        imaging.Copy24BitDibWithMask();
        EXPECT_EQ(drawnOnCanvas(), c.drawn) << c.width << " at scale " << c.scale;
        EXPECT_EQ(host.currentFilePath, QStringLiteral("unchanged"));
        EXPECT_TRUE(host.pictPixnew[0].refreshCount() == 0);
    }
}

#include "tests/studio/imaging/FakeImagingHost.h"

#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

using namespace imaging;
using namespace imaging::test;

namespace {

gdi::ColorRef gradient(int x, int y)
{
    return gdi::rgb(10 + x * 20, 30 + y * 25, 200 - x - y);
}

constexpr gdi::ColorRef Mask = gdi::rgb(0, 128, 255);

// 3 x 2 with the mask colour at (0, 0), (2, 0) and (1, 1).
gdi::ColorRef spotted(int x, int y)
{
    return (x + y) % 2 == 0 ? Mask : gdi::rgb(x, 0, y);
}

// Expected storage bytes of a top-down 24-bit grey picture given its rows.
std::vector<std::uint8_t> greyRows(const std::vector<std::vector<int>>& rows)
{
    const std::size_t width = rows[0].size();
    const std::size_t stride = (width * 3 + 3) & ~std::size_t(3);
    std::vector<std::uint8_t> bytes(stride * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                bytes[y * stride + x * 3 + std::size_t(k)] = std::uint8_t(rows[y][x]);
    return bytes;
}

std::vector<std::uint8_t> bytesOf(const gdi::DibPtr& dib)
{
    return {dib->bits().begin(), dib->bits().end()};
}

class MaskBitmaps : public testing::Test, public ImagingFixtureBase {};

} // namespace

TEST_F(MaskBitmaps, FillWorkPictureAndPanes)
{
    host.cd1FileName = QStringLiteral("/logos/fill.png");
    decoded(state, 5, 3, gradient);
    const std::vector<std::uint8_t> rows(state.PixelBytes.begin(), state.PixelBytes.end());
    imaging.Copy24BitDib(0);

    ASSERT_TRUE(state.FillDC && state.FillBitmap && state.FillOldBitmap);
    EXPECT_EQ(bytesOf(state.FillBitmap), rows); // top-down, padding 1 byte per row
    EXPECT_EQ(state.WorkBitmapInfo.header.height, -3);
    EXPECT_EQ(state.WorkBitmapInfo.header.sizeImage, 48u);
    EXPECT_EQ(state.DibRowStride, 16);
    EXPECT_TRUE(state.PixelBytes.empty());
    EXPECT_TRUE(state.PictureLoaded);
    EXPECT_EQ(host.currentFilePath, QStringLiteral("/logos/fill.png"));
    EXPECT_EQ(gdi::getPixel(&host.picture5[0].hdc(), 4, 2), gradient(4, 2));
    EXPECT_EQ(host.picture5[0].hdc().textColor(), gdi::rgb(0, 255, 0));
    for (auto* pane : {&host.picture5[0], &host.picture5[1], &host.pictCombo[0], &host.pictCombo[1]})
        EXPECT_FALSE(pane->visible());
    EXPECT_EQ(host.pictCombo[0].pixelWidth(), 5);
    EXPECT_EQ(host.pictCombo[1].width(), 1.25);
}

TEST_F(MaskBitmaps, TopDownHeaderForRowsStoredTopFirst)
{
    // The TGA reader: a positive height and rows top line first.
    state.DibWidth = 2;
    state.DibHeight = 2;
    state.PixelBytes = pixelRows(2, 2, gradient);
    imaging.Copy24BitDib(std::int16_t(2 * state.DibHeight));
    EXPECT_EQ(state.WorkBitmapInfo.header.height, -2);
    EXPECT_TRUE(state.FillBitmap->isTopDown());
    EXPECT_EQ(gdi::getPixel(&host.picture5[0].hdc(), 0, 0), gradient(0, 0));
    EXPECT_EQ(host.picture5[0].height(), 2);
}

TEST_F(MaskBitmaps, CropOfAnAnimationFrame)
{
    state.CropToRect = true;
    state.CropLeft = 10;
    state.CropTop = 20;
    state.CropWidth = 40;
    state.CropHeight = 30;
    decoded(state, 100, 80, gradient);
    imaging.Copy24BitDib(0);

    EXPECT_EQ(state.DibWidth, 40);
    EXPECT_EQ(state.DibHeight, 30);
    EXPECT_EQ(state.FillBitmap->width(), 40);
    EXPECT_EQ(state.FillBitmap->absHeight(), 30);
    EXPECT_EQ(state.FillBitmap->pixel(0, 0), gradient(10, 20));
    EXPECT_EQ(state.FillBitmap->pixel(39, 29), gradient(49, 49));
    EXPECT_EQ(state.DibRowStride, 120); // follows the cropped picture
    EXPECT_EQ(state.WorkBitmapInfo.header.sizeImage, 3600u);
    EXPECT_EQ(host.picture5[0].width(), 40);
    EXPECT_EQ(host.picture5[0].height(), 30);
    EXPECT_EQ(host.picture5[1].width(), 10);
    EXPECT_EQ(host.picture5[1].height(), 7.5);
    EXPECT_EQ(host.picture5[1].pixelHeight(), 8);
}

TEST_F(MaskBitmaps, FailedFillTransferIsSilent)
{
    state.DibWidth = 4;
    state.DibHeight = -4;
    state.PixelBytes.assign(3, 0);
    imaging.Copy24BitDib(0);
    EXPECT_FALSE(state.PictureLoaded);
    EXPECT_EQ(state.GdiLastError, 87);
    EXPECT_TRUE(state.PixelBytes.empty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(MaskBitmaps, FullKeyIsWhiteWithAGreyFrame)
{
    decoded(state, 5, 4, gradient);
    imaging.Copy24BitDib(0);
    imaging.MakeMaskBitmaps(QStringLiteral("Full"));

    EXPECT_EQ(bytesOf(state.KeyBitmap), greyRows({
                                            {85, 127, 127, 127, 85},
                                            {85, 170, 255, 170, 85},
                                            {85, 170, 255, 170, 85},
                                            {85, 127, 127, 127, 85},
                                        }));
    EXPECT_EQ(host.keyMenusEnabled, 1);
    EXPECT_TRUE(state.KeySupplied);
    EXPECT_TRUE(state.KeyBytes2.empty()); // no key buffer is held for the filters
    EXPECT_EQ(gdi::getPixel(&host.pictKey[0].hdc(), 1, 1), gdi::rgb(170, 170, 170));
    EXPECT_EQ(host.pictKey[1].pixelWidth(), 1);
    EXPECT_FALSE(host.pictKey[1].visible());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(MaskBitmaps, FullKeyOfTinyPictures)
{
    struct Case {
        int width, height;
        std::vector<std::vector<int>> rows;
    } cases[] = {
        {1, 1, {{85}}},
        {2, 2, {{85, 85}, {85, 85}}},
        {3, 2, {{85, 127, 85}, {85, 127, 85}}},
        {3, 3, {{85, 127, 85}, {85, 170, 85}, {85, 127, 85}}},
    };
    for (const Case& c : cases) {
        decoded(state, c.width, c.height, gradient);
        imaging.Copy24BitDib(0);
        imaging.MakeMaskBitmaps(QStringLiteral("Full"));
        EXPECT_EQ(bytesOf(state.KeyBitmap), greyRows(c.rows)) << c.width << "x" << c.height;
    }
}

TEST_F(MaskBitmaps, TransKeyIsBlackOnTheMaskColour)
{
    decoded(state, 3, 2, spotted);
    imaging.Copy24BitDib(0);
    state.MaskColor = {0, 128, 255};
    imaging.MakeMaskBitmaps(QStringLiteral("Trans"));

    EXPECT_EQ(bytesOf(state.KeyBitmap), greyRows({{0, 255, 0}, {255, 0, 255}}));
    EXPECT_EQ(gdi::getPixel(&host.pictKey[0].hdc(), 1, 1), gdi::Black);
    EXPECT_EQ(state.FillDC->bkColor(), Mask); // stays so afterwards
    EXPECT_FALSE(state.MonoDC || state.MonoBitmap);
    EXPECT_EQ(host.keyMenusEnabled, 0);
    EXPECT_TRUE(state.KeySupplied);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(MaskBitmaps, TransKeyWithoutAndOnlyTheMaskColour)
{
    decoded(state, 3, 2, gradient);
    imaging.Copy24BitDib(0);
    state.MaskColor = {1, 2, 3};
    imaging.MakeMaskBitmaps(QStringLiteral("Trans"));
    EXPECT_EQ(bytesOf(state.KeyBitmap), greyRows({{255, 255, 255}, {255, 255, 255}}));

    decoded(state, 3, 2, [](int, int) { return Mask; });
    imaging.Copy24BitDib(0);
    state.MaskColor = {0, 128, 255};
    imaging.MakeMaskBitmaps(QStringLiteral("Trans"));
    EXPECT_EQ(bytesOf(state.KeyBitmap), greyRows({{0, 0, 0}, {0, 0, 0}}));
}

TEST_F(MaskBitmaps, BlankKeyAndUnknownModesLeaveTheKeyBlack)
{
    for (const auto& [mode, blank] :
         {std::pair{"Full", std::optional<bool>(false)}, {"trans", std::nullopt}, {"Part", std::nullopt}}) {
        decoded(state, 2, 2, gradient);
        imaging.Copy24BitDib(0);
        state.KeySupplied = false;
        imaging.MakeMaskBitmaps(QString::fromLatin1(mode), blank);
        EXPECT_EQ(bytesOf(state.KeyBitmap), greyRows({{0, 0}, {0, 0}})) << mode;
        EXPECT_TRUE(state.KeySupplied);
        EXPECT_EQ(host.keyMenusEnabled, 0);
        EXPECT_EQ(state.KeyBitmap->height(), state.FillBitmap->height());
    }
}

TEST_F(MaskBitmaps, KeyPaneFollowsTheFillPane)
{
    decoded(state, 8, 8, gradient);
    imaging.Copy24BitDib(0);
    host.picture5[0].move(30, 40);
    host.picture5[1].move(3, 4);
    imaging.MakeMaskBitmaps(QStringLiteral("Full"));
    EXPECT_EQ(host.pictKey[0].left(), 30);
    EXPECT_EQ(host.pictKey[0].top(), 40);
    EXPECT_EQ(host.pictKey[1].left(), 3);
    EXPECT_EQ(host.pictKey[1].top(), 4);
    EXPECT_EQ(host.pictKey[1].width(), 2);
}

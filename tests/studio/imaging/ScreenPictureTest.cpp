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

class ScreenPicture : public testing::Test, public ImagingFixtureBase {
protected:
    // What the slate code leaves before the call: fill and key pictures and the fill pane.
    void drawnSlate(int width, int height)
    {
        decoded(state, width, height, gradient);
        imaging.Copy24BitDib(0);
        imaging.MakeMaskBitmaps(QStringLiteral("Full"));
        state.PictureLoaded = false;
        state.KeySupplied = false;
        state.LogoFormatted = true;
        host.calls.clear();
        for (int i = 0; i < 10; ++i)
            host.checkList[i] = 1;
    }
};

} // namespace

TEST_F(ScreenPicture, BringsTheWindowToAnUnformattedFillWithAKey)
{
    drawnSlate(720, 480);
    host.picture5[0].move(8, 6);
    host.pickX = 300;
    host.pickY = 200;
    imaging.ImportScreenPicture();

    EXPECT_TRUE(state.PictureLoaded);
    EXPECT_TRUE(state.KeySupplied);
    EXPECT_TRUE(state.KeyLoaded);
    EXPECT_FALSE(state.LogoFormatted);
    ASSERT_TRUE(state.ComboBitmap); // rebuilt off the slate page
    EXPECT_EQ(host.pictCombo[0].width(), 720);
    EXPECT_EQ(host.pictCombo[0].height(), 480);
    // The pick point goes to 0, 0 before the mask colour is taken from there.
    EXPECT_EQ(host.calls, (QStringList{"setPick", "SetMaskColor 0", "markFillView"}));
    EXPECT_EQ(gdi::rgb(state.MaskColor.red, state.MaskColor.green, state.MaskColor.blue), gradient(0, 0));
    EXPECT_EQ(host.marker, (std::array<double, 4>{1440, 960, 12, 16}));
    EXPECT_EQ(host.heightReadout, QStringLiteral("Height: Lines  480"));
    EXPECT_EQ(host.widthReadout, QStringLiteral("Width: Pixels  720"));
    EXPECT_TRUE(host.picture5[0].visible());
    EXPECT_EQ(host.checkList[0], 1);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(host.checkList[i], 0) << i;
    for (int i = 6; i <= 9; ++i)
        EXPECT_EQ(host.checkList[i], 1) << i;
    EXPECT_GE(host.windowRefreshes, 1);
}

TEST_F(ScreenPicture, OnTheSlatePageTheCombinedPictureIsNotRebuilt)
{
    drawnSlate(4, 4);
    host.slatePage = true;
    imaging.ImportScreenPicture();
    EXPECT_FALSE(state.ComboDC);
    EXPECT_TRUE(state.KeyLoaded);
}

// The readouts give the logo's own size under the quarter view too; the pane on view is shown.
TEST_F(ScreenPicture, ReadoutsGiveTheFullSizeAndTheCurrentPaneIsShown)
{
    drawnSlate(10, 6);
    host.picture5[0].resize(10.5, 6);
    host.picture5[1].resize(2.625, 1.5);
    host.currentLogo = 1;
    imaging.ImportScreenPicture();
    EXPECT_EQ(host.widthReadout, QStringLiteral("Width: Pixels  10")); // 10.5 rounded down
    EXPECT_EQ(host.heightReadout, QStringLiteral("Height: Lines  6"));
    EXPECT_TRUE(host.picture5[1].visible());
    EXPECT_FALSE(host.picture5[0].visible());
}

TEST_F(ScreenPicture, MapMarkerHeightIsPositiveForTopDownRows)
{
    drawnSlate(5, 3);
    ASSERT_LT(state.DibHeight, 0);
    imaging.ImportScreenPicture();
    EXPECT_EQ(host.marker[0], 10);
    EXPECT_EQ(host.marker[1], 6);
}

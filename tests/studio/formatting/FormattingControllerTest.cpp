// Releasing the work pictures between loads.
#include "studio/formatting/FormattingController.h"
#include "studio/formatting/KeyCommands.h"
#include "studio/model/StudioState.h"

#include "tests/studio/formatting/FakeKeyHost.h"

#include <gtest/gtest.h>

// resetDIBs goes by PictureLoaded and not by the handles: with the flag off it leaves existing
// pictures alone, with it on it drops device contexts, bitmaps and the old bitmaps and clears the
// flag.
TEST(FormattingControllerTest, ResetReleasesTheWorkPicturesOnlyWhileOneIsLoaded)
{
    StudioState s;
    formatting::test::FakeKeyHost host;
    formatting::KeyCommands keys(s, host);
    auto load = [&] {
        s.FillDC = gdi::createCompatibleDC();
        s.FillBitmap = std::make_shared<gdi::Dib>(4, -4, 24);
        s.FillOldBitmap = std::make_shared<gdi::Dib>(1, 1, 24);
        s.KeyDC = gdi::createCompatibleDC();
        s.KeyBitmap = std::make_shared<gdi::Dib>(4, -4, 24);
        s.KeyOldBitmap = std::make_shared<gdi::Dib>(1, 1, 24);
    };

    load();
    s.PictureLoaded = false;
    FormattingController(s, keys).resetDIBs();
    EXPECT_TRUE(s.FillDC && s.FillBitmap && s.KeyDC && s.KeyBitmap);

    // The first reset kept the pictures, so this one works on the same set without another load.
    s.PictureLoaded = true;
    FormattingController(s, keys).resetDIBs();
    EXPECT_FALSE(s.FillDC || s.FillBitmap || s.FillOldBitmap);
    EXPECT_FALSE(s.KeyDC || s.KeyBitmap || s.KeyOldBitmap);
    EXPECT_FALSE(s.PictureLoaded);
}

/*
 * Checks the path from a format window to the finished pixel arrays. formatPlacement works out
 * where the picture lies in the window, and formatPictures cuts fill and key accordingly, pads
 * with black and multiplies the two into the combined bytes. cutPictures and combinePictures do
 * parts of that work on pictures alone and must agree with it byte for byte. Fill and key are
 * mostly given opposite row orders, so code that walks raw bytes without regard to the order fails
 * here.
 */
#include "studio/formatting/FormattedPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace formatting;

namespace {

// A negative height makes the picture top-down, the default here. The seed fixes the random
// sequence, but the three rng calls are arguments of one call and may run in another order with
// another compiler, so tests compare against the picture itself and not against fixed colours.
gdi::DibPtr randomPicture(int w, int h, unsigned seed, bool topDown = true)
{
    auto dib = std::make_shared<gdi::Dib>(w, topDown ? -h : h, 24);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib->setPixel(x, y, gdi::rgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    return dib;
}

} // namespace

TEST(FormattedPictures, Placement525FullWindowAtOrigin)
{
    const FormatWindow w{768, 480, 0, 0};
    const auto p = formatPlacement(w, 0, 0, 24);
    EXPECT_EQ(p.paneLeft, -24);
    EXPECT_EQ(p.paneTop, 0);
    EXPECT_EQ(p.targetX, 24);
    EXPECT_EQ(p.sourceX, 0);
    EXPECT_EQ(p.targetY, 0);
    EXPECT_EQ(p.sourceY, 0);
}

TEST(FormattedPictures, PlacementAgainstThePicture)
{
    // Picture at Left 300, window column 1 (GX 256): lands at target 68.
    auto p = formatPlacement({256, 160, 256, 0}, 300, 0, 24);
    // The pane starts at GX less the shift, 256 - 24 = 232, so the picture lands at 300 - 232 =
    // 68. With the picture at 100 the same pane start gives a cut at 232 - 100 = 132. One of
    // source and target is 0 each time.
    EXPECT_EQ(p.paneLeft, 232);
    EXPECT_EQ(p.targetX, 68);
    EXPECT_EQ(p.sourceX, 0);
    // Picture at Left 100: cut starts at source 132.
    p = formatPlacement({256, 160, 256, 0}, 100, 0, 24);
    EXPECT_EQ(p.sourceX, 132);
    EXPECT_EQ(p.targetX, 0);
    // Vertical: picture below the window's top, and above it.
    p = formatPlacement({256, 160, 0, 160}, 0, 200, 24);
    // The 24 applies across the picture only: 200 - 160 = 40 lines at the target, and below 160 -
    // 100 = 60 lines at the source.
    EXPECT_EQ(p.targetY, 40);
    p = formatPlacement({256, 160, 0, 160}, 0, 100, 24);
    EXPECT_EQ(p.sourceY, 60);
}

TEST(FormattedPictures, PlacementOptimisedAnimationCentresTheCrop)
{
    // Crop 300 wide in a 512 window: pane 106 left of the crop, 24 at the target.
    auto p = formatPlacement({512, 102, 40, 10}, 40, 10, 24, true, 300);
    // The margin is (512 - 300) / 2 = 106 and moves the pane, while the target keeps the plain
    // shift of 24.
    EXPECT_EQ(p.paneLeft, 40 - 106);
    EXPECT_EQ(p.targetX, 24);
    EXPECT_EQ(p.sourceY, 0);
    EXPECT_EQ(p.targetY, 0);
    // Crop 255 wide: centring rounds to 0, so the 24 is taken at the source.
    p = formatPlacement({256, 2, 40, 10}, 40, 10, 24, true, 255);
    EXPECT_EQ(p.paneLeft, 40);
    EXPECT_EQ(p.sourceX, 24);
    EXPECT_EQ(p.targetX, 0);
}

TEST(FormattedPictures, Format525ShiftsBy24BlackColumns)
{
    auto fill = randomPicture(720, 480, 1);
    auto key = randomPicture(720, 480, 2, false);
    const auto set = formatPictures(fill.get(), key.get(), formatPlacement({768, 480, 0, 0}, 0, 0, 24));
    ASSERT_EQ(set.fill->width(), 768);
    ASSERT_EQ(set.fill->height(), 480); // rows stored bottom line first
    EXPECT_EQ(set.rowBytes, 2304);
    // 768 pixels of three bytes make a row of 2304, and 480 such rows make 1105920 bytes.
    EXPECT_EQ(set.fillPixels.size(), 1105920u);
    EXPECT_EQ(set.keyPixels.size(), 1105920u);
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 768; ++x) {
            // The 720 picture columns fill 24 to 743, which leaves 24 black columns on either
            // side. Since pixel() takes y from the top in both row orders, fill and key can be
            // compared alike.
            const gdi::ColorRef want = (x < 24 || x >= 744) ? gdi::Black : fill->pixel(x - 24, y);
            ASSERT_EQ(set.fill->pixel(x, y), want) << x << "," << y;
            const gdi::ColorRef wantKey = (x < 24 || x >= 744) ? gdi::Black : key->pixel(x - 24, y);
            ASSERT_EQ(set.key->pixel(x, y), wantKey) << x << "," << y;
        }
    }
    // Pixel arrays: top row first, blue, green, red.
    const gdi::ColorRef c = fill->pixel(0, 0);
    // Column 24 of the top row holds the picture's first pixel. A ColorRef keeps red in its low
    // byte and blue in bits 16 to 23, the reverse of the array's byte order.
    EXPECT_EQ(set.fillPixels[24 * 3 + 0], (c >> 16) & 0xFF);
    EXPECT_EQ(set.fillPixels[24 * 3 + 2], c & 0xFF);
}

TEST(FormattedPictures, SmallLogoLeavesTheRestBlackAndNoKeyStaysBlack)
{
    auto fill = std::make_shared<gdi::Dib>(10, -5, 24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            fill->setPixel(x, y, gdi::White);
    const auto set = formatPictures(fill.get(), nullptr, formatPlacement({256, 160, 0, 0}, 30, 40, 24));
    int white = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 256; ++x)
            white += set.fill->pixel(x, y) == gdi::White;
    // All 10 * 5 = 50 logo pixels must survive, with the first at 30 + 24 = 54 across and 40 down.
    EXPECT_EQ(white, 50);
    EXPECT_EQ(set.fill->pixel(54, 40), gdi::White);
    EXPECT_EQ(set.fill->pixel(53, 40), gdi::Black);
    for (auto b : set.keyPixels)
        ASSERT_EQ(b, 0);
    // The combined bytes are fill times key, so a missing key, taken as black, makes them all 0
    // even under the white logo.
    for (auto b : set.comboPixels)
        ASSERT_EQ(b, 0);
}

TEST(FormattedPictures, CombinedBytes)
{
    const std::vector<std::uint8_t> fill{200, 200, 200, 7, 255};
    const std::vector<std::uint8_t> key{255, 0, 128, 254, 1};
    const auto c = combinePixels(fill, key);
    // Results are cut, not rounded: 200 * 128 / 255 is 100.4 and gives 100, and 7 * 254 / 255 is
    // 6.97 and gives 6.
    EXPECT_EQ(c, (std::vector<std::uint8_t>{200, 0, 100, 6, 1}));
    for (int k = 0; k < 256; k += 3)
        for (int f = 0; f < 256; f += 5) {
            const std::vector<std::uint8_t> ff{std::uint8_t(f)}, kk{std::uint8_t(k)};
            ASSERT_EQ(combinePixels(ff, kk)[0], int(std::floor(k / 255.0 * f)));
        }
}

TEST(FormattedPictures, QuarterSizes)
{
    EXPECT_EQ(quarterFloor(270), 67);
    // 67.5 rounds to 68, but 180.5 below gives 180 and 181.5 gives 182: halves go to the even
    // neighbour. The floor goes downwards for negatives too, so -6.25 becomes -7.
    EXPECT_EQ(quarterRounded(270), 68);
    EXPECT_EQ(quarterFloor(-24), -6);
    EXPECT_EQ(quarterFloor(-25), -7);
    EXPECT_EQ(quarterRounded(722), 180);
    EXPECT_EQ(quarterRounded(726), 182);
}

// A set formatted again holds what a new set would: pictures of the window's
// size are used again (a covered one and one with black margins alike), a
// picture someone else still holds or of another size is replaced.
TEST(FormattedPictures, FormattingIntoAnEarlierSetGivesANewSetsPictures)
{
    const auto fill = randomPicture(40, 30, 1);
    const auto key = randomPicture(40, 30, 2, false);
    // In the 40 x 30 picture the first window is fully covered, while margins reaches 46 x 36 and
    // has only 10 x 6 covered pixels. Going from inside to margins therefore shows whether old
    // pixels are blacked out when a picture is used again.
    const FormatWindow inside{16, 12, 10, 8}, margins{16, 12, 30, 24}, larger{20, 12, 0, 0};
    FormattedSet set = formatPictures(fill.get(), key.get(), formatPlacement(inside, 0, 0, 0));
    const FormatWindow windows[] = {margins, inside, inside, margins, larger};
    for (std::size_t i = 0; i < std::size(windows); ++i) {
        const FormatWindow& w = windows[i];
        const gdi::Dib* before = set.fill.get();
        const gdi::Dib* keyBefore = set.key.get();
        // On odd rounds a second owner holds the key, so it must be replaced and not overwritten;
        // holding it also keeps its address from being given to the new picture.
        const gdi::DibPtr heldKey = i % 2 == 1 ? set.key : nullptr;
        const FormatPlacement p = formatPlacement(w, 0, 0, 0);
        formatPictures(set, fill.get(), key.get(), p);
        const FormattedSet fresh = formatPictures(fill.get(), key.get(), p);
        EXPECT_EQ(set.fill.get() == before, w.W == 16) << i;
        EXPECT_EQ(set.key.get() == keyBefore, w.W == 16 && !heldKey) << i;
        EXPECT_EQ(set.rowBytes, fresh.rowBytes);
        EXPECT_TRUE(std::equal(set.fill->bits().begin(), set.fill->bits().end(), fresh.fill->bits().begin()));
        EXPECT_TRUE(std::equal(set.key->bits().begin(), set.key->bits().end(), fresh.key->bits().begin()));
        EXPECT_EQ(set.fillPixels, fresh.fillPixels);
        EXPECT_EQ(set.keyPixels, fresh.keyPixels);
        EXPECT_EQ(set.comboPixels, fresh.comboPixels);
    }
}

// The combination of the cut pictures, row by row into a picture, holds the
// bytes of the combined array, whatever order each picture stores its rows in.
TEST(FormattedPictures, CombinedPictureHoldsTheCombinedArray)
{
    // 13 pixels take 39 bytes, so a stored row carries one padding byte up to the 4-byte boundary,
    // which a comparison of whole pictures has to cope with.
    const auto fill = randomPicture(13, 7, 3);
    const auto key = randomPicture(13, 7, 4, false);
    const FormattedSet set = formatPictures(fill.get(), key.get(), formatPlacement({13, 7, 0, 0}, 0, 0, 0));
    for (const bool topDown : {true, false}) {
        gdi::Dib combined(13, topDown ? -7 : 7, 24);
        combinePictures(*set.fill, *set.key, combined);
        EXPECT_EQ(topDownBytes(combined), set.comboPixels) << topDown;
    }
    gdi::Dib narrower(12, 7, 24);
    EXPECT_THROW(combinePictures(*set.fill, *set.key, narrower), std::invalid_argument);

    FormattedSet cut;
    cutPictures(cut, fill.get(), key.get(), formatPlacement({13, 7, 0, 0}, 0, 0, 0));
    EXPECT_EQ(topDownBytes(*cut.fill), set.fillPixels);
    EXPECT_EQ(topDownBytes(*cut.key), set.keyPixels);
    // cutPictures stops at the pictures, so a caller that needs the arrays has to go through
    // formatPictures.
    EXPECT_TRUE(cut.fillPixels.empty() && cut.keyPixels.empty() && cut.comboPixels.empty());
}

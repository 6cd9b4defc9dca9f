// The hand generator: sizes, outlines and the generated data.
#include "studio/clocks/HandRasteriser.h"

#include "studio/clocks/AnalogClock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Byte (row, column) of image p of the set starting at image `first`.
int at(const QByteArray& data, int image, int row, int column)
{
    // Images follow one another, HandImageBytes apart, each stored row by row. The unsigned cast
    // matters: a full level of 128 would read as -128 where char is signed.
    return std::uint8_t(data[qsizetype(image) * HandImageBytes + row * HandImageSide + column]);
}

// The set is generated on the first call and shared by the tests that read it, so it is handed out
// as a const reference.
const QByteArray& ratio100()
{
    static const QByteArray data = [] {
        HandSizes sizes{};
        CalcAutoHandSizes(sizes, 100);
        return GenerateHandsData(sizes);
    }();
    return data;
}

} // namespace

TEST(HandRasteriser, AutoSizes)
{
    const double at100[9] = {14.25, 6.4001, 10.25, 4.5731, 6.25, 1.9635, 61.1445, 87.3493, 97.0548};
    HandSizes sizes{};
    CalcAutoHandSizes(sizes, 100);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(sizes[size_t(i)], at100[i], 0.00005) << i;
    // Sizes scale with the ratio: entry 0 falls from 14.25 to 7.125. The tolerance is a little
    // wider because the expected figures are halved after rounding.
    CalcAutoHandSizes(sizes, 50);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(sizes[size_t(i)], at100[i] / 2, 0.00006) << i;
    EXPECT_NEAR(ChordLength(10, 6), 10, 1e-9);
}

TEST(HandRasteriser, WritersSizesFollowTheCustomiseFlag)
{
    clsAnalogClock clock;
    clock.Ratio = 100;
    // With the flag off the sizes come from Ratio; once AutoHandsSettings is set they come from
    // the clock's own fields, the hours start width at index 0 and the seconds length at index 8.
    EXPECT_NEAR(handSizesFor(clock)[0], 14.25, 1e-9);
    clock.AutoHandsSettings = true;
    clock.Hours_WStart = 9;
    clock.Second_Length = 50;
    const HandSizes custom = handSizesFor(clock);
    EXPECT_EQ(custom[0], 9);
    EXPECT_EQ(custom[8], 50);
}

TEST(HandRasteriser, HoursHandAtPositionZeroAndTwentyFour)
{
    const QByteArray& d = ratio100();
    ASSERT_EQ(d.size(), GeneratedHandsBytes);
    const int chroma = 0; // hours chroma is the first set
    const int luma = 25;  // hours luma follows it
    // At position 0 the hand runs along row 24 from the pivot at column 24. Columns 90 to 92 are
    // left unchecked because the tip fades out there.
    for (int c = 12; c <= 89; ++c)
        EXPECT_EQ(at(d, chroma, 24, c), 128) << c;
    for (int c = 94; c < 128; ++c)
        EXPECT_EQ(at(d, chroma, 24, c), 0) << c;
    EXPECT_LT(at(d, chroma, 24, 11), 128);
    EXPECT_GT(at(d, chroma, 24, 93), 0);
    // The luma edge is softer than the chroma edge: full level ends at column 88 instead of 89,
    // and zero is required from 96 instead of 94.
    for (int c = 14; c <= 88; ++c)
        EXPECT_EQ(at(d, luma, 24, c), 128) << c;
    for (int c = 96; c < 128; ++c)
        EXPECT_EQ(at(d, luma, 24, c), 0) << c;
    // Position 24 points down the rows.
    for (int r = 12; r <= 89; ++r)
        EXPECT_EQ(at(d, 24, r, 24), 128) << r;
    for (int r = 94; r < 128; ++r)
        EXPECT_EQ(at(d, 24, r, 24), 0) << r;
}

TEST(HandRasteriser, PivotFullAndEdgesEmptyInEveryImage)
{
    const QByteArray& d = ratio100();
    // Chroma and luma each have 25 + 61 + 16 images, 204 in all.
    for (int image = 0; image < 2 * (25 + 61 + 16); ++image) {
        ASSERT_EQ(at(d, image, 24, 24), 128) << image;
        for (int k = 0; k < HandImageSide; ++k) {
            ASSERT_EQ(at(d, image, 0, k), 0) << image;
            ASSERT_EQ(at(d, image, k, 0), 0) << image;
        }
    }
}

TEST(HandRasteriser, OnTheOutlineIsHalfway)
{
    // Seconds hand of radius 4 and length 40 at position 0: pixel (24, 24 - 4) lies on the base circle.
    QByteArray chroma, luma;
    // The last argument is the highest position, so 15 gives 16 images, 0 to 15. Half of the full
    // level 128 is 64.
    DrawHandPositions(chroma, luma, 4, 40, 4, 15);
    ASSERT_EQ(chroma.size(), 16 * HandImageBytes);
    EXPECT_EQ(at(chroma, 0, 24, 20), 64);
    EXPECT_EQ(at(luma, 0, 24, 20), 64);
}

TEST(HandRasteriser, SizesThatNoOutlineFitsFail)
{
    HandSizes sizes{};
    CalcAutoHandSizes(sizes, 100);
    HandSizes zero = sizes;
    zero[7] = 0;
    EXPECT_NE(testsupport::vbErrorNumber([&] { GenerateHandsData(zero); }), 0);
    HandSizes wide = sizes;
    // With the automatic sizes this makes entry 0 equal to 6.4001 + 2 * 61.1445, about 128.69, and
    // the generator must raise an error at that very value.
    wide[0] = wide[1] + 2 * wide[6];
    EXPECT_NE(testsupport::vbErrorNumber([&] { GenerateHandsData(wide); }), 0);
}

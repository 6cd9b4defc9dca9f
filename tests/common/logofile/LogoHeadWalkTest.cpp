#include "common/logofile/LogoFile.h"

#include "tests/common/logofile/SampleLogo.h"

#include <gtest/gtest.h>

using namespace logofile;

namespace {

// A 1080i logo with THMB then an analog clock large enough to pass the 100000th byte.
QByteArray hdLogoWithClock()
{
    LogoFileContents c = sample::everySection(2, 20);
    c.sequence.reset();
    return sample::bytes(c);
}

} // namespace

TEST(LogoHeadWalk, HeadOfADownloadEndsInsideALaterSection)
{
    const QByteArray file = hdLogoWithClock();
    const LogoLayout full = walkLogoFile(file);
    ASSERT_EQ(full.sections.at(1).tag, tags::ACLK);
    const QByteArray head = file.left(100001);
    ASSERT_GT(full.sections[1].end(), head.size());

    try {
        (void)walkLogoFile(head);
        FAIL() << "a whole-file walk accepted a head";
    } catch (const LogoFormatError& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("The ACLK section of the Logo File runs past the end of the file."));
    }

    const LogoLayout layout = walkLogoFile(head, WalkMode::Head);
    ASSERT_EQ(layout.sections.size(), 1u);
    EXPECT_EQ(layout.sections[0].tag, tags::THMB);
    EXPECT_EQ(layout.cutOffset, full.sections[1].offset);
    EXPECT_EQ(layout.endMarkerOffset, -1);
    EXPECT_FALSE(layout.placement.has_value());
    EXPECT_EQ(decodeThumbnail(head, layout.sections[0]), decodeThumbnail(file, *full.find(tags::THMB)));
    EXPECT_EQ(layout.fad4, full.fad4);
}

TEST(LogoHeadWalk, CutsAreAcceptedOnlyAfterAWholeThumbnail)
{
    const QByteArray file = hdLogoWithClock();
    const LogoLayout full = walkLogoFile(file);
    const SectionRef& thumb = full.sections.at(0);
    const SectionRef& clock = full.sections.at(1);
    // Every cut inside the thumbnail section (tag, length, fields or pixels) is refused.
    for (qsizetype cut : {SectionsOffset + 2, SectionsOffset + 6, thumb.bodyOffset + 100, thumb.end() - 1}) {
        EXPECT_THROW(walkLogoFile(file.left(cut), WalkMode::Head), LogoFormatError) << cut;
    }
    // Cuts inside the clock's tag, its length and its body end the walk after the thumbnail.
    for (qsizetype cut : {clock.offset + 2, clock.offset + 5, clock.bodyOffset + 1, clock.end() - 1}) {
        const LogoLayout layout = walkLogoFile(file.left(cut), WalkMode::Head);
        EXPECT_EQ(layout.sections.size(), 1u) << cut;
        EXPECT_EQ(layout.cutOffset, clock.offset) << cut;
    }
    // A cut inside the end marker of a thumbnail-only logo.
    LogoFileContents only;
    only.thumbnail = sample::everySection(0, 2).thumbnail;
    const QByteArray small = serializeLogoFile(only);
    const LogoLayout whole = walkLogoFile(small);
    const LogoLayout cutMarker = walkLogoFile(small.left(whole.endMarkerOffset + 3), WalkMode::Head);
    EXPECT_EQ(cutMarker.cutOffset, whole.endMarkerOffset);
    EXPECT_EQ(cutMarker.endMarkerOffset, -1);

    // A file without a thumbnail gets no leniency.
    const QByteArray plain = serializeLogoFile(sample::plainStill(4, 8));
    EXPECT_THROW(walkLogoFile(plain.left(SectionsOffset + 3), WalkMode::Head), LogoFormatError);
    // The whole file walks the same in both modes.
    const LogoLayout again = walkLogoFile(file, WalkMode::Head);
    EXPECT_EQ(again.sections.size(), full.sections.size());
    EXPECT_EQ(again.placementOffset, full.placementOffset);
    EXPECT_EQ(again.cutOffset, -1);
}

TEST(LogoHeadWalk, FontNameTextSkipsZerosAndTrims)
{
    EXPECT_EQ(fontNameText(QByteArray("  Ar\0ial \0\0", 11)), QStringLiteral("Arial"));
    EXPECT_EQ(fontNameText(QByteArray(" \0 \0", 4)), QString());
    EXPECT_EQ(fontNameText(QByteArray("\xBA", 1)), QStringLiteral("\u00BA"));
}

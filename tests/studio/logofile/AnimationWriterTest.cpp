/*
 * Tests how an animation becomes a logo file: the ASEQ sequence block, the rectangle that is
 * stored, and the saves of three writers, two for SD and one for HD. The fixture puts small
 * pictures in a temporary folder, fills the state with file lists and segments and loads the first
 * frame into a fake host; a writer then runs and its file is read back. That first load has to
 * come before each save, because a writer starts from the pictures already in the host. Expected
 * images come from frames formatted in a separate host, in two tests through encoders written
 * apart from the writers.
 */
#include "studio/logofile/AnimationLogoWriter.h"

#include "tests/studio/logofile/FakeAnimationHost.h"
#include "tests/studio/logofile/SdReferenceEncoder.h"
#include "tests/support/TestSupport.h"

#include "studio/logofile/LogoDetailsPanel.h"
#include "studio/logofile/LogoFileReader.h"
#include "studio/logofile/LogoThumbnail.h"
#include "studio/logofile/SdLogoPixels.h"
#include "studio/logofile/SdLogoWriter.h"

#include "common/logofile/LogoFile.h"
#include "platform/vb/VbError.h"
#include "platform/ycbcr/YCbCr.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <random>
#include <utility>

#include <gtest/gtest.h>

using animationwriter::AnimFramePair;
using animationwriter::buildAnimationSequence;

namespace {

// Blanks just group the digits and are taken out before decoding: "0001 0800" gives the four bytes
// 00 01 08 00.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Cuts off the first 8 bytes, the ASEQ tag and its 32-bit length, so that tests can compare the
// body alone.
QByteArray sequenceBody(const logofile::AnimationSequence& sequence)
{
    fs::ByteWriter out;
    logofile::writeAnimationSequence(out, sequence);
    return out.data().mid(8);
}

// Lets a braced list stand where a segment is wanted. A frame reads {fill index, key index, hold};
// the attributes that go with a segment read {repeat, transparency}.
AnimSegment frames(std::initializer_list<AnimFrame> list)
{
    return AnimSegment(list);
}

// ---- the sequence shared by the three writers ----------------------------------

TEST(AnimationSequence, WorkedExampleOfThreeFramesABA)
{
    // A for one step, B for two, A for one again, the whole played 3 times. The return to A adds
    // no new pair, so four steps draw on two images.
    const std::vector<AnimSegment> segments{frames({{1, 0, 1}, {2, 0, 2}, {1, 0, 1}})};
    const std::vector<AnimSegmentAttr> attrs{{3, 0}};
    const auto pairs = animationwriter::AnimFramePairs(segments);
    ASSERT_EQ(pairs, (std::vector<AnimFramePair>{{1, 0}, {2, 0}}));
    const QByteArray body = sequenceBody(buildAnimationSequence(segments, attrs, pairs));
    // In words: 1 segment and 2 images; for the segment the level 0800 (2048, no transparency),
    // repeat 3, 4 steps and a zero word; then the steps 0 1 1 0. The step list is filled with
    // zeros up to 8 entries, so the body has 4 + 8 + 16 = 28 bytes.
    EXPECT_EQ(body, hex("0001 0002 0800 0003 0004 0000 0000 0001 0001 0000") + QByteArray(8, '\0'));
    EXPECT_EQ(body.size(), 28);
}

TEST(AnimationSequence, PairsAndStepsFollowFirstUse)
{
    // Same fill with two keys: two images. A second segment reusing the first pair refers to 0.
    // A frame of fill 0 and key 0 adds no image and shows image 0; a hold of 0 adds no step.
    const std::vector<AnimSegment> segments{frames({{3, 0, 2}, {3, 2, 1}, {0, 0, 1}, {4, 1, 0}}), frames({{3, 0, 1}})};
    const auto pairs = animationwriter::AnimFramePairs(segments);
    ASSERT_EQ(pairs, (std::vector<AnimFramePair>{{3, 0}, {3, 2}, {4, 1}}));
    const auto seq = buildAnimationSequence(segments, {{1, 0}, {0, 0}}, pairs);
    EXPECT_EQ(seq.Seq_ImageCount, 3);
    // Frame by frame: pair {3, 0} held for 2 gives 0 0, {3, 2} gives 1, and the empty frame gives
    // 0. {4, 1} with hold 0 leaves no step, yet it still counts as the third image.
    EXPECT_EQ(seq.segments[0].Seq_Steps, (std::vector<std::uint16_t>{0, 0, 1, 0}));
    EXPECT_EQ(seq.segments[1].Seq_Steps, (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(seq.segments[1].Seq_Repeat, 0); // endless
}

TEST(AnimationSequence, LevelsPaddingAndLimits)
{
    // The level is the opaque share of 2048. For 33 % transparency that is 67 x 2048 / 100 =
    // 1372.16, stored as 1372 or 0x055C.
    const struct {
        qint16 trans;
        std::uint16_t level;
    } levels[] = {{0, 2048}, {50, 1024}, {100, 0}, {33, 0x055C}};
    for (const auto& c : levels) {
        const auto seq = buildAnimationSequence({frames({{1, 0, 1}})}, {{1, c.trans}}, {{1, 0}});
        EXPECT_EQ(seq.segments[0].Seq_Level, c.level) << c.trans;
    }
    // 8 steps need no padding, 9 get 7 entries, a segment without steps is 8 bytes.
    const auto seq = buildAnimationSequence({frames({{1, 0, 8}}), frames({{1, 0, 9}}), AnimSegment{}},
                                            {{1, 0}, {1, 0}, {1, 0}}, {{1, 0}});
    // 4 bytes for the two counts, then 8 per segment and 2 per step entry. Steps are stored in
    // groups of 8, so 9 steps take 16 entries or 32 bytes. The sum is 76.
    EXPECT_EQ(logofile::sequenceBodySize(seq), 4 + (8 + 16) + (8 + 32) + 8);

    // Gives the error number raised while the sequence is built, or 0 when it succeeds. The one
    // pair {1, 0} serves each case, as the limits tested here concern holds and attributes.
    const auto overflow = [](std::vector<AnimSegment> s, std::vector<AnimSegmentAttr> a) {
        return testsupport::vbErrorNumber([&] { buildAnimationSequence(s, a, {{1, 0}}); });
    };
    // 32000 steps make a body of 4 + 8 + 64000 = 64012 bytes, which a 16-bit length can still
    // hold.
    EXPECT_EQ(overflow({frames({{1, 0, 32000}})}, {{1, 0}}), 0);
    // 65536 steps are one more than a 16-bit count can hold; cut to 16 bits the count would read
    // 0.
    EXPECT_EQ(overflow({frames({{1, 0, 65535}, {1, 0, 1}})}, {{1, 0}}), vb::ErrOverflow);
    EXPECT_EQ(overflow({frames({{1, 0, 65535}})}, {{1, 0}}), vb::ErrOverflow); // a body over 65535 bytes
    // The two holds add up to 4294967294, which a signed 32-bit sum would turn into -2, so a plain
    // test for too large a count would miss it.
    EXPECT_EQ(overflow({frames({{1, 0, 0x7FFFFFFF}, {1, 0, 0x7FFFFFFF}})}, {{1, 0}}), vb::ErrOverflow);
    // 101 % would give a negative level. The two cases after it put the repeat just outside 0 to
    // 65535, the range of its 16-bit field.
    EXPECT_EQ(overflow({frames({{1, 0, 1}})}, {{1, 101}}), vb::ErrOverflow);
    EXPECT_EQ(overflow({frames({{1, 0, 1}})}, {{65536, 0}}), vb::ErrOverflow);
    EXPECT_EQ(overflow({frames({{1, 0, 1}})}, {{-1, 0}}), vb::ErrOverflow);
    // The body's length field holds 16 bits: one long segment fits, a second does not.
    EXPECT_EQ(overflow({frames({{1, 0, 32000}}), frames({{1, 0, 1000}})}, {{1, 0}, {1, 0}}), vb::ErrOverflow);
    // Each segment needs attributes of its own. The second has none here, which shows as a
    // subscript error and not as an overflow.
    EXPECT_EQ(overflow({frames({{1, 0, 1}}), frames({{1, 0, 1}})}, {{1, 0}}), vb::ErrSubscript);
}

TEST(AnimationPlacement, StoredRectangleOfEachWriter)
{
    // The builder's writer: every column of the pane from its first pixel
    // (Left + 24; an odd one starts a pixel before it), in whole groups of 4,
    // its height from line 0 when taller. A picture 720 wide.
    constexpr double W = 720;
    // Rectangles read {first line, line count, first pixel, pixel count}, panes {left, top, width,
    // height}. Here 0 + 24 = 24 is even and 101 columns round up to 104. The pane's 60 lines
    // exceed the rectangle's 40, so the stored lines run from 0 for 60.
    EXPECT_EQ(animationLogoPlacement({0, 40, 8, 20}, {0, 0, 101, 60}, W), (LogoPlacementRect{0, 60, 24, 104}));
    // The rectangle's 70 lines already exceed the pane's 60, so 3 and 70 stay, while the columns
    // still come from the pane: 68 + 24 = 92.
    EXPECT_EQ(animationLogoPlacement({3, 70, 8, 20}, {68, 0, 101, 60}, W), (LogoPlacementRect{3, 70, 92, 104}));
    // 57 + 24 = 81 is odd, so the start moves to 80 and 65 columns have to fit, which takes 68.
    // The 61 lines are brought down to an even 60.
    EXPECT_EQ(animationLogoPlacement({0, 40, 0, 20}, {57, 0, 64, 61}, W), (LogoPlacementRect{0, 60, 80, 68}));
    EXPECT_EQ(animationLogoPlacement({0, 40, 0, 20}, {56, 0, 64, 61}, W), (LogoPlacementRect{0, 60, 80, 64}));
    // Columns 694 to 719: the groups end at the picture's right edge.
    EXPECT_EQ(animationLogoPlacement({0, 40, 0, 20}, {670, 0, 26, 40}, W), (LogoPlacementRect{0, 40, 692, 28}));
    // From files: 95 % of the width decides between the reader's rectangle and the pane's.
    EXPECT_EQ(animationFromFilesPlacement({2, 100, 10, 724}, {0, 0, 760, 50}, W), (LogoPlacementRect{2, 100, 10, 724}));
    // 95 % of 720 is 684, and this case and the next lie below it, so the pane decides. 7 + 24 =
    // 31 starts at 30 and 101 columns become 104; 8 + 24 = 32 needs 98 columns and gets 100.
    EXPECT_EQ(animationFromFilesPlacement({2, 10, 10, 90}, {7, 0, 100, 51}, W), (LogoPlacementRect{0, 50, 30, 104}));
    EXPECT_EQ(animationFromFilesPlacement({2, 10, 10, 90}, {8, 0, 98, 51}, W), (LogoPlacementRect{0, 50, 32, 100}));
    // With the library: Picture5(0) 722 x 541 at Left 101, a picture 1920 wide.
    const PaneGeometry pane{101, 0, 722, 541};
    EXPECT_EQ(animationWithLibraryPlacement({5, 5, 5, 5}, pane, true, 1920), (LogoPlacementRect{0, 542, 124, 724}));
    EXPECT_EQ(animationWithLibraryPlacement({5, 100, 5, 300}, pane, false, 1920),
              (LogoPlacementRect{0, 540, 164, 724}));
    // A rectangle of 600 lines by 700 pixels is kept as it stands, odd first pixel included.
    EXPECT_EQ(animationWithLibraryPlacement({5, 600, 5, 700}, pane, false, 1920), (LogoPlacementRect{5, 600, 5, 700}));
}

// ---- the writers ---------------------------------------------------------------

constexpr int kWidth = 16;
// An SD image of 16 x 8 pixels at 6 bytes each takes 768 bytes; an HD sample takes 3 bytes.
constexpr int kHeight = 8;

// Holds the state, the input and the host that the save tests share. They live through a whole
// test, so a later save sees what an earlier one left: the host keeps the pictures of the last
// frame, and statuses and messages pile up until the test clears them.
class AnimationWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        picture(QStringLiteral("A.bmp"), Qt::white);
        picture(QStringLiteral("B.bmp"), Qt::red);
        // C gets a green pixel at (0, 0), which is where the mask colour for its key is picked up.
        picture(QStringLiteral("C.bmp"), Qt::blue, true);
        picture(QStringLiteral("K.bmp"), Qt::gray);
        s.VideoStandard = 0;
        s.ThumbnailsOn = false;
        // Frames refer to this list by position. Entry 0 stands for no fill, 1 to 3 load, 4 names
        // a file that does not exist and 5 one that cannot be decoded.
        s.AnimFillFiles = {AnimFileEntry{}, entry("A.bmp"),       entry("B.bmp"),
                           entry("C.bmp"),  entry("missing.bmp"), entry("bad.bmp")};
        // Key index 0 means the fill's own key and 1 the key made from the mask colour, so these
        // two entries have no file; key files begin at 2.
        s.AnimKeyFiles = {AnimFileEntry{}, AnimFileEntry{}, entry("K.bmp"), entry("gone.bmp")};
        QFile bad(folder + QStringLiteral("bad.bmp"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("BM this is no picture");
        bad.close();

        in.outputPath = folder + QStringLiteral("anim.ovl");
        const PaneGeometry pane{0, 0, float(kWidth), float(kHeight)};
        // The fake host's formatted pictures hold the frame from their first pixel:
        // an SD frame placed 24 samples left of the picture, where the segment grid starts.
        in.unformattedPane = PaneGeometry{-24, 0, float(kWidth), float(kHeight)};
        in.unformattedPane0 = pane;
        // Half of the Top of 100 goes into the file's placement together with an offset: 50 + 22 =
        // 72 in SD, 50 + 21 = 71 in HD.
        in.formattedPane = in.formattedPane0 = PaneGeometry{10, 100, float(kWidth), float(kHeight)};
        in.reader.keyPaneWidth = float(kWidth);
        in.reader.keyPaneHeight = float(kHeight);
        in.reader.formattedFill = pane;
        in.reader.unformattedFill = pane;
        in.reader.FontMode = {1, 1, 1};
    }

    // A frame picture of one colour; `corner` gives pixel (0, 0) another one.
    void picture(const QString& name, Qt::GlobalColor colour, bool corner = false)
    {
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        image.fill(colour);
        if (corner)
            image.setPixelColor(0, 0, Qt::green);
        ASSERT_TRUE(image.save(folder + name, "BMP"));
    }
    AnimFileEntry entry(const QString& name)
    {
        AnimFileEntry e;
        e.Folder = folder;
        e.FileName = name;
        return e;
    }
    // Prepares one save and has to be called again before the next, since a save leaves its last
    // frame in the host. The writer loads fills from the second pair on; the first is loaded here,
    // so the first frame must name a fill that can be read.
    void animate(std::vector<AnimSegment> segments, std::vector<AnimSegmentAttr> attrs)
    {
        s.AnimSegments = std::move(segments);
        s.AnimSegmentAttrs = std::move(attrs);
        const AnimFrame& first = s.AnimSegments[0][0];
        ASSERT_TRUE(host.loadFirst(s.AnimFillFiles[std::size_t(first.FillIndex)].Folder
                                   + s.AnimFillFiles[std::size_t(first.FillIndex)].FileName));
        // Drops what loadFirst recorded, so that the list shows the writer's own calls.
        host.calls.clear();
    }
    // The image the formatted pictures of one frame file give; the first frame's
    // key has been scanned by ReadLogoPixels.
    QByteArray sdImage(const QString& name, bool first = false)
    {
        // A second host, so that the writer's pictures and its list of calls stay untouched.
        animtest::FakeAnimationHost other(s, host.window);
        EXPECT_TRUE(other.loadFirst(folder + name));
        // The save scans the first frame's key before it encodes the image, so the expected
        // picture has to go through the same call.
        if (first)
            ReadLogoPixels(*other.keyDC, in.reader);
        const LogoPlacementRect p{0, kHeight, 0, kWidth};
        return sdpixels::encodeSdPixelRows(
            sdpixels::readSdPixelTable(*other.fillDC->bitmap(), *other.keyDC->bitmap(), p));
    }
    static QByteArray read(const QString& path) { return testsupport::readFile(path); }

    QTemporaryDir dir;
    QString folder;
    StudioState s;
    AnimationWriterInput in;
    // Built with a reference to s, so it has to be declared after it.
    animtest::FakeAnimationHost host{s, formatting::FormatWindow{kWidth, kHeight, 0, 0}};
};

TEST_F(AnimationWriterTest, SdWorkedExampleGivesItsSequenceAndNPlusOneImages)
{
    for (const bool builder : {true, false}) {
        SCOPED_TRACE(builder ? "WriteAnimationLogo" : "WriteAnimationFromFiles");
        animate({frames({{1, 0, 1}, {2, 0, 2}, {1, 0, 1}})}, {{3, 0}});
        const AnimationWriterResult r =
            builder ? WriteAnimationLogo(s, in, host) : WriteAnimationFromFiles(s, in, host);
        const QByteArray file = read(in.outputPath);
        ASSERT_EQ(file.size(), r.fileSize);

        EXPECT_EQ(file.mid(28, 8), hex("41534551 0000001C")); // "ASEQ", 28 bytes
        EXPECT_EQ(file.mid(36, 28), hex("0001 0002 0800 0003 0004 0000 0000 0001 0001 0000") + QByteArray(8, '\0'));
        const logofile::LogoLayout layout = logofile::walkLogoFile(file);
        ASSERT_TRUE(layout.placement);
        EXPECT_EQ(layout.placement->Logo_Height, kHeight); // the line count itself
        EXPECT_EQ(layout.placement->Logo_HDWidth, kWidth);
        EXPECT_EQ(layout.placement->Logo_Top, 22 + 100 / 2);

        // Images A, B and B again: N + 1 of them.
        const qsizetype image = qsizetype(kWidth) * kHeight * 6;
        EXPECT_EQ(r.imageCount, 3);
        ASSERT_EQ(file.size() - layout.pixelDataOffset, 3 * image);
        EXPECT_EQ(file.mid(layout.pixelDataOffset, image), sdImage(QStringLiteral("A.bmp"), true));
        EXPECT_EQ(file.mid(layout.pixelDataOffset + image, image), sdImage(QStringLiteral("B.bmp")));
        EXPECT_EQ(file.mid(layout.pixelDataOffset + 2 * image, image), sdImage(QStringLiteral("B.bmp")));
        // White fill with a full key.
        EXPECT_EQ(file.mid(layout.pixelDataOffset, 6), hex("800800800EB0"));

        // A does not appear, because it was loaded before the save. Its return at the end needs no
        // load either, as its pair already has an image.
        EXPECT_EQ(host.calls, (QStringList{QStringLiteral("fill B.bmp"), QStringLiteral("format")}));
        EXPECT_EQ(host.cd1, in.outputPath);
        EXPECT_EQ(host.statuses.front(), std::make_pair(QStringLiteral("Writing Logo Data"), 3));
        EXPECT_EQ(host.statuses.back(), std::make_pair(QStringLiteral("Logo Data Created"), 2));
        // A save also leaves its results in the state: the placement, the pairs, and the pixel
        // rows with one entry per line.
        EXPECT_EQ(s.LogoPlacement, r.placement);
        EXPECT_EQ(s.AnimUniqueFrames, r.pairs);
        EXPECT_EQ(s.LogoPixelRows.size(), std::size_t(kHeight));
        // Without this, front() would still show the first writer's entry when the second is
        // checked.
        host.statuses.clear();
    }
}

TEST_F(AnimationWriterTest, KeysOfTheFrames)
{
    s.ThumbnailsOn = true;
    int thumbnails = 0;
    in.writeThumbnail = [&](fs::ByteWriter&, const logofile::LogoHeaderFields&) { ++thumbnails; };
    // A key file, and the key made from the mask colour for a 32-bit fill too.
    s.AnimFillFiles[3].Is32Bit = true;
    for (const bool builder : {true, false}) {
        SCOPED_TRACE(builder ? "WriteAnimationLogo" : "WriteAnimationFromFiles");
        // Four different pairs: A with its own key, A with K, C with the mask key and B with K.
        // The second differs from the first by its key alone and is still loaded and formatted
        // anew. With the last pair written twice there are 5 images.
        animate({frames({{1, 0, 1}, {1, 2, 1}, {3, 1, 1}, {2, 2, 1}})}, {{1, 0}});
        const auto r = builder ? WriteAnimationLogo(s, in, host) : WriteAnimationFromFiles(s, in, host);
        QStringList expected{QStringLiteral("fill A.bmp"), QStringLiteral("key K.bmp"), QStringLiteral("format"),
                             QStringLiteral("fill C.bmp"), QStringLiteral("mask key")};
        expected << QStringLiteral("format") << QStringLiteral("fill B.bmp") << QStringLiteral("key K.bmp")
                 << QStringLiteral("format");
        EXPECT_EQ(host.calls, expected);
        EXPECT_EQ(r.imageCount, 5);
        // The pair keeps key 1 although the fill is marked as 32-bit and could bring a key of its
        // own.
        EXPECT_EQ(r.pairs[2].second, 1);
        // The mask colour the import picked is kept with the fill.
        EXPECT_EQ(
            std::make_tuple(s.AnimFillFiles[3].MaskRed, s.AnimFillFiles[3].MaskGreen, s.AnimFillFiles[3].MaskBlue),
            std::make_tuple(0, 255, 0));
        // Entry 0 is the opening status, so the two for the first key file follow at 1 and 2.
        EXPECT_EQ(host.statuses[1], std::make_pair(QStringLiteral("Getting Key"), 3));
        EXPECT_EQ(host.statuses[2], std::make_pair(QStringLiteral("Key Retrieved"), 2));
        host.statuses.clear();
    }
    EXPECT_EQ(thumbnails, 1); // the frame-file writer stores none
}

TEST_F(AnimationWriterTest, ThirtyTwoBitFillTakesTheKeyFileItsFrameNames)
{
    // D.png is white with alpha 0 (its own key is black); the frame names the grey key K.bmp.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 255, 0));
    ASSERT_TRUE(image.save(folder + QStringLiteral("D.png"), "PNG"));
    s.AnimFillFiles.push_back(entry(QStringLiteral("D.png")));
    s.AnimFillFiles.back().Is32Bit = true;
    const auto d = qint16(s.AnimFillFiles.size() - 1);
    // The 12-bit own key of an SD pixel word: bits 23 to 12.
    auto ownKey = [](const QByteArray& word) { return (std::uint8_t(word[3]) << 4) | (std::uint8_t(word[4]) >> 4); };
    // 1285 is 0x505. For comparison, the word 800800800EB0 of a white pixel with a full key has 80
    // and 0E as bytes 3 and 4, from which ownKey makes 0x800 = 2048.
    constexpr int greyKey = 1285; // floor(160 x 2048 / 255 + 0.5)
    struct Case {
        const char* name;
        AnimationWriterResult (*write)(StudioState&, AnimationWriterInput&, AnimationFrameHost&);
        std::int16_t standard;
        bool keyFile; // false: the library writer keeps the fill's own key
    };
    const Case cases[] = {
        {"WriteAnimationLogo", &WriteAnimationLogo, 0, true},
        {"WriteAnimationFromFiles", &WriteAnimationFromFiles, 0, true},
        {"WriteAnimationFromFilesWithLibrary", &WriteAnimationFromFilesWithLibrary, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.VideoStandard = c.standard;
        animate({frames({{1, 0, 1}, {d, 2, 1}})}, {{1, 0}});
        const auto r = c.write(s, in, host);
        // For a 32-bit fill the library writer turns key 2 into 0, so K.bmp must not be loaded.
        // The two SD writers keep the 2 and load it.
        EXPECT_EQ(r.pairs[1], (AnimFramePair{d, qint16(c.keyFile ? 2 : 0)}));
        EXPECT_EQ(host.calls.contains(QStringLiteral("key K.bmp")), c.keyFile) << host.calls.join(' ').toStdString();
        // ownKey reads the 6-byte SD word, so the HD file is left out here. The second image
        // begins 16 x 8 x 6 = 768 bytes after the first.
        if (c.standard == 0) {
            const QByteArray file = read(in.outputPath);
            const qsizetype second = logofile::walkLogoFile(file).pixelDataOffset + qsizetype(kWidth) * kHeight * 6;
            EXPECT_EQ(ownKey(file.mid(second, 6)), greyKey);
        }
    }
}

TEST_F(AnimationWriterTest, AFailedSaveLeavesThePreviousFileByteIdentical)
{
    const QByteArray previous("the previous logo file");
    // The first frame is good in each case, since animate() has to load it; the trouble starts
    // with the second. Fill 0 with key 2 is not the empty frame {0, 0} that shows image 0: it
    // counts as a frame of its own and has no picture.
    const struct {
        const char* name;
        std::vector<AnimSegment> segments;
        int error;
        QString named; // the file the message names
    } cases[] = {
        {"missing fill", {frames({{1, 0, 1}, {4, 0, 1}})}, AnimationFrameFailed, QStringLiteral("missing.bmp")},
        {"refused fill", {frames({{1, 0, 1}, {5, 0, 1}})}, AnimationFrameFailed, QStringLiteral("bad.bmp")},
        {"missing key", {frames({{1, 0, 1}, {2, 3, 1}})}, AnimationFrameFailed, QStringLiteral("gone.bmp")},
        {"no fill entry", {frames({{1, 0, 1}, {0, 2, 1}})}, AnimationFrameFailed, QString()},
        {"too many steps", {frames({{1, 0, 65535}, {2, 0, 1}})}, vb::ErrOverflow, QString()},
    };
    for (const auto& c : cases) {
        for (const bool hd : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hd ? " HD" : " SD"));
            QFile f(in.outputPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(previous);
            f.close();
            s.VideoStandard = hd ? 2 : 0;
            animate(c.segments, {{1, 0}});
            host.messages.clear();
            // Set to another value first, so that the check below shows the writer stored the
            // output path even though the save failed.
            host.cd1 = QStringLiteral("something else");
            const int error = testsupport::vbErrorNumber(
                [&] { hd ? WriteAnimationFromFilesWithLibrary(s, in, host) : WriteAnimationLogo(s, in, host); });
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(read(in.outputPath), previous);
            // anim.ovl has to be the one file with this part in its name, so nothing half-written
            // may stay beside it.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files).filter(QStringLiteral("anim")).size(), 1);
            EXPECT_EQ(host.cd1, in.outputPath);
            // A failed frame is reported to the user once. The overflow case is checked by its
            // error number alone.
            if (c.error == AnimationFrameFailed) {
                ASSERT_EQ(host.messages.size(), 1);
                EXPECT_TRUE(host.messages[0].contains(c.named)) << host.messages[0].toStdString();
            }
        }
    }
    // A frame that cannot be formatted stops the save as well.
    s.VideoStandard = 0;
    animate({frames({{1, 0, 1}, {2, 0, 1}})}, {{1, 0}});
    host.refuseFormat = true;
    EXPECT_EQ(testsupport::vbErrorNumber([&] { WriteAnimationFromFiles(s, in, host); }), AnimationFrameFailed);
    EXPECT_EQ(read(in.outputPath), previous);
    // A file cut short in the middle of the second image, made and written while
    // the third frame loads.
    host.refuseFormat = false;
    for (const bool hd : {false, true}) {
        SCOPED_TRACE(hd ? "cut HD" : "cut SD");
        s.VideoStandard = hd ? 2 : 0;
        const std::vector<AnimSegment> three{frames({{1, 0, 1}, {2, 0, 1}, {3, 0, 1}})};
        auto write = [&] { hd ? WriteAnimationFromFilesWithLibrary(s, in, host) : WriteAnimationLogo(s, in, host); };
        animate(three, {{1, 0}});
        // A complete save comes first, because the size of the file and of an image are needed to
        // work out where to cut.
        const AnimationWriterResult whole =
            hd ? WriteAnimationFromFilesWithLibrary(s, in, host) : WriteAnimationLogo(s, in, host);
        const qsizetype image = qsizetype(whole.placement.LineCount) * whole.placement.PixelCount * (hd ? 3 : 6);
        QFile f(in.outputPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(previous);
        f.close();
        animate(three, {{1, 0}});
        int error = 0;
        // The file size less its images gives the bytes before the pixels, and one and a half
        // images on top put the limit inside the second one. In SD that is 768 + 384 = 1152 bytes
        // into the pixel data.
        ASSERT_TRUE(testsupport::underFileSizeLimit(long(whole.fileSize - whole.imageCount * image + image + image / 2),
                                                    [&] { error = testsupport::vbErrorNumber(write); }));
        EXPECT_EQ(error, SdWriteFailed);
        EXPECT_EQ(read(in.outputPath), previous);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).filter(QStringLiteral("anim")).size(), 1);
    }
    // A folder that cannot take the file.
    s.VideoStandard = 0;
    animate({frames({{1, 0, 1}})}, {{1, 0}});
    in.outputPath = folder + QStringLiteral("no such folder/anim.ovl");
    EXPECT_EQ(testsupport::vbErrorNumber([&] { WriteAnimationLogo(s, in, host); }), SdWriteFailed);
}

// The writer takes the frames' fill and key lists when it starts: a change to
// them while it runs (a click served while a frame is formatted) changes no
// image it writes, and no frame of the list fails for it.
TEST_F(AnimationWriterTest, TheFileListsAreTheSavesFromItsStart)
{
    struct ChangingHost : animtest::FakeAnimationHost {
        using FakeAnimationHost::FakeAnimationHost;
        std::function<void()> change;
        // Makes the change once, in the middle of the save: exchange empties the member before the
        // call, so later frames find nothing to run.
        bool formatFrame() override
        {
            if (change)
                std::exchange(change, nullptr)();
            return FakeAnimationHost::formatFrame();
        }
    };
    const struct {
        const char* name;
        std::function<void(StudioState&)> change;
    } cases[] = {
        {"a fill renamed", [](StudioState& st) { st.AnimFillFiles[3].FileName = QStringLiteral("A.bmp"); }},
        {"a key renamed", [](StudioState& st) { st.AnimKeyFiles[2].FileName = QStringLiteral("B.bmp"); }},
        {"the lists cut short",
         [](StudioState& st) {
             // With two entries left, fill 3 and key 2, which later frames still use, lie past the
             // end of the lists in the state.
             st.AnimFillFiles.resize(2);
             st.AnimKeyFiles.resize(2);
         }},
    };
    // Copies from before any change. They restore the state for the next case and are the lists
    // the expected images are made from.
    const std::vector<AnimFileEntry> fills = s.AnimFillFiles, keys = s.AnimKeyFiles;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.AnimFillFiles = fills;
        s.AnimKeyFiles = keys;
        ChangingHost changing(s, host.window);
        s.AnimSegments = {frames({{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {2, 2, 1}})};
        s.AnimSegmentAttrs = {{1, 0}};
        ASSERT_TRUE(changing.loadFirst(AnimFilePath(s.AnimFillFiles[1])));
        // Set after loadFirst, so the change comes with the first frame that the writer formats
        // itself, which is B.
        changing.change = [&] { c.change(s); };
        const AnimationWriterResult r = WriteAnimationLogo(s, in, changing);
        ASSERT_EQ(r.pairs.size(), 4u);
        // The images as frames made apart from the save give them, from the lists as they were.
        const QByteArray file = read(in.outputPath);
        const logofile::LogoLayout layout = logofile::walkLogoFile(file);
        const LogoPlacementRect& p = r.placement;
        const qsizetype image = qsizetype(p.LineCount) * p.PixelCount * 6;
        ASSERT_EQ(file.size() - layout.pixelDataOffset, 5 * image);
        const std::vector<AnimFramePair> shown{r.pairs[0], r.pairs[1], r.pairs[2], r.pairs[3], r.pairs[3]};
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            // The paths come from the copies in fills and keys, because the lists in s have been
            // changed by now.
            animtest::FakeAnimationHost other(s, host.window);
            ASSERT_TRUE(other.loadFrameFill(AnimFilePath(fills[std::size_t(shown[i].first)])));
            if (shown[i].second > 1)
                ASSERT_TRUE(other.loadFrameKey(AnimFilePath(keys[std::size_t(shown[i].second)])));
            ASSERT_TRUE(other.formatFrame());
            if (i == 0)
                ReadLogoPixels(*other.keyDC, in.reader);
            EXPECT_EQ(file.mid(layout.pixelDataOffset + qsizetype(i) * image, image),
                      sdreference::referenceEncode(*other.fillDC->bitmap(), *other.keyDC->bitmap(), p.FirstLine,
                                                   p.LineCount, p.FirstPixel, p.PixelCount));
        }
    }
    s.AnimFillFiles = fills;
    s.AnimKeyFiles = keys;
}

// Every image of a saved animation of patterned frames, some shown twice, is
// its frame's formatted pictures as the independent encoders write them: the
// SD formulas written out once more, the HD samples pixel by pixel from the
// single-pixel formulas. It stays so when, while the next frame loads, a
// command writes over the pictures the frame before was formatted into.
TEST_F(AnimationWriterTest, EveryImageIsItsFrameAsAnIndependentEncoderWritesIt)
{
    // The fixed seed gives the same pictures in each run of a build, so a failure can be repeated.
    std::mt19937 rng(5);
    const int firstPattern = int(s.AnimFillFiles.size());
    for (int n = 0; n < 4; ++n) {
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.setPixelColor(x, y, QColor(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
        const QString name = QStringLiteral("P%1.bmp").arg(n);
        ASSERT_TRUE(image.save(folder + name, "BMP"));
        s.AnimFillFiles.push_back(entry(name));
    }
    // The patterns follow the fixture's six entries, so pattern(0) is index 6.
    auto pattern = [&](int n) { return qint16(firstPattern + n); };
    // A key file, a key by the mask colour and the fill's own key among them.
    const AnimSegment segment =
        frames({{pattern(0), 0, 1}, {pattern(1), 2, 1}, {pattern(2), 1, 2}, {pattern(1), 2, 1}, {pattern(3), 0, 1}});

    // The host that writes black over the formatted pictures before each next frame's load.
    struct OverwritingHost : animtest::FakeAnimationHost {
        using FakeAnimationHost::FakeAnimationHost;
        bool overwrite = false;
        bool loadFrameFill(const QString& path) override
        {
            // The pictures are blackened before the next load, when the previous frame may still
            // be being encoded. A writer that went back to the host's bitmaps that late would
            // store black, and the comparison would fail.
            if (overwrite && fillDC->bitmap() && keyDC->bitmap()) {
                std::fill(fillDC->bitmap()->bits().begin(), fillDC->bitmap()->bits().end(), std::uint8_t(0));
                std::fill(keyDC->bitmap()->bits().begin(), keyDC->bitmap()->bits().end(), std::uint8_t(0));
            }
            return FakeAnimationHost::loadFrameFill(path);
        }
    };
    // The formatted pictures of a frame, made apart from the save.
    auto formatted = [&](const AnimFramePair& pair) {
        auto other = std::make_unique<animtest::FakeAnimationHost>(s, host.window);
        EXPECT_TRUE(other->loadFrameFill(AnimFilePath(s.AnimFillFiles[std::size_t(pair.first)])));
        // The key index has the same meaning as in the writers: above 1 a key file, 1 the mask
        // key, 0 whatever key the fill brought along.
        if (pair.second > 1)
            EXPECT_TRUE(other->loadFrameKey(AnimFilePath(s.AnimKeyFiles[std::size_t(pair.second)])));
        else if (pair.second == 1)
            other->makeMaskKey();
        EXPECT_TRUE(other->formatFrame());
        return other;
    };
    // Works out an HD image line by line in two passes: each pixel is converted first and packed
    // afterwards, because hdChroma is given the whole line and not a single pixel.
    auto hdModel = [](const gdi::Dib& fill, const gdi::Dib& key, const LogoPlacementRect& p) {
        QByteArray out;
        // The stored rectangle can reach beyond the picture; pixels out there count as black.
        auto at = [](const gdi::Dib& d, int x, int y) { return d.contains(x, y) ? d.pixel(x, y) : gdi::Black; };
        for (int i = 0; i < p.LineCount; ++i) {
            std::vector<ycbcr::PixelRecord> line;
            for (int j = 0; j < p.PixelCount; ++j) {
                const gdi::ColorRef c = at(fill, p.FirstPixel + j, p.FirstLine + i);
                // A ColorRef holds red in its lowest byte, then green, then blue. The key level is
                // taken from the key picture's lowest byte.
                line.push_back(ycbcr::convertHdPixel(std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF),
                                                     std::uint8_t((c >> 16) & 0xFF),
                                                     std::int16_t(at(key, p.FirstPixel + j, p.FirstLine + i) & 0xFF)));
            }
            for (std::size_t x = 0; x < line.size(); ++x) {
                // Luma is held to 0 to 1023, the range of 10 bits, before it is packed.
                const auto luma = std::uint16_t(std::clamp<int>(line[x].Y, 0, 1023));
                const auto sample = ycbcr::packHdSample(ycbcr::hdKeyLevel(line[x].keyLevel), luma,
                                                        ycbcr::hdChroma(line.data(), line.size(), x));
                out.append(reinterpret_cast<const char*>(sample.data()), 3);
            }
        }
        return out;
    };
    const struct {
        const char* name;
        AnimationWriterResult (*write)(StudioState&, AnimationWriterInput&, AnimationFrameHost&);
        std::int16_t standard;
    } writers[] = {
        {"WriteAnimationLogo", &WriteAnimationLogo, 0},
        {"WriteAnimationFromFiles", &WriteAnimationFromFiles, 1},
        {"WriteAnimationFromFilesWithLibrary", &WriteAnimationFromFilesWithLibrary, 2},
    };
    for (const auto& c : writers) {
        for (const bool overwrite : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (overwrite ? ", pictures written over" : ""));
            s.VideoStandard = c.standard;
            const bool hd = c.standard == 2;
            // Each run gets a new host, whose overwriting is still off while the first frame
            // loads.
            OverwritingHost writing(s, host.window);
            s.AnimSegments = {segment};
            s.AnimSegmentAttrs = {{1, 0}};
            ASSERT_TRUE(writing.loadFirst(AnimFilePath(s.AnimFillFiles[std::size_t(pattern(0))])));
            writing.overwrite = overwrite;
            const AnimationWriterResult r = c.write(s, in, writing);
            // Five frames but four pairs: pattern 1 with key 2 occurs twice and shares one image.
            ASSERT_EQ(r.pairs.size(), 4u);

            const QByteArray file = read(in.outputPath);
            const logofile::LogoLayout layout = logofile::walkLogoFile(file);
            const LogoPlacementRect& p = r.placement;
            std::vector<AnimFramePair> shown = r.pairs;
            if (!hd)
                shown.push_back(r.pairs.back()); // the last pair twice
            const qsizetype image = qsizetype(p.LineCount) * p.PixelCount * (hd ? 3 : 6);
            ASSERT_EQ(file.size() - layout.pixelDataOffset, qsizetype(shown.size()) * image);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                SCOPED_TRACE(i);
                const auto frame = formatted(shown[i]);
                if (i == 0)
                    ReadLogoPixels(*frame->keyDC, in.reader); // the placement's scan, as the save's first frame
                const gdi::Dib& fill = *frame->fillDC->bitmap();
                const gdi::Dib& key = *frame->keyDC->bitmap();
                const QByteArray expected =
                    hd ? hdModel(fill, key, p)
                       : sdreference::referenceEncode(fill, key, p.FirstLine, p.LineCount, p.FirstPixel, p.PixelCount);
                EXPECT_EQ(file.mid(layout.pixelDataOffset + qsizetype(i) * image, image), expected);
            }
        }
    }
}

TEST_F(AnimationWriterTest, PaddingAsksForZeroBytesUpToAMultipleOf8)
{
    // The SD file here needs 4 bytes; the HD one is a multiple of 8 already.
    for (const auto& [isHd, padding] : {std::pair{false, 4}, std::pair{true, 0}}) {
        // A plain copy, because before C++20 a lambda may not capture a structured binding.
        const bool hd = isHd;
        SCOPED_TRACE(hd ? "HD" : "SD");
        s.VideoStandard = hd ? 2 : 0;
        auto write = [&] {
            animate({frames({{1, 0, 1}, {2, 0, 1}})}, {{1, 0}});
            return hd ? WriteAnimationFromFilesWithLibrary(s, in, host) : WriteAnimationLogo(s, in, host);
        };
        in.padToMultipleOf8 = false;
        const AnimationWriterResult plain = write();
        const QByteArray unpadded = read(in.outputPath);
        ASSERT_EQ(unpadded.size(), plain.fileSize);

        in.padToMultipleOf8 = true;
        // fileSize leaves the padding out, so it matches the plain save, while the SD file on disk
        // grows by 4 bytes.
        const AnimationWriterResult padded = write();
        const QByteArray file = read(in.outputPath);
        EXPECT_EQ(padded.fileSize, plain.fileSize); // the writer's own bytes
        EXPECT_EQ(file.size(), plain.fileSize + padding);
        EXPECT_EQ(file.size() % 8, 0);
        // The zeros go behind the last image; the bytes before them must be the same as without
        // padding.
        EXPECT_EQ(file.left(unpadded.size()), unpadded);
        EXPECT_EQ(file.mid(unpadded.size()), QByteArray(file.size() - unpadded.size(), '\0'));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).filter(QStringLiteral("anim")).size(), 1);
    }
}

TEST_F(AnimationWriterTest, HdAnimationReadsBackAsALogo)
{
    s.VideoStandard = 2;
    s.ThumbnailsOn = true;
    gdi::PictureSurface background, logo;
    background.setWidth(1920);
    background.setHeight(1080);
    logo.setWidth(kWidth);
    logo.setHeight(kHeight);
    // The thumbnail is drawn when the writer calls back, since it needs the placement that is
    // settled during the save.
    in.writeThumbnail = [&](fs::ByteWriter& out, const logofile::LogoHeaderFields& fields) {
        WriteLogoThumbnail(out, thumbnailElementsFromState(s), fields.placement, background, logo);
    };
    animate({frames({{1, 0, 1}, {2, 0, 2}, {1, 0, 1}})}, {{3, 0}});
    const AnimationWriterResult r = WriteAnimationFromFilesWithLibrary(s, in, host);

    const QByteArray file = read(in.outputPath);
    const LogoFileReadout readout = readLogoBytes(file);
    EXPECT_TRUE(readout.animation);
    EXPECT_TRUE(readout.hasThumbnail);
    EXPECT_EQ(readout.fields.header.Logo_Type, 2);
    const logofile::LogoLayout layout = logofile::walkLogoFile(file);
    ASSERT_TRUE(layout.find(logofile::tags::ASEQ) && layout.find(logofile::tags::CLSP));
    // Decoding what was written and comparing it with the sequence the writer returned checks the
    // block's fields in one step.
    EXPECT_EQ(logofile::decodeAnimationSequence(file, *layout.find(logofile::tags::ASEQ)), r.sequence);
    EXPECT_EQ(layout.placement->Logo_Top, 100 / 2 + 21);

    // N images of 3-byte samples: A (white) then B (red).
    const LogoPlacementRect& p = r.placement;
    const qsizetype image = qsizetype(p.LineCount) * p.PixelCount * 3;
    EXPECT_EQ(r.imageCount, 2);
    ASSERT_EQ(file.size() - layout.pixelDataOffset, 2 * image);
    const auto a =
        ycbcr::decodeHdSamples(QByteArrayView(file).sliced(layout.pixelDataOffset), p.LineCount, p.PixelCount);
    const auto b =
        ycbcr::decodeHdSamples(QByteArrayView(file).sliced(layout.pixelDataOffset + image), p.LineCount, p.PixelCount);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // 940 is nominal white in 10-bit video, and 8 is the level that A's full key gives.
    EXPECT_EQ(a[0].luma, 940);
    EXPECT_EQ(a[0].keyLevel, 8);
    EXPECT_NE(a[0], b[0]);

    // The studio's reader takes the file, as before a send.
    LogoDetailsPanel panel;
    struct : LogoFileReaderHost {
        void SetPositioningPreview(std::int16_t&) override {}
        void SetLogoPreview() override {}
    } readerHost;
    forms::FakeMessageBox box;
    // While the guard lives, message boxes go to the fake, so the reader cannot halt the run with
    // a real one. box is declared first in order to outlive the guard.
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    LogoFileReader reader(s, panel, readerHost);
    // Cleared beforehand, so that a true at the end can come from this load alone.
    s.LogoFileLoaded = false;
    reader.LoadLogoFile(in.outputPath, in.outputPath);
    EXPECT_TRUE(s.LogoFileLoaded) << reader.errorString().toStdString();
}

} // namespace

// Frames of every width mod 4 at every place mod 4, and against the picture's
// right edge: the pane's rectangle holds each of the frame's columns, from an
// even first pixel, in whole groups of 4 that reach no further than needed,
// inside the picture where the frame is.
TEST(AnimationPlacement, PaneRectangleHoldsEveryColumnOfTheFrame)
{
    constexpr double W = 720;
    // Places 100 to 103 and widths 96 to 103 cover each remainder mod 4. The last two places let
    // the frame end on column 718 and on 719, the picture's last.
    for (int width = 96; width <= 103; ++width)
        for (const int place : {100, 101, 102, 103, 720 - width - 1, 720 - width}) {
            SCOPED_TRACE(testing::Message() << width << " wide at " << place);
            // The pane's left is the frame's first pixel less the 24 samples before the grid.
            const PaneGeometry pane{float(place - 24), 0, float(width), 40};
            // The rectangle passed in is 20 pixels wide, far below 95 % of 720, so the from-files
            // placement follows the pane here too.
            const LogoPlacementRect rects[] = {
                animationLogoPlacement({0, 40, 0, 20}, pane, W),
                animationFromFilesPlacement({0, 40, 0, 20}, pane, W),
            };
            for (const LogoPlacementRect& p : rects) {
                EXPECT_EQ(p.FirstPixel % 2, 0);
                EXPECT_EQ(p.PixelCount % 4, 0);
                EXPECT_LE(p.FirstPixel, place);
                EXPECT_GE(p.FirstPixel + p.PixelCount - 1, place + width - 1);
                EXPECT_LE(p.FirstPixel + p.PixelCount - 1, W - 1);
                // Up to width + 4 is allowed: an odd place adds one column and rounding to groups
                // of 4 up to three more. A frame 100 wide at 101 starts at 100, needs 101 columns
                // and gets 104.
                EXPECT_LT(p.PixelCount, width + 1 + 4) << "more groups than the frame needs";
            }
        }
}

// The checks of candidate animation frames and keys, and the frame previews.
#include "ImportTestHost.h"
#include "tests/support/TestSupport.h"

#include "platform/vb/VbError.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace importtest;

namespace {

// Writes small pictures to disk, offers them to the importer as candidate frames or keys, and
// compares the messages, shared state and preview pictures that result. Most tests go through one
// helper that clears the message box, picks the TGA or the general importer by extension and
// returns the acceptance flag. A candidate is judged against the first real frame in the fill
// list, so a test that needs a reference size must add one before the check. The loaders that draw
// previews are also called directly, to test them apart from the acceptance rules.
const QString NotValid = QStringLiteral("Not a Valid Graphics, or File Corrupt");
const QString LogoFirst = QStringLiteral("Please load at least 1 Logo before loading Keys.");
const QString FrameHeights = QStringLiteral("All logo frame heights must match.");
const QString FrameWidths = QStringLiteral("All logo frame widths must match.");
const QString KeyHeight = QStringLiteral("Key file height must match Logo file height.");
const QString KeyWidth = QStringLiteral("Key file width must match Logo file width.");

class FrameImport : public ImportFixture {
protected:
    void SetUp() override
    {
        // Entry 0 is always this placeholder, so the first real frame is entry 1. A list holding
        // only the placeholder counts as having no logo: a key offered then is refused with
        // LogoFirst.
        AnimFileEntry placeholder;
        placeholder.FileName = QStringLiteral("Not Selected");
        s.AnimFillFiles = {placeholder};
    }
    // Adds a logo frame to the animation's fill list.
    void takeFrame(const QString& path)
    {
        // Only the list changes here; nothing is checked or drawn. Folder ends in a slash, so
        // Folder followed by FileName gives the full path.
        const QFileInfo info(path);
        AnimFileEntry entry;
        entry.FileName = info.fileName();
        entry.Folder = info.absolutePath() + QLatin1Char('/');
        s.AnimFillFiles.push_back(entry);
    }
    // The name comes without its extension. With alpha set, the candidate is read as a 32-bit
    // picture.
    QString png(const QString& name, int width, int height, bool alpha = false)
    {
        return writeImage(name + QStringLiteral(".png"), patternImage(width, height, alpha));
    }
    bool check(const QString& path, const QString& kind)
    {
        // Without this, messages of an earlier check would still be in the list the caller
        // compares as a whole.
        box.clear();
        // After one refusal the flag starts the next check as true, so a second refusal that
        // forgot to clear it would come back as accepted.
        s.FrameAccepted = !s.FrameAccepted; // every path must set it
        window.cd1 = path;
        if (path.endsWith(QLatin1String(".tga"), Qt::CaseInsensitive))
            importer.ImportTgaAnimation(kind);
        else
            importer.ImportLogoFrames(kind);
        return s.FrameAccepted;
    }
};

} // namespace

TEST_F(FrameImport, FirstLogoFrameIsTakenAndPreviewed)
{
    const QString path = png(QStringLiteral("first"), 20, 10);
    EXPECT_TRUE(check(path, QStringLiteral("Image")));
    EXPECT_TRUE(messages().isEmpty());
    // The preview is 4 pixels larger than the picture each way (20 + 4, 10 + 4), and its container
    // 8 larger again: 32 x 22 pixels, at 15 twips a pixel.
    EXPECT_EQ(window.anniLogo[0].width(), 24);
    EXPECT_EQ(window.anniLogo[0].height(), 14);
    EXPECT_EQ(window.containWidthTwips, 32 * 15);
    EXPECT_EQ(window.containHeightTwips, 22 * 15);
    // The copy leaves out the 4 extra columns and rows, and shows that the picture is drawn from
    // the top left corner at its own scale.
    EXPECT_EQ(colourDifferences(window.anniLogo[0].image().copy(0, 0, 20, 10), patternImage(20, 10, false)), 0);
    EXPECT_EQ(colourDifferences(shown(s.FillBitmap), patternImage(20, 10, false)), 0);
    EXPECT_EQ(s.DibWidth, 20);
    // A negative height is the DIB convention for rows stored from the top down. A TGA first frame
    // gives a positive one instead.
    EXPECT_EQ(s.DibHeight, -10);
    EXPECT_TRUE(s.PictureLoaded);
    EXPECT_EQ(window.currentFile, path);
}

TEST_F(FrameImport, LogoFramesMustHaveTheFirstFramesSize)
{
    takeFrame(png(QStringLiteral("first"), 20, 10));
    EXPECT_FALSE(check(png(QStringLiteral("narrow"), 19, 10), QStringLiteral("Image")));
    EXPECT_EQ(messages(), QStringList{FrameWidths});
    // Both sides are wrong, yet one message comes: the height is compared first and a mismatch
    // ends the check.
    EXPECT_FALSE(check(png(QStringLiteral("both"), 21, 11), QStringLiteral("Image")));
    EXPECT_EQ(messages(), QStringList{FrameHeights});
    // The first frame has no alpha and this one has, so frames must agree in size but not in
    // depth.
    const QString good = png(QStringLiteral("good"), 20, 10, true);
    EXPECT_TRUE(check(good, QStringLiteral("Image")));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(s.Is32Bit);
    EXPECT_EQ(window.currentFile, good);
}

TEST_F(FrameImport, KeysNeedALogoFrameAndItsSize)
{
    const QString key = png(QStringLiteral("key"), 20, 10);
    EXPECT_FALSE(check(key, QStringLiteral("Key")));
    EXPECT_EQ(messages(), QStringList{LogoFirst});

    takeFrame(png(QStringLiteral("first"), 20, 10));
    // A second frame of another size shows that a key is measured against the first frame, not the
    // latest: the 20 x 10 key still passes.
    takeFrame(png(QStringLiteral("other"), 30, 30));
    // 77 is a width no picture in this test would give, so any preview drawn for the key would
    // show.
    window.anniLogo[0].setWidth(77);
    EXPECT_TRUE(check(key, QStringLiteral("Key")));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(window.anniLogo[0].width(), 77); // a key is not previewed
    EXPECT_FALSE(check(png(QStringLiteral("tall"), 20, 11), QStringLiteral("Key")));
    EXPECT_EQ(messages(), QStringList{KeyHeight});
    EXPECT_FALSE(check(png(QStringLiteral("wide"), 21, 10), QStringLiteral("Key")));
    EXPECT_EQ(messages(), QStringList{KeyWidth});

    // Another kind changes nothing.
    box.clear();
    s.KeyLoaded = s.FrameAccepted = true;
    // One column too wide: a kind that was judged at all would add a message and clear the flags.
    window.cd1 = png(QStringLiteral("wide"), 21, 10);
    importer.ImportLogoFrames(QStringLiteral("Shape"));
    importer.ImportTgaAnimation(QStringLiteral("Shape"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(s.FrameAccepted);
    EXPECT_TRUE(s.KeyLoaded);
}

TEST_F(FrameImport, TheFiveTwentyFiveStandardLimitsTheFrameSize)
{
    importImage(png(QStringLiteral("logo"), 8, 8));
    struct Case {
        int width, height;
        QString message;
    };
    // Each refused size breaks one limit alone: 300 x 220 is within both side limits but makes
    // 66,000 pixels, while 256 x 256 makes exactly 65,536 and is taken.
    const Case cases[] = {
        {256, 256, QString()},
        {10, 257, QStringLiteral("Animation must be less than 257 lines high.")},
        {769, 10, QStringLiteral("Animation must be less than 769 samples wide.")},
        {300, 220, QStringLiteral("Animation Height * Width can not exceed 65536 total pixels.")},
    };
    for (bool is525 : {true, false}) {
        window.standard525 = is525;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " 525=" << is525);
            // An accepted frame replaces the work picture, so each case starts again from the 8 x
            // 8 logo. No frame is put in the list, which leaves the standard's limits as the only
            // size rule.
            importImage(png(QStringLiteral("logo"), 8, 8));
            const Snapshot before = snapshot();
            const QString path = png(QStringLiteral("frame%1x%2").arg(c.width).arg(c.height), c.width, c.height);
            const bool refused = is525 && !c.message.isEmpty();
            EXPECT_EQ(check(path, QStringLiteral("Image")), !refused);
            EXPECT_EQ(messages(), refused ? QStringList{c.message} : QStringList{});
            if (refused) {
                // A refusal for size comes before the work picture is touched, so the loaded logo
                // stays usable. An unreadable candidate, by contrast, clears PictureLoaded.
                expectUnchanged(before);
                EXPECT_TRUE(s.PictureLoaded);
            } else {
                EXPECT_EQ(s.DibWidth, c.width);
            }
        }
    }
}

TEST_F(FrameImport, AnUnreadableCandidateIsRefusedWithoutSizeMessages)
{
    takeFrame(png(QStringLiteral("first"), 20, 10));
    // All three start true so that their clearing by the failed read can be seen.
    s.KeySupplied = s.KeyLoaded = s.PictureLoaded = true;
    EXPECT_FALSE(check(writeFile(QStringLiteral("words.png"), "no picture here"), QStringLiteral("Image")));
    EXPECT_EQ(messages(), QStringList{NotValid});
    EXPECT_FALSE(s.PictureLoaded);
    EXPECT_FALSE(s.KeySupplied);
    EXPECT_FALSE(s.KeyLoaded);

    // A candidate that is gone is one the decoder cannot read; a TGA
    // candidate that cannot be opened raises to the dispatch.
    s.PictureLoaded = true;
    EXPECT_FALSE(check(dir.filePath(QStringLiteral("gone.png")), QStringLiteral("Key")));
    EXPECT_EQ(messages(), QStringList{NotValid});
    window.cd1 = dir.filePath(QStringLiteral("gone.tga"));
    EXPECT_THROW(importer.ImportTgaAnimation(QStringLiteral("Image")), vb::VbError);
}

TEST_F(FrameImport, AReferenceThatCannotBeLoadedKeepsItsPicturesSize)
{
    const QString first = png(QStringLiteral("first"), 20, 10);
    takeFrame(first);
    // These are the sizes a 20 x 10 reference leaves in its picture, border included. With the
    // file gone they are what the candidate is measured against: 24 - 4 and 14 - 4.
    window.anniLogo[1].setWidth(24);
    window.anniLogo[1].setHeight(14);
    QFile::remove(first);
    EXPECT_TRUE(check(png(QStringLiteral("second"), 20, 10), QStringLiteral("Image")));
    // The message is about the missing reference; the candidate itself is accepted.
    EXPECT_EQ(messages(), QStringList{NotValid});
}

TEST_F(FrameImport, WithoutPreviewsFramesAreStillMeasured)
{
    s.ImagePreviewOn = false;
    takeFrame(png(QStringLiteral("first"), 20, 10));
    importImage(png(QStringLiteral("logo"), 8, 8));
    // Taken after the logo is imported, so that the refused and accepted checks below must all
    // leave that 8 x 8 work picture as it is.
    const Snapshot before = snapshot();
    const double previewWidth = window.anniLogo[0].width();

    EXPECT_FALSE(check(png(QStringLiteral("narrow"), 19, 10), QStringLiteral("Image")));
    EXPECT_EQ(messages(), QStringList{FrameWidths});
    EXPECT_FALSE(
        check(writeTga(QStringLiteral("short.tga"), patternImage(20, 9, false), 24, true), QStringLiteral("Key")));
    EXPECT_EQ(messages(), QStringList{KeyHeight});
    EXPECT_FALSE(check(writeFile(QStringLiteral("words.png"), "no picture"), QStringLiteral("Image")));
    EXPECT_EQ(messages(), QStringList{NotValid});
    EXPECT_TRUE(check(png(QStringLiteral("same"), 20, 10), QStringLiteral("Image")));
    EXPECT_TRUE(messages().isEmpty());

    // Nothing was drawn.
    expectUnchanged(before);
    EXPECT_EQ(window.anniLogo[0].width(), previewWidth);
    // Pictures 1 and 2 were never given a size, so the measuring did not go through them.
    EXPECT_EQ(window.anniLogo[1].width(), 0);
    EXPECT_EQ(window.anniLogo[2].width(), 0);
    gdi::PictureSurface picture;
    EXPECT_FALSE(importer.LoadPreviewByExtension(png(QStringLiteral("any"), 5, 5), picture));
    EXPECT_EQ(picture.width(), 0);
}

TEST_F(FrameImport, PreviewLoaderIsChosenByTheLastFourCharacters)
{
    const QImage image = patternImage(6, 3, false);
    const QString upper = writeImage(QStringLiteral("frame.BMP"), image, "BMP");
    const QString jpeg = writeImage(QStringLiteral("frame.jpeg"), image, "JPEG");
    const QString logo = writeImage(QStringLiteral("frame.ovl"), image, "BMP");
    gdi::PictureSurface picture;
    // The last four characters here are "jpeg", without the dot, and so match no loader. The .ovl
    // file holds BMP data, but its content is not consulted.
    EXPECT_FALSE(importer.LoadPreviewByExtension(jpeg, picture));
    EXPECT_FALSE(importer.LoadPreviewByExtension(logo, picture));
    EXPECT_EQ(picture.width(), 0);
    // The result is false here too, although the picture is drawn; only the surface's size tells
    // the two outcomes apart. The capital extension matches as well.
    EXPECT_FALSE(importer.LoadPreviewByExtension(upper, picture));
    EXPECT_EQ(picture.width(), 10);
    EXPECT_EQ(picture.height(), 7);
    EXPECT_EQ(colourDifferences(picture.image().copy(0, 0, 6, 3), image), 0);
}

TEST_F(FrameImport, TgaFramesAreJudgedByTheirHeaderFirst)
{
    const QString rle = testsupport::dataPath(QStringLiteral("imaging/rle.tga"));
    // No frame is listed yet, so this key could also be refused with LogoFirst. That the encoding
    // message comes instead shows the header is judged before the list.
    EXPECT_FALSE(check(rle, QStringLiteral("Key")));
    EXPECT_EQ(messages(), QStringList{imaging::tgamsg::OnlyUnencoded});
    const QString key32 = writeTga(QStringLiteral("key32.tga"), patternImage(7, 5, true), 32, false);
    EXPECT_FALSE(check(key32, QStringLiteral("Key")));
    EXPECT_EQ(messages(), QStringList{LogoFirst});

    // A TGA first frame sets the work size as its header states it, and is
    // previewed upright.
    const QString first = testsupport::dataPath(QStringLiteral("imaging/rgb24_tl.tga"));
    EXPECT_TRUE(check(first, QStringLiteral("Image")));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(s.DibWidth, 7);
    EXPECT_EQ(s.DibHeight, 5);
    const QImage source = QImage(testsupport::dataPath(QStringLiteral("imaging/rgb.png")));
    EXPECT_EQ(
        colourDifferences(window.anniLogo[0].image().copy(0, 0, 7, 5), source.convertToFormat(QImage::Format_RGB32)),
        0);
    // Listed only after its own check, so it was judged above as a first frame and serves below as
    // the 7 x 5 reference for the key.
    takeFrame(first);

    // A 32-bit TGA key passes, unlike a key of a still logo.
    EXPECT_TRUE(check(key32, QStringLiteral("Key")));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(check(testsupport::dataPath(QStringLiteral("imaging/grey.tga")), QStringLiteral("Image")));
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("Only 24 and 32 Bit Color Bitmaps Supported, Contact Orvane for an Update")});
    EXPECT_FALSE(s.PictureLoaded);
}

TEST_F(FrameImport, TgaPreviewDrawsAtItsOwnSizeAndKeepsTheWorkSize)
{
    importImage(png(QStringLiteral("logo"), 8, 8));
    gdi::PictureSurface picture;
    const QString path = testsupport::dataPath(QStringLiteral("imaging/rgba32_tl_id.tga"));
    EXPECT_FALSE(importer.LoadTgaPreview(path, picture));
    EXPECT_TRUE(messages().isEmpty());
    // The work size still states the 8 x 8 logo, while Is32Bit and FillBitmap already follow the
    // previewed 7 x 5 file. The surface takes its size from that file: 7 + 4 by 5 + 4.
    EXPECT_EQ(s.DibWidth, 8);
    EXPECT_EQ(s.DibHeight, -8);
    EXPECT_TRUE(s.Is32Bit);
    EXPECT_EQ(picture.width(), 11);
    EXPECT_EQ(picture.height(), 9);
    const QImage source = QImage(testsupport::dataPath(QStringLiteral("imaging/rgba.png")));
    EXPECT_EQ(colourDifferences(shown(s.FillBitmap), source), 0);
    EXPECT_EQ(colourDifferences(picture.image().copy(0, 0, 7, 5), source.convertToFormat(QImage::Format_RGB32)), 0);
    EXPECT_EQ(window.currentFile, path);
    EXPECT_TRUE(s.TgaBytes.empty());

    QByteArray truncated = testsupport::readFile(path);
    // One missing byte at the end is enough for the read to fail.
    truncated.chop(1);
    s.FrameAccepted = true;
    // The result is true for this failed read and false for the drawn preview above, so it does
    // not report success; the message and PictureLoaded do.
    EXPECT_TRUE(importer.LoadTgaPreview(writeFile(QStringLiteral("cut.tga"), truncated), picture));
    EXPECT_EQ(messages().last(), imaging::tgamsg::ReadError);
    EXPECT_FALSE(s.PictureLoaded);
    EXPECT_THROW(importer.LoadTgaPreview(dir.filePath(QStringLiteral("gone.tga")), picture), vb::VbError);
}

// A frame or key cut inside its pixel data is refused when it is measured as a
// candidate and when it is loaded as a frame, with the decoder's message.
TEST_F(FrameImport, ACutFrameIsRefusedAsCandidateAndWhenLoaded)
{
    const QByteArray bytes = testsupport::readFile(testsupport::dataPath(QStringLiteral("imaging/rgb100.bmp")));
    // 54 header bytes and 100 rows of 300. The size is pinned so that the 60% cut, 18,032 bytes,
    // keeps the header whole and ends inside row 59, counted from 0.
    ASSERT_EQ(bytes.size(), 30054);
    const QString cut = writeFile(QStringLiteral("cut.bmp"), bytes.left(bytes.size() * 60 / 100));
    EXPECT_FALSE(check(cut, QStringLiteral("Image")));
    EXPECT_EQ(messages(), QStringList{NotValid});

    // The whole file becomes the reference, so the cut key's stated 100 x 100 would match and only
    // the missing pixels can refuse it.
    takeFrame(testsupport::dataPath(QStringLiteral("imaging/rgb100.bmp")));
    s.PictureLoaded = true;
    EXPECT_FALSE(check(cut, QStringLiteral("Key")));
    EXPECT_EQ(messages(), QStringList{NotValid});

    box.clear();
    // Kept to show that a failed load leaves the old preview in place rather than a half-drawn
    // one.
    const QImage before = window.anniLogo[0].image();
    importer.ImportAnimationFrames(cut, window.anniLogo[0]);
    EXPECT_EQ(messages(), QStringList{NotValid});
    EXPECT_FALSE(s.PictureLoaded);
    EXPECT_EQ(window.anniLogo[0].image(), before);
}

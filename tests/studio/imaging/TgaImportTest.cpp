// TGA fills and keys into the work pictures, and what a refused file leaves.
#include "ImportTestHost.h"
#include "PictureTable.h"
#include "tests/support/TestSupport.h"

#include "platform/vb/VbError.h"
#include "studio/imaging/ImageDecoder.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <new>

#include <gtest/gtest.h>

using namespace importtest;
using imaging::tgamsg::KeyHeight;
using imaging::tgamsg::KeyOnly24;
using imaging::tgamsg::KeyWidth;
using imaging::tgamsg::ReadError;

namespace {

QString data(const char* name)
{
    return testsupport::dataPath(QStringLiteral("imaging/") + name);
}

QImage rgbSource()
{
    return QImage(data("rgb.png")).convertToFormat(QImage::Format_RGB32);
}
QImage rgbaSource()
{
    return QImage(data("rgba.png")).convertToFormat(QImage::Format_ARGB32);
}

int keyLevel(const gdi::DibPtr& key, int x, int y)
{
    return gdi::redOf(key->pixel(x, y));
}

class TgaImport : public ImportFixture {};

} // namespace

TEST_F(TgaImport, TwentyFourBitFillsOfEitherRowOrderShowUpright)
{
    const QImage source = rgbSource();
    for (const char* name : {"rgb24.tga", "rgb24_tl.tga", "rgb24_id.tga"}) {
        SCOPED_TRACE(name);
        box.clear();
        window.statusTexts.clear();
        importTga(data(name));
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(s.PictureLoaded);
        EXPECT_FALSE(s.Is32Bit);
        EXPECT_EQ(s.DibWidth, 7);
        EXPECT_EQ(s.DibHeight, 5);
        EXPECT_EQ(s.RowPadding, 3);
        EXPECT_EQ(s.FileBytes.size(), 18u);
        EXPECT_EQ(colourDifferences(shown(s.FillBitmap), source), 0);
        // The default key: white inside, grey 85 at the outer columns.
        ASSERT_TRUE(s.KeyBitmap);
        EXPECT_EQ(keyLevel(s.KeyBitmap, 3, 2), 255);
        EXPECT_EQ(keyLevel(s.KeyBitmap, 0, 2), 85);
        EXPECT_EQ(keyLevel(s.KeyBitmap, 6, 2), 85);
        const QRgb topLeft = source.pixel(0, 0);
        EXPECT_EQ(s.MaskColor.red, qRed(topLeft));
        EXPECT_EQ(s.MaskColor.green, qGreen(topLeft));
        EXPECT_EQ(s.MaskColor.blue, qBlue(topLeft));
        EXPECT_EQ(window.currentFile, data(name));
        EXPECT_EQ(window.statusTexts, QStringList{QStringLiteral("Getting Logo Pixel Data")});
        EXPECT_EQ(window.progressCaptions.last(), QStringLiteral("Loading Logo"));
        EXPECT_EQ(window.progressMaximum, 7);
        EXPECT_FALSE(window.progressVisible);
    }
}

TEST_F(TgaImport, ThirtyTwoBitFillBringsItsAlphaAsKey)
{
    const QImage source = rgbaSource();
    for (const char* name : {"rgba32.tga", "rgba32_tl.tga", "rgba32_tl_id.tga"}) {
        SCOPED_TRACE(name);
        box.clear();
        importTga(data(name));
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(s.PictureLoaded);
        EXPECT_TRUE(s.Is32Bit);
        EXPECT_EQ(colourDifferences(shown(s.FillBitmap), source), 0);
        EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), alphaAsGrey(source)), 0);
        EXPECT_TRUE(window.pictKey[0].visible());
        EXPECT_FALSE(window.picture5[0].visible());
        EXPECT_FALSE(window.pictCombo[0].visible());
        EXPECT_TRUE(s.PixelBytes.empty());
    }
}

TEST_F(TgaImport, RefusedFilesLeaveThePreviousPicturesAndSizes)
{
    importTga(data("rgba32.tga"));
    ASSERT_TRUE(s.PictureLoaded);
    const Snapshot before = snapshot();

    const QByteArray good = testsupport::readFile(data("rgb24.tga"));
    QByteArray sixteen = good;
    sixteen[16] = 16;
    QByteArray bigger = tgaFile(patternImage(9, 3, false), 24, false);
    bigger.chop(1);
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {data("rle.tga"), imaging::tgamsg::OnlyUnencoded},
        {data("pal.tga"), imaging::tgamsg::OnlyTrueColorBitmaps},
        {data("grey.tga"), imaging::tgamsg::OnlyTrueColorImages},
        {writeFile("sixteen.tga", sixteen), imaging::tgamsg::OnlyTrueColorImages},
        {writeFile("empty.tga", {}), imaging::tgamsg::NoImageData},
        {writeFile("short.tga", bigger), ReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        box.clear();
        s.PictureLoaded = true;
        importTga(c.path);
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_FALSE(s.PictureLoaded);
        EXPECT_FALSE(s.Is32Bit);
        expectUnchanged(before);
    }
}

TEST_F(TgaImport, KeysOfTheFillsSizeAreTakenWhateverTheRowOrder)
{
    const QImage key = patternImage(7, 5, false);
    const QString bottomFirst = writeTga("key_bl.tga", key, 24, false);
    const QString topFirst = writeTga("key_tl.tga", key, 24, true);
    // A TGA fill (positive height) and a decoded fill (negative height).
    for (const QString& fill : {data("rgb24_tl.tga"), data("rgb.png")}) {
        for (const QString& keyFile : {bottomFirst, topFirst}) {
            SCOPED_TRACE((fill + " " + keyFile).toStdString());
            window.cd1 = fill;
            if (fill.endsWith(QLatin1String(".tga")))
                importer.ImportTga(QStringLiteral("Image"));
            else
                importer.ImportFillAndKey(QStringLiteral("Image"));
            const QImage fillBefore = shown(s.FillBitmap);
            const QString fileBefore = window.currentFile;
            importTga(keyFile, QStringLiteral("Key"));
            EXPECT_TRUE(messages().isEmpty());
            EXPECT_TRUE(s.PictureLoaded);
            EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), key), 0);
            EXPECT_EQ(colourDifferences(shown(s.FillBitmap), fillBefore), 0);
            EXPECT_EQ(window.currentFile, fileBefore);
            EXPECT_TRUE(window.pictKey[0].visible());
            EXPECT_EQ(window.statusTexts.last(), QStringLiteral("Getting Key Signal Data"));
            EXPECT_EQ(window.progressCaptions.last(), QStringLiteral("Loading Key"));
        }
    }
}

TEST_F(TgaImport, KeysOfAnotherSizeOrDepthAreRefused)
{
    importTga(data("rgb24.tga"));
    const Snapshot before = snapshot();
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {writeTga("wider.tga", patternImage(8, 5, false), 24, false), KeyWidth},
        {writeTga("both.tga", patternImage(8, 6, false), 24, false), KeyWidth},
        {writeTga("taller.tga", patternImage(7, 6, false), 24, false), KeyHeight},
        {writeTga("deep.tga", patternImage(8, 6, true), 32, false), KeyOnly24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        box.clear();
        s.KeyLoaded = s.KeySupplied = true;
        importTga(c.path, QStringLiteral("Key"));
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_FALSE(s.PictureLoaded);
        EXPECT_FALSE(s.KeyLoaded);
        EXPECT_FALSE(s.KeySupplied);
        expectUnchanged(before);
    }
}

TEST_F(TgaImport, CroppedFramesCutFillAndAlphaKeyAlike)
{
    const QImage source = patternImage(8, 6, true);
    s.CropToRect = true;
    s.CropLeft = 1;
    s.CropTop = 2;
    s.CropWidth = 5;
    s.CropHeight = 3;
    for (bool topFirst : {false, true}) {
        importTga(writeTga(topFirst ? "crop_tl.tga" : "crop_bl.tga", source, 32, topFirst));
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(s.DibWidth, 5);
        EXPECT_EQ(std::abs(s.DibHeight), 3);
        const QImage part = source.copy(1, 2, 5, 3);
        EXPECT_EQ(colourDifferences(shown(s.FillBitmap), part), 0) << topFirst;
        EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), alphaAsGrey(part)), 0) << topFirst;
    }
}

TEST_F(TgaImport, CroppedKeyRowsArePaddedForTheKeysOwnWidth)
{
    // A fill 4 pixels wide has no row padding; a 3-pixel key needs 3 bytes a row.
    s.CropToRect = true;
    s.CropWidth = 3;
    s.CropHeight = 2;
    importTga(writeTga("fill4.tga", patternImage(4, 2, false), 24, false));
    const QImage key = patternImage(3, 2, false).mirrored(true, false);
    importTga(writeTga("key3.tga", key, 24, false), QStringLiteral("Key"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(s.RowPadding, 3);
    EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), key), 0);
}

TEST_F(TgaImport, OtherKindsAndMissingFiles)
{
    importTga(data("rgb24.tga"));
    const Snapshot before = snapshot();
    s.KeyLoaded = true;
    importTga(data("rgb24.tga"), QStringLiteral("Graphic"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(s.PictureLoaded);
    EXPECT_FALSE(s.KeyLoaded);
    expectUnchanged(before);

    window.cd1 = dir.filePath(QStringLiteral("absent.tga"));
    try {
        importer.ImportTga(QStringLiteral("Image"));
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::ErrFileNotFound);
    }
    window.cd1 = dir.filePath(QStringLiteral("no/such/folder/a.tga"));
    EXPECT_THROW(importer.ImportTga(QStringLiteral("Image")), vb::VbError);
    expectUnchanged(before);
}

// A file whose rows run right to left (descriptor bit 4) shows as its source,
// not mirrored: ImageMagick's files, each row reversed and the bit set.
TEST_F(TgaImport, RowsStoredRightToLeftShowAsTheirSource)
{
    QTemporaryDir dir;
    for (const char* name : {"rgb24.tga", "rgb24_tl.tga", "rgba32.tga", "rgba32_tl_id.tga"}) {
        SCOPED_TRACE(name);
        QByteArray bytes = testsupport::readFile(data(name));
        const int idLength = std::uint8_t(bytes[0]);
        const int width = std::uint8_t(bytes[12]) | std::uint8_t(bytes[13]) << 8;
        const int height = std::uint8_t(bytes[14]) | std::uint8_t(bytes[15]) << 8;
        const int pixel = std::uint8_t(bytes[16]) / 8;
        bytes[17] = char(bytes[17] | 0x10);
        for (int y = 0; y < height; ++y) {
            char* row = bytes.data() + 18 + idLength + qsizetype(y) * width * pixel;
            for (int l = 0, r = width - 1; l < r; ++l, --r)
                std::swap_ranges(row + l * pixel, row + (l + 1) * pixel, row + r * pixel);
        }
        const QString path = dir.filePath(QLatin1String(name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        box.clear();
        importTga(path);
        EXPECT_TRUE(messages().isEmpty());
        ASSERT_TRUE(s.PictureLoaded);
        const QImage source = pixel == 4 ? rgbaSource() : rgbSource();
        EXPECT_EQ(colourDifferences(shown(s.FillBitmap), source), 0);
        if (pixel == 4) {
            EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), alphaAsGrey(source)), 0);
        }
    }
}

// A TGA cut to half by another program while its pixels are read (an image
// editor saving over it truncates first) is refused with the read error on
// every road that reads one, and nothing is changed: the fill, 32 or 24 bits,
// the key, and the frame preview. The header is read first, then the pixels a
// piece at a time, never whole: the cut comes after the header's read and is
// seen by the read that comes short.
TEST_F(TgaImport, AFileCutWhileReadIsRefusedAndChangesNothing)
{
    importTga(data("rgba32.tga"));
    ASSERT_TRUE(s.PictureLoaded);
    const Snapshot before = snapshot();
    const QImage picture = patternImage(7, 5, true); // the fill's size, for the key
    struct Case {
        const char* name;
        int depth;
        const char* kind; // a Get Logo kind, or a preview
    };
    const Case cases[] = {
        {"fill32.tga", 32, "Image"},
        {"fill24.tga", 24, "Image"},
        {"key24.tga", 24, "Key"},
        {"preview32.tga", 32, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString whole = writeTga(QLatin1String(c.name), picture, c.depth, false);
        picturetable::CutWhileRead cut(whole, dir.path());
        box.clear();
        s.PictureLoaded = true;
        if (c.kind) {
            importTga(cut.path(), QLatin1String(c.kind));
        } else {
            gdi::PictureSurface preview;
            EXPECT_TRUE(importer.LoadTgaPreview(cut.path(), preview));
        }
        EXPECT_EQ(cut.cuts(), 1);
        EXPECT_EQ(messages(), QStringList{ReadError});
        EXPECT_FALSE(s.PictureLoaded);
        EXPECT_FALSE(s.Is32Bit);
        expectUnchanged(before);
    }
}

// Memory that runs out while the rows are read (a piece's read fails to allocate) takes the
// progress window down on every road that showed it, whether the error is passed on (the 32-bit
// split) or ends the load quietly (the 24-bit copies).
TEST_F(TgaImport, AnAllocationThatFailsWhileTheRowsAreReadTakesTheProgressDown)
{
    importTga(data("rgba32.tga"));
    ASSERT_TRUE(s.PictureLoaded);
    const QImage picture = patternImage(7, 5, true); // the fill's size, for the key
    struct Case {
        const char* name;
        int depth;
        const char* kind;
        const char* caption;
        int raised; // the error passed on; 0: none
    };
    const Case cases[] = {
        {"fill32.tga", 32, "Image", "Loading Logo", vb::ErrOutOfMemory},
        {"fill24.tga", 24, "Image", "Loading Logo", 0},
        {"key24.tga", 24, "Key", "Loading Key", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeTga(QLatin1String(c.name), picture, c.depth, false);
        window.progressCaptions.clear();
        int failedReads = 0;
        // The header's piece is read first, before the progress is shown; the pixels' next.
        imaging::setPictureReadHook([&](qint64 done, qint64) {
            if (done > 0) {
                ++failedReads;
                throw std::bad_alloc();
            }
        });
        int raised = 0;
        try {
            importTga(path, QLatin1String(c.kind));
        } catch (const vb::VbError& e) {
            raised = e.number();
        }
        imaging::setPictureReadHook({});
        EXPECT_EQ(failedReads, 1);
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(window.progressCaptions, QStringList{QLatin1String(c.caption)});
        EXPECT_FALSE(window.progressVisible);
    }
}

// Fills and keys through the picture decoder.
#include "ImportTestHost.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace importtest;

namespace {

const QString NotValid = QStringLiteral("Not a Valid Graphics, or File Corrupt");
const QString OnlyTrueColor =
    QStringLiteral("Only 24 and 32 Bit Color Bitmaps Supported, Contact Orvane for an Update");
const QString SizesDiffer = QStringLiteral("Fill and Key file sizes must be the same, Key import aborted");

QString data(const char* name)
{
    return testsupport::dataPath(QStringLiteral("imaging/") + name);
}

int keyLevel(const gdi::DibPtr& key, int x, int y)
{
    return gdi::redOf(key->pixel(x, y));
}

// A decoder that reads nothing from disk and says what it is told.
class ScriptedDecoder : public imaging::ImageDecoder {
public:
    ScriptedDecoder(std::int32_t depth, std::int32_t width, std::int32_t height, std::size_t bytes)
        : depth_(depth), width_(width), height_(height), bytes_(bytes)
    {}
    std::int16_t LoadFile(const QString&) override { return 1; }
    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    std::int32_t DepthCode() const override { return depth_; }
    gdi::RowBytes PixelData() override { return gdi::RowBytes(bytes_, 0x40); }
    gdi::RowBytes AlphaData() override { return gdi::RowBytes(bytes_, 0xFF); }

private:
    std::int32_t depth_, width_, height_;
    std::size_t bytes_;
};

class FillKeyImport : public ImportFixture {
protected:
    void importKey(const QString& path)
    {
        window.cd1 = path;
        importer.ImportFillAndKey(QStringLiteral("Key"));
    }
    void expectFailurePathFlags()
    {
        EXPECT_FALSE(s.PictureLoaded);
        EXPECT_FALSE(s.KeyLoaded);
        EXPECT_FALSE(s.KeySupplied);
        EXPECT_FALSE(s.Is32Bit);
    }
};

} // namespace

TEST_F(FillKeyImport, EveryDecodedFormatBecomesTheFillWithAFullKey)
{
    const QImage colour = patternImage(13, 9, false);
    QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    QImage palette = colour.convertToFormat(QImage::Format_Indexed8);
    const QString files[] = {
        writeImage(QStringLiteral("colour.png"), colour),
        writeImage(QStringLiteral("colour.bmp"), colour),
        writeImage(QStringLiteral("colour.tif"), colour),
        writeImage(QStringLiteral("colour.jpg"), colour),
        writeImage(QStringLiteral("grey.png"), grey),
        writeImage(QStringLiteral("palette.png"), palette),
        data("rgb.gif"),
    };
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        box.clear();
        importImage(path);
        // An independent decode of the same file.
        const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(s.PictureLoaded);
        EXPECT_FALSE(s.Is32Bit);
        EXPECT_EQ(s.DibWidth, expected.width());
        EXPECT_EQ(s.DibHeight, -expected.height());
        EXPECT_EQ(colourDifferences(shown(s.FillBitmap), expected), 0);
        EXPECT_EQ(keyLevel(s.KeyBitmap, expected.width() / 2, expected.height() / 2), 255);
        EXPECT_EQ(keyLevel(s.KeyBitmap, 0, 1), 85);
        // The combined picture of a white key is the fill.
        const int cx = expected.width() / 2, cy = expected.height() / 2;
        EXPECT_EQ(window.pictCombo[0].image().pixel(cx, cy) & 0xFFFFFF, expected.pixel(cx, cy) & 0xFFFFFF);
        EXPECT_EQ(gdi::rgb(s.MaskColor.red, s.MaskColor.green, s.MaskColor.blue),
                  gdi::rgb(qRed(expected.pixel(0, 0)), qGreen(expected.pixel(0, 0)), qBlue(expected.pixel(0, 0))));
        EXPECT_EQ(window.pickX, 0);
        EXPECT_EQ(window.pickY, 0);
        EXPECT_EQ(window.currentFile, path);
        // No row buffer outlives the import: the bitmaps hold the picture.
        EXPECT_TRUE(s.KeyBytes.empty());
        EXPECT_TRUE(s.KeyBytes2.empty());
        EXPECT_TRUE(s.PixelBytes.empty());
    }
}

TEST_F(FillKeyImport, AlphaChannelBecomesTheKey)
{
    const QImage source = patternImage(11, 7, true);
    for (const QString& path :
         {writeImage(QStringLiteral("alpha.png"), source), writeImage(QStringLiteral("alpha.ico"), source)}) {
        SCOPED_TRACE(path.toStdString());
        box.clear();
        importImage(path);
        // An independent decode of the same file (the icon writer rounds
        // colours). Qt's icon reader changes the colour under partial or no
        // alpha, which ours keeps: there only the alpha is compared (the
        // picture table holds icons against their source pixels).
        QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
        if (path.endsWith(QLatin1String(".ico"))) {
            const QImage ours = shown(s.FillBitmap);
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    if (qAlpha(expected.pixel(x, y)) != 255)
                        expected.setPixel(x, y, (ours.pixel(x, y) & 0xFFFFFF) | (expected.pixel(x, y) & 0xFF000000));
        }
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(s.PictureLoaded);
        EXPECT_TRUE(s.Is32Bit);
        EXPECT_EQ(colourDifferences(shown(s.FillBitmap), expected), 0);
        EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), alphaAsGrey(expected)), 0);
        EXPECT_TRUE(window.pictKey[0].visible());
        EXPECT_FALSE(window.picture5[0].visible());
        EXPECT_FALSE(window.pictCombo[0].visible());
        EXPECT_TRUE(s.PixelBytes.empty()); // the alpha rows live on in the key bitmap only
        // The combined picture: the fill where the key is white, black where it is black.
        const QImage combo = window.pictCombo[0].image();
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const int a = qAlpha(expected.pixel(x, y));
                const QRgb c = combo.pixel(x, y);
                const QRgb f = expected.pixel(x, y);
                ASSERT_EQ(qRed(c), qRed(f) & a);
                ASSERT_EQ(qGreen(c), qGreen(f) & a);
                ASSERT_EQ(qBlue(c), qBlue(f) & a);
            }
        }
    }
}

TEST_F(FillKeyImport, RefusedPicturesLeaveThePreviousOne)
{
    importImage(writeImage(QStringLiteral("first.png"), patternImage(6, 4, true)));
    ASSERT_TRUE(s.PictureLoaded);
    const Snapshot before = snapshot();

    importImage(writeFile(QStringLiteral("notes.png"), "These are only words, not a picture.\n"));
    EXPECT_EQ(messages(), QStringList{NotValid});
    expectFailurePathFlags();
    expectUnchanged(before);

    // A small file of a picture too large to take (6000 x 6000 pixels): refused for its size.
    box.clear();
    QImage huge(6000, 6000, QImage::Format_Mono);
    huge.fill(1);
    importImage(writeImage(QStringLiteral("huge.png"), huge));
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral(
                  "The picture is too large: 6000 x 6000 pixels; the largest taken is 8192 x 4096 pixels")});
    expectFailurePathFlags();
    expectUnchanged(before);

    box.clear();
    importer.setDecoderFactory([] { return std::make_unique<ScriptedDecoder>(3, 6, 4, 96); });
    importImage(QStringLiteral("any.png"));
    EXPECT_EQ(messages(), QStringList{OnlyTrueColor});
    expectFailurePathFlags();
    expectUnchanged(before);

    // Arrays shorter than their rows are a run-time failure: no message.
    box.clear();
    importer.setDecoderFactory([] { return std::make_unique<ScriptedDecoder>(1, 6, 4, 20); });
    importImage(QStringLiteral("any.png"));
    EXPECT_TRUE(messages().isEmpty());
    expectFailurePathFlags();
    expectUnchanged(before);

    box.clear();
    importer.setDecoderFactory(imaging::createImageDecoder);
    window.cd1 = writeImage(QStringLiteral("second.png"), patternImage(6, 4, false));
    importer.ImportFillAndKey(QStringLiteral("Logo"));
    EXPECT_TRUE(messages().isEmpty());
    expectFailurePathFlags();
    expectUnchanged(before);
}

TEST_F(FillKeyImport, KeyOfAnotherSizeLeavesEverythingAsItWas)
{
    importImage(writeImage(QStringLiteral("fill.png"), patternImage(6, 4, true)));
    s.KeyLoaded = s.KeySupplied = true;
    const Snapshot before = snapshot();
    const gdi::RowBytes pixels = s.PixelBytes;

    for (const QImage& key : {patternImage(6, 5, false), patternImage(7, 4, true)}) {
        box.clear();
        importKey(writeImage(QStringLiteral("key.png"), key));
        EXPECT_EQ(messages(), QStringList{SizesDiffer});
        EXPECT_TRUE(s.Is32Bit);
        EXPECT_TRUE(s.PictureLoaded);
        EXPECT_TRUE(s.KeyLoaded);
        EXPECT_TRUE(s.KeySupplied);
        EXPECT_EQ(s.PixelBytes, pixels);
        expectUnchanged(before);
    }
}

TEST_F(FillKeyImport, KeyOfTheFillsSizeIsTakenWhateverTheFillsRowOrder)
{
    const QImage key = patternImage(7, 5, false).mirrored(true, true);
    const QString keyFile = writeImage(QStringLiteral("key.bmp"), key);
    for (const char* fill : {"rgb.png", "rgb24.tga", "rgb24_tl.tga"}) {
        SCOPED_TRACE(fill);
        window.cd1 = data(fill);
        if (QString::fromLatin1(fill).endsWith(QLatin1String(".tga")))
            importer.ImportTga(QStringLiteral("Image"));
        else
            importer.ImportFillAndKey(QStringLiteral("Image"));
        const QImage fillBefore = shown(s.FillBitmap);
        importKey(keyFile);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(s.PictureLoaded);
        EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), key), 0);
        EXPECT_EQ(colourDifferences(shown(s.FillBitmap), fillBefore), 0);
        EXPECT_TRUE(window.pictKey[0].visible());
        EXPECT_EQ(window.currentFile, data(fill));
    }
}

TEST_F(FillKeyImport, CropModeTakesKeysOfAnySizeAndCutsAlphaKeys)
{
    s.CropToRect = true;
    s.CropLeft = 2;
    s.CropTop = 1;
    s.CropWidth = 4;
    s.CropHeight = 3;
    const QImage source = patternImage(9, 6, true);
    importImage(writeImage(QStringLiteral("frame.png"), source));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(s.DibWidth, 4);
    EXPECT_EQ(std::abs(s.DibHeight), 3);
    const QImage part = source.copy(2, 1, 4, 3);
    EXPECT_EQ(colourDifferences(shown(s.FillBitmap), part), 0);
    EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), alphaAsGrey(part)), 0);

    const QImage key = patternImage(12, 10, false);
    importKey(writeImage(QStringLiteral("bigkey.png"), key));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), key.copy(2, 1, 4, 3)), 0);
}

TEST_F(FillKeyImport, SlatePictureIsDrawnAtItsOwnSize)
{
    importImage(writeImage(QStringLiteral("fill.png"), patternImage(20, 10, false)));
    window.slate.setWidth(40);
    window.slate.setHeight(30);
    window.slateTarget.SlateDrawX = 5;
    window.slateTarget.SlateDrawY = 7;
    const QImage picture = patternImage(6, 4, false);
    window.cd1 = writeImage(QStringLiteral("object.png"), picture);
    importer.ImportFillAndKey(QStringLiteral("Graphic"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(s.PictureLoaded);
    EXPECT_EQ(s.DibWidth, 6);
    EXPECT_EQ(s.DibHeight, -4);
    EXPECT_EQ(colourDifferences(window.slate.image().copy(5, 7, 6, 4), picture), 0);
}

TEST_F(FillKeyImport, SlatePicturesAreDecodedOnceUntilTheFileChanges)
{
    window.slate.setWidth(40);
    window.slate.setHeight(30);
    int decodes = 0;
    importer.setDecoderFactory([&] {
        ++decodes;
        return imaging::createImageDecoder();
    });
    const QString file = writeImage(QStringLiteral("object.png"), patternImage(6, 4, false));
    window.cd1 = file;
    for (int i = 0; i < 3; ++i) {
        importer.ImportFillAndKey(i == 1 ? QStringLiteral("oGraphic") : QStringLiteral("Graphic"));
        EXPECT_TRUE(s.PictureLoaded);
        EXPECT_EQ(s.DibWidth, 6);
    }
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(colourDifferences(window.slate.image().copy(0, 0, 6, 4), patternImage(6, 4, false)), 0);

    // Another picture under the same name: decoded again.
    writeImage(QStringLiteral("object.png"), patternImage(8, 5, false));
    importer.ImportFillAndKey(QStringLiteral("Graphic"));
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(s.DibWidth, 8);
    // A fill is never taken from the slate's pictures.
    importImage(file);
    EXPECT_EQ(decodes, 3);
}

// A picture cut inside its pixel data is refused on every road of the import,
// with the decoder's message, and leaves the previous pictures as they were.
TEST_F(FillKeyImport, ACutPictureIsRefusedForEveryLoadKind)
{
    const QString whole = data("rgb100.bmp");
    const QByteArray bytes = testsupport::readFile(whole);
    ASSERT_EQ(bytes.size(), 30054);
    const QString cut = writeFile(QStringLiteral("cut.bmp"), bytes.left(bytes.size() * 60 / 100));
    window.slate.setWidth(120);
    window.slate.setHeight(120);
    for (const char* kind : {"Image", "Key", "Graphic", "oGraphic"}) {
        SCOPED_TRACE(kind);
        box.clear();
        importImage(whole); // a fill of the same size, so that a key would be taken
        ASSERT_TRUE(s.PictureLoaded);
        const Snapshot before = snapshot();
        const QImage slateBefore = window.slate.image();
        box.clear();
        window.cd1 = cut;
        importer.ImportFillAndKey(QString::fromLatin1(kind));
        EXPECT_EQ(messages(), QStringList{NotValid});
        expectFailurePathFlags();
        expectUnchanged(before);
        EXPECT_EQ(window.slate.image(), slateBefore);
    }
}

// A picture read ahead is read once, on a thread of its own, and imported as
// that read found it: a picture put in the file's place after its open is not
// the one imported, and a file that is no picture is refused with the message
// a direct import shows. A key is taken the same way.
TEST_F(FillKeyImport, APictureReadAheadIsImportedAsItsOneOpenReadIt)
{
    const QImage read = patternImage(6, 4, false);
    const QImage later = read.mirrored(true, true);
    ASSERT_NE(colourDifferences(read, later), 0);
    const QString fill = writeImage(QStringLiteral("fill.png"), read);
    const QString key = writeImage(QStringLiteral("key.png"), later);
    const QString bad = writeFile(QStringLiteral("bad.png"), "no picture at all");
    const struct {
        const char* name;
        QString path;
        const char* kind;
        bool refused;
    } cases[] = {
        {"fill", fill, "Image", false},
        {"key of that fill", key, "Key", false},
        {"no picture", bad, "Image", true},
    };
    const std::thread::id importing = std::this_thread::get_id();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = shown(c.kind == QLatin1String("Key") ? s.KeyBitmap : s.FillBitmap);
        // Once the file is open, another picture takes its name.
        const QString other = writeImage(QStringLiteral("other.png"), c.refused ? read : later.mirrored(true, false));
        std::atomic<int> reads{0};
        std::atomic<bool> elsewhere{true};
        imaging::setPictureReadHook([&](qint64 done, qint64) {
            if (done == 0 && reads++ == 0)
                std::rename(QFile::encodeName(other).constData(), QFile::encodeName(c.path).constData());
            if (std::this_thread::get_id() == importing)
                elsewhere = false;
        });
        box.clear();
        importer.readAhead(c.path);
        window.cd1 = c.path;
        importer.ImportFillAndKey(QString::fromLatin1(c.kind));
        imaging::setPictureReadHook({});
        EXPECT_EQ(reads, 1);
        EXPECT_TRUE(elsewhere);
        if (c.refused) {
            EXPECT_EQ(messages(), QStringList{NotValid});
            EXPECT_FALSE(s.PictureLoaded);
            EXPECT_EQ(colourDifferences(shown(s.FillBitmap), before), 0);
            continue;
        }
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(s.PictureLoaded);
        const QImage taken = shown(c.kind == QLatin1String("Key") ? s.KeyBitmap : s.FillBitmap);
        EXPECT_EQ(colourDifferences(taken, c.kind == QLatin1String("Key") ? later : read), 0);
    }
}

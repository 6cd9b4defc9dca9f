/*
 * Builds logo heads in memory whose thumbnail holds known pixels, passes them through
 * clsThumbProcess into an image list or a picture surface, and compares the resulting picture
 * pixel by pixel. The helpers make the head bytes, a pattern that encodes each pixel's own
 * position, and the finished canvas; the tests vary the standard, the number of bytes and the
 * target. One test takes its pixels from ImageMagick as an outside reference. The rest cover the
 * crossed picture shown when there is no thumbnail, and the clipboard, which must keep the user's
 * text.
 */
#include "manager/model/ThumbnailImage.h"
#include "manager/model/ThumbnailReader.h"
#include "tests/support/EventWait.h"

#include "tests/common/logofile/SampleLogo.h"

#include "platform/forms/ImageList.h"
#include "platform/gdi/Gdi.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace logofile;

// A head of the standard holding the given pixel bytes.
QByteArray headWith(int standard, const QByteArray& pixels)
{
    LogoFileContents c;
    ThumbnailSection t;
    t.Thumb_Standard = std::uint8_t(standard);
    t.pixels = pixels;
    c.thumbnail = t;
    return serializeLogoFile(c);
}

// Pixel bytes where every pixel of the picture is (x, y, 200) in red, green, blue.
QByteArray coordinatePixels(int standard)
{
    const ThumbnailSize size = thumbnailSize(standard).value();
    // Starting from zeros also gives the padding at the end of each row a fixed value: 143 pixels
    // take 429 bytes, but a row is held in 432.
    QByteArray pixels(size.imageBytes(), '\0');
    for (int y = 0; y < size.height; ++y) {
        // Picture row 0 goes into the last stored row, so with a height of 95 it starts at 94 *
        // rowBytes. Within a pixel the bytes run blue, green, red, which puts x in the third byte.
        const qsizetype row = qsizetype(size.height - 1 - y) * size.rowBytes; // bottom-up
        for (int x = 0; x < size.width; ++x) {
            pixels[row + 3 * x] = char(200);
            pixels[row + 3 * x + 1] = char(y);
            pixels[row + 3 * x + 2] = char(x);
        }
    }
    return pixels;
}

// The target, list, file name and bytes must all be set before GetThumbnailData2, which files the
// picture in the list under the file name. A refused head gives a null image, so a size check on
// the result also tells that the read succeeded.
QImage canvasOf(int standard, const QByteArray& pixels)
{
    forms::ImageList list;
    clsThumbProcess reader;
    reader.setControlToUse(ThumbToImageList);
    reader.setImgList(&list);
    reader.setFileName(QStringLiteral("t.ovl"));
    reader.setThumbnailData(headWith(standard, pixels));
    if (!reader.GetThumbnailData2())
        return {};
    return list.find(QStringLiteral("t.ovl"))->picture;
}

// Once red, green and blue are equal, qGray returns that same value, so g can be compared directly
// with white and the three greys of the edge and the cross.
bool isEdgeOrWhite(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    const int g = qGray(c);
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && (g == 255 || g == 192 || g == 128 || g == 64);
}

} // namespace

TEST(ThumbnailImage, ThumbnailsSitCentredOnTheWhiteCanvas)
{
    // The rectangles come from centring on 239 x 134 with the halves rounded down: standard 0
    // gives (239 - 143) / 2 = 48 and (134 - 95) / 2 = 19. Standard 2 is left out because its
    // picture fills the whole canvas.
    struct Case {
        int standard, left, top, width, height;
    };
    for (const Case& c : {Case{0, 48, 19, 143, 95}, Case{1, 48, 10, 143, 114}, Case{3, 40, 22, 159, 89}}) {
        const QImage canvas = canvasOf(c.standard, coordinatePixels(c.standard));
        ASSERT_EQ(canvas.size(), QSize(239, 134)) << c.standard;
        for (int y = 0; y < 134; ++y) {
            for (int x = 0; x < 239; ++x) {
                // The two outermost pixels on each side belong to the raised edge; the loop passes
                // over them and the fixed points after it check them.
                const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                if (inside) {
                    ASSERT_EQ(canvas.pixel(x, y), qRgb(x - c.left, y - c.top, 200))
                        << c.standard << " " << x << "," << y;
                } else if (x >= 2 && y >= 2 && x < 237 && y < 132) {
                    ASSERT_EQ(canvas.pixel(x, y), qRgb(255, 255, 255)) << c.standard << " " << x << "," << y;
                }
            }
        }
        // The raised edge around it: face and highlight at the top left, dark shadow and shadow at the bottom right.
        EXPECT_EQ(canvas.pixel(0, 0), qRgb(192, 192, 192));
        EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));
        EXPECT_EQ(canvas.pixel(238, 133), qRgb(64, 64, 64));
        EXPECT_EQ(canvas.pixel(237, 132), qRgb(128, 128, 128));
        // These two corners fix the order of drawing: the dark right column ends up over the light
        // top row, and the dark bottom row over the light left column.
        EXPECT_EQ(canvas.pixel(238, 0), qRgb(64, 64, 64));
        EXPECT_EQ(canvas.pixel(0, 133), qRgb(64, 64, 64));
        EXPECT_EQ(canvas.pixel(100, 0), qRgb(192, 192, 192));
        EXPECT_EQ(canvas.pixel(100, 1), qRgb(255, 255, 255));
        EXPECT_EQ(canvas.pixel(1, 100), qRgb(255, 255, 255));
        EXPECT_EQ(canvas.pixel(237, 100), qRgb(128, 128, 128));
    }
}

TEST(ThumbnailImage, FirstPixelIsTheBottomLeftCorner)
{
    QByteArray pixels(thumbnailSize(0)->imageBytes(), '\0');
    // Byte 2 is the red of the first stored pixel. It has to appear in the last picture row, 19 +
    // 94 for a height of 95, while the top left pixel of the picture stays black.
    pixels[2] = char(255);
    const QImage canvas = canvasOf(0, pixels);
    EXPECT_EQ(canvas.pixel(48, 19 + 94), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(48, 19), qRgb(0, 0, 0));
}

TEST(ThumbnailImage, GradientBitmapRendersAsItsOwnPixels)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    const QString compare = QStandardPaths::findExecutable(QStringLiteral("compare"));
    if (convert.isEmpty() || compare.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("t.bmp"));
    QProcess make;
    make.start(convert, {QStringLiteral("-size"), QStringLiteral("239x134"), QStringLiteral("gradient:red-blue"),
                         QStringLiteral("bmp3:") + bmp});
    ASSERT_TRUE(make.waitForFinished(testsupport::kEventWaitMs));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // A file header of 14 bytes and an info header of 40 come before the pixels; with fewer than
    // 54 bytes the fixed offsets read below would run past the end.
    ASSERT_GE(file.size(), 54);
    const auto u32 = [&](int at) {
        return quint32(quint8(file[at])) | quint32(quint8(file[at + 1])) << 8 | quint32(quint8(file[at + 2])) << 16
               | quint32(quint8(file[at + 3])) << 24;
    };
    ASSERT_EQ(u32(18), 239u);
    ASSERT_EQ(u32(22), 134u); // bottom-up rows
    ASSERT_EQ(file[28], char(24));
    // Rows are padded to a multiple of four bytes: 239 * 3 = 717 becomes 720, and 720 * 134 =
    // 96480. The start is taken from the header's own offset field.
    const QByteArray pixels = file.mid(u32(10), 720 * 134);
    ASSERT_EQ(pixels.size(), 96480);

    const QImage canvas = canvasOf(2, pixels);
    ASSERT_FALSE(canvas.isNull());
    const QString rendered = dir.filePath(QStringLiteral("rendered.png"));
    ASSERT_TRUE(canvas.save(rendered));
    QProcess diff;
    diff.start(compare, {QStringLiteral("-metric"), QStringLiteral("AE"), bmp, rendered, QStringLiteral("null:")});
    ASSERT_TRUE(diff.waitForFinished(testsupport::kEventWaitMs));
    // The AE metric counts differing pixels and is printed on the error stream. Zero also shows
    // that no raised edge is visible over a picture as large as the canvas.
    EXPECT_EQ(diff.readAllStandardError().trimmed(), QByteArray("0"));
}

TEST(ThumbnailImage, NoThumbnailCross)
{
    const gdi::DibPtr canvas = noThumbnailCanvas();
    ASSERT_EQ(canvas->width(), 239);
    ASSERT_EQ(canvas->absHeight(), 134);
    const QImage image = canvas->toImage();
    const QRgb grey = qRgb(128, 128, 128);
    // Both diagonals are grey, two pixels wide, near the middle and near the corners.
    int onDiagonals = 0;
    for (int x = 10; x < 229; x += 7) {
        // Expected heights of the two diagonals at this column, in whole numbers: at x = 10 the
        // falling one is at 2 + 8 * 129 / 234 = 6 and the rising one at 3 + 226 * 129 / 234 = 127.
        // The window of two rows either way allows for rounding in the line drawing.
        const int down = 2 + (x - 2) * 129 / 234;
        const int up = 3 + (236 - x) * 129 / 234;
        int greyDown = 0, greyUp = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            greyDown += image.pixel(x, down + dy) == grey;
            greyUp += image.pixel(x, up + dy) == grey;
        }
        onDiagonals += greyDown >= 2 && greyUp >= 2;
    }
    // The loop visits x = 10, 17 and so on up to 227, which is 32 columns, and both lines must be
    // found in each.
    EXPECT_EQ(onDiagonals, 32);
    // Away from the cross the canvas is white inside its edge, and the edge is there.
    EXPECT_EQ(image.pixel(119, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 67), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 67), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(238, 67), qRgb(64, 64, 64));
    // Only greys of the cross and the edge appear.
    for (int y = 0; y < 134; ++y)
        for (int x = 0; x < 239; ++x)
            ASSERT_TRUE(isEdgeOrWhite(image, x, y)) << x << "," << y;
}

TEST(ThumbnailImage, ShortPixelsGiveTheNoThumbnailPicture)
{
    forms::ImageList list;
    clsThumbProcess reader;
    reader.setControlToUse(ThumbToImageList);
    reader.setImgList(&list);
    reader.CreatNoThumbImage();
    ASSERT_TRUE(list.exists(QStringLiteral("NOTHUMB")));
    EXPECT_EQ(list.find(QStringLiteral("NOTHUMB"))->tag, QStringLiteral("NOTHUMB"));
    EXPECT_EQ(list.find(QStringLiteral("NOTHUMB"))->picture, noThumbnailCanvas()->toImage());

    reader.setFileName(QStringLiteral("short.ovl"));
    // One byte fewer than the 720 * 134 = 96480 that standard 2 needs. The read must fail and add
    // nothing, so the list still holds just the NOTHUMB picture.
    reader.setThumbnailData(headWith(2, QByteArray(96479, '\x40')));
    EXPECT_FALSE(reader.GetThumbnailData2());
    EXPECT_EQ(reader.ThumbError(), ThumbReadFailed);
    EXPECT_FALSE(list.exists(QStringLiteral("short.ovl")));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(thumbnailBitmap(QByteArray(96479, '\0'), 2), nullptr);
    EXPECT_EQ(thumbnailBitmap(QByteArray(96480, '\0'), 4), nullptr);
}

TEST(ThumbnailImage, PictureBoxTakesTheThumbnailSize)
{
    gdi::PictureSurface box;
    clsThumbProcess reader;
    reader.setPicBox(&box);
    reader.setControlToUse(ThumbToPictureBox);
    reader.setThumbnailData(headWith(3, coordinatePixels(3)));
    ASSERT_TRUE(reader.GetThumbnailData2());
    EXPECT_EQ(box.pixelWidth(), 159);
    EXPECT_EQ(box.pixelHeight(), 89);
    // A picture box takes the bare thumbnail without the white canvas, so picture coordinates need
    // no offset here.
    EXPECT_EQ(box.image().pixel(10, 20), qRgb(10, 20, 200));
    reader.CreatNoThumbImage();
    EXPECT_EQ(box.pixelWidth(), 239);
    EXPECT_EQ(box.pixelHeight(), 134);
}

TEST(ThumbnailImage, ClipboardIsLeftAlone)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("copied by the user"));
    if (clipboard->text() != QStringLiteral("copied by the user"))
        GTEST_SKIP() << "this platform has no clipboard";
    forms::ImageList list;
    clsThumbProcess reader;
    reader.setControlToUse(ThumbToImageList);
    reader.setImgList(&list);
    reader.CreatNoThumbImage();
    for (int standard = 0; standard < 4; ++standard) {
        reader.setFileName(QStringLiteral("%1.ovl").arg(standard));
        reader.setThumbnailData(headWith(standard, coordinatePixels(standard)));
        ASSERT_TRUE(reader.GetThumbnailData2());
    }
    // Four thumbnails under four file names, and the NOTHUMB picture.
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(clipboard->text(), QStringLiteral("copied by the user"));
}

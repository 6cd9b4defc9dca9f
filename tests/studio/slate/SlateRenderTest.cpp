// The slate drawn on the canvas and rendered into the fill, through a fake set of slate controls.
#include "studio/slate/SlateRender.h"
#include "studio/model/StudioState.h"
#include "studio/slate/SlateController.h"
#include "tests/support/EventWait.h"

#include "platform/gdi/Paths.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/Text.h"
#include "tests/studio/slate/FakeSlateHost.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// A colour keeps red in its low byte, so kBlue is 0xFF0000 as a number. Tests compare pixels with
// these exact values, which works because the expected output holds pure colours with no blended
// edge pixels.
const gdi::ColorRef kRed = gdi::rgb(255, 0, 0);
const gdi::ColorRef kBlue = gdi::rgb(0, 0, 255);
const gdi::ColorRef kGreen = gdi::rgb(0, 255, 0);

// Right and Bottom are left unset, so a test that draws the object makes the controller find the
// box itself. A test that needs a fixed box fills both in before calling add.
SlateObject text(const QString& body, double left, double top, qint16 layer)
{
    SlateObject o;
    o.Layer = layer;
    o.Kind = 0;
    o.FontName = QStringLiteral("DejaVu Sans");
    o.PointSize = 12;
    o.TextColor = kRed;
    o.BackColor = kBlue;
    o.Left = left;
    o.Top = top;
    o.Text = body;
    o.Align = QStringLiteral("Left");
    return o;
}

// Kind 1 marks a picture, and the font and alignment hold "0" in place of a real value. As with
// text objects, the box is left open, because the size is known only once the file has been
// loaded.
SlateObject picture(const QString& path, double left, double top, qint16 layer)
{
    SlateObject o;
    o.Layer = layer;
    o.Kind = 1;
    o.FontName = QStringLiteral("0");
    o.Align = QStringLiteral("0");
    o.Left = left;
    o.Top = top;
    o.PictureFile = path;
    return o;
}

// The size of a text at a point size in DejaVu Sans, as drawText's calc-rect gives it.
gdi::Size textSize(const QString& body, double points)
{
    gdi::DeviceContext dc;
    gdi::LogFont lf;
    lf.faceName = QStringLiteral("DejaVu Sans");
    lf.height = gdi::heightForPoints(points);
    gdi::selectObject(&dc, gdi::createFontIndirect(lf));
    // Measuring from an origin of 0, 0 makes the right and bottom edges of the result equal to the
    // width and height, so they can be returned as the size directly.
    gdi::Rect r{0, 0, 0, 0};
    gdi::drawText(&dc, body, &r, gdi::DtCalcRect);
    return {r.right, r.bottom};
}

// Scans every pixel and widens the box around those that differ from the background. Right and
// bottom are exclusive: a single differing pixel at 5, 7 gives 5, 7, 6, 8, so right minus left is
// the width in pixels.
gdi::Rect inkBox(const gdi::PictureSurface& p, gdi::ColorRef background)
{
    // The start values are inverted so that the first hit replaces all four. If nothing differs
    // from the background, right and bottom stay at -1, which callers can use as the sign of an
    // empty picture.
    gdi::Rect box{1 << 30, 1 << 30, -1, -1};
    for (int y = 0; y < p.pixelHeight(); ++y)
        for (int x = 0; x < p.pixelWidth(); ++x)
            if (gdi::getPixel(&p.hdc(), x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Runs a program to its end and reports success only for exit code 0 within the time limit. A
// program that can't be started also returns false, since the wait fails. The output is read only
// on success, so on failure the caller's array is left as it was.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(testsupport::kEventWaitMs) || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// Each test gets a fresh state, fake host and controller. A test fills the model through add,
// calls the controller, then reads back pixels from the host's canvas or fill, the recorded
// controls, and the boxes written into the model.
class SlateRenderTest : public ::testing::Test {
protected:
    SlateRenderTest()
    {
        // The fill is twice the canvas in each direction here. Tests that depend on exact
        // placement in the fill set their own size or StandardScale first.
        host.canvas.setWidth(360);
        host.canvas.setHeight(240);
        host.canvas.setBackColor(gdi::Black);
        host.fill.setWidth(720);
        host.fill.setHeight(480);
        host.entryText.clear();
    }

    // The list already holds the blank object at index 0, so the first object added gets index 1.
    // That is why the tests read SlateObjects[1] and set CurSlateObject to 1.
    void add(const SlateObject& o) { s.SlateObjects.push_back(o); }

    // The dispatcher as the picture import draws: the file at the picture point, full size
    // into the fill, divided by the scale on the canvas.
    void drawPicturesFromFiles()
    {
        // The controller passes the file through host.dialogFile and expects the result in the
        // state: the DIB size and PictureLoaded. The handler captures this, so it reads the scale
        // and the picture point at the time of the call.
        host.onCheckFileType = [this] {
            ++dispatched;
            // A file that can't be decoded gives a null image. The handler then leaves
            // PictureLoaded and the DIB size alone and only adds a message, which is how the tests
            // see a failed load.
            const QImage image(host.dialogFile);
            if (image.isNull()) {
                host.messages << QStringLiteral("Not a Valid Graphics, or File Corrupt");
                return;
            }
            // The target is told from the last call the host recorded: a name ending in " Graphic"
            // means the canvas, anything else the fill. At least one call must have been recorded
            // before the handler runs.
            const bool canvas = host.calls.back().endsWith(QLatin1String(" Graphic"));
            gdi::PictureSurface& target = canvas ? host.canvas : host.fill;
            gdi::DeviceContext src;
            src.selectBitmap(gdi::Dib::fromImage(image));
            // The canvas shows the slate reduced by StandardScale, so a 64 pixel wide picture at
            // scale 4 covers 16 canvas pixels. The fill takes it at full size.
            const int scale = canvas ? s.StandardScale : 1;
            gdi::stretchBlt(&target.hdc(), s.SlatePictureLeft, s.SlatePictureTop, image.width() / scale,
                            image.height() / scale, &src, 0, 0, image.width(), image.height(), gdi::SrcCopy);
            s.DibWidth = image.width();
            // The height is handed over negative, as for a top-down DIB. The controller has to use
            // its magnitude: PictureObjectsTakeTheirSizeAndAreReportedOnce expects a bottom edge
            // below the top.
            s.DibHeight = -image.height();
            s.PictureLoaded = true;
        };
    }

    StudioState s;
    FakeSlateHost host;
    // The controller is built from the state and the host, so both must be declared above it.
    // Members are constructed in the order of declaration and destroyed in reverse.
    SlateController slate{s, host};
    int dispatched = 0;
};

} // namespace

TEST_F(SlateRenderTest, FillOf1080iHasExactColoursAndTheScaledBox)
{
    // Scale 4 multiplies position and point size alike: 10, 20 at 12 points becomes 40, 80 at 48
    // points.
    s.StandardScale = 4;
    host.fill.setWidth(1920);
    host.fill.setHeight(1080);
    add(text(QStringLiteral("TEST"), 10, 20, 1));
    slate.RenderSlateFill(QPoint(0, 0));
    EXPECT_EQ(host.status, QStringLiteral("Slate Fill Created"));

    const gdi::Size size = textSize(QStringLiteral("TEST"), 48);
    const gdi::Rect box = inkBox(host.fill, gdi::Black);
    EXPECT_EQ(box.left, 40);
    EXPECT_EQ(box.top, 80);
    // The background box is opaque, so the ink covers the whole measured text rectangle and not
    // just the letters. Its size can therefore be compared with the calc-rect at 48 points without
    // any tolerance.
    EXPECT_EQ(box.right - box.left, size.cx);
    EXPECT_EQ(box.bottom - box.top, size.cy);
    EXPECT_EQ(gdi::getPixel(&host.fill.hdc(), 40, 80), kBlue);
    // The model keeps its canvas values.
    EXPECT_EQ(s.SlateObjects[1].Right, 0);

    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("fill.bmp"));
    ASSERT_TRUE(host.fill.image().save(bmp, "BMP"));
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    // Skipping ends the test here, but the checks above have already run and still count when the
    // tool is absent.
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QByteArray histogram;
    ASSERT_TRUE(run(convert, {bmp, QStringLiteral("-format"), QStringLiteral("%c"), QStringLiteral("histogram:info:-")},
                    &histogram));
    // The histogram prints one line for each distinct colour. Three lines mean black, blue and
    // red, so a single smoothed edge pixel would make the count fail.
    EXPECT_EQ(histogram.trimmed().split('\n').size(), 3) << histogram.toStdString();
}

TEST_F(SlateRenderTest, FillPlacementShiftsTheSlate)
{
    s.StandardScale = 4;
    add(text(QStringLiteral("TEST"), 10, 20, 1));
    // The placement point is subtracted from the scaled position: 40 - 100 gives -60 across, while
    // 80 - 0 leaves the top where it was.
    slate.RenderSlateFill(QPoint(100, 0));
    const gdi::Rect box = inkBox(host.fill, gdi::Black);
    EXPECT_EQ(box.left, 0); // the box starts at x = -60, outside the picture
    EXPECT_EQ(box.top, 80);
    EXPECT_EQ(box.right, 40 + textSize(QStringLiteral("TEST"), 48).cx - 100);
}

TEST_F(SlateRenderTest, SeeThroughTextShowsThePictureUnderIt)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    const QString g = dir.filePath(QStringLiteral("g.bmp"));
    ASSERT_TRUE(run(convert, {QStringLiteral("-size"), QStringLiteral("400x200"), QStringLiteral("gradient:red-yellow"),
                              QStringLiteral("BMP3:") + g}));
    // The expected pixels come from the same file the handler loads, converted to plain RGB, so
    // they match what the blit puts into the fill.
    const QImage gradient = QImage(g).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(gradient.isNull());

    drawPicturesFromFiles();
    host.fill.setWidth(400);
    host.fill.setHeight(200);
    // The picture has layer 1 and the text layer 2, so the gradient is already in the fill when
    // the text's box is laid over it.
    add(picture(g, 0, 0, 1));
    SlateObject o = text(QStringLiteral("SEE"), 20, 30, 2);
    o.PointSize = 60;
    o.BackColor = kGreen;
    // With TextTransparent set the letters are holes in the green box. Inside them the picture
    // must show, not the text colour.
    o.TextTransparent = true;
    add(o);
    slate.RenderSlateFill(QPoint(0, 0));
    ASSERT_EQ(dispatched, 1);

    int inLetters = 0, onBox = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const gdi::ColorRef c = gdi::getPixel(&host.fill.hdc(), x, y);
            const QRgb p = gradient.pixel(x, y);
            const gdi::ColorRef under = gdi::rgb(qRed(p), qGreen(p), qBlue(p));
            // Every pixel must be either box or picture. The two can't be confused, since the
            // gradient from red to yellow keeps red at 255 and kGreen has red 0.
            ASSERT_TRUE(c == kGreen || c == under) << x << "," << y;
            onBox += c == kGreen;
            const bool insideBox =
                x >= 20 && y >= 30 && x < 20 + textSize(o.Text, 60).cx && y < 30 + textSize(o.Text, 60).cy;
            // Picture pixels within the text's rectangle are the letter holes. Those outside it
            // are plain background and say nothing about transparency, so they aren't counted.
            inLetters += insideBox && c == under;
        }
    EXPECT_GT(onBox, 1000);
    EXPECT_GT(inLetters, 1000);
}

TEST_F(SlateRenderTest, RotatedTextStaysInItsTurnedRectangle)
{
    SlateObject o = text(QStringLiteral("Turned"), 100, 150, 1);
    o.PointSize = 20;
    // Rotation is in tenths of a degree, so 450 is 45 degrees. The text turns counterclockwise
    // about its top left corner and climbs to the right, which is why it starts low on the canvas
    // at y 150.
    o.Rotation = 450;
    o.BackTransparent = false; // a rotated object never gets its box
    add(o);
    s.CurSlateObject = 1;
    slate.DrawSlateObjects();
    const gdi::Size size = textSize(o.Text, 20);
    const double a = 45 * M_PI / 180;
    int pixels = 0;
    for (int y = 0; y < host.canvas.pixelHeight(); ++y)
        for (int x = 0; x < host.canvas.pixelWidth(); ++x) {
            const gdi::ColorRef c = gdi::getPixel(&host.canvas.hdc(), x, y);
            if (c == gdi::Black)
                continue;
            // Blue here would mean that the background box had been drawn after all.
            ASSERT_EQ(c, kRed);
            ++pixels;
            const double dx = x + 0.5 - 100, dy = y + 0.5 - 150;
            // Turns the pixel centre back into the text's own axes, with y running downwards. For
            // 45 degrees a point 10 right and 10 up gives u of about 14.1 and v of 0, which lies
            // on the top edge of the unrotated rectangle. One pixel of slack covers rounding at
            // the edges.
            const double u = dx * std::cos(a) - dy * std::sin(a);
            const double v = dx * std::sin(a) + dy * std::cos(a);
            EXPECT_TRUE(u >= -1 && u <= size.cx + 1 && v >= -1 && v <= size.cy + 1) << x << "," << y;
        }
    // Without a minimum count the loop would also pass on an empty canvas.
    EXPECT_GT(pixels, 100);
}

TEST_F(SlateRenderTest, OutlinesStayInsideTheLetters)
{
    for (int width = 0; width <= 4; ++width) {
        // Cuts the list back to the blank object, so that each width is tested with one fresh
        // object at index 1.
        s.SlateObjects.resize(1);
        SlateObject o = text(QStringLiteral("Ow&"), 10, 10, 1);
        o.PointSize = 40;
        // Box and letters are both see-through, which leaves the outline as the sole source of
        // non-black pixels.
        o.BackTransparent = true;
        o.TextTransparent = true;
        o.OutlineWidth = qint16(width);
        o.OutlineColor = kGreen;
        add(o);
        s.CurSlateObject = 1;
        slate.DrawSlateObjects();

        // The letters' own region, recorded the same way.
        gdi::DeviceContext dc;
        dc.selectBitmap(std::make_shared<gdi::Dib>(360, -240, 32));
        gdi::selectObject(&dc, slaterender::objectFont(QStringLiteral("DejaVu Sans"), 40, 0));
        // The fill mode decides how overlapping contours combine when the path becomes a region,
        // so it has to be set before pathToRegion.
        gdi::setPolyFillMode(&dc, gdi::Winding);
        // Drawing has stored the measured box in the object. The path is laid out in that same box
        // so that its letters fall on the same pixels as the drawn ones.
        const SlateObject& drawn = s.SlateObjects[1];
        gdi::Rect box{int(drawn.Left), int(drawn.Top), int(drawn.Right), int(drawn.Bottom)};
        gdi::beginPath(&dc);
        gdi::drawText(&dc, o.Text, &box, gdi::DtWordBreak);
        gdi::endPath(&dc);
        const gdi::RegionPtr letters = gdi::pathToRegion(&dc);
        int framed = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 360; ++x) {
                const gdi::ColorRef c = gdi::getPixel(&host.canvas.hdc(), x, y);
                ASSERT_TRUE(c == gdi::Black || c == kGreen);
                if (c == kGreen) {
                    ++framed;
                    // A frame that grew outwards from the letter edge would leave the region, so
                    // wider outlines must eat into the letters.
                    EXPECT_TRUE(letters->contains(x, y)) << width;
                }
            }
        if (width == 0)
            EXPECT_EQ(framed, 0);
        else
            EXPECT_GT(framed, 50 * width);
    }
}

TEST_F(SlateRenderTest, ClosedEntryBoxDrawsNothing)
{
    add(text(QStringLiteral("A"), 10, 10, 1));
    s.CurSlateObject = 1;
    host.canvas.setBackColor(kGreen);
    host.canvas.setBackColor(gdi::Black);
    // This green pixel is a marker. A pass that starts clears the canvas and wipes it, so its
    // survival shows that the disabled entry box stopped the pass before the clearing.
    gdi::setPixel(&host.canvas.hdc(), 0, 0, kGreen);
    host.entryEnabled = false;
    host.status = QStringLiteral("before");
    slate.DrawSlateObjects();
    EXPECT_EQ(gdi::getPixel(&host.canvas.hdc(), 0, 0), kGreen);
    EXPECT_EQ(host.status, QStringLiteral("before"));
    // The object wasn't measured either: the model stays as untouched as the canvas and the status
    // line.
    EXPECT_EQ(s.SlateObjects[1].Right, 0);
    host.entryEnabled = true;
    slate.DrawSlateObjects();
    EXPECT_EQ(gdi::getPixel(&host.canvas.hdc(), 0, 0), gdi::Black);
    EXPECT_EQ(host.status, QStringLiteral("Object:  1 Layer:  1"));
}

TEST_F(SlateRenderTest, LayersDecideWhatCoversWhat)
{
    // Three boxes on one spot, each its own colour; layers 3, 1, 2 put object 1 on top.
    const gdi::ColorRef colours[] = {kBlue, kGreen, gdi::rgb(9, 9, 9)};
    const qint16 layers[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        SlateObject o = text(QStringLiteral("M"), 10, 10, layers[i]);
        // A given Right and Bottom make the three boxes equal, so the pixel tested below belongs
        // to all of them and the last one drawn decides its colour.
        o.Right = 40;
        o.Bottom = 40;
        o.BackColor = colours[i];
        add(o);
    }
    s.CurSlateObject = 1;
    slate.DrawSlateObjects();
    // The point is just inside the left edge and on the last row of the box, below the letter, so
    // it shows a background colour and not the text.
    EXPECT_EQ(gdi::getPixel(&host.canvas.hdc(), 11, 39), kBlue);
    // Layers past the count are renumbered to the indexes: object 3 then covers.
    s.SlateObjects[2].Layer = 7;
    slate.DrawSlateObjects();
    // Layers 3, 7, 2 with three objects become 1, 2, 3. All of them are renumbered, not just the
    // one out of range, so object 1 loses its top place.
    EXPECT_EQ(s.SlateObjects[1].Layer, 1);
    EXPECT_EQ(s.SlateObjects[2].Layer, 2);
    EXPECT_EQ(s.SlateObjects[3].Layer, 3);
    EXPECT_EQ(gdi::getPixel(&host.canvas.hdc(), 11, 39), gdi::rgb(9, 9, 9));
}

TEST_F(SlateRenderTest, BoxesComeFromTheEntryBoxOrTheMeasuredText)
{
    add(text(QStringLiteral("New"), 10, 20, 1));
    add(text(QStringLiteral("Current"), 50, 60, 2));
    s.CurSlateObject = 2;
    host.entryText = QStringLiteral("Current");
    // The current object takes its box from the entry box: 50 + 120 gives 170 and 60 + 30 gives
    // 90. The other object has no box yet and is measured from its text.
    host.entryBox = QRect(50, 60, 120, 30);
    slate.DrawSlateObjects();
    const gdi::Size size = textSize(QStringLiteral("New"), 12);
    EXPECT_EQ(s.SlateObjects[1].Right, 10 + size.cx);
    EXPECT_EQ(s.SlateObjects[1].Bottom, 20 + size.cy);
    EXPECT_EQ(s.SlateObjects[2].Right, 170);
    EXPECT_EQ(s.SlateObjects[2].Bottom, 90);
    // Handles are placed by their own top left corner. Those on the left or top edge sit 6 pixels
    // outside, so 50, 60 gives 44, 54, while those on the right or bottom edge start at the edge
    // itself. Handle 4 is centred between 50 and 170.
    EXPECT_EQ(host.handles[0], QPointF(44, 54));
    EXPECT_EQ(host.handles[3], QPointF(170, 90));
    EXPECT_EQ(host.handles[4], QPointF(110, 54));
    // Right after a deletion the entry box is not taken.
    s.SlateObjectDeleted = true;
    host.entryBox = QRect(0, 0, 5, 5);
    slate.DrawSlateObjects();
    EXPECT_EQ(s.SlateObjects[2].Right, 170);
    // The flag holds for one pass only: drawing clears it, and the next pass takes the entry box
    // again.
    EXPECT_FALSE(s.SlateObjectDeleted);
}

TEST_F(SlateRenderTest, PictureObjectsTakeTheirSizeAndAreReportedOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.png"));
    QImage(64, 32, QImage::Format_RGB32).save(file);
    drawPicturesFromFiles();
    // A 64 by 32 picture at 10, 20 ends at 10 + 16, 20 + 8 for scale 4 and at 10 + 64, 20 + 32 for
    // scale 1.
    for (const auto& [scale, right, bottom] : {std::tuple{4, 26.0, 28.0}, {1, 74.0, 52.0}}) {
        s.StandardScale = qint16(scale);
        s.SlateObjects.resize(1);
        add(picture(file, 10, 20, 1));
        s.CurSlateObject = 1;
        // Drawing borrows the dialog's file name to hand the picture to the dispatcher, so the
        // name that was there before must be put back.
        host.dialogFile = QStringLiteral("kept");
        slate.DrawSlateObjects();
        EXPECT_EQ(s.SlateObjects[1].Right, right);
        EXPECT_EQ(s.SlateObjects[1].Bottom, bottom);
        EXPECT_EQ(host.dialogFile, QStringLiteral("kept"));
    }

    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    // Opening for writing creates an empty file, which exists but can't be decoded as an image.
    QFile(broken).open(QIODevice::WriteOnly);
    s.SlateObjects[1].PictureFile = broken;
    dispatched = 0;
    for (int i = 0; i < 3; ++i)
        slate.DrawSlateObjects();
    // Three passes try the broken file once. Without that memory every repaint would report the
    // same picture again.
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(host.messages.size(), 1);
    // Another picture, then the broken one again: reported again.
    s.SlateObjects[1].PictureFile = file;
    slate.DrawSlateObjects();
    s.SlateObjects[1].PictureFile = broken;
    slate.DrawSlateObjects();
    EXPECT_EQ(host.messages.size(), 2);
}

TEST_F(SlateRenderTest, APictureTheDispatcherDeletesEndsThePass)
{
    add(text(QStringLiteral("A"), 10, 10, 1));
    add(picture(QStringLiteral("x.tga"), 30, 30, 2));
    add(text(QStringLiteral("B"), 60, 10, 3));
    s.CurSlateObject = 3;
    int passes = 0;
    host.onCheckFileType = [&] {
        ++passes;
        // The deletion runs inside the drawing loop and shifts the later objects down by one. It
        // removes the picture although object 3 was selected, so the pass has to make the picture
        // current before it calls the dispatcher.
        slate.DeleteSlateObject(); // as the dispatcher does for a TGA file
    };
    slate.DrawSlateObjects();
    // The outer pass must stop after the callback, because its order and indexes belong to the old
    // list. The blank and the two texts remain.
    EXPECT_EQ(passes, 1);
    ASSERT_EQ(s.SlateObjects.size(), 3u);
    EXPECT_EQ(s.SlateObjects[2].Text, QStringLiteral("B"));
    EXPECT_GT(s.SlateObjects[2].Right, 60); // drawn by the repaint of the deletion

    // The fill starts again on the changed slate.
    add(picture(QStringLiteral("y.tga"), 30, 30, 3));
    s.CurSlateObject = 3;
    slate.RenderSlateFill(QPoint(0, 0));
    EXPECT_EQ(s.SlateObjects.size(), 3u);
    EXPECT_EQ(host.status, QStringLiteral("Slate Fill Created"));
    // inkBox gives -1 for an empty fill, so this shows that the restarted pass really drew the
    // remaining texts.
    EXPECT_NE(inkBox(host.fill, gdi::Black).right, -1);
}

TEST_F(SlateRenderTest, RepaintFitsTheEntryBoxAndPlacesTheHandles)
{
    // An empty slate: cleared, nothing else.
    gdi::setPixel(&host.canvas.hdc(), 1, 1, kGreen);
    qint16 cur = s.CurSlateObject;
    slate.RepaintRTEnter(cur);
    EXPECT_EQ(gdi::getPixel(&host.canvas.hdc(), 1, 1), gdi::Black);

    SlateObject o = text(QStringLiteral("ab\rabcd"), 100, 50, 1);
    o.Right = 140;
    o.Bottom = 80;
    o.FontName = QStringLiteral("ab"); // too short: the canvas's face
    add(o);
    s.CurSlateObject = 0;
    host.entryText = QStringLiteral("ab\rabcd");
    host.entryBox = QRect(100, 50, 10, 10);
    host.entryEnabled = false; // the fitting runs without the drawing
    slate.RepaintRTEnter(s.CurSlateObject);
    // A repaint with the blank selected moves the selection to the one real object.
    EXPECT_EQ(s.CurSlateObject, 1);
    EXPECT_EQ(s.SlateObjects[1].FontName, QStringLiteral("DejaVu Sans"));
    const gdi::Size line = textSize(QStringLiteral("abcd"), 12);
    const gdi::Size m = textSize(QStringLiteral("M"), 12);
    // The width is that of the longest line, "abcd", plus one "M" as room for typing. The height
    // is two lines, since \r separates them.
    EXPECT_EQ(host.entryBox, QRect(100, 50, line.cx + m.cx, 2 * line.cy));
    // The handles follow the object's stored box, 100 to 140 across, and not the newly fitted
    // entry box: the middle is 120.
    EXPECT_EQ(host.handles[4], QPointF(120, 44));
    EXPECT_EQ(host.handles[5], QPointF(120, 80));
    EXPECT_EQ(host.handles[2], QPointF(94, 80));

    // The placeholder moves a right-aligned box to the object's left edge.
    s.SlateObjects[1].Align = QStringLiteral("Right");
    // Five spaces are the placeholder text of an entry that has nothing typed yet.
    host.entryText = QStringLiteral("     ");
    host.entryBox = QRect(130, 50, 10, 10);
    slate.RepaintRTEnter(s.CurSlateObject);
    EXPECT_EQ(host.entryBox.left(), 100);
    // Any other alignment keeps the width, and the height follows the lines.
    s.SlateObjects[1].Align = QStringLiteral("left");
    host.entryText = QStringLiteral("a\rb\r");
    host.entryBox = QRect(130, 50, 10, 10);
    slate.RepaintRTEnter(s.CurSlateObject);
    // The final \r opens a third, empty line that counts towards the height. "left" in lower case
    // isn't taken as "Left", whose box was fitted to the text above, so the width stays 10.
    EXPECT_EQ(host.entryBox, QRect(130, 50, 10, 3 * m.cy));
}

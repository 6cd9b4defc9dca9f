// The text elements on fake work panes: sizes, samples, default places, the
// drag in step over the four panes, the repaint and the formatted panes.
#include "studio/clocks/TextElements.h"

#include "studio/model/StudioState.h"
#include "tests/studio/clocks/FakeClocksHost.h"

#include "common/SampleText.h"
#include "library/clsOrvansRegistry.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QRect>

#include <gtest/gtest.h>

namespace {

// Each element gets its own pure colour, which occurs neither in the black panes nor in the grey
// picture, so colourBox() can tell the three texts apart.
constexpr gdi::ColorRef kRed = gdi::rgb(255, 0, 0);
constexpr gdi::ColorRef kGreen = gdi::rgb(0, 255, 0);
constexpr gdi::ColorRef kBlue = gdi::rgb(0, 0, 255);

// Sets up four full panes of 400 x 280 and four quarter panes of 100 x 70, three text items and
// fake dialogs. No picture is loaded at first; tests that draw call loadPicture() and chooseAll()
// themselves.
class TextElementsTest : public ::testing::Test {
protected:
    TextElementsTest()
    {
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineTextElementsTest%1").arg(++n));
        s.SettingsRegistry = settings;
        s.VideoStandard = 2;
        sizePane(TextPane::Fill0, 400, 280, 10, 20);
        sizePane(TextPane::Combo0, 400, 280, 10, 20);
        sizePane(TextPane::Fill1, 100, 70, 0, 0);
        sizePane(TextPane::Combo1, 100, 70, 0, 0);
        // The formatted panes lie at (30, 50) and the work panes at (10, 20). The difference of
        // (-20, -30) is what the formatted images' positions must show.
        sizePane(TextPane::FormattedFill0, 400, 280, 30, 50);
        sizePane(TextPane::FormattedCombo0, 400, 280, 30, 50);
        sizePane(TextPane::FormattedFill1, 100, 70, 0, 0);
        sizePane(TextPane::FormattedCombo1, 100, 70, 0, 0);
        elements.SetUpDateImages();
        // The order gives the element numbers used throughout: 0 temperature, 1 digital clock, 2
        // date.
        TextLogoItem* items[] = {&s.TemperatureItem, &s.DigitalClockItem, &s.DateItem};
        const gdi::ColorRef colours[] = {kRed, kGreen, kBlue};
        for (int e = 0; e < 3; ++e) {
            items[e]->FontName = QStringLiteral("DejaVu Sans");
            items[e]->FontSize = QStringLiteral("20");
            items[e]->Color = qint32(colours[e]);
        }
        // The length is passed because the bytes begin with a zero, at which a plain string
        // constructor would stop. Byte 1 is the format code; code 2 gives the samples -10°C and
        // 00:00:00.
        s.TemperatureItem.FormatBytes = QByteArray("\0\2", 2);
        s.DigitalClockItem.FormatBytes = QByteArray("\0\2", 2);
        s.DateItem.DateFormat = QStringLiteral("%d/%m/%Y");
    }
    ~TextElementsTest() override
    {
        // The list holds QPointers, so a window that has already been destroyed reads as null, and
        // deleting null does nothing.
        for (auto& [name, w] : host.windows)
            delete w.data();
    }

    void sizePane(TextPane pane, double width, double height, double left, double top)
    {
        gdi::PictureSurface& p = host.panes[std::size_t(pane)];
        p.move(left, top);
        p.setWidth(width);
        p.setHeight(height);
        p.setBackColor(gdi::Black);
    }

    // A grey work picture and its combined picture, as after Get Logo.
    void loadPicture()
    {
        for (gdi::DcPtr* dc : {&s.FillDC, &s.ComboDC}) {
            *dc = gdi::createCompatibleDC();
            // Each device context gets a bitmap of its own, so drawing on the fill picture does
            // not show in the combined one.
            auto dib = std::make_shared<gdi::Dib>(400, 280, 24);
            for (int y = 0; y < 280; ++y)
                for (int x = 0; x < 400; ++x)
                    dib->setPixel(x, y, gdi::rgb(128, 128, 128));
            (*dc)->selectBitmap(dib);
        }
        s.DibWidth = 400;
        // A negative height marks a bitmap stored top row first.
        s.DibHeight = -280;
    }

    // The box around the pixels of a colour on a pane; empty when there are none.
    QRect colourBox(TextPane pane, gdi::ColorRef colour)
    {
        // Only exact matches count, so a pixel blended with the background is left out. The box
        // starts empty and grows by one-pixel rectangles, which makes an empty result mean that
        // the colour is absent.
        const gdi::Dib& dib = *host.panes[std::size_t(pane)].hdc().bitmap();
        QRect box;
        for (int y = 0; y < dib.absHeight(); ++y)
            for (int x = 0; x < dib.width(); ++x)
                if (dib.pixel(x, y) == colour)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // Fractions are cut off here, so a quarter-pane image at 2.5 gives a rectangle starting at 2;
    // callers have to allow for that pixel.
    static QRect rectOf(const TextImage& img)
    {
        return QRect(int(img.Left), int(img.Top), int(img.Width), int(img.Height));
    }

    // The first two elements share one array of flags, while the date has a flag of its own.
    void chooseAll()
    {
        s.TextChoosen = {true, true};
        s.DateChoosen = true;
    }

    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    FakeClocksHost host;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    // Declared last because it keeps working on the state and the host: both must exist before it
    // and outlive it, and members are destroyed in reverse order.
    TextElements elements{s, host};
};

} // namespace

TEST_F(TextElementsTest, SizesOfNamesAndNumbersOnFullAndQuarterPanes)
{
    struct Row {
        const char* setting;
        // An empty optional stands for a setting that yields no size, which differs from a size of
        // zero.
        std::optional<double> full;
        std::optional<double> quarter;
    };
    const Row rows[] = {
        {"Small", 24.35, 6.0875},
        {"small", 24.35, 6.0875},
        {"SMALL", 24.35, 6.0875},
        {"Medium", 48.7, 12.175},
        {"Large", 60.875, 15.21875},
        {"12", 12, 3},
        {"12.5", 12, 3},
        {"13.5", 14, 3.5},
        {"", std::nullopt, std::nullopt},
        {"Huge", std::nullopt, std::nullopt},
    };
    // Names match in any letter case. Numbers are rounded to whole ones with halves to even, 12.5
    // to 12 and 13.5 to 14, and the quarter is taken after rounding, so 13.5 gives 3.5 and not
    // 3.375.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting);
        // The video standard must make no difference to the size.
        for (int standard = 0; standard < 4; ++standard) {
            EXPECT_EQ(TextElements::textSize(QLatin1String(r.setting), standard, false), r.full);
            EXPECT_EQ(TextElements::textSize(QLatin1String(r.setting), standard, true), r.quarter);
        }
    }
    // 40000 is above 32767, the largest VB Integer, and raises an error, whereas an unknown name
    // just gives no size.
    EXPECT_THROW(TextElements::textSize(QStringLiteral("40000"), 2, false), vb::VbError);

    // A setting without a size, another element or another pane leaves the pane as it was.
    s.TemperatureItem.FontSize = QStringLiteral("Small");
    elements.SetTextSize(0, TextPane::Fill1);
    EXPECT_DOUBLE_EQ(s.TextImages.PaneFontSize[std::size_t(TextPane::Fill1)], 6.0875);
    s.TemperatureItem.FontSize = QStringLiteral("Huge");
    elements.SetTextSize(0, TextPane::Fill1);
    // Elements are numbered 0 to 2, so 3 names none and the call must leave the stored size alone.
    elements.SetTextSize(3, TextPane::Fill1);
    EXPECT_DOUBLE_EQ(s.TextImages.PaneFontSize[std::size_t(TextPane::Fill1)], 6.0875);
}

TEST_F(TextElementsTest, SamplesOfEachFormatCode)
{
    // The index is the format code, and code 0 stands for an empty sample. The degree sign is
    // built from its code point, so the result does not depend on the encoding of the source.
    const QChar deg(0x00B0);
    const QString temperature[] = {"",
                                   "-10C",
                                   QString("-10") + deg + "C",
                                   "-10",
                                   "110F",
                                   QString("110") + deg + "F",
                                   "110",
                                   QString("-10") + deg,
                                   QString("110") + deg};
    const QString clock[] = {"", "00:00:00:00", "00:00:00", "00:00", "00:00:00 AM", "00:00 AM", "00:00:00", "00:00"};
    for (int c = 0; c < 9; ++c) {
        s.TemperatureItem.FormatBytes[1] = char(c);
        // Samples are worked out afresh from the format bytes on each call, so changing the byte
        // alone has no effect until SetTextInfo() runs.
        elements.SetTextInfo();
        EXPECT_EQ(s.LogoTextSamples[0], temperature[c]) << "temperature " << c;
    }
    for (int c = 0; c < 8; ++c) {
        s.DigitalClockItem.FormatBytes[1] = char(c);
        elements.SetTextInfo();
        EXPECT_EQ(s.LogoTextSamples[1], clock[c]) << "clock " << c;
    }
    // Codes without a sample keep the one before.
    s.TemperatureItem.FormatBytes[1] = char(9);
    s.DigitalClockItem.FormatBytes[1] = char(8);
    elements.SetTextInfo();
    EXPECT_EQ(s.LogoTextSamples[0], temperature[8]);
    EXPECT_EQ(s.LogoTextSamples[1], clock[7]);
    EXPECT_EQ(s.LogoTextSamples[2], QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(s.TextElementColors, (std::array<qint32, 3>{qint32(kRed), qint32(kGreen), qint32(kBlue)}));
}

TEST_F(TextElementsTest, GetLogoPutsTheElementsOnTheirLines)
{
    loadPicture();
    chooseAll();
    for (int e = 0; e < 3; ++e)
        elements.layOutTextElement(e);

    const int lines[] = {1, 3, 5};
    for (int e = 0; e < 3; ++e) {
        const std::array<int, 4> images = TextElements::imagesOf(e);
        const TextImage& first = s.TextImages.ImgText[std::size_t(images[0])];
        const QSize text = sampletext::extent("DejaVu Sans", 20, s.LogoTextSamples[std::size_t(e)]);
        // Without this a missing font could give an empty extent, and the position checks below
        // would then say little.
        ASSERT_GT(text.width(), 0);
        EXPECT_EQ(first.Width, float(text.width()));
        EXPECT_EQ(first.Height, float(text.height()));
        // Halving is done in whole numbers: a text 51 pixels wide starts at 200 - 25 = 175, not at
        // 174.5.
        EXPECT_EQ(first.Left, float(200 - text.width() / 2));
        EXPECT_EQ(first.Top, float(280 * lines[e] / 7 - text.height() / 2));
        EXPECT_TRUE(first.Visible);
        EXPECT_FALSE(first.Border); // the repaint takes the frame off
        // The quarter panes' images follow the first at a quarter.
        EXPECT_EQ(s.TextImages.ImgText[std::size_t(images[1])].Left, first.Left);
        EXPECT_EQ(s.TextImages.ImgText[std::size_t(images[2])].Left, first.Left / 4);
        EXPECT_EQ(s.TextImages.ImgText[std::size_t(images[3])].Top, first.Top / 4);
    }
    EXPECT_FALSE(s.TextImages.TextDragActive);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(TextElementsTest, ImagesMoveInStepBetweenFullAndQuarterPanes)
{
    std::vector<TextImage>& img = s.TextImages.ImgText;
    // Image 4 is on a quarter pane. Moving it carries its place unchanged to the other quarter
    // image, 6, and multiplied by four to the full images 0 and 2, so (10, 20) becomes (40, 80).
    img[4].Left = 10;
    img[4].Top = 20;
    elements.SyncTextImages(4);
    EXPECT_EQ(img[6].Left, 10);
    EXPECT_EQ(img[6].Top, 20);
    EXPECT_EQ(img[0].Left, 40);
    EXPECT_EQ(img[0].Top, 80);
    EXPECT_EQ(img[2].Left, 40);
    EXPECT_EQ(img[2].Top, 80);

    img[8].Left = 10;
    img[8].Top = 22;
    elements.SyncTextImages(8);
    EXPECT_EQ(img[9].Left, 10);
    EXPECT_EQ(img[9].Top, 22);
    // Going from full to quarter keeps the fraction: 10 / 4 is 2.5 and 22 / 4 is 5.5.
    EXPECT_EQ(img[10].Left, 2.5);
    EXPECT_EQ(img[10].Top, 5.5);
    EXPECT_EQ(img[11].Left, 2.5);
    EXPECT_EQ(img[11].Top, 5.5);
    EXPECT_EQ(img[1].Left, 0); // the other elements stay
}

TEST_F(TextElementsTest, DragStepsStopAtThePaneEdges)
{
    struct Row {
        float left, top; // before
        float dx, dy;    // pointer travel since the press, pixels
        float toLeft, toTop;
    };
    // Image 50 x 20 on the full fill pane of 400 x 280.
    const Row rows[] = {
        {100, 100, 0.4f, 0.4f, 100, 100},                          // under half a pixel: no move
        {100, 100, 0.6f, -1.6f, 101, 98},                          // whole pixels, halves to even
        {0, 100, -5, 7, 0, 100},                                   // at the left edge going left: held, no move down
        {3, 100, -10, 0, -7, 100},                                 // one step from inside passes the edge
        {-7, 100, -1, 0, 0, 100},                                  // and a further step out brings it back
        {-7, 100, 2, 0, -5, 100},                                  // a step back in moves from where it is
        {350, 100, 3, 0, 350, 100},                                // right edge touching: set to width - image width
        {360, 100, 3, 0, 350, 100},       {100, 0, 0, -3, 100, 0}, // top edge
        {100, 265, 0, 4, 100, 260},                                // bottom edge: height - image height
    };
    // With a 50 x 20 image the furthest places inside the pane are 400 - 50 = 350 and 280 - 20 =
    // 260. An image already at or past an edge and still moving outwards is set to that limit.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " by " << r.dx << "," << r.dy);
        TextImage& img = s.TextImages.ImgText[0];
        // The rows share image 0, so it is reset to keep one row's result out of the next.
        img = TextImage{};
        img.Left = r.left;
        img.Top = r.top;
        img.Width = 50;
        img.Height = 20;
        img.Visible = true;
        s.TextImages.TextDragActive = true;
        // The move takes pointer positions, not distances, and subtracts the press point. Adding 5
        // to each travel below cancels this start: a dy of -1.6 is rounded to -2 and takes the top
        // from 100 to 98.
        s.TextImages.TextDragStartX = 5;
        s.TextImages.TextDragStartY = 5;
        elements.ImgText_MouseMove(0, 5 + r.dx, 5 + r.dy);
        EXPECT_EQ(img.Left, r.toLeft);
        EXPECT_EQ(img.Top, r.toTop);
    }
    // Without a drag under way a move does nothing.
    s.TextImages.TextDragActive = false;
    elements.ImgText_MouseMove(0, 50, 50);
    // 100 is where the last row of the table left the image.
    EXPECT_EQ(s.TextImages.ImgText[0].Left, 100);
}

TEST_F(TextElementsTest, ReleaseWithoutAPictureReportsTheCopyAndEndsTheDrag)
{
    // loadPicture() is left out on purpose: with the elements chosen but no work picture, the
    // release has nothing to copy from.
    chooseAll();
    elements.setElementVisible(0, true);
    s.TextImages.TextDragActive = true;
    elements.ImgText_MouseUp(0);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, "DIB copy Error, Contact Orvane with Error  6");
    // The drag must end even though the copy failed; otherwise the image would go on following the
    // pointer.
    EXPECT_FALSE(s.TextImages.TextDragActive);
    // A later release without a press does nothing.
    elements.ImgText_MouseUp(0);
    // The count stays at one because the drag flag is already down, so the release returns before
    // it tries to copy.
    EXPECT_EQ(box.calls().size(), 1u);
    // A redraw asked for by a settings change aligns quietly.
    s.TextImages.ImgText[0].Left = 40;
    // The same missing picture raises no message on this path, yet the other images are still
    // brought into step: 40 on the full pane becomes 10 on the quarter pane.
    elements.redraw(0);
    EXPECT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(s.TextImages.ImgText[4].Left, 10);
    EXPECT_FALSE(s.TextImages.TextDragActive);
}

TEST_F(TextElementsTest, DroppedElementsAreDrawnInsideTheirImages)
{
    loadPicture();
    chooseAll();
    // Small is 24.35 on a full pane and 6.0875 on a quarter pane, a difference large enough for
    // the height comparison at the end.
    s.DateItem.FontSize = QStringLiteral("Small");
    for (int e = 0; e < 3; ++e)
        elements.layOutTextElement(e);

    // Press on the temperature on the full fill pane, drag it by (-30, 40) and release.
    const TextImage before = s.TextImages.ImgText[0];
    elements.ImgText_MouseDown(0, 3, 3);
    // The frame is shown from the press until the repaint after the release takes it off.
    EXPECT_TRUE(s.TextImages.ImgText[0].Border);
    // Pointer positions count from the press at (3, 3), which makes the travel (-30, 40).
    elements.ImgText_MouseMove(0, 3 - 30, 3 + 40);
    EXPECT_EQ(s.TextImages.ImgText[0].Left, before.Left - 30);
    elements.ImgText_MouseUp(0);

    const gdi::ColorRef colours[] = {kRed, kGreen, kBlue};
    for (int e = 0; e < 3; ++e) {
        for (int i : TextElements::imagesOf(e)) {
            SCOPED_TRACE(testing::Message() << "image " << i);
            const TextImage& img = s.TextImages.ImgText[std::size_t(i)];
            // Each image is looked for on its own pane, so text drawn on the right spot of the
            // wrong pane is not found.
            const QRect drawn = colourBox(TextElements::paneOf(i), colours[e]);
            ASSERT_FALSE(drawn.isEmpty());
            // Quarter panes may round a pixel either way.
            EXPECT_TRUE(rectOf(img).adjusted(-1, -1, 1, 1).contains(drawn))
                << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
        }
    }
    // The temperature's image on the quarter fill pane follows at a quarter.
    EXPECT_EQ(s.TextImages.ImgText[4].Left, (before.Left - 30) / 4);
    // The small date is drawn smaller on the quarter pane than on the full one.
    EXPECT_LT(colourBox(TextPane::Fill1, kBlue).height() * 2, colourBox(TextPane::Fill0, kBlue).height());
}

TEST_F(TextElementsTest, FormattedPanesShowTheTextWhereItWasDropped)
{
    loadPicture();
    chooseAll();
    for (int e = 0; e < 3; ++e)
        elements.layOutTextElement(e);
    // The halves are chosen to show two things at once: positions carry fractions over, and
    // drawing rounds them, one down and one up.
    s.TextImages.ImgText[0].Left = 32.5;
    s.TextImages.ImgText[0].Top = 43.5;
    elements.RenderFormattedText();

    // The fill pane lies (-20, -30) from the formatted pane: positions carry over by that.
    const std::vector<TextImage>& f = s.TextImages.ImgTextFormatted;
    EXPECT_EQ(f[0].Left, 12.5f);
    EXPECT_EQ(f[0].Top, 13.5f);
    // The shift between the panes is applied before the division: (32.5 - 20) / 4 is 3.125.
    // Dividing first and shifting afterwards would put the image off the pane.
    EXPECT_EQ(f[4].Left, 12.5f / 4);
    // The two image lists are numbered differently: the date's first image is 8 on the work panes
    // but 10 on the formatted ones, and 13 is one of its quarter images.
    EXPECT_EQ(f[10].Left, s.TextImages.ImgText[8].Left - 20);
    EXPECT_EQ(f[13].Top, (s.TextImages.ImgText[8].Top - 30) / 4);

    const gdi::ColorRef colours[] = {kRed, kGreen, kBlue};
    // Indexes into ImgTextFormatted, one full-pane image per element; firstImage() gives the
    // matching index in ImgText.
    const int full[] = {0, 1, 10};
    for (int e = 0; e < 3; ++e) {
        const TextImage& img = f[std::size_t(full[e])];
        EXPECT_TRUE(img.Visible);
        // Drawn at the image's place in whole pixels, halves to even (12.5 to 12, 13.5 to 14).
        const QRect rect(int(std::nearbyint(img.Left)), int(std::nearbyint(img.Top)),
                         int(s.TextImages.ImgText[std::size_t(TextElements::firstImage(e))].Width),
                         int(s.TextImages.ImgText[std::size_t(TextElements::firstImage(e))].Height));
        for (TextPane pane : {TextPane::FormattedFill0, TextPane::FormattedCombo0}) {
            const QRect drawn = colourBox(pane, colours[e]);
            ASSERT_FALSE(drawn.isEmpty());
            // No pixel of slack is given here, unlike on the quarter panes, because the text is
            // drawn at whole pixels and at full size.
            EXPECT_TRUE(rect.contains(drawn));
        }
    }
    // The quarter panes are the full panes stretched to them.
    for (auto [quarter, full] : {std::pair{TextPane::FormattedFill1, TextPane::FormattedFill0},
                                 std::pair{TextPane::FormattedCombo1, TextPane::FormattedCombo0}}) {
        // The expected picture is made with the same stretch from 400 x 280 to 100 x 70, so the
        // two can be compared pixel by pixel.
        gdi::PictureSurface expected;
        expected.setWidth(100);
        expected.setHeight(70);
        gdi::stretchBlt(&expected.hdc(), 0, 0, 100, 70, &host.panes[std::size_t(full)].hdc(), 0, 0, 400, 280,
                        gdi::SrcCopy);
        EXPECT_EQ(host.panes[std::size_t(quarter)].image(), expected.image());
    }
}

TEST_F(TextElementsTest, NothingChosenMovesNothing)
{
    s.TextImages.ImgText[0].Left = 50;
    elements.RenderFormattedText();
    // With no element chosen the place is not carried over, and the pane is not even refreshed.
    EXPECT_EQ(s.TextImages.ImgTextFormatted[0].Left, 0);
    EXPECT_EQ(host.panes[std::size_t(TextPane::FormattedFill1)].refreshCount(), 0);
}

TEST_F(TextElementsTest, HitTestFindsTheVisibleImageInFront)
{
    std::vector<TextImage>& img = s.TextImages.ImgText;
    // Makes an image of 50 x 20. Image 0 then covers x 10 to 60 and y 10 to 30, and image 8 covers
    // x 30 to 80 and y 15 to 35, so they overlap.
    const auto image = [](float left, float top, bool visible) {
        TextImage i;
        i.Left = left;
        i.Top = top;
        i.Width = 50;
        i.Height = 20;
        i.Visible = visible;
        return i;
    };
    img[0] = image(10, 10, true);
    img[8] = image(30, 15, true);
    img[1] = image(200, 10, false);
    // The point (15, 15) lies in image 0 alone, so the stacking order does not matter yet.
    EXPECT_EQ(elements.imageAt(TextPane::Fill0, 15, 15), 0);
    // The point (35, 20) lies in both images, and the higher Front value decides for image 8.
    img[8].Front = 5;
    EXPECT_EQ(elements.imageAt(TextPane::Fill0, 35, 20), 8);
    EXPECT_EQ(elements.imageAt(TextPane::Fill0, 210, 15), -1); // hidden
    EXPECT_EQ(elements.imageAt(TextPane::Combo0, 15, 15), -1); // another pane
    // Hiding leaves the places as they are, so the same point that found image 0 above must now
    // find nothing.
    elements.HideTextImages();
    EXPECT_EQ(elements.imageAt(TextPane::Fill0, 15, 15), -1);
}

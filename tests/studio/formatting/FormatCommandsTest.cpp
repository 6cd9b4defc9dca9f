/*
 * Runs the format, filter, slate data and resource commands against a fake window and checks the
 * state, the panes, the status texts and the message boxes they leave behind. A test usually loads
 * a synthetic logo, ticks selection boxes and then clicks the trim command. The soft key and low
 * pass filters and the slate data work on the pictures this produces, so their tests format first.
 * The commands and the test share one state object, and through it a test can also change things
 * while a command yields.
 */
#include "studio/formatting/FormatCommands.h"

#include "FakeFormattingHost.h"

#include "studio/model/StudioState.h"

#include "platform/forms/Services.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace formatting;
using formatting::test::FakeFormattingHost;

namespace {

// Member order matters: cmd is built from s and host, and guard from box, so they are declared
// after what they use and destroyed before it.
class FormatCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.VideoStandard = 0;
        s.FirstActivePixel = 24;
        s.Platform = 2;
    }

    // A placed logo: random fill, white key, the fill pane shown at (left, top).
    void loadLogo(int w, int h, double left = 0, double top = 0)
    {
        // The negative height makes the rows run top-down, the usual DIB convention, so y 0 is the
        // first row in memory.
        s.FillBitmap = std::make_shared<gdi::Dib>(w, -h, 24);
        s.KeyBitmap = std::make_shared<gdi::Dib>(w, -h, 24);
        // The fixed seed gives the same numbers on each run. The order in which the three colour
        // arguments are drawn is up to the compiler, so the tests compare with pixels read from
        // the bitmap and not with literal colours.
        std::mt19937 rng(5);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                s.FillBitmap->setPixel(x, y, gdi::rgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
                s.KeyBitmap->setPixel(x, y, gdi::White);
            }
        s.PictureLoaded = true;
        for (auto& p : host.picture5)
            p.setVisible(true);
        // Just pane 0 gets a position and size. Pane 1 is made visible but keeps its geometry.
        host.picture5[0].move(left, top);
        host.picture5[0].setWidth(w);
        host.picture5[0].setHeight(h);
    }

    // Replaces the whole selection, so boxes from an earlier call do not linger. Box numbers must
    // be 0 to 15, as operator[] does not check them.
    void tick(std::initializer_list<int> boxes)
    {
        host.grabHand.fill(0);
        for (int b : boxes)
            host.grabHand[std::size_t(b)] = 1;
    }

    StudioState s;
    FakeFormattingHost host;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    FormatCommands cmd{s, host};
};

} // namespace

TEST_F(FormatCommandsTest, ChecksComeFirst)
{
    // No box is ticked and no logo is loaded, yet the selection message is the one shown, so that
    // check runs first.
    cmd.cbTrim_Click();
    EXPECT_EQ(box.texts(), QStringList{"Please select a section of the Logo to Format"});

    for (auto* panes : {&host.picture5, &host.pictKey, &host.pictCombo})
        for (auto& p : *panes)
            p.setVisible(false);
    tick({0});
    box.clear();
    cmd.cbTrim_Click();
    EXPECT_EQ(box.texts(), QStringList{"Please Get a Logo to Format"});
    // The selection has already been copied into the state when the missing logo stops the
    // command.
    EXPECT_TRUE(s.SegUsed[0]);
    EXPECT_TRUE(host.statuses.empty());
}

TEST_F(FormatCommandsTest, MixedFontModesWithoutAKey)
{
    loadLogo(16, 16);
    s.TextChoosen[0] = true;
    s.DateChoosen = true;
    // The length is given because both bytes are zero; as a plain C string the array would come
    // out empty.
    s.TemperatureItem.ModeBytes = QByteArray("\0\0", 2);
    // The second byte is 1 here and 0 above, which gives the mix of modes that is refused.
    s.DateItem.ModeBytes = QByteArray("\0\1", 2);
    tick({0});
    cmd.cbTrim_Click();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    EXPECT_TRUE(box.last().request.text.startsWith("A key must be supplied"));
    EXPECT_TRUE(host.statuses.empty());
    EXPECT_FALSE(s.FormattedFillDib);

    // Key rendering alone gets an empty key first.
    box.clear();
    // Without the date the modes no longer clash, and the same click goes through with no message.
    s.DateChoosen = false;
    cmd.cbTrim_Click();
    EXPECT_TRUE(box.calls().empty());
    // This check is needed for the next one. If BuildKeyPicture were missing, its index of -1 plus
    // 1 would be 0, and a CopyToDib at the head of the list would still match.
    EXPECT_GE(host.calls.indexOf("BuildKeyPicture"), 0);
    EXPECT_EQ(host.calls.indexOf("CopyToDib"), host.calls.indexOf("BuildKeyPicture") + 1);
}

TEST_F(FormatCommandsTest, SelectionErrors)
{
    struct Case {
        std::initializer_list<int> boxes;
        int standard;
        int platform;
        const char* text;
    };
    // Boxes are numbered four to a row, so box 3 is the last column of the first row, box 12 the
    // first column of the fourth row, and boxes 0 and 2 leave a gap in the first row. Each case
    // reaches a different message.
    const Case cases[] = {
        {{3}, 0, 2, "Selection error, Restart Tessaline, if problem persists contact Orvan."},
        {{12}, 1, 2, "You Must Select an area of the Picture to format"},
        {{0, 2}, 2, 1, "Improper selection, Selection must be 1 or 2 boxes wide only"},
    };
    for (const Case& c : cases) {
        loadLogo(16, 16);
        // The key pane is on show instead of the fill pane, so the check below that the fill pane
        // is visible proves the command switched it back.
        host.picture5[0].setVisible(false);
        host.pictKey[0].setVisible(true);
        // Set beforehand so that the false expected below must come from the failed selection.
        s.LogoFormatted = true;
        s.VideoStandard = qint16(c.standard);
        s.Platform = c.platform;
        tick(c.boxes);
        box.clear();
        host.statuses.clear();
        cmd.cbTrim_Click();
        EXPECT_EQ(box.texts(), QStringList{c.text});
        EXPECT_FALSE(s.LogoFormatted);
        EXPECT_TRUE(host.picture5[0].visible());
        // An ASSERT, because the next line indexes entry 1 and must not run on a shorter list.
        ASSERT_EQ(host.statuses.size(), 2u);
        EXPECT_EQ(host.statuses[1], std::make_pair(QString("Selection Not Correct"), 1));
        EXPECT_FALSE(s.FormattedFillDib);
    }
}

TEST_F(FormatCommandsTest, Format525NineBoxes)
{
    loadLogo(720, 480);
    // The first three columns of the first three rows: row r, column c is box 4r + c, so row 2
    // gives 8, 9 and 10.
    tick({0, 1, 2, 4, 5, 6, 8, 9, 10});
    cmd.cbTrim_Click();
    EXPECT_TRUE(box.calls().empty());
    ASSERT_TRUE(s.FormattedFillDib);
    // Three columns of 256 samples make 768, and at three bytes a pixel a row takes 2304 bytes.
    // That is already a multiple of four, so no padding is added.
    EXPECT_EQ(s.FormattedFillDib->width(), 768);
    EXPECT_EQ(s.FormattedFillDib->height(), 480);
    EXPECT_EQ(s.FormattedRowBytes, 2304);
    EXPECT_TRUE(s.FormattedPixels.empty()); // the bitmaps hold the cut
    EXPECT_EQ(s.FormattedDibInfo.header.height, 480);
    // The picture sits at pane position 0 and FirstActivePixel is 24, so its first column lands in
    // column 24 of the window and column 23 stays black.
    EXPECT_EQ(s.FormattedFillDib->pixel(24, 0), s.FillBitmap->pixel(0, 0));
    EXPECT_EQ(s.FormattedFillDib->pixel(23, 0), gdi::Black);
    EXPECT_EQ(s.FormattedFillDC->bitmap(), s.FormattedFillDib);
    // One bit per column and per row: columns 0, 1 and 2 give 1 + 2 + 4 = 7, and the rows
    // likewise.
    EXPECT_EQ(s.SegColumnMask, 7);
    EXPECT_EQ(s.SegRowMask, 7);

    EXPECT_EQ(host.pictPixnew[0].left(), -24);
    EXPECT_EQ(host.pictPixnew[0].width(), 768);
    // Pane 1 holds the view at a quarter of the size: -24 / 4 = -6 for the left edge and 480 / 4 =
    // 120 for the height.
    EXPECT_EQ(host.pictPixnew[1].left(), -6);
    EXPECT_EQ(host.pictPixnew[1].height(), 120);
    EXPECT_EQ(host.pictPixnewKey[0].left(), -24);
    EXPECT_FALSE(host.pictPixnew[0].visible());
    EXPECT_TRUE(host.pictPixnewCombo[0].visible());
    EXPECT_FALSE(host.picture5[0].visible());
    // Combined pane: white key gives the fill.
    EXPECT_EQ(host.pictPixnewCombo[0].hdc().bitmap()->pixel(30, 5), s.FillBitmap->pixel(6, 5));

    EXPECT_TRUE(s.LogoFormatted);
    // Left, top, width and height are twice those of the full-size pane: -24, 0, 768 and 480
    // become -48, 0, 1536 and 960.
    EXPECT_EQ(host.saBitmap, (std::array<double, 4>{-48, 0, 1536, 960}));
    ASSERT_EQ(host.statuses.size(), 2u);
    EXPECT_EQ(host.statuses[0], std::make_pair(QString("Formating Logo"), 4));
    EXPECT_EQ(host.statuses[1], std::make_pair(QString("Logo Reformatted"), 2));
    EXPECT_EQ(host.calls.filter("SetKeyFillAsPict").size(), 1);
    EXPECT_EQ(host.calls.last(), "PlaceFormattedTextElements");
    EXPECT_TRUE(host.calls.contains("checkList 1 1"));
    // The count is exact; FormatIgnoresAClickWhileItYields relies on the same three yields.
    EXPECT_EQ(host.doEventsCount, 3);

    // Again without Undo Format: the unformatted panes are hidden.
    cmd.cbTrim_Click();
    EXPECT_EQ(box.texts(), QStringList{"Please Get a Logo to Format"});
}

TEST_F(FormatCommandsTest, SecondFormatReplacesThePictures)
{
    loadLogo(100, 100, 300, 0);
    tick({1});
    cmd.cbTrim_Click();
    // A weak pointer does not keep the picture alive, so it expires only if the state and the
    // device context both let go of the old bitmap.
    std::weak_ptr<gdi::Dib> first = s.FormattedFillDib;
    // The logo starts at 300 + 24 = 324 in the full picture. Box 1 begins at 256, so in the cut it
    // starts at 324 - 256 = 68.
    EXPECT_EQ(s.FormattedFillDib->pixel(68, 0), s.FillBitmap->pixel(0, 0));
    // Formatting hides the unformatted panes, and with all of them hidden the next click would be
    // refused.
    host.picture5[0].setVisible(true);
    tick({0});
    cmd.cbTrim_Click();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(s.FormattedFillDib->width(), 256);
}

TEST_F(FormatCommandsTest, StillFormatAfterOptimisedAnimationUsesTheStandardsFirstPixel)
{
    s.VideoStandard = 2;
    s.FirstActivePixel = 64;
    loadLogo(300, 101);
    s.AnimOptimized = true;
    s.AnimCropLeft = 40;
    s.AnimCropTop = 10;
    s.AnimCropWidth = 300;
    s.AnimCropHeight = 101;
    tick({0});
    cmd.cbTrim_Click();
    ASSERT_TRUE(s.LogoFormatted);
    EXPECT_EQ(s.FormattedFillDib->width(), 512);
    // The odd height of 101 comes out as the even 102. absHeight is compared because the sign only
    // tells the row order.
    EXPECT_EQ(s.FormattedFillDib->absHeight(), 102);
    // loadLogo put the pane at 0, so the 40 comes from AnimCropLeft.
    EXPECT_EQ(host.picture5[0].left(), 40);
    EXPECT_EQ(host.pictPixnew[0].left(), 40 - 106);
    EXPECT_EQ(s.FormattedFillDib->pixel(24, 0), s.FillBitmap->pixel(0, 0));
    // The picture above starts at column 24, but the state's own first pixel must remain 64 for
    // the still logo that follows.
    EXPECT_EQ(s.FirstActivePixel, 64);

    // A still logo next: its window starts 64 samples left of the picture.
    s.AnimOptimized = false;
    loadLogo(200, 100);
    cmd.cbTrim_Click();
    EXPECT_EQ(host.pictPixnew[0].left(), -64);
    EXPECT_EQ(s.FormattedFillDib->pixel(64, 0), s.FillBitmap->pixel(0, 0));
}

TEST_F(FormatCommandsTest, FormatIgnoresAClickWhileItYields)
{
    loadLogo(64, 64);
    tick({0});
    int nested = 0;
    // Each yield clicks all three commands again while the outer format is still running.
    host.onDoEvents = [&] {
        ++nested;
        cmd.cbTrim_Click();
        cmd.LowPassFilter2();
        cmd.CreateSoftKey2();
    };
    cmd.cbTrim_Click();
    // Three yields belong to the outer format alone. A nested command that ran as far as its own
    // yield would push the count higher, and a refusal with a message would show up in the box
    // below.
    EXPECT_EQ(nested, 3);
    EXPECT_TRUE(box.calls().empty());
    EXPECT_EQ(host.statuses.size(), 2u);
}

TEST_F(FormatCommandsTest, FiltersRefuseWithoutAPicture)
{
    cmd.CreateSoftKey2();
    cmd.LowPassFilter2();
    EXPECT_EQ(box.texts(), (QStringList{"Please Get a Logo or Create-A-Slate first.",
                                        "Please Get a Logo or Create-A-Slate first."}));
    // A loaded logo whose formatted pictures were released.
    s.PictureLoaded = true;
    box.clear();
    cmd.CreateSoftKey2();
    cmd.LowPassFilter2();
    EXPECT_EQ(box.calls().size(), 2u);
    // Refusals come before any status text is set.
    EXPECT_TRUE(host.statuses.empty());
}

TEST_F(FormatCommandsTest, SoftKeyOnTheFormattedKey)
{
    // The pane is at x 34 and y 5, so the key covers columns 58 to 77 and rows 5 to 14 of the
    // window. Row 8, read below, is clear of the top and bottom edges.
    loadLogo(20, 10, 24 + 10, 5);
    tick({0});
    cmd.cbTrim_Click();
    host.statuses.clear();
    cmd.CreateSoftKey2();
    // The key lands at x 58 (34 + 24) of the window; its left edge now grades 85, 170.
    EXPECT_EQ(s.FormattedKeyDib->pixel(58, 8) & 0xFF, 85u);
    // One third and two thirds of 255 are 85 and 170. The ramp lies inside the key, so column 57
    // just outside stays black.
    EXPECT_EQ(s.FormattedKeyDib->pixel(59, 8) & 0xFF, 170u);
    EXPECT_EQ(s.FormattedKeyDib->pixel(57, 8), gdi::Black);
    // The pane is redrawn as well as the stored key, so what is shown matches the data.
    EXPECT_EQ(host.pictPixnewKey[0].hdc().bitmap()->pixel(58, 8) & 0xFF, 85u);
    ASSERT_EQ(host.statuses.size(), 2u);
    EXPECT_EQ(host.statuses[0], std::make_pair(QString("Key Filter Applied"), 1));
    EXPECT_EQ(host.statuses[1], std::make_pair(QString("Filter done"), 2));
    // An unset optional does not equal false, so this passes only if the command really sent the
    // request.
    EXPECT_EQ(host.softKeyMenus, false);
}

TEST_F(FormatCommandsTest, LowPassWritesBackAndStopsOnARelease)
{
    loadLogo(40, 40);
    tick({0});
    cmd.cbTrim_Click();
    // Read before filtering, since the filter overwrites the same bitmap. Column 30 is column 6 of
    // the logo, well inside it.
    const gdi::ColorRef before = s.FormattedFillDib->pixel(30, 20);
    const gdi::ColorRef right = s.FormattedFillDib->pixel(31, 20);
    const gdi::ColorRef above = s.FormattedFillDib->pixel(30, 19);
    const gdi::ColorRef aboveRight = s.FormattedFillDib->pixel(31, 19);
    host.statuses.clear();
    cmd.LowPassFilter2();
    auto red = [](gdi::ColorRef c) { return int(c & 0xFF); };
    // Two halvings, each cut to a whole number: first down the column, then across. With 101 over
    // 100 and 50 over 53 that gives 100 and 51, then 75, while one average of all four would give
    // 76.
    const int v0 = (red(before) + red(above)) / 2;
    const int v1 = (red(right) + red(aboveRight)) / 2;
    EXPECT_EQ(red(s.FormattedFillDib->pixel(30, 20)), (v0 + v1) / 2);
    EXPECT_EQ(s.RowPadding, 0);
    EXPECT_FALSE(host.scanLine.visible());
    EXPECT_EQ(host.statuses.back(), std::make_pair(QString("Filter done"), 2));
    EXPECT_EQ(host.picture5[0].hdc().bitmap()->pixel(30, 20), s.FormattedFillDib->pixel(30, 20));

    // The picture goes away while the filter yields: it stops and writes nothing.
    host.statuses.clear();
    // A second owner keeps the bitmap alive after the state drops it, so its bytes can still be
    // compared.
    const gdi::DibPtr kept = s.FormattedFillDib;
    std::vector<std::uint8_t> untouched(kept->bits().begin(), kept->bits().end());
    host.onDoEvents = [&] { s.FormattedFillDib.reset(); };
    cmd.LowPassFilter2();
    EXPECT_EQ(std::vector<std::uint8_t>(kept->bits().begin(), kept->bits().end()), untouched);
    // The starting text stands alone; the closing "Filter done" is not sent when the filter stops
    // early, though the scan line is still hidden.
    EXPECT_EQ(host.statuses.size(), 1u);
    EXPECT_FALSE(host.scanLine.visible());
}

TEST_F(FormatCommandsTest, SlateLogoData)
{
    loadLogo(8, 4, 24, 0);
    tick({0});
    cmd.cbTrim_Click();
    QTemporaryDir dir;
    // The slate data is written to the file name the host reports, here inside a folder that is
    // deleted when dir goes out of scope.
    host.cd1 = dir.filePath("slate.ovl");
    host.statuses.clear();
    const auto result = cmd.sCalcYCbCr();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(host.statuses.front(), std::make_pair(QString("Writing Logo Data"), 3));
    EXPECT_EQ(host.statuses.back(), std::make_pair(QString("Logo Data Created"), 2));
    EXPECT_EQ(s.LogoPlacement.PixelCount % 4, 0);
    EXPECT_GT(s.LogoPlacement.PixelCount, 0);
    // A 56-byte header and then six bytes for each pixel of each line: 4 lines of 8 pixels would
    // take 56 + 192 = 248 bytes.
    EXPECT_EQ(QFileInfo(host.cd1).size(), 56 + 6 * s.LogoPlacement.LineCount * s.LogoPlacement.PixelCount);
    EXPECT_EQ(s.LogoPixelRows.size(), std::size_t(s.LogoPlacement.LineCount));
}

TEST_F(FormatCommandsTest, ResourceButtonsAndDropShadow)
{
    s.AnimKeyFiles.resize(6);
    s.AnimSegments = {{AnimFrame{0, 3, 1}, AnimFrame{0, 5, 1}}};
    // No fill entry is selected, and key entry 3 is.
    host.listIndexes = {-1, 3};
    cmd.bDelKey_Click();
    EXPECT_EQ(s.AnimCurSegment, kAnimNotPlaying);
    EXPECT_EQ(s.AnimKeyFiles.size(), 5u);
    // Key 3 is removed, so the frame that used it falls back to key 0. The frame using key 5 moves
    // down to 4, because the later files close the gap.
    EXPECT_EQ(s.AnimSegments[0][0].KeyIndex, 0);
    EXPECT_EQ(s.AnimSegments[0][1].KeyIndex, 4);
    ASSERT_EQ(host.removed.size(), 1u);
    EXPECT_EQ(host.removed[0], std::make_pair(1, 3));
    EXPECT_EQ(host.listIndexes[1], 0);

    s.AnimCurFrame = 2;
    cmd.bDelLogo_Click(); // no fill entry selected
    // Playback is stopped even though there was nothing to delete.
    EXPECT_EQ(s.AnimCurFrame, kAnimNotPlaying);
    EXPECT_EQ(host.removed.size(), 1u);

    host.dropValue = 1;
    cmd.cDropShad_Click();
    ASSERT_TRUE(host.dropState);
    EXPECT_EQ(host.dropState->labels[0].caption, QString("Red = 255"));
    EXPECT_EQ(host.dropState->labels[2].foreColor, gdi::rgb(0, 0, 255));
    EXPECT_EQ(host.dropState->swatch, gdi::White);
    EXPECT_TRUE(host.dropState->menuEnabled && host.dropState->gradientEnabled);
    host.dropValue = 0;
    cmd.cDropShad_Click();
    // Switching off disables the label and leaves its caption unset, so no new text is sent along
    // with the grey swatch.
    EXPECT_FALSE(host.dropState->labels[1].enabled);
    EXPECT_FALSE(host.dropState->labels[1].caption);
    EXPECT_EQ(host.dropState->swatch, gdi::rgb(191, 191, 191));
    EXPECT_FALSE(host.dropState->menuEnabled || host.dropState->gradientEnabled);
}

TEST_F(FormatCommandsTest, PictureStageFailureKeepsTheFlag)
{
    loadLogo(16, 16);
    // Replaces the 24-bit fill made by loadLogo, so the selection checks pass and the failure
    // comes in the picture stage.
    s.FillBitmap = std::make_shared<gdi::Dib>(16, -16, 32); // not a 24-bit work picture
    s.LogoFormatted = false;
    tick({0});
    cmd.cbTrim_Click();
    EXPECT_EQ(box.texts(), QStringList{"Error loading DIB, Contact Orvane with Error  87"});
    EXPECT_FALSE(s.LogoFormatted);
    EXPECT_EQ(host.statuses.back().first, "Formating Logo");
    // The pane is hidden before the failure, and the zero count below shows that the command
    // stopped ahead of its first yield.
    EXPECT_FALSE(host.picture5[0].visible());
    EXPECT_EQ(host.doEventsCount, 0);
}

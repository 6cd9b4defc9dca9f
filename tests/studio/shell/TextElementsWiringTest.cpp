// Text logo elements on a real main window: laid out by Get Logo, dragged
// with the pointer, drawn into the formatted panes and written into a still
// logo's TEMP, DCLK and DAT2 sections.
#include "tests/studio/shell/PictureShellFixture.h"

#include "studio/clocks/TextElements.h"
#include "studio/logofile/LogoFileReader.h"
#include "studio/logofile/TextElementData.h"
#include "tests/support/TestSupport.h"

#include "common/logofile/LogoEncoding.h"
#include "common/logofile/LogoFile.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Runs the main window with dialogs and message boxes answered by fakes, then compares the text
// images and items in StudioState with what the controls, mouse events and saved bytes give. The
// clockPage helper supplies a window with a loaded picture, and the tests for placing, dragging
// and saving start from it. The last two tests start their own window, because they need other
// settings or a picture that came in without Get Logo. Settings go in before start(), and dialog
// answers are queued before the click that asks for them.
class TextElementsWiringTest : public PictureShellTest {
protected:
    // A 525 window on the clock page with temperature, digital clock and date
    // ticked, and the picture got through Get Logo.
    std::unique_ptr<frmStart> clockPage()
    {
        put("File", "Standard", "0");
        put("ACLK", "ACLKChoosen", "0");
        auto w = start();
        w->selectView(4);
        const QString path = dir.filePath(QStringLiteral("fill.png"));
        QImage picture(256, 256, QImage::Format_RGB32);
        picture.fill(qRgb(90, 90, 90));
        EXPECT_TRUE(picture.save(path));
        // Both answers must be waiting before the click, since the file request and the message
        // box are raised while click() is still running.
        dialogs_.answerFile(path);
        box_.script({forms::vbNo});
        w->Command1->click();
        // An ASSERT macro returns without a value and cannot stand in a function that returns a
        // window, so a failure here does not stop the calling test.
        EXPECT_TRUE(w->state().PictureLoaded)
            << box_.texts().join('|').toStdString() << " requests " << dialogs_.fileRequests().size();
        // Drops the messages of the load, so that a later check on the box sees only what the test
        // itself caused.
        box_.clear();
        return w;
    }
    // Builds one left-button mouse event and delivers it synchronously, so the state can be
    // checked on the next line. As in real Qt events, a move names no causing button, and buttons
    // holds what is down after the event, which is why a release passes NoButton.
    static void press(QWidget* pane, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, at, pane->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(pane, &e);
    }
    forms::FakeCommonDialogs dialogs_;
    // Members are destroyed in reverse order, so the guard goes before the fake it was built from;
    // keep it declared second.
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(TextElementsWiringTest, GetLogoPlacesTheChosenElementsOnTheirLines)
{
    auto w = clockPage();
    const StudioState& s = w->state();
    ASSERT_TRUE(s.PictureLoaded);
    ASSERT_TRUE(s.TextChoosen[0] && s.TextChoosen[1] && s.DateChoosen);
    ASSERT_FALSE(s.ACLKChoosen);
    const gdi::PictureSurface& pane = w->Picture5[0]->surface();
    const int lines[] = {1, 3, 5};
    for (int e = 0; e < 3; ++e) {
        const TextImage& img = s.TextImages.ImgText[std::size_t(TextElements::firstImage(e))];
        EXPECT_TRUE(img.Visible);
        EXPECT_GT(img.Width, 0);
        EXPECT_EQ(img.Top, float(int(pane.height()) * lines[e] / 7 - int(img.Height) / 2)) << e;
        EXPECT_EQ(img.Left, float(int(pane.width()) / 2 - int(img.Width) / 2)) << e;
    }
    EXPECT_TRUE(box_.calls().empty()) << box_.texts().join('|').toStdString();
}

TEST_F(TextElementsWiringTest, ThePointerDragsAnElementAndItsTwinsFollow)
{
    auto w = clockPage();
    const StudioState& s = w->state();
    // A copy, not a reference, because the drag changes the image in the state and the checks need
    // the old place.
    const TextImage start = s.TextImages.ImgText[1];
    QWidget* pane = w->Picture5[0];
    // Two pixels inside the image's top left corner, so the press lands on the element rather than
    // on the logo beneath it.
    const QPointF at(start.Left + 2, start.Top + 2);
    press(pane, QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_TRUE(s.TextImages.ImgText[1].Border);
    EXPECT_EQ(w->heldTextImage, 1);
    press(pane, QEvent::MouseMove, at + QPointF(12, -8), Qt::LeftButton);
    // The release is at the point of the last move, so the whole shift stays 12 right and 8 up.
    press(pane, QEvent::MouseButtonRelease, at + QPointF(12, -8), Qt::NoButton);
    EXPECT_EQ(w->heldTextImage, -1);
    EXPECT_EQ(s.TextImages.ImgText[1].Left, start.Left + 12);
    EXPECT_EQ(s.TextImages.ImgText[1].Top, start.Top - 8);
    EXPECT_EQ(s.TextImages.ImgText[3].Left, start.Left + 12);
    // This twin stands at a quarter of the new position, not shifted by a quarter of the old one's
    // distance alone: a start of 100 gives 112 / 4 = 28.
    EXPECT_EQ(s.TextImages.ImgText[5].Left, (start.Left + 12) / 4);
    EXPECT_FALSE(s.TextImages.ImgText[1].Border);
    EXPECT_FALSE(s.MouseIsDown); // the logo itself was not dragged
}

// Follows the elements from formatting through saving, then decodes the file's sections and
// compares them with the items still held in the state.
TEST_F(TextElementsWiringTest, StillLogoCarriesAllThreeElements)
{
    auto w = clockPage();
    StudioState& s = w->state();
    w->sGrabHand[0]->setChecked(true);
    w->cbTrim->click();
    ASSERT_TRUE(s.LogoFormatted);
    // The formatting placed the chosen elements on the formatted panes.
    EXPECT_TRUE(s.TextImages.ImgTextFormatted[0].Visible);

    const QString target = dir.filePath(QStringLiteral("text.ovl"));
    dialogs_.answerFile(target);
    // Cleared before the save, so that the search for the measuring message below covers the save
    // alone.
    box_.clear();
    box_.script({forms::vbNo});
    w->cbSave->click();
    const QByteArray logo = testsupport::readFile(target);
    ASSERT_FALSE(logo.isEmpty()) << box_.texts().join('|').toStdString();
    EXPECT_FALSE(box_.texts().contains("The text preview could not be measured."));

    const logofile::LogoLayout layout = logofile::walkLogoFile(logo);
    const logofile::SectionRef* temp = layout.find(logofile::tags::TEMP);
    const logofile::SectionRef* dclk = layout.find(logofile::tags::DCLK);
    const logofile::SectionRef* dat2 = layout.find(logofile::tags::DAT2);
    // A section that is absent gives a null pointer, and the decoding below dereferences all
    // three.
    ASSERT_TRUE(temp && dclk && dat2);
    const logofile::TemperatureSection t = logofile::decodeTemperature(logo, *temp);
    const logofile::DigitalClockSection c = logofile::decodeDigitalClock(logo, *dclk);
    const logofile::DateSection d = logofile::decodeDate(logo, *dat2);

    // Shared by temperature and clock, which have the same fields. Format, mode and font size are
    // compared as single bytes, positions as words, and the colour after it is combined with the
    // key level converted from percent. The date is checked separately, because its format is
    // compared as text bytes.
    auto expectFields = [](const logofile::TextElementFields& f, const TextLogoItem& item) {
        EXPECT_EQ(f.format, lowByte(item.FormatBytes));
        EXPECT_EQ(f.mode, lowByte(item.ModeBytes));
        EXPECT_EQ(f.horizontal, wordFrom(item.HorizontalBytes));
        EXPECT_EQ(f.vertical, wordFrom(item.VerticalBytes));
        EXPECT_EQ(f.fontSize, lowByte(item.FontSizeBytes));
        EXPECT_EQ(f.colour,
                  logofile::colourToEightByte(std::uint32_t(item.Color), logofile::keyLevelFromPercent(item.KeyLevel)));
        EXPECT_EQ(f.fontName, MapFontName(item.PostscriptName));
    };
    expectFields(t, s.TemperatureItem);
    expectFields(c, s.DigitalClockItem);
    // Fixed numbers here catch an error that changes the item and the file alike, which comparing
    // one with the other would miss.
    EXPECT_EQ(t.format, 2); // "#oC", the panel's default
    EXPECT_EQ(c.format, 2); // "HH:MM:SS"
    EXPECT_EQ(d.dateFormat, TextToBytes(s.DateItem.DateFormat));
    EXPECT_EQ(d.horizontal, wordFrom(s.DateItem.HorizontalBytes));
    EXPECT_EQ(d.vertical, wordFrom(s.DateItem.VerticalBytes));
    EXPECT_EQ(d.colour, logofile::colourToEightByte(std::uint32_t(s.DateItem.Color),
                                                    logofile::keyLevelFromPercent(s.DateItem.KeyLevel)));
    // The studio's own reader finds them as written.
    const LogoFileReadout readout = readLogoBytes(logo);
    EXPECT_EQ(readout.textSectionCount, 3);
    EXPECT_EQ(readout.temperature.format, 2);
    // The word is reinterpreted as signed, as positions can be negative: 0xFFF0 becomes -16.
    EXPECT_EQ(readout.temperature.horizontal, std::int16_t(wordFrom(s.TemperatureItem.HorizontalBytes)));
    EXPECT_EQ(readout.digitalClock.vertical, std::int16_t(wordFrom(s.DigitalClockItem.VerticalBytes)));
    EXPECT_EQ(readout.digitalClock.mode, lowByte(s.DigitalClockItem.ModeBytes));
    // The three elements stand at different heights, the temperature highest.
    EXPECT_GT(std::int16_t(t.vertical), std::int16_t(c.vertical));
    // A larger vertical value is higher on the picture, the reverse of an image's Top. The signed
    // casts matter, since as an unsigned word -16 would rank above 16.
    EXPECT_GT(std::int16_t(c.vertical), std::int16_t(d.vertical));
}

// Starting from a stored 2, the clicks go from grayed to ticked, unticked and ticked again. The
// third click is the telling one: an ordinary tristate Qt box would go from unticked back to
// grayed.
TEST_F(TextElementsWiringTest, AGrayedBoxComesOnlyFromCodeAndAClickTicksIt)
{
    put("ACLK", "DateChoosen", "2");
    auto w = start();
    QCheckBox* date = w->ChkText[3];
    EXPECT_EQ(date->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(w->ChkText[0]->checkState(), Qt::Checked); // the boxes start ticked
    date->click();
    EXPECT_EQ(date->checkState(), Qt::Checked);
    date->click();
    EXPECT_EQ(date->checkState(), Qt::Unchecked);
    date->click();
    EXPECT_EQ(date->checkState(), Qt::Checked);
}

// Elements ticked over a picture that came without Get Logo (an import) take
// their default places, measured in the settings panel's font, rather than
// all standing at the pane's corner.
TEST_F(TextElementsWiringTest, ElementsTickedWithoutGetLogoStandApartInsideThePicture)
{
    // All four are stored as off because the boxes otherwise start ticked, and the clicks further
    // down would then untick them.
    put("File", "Standard", "0");
    for (const char* key : {"TemperatureChoosen", "DigitalClockChoosen", "ACLKChoosen", "DateChoosen"})
        put("ACLK", key, "0");
    auto w = start();
    w->selectView(4);
    QImage picture(256, 256, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    const QString path = dir.filePath(QStringLiteral("fill.png"));
    ASSERT_TRUE(picture.save(path));
    // Naming the file and calling CheckFileType directly loads the picture without the Get Logo
    // button, so that button's placing step does not run.
    w->CD1.setFileName(path);
    w->CheckFileType(QStringLiteral("Image"));
    const StudioState& s = w->state();
    ASSERT_TRUE(s.PictureLoaded);
    // The fill view shows the imported picture.
    w->mnuFillOnly->trigger();
    ASSERT_TRUE(w->textPane(TextPane::Fill0).visible());
    for (int box : {0, 1, 3})
        w->ChkText[std::size_t(box)]->click();
    ASSERT_TRUE(s.TextChoosen[0] && s.TextChoosen[1] && s.DateChoosen);

    for (TextPane pane : {TextPane::Fill0, TextPane::Combo0, TextPane::Fill1, TextPane::Combo1}) {
        const gdi::PictureSurface& surface = w->textPane(pane);
        const QRectF inside(0, 0, surface.width(), surface.height());
        // Started afresh for each pane, since only images that share a pane can overlap.
        std::vector<QRectF> placed;
        for (int e = 0; e < 3; ++e) {
            for (int i : TextElements::imagesOf(e)) {
                // An element has images on several panes, and their coordinates count from their
                // own pane's corner, so the others are skipped.
                if (TextElements::paneOf(i) != pane)
                    continue;
                const TextImage& img = s.TextImages.ImgText[std::size_t(i)];
                const QRectF r(img.Left, img.Top, img.Width, img.Height);
                SCOPED_TRACE(i);
                EXPECT_TRUE(img.Visible);
                // A zero-sized image has to fail here, because an empty rectangle intersects
                // nothing and would pass the overlap check.
                EXPECT_FALSE(r.isEmpty());
                EXPECT_TRUE(inside.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
                // Comparing with the images already placed covers each pair once. Rectangles that
                // only share an edge do not count as intersecting.
                for (const QRectF& other : placed)
                    EXPECT_FALSE(r.intersects(other));
                placed.push_back(r);
            }
        }
    }
    EXPECT_TRUE(box_.calls().empty()) << box_.texts().join('|').toStdString();
}

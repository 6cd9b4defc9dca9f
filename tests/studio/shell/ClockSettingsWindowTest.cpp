// The clock and text settings window on a real main window: opened once by the
// logo boxes, closed with the last of them, and its analog clock choices carried
// into the ACLK section of the logos saved afterwards, in this session and the next.
#include "tests/studio/shell/PictureShellFixture.h"

#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/HandsFile.h"
#include "studio/clocks/HandsSourceChoice.h"
#include "studio/clocks/frmAnalogClock.h"
#include "studio/logofile/LogoFileReader.h"
#include "tests/support/TestSupport.h"

#include "common/logofile/LogoEncoding.h"
#include "common/logofile/LogoFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// A hand colour as the clock section stores it.
QByteArray handColour(std::uint32_t colour)
{
    const auto b = logofile::colourToEightByte(colour, logofile::HandsKeyLevel).bytes();
    return QByteArray(reinterpret_cast<const char*>(b.data()), 8);
}

class ClockSettingsWindowTest : public PictureShellTest {
protected:
    void SetUp() override
    {
        PictureShellTest::SetUp();
        put("File", "Standard", "0");
        for (const char* key : {"TemperatureChoosen", "DigitalClockChoosen", "ACLKChoosen", "DateChoosen"})
            put("ACLK", key, "0");
    }
    // The main window on the clock page.
    std::unique_ptr<frmStart> clockPage()
    {
        auto w = start();
        w->selectView(4);
        return w;
    }
    static int settingsWindows()
    {
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (dynamic_cast<frmAnalogClock*>(top) && !top->isHidden())
                ++n;
        return n;
    }
    // Formats the picture and saves it as `name`, declining the send; the file's bytes.
    QByteArray formatAndSave(frmStart& w, const QString& name)
    {
        [&] {
            ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(w));
            w.sGrabHand[0]->setChecked(true);
            w.cbTrim->click();
            ASSERT_TRUE(w.state().LogoFormatted);
        }();
        box_.clear();
        const QString target = dir.filePath(name);
        dialogs_.answerFile(target);
        box_.script({forms::vbNo});
        w.cbSave->click();
        return testsupport::readFile(target);
    }
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(ClockSettingsWindowTest, TheLogoBoxesOpenOneWindowAndTheLastOneClosesIt)
{
    auto w = clockPage();
    EXPECT_EQ(frmAnalogClock::loaded(*w), nullptr);
    w->ChkText[2]->click();
    frmAnalogClock* window = frmAnalogClock::loaded(*w);
    ASSERT_NE(window, nullptr);
    w->ChkText[0]->click();
    w->ChkText[3]->click();
    EXPECT_EQ(frmAnalogClock::loaded(*w), window);
    EXPECT_EQ(settingsWindows(), 1);
    // The tabs of the ticked logos.
    EXPECT_TRUE(window->SSTab2->isTabVisible(0));
    EXPECT_FALSE(window->SSTab2->isTabVisible(1));
    EXPECT_TRUE(window->SSTab2->isTabVisible(2));
    EXPECT_TRUE(window->SSTab2->isTabVisible(3));
    w->ChkText[2]->click();
    EXPECT_FALSE(window->SSTab2->isTabVisible(2));
    EXPECT_EQ(frmAnalogClock::loaded(*w), window);

    QPointer<frmAnalogClock> alive(window);
    w->ChkText[0]->click();
    w->ChkText[3]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(frmAnalogClock::loaded(*w), nullptr);
    EXPECT_NE(get("ACLK", "frmACLKLeft"), "<none>");
}

TEST_F(ClockSettingsWindowTest, ClockChoicesReachThisLogoAndTheNextSessionsLogo)
{
    {
        auto w = clockPage();
        w->ChkText[2]->click();
        frmAnalogClock* window = frmAnalogClock::loaded(*w);
        ASSERT_NE(window, nullptr);
        window->cmbAnalogFormat->setCurrentIndex(2);
        window->txtOffset->setText(QStringLiteral("20"));
        window->cmbACLKTimeOffsetFlag->setCurrentIndex(1);
        window->txtACLKTimeOffset[0]->setValue(2);
        window->txtACLKTimeOffset[1]->setValue(30);
        dialogs_.answerColor(0x0000FF);
        window->Command2->click();
        dialogs_.answerColor(0xFFFFFF);
        window->Command4->click();
        EXPECT_EQ(get("ACLK", "ACLKOffset"), "20");
        EXPECT_EQ(get("ACLK", "picHoursColor"), QString::number(0x0000FF));
        EXPECT_EQ(get("ACLK", "picMinutesColor"), QString::number(0xFFFFFF));

        const QByteArray logo = formatAndSave(*w, QStringLiteral("first.ovl"));
        ASSERT_FALSE(logo.isEmpty()) << box_.texts().join('|').toStdString();
        const LogoFileReadout readout = readLogoBytes(logo);
        ASSERT_TRUE(readout.analogClock);
        const LogoAnalogClockValues& c = *readout.analogClock;
        EXPECT_EQ(c.ACLK_Format, 2);
        EXPECT_EQ(c.ACLK_Raduis, 128);
        EXPECT_EQ(c.ACLK_OffSet, 20);
        EXPECT_EQ(c.colours[0], handColour(0x0000FF));
        EXPECT_EQ(c.colours[1], handColour(0xFFFFFF));
        EXPECT_EQ(c.colours[2], handColour(65535));
        ASSERT_TRUE(c.timeOffset);
        EXPECT_EQ(*c.timeOffset, (std::array<std::uint8_t, 8>{0, 1, 0, 2, 0, 30, 0, 0}));
    }
    // The next session: the stored offset and colours come back; the clock
    // format is read from its own key and the time offset starts at "+" 00:00.
    put("ACLK", "ACLKFormat", "1");
    auto w = clockPage();
    frmAnalogClock* window = frmAnalogClock::loaded(*w);
    if (!window) {
        w->ChkText[2]->click();
        window = frmAnalogClock::loaded(*w);
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->txtOffset->text(), "20");
    const QByteArray logo = formatAndSave(*w, QStringLiteral("next.ovl"));
    ASSERT_FALSE(logo.isEmpty()) << box_.texts().join('|').toStdString();
    const LogoFileReadout readout = readLogoBytes(logo);
    ASSERT_TRUE(readout.analogClock);
    const LogoAnalogClockValues& c = *readout.analogClock;
    EXPECT_EQ(c.ACLK_Format, 1);
    EXPECT_EQ(c.ACLK_OffSet, 20);
    EXPECT_EQ(c.colours[0], handColour(0x0000FF));
    EXPECT_EQ(c.colours[1], handColour(0xFFFFFF));
    ASSERT_TRUE(c.timeOffset);
    EXPECT_EQ(*c.timeOffset, (std::array<std::uint8_t, 8>{}));
}

namespace {

// Hand images of a whole hands file (102 images of each of chroma and luma), each image its own pattern.
QByteArray patternedHandImages()
{
    QByteArray images(2 * 102 * 16384, '\0');
    for (qsizetype i = 0; i < images.size(); ++i)
        images[i] = char((i / 16384 * 3 + i % 97) & 0x7F);
    return images;
}

} // namespace

// The last session chose "OVH File" and named a hands file: after the restart
// the window names it and its hands are those the next clock logo carries,
// whether the clock logo was left ticked or is ticked again on the clock page.
TEST_F(ClockSettingsWindowTest, ARememberedHandsFileGivesItsHandsAfterARestart)
{
    const QString ovh = dir.filePath(QStringLiteral("hands.ovh"));
    const QByteArray images = patternedHandImages();
    {
        QFile f(ovh);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(handsFileFor(1, 128, 24, 0x0000FF, 0xFFFFFF, 0x00FF00, {}, images));
    }
    for (const bool leftTicked : {false, true}) {
        SCOPED_TRACE(leftTicked ? "left ticked" : "ticked again");
        box_.clear();
        put("ACLK", "HandsShapes", "0");
        store_.SaveSetting(QStringLiteral("ACLK"), QStringLiteral("OVHFileName"), ovh);
        put("ACLK", "ACLKChoosen", leftTicked ? "1" : "0");
        auto w = clockPage();
        if (!leftTicked)
            w->ChkText[2]->click();
        frmAnalogClock* window = frmAnalogClock::loaded(*w);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->optHandsShape[HandsShapeOvhFile]->isChecked());
        EXPECT_EQ(window->txtOVHFile->text(), ovh);
        EXPECT_TRUE(box_.calls().empty()) << box_.texts().join('|').toStdString();

        const QByteArray logo = formatAndSave(*w, QStringLiteral("clock.ovl"));
        ASSERT_FALSE(logo.isEmpty()) << box_.texts().join('|').toStdString();
        const logofile::LogoLayout layout = logofile::walkLogoFile(logo);
        const logofile::SectionRef* aclk = layout.find(logofile::tags::ACLK);
        ASSERT_TRUE(aclk);
        const logofile::AnalogClockSection clock = logofile::decodeAnalogClock(logo, *aclk);
        EXPECT_EQ(clock.clockFormat, 1);
        EXPECT_EQ(clock.handImages.size(), images.size());
        EXPECT_TRUE(clock.handImages == images);
    }
}

// A remembered hands file that cannot be read: one message that says why, the
// generator makes the hands, and the next clock logo is saved with them.
TEST_F(ClockSettingsWindowTest, AnUnreadableRememberedHandsFileLeavesTheGenerator)
{
    const QString broken = dir.filePath(QStringLiteral("broken.ovh"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("OVL\x1A"
                           "ACLK",
                           8)); // cut after its tag
    }
    const QString gone = dir.filePath(QStringLiteral("gone.ovh"));
    const std::pair<QString, QString> cases[] = {{broken, InvalidOvhFileText}, {gone, QStringLiteral("53 ")}};
    for (const auto& [file, start] : cases) {
        SCOPED_TRACE(file.toStdString());
        box_.clear();
        put("ACLK", "HandsShapes", "0");
        store_.SaveSetting(QStringLiteral("ACLK"), QStringLiteral("OVHFileName"), file);
        put("ACLK", "ACLKChoosen", "0");
        auto w = clockPage();
        w->ChkText[2]->click();
        frmAnalogClock* window = frmAnalogClock::loaded(*w);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(box_.calls().size(), 1u) << box_.texts().join('|').toStdString();
        EXPECT_TRUE(box_.last().request.text.startsWith(start)) << box_.last().request.text.toStdString();
        EXPECT_TRUE(window->optHandsShape[HandsShapeGenerator]->isChecked());
        ASSERT_TRUE(w->state().AnalogClock);
        EXPECT_TRUE(w->state().AnalogClock->GenerateAutoHands);
        EXPECT_EQ(get("ACLK", "HandsShapes"), QStringLiteral("2"));
        const QByteArray logo = formatAndSave(*w, QStringLiteral("generated.ovl"));
        EXPECT_FALSE(logo.isEmpty()) << box_.texts().join('|').toStdString();
    }
}

// The window is kept clear of the main window's controls while it is on the screen; hidden with
// its page, it is placed again only when it comes back, where the controls are then.
TEST_F(ClockSettingsWindowTest, AHiddenWindowIsPlacedWhenItComesBackNotAsTheControlsChange)
{
    auto w = clockPage();
    w->ChkText[2]->click();
    frmAnalogClock* window = frmAnalogClock::loaded(*w);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isVisible());

    w->selectView(3); // File Utilities: the window goes with its page
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->isVisible());
    const int placesBefore = window->placesWorkedOut();
    for (int standard : {2, 1, 0}) { // the views' controls move, show and hide
        w->oStandard[size_t(standard)]->click();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window->placesWorkedOut(), placesBefore);

    w->selectView(4);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isVisible());
    EXPECT_GT(window->placesWorkedOut(), placesBefore);
    // Where it came back is where a place worked out now puts it.
    const QRect back = window->frameGeometry();
    w->oStandard[0]->click(); // the standard it has: the controls stay, the window is placed again
    QCoreApplication::processEvents();
    EXPECT_EQ(window->frameGeometry(), back);
}

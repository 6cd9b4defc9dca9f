// Saving analog clock logos on a real main window: generated hands with their
// hands file, custom bitmap sets, and a legacy hands file.
#include "tests/studio/shell/PictureShellFixture.h"

#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/ClockHandsFiles.h"
#include "studio/clocks/HandsFile.h"
#include "studio/clocks/HandsSourceChoice.h"
#include "tests/studio/clocks/HandBitmaps.h"
#include "tests/support/TestSupport.h"

#include "common/logofile/LogoFile.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

namespace {

// Builds a formatted 525 picture with an analog clock, chooses where the hand images come from,
// saves through the window's button and checks the resulting bytes or the refusal message.
// clockLogo() puts a new clock object in the state, so hand settings have to follow it. save()
// queues the dialog answers before clicking and reads the target back, an empty result standing
// for a refused save. clockOf() finds and decodes the clock section, so the checks see what was
// written rather than what the state holds.
class ClockSaveTest : public PictureShellTest {
protected:
    // A formatted 525 picture whose logo carries the analog clock.
    std::unique_ptr<frmStart> clockLogo()
    {
        // The standard has to be stored before start(), because the window takes it from the
        // settings as it starts.
        put("File", "Standard", "0");
        auto w = start();
        // The fatal gtest macros expand to a plain return, which doesn't compile in a function
        // that returns a pointer. The lambda gives them a void body; a failure leaves the lambda,
        // not clockLogo().
        [&] {
            ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
            w->sGrabHand[0]->setChecked(true);
            w->cbTrim->click();
            ASSERT_TRUE(w->state().LogoFormatted);
        }();
        StudioState& s = w->state();
        s.ACLKChoosen = true;
        s.AnalogClock = std::make_shared<clsAnalogClock>();
        clsAnalogClock& c = *s.AnalogClock;
        c.Ratio = 100;
        c.ClockFormat = 2;
        c.ClockRadius = 128;
        c.Offset = 24;
        // Three different colours, so that hands swapped on the way to the file show up in the
        // checks.
        c.HoursColor = 0x0000FF;
        c.MinutesColor = 0xFFFFFF;
        c.SecondsColor = 0x00FF00;
        // Drops messages from the set-up, so that later checks see those of the save.
        box_.clear();
        return w;
    }
    // Saves to `name`, declining the send; returns the file's bytes (empty when none).
    QByteArray save(frmStart& w, const QString& name)
    {
        const QString target = dir.filePath(name);
        dialogs_.answerFile(target);
        box_.script({forms::vbNo});
        w.cbSave->click();
        return testsupport::readFile(target);
    }
    static logofile::AnalogClockSection clockOf(const QByteArray& logo, qsizetype* offset = nullptr)
    {
        const logofile::LogoLayout layout = logofile::walkLogoFile(logo);
        const logofile::SectionRef* aclk = layout.find(logofile::tags::ACLK);
        // A function returning a value can't use ASSERT, so a missing section throws, and gtest
        // reports the exception as a failure of the test.
        if (!aclk)
            throw std::runtime_error("no ACLK section");
        if (offset)
            *offset = aclk->offset;
        return logofile::decodeAnalogClock(logo, *aclk);
    }
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(ClockSaveTest, GeneratedHandsWithTheirHandsFile)
{
    auto w = clockLogo();
    StudioState& s = w->state();
    s.AnalogClock->GenerateAutoHands = true;
    s.AnalogClock->CreateOVHFile = true;
    s.ThumbnailsOn = true;
    const QByteArray logo = save(*w, QStringLiteral("clock.ovl"));
    ASSERT_FALSE(logo.isEmpty()) << box_.texts().join('|').toStdString();

    const QByteArray ovh = testsupport::readFile(dir.filePath(QStringLiteral("clock.ovh")));
    // 4 leading bytes, 4 of tag, 4 of length, 40 of fixed fields and 3342336 of images make
    // 3342388. The length field counts the last two: 3342376, or 0x330028. The logo's section has
    // no such leading 4 bytes, hence the shift in the comparison below.
    EXPECT_EQ(ovh.size(), 3342388);
    EXPECT_EQ(ovh.left(12).toHex(), QByteArray("4f564c1a41434c4b00330028"));
    qsizetype at = 0;
    const logofile::AnalogClockSection clock = clockOf(logo, &at);
    EXPECT_EQ(logo.mid(at, ovh.size() - 4), ovh.mid(4)); // the section, byte for byte
    EXPECT_EQ(clock.clockFormat, 2);
    EXPECT_EQ(clock.radius, 128);
    EXPECT_EQ(clock.hourSteps, 24);
    // The section holds the colour converted at the hands' key level, whereas the thumbnail
    // further down keeps the plain value 0x0000FF.
    EXPECT_EQ(clock.hourColour, logofile::colourToEightByte(0x0000FF, logofile::HandsKeyLevel));
    ASSERT_EQ(clock.handImages.size(), 2 * 102 * 16384);
    // Hours chroma, image 0, row 24.
    EXPECT_EQ(std::uint8_t(clock.handImages[24 * 128 + 12]), 128);
    EXPECT_EQ(std::uint8_t(clock.handImages[24 * 128 + 94]), 0);

    const logofile::LogoLayout layout = logofile::walkLogoFile(logo);
    const logofile::SectionRef* thmb = layout.find(logofile::tags::THMB);
    // find() gives a null pointer for an absent section, so this must stop the test before the
    // dereference.
    ASSERT_TRUE(thmb);
    const logofile::ThumbnailSection thumb = logofile::decodeThumbnail(logo, *thmb);
    EXPECT_EQ(thumb.analogClock.ACLK_Format, 2);
    EXPECT_EQ(thumb.analogClock.ACLK_Raduis, 128);
    EXPECT_EQ(thumb.analogClock.ACLK_OffSet, 24);
    EXPECT_EQ(thumb.analogClock.ACLK_HourColor, 0x0000FFu);
    EXPECT_EQ(thumb.analogClock.ACLK_MinuteColor, 0xFFFFFFu);
    EXPECT_EQ(thumb.analogClock.ACLK_SecondColor, 0x00FF00u);
}

TEST_F(ClockSaveTest, ClockWithoutHandsIsRefused)
{
    auto w = clockLogo();
    EXPECT_TRUE(save(*w, QStringLiteral("none.ovl")).isEmpty());
    EXPECT_TRUE(box_.texts().contains(
        "Error creating clock Logo, Please try again\n\nAutomatic Analog Clock Hands File is not loaded."))
        << box_.texts().join('|').toStdString();
}

// "OVH File" chosen with no hands file read (none picked, or the pick failed):
// the save is refused rather than writing a clock with no hand images.
TEST_F(ClockSaveTest, FileHandsWithoutImagesAreRefused)
{
    auto w = clockLogo();
    StudioState& s = w->state();
    selectHandsSource(s, HandsShapeOvhFile, {}, {});
    // Choosing the file source turns AutoHands on even with no file read, so the flag alone
    // doesn't prove there are images; the save must refuse on the empty data.
    ASSERT_TRUE(s.AnalogClock->AutoHands);
    ASSERT_TRUE(s.HandsImageData.isEmpty());
    EXPECT_TRUE(save(*w, QStringLiteral("empty.ovl")).isEmpty());
    EXPECT_TRUE(box_.texts().contains(
        "Error creating clock Logo, Please try again\n\nAutomatic Analog Clock Hands File is not loaded."))
        << box_.texts().join('|').toStdString();
}

TEST_F(ClockSaveTest, CustomSetsAndAnIncompleteOne)
{
    auto w = clockLogo();
    StudioState& s = w->state();
    const QString hands = dir.filePath(QStringLiteral("hands"));
    ASSERT_TRUE(handbitmaps::make(hands));
    CustomHandsBoxes boxes;
    // Each box names the first bitmap of its set, number 00. The rest of the set is needed too, as
    // removing Minutes17.bmp below shows.
    boxes.hours = hands + "/Hours00.bmp";
    boxes.hours_L = hands + "/LHours00.bmp";
    boxes.minutes = hands + "/Minutes00.bmp";
    boxes.minutes_L = hands + "/LMinutes00.bmp";
    boxes.seconds = hands + "/Seconds00.bmp";
    boxes.seconds_L = hands + "/LSeconds00.bmp";
    selectHandsSource(s, HandsShapeCustomFiles, boxes, {});
    const QByteArray logo = save(*w, QStringLiteral("custom.ovl"));
    ASSERT_FALSE(logo.isEmpty()) << box_.texts().join('|').toStdString();
    const logofile::AnalogClockSection clock = clockOf(logo);
    // 25 hour, 61 minute and 16 second images make 102, once for chroma and once for luma, at 128
    // x 128 = 16384 bytes each. The size is asserted first because the loop indexes up to the last
    // set: set 3 starts at image 111, byte 1818624.
    ASSERT_EQ(clock.handImages.size(), 2 * 102 * 16384);
    // Hours chroma, hours luma, minutes chroma, ...: the script's sets 0, 1, 2, ...
    const int firstOfSet[6] = {0, 25, 50, 111, 172, 188};
    for (int set = 0; set < 6; ++set)
        for (int i : {0, 1, 5000, 16383})
            EXPECT_EQ(std::uint8_t(clock.handImages[qsizetype(firstOfSet[set]) * 16384 + i]),
                      handbitmaps::expectedLevel(set, 0, i))
                << set << " " << i;

    QFile::remove(hands + "/Minutes17.bmp");
    // The same boxes are selected again after the removal, so the set is judged without the
    // missing file and not by the complete one used before.
    selectHandsSource(s, HandsShapeCustomFiles, boxes, {});
    box_.clear();
    EXPECT_TRUE(save(*w, QStringLiteral("incomplete.ovl")).isEmpty());
    EXPECT_TRUE(
        box_.texts().contains("Error creating clock Logo, Please try again\n\nIncomplete Custom Hands Files Set."))
        << box_.texts().join('|').toStdString();
    EXPECT_EQ(s.CustomHandsFiles->ErrDescription, "Incomplete Custom Hands Files Set.");
}

TEST_F(ClockSaveTest, LegacyHandsFileLengthAgreesWithItsBytes)
{
    auto w = clockLogo();
    StudioState& s = w->state();
    const QString legacy = dir.filePath(QStringLiteral("legacy.ovh"));
    {
        QFile f(legacy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The images are 8 bytes short of the full 3342336, so the stored length is 40 + 3342328 =
        // 3342368, or 0x330020. The inner scope closes the file before it is loaded.
        f.write(handsFileFor(2, 128, 24, 0, 0, 0, {}, QByteArray(2 * 102 * 16384 - 8, '\x05')));
    }
    QString error;
    ASSERT_TRUE(loadHandsFile(s, legacy, error));
    EXPECT_EQ(s.HandsDataLength.toHex(), QByteArray("00330020"));
    const QByteArray logo = save(*w, QStringLiteral("legacy.ovl"));
    ASSERT_FALSE(logo.isEmpty()) << box_.texts().join('|').toStdString();
    qsizetype at = 0;
    const logofile::AnalogClockSection clock = clockOf(logo, &at);
    // The length follows the four-byte tag, high byte first. Going through uint8_t keeps bytes
    // from 0x80 up from being sign-extended, and quint32 keeps the shift by 24 out of signed
    // overflow.
    const quint32 length = quint32(std::uint8_t(logo[at + 4])) << 24 | quint32(std::uint8_t(logo[at + 5])) << 16
                           | quint32(std::uint8_t(logo[at + 6])) << 8 | std::uint8_t(logo[at + 7]);
    // The saved section must state the full length, 8 more than the loaded file did; copying
    // 0x330020 across would disagree with the images written.
    EXPECT_EQ(length, 0x330028u);
    EXPECT_EQ(qsizetype(length), 40 + clock.handImages.size());
}

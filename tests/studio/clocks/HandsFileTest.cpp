// Hands files: reading into the studio, refusing bad files, writing back.
#include "studio/clocks/HandsFile.h"

#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/ClockHandsFiles.h"
#include "studio/clocks/HandsSourceChoice.h"
#include "studio/model/StudioState.h"
#include "tests/support/TestSupport.h"

#include "common/logofile/LogoEncoding.h"
#include "library/clsOrvansRegistry.h"
#include "platform/forms/CommonDialog.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class HandsFileTest : public ::testing::Test {
protected:
    HandsFileTest()
    {
        // Each fixture object takes the next number as part of its application name, so a choice
        // remembered by one test is not read by another in the same run.
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineHandsFileTest%1").arg(++n));
        // The studio and the test hold the same registry object, so GetSetting in a test sees what
        // the code under test saved through the state.
        s.SettingsRegistry = settings;
    }
    // Returns the path of a file in the temporary folder. The QFile is closed when it goes out of
    // scope, so the bytes are on disk before a caller opens the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    // Builds a complete hands file around the given number of image bytes. Every 97th byte is set
    // to its index modulo 129, so the values stay within 0 to 128 and shifted data would not
    // compare equal: byte 97 holds 97, byte 194 holds 65.
    QByteArray sample(int images = 2 * 102 * 16384)
    {
        QByteArray img(images, '\0');
        for (int i = 0; i < img.size(); i += 97)
            img[i] = char(i % 129);
        logofile::ClockTimeOffset offset;
        offset.OffsetFlag = 1;
        offset.HourOffset = 3;
        return handsFileFor(2, 128, 24, 0x0000FF, 0xFFFFFF, 0x00FF00, offset, img);
    }
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    QTemporaryDir dir;
};

} // namespace

TEST_F(HandsFileTest, ReadsIntoTheStudioAndWritesBack)
{
    const QByteArray file = sample();
    EXPECT_EQ(file.left(12).toHex(), QByteArray("4f564c1a41434c4b00330028"));
    // The stated length 0x00330028 is 3342376: 40 bytes of head and 204 images of 16384 bytes. The
    // 12 bytes up to and including the length field are not counted in it, which gives 3342388 for
    // the file.
    EXPECT_EQ(file.size(), 3342388);
    const QString p = write(QStringLiteral("a.ovh"), file);
    QString error;
    ASSERT_TRUE(loadHandsFile(s, p, error)) << error.toStdString();
    ASSERT_TRUE(s.AnalogClock);
    EXPECT_TRUE(s.AnalogClock->AutoHands);
    EXPECT_EQ(s.AnalogClock->AutoHandsFile, p);
    EXPECT_EQ(s.AnalogClock->HoursColor, 0x0000FFu);
    EXPECT_EQ(s.AnalogClock->MinutesColor, 0xFFFFFFu);
    EXPECT_EQ(s.AnalogClock->ClockFormat, 2);
    EXPECT_EQ(s.AnalogClock->ClockRadius, 128);
    EXPECT_EQ(s.AnalogClock->Offset, 24);
    // The length is kept as the four raw bytes of the file, high byte first, and not as a number.
    EXPECT_EQ(s.HandsDataLength.toHex(), QByteArray("00330028"));
    EXPECT_EQ(s.HandsImageData.size(), 2 * 102 * 16384);
    EXPECT_EQ(settings->GetSetting("ACLK", "AutoHandsFile", ""), p);
    logofile::ClockTimeOffset offset;
    offset.OffsetFlag = 1;
    offset.HourOffset = 3;
    // The colours and images are taken from the loaded state while the time offset is built anew,
    // and the result must equal the first file byte for byte.
    EXPECT_EQ(handsFileFor(2, 128, 24, s.AnalogClock->HoursColor, s.AnalogClock->MinutesColor,
                           s.AnalogClock->SecondsColor, offset, s.HandsImageData),
              file);
}

TEST_F(HandsFileTest, BadFilesLoadNothing)
{
    // A small file is enough here: 12 + 40 + 1000 bytes, with a stated length of 1040, bytes 00 00
    // 04 10.
    const QByteArray good = sample(1000);
    QByteArray wrongTag = good;
    wrongTag[5] = 'X';
    QByteArray anyTagEnd = good;
    anyTagEnd[6] = 'Z';
    QByteArray shortLength = good;
    // Bytes 8 to 11 hold the length. Clearing bytes 9 and 10 and putting 39 in the last states a
    // length one below the 40-byte head.
    shortLength[11] = 39;
    shortLength[10] = 0;
    shortLength[9] = 0;
    QByteArray badFormat = good;
    badFormat[12] = 3;
    QByteArray hugeLength = good;
    // The stated length becomes 0xFF000410, far beyond the 1052 bytes there are.
    hugeLength[8] = char(0xFF);
    struct Case {
        const char* name;
        QByteArray file;
        bool loads;
    };
    const Case cases[] = {
        {"truncated", good.left(good.size() - 300), false}, {"head only", good.left(40), false},
        {"magic", "OVM\x1A" + good.mid(4), false},          {"tag", wrongTag, false},
        {"tag end not compared", anyTagEnd, true},          {"length below 40", shortLength, false},
        {"format outside the list", badFormat, false},      {"length beyond the file", hugeLength, false},
    };
    // Cutting 300 bytes leaves 752 while the length still states 1040, so the truncated case fails
    // on the length as well.
    for (const Case& c : cases) {
        StudioState fresh;
        // The state starts with image data so that a refused file can be seen to clear it.
        fresh.HandsImageData = "before";
        const QString p = write(QStringLiteral("bad.ovh"), c.file);
        QString error;
        EXPECT_EQ(bool(loadHandsFile(fresh, p, error)), c.loads) << c.name;
        if (!c.loads) {
            EXPECT_EQ(error, "Invalid OVH File...") << c.name;
            EXPECT_TRUE(fresh.HandsImageData.isEmpty()) << c.name; // no earlier file's hands stay
            EXPECT_FALSE(fresh.AnalogClock) << c.name;
        }
    }
}

TEST_F(HandsFileTest, LegacyLengthKeepsItsImagesShort)
{
    // A file stating 0x330020: the Part's reading takes a 40-byte head and 8 bytes fewer images.
    QByteArray file = sample(2 * 102 * 16384 - 8);
    // 3342328 image bytes and the 40-byte head make 3342368, which is 0x330020.
    EXPECT_EQ(file.mid(8, 4).toHex(), QByteArray("00330020"));
    QString error;
    const auto d = decodeHandsFileData(file);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->HandsImageData.size(), 2 * 102 * 16384 - 8);
    // Image data starts at byte 52, after the 12 leading bytes and the 40-byte head.
    EXPECT_EQ(d->HandsImageData, file.mid(52));
}

TEST_F(HandsFileTest, SourceChoiceSetsFlagsAndRemembersIt)
{
    // Nothing has been saved under this test's name yet, so the generator is the default.
    EXPECT_EQ(rememberedHandsSource(s), HandsShapeGenerator);
    int reads = 0;
    // Stands in for reading a hands file and only counts, which shows when a choice asks for a
    // read.
    const auto read = [&](const QString&) { ++reads; };
    CustomHandsBoxes boxes;
    boxes.hours = QStringLiteral("/h/Hours00.bmp");
    selectHandsSource(s, HandsShapeCustomFiles, boxes, read);
    ASSERT_TRUE(s.CustomHandsFiles);
    EXPECT_EQ(s.CustomHandsFiles->HoursPath(), "/h/Hours00.bmp");
    EXPECT_EQ(settings->GetSetting("ACLK", "CustomHours", ""), "/h/Hours00.bmp");
    EXPECT_EQ(LoadCustomHandsSettings(s), boxes);
    // Custom files exclude both automatic sources, so neither flag may stay set.
    EXPECT_FALSE(s.AnalogClock->AutoHands || s.AnalogClock->GenerateAutoHands);
    EXPECT_EQ(rememberedHandsSource(s), HandsShapeCustomFiles);

    selectHandsSource(s, HandsShapeOvhFile, boxes, read);
    EXPECT_TRUE(s.AnalogClock->AutoHands);
    EXPECT_FALSE(s.CustomHandsFiles);
    EXPECT_EQ(reads, 0); // no hands file named yet
    // Only the name is needed: the counting callback never opens the file.
    s.AnalogClock->AutoHandsFile = write(QStringLiteral("x.ovh"), sample(100));
    selectHandsSource(s, HandsShapeOvhFile, boxes, read);
    EXPECT_EQ(reads, 1);

    selectHandsSource(s, HandsShapeGenerator, boxes, read);
    EXPECT_FALSE(s.AnalogClock->AutoHands);
    EXPECT_TRUE(s.AnalogClock->GenerateAutoHands);
    EXPECT_EQ(settings->GetSetting("ACLK", "HandsShapes", ""), "2");
    // A stored number outside the known choices falls back to the generator instead of being
    // passed on.
    settings->SaveSetting("ACLK", "HandsShapes", "7");
    EXPECT_EQ(rememberedHandsSource(s), HandsShapeGenerator);
}

TEST(HandBitmapPicker, UsesItsOwnDialogAndCancelChangesNothing)
{
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> guard{dialogs};
    forms::CommonDialog own;
    dialogs.answerFile(QStringLiteral("/h/Hours05.bmp"));
    EXPECT_EQ(PickHandBitmapFile(own, QStringLiteral("Choose Chroma Hours Hands Files"), QString()), "/h/Hours05.bmp");
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].title, "Choose Chroma Hours Hands Files");
    EXPECT_EQ(dialogs.fileRequests()[0].filter, "Custom Analog Hands Bitmaps|*.bmp");
    // On cancel the picker returns the path it was given, so a caller can assign the result
    // without checking.
    dialogs.cancelFile();
    EXPECT_EQ(
        PickHandBitmapFile(own, QStringLiteral("Choose Luma Hours Hands Files"), QStringLiteral("/old/LHours00.bmp")),
        "/old/LHours00.bmp");
}

/*
 * Checks the SD logo writer against bytes and numbers worked out by hand. Most tests draw a key
 * block into a Logo, set the input fields they are about, run buildSdLogo and look at the result
 * twice: as hex at fixed offsets, and through walkLogoFile, parseLogoFile or readLogoBytes, so
 * that writer and reader must agree. The helpers for effects, text window, clock section and hands
 * file name are called directly. WriteSdLogo is run against a temporary folder, where failed
 * writes come before the one that succeeds.
 */
#include "studio/logofile/SdLogoWriter.h"
#include "tests/studio/logofile/LogoWriterFixture.h"
#include "tests/support/TestSupport.h"

#include "studio/logofile/LogoFileReader.h"

#include "common/logofile/LogoFile.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using logowritertest::hexAt;

// A formatted logo of 64 x 40 pixels: white fill, key white over a block.
struct Logo : logowritertest::WriterLogo {
    Logo(int width = 64, int height = 40) : WriterLogo(width, height)
    {
        // Left 10 and top 100 differ from each other and from zero, so Logo_Position and Logo_Top
        // can be told apart in the expected bytes.
        in.formattedPane = {10, 100, float(width), float(height)};
    }
};

} // namespace

TEST(SdLogoWriter, PlainStillIsByteExact)
{
    Logo logo;
    // The 48 pixels (55 - 8 + 1) start at an even pixel and are a multiple of four, so the
    // placement does not widen them.
    logo.keyBlock(8, 10, 55, 28); // 20 stored lines (28 - 10 + 2) of 48 pixels
    // Two flags are set, yet the placement fields have a single GPI number, expected as 2.
    logo.in.gpi = {false, true, true, false};
    logo.in.quick[4] = true;
    std::vector<std::pair<QString, int>> status;
    logo.in.status = [&](const QString& text, int image) { status.emplace_back(text, image); };

    const SdLogoResult r = buildSdLogo(logo.in);
    const QByteArray& f = r.logo;
    // The reads at fixed offsets below rely on this size, so the test stops here if it is wrong.
    ASSERT_EQ(f.size(), 5816); // 8 + 20 + 8 + 20 + 20 x 48 x 6
    // The length 0x0A counts ten data bytes, among them the level 0x0800 = 2048. The section still
    // takes 20 bytes: 8 of tag and length, 10 of data and 2 of zeros after them.
    EXPECT_EQ(hexAt(f, 0, 28), QByteArray("4f564c1a00020001"
                                          "464144340000000a"
                                          "0000002808000000"
                                          "00280000"));
    // These eight zero bytes are the end marker. Optional sections would go between offset 28 and
    // the marker, and push everything after it back.
    EXPECT_EQ(hexAt(f, 28, 8), QByteArray("0000000000000000"));
    // Top Int(100 / 2 + 22 + 10 / 2) = 77, height 19, position 10, width 64, HD 0/8/20/48, GPI B, quick 5.
    EXPECT_EQ(hexAt(f, 36, 20), QByteArray("004d0013000a0040"
                                           "0000000800140030"
                                           "00020005"));
    // White, opaque: pair key 2048, chroma 2048, key 2048, luma 3760; the last
    // stored line (29) lies below the key's content and is transparent.
    for (qsizetype i = 56; i < f.size(); i += 6)
        ASSERT_EQ(hexAt(f, i, 6), QByteArray(i < 56 + 19 * 48 * 6 ? "800800800eb0" : "000800000eb0")) << i;

    EXPECT_EQ(r.placement, (LogoPlacementRect{10, 20, 8, 48}));
    EXPECT_EQ(r.pixelRows.size(), 20u);
    EXPECT_EQ(r.pixelRows[0].size(), 48u);
    EXPECT_EQ(r.fields.placement.Logo_HDWidth, 48);
    EXPECT_FALSE(r.handsFile);
    // Checked with ASSERT because the next two lines index into the list.
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], std::make_pair(QStringLiteral("Writing Logo Data"), 3));
    EXPECT_EQ(status[1], std::make_pair(QStringLiteral("Logo Data Created"), 2));

    const logofile::LogoLayout layout = logofile::walkLogoFile(f);
    EXPECT_TRUE(layout.sections.empty());
    EXPECT_EQ(layout.endMarkerOffset, 28);
    // The pixel data starts 28 bytes after the end marker: the marker's own 8 and the 20 of
    // placement fields.
    EXPECT_EQ(layout.pixelDataOffset, 56);
}

TEST(SdLogoWriter, KeysAndPlacementFields)
{
    struct Case {
        int standard;
        float top;
        float left;
        int firstLine;
        const char* topAndPosition; // Logo_Top, then Logo_Position
    };
    // Standard 1 adds 23 lines where standard 0 adds 22, so 50 + 22 + 3.5 = 75.5 is cut to 75. The
    // last position, 0xffe8, is -24 as a signed 16-bit number, so a negative left is not stored as
    // it stands, while 4 is.
    const Case cases[] = {
        {1, 100, 4, 7, "004c0004"},  // Int(50 + 23 + 3.5) = 76
        {0, 100, 4, 7, "004b0004"},  // 75
        {0, 100, -3, 7, "004bffe8"}, // left of the output edge
    };
    for (const Case& c : cases) {
        Logo logo;
        logo.keyBlock(0, c.firstLine, 3, c.firstLine + 1, gdi::rgb(128, 128, 128));
        // Pixel 0 gets a key of its own, so that a pair key taken from the wrong pixel of the pair
        // would be noticed.
        logo.key->setPixel(0, c.firstLine, gdi::White);
        logo.in.VideoStandard = std::int16_t(c.standard);
        logo.in.formattedPane = {c.left, c.top, 64, 40};
        const QByteArray f = buildSdLogo(logo.in).logo;
        SCOPED_TRACE(c.topAndPosition);
        // Bytes 38 and 39 between the two fields hold the height and are skipped.
        EXPECT_EQ(hexAt(f, 36, 2) + hexAt(f, 40, 2), QByteArray(c.topAndPosition));
        // Pixel 0 opaque (2048), pixel 1 at 128 (1028) carries the pair key of pixel 0.
        EXPECT_EQ(hexAt(f, 56, 6).left(3), QByteArray("800"));
        EXPECT_EQ(hexAt(f, 62, 6).left(3), QByteArray("800"));
        // Six hex digits in is byte 3 of the record, where the pixel's own key starts.
        EXPECT_EQ(hexAt(f, 62, 6).mid(6, 3), QByteArray("404")); // 1028
        // Pixel 2 opens the next pair and so brings its own key, 1028, as the pair key.
        EXPECT_EQ(hexAt(f, 68, 6).left(3), QByteArray("404"));
    }
}

TEST(SdLogoWriter, EffectsFromTheSliders)
{
    // The first three sliders run backwards from 600: 600 gives 0, 0 gives 600 and 560 gives 40.
    // The fourth takes a percentage off the full level: 67% of 2048 is 1372.16, stored as 1372
    // (0x055C).
    const logofile::Fad4Section f = fad4FromSliders({600, 0, 560, 33}, 2048);
    EXPECT_EQ(f.Logo_FadIn, 0);
    EXPECT_EQ(f.Logo_FadeOut, 600);
    EXPECT_EQ(f.Logo_Hold, 40);
    EXPECT_EQ(f.Logo_MaxLevel, 0x055C);
    EXPECT_EQ(fad4FromSliders({560, 560, 600, 100}, 2048).Logo_MaxLevel, 0);
}

// X and Y are the centre of the 256-pixel text pane, measured from the formatted pane and kept at
// least 128 from its edges. A left of -88 puts the centre at 40, which is raised to 128; a top of
// 400 puts it at 528, which is lowered to 576 - 128 = 448.
TEST(SdLogoWriter, TextWindowPosition)
{
    // Centre at pixel 40 of the formatted pane: 128.
    EXPECT_EQ(textWindowFor({0, 0, 720, 486}, {-88, 0, 256, 256}, 0).X, 128);
    // Centred 30 pixels from the right of a 720-pixel pane: 720 - 128.
    EXPECT_EQ(textWindowFor({0, 0, 720, 486}, {562, 0, 256, 256}, 0).X, 592);
    // 50 lines below the top of a 576-line pane: 50 + 128.
    EXPECT_EQ(textWindowFor({0, 0, 720, 576}, {100, 50, 256, 256}, 0).Y, 178);
    // Top above the formatted pane's top.
    EXPECT_EQ(textWindowFor({0, 20, 720, 576}, {100, 10, 256, 256}, 0).Y, 128);
    // Near the bottom: P.Height - 128.
    EXPECT_EQ(textWindowFor({0, 0, 720, 576}, {100, 400, 256, 256}, 0).Y, 448);
}

TEST(SdLogoWriter, TextElementsInTheirSectionsAndOrder)
{
    Logo logo(720, 486);
    logo.keyBlock(100, 50, 355, 305);
    logo.in.reader.formattedFill = {0, 0, 720, 486};
    logo.in.reader.unformattedFill = {100, 50, 256, 256};
    logo.in.reader.TextChoosen = {true, true};
    logo.in.reader.DateChoosen = true;
    TextLogoItem temperature, clock, date;
    temperature.FormatBytes = QByteArray::fromHex("0702"); // high byte stored as 0
    temperature.ModeBytes = QByteArray::fromHex("0001");
    temperature.FontName = QStringLiteral("DejaVu Sans");
    temperature.FontSize = QStringLiteral("Medium");
    temperature.Color = 0xFF0000; // blue
    temperature.KeyLevel = 100;
    clock = temperature;
    clock.FormatBytes = QByteArray::fromHex("0003");
    // Only the clock is given a PostscriptName, and only its name is expected in the file. The
    // temperature element is expected to carry Utopia-Regular, although its FontName is DejaVu
    // Sans.
    clock.PostscriptName = QStringLiteral("DejaVuSans");
    date = temperature;
    date.FormatBytes = QByteArray(2, '\0');
    date.DateFormat = QStringLiteral("%d/%m/%Y");
    logo.in.temperature = {&temperature, {10, 20, 60}};
    logo.in.digitalClock = {&clock, {10, 120, 90}};
    logo.in.date = {&date, {10, 200, 120}};
    logo.in.DigitalTimeOffset = {1, 2, 30, 0};

    const SdLogoResult r = buildSdLogo(logo.in);
    const logofile::LogoLayout layout = logofile::walkLogoFile(r.logo);
    ASSERT_EQ(layout.sections.size(), 4u);
    // The gaps are the section sizes with tag and length: 12 for CWND, 64 for TEMP, 72 for DCLK
    // and 152 up to the end marker for DAT2.
    const qsizetype offsets[] = {28, 40, 104, 176};
    const logofile::Tag tags[] = {logofile::tags::CWND, logofile::tags::TEMP, logofile::tags::DCLK,
                                  logofile::tags::DAT2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.sections[std::size_t(i)].tag, tags[i]);
        EXPECT_EQ(layout.sections[std::size_t(i)].offset, offsets[i]);
    }
    EXPECT_EQ(layout.endMarkerOffset, 328);
    EXPECT_EQ(layout.pixelDataOffset, 356);
    // The pixel part is computed from the returned placement, so this line checks the file layout
    // and not the scan of the key.
    EXPECT_EQ(r.logo.size(), 356 + qsizetype(r.placement.LineCount) * r.placement.PixelCount * 6);

    const logofile::LogoFileContents c = logofile::parseLogoFile(r.logo);
    EXPECT_EQ(c.textWindow->X, 228); // 100 + 128
    EXPECT_EQ(c.textWindow->Y, 178);
    // Offset 48 is the first data word of TEMP, after the 8 bytes of tag and length at 40. The 07
    // of the format bytes is gone.
    EXPECT_EQ(hexAt(r.logo, 48, 2), QByteArray("0002"));
    EXPECT_EQ(c.temperature->format, 2);
    EXPECT_EQ(c.temperature->fontSize, 1);
    EXPECT_EQ(c.temperature->mode, 1);
    // Two bytes joined high byte first. Without the casts to unsigned, a byte of 0x80 or more
    // would turn negative and spoil the sum.
    EXPECT_EQ(c.temperature->horizontal,
              (std::uint8_t(temperature.HorizontalBytes[0]) << 8) | std::uint8_t(temperature.HorizontalBytes[1]));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c.temperature->fontName.data()), 14),
              QByteArray("Utopia-Regular"));
    // Blue as four 16-bit words on a ten-bit scale: luma 0.114 x 876 + 64 = 163.9, stored as 164
    // (0x00a4), then Cb 960, Cr 439 and key level 100 as 1023.
    EXPECT_EQ(hexAt(r.logo, 64, 8), QByteArray("00a403c001b703ff"));
    EXPECT_EQ(c.digitalClock->format, 3);
    EXPECT_EQ(c.digitalClock->timeOffset, (logofile::ClockTimeOffset{1, 2, 30, 0}));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c.digitalClock->fontName.data()), 10), QByteArray("DejaVuSans"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c.date->dateFormat.data()), 8), QByteArray("%d/%m/%Y"));
    EXPECT_EQ(c.date->fontSize, 1);
    EXPECT_EQ(c.date->mode, 1);
    // The three elements were measured at different places.
    EXPECT_NE(c.temperature->vertical, c.digitalClock->vertical);

    const LogoFileReadout readout = readLogoBytes(r.logo);
    // CWND is one of the four sections but is not counted as a text element.
    EXPECT_EQ(readout.textSectionCount, 3);
}

TEST(SdLogoWriter, GeneratedHandsAndTheirHandsFile)
{
    Logo logo;
    logo.keyBlock(0, 0, 7, 1);
    logo.in.ACLKChoosen = true;
    SdAnalogClockInput& clock = logo.in.clock;
    clock.CreateOVHFile = true;
    clock.source = HandsSource::Generated;
    clock.ClockFormat = 2;
    clock.ClockRadius = 128;
    clock.n_Hour = 24;
    clock.n_Minute = 60;
    clock.n_Second = 15;
    clock.HoursColor = 0xFFFFFF;
    clock.AnalogTimeOffset = {0, 5, 0, 0};
    // 2 x 128 x 128 x 102 is 0x330000 bytes. With 40 bytes of clock fields before the images, the
    // section length becomes 0x330028.
    QByteArray images(2 * 128 * 128 * 102, 'h');
    // The lambda refers to the local images, which must therefore outlive the buildSdLogo call.
    clock.generatedHandImages = [&] { return images; };

    const SdLogoResult r = buildSdLogo(logo.in);
    const logofile::LogoLayout layout = logofile::walkLogoFile(r.logo);
    ASSERT_EQ(layout.sections.size(), 1u); // no CWND for the clock alone
    EXPECT_EQ(layout.sections[0].offset, 28);
    // After tag and length come the format 02, the radius 128 as 80, and the counts 24, 60 and 15
    // as 18, 3c and 0f. The space inside the literal is removed because toHex writes none.
    EXPECT_EQ(hexAt(r.logo, 28, 16), QByteArray("41434c4b00330028"
                                                "02800018 3c0f80ff")
                                         .replace(" ", ""));
    // White is luma 940 with both chroma words at 512 and the key at 1023.
    EXPECT_EQ(hexAt(r.logo, 44, 8), QByteArray("03ac0200020003ff"));
    // The time offset is four 16-bit words, with the 5 in the second.
    EXPECT_EQ(hexAt(r.logo, 68, 8), QByteArray("0000000500000000"));
    EXPECT_EQ(layout.endMarkerOffset, 28 + 8 + 0x330028);

    ASSERT_TRUE(r.handsFile);
    EXPECT_EQ(r.handsFile->left(4), QByteArray("OVL\x1A"));
    // The hands file is the four signature bytes followed by an exact copy of the logo's clock
    // section, tag and length included.
    EXPECT_EQ(r.handsFile->mid(4), r.logo.mid(28, 8 + 0x330028));
    const logofile::AnalogClockSection back = logofile::decodeHandsFile(*r.handsFile);
    EXPECT_EQ(back.handImages, images);
}

TEST(SdLogoWriter, HandsFromAFileAndRefusedClocks)
{
    SdAnalogClockInput clock;
    clock.source = HandsSource::HandsFile;
    clock.ClockRadius = 128;
    clock.HandsDataLength = QByteArray::fromHex("00330020");
    // These images are eight bytes short of 0x330000. Eight zero bytes make up the difference,
    // which brings the length to 40 + 0x330000.
    clock.HandsImageData = QByteArray(0x330020 - 40, 'i');
    const logofile::AnalogClockSection s = analogClockSectionFor(clock);
    EXPECT_EQ(s.length(), 0x330028u);
    EXPECT_EQ(s.handImages.right(8), QByteArray(8, '\0'));

    clock.HandsDataLength = QByteArray::fromHex("00000050");
    clock.HandsImageData = QByteArray(42, 'i'); // length follows what is written: 82, 2 pad bytes
    const logofile::AnalogClockSection odd = analogClockSectionFor(clock);
    EXPECT_EQ(odd.length(), 82u);
    fs::ByteWriter out;
    logofile::writeAnalogClock(out, odd);
    // 8 bytes of tag and length, the 82 that the length counts, and 2 of padding that it does not.
    EXPECT_EQ(out.data().size(), 8 + 82 + 2);

    SdAnalogClockInput custom;
    custom.source = HandsSource::Custom;
    custom.ClockRadius = 128;
    custom.customHandImages = [] { return QByteArray("chroma-luma"); };
    // The callback's bytes go into the section as they are, even when far shorter than a full set
    // of hand images.
    EXPECT_EQ(analogClockSectionFor(custom).handImages, QByteArray("chroma-luma"));

    // The same input passed with radius 128, so the radius alone causes the refusal.
    custom.ClockRadius = 127;
    EXPECT_EQ(testsupport::vbErrorNumber([&] { analogClockSectionFor(custom); }), vb::ErrInvalidCall);
    SdAnalogClockInput none;
    // No source is chosen here, which is refused even with a valid radius.
    none.ClockRadius = 128;
    EXPECT_EQ(testsupport::vbErrorNumber([&] { analogClockSectionFor(none); }), vb::ErrInvalidCall);
}

TEST(SdLogoWriter, ThumbnailOnTheLogoPagesOnly)
{
    for (int page : {0, 1, 3}) {
        Logo logo;
        logo.keyBlock(0, 0, 7, 1);
        logo.in.SaveThumbnails = true;
        logo.in.CurrentPage = std::int16_t(page);
        int calls = 0;
        // The callback writes its section straight into the file being built, so it has to write a
        // complete one for walkLogoFile to find its way.
        logo.in.writeThumbnail = [&](fs::ByteWriter& out, const logofile::LogoHeaderFields& fields, int p) {
            ++calls;
            EXPECT_EQ(p, page);
            logofile::ThumbnailSection t;
            t.placement = fields.placement; // filled before the thumbnail is asked for
            EXPECT_EQ(t.placement.Logo_HDWidth, 8);
            t.pixels = QByteArray(432 * 95, '\0');
            logofile::writeThumbnail(out, t);
        };
        const QByteArray f = buildSdLogo(logo.in).logo;
        const logofile::LogoLayout layout = logofile::walkLogoFile(f);
        if (page == 3) {
            // SaveThumbnails is on here too; the page alone keeps the callback from being called.
            EXPECT_EQ(calls, 0);
            EXPECT_TRUE(layout.sections.empty());
        } else {
            EXPECT_EQ(calls, 1);
            ASSERT_EQ(layout.sections.size(), 1u);
            EXPECT_EQ(layout.sections[0].offset, 28);
            // 432 x 95 pixel bytes and 140 bytes of other fields, 41180 in all.
            EXPECT_EQ(layout.sections[0].length, 432u * 95 + 140);
        }
    }
}

TEST(SdLogoWriter, WrittenFileReadsBackAndFailuresKeepThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.ovl"));
    const QByteArray previous("previous logo file");
    {
        // The inner block closes the file, so its bytes are on disk before the first write
        // attempt.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }

    // An analog clock without hands: refused, nothing written.
    Logo bad;
    bad.keyBlock(0, 0, 7, 1);
    bad.in.ACLKChoosen = true;
    bad.in.clock.CreateOVHFile = true;
    EXPECT_THROW(WriteSdLogo(bad.in, path), vb::VbError);
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), previous);
    check.close();
    // A refused clock must not leave a hands file behind either.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("logo.ovh"))));

    // A folder that cannot hold the file.
    Logo logo;
    logo.keyBlock(0, 0, 7, 1);
    // The path names an existing file, so nothing can be created beneath it as if it were a
    // folder.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { WriteSdLogo(logo.in, path + QStringLiteral("/inside.ovl")); }),
              SdWriteFailed);

    // A hands file that cannot be written: the logo file stays as it was too.
    logo.in.ACLKChoosen = true;
    logo.in.clock.CreateOVHFile = true;
    logo.in.clock.source = HandsSource::HandsFile;
    logo.in.clock.HandsImageData = QByteArray(16, 'i');
    // A folder that already has the hands file's name makes that write fail, while the logo file's
    // own path stays writable.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logo.ovh")));
    EXPECT_EQ(testsupport::vbErrorNumber([&] { WriteSdLogo(logo.in, path); }), SdWriteFailed);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The old content shows that the logo file is not replaced when only the hands file fails.
    EXPECT_EQ(check.readAll(), previous);
    check.close();
    // The folder has to go, or the complete write below would fail in the same way.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("logo.ovh")));

    // A complete write replaces the file and its hands file, and reads back.
    const SdLogoResult r = WriteSdLogo(logo.in, path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    const QByteArray written = check.readAll();
    EXPECT_EQ(written, r.logo);
    const LogoFileReadout readout = readLogoBytes(written);
    EXPECT_EQ(readout.layout, QStringLiteral("new"));
    EXPECT_TRUE(readout.analogClock);
    EXPECT_EQ(readout.fields.placement.Logo_HDHeight, 4);
    QFile hands(dir.filePath(QStringLiteral("logo.ovh")));
    ASSERT_TRUE(hands.open(QIODevice::ReadOnly));
    EXPECT_EQ(hands.readAll(), *r.handsFile);
}

TEST(SdLogoWriter, CustomHandsChromaThenLuma)
{
    CustomHandLists lists;
    lists.HoursFiles = {"h1", "h2"};
    lists.L_HoursFiles = {"lh1", "lh2"};
    lists.MinutsFiles = {"m1"};
    lists.L_MinutesFiles = {"lm1"};
    lists.SecondsFiles = {"s1"};
    lists.L_SecondsFiles = {"ls1"};
    // The loader returns the path with a bar after it, so the result shows the order of loading:
    // for hours, then minutes, then seconds, the plain files come before their L_ counterparts.
    const QByteArray images = customHandImages(lists, [](const QString& path) { return path.toLatin1() + '|'; });
    EXPECT_EQ(images, QByteArray("h1|h2|lh1|lh2|m1|lm1|s1|ls1|"));
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void. The loader's error must reach the caller with its number unchanged.
    const auto failing = [](const QString&) -> QByteArray {
        throw vb::VbError(1001, QString(), QStringLiteral("Not a Valid Bitmap, or File Corrupt"));
    };
    EXPECT_EQ(testsupport::vbErrorNumber([&] { customHandImages(lists, failing); }), 1001);
}

// Only what follows the last dot of the file name is replaced. A name without a dot gets the
// ending added, and a dot in a folder name does not count.
TEST(SdLogoWriter, HandsFileNames)
{
    EXPECT_EQ(handsFilePath(QStringLiteral("/tmp/a/logo.ovl")), QStringLiteral("/tmp/a/logo.ovh"));
    EXPECT_EQ(handsFilePath(QStringLiteral("/tmp/a/logo")), QStringLiteral("/tmp/a/logo.ovh"));
    EXPECT_EQ(handsFilePath(QStringLiteral("/tmp/a.b/logo")), QStringLiteral("/tmp/a.b/logo.ovh"));
    EXPECT_EQ(handsFilePath(QStringLiteral("/tmp/x.tar.ovl")), QStringLiteral("/tmp/x.tar.ovh"));
}

/*
 * Runs the logo file reader on files written to a temporary directory and checks what reaches the
 * studio state, the details panel, the host and the message box. A load that succeeds sets
 * LogoFileLoaded, fills the panel and may append zero bytes up to a multiple of eight. A load that
 * fails clears the flag, reports one message and leaves the file's bytes alone. The fixture keeps
 * one reader, panel and host for a whole test, so values from one load are still there at the next
 * unless the test clears them.
 */
#include "studio/logofile/LogoFileReader.h"

#include "studio/logofile/LogoDetailsPanel.h"
#include "studio/model/StudioState.h"
#include "tests/common/logofile/LargeLogo.h"
#include "tests/common/logofile/SampleLogo.h"

#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace logofile;

namespace {

// Stands in for the window around the reader: it records the standards it is asked to preview and
// counts the resets, so tests can tell which path a load took.
class FakeHost : public LogoFileReaderHost {
public:
    explicit FakeHost(LogoDetailsPanel& panel) : panel_(panel) {}
    // The argument is a reference that an implementation could change; this one only notes the
    // value.
    void SetPositioningPreview(std::int16_t& standard) override { standards.push_back(standard); }
    void SetLogoPreview() override
    {
        ++resets;
        // The panel is really reset, so that after a failed load the tests find the unselected
        // text and not the values of an earlier logo.
        panel_.resetLogoPreview();
    }
    std::vector<std::int16_t> standards;
    int resets = 0;

private:
    LogoDetailsPanel& panel_;
};

// Header, FAD4, the given sections, end marker, placement block and some pixel bytes.
QByteArray logoWith(const QByteArray& sections, const PlacementBlock& placement = {40, 480, 8, 720},
                    const Fad4Section& fad4 = {}, std::uint16_t type = 2)
{
    // The order matters: the sections must lie between FAD4 and the end marker, and the placement
    // block follows the marker. The 48 zeros serve as pixel data.
    fs::ByteWriter out;
    writeHeader(out, LogoHeader{type, 1});
    writeFad4(out, fad4);
    out.bytes(sections);
    writeEndMarker(out);
    writePlacement(out, placement);
    out.zeros(48);
    return out.take();
}

QByteArray olderLogo(const QByteArray& name, std::uint16_t position = 0xFFF0, std::uint16_t maxLevel = 192)
{
    fs::ByteWriter out;
    // The name field is exactly 16 bytes: shorter names are filled with zeros and longer ones are
    // cut.
    out.bytes(name.leftJustified(16, '\0', true));
    // Ten big-endian words follow the name. The tests meet the second as the height 100, the third
    // as the signed position, the seventh as the fade-out 20 and the eighth as the transparency
    // level.
    for (std::uint16_t v : {std::uint16_t(40), std::uint16_t(100), position, std::uint16_t(720), std::uint16_t(30),
                            std::uint16_t(0), std::uint16_t(20), maxLevel, std::uint16_t(2), std::uint16_t(3)})
        out.u16be(v);
    out.zeros(64);
    return out.take();
}

class LogoFileReaderTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        QFile f(path);
        // A file that exists is made writable first, so that the truncating open can replace it;
        // on a new path the call fails without effect.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        // A file that can't be opened gives an empty array, just as an empty file does.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void load(const QString& path) { reader.LoadLogoFile(path, path); }

    // Members are built in this order and destroyed in reverse. The host needs the panel, the
    // guard needs the box, and the reader needs state, panel and host, so the reader has to stay
    // last.
    QTemporaryDir dir;
    StudioState state;
    LogoDetailsPanel panel;
    FakeHost host{panel};
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    LogoFileReader reader{state, panel, host};
};

} // namespace

TEST_F(LogoFileReaderTest, ShowsEveryDetailOfALogoFromOurWriter)
{
    const QString path = write("full.ovl", sample::bytes(sample::everySection(2)));
    load(path);
    ASSERT_TRUE(state.LogoFileLoaded) << reader.errorString().toStdString();
    EXPECT_TRUE(box.calls().empty());
    EXPECT_EQ(state.LogoFileLayout, QStringLiteral("new"));
    EXPECT_EQ(state.LogoHeaderFields.placement.Logo_Quick, 7);
    EXPECT_EQ(state.LogoHeaderFields.fad4.Logo_FadIn, 30);

    EXPECT_EQ(panel.lPrevInfo[0], path);
    // Numbers that are not negative carry a blank in the place of the sign, so 76 has one and -24
    // has none.
    EXPECT_EQ(panel.lPrevInfo[1], QStringLiteral(" 76"));
    EXPECT_EQ(panel.lPrevInfo[2], QStringLiteral(" 19"));
    EXPECT_EQ(panel.lPrevInfo[3], QStringLiteral("-24"));
    EXPECT_EQ(panel.lPrevInfo[4], QStringLiteral(" 720"));
    EXPECT_EQ(panel.lPrevInfo[5], QStringLiteral(" 30 Video Fields"));
    EXPECT_EQ(panel.lPrevInfo[6], QStringLiteral(" 600 Video Fields"));
    EXPECT_EQ(panel.lPrevInfo[7], QStringLiteral(" 45 Video Fields"));
    // The text is the share left above the level: (2048 - 1372) / 2048 = 676 / 2048 = 33.0078125%.
    EXPECT_EQ(panel.lPrevInfo[8], QStringLiteral(" 33.0078125%")); // 1372 on the scale 2048
    EXPECT_EQ(panel.lPrevInfo[9], QStringLiteral(" B"));
    EXPECT_EQ(panel.lPrevInfo[10], QStringLiteral(" 7"));
    EXPECT_TRUE(panel.cAnimation);

    // Temperature then digital clock beside it.
    EXPECT_TRUE(panel.fPreview[1].visible);
    EXPECT_EQ(panel.lPrevInfo[12], QStringLiteral("100"));
    EXPECT_EQ(panel.lPrevInfo[13], QStringLiteral("-10"));
    EXPECT_EQ(panel.lPrevInfo[16], QStringLiteral("Arial"));
    EXPECT_EQ(panel.fPreview[3].left, 11320);
    EXPECT_EQ(panel.lPrevInfo[20], QStringLiteral("00:00:00 AM"));
    EXPECT_EQ(panel.lPrevInfo[23], QStringLiteral("7"));
    EXPECT_EQ(panel.lPrevInfo[25], QStringLiteral("Utopia-Regular"));
    EXPECT_EQ(panel.lblTimeOffset[0], QStringLiteral("-"));
    EXPECT_EQ(panel.lblTimeOffset[1], QStringLiteral("05"));
    EXPECT_EQ(panel.lblTimeOffset[2], QStringLiteral("30"));

    // Analog clock.
    EXPECT_TRUE(panel.fPreview[4].visible);
    EXPECT_EQ(panel.lPrevInfo[26], QStringLiteral("Hours, Minutes and Seconds"));
    EXPECT_EQ(panel.lPrevInfo[27], QStringLiteral("4"));
    EXPECT_EQ(panel.lPrevInfo[28], QStringLiteral("3"));
    EXPECT_EQ(panel.lPrevInfoBackColor[29], 0xFFFFFFu);
    EXPECT_EQ(panel.lPrevInfoBackColor[30], 0x0000FFu);
    EXPECT_EQ(panel.lPrevInfoBackColor[31], 0u);
    EXPECT_EQ(panel.lblTimeOffset[4], QStringLiteral("-"));
    EXPECT_EQ(panel.lblTimeOffset[5], QStringLiteral("02"));
    EXPECT_EQ(panel.lblTimeOffset[6], QStringLiteral("15"));

    // The thumbnail, not the outline; no positioning preview.
    EXPECT_TRUE(host.standards.empty());
    EXPECT_FALSE(panel.pLogo.visible);
    EXPECT_EQ(panel.previewUnit, LogoDetailsPanel::ScaleUnit::Pixels);
    ASSERT_EQ(panel.thumbnail.size(), QSize(239, 134));
    // The grid is laid out on the thumbnail's own width: 250.5 / 4 - 5.75 = 56.875.
    EXPECT_DOUBLE_EQ(panel.vpLine[0], (239 + 11.5) / 4 - 5.75);
    // Bottom-up rows: the first stored pixel is the bottom-left one, blue first.
    const QRgb bottomLeft = panel.thumbnail.pixel(0, 133);
    // The first three stored bytes are 0, 7 and 14, read as blue, green and red.
    EXPECT_EQ(qBlue(bottomLeft), 0);
    EXPECT_EQ(qGreen(bottomLeft), 7);
    EXPECT_EQ(qRed(bottomLeft), 14);
}

TEST_F(LogoFileReaderTest, OutlineAndStandardGuessWithoutThumbnail)
{
    // Each pair is a placement height and the standard guessed from it. The whole multiples of
    // 480, here 960 and 0, give the same answer as 480 itself, while 500 matches no known height
    // and gets 2, as 540 does.
    const std::pair<int, int> cases[] = {{480, 0}, {576, 1}, {720, 3}, {540, 2}, {960, 0}, {0, 0}, {500, 2}};
    for (auto [height, standard] : cases) {
        // Cleared for each height, since the size check below expects exactly one request per
        // load.
        host.standards.clear();
        // 0xFFF0 is -16 as a signed 16-bit number. The outline doubles the stored values: 20 gives
        // top 40, -16 gives left -32 and 300 gives width 600.
        PlacementBlock placement{20, std::uint16_t(height), 0xFFF0, 300};
        load(write("plain.ovl", logoWith({}, placement)));
        ASSERT_TRUE(state.LogoFileLoaded);
        ASSERT_EQ(host.standards.size(), 1u);
        EXPECT_EQ(host.standards[0], standard) << height;
    }
    // These checks look at the panel as the last load, the one with height 500, left it.
    EXPECT_TRUE(panel.pLogo.visible);
    EXPECT_EQ(panel.pLogo.top, 40);
    EXPECT_EQ(panel.pLogo.left, -32);
    EXPECT_EQ(panel.pLogo.width, 600);
    EXPECT_EQ(panel.lPrevInfo[3], QStringLiteral("-16"));
    EXPECT_EQ(panel.previewUnit, LogoDetailsPanel::ScaleUnit::Twips);
    EXPECT_TRUE(panel.thumbnail.isNull());
}

TEST_F(LogoFileReaderTest, TransparencyScaleAndFieldTexts)
{
    Fad4Section fad4;
    fad4.Logo_MaxLevel = 192;
    fad4.Logo_FadIn = 30;
    // Header type 1 measures the level against 512: (512 - 192) / 512 = 62.5%.
    load(write("type1.ovl", logoWith({}, PlacementBlock{0, 0, 0, 0, 0, 0, 0, 0, 5, 0}, fad4, 1)));
    ASSERT_TRUE(state.LogoFileLoaded);
    EXPECT_EQ(panel.lPrevInfo[8], QStringLiteral(" 62.5%"));
    EXPECT_EQ(panel.lPrevInfo[5], QStringLiteral(" 30 Video Fields"));
    EXPECT_TRUE(panel.lPrevInfo[9].isEmpty()); // GPI 5 has no text

    // The same FAD4 section under type 2 is measured against 2048: (2048 - 192) / 2048 = 90.625%.
    load(write("type2.ovl", logoWith({}, {}, fad4, 2)));
    EXPECT_EQ(panel.lPrevInfo[8], QStringLiteral(" 90.625%"));
}

TEST_F(LogoFileReaderTest, TextSectionCountsChooseTheFrames)
{
    TemperatureSection temp;
    temp.format = 3;
    DigitalClockSection clock;
    clock.format = 5;
    clock.horizontal = 9;
    fs::ByteWriter t, d, tt;
    writeTemperature(t, temp);
    writeDigitalClock(d, clock);
    writeTemperature(tt, temp);
    writeTemperature(tt, temp);

    // A single clock section and no temperature gives kind 2, the clock alone.
    load(write("clock.ovl", logoWith(d.data())));
    ASSERT_TRUE(state.LogoFileLoaded);
    EXPECT_TRUE(panel.fPreview[3].visible);
    EXPECT_FALSE(panel.fPreview[1].visible);
    EXPECT_EQ(panel.lPrevInfo[20], QStringLiteral("00:00 AM"));
    EXPECT_EQ(panel.lPrevInfo[21], QStringLiteral("9"));

    // Two temperature sections count as a clock: kind 2 with the (empty) clock values.
    LogoDetailsPanel fresh;
    // The clock frame is still visible from the load before, which would make the next check pass
    // by itself. The values are assigned into the existing panel because the host holds a
    // reference to it.
    panel = fresh;
    load(write("twotemp.ovl", logoWith(tt.data())));
    ASSERT_TRUE(state.LogoFileLoaded);
    EXPECT_TRUE(panel.fPreview[3].visible);
    // No clock section was read, so the format is still 0, which has the text No Clock.
    EXPECT_EQ(panel.lPrevInfo[20], QStringLiteral("No Clock"));
    // Kind 2 does not fill the temperature labels, although the file holds two temperature
    // sections.
    EXPECT_EQ(panel.lPrevInfo[11], QStringLiteral("Logo Not Selected"));
}

TEST_F(LogoFileReaderTest, AnalogClockWithAndWithoutTimeOffset)
{
    AnalogClockSection c;
    c.clockFormat = 1;
    c.radius = 10;
    c.hourSteps = 24;
    c.minuteSteps = 60;
    c.secondSteps = 15;
    // Sign 1 stands for minus, followed by the hours 3, shown as 03.
    c.timeOffset = logofile::ClockTimeOffset{1, 3, 4, 0};
    c.handImages = QByteArray(20400, '\x10');
    fs::ByteWriter with;
    writeAnalogClock(with, c);
    load(write("aclk.ovl", logoWith(with.data())));
    ASSERT_TRUE(state.LogoFileLoaded);
    EXPECT_EQ(panel.lPrevInfo[26], QStringLiteral("Hours and Minutes"));
    EXPECT_EQ(panel.lblTimeOffset[4], QStringLiteral("-"));
    EXPECT_EQ(panel.lblTimeOffset[5], QStringLiteral("03"));

    c.timeOffset.reset(); // length 20432: an older head
    fs::ByteWriter without;
    writeAnalogClock(without, c);
    load(write("aclk-old.ovl", logoWith(without.data())));
    ASSERT_TRUE(state.LogoFileLoaded);
    // The load before left a minus and 03 in these labels. A section without an offset must
    // overwrite them with a plus and zeros, or the old clock's offset would seem to belong to this
    // one.
    EXPECT_EQ(panel.lblTimeOffset[4], QStringLiteral("+"));
    EXPECT_EQ(panel.lblTimeOffset[5], QStringLiteral("00"));
    EXPECT_EQ(panel.lblTimeOffset[7], QStringLiteral("00"));
}

TEST_F(LogoFileReaderTest, SequencesAndSectionsOfOtherProgramsArePassedOver)
{
    fs::ByteWriter s;
    // A section is its four-letter tag, a big-endian length and that many bytes. The reader has to
    // skip all 40000 to meet the next tag, and the presence of this section is what turns
    // cAnimation on.
    s.bytes("ASEQ").u32be(40000).zeros(40000);
    writeSection(s, tags::CRWL, QByteArray(56, '\x01'));
    writeSection(s, tags::TEXT, QByteArray("Breaking news"));
    writeSection(s, tags::PTXT, QByteArray("swen gnikaerB"));
    DateSection date;
    writeDate(s, date);
    TemperatureSection temp;
    temp.format = 1;
    writeTemperature(s, temp);
    load(write("crawl.ovl", logoWith(s.data())));
    ASSERT_TRUE(state.LogoFileLoaded) << reader.errorString().toStdString();
    EXPECT_TRUE(panel.cAnimation);
    // The temperature after the crawl sections is still found.
    EXPECT_EQ(panel.lPrevInfo[11], QStringLiteral("25C"));
}

TEST_F(LogoFileReaderTest, OlderHeaderlessLayout)
{
    const QString path = write("old.ovl", olderLogo("OLDLOGO"));
    // There is no header to go by, so the reader must recognise this layout from its fields; the
    // name then comes from the file and not from its path.
    load(path);
    ASSERT_TRUE(state.LogoFileLoaded) << reader.errorString().toStdString();
    EXPECT_EQ(state.LogoFileLayout, QStringLiteral("old"));
    EXPECT_EQ(panel.lPrevInfo[0], QStringLiteral("OLDLOGO"));
    EXPECT_EQ(panel.lPrevInfo[2], QStringLiteral(" 100"));
    EXPECT_EQ(panel.lPrevInfo[3], QStringLiteral("-16"));
    // The older layout uses the scale of type 1: 320 / 512 = 62.5%.
    EXPECT_EQ(panel.lPrevInfo[8], QStringLiteral(" 62.5%"));
    EXPECT_EQ(panel.lPrevInfo[9], QStringLiteral(" B"));
    EXPECT_EQ(state.LogoHeaderFields.fad4.Logo_FadeOut, 20);
    // 100 lines: no thumbnail, so the standard is guessed.
    ASSERT_EQ(host.standards.size(), 1u);
    EXPECT_EQ(host.standards[0], 2);
    // A name of 16 characters has no terminating zero.
    load(write("old16.ovl", olderLogo("ABCDEFGHIJKLMNOP")));
    EXPECT_EQ(panel.lPrevInfo[0], QStringLiteral("ABCDEFGHIJKLMNOP"));
}

TEST_F(LogoFileReaderTest, PadsOnlyALogoAndOnlyWhenNeeded)
{
    LogoFileContents c = sample::plainStill(2, 4);
    // The bytes before the pixels take 56, so the file comes to 1001. That is one more than 125
    // times 8, and the padding has to add 7 zeros to reach 1008.
    c.pixelData = QByteArray(1001 - 56, '\x22');
    const QByteArray odd = serializeLogoFile(c);
    ASSERT_EQ(odd.size(), 1001);
    const QString path = write("odd.ovl", odd);
    load(path);
    ASSERT_TRUE(state.LogoFileLoaded);
    const QByteArray after = contents(path);
    EXPECT_EQ(after.size(), 1008);
    EXPECT_EQ(after.left(1001), odd);
    EXPECT_EQ(after.mid(1001), QByteArray(7, '\0'));

    // Now the file has 1000 bytes, already a multiple of eight, and must stay byte for byte the
    // same.
    c.pixelData.chop(1);
    const QByteArray even = serializeLogoFile(c);
    const QString evenPath = write("even.ovl", even);
    load(evenPath);
    ASSERT_TRUE(state.LogoFileLoaded);
    EXPECT_EQ(contents(evenPath), even);
}

TEST_F(LogoFileReaderTest, ReadOnlyLogoLoads)
{
    LogoFileContents c = sample::plainStill(2, 4);
    // 56 + 48 + 5 = 109 bytes, which would need 3 more to reach 112.
    c.pixelData = QByteArray(2 * 4 * 6 + 5, '\x01'); // its pixels and an odd tail that would need padding
    const QByteArray bytes = serializeLogoFile(c);
    const QString path = write("ro.ovl", bytes);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    load(path);
    EXPECT_TRUE(state.LogoFileLoaded);
    EXPECT_TRUE(box.calls().empty());
    // A privileged user can write to the file in spite of its permissions, and then padding may
    // take place; the bytes are compared only where writing is really barred.
    if (!QFileInfo(path).isWritable()) {
        EXPECT_EQ(contents(path), bytes);
    }
}

TEST_F(LogoFileReaderTest, NonLogoFilesAreRefusedUnchanged)
{
    QByteArray text = "Dear operator, this is a plain text file that happens to end in .ovl and is long enough.\n";
    QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452") + QByteArray(1001, '\x07');
    // The fixed seed gives the same noise in each run.
    std::mt19937 rng(7);
    QByteArray noise(1001, '\0');
    for (auto& b : noise)
        b = char(rng());
    // The length 6 is given because the fourth case contains a zero byte, at which a plain string
    // literal would end. It is a header cut short; the fifth case is an empty file.
    const QByteArray cases[] = {text, png, noise, QByteArray("OVL\x1A\0\2", 6), QByteArray()};
    int n = 0;
    for (const QByteArray& bytes : cases) {
        // Set beforehand, so that the check below proves the failed load cleared the flag.
        state.LogoFileLoaded = true;
        box.clear();
        const QString path = write(QStringLiteral("foreign%1.ovl").arg(n++), bytes);
        load(path);
        EXPECT_FALSE(state.LogoFileLoaded) << n;
        EXPECT_EQ(contents(path), bytes) << n;
        ASSERT_EQ(box.calls().size(), 1u) << n;
        EXPECT_EQ(box.last().request.icon, forms::vbExclamation);
        EXPECT_FALSE(reader.errorString().isEmpty());
        EXPECT_EQ(panel.lPrevInfo[0], QStringLiteral("Logo Not Selected"));
    }
    // One reset for each of the five refused files.
    EXPECT_EQ(host.resets, 5);
}

TEST_F(LogoFileReaderTest, LogosOfAnySizeAreReadBySections)
{
    // Sparse files: the logo's own bytes, then zeros as pixel data.
    const QByteArray logo = serializeLogoFile(sample::plainStill(2, 4));
    // Each entry holds the size before and after loading. 64 MiB is a multiple of eight and stays,
    // one byte more grows by 7, and 5 GiB does not fit in 32 bits, so sizes and offsets must be
    // 64-bit.
    const struct {
        qint64 size, padded;
    } sizes[] = {
        {64 * 1024 * 1024, 64 * 1024 * 1024},
        {64 * 1024 * 1024 + 1, 64 * 1024 * 1024 + 8},
        {qint64(5) * 1024 * 1024 * 1024, qint64(5) * 1024 * 1024 * 1024},
    };
    for (const auto& c : sizes) {
        box.clear();
        state.LogoFileLoaded = false;
        const QString path = write(QStringLiteral("big.ovl"), logo);
        // Growing the file fills it with zeros, which the reader sees as pixel data.
        ASSERT_TRUE(QFile::resize(path, c.size));
        load(path);
        EXPECT_TRUE(state.LogoFileLoaded) << c.size << " " << reader.errorString().toStdString();
        EXPECT_TRUE(box.calls().empty()) << c.size;
        EXPECT_EQ(panel.lPrevInfo[4], QStringLiteral(" 720"));
        EXPECT_EQ(QFileInfo(path).size(), c.padded) << c.size;
        QFile::remove(path);
    }

    // An animation of eleven 1080i full frames, as the HD animation writer lays it out.
    const QString path = dir.filePath(QStringLiteral("ANIM11.OVL"));
    const qint64 size = sample::writeLargeLogo(path, sample::hdAnimationHead(11), 11);
    ASSERT_GT(size, 64 * 1024 * 1024);
    const QByteArray before = sample::fileHash(path);
    load(path);
    ASSERT_TRUE(state.LogoFileLoaded) << reader.errorString().toStdString();
    EXPECT_TRUE(panel.cAnimation);
    EXPECT_EQ(panel.lPrevInfo[2], QStringLiteral(" 539"));
    EXPECT_EQ(panel.lPrevInfo[4], QStringLiteral(" 1920"));
    EXPECT_EQ(panel.lPrevInfo[6], QStringLiteral(" 600 Video Fields"));
    EXPECT_EQ(QFileInfo(path).size(), size);
    // Equal size and hash together show that a logo which needs no padding is not rewritten.
    EXPECT_EQ(sample::fileHash(path), before);
}

TEST_F(LogoFileReaderTest, HostileLengthsAreRefusedWithTheirReasonUnwritten)
{
    // Each file is sparse past its first bytes: over 64 MiB, as an animation is.
    const QByteArray head = serializeLogoFile(sample::hdAnimationHead(2));
    auto cases = sample::hostileSectionHeads(head);
    // Three bytes are left where a four-letter tag should begin.
    cases.push_back({"cut in a tag", head.left(SectionsOffset + 3), SectionsOffset + 3,
                     QStringLiteral("The Logo File ends inside a section tag.")});
    for (const auto& k : cases) {
        box.clear();
        state.LogoFileLoaded = true;
        const QString path = write(QStringLiteral("hostile.ovl"), k.bytes.left(k.size));
        // The listed size is applied after writing: the head keeps its bytes and the rest of the
        // file, if longer, is zeros.
        ASSERT_TRUE(QFile::resize(path, k.size));
        const QByteArray before = sample::fileEndsHash(path);
        load(path);
        EXPECT_FALSE(state.LogoFileLoaded) << k.name;
        EXPECT_EQ(reader.errorString(), k.reason) << k.name;
        ASSERT_EQ(box.calls().size(), 1u) << k.name;
        // The message ends with the same reason that errorString returns, so the user and the
        // caller learn the same thing.
        EXPECT_TRUE(box.last().request.text.endsWith(k.reason)) << k.name;
        EXPECT_EQ(QFileInfo(path).size(), k.size) << k.name;
        EXPECT_EQ(sample::fileEndsHash(path), before) << k.name;
    }
}

TEST_F(LogoFileReaderTest, FailedReadAfterASuccessClearsTheFlag)
{
    const QString path = write("gone.ovl", sample::bytes(sample::plainStill(4, 8)));
    load(path);
    ASSERT_TRUE(state.LogoFileLoaded);
    QFile::remove(path);
    load(path);
    EXPECT_FALSE(state.LogoFileLoaded);
    // The first load succeeded without a reset, so the single one comes from the missing file.
    EXPECT_EQ(host.resets, 1);

    // Out-of-range values take the failure path too.
    load(write("range.ovl", logoWith({}, PlacementBlock{0, 0, 0x9000, 720})));
    EXPECT_FALSE(state.LogoFileLoaded);
}

TEST_F(LogoFileReaderTest, FileNamesMustBeRoman)
{
    const QByteArray bytes = serializeLogoFile(sample::plainStill(2, 4)) + "x"; // would be padded
    // A control character, code 129, an accented letter and a kanji: one such character is enough
    // to refuse the whole name.
    for (const QString& name : {QStringLiteral("bad\x01name"), QStringLiteral("bad") + QChar(0x81),
                                QStringLiteral("caf") + QChar(0xE9), QStringLiteral("kanji") + QChar(0x6F22)}) {
        box.clear();
        const QString path = write(name + QStringLiteral(".ovl"), bytes);
        load(path);
        EXPECT_FALSE(state.LogoFileLoaded);
        ASSERT_EQ(box.calls().size(), 1u);
        EXPECT_EQ(box.last().request.text, QStringLiteral("File name: ") + name
                                               + QStringLiteral(" is not valid, it must be of type Roman, Please "
                                                                "consult your windows documentation for changing "
                                                                "filenames"));
        // The extra byte makes padding due, so unchanged contents prove that the name is checked
        // before the file is written.
        EXPECT_EQ(contents(path), bytes);
    }
    // A refused name does not reset the panel, unlike a file whose contents are refused.
    EXPECT_EQ(host.resets, 0);
    // Code 128 (the euro sign) passes.
    load(write(QStringLiteral("price") + QChar(0x20AC) + QStringLiteral(".ovl"), bytes));
    EXPECT_TRUE(state.LogoFileLoaded);
}

TEST_F(LogoFileReaderTest, TruncationAtEveryOffsetNeverCrashesNorDamagesTheFile)
{
    LogoFileContents c = sample::everySection(0, 2);
    // The loop does a full load for every length of the file, so leaving out the thumbnail keeps
    // their number small.
    c.thumbnail.reset();
    c.pixelData = QByteArray(16, '\x33');
    const QByteArray file = sample::bytes(c);
    const QString path = dir.filePath("cut.ovl");
    // Runs from the empty file up to and including the whole one.
    for (qsizetype cut = 0; cut <= file.size(); ++cut) {
        const QByteArray part = file.left(cut);
        {
            // The inner block closes the file, so its bytes are written out before the reader
            // opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(part);
        }
        load(path);
        const QByteArray after = contents(path);
        if (!state.LogoFileLoaded) {
            // A refused file must come back exactly as it was cut, without padding.
            ASSERT_EQ(after, part) << cut;
        } else {
            // A logo cut in its pixel data still reads; it only gets zero bytes appended.
            ASSERT_EQ(after.left(cut), part) << cut;
            ASSERT_EQ(after.size() % 8, 0) << cut;
            ASSERT_EQ(after.mid(cut), QByteArray(after.size() - cut, '\0')) << cut;
        }
    }
}

TEST_F(LogoFileReaderTest, TruncatedAndCorruptedThumbnailLogosFailCleanly)
{
    const QByteArray file = sample::bytes(sample::everySection(3, 3));
    // Every cut may either read or throw LogoFormatError; another exception type would escape the
    // handler and fail the test.
    for (qsizetype cut = 0; cut < file.size(); ++cut) {
        try {
            (void)readLogoBytes(file.left(cut));
        } catch (const LogoFormatError&) {
        }
    }
    // A thumbnail shorter than its picture is refused.
    LogoFileContents c = sample::everySection(3, 3);
    // Four bytes fewer than the thumbnail's size calls for, so the picture can't be filled.
    c.thumbnail->pixels.chop(4);
    EXPECT_THROW(readLogoBytes(serializeLogoFile(c)), LogoFormatError);
    c.thumbnail->Thumb_Standard = 9;
    EXPECT_THROW(readLogoBytes(serializeLogoFile(c)), LogoFormatError);

    // A fixed seed makes a failing round repeatable, and the round number in the messages tells
    // which one it was.
    std::mt19937 rng(99);
    const QString path = dir.filePath("noise.ovl");
    // Each round overwrites one to six bytes among the first 500, where the header and sections
    // lie. The file must be at least that long for the index to be valid.
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = file;
        for (int i = 0, n = 1 + int(rng() % 6); i < n; ++i)
            bad[qsizetype(rng() % 500)] = char(rng());
        if (rng() % 4 == 0)
            bad.chop(1 + qsizetype(rng() % 7)); // a length that needs padding
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bad);
        }
        load(path);
        const QByteArray after = contents(path);
        if (!state.LogoFileLoaded)
            ASSERT_EQ(after, bad) << round;
        else
            ASSERT_EQ(after.left(bad.size()), bad) << round;
    }
}

TEST(LogoFileReaderBytes, FontNameBytesToText)
{
    // The length 10 keeps the zeros inside the array. They are dropped wherever they stand and the
    // outer blanks trimmed; the blank before the last two zeros goes too, so trimming can't stop
    // at the zeros.
    EXPECT_EQ(BytesToString(QByteArray(" Ar\0ial \0\0", 10), true), QStringLiteral("Arial"));
    // With false as the second argument the bytes are ignored and the result is empty.
    EXPECT_EQ(BytesToString(QByteArray("Arial"), false), QString());
    // Byte 0xA9 becomes the character U+00A9, and a blank between characters is kept.
    EXPECT_EQ(BytesToString(QByteArray("\xA9 Co", 4), true), QStringLiteral("\u00A9 Co"));
}

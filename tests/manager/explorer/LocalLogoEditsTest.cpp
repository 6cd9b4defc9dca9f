/*
 * Runs the align, trim and clock-conversion edits on logo files in a temporary folder and checks
 * what they report and what they leave on disk. A test writes bytes with the fixture, passes the
 * path to an edit, takes the report from the fake message box and reads the file back. Refused
 * edits must leave the bytes as they were, which is tried on missing, foreign, cut, corrupted and
 * hands files. The fake box keeps its reports until it is cleared, so tests that count them clear
 * it first or count one exact text.
 */
#include "manager/explorer/LocalLogoEdits.h"

#include "tests/common/logofile/SampleLogo.h"

#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// A logo with THMB, ACLK, CLSP, CWND, TEMP and DCLK, a small thumbnail and a 100 wide logo in 720.
QByteArray realLogo()
{
    logofile::LogoFileContents c = sample::everySection(0, 2);
    c.sequence.reset();
    c.date.reset();
    // The byte count comes from the thumbnail's own standard, so the section's length and its
    // pixels agree.
    c.thumbnail->pixels = QByteArray(logofile::thumbnailSize(c.thumbnail->Thumb_Standard)->imageBytes(), '\x10');
    // At this width 20 lines need 20 * 100 * 3 = 6000 bytes, well within the 48000 set below, and
    // 620 of the 720 pixels stay free for moving the logo.
    c.placement->Logo_HDWidth = 100;
    // The pixels of its 20 lines at 3 bytes each, enough for them at the 800 pixels a test gives it.
    c.pixelData = QByteArray(20 * 800 * 3, '\x11');
    return sample::bytes(c);
}

class LocalLogoEditsTest : public ::testing::Test {
protected:
    // The default name makes repeated calls rewrite the same file. The QFile closes on return, so
    // the bytes are on disk before an edit opens the path.
    QString put(const QByteArray& bytes, const QString& name = QStringLiteral("a.ovl"))
    {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // A path that cannot be opened reads as empty, so a missing file or a folder can be compared
    // before and after an edit like a real file.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Comparing digests keeps a failure message at 32 bytes a side instead of a whole logo of more
    // than 48000.
    static QByteArray hash(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256); }

    QTemporaryDir dir;
    forms::FakeMessageBox box;
    // Declared after the box, so it is destroyed first and does not outlive the object it refers
    // to.
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
};

} // namespace

// The four edits run one after another on the same file. A trim decides the wording over the
// alignment: alignment 1 with trim 8 is reported as trimmed.
TEST_F(LocalLogoEditsTest, ResultsAreReportedInTheProgramsWords)
{
    const QString path = put(realLogo());
    AlignOrTrimLogo(path, 2, 0);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo a.ovl was Right aligned successfully."));
    EXPECT_EQ(box.last().request.icon, forms::vbInformation);
    AlignOrTrimLogo(path, 3, 0);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo a.ovl was Center aligned successfully."));
    AlignOrTrimLogo(path, 1, 8);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo a.ovl was trimmed successfully."));
    AlignOrTrimLogo(path, 0, 0);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo a.ovl was Non aligned successfully."));

    // Each failure gives its reason on the line after the headline.
    const QString missing = dir.filePath(QStringLiteral("missing.ovl"));
    // The name ends like a logo's, so the refusal has to come from the content.
    const QString foreign = put(QByteArray("BM not a logo"), QStringLiteral("b.ovl"));
    QByteArray cutBytes = realLogo();
    const logofile::LogoLayout layout = logofile::walkLogoFile(cutBytes);
    // Six bytes past the section's start keep the four-letter tag and two bytes of its length,
    // which gives the reason expected below.
    cutBytes.truncate(layout.find(logofile::tags::THMB)->offset + 6);
    const QString cut = put(cutBytes, QStringLiteral("c.ovl"));
    QByteArray wideBytes = realLogo();
    // The width is stored high byte first: 0x03 * 256 + 0x20 = 768 + 32 = 800. The pixel data is
    // long enough for that width, so the width itself is what gets refused.
    wideBytes[layout.placementOffset + 14] = 0x03; // HDWidth 800 in 720
    wideBytes[layout.placementOffset + 15] = 0x20;
    const QString wide = put(wideBytes, QStringLiteral("w.ovl"));
    // The headline tells the two kinds of failure apart: a path that is no readable file gives
    // "not aligned", while refused content gives "not aligned/trimmed".
    const struct {
        QString path;
        int alignment, trim;
        QString text;
    } failures[] = {
        {missing, 2, 0,
         QStringLiteral("Logo was not aligned successfully.\nThe file %1 cannot be found.").arg(missing)},
        {dir.path(), 2, 0, QStringLiteral("Logo was not aligned successfully.\n%1 is not a file.").arg(dir.path())},
        {foreign, 2, 0, QStringLiteral("Logo was not aligned/trimmed successfully.\nThe file is not a Logo File.")},
        {cut, 1, 4,
         QStringLiteral("Logo was not aligned/trimmed successfully.\nThe Logo File ends inside the length of its "
                        "THMB section.")},
        {wide, 2, 0,
         QStringLiteral("Logo was not aligned/trimmed successfully.\nThe logo does not fit inside its width.")},
    };
    for (const auto& f : failures) {
        const QByteArray before = read(f.path);
        AlignOrTrimLogo(f.path, f.alignment, f.trim);
        EXPECT_EQ(box.last().request.text, f.text);
        EXPECT_EQ(box.last().request.icon, forms::vbExclamation);
        EXPECT_EQ(read(f.path), before);
    }
    // The comparison in the loop sees empty bytes both times for this path, so it needs its own
    // check that no file was created.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(LocalLogoEditsTest, TwelveHourClockReports)
{
    const QString path = put(realLogo());
    EXPECT_TRUE(Convert_12HourClock(path, QStringLiteral("hh:MM AM")));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo converted to 12-Hour clock"));
    EXPECT_EQ(box.last().request.icon, forms::vbInformation);

    // The sample keeps its other sections, so the absent digital clock is the reason for this
    // refusal.
    logofile::LogoFileContents noClock = sample::everySection(0, 2);
    noClock.digitalClock.reset();
    const QByteArray plain = sample::bytes(noClock);
    const QString none = put(plain, QStringLiteral("none.ovl"));
    EXPECT_FALSE(Convert_12HourClock(none, QStringLiteral("hh:MM AM")));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo none.ovl has no digital clock to convert."));
    EXPECT_EQ(box.last().request.icon, forms::vbExclamation);
    EXPECT_EQ(read(none), plain);
    // The box has not been cleared in this test, so the count covers both calls so far: the first
    // converted, the second did not.
    EXPECT_EQ(box.texts().count(QStringLiteral("Logo converted to 12-Hour clock")), 1);

    // The blank ends the hex escape, so the length 9 is made of three letters, the byte 0x1B, the
    // blank and four letters.
    const QString foreign = put(QByteArray("OVL\x1B rest", 9), QStringLiteral("c.ovl"));
    EXPECT_FALSE(Convert_12HourClock(foreign, QStringLiteral("hh:MM")));
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Logo was not converted successfully.\nThe file is not a Logo File."));
    const QString missing = dir.filePath(QStringLiteral("missing.ovl"));
    EXPECT_FALSE(Convert_12HourClock(missing, QStringLiteral("hh:MM")));
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Logo was not converted successfully.\nThe file %1 cannot be found.").arg(missing));
}

TEST_F(LocalLogoEditsTest, TruncatedAndCorruptedLogosAreRefusedUntouched)
{
    const QByteArray file = realLogo();
    const logofile::LogoLayout layout = logofile::walkLogoFile(file);
    // The first length that holds the whole placement block. Every shorter prefix, from the empty
    // file up to needed - 1 bytes, must be refused by both edits.
    const qsizetype needed = layout.placementOffset + logofile::PlacementBlockSize;
    for (qsizetype cut = 0; cut < needed; ++cut) {
        const QByteArray part = file.left(cut);
        const QString path = put(part);
        // Cleared for each length, so that the texts hold exactly one report from each of the two
        // edits, in call order.
        box.clear();
        AlignOrTrimLogo(path, 2, 0);
        Convert_12HourClock(path, QStringLiteral("hh:MM AM"));
        const QStringList texts = box.texts();
        ASSERT_EQ(texts.size(), 2) << cut;
        // The headline, then the walk's reason.
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Logo was not aligned/trimmed successfully.\n"))) << cut;
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Logo was not converted successfully.\n"))) << cut;
        // The part after the first line break is the reason. The headlines differ, but both edits
        // must give the same reason for the same bytes.
        EXPECT_EQ(texts[0].section(u'\n', 1), texts[1].section(u'\n', 1)) << cut;
        EXPECT_EQ(hash(read(path)), hash(part)) << cut;
    }

    // Random corruptions: an edit either reports success or fails leaving the file as it was.
    std::mt19937 rng(20261215);
    // The fixed seed repeats the same 300 files on every run, so a round number in a failure is
    // enough to reproduce it.
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = file;
        // Changes one to six bytes, all before the end of the placement block. Positions may
        // repeat and a byte may draw its old value, so a round can also leave the file intact.
        for (int i = 0, n = 1 + int(rng() % 6); i < n; ++i)
            bad[qsizetype(rng() % std::uint32_t(needed))] = char(rng());
        const QString path = put(bad);
        box.clear();
        AlignOrTrimLogo(path, 1, 4);
        if (box.last().request.icon == forms::vbExclamation) {
            EXPECT_EQ(hash(read(path)), hash(bad)) << round;
        }
        // Holds for both outcomes: a successful edit changes bytes but not the length.
        EXPECT_EQ(read(path).size(), bad.size());
    }
}

// Hands files of the three clock formats, as the format's writer makes them: every edit of the
// Logo Alignment menu refuses them in words that say why and leaves every byte (the hour hand's
// key level at bytes 26-27 among them); Convert to 12 hours finds no clock to convert.
TEST_F(LocalLogoEditsTest, HandsFilesAreRefusedByEveryAlignmentEdit)
{
    for (std::uint8_t format : {0, 1, 2}) {
        SCOPED_TRACE(int(format));
        logofile::AnalogClockSection clock;
        clock.clockFormat = format;
        clock.radius = 4;
        clock.hourSteps = 2;
        clock.minuteSteps = 2;
        clock.secondSteps = format == 2 ? 2 : 0;
        clock.hourColour = {0x0200, 0x0100, 0x0100, logofile::HandsKeyLevel};
        // The length is computed from the same radius and steps as the section, so images and
        // header agree; the second hand has steps in format 2 alone.
        clock.handImages = QByteArray(int(logofile::handImageBytes(4, 2, 2, clock.secondSteps)), '\x7F');
        const QByteArray bytes = logofile::handsFileBytes(clock);
        // Shows that the bytes are a well-formed hands file, so the refusals below are about its
        // kind and not about damage.
        ASSERT_EQ(logofile::decodeHandsFile(bytes), clock);
        const QString path = put(bytes, QStringLiteral("hands.ovh"));
        for (const auto& [alignment, trim] :
             {std::pair{1, 0}, std::pair{2, 0}, std::pair{3, 0}, std::pair{1, 4}, std::pair{1, 8}}) {
            // Packs both values into one number: alignment 2 without trim shows as 200, alignment
            // 1 with trim 8 as 108.
            SCOPED_TRACE(alignment * 100 + trim);
            AlignOrTrimLogo(path, alignment, trim);
            EXPECT_EQ(box.last().request.text,
                      QStringLiteral("Logo was not aligned/trimmed successfully.\nThe file is a Hands File, not a Logo "
                                     "File: only logo files are aligned or trimmed."));
            EXPECT_EQ(box.last().request.icon, forms::vbExclamation);
            EXPECT_EQ(read(path), bytes);
        }
        EXPECT_FALSE(Convert_12HourClock(path, QStringLiteral("hh:MM AM")));
        EXPECT_EQ(box.last().request.text, QStringLiteral("Logo hands.ovh has no digital clock to convert."));
        EXPECT_EQ(read(path), bytes);
        // A refused edit must not leave a journal beside the file either.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    }
}

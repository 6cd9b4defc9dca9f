/*
 * Checks readThumbnailHead and clsThumbProcess on logo heads made from sample sections and then
 * changed byte by byte. Many tests read the same bytes twice, through a file with
 * readLocalLogoHead and straight from memory as a download, because the two sources treat some
 * words and colours differently. Each read yields a record with its pixels, no record without an
 * error, or no record with an error and a reason. The tests then pin the byte offsets, the length
 * rules and the reader's state between reads, and end with random damage that must never give a
 * record with too few pixels.
 */
#include "manager/model/ThumbnailReader.h"

#include "tests/common/logofile/SampleLogo.h"

#include "platform/forms/ImageList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace logofile;

// A logo of the standard whose THMB is followed by an analog clock.
QByteArray logoBytes(int standard, int radius = 20)
{
    LogoFileContents c = sample::everySection(standard, radius);
    c.sequence.reset();
    return sample::bytes(c);
}

// Words in the head are stored high byte first.
void putWord(QByteArray& b, qsizetype at, std::uint8_t high, std::uint8_t low)
{
    b[at] = char(high);
    b[at + 1] = char(low);
}

// Reads a head both ways: from a file written with it and as downloaded bytes.
struct BothReads {
    ThumbnailRead file;
    ThumbnailRead memory;
};

class ThumbnailReaderTest : public ::testing::Test {
protected:
    BothReads readBoth(const QByteArray& bytes)
    {
        // The file is written afresh for each call and closed before it is read, so no bytes of a
        // longer earlier head remain. Only the file read is given a path, which is why its record
        // alone carries one.
        const QString path = dir.filePath(QStringLiteral("logo.ovl"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        return {readThumbnailHead(readLocalLogoHead(path), ThumbSource::File, QStringLiteral("logo.ovl"), path),
                readThumbnailHead(bytes, ThumbSource::Memory, QStringLiteral("logo.ovl"))};
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ThumbnailReaderTest, RecordOfTheThumbnailSection)
{
    const QByteArray file = logoBytes(0);
    const ThumbnailRead r = readThumbnailHead(file, ThumbSource::Memory, QStringLiteral("a.ovl"));
    ASSERT_TRUE(r.info) << r.failure.toStdString();
    EXPECT_EQ(r.error, ThumbNoError);
    const clsThumbnailInfo& i = *r.info;
    EXPECT_EQ(i.FileName, QStringLiteral("a.ovl"));
    // No path was passed for these in-memory bytes, so the record's path stays empty.
    EXPECT_EQ(i.Path, QString());
    EXPECT_EQ(i.Logo_Type, 2);
    EXPECT_EQ(i.Logo_FadIn, 30);
    EXPECT_EQ(i.Logo_Hold, 600);
    EXPECT_EQ(i.Logo_FadeOut, 45);
    EXPECT_EQ(i.Logo_MaxLevel, 33);
    EXPECT_EQ(i.Thumb_Standard, 0);
    EXPECT_EQ(i.Thumb_Type, 3);
    EXPECT_EQ(i.Logo_Top, 76);
    EXPECT_EQ(i.Logo_Position, -24);
    EXPECT_EQ(i.Logo_HDWidth, 48);
    EXPECT_EQ(i.Logo_GPI, 2);
    EXPECT_EQ(i.Logo_Quick, 7);
    EXPECT_EQ(i.Temperature_Exists, 1);
    EXPECT_EQ(i.Temperature_Vertical, -10);
    EXPECT_EQ(i.Temperature_Color, 0x00FF8040);
    EXPECT_EQ(i.Temperature_FontName, QStringLiteral("Arial"));
    EXPECT_EQ(i.DClock_FontName, QStringLiteral("Utopia-Regular"));
    EXPECT_EQ(i.DClock_OffsetFlag, 1);
    EXPECT_EQ(i.DClock_MinuteOffset, 30);
    EXPECT_EQ(i.ACLK_Raduis, 20);
    EXPECT_EQ(i.ACLK_HourColor, 0xFFFFFF);
    // Standard 0 is 143 x 95: 429 bytes a row padded to 432, times 95 rows.
    EXPECT_EQ(r.pixels.size(), 41040);
}

TEST_F(ThumbnailReaderTest, HeadOfADownloadReadsAsTheWholeFile)
{
    const QByteArray file = logoBytes(2);
    const QByteArray head = file.left(ThumbnailHeadLimit);
    const ThumbnailRead whole = readThumbnailHead(file, ThumbSource::Memory, QStringLiteral("hd.ovl"));
    const ThumbnailRead part = readThumbnailHead(head, ThumbSource::Memory, QStringLiteral("hd.ovl"));
    ASSERT_TRUE(whole.info);
    ASSERT_TRUE(part.info) << part.failure.toStdString();
    EXPECT_EQ(*part.info, *whole.info);
    EXPECT_EQ(part.pixels, whole.pixels);
    EXPECT_EQ(part.pixels.size(), 96480);

    // A local file reads only the thumbnail section.
    const QString path = dir.filePath(QStringLiteral("hd.ovl"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    // The section's data starts at 36 and holds 140 bytes of fields before the pixels: 36 + 140 +
    // 96480 = 96656. Whatever follows the thumbnail in the logo is not read.
    EXPECT_EQ(readLocalLogoHead(path).size(), 96656);

    // A head cut inside the thumbnail has none.
    for (qsizetype cut : {qsizetype(30), qsizetype(40), qsizetype(175), qsizetype(96655)}) {
        const ThumbnailRead r = readThumbnailHead(file.left(cut), ThumbSource::Memory, QStringLiteral("hd.ovl"));
        EXPECT_FALSE(r.info) << cut;
        EXPECT_EQ(r.error, ThumbReadFailed) << cut;
    }
}

TEST_F(ThumbnailReaderTest, ForeignFilesAndLogosWithoutThumbnail)
{
    QByteArray file = logoBytes(0, 2);
    QByteArray wrongMarker = file;
    wrongMarker[3] = 0x1B;
    QByteArray wrongName = file;
    wrongName[2] = 'X';
    for (const QByteArray& bad : {wrongMarker, wrongName, QByteArray("BM"), QByteArray()}) {
        const BothReads r = readBoth(bad);
        EXPECT_EQ(r.file.error, ThumbNotLogoFile);
        EXPECT_EQ(r.memory.error, ThumbNotLogoFile);
        EXPECT_FALSE(r.file.info || r.memory.info);
    }
    // A proper logo without a thumbnail is no failure: there is no record, but no error either.
    // Callers must tell this case from a failed read by the error value.
    const BothReads plain = readBoth(sample::bytes(sample::plainStill(4, 8)));
    EXPECT_EQ(plain.file.error, ThumbNoError);
    EXPECT_EQ(plain.memory.error, ThumbNoError);
    EXPECT_FALSE(plain.file.info || plain.memory.info);

    const ThumbnailRead missing =
        readThumbnailHead(readLocalLogoHead(dir.filePath(QStringLiteral("none.ovl"))), ThumbSource::File, {});
    EXPECT_FALSE(missing.info);
}

// The bytes from 8 to 27 are passed over whatever their tag: a logo whose effects section is
// tagged "EFCT" (or anything else) reads the same record and pixels as the one tagged "FAD4",
// from a file and from a downloaded head.
TEST_F(ThumbnailReaderTest, AnyEffectsTagBeforeTheThumbnailIsPassedOver)
{
    const QByteArray fad4 = logoBytes(0);
    ASSERT_EQ(fad4.mid(8, 4), QByteArray("FAD4"));
    const BothReads truth = readBoth(fad4);
    ASSERT_TRUE(truth.file.info && truth.memory.info) << truth.file.failure.toStdString();
    for (const char* tag : {"EFCT", "XXXX", "\0\0\0\0"}) {
        SCOPED_TRACE(tag);
        QByteArray other = fad4;
        // The length is given because the last tag is four NUL bytes, which a plain C string would
        // end at once.
        other.replace(8, 4, QByteArray(tag, 4));
        const BothReads r = readBoth(other);
        ASSERT_TRUE(r.file.info) << r.file.failure.toStdString();
        ASSERT_TRUE(r.memory.info) << r.memory.failure.toStdString();
        EXPECT_EQ(r.file.error, ThumbNoError);
        EXPECT_EQ(*r.file.info, *truth.file.info);
        EXPECT_EQ(*r.memory.info, *truth.memory.info);
        EXPECT_EQ(r.file.pixels, truth.file.pixels);
        EXPECT_EQ(r.memory.pixels, truth.memory.pixels);
        // A head cut inside the thumbnail still fails, and nothing after it is read.
        const BothReads cut = readBoth(other.left(200));
        EXPECT_EQ(cut.file.error, ThumbReadFailed);
        EXPECT_EQ(cut.memory.error, ThumbReadFailed);
        // The section's length is held in bytes 32 to 35, highest first, and counts from offset
        // 36. Three stray bytes after that end are too few for another section and must not spoil
        // the thumbnail.
        const qsizetype thumbEnd = 36 + qsizetype(std::uint8_t(other[32])) * 16777216 + std::uint8_t(other[33]) * 65536
                                   + std::uint8_t(other[34]) * 256 + std::uint8_t(other[35]);
        const BothReads head = readBoth(other.left(thumbEnd) + QByteArray(3, '\xFF'));
        EXPECT_TRUE(head.memory.info) << head.memory.failure.toStdString();
    }
}

TEST_F(ThumbnailReaderTest, WordsOfBothSources)
{
    QByteArray file = logoBytes(0, 2);
    // The words are signed: 0xFFF6 is 65526 - 65536 = -10, and 0x012C is 256 + 44 = 300.
    putWord(file, 48, 0xFF, 0xF6); // Logo_Position
    putWord(file, 68, 0x01, 0x2C); // Temperature_Vertical
    BothReads r = readBoth(file);
    ASSERT_TRUE(r.file.info && r.memory.info);
    for (const auto& info : {*r.file.info, *r.memory.info}) {
        EXPECT_EQ(info.Logo_Position, -10);
        EXPECT_EQ(info.Temperature_Vertical, 300);
    }
    EXPECT_EQ(r.file.info->Path, dir.filePath(QStringLiteral("logo.ovl")));

    // A Logo_Top with high byte 0xFF: negative from a file, refused from a download.
    putWord(file, 44, 0xFF, 0xFE);
    r = readBoth(file);
    ASSERT_TRUE(r.file.info);
    EXPECT_EQ(r.file.info->Logo_Top, -2);
    EXPECT_FALSE(r.memory.info);
    EXPECT_EQ(r.memory.error, ThumbReadFailed);

    // High bytes 128 to 254 fail both.
    putWord(file, 44, 0x80, 0x00);
    r = readBoth(file);
    EXPECT_EQ(r.file.error, ThumbReadFailed);
    EXPECT_EQ(r.memory.error, ThumbReadFailed);

    // A colour's fourth byte is kept from a file only.
    file = logoBytes(0, 2);
    // The colour at 72 is held lowest byte first, so its fourth byte becomes the top one: 0x12
    // over FF8040 from a file, and cleared to zero from a download.
    file[72 + 3] = char(0x12);
    r = readBoth(file);
    EXPECT_EQ(r.file.info->Temperature_Color, 0x12FF8040);
    EXPECT_EQ(r.memory.info->Temperature_Color, 0x00FF8040);
}

TEST_F(ThumbnailReaderTest, TransparencyAndFontNames)
{
    struct Case {
        std::uint8_t type;
        std::uint16_t raw;
        int percent;
    };
    // The expected values follow 100 - raw * 100 / full, rounded, where full is 512 for types 0
    // and 1 and 2048 for type 2. Type 1 with 64 gives 87.5, so 88; 1537 gives about -200.2, so
    // -200, which shows that the result isn't held to 0 and above.
    for (const Case& c : {Case{2, 2048, 0}, Case{0, 256, 50}, Case{1, 64, 88}, Case{1, 1537, -200}, Case{2, 0, 100},
                          Case{2, 1024, 50}}) {
        QByteArray file = logoBytes(0, 2);
        putWord(file, 4, 0, c.type);
        putWord(file, 20, std::uint8_t(c.raw >> 8), std::uint8_t(c.raw));
        const ThumbnailRead r = readThumbnailHead(file, ThumbSource::Memory, {});
        ASSERT_TRUE(r.info);
        EXPECT_EQ(r.info->Logo_MaxLevel, c.percent) << c.raw;
    }
    QByteArray file = logoBytes(0, 2);
    // The name fields are 32 bytes wide. A NUL inside the name is dropped and does not end it, and
    // outer blanks are trimmed, so the second field, made of blanks and NULs, comes out empty.
    file.replace(76, 32, QByteArray(" Ar\0ial", 7) + QByteArray(25, '\0'));
    file.replace(120, 32, QByteArray(" \0 ", 3) + QByteArray(29, '\0'));
    const ThumbnailRead r = readThumbnailHead(file, ThumbSource::Memory, {});
    ASSERT_TRUE(r.info);
    EXPECT_EQ(r.info->Temperature_FontName, QStringLiteral("Arial"));
    EXPECT_EQ(r.info->DClock_FontName, QString());
}

TEST_F(ThumbnailReaderTest, PixelCountFromTheLengthAndTheStandard)
{
    // Exactly the picture's bytes (S = 0, L = 140 + N), and extra bytes after them.
    for (qsizetype extra : {0, 4, 1000}) {
        LogoFileContents c = sample::everySection(3, 2);
        c.thumbnail->pixels.append(QByteArray(extra, '\x7F'));
        const ThumbnailRead r = readThumbnailHead(sample::bytes(c), ThumbSource::Memory, {});
        ASSERT_TRUE(r.info) << extra;
        // Bytes beyond the picture are kept with the pixels, so callers may get more than the 480
        // * 89 = 42720 bytes that standard 3 needs, but never fewer.
        EXPECT_EQ(r.pixels.size(), 42720 + extra);
    }
    // Fewer pixels than the picture needs, none at all, a pad count above the pixels, a
    // length with its top bit set, and a standard without a thumbnail size.
    auto variant = [](auto change) {
        LogoFileContents c = sample::everySection(3, 2);
        QByteArray b;
        change(c, b);
        return b;
    };
    const QByteArray heads[] = {
        variant([](LogoFileContents& c, QByteArray& b) {
            c.thumbnail->pixels.chop(1);
            b = sample::bytes(c);
        }),
        variant([](LogoFileContents& c, QByteArray& b) {
            c.thumbnail->pixels.clear();
            b = sample::bytes(c);
        }),
        variant([](LogoFileContents& c, QByteArray& b) {
            b = sample::bytes(c);
            b[39] = char(0xFF);
        }),
        variant([](LogoFileContents& c, QByteArray& b) {
            b = sample::bytes(c);
            b[32] = char(0x80);
        }),
        variant([](LogoFileContents& c, QByteArray& b) {
            c.thumbnail->Thumb_Standard = 4;
            b = sample::bytes(c);
        }),
    };
    // Each of these must fail with a reason in words as well as the error value, unlike a logo
    // that simply has no thumbnail.
    for (const QByteArray& head : heads) {
        const ThumbnailRead r = readThumbnailHead(head, ThumbSource::Memory, {});
        EXPECT_FALSE(r.info);
        EXPECT_EQ(r.error, ThumbReadFailed);
        EXPECT_FALSE(r.failure.isEmpty());
    }
}

TEST_F(ThumbnailReaderTest, ReaderKeepsOnlyThePixelsAndStartsEachReadAfresh)
{
    forms::ImageList list;
    clsThumbProcess reader;
    reader.setControlToUse(ThumbToImageList);
    reader.setImgList(&list);
    reader.setFileName(QStringLiteral("a.ovl"));
    reader.setThumbnailData(logoBytes(1, 2));
    const auto info = reader.GetThumbnailData2();
    ASSERT_TRUE(info);
    EXPECT_TRUE(reader.HasThumbnail());
    EXPECT_EQ(reader.ThumbnailData().size(), 49248);
    ASSERT_TRUE(list.exists(QStringLiteral("a.ovl")));
    EXPECT_EQ(list.find(QStringLiteral("a.ovl"))->tag, QStringLiteral("THUMB"));

    QStringList debug;
    reader.debugLine = [&](const QString& line) { debug << line; };
    // One hundred bytes end inside the section's fields. The failed read must clear the pixels and
    // the flag left by the good read before it, and report itself in exactly one debug line.
    reader.setThumbnailData(logoBytes(1, 2).left(100));
    EXPECT_FALSE(reader.GetThumbnailData2());
    EXPECT_FALSE(reader.HasThumbnail());
    EXPECT_EQ(reader.ThumbError(), ThumbReadFailed);
    EXPECT_TRUE(reader.ThumbnailData().isEmpty());
    ASSERT_EQ(debug.size(), 1);
    EXPECT_TRUE(debug[0].startsWith(QStringLiteral("Error GetThumbnail# 1001 ")));

    reader.setFileName(QStringLiteral("b.ovl"));
    reader.setThumbnailData(sample::bytes(sample::plainStill(4, 8)));
    // The error of the previous read must not linger: a logo without a thumbnail sets it back to
    // none.
    EXPECT_FALSE(reader.GetThumbnailData2());
    EXPECT_EQ(reader.ThumbError(), ThumbNoError);

    // A second thumbnail under the same key replaces the first.
    reader.setFileName(QStringLiteral("a.ovl"));
    reader.setThumbnailData(logoBytes(3, 2));
    EXPECT_TRUE(reader.GetThumbnailData2());
    EXPECT_EQ(list.count(), 1);
}

TEST_F(ThumbnailReaderTest, HostileHeadsNeverReadPastTheirEnd)
{
    const QByteArray file = logoBytes(0, 2);
    // With standard 0 the thumbnail ends at 36 + 140 + 41040 = 41216, so no cut below 400 can give
    // a record.
    for (qsizetype cut = 0; cut < 400; ++cut)
        EXPECT_FALSE(readThumbnailHead(file.left(cut), ThumbSource::Memory, {}).info) << cut;
    // A fixed seed makes the same damaged heads in each run, so a failing round can be repeated.
    std::mt19937 rng(1400);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bad = file.left(qsizetype(rng() % std::uint32_t(file.size())));
        // One to six bytes are changed, within the first 200, because the tags, lengths and fields
        // lie there. A change among the pixels alone could hardly affect the parsing.
        for (int i = 0, n = 1 + int(rng() % 6); i < n && !bad.isEmpty(); ++i)
            bad[qsizetype(rng() % std::uint32_t(std::min<qsizetype>(bad.size(), 200)))] = char(rng());
        const ThumbnailRead r = readThumbnailHead(bad, ThumbSource::File, {});
        if (r.info) {
            // Some damaged heads are still accepted. What must hold for them is that the standard
            // has a size and that the pixels cover it, since the code that builds a picture relies
            // on both.
            EXPECT_GE(r.pixels.size(), thumbnailSize(r.info->Thumb_Standard)->imageBytes());
        }
    }
}

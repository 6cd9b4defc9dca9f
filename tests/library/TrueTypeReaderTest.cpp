// The TrueType file reader against the pinned fonts, fontconfig's own reading of them, and
// hand-made and damaged files.
#include "library/clsFontPreview.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/vb/VbError.h"
#include "tests/library/FontFixtures.h"
#include "tests/library/ManyNamesFont.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <random>

using namespace orvanetalun;
using fontfixtures::NameSpec;
using fontfixtures::utf16be;

namespace {

struct FcScanNames {
    QString postscript;
    QString fullName;
};

// What fc-scan reports for one file.
FcScanNames fcScan(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("fc-scan"),
            {QStringLiteral("--format"), QStringLiteral("%{postscriptname}\t%{fullname[0]}"), file});
    p.waitForFinished(testsupport::kEventWaitMs);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\t'));
    // The format has one tab, so a good answer splits into two parts; if fc-scan is missing or
    // fails, the empty output splits into one part and empty names are returned.
    if (parts.size() != 2)
        return {};
    return {parts[0], parts[1]};
}

// fsSelection of the file as FreeType reads it.
int freetypeSelection(const QString& file)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return -1;
    FT_Face face = nullptr;
    // -1 stands for a file that could not be opened or has no OS/2 table; a real fsSelection is an
    // unsigned 16-bit value and is never negative.
    int result = -1;
    if (FT_New_Face(lib, QFile::encodeName(file).constData(), 0, &face) == 0) {
        // The table belongs to the face, so its field is copied out before FT_Done_Face releases
        // it.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2)
            result = os2->fsSelection;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return result;
}

class TrueTypeReaderTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        EXPECT_TRUE(fontfixtures::writeFile(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(TrueTypeReaderTest, PinnedFontsMatchFcScanAndSelectionBits)
{
    const QStringList files = fontfixtures::pinnedFontFiles();
    ASSERT_GE(files.size(), 30) << "fonts-dejavu-core and fonts-liberation2 must be installed";
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        clsFontPreview reader;
        reader.setLocalID(1033);
        reader.setFontFile(file);
        EXPECT_TRUE(reader.ValidTrueTypeFile());
        const FcScanNames fc = fcScan(file);
        EXPECT_EQ(reader.PostscriptName(), fc.postscript);
        EXPECT_EQ(reader.FullName(), fc.fullName);
        const int selection = freetypeSelection(file);
        // Has to stop here on -1: every bit of it is set, so the checks below would read it as a
        // font with all four styles.
        ASSERT_GE(selection, 0);
        EXPECT_EQ(reader.Italic(), (selection & 0x01) != 0);
        EXPECT_EQ(reader.Underlined(), (selection & 0x02) != 0);
        EXPECT_EQ(reader.StrikeOut(), (selection & 0x10) != 0);
        EXPECT_EQ(reader.Bold(), (selection & 0x20) != 0);
        // Installed fonts resolve under their family name and are not registered again.
        EXPECT_TRUE(reader.Installed());
        EXPECT_EQ(reader.FaceName(), reader.FamilyName());
    }
}

TEST_F(TrueTypeReaderTest, StyleBitsAndNamesOfHandMadeFile)
{
    auto names = fontfixtures::microsoftNames("Orvane Handmade", "Bold Italic", "Orvane Handmade Bold Italic",
                                              "OrvaneHandmade-BoldItalic");
    names.push_back({3, 1, 1033, 0, utf16be("(c) nobody")});
    names.push_back({3, 1, 1033, 7, utf16be("")});
    clsFontPreview reader;
    reader.setFontFile(write("hand.ttf", fontfixtures::buildTrueType(names, 0x0021)));
    EXPECT_TRUE(reader.ValidTrueTypeFile());
    EXPECT_TRUE(reader.Bold());
    EXPECT_TRUE(reader.Italic());
    EXPECT_FALSE(reader.Underlined());
    EXPECT_FALSE(reader.StrikeOut());
    EXPECT_FALSE(reader.styleBit(16));
    EXPECT_FALSE(reader.styleBit(-1));
    EXPECT_EQ(reader.FamilyName(), "Orvane Handmade");
    EXPECT_EQ(reader.SubFamilyName(), "Bold Italic");
    EXPECT_EQ(reader.FullName(), "Orvane Handmade Bold Italic");
    EXPECT_EQ(reader.PostscriptName(), "OrvaneHandmade-BoldItalic");
    EXPECT_EQ(reader.Copyright(), "(c) nobody");
    EXPECT_EQ(reader.Trademark(), "");     // a record of length 0
    EXPECT_EQ(reader.VersionString(), ""); // no record at all
    EXPECT_FALSE(reader.Installed());
    EXPECT_EQ(reader.FaceName(), ""); // no such face, and not a font the system can load

    clsFontPreview plain;
    // With no OS/2 table the file still counts as valid TrueType, and the four styles read as off.
    plain.setFontFile(write("noos2.ttf", fontfixtures::buildTrueType(names, std::nullopt)));
    EXPECT_TRUE(plain.ValidTrueTypeFile());
    EXPECT_FALSE(plain.Bold() || plain.Italic() || plain.Underlined() || plain.StrikeOut());
}

TEST_F(TrueTypeReaderTest, LanguageSelection)
{
    // The order matters: the Italian record stands last so that a language with no record of its
    // own, such as 1036, ends on it, and the Macintosh record shows that it isn't chosen while
    // Microsoft ones exist.
    std::vector<NameSpec> names = {
        {1, 0, 0, 4, QByteArray("Mac Name")},
        {3, 1, 1033, 4, utf16be("English Name")},
        {3, 1, 1031, 4, utf16be("Deutscher Name")},
        {3, 1, 1040, 4, utf16be("Nome Italiano")},
    };
    const QString path = write("langs.ttf", fontfixtures::buildTrueType(names, 0));
    const struct {
        uint32_t lcid;
        const char* expected;
    } cases[] = {
        {1031, "Deutscher Name"},
        {1033, "English Name"},
        {1036, "Nome Italiano"}, // none in French: the last Microsoft record
    };
    for (const auto& c : cases) {
        clsFontPreview reader;
        reader.setLocalID(c.lcid);
        reader.setFontFile(path);
        EXPECT_EQ(reader.FullName(), QString::fromUtf8(c.expected)) << c.lcid;
        EXPECT_EQ(reader.LocalID(), int32_t(c.lcid));
    }
}

TEST_F(TrueTypeReaderTest, StringDecoding)
{
    std::vector<NameSpec> names = {
        // Macintosh records only: 8-bit text; the first non-empty one of an identifier wins.
        {1, 0, 0, 1, QByteArray("")},
        {1, 0, 0, 1, QByteArray("Caf\xE9")},
        {1, 0, 0, 1, QByteArray("Later")},
        // UTF-16 big-endian, also with an odd byte count (the odd byte is dropped).
        {1, 0, 0, 4, utf16be("Arial")},
        {1, 0, 0, 6, utf16be("Odd") + QByteArray("\x41", 1)},
        // Microsoft records are UTF-16 even when their first byte is not 0.
        {3, 1, 1033, 3, utf16be(QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"))},
    };
    clsFontPreview reader;
    reader.setFontFile(write("decode.ttf", fontfixtures::buildTrueType(names, 0)));
    // Byte E9 becomes U+00E9 as in Latin-1; in the Mac Roman set it would be another letter. The
    // empty record ahead of it is passed over, and "Later" comes too late.
    EXPECT_EQ(reader.FamilyName(), QString::fromUtf8("Caf\xc3\xa9"));
    EXPECT_EQ(reader.FullName(), "Arial");
    EXPECT_EQ(reader.FullName().size(), 5);
    EXPECT_EQ(reader.PostscriptName(), "Odd");
    // The text is stored as 4E 2D 65 87, so its first byte alone would not give it away as UTF-16;
    // the platform number 3 does.
    EXPECT_EQ(reader.UniqueIdentifier(), QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"));
}

TEST_F(TrueTypeReaderTest, MissingPathsAndNonFonts)
{
    clsFontPreview reader;
    reader.setFontFile(dir.filePath("absent.ttf"));
    EXPECT_EQ(reader.FontFile(), "");
    reader.setFontFile(dir.path());
    EXPECT_EQ(reader.FontFile(), "");
    EXPECT_EQ(testsupport::vbErrorNumber([&] { reader.FullName(); }), vb::ErrSubscript);

    // A pipe is never opened (opening it would wait for a writer).
    const QString fifo = dir.filePath("pipe.ttf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    reader.setFontFile(fifo);
    EXPECT_EQ(reader.FontFile(), "");

    // A text file named .ttf: read, found not to be TrueType, and the face name resolution fails.
    const QString text = write("notes.ttf", QByteArray("just some text, not a font at all\n"));
    clsFontPreview other;
    EXPECT_EQ(testsupport::vbErrorNumber([&] { other.setFontFile(text); }), vb::ErrSubscript);
    // The error leaves the path set: FontFile already names the rejected file when setFontFile
    // fails.
    EXPECT_EQ(other.FontFile(), text);
    EXPECT_FALSE(other.ValidTrueTypeFile());

    // A wrong magic number: not TrueType, no names read.
    const auto names = fontfixtures::microsoftNames("A", "B", "C", "D");
    const QString badMagic = write("magic.ttf", fontfixtures::buildTrueType(names, 0, 0x12345678));
    clsFontPreview third;
    EXPECT_EQ(testsupport::vbErrorNumber([&] { third.setFontFile(badMagic); }), vb::ErrSubscript);
    EXPECT_FALSE(third.ValidTrueTypeFile());
    EXPECT_EQ(testsupport::vbErrorNumber([&] { third.PostscriptName(); }), vb::ErrSubscript);
}

TEST_F(TrueTypeReaderTest, AFileReadAfterAnotherKeepsNothingOfIt)
{
    clsFontPreview reader;
    reader.setFontFile(fontfixtures::dejaVuSans());
    ASSERT_EQ(reader.PostscriptName(), "DejaVuSans");
    const QString badMagic =
        write("magic.ttf", fontfixtures::buildTrueType(fontfixtures::microsoftNames("A", "B", "C", "D"), 0, 1));
    // The failed load has to clear the names of the first font, or the next call would still
    // answer DejaVuSans.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { reader.setFontFile(badMagic); }), vb::ErrSubscript);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { reader.PostscriptName(); }), vb::ErrSubscript);
}

TEST_F(TrueTypeReaderTest, HostileOffsetsAndCountsStopCleanly)
{
    const QByteArray good = fontfixtures::buildTrueType(fontfixtures::microsoftNames("Fam", "Sub", "Full", "PS"), 0x20);
    // Directory: 3 tables (head, OS/2, name) from byte 12; name entry is the third.
    const int nameEntry = 12 + 2 * 16;
    // A directory entry is tag, checksum, offset and length, four bytes each, so the offset of the
    // third entry is at 12 + 32 + 8 = 52.
    const int nameOffsetField = nameEntry + 8;
    const uint32_t nameOffset = (uint8_t(good[nameOffsetField]) << 24) | (uint8_t(good[nameOffsetField + 1]) << 16)
                                | (uint8_t(good[nameOffsetField + 2]) << 8) | uint8_t(good[nameOffsetField + 3]);

    auto patched = [&](int at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // In the name table the record count is at +2, the string storage offset at +4 and the first
    // 12-byte record at +6, with the string's own offset at +10 in the record. namesReadable is
    // true once the table's 6-byte header fits, even if records or strings then run out; a
    // directory of 0xFFFF entries would need 1048572 bytes, so that file yields nothing.
    struct Case {
        const char* what;
        QByteArray bytes;
        bool namesReadable;
    } cases[] = {
        {"table count beyond the file", patched(4, QByteArray("\xFF\xFF", 2)), false},
        {"name table beyond the end", patched(nameOffsetField, QByteArray("\xFF\xFF\xFF\xF0", 4)), false},
        {"record count beyond the table", patched(int(nameOffset) + 2, QByteArray("\xFF\xFF", 2)), true},
        {"string storage beyond the end", patched(int(nameOffset) + 4, QByteArray("\xFF\xFF", 2)), true},
        {"record string beyond the end", patched(int(nameOffset) + 6 + 10, QByteArray("\xFF\xF0", 2)), true},
        {"empty file", QByteArray(), false},
        {"offset table only", good.left(12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrueTypeBufferSource source(c.bytes);
        const TrueTypeTables t = readTrueTypeTables(source);
        EXPECT_EQ(t.namesRead, c.namesReadable);
        // Records and strings are paired by index, so both lists have to be of one length however
        // early the reading stopped.
        EXPECT_EQ(t.records.size(), t.strings.size());
    }

    // A string beyond the end leaves that name (and those after it) empty, the rest readable.
    TrueTypeBufferSource source(patched(int(nameOffset) + 6 + 12 * 2 + 10, QByteArray("\xFF\xF0", 2)));
    const TrueTypeTables t = readTrueTypeTables(source);
    EXPECT_EQ(selectTrueTypeName(t, 1, 1033), "Fam");
    EXPECT_EQ(selectTrueTypeName(t, 2, 1033), "Sub");
    EXPECT_EQ(selectTrueTypeName(t, 4, 1033), "");
}

TEST_F(TrueTypeReaderTest, TruncatedCopiesOfARealFontNeverFail)
{
    const QByteArray whole = testsupport::readFile(fontfixtures::dejaVuSans());
    ASSERT_FALSE(whole.isEmpty());
    for (qsizetype len = 0; len < whole.size(); len += 997) {
        TrueTypeBufferSource source(whole.left(len));
        const TrueTypeTables t = readTrueTypeTables(source);
        EXPECT_EQ(t.records.size(), t.strings.size());
    }
    // The uncut font is read as a control, so the loop can't pass merely because nothing in this
    // font is ever readable.
    TrueTypeBufferSource source(whole);
    const TrueTypeTables t = readTrueTypeTables(source);
    EXPECT_TRUE(t.validTrueTypeFile);
    EXPECT_EQ(selectTrueTypeName(t, 6, 1033), "DejaVuSans");
}

TEST_F(TrueTypeReaderTest, FontOutsideTheFontFoldersIsRegisteredWhileTheReaderLives)
{
    const QString path =
        write("OrvtstSans.ttf", fontfixtures::renamedFont(fontfixtures::dejaVuSans(), "DejaVu", "Orvtst"));
    // If the system already knew this family, the reader would use it as installed and the
    // registration would not be tested.
    ASSERT_FALSE(fonts::faceNameExists("Orvtst Sans"));
    int changes = 0;
    // The slot holds a reference to the local counter, so the connection must be ended before the
    // test returns.
    const auto connection = QObject::connect(fonts::FontChangeNotifier::instance(),
                                             &fonts::FontChangeNotifier::fontChange, [&] { ++changes; });
    {
        clsFontPreview reader;
        reader.setBroadcast(true);
        reader.setFontFile(path);
        EXPECT_EQ(reader.FamilyName(), "Orvtst Sans");
        EXPECT_FALSE(reader.Installed());
        EXPECT_EQ(reader.FaceName(), "Orvtst Sans");
        EXPECT_TRUE(fonts::faceNameExists("Orvtst Sans"));
        EXPECT_EQ(fonts::matchFace("Orvtst Sans").path, QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(changes, 1);
    }
    EXPECT_FALSE(fonts::faceNameExists("Orvtst Sans"));
    EXPECT_EQ(changes, 2);
    QObject::disconnect(connection);
}

namespace {

// The reading as the file layout describes it, with nothing left out: every directory entry in
// order, every "name" table read in full, ending at the first part that does not fit.
TrueTypeTables readEveryEntry(const QByteArray& b)
{
    TrueTypeTables t;
    // Works in 64 bits so that a 32-bit offset plus a length cannot wrap around. The u16 and u32
    // helpers index without a check of their own, so each read must come after a has() that covers
    // it.
    auto has = [&](int64_t at, int64_t n) { return at >= 0 && n >= 0 && at + n <= b.size(); };
    auto u16 = [&](qsizetype at) { return uint16_t((uint8_t(b[at]) << 8) | uint8_t(b[at + 1])); };
    auto u32 = [&](qsizetype at) { return (uint32_t(u16(at)) << 16) | u16(at + 2); };
    if (!has(0, 12))
        return t;
    const int n = u16(4);
    if (!has(12, 16 * n))
        return t;
    auto tag = [&](int i) { return b.mid(12 + 16 * i, 4); };
    auto at = [&](int i) { return int64_t(u32(12 + 16 * i + 8)); };
    // Runs ahead of the other tables because names and styles count only in a file with the right
    // magic number. The break makes the first head entry decide, even if a later one would be
    // valid.
    for (int i = 0; i < n; ++i) {
        if (tag(i) == "head") {
            if (!has(at(i), 54))
                return t;
            t.validTrueTypeFile = u32(at(i) + 12) == kTrueTypeMagic;
            break;
        }
    }
    if (!t.validTrueTypeFile)
        return t;
    for (int i = 0; i < n; ++i) {
        const int64_t o = at(i);
        if (tag(i) == "OS/2") {
            // The field at 62 is two bytes wide, so the table must reach 64 bytes. A later OS/2
            // entry overwrites the value of an earlier one.
            if (!has(o, 64))
                return t;
            t.fsSelection = u16(o + 62);
            continue;
        }
        if (tag(i) != "name")
            continue;
        // Each name entry discards what an earlier one gave before its own header is checked, so
        // the last entry reached decides, even when it turns out not to fit.
        t.records.clear();
        t.strings.clear();
        t.namesRead = false;
        if (!has(o, 6))
            return t;
        t.namesRead = true;
        for (int r = 0; r < u16(o + 2); ++r) {
            const int64_t rec = o + 6 + 12 * r;
            if (!has(rec, 12)) {
                // Cut off among the records: those read so far are kept, each with an empty
                // string, because no strings are read until the record list is complete.
                t.strings.assign(t.records.size(), QString());
                return t;
            }
            t.records.push_back({u16(rec), u16(rec + 2), u16(rec + 4), u16(rec + 6), u16(rec + 8), u16(rec + 10)});
        }
        t.strings.assign(t.records.size(), QString());
        for (std::size_t r = 0; r < t.records.size(); ++r) {
            const TrueTypeNameRecord& rec = t.records[r];
            const int64_t from = o + u16(o + 4) + rec.offset;
            // Tested before the range, so a record of length 0 with an offset past the end doesn't
            // stop the reading.
            if (rec.length == 0)
                continue;
            if (!has(from, rec.length))
                return t;
            t.strings[r] = decodeTrueTypeName(rec.platformID, b.mid(from, rec.length));
        }
    }
    return t;
}

void expectSameTables(const TrueTypeTables& a, const TrueTypeTables& b)
{
    EXPECT_EQ(a.validTrueTypeFile, b.validTrueTypeFile);
    EXPECT_EQ(a.namesRead, b.namesRead);
    EXPECT_EQ(a.fsSelection, b.fsSelection);
    ASSERT_EQ(a.records.size(), b.records.size());
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const TrueTypeNameRecord& x = a.records[i];
        const TrueTypeNameRecord& y = b.records[i];
        EXPECT_TRUE(x.platformID == y.platformID && x.encodingID == y.encodingID && x.languageID == y.languageID
                    && x.nameID == y.nameID && x.length == y.length && x.offset == y.offset)
            << i;
    }
    EXPECT_EQ(a.strings, b.strings);
}

} // namespace

TEST_F(TrueTypeReaderTest, ManyNameEntriesReadInOnePassWithTheLastOneWinning)
{
    const QByteArray font = fontfixtures::manyNamesFont();
    // 3623 entries of 16 bytes make 57968, and 3624 + 24573 decoy words make 56394; with the small
    // base font that comes close to 114688.
    ASSERT_NEAR(double(font.size()), 112.0 * 1024, 2048);

    clsFontPreview reader;
    reader.setFontFile(write("many-names.ttf", font));
    EXPECT_TRUE(reader.ValidTrueTypeFile());
    // The font's own entry stands after the 3623 others in the directory, so its names have to
    // replace the 4095 records those give.
    EXPECT_EQ(reader.FamilyName(), "Many");
    EXPECT_EQ(reader.FullName(), "Many Names");
    EXPECT_EQ(reader.PostscriptName(), "ManyNames");
    EXPECT_TRUE(reader.Bold() && reader.Italic());

    // Cut inside the extra tables: the first entry whose table does not fit ends the reading
    // with what that table gave, as a reading of every entry does.
    const QByteArray cut = font.left(font.size() - 20000);
    TrueTypeBufferSource source(cut);
    const TrueTypeTables t = readTrueTypeTables(source);
    EXPECT_TRUE(t.namesRead);
    EXPECT_LT(t.records.size(), std::size_t(fontfixtures::kDecoyWord));
    // The extra entries come first in the directory, so the reading ends before the OS/2 entry and
    // the style bits stay 0 although the font is bold and italic.
    EXPECT_EQ(t.fsSelection, 0);
    expectSameTables(t, readEveryEntry(cut));
}

TEST_F(TrueTypeReaderTest, ReadingMatchesAReadingOfEveryEntryInFull)
{
    // Small random files with several "name" and "OS/2" entries at random offsets, most of
    // their bytes small so that counts and lengths often fit and often just do not.
    std::mt19937 rng(24);
    auto below = [&](uint32_t n) { return uint32_t(rng() % n); };
    for (int round = 0; round < 4000; ++round) {
        const int size = 80 + int(below(400));
        QByteArray b(size, '\0');
        // About one byte in six can have any value; of the others a third are 0 to 7 and the rest
        // are zero.
        for (char& c : b)
            c = char(below(6) == 0 ? below(256) : below(3) == 0 ? below(8) : 0);
        // Skips a write that would not fit, as eight entries need 140 bytes and a file may have
        // 80.
        auto put16 = [&](int at, uint32_t v) {
            if (at + 2 <= size) {
                b[at] = char(v >> 8);
                b[at + 1] = char(v);
            }
        };
        const int entries = 1 + int(below(8));
        put16(4, uint32_t(entries));
        static const char* const tags[] = {"head", "name", "name", "name", "OS/2", "cmap"};
        for (int i = 0; i < entries; ++i) {
            const int e = 12 + 16 * i;
            // The first entry is a head table that just fits, 54 bytes from the end. Other offsets
            // run up to size + 7, so some tables start past the end.
            const uint32_t offset = i == 0 ? uint32_t(size - 54) : below(uint32_t(size) + 8);
            b.replace(e, 4, i == 0 ? "head" : tags[below(6)]);
            put16(e + 8, offset >> 16);
            put16(e + 10, offset & 0xFFFF);
        }
        // About nine files in ten get a valid magic number. It goes in after the directory because
        // the two can overlap: in an 80-byte file the head table starts at 26, inside the first
        // entry, and its magic number at 38 lies where a second entry would be.
        if (below(10) != 0) {
            put16(size - 54 + 12, kTrueTypeMagic >> 16);
            put16(size - 54 + 14, kTrueTypeMagic & 0xFFFF);
        }
        // replace() can lengthen the array when an entry's tag lies at or past its end, so the
        // file is cut back to the size the offsets were computed from.
        b.truncate(size);
        SCOPED_TRACE(b.toHex().toStdString());
        TrueTypeBufferSource source(b);
        expectSameTables(readTrueTypeTables(source), readEveryEntry(b));
        if (HasFailure())
            break;
    }
}

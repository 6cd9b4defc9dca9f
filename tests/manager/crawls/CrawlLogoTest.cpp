// The crawl logo writer and reader: the file byte for byte against a reference built by a
// Python struct script from the layout table, every direction, the lengths and fills, the
// failed write, and reading back damaged and hostile files.
#include "manager/crawls/CrawlLogo.h"

#include "CrawlFixtures.h"
#include "common/logofile/LogoFile.h"
#include "library/clsFontManager.h"

using namespace crawleditor;

namespace {

using crawlfixtures::reference;
using crawlfixtures::referenceControls;

CrawlParams gathered(const CrawlControls& c)
{
    // The null second argument means no font manager is passed; the default font needs none.
    const GatheredCrawl g = GatherCrawlParameters(c, nullptr);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The default parameters returned below let the caller go on without reading an empty
    // optional.
    EXPECT_TRUE(g.params) << g.error.toStdString();
    return g.params.value_or(CrawlParams{});
}

QByteArray build(const CrawlParams& p)
{
    RtlConverter converter;
    QString error;
    // An empty array comes back if the logo is refused, so the test fails here with the error text
    // and again at its own comparison.
    const std::optional<QByteArray> file = BuildCrawlLogo(p, converter, &error);
    EXPECT_TRUE(file) << error.toStdString();
    return file.value_or(QByteArray());
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    // The explicit char() lets callers write values such as 0xFF as plain ints.
    for (int v : values)
        b.append(char(v));
    return b;
}

qsizetype find(const QByteArray& file, const char* tag)
{
    // Finds the first occurrence, or -1. It searches raw bytes, so a crawl text containing a tag's
    // letters could be found as well.
    return file.indexOf(QByteArray(tag));
}

} // namespace

TEST(CrawlLogoWriter, LeftToRightMatchesTheReferenceByteForByte)
{
    ASSERT_EQ(PlacementLine(3, 60, 45), 250);
    const QByteArray file = build(gathered(referenceControls(DirectionLeftToRight)));
    // Compared as spaced hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(file.toHex(' ').toStdString(), reference(1).toHex(' ').toStdString());
    EXPECT_EQ(file.size() % 8, 0);
    const qsizetype crwl = find(file, "CRWL");
    ASSERT_EQ(crwl, 28);
    // A colour record keeps red, green, blue and opacity in bytes 1, 3, 5 and 7. The text colour,
    // white at 100 %, comes first; then the background, red at 50 %, with 0x7F because 127.5 is
    // cut to 127.
    EXPECT_EQ(file.mid(crwl + 16, 8), bytes({0x04, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(file.mid(crwl + 24, 8), bytes({0x04, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F}));
    const qsizetype placement = find(file, "HELLO") + 8 + 8;
    EXPECT_EQ(file.mid(placement, 6), bytes({0x00, 0xFA, 0x00, 0x00, 0x00, 0x02}));
}

TEST(CrawlLogoWriter, OtherDirectionsMatchTheReference)
{
    for (int direction : {2, 3, 4}) {
        SCOPED_TRACE(direction);
        const QByteArray file = build(gathered(referenceControls(direction)));
        EXPECT_EQ(file.toHex(' ').toStdString(), reference(direction).toHex(' ').toStdString());
    }
    const QByteArray rtl = build(gathered(referenceControls(DirectionRightToLeft)));
    const qsizetype crw2 = find(rtl, "CRW2");
    ASSERT_EQ(crw2, 28);
    // The length counts the 53 bytes of items without the fill. 8 + 53 = 61, so three bytes of
    // 0xFF follow to reach 64; the fill of a text section is zeros instead.
    EXPECT_EQ(rtl.mid(crw2 + 4, 4), bytes({0, 0, 0, 53}));
    EXPECT_EQ(rtl.mid(crw2 + 8 + 53, 3), bytes({0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(find(rtl, "TEXT"), crw2 + 64);
    // TEXT takes 16 bytes: 8 for tag and length, and "HELLO" filled up to 8.
    EXPECT_EQ(find(rtl, "PTXT"), crw2 + 64 + 16);
    for (int direction : {3, 4}) {
        const QByteArray file = build(gathered(referenceControls(direction)));
        EXPECT_EQ(find(file, "PTXT"), -1);
        // Bytes 49 to 52 close the items: number 13, length 1, the direction counted from 0, and a
        // zero as the end mark. Direction 3 gives 13, 1, 2, 0.
        EXPECT_EQ(file.mid(crw2 + 8 + 49, 4), bytes({13, 1, direction - 1, 0})); // the direction item, the end
    }
}

TEST(CrawlLogoWriter, LengthsFillsAndFields)
{
    CrawlParams p;
    p.fontNameBytes = CrawlFontNameToBytes(p.fontName);
    p.text.clear();
    EXPECT_EQ(build(p).size(), 128); // header 28, CRWL 64, empty TEXT 8, end block 28
    p.text = QStringLiteral("ABCD");
    EXPECT_EQ(build(p).size(), 136); // 132, padded to 8
    p.text = QStringLiteral("ABCDE");
    QByteArray file = build(p);
    // The length 8 is passed because the constructor would otherwise stop at the first zero byte.
    EXPECT_EQ(file.mid(find(file, "TEXT") + 8, 8), QByteArray("ABCDE\0\0\0", 8));
    p.text = QStringLiteral("ABCDEFGH");
    file = build(p);
    EXPECT_EQ(file.mid(find(file, "TEXT") + 16, 8), QByteArray(8, '\0')); // no fill, then the end tag

    // A 32-character font name: all 32 bytes in CRWL, 31 in the CRW2 item.
    const QString name32 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    p.fontNameBytes = CrawlFontNameToBytes(name32);
    p.fontKind = 1;
    file = build(p);
    EXPECT_EQ(file.mid(28 + 32, 32), name32.toLatin1());
    p.direction = DirectionTopToBottom;
    const QByteArray items = BuildCrawlItems(p);
    // This finds the first byte of value 6, so it hits the font name item only while nothing
    // before it holds a 6; keep that in mind when changing the parameters above.
    const qsizetype at = items.indexOf(char(6));
    ASSERT_GE(at, 0);
    EXPECT_EQ(uint8_t(items.at(at + 1)), 31);
    EXPECT_EQ(items.mid(at + 2, 31), name32.left(31).toLatin1());

    // The opacity is slider * 255 / 100 cut to a whole number: 1 gives 2.55 and is stored as 2, 50
    // gives 127.5 and is stored as 127.
    for (auto [slider, stored] : {std::pair{100, 255}, {0, 0}, {1, 2}, {50, 127}})
        EXPECT_EQ(BuildColorRecord(0x123456, slider)[7], stored) << slider;
    // The colour's lowest byte, 0x56, is red and goes into byte 1; the highest, 0x12, is blue and
    // goes into byte 5.
    EXPECT_EQ(BuildColorRecord(0x123456, 0)[1], 0x56);
    EXPECT_EQ(BuildColorRecord(0x123456, 0)[5], 0x12);

    p.direction = DirectionLeftToRight;
    p.verticalLine = 1080;
    file = build(p);
    const logofile::LogoLayout layout = logofile::walkLogoFile(file);
    ASSERT_TRUE(layout.placement);
    // 1080 needs both bytes of the field: 0x04 * 256 + 0x38 = 1024 + 56.
    EXPECT_EQ(layout.placement->Logo_Top, 0x0438);
    EXPECT_EQ(layout.placement->Logo_Position, 2);

    // Any other direction writes no direction section.
    p.direction = 7;
    file = build(p);
    EXPECT_EQ(find(file, "CRWL"), -1);
    EXPECT_EQ(find(file, "CRW2"), -1);
    // With the direction section gone, the text follows the 28 header bytes directly.
    EXPECT_EQ(find(file, "TEXT"), 28);
}

TEST(CrawlLogoWriter, RightToLeftTextGoesThroughTheConverterAfterItsDigitRunsAreReversed)
{
    CrawlParams p;
    p.direction = DirectionRightToLeft;
    p.text = QStringLiteral("ab (12)");
    const QByteArray file = build(p);
    const logofile::LogoLayout layout = logofile::walkLogoFile(file);
    const logofile::SectionRef* text = layout.find(logofile::tags::TEXT);
    const logofile::SectionRef* ptxt = layout.find(logofile::tags::PTXT);
    ASSERT_TRUE(text && ptxt);
    EXPECT_EQ(file.mid(text->bodyOffset, text->length), QByteArray("ab (12)"));
    // The digit run turns "ab (12)" into "ab (21)". Reversing that for display gives ")12( ba",
    // and mirroring the brackets gives "(12) ba". Without the first step the number would read 21.
    EXPECT_EQ(file.mid(ptxt->bodyOffset, ptxt->length), QByteArray("(12) ba")); // display order, number readable
}

TEST(CrawlLogoWriter, TextOutsideTheCodePageIsRefusedNamingTheCharacter)
{
    CrawlControls c = referenceControls(DirectionLeftToRight);
    c.enterText = QStringLiteral("Price 5 \u20AC, \u03A9 and more");
    const GatheredCrawl g = GatherCrawlParameters(c, nullptr);
    EXPECT_FALSE(g.params);
    // The euro sign comes earlier in the text but belongs to the code page, so the error must name
    // the omega.
    EXPECT_TRUE(g.error.contains(QStringLiteral("\"\u03A9\" (U+03A9)"))) << g.error.toStdString();

    // The writer checks the text itself too, for parameters that did not pass through
    // GatherCrawlParameters().
    CrawlParams p;
    p.text = QStringLiteral("\U0001F600");
    RtlConverter converter;
    QString error;
    EXPECT_FALSE(BuildCrawlLogo(p, converter, &error));
    // In a QString this character is a surrogate pair; the message must give the one code point,
    // not half of the pair.
    EXPECT_TRUE(error.contains(QStringLiteral("U+1F600"))) << error.toStdString();
}

TEST(CrawlLogoWriter, AFailedWriteLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Crawl01.ovl"));
    const QByteArray old(300, 'x');
    ASSERT_TRUE(crawlfixtures::writeBytes(path, old));
    RtlConverter converter;
    QString error;
    // Starts as true so that a body that did not run cannot pass for a refused write.
    bool written = true;
    crawlfixtures::withFailingWrites(
        dir.path(), [&] { written = WriteCrawlLogo(gathered(referenceControls(1)), path, converter, &error); });
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readFile(path), old);
}

TEST(CrawlLogoWriter, WritingOverALongerLogoLeavesNoOldByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Crawl01.ovl"));
    // 4000 bytes are far more than this logo needs, so a write that did not shorten the file would
    // leave a tail of x and fail the comparison.
    ASSERT_TRUE(crawlfixtures::writeBytes(path, QByteArray(4000, 'x')));
    RtlConverter converter;
    const CrawlParams p = gathered(referenceControls(1));
    QString error;
    ASSERT_TRUE(WriteCrawlLogo(p, path, converter, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(path), build(p));
    // The writer does not create a missing folder; it returns false.
    EXPECT_FALSE(WriteCrawlLogo(p, dir.filePath(QStringLiteral("missing/x.ovl")), converter, &error));
}

// ---- reading back ---------------------------------------------------------------------

TEST(CrawlLogoReader, EveryDirectionComesBackWithItsParameters)
{
    for (int direction : {1, 2, 3, 4}) {
        SCOPED_TRACE(direction);
        // Reads the script's files, not the writer's, so a mistake shared by writer and reader
        // would still show. Direction 1 covers CRWL, the others CRW2.
        const CrawlLogoRead r = ReadCrawlLogo(reference(direction));
        ASSERT_EQ(r.status, CrawlLogoRead::Status::Read) << r.error.toStdString();
        const CrawlLogoContents& c = r.contents;
        EXPECT_EQ(c.rate, 5);
        EXPECT_EQ(c.fontSize, 60);
        EXPECT_EQ(c.repeat, 2);
        EXPECT_EQ(c.pause, 3);
        EXPECT_EQ(c.textColour, (CrawlColourRead{16777215, 100}));
        EXPECT_EQ(c.backColour, (CrawlColourRead{255, 50}));
        EXPECT_EQ(c.fontName, QStringLiteral("Arial-BoldMT"));
        EXPECT_EQ(c.direction, direction);
        // For direction 2 the file also holds the text in display order; the reader must return
        // the one that was typed.
        EXPECT_EQ(c.text, QStringLiteral("HELLO"));
        EXPECT_EQ(c.verticalLine, 250);
    }
}

TEST(CrawlLogoReader, OpacitiesAndTextsSurviveTheRoundTrip)
{
    CrawlParams p;
    p.text = QStringLiteral("Caf\u00E9 \u20AC 12,50\r\nline two");
    // Storing cuts the opacity down, so reading has to round: 1 is stored as 2, and 2 * 100 / 255
    // = 0.78 must come back as 1. Trying 0 to 100 in both colours covers the whole slider.
    for (int opacity = 0; opacity <= 100; ++opacity) {
        p.textOpacity = opacity;
        p.backOpacity = 100 - opacity;
        const CrawlLogoRead r = ReadCrawlLogo(build(p));
        ASSERT_EQ(r.status, CrawlLogoRead::Status::Read);
        ASSERT_EQ(r.contents.textColour->opacity, opacity);
        ASSERT_EQ(r.contents.backColour->opacity, 100 - opacity);
    }
    EXPECT_EQ(ReadCrawlLogo(build(p)).contents.text, p.text);
    p.text.clear();
    // The field is an optional, and an empty optional does not equal a QString, so the text must
    // be present and empty, not absent.
    EXPECT_EQ(ReadCrawlLogo(build(p)).contents.text, QString()); // an empty text comes back empty
}

TEST(CrawlLogoReader, FontNamesMapToTheFontList)
{
    orvanetalun::clsFontManager fonts;
    auto add = [&](const QString& full, const QString& ps) {
        auto f = orvanetalun::clsFontInfo::create();
        f->setFullName(full);
        f->setPostscriptName(ps);
        fonts.Fonts()->Add(f);
    };
    add(QStringLiteral("DejaVu Sans Bold"), QStringLiteral("DejaVuSans-Bold"));
    // The catalogue may hold the PostScript name in quotes; the name from the file has none and
    // must match all the same.
    add(QStringLiteral("Quoted Face"), QStringLiteral("\"Quoted Face\""));
    EXPECT_EQ(CrawlFontListName(QStringLiteral("DejaVuSans-Bold"), &fonts), QStringLiteral("DejaVu Sans Bold"));
    EXPECT_EQ(CrawlFontListName(QStringLiteral("Quoted Face"), &fonts), QStringLiteral("Quoted Face"));
    // Arial-BoldMT is what a logo made with "Default Font" contains, so it leads back to that
    // entry. Unknown, empty and unsearchable names end there too.
    EXPECT_EQ(CrawlFontListName(QStringLiteral("Arial-BoldMT"), &fonts), QStringLiteral("Default Font"));
    EXPECT_EQ(CrawlFontListName(QString(), &fonts), QStringLiteral("Default Font"));
    EXPECT_EQ(CrawlFontListName(QStringLiteral("DejaVuSans-Bold"), nullptr), QStringLiteral("Default Font"));
}

TEST(CrawlLogoReader, ForeignDamagedAndHostileFiles)
{
    const QByteArray good = reference(3);
    struct Case {
        const char* what;
        QByteArray file;
        CrawlLogoRead::Status status;
    };
    QByteArray longCrw2 = good;
    // The section starts at 28 with 4 bytes of tag and 4 of length, so its first item is at 36 and
    // that item's length at 37.
    longCrw2[28 + 8 + 1] = char(200); // the rate item claims 200 bytes
    QByteArray shortCrwl = reference(1);
    // Lengths are stored highest byte first, so byte 7 of the section is the lowest one. It drops
    // from 56 to 8, too short for the fixed fields.
    shortCrwl[28 + 7] = 8; // CRWL of 8 bytes
    QByteArray cut = good.left(40);
    QByteArray huge = good;
    // Changing the highest length byte makes the section claim over two billion bytes.
    huge[28 + 4] = char(0x7F); // CRW2 length beyond the file
    const Case cases[] = {
        {"empty", QByteArray(), CrawlLogoRead::Status::NotALogo},
        {"three bytes", QByteArray("OVL"), CrawlLogoRead::Status::NotALogo},
        {"wrong fourth byte", QByteArray("OVL\x1b", 4) + good.mid(4), CrawlLogoRead::Status::NotALogo},
        {"magic only", QByteArray("OVL\x1a", 4), CrawlLogoRead::Status::Damaged},
        {"cut inside CRW2", cut, CrawlLogoRead::Status::Damaged},
        {"item past its section", longCrw2, CrawlLogoRead::Status::Damaged},
        {"short CRWL", shortCrwl, CrawlLogoRead::Status::Damaged},
        {"length beyond the file", huge, CrawlLogoRead::Status::Damaged},
    };
    // The first four bytes decide between the two failures: without the right mark the file is not
    // a logo, with it any later fault counts as damage.
    for (const Case& c : cases) {
        const CrawlLogoRead r = ReadCrawlLogo(c.file);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        if (c.status == CrawlLogoRead::Status::NotALogo) {
            EXPECT_EQ(r.error, QStringLiteral("Invalid Logo Format")) << c.what;
        }
    }
    // Header and FAD4 only: nothing to restore, no complaint.
    const CrawlLogoRead bare = ReadCrawlLogo(good.left(28));
    EXPECT_EQ(bare.status, CrawlLogoRead::Status::Read);
    EXPECT_FALSE(bare.contents.rate || bare.contents.text);
    // Every prefix and every single-byte change ends with a result.
    for (qsizetype n = 0; n <= good.size(); ++n)
        (void)ReadCrawlLogo(good.left(n));
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray changed = good;
        changed[i] = char(~uchar(changed[i]));
        (void)ReadCrawlLogo(changed);
    }
}

TEST(CrawlLogoReader, FilesThatCannotBeRead)
{
    QTemporaryDir dir;
    const CrawlLogoRead missing = ReadCrawlLogoFile(dir.filePath(QStringLiteral("none.ovl")));
    // A file that cannot be opened counts as damaged, not as a foreign format, because its first
    // bytes were not seen.
    EXPECT_EQ(missing.status, CrawlLogoRead::Status::Damaged);
    EXPECT_FALSE(missing.error.isEmpty());
}

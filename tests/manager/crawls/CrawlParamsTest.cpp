// Gathering the crawl parameters from the editor's controls: numbers, font names, ranges,
// the file name rule and the settings saved before a write.
#include "manager/crawls/CrawlParams.h"

#include "CrawlFixtures.h"
#include "library/clsFontManager.h"
#include "manager/crawls/CrawlTextBytes.h"

#include <gtest/gtest.h>

using namespace crawleditor;

namespace {

// Takes all 32 bytes by explicit length, so the zeros that pad a short name are compared as well.
QByteArray nameBytes(const logofile::FontName32& n)
{
    return QByteArray(reinterpret_cast<const char*>(n.data()), 32);
}

// Two fonts with the serials 1 and 42. The second PostScript name carries leading blanks and
// quotes, which the gathering has to strip.
orvanetalun::clsFontManager catalogue()
{
    orvanetalun::clsFontManager fonts;
    auto add = [&](int16_t serial, const QString& full, const QString& ps) {
        auto f = orvanetalun::clsFontInfo::create();
        f->setFullName(full);
        f->setPostscriptName(ps);
        f->setSerialNumber(serial);
        // The serial is padded to five digits in the key, so 42 is filed under FONT00042.
        fonts.Fonts()->Add(f, QStringLiteral("FONT%1").arg(serial, 5, 10, QLatin1Char('0')));
    };
    add(1, QStringLiteral("DejaVu Sans Bold"), QStringLiteral("DejaVuSans-Bold"));
    add(42, QStringLiteral("Quoted Face"), QStringLiteral("  \"Quoted Face\""));
    return fonts;
}

} // namespace

TEST(CrawlParams, NumbersAreTheListsTextsRoundedAndChecked)
{
    CrawlControls c = crawlfixtures::referenceControls(DirectionLeftToRight);
    c.rateText = QStringLiteral("7");
    // An empty text counts as 0 and is not refused.
    c.pauseText = QString();
    c.repeatText = QStringLiteral("2.5");
    // The leading digits are taken and the letters after them ignored, which gives 60.
    c.fontSizeText = QStringLiteral("60abc");
    GatheredCrawl g = GatherCrawlParameters(c, nullptr);
    ASSERT_TRUE(g.params) << g.error.toStdString();
    EXPECT_EQ(g.params->rate, 7);
    EXPECT_EQ(g.params->pause, 0);
    EXPECT_EQ(g.params->repeat, 2); // halves to even
    EXPECT_EQ(g.params->fontSize, 60);
    EXPECT_EQ(g.params->verticalLine, 250);

    // The pointer to member lets one loop spoil a different control each round; words is how the
    // error must begin, so it names the right control.
    struct Bad {
        QString CrawlControls::*field;
        const char* text;
        const char* words;
    };
    // 256 and 65536 are one more than 8 and 16 bits can hold, and -1 lies below zero.
    for (const Bad& b :
         {Bad{&CrawlControls::rateText, "256", "The rate"}, Bad{&CrawlControls::pauseText, "-1", "The pause"},
          Bad{&CrawlControls::repeatText, "1e9", "The repeat count"},
          Bad{&CrawlControls::fontSizeText, "300", "The font size"},
          Bad{&CrawlControls::verticalLineText, "65536", "The line number"}}) {
        // Starts from fresh controls each round, so exactly one of them is bad and the error can
        // only be about that one.
        CrawlControls bad = crawlfixtures::referenceControls(DirectionLeftToRight);
        bad.*b.field = QString::fromLatin1(b.text);
        g = GatherCrawlParameters(bad, nullptr);
        EXPECT_FALSE(g.params) << b.text;
        EXPECT_TRUE(g.error.startsWith(QString::fromLatin1(b.words))) << g.error.toStdString();
    }
    CrawlControls colour = crawlfixtures::referenceControls(DirectionLeftToRight);
    // One more than 0xFFFFFF, the largest colour that fits in 24 bits.
    colour.backColor = 0x1000000;
    EXPECT_FALSE(GatherCrawlParameters(colour, nullptr).params);
}

TEST(CrawlParams, FontNames)
{
    orvanetalun::clsFontManager fonts = catalogue();
    CrawlControls c = crawlfixtures::referenceControls(DirectionLeftToRight);
    c.fontKind = 7;
    GatheredCrawl g = GatherCrawlParameters(c, &fonts);
    ASSERT_TRUE(g.params);
    EXPECT_EQ(g.params->fontKind, 7); // "Default Font" keeps the kind
    // The name has 12 letters, so 20 zeros fill the field up to 32 bytes.
    EXPECT_EQ(nameBytes(g.params->fontNameBytes), QByteArray("Arial-BoldMT") + QByteArray(20, '\0'));

    // The item data is the font's serial number. Serial 1 leads to the PostScript name, not the
    // text shown in the list, and the kind changes from 7 to 1.
    c.fontItemData = 1;
    c.fontListText = QStringLiteral("DejaVu Sans Bold");
    g = GatherCrawlParameters(c, &fonts);
    ASSERT_TRUE(g.params);
    EXPECT_EQ(g.params->fontName, QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(g.params->fontKind, 1);

    // The list text still says DejaVu Sans Bold, so getting Quoted Face shows that the serial
    // decides and the text does not. The quoted name gives kind 2.
    c.fontItemData = 42;
    g = GatherCrawlParameters(c, &fonts);
    ASSERT_TRUE(g.params);
    EXPECT_EQ(g.params->fontName, QStringLiteral("Quoted Face"));
    EXPECT_EQ(g.params->fontKind, 2);

    // No font has the serial 43. The gathering then fails with a message instead of falling back
    // to some other font.
    c.fontItemData = 43;
    g = GatherCrawlParameters(c, &fonts);
    EXPECT_FALSE(g.params);
    EXPECT_FALSE(g.error.isEmpty());

    // 26 letters, 10 digits and 4 letters make 40 characters; the field keeps the first 32, up to
    // the digit 5, with no closing zero.
    const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    EXPECT_EQ(nameBytes(CrawlFontNameToBytes(forty)), forty.left(32).toLatin1());
    // The name ends at the first character that has no byte, here the Omega; the letters after it
    // are dropped too.
    EXPECT_EQ(nameBytes(CrawlFontNameToBytes(QStringLiteral("Ab\u03A9cd"))), QByteArray("Ab") + QByteArray(30, '\0'));
    EXPECT_EQ(nameBytes(CrawlFontNameToBytes(QStringLiteral("default font"))).left(13),
              QByteArray("default font\0", 13));
}

TEST(CrawlParams, FileNamesMustBePlain)
{
    // An empty answer means the name is acceptable. Dots within a name and accented letters are
    // allowed.
    for (const char* good : {"Crawl01", "News 7", "a.b", "Crawl-\xC3\xA9"})
        EXPECT_TRUE(CrawlFileNameProblem(QString::fromUtf8(good)).isEmpty()) << good;
    // Separators, a drive colon and the dot names could lead out of the crawl folder, since the
    // name becomes part of a path; control characters are refused as well.
    for (const char* bad : {"../x", "a/b", "a\\b", "C:x", ".", "..", "a\tb", "a\nb"})
        EXPECT_FALSE(CrawlFileNameProblem(QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST(CrawlParams, ListsAndSettings)
{
    EXPECT_EQ(RateListItems().first(), QStringLiteral("1"));
    EXPECT_EQ(RateListItems().size(), 15);
    EXPECT_EQ(RepeatListItems().size(), 31);
    EXPECT_EQ(PauseListItems().last(), QStringLiteral("30"));

    auto settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    settings->setAppName(QStringLiteral("CrawlParamsTest"));
    CrawlControls c = crawlfixtures::referenceControls(DirectionLeftToRight);
    c.placementIndex = 9;
    c.backOpacity = 50;
    const GatheredCrawl g = GatherCrawlParameters(c, nullptr);
    ASSERT_TRUE(g.params);
    CrawlSettingsSave(settings.get(), c, *g.params);
    const auto get = [&](const char* key) {
        return settings->GetSetting(QStringLiteral("Crawl"), QString::fromLatin1(key), {});
    };
    EXPECT_EQ(get("FileName"), QStringLiteral("Crawl01"));
    EXPECT_EQ(get("Rate"), QStringLiteral("5"));
    EXPECT_EQ(get("Repeat"), QStringLiteral("2"));
    EXPECT_EQ(get("Pause"), QStringLiteral("3"));
    // This key holds the index of the placement list, not the line number, which the first test
    // reads as 250 from the same fixture.
    EXPECT_EQ(get("VerticalLine"), QStringLiteral("9"));
    EXPECT_EQ(get("TextTransperancy"), QStringLiteral("100"));
    EXPECT_EQ(get("BackGroundTransperancy"), QStringLiteral("50"));
}

TEST(CrawlTextBytes, TextsAndBytes)
{
    RtlConverter converter;
    QString error;
    // The euro sign becomes 0x80 as in Windows-1252; Latin-1 has no byte for it.
    EXPECT_EQ(CrawlTextToBytes(QStringLiteral("Caf\u00E9 \u20AC"), false, converter, &error),
              QByteArray("Caf\xE9 \x80"));
    // Right to left with an empty text: the converter gives n = 1, the text is empty.
    EXPECT_EQ(CrawlTextToBytes(QString(), true, converter, &error), QByteArray());
    // The order is reversed for display, but a run of digits keeps its own order: 123 stays 123
    // while abc becomes cba.
    EXPECT_EQ(CrawlTextToBytes(QStringLiteral("abc 123"), true, converter, &error), QByteArray("123 cba"));
    // Without the right to left conversion a Hebrew letter has no byte. The result is then no
    // value at all, unlike the empty bytes of an empty text, and the error names the code point.
    EXPECT_FALSE(CrawlTextToBytes(QStringLiteral("\u05D0"), false, converter, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("U+05D0"))) << error.toStdString();

    // Zeros are skipped wherever they stand and do not end the text. The length of 6 is needed to
    // get the bytes past the first zero into the array.
    EXPECT_EQ(BytesToText(QByteArray("A\0B\0\0C", 6)), QStringLiteral("ABC"));
    EXPECT_EQ(BytesToText(QByteArray(32, '\0')), QString());
    EXPECT_EQ(BytesToText(QByteArray("\xE9\x80")), QStringLiteral("\u00E9\u20AC"));
}

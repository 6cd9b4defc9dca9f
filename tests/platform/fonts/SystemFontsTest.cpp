// The font services on fontconfig and FreeType: folders, families, face look-up, metrics.
#include "platform/fonts/SystemFonts.h"
#include "platform/fonts/FontMetrics.h"
#include "platform/fonts/SystemLocale.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace fonts;

TEST(SystemFontsTest, FoldersAndFamilies)
{
    const QStringList folders = fontFolders();
    EXPECT_TRUE(folders.contains("/usr/share/fonts"));
    QStringList sorted = folders;
    sorted.sort();
    // The list must come in QString's own order, which is case-sensitive, unlike the order of the
    // families below.
    EXPECT_EQ(folders, sorted);
    for (const QString& f : folders) {
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
        // The added slash keeps a sibling such as /usr/share/fonts2 from counting as lying inside
        // /usr/share/fonts.
        for (const QString& g : folders)
            EXPECT_FALSE(g != f && g.startsWith(f + "/")) << g.toStdString() << " inside " << f.toStdString();
    }

    const QStringList families = installedFamilies();
    // These six families have to be installed on the machine that runs the tests.
    for (const char* name :
         {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Liberation Sans", "Liberation Serif", "Liberation Mono"})
        EXPECT_TRUE(families.contains(QString::fromLatin1(name))) << name;
    QStringList unique = families;
    // removeDuplicates() returns how many entries it took out, so 0 means that each name was there
    // once. It compares with case, so two spellings of a name count as two.
    EXPECT_EQ(unique.removeDuplicates(), 0);
    for (qsizetype i = 1; i < families.size(); ++i)
        EXPECT_LE(QString::compare(families[i - 1], families[i], Qt::CaseInsensitive), 0);
}

TEST(SystemFontsTest, FaceNamesExistExactly)
{
    EXPECT_TRUE(faceNameExists("DejaVu Sans"));
    EXPECT_TRUE(faceNameExists("DejaVu Sans Condensed")); // second family name
    EXPECT_TRUE(faceNameExists("Liberation Sans Bold"));  // full name
    // Case matters here, whereas matchFace() below finds the same face from the lower-case name.
    EXPECT_FALSE(faceNameExists("dejavu sans"));
    EXPECT_FALSE(faceNameExists("No Such Font Family"));
    EXPECT_FALSE(faceNameExists(""));
}

TEST(SystemFontsTest, MatchFace)
{
    auto fileOf = [](const FaceFile& f) { return QFileInfo(f.path).fileName().toStdString(); };
    EXPECT_EQ(fileOf(matchFace("DejaVu Sans")), "DejaVuSans.ttf");
    EXPECT_EQ(fileOf(matchFace("dejavu sans")), "DejaVuSans.ttf");
    EXPECT_EQ(fileOf(matchFace("DejaVu Sans", 700)), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(fileOf(matchFace("DejaVu Sans", 700, true)), "DejaVuSans-BoldOblique.ttf");
    // A full name selects the italic file by itself, although the italic argument is not given.
    EXPECT_EQ(fileOf(matchFace("Liberation Serif Italic")), "LiberationSerif-Italic.ttf");
    EXPECT_TRUE(matchFace("Liberation Sans").exact);
    // An unknown name still gets a font, as a logical font always does.
    const FaceFile substitute = matchFace("No Such Font Family");
    EXPECT_FALSE(substitute.path.isEmpty());
    EXPECT_FALSE(substitute.exact);
}

TEST(SystemFontsTest, Arithmetic)
{
    // Computes a * b / c, rounded to nearest with halves away from zero: 12 * 96 / 72 is 16. A
    // divisor of zero gives -1.
    EXPECT_EQ(mulDiv(12, 96, 72), 16);
    EXPECT_EQ(mulDiv(10, 96, 72), 13); // 13.33
    EXPECT_EQ(mulDiv(11, 96, 72), 15); // 14.67
    EXPECT_EQ(mulDiv(3, 1, 2), 2);     // 1.5 away from zero
    EXPECT_EQ(mulDiv(-3, 1, 2), -2);
    EXPECT_EQ(mulDiv(1, 1, 0), -1);

    // Units times em pixels over units per em: 1024 * 16 / 2048 is 8. Halves go towards positive
    // infinity, so -8.5 becomes -8 where mulDiv would give -9.
    EXPECT_EQ(scaleUnits(1024, 16, 2048), 8);
    EXPECT_EQ(scaleUnits(1088, 16, 2048), 9);   // 8.5 goes up
    EXPECT_EQ(scaleUnits(-1088, 16, 2048), -8); // -8.5 goes up too
    EXPECT_EQ(scaleUnits(1087, 16, 2048), 8);

    // A negative height is the em size itself, zero stands for 16, and a positive height is that
    // of the cell: 19 * 2048 / 2384 is 16.3.
    EXPECT_EQ(emPixelsForHeight(-16, 2048, 2384), 16);
    EXPECT_EQ(emPixelsForHeight(0, 2048, 2384), 16);
    EXPECT_EQ(emPixelsForHeight(19, 2048, 2384), 16); // cell height 19 -> em 16.3
}

TEST(SystemFontsTest, MetricsOfDejaVuSans)
{
    // DejaVu Sans: 2048 units per em, usWinAscent 1901, usWinDescent 483, hhea 1901/-483, gap 0.
    const auto m = textMetricsFor("DejaVu Sans", -16);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->emPixels, 16);
    // 1901 * 16 / 2048 is 14.8, so 15, and 483 * 16 / 2048 is 3.8, so 4. The height is the sum of
    // the rounded values, 19, and the internal leading is what exceeds the em, 3.
    EXPECT_EQ(m->ascent, 15);
    EXPECT_EQ(m->descent, 4);
    EXPECT_EQ(m->height, 19);
    EXPECT_EQ(m->internalLeading, 3);
    EXPECT_EQ(m->externalLeading, 0);
    EXPECT_EQ(m->weight, 400);
    EXPECT_FALSE(m->italic);

    const ScaledFace face(matchFace("DejaVu Sans"), -16);
    const auto w = face.abcWidths(U'W');
    ASSERT_TRUE(w);
    EXPECT_EQ(w->a, 1);                // lsb 68 units
    EXPECT_EQ(w->a + w->b + w->c, 16); // advance 2025 units
    // A private-use code point without a glyph in the font gives no widths at all.
    EXPECT_FALSE(face.abcWidths(U'\U0010FFFD'));
}

TEST(SystemFontsTest, LocaleIdentifiers)
{
    // What follows a dot or an at sign is ignored, and a hyphen serves as well as an underscore. A
    // language alone, or with an unknown region, takes that language's default (de_XX gives 1031);
    // an unknown language gives 1033.
    const struct {
        const char* name;
        uint32_t lcid;
    } cases[] = {
        {"", 1033},      {"C", 1033},           {"POSIX", 1033},      {"C.UTF-8", 1033},    {"en_US.UTF-8", 1033},
        {"en_GB", 2057}, {"de_DE.UTF-8", 1031}, {"de_AT@euro", 3079}, {"de", 1031},         {"fr_CA", 3084},
        {"fr-FR", 1036}, {"pt_BR", 1046},       {"pt", 2070},         {"zh_TW.Big5", 1028}, {"xx_YY", 1033},
        {"de_XX", 1031},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lcidFromLocaleName(QString::fromLatin1(c.name)), c.lcid) << c.name;
}

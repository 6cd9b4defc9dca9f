// The font catalogue: plain and enhanced mode, damaged files, folder walking and the look-ups.
#include "library/clsFontManager.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/vb/VbError.h"
#include "tests/library/FontFixtures.h"
#include "tests/library/ManyNamesFont.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace orvanetalun;

namespace {

struct Listed {
    QString path;
    QString file;
    QString full;
    QString postscript;
};

// Copies the fields in catalogue order, so comparing the result with an expected list checks the
// scan order too.
std::vector<Listed> listing(clsFontManager& manager)
{
    std::vector<Listed> out;
    for (const clsFontInfoPtr& f : *manager.Fonts())
        out.push_back({f->FilePath(), f->FileName(), f->FullName(), f->PostscriptName()});
    return out;
}

// A negative truncateTo copies the whole file. A failing ASSERT returns from this helper alone;
// the calling test records the failure and goes on.
void copyTo(const QString& from, const QString& to, qsizetype truncateTo = -1)
{
    QByteArray bytes = testsupport::readFile(from);
    ASSERT_FALSE(bytes.isEmpty()) << from.toStdString();
    if (truncateTo >= 0)
        bytes.truncate(truncateTo);
    ASSERT_TRUE(fontfixtures::writeFile(to, bytes));
}

} // namespace

// Plain mode takes the names from the system's family list and knows no files, so file name and
// path stay empty and both names hold the family. Catalogue positions and serial numbers start at
// 1, the family list at 0.
TEST(FontsTest, PlainModeListsTheSystemFamilies)
{
    const QStringList families = fonts::installedFamilies();
    ASSERT_FALSE(families.isEmpty());
    clsFontManager manager;
    manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOff);
    EXPECT_EQ(manager.EnhancedFont(), eEnhancedFonts::tEnhancedFontsOff);
    clsFontsPtr fonts = manager.Fonts();
    ASSERT_EQ(fonts->Count(), families.size());
    for (int i = 1; i <= fonts->Count(); ++i) {
        const clsFontInfoPtr f = fonts->Item(i);
        EXPECT_EQ(f->SerialNumber(), i);
        // The key is the serial number padded to five digits, as in FONT00001, and must lead to
        // the same entry as the position.
        EXPECT_EQ(fonts->Item(QString::asprintf("FONT%05d", i)), f);
        EXPECT_EQ(f->FullName(), families[i - 1]);
        EXPECT_EQ(f->PostscriptName(), families[i - 1]);
        EXPECT_TRUE(f->FileName().isEmpty());
        EXPECT_TRUE(f->FilePath().isEmpty());
    }
    EXPECT_EQ(fonts->Item("font00001"), fonts->Item(1)); // keys are not case-sensitive

    // A second call appends, the serial numbers going on.
    manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOff);
    // `fonts` was fetched before the second call and still sees the new entries, so the manager
    // extends its catalogue and does not replace it. With N families, entry N + 1 repeats the
    // first family under serial number N + 1.
    ASSERT_EQ(fonts->Count(), 2 * families.size());
    EXPECT_EQ(fonts->Item(int(families.size()) + 1)->SerialNumber(), families.size() + 1);
    EXPECT_EQ(fonts->Item(int(families.size()) + 1)->FullName(), families[0]);

    // Another mode value is stored and adds nothing.
    manager.RetrieveFontInfo(fromInt<eEnhancedFonts>(2));
    EXPECT_EQ(toInt(manager.EnhancedFont()), 2);
    EXPECT_EQ(fonts->Count(), 2 * families.size());
}

TEST(FontsTest, EnhancedModeWalksFoldersBreadthFirstAndSkipsDamagedFiles)
{
    QTemporaryDir outside;
    QTemporaryDir tmp;
    const QString root = tmp.filePath("Fonts");
    QDir().mkpath(root + "/a-sub/deeper");
    QDir().mkpath(root + "/b-sub");
    const QString dejavu = "/usr/share/fonts/truetype/dejavu/";
    const QString liberation = "/usr/share/fonts/truetype/liberation2/";

    copyTo(dejavu + "DejaVuSans.ttf", root + "/DejaVuSans.ttf");
    // The upper-case ending checks that the extension is matched without regard to case.
    copyTo(liberation + "LiberationSans-Regular.ttf", root + "/upper.TTF");
    // The first 1000 bytes of a real font: it begins like a good file, but most of its data is
    // gone.
    copyTo(dejavu + "DejaVuSans.ttf", root + "/truncated.ttf", 1000);
    // These two hold a readable font under another ending, so their absence from the catalogue
    // shows that the ending decides, not the content.
    copyTo(dejavu + "DejaVuSerif.ttf", root + "/collection.ttc");
    copyTo(dejavu + "DejaVuSerif.ttf", root + "/opentype.otf");
    ASSERT_TRUE(fontfixtures::writeFile(root + "/notafont.ttf", "plain text renamed .ttf\n"));
    ASSERT_TRUE(fontfixtures::writeFile(root + "/readme.txt", "fonts\n"));
    ASSERT_TRUE(fontfixtures::writeFile(root + "/empty.ttf", QByteArray()));
    copyTo(liberation + "LiberationMono-Bold.ttf", root + "/a-sub/mono.ttf");
    copyTo(dejavu + "DejaVuSerif-Bold.ttf", root + "/a-sub/deeper/serif.ttf");
    copyTo(liberation + "LiberationSerif-Italic.ttf", root + "/b-sub/serif-italic.ttf");
    copyTo(dejavu + "DejaVuSansMono.ttf", outside.filePath("linked.ttf"));
    // A loop back to the root, and a link to a folder outside the tree.
    ASSERT_TRUE(QFile::link(root, root + "/a-sub/loop"));
    ASSERT_TRUE(QFile::link(outside.path(), root + "/b-sub/z-outside"));

    // Both roads list the same: at once, or the first time the catalogue is read (a look-up
    // reads it too), with nothing scanned before.
    for (const bool whenRead : {false, true}) {
        SCOPED_TRACE(whenRead ? "when read" : "at once");
        clsFontManager manager;
        manager.setFontFolders({root});
        if (whenRead) {
            // Stores the mode at once but puts off the scan. The pending state has to be checked
            // before the look-up, because the look-up runs the scan and ends that state.
            manager.RetrieveFontInfoWhenRead(eEnhancedFonts::tEnhancedFontsOn);
            EXPECT_TRUE(manager.FontsPending());
            EXPECT_TRUE(manager.SkippedFontFiles().isEmpty());
            EXPECT_EQ(manager.EnhancedFont(), eEnhancedFonts::tEnhancedFontsOn);
            EXPECT_EQ(manager.FindFontNameFromPostscript("LiberationSans"), "Liberation Sans");
            EXPECT_FALSE(manager.FontsPending());
        } else {
            manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOn);
        }
        EXPECT_EQ(manager.EnhancedFont(), eEnhancedFonts::tEnhancedFontsOn);

        const QString r = root + "/";
        // Breadth first means that both subfolders come before anything deeper: b-sub stands ahead
        // of a-sub/deeper, which a depth-first walk would reverse. The linked font is listed under
        // the path of the link, not under that of its target.
        const std::vector<Listed> expected = {
            {r, "DejaVuSans.ttf", "DejaVu Sans", "DejaVuSans"},
            {r, "upper.TTF", "Liberation Sans", "LiberationSans"},
            {r + "a-sub/", "mono.ttf", "Liberation Mono Bold", "LiberationMono-Bold"},
            {r + "b-sub/", "serif-italic.ttf", "Liberation Serif Italic", "LiberationSerif-Italic"},
            {r + "a-sub/deeper/", "serif.ttf", "DejaVu Serif Bold", "DejaVuSerif-Bold"},
            {r + "b-sub/z-outside/", "linked.ttf", "DejaVu Sans Mono", "DejaVuSansMono"},
        };
        const std::vector<Listed> got = listing(manager);
        // Stops before the loop if the sizes differ, since the loop indexes both lists.
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].path, expected[i].path);
            EXPECT_EQ(got[i].file, expected[i].file);
            EXPECT_EQ(got[i].full, expected[i].full);
            EXPECT_EQ(got[i].postscript, expected[i].postscript);
        }
        QStringList skipped = manager.SkippedFontFiles();
        // Sorted so that the check does not depend on the order in which files were skipped.
        skipped.sort();
        EXPECT_EQ(skipped, QStringList({r + "empty.ttf", r + "notafont.ttf", r + "truncated.ttf"}));

        // Serial numbers and keys follow the catalogue order; a second scan appends.
        manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOn);
        // Six entries from each scan make 12, so the seventh is the first file of the tree again.
        ASSERT_EQ(manager.Fonts()->Count(), 12);
        EXPECT_EQ(manager.Fonts()->Item("FONT00007")->FileName(), "DejaVuSans.ttf");
        EXPECT_EQ(manager.Fonts()->Item("FONT00007")->SerialNumber(), 7);
    }
}

// The large name table must neither stop the scan nor cost the ordinary font beside it its place;
// both are expected with their full and PostScript names.
TEST(FontsTest, EnhancedModeScansAFolderHoldingAFontWithThousandsOfNameEntries)
{
    QTemporaryDir tmp;
    copyTo("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", tmp.filePath("DejaVuSans.ttf"));
    ASSERT_TRUE(fontfixtures::writeFile(tmp.filePath("many-names.ttf"), fontfixtures::manyNamesFont()));

    clsFontManager manager;
    manager.setFontFolders({tmp.path()});
    manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOn);
    QStringList names;
    for (const Listed& f : listing(manager))
        names << f.file + "=" + f.full + "/" + f.postscript;
    names.sort();
    EXPECT_EQ(names, QStringList({"DejaVuSans.ttf=DejaVu Sans/DejaVuSans", "many-names.ttf=Many Names/ManyNames"}));
}

// A missing folder counts as one without fonts: no error is raised and the catalogue stays empty.
TEST(FontsTest, EnhancedModeWithoutFolders)
{
    clsFontManager manager;
    manager.setFontFolders({"/nonexistent/Orvane/Fonts"});
    EXPECT_NO_THROW(manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOn));
    EXPECT_EQ(manager.Fonts()->Count(), 0);
}

// No folders are set here, so the scan uses the manager's default ones.
TEST(FontsTest, EnhancedModeOnTheSystemFoldersFindsThePinnedFonts)
{
    clsFontManager manager;
    manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOn);
    EXPECT_EQ(manager.FindFontNameFromPostscript("DejaVuSans-Bold"), "DejaVu Sans Bold");
    EXPECT_EQ(manager.FindPostscriptFromFontName("Liberation Serif Italic"), "LiberationSerif-Italic");
    // Without this flag the path check in the loop would pass unnoticed if the file were not
    // listed at all.
    bool found = false;
    for (const clsFontInfoPtr& f : *manager.Fonts()) {
        if (f->FileName() == "DejaVuSans.ttf") {
            found = true;
            EXPECT_EQ(f->FilePath(), "/usr/share/fonts/truetype/dejavu/");
        }
    }
    EXPECT_TRUE(found);
}

TEST(FontsTest, TheScanKeepsEventsFlowing)
{
    QTemporaryDir tmp;
    copyTo(fontfixtures::dejaVuSans(), tmp.filePath("one.ttf"));
    bool fired = false;
    // A zero timer fires once events are processed, and the test runs no event loop itself, so the
    // scan must do so. Handlers can therefore run in the middle of a scan.
    QTimer::singleShot(0, [&] { fired = true; });
    clsFontManager manager;
    manager.setFontFolders({tmp.path()});
    manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOn);
    EXPECT_TRUE(fired);
}

// Look-ups compare names exactly, case included, and the first match wins. A PostScript name that
// is unknown, or whose entry has an empty full name, gives "Default Font"; the opposite look-up
// gives an empty string.
TEST(FontsTest, LookUps)
{
    clsFontManager manager;
    auto add = [&](const QString& full, const QString& ps) {
        auto f = clsFontInfo::create();
        f->setFullName(full);
        f->setPostscriptName(ps);
        manager.Fonts()->Add(f);
    };
    add("Alpha Regular", "Alpha-Regular");
    add("", "Blank-Name");
    add("Alpha Copy", "Alpha-Regular");

    EXPECT_EQ(manager.FindFontNameFromPostscript("Alpha-Regular"), "Alpha Regular"); // the earlier one
    EXPECT_EQ(manager.FindFontNameFromPostscript("alpha-regular"), "Default Font");
    EXPECT_EQ(manager.FindFontNameFromPostscript("Blank-Name"), "Default Font");
    EXPECT_EQ(manager.FindFontNameFromPostscript("Nothing"), "Default Font");
    EXPECT_EQ(manager.FindPostscriptFromFontName("Alpha Copy"), "Alpha-Regular");
    EXPECT_EQ(manager.FindPostscriptFromFontName("alpha copy"), "");
    EXPECT_EQ(manager.FindPostscriptFromFontName("Nothing"), "");

    // Without a catalogue both look-ups return an empty string, not "Default Font". Fonts() has to
    // come last, because it creates a new catalogue and would end the state under test.
    manager.setFonts(nullptr);
    EXPECT_EQ(manager.FindFontNameFromPostscript("Alpha-Regular"), "");
    EXPECT_EQ(manager.FindPostscriptFromFontName("Alpha Regular"), "");
    EXPECT_EQ(manager.Fonts()->Count(), 0); // a new empty catalogue
}

// Add takes over the caller's pointer: it is emptied on success and left alone on failure, so that
// the caller can try again.
TEST(FontsTest, CollectionRulesAndSerialOverflow)
{
    clsFonts fonts;
    clsFontInfoPtr a = clsFontInfo::create();
    // A second pointer to the object, needed for the comparison because Add empties `a`.
    const clsFontInfoPtr keep = a;
    EXPECT_EQ(fonts.Add(a, "FONT00001"), keep);
    EXPECT_FALSE(a);
    clsFontInfoPtr b = clsFontInfo::create();
    // Keys clash regardless of case, matching the way they are looked up.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { fonts.Add(b, "font00001"); }), vb::ErrKeyExists);
    EXPECT_TRUE(b); // kept by the caller on failure
    EXPECT_EQ(testsupport::vbErrorNumber([&] { fonts.Add(clsFontInfoPtr()); }), vb::ErrObjectNotSet);
    // An unknown key and a position past the end raise different errors.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { fonts.Item("FONT00002"); }), vb::ErrInvalidCall);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { fonts.Item(2); }), vb::ErrSubscript);
    // `b` survived the failed Add above and now goes in without a key.
    const clsFontInfoPtr second = fonts.Add(b);
    EXPECT_EQ(fonts.Count(), 2);
    // Removing the first entry moves the later one down to position 1.
    fonts.Remove("FONT00001");
    EXPECT_EQ(fonts.Item(1), second);

    // 32767 fonts fill the 16-bit serial numbers: the next one overflows.
    auto full = std::make_shared<clsFonts>();
    // 32767 is the largest signed 16-bit number, so the next serial number, 32768, does not fit.
    // The scan needs at least one installed family to reach it.
    for (int i = 0; i < 32767; ++i)
        full->Add(clsFontInfo::create());
    clsFontManager manager;
    manager.setFonts(full);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { manager.RetrieveFontInfo(eEnhancedFonts::tEnhancedFontsOff); }),
              vb::ErrOverflow);
    // The error comes before the new entry is added, so the catalogue keeps its size.
    EXPECT_EQ(full->Count(), 32767);
}

#include "common/UnitListing.h"

#include <gtest/gtest.h>

using namespace unitlisting;

namespace {

struct Case {
    const char* line;
    ListingMode mode;
    bool first;
    LineKind kind;
    const char* folderOrName;
    const char* size;
    bool top;
};

} // namespace

TEST(ListingParser, LinesInBothModes)
{
    const ListingMode B = ListingMode::Browser, E = ListingMode::Engine;
    const Case cases[] = {
        // Headers: the folder cut after its first "]", blank = top folder.
        {"LISTING OF [LOGOS]", E, false, LineKind::Header, "[LOGOS]", "", false},
        {"listing of [logos]", E, false, LineKind::Header, "[logos]", "", false},
        {"LISTING OF", B, true, LineKind::Header, "", "", true},
        {"LISTING OF    ", E, false, LineKind::Header, "", "", true},
        {"LISTING OF LOGOS", E, false, LineKind::Header, "", "", false},
        {"LISTING OF [A] trailing", E, false, LineKind::Header, "[A]", "", false},
        // The browser takes its first line as the header whatever it holds.
        {"Garbage", B, true, LineKind::Header, "", "", true},
        {"0123456789 [X]", B, true, LineKind::Header, "[X]", "", false},
        // Folders keep their brackets.
        {"[SUB]", E, false, LineKind::Folder, "[SUB]", "", false},
        {"[SUB] extra", B, false, LineKind::Folder, "[SUB]", "", false},
        {"[NOCLOSE", B, false, LineKind::None, "", "", false},
        // A line that gives no name is no entry.
        {"[NOCLOSE", E, false, LineKind::None, "", "", false},
        {"[", E, false, LineKind::None, "", "", false},
        {"[", B, false, LineKind::None, "", "", false},
        {"[]", E, false, LineKind::None, "", "", false},
        {"[]", B, false, LineKind::None, "", "", false},
        {"[   ]", E, false, LineKind::None, "", "", false},
        {"[   ] 12", B, false, LineKind::None, "", "", false},
        {"[ A ]", E, false, LineKind::Folder, "[ A ]", "", false},
        // Files: trailing digits are the size, the rest trimmed is the name.
        {"LOGO1.OVL   20480", B, false, LineKind::File, "LOGO1.OVL", "20480", false},
        {"notes.txt 77", B, false, LineKind::File, "notes.txt", "77", false},
        {"A.OVL 1234", E, false, LineKind::File, "A.OVL", "1234", false},
        {"README", B, false, LineKind::None, "", "", false},
        {"README", E, false, LineKind::File, "README", "", false},
        {"12345", E, false, LineKind::None, "", "", false},
        {"12345", B, false, LineKind::None, "", "", false},
        {"    7", E, false, LineKind::None, "", "", false},
        {"    7", B, false, LineKind::None, "", "", false},
        {"LOGO2 .OVL 5", E, false, LineKind::File, "LOGO2 .OVL", "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ListingLine l = parseListingLine(QString::fromLatin1(c.line), c.mode, c.first);
        EXPECT_EQ(l.kind, c.kind);
        if (c.kind == LineKind::Header) {
            EXPECT_EQ(l.folder, QString::fromLatin1(c.folderOrName));
            EXPECT_EQ(l.topFolder, c.top);
        } else if (c.kind != LineKind::None) {
            EXPECT_EQ(l.name, QString::fromLatin1(c.folderOrName));
            EXPECT_EQ(l.size, QString::fromLatin1(c.size));
        }
    }
}

TEST(ListingParser, UnsafeNamesAreNeverUsed)
{
    const char* lines[] = {
        "../../etc/passwd 12", "a/b.ovl 12", "a\\b.ovl 12", ".. 4", ". 4", "x\x01y 3", "[a/b]", "[a\\b]",
        "LISTING OF [../x]",
    };
    for (const char* line : lines) {
        for (ListingMode mode : {ListingMode::Browser, ListingMode::Engine}) {
            SCOPED_TRACE(line);
            EXPECT_EQ(parseListingLine(QString::fromLatin1(line), mode).kind, LineKind::None);
        }
    }
    EXPECT_FALSE(isSafeListingName(QStringLiteral("a\tb")));
    EXPECT_FALSE(isSafeListingName(QString(QChar(0x85))));
    EXPECT_TRUE(isSafeListingName(QStringLiteral("[LOGOS]")));
    EXPECT_TRUE(isSafeListingName(QStringLiteral("Caf\u00e9 \u20ac.ovl")));
    // ".." inside a longer name is an ordinary name.
    EXPECT_TRUE(isSafeListingName(QStringLiteral("a..b")));
}

TEST(ListingParser, TheBytesTheCodePageLeavesUnassignedAreNamesInBothModes)
{
    // The characters of the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, by hand.
    for (const char16_t c : {u'\u0081', u'\u008D', u'\u008F', u'\u0090', u'\u009D'}) {
        const QString name = QStringLiteral("A") + QChar(c) + QStringLiteral(".OVL");
        SCOPED_TRACE(int(c));
        EXPECT_TRUE(isSafeListingName(name));
        for (ListingMode mode : {ListingMode::Browser, ListingMode::Engine}) {
            const ListingLine file = parseListingLine(name + QStringLiteral("   12"), mode);
            EXPECT_EQ(file.kind, LineKind::File);
            EXPECT_EQ(file.name, name);
            const ListingLine folder = parseListingLine(u'[' + name + u']', mode);
            EXPECT_EQ(folder.kind, LineKind::Folder);
        }
    }
    // The other characters of that range stay unusable: no byte of the code page gives them.
    for (const char16_t c : {u'\u0080', u'\u0085', u'\u009F'})
        EXPECT_FALSE(isSafeListingName(QStringLiteral("A") + QChar(c))) << int(c);
}

TEST(ListingParser, TrailingDigits)
{
    EXPECT_EQ(trailingDigits(QStringLiteral("ab12")), "12");
    EXPECT_EQ(trailingDigits(QStringLiteral("ab")), "");
    EXPECT_EQ(trailingDigits(QStringLiteral("")), "");
    EXPECT_EQ(trailingDigits(QStringLiteral("1 2")), "2");
}

#include "common/UnitListing.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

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
        // A size stands after a blank: a name that ends in digits keeps them.
        {"12345", E, false, LineKind::File, "12345", "", false},
        {"12345", B, false, LineKind::None, "", "", false},
        {"LOGO2024", E, false, LineKind::File, "LOGO2024", "", false},
        {"LOGO2024   7", E, false, LineKind::File, "LOGO2024", "7", false},
        {"LOGO2024", B, false, LineKind::None, "", "", false},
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

namespace {

struct ReadCase {
    const char* line;
    LineKind kind;
    const char* name;
    const char* size;
};

// Each listing read from its first line, as the engine reads it.
std::vector<ListingLine> readAll(const QStringList& lines)
{
    ListingReader reader;
    std::vector<ListingLine> out;
    for (const QString& line : lines)
        out.push_back(reader.next(line));
    return out;
}

} // namespace

TEST(ListingParser, ServerListingsInTheCommonForms)
{
    // Lines as vsftpd, proftpd, pure-ftpd and IIS write them, checked by hand.
    const ReadCase cases[] = {
        // vsftpd: numeric owner and group, sizes right-aligned.
        {"-rw-r--r--    1 1000     1000         2024 Jan 01 12:00 LOGO2024", LineKind::File, "LOGO2024", "2024"},
        {"drwxr-xr-x    2 1000     1000         4096 Mar 15  2023 SUB FOLDER", LineKind::Folder, "SUB FOLDER", ""},
        // proftpd: names of owner and group, the day padded.
        {"-rw-r--r--   1 ftp      ftp            17 Jan  1 12:00 my logo 2.ovl", LineKind::File, "my logo 2.ovl", "17"},
        {"drwxr-xr-x   2 ftp      ftp          4096 Jan  1 12:00 pub", LineKind::Folder, "pub", ""},
        // pure-ftpd: wider columns, "." and ".." listed.
        {"-rw-r--r--    1 1000       1000              0 Dec 31 23:59 EMPTY9", LineKind::File, "EMPTY9", "0"},
        {"drwxr-xr-x    3 0          0                4096 Jan  1 12:00 .", LineKind::None, "", ""},
        {"drwxr-xr-x    3 0          0                4096 Jan  1 12:00 ..", LineKind::None, "", ""},
        // A link is named without its target; a device is not shown.
        {"lrwxrwxrwx    1 0 0 8 Feb  3 09:15 current -> LOGO2024", LineKind::File, "current", ""},
        {"crw-rw-rw-    1 0 0 1, 3 Feb  3 09:15 null", LineKind::None, "", ""},
        // Access-list mark after the permissions; owner without a group.
        {"-rw-r--r--+   1 owner    99 Jun 30  2021 ACL.OVL", LineKind::File, "ACL.OVL", "99"},
        // IIS in its DOS form.
        {"01-01-24  12:00PM                 2024 LOGO2024", LineKind::File, "LOGO2024", "2024"},
        {"01-01-2024  09:05       <DIR>          SUB", LineKind::Folder, "SUB", ""},
        // IIS keeps a name's leading blanks in its name column (22 after the time's end).
        {"01-01-24  12:00PM                   17  lead.ovl", LineKind::File, " lead.ovl", "17"},
        {"01-01-24  12:00PM                   17    two blanks", LineKind::File, "   two blanks", "17"},
        {"12-31-26  11:59PM       <DIR>           SUB", LineKind::Folder, " SUB", ""},
        // Another server's own spacing: the name after its blanks, as before.
        {"01-01-24  12:00PM 17 short.ovl", LineKind::File, "short.ovl", "17"},
        // Names a command or a path must never get.
        {"-rw-r--r--   1 ftp ftp 5 Jan  1 12:00 ../up", LineKind::None, "", ""},
        // Neither form.
        {"-rw-r--r-- what is this", LineKind::Unreadable, "", ""},
        {"drwx------ 2 x", LineKind::Unreadable, "", ""},
        {"total 12", LineKind::None, "", ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The first line of the listing, and a line after one in that form.
        for (const QStringList& lines :
             {QStringList{QString::fromLatin1(c.line)},
              QStringList{QStringLiteral("-rw-r--r--   1 ftp ftp 1 Jan  1 12:00 A"), QString::fromLatin1(c.line)}}) {
            const ListingLine l = readAll(lines).back();
            EXPECT_EQ(l.kind, c.kind);
            EXPECT_EQ(l.name, QString::fromLatin1(c.name));
            EXPECT_EQ(l.size, QString::fromLatin1(c.size));
            EXPECT_EQ(l.serverForm, c.kind == LineKind::File || c.kind == LineKind::Folder);
        }
    }
    // A hostile line is not run through the patterns.
    EXPECT_EQ(parseServerLine(QStringLiteral("-rw-r--r-- 1 a ") + QString(100000, u'1')).kind, LineKind::Unreadable);
}

TEST(ListingParser, TheUnitsOwnFormAfterItsHeader)
{
    const std::vector<ListingLine> lines =
        readAll({QStringLiteral("LISTING OF [LOGOS]"), QStringLiteral("[SUB]"), QStringLiteral("A.OVL   1234"),
                 QStringLiteral("total 3"), QStringLiteral("LOGO2024")});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].kind, LineKind::Header);
    EXPECT_EQ(lines[0].folder, QStringLiteral("[LOGOS]"));
    EXPECT_EQ(lines[1].kind, LineKind::Folder);
    EXPECT_EQ(lines[1].name, QStringLiteral("[SUB]"));
    EXPECT_EQ(lines[2].name, QStringLiteral("A.OVL"));
    EXPECT_EQ(lines[2].size, QStringLiteral("1234"));
    // In a unit's listing "total 3" is a file of 3 bytes.
    EXPECT_EQ(lines[3].kind, LineKind::File);
    EXPECT_EQ(lines[3].name, QStringLiteral("total"));
    EXPECT_EQ(lines[4].name, QStringLiteral("LOGO2024"));
    EXPECT_EQ(lines[4].size, QString());
    for (const ListingLine& l : lines)
        EXPECT_FALSE(l.serverForm);
    // Without a header the unit's lines still read as before.
    const std::vector<ListingLine> bare = readAll({QStringLiteral("[SUB]"), QStringLiteral("B.OVL 5")});
    EXPECT_EQ(bare[0].kind, LineKind::Folder);
    EXPECT_EQ(bare[1].name, QStringLiteral("B.OVL"));
    EXPECT_FALSE(bare[1].serverForm);
}

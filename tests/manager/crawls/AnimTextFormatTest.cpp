/*
 * Tests loading a logo template into groups of text lines and writing those groups back. Files
 * come from the Python script or the byte builders, pass through readTemplateGroups or a manager's
 * LoadTemplate, and are flattened by linesOf into plain values to compare. On the writing side the
 * tests check fixed byte offsets in the output, then read it back and expect the same lines. The
 * rest covers damaged input, refused fields, writes that must leave a file as it was, and the
 * built-in templates. With a manager, the paths are set before LoadTemplate and WriteTextAnim.
 */
#include "manager/crawls/AnimTextFormat.h"
#include "manager/crawls/AnimTextTemplates.h"
#include "manager/crawls/clsAnimTextManger.h"

#include "AnimTextFixtures.h"
#include "common/logofile/LogoFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace crawls;
using namespace animtextfixtures;

namespace {

// One text line, copied by value. The elements sit behind shared pointers, and comparing those
// would compare identity; the defaulted == compares the members, padding included. The brace lists
// in the tests rely on this member order.
struct Line {
    QString key, text, font;
    int size, just, h, v, padding;
    friend bool operator==(const Line&, const Line&) = default;
};

// Gives one inner list per group, in the groups' order, and keeps an empty list for a group
// without lines. The result holds copies, so it stays valid when the groups are changed or freed.
std::vector<std::vector<Line>> linesOf(clsAnimTextGroups& groups)
{
    std::vector<std::vector<Line>> out;
    for (const auto& g : groups) {
        std::vector<Line> lines;
        for (const auto& e : *g->AnimTextElements())
            lines.push_back({e->Key(), e->AnimText(), e->FontName(), e->FontSize(), e->Justification(), e->H(), e->V(),
                             e->padding()});
        out.push_back(lines);
    }
    return out;
}

// The groups read here live only until the return expression ends, which is enough because the
// lines are copied out of them.
std::vector<std::vector<Line>> linesOf(QByteArrayView file)
{
    return linesOf(*readTemplateGroups(file));
}

// Needs four bytes from the offset on. Each byte goes through uchar first: a plain char may be
// signed, and 0x80 would then widen to FF FF FF 80 and spoil the higher bytes. 00 00 00 34 gives
// 52.
quint32 u32At(const QByteArray& b, qsizetype at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | quint32(uchar(b[at + 3]));
}

// Counts this process's open handles through Linux's /proc. The listing may need a handle of its
// own, so a single count means little; compare two of them.
int openFileCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

class AnimTextFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Loads the template into a manager whose output is `out`.
    clsAnimTextManger load(const QString& templ, const QString& out = QString())
    {
        clsAnimTextManger m;
        m.setTempleteFile(templ);
        m.setOutputFile(out);
        m.LoadTemplate();
        return m;
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(AnimTextFiles, PythonTemplateRoundTrip)
{
    const QString templ = path(QStringLiteral("Roundtrip.ovl")); // base name of 9 characters
    ASSERT_TRUE(pythonTemplate(QStringLiteral("roundtrip"), templ));
    const QByteArray before = testsupport::readFile(templ);

    auto m = load(templ, path(QStringLiteral("out1.ovl")));
    ASSERT_EQ(m.AnimTextGroups()->Count(), 1);
    const auto e = m.AnimTextGroups()->Item(1)->AnimTextElements()->Item(QStringLiteral("001"));
    EXPECT_EQ(e->AnimText(), QStringLiteral("New Text"));
    EXPECT_EQ(e->FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(e->FontSize(), 18);
    EXPECT_EQ(e->H(), 253);
    EXPECT_EQ(e->V(), 64);

    // Three characters instead of eight: the record shrinks from 44 + 8 to 44 + 3 + 1 bytes, and
    // the offsets below follow from that.
    e->setAnimText(QStringLiteral("ABC"));
    ASSERT_TRUE(m.WriteTextAnim()) << m.errorString().toStdString();
    m.setOutputFile(path(QStringLiteral("out2.ovl")));
    ASSERT_TRUE(m.WriteTextAnim());

    const QByteArray out = testsupport::readFile(path(QStringLiteral("out1.ovl")));
    EXPECT_EQ(out, testsupport::readFile(path(QStringLiteral("out2.ovl"))));
    EXPECT_EQ(testsupport::readFile(templ), before);

    EXPECT_EQ(out.first(8), before.first(8));
    EXPECT_EQ(out.mid(8, 4), "TGRD");
    EXPECT_EQ(u32At(out, 12), 52u);
    EXPECT_EQ(out.mid(16, 4), QByteArray("\x00\x01\xff\xff", 4));
    EXPECT_EQ(out.mid(20, 5), QByteArray("Arial\0", 5));
    // The record starts at 20 and its text length stands 40 bytes in; the field holds 3, without
    // the padding byte.
    EXPECT_EQ(out.mid(20 + 40, 4), QByteArray("\x00\x03\xff\xff", 4));
    EXPECT_EQ(out.mid(64, 4), QByteArray("ABC\0", 4));
    // LINK naming the template: c = 9, 4 x 2 + 5 = 13 data bytes.
    EXPECT_EQ(out.mid(68, 4), "LINK");
    EXPECT_EQ(u32At(out, 72), 9u);
    EXPECT_EQ(out.mid(76, 13), QByteArray("Roundtrip\0\0\0\0", 13));
    EXPECT_EQ(out.size(), 76 + 13 + 8);
    EXPECT_EQ(out.right(8), QByteArray(8, '\0'));
    EXPECT_FALSE(out.contains("FAD4"));
    EXPECT_FALSE(out.contains("THMB"));

    EXPECT_EQ(linesOf(out), linesOf(*m.AnimTextGroups()));

    // The group unchanged: TGRD of 56 (44 + 8 + 4).
    auto same = load(templ, path(QStringLiteral("out3.ovl")));
    ASSERT_TRUE(same.WriteTextAnim());
    EXPECT_EQ(u32At(testsupport::readFile(path(QStringLiteral("out3.ovl"))), 12), 56u);
}

TEST_F(AnimTextFiles, TrailingBytesAndLinkTails)
{
    // The LINK data is the base name followed by zeros, 4 x (c / 4) + 5 bytes with whole-number
    // division: c = 7 gives 4 + 5 = 9, c = 8 gives 13, c = 4 gives 9 and c = 1 gives 5.
    for (const auto& [name, dataBytes] : {std::pair{"Trail07", 9}, {"Trailin8", 13}, {"Tr4x", 9}, {"T", 5}}) {
        const QString templ = path(QString::fromLatin1(name) + QStringLiteral(".ovl"));
        ASSERT_TRUE(pythonTemplate(QStringLiteral("trailing"), templ));
        auto m = load(templ, path(QStringLiteral("out.ovl")));
        ASSERT_TRUE(m.WriteTextAnim()) << name;
        const QByteArray out = testsupport::readFile(path(QStringLiteral("out.ovl")));

        EXPECT_EQ(u32At(out, 12), 58u) << name; // 44 + 4 + 4 + 6
        EXPECT_EQ(out.mid(16 + 52, 6), QByteArray("\x01\x02\x03\x04\x05\x06")) << name;
        const qsizetype link = 8 + 8 + 58;
        EXPECT_EQ(out.mid(link, 4), "LINK");
        // The number after the tag is the name's length, not the size of the data, so a reader has
        // to work out the end of the data from it.
        EXPECT_EQ(u32At(out, link + 4), quint32(qstrlen(name)));
        EXPECT_EQ(out.size(), link + 8 + dataBytes + 8) << name;

        const auto layout = logofile::walkLogoFile(out);
        ASSERT_EQ(layout.sections.size(), 2u) << name;
        EXPECT_EQ(layout.sections[0].tag, logofile::tags::TGRD);
        EXPECT_EQ(layout.sections[1].tag, logofile::tags::LINK);
        EXPECT_GE(layout.endMarkerOffset, 0) << name;
        EXPECT_EQ(linesOf(out), linesOf(*m.AnimTextGroups())) << name;

        // The output serves as a template again: its LINK is copied and no second one added.
        auto again = load(path(QStringLiteral("out.ovl")), path(QStringLiteral("again.ovl")));
        ASSERT_TRUE(again.WriteTextAnim());
        EXPECT_EQ(testsupport::readFile(path(QStringLiteral("again.ovl"))).count("LINK"), 1);
    }
}

TEST_F(AnimTextFiles, WalkerPassesOddAclkAndUnknownSections)
{
    const QString templ = path(QStringLiteral("walker.ovl"));
    ASSERT_TRUE(pythonTemplate(QStringLiteral("walker"), templ));
    auto m = load(templ);
    ASSERT_EQ(m.AnimTextGroups()->Count(), 1);
    EXPECT_EQ(linesOf(*m.AnimTextGroups())[0].at(0).text, QStringLiteral("Walk"));
}

TEST_F(AnimTextFiles, TwoGroupsKeepTheirOrderAndTheLink)
{
    const QString templ = path(QStringLiteral("two.ovl"));
    ASSERT_TRUE(pythonTemplate(QStringLiteral("twogroups"), templ));
    auto m = load(templ, path(QStringLiteral("out.ovl")));
    const auto lines = linesOf(*m.AnimTextGroups());
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0].key, QStringLiteral("001"));
    EXPECT_EQ(lines[0][1].key, QStringLiteral("002"));
    EXPECT_EQ(lines[0][0].padding, 1);
    EXPECT_EQ(lines[0][1].just, -1);
    // Keys are counted per group, so the second group starts at 001 again.
    EXPECT_EQ(lines[1].at(0).key, QStringLiteral("001"));
    EXPECT_EQ(lines[1].at(0).font, QStringLiteral("Verdana"));

    ASSERT_TRUE(m.WriteTextAnim());
    const QByteArray out = testsupport::readFile(path(QStringLiteral("out.ovl")));
    const auto layout = logofile::walkLogoFile(out);
    ASSERT_EQ(layout.sections.size(), 3u);
    EXPECT_EQ(layout.sections[0].tag, logofile::tags::TGRD);
    EXPECT_EQ(layout.sections[1].tag, logofile::tags::LINK);
    EXPECT_EQ(layout.sections[2].tag, logofile::tags::TGRD);
    EXPECT_EQ(out.count("LINK"), 1);
    // The LINK still names Base and not "two", this template's own base name, so it was copied and
    // not made anew.
    EXPECT_TRUE(out.contains(QByteArray("Base\0\0\0\0", 8)));
    EXPECT_EQ(linesOf(out), lines);
}

TEST(AnimTextReader, Fields)
{
    // A name of 32 characters fills its field with no zero byte behind it, so the reader must stop
    // at the field's width.
    QByteArray longName(32, 'N');
    const QByteArray file =
        templateFile(section("TGRD", groupData({record("abc", longName), record("New Text", "Arial", 12, 2, 1, 2)})));
    const auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0], (Line{"001", "abc", QString(32, QLatin1Char('N')), 18, 0, 253, 64, 1}));
    EXPECT_EQ(lines[0][1], (Line{"002", "New Text", "Arial", 12, 2, 1, 2, 0}));
}

TEST(AnimTextReader, DamagedGroupsStopTheLoadAndKeepWhatWasRead)
{
    // A count field of 80 00 in the second record stops the loading after the first.
    QByteArray bad = record("xx");
    bad[40] = char(0x80);
    bad[41] = 0;
    auto lines = linesOf(templateFile(section("TGRD", groupData({record("ok"), bad}))));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 1u);

    // A record that runs past its section: the group stays, without that record.
    QByteArray cut = groupData({record("first"), record("second")});
    // "second" takes 44 + 6 + 2 = 52 bytes; less 10 leaves 42, short of even the 44-byte head. The
    // cut comes before section(), so the section's length fits the shortened data and only the
    // record runs over.
    cut.chop(10);
    lines = linesOf(templateFile(section("TGRD", cut)));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 1u);

    // Six text group sections: five groups, the sixth section's line not loaded.
    QByteArray six;
    for (int i = 0; i < 6; ++i)
        six += section("TGRD", groupData({record(QByteArray::number(i))}));
    lines = linesOf(templateFile(six));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4].at(0).text, QStringLiteral("4"));
}

TEST(AnimTextReader, ANumberFieldOf0x80OrMoreStopsTheLoad)
{
    // Offsets in the record: font size, justification, H, V.
    for (const auto& [at, bytes] : {std::pair{32, "\x80\x00"},
                                    {34, "\x80\x00"},
                                    {34, "\xff\xfe"},
                                    {36, "\x80\x00"},
                                    {38, "\xff\xff"},
                                    {32, "\xff\xff"}}) {
        QByteArray bad = record("xx");
        bad[at] = bytes[0];
        bad[at + 1] = bytes[1];
        // Good lines stand on both sides of the bad one: "ok" must be kept and "no" must not be
        // reached, for the load ends at the bad field and does not skip over it.
        const auto lines = linesOf(templateFile(section("TGRD", groupData({record("ok"), bad, record("no")}))));
        ASSERT_EQ(lines.size(), 1u) << at;
        ASSERT_EQ(lines[0].size(), 1u) << at << " " << lines[0].back().text.toStdString();
        EXPECT_EQ(lines[0][0].text, QStringLiteral("ok"));
    }
    // FF FF is -1 in the justification field only; 7F FF is the largest number.
    const auto lines =
        linesOf(templateFile(section("TGRD", groupData({record("ok", "Arial", 32767, -1, 32767, 32767)}))));
    ASSERT_EQ(lines.at(0).size(), 1u);
    EXPECT_EQ(lines[0][0], (Line{"001", "ok", "Arial", 32767, -1, 32767, 32767, 2}));
}

TEST(AnimTextReader, TextSectionsTakeTheirExactLength)
{
    // One record of a three-character text (48 bytes) and t trailing bytes: a TEXT section
    // is read as a TGRD one, and its trailing bytes follow the written records.
    for (const char* tag : {"TEXT", "TGRD"}) {
        for (const QByteArray& trailing :
             {QByteArray(), QByteArray("\x01"), QByteArray("\x01\x02"), QByteArray("\x01\x02\x03\x04\x05\x06")}) {
            const QByteArray data = groupData({record("abc")}, trailing);
            // The second section starts straight after the first one's data. If the reader rounded
            // an odd length such as 52 + 1 = 53 up, it would miss the next tag and "two" would not
            // load.
            const QByteArray templ = templateFile(section(tag, data) + section("TGRD", groupData({record("two")})));
            clsAnimTextGroupsPtr groups = readTemplateGroups(templ);
            const auto lines = linesOf(*groups);
            ASSERT_EQ(lines.size(), 2u) << tag << " " << trailing.size();
            EXPECT_EQ(lines[0].at(0).text, QStringLiteral("abc"));
            EXPECT_EQ(lines[1].at(0).text, QStringLiteral("two"));

            QString error;
            const auto out = animTextLogoBytes(templ, *groups, QStringLiteral("n"), &error);
            ASSERT_TRUE(out) << tag << " " << error.toStdString();
            EXPECT_EQ(out->mid(8, 4), "TGRD");
            EXPECT_EQ(u32At(*out, 12), quint32(52 + trailing.size()));
            EXPECT_EQ(out->mid(16 + 52, trailing.size()), trailing);
            // With one trailing byte the next tag stands at 16 + 53 = 69: the writer puts no
            // filling between sections.
            EXPECT_EQ(out->mid(16 + 52 + trailing.size(), 4), "TGRD") << tag << " " << trailing.size();
            EXPECT_EQ(linesOf(*out), lines);
        }
    }
}

TEST(AnimTextReader, HostileFilesLeaveNoGroup)
{
    // 8 header bytes, 8 of tag and length, 52 of data and 8 zero bytes make 76. The loop's bound
    // is 16 + 76 - 24 = 68, the end of the section, so each n from 0 to 67 cuts the header or the
    // section.
    const QByteArray good = templateFile(section("TGRD", groupData({record("Text")})));
    // Cut inside the section: the walk fails.
    for (qsizetype n = 0; n < 8 + 8 + qsizetype(good.size() - 24); ++n)
        EXPECT_EQ(readTemplateGroups(good.first(n))->Count(), 0) << n;

    // Lengths far past the end of the file. As signed 32-bit numbers the last three are negative
    // (FF FF FF F0 is -16), so a reader that added them to its position could step backwards.
    for (quint32 length : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        QByteArray f = good;
        f[12] = char(length >> 24);
        f[13] = char(length >> 16);
        f[14] = char(length >> 8);
        f[15] = char(length);
        EXPECT_EQ(readTemplateGroups(f)->Count(), 0) << length;
        // The same lengths on a section that is only skipped, since the skip relies on the length
        // as well.
        QByteArray unknown = header() + section("ZZZZ", QByteArray(20, 'x'));
        unknown[12] = f[12];
        unknown[13] = f[13];
        unknown[14] = f[14];
        unknown[15] = f[15];
        EXPECT_EQ(readTemplateGroups(unknown)->Count(), 0) << length;
    }
    // Unknown sections up to the very end, and a wrong magic.
    EXPECT_EQ(readTemplateGroups(header() + section("ZZZZ", "abcd") + section("Q\x01\x02\x03", "xyz", 1))->Count(), 0);
    QByteArray noMagic = good;
    noMagic[0] = 'X';
    EXPECT_EQ(readTemplateGroups(noMagic)->Count(), 0);
}

TEST_F(AnimTextFiles, LoadingClosesTheFileAndStartsAfresh)
{
    const QString templ = path(QStringLiteral("t.ovl"));
    ASSERT_TRUE(writeFile(templ, templateFile(section("TGRD", groupData({record("A"), record("B")})))));
    clsAnimTextManger m;
    m.setTempleteFile(templ);
    const int files = openFileCount();
    m.LoadTemplate();
    m.LoadTemplate();
    EXPECT_EQ(openFileCount(), files);
    // Two loads and still one group of two lines: a load replaces the groups and does not add to
    // them.
    ASSERT_EQ(m.AnimTextGroups()->Count(), 1);
    EXPECT_EQ(m.AnimTextGroups()->Item(1)->AnimTextElements()->Count(), 2);

    // Too large for a template (a sparse file): no group, nothing written.
    const QString huge = path(QStringLiteral("huge.ovl"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with a complete template, so its size is the only reason to refuse it.
        f.write(templateFile(section("TGRD", groupData({record("A")}))));
        ASSERT_TRUE(f.resize(clsAnimTextManger::MaxTemplateBytes + 1));
    }
    m.setTempleteFile(huge);
    m.LoadTemplate();
    // The group from the earlier template must be gone too.
    EXPECT_EQ(m.AnimTextGroups()->Count(), 0);
    EXPECT_EQ(openFileCount(), files);

    m.setTempleteFile(path(QStringLiteral("missing.ovl")));
    m.LoadTemplate();
    EXPECT_EQ(m.AnimTextGroups()->Count(), 0);
}

TEST(AnimTextWriter, RecordsAndEmptyGroups)
{
    // The groups below are made by hand and know nothing of these four trailing bytes; the writer
    // takes them from the template.
    const QByteArray templ = templateFile(section("TGRD", groupData({record("A")}, "xyz!")));
    clsAnimTextGroups groups;
    groups.NewGroup(1);
    auto e = std::make_shared<clsAnimTextElement>();
    e->setAnimText(QStringLiteral("Hi"));
    e->setFontName(QStringLiteral("Default Font"));
    e->setJustification(-1);
    e->setH(24);
    groups.Item(1)->AnimTextElements()->Add(e, QStringLiteral("001"));

    auto out = animTextLogoBytes(templ, groups, QStringLiteral("n"));
    ASSERT_TRUE(out);
    // The "Default " in front of the name is not written: the field holds "Font" and 28 zeros.
    EXPECT_EQ(out->mid(20, 32), QByteArray("Font") + QByteArray(28, '\0'));
    EXPECT_EQ(out->mid(20 + 34, 4), QByteArray("\xff\xff\x00\x18", 4));
    EXPECT_EQ(linesOf(*out)[0].at(0).h, 24);

    // A group without lines is still written: count 0, FF FF and the template's trailing bytes, 4
    // + 4 = 8.
    groups.Item(1)->AnimTextElements()->Remove(1);
    out = animTextLogoBytes(templ, groups, QStringLiteral("n"));
    ASSERT_TRUE(out);
    EXPECT_EQ(u32At(*out, 12), 8u); // 4 + t
    EXPECT_EQ(out->mid(16, 8), QByteArray("\x00\x00\xff\xffxyz!", 8));
}

TEST(AnimTextWriter, RefusesWhatItCannotWrite)
{
    const QByteArray templ = templateFile(section("TGRD", groupData({record("A")})));
    // Applies the change to an otherwise writable line, tries to write it as the only one in its
    // group, and tells whether the writer accepted it. It also checks that an error text is set
    // exactly when the write is refused.
    auto attempt = [&](const std::function<void(clsAnimTextElement&)>& change) {
        clsAnimTextGroups groups;
        groups.NewGroup(1);
        auto e = std::make_shared<clsAnimTextElement>();
        e->setAnimText(QStringLiteral("ok"));
        change(*e);
        groups.Item(1)->AnimTextElements()->Add(e);
        QString error;
        const bool written = animTextLogoBytes(templ, groups, QStringLiteral("n"), &error).has_value();
        EXPECT_EQ(written, error.isEmpty());
        return written;
    };
    EXPECT_TRUE(attempt([](clsAnimTextElement&) {}));
    // 32 characters fill the name field; 33 are refused and not cut short.
    EXPECT_TRUE(attempt([](clsAnimTextElement& e) { e.setFontName(QString(32, QLatin1Char('F'))); }));
    EXPECT_FALSE(attempt([](clsAnimTextElement& e) { e.setFontName(QString(33, QLatin1Char('F'))); }));
    EXPECT_FALSE(attempt([](clsAnimTextElement& e) { e.setAnimText(QString()); }));
    // The fields hold 0 to 32767, and -1 as a justification.
    EXPECT_TRUE(attempt([](clsAnimTextElement& e) {
        e.setFontSize(32767);
        e.setH(0);
        e.setV(32767);
        e.setJustification(-1);
    }));
    // Each of these four would be stored with a high byte of 0x80 or more, where the reader stops
    // its load.
    EXPECT_FALSE(attempt([](clsAnimTextElement& e) { e.setFontSize(-32768); }));
    EXPECT_FALSE(attempt([](clsAnimTextElement& e) { e.setH(-24); }));
    EXPECT_FALSE(attempt([](clsAnimTextElement& e) { e.setV(-1); }));
    EXPECT_FALSE(attempt([](clsAnimTextElement& e) { e.setJustification(-2); }));

    clsAnimTextGroups none;
    QString error;
    EXPECT_FALSE(animTextLogoBytes(templ, none, QStringLiteral("n"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Zero groups do match here, as this template has no text section; the template name of 256
    // characters must still be refused.
    EXPECT_FALSE(animTextLogoBytes(templateFile(QByteArray()), none, QString(256, QLatin1Char('n'))));
    EXPECT_FALSE(animTextLogoBytes("OVL", none, QStringLiteral("n")));
}

TEST_F(AnimTextFiles, OutputOverTheTemplateIsRefused)
{
    const QString templ = path(QStringLiteral("t.ovl"));
    const QByteArray bytes = templateFile(section("TGRD", groupData({record("A")})));
    ASSERT_TRUE(writeFile(templ, bytes));
    ASSERT_TRUE(QFile::link(templ, path(QStringLiteral("link.ovl"))));
    // Three paths to one file: the template's own, one with /./ in it, and a symbolic link.
    // Comparing the path strings would catch only the first.
    for (const QString& out : {templ, dir_.path() + QStringLiteral("/./t.ovl"), path(QStringLiteral("link.ovl"))}) {
        auto m = load(templ, out);
        EXPECT_FALSE(m.WriteTextAnim()) << out.toStdString();
        EXPECT_EQ(testsupport::readFile(templ), bytes);
    }
}

TEST_F(AnimTextFiles, AFailedWriteKeepsTheOldOutput)
{
    const QString templ = path(QStringLiteral("t.ovl"));
    ASSERT_TRUE(writeFile(templ, templateFile(section("TGRD", groupData({record("A")})))));
    const QString out = path(QStringLiteral("out.ovl"));
    ASSERT_TRUE(writeFile(out, "previous logo"));

    auto m = load(templ, out);
    // An empty text cannot be written, so the write fails while out.ovl still has to keep its old
    // bytes.
    m.AnimTextGroups()->Item(1)->AnimTextElements()->Item(1)->setAnimText(QString());
    EXPECT_FALSE(m.WriteTextAnim());
    EXPECT_EQ(testsupport::readFile(out), "previous logo");

    m.setOutputFile(path(QStringLiteral("t.ovl/inside.ovl"))); // a folder that is a file
    // The text is made writable again, so that only the path is left to fail: its parent t.ovl is
    // a plain file.
    m.AnimTextGroups()->Item(1)->AnimTextElements()->Item(1)->setAnimText(QStringLiteral("B"));
    EXPECT_FALSE(m.WriteTextAnim());
    EXPECT_FALSE(m.errorString().isEmpty());
}

TEST(AnimTextTemplates, BuiltInTemplateShape)
{
    clsAnimTextGroup group;
    group.AnimTextElements()->NewElement();
    const QByteArray bytes = templateLogoBytes(group);
    const auto layout = logofile::walkLogoFile(bytes);
    // The walk reports this part through a flag of its own and not in the section list, which
    // holds just the TGRD section.
    EXPECT_TRUE(layout.fad4);
    ASSERT_EQ(layout.sections.size(), 1u);
    EXPECT_EQ(layout.sections[0].tag, logofile::tags::TGRD);
    EXPECT_EQ(bytes.right(8), QByteArray(8, '\0'));
    EXPECT_EQ(linesOf(bytes)[0].at(0).text, QStringLiteral("New Text"));
}

TEST(AnimTextTemplates, BuiltInTemplatesLoadOneLineEach)
{
    const auto templates = builtInAnimTextTemplates();
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[0].fileName, QStringLiteral("QRT_Lidmark1.ovl"));
    EXPECT_EQ(templates[1].fileName, QStringLiteral("QRT_Lidmark2.ovl"));
    for (const auto& t : templates) {
        const auto lines = linesOf(t.bytes);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].size(), 1u);
        EXPECT_FALSE(lines[0][0].text.isEmpty());
        EXPECT_TRUE(logofile::walkLogoFile(t.bytes).fad4);
    }
    QTemporaryDir dir;
    QString error;
    // The Templates folder does not exist yet, so the call has to create it.
    ASSERT_TRUE(writeBuiltInAnimTextTemplates(dir.filePath(QStringLiteral("Templates")), &error));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("Templates/QRT_Lidmark2.ovl"))), templates[1].bytes);
}

// Command texts, refused fields and reply parsing of the dynamic crawl service.
#include "manager/crawls/DynamicCrawlWire.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace crawls;

// Expected values are written out as bytes because the server splits a command on blanks and line
// ends. Group and text are turned into Windows-1252, the length is taken after that, and the text
// follows on a line of its own.
TEST(DynamicCrawlWire, CommandTexts)
{
    // The 12 before the line end is the byte count of "Hello world!": five letters, a blank and
    // six more. The closing CR LF is not counted.
    EXPECT_EQ(addCommand(5, QStringLiteral("News"), QStringLiteral("Hello world!")),
              QByteArray("add 5 News 12\r\nHello world!\r\n"));
    EXPECT_EQ(changeCommand(-7, QStringLiteral("Sport"), QStringLiteral("Score")),
              QByteArray("change -7 Sport 5\r\nScore\r\n"));
    // A null text still yields its own empty line, so the length 0 is followed by two line ends
    // and the command keeps its two-line shape.
    EXPECT_EQ(addCommand(0, QStringLiteral("G"), QString()), QByteArray("add 0 G 0\r\n\r\n"));
    EXPECT_EQ(removeCommand(-3), QByteArray("remove -3\r\n"));
    // The blank after "list" belongs to the expected bytes, although no argument follows it.
    EXPECT_EQ(listCommand(), QByteArray("list \r\n"));
    // Single-byte text: the length counts bytes, "é" and "€" are one each.
    EXPECT_EQ(addCommand(1, QStringLiteral("Caf\u00e9"), QStringLiteral("5 \u20ac & <b>")),
              QByteArray("add 1 Caf\xe9 9\r\n5 \x80 & <b>\r\n"));
}

// The group sits between two blanks of the command line, so a blank or an empty group would move
// the length to another place. A line end in either field would start a new command:
// "line\r\nremove 1" would put "remove 1" on a line of its own.
TEST(DynamicCrawlWire, FieldsThatWouldShiftTheWireAreRefused)
{
    const struct {
        const char16_t* group;
        const char16_t* text;
        bool ok;
    } cases[] = {
        {u"News", u"Hello world!", true},
        {u"News", u"", true},
        {u"News", u"  blanks inside and out  ", true},
        {u"Caf\u00e9", u"\u20ac 5", true},
        {u"a b", u"text", false},
        {u"", u"text", false},
        {u"News", u"line\r\nremove 1", false},
        {u"News", u"tab\there", false},
        {u"News\r\n", u"x", false},
        {u"News", u"\u0081", false},       // a C1 control, though the code page holds it
        {u"News", u"\u4e2d\u6587", false}, // outside the code page
        {u"\u0416", u"x", false},
    };
    for (const auto& c : cases) {
        // crawlFieldProblem returns a description of what is wrong, so an empty string means the
        // fields may be sent. Blanks are refused in the group but accepted in the text, even at
        // its ends.
        const QString problem = crawlFieldProblem(QString::fromUtf16(c.group), QString::fromUtf16(c.text));
        EXPECT_EQ(problem.isEmpty(), c.ok)
            << QString::fromUtf16(c.group).toStdString() << " / " << QString::fromUtf16(c.text).toStdString();
    }
}

// The first line is passed over whatever it says, and the character after its CR LF decides: 1 is
// success, 4 and 5 are failures, and the other status cases here are dropped. The returned text
// runs from that character to the end, line ends and further lines included.
TEST(DynamicCrawlWire, StatusReplies)
{
    const struct {
        const char* bytes;
        CrawlReply::Kind kind;
        const char* text;
    } cases[] = {
        {"CRAWL\r\n1 Message 5 added\r\n", CrawlReply::Successful, "1 Message 5 added\r\n"},
        {"anything\r\n4 in use\r\nmore\r\n", CrawlReply::Failed, "4 in use\r\nmore\r\n"},
        {"x\r\n5 Syntax error\r\n", CrawlReply::Failed, "5 Syntax error\r\n"},
        {"x1 no line end", CrawlReply::Successful, "1 no line end"}, // no CR LF: one character skipped
        {"1 OK\r\n", CrawlReply::Dropped, ""},                       // the status line is the first line
        {"", CrawlReply::Dropped, ""},
        {"x\r\n2 what\r\n", CrawlReply::Dropped, ""},
        {"x\r\n", CrawlReply::Dropped, ""},
    };
    for (const auto& c : cases) {
        const CrawlReply r = parseCrawlReply(QByteArray(c.bytes));
        EXPECT_EQ(r.kind, c.kind) << c.bytes;
        EXPECT_EQ(r.text, QString::fromLatin1(c.text)) << c.bytes;
    }
}

// An entry is a header line and a text line, each led by one blank, with blank lines allowed
// between entries. The length in the header does not delimit the text: the last entry announces 4,
// yet its text is empty because its line has no CR LF.
TEST(DynamicCrawlWire, ListReplies)
{
    const CrawlReply r = parseCrawlReply(
        "x\r\n 5 News 12\r\n Hello world!\r\n\r\n 6 Sport 5\r\n Score\r\n\r\n\r\n -3 Two words 3\r\n abc\r\n"
        " 7 Last 4\r\n no line end");
    // The kind and the count are asserted, not merely expected, because the lines below reach into
    // r.crawls by position and key.
    ASSERT_EQ(r.kind, CrawlReply::List);
    ASSERT_EQ(r.crawls->Count(), 4);
    // Keys are the ID padded to six digits with a minus sign in front when negative, so 5 is
    // "000005" and -3 is "-000003". Positions given as numbers count from 1.
    const auto five = r.crawls->Item("000005");
    EXPECT_EQ(five->ID(), 5);
    EXPECT_EQ(five->CrawlGroup(), QStringLiteral("News"));
    EXPECT_EQ(five->CrawlText(), QStringLiteral("Hello world!"));
    EXPECT_EQ(r.crawls->Item(2)->CrawlText(), QStringLiteral("Score"));
    const auto minus = r.crawls->Item("-000003");
    EXPECT_EQ(minus->CrawlGroup(), QStringLiteral("Two")); // a group ends at its first blank
    EXPECT_EQ(r.crawls->Item(4)->ID(), 7);
    EXPECT_TRUE(r.crawls->Item(4)->CrawlText().isEmpty()); // a text line without CR LF
}

// The leading blank marks a line as an entry's header. "2 B 1" lacks it, so reading ends there: B
// is not added, and the entry already read is kept.
TEST(DynamicCrawlWire, ListStopsAtALineWithoutLeadingBlank)
{
    const CrawlReply r = parseCrawlReply("x\r\n 1 A 1\r\n a\r\n2 B 1\r\n b\r\n");
    ASSERT_EQ(r.kind, CrawlReply::List);
    EXPECT_EQ(r.crawls->Count(), 1);
}

// IDs must fit 16 signed bits and be unique, and the first holder of an ID wins. Here 5 is kept
// with group A and -32768 is the lowest ID that fits. The second 5, 40000, -32769 and 1e9 make up
// the four skipped rows.
TEST(DynamicCrawlWire, DuplicateAndOutOfRangeIdsAreSkipped)
{
    const CrawlReply r = parseCrawlReply(
        "x\r\n 5 A 1\r\n a\r\n 5 B 1\r\n b\r\n 40000 C 1\r\n c\r\n -32769 D 1\r\n d\r\n -32768 E 1\r\n e\r\n"
        " 1e9 F 1\r\n f\r\n");
    ASSERT_EQ(r.kind, CrawlReply::List);
    ASSERT_EQ(r.crawls->Count(), 2);
    EXPECT_EQ(r.crawls->Item(1)->CrawlGroup(), QStringLiteral("A"));
    EXPECT_EQ(r.crawls->Item(2)->ID(), -32768);
    EXPECT_EQ(r.skipped, 4);
}

TEST(DynamicCrawlWire, IdsTooLargeToHoldAreSkippedRows)
{
    // D is an exponent mark just as E is, so 4D499 is 4 times 10 to the 499th, beyond the range of
    // a double. Such a number must cost its own row only: no exception leaves the parser, and the
    // entry after it is still read.
    for (const char* id : {"4D499", "1E400", "-1D400", "9E99999999"}) {
        const QByteArray bytes = QByteArray("x\r\n 1 A 1\r\n a\r\n ") + id + " B 1\r\n b\r\n 2 C 1\r\n c\r\n";
        CrawlReply r;
        ASSERT_NO_THROW(r = parseCrawlReply(bytes)) << id;
        ASSERT_EQ(r.kind, CrawlReply::List) << id;
        ASSERT_EQ(r.crawls->Count(), 2) << id;
        EXPECT_EQ(r.crawls->Item(2)->CrawlGroup(), QStringLiteral("C")) << id;
        EXPECT_EQ(r.skipped, 1) << id;
    }
}

// Bytes 0x80 and 0xE9 must become the euro sign and "é" in both group and text. Read as Latin-1,
// 0x80 would turn into a control character instead.
TEST(DynamicCrawlWire, ListTextsAreWindows1252)
{
    const CrawlReply r = parseCrawlReply("x\r\n 1 Caf\xe9 3\r\n \x80 \xe9\r\n");
    ASSERT_EQ(r.kind, CrawlReply::List);
    EXPECT_EQ(r.crawls->Item(1)->CrawlGroup(), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(r.crawls->Item(1)->CrawlText(), QStringLiteral("\u20ac \u00e9"));
}

// The ID typed by a user is read more strictly than an ID in a list: blanks around it and a sign
// are accepted, but "1.5" and "5a" are refused, not rounded or cut. The value sets the limit and
// not the number of digits, so "0000000001" is 1.
TEST(DynamicCrawlWire, IdBoxTexts)
{
    const struct {
        const char* text;
        bool ok;
        int id;
    } cases[] = {{"7", true, 7},
                 {" -3 ", true, -3},
                 {"+12", true, 12},
                 {"32767", true, 32767},
                 {"-32768", true, -32768},
                 {"32768", false, 0},
                 {"-32769", false, 0},
                 {"x", false, 0},
                 {"", false, 0},
                 {"1.5", false, 0},
                 {"5a", false, 0},
                 {"0000000001", true, 1},
                 {"99999999999999999999", false, 0},
                 {"-", false, 0}};
    for (const auto& c : cases) {
        int16_t id = 0;
        EXPECT_EQ(parseCrawlId(QString::fromLatin1(c.text), &id), c.ok) << c.text;
        // The ID is compared only after a successful parse; nothing is required of the output when
        // the text is refused.
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

// A status reply is complete once the line after the first has its CR LF, whatever follows. A list
// carries no end mark, so it counts as complete after any whole entry and turns incomplete again
// when another begins, as with " 6 Sp". Callers must therefore not take Complete on a list as
// proof that nothing more will come.
TEST(DynamicCrawlWire, ReplyScanTellsAWholeReply)
{
    const struct {
        const char* bytes;
        CrawlReplyScan::State state;
        bool list;
    } cases[] = {
        {"", CrawlReplyScan::Incomplete, false},
        {"CRA", CrawlReplyScan::Incomplete, false},
        {"CRAWL\r\n", CrawlReplyScan::Incomplete, false},
        {"CRAWL\r\n1 Message 5 add", CrawlReplyScan::Incomplete, false},
        {"CRAWL\r\n1 Message 5 added\r\n", CrawlReplyScan::Complete, false},
        {"x\r\n4 in use\r\nmore", CrawlReplyScan::Complete, false},
        {"x\r\n 5 News 1", CrawlReplyScan::Incomplete, true},
        {"x\r\n 5 News 12\r\n Hello", CrawlReplyScan::Incomplete, true},
        {"x\r\n 5 News 12\r\n Hello world!\r\n", CrawlReplyScan::Complete, true},
        {"x\r\n 5 News 12\r\n Hello world!\r\n\r\n", CrawlReplyScan::Complete, true},
        {"x\r\n 5 News 12\r\n Hello world!\r\n\r\n 6 Sp", CrawlReplyScan::Incomplete, true},
        {"x\r\n 5 Two words 3\r\n abc\r\n\r\n", CrawlReplyScan::Complete, true},
        {"x\r\n 5 News 0\r\n \r\n 6 News 0\r\n\r\n", CrawlReplyScan::Complete, true},
        {"x\r\n 1 A 1\r\n a\r\n2 B 1\r\n", CrawlReplyScan::Complete, true}, // the list ends at "2"
        {"x\r\n2 what\r\n", CrawlReplyScan::Unreadable, false},
        {"x\r\nhello", CrawlReplyScan::Unreadable, false},
        {"x\r\n hello world\r\n", CrawlReplyScan::Unreadable, true},
        {"x\r\n 5 News\r\n text\r\n", CrawlReplyScan::Unreadable, true},
        {"x\r\n 5 News 4\r\ntext\r\n", CrawlReplyScan::Unreadable, true},
        {"x\r\n 5 News 4\r\n text\r\n 6 News x\r\n", CrawlReplyScan::Unreadable, true},
    };
    for (const auto& c : cases) {
        const QByteArray bytes(c.bytes);
        CrawlReplyScan whole;
        EXPECT_EQ(whole.scan(bytes), c.state) << c.bytes;
        // A blank as the first character after the first line makes the reply a list, even if a
        // later header proves unreadable.
        EXPECT_EQ(whole.isList(), c.list) << c.bytes;
        // Byte by byte, as the reply may arrive, it ends the same.
        CrawlReplyScan pieces;
        // Each call receives the whole reply so far, not just the new byte. The loop includes n
        // equal to the size, since the final line feed is what completes several of these replies.
        for (qsizetype n = 0; n <= bytes.size(); ++n)
            pieces.scan(bytes.first(n));
        EXPECT_EQ(pieces.state(), c.state) << c.bytes;
    }
}

// Blanks with no line end are used up two to a row. Five blanks give three rows and four give two;
// the first is kept as the empty row and the others repeat its ID, so they are skipped. The 1 <<
// 20 blanks give 524288 rows, one kept and 524287 skipped, so work per row that grew with the
// bytes remaining would make this case very slow.
TEST(DynamicCrawlWire, BlanksWithoutLineEndsAreOneEmptyRow)
{
    const struct {
        QByteArray bytes;
        int count;
        int skipped;
    } cases[] = {
        {"x\r\n     ", 1, 2},
        {"x\r\n 7 A 1\r\n a\r\n    ", 2, 1},
        {"x\r\n 7 A 1\r\n a", 1, 0},
        {"x\r\n" + QByteArray(1 << 20, ' '), 1, (1 << 19) - 1},
    };
    for (const auto& c : cases) {
        const CrawlReply r = parseCrawlReply(c.bytes);
        // The message is cut to 40 bytes, as one case is a megabyte long.
        ASSERT_EQ(r.kind, CrawlReply::List) << c.bytes.left(40).constData();
        EXPECT_EQ(r.crawls->Count(), c.count) << c.bytes.left(40).constData();
        EXPECT_EQ(r.skipped, c.skipped) << c.bytes.left(40).constData();
    }
}

namespace {

// Windows-1252 as glibc's iconv reads it, the five bytes it leaves unassigned standing for
// the control characters of their own number: a decoder written apart from the program's.
QString iconvWindows1252(const std::string& bytes)
{
    // UTF-16LE names the byte order, so iconv writes no byte order mark, which would take up the
    // two bytes meant for the character. The result is read back as a char16_t, which relies on a
    // little-endian machine.
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    EXPECT_NE(reinterpret_cast<std::intptr_t>(cd), std::intptr_t(-1)); // (iconv_t)-1: no such conversion
    QString out = QStringLiteral(""); // a text read, even of no bytes, is not the null text
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            out += QChar(char16_t(b));
            continue;
        }
        // One byte goes in and one UTF-16 unit comes out per call, which is enough because no
        // Windows-1252 character needs a surrogate pair. The byte is copied because iconv takes a
        // pointer to non-const input and advances it.
        char in[1] = {byte};
        char16_t unit = 0;
        char* inPtr = in;
        auto* outPtr = reinterpret_cast<char*>(&unit);
        size_t inLeft = 1, outLeft = sizeof unit;
        EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), size_t(-1)) << int(b);
        out += QChar(unit);
    }
    iconv_close(cd);
    return out;
}

// Strips blanks only; tabs and other white space stay. For "  ab " the first kept position is 2
// and the last is 3, giving a length of 2. A string of nothing but blanks gives an empty one.
std::string trimmedBlanks(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

struct ModelEntry {
    int id;
    QString group; // null without a group word
    QString text;  // null for a text line without a character
};

// The entries of a list's body as a plain reading of its lines gives them: a header
// " <id> <group> <length>", a text line " <text>", blank lines between; the ID as the run-time
// reads the number, rounded; an entry without both line ends stops the reading.
std::vector<ModelEntry> modelEntries(const std::string& body, int* skipped)
{
    std::vector<ModelEntry> out;
    // IDs already accepted, so that a later entry with the same ID is counted as skipped.
    std::set<int> ids;
    size_t r = 0;
    const auto skipEmpty = [&] {
        // The position may equal the size of the body, where compare sees an empty piece and the
        // loop ends. It does not pass the size, since it advances only over line ends that were
        // found.
        while (body.compare(r, 2, "\r\n") == 0)
            r += 2;
    };
    skipEmpty();
    while (r < body.size() && body[r] == ' ') {
        const size_t headerEnd = body.find("\r\n", r);
        if (headerEnd == std::string::npos)
            break;
        // For an empty text line this finds the CR LF directly after the header's own. That line
        // end is consumed as the text line and is not mistaken for a blank line between entries.
        const size_t textEnd = body.find("\r\n", headerEnd + 2);
        if (textEnd == std::string::npos)
            break;
        std::string header = body.substr(r, headerEnd - r);
        std::string idText;
        // The search starts at 1 to pass the leading blank. For " 5 News 12" it finds position 2,
        // so the ID is "5" and "News 12" remains. With " 7" there is no second blank: the ID text
        // stays empty, which reads as 0, and the 7 is not used.
        if (const size_t q = header.size() > 1 ? header.find(' ', 1) : std::string::npos; q != std::string::npos) {
            idText = trimmedBlanks(header.substr(0, q));
            header = header.substr(q + 1);
        }
        const size_t g = header.find(' ');
        // The group is what stands before the next blank. "News 12" gives "News", but "News" with
        // no blank after it gives a null group. If several blanks follow the ID, the rest begins
        // with a blank and the group is empty but not null.
        const QString group = g == std::string::npos ? QString() : iconvWindows1252(trimmedBlanks(header.substr(0, g)));
        const std::string line = body.substr(headerEnd + 2, textEnd - headerEnd - 2);
        // The first character of the line is dropped as the leading blank. An empty line must be
        // tested first, because substr(1) throws on an empty string; it gives a null text, while a
        // line of one blank gives an empty text that is not null.
        const QString text = line.empty() ? QString() : iconvWindows1252(trimmedBlanks(line.substr(1)));
        bool held = false;
        int id = 0;
        try {
            // Rounding comes before the range test, with halves going to the even neighbour: 2.5
            // becomes 2 and 3.5 becomes 4. For a number too large for a double, Val throws, held
            // stays false and the row is counted as skipped.
            const double v = vb::RoundHalfEven(vb::Val(iconvWindows1252(idText)));
            held = v >= -32768 && v <= 32767;
            id = held ? int(v) : 0;
        } catch (const vb::VbError&) {
        }
        // The range is tested first, so an ID that does not fit never enters the set. Both reasons
        // for refusal share one count.
        if (held && ids.insert(id).second)
            out.push_back({id, group, text});
        else
            ++*skipped;
        r = textEnd + 2;
        skipEmpty();
    }
    return out;
}

} // namespace

// Awkward bytes in every field, compared with a reading written apart from the parser, whose
// text comes from iconv: IDs in every form the run-time reads (signs, leading zeros, decimals
// rounded to even, exponents, hexadecimal, letters after the digits, high bytes, numbers too
// large to hold), groups shared and changing, empty and missing, texts of every byte but CR
// and LF, blank runs, and entries cut by the end.
TEST(DynamicCrawlWire, ListEntriesAreWhatAPlainReadingOfTheLinesGives)
{
    // Several spellings give the same number, which brings about duplicates: "x", "-0" and the
    // empty ID all read as 0. The bytes 0xB9 and 0xB2 are superscript digits in Windows-1252, not
    // ASCII digits.
    const std::vector<std::string> ids = {"7",     "+8",   "-9",   "0009",  "-0",  "2.5",       "3.5",        "1e3",
                                          "&H1F",  "&o17", "12a",  "x",     "",    "32767",     "-32768",     "32768",
                                          "4D499", "1.",   "\xb9", "1\xb2", "\t5", "999999999", "1000000000", "-1e4"};
    const std::vector<std::string> groups = {"News", "News", "Caf\xe9", "\x80\x81\x8d\x9f", "", "Two words", "\xff"};
    // The fixed seed makes the rounds repeat from run to run, so a round number in a failure
    // message can be looked at again.
    std::mt19937 random(20261217);
    const auto pick = [&](const auto& from) { return from[random() % from.size()]; };
    const auto someBytes = [&](size_t most) {
        std::string s;
        for (size_t n = random() % (most + 1); n > 0; --n) {
            char c = char(random() % 256);
            // A CR or LF inside a text would split the line and change the entries, so each is
            // replaced by a blank or a tab. Other bytes, zero included, are kept.
            if (c == '\r' || c == '\n')
                c = random() % 2 ? ' ' : '\t';
            s += c;
        }
        return s;
    };
    for (int round = 0; round < 40; ++round) {
        std::string body;
        for (int i = 0, entries = 1 + int(random() % 60); i < entries; ++i) {
            const std::string blanks(1 + random() % 3, ' ');
            std::string header = " " + pick(ids) + blanks;
            // One header in eight has nothing after the ID, one has a group and no length, and the
            // rest have both. The length is 12 whatever the text, so a parser that relied on it
            // would disagree with the model.
            switch (random() % 8) {
            case 0: header = " " + pick(ids); break; // no group word
            case 1: header += pick(groups); break;   // a group and no length
            default: header += pick(groups) + blanks + "12"; break;
            }
            body += header + "\r\n";
            body += random() % 10 == 0 ? std::string() : " " + someBytes(80) + std::string(random() % 3, ' ');
            body += "\r\n";
            for (int n = int(random() % 3); n > 0; --n)
                body += "\r\n";
        }
        // Every fourth round ends in an entry whose text line is cut. parseCrawlEntries must leave
        // it unread and uncounted, whereas parseCrawlReply, as ListReplies shows, makes an entry
        // with an empty text of such an end.
        if (round % 4 == 3)
            body += " 77 Cut 3\r\n no line end"; // an entry without its last line end
        int modelSkipped = 0;
        const std::vector<ModelEntry> expected = modelEntries(body, &modelSkipped);

        const QByteArray bytes = QByteArray("CRAWL\r\n") + QByteArray::fromStdString(body);
        clsDynamicCrawls parsed;
        int skipped = 0;
        // Reading starts at 7, just past the seven bytes of "CRAWL\r\n", because parseCrawlEntries
        // expects the position of the first entry and not the start of the reply.
        parseCrawlEntries(bytes, 7, bytes.size(), parsed, &skipped);
        ASSERT_EQ(parsed.Count(), int(expected.size())) << "round " << round;
        EXPECT_EQ(skipped, modelSkipped) << "round " << round;
        for (int i = 0; i < parsed.Count(); ++i) {
            const clsDynamicCrawlPtr c = parsed.Item(i + 1);
            const ModelEntry& e = expected[size_t(i)];
            EXPECT_EQ(c->ID(), e.id) << "round " << round << " entry " << i;
            EXPECT_EQ(c->CrawlGroup(), e.group) << "round " << round << " entry " << i;
            // A null QString compares equal to an empty one, so the comparison above cannot tell
            // them apart and nullness is checked separately, here and for the text.
            EXPECT_EQ(c->CrawlGroup().isNull(), e.group.isNull()) << "round " << round << " entry " << i;
            EXPECT_EQ(c->CrawlText(), e.text) << "round " << round << " entry " << i;
            EXPECT_EQ(c->CrawlText().isNull(), e.text.isNull()) << "round " << round << " entry " << i;
            EXPECT_TRUE(parsed.ItemExists(crawlKey(e.id))) << "round " << round << " entry " << i;
        }
        // The same entries read a few at a time, each call going on where the one before stopped.
        clsDynamicCrawls inPieces;
        int skippedInPieces = 0, read = 0, calls = 0;
        const int bound = 1 + round % 5;
        // The limit on calls ends the loop when the position stops short of the end, as it does
        // before a cut entry. It allows for one entry per call, the slowest progress a bound of 1
        // gives.
        for (qsizetype at = 7; at < bytes.size() && calls <= int(expected.size()) + modelSkipped; ++calls) {
            const int before = read;
            // The same collection is passed to every call, so an ID repeated in a later piece is
            // still met as a duplicate. read and skippedInPieces add up over the calls, which is
            // why the bound is checked against the difference.
            at = parseCrawlEntries(bytes, at, bytes.size(), inPieces, &skippedInPieces, bound, &read);
            ASSERT_LE(read - before, bound) << "round " << round;
        }
        // Skipped rows count as read too; otherwise the bound would not limit the work of a call
        // on a run of duplicates.
        EXPECT_EQ(read, int(expected.size()) + modelSkipped) << "round " << round;
        EXPECT_EQ(skippedInPieces, modelSkipped) << "round " << round;
        ASSERT_EQ(inPieces.Count(), parsed.Count()) << "round " << round;
        for (int i = 0; i < parsed.Count(); ++i) {
            EXPECT_EQ(inPieces.Item(i + 1)->ID(), parsed.Item(i + 1)->ID()) << "round " << round << " entry " << i;
            EXPECT_EQ(inPieces.Item(i + 1)->CrawlGroup(), parsed.Item(i + 1)->CrawlGroup()) << "round " << round;
            EXPECT_EQ(inPieces.Item(i + 1)->CrawlText(), parsed.Item(i + 1)->CrawlText()) << "round " << round;
        }
    }
}

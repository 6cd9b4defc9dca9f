// The crawl history file: what it writes, what it accepts, and how it fails.
#include "manager/crawls/clsDynamicCrawlHistory.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace crawls;
using testsupport::readFile;

namespace {

// Saving and reading each use a history object of their own, so whatever a test reads back has
// passed through the file and not through state left in memory.
class DynamicCrawlHistory : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(clsDynamicCrawlHistory::kFileName); }

    // WriteOnly empties an existing file, so each call replaces the one before. The file is closed
    // when f goes out of scope, before anything reads it. A failed ASSERT leaves only this helper,
    // not the test that called it.
    void write(const QByteArray& bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    bool save(clsDynamicCrawlsPtr crawls, int mode)
    {
        clsDynamicCrawlHistory h;
        h.setHistoryFilename(path());
        return h.SaveHistoryCrawls(std::move(crawls), mode);
    }

    // Reads the file; the error number it raised (0 for none) goes to *error.
    clsDynamicCrawlsPtr read(int* error = nullptr, QString* description = nullptr)
    {
        // The collection is returned even after an error, because the tests check which entries
        // were read before the failure. Null means that no collection was made at all. Only
        // vb::VbError is caught; any other exception fails the test.
        clsDynamicCrawlHistory h;
        h.setHistoryFilename(path());
        int number = 0;
        try {
            h.GetHistoryCrawls();
        } catch (const vb::VbError& e) {
            number = e.number();
            if (description)
                *description = e.description();
        }
        if (error)
            *error = number;
        return h.HistoryCrawls();
    }

    QTemporaryDir dir_;
};

// Builds a collection in the order given. The texts are UTF-16 so that a test can use characters
// outside Latin-1.
clsDynamicCrawlsPtr crawlsOf(std::initializer_list<std::tuple<int16_t, const char16_t*, const char16_t*>> list)
{
    auto c = clsDynamicCrawls::create();
    for (const auto& [id, group, text] : list)
        c->Add(clsDynamicCrawl::create(id, QString::fromUtf16(group), QString::fromUtf16(text)));
    return c;
}

} // namespace

TEST_F(DynamicCrawlHistory, DefaultFile)
{
    // The default mode needs no collection and accepts null, while SaveCrawls refuses it, as a
    // later test shows.
    ASSERT_TRUE(save(nullptr, clsDynamicCrawlHistory::SaveDefault));
    EXPECT_EQ(readFile(path()),
              QByteArray("<?xml version=\"1.0\"?>\n<DynamicCrawlHistoryData><Basic><Crawl><ID>100</ID>"
                         "<Group>News</Group><Text>This is Orvane Dynamic Crawl History List</Text>"
                         "</Crawl></Basic></DynamicCrawlHistoryData>"));
    // Starts at -1, a value read() never gives when nothing is raised, so the 0 below must have
    // been put there by the call.
    int error = -1;
    const auto back = read(&error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(back->Count(), 1);
    // The key is the entry's place in the file, padded to six digits, and has nothing to do with
    // its ID of 100.
    const auto c = back->Item("000001");
    EXPECT_EQ(c->ID(), 100);
    EXPECT_EQ(c->CrawlGroup(), QStringLiteral("News"));
    EXPECT_EQ(c->CrawlText(), QStringLiteral("This is Orvane Dynamic Crawl History List"));
}

TEST_F(DynamicCrawlHistory, CrawlsSurviveASaveAndARead)
{
    // The first and third crawls share ID 7 and group News, yet both must come back, since entries
    // are keyed by place. The second has an empty text, which must come back empty and not drop
    // the entry.
    ASSERT_TRUE(save(crawlsOf({{7, u"News", u"Caf\u00e9 & <b> \u65e5"}, {3, u"Sport", u""}, {7, u"News", u"again"}}),
                     clsDynamicCrawlHistory::SaveCrawls));
    const auto back = read();
    ASSERT_EQ(back->Count(), 3);
    EXPECT_EQ(back->Item("000001")->CrawlText(), QStringLiteral("Caf\u00e9 & <b> \u65e5"));
    EXPECT_EQ(back->Item("000002")->ID(), 3);
    EXPECT_TRUE(back->Item("000002")->CrawlText().isEmpty());
    EXPECT_EQ(back->Item("000003")->ID(), 7);
    // The text is written as UTF-8, é as C3 A9, and the ampersand and angle brackets are escaped
    // so that they are not taken for markup.
    EXPECT_TRUE(readFile(path()).contains("<Text>Caf\xC3\xA9 &amp; &lt;b&gt; \xE6\x97\xA5</Text>"));
}

TEST_F(DynamicCrawlHistory, FilesWrittenByHandOrByOlderVersions)
{
    // Any case in the names, indentation, unknown elements, a missing group, later fields win.
    write("<?xml version=\"1.0\"?>\r\n<dynamiccrawlhistorydata>\r\n  <basic>\r\n"
          "    <crawl><id> 12 </id><TEXT>first</TEXT><Extra>x</Extra><text>second</text></crawl>\r\n"
          "    <Other/>\r\n"
          "    <CRAWL><Id>-4</Id><gRoUp>G</gRoUp></CRAWL>\r\n  </basic>\r\n</dynamiccrawlhistorydata>\r\n");
    int error = -1;
    auto back = read(&error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(back->Count(), 2);
    // The blanks around the number are ignored: " 12 " reads as 12.
    EXPECT_EQ(back->Item(1)->ID(), 12);
    // TEXT and text name the same field once case is ignored, so "second" replaces "first".
    EXPECT_EQ(back->Item(1)->CrawlText(), QStringLiteral("second"));
    EXPECT_TRUE(back->Item(1)->CrawlGroup().isEmpty());
    EXPECT_EQ(back->Item(2)->ID(), -4);

    // The first Basic anywhere, after other branches, in document order.
    write("<DynamicCrawlHistoryData><Notes><a><b/></a></Notes><Wrap><x/><BASIC><Crawl><ID>1</ID></Crawl></BASIC>"
          "</Wrap><Basic><Crawl><ID>2</ID></Crawl></Basic></DynamicCrawlHistoryData>");
    back = read(&error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(back->Count(), 1);
    // The BASIC inside Wrap lies deeper but comes earlier in the document, so it wins over the
    // Basic directly under the root. The two are not joined, hence one entry and not two.
    EXPECT_EQ(back->Item(1)->ID(), 1);

    // Single-byte files of the older version, which named no encoding.
    write("<?xml version=\"1.0\"?>\n<DynamicCrawlHistoryData><Basic><Crawl><ID>1</ID><Group>N</Group>"
          "<Text>Caf\xe9 \x80</Text></Crawl></Basic></DynamicCrawlHistoryData>");
    // E9 followed by a blank, and 80 on its own, are not valid UTF-8. Read as Windows-1252 they
    // give é and €, while Latin-1 would have turned 80 into a control character.
    back = read(&error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->Item(1)->CrawlText(), QStringLiteral("Caf\u00e9 \u20ac"));
}

TEST_F(DynamicCrawlHistory, AnotherRootOrNoBasicReadsNothing)
{
    // The first has the right inner structure under the wrong root, the second the right root with
    // nothing in it. Neither counts as a failure: no error is raised, and the null collection is
    // the sign that nothing was read.
    for (const char* bytes : {"<?xml version=\"1.0\"?><Units><Basic><Crawl><ID>1</ID></Crawl></Basic></Units>",
                              "<?xml version=\"1.0\"?><DynamicCrawlHistoryData/>"}) {
        write(bytes);
        int error = -1;
        EXPECT_EQ(read(&error), nullptr) << bytes;
        EXPECT_EQ(error, 0) << bytes;
    }
}

TEST_F(DynamicCrawlHistory, FailuresRaise1501AndKeepTheEntriesBefore)
{
    // kept is the number of entries left after the failure, and -1 stands for no collection at
    // all. In the first case ID 1 is read, "abc" raises, and ID 3 is never reached, so kept is 1.
    // An ID of 40000 does not fit 16 bits, whose highest value is 32767. The truncated file holds
    // a complete ID but keeps nothing, so malformed XML is refused before any entry is taken.
    const struct {
        const char* bytes;
        int kept;
    } cases[] = {
        {"<DynamicCrawlHistoryData><Basic><Crawl><ID>1</ID></Crawl><Crawl><ID>abc</ID></Crawl>"
         "<Crawl><ID>3</ID></Crawl></Basic></DynamicCrawlHistoryData>",
         1},
        {"<DynamicCrawlHistoryData><Basic><Crawl><ID>1</ID></Crawl><!-- note --><Crawl><ID>2</ID></Crawl>"
         "</Basic></DynamicCrawlHistoryData>",
         1},
        {"<DynamicCrawlHistoryData><Basic><Crawl><ID>40000</ID></Crawl></Basic></DynamicCrawlHistoryData>", 0},
        {"<DynamicCrawlHistoryData><Basic><Crawl>loose text<ID>1</ID></Crawl></Basic></DynamicCrawlHistoryData>", 0},
        {"<DynamicCrawlHistoryData><Basic><Crawl><ID>1</ID>", -1}, // truncated
        {"", -1},                                                  // empty
        {"<!DOCTYPE x [<!ENTITY e \"boom\">]><DynamicCrawlHistoryData/>", -1},
    };
    for (const auto& c : cases) {
        write(c.bytes);
        int error = 0;
        QString description;
        const auto back = read(&error, &description);
        EXPECT_EQ(error, clsDynamicCrawlHistory::ErrHistoryRead) << c.bytes;
        EXPECT_FALSE(description.isEmpty()) << c.bytes;
        // An empty collection and a null one are different results here, so they are checked
        // apart.
        if (c.kept < 0) {
            EXPECT_EQ(back, nullptr) << c.bytes;
        } else {
            ASSERT_NE(back, nullptr) << c.bytes;
            EXPECT_EQ(back->Count(), c.kept) << c.bytes;
        }
    }
    // A file that does not exist raises the same error as one that cannot be parsed.
    QFile::remove(path());
    int error = 0;
    read(&error);
    EXPECT_EQ(error, clsDynamicCrawlHistory::ErrHistoryRead);
}

TEST_F(DynamicCrawlHistory, AFailedSaveKeepsTheFileAndTheFlag)
{
    ASSERT_TRUE(save(crawlsOf({{1, u"G", u"kept"}}), clsDynamicCrawlHistory::SaveCrawls));
    const QByteArray before = readFile(path());

    clsDynamicCrawlHistory h;
    h.setHistoryFilename(path());
    // Set by hand so that a failed save that cleared it would be noticed.
    h.setDirtyCrawlHistoryFlag(true);
    EXPECT_FALSE(h.SaveHistoryCrawls(nullptr, clsDynamicCrawlHistory::SaveCrawls)); // nothing to build from
    EXPECT_FALSE(h.SaveHistoryCrawls(crawlsOf({{2, u"G", u"x"}}), 3));              // no such mode
    // The bell character, U+0007, is not allowed in XML 1.0, not even escaped, so this crawl
    // cannot be written.
    EXPECT_FALSE(h.SaveHistoryCrawls(crawlsOf({{2, u"G", u"bell\a"}}), clsDynamicCrawlHistory::SaveCrawls));
    EXPECT_FALSE(h.errorString().isEmpty());
    EXPECT_TRUE(h.DirtyCrawlHistoryFlag());
    // Three refused saves in a row have left the bytes of the first good one in place.
    EXPECT_EQ(readFile(path()), before);

    // A folder that cannot be written.
    h.setHistoryFilename(dir_.filePath(QStringLiteral("missing/") + clsDynamicCrawlHistory::kFileName));
    EXPECT_FALSE(h.SaveHistoryCrawls(crawlsOf({{2, u"G", u"x"}}), clsDynamicCrawlHistory::SaveCrawls));
    EXPECT_TRUE(h.DirtyCrawlHistoryFlag());

    // The same object then saves to the good path: earlier failures do not block it, and only
    // success clears the flag.
    h.setHistoryFilename(path());
    EXPECT_TRUE(h.SaveHistoryCrawls(crawlsOf({{2, u"G", u"x"}}), clsDynamicCrawlHistory::SaveCrawls));
    EXPECT_FALSE(h.DirtyCrawlHistoryFlag());
}

// The crawl client's reply collection: caps, lists parsed as they come, and lists that go on
// after the next command went out.
#include "manager/crawls/CrawlReplyCollector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace crawls;

namespace {

QByteArray entry(int id, const char* text)
{
    return " " + QByteArray::number(id) + " News " + QByteArray::number(qstrlen(text)) + "\r\n " + text + "\r\n\r\n";
}

QStringList texts(const clsDynamicCrawls& list)
{
    QStringList out;
    for (const auto& c : list)
        out << c->CrawlText();
    return out;
}

} // namespace

TEST(CrawlReplyCollector, RepliesPastTheirCapAreRefusedWhateverTheirPieces)
{
    const QByteArray status = "CRAWL\r\n5 " + QByteArray(CrawlReplyCollector::StatusCapBytes, 'x') + "\r\n";
    // One entry again and again: skipped as the same ID, counted all the same.
    const QByteArray one = entry(1, QByteArray(4000, 'y').constData());
    const QByteArray list = "CRAWL\r\n" + one.repeated(CrawlReplyCollector::ListCapBytes / one.size() + 1);
    const struct {
        const char* what;
        QByteArray bytes;
        bool listCommand;
        qsizetype cap;
    } cases[] = {
        {"a status line past 64 KiB", status, false, CrawlReplyCollector::StatusCapBytes},
        {"a first line past 64 KiB", QByteArray(CrawlReplyCollector::StatusCapBytes + 1, 'f'), true,
         CrawlReplyCollector::StatusCapBytes},
        {"a list past 32 MiB", list, true, CrawlReplyCollector::ListCapBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const qsizetype piece : {qsizetype(65536), c.cap > (1 << 20) ? qsizetype(65536) : qsizetype(1000)}) {
            CrawlReplyCollector r;
            r.begin(c.listCommand);
            CrawlReplyCollector::Arrival a;
            qsizetype at = 0;
            while (at < c.bytes.size() && a.problem == CrawlReplyCollector::NoProblem) {
                a = r.add(QByteArrayView(c.bytes).sliced(at, std::min(piece, c.bytes.size() - at)));
                at += piece;
                ASSERT_LE(r.replySize(), c.cap + piece);
            }
            EXPECT_EQ(a.problem, CrawlReplyCollector::TooLarge);
            EXPECT_TRUE(a.description.startsWith(QLatin1String("The unit's reply is larger than ")));
            EXPECT_LE(at, c.cap + 2 * piece) << "refused as soon as it passed the cap";
        }
    }
}

TEST(CrawlReplyCollector, AListInPiecesIsTheListTheParserReadsAtOnce)
{
    QByteArray bytes = "x\r\n";
    for (int i = 1; i <= 50; ++i)
        bytes += entry(i % 7 == 0 ? 3 : i, QByteArray("text ") + QByteArray::number(i)); // IDs twice, skipped
    bytes += " 4D499 N 1\r\n a\r\n  9 N 1\r\n b\r\n";
    const CrawlReply once = parseCrawlReply(bytes);
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(100), bytes.size()}) {
        SCOPED_TRACE(piece);
        CrawlReplyCollector r;
        r.begin(true);
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            ASSERT_EQ(r.add(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at))).problem,
                      CrawlReplyCollector::NoProblem);
        ASSERT_TRUE(r.replyWhole());
        const CrawlReply got = r.takeReply();
        ASSERT_EQ(got.kind, CrawlReply::List);
        EXPECT_EQ(texts(*got.crawls), texts(*once.crawls));
        EXPECT_EQ(got.skipped, once.skipped);
        EXPECT_TRUE(r.listOpen());
    }
}

// The unit answers in order: entries that come after the next command went out are still the
// list's; the command's reply begins at the first line that does not begin with a blank.
TEST(CrawlReplyCollector, LateEntriesContinueTheListBeforeTheNextReply)
{
    CrawlReplyCollector r;
    r.begin(true);
    r.add("CRAWL\r\n" + entry(1, "one"));
    ASSERT_TRUE(r.replyWhole());
    const CrawlReply first = r.takeReply();
    ASSERT_EQ(first.crawls->Count(), 1);
    r.begin(false); // an Add goes out while the list may go on
    auto a = r.add(entry(2, "two") + entry(3, "three"));
    EXPECT_TRUE(a.listGrew);
    EXPECT_FALSE(a.replyData);
    a = r.add("\r\nCRAWL\r\n1 Message 9 ");
    EXPECT_TRUE(a.listEnded);
    EXPECT_TRUE(a.replyData);
    EXPECT_EQ(texts(*r.openList()), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(first.crawls->Count(), 1) << "a list handed on does not change";
    r.closeList();
    a = r.add("added\r\n");
    ASSERT_TRUE(r.replyWhole());
    const CrawlReply status = r.takeReply();
    EXPECT_EQ(status.kind, CrawlReply::Successful);
    EXPECT_EQ(status.text, QStringLiteral("1 Message 9 added\r\n"));
}

// An arrival is only scanned: its entries are parsed by parseSome, a bounded number at a call,
// and what is left when the list is handed on; the list comes out as the parser reads it at
// once however the parse is split, for the reply and for entries that continue it later.
TEST(CrawlReplyCollector, AnArrivalParsesNothingAndAParseInPiecesGivesTheSameList)
{
    QByteArray bytes = "x\r\n";
    for (int i = 1; i <= 60; ++i)
        bytes += entry(i % 7 == 0 ? 3 : i, QByteArray("text ") + QByteArray::number(i)); // IDs twice, skipped
    bytes += " 4D499 N 1\r\n a\r\n  9 N 1\r\n b\r\n";
    const CrawlReply once = parseCrawlReply(bytes);
    const qsizetype half = bytes.indexOf(" 31 News");
    ASSERT_GT(half, 0);
    const struct {
        qsizetype piece;
        int parseAfterEachPiece; // entries parseSome may take after each piece; 0 none
    } cases[] = {{1, 0}, {7, 1}, {100, 3}, {100, 1000}, {bytes.size(), 0}, {bytes.size(), 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pieces of " << c.piece << ", parse " << c.parseAfterEachPiece);
        for (const bool late : {false, true}) { // the second half comes after the list was handed on
            SCOPED_TRACE(late ? "the second half after the hand-on" : "all before the hand-on");
            CrawlReplyCollector r;
            r.begin(true);
            CrawlReply first;
            int parsed = 0;
            const auto feed = [&](qsizetype from, qsizetype to) {
                for (qsizetype at = from; at < to; at += c.piece) {
                    const int before = r.unparsedEntries();
                    ASSERT_EQ(r.add(QByteArrayView(bytes).sliced(at, std::min(c.piece, to - at))).problem,
                              CrawlReplyCollector::NoProblem);
                    ASSERT_GE(r.unparsedEntries(), before) << "an arrival parsed entries";
                    const int got = r.parseSome(c.parseAfterEachPiece);
                    ASSERT_LE(got, c.parseAfterEachPiece);
                    parsed += got;
                }
            };
            feed(0, late ? half : bytes.size());
            ASSERT_TRUE(r.replyWhole());
            const int wholeSoFar = r.replyScan().entries();
            EXPECT_EQ(r.unparsedEntries() + parsed, wholeSoFar);
            first = r.takeReply();
            EXPECT_EQ(r.unparsedEntries(), 0) << "a list handed on is parsed whole";
            EXPECT_EQ(first.crawls->Count() + first.skipped, wholeSoFar);
            if (late) {
                r.begin(false);
                feed(half, bytes.size());
            }
            const clsDynamicCrawlsPtr all = late ? r.openList() : first.crawls;
            EXPECT_EQ(r.unparsedEntries(), 0);
            EXPECT_EQ(texts(*all), texts(*once.crawls));
            if (!late)
                EXPECT_EQ(first.skipped, once.skipped);
            else
                EXPECT_LT(first.crawls->Count(), all->Count()) << "the list handed on first does not change";
        }
    }
}

// Entries that continue a list handed on go into a copy of it, so that its holder keeps it as
// it was; the copy is part of the parse's work, a bounded number of entries at a call like the
// entries parsed, never the whole list at once however long it is. Each late burst copies it.
TEST(CrawlReplyCollector, AListHandedOnIsCopiedForLateEntriesWithinEachParsesBound)
{
    constexpr int Entries = 3000;
    constexpr int Late = 5;
    constexpr int Step = 64;
    QByteArray bytes = "CRAWL\r\n";
    for (int i = 0; i < Entries; ++i)
        bytes += entry(i, "x");
    CrawlReplyCollector r;
    r.begin(true);
    ASSERT_EQ(r.add(bytes).problem, CrawlReplyCollector::NoProblem);
    std::vector<clsDynamicCrawlsPtr> handedOn{r.takeReply().crawls};
    ASSERT_EQ(handedOn[0]->Count(), Entries);
    for (int burst = 1; burst <= 2; ++burst) {
        SCOPED_TRACE(testing::Message() << "late burst " << burst);
        QByteArray late;
        for (int i = 0; i < Late; ++i)
            late += entry(Entries + burst * Late + i, "late");
        ASSERT_TRUE(r.add(late).listGrew);
        const qint64 copiedBefore = r.copiedEntries();
        const int holds = handedOn.back()->Count();
        for (int calls = 0; r.unparsedEntries() > 0 && calls <= holds; ++calls) {
            const qint64 copied = r.copiedEntries();
            ASSERT_LE(r.parseSome(Step), Step);
            ASSERT_LE(r.copiedEntries() - copied, Step) << "one parse copied more than it may take";
        }
        EXPECT_EQ(r.unparsedEntries(), 0);
        EXPECT_EQ(r.copiedEntries() - copiedBefore, holds) << "each entry of the list handed on, once";
        handedOn.push_back(r.openList());
        EXPECT_EQ(handedOn.back()->Count(), holds + Late);
        EXPECT_EQ(handedOn.back()->Item(holds + 1)->CrawlText(), QStringLiteral("late"));
    }
    for (size_t i = 0; i < handedOn.size(); ++i)
        EXPECT_EQ(handedOn[i]->Count(), Entries + int(i) * Late) << "a list handed on does not change";
}

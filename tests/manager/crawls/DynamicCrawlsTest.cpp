// The crawl record, its keyed collection and the six-digit keys.
#include "manager/crawls/clsDynamicCrawls.h"
#include "platform/vb/Vb.h"
#include "tests/support/TestSupport.h"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

using namespace crawls;
using testsupport::vbErrorNumber;

TEST(DynamicCrawls, NewRecordIsEmpty)
{
    clsDynamicCrawl c;
    EXPECT_TRUE(c.InListKey().isEmpty());
    EXPECT_TRUE(c.CrawlText().isEmpty());
    EXPECT_TRUE(c.CrawlGroup().isEmpty());
    EXPECT_EQ(c.ID(), 0);
}

TEST(DynamicCrawls, KeysPositionsAndErrors)
{
    // Of the two records only the first gets a key. The rest of the test depends on that
    // difference, since b can then be found by position but not by text.
    clsDynamicCrawls list;
    const auto a = clsDynamicCrawl::create(1, QStringLiteral("News"), QStringLiteral("a"));
    const auto b = clsDynamicCrawl::create(2, QStringLiteral("News"), QStringLiteral("b"));
    EXPECT_EQ(list.Add(a, QStringLiteral("000001")), a);
    list.Add(b); // no key: reached by position only
    EXPECT_EQ(list.Count(), 2);
    // A number picks by position, counted from 1, so b as the second record is Item(2). A string
    // picks by key.
    EXPECT_EQ(list.Item(2), b);
    EXPECT_EQ(list.Item("000001"), a);
    EXPECT_TRUE(list.ItemExists(QStringLiteral("000001")));
    // b was added without a key, yet the empty string is not found: a missing key is not stored as
    // an empty one.
    EXPECT_FALSE(list.ItemExists(QString()));
    EXPECT_FALSE(list.ItemExists(QStringLiteral("000002")));

    EXPECT_EQ(vbErrorNumber([&] { list.Add(b, QStringLiteral("000001")); }), vb::ErrKeyExists);
    // An unknown key and a position past the end raise different errors. Position 3 is the first
    // one beyond the two records.
    EXPECT_EQ(vbErrorNumber([&] { list.Item("000009"); }), vb::ErrInvalidCall);
    EXPECT_EQ(vbErrorNumber([&] { list.Remove(3); }), vb::ErrSubscript);
    // The refused Add, the failed lookup and the failed Remove must all leave the list as it was.
    EXPECT_EQ(list.Count(), 2);

    list.Remove("000001");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.ItemExists(QStringLiteral("000001")));
    // The sum of the IDs shows which record is left: b alone gives 2, while a still in the loop
    // would make it 3.
    int seen = 0;
    for (const auto& c : list)
        seen += c->ID();
    EXPECT_EQ(seen, 2);
}

TEST(DynamicCrawls, SixDigitKeys)
{
    // The minus sign is not counted among the six digits, so -5 gives seven characters. A number
    // with more than six digits is written in full, not cut.
    const struct {
        int number;
        const char* key;
    } cases[] = {{0, "000000"},     {5, "000005"},       {42, "000042"},      {-5, "-000005"},
                 {32767, "032767"}, {-32768, "-032768"}, {1234567, "1234567"}};
    for (const auto& c : cases)
        EXPECT_EQ(crawlKey(c.number), QString::fromLatin1(c.key)) << c.number;
    // The key is the number formatted "000000", for every 16-bit ID and beyond.
    std::vector<int32_t> numbers{INT32_MIN, INT32_MIN + 1, -1000000, -999999, 999999, 1000000, INT32_MAX};
    for (int32_t n = -40000; n <= 40000; ++n)
        numbers.push_back(n);
    // isCrawlKey knows the formatted key of a number, and no other text, as that number's.
    int wrong = 0;
    for (const int32_t n : numbers) {
        const QString key = vb::Format(double(n), QStringLiteral("000000"));
        // The count stands to the right of the first condition, so each mismatch is counted but
        // only the first five are printed.
        if (crawlKey(n) != key && ++wrong <= 5)
            ADD_FAILURE() << n << ": " << crawlKey(n).toStdString();
        // A key must also be refused for the numbers next to its own. The comparisons with
        // INT32_MAX and INT32_MIN keep n + 1 and n - 1 from overflowing.
        if ((!isCrawlKey(key, n) || (n != INT32_MAX && isCrawlKey(key, n + 1))
             || (n != INT32_MIN && isCrawlKey(key, n - 1)))
            && ++wrong <= 5)
            ADD_FAILURE() << n << ": isCrawlKey of " << key.toStdString();
    }
    EXPECT_EQ(wrong, 0);
    // Most of these would pass a check that only parsed the text. 4294967301 is 2^32 + 5 and
    // becomes 5 when cut to 32 bits, and the last entry spells 000005 in Arabic-Indic digits.
    const struct {
        const char* key;
        int number;
    } others[] = {{"", 0},
                  {"0", 0},
                  {"00000", 0},
                  {"0000000", 0},
                  {"000005 ", 5},
                  {" 000005", 5},
                  {"+000005", 5},
                  {"-000005", 5},
                  {"000005", -5},
                  {"--000005", -5},
                  {"-00005", -5},
                  {"00000x", 0},
                  {"0032767", 32767},
                  {"04294967301", 5},
                  {"4294967301", 5},
                  {"\u0660\u0660\u0660\u0660\u0660\u0665", 5}};
    for (const auto& o : others)
        EXPECT_FALSE(isCrawlKey(QString::fromUtf8(o.key), o.number)) << o.key;
}

TEST(DynamicCrawls, TryAddKeysOnceAndLeavesATakenKey)
{
    clsDynamicCrawls list;
    const auto a = clsDynamicCrawl::create(1, QStringLiteral("News"), QStringLiteral("a"));
    const auto b = clsDynamicCrawl::create(1, QStringLiteral("News"), QStringLiteral("b"));
    EXPECT_TRUE(list.TryAdd(a, QStringLiteral("000001")));
    // A taken key is reported by the return value, not by an error as in Add, and the record
    // already stored under it stays.
    EXPECT_FALSE(list.TryAdd(b, QStringLiteral("000001")));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item("000001"), a);
}

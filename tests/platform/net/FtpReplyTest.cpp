/*
 * Feeds FTP control text to the reply reader in chosen pieces and hands single reply lines to the
 * value parsers. The reader tests show the order a caller keeps: feed bytes, stop if feed returns
 * false, then take finished replies with next, which is empty while the current reply is still
 * open. The parsers work on one reply's text and give an empty optional when the code or the form
 * does not fit. Nothing here opens a socket, so the expected values are all fixed by hand.
 */
#include "platform/net/FtpReply.h"

#include <gtest/gtest.h>

using net::FtpReplyReader;

TEST(FtpReplyReader, SplitsRepliesAcrossReadsAndJoinsMultiLineOnes)
{
    FtpReplyReader r;
    // The break falls inside a word of an open multi-line reply, so the reader has to keep both
    // the partial line and the lines already gathered between two calls.
    ASSERT_TRUE(r.feed("220-Welcome\r\n220-to the Orv"));
    EXPECT_FALSE(r.next());
    // The indented 221 line ends in a bare line feed and starts with a blank, so it is text and
    // does not close the 220 reply. The piece also carries the start of the next reply, which has
    // to wait for its own line end.
    ASSERT_TRUE(r.feed("ane unit\r\n 221 inside text\n220 Ready\r\n331 Pass"));
    auto a = r.next();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, 220);
    // Lines are joined with CR LF whatever ended them on the wire: the bare line feed after the
    // indented line comes back as CR LF, and the last line has none.
    EXPECT_EQ(a->text, QStringLiteral("220-Welcome\r\n220-to the Orvane unit\r\n 221 inside text\r\n220 Ready"));
    EXPECT_FALSE(r.next());
    ASSERT_TRUE(r.feed("word required\n"));
    auto b = r.next();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->code, 331);
    // A 3xx reply, which asks for more input, counts as positive too.
    EXPECT_TRUE(b->positive());
}

TEST(FtpReplyReader, SkipsTextOutsideRepliesAndBoundsLengths)
{
    FtpReplyReader r;
    ASSERT_TRUE(r.feed("\r\nnoise\r\n200 OK\r\n"));
    auto a = r.next();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, 200);

    FtpReplyReader longLine;
    // No line end was fed at all, so the length limit has to apply to an unfinished line as well.
    EXPECT_FALSE(longLine.feed(QByteArray(FtpReplyReader::MaxLineBytes + 10, 'x')));
    EXPECT_TRUE(longLine.failed());

    // A multi-line reply that never ends is cut off, not collected for ever.
    FtpReplyReader flood;
    bool ok = flood.feed("220-start\r\n");
    // Each line is short, so only a bound on the whole reply can stop this. The loop feeds at most
    // 10000 lines of 38 bytes, about 380 KB, so a limit raised above that fails the test instead
    // of hanging it.
    for (int i = 0; ok && i < 10000; ++i)
        ok = flood.feed("220-more text of an endless greeting\r\n");
    EXPECT_FALSE(ok);
}

TEST(FtpReplyReader, VerdictsOnReplyLines)
{
    // A reply line is three digits, the first 1 to 5, then a blank, a hyphen or its end.
    const struct {
        const char* line;
        int code;    // ftpReplyCode of the line
        bool reply;  // a reply is complete with it
        bool broken; // the stream cannot be read on
    } cases[] = {
        {"030 x", 0, false, true},          {"2000x", 0, false, true},
        {"200-", 200, false, false},        {"200 ", 200, true, false},
        {"99 x", 0, false, true},           {"600 x", 0, false, true},
        {"200", 200, true, false},          {"550 No such file", 550, true, false},
        {"2x0 y", 0, false, true},          {"noise", 0, false, false},
        {" 200 indented", 0, false, false}, {"", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(net::ftpReplyCode(QString::fromLatin1(c.line)), c.code);
        // A fresh reader for each case, since a failed one would carry its state into the next
        // line.
        FtpReplyReader r;
        EXPECT_EQ(r.feed(QByteArray(c.line) + "\r\n"), !c.broken);
        EXPECT_EQ(r.failed(), c.broken);
        // A broken stream must also leave an error text.
        EXPECT_FALSE(c.broken && r.error().isEmpty());
        const auto reply = r.next();
        EXPECT_EQ(reply.has_value(), c.reply);
        if (reply) {
            EXPECT_EQ(reply->code, c.code);
        }
    }

    // Inside a multi-line reply lines that are no reply lines are text; only the opening code
    // with a blank or the line end ends it.
    FtpReplyReader r;
    // Outside a reply, 2000x and 030 x break the stream, as the table above shows; here they are
    // kept as text. 211x is no end line either, because a letter follows the code.
    ASSERT_TRUE(r.feed("211-Features\r\n2000x\r\n211x\r\n030 x\r\n211-more\r\n"));
    EXPECT_FALSE(r.next());
    ASSERT_TRUE(r.feed("211\r\n"));
    const auto multi = r.next();
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->code, 211);
    // Six lines, the closing 211 included, joined by five separators.
    EXPECT_EQ(multi->text.count(QStringLiteral("\r\n")), 5);
}

TEST(FtpReplyValues, PassiveReplies)
{
    // The last two numbers are the high and low byte of the port: 195 * 256 + 80 = 50000. The
    // parentheses are optional, as the next case shows with 4 * 256 + 5 = 1029.
    EXPECT_EQ(net::parsePasvPort(u"227 Entering Passive Mode (127,0,0,1,195,80)"), quint16(195 * 256 + 80));
    EXPECT_EQ(net::parsePasvPort(u"227 =10,1,2,3,4,5"), quint16(4 * 256 + 5));
    // 300 does not fit in a byte, 0,0 would be port 0, and a code other than 227 is refused even
    // with a well-formed address.
    EXPECT_FALSE(net::parsePasvPort(u"227 Entering Passive Mode (127,0,0,1,300,80)"));
    EXPECT_FALSE(net::parsePasvPort(u"227 Entering Passive Mode (127,0,0,1,0,0)"));
    EXPECT_FALSE(net::parsePasvPort(u"200 (127,0,0,1,1,1)"));
    EXPECT_EQ(net::parseEpsvPort(u"229 Entering extended passive mode (|||50759|)."), quint16(50759));
    EXPECT_FALSE(net::parseEpsvPort(u"229 Entering extended passive mode (|||70000|)"));
    EXPECT_FALSE(net::parseEpsvPort(u"229 (||x50|)"));
}

TEST(FtpReplyValues, Sizes)
{
    EXPECT_EQ(net::parseSizeReply(u"213 20480"), qint64(20480));
    EXPECT_FALSE(net::parseSizeReply(u"550 No such file"));
    EXPECT_EQ(net::parseOpeningSize(u"150 Opening BINARY mode data connection for a.ovl (1234 bytes)."), qint64(1234));
    // A 150 reply need not name a size; the result is then empty, which differs from a size of 0.
    EXPECT_FALSE(net::parseOpeningSize(u"150 File status okay."));
    EXPECT_EQ(net::ftpReplyCode(u"550 x"), 550);
    EXPECT_EQ(net::ftpReplyCode(u"55"), 0);
}

TEST(FtpReplyValues, TheFolderAPwdReplyNames)
{
    // Forms of RFC 959's own examples and of vsftpd, proftpd and pure-ftpd, by hand.
    const struct {
        // A doubled quote inside the quoted path stands for one quote, and blanks inside the
        // quotes belong to the name. An unclosed, empty or unquoted path, another code, or a reply
        // with a hyphen after its code gives no folder.
        const char16_t* reply;
        std::optional<QString> folder;
    } cases[] = {
        {u"257 \"/home/op\" is the current directory", QStringLiteral("/home/op")},
        {u"257 \"/\"", QStringLiteral("/")},
        {u"257 \"/usr/dm/foo\"\"bar\" is current directory.", QStringLiteral("/usr/dm/foo\"bar")},
        {u"257 \" lead\" ", QStringLiteral(" lead")},
        {u"257 \"/no/close", std::nullopt},
        {u"257 \"\" empty", std::nullopt},
        {u"257 /home/op", std::nullopt},
        {u"550 \"/home\" Not allowed", std::nullopt},
        {u"257-\"/a\r\n\"b\"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::parseFolderReply(c.reply), c.folder) << QString::fromUtf16(c.reply).toStdString();
}

TEST(FtpReplyValues, APassivePortThatWasReadButCannotBeUsedSaysWhy)
{
    const struct {
        const char16_t* reply;
        const char* fault; // empty: usable, or not readable at all
    } cases[] = {
        {u"227 Entering Passive Mode (127,0,0,1,0,0)", "it names port 0"},
        {u"227 Entering Passive Mode (127,0,0,1,300,80)", "300 is no byte of an address or a port"},
        {u"227 Entering Passive Mode (127,0,0,1,4,1)", ""},
        {u"227 Entering Passive Mode", ""},
        {u"229 Entering Extended Passive Mode (|||0|)", "it names port 0"},
        {u"229 Entering Extended Passive Mode (|||70000|)", "it names port 70000"},
        {u"229 Entering Extended Passive Mode (|||2121|)", ""},
        {u"229 (||x50|)", ""},
    };
    // An empty fault alone does not mean there is a port: a 227 reply without numbers gives one as
    // well, so the port parsers still have to be asked.
    for (const auto& c : cases)
        EXPECT_EQ(net::passivePortFault(c.reply), QString::fromLatin1(c.fault))
            << QString::fromUtf16(c.reply).toStdString();
}

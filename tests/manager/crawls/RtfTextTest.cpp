// The RTF reader and writer: files made by pandoc and LibreOffice read to the text unrtf gives,
// our files read by unrtf, and hostile input that must end cleanly.
#include "manager/crawls/RtfText.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace crawleditor;

namespace {

// unrtf --text with characters outside ASCII printed as "&#N;" and decoded here; the text
// after unrtf's header line, with LF line ends and no trailing line ends.
std::optional<QString> unrtfText(const QString& path)
{
    // An empty result means that no comparison is possible, and the callers then skip instead of
    // failing.
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
        return std::nullopt;
    QTemporaryDir conf;
    const QString shared = QStringLiteral("/usr/share/unrtf/");
    QByteArray textConf = testsupport::readFile(shared + QStringLiteral("text.conf"));
    if (textConf.isEmpty()
        || !QFile::copy(shared + QStringLiteral("SYMBOL.charmap"), conf.filePath(QStringLiteral("SYMBOL.charmap"))))
        return std::nullopt;
    // The lines go at the end of a private copy of the installed configuration, so the system's
    // own file stays untouched. The -P option below points unrtf at that folder, which is why the
    // character map is copied there too.
    textConf += "\nunisymbol_print\n\t&#%;\nutf8_encoding\n\t\n";
    QFile out(conf.filePath(QStringLiteral("text.conf")));
    if (!out.open(QIODevice::WriteOnly) || out.write(textConf) != textConf.size())
        return std::nullopt;
    // Closing writes out the buffered data; unrtf could otherwise read an incomplete file.
    out.close();
    QProcess p;
    p.start(QStringLiteral("unrtf"), {QStringLiteral("-P"), conf.path(), QStringLiteral("--text"), path});
    if (!p.waitForFinished(testsupport::kEventWaitMs)) {
        p.kill();
        // Waits once more so that the killed process has ended before p is destroyed and the
        // temporary folder is removed.
        p.waitForFinished(testsupport::kEventWaitMs);
        return std::nullopt;
    }
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QString rule = QStringLiteral("-----------------\n");
    // The first dashed rule ends unrtf's header. Without one there is no telling where the text
    // starts, so no result is given.
    const qsizetype at = text.indexOf(rule);
    if (at < 0)
        return std::nullopt;
    text = text.mid(at + rule.size());
    static const QRegularExpression entity(QStringLiteral("&#(\\d+);"));
    QString decoded;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        decoded += text.mid(last, m.capturedStart() - last);
        decoded += QString::fromUcs4(std::u32string(1, char32_t(m.captured(1).toUInt())).data(), 1);
        last = m.capturedEnd();
    }
    // The rest after the last match, or the whole text if nothing matched.
    decoded += text.mid(last);
    while (decoded.endsWith(u'\n'))
        decoded.chop(1);
    return decoded;
}

QString ours(const QString& text)
{
    // Brings our text into the form unrtfText returns, so the two can be compared: "a\r\nb\r\n"
    // becomes "a\nb".
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (t.endsWith(u'\n'))
        t.chop(1);
    return t;
}

} // namespace

TEST(RtfText, FilesMadeElsewhereReadAsUnrtfReadsThem)
{
    for (const char* name : {"crawls/pandoc-crawl.rtf", "crawls/soffice-crawl.rtf"}) {
        SCOPED_TRACE(name);
        const QString path = testsupport::dataPath(QString::fromLatin1(name));
        QString error;
        const std::optional<QString> text = RtfToPlainText(testsupport::readFile(path), &error);
        // Our reader has to succeed on the file before the result of unrtf is needed, so this
        // check does not depend on the tool.
        ASSERT_TRUE(text) << error.toStdString();
        const std::optional<QString> expected = unrtfText(path);
        if (!expected)
            GTEST_SKIP() << "unrtf is missing";
        EXPECT_EQ(ours(*text).toStdString(), expected->toStdString());
    }
    // The text itself, without formatting, fallbacks or tables.
    const std::optional<QString> pandoc =
        RtfToPlainText(testsupport::readFile(testsupport::dataPath(QStringLiteral("crawls/pandoc-crawl.rtf"))));
    ASSERT_TRUE(pandoc);
    // Sections count from 0, so this is the second line. Its braces and backslash are escaped in
    // RTF and must come out as plain characters.
    EXPECT_EQ(pandoc->section(QStringLiteral("\r\n"), 1, 1),
              QStringLiteral("Prices from 12.50 \u20AC to 1,000 \u20AC \u2014 caf\u00E9 {open} \\ closed."));
}

TEST(RtfText, OurFilesReadBackHereAndInUnrtf)
{
    const QString text =
        QStringLiteral("Line one {a} \\ b\r\nCaf\u00E9 \u20AC 5\r\n\u03A9mega \U0001F600 end\r\n\tTabbed");
    // The text holds the three characters that RTF itself uses, a tab, and U+1F600, which takes
    // two UTF-16 units that must come back as one pair.
    const QByteArray rtf = PlainTextToRtf(text);
    EXPECT_TRUE(rtf.contains("MS Sans Serif"));
    EXPECT_EQ(RtfToPlainText(rtf), text);
    // Line ends at the close of the text are the hard case. The reader drops a \par that stands
    // right before the last brace, as the next test shows, so the writer has to put a final line
    // end in a form that survives.
    for (const QString& t : {QString(), QStringLiteral("x"), QStringLiteral("a\r\n"), QStringLiteral("\r\n\r\n")})
        EXPECT_EQ(RtfToPlainText(PlainTextToRtf(t)), t) << t.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ours.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString plain = QStringLiteral("Breaking: storm {north} \\ coast\r\nCaf\u00E9 \u20AC 5 \u03A9 end");
    f.write(PlainTextToRtf(plain));
    f.close();
    const std::optional<QString> unrtf = unrtfText(path);
    if (!unrtf)
        GTEST_SKIP() << "unrtf is missing";
    EXPECT_EQ(unrtf->toStdString(), ours(plain).toStdString());
}

TEST(RtfText, ControlWordsSymbolsAndSkippedGroups)
{
    struct Case {
        const char* rtf;
        const char16_t* text;
    };
    const Case cases[] = {
        {"{\\rtf1 a\\par b}", u"a\r\nb"},
        {"{\\rtf1 a\\par b\\par}", u"a\r\nb"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}Hi}", u"Hi"},
        {"{\\rtf1{\\*\\generator Me;}{\\info{\\title T}}x{\\*\\unknown y}z}", u"xz"},
        {"{\\rtf1 \\'e9\\'80\\'4A}", u"\u00E9\u20ACJ"},
        {"{\\rtf1\\uc1 \\u233?x\\u-4064?y}", u"\u00E9x\uF020y"},
        {"{\\rtf1\\uc2 \\u937\\'3f\\'3fA{\\uc0\\u937 B}\\u937??C}", u"\u03A9A\u03A9B\u03A9C"},
        {"{\\rtf1 a{\\pict\\pngblip 89504e47}b}", u"ab"},
        {"{\\rtf1 a\\bin4 }{\\}b}", u"ab"},
        {"{\\rtf1 \\{\\}\\\\\\~\\-x\\tab y\\line z}", u"{}\\\u00A0x\ty\r\nz"},
        {"{\\rtf1 a\\b bold\\b0  plain}", u"abold plain"},
        {"{\\rtf1 a}trailing", u"a"},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<QString> text = RtfToPlainText(QByteArray(c.rtf), &error);
        ASSERT_TRUE(text) << c.rtf << " " << error.toStdString();
        EXPECT_EQ(*text, QString::fromUtf16(c.text)) << c.rtf;
    }
}

TEST(RtfText, HostileInputEndsCleanly)
{
    QString error;
    // Input that does not start as an RTF group is refused with a message, not returned as it
    // stands.
    EXPECT_FALSE(RtfToPlainText(QByteArray("plain text"), &error));
    EXPECT_FALSE(error.isEmpty());

    QByteArray deep = "{\\rtf1 ";
    // The braces are balanced, so only the nesting can be the reason for refusal. The message is
    // checked for that reason below.
    deep += QByteArray(100000, '{');
    deep += "x";
    deep += QByteArray(100000, '}');
    deep += '}';
    // Emptied so that the message checked next comes from this call and not from the one above.
    error.clear();
    EXPECT_FALSE(RtfToPlainText(deep, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("deep"))) << error.toStdString();
    QByteArray fine = "{\\rtf1 ";
    // Together with the outer group this makes exactly kRtfMaxDepth levels, the deepest nesting
    // that must still be read.
    fine += QByteArray(kRtfMaxDepth - 1, '{') + "x" + QByteArray(kRtfMaxDepth - 1, '}') + "}";
    EXPECT_EQ(RtfToPlainText(fine), QStringLiteral("x"));

    // \bin lengths beyond the data, negative and enormous.
    for (const char* bin :
         {"{\\rtf1 a\\bin999999999 xyz}", "{\\rtf1 a\\bin-5 b}", "{\\rtf1 a\\bin99999999999999999999 }"})
        (void)RtfToPlainText(QByteArray(bin));
    // A negative length skips nothing, and the space only ends the control word, so b follows a
    // directly.
    EXPECT_EQ(RtfToPlainText(QByteArray("{\\rtf1 a\\bin-5 b}")), QStringLiteral("ab"));

    // Every prefix of a real file ends, each one short of the whole with an error.
    const QByteArray real = testsupport::readFile(testsupport::dataPath(QStringLiteral("crawls/soffice-crawl.rtf")));
    ASSERT_FALSE(real.isEmpty());
    // The last brace closes the outer group. Every prefix taken below ends before it, starting
    // with the empty input at n = 0, and so must be refused. Steps of 7 keep the number of runs
    // down.
    const qsizetype close = real.lastIndexOf('}');
    for (qsizetype n = 0; n < close; n += 7)
        EXPECT_FALSE(RtfToPlainText(real.left(n))) << n;
    // This one must succeed: reading ends when the outer group closes, so a surplus brace is
    // ignored like the text "trailing" in the table above.
    EXPECT_FALSE(RtfToPlainText(QByteArray("{\\rtf1 a}}")) == std::nullopt);
    EXPECT_FALSE(RtfToPlainText(QByteArray("{\\rtf1 \\")));
    EXPECT_FALSE(RtfToPlainText(QByteArray("{\\rtf1 \\'4")));
    EXPECT_FALSE(RtfToPlainText(QByteArray("{\\rtf1 \\u")));
}

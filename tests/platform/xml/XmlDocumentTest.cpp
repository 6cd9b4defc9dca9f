#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlLibrary.h"

#include "platform/fs/BoundedRead.h"

#include "tests/support/InChild.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::inChild;

// Counts elements; can act at the first.
class CountingHandler : public xml::StreamHandler {
public:
    std::function<void()> atFirst;
    int elements = 0;

    bool startElement(const Name&, const QList<Attribute>&) override
    {
        if (elements++ == 0 && atFirst)
            atFirst();
        return true;
    }
    bool endElement() override { return true; }
    bool characters(QByteArrayView, xml::NodeKind) override { return true; }
    bool otherNode(xml::NodeKind) override { return true; }
};

// The two roads that read an XML file: 0 when path is refused with an error that names it
// and holds inError, 1 when it is read, 2 when refused with other words.
int readRefused(bool stream, const QString& path, const char* inError)
{
    QString error;
    bool read = false;
    if (stream) {
        CountingHandler handler;
        read = xml::readStreamFile(path, handler, &error);
    } else {
        xml::Document doc;
        read = doc.loadFile(path);
        error = doc.errorString();
    }
    if (read)
        return 1;
    return error.contains(path) && error.contains(QLatin1String(inError)) ? 0 : 2;
}

QStringList names(const QList<xml::Node>& nodes)
{
    QStringList list;
    for (const xml::Node& n : nodes)
        list << n.name();
    return list;
}

} // namespace

TEST(XmlDocument, WritesTheCompactFormAndReadsItBack)
{
    xml::Document doc;
    xml::Node root = doc.create(QStringLiteral("Root"));
    xml::Node list = root.appendElement(QStringLiteral("List"));
    xml::Node item = list.appendElement(QStringLiteral("Item"));
    item.setAttribute(QStringLiteral("Name"), QStringLiteral("a \"b\" <c> & d\te\nf"));
    item.appendElement(QStringLiteral("Text")).setText(QStringLiteral("x < y & z > w \"q\"\r\n"));
    item.appendElement(QStringLiteral("Empty")).setText(QString());
    root.appendElement(QStringLiteral("Other"));

    const QByteArray bytes = doc.toBytes();
    EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\"?>\n<Root><List><Item "
                                "Name=\"a &quot;b&quot; &lt;c&gt; &amp; d&#9;e&#10;f\">"
                                "<Text>x &lt; y &amp; z &gt; w \"q\"&#13;\n</Text><Empty/></Item>"
                                "</List><Other/></Root>"));
    EXPECT_FALSE(doc.hasError());

    xml::Document back;
    ASSERT_TRUE(back.loadBytes(bytes)) << back.errorString().toStdString();
    const xml::Node readItem = back.selectSingleNode(QStringLiteral("/Root/List/Item"));
    EXPECT_EQ(readItem.attribute(QStringLiteral("Name")), QStringLiteral("a \"b\" <c> & d\te\nf"));
    EXPECT_EQ(readItem.selectSingleNode(QStringLiteral("Text")).text(), QStringLiteral("x < y & z > w \"q\"\r\n"));
    EXPECT_EQ(back.toBytes(), bytes);
}

TEST(XmlDocument, NonAsciiIsWrittenAsUtf8AndReadBack)
{
    xml::Document doc;
    doc.create(QStringLiteral("R")).setText(QStringLiteral("B\u00fcro \u20ac \u65e5"));
    const QByteArray bytes = doc.toBytes();
    EXPECT_TRUE(bytes.contains("B\xC3\xBCro \xE2\x82\xAC \xE6\x97\xA5"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\"?>\n"));
    xml::Document back;
    ASSERT_TRUE(back.loadBytes(bytes));
    EXPECT_EQ(back.documentElement().text(), QStringLiteral("B\u00fcro \u20ac \u65e5"));
}

TEST(XmlDocument, EncodingOfWhatIsRead)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"Windows-1252 without a declaration", "<R>B\xFCro \x80</R>", QStringLiteral("B\u00fcro \u20ac")},
        {"Windows-1252 under a version-only declaration", "<?xml version=\"1.0\"?><R>B\xFCro</R>",
         QStringLiteral("B\u00fcro")},
        {"Windows-1252 under a UTF-8 declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R>\xFC</R>",
         QStringLiteral("\u00fc")},
        {"UTF-8", "<?xml version=\"1.0\"?><R>B\xC3\xBCro</R>", QStringLiteral("B\u00fcro")},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<R>\xC3\xBC</R>", QStringLiteral("\u00fc")},
        {"a declared ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><R>\xFC</R>", QStringLiteral("\u00fc")},
        {"character references", "<R>&#xFC;&#228;&amp;</R>", QStringLiteral("\u00fc\u00e4&")},
    };
    for (const Case& c : cases) {
        xml::Document doc;
        ASSERT_TRUE(doc.loadBytes(c.bytes)) << c.what << ": " << doc.errorString().toStdString();
        EXPECT_EQ(doc.documentElement().text(), c.text) << c.what;
    }
}

TEST(XmlDocument, HostileAndBrokenInputIsRefused)
{
    const QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
                              "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                              "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
                              "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                              "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
                              "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
                              "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
                              "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
                              "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
                              "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
                              "]>\n<lolz>&lol9;</lolz>";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* inError;
    };
    const Case cases[] = {
        {"nested entities", laughs, "DOCTYPE"},
        {"an external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", "DOCTYPE"},
        {"an external DTD", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:1/r.dtd\"><r/>", "DOCTYPE"},
        {"an undeclared entity", "<r>&x;</r>", "line 1"},
        {"a mismatched end tag", "<?xml version=\"1.0\"?>\n<r>\n<a></b></r>", "line 3"},
        {"a truncated document", "<r><a>text", "line 1"},
        {"an empty file", "", "line"},
        {"text alone", "just text", "line 1"},
    };
    for (const Case& c : cases) {
        xml::Document doc;
        // The work is bounded by where the parser stops: at the document type, before any
        // entity is declared or expanded (the error names it), with nothing built.
        EXPECT_FALSE(doc.loadBytes(c.bytes)) << c.what;
        EXPECT_TRUE(doc.hasError()) << c.what;
        EXPECT_TRUE(doc.errorString().contains(QLatin1String(c.inError)))
            << c.what << ": " << doc.errorString().toStdString();
        EXPECT_TRUE(doc.isEmpty()) << c.what;
        EXPECT_TRUE(doc.documentElement().isNull()) << c.what;
    }

    xml::Document missing;
    EXPECT_FALSE(missing.loadFile(QStringLiteral("/nonexistent/none.xml")));
    EXPECT_TRUE(missing.errorString().contains(QLatin1String("/nonexistent/none.xml")));
}

TEST(XmlDocument, BlanksBetweenElementsAreDroppedUnlessKept)
{
    const QByteArray indented = "<?xml version=\"1.0\"?>\n<R>\n  <A>  </A>\n  <B>x</B>\n  <!-- c -->\n</R>\n";
    xml::Document doc;
    ASSERT_TRUE(doc.loadBytes(indented));
    const QList<xml::Node> kids = doc.documentElement().children();
    ASSERT_EQ(kids.size(), 3);
    EXPECT_EQ(kids[0].name(), QStringLiteral("A"));
    EXPECT_EQ(kids[0].text(), QStringLiteral("  ")); // blanks inside a leaf element stay
    EXPECT_EQ(kids[2].kind(), xml::NodeKind::Comment);
    EXPECT_EQ(doc.documentElement().childElements().size(), 2);

    xml::Document kept;
    ASSERT_TRUE(kept.loadBytes(indented, xml::Document::Blanks::Keep));
    const QList<xml::Node> all = kept.documentElement().children();
    ASSERT_EQ(all.size(), 7);
    EXPECT_TRUE(all[0].isWhitespaceText());
}

TEST(XmlDocument, XPathSelection)
{
    xml::Document doc;
    ASSERT_TRUE(doc.loadBytes("<p:D xmlns:p=\"urn:x\"><units/><X><Units n=\"1\"><U/></Units></X><Units n=\"2\"/>"
                              "<p:Units/></p:D>"));
    EXPECT_EQ(doc.documentElement().name(), QStringLiteral("p:D"));
    EXPECT_EQ(doc.documentElement().localName(), QStringLiteral("D"));
    // the first element named exactly so, in document order
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//Units")).attribute(QStringLiteral("n")), QStringLiteral("1"));
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//Units")).size(), 2);
    EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("//UNITS")).isNull());
    EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("//[bad")).isNull());
    EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("count(//Units)")).isNull());
    const xml::Node units = doc.selectSingleNode(QStringLiteral("//Units"));
    EXPECT_EQ(names(units.selectNodes(QStringLiteral("*"))), QStringList{QStringLiteral("U")});
    EXPECT_EQ(units.parent().name(), QStringLiteral("X"));
    EXPECT_TRUE(units.hasAttribute(QStringLiteral("n")));
    EXPECT_FALSE(units.hasAttribute(QStringLiteral("N")));
    // a null node answers empty and ignores changes
    xml::Node none;
    EXPECT_TRUE(none.selectSingleNode(QStringLiteral("x")).appendElement(QStringLiteral("y")).isNull());
    none.setText(QStringLiteral("x"));
    EXPECT_EQ(none.text(), QString());
}

TEST(XmlDocument, WhatXmlCannotHoldIsRefusedOnWriting)
{
    xml::Document doc;
    xml::Node root = doc.create(QStringLiteral("R"));
    EXPECT_TRUE(root.appendElement(QStringLiteral("1bad")).isNull());
    EXPECT_TRUE(root.appendElement(QStringLiteral("a b")).isNull());
    EXPECT_TRUE(xml::Document().create(QStringLiteral("")).isNull());
    root.setText(QStringLiteral("bell\x07"));
    EXPECT_TRUE(doc.toBytes().isEmpty());
    EXPECT_TRUE(doc.hasError());
    root.setText(QStringLiteral("fine"));
    EXPECT_FALSE(doc.toBytes().isEmpty());
    EXPECT_TRUE(xml::Document().toBytes().isEmpty());
}

TEST(XmlDocument, EveryControlCharacterIsRefusedTheSameWay)
{
    // U+0000 among them: it must not cut the text short
    for (const char16_t c : {u'\0', u'\x01', u'\x07', u'\x1f'}) {
        const QString value = QStringLiteral("before") + QChar(c) + QStringLiteral("after");
        for (const bool attribute : {false, true}) {
            xml::Document doc;
            xml::Node field = doc.create(QStringLiteral("R")).appendElement(QStringLiteral("Name"));
            if (attribute)
                field.setAttribute(QStringLiteral("Name"), value);
            else
                field.setText(value);
            const QString what = QStringLiteral("U+%1 in %2").arg(int(c), 4, 16, QLatin1Char('0')).arg(attribute);
            EXPECT_TRUE(doc.toBytes().isEmpty()) << what.toStdString();
            EXPECT_TRUE(doc.errorString().contains(QLatin1String("Name"))) << doc.errorString().toStdString();
            EXPECT_TRUE(doc.errorString().contains(QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0'))))
                << doc.errorString().toStdString();
        }
    }
    xml::Document doc;
    xml::Node root = doc.create(QStringLiteral("R"));
    root.appendElement(QStringLiteral("A")).setText(QStringLiteral("cut") + QChar(0) + QStringLiteral("here"));
    root.firstChild().remove();
    EXPECT_EQ(doc.toBytes(), QByteArray("<?xml version=\"1.0\"?>\n<R/>")); // the refused text went with its node
}

TEST(XmlDocument, SavingReplacesTheFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.xml"));
    xml::Document doc;
    doc.create(QStringLiteral("R")).setText(QStringLiteral("one"));
    ASSERT_TRUE(doc.saveFile(path));
    const QByteArray first = testsupport::readFile(path);
    EXPECT_EQ(first, QByteArray("<?xml version=\"1.0\"?>\n<R>one</R>"));

    doc.documentElement().setText(QStringLiteral("two\x01"));
    EXPECT_FALSE(doc.saveFile(path));
    EXPECT_EQ(testsupport::readFile(path), first);

    // the target cannot be replaced: a folder of that name stands there
    const QString blocked = dir.filePath(QStringLiteral("blocked.xml"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("blocked.xml/inner")));
    doc.documentElement().setText(QStringLiteral("three"));
    EXPECT_FALSE(doc.saveFile(blocked));
    EXPECT_FALSE(doc.errorString().isEmpty());

    xml::Document back;
    ASSERT_TRUE(back.loadFile(path));
    EXPECT_EQ(back.documentElement().text(), QStringLiteral("one"));
}

// The one-pass reader hands over attribute values and text as the document means them,
// references resolved, whatever else the value holds.
TEST(XmlStream, ReferencesInValuesAndTextAreResolved)
{
    struct Recorder : xml::StreamHandler {
        QStringList values;
        QString text;
        bool startElement(const Name&, const QList<Attribute>& attributes) override
        {
            for (const Attribute& a : attributes)
                values << QString::fromUtf8(a.value);
            return true;
        }
        bool endElement() override { return true; }
        bool characters(QByteArrayView utf8, xml::NodeKind) override
        {
            text += QString::fromUtf8(utf8);
            return true;
        }
        bool otherNode(xml::NodeKind) override { return true; }
    };
    const struct {
        const char* written;
        QString meant;
    } cases[] = {
        {"&amp;", QStringLiteral("&")},
        {"&amp;\xC3\xBC", QStringLiteral("&\u00fc")},
        {"a&#38;b \xC3\xBC", QStringLiteral("a&b \u00fc")},
        {"&amp;#38; \xC3\xBC", QStringLiteral("&#38; \u00fc")},
        {"&lt;&gt;&quot;&apos;&#9;\xE2\x82\xAC", QStringLiteral("<>\"'\t\u20ac")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const QByteArray doc = QByteArray("<R A=\"") + c.written + "\">" + c.written + "</R>";
        Recorder r;
        QString error;
        ASSERT_TRUE(xml::readStream(doc, r, &error)) << error.toStdString();
        EXPECT_EQ(r.values, QStringList{c.meant});
        EXPECT_EQ(r.text, c.meant);
    }
    // Declared entities are never substituted: a document with a DTD is refused.
    for (const QByteArray& hostile :
         {QByteArray("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r A=\"&x;\">&x;</r>"),
          QByteArray("<!DOCTYPE r [<!ENTITY x \"inner\">]><r A=\"&x;\">&x;</r>")}) {
        Recorder r;
        QString error;
        EXPECT_FALSE(xml::readStream(hostile, r, &error));
        EXPECT_TRUE(error.contains(QLatin1String("DOCTYPE"))) << error.toStdString();
        EXPECT_TRUE(r.values.isEmpty());
        EXPECT_TRUE(r.text.isEmpty());
    }
}

// Every road that reads an XML file reads it whole through checked reads: what is not a
// regular file is refused at once (a FIFO with no writer, a device), and a file another
// process cuts or grows while it is read is refused, never a fault.
TEST(XmlFile, WhatIsNotARegularFileOrChangesWhileReadIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.xml"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder.xml"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // More than one read's piece, so that a change can come between two reads.
    const int kElements = 600000;
    QByteArray big = "<r>";
    for (int i = 0; i < kElements - 1; ++i)
        big += "<a>0123456</a>";
    big += "</r>";
    ASSERT_GT(big.size(), 8 * 1024 * 1024);
    const QString file = dir.filePath(QStringLiteral("big.xml"));
    const auto rewrite = [&] {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(big) == big.size();
    };
    // The change comes from another process, between the first read and the next.
    const auto byOtherProcess = [&](const std::function<void()>& change) {
        fs::setRegularFileReadHook([change, done = false](qint64 at, qint64) mutable {
            if (at == 0 || done)
                return;
            done = true;
            const pid_t pid = ::fork();
            if (pid == 0) {
                change();
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
        });
    };

    for (const bool stream : {false, true}) {
        const char* road = stream ? "readStreamFile" : "loadFile";
        struct Case {
            const char* what;
            QString path;
            const char* inError;
        };
        const Case refused[] = {
            {"a FIFO with no writer", fifo, "not a regular file"},
            {"a link to /dev/zero", zero, "not a regular file"},
            {"a folder", folder, "not a regular file"},
        };
        for (const Case& c : refused)
            EXPECT_EQ(inChild([&] { return readRefused(stream, c.path, c.inError); }), 0)
                << road << ", " << c.what << " (-1: it waited, -2: it faulted)";

        ASSERT_TRUE(rewrite());
        byOtherProcess([&] { ::truncate(QFile::encodeName(file).constData(), 4096); });
        EXPECT_EQ(inChild([&] { return readRefused(stream, file, "changed while it was read"); }), 0)
            << road << ", cut while read";
        ASSERT_TRUE(rewrite());
        byOtherProcess([&] {
            QFile f(file);
            if (f.open(QIODevice::Append))
                f.write("<!-- more -->");
        });
        EXPECT_EQ(inChild([&] { return readRefused(stream, file, "changed while it was read"); }), 0)
            << road << ", grown while read";
        fs::setRegularFileReadHook({});
    }

    // A file cut while the parser works on it: the parser reads the bytes read, not the
    // file's pages, and sees every element.
    ASSERT_TRUE(rewrite());
    const int seen = inChild([&] {
        CountingHandler handler;
        handler.atFirst = [&] { ::truncate(QFile::encodeName(file).constData(), 0); };
        QString error;
        return xml::readStreamFile(file, handler, &error) && handler.elements == kElements ? 0 : 1;
    });
    EXPECT_EQ(seen, 0) << "-2: the read faulted when the file was cut";
}

namespace {

// Whether a library whose file name starts with `name` is mapped in this process.
bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + name);
}

} // namespace

// The XML library is loaded with the first document a process reads or makes, on each of the
// three roads in: the programs' starts read none. Each road in a process of its own, which has
// touched no document yet, and each reads back what it was given.
TEST(XmlDocument, TheParserLibraryIsLoadedWithTheFirstDocumentOnEachRoad)
{
    const char* const marker = "ORVANE_XML_FIRST_ROAD";
    const std::function<QString()> roads[] = {
        [] {
            xml::Document d;
            return d.loadBytes("<a><b x='1'/></a>") ? d.documentElement().firstChild().attribute(QStringLiteral("x"))
                                                    : d.errorString();
        },
        [] {
            CountingHandler counter;
            QString error;
            return xml::readStream("<a><b/><b/></a>", counter, &error) ? QString::number(counter.elements) : error;
        },
        [] {
            xml::Document d;
            d.create(QStringLiteral("a")).setAttribute(QStringLiteral("x"), QStringLiteral("1"));
            return d.documentElement().attribute(QStringLiteral("x"));
        },
    };
    const QString expected[] = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1")};
    const QByteArray road = qgetenv(marker);
    if (road.isEmpty()) {
        for (std::size_t i = 0; i < std::size(roads); ++i) {
            QString out;
            EXPECT_TRUE(testsupport::passesAloneWith(
                QStringLiteral("XmlDocument.TheParserLibraryIsLoadedWithTheFirstDocumentOnEachRoad"), marker,
                QString::number(i), &out))
                << "road " << i << ":\n"
                << out.toStdString();
        }
        return;
    }
    const std::size_t i = road.toUInt();
    ASSERT_LT(i, std::size(roads));
    EXPECT_FALSE(mapped("libxml2.so"));
    EXPECT_EQ(roads[i]().toStdString(), expected[i].toStdString());
    EXPECT_TRUE(mapped("libxml2.so"));
}

// Where the XML library cannot be loaded, each road in refuses its document with one reason that
// says so, and nothing is built. In a process of its own, which has loaded no library yet.
TEST(XmlDocument, WithoutTheParserLibraryEveryRoadRefusesAndSaysWhy)
{
    const char* const marker = "ORVANE_XML_NO_LIBRARY";
    if (!qEnvironmentVariableIsSet(marker)) {
        QString out;
        EXPECT_TRUE(testsupport::passesAloneWith(
            QStringLiteral("XmlDocument.WithoutTheParserLibraryEveryRoadRefusesAndSaysWhy"), marker,
            QStringLiteral("1"), &out))
            << out.toStdString();
        return;
    }
    xml::setParserLibraryFile("liborvane-absent-xml-library.so");
    const QLatin1String why("The XML reader cannot be loaded");
    xml::Document read;
    EXPECT_FALSE(read.loadBytes("<a/>"));
    EXPECT_TRUE(read.errorString().startsWith(why)) << read.errorString().toStdString();
    EXPECT_TRUE(read.documentElement().isNull());
    CountingHandler counter;
    QString error;
    EXPECT_FALSE(xml::readStream("<a/>", counter, &error));
    EXPECT_TRUE(error.startsWith(why)) << error.toStdString();
    EXPECT_EQ(counter.elements, 0);
    xml::Document made;
    EXPECT_TRUE(made.create(QStringLiteral("a")).isNull());
    EXPECT_TRUE(made.errorString().startsWith(why)) << made.errorString().toStdString();
    EXPECT_TRUE(made.toBytes().isEmpty()); // the write of what could not be made says why too
    EXPECT_TRUE(made.errorString().startsWith(why)) << made.errorString().toStdString();
    EXPECT_FALSE(mapped("libxml2.so"));
}

/*
 * Turns a list of crawls into XML and back, and keeps it in a file. A save takes over the given
 * list, builds the whole document in memory and only then calls the atomic writer; a successful
 * write clears the dirty flag. Reading from the file and reading from bytes both end in
 * readCrawls, which fills a new list. A vb::VbError raised during that walk reaches the caller as
 * ErrHistoryRead.
 */
#include "manager/crawls/clsDynamicCrawlHistory.h"

#include "platform/fs/AtomicFile.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "platform/xml/XmlDocument.h"

namespace crawls {

namespace {

const QString kSource = QStringLiteral("clsDynamicCrawlHistory");
const QString kRoot = QStringLiteral("DynamicCrawlHistoryData");

void appendCrawl(xml::Node basic, int16_t id, const QString& group, const QString& text)
{
    xml::Node crawl = basic.appendElement(QStringLiteral("Crawl"));
    crawl.appendElement(QStringLiteral("ID")).setText(QString::number(id));
    crawl.appendElement(QStringLiteral("Group")).setText(group);
    crawl.appendElement(QStringLiteral("Text")).setText(text);
}

// The number and source given here stay internal: readCrawls catches the error and passes on only
// its description.
[[noreturn]] void entryError(const QString& description)
{
    throw vb::VbError(clsDynamicCrawlHistory::ErrHistoryEntry, kSource + QStringLiteral(".GetCrawlHistoryInfo"),
                      description);
}

// Fails for a child that is not an element (blanks and line breaks aside);
// false for the blanks, which are skipped.
bool isEntryElement(const xml::Node& node, const xml::Node& parent)
{
    if (node.isElement())
        return true;
    if (!node.isWhitespaceText())
        entryError(QStringLiteral("Only elements may stand inside <%1>.").arg(parent.name()));
    return false;
}

// The first "Basic" element in document order, its name in any case as the
// other names; it stands near the top, so the walk ends early.
xml::Node firstBasic(const xml::Node& root)
{
    xml::Node n = root;
    while (!n.isNull()) {
        if (n.isElement() && n.localName().toUpper() == QLatin1String("BASIC"))
            return n;
        if (xml::Node child = n.firstChild(); !child.isNull()) {
            n = child;
            continue;
        }
        // Climbs until some ancestor has a next sibling. Stopping at the root keeps the walk
        // inside its subtree; otherwise a comment after the root element would be visited too.
        while (!n.isNull() && !(n == root) && n.nextSibling().isNull())
            n = n.parent();
        if (n.isNull() || n == root)
            return {};
        n = n.nextSibling();
    }
    return {};
}

int16_t idOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        entryError(QStringLiteral("The ID \"%1\" is not a number.").arg(text));
    // The range is tested on the rounded value, with halves going to the even number: "100.5"
    // becomes 100, "32767.4" passes as 32767, and "32767.5" rounds to 32768 and is refused.
    if (vb::RoundHalfEven(value) < -32768 || vb::RoundHalfEven(value) > 32767)
        entryError(QStringLiteral("The ID %1 is outside -32768 to 32767.").arg(text));
    return vb::CInt(value);
}

} // namespace

QByteArray clsDynamicCrawlHistory::PrepareHistoryXML()
{
    // No list gives no bytes, which SaveHistoryCrawls reports as a failure. An empty list still
    // gives a document with an empty Basic element and can be saved.
    if (!crawls_)
        return {};
    xml::Document doc;
    xml::Node basic = doc.create(kRoot).appendElement(QStringLiteral("Basic"));
    for (const auto& c : *crawls_)
        appendCrawl(basic, c->ID(), c->CrawlGroup(), c->CrawlText());
    return doc.toBytes();
}

QByteArray clsDynamicCrawlHistory::DefaultHistoryXML()
{
    xml::Document doc;
    xml::Node basic = doc.create(kRoot).appendElement(QStringLiteral("Basic"));
    appendCrawl(basic, 100, QStringLiteral("News"), QStringLiteral("This is Orvane Dynamic Crawl History List"));
    return doc.toBytes();
}

bool clsDynamicCrawlHistory::SaveHistoryCrawls(clsDynamicCrawlsPtr crawls, int32_t mode)
{
    // The list is held from here on even if the write fails, and also in SaveDefault mode, where
    // the bytes do not come from it.
    crawls_ = std::move(crawls);
    error_.clear();
    QByteArray bytes;
    if (mode == SaveCrawls)
        bytes = PrepareHistoryXML();
    else if (mode == SaveDefault)
        bytes = DefaultHistoryXML();
    if (bytes.isEmpty()) {
        error_ = mode == SaveCrawls || mode == SaveDefault
                     ? QStringLiteral("The crawl history could not be put into XML.")
                     : QStringLiteral("Unknown history save mode %1.").arg(mode);
        return false;
    }
    if (!fs::writeFileAtomically(filename_, bytes, &error_))
        return false;
    dirty_ = false;
    return true;
}

void clsDynamicCrawlHistory::GetHistoryCrawls()
{
    xml::Document doc;
    // A file that does not load throws before readCrawls runs, so the list held so far is kept.
    if (!doc.loadFile(filename_))
        throw vb::VbError(ErrHistoryRead, kSource, doc.errorString());
    readCrawls(doc);
}

void clsDynamicCrawlHistory::GetHistoryCrawlsFrom(QByteArrayView bytes)
{
    xml::Document doc;
    if (!doc.loadBytes(bytes))
        throw vb::VbError(ErrHistoryRead, kSource, doc.errorString());
    readCrawls(doc);
}

void clsDynamicCrawlHistory::readCrawls(const xml::Document& doc)
{
    try {
        const xml::Node root = doc.documentElement();
        // Another root, or no Basic element, is not an error: the read ends quietly and crawls_
        // keeps what it held.
        if (root.localName().toUpper() != kRoot.toUpper())
            return;
        const xml::Node basic = firstBasic(root);
        if (basic.isNull())
            return;
        // GetCrawlHistoryInfo
        crawls_ = clsDynamicCrawls::create();
        for (const xml::Node& entry : basic.children()) {
            // The element check comes first because it throws on stray text; elements with other
            // names are just skipped.
            if (!isEntryElement(entry, basic) || entry.name().toUpper() != QLatin1String("CRAWL"))
                continue;
            auto crawl = clsDynamicCrawl::create();
            // A missing field keeps its default, 0 for the ID and an empty string for the others;
            // a repeated field overwrites the earlier one.
            for (const xml::Node& field : entry.children()) {
                if (!isEntryElement(field, entry))
                    continue;
                const QString name = field.name().toUpper();
                if (name == QLatin1String("ID"))
                    crawl->setID(idOf(field.text()));
                else if (name == QLatin1String("GROUP"))
                    crawl->setCrawlGroup(field.text());
                else if (name == QLatin1String("TEXT"))
                    crawl->setCrawlText(field.text());
            }
            // The key comes from the position, counted from 1, and not from the ID, so entries
            // with equal IDs are both kept. Adding comes after all fields are read, so an entry
            // that fails is left out.
            crawls_->Add(crawl, crawlKey(crawls_->Count() + 1));
        }
    } catch (const vb::VbError& e) {
        if (e.number() == ErrHistoryRead)
            throw;
        throw vb::VbError(ErrHistoryRead, kSource, e.description());
    }
}

} // namespace crawls

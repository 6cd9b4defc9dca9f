#include "platform/xml/XmlDocument.h"

#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <mutex>

namespace xml {

namespace {

void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

const xmlChar* X(const QByteArray& utf8)
{
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

QString fromX(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// Takes ownership of a libxml2-allocated string.
QString takeX(xmlChar* s)
{
    QString r = fromX(s);
    if (s)
        xmlFree(s);
    return r;
}

bool validName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QByteArray u = name.toUtf8();
    return xmlValidateNCName(X(u), 0) == 0;
}

bool isBlank(const xmlChar* s)
{
    if (!s)
        return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n')
            return false;
    return true;
}

// ---- reading ----

// Set while a parse runs on this thread; the callbacks mark a refusal in it.
thread_local bool* refusedDtd = nullptr;

// Called by the parser at "<!DOCTYPE": the document is refused before its internal subset,
// and so any entity declaration, is read.
void refuseInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    if (refusedDtd)
        *refusedDtd = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void refuseEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    refuseInternalSubset(ctx, nullptr, nullptr, nullptr);
}

// The encoding named in the XML declaration, lower-cased; empty when none is named.
QByteArray declaredEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const auto m = re.match(QString::fromLatin1(bytes.first(end)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder(bytes);
    return !decoder.hasError();
}

// Removes text of blanks alone from elements that also hold elements.
void dropBlanksBetweenElements(xmlNodePtr root)
{
    QList<xmlNodePtr> stack{root};
    while (!stack.isEmpty()) {
        xmlNodePtr el = stack.takeLast();
        bool hasElement = false;
        for (xmlNodePtr c = el->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) {
                hasElement = true;
                stack.append(c);
            }
        if (!hasElement)
            continue;
        for (xmlNodePtr c = el->children; c;) {
            xmlNodePtr next = c->next;
            if (c->type == XML_TEXT_NODE && isBlank(c->content)) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
            c = next;
        }
    }
}

// ---- writing ----

class Writer {
public:
    bool ok = true;
    QByteArray out;

    void node(xmlNodePtr n)
    {
        switch (n->type) {
        case XML_ELEMENT_NODE: element(n); break;
        case XML_TEXT_NODE: escaped(n->content, false); break;
        case XML_CDATA_SECTION_NODE: cdata(n->content); break;
        case XML_COMMENT_NODE:
            if (!checkChars(n->content) || strstr(reinterpret_cast<const char*>(n->content), "--"))
                ok = false;
            out += "<!--";
            raw(n->content);
            out += "-->";
            break;
        case XML_PI_NODE:
            out += "<?";
            raw(n->name);
            if (n->content && *n->content) {
                out += ' ';
                raw(n->content);
            }
            out += "?>";
            break;
        default: break; // nothing else is kept in a document of this layer
        }
    }

private:
    void raw(const xmlChar* s)
    {
        if (s)
            out += reinterpret_cast<const char*>(s);
    }

    void qname(const xmlNs* ns, const xmlChar* name)
    {
        if (ns && ns->prefix) {
            raw(ns->prefix);
            out += ':';
        }
        raw(name);
    }

    // XML 1.0 carries no control characters other than tab, LF and CR.
    bool checkChars(const xmlChar* s)
    {
        for (; s && *s; ++s)
            if (*s < 0x20 && *s != '\t' && *s != '\n' && *s != '\r')
                return false;
        return true;
    }

    void escaped(const xmlChar* s, bool attribute)
    {
        if (!checkChars(s))
            ok = false;
        for (; s && *s; ++s) {
            switch (*s) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#13;"; break;
            case '"': out += attribute ? "&quot;" : "\""; break;
            case '\t': out += attribute ? "&#9;" : "\t"; break;
            case '\n': out += attribute ? "&#10;" : "\n"; break;
            default: out += char(*s);
            }
        }
    }

    void cdata(const xmlChar* s)
    {
        if (!checkChars(s))
            ok = false;
        QByteArray text(s ? reinterpret_cast<const char*>(s) : "");
        text.replace("]]>", "]]]]><![CDATA[>");
        out += "<![CDATA[" + text + "]]>";
    }

    void element(xmlNodePtr n)
    {
        out += '<';
        qname(n->ns, n->name);
        for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
            out += ns->prefix ? " xmlns:" : " xmlns";
            raw(ns->prefix);
            out += "=\"";
            escaped(ns->href, true);
            out += '"';
        }
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            out += ' ';
            qname(a->ns, a->name);
            out += "=\"";
            for (xmlNodePtr t = a->children; t; t = t->next)
                escaped(t->content, true);
            out += '"';
        }
        if (!n->children) {
            out += "/>";
            return;
        }
        out += '>';
        for (xmlNodePtr c = n->children; c; c = c->next)
            node(c);
        out += "</";
        qname(n->ns, n->name);
        out += '>';
    }
};

xmlXPathObjectPtr evaluate(xmlDocPtr doc, xmlNodePtr context, const QString& xpath)
{
    if (!doc)
        return nullptr;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    if (!ctx)
        return nullptr;
    ctx->node = context;
    ctx->error = [](void*, xmlErrorPtr) {}; // an invalid expression just selects nothing
    const QByteArray expr = xpath.toUtf8();
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(expr), ctx);
    xmlXPathFreeContext(ctx);
    if (result && result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        return nullptr;
    }
    return result;
}

template <typename Make>
QList<Node> nodesOf(xmlXPathObjectPtr result, Make make)
{
    QList<Node> nodes;
    if (result && result->nodesetval)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.append(make(result->nodesetval->nodeTab[i]));
    if (result)
        xmlXPathFreeObject(result);
    return nodes;
}

} // namespace

// ---- Node ----

NodeKind Node::kind() const
{
    if (!node_)
        return NodeKind::Null;
    switch (node_->type) {
    case XML_ELEMENT_NODE: return NodeKind::Element;
    case XML_TEXT_NODE: return NodeKind::Text;
    case XML_CDATA_SECTION_NODE: return NodeKind::CData;
    case XML_COMMENT_NODE: return NodeKind::Comment;
    case XML_PI_NODE: return NodeKind::ProcessingInstruction;
    default: return NodeKind::Other;
    }
}

bool Node::isWhitespaceText() const
{
    return node_ && node_->type == XML_TEXT_NODE && isBlank(node_->content);
}

QString Node::name() const
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return {};
    if (node_->ns && node_->ns->prefix)
        return fromX(node_->ns->prefix) + QLatin1Char(':') + fromX(node_->name);
    return fromX(node_->name);
}

QString Node::localName() const
{
    return node_ && node_->type == XML_ELEMENT_NODE ? fromX(node_->name) : QString();
}

QString Node::text() const
{
    return node_ ? takeX(xmlNodeGetContent(node_)) : QString();
}

Node Node::parent() const
{
    return node_ && node_->parent && node_->parent->type == XML_ELEMENT_NODE ? Node(node_->parent) : Node();
}

Node Node::firstChild() const
{
    return node_ ? Node(node_->children) : Node();
}

Node Node::nextSibling() const
{
    return node_ ? Node(node_->next) : Node();
}

QList<Node> Node::children() const
{
    QList<Node> list;
    if (node_ && node_->type == XML_ELEMENT_NODE)
        for (xmlNodePtr c = node_->children; c; c = c->next)
            list.append(Node(c));
    return list;
}

QList<Node> Node::childElements() const
{
    QList<Node> list;
    if (node_ && node_->type == XML_ELEMENT_NODE)
        for (xmlNodePtr c = node_->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                list.append(Node(c));
    return list;
}

bool Node::hasAttribute(const QString& name) const
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return false;
    const QByteArray n = name.toUtf8();
    return xmlHasNsProp(node_, X(n), nullptr) != nullptr;
}

QString Node::attribute(const QString& name) const
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return {};
    const QByteArray n = name.toUtf8();
    return takeX(xmlGetNoNsProp(node_, X(n)));
}

Node Node::selectSingleNode(const QString& xpath) const
{
    if (!node_)
        return {};
    const QList<Node> all = selectNodes(xpath);
    return all.isEmpty() ? Node() : all.first();
}

QList<Node> Node::selectNodes(const QString& xpath) const
{
    if (!node_)
        return {};
    return nodesOf(evaluate(node_->doc, node_, xpath), [](xmlNodePtr n) { return Node(n); });
}

Node Node::appendElement(const QString& name)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE || !validName(name))
        return {};
    const QByteArray n = name.toUtf8();
    return Node(xmlNewChild(node_, nullptr, X(n), nullptr));
}

void Node::appendText(const QString& text)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE || text.isEmpty())
        return;
    const QByteArray t = text.toUtf8();
    xmlNodePtr textNode = xmlNewDocTextLen(node_->doc, X(t), int(t.size()));
    if (textNode && !xmlAddChild(node_, textNode))
        xmlFreeNode(textNode);
}

void Node::setText(const QString& text)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return;
    while (xmlNodePtr c = node_->children) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    appendText(text);
}

void Node::setAttribute(const QString& name, const QString& value)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE || !validName(name))
        return;
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    xmlSetProp(node_, X(n), X(v)); // the value is stored as text, never parsed for entities
}

void Node::appendComment(const QString& text)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return;
    const QByteArray t = text.toUtf8();
    xmlNodePtr c = xmlNewDocComment(node_->doc, X(t));
    if (c && !xmlAddChild(node_, c))
        xmlFreeNode(c);
}

void Node::remove()
{
    if (!node_)
        return;
    xmlUnlinkNode(node_);
    xmlFreeNode(node_);
    node_ = nullptr;
}

// ---- Document ----

void Document::DocFree::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

Document::Document()
{
    initOnce();
}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

bool Document::loadFile(const QString& path, Blanks blanks)
{
    doc_.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxFileSize) {
        error_ = QStringLiteral("The file %1 is too large to be read").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    return loadBytes(bytes, blanks);
}

bool Document::loadBytes(QByteArrayView bytes, Blanks blanks)
{
    doc_.reset();
    error_.clear();
    if (bytes.size() > MaxFileSize) {
        error_ = QStringLiteral("The document is too large to be read");
        return false;
    }

    // Decide the encoding: a declared non-UTF-8 encoding and UTF-16 are left to the parser;
    // otherwise bytes that are not valid UTF-8 are read as Windows-1252.
    QByteArray converted;
    const char* forced = nullptr;
    const QByteArray declared = declaredEncoding(bytes);
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const bool utf8Family = declared.isEmpty() || declared == "utf-8" || declared == "utf8";
    if (!utf16 && utf8Family && !isValidUtf8(bytes)) {
        QByteArrayView body = bytes;
        if (body.startsWith("\xEF\xBB\xBF"))
            body = body.sliced(3);
        converted = charset::fromAnsi(body).toUtf8();
        bytes = converted;
        forced = "UTF-8";
    }

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        error_ = QStringLiteral("Out of memory while reading the document");
        return false;
    }
    bool refused = false;
    refusedDtd = &refused;
    ctxt->sax->internalSubset = refuseInternalSubset;
    ctxt->sax->entityDecl = refuseEntityDecl;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), int(bytes.size()), nullptr, forced, options);
    refusedDtd = nullptr;
    if (refused) {
        error_ = QStringLiteral("line %1: a document type declaration (DOCTYPE) is not accepted")
                     .arg(ctxt->input ? ctxt->input->line : 1);
    } else if (!doc || !ctxt->wellFormed) {
        const xmlError& e = ctxt->lastError;
        QString message =
            e.message ? QString::fromUtf8(e.message).trimmed() : QStringLiteral("the document is not well-formed");
        error_ = QStringLiteral("line %1: %2").arg(e.line).arg(message);
    } else if (!xmlDocGetRootElement(doc)) {
        error_ = QStringLiteral("the document has no document element");
    }
    xmlFreeParserCtxt(ctxt);
    if (!error_.isEmpty()) {
        if (doc)
            xmlFreeDoc(doc);
        return false;
    }
    doc_.reset(doc);
    if (blanks == Blanks::DropBetweenElements)
        dropBlanksBetweenElements(xmlDocGetRootElement(doc));
    return true;
}

Node Document::create(const QString& rootName)
{
    doc_.reset();
    error_.clear();
    if (!validName(rootName)) {
        error_ = QStringLiteral("\"%1\" is not a valid element name").arg(rootName);
        return {};
    }
    doc_.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    const QByteArray n = rootName.toUtf8();
    xmlNodePtr root = xmlNewDocNode(doc_.get(), nullptr, X(n), nullptr);
    xmlDocSetRootElement(doc_.get(), root);
    return Node(root);
}

bool Document::isEmpty() const
{
    return !doc_ || !xmlDocGetRootElement(doc_.get());
}

Node Document::documentElement() const
{
    return doc_ ? Node(xmlDocGetRootElement(doc_.get())) : Node();
}

Node Document::selectSingleNode(const QString& xpath) const
{
    const QList<Node> all = selectNodes(xpath);
    return all.isEmpty() ? Node() : all.first();
}

QList<Node> Document::selectNodes(const QString& xpath) const
{
    if (!doc_)
        return {};
    return nodesOf(evaluate(doc_.get(), reinterpret_cast<xmlNodePtr>(doc_.get()), xpath),
                   [](xmlNodePtr n) { return Node(n); });
}

QByteArray Document::toBytes()
{
    error_.clear();
    if (isEmpty()) {
        error_ = QStringLiteral("the document is empty");
        return {};
    }
    Writer w;
    w.out = "<?xml version=\"1.0\"?>";
    for (xmlNodePtr c = doc_->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE && c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE)
            continue;
        w.out += '\n';
        w.node(c);
    }
    if (!w.ok) {
        error_ = QStringLiteral("the document holds a character that XML cannot store");
        return {};
    }
    return w.out;
}

bool Document::saveFile(const QString& path)
{
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty())
        return false;
    QString error;
    if (!fs::writeFileAtomically(path, bytes, &error)) {
        error_ = error.isEmpty() ? QStringLiteral("The file %1 cannot be written").arg(path) : error;
        return false;
    }
    return true;
}

} // namespace xml

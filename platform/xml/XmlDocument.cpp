#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlLibrary.h"

#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/BoundedRead.h"

#include <QFile>
#include <QRegularExpression>
#include <QUtf8StringView>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <dlfcn.h>

namespace xml {

namespace {

// libxml2 is loaded with the first document read or made, not with the program: neither
// program reads one before its main window is up. The functions this file calls are looked
// up once; a system without the library refuses every document with one reason.
// clang-format off
#define ORVANE_LIBXML2_FUNCTIONS(F) \
    F(xmlInitParser) F(xmlFreeNode) F(xmlFreeDoc) F(xmlDocGetRootElement) F(xmlUnlinkNode) \
    F(xmlStopParser) F(xmlAddChild) F(xmlXPathFreeObject) F(xmlNewParserCtxt) \
    F(xmlFreeParserCtxt) F(xmlCtxtReadMemory) F(xmlXPathNewContext) F(xmlXPathFreeContext) \
    F(xmlXPathEvalExpression) F(xmlValidateNCName) F(xmlSetProp) F(xmlNodeGetContent) \
    F(xmlNewDocTextLen) F(xmlNewDocNode) F(xmlNewDocComment) F(xmlNewDoc) F(xmlNewChild) \
    F(xmlHasNsProp) F(xmlGetNoNsProp) F(xmlDocSetRootElement)
// clang-format on

struct LibXml2 {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member; it is no expression
#define ORVANE_LIBXML2_POINTER(name) decltype(&::name) name = nullptr;
    ORVANE_LIBXML2_FUNCTIONS(ORVANE_LIBXML2_POINTER)
#undef ORVANE_LIBXML2_POINTER
    xmlFreeFunc* xmlFreeVariable = nullptr; // the library's deallocator, a variable of its own
    QString failure;                        // why it could not be loaded; empty when it was
};

const char* libraryFile = "libxml2.so.2";

const LibXml2& loadLibXml2()
{
    static const LibXml2 lib = [] {
        LibXml2 l;
        void* handle = dlopen(libraryFile, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.failure = QString::fromLocal8Bit(dlerror());
            return l;
        }
        bool all = true;
#define ORVANE_LIBXML2_LOOKUP(name)                                                                                    \
    l.name = reinterpret_cast<decltype(l.name)>(dlsym(handle, #name));                                                 \
    all = all && l.name;
        ORVANE_LIBXML2_FUNCTIONS(ORVANE_LIBXML2_LOOKUP)
#undef ORVANE_LIBXML2_LOOKUP
        l.xmlFreeVariable = static_cast<xmlFreeFunc*>(dlsym(handle, "xmlFree"));
        if (!all || !l.xmlFreeVariable || !*l.xmlFreeVariable) {
            l = LibXml2{};
            l.failure = QStringLiteral("libxml2.so.2 lacks a function this program needs");
            return l;
        }
        l.xmlInitParser();
        return l;
    }();
    return lib;
}

// The library's functions, where a document exists, and so the library was loaded.
const LibXml2& lx()
{
    return loadLibXml2();
}

// Loads the library for a document's read or making; false with the reason when it cannot be.
bool parserLoaded(QString& reason)
{
    const LibXml2& lib = loadLibXml2();
    if (lib.failure.isEmpty())
        return true;
    reason = QStringLiteral("The XML reader cannot be loaded: %1").arg(lib.failure);
    return false;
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
        (*lx().xmlFreeVariable)(s);
    return r;
}

bool validName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QByteArray u = name.toUtf8();
    return lx().xmlValidateNCName(X(u), 0) == 0;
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
    lx().xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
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
    return QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8();
}

// The bytes to hand the parser and the encoding to force: a declared non-UTF-8 encoding and
// UTF-16 are left to the parser; otherwise bytes that are not valid UTF-8 are read as
// Windows-1252.
const char* settleEncoding(QByteArrayView& bytes, QByteArray& converted)
{
    const QByteArray declared = declaredEncoding(bytes);
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const bool utf8Family = declared.isEmpty() || declared == "utf-8" || declared == "utf8";
    if (utf16 || !utf8Family || isValidUtf8(bytes))
        return nullptr;
    QByteArrayView body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    converted = charset::fromAnsi(body).toUtf8();
    bytes = converted;
    return "UTF-8";
}

// Why the parser refused a document, with its line.
QString parseError(xmlParserCtxtPtr ctxt, bool refused)
{
    if (refused)
        return QStringLiteral("line %1: a document type declaration (DOCTYPE) is not accepted")
            .arg(ctxt->input ? ctxt->input->line : 1);
    const xmlError& e = ctxt->lastError;
    const QString message =
        e.message ? QString::fromUtf8(e.message).trimmed() : QStringLiteral("the document is not well-formed");
    return QStringLiteral("line %1: %2").arg(e.line).arg(message);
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
                lx().xmlUnlinkNode(c);
                lx().xmlFreeNode(c);
            }
            c = next;
        }
    }
}

// ---- writing ----

// Marks a text, comment or attribute node whose value held U+0000. libxml2 keeps values as
// C strings, so the value stops there; the writer refuses such a node as it refuses every
// other control character.
char heldNul = 0;

void markNul(void* node, const QString& value)
{
    if (node)
        static_cast<xmlNodePtr>(node)->_private = value.contains(QChar(0)) ? &heldNul : nullptr;
}

bool heldNulIn(const void* priv)
{
    return priv == &heldNul;
}

class Writer {
public:
    bool ok = true;
    QByteArray out;
    // The first refusal: which character, in which element.
    QString refusal;

    void node(xmlNodePtr n)
    {
        switch (n->type) {
        case XML_ELEMENT_NODE: element(n); break;
        case XML_TEXT_NODE:
            if (heldNulIn(n->_private))
                refuse(0);
            escaped(n->content, false);
            break;
        case XML_CDATA_SECTION_NODE: cdata(n->content); break;
        case XML_COMMENT_NODE:
            if (heldNulIn(n->_private))
                refuse(0);
            if (!checkChars(n->content))
                ok = false;
            if (strstr(reinterpret_cast<const char*>(n->content), "--")) {
                ok = false;
                if (refusal.isEmpty())
                    refusal = QStringLiteral("a comment holds \"--\", which XML cannot store");
            }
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

    void refuse(int c)
    {
        ok = false;
        if (refusal.isEmpty())
            refusal = QStringLiteral("the %1 holds the control character U+%2, which XML cannot store")
                          .arg(element_ ? fromX(element_) + QStringLiteral(" element") : QStringLiteral("document"))
                          .arg(c, 4, 16, QLatin1Char('0'));
    }

    // XML 1.0 carries no control characters other than tab, LF and CR.
    bool checkChars(const xmlChar* s)
    {
        for (; s && *s; ++s)
            if (*s < 0x20 && *s != '\t' && *s != '\n' && *s != '\r') {
                refuse(*s);
                return false;
            }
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
        const xmlChar* outer = element_;
        element_ = n->name;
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
            if (heldNulIn(a->_private))
                refuse(0);
            for (xmlNodePtr t = a->children; t; t = t->next)
                escaped(t->content, true);
            out += '"';
        }
        if (!n->children) {
            out += "/>";
            element_ = outer;
            return;
        }
        out += '>';
        for (xmlNodePtr c = n->children; c; c = c->next)
            node(c);
        out += "</";
        qname(n->ns, n->name);
        out += '>';
        element_ = outer;
    }

    const xmlChar* element_ = nullptr;
};

xmlXPathObjectPtr evaluate(xmlDocPtr doc, xmlNodePtr context, const QString& xpath)
{
    if (!doc)
        return nullptr;
    xmlXPathContextPtr ctx = lx().xmlXPathNewContext(doc);
    if (!ctx)
        return nullptr;
    ctx->node = context;
    ctx->error = [](void*, xmlErrorPtr) {}; // an invalid expression just selects nothing
    const QByteArray expr = xpath.toUtf8();
    xmlXPathObjectPtr result = lx().xmlXPathEvalExpression(X(expr), ctx);
    lx().xmlXPathFreeContext(ctx);
    if (result && result->type != XPATH_NODESET) {
        lx().xmlXPathFreeObject(result);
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
        lx().xmlXPathFreeObject(result);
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
    return node_ ? takeX(lx().xmlNodeGetContent(node_)) : QString();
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
    return lx().xmlHasNsProp(node_, X(n), nullptr) != nullptr;
}

QString Node::attribute(const QString& name) const
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return {};
    const QByteArray n = name.toUtf8();
    return takeX(lx().xmlGetNoNsProp(node_, X(n)));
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
    return Node(lx().xmlNewChild(node_, nullptr, X(n), nullptr));
}

void Node::appendText(const QString& text)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE || text.isEmpty())
        return;
    const QByteArray t = text.toUtf8();
    xmlNodePtr textNode = lx().xmlNewDocTextLen(node_->doc, X(t), int(t.size()));
    markNul(textNode, text);
    // xmlAddChild merges a text node into a text last child; the mark goes with the merge
    const bool merges = node_->last && node_->last->type == XML_TEXT_NODE;
    if (merges && textNode && textNode->_private)
        node_->last->_private = textNode->_private;
    if (textNode && !lx().xmlAddChild(node_, textNode))
        lx().xmlFreeNode(textNode);
}

void Node::setText(const QString& text)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return;
    while (xmlNodePtr c = node_->children) {
        lx().xmlUnlinkNode(c);
        lx().xmlFreeNode(c);
    }
    appendText(text);
}

void Node::setAttribute(const QString& name, const QString& value)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE || !validName(name))
        return;
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    markNul(lx().xmlSetProp(node_, X(n), X(v)), value); // the value is stored as text, never parsed for entities
}

void Node::appendComment(const QString& text)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return;
    const QByteArray t = text.toUtf8();
    xmlNodePtr c = lx().xmlNewDocComment(node_->doc, X(t));
    markNul(c, text);
    if (c && !lx().xmlAddChild(node_, c))
        lx().xmlFreeNode(c);
}

void Node::remove()
{
    if (!node_)
        return;
    lx().xmlUnlinkNode(node_);
    lx().xmlFreeNode(node_);
    node_ = nullptr;
}

// ---- Document ----

void Document::DocFree::operator()(_xmlDoc* doc) const
{
    lx().xmlFreeDoc(doc);
}

Document::Document() = default;
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

bool Document::loadFile(const QString& path, Blanks blanks)
{
    doc_.reset();
    const fs::WholeFile file = fs::readRegularFile(path, MaxFileSize);
    if (!file.ok()) {
        error_ = fileReadError(path, file);
        return false;
    }
    return loadBytes(file.bytes, blanks);
}

bool Document::loadBytes(QByteArrayView bytes, Blanks blanks)
{
    doc_.reset();
    error_.clear();
    if (!parserLoaded(error_))
        return false;
    if (bytes.size() > MaxFileSize) {
        error_ = QStringLiteral("The document is too large to be read");
        return false;
    }

    QByteArray converted;
    const char* forced = settleEncoding(bytes, converted);

    xmlParserCtxtPtr ctxt = lx().xmlNewParserCtxt();
    if (!ctxt) {
        error_ = QStringLiteral("Out of memory while reading the document");
        return false;
    }
    bool refused = false;
    refusedDtd = &refused;
    ctxt->sax->internalSubset = refuseInternalSubset;
    ctxt->sax->entityDecl = refuseEntityDecl;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = lx().xmlCtxtReadMemory(ctxt, bytes.data(), int(bytes.size()), nullptr, forced, options);
    refusedDtd = nullptr;
    if (refused || !doc || !ctxt->wellFormed) {
        error_ = parseError(ctxt, refused);
    } else if (!lx().xmlDocGetRootElement(doc)) {
        error_ = QStringLiteral("the document has no document element");
    }
    lx().xmlFreeParserCtxt(ctxt);
    if (!error_.isEmpty()) {
        if (doc)
            lx().xmlFreeDoc(doc);
        return false;
    }
    doc_.reset(doc);
    if (blanks == Blanks::DropBetweenElements)
        dropBlanksBetweenElements(lx().xmlDocGetRootElement(doc));
    return true;
}

Node Document::create(const QString& rootName)
{
    doc_.reset();
    error_.clear();
    if (!parserLoaded(error_))
        return {};
    if (!validName(rootName)) {
        error_ = QStringLiteral("\"%1\" is not a valid element name").arg(rootName);
        return {};
    }
    doc_.reset(lx().xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    const QByteArray n = rootName.toUtf8();
    xmlNodePtr root = lx().xmlNewDocNode(doc_.get(), nullptr, X(n), nullptr);
    lx().xmlDocSetRootElement(doc_.get(), root);
    return Node(root);
}

bool Document::isEmpty() const
{
    return !doc_ || !lx().xmlDocGetRootElement(doc_.get());
}

Node Document::documentElement() const
{
    return doc_ ? Node(lx().xmlDocGetRootElement(doc_.get())) : Node();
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
        if (parserLoaded(error_))
            error_ = QStringLiteral("the document is empty"); // else why it could not be made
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
        error_ =
            w.refusal.isEmpty() ? QStringLiteral("the document holds a character that XML cannot store") : w.refusal;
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

// ---- one pass ----

namespace xml {

namespace {

struct StreamState {
    StreamHandler* handler = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;
    bool refused = false;
    bool stopped = false;
    int depth = 0; // open elements
    QList<StreamHandler::Attribute> attributes;
};

StreamState& stateOf(void* ctx)
{
    return *static_cast<StreamState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

QByteArrayView view(const xmlChar* s)
{
    return s ? QByteArrayView(reinterpret_cast<const char*>(s)) : QByteArrayView();
}

void stopIf(StreamState& st, bool go)
{
    if (!go && !st.stopped) {
        st.stopped = true;
        lx().xmlStopParser(st.ctxt);
    }
}

StreamHandler::Name nameOf(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    return {view(prefix), view(localName), uri != nullptr};
}

void streamStart(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
                 int count, int, const xmlChar** attrs)
{
    StreamState& st = stateOf(ctx);
    if (st.stopped)
        return;
    ++st.depth;
    st.attributes.clear();
    for (int i = 0; i < count; ++i) {
        const xmlChar** a = attrs + 5 * i; // local name, prefix, URI, value, end of value
        st.attributes.append(
            {nameOf(a[0], a[1], a[2]), QByteArrayView(reinterpret_cast<const char*>(a[3]), a[4] - a[3])});
    }
    stopIf(st, st.handler->startElement(nameOf(localName, prefix, uri), st.attributes));
}

void streamEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    StreamState& st = stateOf(ctx);
    if (st.stopped)
        return;
    --st.depth;
    stopIf(st, st.handler->endElement());
}

void streamText(void* ctx, const xmlChar* text, int len)
{
    StreamState& st = stateOf(ctx);
    if (!st.stopped && st.depth > 0)
        stopIf(st, st.handler->characters(QByteArrayView(reinterpret_cast<const char*>(text), len), NodeKind::Text));
}

void streamCData(void* ctx, const xmlChar* text, int len)
{
    StreamState& st = stateOf(ctx);
    if (!st.stopped && st.depth > 0)
        stopIf(st, st.handler->characters(QByteArrayView(reinterpret_cast<const char*>(text), len), NodeKind::CData));
}

void streamComment(void* ctx, const xmlChar*)
{
    StreamState& st = stateOf(ctx);
    if (!st.stopped && st.depth > 0)
        stopIf(st, st.handler->otherNode(NodeKind::Comment));
}

void streamPI(void* ctx, const xmlChar*, const xmlChar*)
{
    StreamState& st = stateOf(ctx);
    if (!st.stopped && st.depth > 0)
        stopIf(st, st.handler->otherNode(NodeKind::ProcessingInstruction));
}

void streamRefuseDtd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    StreamState& st = stateOf(ctx);
    st.refused = true;
    lx().xmlStopParser(st.ctxt);
}

void streamRefuseEntity(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    streamRefuseDtd(ctx, nullptr, nullptr, nullptr);
}

} // namespace

bool readStream(QByteArrayView bytes, StreamHandler& handler, QString* error)
{
    QString ignored;
    QString& reason = error ? *error : ignored;
    reason.clear();
    if (!parserLoaded(reason))
        return false;
    if (bytes.size() > Document::MaxFileSize) {
        reason = QStringLiteral("The document is too large to be read");
        return false;
    }
    QByteArray converted;
    const char* forced = settleEncoding(bytes, converted);

    xmlParserCtxtPtr ctxt = lx().xmlNewParserCtxt();
    if (!ctxt) {
        reason = QStringLiteral("Out of memory while reading the document");
        return false;
    }
    StreamState st;
    st.handler = &handler;
    st.ctxt = ctxt;
    ctxt->_private = &st;
    xmlSAXHandler* sax = ctxt->sax;
    sax->startElementNs = streamStart;
    sax->endElementNs = streamEnd;
    sax->startElement = nullptr;
    sax->endElement = nullptr;
    sax->characters = streamText;
    sax->ignorableWhitespace = streamText;
    sax->cdataBlock = streamCData;
    sax->comment = streamComment;
    sax->processingInstruction = streamPI;
    sax->internalSubset = streamRefuseDtd;
    sax->externalSubset = nullptr;
    sax->entityDecl = streamRefuseEntity;
    sax->reference = nullptr;
    // Without substitution libxml2 hands attribute values over with "&" kept as "&#38;". A
    // document with a DTD is refused above, so only the predefined entities and character
    // references are substituted.
    const int options = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = lx().xmlCtxtReadMemory(ctxt, bytes.data(), int(bytes.size()), nullptr, forced, options);
    bool ok = false;
    if (st.stopped && !st.refused) {
        ok = false; // the handler's own reason
    } else if (st.refused || !ctxt->wellFormed) {
        reason = parseError(ctxt, st.refused);
    } else if (!ctxt->myDoc && !doc) {
        reason = QStringLiteral("the document has no document element");
    } else {
        ok = true;
    }
    if (doc)
        lx().xmlFreeDoc(doc);
    else if (ctxt->myDoc)
        lx().xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    lx().xmlFreeParserCtxt(ctxt);
    return ok;
}

bool readStreamFile(const QString& path, StreamHandler& handler, QString* error)
{
    // Copied, never mapped: another program may cut the file while the parser reads it.
    const fs::WholeFile file = fs::readRegularFile(path, Document::MaxFileSize);
    if (!file.ok()) {
        if (error)
            *error = fileReadError(path, file);
        return false;
    }
    return readStream(file.bytes, handler, error);
}

void setParserLibraryFile(const char* file)
{
    libraryFile = file;
}

QString fileReadError(const QString& path, const fs::WholeFile& file)
{
    if (file.status == fs::WholeFileStatus::TooLarge)
        return QStringLiteral("The file %1 is too large to be read").arg(path);
    return QStringLiteral("The file %1 cannot be read: %2").arg(path, file.reason);
}

} // namespace xml

#pragma once
// An XML document held in memory, with XPath selection, built on libxml2.
// libxml2 is loaded with the first document read or made, not with the program; where it
// cannot be loaded, every read and every create fails with that reason in errorString().
//
// Reading is safe for files from outside: no network access, no DTD loading, and a
// document that carries a DOCTYPE or declares an entity is refused at once, before any
// entity could be expanded. Only the five predefined entities and character references
// are understood.
//
// Encoding: a document that declares an encoding other than UTF-8 (or starts with a
// UTF-16 byte-order mark) is read as it declares. Otherwise the bytes are read as UTF-8
// when they are valid UTF-8, and as Windows-1252 when they are not, so older single-byte
// files that name no encoding still load.
//
// Writing always produces UTF-8 under the version-only declaration
//     <?xml version="1.0"?>\n<root>...</root>
// with no whitespace between elements other than what the document itself holds, empty
// elements as <name/>, and "&", "<", ">" (plus '"', tab, CR and LF in attributes, CR in
// text) escaped. ASCII content is therefore written byte for byte in that form.
//
// Node is a light handle into a Document; it stays valid while its Document lives and the
// node is not removed. A null Node (isNull()) answers every query with an empty result and
// ignores every change, so chains of look-ups need no checks in between.
#include "platform/fs/BoundedRead.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// libxml2's own names.
struct _xmlDoc;  // NOLINT(bugprone-reserved-identifier)
struct _xmlNode; // NOLINT(bugprone-reserved-identifier)

namespace xml {

enum class NodeKind { Null, Element, Text, CData, Comment, ProcessingInstruction, Other };

class Node {
public:
    Node() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Node& other) const { return node_ == other.node_; }

    NodeKind kind() const;
    bool isElement() const { return kind() == NodeKind::Element; }
    // A text node holding only blanks, tabs, CRs and LFs.
    bool isWhitespaceText() const;

    // The qualified name of an element ("p:Units"), empty for other kinds.
    QString name() const;
    // The name without a namespace prefix ("Units").
    QString localName() const;
    // The text of the node and all its descendants, as the XPath string value.
    QString text() const;

    Node parent() const;
    Node firstChild() const;
    Node nextSibling() const;
    // All child nodes, in document order.
    QList<Node> children() const;
    // The child elements only, in document order.
    QList<Node> childElements() const;

    // Attribute look-up, the name matched exactly (with case).
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name) const;

    // XPath relative to this node. selectSingleNode gives the first match in document
    // order, or a null Node when nothing matches or the expression is not valid.
    Node selectSingleNode(const QString& xpath) const;
    QList<Node> selectNodes(const QString& xpath) const;

    // Changes (elements only). Names carry no namespace prefix; appendElement returns a
    // null Node and setAttribute does nothing for a name that is not a valid XML name.
    // setText replaces all children by one text node (none when the text is empty).
    Node appendElement(const QString& name);
    void appendText(const QString& text);
    void setText(const QString& text);
    void setAttribute(const QString& name, const QString& value);
    void appendComment(const QString& text);
    // Unlinks and frees the node; every handle to it or below it becomes invalid.
    void remove();

private:
    friend class Document;
    explicit Node(_xmlNode* node) : node_(node) {}
    _xmlNode* node_ = nullptr;
};

class Document {
public:
    // What happens to text nodes of blanks alone that stand beside element siblings
    // (the indentation between elements). Text of blanks alone inside a leaf element is
    // always kept.
    enum class Blanks { Keep, DropBetweenElements };

    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Loading replaces the content. On failure the document is empty (no document element),
    // hasError() is true and errorString() gives the reason with its line number. loadFile
    // reads through fs::readRegularFile (a regular file only, one cut while read refused).
    bool loadFile(const QString& path, Blanks blanks = Blanks::DropBetweenElements);
    bool loadBytes(QByteArrayView bytes, Blanks blanks = Blanks::DropBetweenElements);

    // Starts a new document with an empty document element of that name; returns it
    // (null when the name is not a valid XML name).
    Node create(const QString& rootName);

    bool isEmpty() const;
    Node documentElement() const;
    // XPath from the document node ("//Units", "/TalunData/Units/Unit").
    Node selectSingleNode(const QString& xpath) const;
    QList<Node> selectNodes(const QString& xpath) const;

    // The serialised form described above; empty with hasError() when the document is empty
    // or holds characters that XML 1.0 cannot carry (control characters other than tab,
    // CR and LF).
    QByteArray toBytes();
    // Writes toBytes() through the atomic writer: on failure the previous file is kept.
    bool saveFile(const QString& path);

    bool hasError() const { return !error_.isEmpty(); }
    QString errorString() const { return error_; }

    // Files larger than this are refused without being read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

private:
    struct DocFree {
        void operator()(_xmlDoc* doc) const;
    };
    std::unique_ptr<_xmlDoc, DocFree> doc_;
    QString error_;
};

// One pass over a document without building it in memory, with the safety and encoding
// rules of Document::loadBytes. The handler hears the document element and everything in
// it in document order; a handler that returns false stops the reading at once.
class StreamHandler {
public:
    // Names and values in UTF-8, valid during the call only.
    struct Name {
        QByteArrayView prefix; // empty when none
        QByteArrayView localName;
        bool inNamespace = false; // the element belongs to a namespace (a default one too)
    };
    struct Attribute {
        Name name;
        QByteArrayView value;
    };

    virtual ~StreamHandler() = default;
    virtual bool startElement(const Name& name, const QList<Attribute>& attributes) = 0;
    virtual bool endElement() = 0;
    // Character data: text (a text node may come in several pieces) or a CDATA section.
    virtual bool characters(QByteArrayView utf8, NodeKind kind) = 0;
    // A comment or a processing instruction inside the document element.
    virtual bool otherNode(NodeKind kind) = 0;
};

// True when the whole document was read. False when it is refused, not well-formed or
// cannot be read (error gives the reason with its line number) or when the handler stopped
// it (error empty: the handler keeps its own reason).
bool readStream(QByteArrayView bytes, StreamHandler& handler, QString* error);
// The file at path read whole (fs::readRegularFile: a regular file only, never mapped, one
// cut or grown while read refused) and then as readStream reads it. Called by the manager's
// units list reader (readUnitsList, for a file the plain scan does not read).
bool readStreamFile(const QString& path, StreamHandler& handler, QString* error);

// The words for a file that fs::readRegularFile did not read, as loadFile and readStreamFile
// give them.
QString fileReadError(const QString& path, const fs::WholeFile& file);

} // namespace xml

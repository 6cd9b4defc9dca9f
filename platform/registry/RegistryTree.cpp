/*
 * Converts the text of one settings file to a tree of keys and values and back. Parsing decodes
 * the bytes, then walks the lines with a current node: a header moves it to another key, and the
 * lines below land in that key. Serializing walks the same tree depth-first. Both directions
 * depend on one contract: the reader splits and trims before it decodes escapes, so the writer
 * must escape whatever splitting or trimming would take for syntax. The tree owns its nodes, and
 * lookups hand out plain pointers into it.
 */
#include "platform/registry/RegistryTree.h"

#include "platform/charset/Charset.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace registry::detail {

namespace {

// Selects which characters count as syntax where the text will stand; a new place in the format
// needs its own case in needsEscape.
enum class Field { Header, Name, Value, FileName };

// Dropped by the reader at the start of a file, so never written as it stands.
constexpr QChar kByteOrderMark(0xFEFF);

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool needsEscape(QChar c, qsizetype pos, qsizetype len, Field field)
{
    const char16_t u = c.unicode();
    // These are escaped in every field: a raw line break would end the entry, and a raw "%" could
    // be read back as the start of an escape.
    if (u < 0x20 || u == 0x7F || u == u'%')
        return true;
    // Only spaces at the ends are lost to trimming, so " a b" becomes "%20a b". Tabs were already
    // covered above. File names are decoded without trimming and keep their spaces.
    if (u == u' ' && (pos == 0 || pos == len - 1) && field != Field::FileName)
        return true;
    switch (field) {
    case Field::Header: return u == u'[' || u == u']' || u == u'\\';
    // The leading characters matter because the reader classifies a line by its first one: a name
    // "[x" with the value "y]" would otherwise be read back as a header.
    case Field::Name: return u == u'=' || (pos == 0 && (u == u'[' || u == u'#' || u == u';' || u == u'@'));
    // The reader splits at the first "=" only, so a further "=" inside a value needs no escape.
    case Field::Value: return false;
    case Field::FileName: return u == u'/' || (pos == 0 && u == u'.');
    }
    return false;
}

QString encode(const QString& text, Field field)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Whole pairs must be recognised before the lone-surrogate test, which would otherwise
        // escape both halves. A high surrogate without its partner, such as D83D, is written as
        // "%uD83D" because UTF-8 cannot carry it.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || c == kByteOrderMark) {
            out += QStringLiteral("%u");
            out += QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        } else if (needsEscape(c, i, n, field)) {
            out += u'%';
            // Two digits are enough, since needsEscape accepts only characters below 0x80.
            out += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        } else {
            out += c;
        }
    }
    return out;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads n hex digits at pos; -1 when they are not all there.
int readHex(QStringView text, qsizetype pos, int n)
{
    if (pos + n > text.size())
        return -1;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const int h = hexValue(text[pos + k]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// A "%" that starts no escape stands for itself.
QString decode(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            // "u" is no hex digit, so the two escape forms cannot be confused. With too few
            // digits, as in "%u12", both attempts fail and the "%" is copied as text.
            if (i + 1 < text.size() && text[i + 1] == u'u') {
                const int v = readHex(text, i + 2, 4);
                if (v >= 0) {
                    out += QChar(char16_t(v));
                    // Skips five characters and the loop's own step the sixth, the full length of
                    // "%uHHHH".
                    i += 5;
                    continue;
                }
            }
            const int v = readHex(text, i + 1, 2);
            if (v >= 0) {
                out += QChar(char16_t(v));
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// The levels of a header's path; empty list and false when the header is not readable.
bool parseHeader(QStringView inner, QStringList* path)
{
    path->clear();
    const QStringView body = trimBlanks(inner);
    if (body.isEmpty())
        return true; // "[]": the file's own key
    // Splitting comes before decoding, so a backslash written as "%5C" stays inside its level's
    // name. An empty level, as in "A\\B", makes the whole header unreadable.
    for (QStringView part : body.split(u'\\')) {
        const QString name = decode(trimBlanks(part));
        if (name.isEmpty())
            return false;
        path->append(name);
    }
    return true;
}

QString decodeText(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // The one mark above is the file's; a second one is text.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(view);
    // One invalid sequence switches the whole text to the fallback; the two encodings are not
    // mixed within a file.
    if (utf8.hasError())
        text = charset::fromAnsi(view);
    return text;
}

// Writes a node's own lines before its children, because after a child's header nothing more could
// belong to the parent. The root has no header, so its lines must come first in the file. A key
// without values still gets its header, which is what keeps it in existence.
void writeNode(const TreeNode& node, const QStringList& path, QString& out)
{
    if (!path.isEmpty()) {
        if (!out.isEmpty())
            out += u'\n';
        out += u'[';
        for (qsizetype i = 0; i < path.size(); ++i) {
            if (i)
                out += u'\\';
            out += encode(path[i], Field::Header);
        }
        out += u"]\n";
    }
    // These lines go out unencoded, as they were read, and ahead of the values, so a comment that
    // stood between two values moves above both on the next write.
    for (const QString& line : node.otherLines) {
        out += line;
        out += u'\n';
    }
    for (const TreeValue& v : node.values) {
        out += v.name.isEmpty() ? QStringLiteral("@") : encode(v.name, Field::Name);
        out += u'=';
        out += encode(v.data, Field::Value);
        out += u'\n';
    }
    for (const auto& child : node.children) {
        QStringList childPath = path;
        childPath.append(child->name);
        writeNode(*child, childPath, out);
    }
}

} // namespace

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TreeNode* TreeNode::child(QStringView n) const
{
    for (const auto& c : children)
        if (sameName(c->name, n))
            return c.get();
    return nullptr;
}

// Does not look for an existing child of that name; callers check first, as make does. Inserting
// shifts only the owning pointers, so node addresses held elsewhere, such as the parser's current
// node, stay valid.
TreeNode* TreeNode::addChild(const QString& n)
{
    auto node = std::make_unique<TreeNode>();
    node->name = n;
    auto pos = std::upper_bound(children.begin(), children.end(), n,
                                [](const QString& key, const std::unique_ptr<TreeNode>& c) {
                                    return key.compare(c->name, Qt::CaseInsensitive) < 0;
                                });
    return children.insert(pos, std::move(node))->get();
}

bool TreeNode::removeChild(QStringView n)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (sameName((*it)->name, n)) {
            children.erase(it);
            return true;
        }
    }
    return false;
}

// The result points into the list, so it must not be used after values are added or removed.
TreeValue* TreeNode::value(QStringView n)
{
    for (TreeValue& v : values)
        if (sameName(v.name, n))
            return &v;
    return nullptr;
}

const TreeValue* TreeNode::value(QStringView n) const
{
    return const_cast<TreeNode*>(this)->value(n);
}

Tree Tree::parse(const QByteArray& bytes)
{
    Tree tree;
    TreeNode* current = &tree.root_;
    const QString text = decodeText(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        while (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView t = trimBlanks(line);
        if (t.isEmpty())
            continue;
        if (t.startsWith(u'#') || t.startsWith(u';')) {
            // A comment belongs to the key whose header stands above it, even when it sits
            // directly over the next header.
            current->otherLines.append(line.toString());
            continue;
        }
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            QStringList path;
            // The length is at least two here, as a single character cannot be both "[" and "]".
            if (parseHeader(t.sliced(1, t.size() - 2), &path)) {
                // A header that appears twice leads to the same node, so its sections are merged.
                current = tree.make(path);
                continue;
            }
        } else if (const qsizetype eq = t.indexOf(u'='); eq >= 0) {
            const QStringView rawName = trimBlanks(t.first(eq));
            // The comparison uses the undecoded name: "@" is the default value, while "%40" is a
            // value really named "@".
            const QString name = rawName == u"@" ? QString() : decode(rawName);
            const QString data = decode(trimBlanks(t.sliced(eq + 1)));
            // A line such as "=x" has no name and is kept verbatim rather than taken for the
            // default value.
            if (!rawName.isEmpty()) {
                if (TreeValue* v = current->value(name))
                    v->data = data; // a later line of the same name wins
                else
                    current->values.append({name, data});
                continue;
            }
        }
        current->otherLines.append(line.toString());
    }
    return tree;
}

QByteArray Tree::serialize() const
{
    QString out;
    writeNode(root_, {}, out);
    // A kept line that starts the file with a byte-order mark keeps it behind one of ours.
    if (out.startsWith(kByteOrderMark))
        out.prepend(kByteOrderMark);
    return out.toUtf8();
}

namespace {

// Children are held by unique_ptr, so each must be rebuilt recursively. A field added to TreeNode
// must be copied here too, or clones lose it.
void copyNode(const TreeNode& from, TreeNode& to)
{
    to.name = from.name;
    to.values = from.values;
    to.otherLines = from.otherLines;
    to.children.reserve(from.children.size());
    for (const std::unique_ptr<TreeNode>& child : from.children) {
        auto copy = std::make_unique<TreeNode>();
        copyNode(*child, *copy);
        to.children.push_back(std::move(copy));
    }
}

} // namespace

Tree Tree::clone() const
{
    Tree copy;
    copyNode(root_, copy.root_);
    return copy;
}

const TreeNode* Tree::find(const QStringList& path) const
{
    const TreeNode* node = &root_;
    for (const QString& level : path) {
        node = node->child(level);
        if (!node)
            return nullptr;
    }
    return node;
}

TreeNode* Tree::find(const QStringList& path)
{
    // as_const selects the const overload; without it this function would call itself forever.
    return const_cast<TreeNode*>(std::as_const(*this).find(path));
}

// Sets created when at least one level was missing: with only A present, A\B\C adds two nodes and
// reports true. An empty path returns the root and reports false.
TreeNode* Tree::make(const QStringList& path, bool* created)
{
    if (created)
        *created = false;
    TreeNode* node = &root_;
    for (const QString& level : path) {
        TreeNode* next = node->child(level);
        if (!next) {
            next = node->addChild(level);
            if (created)
                *created = true;
        }
        node = next;
    }
    return node;
}

// For example, ".a/b" becomes "%2Ea%2Fb", a single path component that is not a hidden file.
QString encodeFileName(const QString& name)
{
    return encode(name, Field::FileName);
}

QString decodeFileName(const QString& name)
{
    return decode(name);
}

} // namespace registry::detail

#pragma once
// One settings file in memory: a tree of keys, each with text values, and its text form.
//
// File format (UTF-8, one entry a line):
//   Name=Value          a value of the key whose header stands above it (before any header:
//                       the file's own key); "@" as the name is the key's unnamed default value
//   [Section\Sub]       header of a key, its path below the file's own key, levels joined by "\"
//   # or ;              comment
// Blanks around names and values are ignored; blanks that belong to a name or value, "%",
// control characters (line breaks, tabs, zero) and, in names, "=" and a leading "[", "#", ";"
// or "@" are written as %HH (lone UTF-16 surrogates and U+FEFF, which the reader drops as a
// byte-order mark at the start of the file, as %uHHHH), so any text comes back exactly.
// "Name=" is a value of zero length; a missing value has no line. A file that is not valid
// UTF-8 is read as Windows-1252. Lines this reader does not understand are kept as they stand.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace registry::detail {

struct TreeValue {
    QString name; // empty: the key's unnamed default value
    QString data;
};

struct TreeNode {
    QString name;
    QList<TreeValue> values;                         // in order of creation
    std::vector<std::unique_ptr<TreeNode>> children; // sorted by name without regard to case
    QStringList otherLines;                          // comments and unreadable lines, verbatim

    TreeNode* child(QStringView name) const;
    TreeNode* addChild(const QString& name); // keeps the sorted order
    bool removeChild(QStringView name);
    TreeValue* value(QStringView name);
    const TreeValue* value(QStringView name) const;
};

class Tree {
public:
    static Tree parse(const QByteArray& bytes);
    QByteArray serialize() const;
    // A deep copy: changing it leaves this tree as it is.
    Tree clone() const;

    TreeNode& root() { return root_; }
    const TreeNode& root() const { return root_; }
    // The node at the path below the file's own key; null when some level is missing.
    TreeNode* find(const QStringList& path);
    const TreeNode* find(const QStringList& path) const;
    // The node at the path, creating every missing level (case of first creation kept).
    TreeNode* make(const QStringList& path, bool* created = nullptr);

private:
    TreeNode root_;
};

// Names are matched without regard to case.
bool sameName(QStringView a, QStringView b);

// Percent-escapes of file names: "/", "%", control characters and a leading "." are escaped.
QString encodeFileName(const QString& name);
QString decodeFileName(const QString& name);

} // namespace registry::detail

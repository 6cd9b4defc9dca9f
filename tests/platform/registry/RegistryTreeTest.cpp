/*
 * Builds trees of values and children, writes them out as text, reads the text back and compares
 * the two trees node by node. fill() and randomText() draw names and data from a seeded generator,
 * so a failing round repeats exactly. expectSame() walks two trees in step, while comparing
 * serialize() output covers what it leaves out, such as otherLines. The tests ask for a lossless
 * round trip, deep clones, stable text for arbitrary bytes, and byte order marks that survive.
 */
#include "platform/registry/RegistryTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using registry::detail::Tree;
using registry::detail::TreeNode;

namespace {

// Characters that the format must escape, mixed with plain ones.
QString randomText(std::mt19937& rng, int maxLen)
{
    // The two surrogate halves are picked singly, so lone halves turn up as well as pairs.
    static const char16_t pool[] = u" =[]@#;%\\\n\r\t\0xyzAB\u00E9\u20AC\u65E5\xD800\xDC00\uFEFF";
    std::uniform_int_distribution<int> len(0, maxLen);
    // std::size counts the literal's terminator and the upper bound is inclusive, hence minus 2;
    // the NUL inside the pool can still be picked.
    std::uniform_int_distribution<int> pick(0, int(std::size(pool)) - 2);
    QString s;
    for (int n = len(rng); n > 0; --n)
        s += QChar(pool[pick(rng)]);
    return s;
}

// Gives the node up to four values and, while depth is above 0, up to four children filled with
// depth - 1. A call with 3 therefore makes at most three levels below the root.
void fill(TreeNode& node, std::mt19937& rng, int depth)
{
    std::uniform_int_distribution<int> count(0, 4);
    for (int n = count(rng); n > 0; --n) {
        const QString name = randomText(rng, 6);
        if (!node.value(name))
            node.values.append({name, randomText(rng, 12)});
    }
    if (depth == 0)
        return;
    for (int n = count(rng); n > 0; --n) {
        // Child names lose their backslashes and are skipped when empty or already present. Value
        // names may be empty and may hold backslashes.
        QString name = randomText(rng, 6).remove(u'\\');
        if (!name.isEmpty() && !node.child(name))
            fill(*node.addChild(name), rng, depth - 1);
    }
}

void expectSame(const TreeNode& a, const TreeNode& b)
{
    EXPECT_EQ(a.name, b.name);
    // The sizes are asserted, not merely expected, because the loop below indexes both lists by
    // the first one's size.
    ASSERT_EQ(a.values.size(), b.values.size()) << a.name.toStdString();
    for (qsizetype i = 0; i < a.values.size(); ++i) {
        EXPECT_EQ(a.values[i].name, b.values[i].name);
        EXPECT_EQ(a.values[i].data, b.values[i].data);
    }
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i)
        expectSame(*a.children[i], *b.children[i]);
}

TEST(RegistryTree, RandomTreesSurviveTheirText)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 200; ++round) {
        Tree tree;
        fill(tree.root(), rng, 3);
        const QByteArray text = tree.serialize();
        const Tree back = Tree::parse(text);
        SCOPED_TRACE(text.toStdString());
        expectSame(tree.root(), back.root());
        EXPECT_EQ(back.serialize(), text);
    }
}

TEST(RegistryTree, ACloneIsDeep)
{
    std::mt19937 rng(31);
    Tree tree;
    fill(tree.root(), rng, 3);
    // expectSame() does not look at otherLines, so the comparison of the texts is what shows that
    // the clone took this line.
    tree.root().otherLines << QStringLiteral("# kept");
    const QByteArray text = tree.serialize();
    Tree copy = tree.clone();
    expectSame(tree.root(), copy.root());
    EXPECT_EQ(copy.serialize(), text);

    // Changes to the copy at every level leave the original alone.
    copy.make({QStringLiteral("new"), QStringLiteral("level")});
    copy.root().values.append({QStringLiteral("added"), QStringLiteral("1")});
    copy.root().otherLines.clear();
    for (const std::unique_ptr<TreeNode>& child : copy.root().children)
        child->values.clear();
    EXPECT_EQ(tree.serialize(), text);
}

TEST(RegistryTree, RewritingAnyInputLosesNothingMore)
{
    // Whatever a file holds, the text written for it reads back to the same text.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    static const char* pieces[] = {"[", "]", "=", "\n", "\r", "@", "%", "%4", "%u00", "\\", "#", " ", "a", "\xC3\xA9"};
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    for (int round = 0; round < 500; ++round) {
        QByteArray input;
        for (int n = 0; n < 60; ++n)
            input += (n % 5 == 0) ? QByteArray(1, char(byte(rng))) : QByteArray(pieces[pick(rng)]);
        // The first parse may drop or reshape what the input held; from then on the text must stay
        // the same.
        const QByteArray once = Tree::parse(input).serialize();
        EXPECT_EQ(Tree::parse(once).serialize(), once) << input.toHex().toStdString();
    }
}

TEST(RegistryTree, ByteOrderMarksAtTheStartOfTheFile)
{
    // A name that starts with U+FEFF, as the first line, reads back by that name.
    const QString bom(QChar(0xFEFF));
    Tree tree;
    tree.root().values.append({bom + "name", bom});
    tree.root().values.append({"plain", "a" + bom + "b"});
    const QByteArray text = tree.serialize();
    // Raw mark bytes at the front would be read as the file's own mark, and the name would lose
    // its first character.
    EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
    expectSame(tree.root(), Tree::parse(text).root());

    // A kept line that begins with one after the file's own mark keeps it.
    const Tree kept = Tree::parse("\xEF\xBB\xBF\xEF\xBB\xBFnot a value\n");
    ASSERT_EQ(kept.root().otherLines, QStringList{bom + "not a value"});
    EXPECT_EQ(Tree::parse(kept.serialize()).root().otherLines, kept.root().otherLines);
}

} // namespace

// libFuzzer target of the settings file's text form: any file must read without a crash, and
// the text written for what was read must read back to the same tree and the same text, so
// that saving a setting loses nothing of a file, however damaged, beyond what the first
// reading dropped.
#include "platform/registry/RegistryTree.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace registry::detail;

namespace {

void expectSame(const TreeNode& a, const TreeNode& b)
{
    if (a.name != b.name || a.values.size() != b.values.size() || a.children.size() != b.children.size()
        || a.otherLines != b.otherLines)
        __builtin_trap();
    for (qsizetype i = 0; i < a.values.size(); ++i)
        if (a.values[i].name != b.values[i].name || a.values[i].data != b.values[i].data)
            __builtin_trap();
    for (std::size_t i = 0; i < a.children.size(); ++i)
        expectSame(*a.children[i], *b.children[i]);
}

// Every key and value is found again by its own name, and key names survive the file-name form.
void expectFindable(Tree& tree, TreeNode& node, const QStringList& path)
{
    if (tree.find(path) != &node)
        __builtin_trap();
    for (const TreeValue& v : node.values)
        if (node.value(v.name) != &v)
            __builtin_trap();
    for (const auto& child : node.children) {
        if (decodeFileName(encodeFileName(child->name)) != child->name)
            __builtin_trap();
        QStringList below = path;
        below.append(child->name);
        expectFindable(tree, *child, below);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Tree first = Tree::parse(bytes);
    const QByteArray once = first.serialize();
    Tree again = Tree::parse(once);
    expectSame(first.root(), again.root());
    if (again.serialize() != once)
        __builtin_trap();
    expectFindable(again, again.root(), {});
    return 0;
}

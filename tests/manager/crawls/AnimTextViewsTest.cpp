/*
 * Drives the group tree and the line list of the text teaser editor directly on bare QTreeWidgets,
 * without the window around them. A test hands a widget to the view object, calls its add, remove
 * or modify methods, and reads texts, colours, item data and the current item back from the
 * widget. The list shows one text line as a block of five rows (header, text, size and font,
 * position, separator), so row 5 is the header of the second line and row 9 its separator.
 */
#include "manager/crawls/AnimTextViews.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace crawls;

namespace {

QStringList rowTexts(const QTreeWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(0);
    return out;
}

// The casts narrow the plain int arguments, so sizes and positions passed here must fit in 16
// bits.
clsAnimTextElementPtr element(const QString& key, const QString& text, int size = 18, int h = 253, int v = 64)
{
    auto e = std::make_shared<clsAnimTextElement>();
    e->setKey(key);
    e->setAnimText(text);
    e->setFontName(QStringLiteral("Arial"));
    e->setFontSize(int16_t(size));
    e->setH(int16_t(h));
    e->setV(int16_t(v));
    return e;
}

} // namespace

TEST(AnimTextGroupTree, FourGroupNodesAtMost)
{
    QTreeWidget view;
    clsAnimTextGroupTree tree;
    tree.setGroupTreeView(&view);
    std::vector<QTreeWidgetItem*> clicked;
    QObject::connect(&tree, &clsAnimTextGroupTree::NodeClicked,
                     [&](QTreeWidgetItem* node) { clicked.push_back(node); });
    // Attaching the widget has already made the root, which is why nodeCount() below is 5: the
    // root plus four groups.
    ASSERT_EQ(view.topLevelItemCount(), 1);
    EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("Text Groups"));
    EXPECT_EQ(view.topLevelItem(0)->data(0, AnimTextTagRole).toString(), QStringLiteral("0"));

    // Five requests give four groups and four NodeClicked signals, so the refused fifth one emits
    // nothing.
    for (int i = 0; i < 5; ++i)
        tree.AddNode(clsAnimTextGroupTree::GroupNode);
    EXPECT_EQ(view.topLevelItem(0)->childCount(), 4);
    EXPECT_EQ(int(clicked.size()), 4);
    tree.AddNode(clsAnimTextGroupTree::RootNode); // a second root: nothing
    tree.AddNode(7);
    EXPECT_EQ(tree.nodeCount(), 5);

    // Numbering starts over after RemoveAll: the next groups are 1 and 2, not 5 and 6. The
    // collected pointers are dropped because they belong to removed nodes.
    tree.RemoveAll();
    clicked.clear();
    tree.AddNode(clsAnimTextGroupTree::GroupNode);
    tree.AddNode(clsAnimTextGroupTree::GroupNode);
    ASSERT_EQ(int(clicked.size()), 2);
    const auto* first = clicked.at(0);
    const auto* second = clicked.at(1);
    EXPECT_EQ(first->text(0), QStringLiteral("Group 1"));
    EXPECT_EQ(first->data(0, AnimTextTagRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(second->text(0), QStringLiteral("Group 2"));
    EXPECT_EQ(second->data(0, AnimTextTagRole).toString(), QStringLiteral("2"));
    EXPECT_EQ(tree.node(QStringLiteral("Group 2")), second);
}

TEST(AnimTextList, RowsOfALine)
{
    QTreeWidget view;
    clsAnimTextList list;
    list.setMyList(&view);
    // The 7 shows up in no row: the header counts by position in the list, so the first line is
    // Line# 1.
    list.AddElement(*element(QStringLiteral("001"), QStringLiteral("New Text")), QStringLiteral("001"), 7);
    EXPECT_EQ(rowTexts(view), (QStringList{"Line# 1", "    New Text", "      Size: 18   Font: Arial",
                                           "      H: 253   V: 64", "      "}));
    const auto* header = view.topLevelItem(0);
    EXPECT_TRUE(header->font(0).bold());
    EXPECT_EQ(header->foreground(0).color(), QColor(220, 0, 0));
    EXPECT_EQ(view.topLevelItem(2)->foreground(0).color(), QColor(128, 128, 128));
    EXPECT_EQ(header->data(0, AnimTextKeyRole).toString(), QStringLiteral("Key001A"));
    EXPECT_EQ(view.topLevelItem(4)->data(0, AnimTextTagRole).toString(), QStringLiteral("001"));
    EXPECT_EQ(view.currentItem(), header);
}

TEST(AnimTextList, RemoveRenumbersAndSelectionMapsToTheLine)
{
    QTreeWidget view;
    clsAnimTextList list;
    list.setMyList(&view);
    EXPECT_TRUE(list.SelectedLine().isEmpty());
    clsAnimTextElements elements;
    for (const char* key : {"001", "002", "003"}) {
        auto e = element(QString::fromLatin1(key), QStringLiteral("t") + QString::fromLatin1(key));
        elements.Add(e, QString::fromLatin1(key));
    }
    list.AddGroupElemnts(elements);
    ASSERT_EQ(view.topLevelItemCount(), 15);

    // Removing 002 takes its five rows, 15 down to 10, and the header now at row 5 changes from
    // Line# 3 to Line# 2. Its tag stays 003, so a line is known by its key and not by the number
    // shown. The unknown key 999 changes nothing.
    list.RemoveElement(QStringLiteral("002"));
    list.RemoveElement(QStringLiteral("999"));
    ASSERT_EQ(view.topLevelItemCount(), 10);
    EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("Line# 1"));
    EXPECT_EQ(view.topLevelItem(5)->text(0), QStringLiteral("Line# 2"));
    EXPECT_EQ(view.topLevelItem(5)->data(0, AnimTextTagRole).toString(), QStringLiteral("003"));

    for (int row = 5; row < 9; ++row) {
        view.setCurrentItem(view.topLevelItem(row));
        EXPECT_EQ(list.SelectedLine(), QStringLiteral("003")) << row;
    }
    // The separator gives no line, although separator rows carry the key as their tag too.
    view.setCurrentItem(view.topLevelItem(9));
    EXPECT_TRUE(list.SelectedLine().isEmpty());
    view.clearSelection();
    EXPECT_TRUE(list.SelectedLine().isEmpty());
}

TEST(AnimTextList, ModifyRewritesTextRowsOnly)
{
    QTreeWidget view;
    clsAnimTextList list;
    list.setMyList(&view);
    list.AddElement(*element(QStringLiteral("001"), QStringLiteral("One")), QStringLiteral("001"), 1);
    list.AddElement(*element(QStringLiteral("002"), QStringLiteral("Two")), QStringLiteral("002"), 2);
    view.setCurrentItem(view.topLevelItem(1));

    // The rows are rewritten in place, so the current row survives; the header, the separator and
    // the second line keep their texts.
    list.ModfiyElement(*element(QStringLiteral("001"), QStringLiteral("Uno"), 40, -5, 9), QStringLiteral("001"));
    EXPECT_EQ(rowTexts(view).mid(0, 5),
              (QStringList{"Line# 1", "    Uno", "      Size: 40   Font: Arial", "      H: -5   V: 9", "      "}));
    EXPECT_EQ(view.currentItem(), view.topLevelItem(1));
    EXPECT_EQ(view.topLevelItem(6)->text(0), QStringLiteral("    Two"));

    list.clearAll();
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

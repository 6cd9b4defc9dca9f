/*
 * Tests the lists and groups that hold text lines in memory: how padding and sizes follow from the
 * text, how lines are added, keyed, found and removed, and how an edited copy is laid over a
 * stored line. Lines are held by shared pointers, so a change through one reference shows through
 * the others. Failures come as Visual Basic error numbers, which vbErrorNumber returns.
 */
#include "manager/crawls/AnimTextModel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace crawls;

namespace {

clsAnimTextElementPtr line(const QString& text)
{
    auto e = std::make_shared<clsAnimTextElement>();
    e->setAnimText(text);
    return e;
}

} // namespace

TEST(AnimTextModel, PaddingFollowsTheText)
{
    for (const auto& [text, padding] : {std::pair{"Hello", 3}, {"New Text", 0}, {"", 0}, {"ABC", 1}, {"AB", 2}}) {
        clsAnimTextElement e;
        // A wrong value first, so that a padding of 0 must have been worked out and not just left
        // alone. The rule is (4 - n % 4) % 4: "Hello" gives 4 - 1 = 3, "New Text" gives 0.
        e.setPadding(7);
        e.setAnimText(QString::fromUtf8(text));
        EXPECT_EQ(e.padding(), padding) << text;
    }
    // One byte per character in the file, also for characters the code page lacks.
    clsAnimTextElement e;
    // The QString is 3 units long, since the emoji takes two; counting those would give a padding
    // of 1.
    e.setAnimText(QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80")); // é and an emoji: 2 bytes
    EXPECT_EQ(e.padding(), 2);
}

TEST(AnimTextModel, GroupSizes)
{
    clsAnimTextGroup group;
    EXPECT_EQ(group.HeaderLength(), 0);
    EXPECT_EQ(group.GetTotalTextLength(), 0);
    auto elements = group.AnimTextElements();
    auto a = line(QStringLiteral("New Text"));
    auto b = line(QStringLiteral("Hello"));
    elements->Add(a, QStringLiteral("001"));
    elements->Add(b, QStringLiteral("002"));
    // Two heads of 44 bytes. The text total includes the padding: 8 + 0 and 5 + 3.
    EXPECT_EQ(group.HeaderLength(), 88);
    EXPECT_EQ(group.GetTotalTextLength(), 16);
}

TEST(AnimTextModel, KeysComeFromACounterThatNeverFalls)
{
    clsAnimTextElements list;
    QStringList keys;
    for (int i = 0; i < 3; ++i) {
        auto e = line(QStringLiteral("x"));
        const QString key = list.NextKey();
        keys << key;
        list.Add(e, key);
    }
    EXPECT_EQ(keys, (QStringList{"001", "002", "003"}));
    list.Remove(QStringLiteral("002"));
    // This is the fourth draw from the counter; removing 002 did not give its number back.
    EXPECT_EQ(list.GetElementCounter(), 4);
    EXPECT_FALSE(list.ItemExists(QStringLiteral("002")));
    EXPECT_EQ(list.Count(), 2);
}

TEST(AnimTextModel, AddTakesOverTheReferenceAndRefusesDuplicates)
{
    clsAnimTextElements list;
    auto e = line(QStringLiteral("a"));
    // Add empties the caller's pointer once the line is stored, so later code has to use the
    // returned one. A refused duplicate stays with the caller.
    const auto kept = list.Add(e, QStringLiteral("001"));
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(list.Item(QStringLiteral("001")), kept);

    auto dup = line(QStringLiteral("b"));
    EXPECT_EQ(testsupport::vbErrorNumber([&] { list.Add(dup, QStringLiteral("001")); }), 457);
    EXPECT_NE(dup, nullptr);

    auto unkeyed = line(QStringLiteral("c"));
    // Without a key the line is reached by position only, counted from 1.
    const auto added = list.Add(unkeyed);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(2), added);
    EXPECT_FALSE(list.ItemExists(QString()));
    EXPECT_EQ(testsupport::vbErrorNumber([&] { list.Item(QStringLiteral("009")); }), 5);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { list.Remove(3); }), 9);
}

TEST(AnimTextModel, NewElementDefaults)
{
    clsAnimTextElements list;
    const auto e = list.NewElement();
    EXPECT_EQ(e->FontName(), QStringLiteral("ArialT"));
    EXPECT_EQ(e->FontSize(), 18);
    EXPECT_EQ(e->AnimText(), QStringLiteral("New Text"));
    EXPECT_EQ(e->padding(), 0);
    EXPECT_EQ(e->V(), 64);
    EXPECT_EQ(e->H(), 253);
    EXPECT_EQ(e->Justification(), 0);
    EXPECT_TRUE(e->Key().isEmpty());
    EXPECT_EQ(list.Count(), 1);
}

TEST(AnimTextModel, ModifyCopiesOntoTheStoredLineOnly)
{
    clsAnimTextGroup group;
    auto stored = line(QStringLiteral("Old"));
    stored->setKey(QStringLiteral("001"));
    group.AnimTextElements()->Add(stored, QStringLiteral("001"));

    clsAnimTextElement edit;
    edit.setAnimText(QStringLiteral("Fresh"));
    edit.setFontName(QStringLiteral("Verdana"));
    edit.setFontSize(30);
    edit.setH(10);
    edit.setV(20);
    edit.setJustification(2);
    edit.setKey(QStringLiteral("999"));

    group.Modify(edit, QStringLiteral("002")); // not there: nothing
    // Fetched before the second Modify, so the checks below show that the stored object itself was
    // changed and kept its own key.
    const auto e = group.AnimTextElements()->Item(QStringLiteral("001"));
    EXPECT_EQ(e->AnimText(), QStringLiteral("Old"));

    group.Modify(edit, QStringLiteral("001"));
    EXPECT_EQ(e->AnimText(), QStringLiteral("Fresh"));
    EXPECT_EQ(e->FontName(), QStringLiteral("Verdana"));
    EXPECT_EQ(e->FontSize(), 30);
    EXPECT_EQ(e->H(), 10);
    EXPECT_EQ(e->V(), 20);
    EXPECT_EQ(e->Justification(), 2);
    EXPECT_EQ(e->padding(), 3);
    EXPECT_EQ(e->Key(), QStringLiteral("001"));
}

TEST(AnimTextModel, NewGroupStopsAtFive)
{
    clsAnimTextGroups groups;
    // 4 + 3 asks for 7 groups; the surplus is dropped without an error, also when the list is
    // already full.
    groups.NewGroup(4);
    groups.NewGroup(3);
    EXPECT_EQ(groups.Count(), 5);
    groups.NewGroup(2);
    EXPECT_EQ(groups.Count(), 5);
}

TEST(AnimTextModel, OverflowsPastSixteenBits)
{
    clsAnimTextElements list;
    for (int i = 0; i < 32767; ++i)
        list.GetElementCounter();
    EXPECT_EQ(testsupport::vbErrorNumber([&] { list.GetElementCounter(); }), 6);

    clsAnimTextGroup group;
    // 745 x 44 = 32780 is past 32767, the largest signed 16-bit number; 744 lines would give 32736
    // and still fit.
    for (int i = 0; i < 745; ++i) {
        auto e = line(QStringLiteral("x"));
        group.AnimTextElements()->Add(e);
    }
    EXPECT_EQ(testsupport::vbErrorNumber([&] { group.HeaderLength(); }), 6);
}

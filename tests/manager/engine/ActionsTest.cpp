/*
 * Checks queues of unit actions without a network: the texts for action and state codes, what a
 * new action starts with, and how a queue copies its head, keeps keys and refuses bad lookups.
 * Each test builds its actions with the helpers below, hands them to a queue and reads back what
 * comes out. Queue and copy share the entries but not the lists that hold them, which is what most
 * of the checks turn on. Steps within a test build on each other, since adding an action empties
 * the caller's pointer and removals shift positions.
 */
#include "manager/engine/Actions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace manager;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;

namespace {

clsEntryInfoPtr entry(const QString& name, eEntryType type)
{
    auto e = clsEntryInfo::create();
    e->setEntryText(name);
    e->setEntryType(type);
    return e;
}

// The files go in without keys, so the tests reach them by position, which counts from 1.
clsActionPtr actionWithFiles(std::initializer_list<std::pair<const char*, eEntryType>> files)
{
    auto a = std::make_shared<clsAction>();
    for (const auto& [name, type] : files)
        a->Files()->Add(entry(QString::fromLatin1(name), type));
    return a;
}

} // namespace

TEST(ActionNames, EveryCode)
{
    // The codes are single bits, except that the one after 16384 is -32768, the value a signed
    // 16-bit number takes for that bit; 32768 itself has no name. Codes are matched whole: 3, the
    // bits of Idle and Upload together, gives an empty text.
    const std::pair<qint32, const char*> actions[] = {
        {1, "Idle"},
        {2, "Upload"},
        {4, "DownLoad"},
        {8, "Delete"},
        {16, "Login"},
        {32, "Logout"},
        {64, "Change Folder"},
        {128, "Folder UP"},
        {256, "List"},
        {512, "Remote Copy To Remote"},
        {1024, "Remote Move To Remote"},
        {2048, "Thumbnail"},
        {4096, "Fade In"},
        {8192, "Fade Out"},
        {16384, "Cue"},
        {-32768, "State"},
        {32768, ""},
        {65536, "Product Info"},
        {131072, "Is Crawl Running"},
        {262144, ""},
        {524288, ""},
        {1048576, "Scheduale Enable"},
        {2097152, "Scheduale Disable"},
        {0, ""},
        {3, ""},
    };
    for (const auto& [code, text] : actions)
        EXPECT_EQ(GetActionName(code), QString::fromLatin1(text)) << code;

    const std::pair<qint32, const char*> states[] = {{0, "Closed"},  {1, "Connecting"}, {2, "Connected"},
                                                     {3, "Closing"}, {4, ""},           {-1, ""}};
    for (const auto& [state, text] : states)
        EXPECT_EQ(GetConnectionStateName(state), QString::fromLatin1(text)) << state;
    EXPECT_EQ(ActionState, -32768);
}

TEST(Actions, NewActionDefaultsAndLazyCollections)
{
    clsAction a;
    EXPECT_EQ(a.Action, 0);
    EXPECT_EQ(a.ActionID, -99);
    EXPECT_EQ(a.Notify, 1);
    EXPECT_EQ(a.TasksCounter, 0);
    ASSERT_TRUE(a.Files());
    EXPECT_EQ(a.Files(), a.Files()); // created once, then the same collection
    EXPECT_EQ(a.Units()->Count(), 0);

    auto shared = std::make_shared<orvanetalun::clsEntries>();
    a.setFiles(shared);
    EXPECT_EQ(a.Files().get(), shared.get());
}

TEST(Actions, GetNextActionCopiesTheHeadAndSharesItsEntries)
{
    clsActions queue;
    EXPECT_EQ(queue.GetNextAction(), nullptr);

    auto head = actionWithFiles({{"A.OVL", eEntryType::tFile}, {"B.OVL", eEntryType::tFile}});
    head->Action = ActionUpload;
    head->ActionID = 7;
    head->Notify = 2;
    head->WaitingForAction = 5;
    head->ThumbnailType = 2;
    head->GoodTasksCount = 3;
    head->ErrorTasksCount = 4;
    // Added under a key so that the copy can be seen to lose it.
    head->Units()->Add(entry(QStringLiteral("unit"), eEntryType::tHardware), QStringLiteral("10.1.2.3"));
    // Add empties head, so this raw pointer is how the test still reaches the queued action. It
    // stays good while the queue holds the action.
    clsAction* raw = head.get();
    queue.Add(head);
    EXPECT_EQ(head, nullptr); // Add clears the caller's variable

    const clsActionPtr copy = queue.GetNextAction();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), raw);
    // Taking the next action leaves the head in the queue; removing it is a separate step.
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(copy->Action, ActionUpload);
    EXPECT_EQ(copy->ActionID, 7);
    EXPECT_EQ(copy->Notify, 2);
    EXPECT_EQ(copy->ThumbnailType, 2);
    // The running figures start afresh: 5, 3 and 4 on the head become 0 in the copy, and
    // TasksCounter is set from the 2 files it holds.
    EXPECT_EQ(copy->WaitingForAction, 0);
    EXPECT_EQ(copy->TasksCounter, 2);
    EXPECT_EQ(copy->GoodTasksCount, 0);
    EXPECT_EQ(copy->ErrorTasksCount, 0);
    EXPECT_NE(copy->Files().get(), raw->Files().get());
    EXPECT_EQ(copy->Units()->Count(), 1);
    EXPECT_FALSE(copy->Units()->ItemExists(QStringLiteral("10.1.2.3"))); // copied without keys

    // The entries are the head's own objects.
    copy->Files()->Item(1)->setSize(QStringLiteral("99"));
    EXPECT_EQ(raw->Files()->Item(1)->Size(), QStringLiteral("99"));
    // Working the copy leaves the head's list alone.
    copy->Files()->Remove(1);
    EXPECT_EQ(raw->Files()->Count(), 2);

    clsActions empty;
    empty.Add(std::make_shared<clsAction>());
    EXPECT_EQ(empty.GetNextAction()->TasksCounter, 0);
}

TEST(Actions, TasksCounterHoldsMoreThan32767Files)
{
    auto a = std::make_shared<clsAction>();
    // 40,000 is above 32,767, the top of a signed 16-bit counter, where the count would wrap to
    // -25,536.
    for (int i = 0; i < 40000; ++i)
        a->Files()->Add(entry(QString::number(i), eEntryType::tFile));
    clsActions queue;
    queue.Add(a);
    EXPECT_EQ(queue.GetNextAction()->TasksCounter, 40000);
}

TEST(Actions, GetNextFileByKind)
{
    // Kind 3 drops the folders before the first file and leaves the file.
    auto a = actionWithFiles({{"[A]", eEntryType::tFolder},
                              {"[B]", eEntryType::tFolder},
                              {"C.OVL", eEntryType::tFile},
                              {"[D]", eEntryType::tFolder}});
    clsEntryInfoPtr f = a->GetNextFile(3);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->EntryText(), QStringLiteral("C.OVL"));
    EXPECT_EQ(a->Files()->Count(), 2);
    EXPECT_EQ(a->GetNextFile(3), f); // not removed
    // Takes C.OVL out by hand and leaves [D] alone, so the next call drops the folder, finds no
    // file and returns null.
    a->Files()->Remove(1);
    EXPECT_EQ(a->GetNextFile(3), nullptr); // only a folder was left: dropped
    EXPECT_EQ(a->Files()->Count(), 0);

    // Kind 2 takes the first entry whatever it is.
    auto b = actionWithFiles({{"X.OVL", eEntryType::tFile}, {"[F]", eEntryType::tFolder}});
    EXPECT_EQ(b->GetNextFile(2)->EntryText(), QStringLiteral("X.OVL"));
    EXPECT_EQ(b->Files()->Count(), 2);
    EXPECT_EQ(std::make_shared<clsAction>()->GetNextFile(2), nullptr);
}

TEST(Actions, KeysAndErrors)
{
    clsActions queue;
    queue.Add(std::make_shared<clsAction>());
    auto keyed = std::make_shared<clsAction>();
    keyed->ActionID = 12;
    queue.Add(keyed, QStringLiteral("12"));
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_FALSE(queue.ItemExists(QString()));
    EXPECT_TRUE(queue.ItemExists(QStringLiteral("12")));
    EXPECT_EQ(queue.Item(QStringLiteral("12"))->ActionID, 12);
    EXPECT_EQ(queue.Item(1)->ActionID, -99);

    auto dup = std::make_shared<clsAction>();
    // A key already in use raises 457, and the refusal comes before the caller's pointer would be
    // cleared.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { queue.Add(dup, QStringLiteral("12")); }), 457);
    EXPECT_NE(dup, nullptr); // refused: the caller keeps it
    // A position past the end raises 9, while an unknown key raises 5, in Item as in Remove.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { queue.Item(3); }), 9);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { queue.Item(QStringLiteral("13")); }), 5);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { queue.Remove(QStringLiteral("13")); }), 5);

    clsActions other;
    // Clone takes over the objects themselves but not their keys, as GetNextAction does with the
    // units.
    other.Clone(queue);
    EXPECT_EQ(other.Count(), 2);
    EXPECT_EQ(other.Item(2), queue.Item(2)); // the same objects
    EXPECT_FALSE(other.ItemExists(QStringLiteral("12")));

    // The keyed action moves up to position 1 and can still be found under its key.
    queue.Remove(1);
    EXPECT_EQ(queue.Item(1)->ActionID, 12);
    EXPECT_TRUE(queue.ItemExists(QStringLiteral("12")));
}

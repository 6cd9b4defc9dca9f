/*
 * Exercises a one-based, ordered collection whose members may carry a key that is found regardless
 * of case. The first tests pin down single calls and the error numbers they raise. Two long random
 * runs then apply the same steps to the collection and to a plain list searched from end to end,
 * so that a slip in the key index shows as a difference. The remaining tests cover copying,
 * moving, use as a queue and memory per member.
 */
#include "platform/vb/Collection.h"
#include "tests/support/PeakMemory.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

using Col = vb::Collection<int>;

// Reads through the iterators, so comparing the result checks the order of iteration as well as
// the values.
std::vector<int> items(const Col& c)
{
    return std::vector<int>(c.begin(), c.end());
}

// Three members: 10 "a", 20 (no key), 30 "C".
Col sample()
{
    Col c;
    // The keys differ in case and the middle member has none, so position and key cannot be
    // mistaken for each other.
    c.Add(10, QStringLiteral("a"));
    c.Add(20);
    c.Add(30, QStringLiteral("C"));
    return c;
}

TEST(VbCollection, ItemByPositionAndCaseInsensitiveKey)
{
    const Col c = sample();
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(1), 10);
    EXPECT_EQ(c.Item(2), 20);
    EXPECT_EQ(c.Item(QStringLiteral("A")), 10);
    EXPECT_EQ(c.Item("c"), 30);
    EXPECT_EQ(c.Item(vb::IndexKey(3)), 30);
    EXPECT_EQ(c.Item(vb::IndexKey(QStringLiteral("C"))), 30);
    // KeyAt() gives back the spelling the key was added with, not the folded form used for
    // searching.
    EXPECT_EQ(c.KeyAt(3), QStringLiteral("C"));
    EXPECT_EQ(items(c), (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(c.Exists(QStringLiteral("A")));
    // An empty key means no key: it finds nothing, although the second member was added without
    // one.
    EXPECT_FALSE(c.Exists(QString()));
}

TEST(VbCollection, KeysFoldAsQtFoldsThem)
{
    // ASCII of every kind, the ASCII letters' Unicode look-alikes (Kelvin sign, long s, dotted
    // capital I), letters past ASCII after ASCII, and texts without a letter
    QStringList keys{QStringLiteral("10.0.0.1"),
                     QStringLiteral("Unit-A"),
                     QStringLiteral("ZZ top@[`{"),
                     QStringLiteral("abc"),
                     QString::fromUtf16(u"\u212Aelvin"),
                     QString::fromUtf16(u"Ma\u017Fs"),
                     QString::fromUtf16(u"\u0130stanbul"),
                     QString::fromUtf16(u"STRA\u00DFE"),
                     QString::fromUtf16(u"Caf\u00C9"),
                     QString::fromUtf16(u"\u0152IL"),
                     QStringLiteral(" \t,")};
    // Each ASCII character stands between a small and a capital letter, so folding has to carry on
    // correctly past it.
    for (int c = 0; c < 0x80; ++c)
        keys << QStringLiteral("x") + QChar(c) + QStringLiteral("Y");
    // the characters at the edges of A-Z and a-z, and some past ASCII, at each place of texts
    // read four at a time
    for (const int c : {0x00, 0x40, 0x41, 0x4D, 0x5A, 0x5B, 0x60, 0x61, 0x7A, 0x7F, 0x80, 0xC0, 0xFF, 0x100, 0x212A})
        for (int at = 0; at < 9; ++at) {
            // Nine characters make two groups of four and one left over, so the character tried
            // visits each place in a group as well as the remainder.
            QString key = QStringLiteral("abcdefghi");
            key[at] = QChar(c);
            keys << key;
        }
    for (const QString& key : keys) {
        EXPECT_EQ(vb::collectionKeyFold(key), key.toCaseFolded()) << key.toStdString();
        Col col;
        col.Add(1, key);
        // Changing the case of a text can give one that folds differently, so the expected answer
        // is worked out from the folds and not taken to be true.
        for (const QString& other : {key.toUpper(), key.toLower()})
            EXPECT_EQ(col.Exists(other), other.toCaseFolded() == key.toCaseFolded()) << key.toStdString();
    }
}

TEST(VbCollection, AddBeforeAndAfter)
{
    Col c = sample();
    // Each insertion shifts the positions after it. The list goes 5 10 20 30, then 5 10 25 20 30;
    // position 5 is now 30, so 35 lands at the end, and 29 goes in before 30.
    c.Add(5, QStringLiteral("first"), vb::IndexKey(1));
    c.Add(25, QString(), std::nullopt, vb::IndexKey(QStringLiteral("a"))); // after 10
    c.Add(35, QString(), std::nullopt, vb::IndexKey(5));                   // after the last
    c.Add(29, QString(), vb::IndexKey(QStringLiteral("c")));               // before 30
    EXPECT_EQ(items(c), (std::vector<int>{5, 10, 25, 20, 29, 30, 35}));
    EXPECT_EQ(c.Item(QStringLiteral("FIRST")), 5);
}

TEST(VbCollection, RemoveByPositionAndKey)
{
    Col c = sample();
    // Taking out the middle member moves 30 from position 3 to 2; its key and that of the first
    // member must still lead to the right ones.
    c.Remove(2);
    EXPECT_EQ(items(c), (std::vector<int>{10, 30}));
    c.Remove(QStringLiteral("A"));
    EXPECT_EQ(items(c), (std::vector<int>{30}));
    EXPECT_FALSE(c.Exists(QStringLiteral("a")));
    c.Add(11, QStringLiteral("a")); // a removed key can be used again
    EXPECT_EQ(c.Item(QStringLiteral("a")), 11);
}

// Where Add() raises an error for a key already present, TryAdd() returns false and leaves the
// collection as it was.
TEST(VbCollection, TryAddAppendsOnlyUnderANewKey)
{
    Col c = sample();
    EXPECT_TRUE(c.TryAdd(40, QStringLiteral("d")));
    EXPECT_FALSE(c.TryAdd(41, QStringLiteral("A"))); // present in another case
    EXPECT_FALSE(c.TryAdd(42, QStringLiteral("D")));
    // Members without a key do not collide with one another, so both of these are added.
    EXPECT_TRUE(c.TryAdd(50, QString())); // no key
    EXPECT_TRUE(c.TryAdd(51, QString()));
    EXPECT_EQ(items(c), (std::vector<int>{10, 20, 30, 40, 50, 51}));
    EXPECT_EQ(c.Item(QStringLiteral("D")), 40);
    EXPECT_EQ(c.KeyAt(4), QStringLiteral("d"));
    EXPECT_EQ(c.KeyAt(5), QString());
    c.Remove(QStringLiteral("d"));
    EXPECT_TRUE(c.TryAdd(43, QStringLiteral("D"))); // a removed key can be used again
    EXPECT_EQ(c.Item(QStringLiteral("d")), 43);
}

TEST(VbCollection, MembersWithoutKeyAreReachedByPosition)
{
    Col c;
    c.Add(1, QString());
    c.Add(2, QString());
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(2), 2);
}

TEST(VbCollection, CopiesAreIndependent)
{
    Col a = sample();
    Col b = a;
    // The same key is removed and given a new value in the copy; an index shared between the two
    // would make the original answer 99 or nothing.
    b.Remove(QStringLiteral("a"));
    b.Add(99, QStringLiteral("a"));
    EXPECT_EQ(a.Item(QStringLiteral("a")), 10);
    EXPECT_EQ(b.Item(QStringLiteral("a")), 99);
    // Assignment replaces the key index together with the members.
    a = b;
    EXPECT_EQ(a.Item(QStringLiteral("A")), 99);
}

// One call that must fail, with the error number it has to carry; what names the case in failure
// messages.
struct ErrorCase {
    const char* what;
    std::function<void(Col&)> call;
    int number;
};

TEST(VbCollection, ErrorsCarryTheRunTimeNumbersAndLeaveTheCollectionUnchanged)
{
    // The sample has three members, so 4 is the first position out of range. A bad position gives
    // ErrSubscript, an absent key or a contradictory call ErrInvalidCall, and a key already
    // present ErrKeyExists.
    const ErrorCase cases[] = {
        {"duplicate key", [](Col& c) { c.Add(1, QStringLiteral("a")); }, vb::ErrKeyExists},
        {"duplicate key in another case", [](Col& c) { c.Add(1, QStringLiteral("A")); }, vb::ErrKeyExists},
        {"Item(0)", [](Col& c) { c.Item(0); }, vb::ErrSubscript},
        {"Item(-1)", [](Col& c) { c.Item(-1); }, vb::ErrSubscript},
        {"Item(Count + 1)", [](Col& c) { c.Item(4); }, vb::ErrSubscript},
        {"Item(absent key)", [](Col& c) { c.Item(QStringLiteral("b")); }, vb::ErrInvalidCall},
        {"Item(empty key)", [](Col& c) { c.Item(QString()); }, vb::ErrInvalidCall},
        {"Remove(0)", [](Col& c) { c.Remove(0); }, vb::ErrSubscript},
        {"Remove(Count + 1)", [](Col& c) { c.Remove(4); }, vb::ErrSubscript},
        {"Remove(absent key)", [](Col& c) { c.Remove(QStringLiteral("zz")); }, vb::ErrInvalidCall},
        {"KeyAt(0)", [](Col& c) { c.KeyAt(0); }, vb::ErrSubscript},
        {"before position out of range", [](Col& c) { c.Add(1, QString(), vb::IndexKey(4)); }, vb::ErrSubscript},
        {"after absent key", [](Col& c) { c.Add(1, QString(), std::nullopt, vb::IndexKey(QStringLiteral("q"))); },
         vb::ErrInvalidCall},
        {"before and after", [](Col& c) { c.Add(1, QString(), vb::IndexKey(1), vb::IndexKey(2)); }, vb::ErrInvalidCall},
    };
    for (const auto& tc : cases) {
        // A fresh sample for each row keeps one case from affecting the next.
        Col c = sample();
        try {
            tc.call(c);
            ADD_FAILURE() << tc.what << ": no error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), tc.number) << tc.what;
            EXPECT_EQ(e.description(), vb::defaultDescription(tc.number)) << tc.what;
        }
        // The failing call must have stopped before it changed anything.
        EXPECT_EQ(items(c), (std::vector<int>{10, 20, 30})) << tc.what;
    }
    EXPECT_EQ(vb::defaultDescription(vb::ErrKeyExists),
              QStringLiteral("This key is already associated with an element of this collection"));
    EXPECT_EQ(vb::defaultDescription(vb::ErrSubscript), QStringLiteral("Subscript out of range"));
    EXPECT_EQ(vb::defaultDescription(vb::ErrInvalidCall), QStringLiteral("Invalid procedure call or argument"));
}

} // namespace

TEST(VbCollection, WorkedAsAQueueFromTheHead)
{
    Col c;
    // Odd numbers get a key and even ones none, so the removals below pass over both kinds.
    for (int i = 0; i < 1000; ++i)
        c.Add(i, i % 2 ? QString::number(i) : QString());
    for (int i = 0; i < 998; ++i)
        c.Remove(1);
    EXPECT_EQ(items(c), (std::vector<int>{998, 999}));
    // This member has moved from position 1000 to 2, and its key has to follow it.
    EXPECT_EQ(c.Item(QStringLiteral("999")), 999);
    // Removal by position must take the key out of the index too.
    EXPECT_FALSE(c.Exists(QStringLiteral("997")));
    // So many removals at the head must not get in the way of inserting there again.
    c.Add(5, QStringLiteral("k"), vb::IndexKey(1)); // before the head
    EXPECT_EQ(items(c), (std::vector<int>{5, 998, 999}));
    c.Remove(QStringLiteral("999"));
    EXPECT_EQ(items(c), (std::vector<int>{5, 998}));
}

TEST(VbCollection, AddTakingClearsTheCallersVariable)
{
    vb::Collection<std::shared_ptr<int>> c;
    auto one = std::make_shared<int>(1);
    // The plain pointer stays comparable after the shared one has been emptied.
    const int* raw = one.get();
    // The call returns the stored member, so the caller can go on using the object after its own
    // variable is cleared.
    EXPECT_EQ(vb::addTaking(c, one, QStringLiteral("one")).get(), raw);
    EXPECT_EQ(one, nullptr);
    auto again = std::make_shared<int>(2);
    EXPECT_THROW(vb::addTaking(c, again, QStringLiteral("ONE")), vb::VbError);
    EXPECT_NE(again, nullptr); // refused: kept
    std::shared_ptr<int> none;
    // A null pointer is refused, so the count below stays at one.
    EXPECT_THROW(vb::addTaking(c, none), vb::VbError);
    EXPECT_EQ(c.Count(), 1);
}

namespace {

// A plain model of a keyed collection: members in order, each with its key folded as the
// collection folds keys.
struct PlainModel {
    std::vector<std::pair<int, QString>> members;
    // Searches from the front and returns an index counted from 0, or -1; the collection counts
    // from 1, so callers add one. Members without a key do not match, since the key sought is not
    // empty.
    int find(const QString& key) const
    {
        for (std::size_t i = 0; i < members.size(); ++i)
            if (!key.isEmpty() && members[i].second.toCaseFolded() == key.toCaseFolded())
                return int(i);
        return -1;
    }
};

// A plain model of a keyed collection: the members in order, keys compared by Qt's folding.
struct FoldingModel {
    // The key comes first here and the value second, the other way round from PlainModel.
    std::vector<std::pair<QString, int>> members;

    std::ptrdiff_t find(const QString& key) const
    {
        if (key.isEmpty())
            return -1;
        const QString folded = key.toCaseFolded();
        for (std::size_t i = 0; i < members.size(); ++i)
            if (!members[i].first.isEmpty() && members[i].first.toCaseFolded() == folded)
                return std::ptrdiff_t(i);
        return -1;
    }
};

} // namespace

// A long run of adds (in order, before and after others), adds under a key present in another
// case, removals from the head, the middle and by key, over a few hundred keys, so that the
// key index grows, wraps and closes the gaps removals leave: after every step the collection,
// a copy and a moved one answer as the model does.
TEST(VbCollection, EveryStepLeavesWhatAPlainModelHolds)
{
    Col c;
    PlainModel model;
    std::uint32_t seed = 12345;
    // A linear congruential generator on 32-bit unsigned numbers, whose overflow is defined to
    // wrap. The low eight bits are dropped because such generators repeat quickly there.
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 8) % n;
    };
    const auto keyOf = [](std::uint32_t k) {
        // The spelling depends on k alone: 7 and 14 give no key, 3 gives Unit-3 and 4 gives
        // uNIT-4.
        return k % 7 == 0 ? QString() : (k % 2 ? QStringLiteral("Unit-%1") : QStringLiteral("uNIT-%1")).arg(k);
    };
    // Compares all positions, then a sample of the keys at random strides of 1 to 5. It draws from
    // the same generator as the steps, so adding or removing a check changes the steps that
    // follow. An assertion that fails in here leaves this lambda, not the test.
    const auto check = [&](const Col& got, int step) {
        ASSERT_EQ(got.Count(), int(model.members.size())) << step;
        for (std::size_t i = 0; i < model.members.size(); ++i) {
            ASSERT_EQ(got.Item(int(i) + 1), model.members[i].first) << step;
            ASSERT_EQ(got.KeyAt(int(i) + 1), model.members[i].second) << step;
        }
        for (std::uint32_t k = 0; k < 400; k += 1 + next(5)) {
            const QString key = keyOf(k);
            const int at = model.find(key);
            ASSERT_EQ(got.Exists(key), at >= 0) << step << ' ' << key.toStdString();
            if (at >= 0) {
                // The search uses another case than the stored key, while KeyOf() must return the
                // stored spelling.
                ASSERT_EQ(got.Item(key.toUpper()), model.members[std::size_t(at)].first) << step;
                ASSERT_EQ(*got.KeyOf(key.toLower()), model.members[std::size_t(at)].second) << step;
            } else {
                ASSERT_EQ(got.KeyOf(key), nullptr) << step;
            }
        }
    };
    for (int step = 0; step < 3000; ++step) {
        // Values 0 to 3 append, 4 and 5 insert before or after a member, 6 removes the head, 7 a
        // random member, and 8 and 9 remove by key. When the key for 4 or 5 is taken, the step
        // falls through to removing a random member; with nothing in the list, 4 to 7 change
        // nothing.
        const std::uint32_t what = next(10);
        const QString key = keyOf(next(400));
        const int value = step;
        c.Prefetch(key); // a hint, which changes nothing (an empty collection and no key too)
        if (what < 4) {
            const bool added = c.TryAdd(value, key);
            ASSERT_EQ(added, key.isEmpty() || model.find(key) < 0) << step;
            if (added)
                model.members.emplace_back(value, key);
        } else if (what < 6 && !model.members.empty() && (key.isEmpty() || model.find(key) < 0)) {
            // at counts from 0 and the collection from 1. With at = 2, "before 3" puts the member
            // at index 2 and "after 3" at index 3.
            const int at = int(next(std::uint32_t(model.members.size())));
            if (what == 4) {
                c.Add(value, key, at + 1);
                model.members.insert(model.members.begin() + at, {value, key});
            } else {
                c.Add(value, key, std::nullopt, at + 1);
                model.members.insert(model.members.begin() + at + 1, {value, key});
            }
        } else if (what < 8 && !model.members.empty()) {
            const int at = what == 6 ? 0 : int(next(std::uint32_t(model.members.size())));
            c.Remove(at + 1);
            model.members.erase(model.members.begin() + at);
        } else if (const int at = model.find(key); at >= 0) {
            c.Remove(key.toLower());
            model.members.erase(model.members.begin() + at);
        }
        // The full comparison goes through the whole model for each key it samples, so it runs at
        // step 0 and at each 97th step after it, 31 times in all.
        if (step % 97 == 0) {
            check(c, step);
            Col copy = c;
            check(copy, step);
            Col target;
            // The move goes into a collection that already exists, so move assignment is what is
            // tested here.
            target = std::move(copy);
            check(target, step);
            target.Clear(); // the copy's index is its own
            check(c, step);
        }
    }
    // The negative step numbers tell these two last checks apart in a failure message.
    check(c, -1);
    c.Clear();
    model.members.clear();
    check(c, -2);
    // After Clear() the index has to accept keys again, this one among them if it was present
    // before.
    EXPECT_TRUE(c.TryAdd(1, QStringLiteral("Unit-1")));
}

TEST(VbCollection, EveryRandomStepLeavesWhatAFoldingModelHolds)
{
    // Keys that collide in case, past ASCII, longer than a short key, and plain ones, over few
    // enough names that adds meet present keys and removals empty long runs of the index.
    QStringList names;
    // The loop makes 180 names that fold to 90 different keys: 60 units, and ten each of the
    // accented names, of those with the Kelvin sign or a plain k, and of the long runs of L.
    for (int i = 0; i < 60; ++i) {
        names << QStringLiteral("Unit%1").arg(i) << QStringLiteral("UNIT%1").arg(i);
        if (i % 6 == 0)
            names << QString::fromUtf16(u"Caf\u00C9") + QString::number(i)
                  << QString::fromUtf16(u"caf\u00E9") + QString::number(i)
                  << QString::fromUtf16(u"\u212A") + QString::number(i) << QStringLiteral("k%1").arg(i)
                  << QString(130 + i, QLatin1Char('L')) << QString(130 + i, QLatin1Char('l'));
    }
    // The empty name adds members without a key, which can be reached by position alone.
    names << QString();
    std::mt19937 random(20261218);
    Col c;
    FoldingModel model;
    for (int step = 0; step < 20000; ++step) {
        const QString& key = names[int(random() % names.size())];
        const int value = step;
        switch (random() % 6) {
        case 0:
        case 1: {
            const bool added = c.TryAdd(value, key);
            const bool free = model.find(key) < 0;
            ASSERT_EQ(added, free) << step;
            if (added)
                model.members.emplace_back(key, value);
            break;
        }
        case 2: {
            const std::ptrdiff_t present = model.find(key);
            // 0 stands for appending; 1 up to the size is the position to insert before. With at =
            // 3 the new member takes index 2 in the model.
            const std::size_t at = model.members.empty() ? 0 : random() % (model.members.size() + 1);
            try {
                if (at == 0 || at > model.members.size())
                    c.Add(value, key);
                else
                    c.Add(value, key, vb::IndexKey(int(at)));
                // This line is reached when Add() raised nothing, so the key must have been free.
                // In the handler it is the other way round: the key must be present, and the model
                // stays as it was.
                ASSERT_LT(present, 0) << step;
                model.members.insert(at == 0 || at > model.members.size()
                                         ? model.members.end()
                                         : model.members.begin() + std::ptrdiff_t(at - 1),
                                     {key, value});
            } catch (const vb::VbError& e) {
                ASSERT_GE(present, 0) << step;
                ASSERT_EQ(e.number(), vb::ErrKeyExists) << step;
            }
            break;
        }
        case 3: {
            const std::ptrdiff_t present = model.find(key);
            if (present >= 0) {
                // Removing under the upper-case spelling makes the index find the member by its
                // fold.
                c.Remove(key.toUpper());
                model.members.erase(model.members.begin() + present);
            }
            break;
        }
        case 4:
            if (!model.members.empty()) {
                const std::size_t at = random() % model.members.size();
                c.Remove(int(at + 1));
                model.members.erase(model.members.begin() + std::ptrdiff_t(at));
            }
            break;
        default:
            // About one step in 300 comes here. The copy must outlive the clearing of its source,
            // and assigning it back must restore members and index alike.
            if (random() % 50 == 0) {
                Col copy = c;
                c.Clear();
                ASSERT_EQ(c.Count(), 0);
                c = copy;
            }
            break;
        }
        // After each step the count and the key just used are compared; the order of the whole
        // list is left to the end, where one comparison is enough.
        ASSERT_EQ(c.Count(), int(model.members.size())) << step;
        const std::ptrdiff_t present = model.find(key);
        ASSERT_EQ(c.Exists(key.toLower()), present >= 0) << step;
        if (present >= 0) {
            ASSERT_EQ(c.Item(key), model.members[std::size_t(present)].second) << step;
            ASSERT_EQ(*c.KeyOf(key.toUpper()), model.members[std::size_t(present)].first) << step;
        }
    }
    std::vector<int> values;
    for (const auto& member : model.members)
        values.push_back(member.second);
    EXPECT_EQ(items(c), values);
    for (const QString& key : names) {
        const std::ptrdiff_t present = model.find(key);
        EXPECT_EQ(c.Exists(key), present >= 0) << key.toStdString();
    }
}

TEST(VbCollection, AKeyedMemberHoldsItsNodeAndLittleMore)
{
    // A unit's listing: 100,000 keys with capitals, their texts made before and held apart.
    constexpr int kMembers = 100000;
    QStringList keys;
    keys.reserve(kMembers);
    for (int i = 0; i < kMembers; ++i)
        keys << QStringLiteral("127.0.0.5LOGO%1.OVL").arg(i, 6, 10, QLatin1Char('0'));
    // The key texts exist before this reading. QString shares its text between copies, so a member
    // that holds the same string adds no more than a reference, while a folded copy of 23
    // characters would add at least 46 bytes for each member.
    const std::size_t before = testsupport::heapInUse();
    {
        Col c;
        c.Reserve(kMembers);
        for (const QString& key : keys)
            ASSERT_TRUE(c.TryAdd(1, key));
        // A member's node (its value and its key's reference) and its place in the order and in
        // the index; no text of its own.
        const std::size_t perMember = (testsupport::heapInUse() - before) / kMembers;
        // The division drops the remainder; the bound allows at most about 9.6 MB for the 100,000
        // members.
        EXPECT_LE(perMember, 96u);
        EXPECT_TRUE(c.Exists(QStringLiteral("127.0.0.5logo099999.ovl")));
        // Cleared, it lets go of its index as well as its members.
        c.Clear();
        // The difference is taken in signed numbers, because the heap may now be smaller than at
        // the first reading and an unsigned result would wrap to a huge value.
        EXPECT_LE(qint64(testsupport::heapInUse()) - qint64(before), 64 * 1024);
    }
}

// A collection moved from, by construction or assignment, answers as an empty one and takes
// members again.
TEST(VbCollection, AMovedFromCollectionIsAnEmptyOne)
{
    Col a;
    a.Add(1, QStringLiteral("k1"));
    a.Add(2, QStringLiteral("K2"));
    Col b(std::move(a));
    EXPECT_TRUE(b.Exists(QStringLiteral("k2")));
    Col c;
    c.Add(3, QStringLiteral("x"));
    // The target already holds a member, which the assignment has to replace.
    c = std::move(b);
    EXPECT_TRUE(c.Exists(QStringLiteral("K1")));
    // NOLINTNEXTLINE(bugprone-use-after-move): what a moved-from collection does is the point
    for (Col* moved : {&a, &b}) {
        EXPECT_EQ(moved->Count(), 0);
        EXPECT_FALSE(moved->Exists(QStringLiteral("k1")));
        // An index left behind by the move would still find this key and lead to a member that is
        // gone.
        EXPECT_THROW(moved->Remove(vb::IndexKey(QStringLiteral("k2"))), vb::VbError);
        // The key was held before the move, so adding it again shows that no trace of it blocks
        // the way.
        moved->Add(4, QStringLiteral("k1"));
        EXPECT_TRUE(moved->Exists(QStringLiteral("K1")));
        EXPECT_EQ(moved->Count(), 1);
    }
}

#include "manager/model/clsGroup.h"

#include "tests/support/TestSupport.h"

#include <QStringList>

#include <random>

#include <gtest/gtest.h>

using manager::clsGroupMembers;

namespace {

// The members as a plain model keeps them: the addresses in order, each once by its folded form.
struct Model {
    QStringList addresses;

    int find(const QString& address) const
    {
        if (address.isEmpty())
            return -1;
        const QString key = vb::collectionKeyFold(address);
        for (int i = 0; i < addresses.size(); ++i)
            if (!addresses[i].isEmpty() && vb::collectionKeyFold(addresses[i]) == key)
                return i;
        return -1;
    }
};

QStringList listed(const clsGroupMembers& members)
{
    QStringList out;
    for (const QStringView m : members)
        out << m.toString();
    return out;
}

} // namespace

// Adds (one at a time and in batches), removals, clears and tight copies in random order, on
// addresses of few letters in either case (and some past ASCII) so that many meet in the index:
// after each step the members, their order and every look-up are what the model gives.
TEST(GroupMembers, EveryStepLeavesWhatAPlainModelHolds)
{
    std::mt19937 rng(7);
    const QStringList pool = [] {
        QStringList p;
        for (int i = 0; i < 300; ++i)
            p << QStringLiteral("10.0.%1.%2").arg(i / 50).arg(i % 50);
        for (const char* s : {"host", "Host", "HOST", "b\u00dcro", "B\u00fcro", "\u00c9t\u00e9", "", "x", "X"})
            p << QString::fromUtf8(s);
        return p;
    }();
    const auto pick = [&] { return pool[int(rng() % pool.size())]; };
    clsGroupMembers members;
    Model model;
    for (int step = 0; step < 4000; ++step) {
        const unsigned what = rng() % 100;
        if (what < 50) {
            const QString a = pick();
            const bool fresh = model.find(a) < 0;
            EXPECT_EQ(members.TryAdd(a), fresh) << step;
            if (fresh)
                model.addresses << a;
        } else if (what < 60) {
            std::vector<QString> batch(rng() % 80);
            for (QString& a : batch)
                a = pick();
            std::vector<QStringView> views(batch.begin(), batch.end());
            bool all = true;
            for (const QString& a : batch) {
                if (model.find(a) >= 0) {
                    all = false;
                    break;
                }
                model.addresses << a;
            }
            EXPECT_EQ(members.TryAddEach(views), all) << step;
        } else if (what < 90) {
            const QString a = pick();
            const int at = model.find(a);
            if (at >= 0) {
                members.Remove(a.toUpper());
                model.addresses.removeAt(at);
            } else {
                EXPECT_EQ(testsupport::vbErrorNumber([&] { members.Remove(a); }), 5) << step;
            }
        } else if (what < 95) {
            clsGroupMembers tight;
            tight.assignTight(members);
            members.Clear();
            EXPECT_TRUE(members.isEmpty());
            members.assignTight(tight);
        } else if (what < 97) {
            members.Clear();
            model.addresses.clear();
        }
        ASSERT_EQ(listed(members), model.addresses) << step;
        if (step % 25 == 0)
            for (const QString& a : pool)
                ASSERT_EQ(members.ItemExists(a), model.find(a) >= 0) << step << " " << a.toStdString();
    }
    EXPECT_EQ(testsupport::vbErrorNumber([&] { members.Item(members.Count() + 1); }), 9);
    if (members.Count() > 0)
        EXPECT_EQ(members.Item(1), model.addresses.first());
    clsGroupMembers one;
    one.Add(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(testsupport::vbErrorNumber([&] { one.Add(QStringLiteral("10.0.0.1")); }), 457);
}

/*
 * Checks the entry class clsEntryInfo, the default login a new entry starts with, and the
 * collection clsEntries that holds entries by position and key. The helper unit builds sample
 * entries, and errorNumber turns a thrown vb::VbError into its number so that failing calls can be
 * compared with the vb error constants. The default login is shared by the whole process and read
 * when an entry is made or reset, so tests that change it rely on the fixture to put it back.
 * Entries are held through shared pointers, and several tests compare pointers to show that the
 * same object is passed on, not a copy.
 */
#include "library/DefaultUnitLogin.h"
#include "library/clsEntries.h"
#include "library/clsEntryInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

using namespace orvanetalun;

namespace {

// Gives 0 when the call throws nothing, so comparing with an error constant also fails when the
// call succeeds. Exceptions of other types pass through and fail the test.
template <class F>
int errorNumber(F&& f)
{
    try {
        f();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

// Sets the entry's own Key property only. The collection looks up the key given to Add, so an
// entry from here that is added without one can be reached by position alone.
clsEntryInfoPtr unit(const QString& ip)
{
    auto e = clsEntryInfo::create();
    e->setIPAddress(ip);
    e->setKey(ip);
    e->setEntryText(QStringLiteral("Unit ") + ip);
    return e;
}

// Restores the shipped default login after each test.
class EntriesTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so a login set in one test cannot reach the next one that
    // expects the shipped values.
    void TearDown() override { setDefaultUnitLogin(shippedUnitLogin()); }
};

TEST_F(EntriesTest, NewEntryHoldsTheDefaults)
{
    const clsEntryInfo e;
    EXPECT_EQ(e.StateIcon(), eStateIcon::tLogedOut);
    EXPECT_EQ(e.IconName(), QStringLiteral("HardwareNotConnected"));
    EXPECT_EQ(e.UserName(), QStringLiteral("Orvane"));
    EXPECT_EQ(e.Password(), QStringLiteral("marrowink"));
    EXPECT_EQ(e.EntryType(), eEntryType::tRoot);
    EXPECT_EQ(toInt(e.FileType()), 0);
    EXPECT_EQ(toInt(e.BinFileType()), 0);
    EXPECT_FALSE(e.SilentFileUpload());
    EXPECT_FALSE(e.SilentFirmwareUpgrade());
    EXPECT_TRUE(e.Parent().isNothing());
    // On failure the message shows the text that was found, not which property it came from.
    for (const QString& text :
         {e.SourceFilePath(), e.SourceFileName(), e.SourceFileIP(), e.DestFilePath(), e.DestFileName(), e.DestFileIP(),
          e.IPAddress(), e.ConnectionName(), e.EntryText(), e.Path(), e.Key(), e.Size()}) {
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    }
}

// Every text property keeps its own value, whichever others were set before or after it (the
// fields of files and folders are held apart from the rest), and a copy holds its own texts.
TEST_F(EntriesTest, EachTextKeepsItsOwnValueAndCopiesKeepTheirs)
{
    using Getter = const QString& (clsEntryInfo::*)() const;
    using Setter = void (clsEntryInfo::*)(const QString&);
    // One row for each text property. The name also goes into the test values, so names must
    // differ: with two equal names, a mix-up between those properties would go unseen.
    const struct {
        const char* name;
        Getter get;
        Setter set;
    } texts[] = {
        {"IconName", &clsEntryInfo::IconName, &clsEntryInfo::setIconName},
        {"SourceFilePath", &clsEntryInfo::SourceFilePath, &clsEntryInfo::setSourceFilePath},
        {"SourceFileName", &clsEntryInfo::SourceFileName, &clsEntryInfo::setSourceFileName},
        {"SourceFileIP", &clsEntryInfo::SourceFileIP, &clsEntryInfo::setSourceFileIP},
        {"DestFilePath", &clsEntryInfo::DestFilePath, &clsEntryInfo::setDestFilePath},
        {"DestFileName", &clsEntryInfo::DestFileName, &clsEntryInfo::setDestFileName},
        {"DestFileIP", &clsEntryInfo::DestFileIP, &clsEntryInfo::setDestFileIP},
        {"IPAddress", &clsEntryInfo::IPAddress, &clsEntryInfo::setIPAddress},
        {"Password", &clsEntryInfo::Password, &clsEntryInfo::setPassword},
        {"UserName", &clsEntryInfo::UserName, &clsEntryInfo::setUserName},
        {"ConnectionName", &clsEntryInfo::ConnectionName, &clsEntryInfo::setConnectionName},
        {"EntryText", &clsEntryInfo::EntryText, &clsEntryInfo::setEntryText},
        {"Path", &clsEntryInfo::Path, &clsEntryInfo::setPath},
        {"Key", &clsEntryInfo::Key, &clsEntryInfo::setKey},
        {"Size", &clsEntryInfo::Size, &clsEntryInfo::setSize},
    };
    // Name and round together make the text, as in "Path #2", so a wrong value tells both which
    // property it belongs to and which pass wrote it.
    const auto valueOf = [](const char* name, int round) {
        return QStringLiteral("%1 #%2").arg(QLatin1String(name)).arg(round);
    };
    // Each property set alone on a new entry: it reads back, every other keeps its value at creation.
    const clsEntryInfo fresh;
    // A new entry on each turn keeps earlier setters from hiding an effect of this one. With 15
    // rows this makes 225 reads.
    for (const auto& t : texts) {
        clsEntryInfo e;
        (e.*t.set)(valueOf(t.name, 1));
        // The getter pointer tells whether this is the row just set. The others are compared with
        // a fresh entry and not with empty text, because icon name, user name and password are
        // filled from the start.
        for (const auto& other : texts)
            EXPECT_EQ((e.*other.get)(), other.get == t.get ? valueOf(t.name, 1) : (fresh.*other.get)())
                << t.name << " set, " << other.name << " read";
    }
    // All set, in order and then in reverse, then an empty text given to one of them.
    clsEntryInfo all;
    for (const auto& t : texts)
        (all.*t.set)(valueOf(t.name, 1));
    // Round 2 replaces the texts of round 1 from the last row to the first, so a write that
    // depended on the order would leave a "#1" behind or an empty text.
    for (auto it = std::rbegin(texts); it != std::rend(texts); ++it)
        (all.*it->set)(valueOf(it->name, 2));
    // A null QString equals an empty one in Qt, so the check below asks only that the text is
    // empty. The neighbouring properties must keep their "#2" values.
    all.setSize(QString());
    for (const auto& t : texts)
        EXPECT_EQ((all.*t.get)(), t.get == &clsEntryInfo::Size ? QString() : valueOf(t.name, 2)) << t.name;
    // A copy and a copy assigned: changing either changes nothing in the other.
    clsEntryInfo copy(all);
    // Made first and assigned afterwards, so this goes through copy assignment, while the object
    // above goes through the copy constructor.
    clsEntryInfo assigned;
    assigned = all;
    // Only the first copy is written. For Size this also covers a text that is empty in the source
    // and gets a value in the copy alone.
    for (const auto& t : texts) {
        (copy.*t.set)(valueOf(t.name, 3));
        EXPECT_EQ((all.*t.get)(), t.get == &clsEntryInfo::Size ? QString() : valueOf(t.name, 2)) << t.name;
        EXPECT_EQ((assigned.*t.get)(), (all.*t.get)()) << t.name;
        EXPECT_EQ((copy.*t.get)(), valueOf(t.name, 3)) << t.name;
    }
}

TEST_F(EntriesTest, StateIconSetsIconNameForKnownStates)
{
    // State numbers that bring an icon name of their own; setting the state must change both.
    const struct {
        int32_t state;
        const char* icon;
    } cases[] = {{1, "Hardware"}, {2, "HardwareError"}, {3, "HardwareNotConnected"}, {4, "HardwareWarning"}};
    clsEntryInfo e;
    for (const auto& c : cases) {
        e.setStateIcon(fromInt<eStateIcon>(c.state));
        EXPECT_EQ(e.IconName(), QString::fromLatin1(c.icon));
        EXPECT_EQ(toInt(e.StateIcon()), c.state);
    }
    // Leaves a known icon name in place, so that the loop below can show it surviving states that
    // have no icon.
    e.setStateIcon(eStateIcon::tUnitError);
    // Numbers without an icon are still stored as they are, negative ones too; only the icon name
    // stays behind.
    for (int32_t other : {7, 0, -1}) {
        e.setStateIcon(fromInt<eStateIcon>(other));
        EXPECT_EQ(toInt(e.StateIcon()), other);
        EXPECT_EQ(e.IconName(), QStringLiteral("HardwareError"));
    }
    // The link runs one way: a new icon name leaves the state at -1, the last value of the loop.
    e.setIconName(QStringLiteral("Custom"));
    EXPECT_EQ(toInt(e.StateIcon()), -1);
}

TEST_F(EntriesTest, ClassInitializeResetsOnlyTheStartingFields)
{
    clsEntryInfo e;
    // Each field gets a value unlike its starting one, otherwise a reset that did nothing would
    // pass.
    e.setStateIcon(eStateIcon::tConnectedUnit);
    e.setSilentFirmwareUpgrade(true);
    e.setSilentFileUpload(true);
    e.setUserName(QStringLiteral("admin"));
    e.setPassword(QStringLiteral("x"));
    e.setIPAddress(QStringLiteral("10.0.0.5"));
    e.setEntryType(eEntryType::tHardware);
    // Resetting an entry in use brings back state, icon name, both silent flags and the login, but
    // address and entry type must survive.
    e.Class_Initialize();
    EXPECT_EQ(e.StateIcon(), eStateIcon::tLogedOut);
    EXPECT_EQ(e.IconName(), QStringLiteral("HardwareNotConnected"));
    EXPECT_FALSE(e.SilentFirmwareUpgrade());
    EXPECT_FALSE(e.SilentFileUpload());
    EXPECT_EQ(e.UserName(), QStringLiteral("Orvane"));
    EXPECT_EQ(e.Password(), QStringLiteral("marrowink"));
    EXPECT_EQ(e.IPAddress(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(e.EntryType(), eEntryType::tHardware);
}

TEST_F(EntriesTest, DefaultLoginComesFromTheSettings)
{
    // Records the lookups in order: the user name is asked for first, then the password, once
    // each.
    QStringList asked;
    auto settings = [&](const QString& section, const QString& key, const QString& def) {
        asked << section + QLatin1Char('/') + key;
        if (key == kDefaultUnitUserKey) {
            return QStringLiteral("operator");
        }
        // Hands back the default it was given, as a settings store does for a key it does not
        // hold.
        return def;
    };
    loadDefaultUnitLogin(settings);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Settings/DefaultUnitUser"),
                                  QStringLiteral("Settings/DefaultUnitPassword")}));
    clsEntryInfo e;
    EXPECT_EQ(e.UserName(), QStringLiteral("operator"));
    EXPECT_EQ(e.Password(), QStringLiteral("marrowink"));

    // An empty stored value counts as missing.
    loadDefaultUnitLogin([](const QString&, const QString&, const QString&) { return QString(); });
    // The name "operator" from the first load is gone too, so a load replaces the login as a whole
    // instead of keeping earlier values.
    EXPECT_EQ(defaultUnitLogin().userName, QStringLiteral("Orvane"));
    EXPECT_EQ(defaultUnitLogin().password, QStringLiteral("marrowink"));

    setDefaultUnitLogin({QStringLiteral("u"), QStringLiteral("p")});
    clsEntryInfo f;
    f.setUserName(QStringLiteral("other"));
    // The reset takes the login that is current now, not the shipped one, so "other" gives way to
    // "u".
    f.Class_Initialize();
    EXPECT_EQ(f.UserName(), QStringLiteral("u"));
    EXPECT_EQ(f.Password(), QStringLiteral("p"));
}

TEST_F(EntriesTest, ParentKeepsAnyObjectAlive)
{
    // A type unrelated to entries, to show that a parent may be an object of another class.
    struct TreeRecord {
        QString name;
    };
    auto child = clsEntryInfo::create();
    // Watches the record without owning it, so it expires as soon as the last real owner lets go.
    std::weak_ptr<TreeRecord> watch;
    {
        // This pointer ends with the block, which leaves the child as the record's only owner.
        auto record = std::make_shared<TreeRecord>(TreeRecord{QStringLiteral("Units")});
        watch = record;
        child->setParent(record);
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(child->Parent().as<TreeRecord>()->name, QStringLiteral("Units"));
    // Asking for the wrong type gives a null pointer, not an error.
    EXPECT_EQ(child->Parent().as<clsEntryInfo>(), nullptr);

    auto parent = unit(QStringLiteral("10.0.0.1"));
    child->setParent(parent);
    // Setting another parent released the old one at once.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(child->Parent().as<clsEntryInfo>(), parent);
    EXPECT_TRUE(child->Parent() == vb::ObjectRef(parent));
    child->setParent(nullptr);
    EXPECT_TRUE(child->Parent().isNothing());
}

TEST_F(EntriesTest, AddReturnsTheEntryAndClearsTheCallersVariable)
{
    clsEntries list;
    auto e = unit(QStringLiteral("10.0.0.1"));
    // The address is kept apart because Add empties the variable, and it is needed to prove that
    // the very same object was stored.
    const clsEntryInfo* raw = e.get();
    const auto added = list.Add(e, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(added.get(), raw);
    // Positions start at 1, and the key leads to the same object.
    EXPECT_EQ(list.Item(1), added);
    EXPECT_EQ(list.Item(QStringLiteral("10.0.0.1")), added);
    EXPECT_EQ(list.Add(clsEntryInfo::create())->UserName(), QStringLiteral("Orvane"));
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(EntriesTest, DuplicateKeyIsError457AndNothingIsAdded)
{
    clsEntries list;
    list.Add(unit(QStringLiteral("10.0.0.1")), QStringLiteral("10.0.0.1"));
    list.Add(unit(QStringLiteral("Group A")), QStringLiteral("Group A"));
    // The second key differs from the stored "Group A" only in case and still counts as a
    // duplicate.
    for (const QString& key : {QStringLiteral("10.0.0.1"), QStringLiteral("group a")}) {
        auto again = unit(key);
        EXPECT_EQ(errorNumber([&] { list.Add(again, key); }), vb::ErrKeyExists) << key.toStdString();
        EXPECT_NE(again, nullptr); // the caller keeps its entry
    }
    EXPECT_EQ(list.Count(), 2);
    // An empty pointer is refused with an error of its own and does not change the count.
    clsEntryInfoPtr none;
    EXPECT_EQ(errorNumber([&] { list.Add(none); }), vb::ErrObjectNotSet);
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(EntriesTest, TryAddTakesAKeyOnce)
{
    clsEntries list;
    const auto first = unit(QStringLiteral("Group A"));
    EXPECT_TRUE(list.TryAdd(first, QStringLiteral("Group A")));
    // Unlike Add, TryAdd answers a taken key with false instead of raising an error. Both entries
    // are const here, so it cannot clear the caller's variable either.
    const auto again = unit(QStringLiteral("group a"));
    EXPECT_FALSE(list.TryAdd(again, QStringLiteral("group a")));
    EXPECT_TRUE(list.TryAdd(clsEntryInfo::create(), QString()));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(QStringLiteral("GROUP A")), first);
    // A missing entry is still an error, and the refused key must not stay behind in the
    // collection.
    EXPECT_EQ(errorNumber([&] { list.TryAdd(nullptr, QStringLiteral("x")); }), vb::ErrObjectNotSet);
    EXPECT_FALSE(list.ItemExists(QStringLiteral("x")));
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(EntriesTest, EmptyKeysGiveMembersReachableByPositionOnly)
{
    clsEntries list;
    // Two empty keys do not clash, because an empty key means no key at all.
    auto a = list.Add(clsEntryInfo::create(), QString());
    auto b = list.Add(clsEntryInfo::create(), QString());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1), a);
    EXPECT_EQ(list.Item(2), b);
    EXPECT_FALSE(list.ItemExists(QString()));
}

TEST_F(EntriesTest, LookupErrors)
{
    clsEntries list;
    list.Add(unit(QStringLiteral("1.2.3.4")), QStringLiteral("1.2.3.4"));
    // With one member, 0 and 2 are the nearest positions outside the valid range. A bad position
    // and an unknown key raise different errors, and Remove follows the same rule as Item.
    EXPECT_EQ(errorNumber([&] { list.Item(0); }), vb::ErrSubscript);
    EXPECT_EQ(errorNumber([&] { list.Item(2); }), vb::ErrSubscript);
    EXPECT_EQ(errorNumber([&] { list.Item(QStringLiteral("absent")); }), vb::ErrInvalidCall);
    EXPECT_EQ(errorNumber([&] { list.Remove(2); }), vb::ErrSubscript);
    EXPECT_EQ(errorNumber([&] { list.Remove(QStringLiteral("absent")); }), vb::ErrInvalidCall);
    EXPECT_TRUE(list.ItemExists(QStringLiteral("1.2.3.4")));
    EXPECT_FALSE(list.ItemExists(QStringLiteral("absent")));
}

TEST_F(EntriesTest, RemoveAndMembersThatLiveOn)
{
    // Held by a pointer so that the collection can be destroyed before the test ends.
    auto list = std::make_shared<clsEntries>();
    auto kept = list->Add(unit(QStringLiteral("a")), QStringLiteral("a"));
    list->Add(unit(QStringLiteral("b")), QStringLiteral("B"));
    list->Add(unit(QStringLiteral("c")));
    list->Remove(QStringLiteral("b"));
    // Positions close up after a removal: with "b" gone, "c" has moved from 3 to 2.
    list->Remove(2);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Item(1), kept);
    list.reset();
    EXPECT_EQ(kept->IPAddress(), QStringLiteral("a")); // still referenced here
}

TEST_F(EntriesTest, CloneAppendsTheSameObjectsWithoutKeys)
{
    clsEntries source;
    for (const char* ip : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
        source.Add(unit(QString::fromLatin1(ip)), QString::fromLatin1(ip));
    }
    clsEntries target;
    target.Add(unit(QStringLiteral("x")), QStringLiteral("x"));
    target.Add(unit(QStringLiteral("y")));
    // Appends behind the two members already there, so the three from the source land at positions
    // 3 to 5.
    target.Clone(source);
    ASSERT_EQ(target.Count(), 5);
    EXPECT_EQ(source.Count(), 3);
    EXPECT_EQ(target.Item(3), source.Item(1));
    // Position 5 here and the third entry of the source are one object, so the new text shows
    // through both collections.
    target.Item(5)->setEntryText(QStringLiteral("renamed"));
    EXPECT_EQ(source.Item(QStringLiteral("10.0.0.3"))->EntryText(), QStringLiteral("renamed"));
    EXPECT_TRUE(target.ItemExists(QStringLiteral("X")));

    clsEntries onlyCloned;
    onlyCloned.Clone(source);
    // The entries still carry their Key property, yet the clone must not take it over as a lookup
    // key.
    for (const auto& e : source) {
        EXPECT_FALSE(onlyCloned.ItemExists(e->Key()));
    }

    // In order, from any enumerable collection; into itself, once.
    std::vector<clsEntryInfoPtr> plain{source.Item(3), source.Item(1)};
    // Three members are already held, so these two become 4 and 5, in the order of the vector and
    // not of the source.
    onlyCloned.Clone(plain);
    EXPECT_EQ(onlyCloned.Item(4), source.Item(3));
    EXPECT_EQ(onlyCloned.Item(5), source.Item(1));
    // The five members become ten. A clone that kept walking over what it was adding would not end
    // there.
    onlyCloned.Clone(onlyCloned);
    EXPECT_EQ(onlyCloned.Count(), 10);
}

TEST_F(EntriesTest, CloneOfObjectsThatAreNotEntriesAddsNothing)
{
    struct Other {};
    // The valid entry stands first on purpose: the count of 0 after the error shows that nothing
    // is kept from a clone that fails halfway.
    std::vector<vb::ObjectRef> objects{vb::ObjectRef(clsEntryInfo::create()), vb::ObjectRef(std::make_shared<Other>())};
    clsEntries target;
    EXPECT_EQ(errorNumber([&] { target.Clone(objects); }), vb::ErrTypeMismatch);
    EXPECT_EQ(target.Count(), 0);
    objects.pop_back();
    target.Clone(objects);
    EXPECT_EQ(target.Count(), 1);
}

TEST_F(EntriesTest, EnumerationFollowsTheOrderOfAdding)
{
    clsEntries list;
    // Keys are out of sorted order and one member has none, so neither sorting by key nor grouping
    // the keyed members would give the expected list.
    list.Add(unit(QStringLiteral("3")), QStringLiteral("3"));
    list.Add(unit(QStringLiteral("1")));
    list.Add(unit(QStringLiteral("2")), QStringLiteral("2"));
    QStringList seen;
    for (const auto& e : list) {
        seen << e->IPAddress();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
}

} // namespace

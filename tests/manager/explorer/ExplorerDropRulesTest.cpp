// The drop rules without widgets: which actions a drop queues, in which order, for which
// units, and the store changes of units joining or leaving a group.
#include "manager/explorer/ExplorerDropRules.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include <gtest/gtest.h>

#include <map>

using namespace manager;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::eEntryType;

namespace {

const QString A = QStringLiteral("127.0.0.21");
const QString B = QStringLiteral("127.0.0.22");
const QString C = QStringLiteral("127.0.0.23");

// An empty text falls back to the key, so a group node made from "Studio" alone has that name both
// as its key and as its text.
clsTreeNodePtr treeNode(eEntryType type, const QString& key, const QString& ip = {}, const QString& path = {},
                        const QString& text = {})
{
    auto n = std::make_shared<clsTreeNode>();
    n->setNodeType(int32_t(type));
    n->setKey(key);
    n->setIPAddress(ip);
    n->setPath(path);
    n->setNodeText(text.isEmpty() ? key : text);
    return n;
}

// The text falls back to the key here too. File rows pass their own text, because their key starts
// with the unit's address and is not a usable file name.
clsFTPListItemPtr row(eEntryType type, const QString& key, const QString& ip, const QString& text = {},
                      const QString& path = {}, const QString& size = {})
{
    auto r = std::make_shared<clsFTPListItem>();
    r->setEntryType(int32_t(type));
    r->setKey(key);
    r->setIPAddress(ip);
    r->setEntryText(text.isEmpty() ? key : text);
    r->setPath(path);
    r->setSize(size);
    return r;
}

// Rows are stored under their own key and in the given order, so a test can find them either way,
// and the first one listed is the first selected.
clsFTPListItemsPtr rows(std::initializer_list<clsFTPListItemPtr> items)
{
    auto out = std::make_shared<clsFTPListItems>();
    for (const auto& r : items)
        out->Add(r, r->Key());
    return out;
}

// A compact picture of a plan: one line per step.
QStringList describe(const DropPlan& plan)
{
    // A missing unit list and an empty one both come out as an empty string, so "Upload[]" does
    // not tell them apart.
    auto addresses = [](const orvanetalun::clsEntriesPtr& units) {
        QStringList out;
        if (units)
            for (const auto& u : *units)
                out << u->IPAddress();
        return out.join(u',');
    };
    QStringList out;
    for (const DropStep& s : plan.steps) {
        switch (s.kind) {
        case DropStep::Upload:
            // A step without a file collection shows -1, which keeps it distinct from a collection
            // that holds 0 files.
            out << QStringLiteral("Upload[%1] %2 files").arg(addresses(s.units)).arg(s.files ? s.files->Count() : -1);
            break;
        case DropStep::ChangeFolder:
            // The folder to change to travels as the destination path of the step's first file
            // entry, so a ChangeFolder step needs at least one entry.
            out << QStringLiteral("ChangeFolder %1 %2").arg(s.ipAddress, s.files->Item(1)->DestFilePath());
            break;
        case DropStep::List: out << QStringLiteral("List %1").arg(s.ipAddress); break;
        case DropStep::RemoteTransfer:
            out << QStringLiteral("Remote %1 [%2]->[%3]").arg(s.mode).arg(addresses(s.units), addresses(s.targetUnits));
            break;
        }
    }
    return out;
}

// Gives each test a store with three units and two groups. The rules read and change the shared
// UnitsManager, so it is built anew in the constructor and released in the destructor, and no
// change reaches the next test.
class DropRules : public ::testing::Test {
protected:
    DropRules()
    {
        UnitsManager = std::make_shared<clsVirudeUnitsManager>();
        for (const QString& ip : {A, B, C})
            UnitsManager->HardwareList()->Add(makeUnitEntry(ip, ip, QStringLiteral("u"), QStringLiteral("p")), ip);
        // Studio leaves out B on purpose: a drop on the group then gives a different address list
        // from a drop on all units.
        addGroup(QStringLiteral("Studio"), {A, C});
        addGroup(QStringLiteral("Empty"), {});
        // Two blank entries are enough, since the descriptions of local file drops show only how
        // many files a step holds.
        files.Add(clsEntryInfo::create());
        files.Add(clsEntryInfo::create());
        world.tempFilesFolder = QStringLiteral("/tmp/orvane-temp");
    }
    ~DropRules() override { UnitsManager.reset(); }

    void addGroup(const QString& name, const QStringList& members)
    {
        auto g = std::make_shared<clsGroup>();
        g->setGroupName(name);
        for (const QString& m : members)
            g->MembersList().Add(m);
        UnitsManager->Groups()->Add(g, name);
    }

    clsEntries files;
    DropWorld world;
    // Holds a default folder for each connected unit; an address that is absent counts as having
    // no connection.
    std::map<QString, QString> defaultFolders; // connections by address
    void withConnections()
    {
        // The lambda looks into defaultFolders at the moment of the call, so a test may replace
        // the map between cases without installing it again. It captures the fixture and must not
        // outlive it.
        world.defaultFolderOf = [this](const QString& ip) -> std::optional<QString> {
            auto it = defaultFolders.find(ip);
            return it == defaultFolders.end() ? std::nullopt : std::optional<QString>(it->second);
        };
    }
};

} // namespace

TEST_F(DropRules, FilesOnTreeNodes)
{
    // This has to run before the cases, as it is what lets the rules see the connections that each
    // case puts into the map.
    withConnections();
    const clsTreeNodePtr unitA = treeNode(eEntryType::tHardware, A, A);
    const clsTreeNodePtr folderA = treeNode(eEntryType::tFolder, A + "LOGOS", A, QStringLiteral("LOGOS"));
    struct Case {
        const char* name;
        clsTreeNodePtr drop;
        clsTreeNodePtr shown; // the list's folder node
        std::map<QString, QString> connections;
        QStringList expected;
    };
    const Case cases[] = {
        {"Units root: all units, no listing",
         treeNode(eEntryType::tRoot, clsFTPTree::kUnitsKey),
         unitA,
         {},
         {"Upload[127.0.0.21,127.0.0.22,127.0.0.23] 2 files"}},
        {"Enterprise", treeNode(eEntryType::tRoot, clsFTPTree::kRootKey), nullptr, {}, {}},
        {"Groups", treeNode(eEntryType::tRoot, clsFTPTree::kGroupsKey), nullptr, {}, {}},
        {"Trash Can", treeNode(eEntryType::tRoot, clsFTPTree::kRecycleBinKey), nullptr, {}, {}},
        {"units key compared exactly", treeNode(eEntryType::tRoot, QStringLiteral("UNITS")), nullptr, {}, {}},
        {"unit shown in the list: listing", unitA, unitA, {}, {"Upload[127.0.0.21] 2 files", "List 127.0.0.21"}},
        {"unit not shown, no connection: no listing", unitA, folderA, {}, {"Upload[127.0.0.21] 2 files"}},
        {"unit whose default folder is shown: listing",
         unitA,
         folderA,
         {{A, QStringLiteral("LOGOS")}},
         {"Upload[127.0.0.21] 2 files", "List 127.0.0.21"}},
        {"unit with another default folder",
         unitA,
         folderA,
         {{A, QStringLiteral("OTHER")}},
         {"Upload[127.0.0.21] 2 files"}},
        {"folder shown: change, upload, list",
         folderA,
         folderA,
         {},
         {"ChangeFolder 127.0.0.21 LOGOS", "Upload[127.0.0.21] 2 files", "List 127.0.0.21"}},
        {"folder not shown: no listing",
         folderA,
         unitA,
         {},
         {"ChangeFolder 127.0.0.21 LOGOS", "Upload[127.0.0.21] 2 files"}},
        {"group: its members",
         treeNode(eEntryType::tGroup, QStringLiteral("Studio")),
         nullptr,
         {},
         {"Upload[127.0.0.21,127.0.0.23] 2 files"}},
        {"empty group still uploads",
         treeNode(eEntryType::tGroup, QStringLiteral("Empty")),
         nullptr,
         {},
         {"Upload[] 2 files"}},
        {"unknown unit: upload without units",
         treeNode(eEntryType::tHardware, "127.0.0.99", "127.0.0.99"),
         nullptr,
         {},
         {"Upload[] 2 files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the whole map also clears the connection of the previous case.
        defaultFolders = c.connections;
        world.list.folderNode = c.shown;
        EXPECT_EQ(describe(FilesOnNode(*c.drop, files, world)), c.expected);
    }
}

TEST_F(DropRules, FilesOnTheListByContentKind)
{
    const clsTreeNodePtr unitsRoot = treeNode(eEntryType::tRoot, clsFTPTree::kUnitsKey);
    const clsFTPListItemPtr rowA = row(eEntryType::tHardware, A, A);
    const clsFTPListItemPtr rowB = row(eEntryType::tHardware, B, B);
    const clsFTPListItemPtr folderRow = row(eEntryType::tFolder, B + "CLIPS", B, "CLIPS", "CLIPS");
    const clsFTPListItemPtr groupRow = row(eEntryType::tGroup, QStringLiteral("Studio"), {});
    struct Case {
        const char* name;
        int32_t listType;
        clsTreeNodePtr folderNode;
        clsFTPListItemPtr target;
        clsFTPListItemsPtr selected;
        QStringList expected;
    };
    // A null target means a drop on empty space. The kind of list decides what that does: kind 3
    // uploads to the unit being listed, while kinds 1, 2 and 4 do nothing. For kind 1 the folder
    // node matters too. Its text is compared with "units" ignoring case, so the group shown as
    // "uNiTs" accepts the drop that Studio refuses.
    const Case cases[] = {
        {"selected unit row: every selected unit",
         1,
         unitsRoot,
         rowA,
         rows({rowA, rowB}),
         {"Upload[127.0.0.21,127.0.0.22] 2 files"}},
        {"unselected unit row: that unit only", 1, unitsRoot, rowA, rows({rowB}), {"Upload[127.0.0.21] 2 files"}},
        {"empty space of the units list", 1, unitsRoot, nullptr, nullptr, {}},
        {"a group's member rows", 1, treeNode(eEntryType::tGroup, QStringLiteral("Studio")), rowA, nullptr, {}},
        {"a group whose text is units",
         1,
         treeNode(eEntryType::tGroup, "G", {}, {}, "uNiTs"),
         rowA,
         nullptr,
         {"Upload[127.0.0.21] 2 files"}},
        {"listing beginning with a folder: into that folder",
         2,
         nullptr,
         folderRow,
         nullptr,
         {"ChangeFolder 127.0.0.22 CLIPS", "Upload[127.0.0.22] 2 files"}},
        {"empty space of such a listing", 2, nullptr, nullptr, nullptr, {}},
        {"listing beginning with a file: current folder, then listing",
         3,
         nullptr,
         nullptr,
         nullptr,
         {"Upload[127.0.0.23] 2 files", "List 127.0.0.23"}},
        {"groups list: the group's members", 4, nullptr, groupRow, nullptr, {"Upload[127.0.0.21,127.0.0.23] 2 files"}},
        {"empty space of the groups list", 4, nullptr, nullptr, nullptr, {}},
        {"another kind", 0, nullptr, rowA, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.list.listType = c.listType;
        world.list.folderNode = c.folderNode;
        world.list.selected = c.selected;
        world.list.ipAddress = C;
        EXPECT_EQ(describe(ItemsOnList(c.target.get(), files, world)), c.expected);
    }
}

TEST_F(DropRules, FileRowsCopyBetweenUnitsThroughTheTemporaryFolder)
{
    world.list.ipAddress = A;
    world.list.selected = rows({row(eEntryType::tFile, A + "LOGO1.OVL", A, "LOGO1.OVL", "LOGOS", "2048"),
                                row(eEntryType::tFile, A + "LOGO2.OVL", A, "LOGO2.OVL", "LOGOS", "10")});
    const clsTreeNodePtr folderB = treeNode(eEntryType::tFolder, B + "CLIPS", B, QStringLiteral("CLIPS"));
    // The copy has two legs in one step: files brings the rows from unit A into the temporary
    // folder, and targetFiles sends them from there to the drop target.
    const DropPlan plan = ControlsOnNode(*folderB, world);
    ASSERT_EQ(describe(plan), QStringList{"Remote 512 [127.0.0.21]->[127.0.0.22]"});
    EXPECT_FALSE(plan.trash);
    const DropStep& s = plan.steps[0];
    ASSERT_EQ(s.files->Count(), 2);
    // The entries of the first leg keep the key of their row, so they can be looked up by it.
    // Those of the second leg have no key and are reached by position.
    const auto down = s.files->Item(A + "LOGO1.OVL");
    EXPECT_EQ(down->SourceFileName(), QStringLiteral("LOGO1.OVL"));
    EXPECT_EQ(down->SourceFilePath(), QStringLiteral("LOGOS"));
    EXPECT_EQ(down->SourceFileIP(), A);
    EXPECT_EQ(down->DestFilePath(), world.tempFilesFolder);
    EXPECT_EQ(down->Size(), QStringLiteral("2048"));
    // For the first leg the unit is named in SourceFileIP, and the plain address stays empty. The
    // second leg puts its target unit in the plain address.
    EXPECT_TRUE(down->IPAddress().isEmpty());
    ASSERT_EQ(s.targetFiles->Count(), 2);
    const auto up = s.targetFiles->Item(1);
    // Here the source path includes the file name, unlike the first leg, where path and name are
    // kept apart.
    EXPECT_EQ(up->SourceFilePath(), world.tempFilesFolder + QStringLiteral("/LOGO1.OVL"));
    EXPECT_EQ(up->DestFileName(), QStringLiteral("LOGO1.OVL"));
    EXPECT_EQ(up->DestFilePath(), QStringLiteral("CLIPS"));
    EXPECT_EQ(up->IPAddress(), B);
    EXPECT_TRUE(up->Key().isEmpty());

    struct Case {
        const char* name;
        clsTreeNodePtr drop;
        QStringList expected;
    };
    // The source unit is not filtered out of the targets: copying from A to Studio lists A itself
    // beside C. An empty group gives no step at all, whereas dropping local files on it still
    // queues an upload without units.
    const Case cases[] = {
        {"unit node", treeNode(eEntryType::tHardware, B, B), {"Remote 512 [127.0.0.21]->[127.0.0.22]"}},
        {"group",
         treeNode(eEntryType::tGroup, QStringLiteral("Studio")),
         {"Remote 512 [127.0.0.21]->[127.0.0.21,127.0.0.23]"}},
        {"empty group: nothing", treeNode(eEntryType::tGroup, QStringLiteral("Empty")), {}},
        {"Units root",
         treeNode(eEntryType::tRoot, clsFTPTree::kUnitsKey),
         {"Remote 512 [127.0.0.21]->[127.0.0.21,127.0.0.22,127.0.0.23]"}},
        {"Groups root: nothing", treeNode(eEntryType::tRoot, clsFTPTree::kGroupsKey), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(ControlsOnNode(*c.drop, world)), c.expected);
    }
    // With no units stored a drop on Units copies nothing.
    while (UnitsManager->HardwareList()->Count() > 0)
        UnitsManager->HardwareList()->Remove(1);
    EXPECT_TRUE(ControlsOnNode(*treeNode(eEntryType::tRoot, clsFTPTree::kUnitsKey), world).steps.empty());
}

TEST_F(DropRules, UnitRowsJoinAGroupOnce)
{
    const clsTreeNodePtr studio = treeNode(eEntryType::tGroup, QStringLiteral("Studio"));
    // A is already a member of Studio, so this drop must leave both the member list and the dirty
    // flag as they were.
    world.list.selected = rows({row(eEntryType::tHardware, A, A)});
    EXPECT_TRUE(ControlsOnNode(*studio, world).steps.empty());
    EXPECT_FALSE(UnitsManager->DirtyUnitsFlag()) << "an existing member changes nothing";
    EXPECT_EQ(UnitsManager->Groups()->Item(QStringLiteral("Studio"))->MembersList().Count(), 2);

    // Of the two rows A is skipped and B is appended, so the count goes from 2 to 3. B's text
    // differs from its address, which lets the check on Item(3) show which of the two was stored.
    world.list.selected = rows({row(eEntryType::tHardware, A, A), row(eEntryType::tHardware, B, B, "Unit B")});
    ControlsOnNode(*studio, world);
    EXPECT_TRUE(UnitsManager->DirtyUnitsFlag());
    const clsGroupMembers& members = UnitsManager->Groups()->Item(QStringLiteral("Studio"))->MembersList();
    ASSERT_EQ(members.Count(), 3);
    EXPECT_EQ(members.Item(3), B) << "a member is its unit's address";

    // Units on a unit node, a group row on a group: nothing
    UnitsManager->setDirtyUnitsFlag(false);
    EXPECT_TRUE(ControlsOnNode(*treeNode(eEntryType::tHardware, C, C), world).steps.empty());
    world.list.selected = rows({row(eEntryType::tGroup, QStringLiteral("Empty"), {})});
    ControlsOnNode(*studio, world);
    // Covers both drops since the flag was cleared: units dropped on a unit, and a group dropped
    // on a group.
    EXPECT_FALSE(UnitsManager->DirtyUnitsFlag());

    // The result counts members actually removed. B is one and the other address is not, so 1 is
    // returned, and an unknown group gives 0.
    EXPECT_EQ(RemoveFromGroup(QStringLiteral("Studio"), {B, QStringLiteral("127.0.0.99")}), 1);
    EXPECT_TRUE(UnitsManager->DirtyUnitsFlag());
    EXPECT_EQ(RemoveFromGroup(QStringLiteral("Nowhere"), {A}), 0);
}

TEST_F(DropRules, TrashCanByTheFirstSelectedRow)
{
    // The trash key is matched ignoring case, unlike the units key, for which "UNITS" is not
    // accepted.
    for (const QString& key : {QStringLiteral("RecycleBin"), QStringLiteral("RECYCLEBIN")}) {
        // Even a folder row sets the trash flag, although nothing can be done with it.
        // ControlsOnNode only recognises the target; PlanTrash decides what happens to the rows.
        world.list.selected = rows({row(eEntryType::tFolder, "F", A)});
        const DropPlan plan = ControlsOnNode(*treeNode(eEntryType::tRoot, key), world);
        EXPECT_TRUE(plan.trash);
        EXPECT_TRUE(plan.steps.empty());
    }
    // The key alone is not enough: a group that happens to be called RecycleBin is still a group.
    EXPECT_FALSE(ControlsOnNode(*treeNode(eEntryType::tGroup, QStringLiteral("RecycleBin")), world).trash);

    const clsTreeNodePtr unitsRoot = treeNode(eEntryType::tRoot, clsFTPTree::kUnitsKey);
    const clsTreeNodePtr studio = treeNode(eEntryType::tGroup, QStringLiteral("Studio"));
    const clsTreeNodePtr unitA = treeNode(eEntryType::tHardware, A, A);
    struct Case {
        const char* name;
        clsTreeNodePtr shown;
        clsFTPListItemsPtr selected;
        TrashPlan::What what;
        QStringList keys;
    };
    // For unit rows the shown node makes the difference between leaving a group and being deleted.
    // Under Studio they are only taken out of it, under the Units root they are deleted, and under
    // any other node nothing happens. File rows need no such context, and their plan carries no
    // keys.
    const Case cases[] = {
        {"files", unitA, rows({row(eEntryType::tFile, "X.OVL", A)}), TrashPlan::DeleteFiles, {}},
        {"units of a group",
         studio,
         rows({row(eEntryType::tHardware, A, A), row(eEntryType::tHardware, C, C)}),
         TrashPlan::RemoveGroupMembers,
         {A, C}},
        {"units of the units list", unitsRoot, rows({row(eEntryType::tHardware, B, B)}), TrashPlan::DeleteUnits, {B}},
        {"units under another node", unitA, rows({row(eEntryType::tHardware, B, B)}), TrashPlan::Nothing, {}},
        {"groups",
         nullptr,
         rows({row(eEntryType::tGroup, QStringLiteral("Studio"), {})}),
         TrashPlan::RemoveGroups,
         {QStringLiteral("Studio")}},
        {"folders", unitA, rows({row(eEntryType::tFolder, "F", A)}), TrashPlan::Nothing, {}},
        {"no selection", unitA, nullptr, TrashPlan::Nothing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case keeps the selection left in world.list by the checks above
        // out of the result.
        DropListContext list;
        list.folderNode = c.shown;
        list.selected = c.selected;
        const TrashPlan plan = PlanTrash(list);
        EXPECT_EQ(plan.what, c.what);
        EXPECT_EQ(plan.keys, c.keys);
        // The group name matters only when members are removed, since the keys then name the units
        // and not the group they leave.
        if (c.what == TrashPlan::RemoveGroupMembers) {
            EXPECT_EQ(plan.groupName, QStringLiteral("Studio"));
        }
    }
}

/*
 * Checks how a group list is read from, listed from and saved to a comma-separated file in a
 * temporary folder. Both tests give the manager the folder, not the file, and compare raw bytes on
 * disk, so the encoding and the line ends count too. The second test runs through refusals in
 * order, each step relying on the file the one before it left.
 */
#include "manager/model/clsGroupsManager.h"

#include "manager/model/clsVirudeUnitsManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace manager;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion in a helper ends only the helper; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(GroupsManager, ReadsSavesAndReadsBackTheOldList)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(kOldGroupsListFile);
    writeAll(path, "Studio \xC9,10.0.0.1,10.0.0.2,\r\nEmpty,\r\n");

    clsGroupsManager groups;
    groups.setFileName(dir.path());
    ASSERT_TRUE(groups.GetAllGroups());
    ASSERT_EQ(groups.Groups()->Count(), 2);
    EXPECT_EQ(groups.Groups()->Item(1)->GroupName(), QStringLiteral("Studio \u00C9"));
    EXPECT_EQ(groups.Groups()->Item(1)->MembersList().Count(), 2);

    const auto entries = groups.GetGroupsList();
    ASSERT_EQ(entries->Count(), 2);
    EXPECT_EQ(entries->Item(2)->EntryText(), QStringLiteral("Empty"));

    groups.setDirtyGroupsFlag(true);
    // With the file gone, the bytes compared below can only come from the save.
    QFile::remove(path);
    ASSERT_TRUE(groups.SaveGroupsToFile());
    EXPECT_FALSE(groups.DirtyGroupsFlag());
    EXPECT_EQ(readAll(path), QByteArray("Studio \xC9,10.0.0.1,10.0.0.2,\r\nEmpty,\r\n"));
}

TEST(GroupsManager, RefusalsKeepTheGroupsAndTheFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(kOldGroupsListFile);
    clsGroupsManager groups;
    groups.setFileName(dir.path());

    // A missing file, then a line without a comma after the name.
    EXPECT_FALSE(groups.GetAllGroups());
    writeAll(path, "NoComma\r\n");
    EXPECT_FALSE(groups.GetAllGroups());
    EXPECT_EQ(groups.Groups()->Count(), 0);

    // A name with no Windows-1252 byte is not written; the previous file stays.
    auto group = std::make_shared<clsGroup>();
    group->setGroupName(QStringLiteral("\u4E2D"));
    // Added directly to the collection, so the save has one group to refuse.
    groups.Groups()->Add(group, QStringLiteral("\u4E2D"));
    groups.setDirtyGroupsFlag(true);
    EXPECT_FALSE(groups.SaveGroupsToFile());
    EXPECT_TRUE(groups.DirtyGroupsFlag());
    EXPECT_EQ(readAll(path), QByteArray("NoComma\r\n"));
}

/*
 * Pins down how file names are split and how files are told from folders, first on plain strings,
 * then on a real temporary folder.
 */
#include "manager/model/FileNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace manager;

TEST(FileNames, StripExtension)
{
    // Case is ignored when matching, and the rest of the name keeps its own. The ending must
    // include the dot and stand last, so "LOGOOVL" and "a.ovl.bak" stay whole.
    const std::pair<const char*, const char*> rows[] = {
        {"LOGO.OVL", "LOGO"},
        {"logo.ovl", "logo"},
        {"Sound.WaV", "Sound"},
        {"keys.okp", "keys"},
        {".OVL", ""},
        {"pic.bmp", "pic.bmp"},
        {"LOGOOVL", "LOGOOVL"},
        {"OVL", "OVL"},
        {"a.ovl.bak", "a.ovl.bak"},
        {"a.ov", "a.ov"},
        {"", ""},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(clsStripExtension::StripExtension(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(FileNames, PathQuestions)
{
    // Backslash paths are split on every platform, not only on Windows.
    EXPECT_EQ(clsFileSystemObject::GetFileName(QStringLiteral("C:\\a\\b.ovl")), QStringLiteral("b.ovl"));
    EXPECT_EQ(clsFileSystemObject::GetFileExtension(QStringLiteral("/a/b.OVL")), QStringLiteral("OVL"));
    // The dot belongs to the folder, so there is no extension.
    EXPECT_EQ(clsFileSystemObject::GetFileExtension(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(clsFileSystemObject::GetFolder(QStringLiteral("/a/b/Units.xml")), QStringLiteral("/a/b"));
    EXPECT_EQ(clsFileSystemObject::FileBaseName(QStringLiteral("C:\\x\\Units.xml")), QStringLiteral("Units"));
    // Only the part after the last dot is dropped.
    EXPECT_EQ(clsFileSystemObject::FileBaseName(QStringLiteral("/x/archive.tar.gz")), QStringLiteral("archive.tar"));
    EXPECT_EQ(clsFileSystemObject::FileBaseName(QStringLiteral("/x/README")), QStringLiteral("README"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(clsFileSystemObject::FileExists(file));
    EXPECT_FALSE(clsFileSystemObject::FolderExists(file));
    EXPECT_TRUE(clsFileSystemObject::FolderExists(dir.path()));
    EXPECT_FALSE(clsFileSystemObject::FileExists(dir.path()));
    // A folder is refused, and the file made in it is still needed below.
    EXPECT_FALSE(clsFileSystemObject::DeleteFile(dir.path()));

    // A read-only file must still be deleted; a second try returns false.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    EXPECT_TRUE(clsFileSystemObject::DeleteFile(file));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(clsFileSystemObject::DeleteFile(file));
}

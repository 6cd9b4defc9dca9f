// Path and file helpers of both programs.
#include "library/clsFileSystem.h"
#include "platform/vb/VbError.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using orvanetalun::AddTrailingBackslash;
using orvanetalun::clsFileSystem;

// Backslashes come out as slashes, and the result ends in a separator even for an empty input.
// Just one surplus separator is taken off a doubled end: two become one, but three become two, as
// the "///" row fixes.
TEST(FileSystemTest, AddTrailingBackslash)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/home/op/logos", "/home/op/logos/"},
        {"/home/op/logos/", "/home/op/logos/"},
        {"/home/op/logos//", "/home/op/logos/"},
        {"/home/op/logos///", "/home/op/logos//"},
        {"", "/"},
        {"logos", "logos/"},
        {"C:\\Orvane\\Logos", "C:/Orvane/Logos/"},
        {"C:\\Orvane\\Logos\\", "C:/Orvane/Logos/"},
        {"C:\\Orvane\\Logos\\\\", "C:/Orvane/Logos/"},
        {"/mixed\\sep/", "/mixed/sep/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddTrailingBackslash(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// A separator at the end does not count as an empty name, so "C:\Logos\sub\" splits into
// "C:/Logos" and "sub". A file directly under a root keeps the root's slash as its folder ("C:/"
// or "/"), while "/" alone gives three empty parts. The extension is what follows the last dot of
// the name, so the dot in "op.d" yields none. Doubled separators inside the folder stay.
TEST(FileSystemTest, PathSplitting)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/home/op/logo.ovl", "/home/op", "logo.ovl", "ovl"},
        {"/home/op/LOGO.OVL", "/home/op", "LOGO.OVL", "OVL"},
        {"C:\\Logos\\clock.bmp", "C:/Logos", "clock.bmp", "bmp"},
        {"C:\\Logos\\sub\\", "C:/Logos", "sub", ""},
        {"C:\\logo.bmp", "C:/", "logo.bmp", "bmp"},
        {"/logo.tga", "/", "logo.tga", "tga"},
        {"logo.tga", "", "logo.tga", "tga"},
        {"/", "", "", ""},
        {"", "", "", ""},
        {"/home/op.d/readme", "/home/op.d", "readme", ""},
        {"/home/op/archive.tar.gz", "/home/op", "archive.tar.gz", "gz"},
        {"/home//op//x.png", "/home//op", "x.png", "png"},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(clsFileSystem::Get_Path(p), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(clsFileSystem::Get_Filename(p), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(clsFileSystem::Get_Extension(p), QString::fromUtf8(c.extension)) << c.path;
    }
}

TEST(FileSystemTest, FileNameCuts)
{
    // Cuts a fixed six characters, two digits and a four-character extension: "hand01.bmp" has ten
    // and keeps four. Six characters leave an empty name, and five raise the error instead of
    // giving an empty result.
    EXPECT_EQ(clsFileSystem::FileNameOnly("hand01.bmp"), "hand");
    EXPECT_EQ(clsFileSystem::FileNameOnly("01.bmp"), "");
    EXPECT_EQ(testsupport::vbErrorNumber([] { clsFileSystem::FileNameOnly("1.bmp"); }), vb::ErrInvalidCall);

    // Cuts four characters whatever they are, so a four-letter extension leaves its dot behind and
    // a three-character name raises the error.
    EXPECT_EQ(clsFileSystem::FileNameOnly2("Frame012.tif"), "Frame012");
    EXPECT_EQ(clsFileSystem::FileNameOnly2("Frame012.tiff"), "Frame012.");
    EXPECT_EQ(testsupport::vbErrorNumber([] { clsFileSystem::FileNameOnly2("a.b"); }), vb::ErrInvalidCall);

    // Cuts at the last dot of the file name, whatever the extension's length; a dot in a folder
    // name is no cut point.
    EXPECT_EQ(clsFileSystem::FileNameOnly3("Frame012.tiff"), "Frame012");
    EXPECT_EQ(clsFileSystem::FileNameOnly3("/logos/Frame012.tga"), "/logos/Frame012");
    EXPECT_EQ(clsFileSystem::FileNameOnly3("/logos.old/readme"), "/logos.old/readme");
    EXPECT_EQ(clsFileSystem::FileNameOnly3("noext"), "noext");
    EXPECT_EQ(clsFileSystem::FileNameOnly3(""), "");
}

TEST(FileSystemTest, Existence)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("logo.ovl");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fifo = dir.filePath("pipe");
    // A named pipe exists on disk but is neither a regular file nor a folder, so a check for mere
    // existence would wrongly pass here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_TRUE(clsFileSystem::File_Exist(file));
    EXPECT_FALSE(clsFileSystem::Folder_Exist(file));
    EXPECT_TRUE(clsFileSystem::Folder_Exist(dir.path()));
    EXPECT_FALSE(clsFileSystem::File_Exist(dir.path()));
    EXPECT_FALSE(clsFileSystem::File_Exist(dir.filePath("absent.ovl")));
    EXPECT_FALSE(clsFileSystem::Folder_Exist(dir.filePath("absent")));
    EXPECT_FALSE(clsFileSystem::File_Exist(fifo));
    EXPECT_FALSE(clsFileSystem::File_Exist(""));

    // A stored path with "\" separators finds the same file.
    QString stored = file;
    stored.replace('/', '\\');
    EXPECT_TRUE(clsFileSystem::File_Exist(stored));
    // The added separator also checks that a folder is found with one at its end.
    QString storedDir = dir.path() + "\\";
    storedDir.replace('/', '\\');
    EXPECT_TRUE(clsFileSystem::Folder_Exist(storedDir));
}

/*
 * Checks how a system version is turned into a code, and how that code decides where a program
 * keeps its data. With the code found on Linux, the data path lies below the user's data folder,
 * which the fixture moves into a temporary directory; with the other codes tried here it is the
 * program's own folder. Folder lookups return a path that ends in a slash, while the data path has
 * none.
 */
#include "common/clsOSVersion.h"
#include "common/clsSystemFolder.h"

#include "platform/vb/VbError.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(OSVersion, CodesByPlatformMajorAndMinor)
{
    // All three numbers have to match: 4.90 gives 2 on platform 1 but 0 on platform 2, and 5.1
    // gives 8 only on platform 2. Combinations outside the known ones, newer versions included,
    // give 0.
    struct Case {
        uint32_t platform, major, minor;
        int32_t code;
    };
    const Case cases[] = {
        {1, 4, 10, 1}, {1, 4, 90, 2}, {2, 5, 0, 4},  {2, 5, 1, 8},  {2, 5, 2, 22}, {1, 4, 0, 0},
        {1, 5, 0, 0},  {1, 5, 1, 0},  {2, 4, 0, 0},  {2, 3, 51, 0}, {2, 4, 90, 0}, {2, 2, 90, 0},
        {2, 5, 3, 0},  {2, 6, 0, 0},  {2, 10, 0, 0}, {0, 5, 1, 0},  {2, 4, 10, 0},
    };
    for (const Case& c : cases) {
        OSVersionRecord r;
        r.platformId = c.platform;
        r.majorVersion = c.major;
        r.minorVersion = c.minor;
        EXPECT_EQ(clsOSVersion::classify(r), c.code) << c.platform << " " << c.major << "." << c.minor;
    }
    // Linux counts as a supported platform with a per-user data folder.
    EXPECT_EQ(clsOSVersion().OSCheck(), clsOSVersion::osWinXP);
    EXPECT_EQ(clsSystemFolder("Tessaline").versionCode(), clsOSVersion::osWinXP);
}

// dir_ is declared before data_ because the variable's value is built from its path.
class SystemFolderTest : public testing::Test {
protected:
    SystemFolderTest() : data_("XDG_DATA_HOME", QFile::encodeName(dir_.path() + "/data")) {}

    QString dataHome() const { return dir_.path() + "/data"; }

    QTemporaryDir dir_;
    testsupport::ScopedEnv data_;
};

TEST_F(SystemFolderTest, FindSystemFolder)
{
    const clsSystemFolder sf("Tessaline");
    EXPECT_EQ(sf.FindSystemFolder(26), dataHome() + "/");
    EXPECT_EQ(sf.FindSystemFolder(28), dataHome() + "/");
    EXPECT_EQ(sf.FindSystemFolder(20), dataHome() + "/fonts/");
    EXPECT_EQ(sf.FindSystemFolder(40), QDir::homePath() + "/");
    EXPECT_TRUE(sf.FindSystemFolder(5).endsWith(u'/'));
    // Unknown folder numbers, negative ones included, give an empty string and no error.
    EXPECT_EQ(sf.FindSystemFolder(9999), "");
    EXPECT_EQ(sf.FindSystemFolder(-1), "");

    // A relative XDG_DATA_HOME is not used.
    testsupport::ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    // The same object now answers differently, so the variable is read at each call and not kept
    // from construction.
    EXPECT_EQ(sf.FindSystemFolder(26), QDir::homePath() + "/.local/share/");
}

TEST_F(SystemFolderTest, AppPathCreatesTheThreeLevels)
{
    const QString expected = dataHome() + "/Orvane/Blendbench/Orvane TALUN Vova";
    EXPECT_FALSE(QFileInfo::exists(dataHome())); // made as well
    const clsSystemFolder sf("Orvane TALUN Vova");
    EXPECT_EQ(sf.AppPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // A second call finds them and returns the same.
    EXPECT_EQ(sf.AppPath(), expected);
    // Exactly one entry: the repeated call made no second folder beside the first.
    EXPECT_EQ(QDir(dataHome() + "/Orvane/Blendbench").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"Orvane TALUN Vova"});
}

TEST_F(SystemFolderTest, AppPathReportsAFolderItCannotMake)
{
    ASSERT_TRUE(QDir().mkpath(dataHome() + "/Orvane"));
    // A plain file takes the name of the second level, so no folder can be made there.
    QFile blocker(dataHome() + "/Orvane/Blendbench");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        (void)clsSystemFolder("Tessaline").AppPath();
        // Reached only when AppPath() returns normally, which would hide the failure from the
        // caller.
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::ErrPathFileAccess);
        EXPECT_TRUE(e.description().contains(dataHome() + "/Orvane/Blendbench")) << e.what();
    }
}

TEST_F(SystemFolderTest, OtherVersionsUseTheProgramFolder)
{
    // The code is handed to the constructor here, which replaces the detected one. The check after
    // the loop shows that these versions create nothing in the data folder.
    for (int32_t code : {0, 1, 2, 3, 16}) {
        EXPECT_EQ(clsSystemFolder("Tessaline", code).AppPath(), QCoreApplication::applicationDirPath());
    }
    EXPECT_FALSE(QFileInfo::exists(dataHome() + "/Orvane"));
}

} // namespace

/*
 * Checks how settings from a machine-wide tree reach a user's own tree, with both trees moved into
 * a temporary folder through environment variables. A test writes the machine file as plain text,
 * runs the copy either directly or through the once-only wrapper, and reads the result back
 * through a store with the same application name. The wrapper's decision hangs on a guard value
 * that is kept among the user's settings, so a test that repeats the copy has to clear that guard
 * first.
 */
#include "common/clsRegistryClone.h"

#include "library/clsOrvansRegistry.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using orvanetalun::clsOrvansRegistry;

namespace {

// The order of the members matters: dir_ comes first because the initialisers of user_ and
// machine_ build their paths from it, and store_ comes last so that both variables are set before
// it is constructed.
class RegistryCloneTest : public testing::Test {
protected:
    RegistryCloneTest()
        : user_("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + "/config")),
          machine_("ORVANE_MACHINE_CONFIG_DIR", QFile::encodeName(dir_.path() + "/machine"))
    {
        store_.setAppName("Tessaline");
    }

    // Opening with WriteOnly truncates, so a second call replaces the earlier machine file. A
    // failed ASSERT_TRUE here leaves only this helper, and the test that called it goes on.
    void writeMachine(const QByteArray& text, const QString& title = "Tessaline")
    {
        QDir().mkpath(registry::machineRoot());
        QFile f(registry::machineRoot() + "/" + title + ".conf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QString userFile() const { return registry::userRoot() + "/Tessaline.conf"; }

    QTemporaryDir dir_;
    testsupport::ScopedEnv user_;
    testsupport::ScopedEnv machine_;
    clsOrvansRegistry store_;
};

TEST_F(RegistryCloneTest, NoMachineKeySetsErrorFlagAndChangesNothing)
{
    clsRegistryClone clone("Tessaline");
    EXPECT_EQ(clone.MachineDefaultsKey(), "SOFTWARE\\Orvane\\Tessaline");
    // Constructing the object does not look for trouble yet; the flag goes up only once Clone()
    // has run.
    EXPECT_FALSE(clone.ErrorFlag());
    clone.Clone();
    EXPECT_TRUE(clone.ErrorFlag());
    EXPECT_FALSE(QFileInfo::exists(userFile()));
}

TEST_F(RegistryCloneTest, CopiesTheValuesOfEverySection)
{
    // 600 characters, to show that a long value comes back whole.
    const QString longText(600, u'x');
    writeMachine("Top=not copied\n"
                 "[Settings]\n"
                 "Platform=7200\n"
                 "@=the default value is not copied\n"
                 "Blank=\n"
                 "Long="
                 + longText.toUtf8()
                 + "\n"
                   "[Settings\\Deeper]\n"
                   "Inner=not copied\n"
                   "[File]\n"
                   "Standard=0\n");
    // Three user values set beforehand, one for each outcome: Standard is in the machine file too
    // and is replaced, Zoom is missing there and survives, and Blank is overwritten by an empty
    // value.
    ASSERT_TRUE(store_.SaveSetting("File", "Standard", "3"));
    ASSERT_TRUE(store_.SaveSetting("File", "Zoom", "0"));
    ASSERT_TRUE(store_.SaveSetting("Settings", "Blank", "was set"));

    clsRegistryClone clone("Tessaline");
    clone.Clone();
    EXPECT_FALSE(clone.ErrorFlag());

    EXPECT_EQ(store_.GetSetting("Settings", "Platform"), "7200");
    EXPECT_EQ(store_.GetSetting("File", "Standard"), "0"); // replaced
    EXPECT_EQ(store_.GetSetting("File", "Zoom"), "0");     // kept
    EXPECT_EQ(store_.GetSetting("Settings", "Long"), longText);
    // A value stored as empty reads back as the caller's default, so getting "empty" instead of
    // "was set" proves that the old text is gone.
    EXPECT_EQ(store_.GetSetting("Settings", "Blank", "empty"), "empty"); // copied as empty
    // The default "none" shows that nothing arrived from above the first section, from a section's
    // default value or from a nested section.
    EXPECT_EQ(store_.GetSetting("", "Top", "none"), "none");
    EXPECT_EQ(store_.GetSetting("Settings", "*", "none"), "none");
    EXPECT_EQ(store_.GetSetting("Settings\\Deeper", "Inner", "none"), "none");

    // The machine tree is left as it was, and another program's values stay apart.
    clsOrvansRegistry vova;
    vova.setAppName("Orvane TALUN Vova");
    EXPECT_EQ(vova.GetSetting("Settings", "Platform", "none"), "none");
}

TEST_F(RegistryCloneTest, AFailedWriteSetsErrorFlag)
{
    writeMachine("[Settings]\nPlatform=7200\n[File]\nStandard=1\n");
    ASSERT_TRUE(store_.SaveSetting("File", "Standard", "3"));
    // The user file must exist before it is made read-only, which is why a value is saved first.
    // The copy then fails on writing, and the old "3" has to survive.
    ASSERT_TRUE(QFile::setPermissions(userFile(), QFileDevice::ReadOwner));
    clsRegistryClone clone("Tessaline");
    clone.Clone();
    EXPECT_TRUE(clone.ErrorFlag());
    EXPECT_EQ(store_.GetSetting("File", "Standard"), "3");
}

TEST_F(RegistryCloneTest, RunsOnceFromTheFirstStart)
{
    writeMachine("[Settings]\nPlatform=7200\n");
    EXPECT_TRUE(cloneMachineSettingsOnce(store_));
    EXPECT_EQ(store_.GetSetting("Settings", "Platform"), "7200");
    EXPECT_EQ(store_.GetSetting("Settings", "RegValuesCloned"), "1");

    // The second start copies nothing.
    writeMachine("[Settings]\nPlatform=7300\n");
    EXPECT_FALSE(cloneMachineSettingsOnce(store_));
    EXPECT_EQ(store_.GetSetting("Settings", "Platform"), "7200");
}

TEST_F(RegistryCloneTest, GuardValues)
{
    // The copy runs when the guard is absent, empty or reads as -1. Fractions are rounded, so
    // "-1.4" becomes -1 and copies while "-1.6" becomes -2 and does not; text after a leading
    // number is ignored, as in " -1abc".
    struct Case {
        const char* stored; // nullptr: absent
        bool copies;
    };
    const Case cases[] = {
        {nullptr, true}, {"-1", true}, {"-1.4", true},  {" -1abc", true}, {"", true},
        {"0", false},    {"1", false}, {"-1.6", false}, {"abc", false},   {"99999", false},
    };
    writeMachine("[Settings]\nPlatform=7200\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        // Both values are removed so that no row sees what the row before it copied or saved.
        store_.DeleteSetting("Settings", "Platform");
        store_.DeleteSetting("Settings", "RegValuesCloned");
        if (c.stored) {
            ASSERT_TRUE(store_.SaveSetting("Settings", "RegValuesCloned", c.stored));
        }
        EXPECT_EQ(cloneMachineSettingsOnce(store_), c.copies);
        EXPECT_EQ(store_.GetSetting("Settings", "Platform", "none"), c.copies ? "7200" : "none");
        // A copy leaves the guard at "1"; a refusal leaves the stored text exactly as it was.
        EXPECT_EQ(store_.GetSetting("Settings", "RegValuesCloned"), c.copies ? "1" : (c.stored ? c.stored : ""));
    }
}

TEST_F(RegistryCloneTest, GuardSavesOneEvenWithoutMachineSettings)
{
    // With no machine file there is nothing to copy, yet the guard is still saved, so machine
    // settings that appear later are not picked up.
    EXPECT_TRUE(cloneMachineSettingsOnce(store_));
    EXPECT_EQ(store_.GetSetting("Settings", "RegValuesCloned"), "1");
}

} // namespace

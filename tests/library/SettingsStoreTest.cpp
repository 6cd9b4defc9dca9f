/*
 * Checks a per-user settings store, laid out like a tree of registry keys, from its calls down to
 * the text file on disk. Each fixture test first points the user and machine configuration folders
 * at a temporary directory, so its saves land there. The tests save, read and delete through the
 * store, then look at the registry key, the file's text or a second store to see what was kept.
 * One test starts this same program again as a child, and the two pass values through the shared
 * folder. The helper functions that accept a null store are driven last.
 */
#include "library/LibraryLogging.h"
#include "library/SettingsAccess.h"
#include "library/clsOrvansRegistry.h"

#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sys/stat.h>

using orvanetalun::clsOrvansRegistry;

namespace {

// Members are built in the order declared, so dir_ has to stay ahead of the two ScopedEnv members
// whose values come from its path, and store_ comes last, once both folders are redirected.
// Destruction runs backwards, so the directory outlives its users.
class SettingsStoreTest : public testing::Test {
protected:
    SettingsStoreTest()
        : user_("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + "/config")),
          machine_("ORVANE_MACHINE_CONFIG_DIR", QFile::encodeName(dir_.path() + "/machine"))
    {
        store_.setAppName("Tessaline");
    }

    // Matches the application name given in the constructor; a test that renames store_ has to
    // build its own path, as ValuesReachAnotherProcess does.
    QString file() const { return registry::userRoot() + "/Tessaline.conf"; }

    QTemporaryDir dir_;
    testsupport::ScopedEnv user_;
    testsupport::ScopedEnv machine_;
    clsOrvansRegistry store_;
};

TEST_F(SettingsStoreTest, NamesAndSubKey)
{
    clsOrvansRegistry fresh;
    EXPECT_EQ(fresh.Company(), "Orvane");
    EXPECT_EQ(fresh.AppName(), "OrvaneTalunLibrary");
    EXPECT_EQ(fresh.SubKey(), "Software\\Orvane\\OrvaneTalunLibrary");

    struct Case {
        const char* company;
        const char* app;
        const char* section;
        const char* path;
    };
    // Blanks around company and application are trimmed, and a name with nothing left falls back
    // to its default, but the section is taken as given: " Data " keeps both blanks and "File\"
    // its trailing backslash.
    const Case cases[] = {
        {"Orvane", "Tessaline", "", "Software\\Orvane\\Tessaline"},
        {"Orvane", "Tessaline", "Settings", "Software\\Orvane\\Tessaline\\Settings"},
        {"  Acme  ", " Orvane TALUN Vova ", " Data ", "Software\\Acme\\Orvane TALUN Vova\\ Data "},
        {"", "", "Anim\\Seg", "Software\\Orvane\\OrvaneTalunLibrary\\Anim\\Seg"},
        {"   ", "Tessaline", "File\\", "Software\\Orvane\\Tessaline\\File\\"},
    };
    for (const Case& c : cases) {
        clsOrvansRegistry s;
        // Sets another company first, so the empty and blank rows prove that such a name brings
        // back the default instead of leaving the earlier value.
        s.setCompany("Elsewhere");
        s.setCompany(c.company);
        s.setAppName(c.app);
        EXPECT_EQ(s.SubKey(c.section), c.path) << c.company << "|" << c.app << "|" << c.section;
    }
}

TEST_F(SettingsStoreTest, MissingEmptyAndPresentValues)
{
    EXPECT_EQ(store_.GetSetting("File", "Load", "dflt"), "dflt");
    EXPECT_EQ(store_.GetSetting("File", "Load"), "");
    EXPECT_FALSE(QFile::exists(file())); // reading creates nothing

    // The save succeeds, yet an empty value reads like a missing one, so the caller gets the
    // default.
    EXPECT_TRUE(store_.SaveSetting("File", "Empty", ""));
    EXPECT_EQ(store_.GetSetting("File", "Empty", "dflt"), "dflt");
    EXPECT_TRUE(store_.SaveSetting("File", "Standard", "1"));
    EXPECT_EQ(store_.GetSetting("File", "Standard", "2"), "1");
    EXPECT_TRUE(QFile::exists(file()));

    // One value whatever the case of its name or section.
    EXPECT_TRUE(store_.SaveSetting("file", "load", "/a/"));
    EXPECT_TRUE(store_.SaveSetting("FILE", "Load", "/b/"));
    EXPECT_EQ(store_.GetSetting("File", "LOAD"), "/b/");
    registry::Key k;
    ASSERT_EQ(registry::Key::open(registry::Hive::CurrentUser, "Software\\Orvane\\Tessaline\\File", &k),
              registry::Status::Ok);
    QList<registry::NamedValue> values;
    ASSERT_EQ(k.values(&values), registry::Status::Ok);
    // Empty, Standard and load: the second save under another spelling changed the existing value,
    // which keeps its place and the spelling it was first saved with.
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[2].name, "load");

    // Saving an empty text hides an earlier value.
    EXPECT_TRUE(store_.SaveSetting("File", "Standard", ""));
    EXPECT_EQ(store_.GetSetting("File", "Standard", "2"), "2");
}

TEST_F(SettingsStoreTest, StarAndEmptyKeyAreTheDefaultValue)
{
    EXPECT_TRUE(store_.SaveSetting("File", "*", "star"));
    EXPECT_EQ(store_.GetSetting("File", "*"), "star");
    EXPECT_EQ(store_.GetSetting("File", ""), "star");
    EXPECT_TRUE(testsupport::readFile(file()).contains("\n@=star\n"));
    EXPECT_TRUE(store_.SaveSetting("File", "", "empty"));
    EXPECT_EQ(store_.GetSetting("File", "*"), "empty");
    EXPECT_EQ(store_.GetSetting("Slate", "*", "none"), "none");
}

TEST_F(SettingsStoreTest, NestedSectionsAndValuesOfTheProgramKey)
{
    EXPECT_TRUE(store_.SaveSetting("Anim\\Seg1\\Frames", "Count", "4"));
    EXPECT_EQ(store_.GetSetting("anim\\SEG1\\frames", "count"), "4");
    EXPECT_EQ(store_.GetSetting("Anim\\Seg1", "Count", "none"), "none");
    EXPECT_TRUE(store_.SaveSetting("", "Top", "t"));
    EXPECT_EQ(store_.GetSetting("", "Top"), "t");
    EXPECT_FALSE(store_.SaveSetting("Anim\\\\Seg", "x", "1")); // an empty level
}

TEST_F(SettingsStoreTest, DeleteSettingAndSections)
{
    ASSERT_TRUE(store_.SaveSetting("Crawl", "Speed", "3"));
    ASSERT_TRUE(store_.SaveSetting("Crawl", "Font", "Arial"));
    EXPECT_TRUE(store_.DeleteSetting("Crawl", "speed"));
    EXPECT_FALSE(store_.DeleteSetting("Crawl", "Speed"));
    EXPECT_FALSE(store_.DeleteSetting("Nowhere", "Speed"));
    EXPECT_EQ(store_.GetSetting("Crawl", "Font"), "Arial");

    EXPECT_TRUE(store_.DeleteSetting("crawl"));
    EXPECT_EQ(store_.GetSetting("Crawl", "Font", "gone"), "gone");
    EXPECT_FALSE(store_.DeleteSetting("Crawl"));

    ASSERT_TRUE(store_.SaveSetting("Data\\Inner", "x", "1"));
    EXPECT_FALSE(store_.DeleteSetting("Data")); // has a subkey
    EXPECT_EQ(store_.GetSetting("Data\\Inner", "x"), "1");
    EXPECT_TRUE(store_.DeleteSetting("Data\\Inner"));
    // Data never had a value of its own; saving to Data\Inner created it, and once the subkey is
    // gone it can be deleted.
    EXPECT_TRUE(store_.DeleteSetting("Data"));

    ASSERT_TRUE(store_.SaveSetting("File", "*", "d"));
    EXPECT_TRUE(store_.DeleteSetting("File", "*"));
    EXPECT_EQ(store_.GetSetting("File", "*", "none"), "none");
    EXPECT_FALSE(store_.DeleteSetting("")); // never the program's whole key
}

TEST_F(SettingsStoreTest, TextPassesThroughTheAnsiCodePage)
{
    // The letters U+0141 and U+017A and the ideograph have no place in the code page and come back
    // as question marks, while U+00F3 and the euro sign survive.
    const QString text = QString::fromUtf16(u"\u0141\u00F3d\u017A \u20AC5 \u65E5");
    EXPECT_TRUE(store_.SaveSetting("Slate", "Text", text));
    EXPECT_EQ(store_.GetSetting("Slate", "Text"), QString::fromUtf16(u"?\u00F3d? \u20AC5 ?"));
    EXPECT_TRUE(store_.SaveSetting("Slate", QString::fromUtf16(u"Na\u0142"), "1"));
    EXPECT_EQ(store_.GetSetting("Slate", "Na?"), "1");
    // A line break, an equals sign, brackets and a percent sign could be taken for the file's own
    // syntax; they have to come back unchanged.
    EXPECT_TRUE(store_.SaveSetting("Slate", "Multi", "a\r\nb=c [d] %e"));
    EXPECT_EQ(store_.GetSetting("Slate", "multi"), "a\r\nb=c [d] %e");
}

TEST_F(SettingsStoreTest, ValuesOutliveTheStoreAndOtherCompaniesStayApart)
{
    EXPECT_TRUE(store_.SaveSetting("Settings", "Platform", "7200"));
    clsOrvansRegistry other;
    EXPECT_EQ(other.GetSetting("Settings", "Platform", "none"), "none"); // the library's own key
    other.setAppName("Tessaline");
    EXPECT_EQ(other.GetSetting("Settings", "Platform"), "7200");
    other.setCompany("Acme");
    EXPECT_EQ(other.GetSetting("Settings", "Platform", "none"), "none");
    EXPECT_TRUE(other.SaveSetting("Settings", "Platform", "9"));
    EXPECT_EQ(store_.GetSetting("Settings", "Platform"), "7200");
}

// Run as a child process by ValuesReachAnotherProcess.
TEST(SettingsStoreChild, Save)
{
    const QByteArray root = qgetenv("ORVANE_STORE_CHILD_CONFIG");
    if (root.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", root);
    clsOrvansRegistry s;
    s.setAppName("Orvane TALUN Vova");
    EXPECT_EQ(s.GetSetting("Settings", "MainLeft"), "120");
    ASSERT_TRUE(s.SaveSetting("Settings", "MainTop", "240"));
}

TEST_F(SettingsStoreTest, ValuesReachAnotherProcess)
{
    store_.setAppName("Orvane TALUN Vova");
    ASSERT_TRUE(store_.SaveSetting("Settings", "MainLeft", "120"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The fixture has already put its temporary folder into XDG_CONFIG_HOME, so this hands that
    // folder on under the name that the child looks for.
    env.insert("ORVANE_STORE_CHILD_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SettingsStoreChild.Save"});
    ASSERT_TRUE(child.waitForFinished(2 * testsupport::kEventWaitMs));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    // This value can only come from the child. It also catches a child that skipped its test,
    // since a skip still exits with 0.
    EXPECT_EQ(store_.GetSetting("settings", "maintop"), "240");
    EXPECT_TRUE(QFile::exists(registry::userRoot() + "/Orvane TALUN Vova.conf"));
}

TEST_F(SettingsStoreTest, ReadOnlySettingsStillRead)
{
    ASSERT_TRUE(store_.SaveSetting("File", "Load", "/a/"));
    const QByteArray before = testsupport::readFile(file());
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0444), 0);
    // The folder is locked as well as the file, because a new file renamed over the old one needs
    // write permission on the folder alone. The mode is restored at the end so that the temporary
    // directory can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(registry::userRoot()).constData(), 0555), 0);
    EXPECT_EQ(store_.GetSetting("File", "Load"), "/a/");
    EXPECT_FALSE(store_.SaveSetting("File", "Load", "/b/"));
    EXPECT_FALSE(store_.DeleteSetting("File", "Load"));
    EXPECT_EQ(store_.GetSetting("File", "Load"), "/a/");
    EXPECT_EQ(testsupport::readFile(file()), before);
    ::chmod(QFile::encodeName(registry::userRoot()).constData(), 0700);
}

// Collects the debug lines written while it lives.
class DebugLines {
public:
    DebugLines() { previous_ = qInstallMessageHandler(&DebugLines::collect); }
    ~DebugLines() { qInstallMessageHandler(previous_); }
    // Static because a Qt message handler is a plain function without an object to reach. The list
    // therefore outlives each DebugLines and has to be cleared before a new collection.
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    // Takes messages of every type, not debug lines alone, so a count taken from the list includes
    // warnings too.
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); }
    QtMessageHandler previous_ = nullptr;
};

TEST_F(SettingsStoreTest, HelperPairReadsWithDefaultAndWrites)
{
    EXPECT_EQ(orvanetalun::readSetting(nullptr, "File", "Load", "/d/"), "/d/");
    EXPECT_FALSE(orvanetalun::writeSetting(nullptr, "File", "Load", "/a/"));
    EXPECT_EQ(orvanetalun::readSetting(&store_, "File", "Load", "/d/"), "/d/");
    EXPECT_EQ(orvanetalun::readSetting(&store_, "File", "Load"), "");
    EXPECT_TRUE(orvanetalun::writeSetting(&store_, "File", "Load", "/a/"));
    EXPECT_EQ(orvanetalun::readSetting(&store_, "File", "Load", "/d/"), "/a/");
    EXPECT_EQ(store_.GetSetting("File", "Load"), "/a/");
}

TEST_F(SettingsStoreTest, HelperPairTracesAFailingStoreAndGivesTheFallback)
{
    ASSERT_TRUE(orvanetalun::writeSetting(&store_, "File", "Load", "/a/"));
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(registry::userRoot()).constData(), 0555), 0);
    DebugLines::lines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.library.debug=true"));
    {
        DebugLines debug;
        EXPECT_FALSE(orvanetalun::writeSetting(&store_, "File", "Load", "/b/"));
        EXPECT_EQ(orvanetalun::readSetting(&store_, "File", "Load", "/d/"), "/a/");
        EXPECT_EQ(orvanetalun::readSetting(&store_, "File", "Save", "/d/"), "/d/");
    }
    QLoggingCategory::setFilterRules(QString());
    ::chmod(QFile::encodeName(registry::userRoot()).constData(), 0700);
    // One line for three calls: the failed write is traced, while reading a present value and a
    // missing one leave no trace.
    ASSERT_EQ(DebugLines::lines().size(), 1);
    EXPECT_TRUE(DebugLines::lines().front().startsWith("setting writing File/Load failed"))
        << DebugLines::lines().front().toStdString();
}

} // namespace

/*
 * Drives the registry layer against real files in a temporary directory and checks both the
 * returned statuses and the bytes on disk. The fixture points the user and machine roots there
 * through environment variables before a test body runs, and put and get open a fresh Key at each
 * call, so a value read back has not been carried over in a handle. Later tests cover HeldWrites,
 * a scope whose writes stay in memory and are merged into the file when it ends. The RegistryChild
 * tests are bodies for child processes: a RegistryTest case starts this same executable with a
 * filter that selects one and hands over its input in environment variables.
 */
#include "platform/registry/Registry.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using registry::Hive;
using registry::Key;
using registry::NamedValue;
using registry::Status;

namespace {

// The two levels below Software pick the file, and what follows picks the section in it. This key
// is therefore the top of Tessaline.conf, and kApp + "\\Texts" is its section [Texts].
const QString kApp = QStringLiteral("Software\\Orvane\\Tessaline");

// Each test gets empty user and machine trees.
class RegistryTest : public testing::Test {
protected:
    RegistryTest()
        : user_("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + "/config")),
          machine_("ORVANE_MACHINE_CONFIG_DIR", QFile::encodeName(dir_.path() + "/machine"))
    {}

    // Folds the outcome into one string so that a test can compare it in one line. A failed open
    // of whatever status gives "<no key>", a failed read "<missing>", and a value that is present
    // but empty gives "". It opens and never creates, so asking for an absent key leaves it
    // absent.
    static QString get(const QString& path, const QString& name, Hive hive = Hive::CurrentUser)
    {
        Key k;
        if (Key::open(hive, path, &k) != Status::Ok)
            return QStringLiteral("<no key>");
        QString data;
        return k.value(name, &data) == Status::Ok ? data : QStringLiteral("<missing>");
    }

    // Creates the key with its missing levels first, so a test can write into an empty tree. A
    // failure of either step comes back as the same kind of status, so the caller cannot tell
    // which of the two refused.
    static Status put(const QString& path, const QString& name, const QString& data)
    {
        Key k;
        const Status s = Key::create(Hive::CurrentUser, path, &k);
        return s == Status::Ok ? k.setValue(name, data) : s;
    }

    // Writes past the registry layer, as another program would. Opening with WriteOnly truncates
    // the existing file and keeps its inode, unlike the renames some tests use. The assertion
    // inside leaves only this function, so the calling test goes on after a failure here.
    static void writeText(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Has to stay the first member: the constructor builds the other two from its path, and
    // members are initialised in the order of declaration. It is also destroyed last, after both
    // environment settings.
    QTemporaryDir dir_;
    testsupport::ScopedEnv user_;
    testsupport::ScopedEnv machine_;
};

TEST_F(RegistryTest, RootsFollowTheEnvironment)
{
    EXPECT_EQ(registry::userRoot(), dir_.path() + "/config/Orvane");
    EXPECT_EQ(registry::machineRoot(), dir_.path() + "/machine");
    // Levels below the program do not change the file: File\Sub is a section inside
    // Tessaline.conf.
    EXPECT_EQ(registry::filePathFor(Hive::CurrentUser, kApp + "\\File\\Sub"),
              dir_.path() + "/config/Orvane/Tessaline.conf");
    // Another company gets a folder of its own under companies, while the programs of Orvane lie
    // directly in the user root.
    EXPECT_EQ(registry::filePathFor(Hive::CurrentUser, "Software\\Acme\\Tool"),
              dir_.path() + "/config/Orvane/companies/Acme/Tool.conf");
    // A company without a program has no file behind it, and the empty path says so.
    EXPECT_TRUE(registry::filePathFor(Hive::CurrentUser, "Software\\Orvane").isEmpty());
}

TEST_F(RegistryTest, CreateMakesEveryLevelAndNamesIgnoreCase)
{
    Key k;
    EXPECT_EQ(Key::open(Hive::CurrentUser, kApp + "\\File", &k), Status::NotFound);
    // Creating the deepest level makes File and Deep as well, and the file exists as soon as the
    // call returns, even though no value was set.
    ASSERT_EQ(Key::create(Hive::CurrentUser, kApp + "\\File\\Deep\\Er", &k), Status::Ok);
    EXPECT_TRUE(QFile::exists(registry::userRoot() + "/Tessaline.conf"));

    // Another spelling reaches the same keys; the first spelling stays.
    ASSERT_EQ(Key::create(Hive::CurrentUser, "SOFTWARE\\orvane\\TESSALINE\\file\\DEEP", &k), Status::Ok);
    ASSERT_EQ(Key::open(Hive::CurrentUser, "software\\ORVANE\\tessaline", &k), Status::Ok);
    QStringList names;
    ASSERT_EQ(k.subkeyNames(&names), Status::Ok);
    // One entry shows that the create with "file" found File. Had case counted, a second sibling
    // would be listed here.
    EXPECT_EQ(names, QStringList{"File"});
    ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\File", &k), Status::Ok);
    ASSERT_EQ(k.subkeyNames(&names), Status::Ok);
    EXPECT_EQ(names, QStringList{"Deep"});

    // The levels above the files.
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Orvane", &k), Status::Ok);
    ASSERT_EQ(k.subkeyNames(&names), Status::Ok);
    EXPECT_EQ(names, QStringList{"Tessaline"});
    // A company key can be opened and listed, but there is no file in which it could keep a value.
    EXPECT_EQ(k.setValue("x", "y"), Status::AccessDenied);

    // An empty level in the middle of a path is an invalid name, while a single backslash at the
    // end is accepted.
    EXPECT_EQ(Key::create(Hive::CurrentUser, kApp + "\\\\File", &k), Status::InvalidName);
    EXPECT_EQ(Key::open(Hive::CurrentUser, kApp + "\\File\\", &k), Status::Ok);
    // This path does not start at Software, so no settings file corresponds to it and the create
    // is refused.
    EXPECT_EQ(Key::create(Hive::CurrentUser, "Control Panel\\Desktop", &k), Status::AccessDenied);
}

TEST_F(RegistryTest, ValuesMissingEmptyPresentAndDefault)
{
    ASSERT_EQ(put(kApp + "\\File", "Load", "/home/u/"), Status::Ok);
    ASSERT_EQ(put(kApp + "\\File", "Empty", ""), Status::Ok);
    // The empty name addresses the default value of the key. It is a value of its own, apart from
    // the one named Empty, whose data is empty.
    ASSERT_EQ(put(kApp + "\\File", "", "the default"), Status::Ok);

    EXPECT_EQ(get(kApp + "\\File", "Load"), "/home/u/");
    EXPECT_EQ(get(kApp + "\\File", "LOAD"), "/home/u/");
    // Empty data counts as present: the read succeeds, where an absent name gives "<missing>".
    EXPECT_EQ(get(kApp + "\\File", "Empty"), "");
    EXPECT_EQ(get(kApp + "\\File", "Never"), "<missing>");
    EXPECT_EQ(get(kApp + "\\File", ""), "the default");
    EXPECT_EQ(get(kApp + "\\Slate", "Load"), "<no key>");

    // Writing under another case replaces the value and keeps the first name.
    ASSERT_EQ(put(kApp + "\\File", "load", "/tmp/"), Status::Ok);
    Key k;
    ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\File", &k), Status::Ok);
    QList<NamedValue> values;
    ASSERT_EQ(k.values(&values), Status::Ok);
    // Three and not four, because "load" updated the value Load where it stood. Its place in the
    // order is kept too, so it still comes first.
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].name, "Load");
    EXPECT_EQ(values[0].data, "/tmp/");
    EXPECT_EQ(values[1].name, "Empty");
    EXPECT_EQ(values[2].name, "");
}

TEST_F(RegistryTest, EnumerationOrderIsStable)
{
    // Mixed case and a shuffled order make sure that neither the order of creation nor a plain
    // comparison of character codes gives the expected list.
    for (const char* s : {"Slate", "anim", "File", "ACLK", "settings"})
        ASSERT_EQ(put(kApp + "\\" + s, "v", "1"), Status::Ok);
    for (const char* v : {"zeta", "Alpha", "mid"})
        ASSERT_EQ(put(kApp + "\\File", v, "1"), Status::Ok);
    Key k;
    ASSERT_EQ(Key::open(Hive::CurrentUser, kApp, &k), Status::Ok);
    QStringList names;
    ASSERT_EQ(k.subkeyNames(&names), Status::Ok);
    // Subkeys come sorted without regard to case. By character code the list would be ACLK, File,
    // Slate, anim, settings.
    EXPECT_EQ(names, (QStringList{"ACLK", "anim", "File", "settings", "Slate"}));
    ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\File", &k), Status::Ok);
    QList<NamedValue> values;
    ASSERT_EQ(k.values(&values), Status::Ok);
    QStringList valueNames;
    for (const auto& v : values)
        valueNames << v.name;
    // Values are not sorted but keep the order in which they were first written. The first loop
    // put v into File, so it precedes the three from the second loop.
    EXPECT_EQ(valueNames, (QStringList{"v", "zeta", "Alpha", "mid"}));
}

TEST_F(RegistryTest, AnyTextSurvivesTheFile)
{
    // Each text touches something the file format or its encoding could trip over: blanks at the
    // ends, the separator, section brackets, comment signs, the sign for the default value,
    // percent escapes, line ends and a null character. The lone surrogate 0xD800 has no valid
    // UTF-8 form, so it cannot simply be encoded like other text.
    const QString texts[] = {
        "",
        " ",
        "  lead",
        "trail  ",
        "a=b",
        "=",
        "[Section]",
        "#not a comment",
        ";semi",
        "@",
        "@at",
        "100%",
        "%41",
        "C:\\Logos\\",
        "two\nlines",
        "cr\r\nlf",
        "tab\there",
        QString(QChar(0)),
        QString::fromUtf16(u"caf\u00E9 \u20AC \u65E5"),
        QString(QChar(0xD800)) + "x",
        "\\",
        "[",
        "]",
    };
    int i = 0;
    for (const QString& t : texts) {
        // The text as a value, and as the name of a value and of a key.
        ASSERT_EQ(put(kApp + "\\Texts", QStringLiteral("v%1").arg(i), t), Status::Ok);
        // As a name the empty text would mean the default value, and as a key it would be an empty
        // level, so it is tried only as data.
        if (!t.isEmpty()) {
            ASSERT_EQ(put(kApp + "\\Names", t, QString::number(i)), Status::Ok);
            // A backslash separates levels, so a text containing one cannot be the name of a
            // single key.
            if (!t.contains(u'\\')) {
                ASSERT_EQ(put(kApp + "\\Keys\\" + t, "n", QString::number(i)), Status::Ok);
            }
        }
        ++i;
    }
    // Reading starts only after all texts are written. A text that broke the syntax would then
    // also damage its neighbours, and the loop would notice that.
    i = 0;
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(get(kApp + "\\Texts", QStringLiteral("v%1").arg(i)), t);
        if (!t.isEmpty()) {
            EXPECT_EQ(get(kApp + "\\Names", t), QString::number(i));
            if (!t.contains(u'\\')) {
                EXPECT_EQ(get(kApp + "\\Keys\\" + t, "n"), QString::number(i));
            }
        }
        ++i;
    }
    // Plain values stay readable in the file.
    const QByteArray file = testsupport::readFile(registry::userRoot() + "/Tessaline.conf");
    EXPECT_TRUE(file.contains("\n[Texts]\n"));
    // Counting from 0, text 13 is the path and text 14 the one with a line feed. Backslashes are
    // written as they are, while the line feed becomes %0A, its code in hexadecimal, because a
    // real one would end the entry. The surrounding line feeds in the pattern make it match a
    // whole line.
    EXPECT_TRUE(file.contains("\nv13=C:\\Logos\\\n"));
    EXPECT_TRUE(file.contains("\nv14=two%0Alines\n"));
}

TEST_F(RegistryTest, NamesAndValuesStartingWithAByteOrderMarkSurviveTheFile)
{
    // The first value of a new file is its first line, where a reader drops a byte-order mark.
    const QString bom(QChar(0xFEFF));
    // Values of the program's own key stand before any section heading, which is what places this
    // one at the very start of the file.
    ASSERT_EQ(put(kApp, bom + "Name", "first"), Status::Ok);
    ASSERT_EQ(put(kApp, bom, bom + "value"), Status::Ok);
    ASSERT_EQ(put(kApp + "\\" + bom + "Key", bom, "in a key"), Status::Ok);
    EXPECT_EQ(get(kApp, bom + "Name"), "first");
    // If the mark were lost on the way through the file, the value would turn up under the plain
    // name.
    EXPECT_EQ(get(kApp, "Name"), "<missing>");
    EXPECT_EQ(get(kApp, bom), bom + "value");
    EXPECT_EQ(get(kApp + "\\" + bom + "Key", bom), "in a key");
}

TEST_F(RegistryTest, AFileChangedByAnotherProgramIsReadAfresh)
{
    const QString path = registry::userRoot() + "/Tessaline.conf";
    writeText(path, "[S]\nName=one\n");
    // This first read matters for the steps below: it gives the layer a tree of the file to
    // remember, which each later change has to make invalid.
    EXPECT_EQ(get(kApp + "\\S", "Name"), "one");

    // Rewritten in place with as many bytes; its time a second on, so that the
    // clock's resolution plays no part.
    writeText(path, "[S]\nName=two\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(1), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(get(kApp + "\\S", "Name"), "two");

    // Replaced by another file.
    writeText(path + ".new", "[S]\nName=three\n");
    // The rename puts a different file under the same name, so this change differs in kind from
    // the rewrite in place above.
    ASSERT_TRUE(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
    EXPECT_EQ(get(kApp + "\\S", "Name"), "three");

    ASSERT_TRUE(QFile::remove(path));
    // With the file gone its keys are gone as well, and the tree from the last read must not
    // answer in its place.
    EXPECT_EQ(get(kApp + "\\S", "Name"), "<no key>");
}

TEST_F(RegistryTest, AWriteBuildsOnTheFileAsAnotherProgramLeftIt)
{
    // The tree known from earlier reads and writes stands for the file only while it is
    // that file: a write after another program's change keeps the change.
    const QString path = registry::userRoot() + "/Tessaline.conf";
    ASSERT_EQ(put(kApp + "\\S", "Mine", "1"), Status::Ok);
    EXPECT_EQ(put(kApp + "\\S", "Mine", "1"), Status::Ok); // nothing to change
    EXPECT_EQ(get(kApp + "\\S", "Mine"), "1");

    // The bytes are taken from the file itself, so that the edit below alters one digit and leaves
    // the layout and the length as the layer wrote them.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Rewritten in place with as many bytes, its time a second on; then replaced.
    QByteArray inPlace = before;
    inPlace.replace("Mine=1", "Mine=2");
    writeText(path, inPlace);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(1), QFileDevice::FileModificationTime));
    }
    // The write goes to another value on purpose. Built on the remembered tree, it would put
    // Mine=1 back into the file, and the next line would read 1.
    ASSERT_EQ(put(kApp + "\\S", "Other", "a"), Status::Ok);
    EXPECT_EQ(get(kApp + "\\S", "Mine"), "2");

    writeText(path + ".new", "[S]\nMine=3\nOther=a\n");
    ASSERT_TRUE(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
    // The replaced file already holds Other=a, so this call has nothing to change. The one after
    // it does write, and must start from the file with Mine=3.
    EXPECT_EQ(put(kApp + "\\S", "Other", "a"), Status::Ok);
    ASSERT_EQ(put(kApp + "\\S", "Last", "z"), Status::Ok);
    EXPECT_EQ(get(kApp + "\\S", "Mine"), "3");
    EXPECT_EQ(get(kApp + "\\S", "Other"), "a");
    EXPECT_EQ(get(kApp + "\\S", "Last"), "z");
}

TEST_F(RegistryTest, ReadsAHandWrittenFileAndKeepsWhatItDoesNotKnow)
{
    const QString path = registry::userRoot() + "/Tessaline.conf";
    // Covers what an editor may leave behind: both kinds of line end, blanks around the name and
    // the data, a line without a separator, and one name twice in different case.
    writeText(path, "# my notes\r\n"
                    "[File]\r\n"
                    "  Standard = 2  \r\n"
                    "@=dflt\r\n"
                    "this line means nothing\r\n"
                    "[File\\Sub]\n"
                    "Zoom=1\n"
                    "zoom=0\n");
    // The blanks around the equals sign and at the end of the line belong to neither the name nor
    // the data, and the carriage return is dropped too.
    EXPECT_EQ(get(kApp + "\\File", "standard"), "2");
    EXPECT_EQ(get(kApp + "\\File", ""), "dflt");
    EXPECT_EQ(get(kApp + "\\File\\Sub", "Zoom"), "0"); // the later line wins

    // Adding a value writes the file anew, so the comment and the line without meaning have to be
    // carried over from the old text.
    ASSERT_EQ(put(kApp + "\\File", "Page", "3"), Status::Ok);
    const QByteArray after = testsupport::readFile(path);
    EXPECT_TRUE(after.contains("# my notes"));
    EXPECT_TRUE(after.contains("this line means nothing"));
    EXPECT_EQ(get(kApp + "\\File", "Standard"), "2");
    EXPECT_EQ(get(kApp + "\\File", "Page"), "3");

    // Text that is not UTF-8 is read as Windows-1252.
    writeText(registry::userRoot() + "/Other.conf", "[S]\nName=caf\xE9 \x80\n");
    // The byte 0xE9 followed by a blank is not valid UTF-8, which leads to the other reading.
    // There 0xE9 is the accented e and 0x80 the euro sign.
    EXPECT_EQ(get("Software\\Orvane\\Other\\S", "Name"), QString::fromUtf16(u"caf\u00E9 \u20AC"));
}

TEST_F(RegistryTest, DeleteValuesAndKeys)
{
    ASSERT_EQ(put(kApp + "\\Crawl", "Speed", "3"), Status::Ok);
    ASSERT_EQ(put(kApp + "\\Data\\Inner", "x", "1"), Status::Ok);
    Key app;
    ASSERT_EQ(Key::open(Hive::CurrentUser, kApp, &app), Status::Ok);

    Key crawl;
    ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\Crawl", &crawl), Status::Ok);
    EXPECT_EQ(crawl.deleteValue("SPEED"), Status::Ok);
    EXPECT_EQ(crawl.deleteValue("Speed"), Status::NotFound);
    EXPECT_EQ(get(kApp + "\\Crawl", "Speed"), "<missing>");

    EXPECT_EQ(app.deleteSubkey("crawl"), Status::Ok);
    // The handle outlives its key. Using it reports NotFound and does not bring the key back, as
    // the next line confirms.
    EXPECT_EQ(crawl.deleteValue("x"), Status::NotFound);
    EXPECT_EQ(app.deleteSubkey("Crawl"), Status::NotFound);
    // A key with subkeys is refused and left whole, so a tree has to be removed from the bottom
    // up.
    EXPECT_EQ(app.deleteSubkey("Data"), Status::HasSubkeys);
    EXPECT_EQ(get(kApp + "\\Data\\Inner", "x"), "1");
    // The argument may be a path of several levels. Inner still holds the value x, so values do
    // not prevent a removal, only subkeys do.
    EXPECT_EQ(app.deleteSubkey("Data\\Inner"), Status::Ok);
    EXPECT_EQ(app.deleteSubkey("Data"), Status::Ok);

    // The program's key itself is its file.
    EXPECT_EQ(Key::remove(Hive::CurrentUser, kApp), Status::Ok);
    EXPECT_FALSE(QFile::exists(registry::userRoot() + "/Tessaline.conf"));
    EXPECT_EQ(Key::open(Hive::CurrentUser, kApp, &app), Status::NotFound);
}

TEST_F(RegistryTest, MachineTreeIsReadOnly)
{
    const QString path = registry::machineRoot() + "/Tessaline.conf";
    // Top stands before the first heading and so belongs to the program's key, while Platform
    // belongs to Settings.
    writeText(path, "Top=1\n[Settings]\nPlatform=7200\n");
    const QByteArray before = testsupport::readFile(path);

    EXPECT_EQ(get("SOFTWARE\\Orvane\\Tessaline\\Settings", "Platform", Hive::LocalMachine), "7200");
    EXPECT_EQ(get(kApp + "\\Settings", "Platform"), "<no key>"); // not the user's tree
    Key k;
    ASSERT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Orvane\\Tessaline\\Settings", &k), Status::Ok);
    EXPECT_EQ(k.setValue("Platform", "7300"), Status::AccessDenied);
    EXPECT_EQ(k.deleteValue("Platform"), Status::AccessDenied);
    // The key does not exist, yet the answer is a refusal and not NotFound: nothing may be created
    // in this hive.
    EXPECT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Orvane\\Tessaline\\New", &k), Status::AccessDenied);
    EXPECT_EQ(Key::remove(Hive::LocalMachine, "SOFTWARE\\Orvane\\Tessaline\\Settings"), Status::AccessDenied);
    EXPECT_EQ(testsupport::readFile(path), before);
    // Opening a machine key that no file provides is an ordinary miss, reported apart from a
    // refused write.
    EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Ole", &k), Status::NotFound);
}

TEST_F(RegistryTest, ReadOnlyFileStillReadsAndRefusesWrites)
{
    ASSERT_EQ(put(kApp + "\\File", "Load", "/a/"), Status::Ok);
    const QString file = registry::userRoot() + "/Tessaline.conf";
    const QByteArray before = testsupport::readFile(file);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    // Replacing a file by a rename needs write permission on the folder and not on the file. Both
    // are taken away here, and the end of the test gives back only the folder's.
    ASSERT_EQ(::chmod(QFile::encodeName(registry::userRoot()).constData(), 0555), 0);

    EXPECT_EQ(get(kApp + "\\File", "Load"), "/a/");
    EXPECT_EQ(put(kApp + "\\File", "Load", "/b/"), Status::AccessDenied);
    EXPECT_EQ(Key::remove(Hive::CurrentUser, kApp + "\\File"), Status::AccessDenied);
    EXPECT_EQ(testsupport::readFile(file), before);

    ::chmod(QFile::encodeName(registry::userRoot()).constData(), 0755);
    // With the folder writable again the file's own read-only flag still holds.
    EXPECT_EQ(put(kApp + "\\File", "Load", "/b/"), Status::AccessDenied);
    EXPECT_EQ(testsupport::readFile(file), before);
}

TEST_F(RegistryTest, FailedWriteLeavesTheOldFile)
{
    ASSERT_EQ(put(kApp + "\\File", "Load", "/a/"), Status::Ok);
    const QString file = registry::userRoot() + "/Tessaline.conf";
    const QByteArray before = testsupport::readFile(file);

    // The lock cannot be taken: a folder stands where the lock file belongs.
    ASSERT_TRUE(QFile::remove(registry::userRoot() + "/.lock"));
    ASSERT_TRUE(QDir().mkdir(registry::userRoot() + "/.lock"));
    EXPECT_EQ(put(kApp + "\\File", "Load", "/b/"), Status::IoError);
    EXPECT_EQ(testsupport::readFile(file), before);
    ASSERT_TRUE(QDir().rmdir(registry::userRoot() + "/.lock"));

    // The folder takes no new file (permissions bind only a user other than root).
    if (geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(registry::userRoot()).constData(), 0555), 0);
        // The settings file itself is writable, so the result is IoError. AccessDenied is the
        // answer when the file's own mode forbids writing, as in the test before.
        EXPECT_EQ(put(kApp + "\\File", "Load", "/b/"), Status::IoError);
        EXPECT_EQ(testsupport::readFile(file), before);
        ::chmod(QFile::encodeName(registry::userRoot()).constData(), 0700);
    }

    // The replacement cannot be written: the file's folder is a file.
    writeText(registry::userRoot() + "/companies", "not a folder");
    // This path needs the folder companies/Acme, which cannot be made below a plain file. The
    // program's own file is not affected, and the next write to it succeeds.
    EXPECT_EQ(put("Software\\Acme\\Tool\\S", "v", "1"), Status::IoError);
    EXPECT_EQ(put(kApp + "\\File", "Load", "/c/"), Status::Ok);
    EXPECT_EQ(get(kApp + "\\File", "Load"), "/c/");
}

// Settings files hold passwords: a new one is owner-only whatever the umask,
// and an existing file keeps the mode it has.
TEST_F(RegistryTest, NewSettingsFileIsOwnerOnlyAndAnExistingModeIsKept)
{
    // With this mask a file created with the usual 0666 would end up as 0644, so finding 0600
    // below shows that the mode was set on purpose. The mask belongs to the whole process, so the
    // old one is put back at the end.
    const mode_t old = ::umask(022);
    ASSERT_EQ(put(kApp + "\\File", "FTPPassword", "plom"), Status::Ok);
    const QString file = registry::userRoot() + "/Tessaline.conf";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // 0640 differs both from the 0600 of a new file and from the 0644 the mask would give, so
    // finding it after the next write proves it was taken over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_EQ(put(kApp + "\\File", "FTPPassword", "other"), Status::Ok);
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(get(kApp + "\\File", "FTPPassword"), "other");
    ::umask(old);
}

// Held writes: what a program reads is what it wrote, the file gets it once at the end, built
// on the file as another program left it.
TEST_F(RegistryTest, HeldWritesReachTheFileOnceAtTheEnd)
{
    const QString file = registry::userRoot() + "/Tessaline.conf";
    ASSERT_EQ(put(kApp + "\\S", "Kept", "old"), Status::Ok);
    const QByteArray before = testsupport::readFile(file);
    {
        // From here to the end of the block, writes stay in memory. Reads through the layer see
        // them, but the file does not.
        registry::HeldWrites held;
        ASSERT_EQ(put(kApp + "\\S", "Kept", "new"), Status::Ok);
        ASSERT_EQ(put(kApp + "\\S", "Gone", "x"), Status::Ok);
        ASSERT_EQ(put(kApp + "\\T\\Deep", "A", "1"), Status::Ok);
        Key gone;
        ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\S", &gone), Status::Ok);
        // The value exists only among the held writes, so the deletion has to find it there.
        EXPECT_EQ(gone.deleteValue("Gone"), Status::Ok);
        EXPECT_EQ(get(kApp + "\\S", "Kept"), "new");
        EXPECT_EQ(get(kApp + "\\S", "Gone"), "<missing>");
        EXPECT_EQ(get(kApp + "\\T\\Deep", "A"), "1");
        Key t;
        ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\T", &t), Status::Ok);
        QStringList subkeys;
        ASSERT_EQ(t.subkeyNames(&subkeys), Status::Ok);
        EXPECT_EQ(subkeys, QStringList{"Deep"});
        // Sets, a deletion and a new key have all been held by now, and not a byte of the file has
        // changed.
        EXPECT_EQ(testsupport::readFile(file), before);

        // Meanwhile another program adds a value and deletes a key held values go to.
        QByteArray other = before;
        // The file's only section is S, so a line added at its end becomes a value of S.
        other.append("Theirs=2\n");
        writeText(file + ".new", other);
        ASSERT_EQ(::rename(QFile::encodeName(file + ".new").constData(), QFile::encodeName(file).constData()), 0);
    }
    EXPECT_EQ(get(kApp + "\\S", "Kept"), "new");
    EXPECT_EQ(get(kApp + "\\S", "Gone"), "<missing>");
    EXPECT_EQ(get(kApp + "\\S", "Theirs"), "2");
    EXPECT_EQ(get(kApp + "\\T\\Deep", "A"), "1");
    EXPECT_TRUE(testsupport::readFile(file).contains("Kept=new"));
}

TEST_F(RegistryTest, HeldWritesOnAKeyAnotherProgramDeletedAreDropped)
{
    const QString file = registry::userRoot() + "/Tessaline.conf";
    ASSERT_EQ(put(kApp + "\\Old", "V", "1"), Status::Ok);
    Key old;
    ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\Old", &old), Status::Ok);
    {
        registry::HeldWrites held;
        // Uses a handle opened before the hold, so this changes a key that was already in the
        // file. The put that follows creates its key during the hold, and that difference decides
        // what happens to each at the end.
        ASSERT_EQ(old.setValue("V", "2"), Status::Ok);
        ASSERT_EQ(put(kApp + "\\New", "W", "3"), Status::Ok);
        // The new content has neither Old nor New. At the end of the hold Old counts as deleted by
        // the other program and stays away, while New is created together with its value.
        writeText(file, "[Other]\nX=9\n");
    }
    EXPECT_EQ(get(kApp + "\\Old", "V"), "<no key>");
    EXPECT_EQ(get(kApp + "\\New", "W"), "3");
    EXPECT_EQ(get(kApp + "\\Other", "X"), "9");
}

TEST_F(RegistryTest, HeldWritesNestFlushAndGiveWayToRemovals)
{
    const QString file = registry::userRoot() + "/Tessaline.conf";
    {
        registry::HeldWrites outer;
        {
            registry::HeldWrites inner;
            ASSERT_EQ(put(kApp + "\\S", "A", "1"), Status::Ok);
        }
        EXPECT_FALSE(QFile::exists(file)); // the outer one still holds
        // A flush writes what is held so far without ending the hold, so the puts after it are
        // held again.
        EXPECT_EQ(registry::flushHeldWrites(), Status::Ok);
        EXPECT_TRUE(testsupport::readFile(file).contains("A=1"));

        ASSERT_EQ(put(kApp + "\\S", "B", "2"), Status::Ok);
        ASSERT_EQ(put(kApp + "\\R", "C", "3"), Status::Ok);
        // A removal works on the file: what is held is written first.
        EXPECT_EQ(Key::remove(Hive::CurrentUser, kApp + "\\R"), Status::Ok);
        EXPECT_TRUE(testsupport::readFile(file).contains("B=2"));
        EXPECT_EQ(get(kApp + "\\R", "C"), "<no key>");

        // The programs of a company are the files on the disk.
        ASSERT_EQ(put("Software\\Orvane\\Other\\S", "D", "4"), Status::Ok);
        Key company;
        ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Orvane", &company), Status::Ok);
        QStringList programs;
        ASSERT_EQ(company.subkeyNames(&programs), Status::Ok);
        // Other was held only in memory until the listing. Its appearance shows that the listing
        // also writes the held values first.
        EXPECT_EQ(programs, (QStringList{"Other", "Tessaline"}));
    }
    EXPECT_EQ(get(kApp + "\\S", "B"), "2");
}

TEST_F(RegistryTest, HeldWritesToAReadOnlyFileAreRefusedAtOnce)
{
    ASSERT_EQ(put(kApp + "\\File", "Load", "/a/"), Status::Ok);
    const QString file = registry::userRoot() + "/Tessaline.conf";
    const QByteArray before = testsupport::readFile(file);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    {
        registry::HeldWrites held;
        // The refusal has to come from the call itself, because the end of the scope has no status
        // to return.
        EXPECT_EQ(put(kApp + "\\File", "Load", "/b/"), Status::AccessDenied);
        // The refused data must not stay behind in memory, where a read during the hold would find
        // it.
        EXPECT_EQ(get(kApp + "\\File", "Load"), "/a/");
    }
    EXPECT_EQ(testsupport::readFile(file), before);
}

// Run as another program by HeldWritesKeepTheValuesAnotherProgramWroteMeanwhile: sets or
// deletes the values it is given ("name=value", "name" alone deletes).
TEST(RegistryChild, SetValues)
{
    const QByteArray root = qgetenv("ORVANE_REGISTRY_CHILD_CONFIG");
    // In an ordinary run of all tests the variable is not set, and the body is skipped.
    if (root.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", root);
    Key k;
    ASSERT_EQ(Key::create(Hive::CurrentUser, kApp + "\\S", &k), Status::Ok);
    // Changes are separated by semicolons and applied in order. "Set=theirs;Deleted" first sets
    // Set to theirs and then deletes Deleted, which must exist or the child fails.
    for (const QString& change : qEnvironmentVariable("ORVANE_REGISTRY_CHILD_VALUES").split(u';')) {
        const qsizetype eq = change.indexOf(u'=');
        if (eq < 0)
            ASSERT_EQ(k.deleteValue(change), Status::Ok);
        else
            ASSERT_EQ(k.setValue(change.left(eq), change.mid(eq + 1)), Status::Ok);
    }
}

// While this program holds its writes, another one sets and deletes values it also changes:
// theirs stay; the values only this program changed get its last value.
TEST_F(RegistryTest, HeldWritesKeepTheValuesAnotherProgramWroteMeanwhile)
{
    ASSERT_EQ(put(kApp + "\\S", "Set", "old"), Status::Ok);
    ASSERT_EQ(put(kApp + "\\S", "Deleted", "old"), Status::Ok);
    ASSERT_EQ(put(kApp + "\\S", "Mine", "old"), Status::Ok);
    ASSERT_EQ(put(kApp + "\\S", "DeletedHere", "old"), Status::Ok);
    ASSERT_EQ(put(kApp + "\\S", "Same", "old"), Status::Ok);
    {
        registry::HeldWrites held;
        // Each name is written twice. What the end of the hold compares with the file is the value
        // from before the hold, "old", and not the intermediate "first".
        for (const char* name : {"Set", "Deleted", "Mine", "New", "Same"}) {
            ASSERT_EQ(put(kApp + "\\S", name, "first"), Status::Ok);
            ASSERT_EQ(put(kApp + "\\S", name, "mine"), Status::Ok);
        }
        Key k;
        ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\S", &k), Status::Ok);
        ASSERT_EQ(k.deleteValue("DeletedHere"), Status::Ok);

        // It has to be a real second process: the hold lives in this process, so a put made here
        // would only join the held writes.
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANE_REGISTRY_CHILD_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
        // Mine is left out, so only this program changes it. Same is written back to the value it
        // had before the hold, and DeletedHere is set by the child after being deleted here.
        env.insert("ORVANE_REGISTRY_CHILD_VALUES", "Set=theirs;Deleted;New=theirs;Same=old;DeletedHere=theirs");
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistryChild.SetValues"});
        // The child must be done before the block ends. Otherwise its writes could land after the
        // merge, and the test would no longer show how the two are combined.
        ASSERT_TRUE(other.waitForFinished(2 * testsupport::kEventWaitMs));
        ASSERT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
        EXPECT_EQ(get(kApp + "\\S", "Set"), "mine"); // this program reads its own while it holds
    }
    // At the end a value counts as changed by the other program when the file differs from what it
    // held before. Set went from old to theirs and is kept, while Same is still old and receives
    // mine.
    EXPECT_EQ(get(kApp + "\\S", "Set"), "theirs");
    EXPECT_EQ(get(kApp + "\\S", "Deleted"), "<missing>");
    EXPECT_EQ(get(kApp + "\\S", "New"), "theirs");
    EXPECT_EQ(get(kApp + "\\S", "DeletedHere"), "theirs");
    EXPECT_EQ(get(kApp + "\\S", "Mine"), "mine");
    EXPECT_EQ(get(kApp + "\\S", "Same"), "mine"); // set again to the value seen: nobody changed it
}

// A value written now is on the disk at once while the rest stays held; reads see both, and
// the end of the hold keeps it.
TEST_F(RegistryTest, AValueWrittenNowReachesTheDiskWhileTheRestIsHeld)
{
    const QString file = registry::userRoot() + "/Tessaline.conf";
    {
        registry::HeldWrites held;
        ASSERT_EQ(put(kApp + "\\Held", "A", "1"), Status::Ok);
        Key k;
        // The new levels are held like values, so creating them makes no file yet.
        ASSERT_EQ(Key::create(Hive::CurrentUser, kApp + "\\Settings\\Deep", &k), Status::Ok);
        EXPECT_FALSE(QFile::exists(file));
        // The key itself exists only in memory at this point, so writing the value now must also
        // put its levels into the file, without taking the held value A along.
        ASSERT_EQ(k.setValueNow("Key", "secret"), Status::Ok);
        const QByteArray now = testsupport::readFile(file);
        EXPECT_TRUE(now.contains("Key=secret")) << now.toStdString();
        EXPECT_FALSE(now.contains("A=1")) << now.toStdString();
        EXPECT_EQ(get(kApp + "\\Settings\\Deep", "Key"), "secret");
        EXPECT_EQ(get(kApp + "\\Held", "A"), "1");
        // The key goes on taking held writes after the immediate one. The end of the hold has to
        // add Later and leave Key in place.
        ASSERT_EQ(put(kApp + "\\Settings\\Deep", "Later", "2"), Status::Ok);
    }
    EXPECT_EQ(get(kApp + "\\Settings\\Deep", "Key"), "secret");
    EXPECT_EQ(get(kApp + "\\Settings\\Deep", "Later"), "2");
    EXPECT_EQ(get(kApp + "\\Held", "A"), "1");
}

// Run in child processes by ConcurrentProcessesKeepEachOthersValues.
TEST(RegistryChild, WriteValues)
{
    const QByteArray root = qgetenv("ORVANE_REGISTRY_CHILD_CONFIG");
    if (root.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", root);
    const QString prefix = qEnvironmentVariable("ORVANE_REGISTRY_CHILD_PREFIX");
    // Each round opens the key anew and changes the shared file on its own, which gives the
    // processes many chances to overlap.
    for (int i = 0; i < 40; ++i) {
        Key k;
        ASSERT_EQ(Key::create(Hive::CurrentUser, kApp + "\\Shared", &k), Status::Ok);
        ASSERT_EQ(k.setValue(prefix + QString::number(i), QString::number(i)), Status::Ok);
    }
}

TEST_F(RegistryTest, ConcurrentProcessesKeepEachOthersValues)
{
    // Held by pointer because a QProcess can be neither copied nor moved.
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* prefix : {"a", "b", "c"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANE_REGISTRY_CHILD_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
        env.insert("ORVANE_REGISTRY_CHILD_PREFIX", prefix);
        p->setProcessEnvironment(env);
        // The start is not waited for, so the three children run alongside each other and
        // alongside the loop below.
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistryChild.WriteValues"});
        children.push_back(std::move(p));
    }
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(put(kApp + "\\Shared", "p" + QString::number(i), QString::number(i)), Status::Ok);
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(2 * testsupport::kEventWaitMs));
        // A child that skipped its test also exits with 0, so it is the count of values below that
        // shows the writes took place.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    Key k;
    ASSERT_EQ(Key::open(Hive::CurrentUser, kApp + "\\Shared", &k), Status::Ok);
    QList<NamedValue> values;
    ASSERT_EQ(k.values(&values), Status::Ok);
    // Four writers with 40 names each make 160, and the prefixes keep the names apart. A smaller
    // number would mean that one process wrote the file from a state lacking another's value.
    EXPECT_EQ(values.size(), 160);
    for (const char* prefix : {"a", "b", "c", "p"})
        EXPECT_EQ(get(kApp + "\\Shared", QString(prefix) + "39"), "39");
}

} // namespace

/*
 * Checks how clsVirudeUnitsManager keeps its units and groups: reading and writing the XML list,
 * protecting passwords under a key, importing the two older comma lists, and choosing a list at
 * start-up. A test usually fills a store or writes a file by hand, loads it into a second store
 * with the same key, and compares both through describe. Python, xmllint and iconv serve as
 * outside judges, so the store isn't checked only against itself. Failures are expected to leave
 * the lists in memory and the files on disk as they were. The last part bounds heap use and
 * lifetimes for lists of thousands of entries.
 */
#include "manager/model/clsVirudeUnitsManager.h"

#include "library/DefaultUnitLogin.h"
#include "library/clsOrvansRegistry.h"
#include "manager/model/clsGroupsManager.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/BoundedRead.h"
#include "platform/vb/VbError.h"
#include "tests/support/InChild.h"
#include "tests/support/LargePagesProbe.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using manager::clsVirudeUnitsManager;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;

namespace {

// The Python scripts below build the same key from 32 letters k; a change here has to be made
// there too, or their texts no longer decode.
const QByteArray kKey(32, 'k');

// The heap a units list holds once read into a store of its own.
std::size_t heapHeldReading(const QString& file)
{
    clsVirudeUnitsManager s;
    s.setPasswordCipher(manager::UnitPasswordCipher(kKey));
    s.setFileName(file);
    // Taken after the cipher and the file name are set, so only what reading adds is counted. The
    // second measure is made while s is still alive, because the return value is worked out before
    // the local store is destroyed.
    const std::size_t before = testsupport::heapInUse();
    s.GetHardwareList();
    return testsupport::heapInUse() - before;
}

// An exit code of -1 stands for a tool that did not start, did not finish in time or crashed, so a
// check against 0 covers those cases as well.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
};

// Runs a tool to its end and returns its standard output followed by its error output, so a failed
// check can print the tool's own message. The time limit applies to the start and to the finish
// separately.
ToolRun run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(testsupport::kEventWaitMs))
        return {};
    if (!input.isEmpty())
        p.write(input);
    // Closing the input lets a tool that reads standard input, as iconv does here, see its end;
    // otherwise it would wait until the time limit.
    p.closeWriteChannel();
    // A tool that overruns is killed and then waited for, so that no running process is left when
    // p is destroyed.
    if (!p.waitForFinished(testsupport::kEventWaitMs)) {
        p.kill();
        p.waitForFinished(testsupport::kEventWaitMs);
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput() + p.readAllStandardError()};
}

QString python()
{
    // The environment may name another interpreter. Some tests need one that has the cryptography
    // package installed.
    const QString env = qEnvironmentVariable("ORVANE_TEST_PYTHON");
    return env.isEmpty() ? QStringLiteral("/usr/bin/python3") : env;
}

// "address|name|user|password" for each unit, "group:member,member" for each group.
QStringList describe(clsVirudeUnitsManager& store)
{
    // The order of both lists is kept, so comparing two descriptions checks order as well as
    // content. Passwords appear as the entries hold them, decoded, and not as the file stores
    // them.
    QStringList d;
    for (const clsEntryInfoPtr& e : *store.HardwareList())
        d << QStringLiteral("%1|%2|%3|%4").arg(e->IPAddress(), e->EntryText(), e->UserName(), e->Password());
    for (const manager::clsGroupPtr& g : *store.Groups()) {
        QStringList members;
        for (const QStringView m : g->MembersList())
            members << m.toString();
        d << g->GroupName() + u':' + members.join(u',');
    }
    return d;
}

using testsupport::inChild;

// Gives each test a temporary folder of its own and an empty store with the common key. The
// helpers write files into that folder and fill the store by the same keys the store uses: a unit
// goes under its address and a group under its name.
class UnitsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store.setPasswordCipher(manager::UnitPasswordCipher(kKey));
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        // Opening for writing empties an older file of the same name, and f closes as the function
        // returns, so the bytes are on disk before the caller opens the path.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }

    void addUnit(const QString& ip, const QString& name, const QString& user, const QString& password)
    {
        auto e = manager::makeUnitEntry(ip, name, user, password);
        // The key has to equal the entry's address, since GetUnitInfo and Remove look a unit up by
        // it.
        store.HardwareList()->Add(e, ip);
    }

    void addGroup(const QString& name, const QStringList& members)
    {
        auto g = std::make_shared<manager::clsGroup>();
        g->setGroupName(name);
        for (const QString& m : members)
            g->MembersList().Add(m);
        store.Groups()->Add(g, name);
    }

    // Loads a file into a fresh store with the same key; the number of the error raised.
    int loadInto(clsVirudeUnitsManager& other, const QString& file)
    {
        // The cipher must be set before reading, because passwords are decoded with it as the list
        // is loaded. A result of 0 means that no error was raised.
        other.setPasswordCipher(manager::UnitPasswordCipher(kKey));
        other.setFileName(file);
        return testsupport::vbErrorNumber([&] { other.GetHardwareList(); });
    }

    QTemporaryDir dir;
    clsVirudeUnitsManager store;
};

} // namespace

TEST_F(UnitsStore, RoundTripThroughOtherTools)
{
    // The texts hold the characters XML must escape, a letter beyond ASCII, an empty password and
    // a group without members, so each has to survive writing and reading.
    addUnit(QStringLiteral("10.0.0.1"), QStringLiteral("Studio A & B"), QStringLiteral("Orvane"),
            QStringLiteral("s3cret<>"));
    addUnit(QStringLiteral("10.0.0.2"), QStringLiteral("B\u00fcro"), QStringLiteral("op"), QString());
    addGroup(QStringLiteral("North & \"1\""), {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")});
    addGroup(QStringLiteral("Empty"), {});
    store.setDirtyUnitsFlag(true);
    const QString file = path(QStringLiteral("Units.xml"));
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileCurrent)) << store.lastError().toStdString();
    EXPECT_FALSE(store.DirtyUnitsFlag());

    const ToolRun lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.exitCode, 0) << lint.out.constData();

    // Prints one line for each unit with its field names in file order and the stored password,
    // and one for each group with its number of members. Two units and two groups make the four
    // lines expected below.
    const QByteArray script = "import sys, xml.etree.ElementTree as ET\n"
                              "r = ET.parse(sys.argv[1]).getroot()\n"
                              "for u in r.findall('Units/Unit'):\n"
                              "    print(','.join(c.tag for c in u), u.find('Password').text)\n"
                              "for g in r.findall('Groups/Group'):\n"
                              "    print('G', g.get('Name'), len(g))\n";
    const ToolRun py = run(python(), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    ASSERT_EQ(py.exitCode, 0) << py.out.constData();
    const QStringList lines = QString::fromUtf8(py.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << py.out.constData();
    // Both units are checked, so the empty password of the second is stored protected too and
    // can't be told from a set one by a missing prefix.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QLatin1String("IP,Name,UserName,Password AESGCM1:"))) << lines[i].toStdString();
        EXPECT_FALSE(lines[i].contains(QLatin1String("s3cret")));
    }
    EXPECT_EQ(lines[2], QStringLiteral("G North & \"1\" 2"));
    EXPECT_EQ(lines[3], QStringLiteral("G Empty 0"));

    clsVirudeUnitsManager back;
    ASSERT_EQ(loadInto(back, file), 0);
    EXPECT_EQ(describe(back), describe(store));

    // the same file re-indented by xmllint loads the same lists
    const ToolRun formatted = run(QStringLiteral("xmllint"), {QStringLiteral("--format"), file});
    ASSERT_EQ(formatted.exitCode, 0);
    // Makes sure the tool really added line ends and indents; without them the second load would
    // repeat the first and prove nothing about white space.
    ASSERT_TRUE(formatted.out.contains("\n  <Units>"));
    clsVirudeUnitsManager indented;
    ASSERT_EQ(loadInto(indented, write(QStringLiteral("formatted.xml"), formatted.out)), 0);
    EXPECT_EQ(describe(indented), describe(store));
}

TEST_F(UnitsStore, AsciiFileHasTheCompactForm)
{
    const QString file = path(QStringLiteral("empty.xml"));
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileCurrent));
    // Pins the exact bytes: empty lists are written as self-closed elements, and nothing follows
    // the closing tag, not even a line end.
    EXPECT_EQ(testsupport::readFile(file),
              QByteArray("<?xml version=\"1.0\"?>\n<TalunData><Units/><Groups/></TalunData>"));
    clsVirudeUnitsManager back;
    ASSERT_EQ(loadInto(back, file), 0);
    EXPECT_EQ(back.HardwareList()->Count(), 0);
    EXPECT_EQ(back.Groups()->Count(), 0);

    addUnit(QStringLiteral("10.0.0.1"), QStringLiteral("One"), QStringLiteral("u"), QStringLiteral("p"));
    addGroup(QStringLiteral("G"), {QStringLiteral("10.0.0.1")});
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileCurrent));
    QString text = QString::fromLatin1(testsupport::readFile(file));
    // The protected text differs at each save because of its fresh nonce, so it is masked before
    // the comparison. Everything else has to match to the byte.
    text.replace(QRegularExpression(QStringLiteral("AESGCM1:[A-Za-z0-9+/=]+")), QStringLiteral("P"));
    EXPECT_EQ(text, QStringLiteral("<?xml version=\"1.0\"?>\n<TalunData><Units><Unit><IP>10.0.0.1</IP><Name>One</Name>"
                                   "<UserName>u</UserName><Password>P</Password></Unit></Units><Groups>"
                                   "<Group Name=\"G\"><Unit>10.0.0.1</Unit></Group></Groups></TalunData>"));
}

TEST_F(UnitsStore, ReadRulesAndFailures)
{
    const QByteArray head = "<?xml version=\"1.0\"?>\n";
    // A case is a file body, the error number its load must raise, and the lists the store must
    // hold afterwards. An empty lists field means the earlier unit and group stay, whether the
    // load raised an error or simply found nothing it knows.
    struct Case {
        const char* what;
        QByteArray body;
        int error;
        QStringList lists; // empty: the previous lists stay
    };
    // Each store starts with these, so a load that empties or half replaces the lists before it
    // fails shows up at once.
    const QStringList previous{QStringLiteral("1.1.1.1|Old|u|p"), QStringLiteral("OldGroup:1.1.1.1")};
    const orvanetalun::UnitLogin login = orvanetalun::defaultUnitLogin(); // what a new entry starts with
    // Some rules these cases fix together: the units and groups parts are replaced separately, so
    // a part that is absent keeps its old content; a group repeated in another letter case is
    // skipped and the first one stays; a repeated unit address is an error; a field that is absent
    // takes the default login, while an empty element gives an empty text. With error 1501 neither
    // list changes, even if the units part was read without trouble.
    const Case cases[] = {
        {"names of a unit's fields in any case",
         "<TalunData><Units><unit><ip>2.2.2.2</ip><NAME>N</NAME><username>a</username><PassWord>b</PassWord>"
         "<Extra>x</Extra></unit></Units><Groups/></TalunData>",
         0,
         {QStringLiteral("2.2.2.2|N|a|b")}},
        {"document element in lower case",
         "<talundata><Units/><Groups><Group Name=\"G\"/></Groups></talundata>",
         0,
         {QStringLiteral("G:")}},
        {"another document element", "<Other><Units/><Groups/></Other>", 0, {}},
        {"units element in lower case: units keep their content",
         "<TalunData><units><Unit><IP>2.2.2.2</IP></Unit></units><Groups><Group Name=\"G\"/></Groups></TalunData>",
         0,
         {QStringLiteral("1.1.1.1|Old|u|p"), QStringLiteral("G:")}},
        {"a later field wins",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name>A</Name><Name>B</Name><UserName/>"
         "<Password/></Unit></Units><Groups/></TalunData>",
         0,
         {QStringLiteral("2.2.2.2|B||")}},
        {"duplicate groups and members",
         "<TalunData><Units/><Groups><Group Name=\"G\"><Unit>1</Unit><Unit>2</Unit><Unit>1</Unit></Group>"
         "<Group Name=\"g\"><Unit>3</Unit></Group></Groups></TalunData>",
         0,
         {QStringLiteral("G:1,2")}},
        {"a unit without IP",
         "<TalunData><Units><Unit><Name>N</Name><UserName>a</UserName><Password>b</Password></Unit>"
         "<Unit><Name>M</Name><UserName>a</UserName><Password>b</Password></Unit></Units></TalunData>",
         0,
         {QStringLiteral("|N|a|b"), QStringLiteral("|M|a|b"), QStringLiteral("OldGroup:1.1.1.1")}},
        {"user names repeated and not, a password in CDATA",
         "<TalunData><Units><Unit><IP>3.3.3.1</IP><UserName>a</UserName></Unit><Unit><IP>3.3.3.2</IP>"
         "<UserName>a</UserName></Unit><Unit><IP>3.3.3.3</IP><UserName>a<i/></UserName></Unit><Unit><IP>3.3.3.4</IP>"
         "<UserName>ab</UserName><Password><![CDATA[p]]></Password></Unit><Unit><IP>3.3.3.5</IP>"
         "<UserName>a</UserName></Unit></Units></TalunData>",
         0,
         {QStringLiteral("3.3.3.1||a|") + login.password, QStringLiteral("3.3.3.2||a|") + login.password,
          QStringLiteral("3.3.3.3||a|") + login.password, QStringLiteral("3.3.3.4||ab|p"),
          QStringLiteral("3.3.3.5||a|") + login.password, QStringLiteral("OldGroup:1.1.1.1")}},
        {"a duplicate IP",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP></Unit><Unit><IP>2.2.2.2</IP></Unit></Units></TalunData>",
         1501,
         {}},
        {"a comment in Units", "<TalunData><Units><!-- c --></Units></TalunData>", 1501, {}},
        {"a comment in a Unit",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><!-- c --></Unit></Units></TalunData>",
         1501,
         {}},
        {"text in Units", "<TalunData><Units>x<Unit><IP>2.2.2.2</IP></Unit></Units></TalunData>", 1501, {}},
        {"a comment in a Group",
         "<TalunData><Units/><Groups><Group Name=\"G\"><!--c--></Group></Groups></TalunData>",
         1501,
         {}},
        {"a group without Name",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP></Unit></Units><Groups><Group/></Groups></TalunData>",
         1501,
         {}},
        {"a group with name in other case",
         "<TalunData><Units/><Groups><Group name=\"G\"/></Groups></TalunData>",
         1501,
         {}},
        {"not well-formed", "<TalunData><Units></TalunData>", 1501, {}},
        {"groups inside units",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP></Unit><Groups><Group Name=\"G\"><Unit>2.2.2.2</Unit></Group>"
         "</Groups></Units></TalunData>",
         0,
         {QStringLiteral("2.2.2.2||") + login.userName + u'|' + login.password, QStringLiteral("G:2.2.2.2")}},
        {"a field's text: CDATA and inner elements, blanks beside them left out",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name> <![CDATA[a<b]]> <i>c <!-- x --></i> </Name>"
         "<UserName>  </UserName></Unit></Units></TalunData>",
         0,
         {QStringLiteral("2.2.2.2|a<bc |  |") + login.password, QStringLiteral("OldGroup:1.1.1.1")}},
        {"blanks after an inner element alone are left out",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name><i/> </Name><UserName><i/>\n</UserName></Unit></Units>"
         "</TalunData>",
         0,
         {QStringLiteral("2.2.2.2|||") + login.password, QStringLiteral("OldGroup:1.1.1.1")}},
        {"units and groups in a namespace are other elements",
         "<TalunData xmlns=\"urn:x\"><Units><Unit><IP>2.2.2.2</IP></Unit></Units><Groups/></TalunData>",
         0,
         {}},
        {"a CDATA section in Units", "<TalunData><Units><![CDATA[ ]]></Units></TalunData>", 1501, {}},
        {"a processing instruction in a Group",
         "<TalunData><Groups><Group Name=\"G\"><?pi x?></Group></Groups></TalunData>",
         1501,
         {}},
        {"a fault after a well-formed units part",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP></Unit></Units><Groups><Group/></Groups></TalunData>",
         1501,
         {}},
        {"laid out with blanks, tabs and line ends; > in a text",
         "\n<TalunData>\n\t<Units>\n  <Unit>\n\t<IP>2.2.2.2</IP>\n<Name> a > b\tc\n</Name>\n  </Unit>\n</Units>\n"
         "<Groups>\n<Group Name=\"G > H\">\n <Unit>2.2.2.2</Unit>\n</Group>\n<Group Name=\"\"/></Groups>\n"
         "</TalunData>\n\n",
         0,
         {QStringLiteral("2.2.2.2| a > b\tc\n|") + login.userName + u'|' + login.password,
          QStringLiteral("G > H:2.2.2.2"), QStringLiteral(":")}},
        {"references, a carriage return and a tab in an attribute",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name>a &amp; &#66;&lt;\r\nc</Name></Unit></Units>"
         "<Groups><Group Name=\"x&quot;\ty\"/></Groups></TalunData>",
         0,
         {QStringLiteral("2.2.2.2|a & B<\nc|") + login.userName + u'|' + login.password, QStringLiteral("x\" y:")}},
        {"a carriage return in a text, a tab in an attribute",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name>a\r\nb\rc</Name></Unit></Units>"
         "<Groups><Group Name=\"x\ty\"/></Groups></TalunData>",
         0,
         {QStringLiteral("2.2.2.2|a\nb\nc|") + login.userName + u'|' + login.password, QStringLiteral("x y:")}},
        {"a name past ASCII",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name>B\xC3\xBCro</Name></Unit></Units>"
         "</TalunData>",
         0,
         {QStringLiteral("2.2.2.2|B\u00fcro|") + login.userName + u'|' + login.password,
          QStringLiteral("OldGroup:1.1.1.1")}},
        {"attributes in single quotes, beside others, blanks in tags",
         "<TalunData ><Units><Unit a='1'><IP >2.2.2.2</IP ></Unit></Units><Groups><Group x=\"1\" Name='G' />"
         "</Groups></TalunData>",
         0,
         {QStringLiteral("2.2.2.2||") + login.userName + u'|' + login.password, QStringLiteral("G:")}},
        {"names with digits and a prefix",
         "<TalunData><Units><Unit2><IP>9</IP></Unit2><Unit><x:IP xmlns:x=\"urn:x\">2.2.2.2</x:IP><IP>3.3.3.3</IP>"
         "</Unit></Units></TalunData>",
         0,
         {QStringLiteral("3.3.3.3||") + login.userName + u'|' + login.password, QStringLiteral("OldGroup:1.1.1.1")}},
        {"]]> in a text", "<TalunData><Units><Unit><IP>2]]>2</IP></Unit></Units></TalunData>", 1501, {}},
        {"long texts: > and tabs read as they stand, a reference and a byte past ASCII well into them",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name>abcdefgh>ijklmnopq]>]rstu\tvwxyz0123456789</Name>"
         "<UserName>abcdefghijkl&amp;m</UserName><Password>abcdefghijk\xC3\xBC</Password></Unit></Units></TalunData>",
         0,
         {QStringLiteral("2.2.2.2|abcdefgh>ijklmnopq]>]rstu\tvwxyz0123456789|abcdefghijkl&m|abcdefghijk\u00fc"),
          QStringLiteral("OldGroup:1.1.1.1")}},
        {"]]> well into a text",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name>abcdefghijk]]>l</Name></Unit></Units></TalunData>",
         1501,
         {}},
        {"a control character well into a text",
         "<TalunData><Units><Unit><IP>2.2.2.2</IP><Name>abcdefghijklmnop\x01q</Name></Unit></Units></TalunData>",
         1501,
         {}},
        {"a closing tag longer than the open one",
         "<TalunData><Units><Unit><IP>2.2.2.2</IPX></Unit></Units></TalunData>",
         1501,
         {}},
        {"a closing tag cut short", "<TalunData><Units><Unit><IP>2.2.2.2</IP", 1501, {}},
        {"a control character in a text",
         "<TalunData><Units><Unit><IP>2\x01</IP></Unit></Units></TalunData>",
         1501,
         {}},
        {"text after the document element", "<TalunData><Units/></TalunData>x", 1501, {}},
        {"a second document element", "<TalunData><Units/></TalunData><TalunData/>", 1501, {}},
        {"a tag left open", "<TalunData><Units><Unit><IP>2.2.2.2</IP></Unit></Units>", 1501, {}},
        {"a tag closed that was not open", "<TalunData><Units></Unit></Units></TalunData>", 1501, {}},
        {"a tag cut short", "<TalunData><Units><Unit", 1501, {}},
        {"an attribute value cut short", "<TalunData><Groups><Group Name=\"G", 1501, {}},
    };
    // Each case read as the store writes it (its own declaration first: the store's quick road
    // where the bytes allow it) and with a comment before the document element (the general
    // parser's road): both give the same.
    for (const Case& c : cases)
        for (const QByteArray& prefix : {head, head + "<!-- -->"}) {
            // A fresh store for each body and each prefix, so nothing carries over from the case
            // before.
            clsVirudeUnitsManager s;
            s.setPasswordCipher(manager::UnitPasswordCipher(kKey));
            s.HardwareList()->Add(manager::makeUnitEntry(QStringLiteral("1.1.1.1"), QStringLiteral("Old"),
                                                         QStringLiteral("u"), QStringLiteral("p")),
                                  QStringLiteral("1.1.1.1"));
            auto g = std::make_shared<manager::clsGroup>();
            g->setGroupName(QStringLiteral("OldGroup"));
            g->MembersList().Add(QStringLiteral("1.1.1.1"));
            s.Groups()->Add(g, QStringLiteral("OldGroup"));
            // The same file name is used again for each case; write empties it first.
            s.setFileName(write(QStringLiteral("case.xml"), prefix + c.body));
            // The message names which of the two ways of reading failed, as the same body runs
            // through both.
            const std::string what = c.what + std::string(prefix == head ? "" : ", after a comment");
            EXPECT_EQ(testsupport::vbErrorNumber([&] { s.GetHardwareList(); }), c.error) << what;
            const QStringList expected = c.lists.isEmpty() ? previous : c.lists;
            EXPECT_EQ(describe(s), expected) << what;
            // Loading must not mark the lists as changed, and neither must a load that fails.
            EXPECT_FALSE(s.DirtyUnitsFlag()) << what;
        }

    clsVirudeUnitsManager missing;
    // A file that does not exist raises the same error number as a malformed one, so callers can't
    // tell the two apart by the number alone.
    missing.setFileName(path(QStringLiteral("none.xml")));
    EXPECT_EQ(testsupport::vbErrorNumber([&] { missing.GetHardwareList(); }), 1501);
}

TEST_F(UnitsStore, Windows1252FileLoadsAndIsSavedAsUtf8)
{
    // The literal is split before che because c is a hexadecimal digit and would otherwise be read
    // as part of the escape in front of it.
    const QByteArray utf8 = "<?xml version=\"1.0\"?>\n<TalunData><Units><Unit><IP>10.0.0.9</IP><Name>B\xC3\xBCro</Name>"
                            "<UserName>Orvane</UserName><Password>plain</Password></Unit></Units>"
                            "<Groups><Group Name=\"K\xC3\xBC"
                            "che\"><Unit>10.0.0.9</Unit></Group></Groups></TalunData>";
    const ToolRun conv = run(
        QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("WINDOWS-1252")}, utf8);
    ASSERT_EQ(conv.exitCode, 0);
    // Confirms that iconv wrote the letter as the single byte FC. That byte is not valid UTF-8, so
    // the load has to take the file as Windows-1252.
    ASSERT_TRUE(conv.out.contains("B\xFCro"));
    const QString file = write(QStringLiteral("old.xml"), conv.out);
    store.setFileName(file);
    ASSERT_EQ(testsupport::vbErrorNumber([&] { store.GetHardwareList(); }), 0);
    const QStringList expected{QStringLiteral("10.0.0.9|B\u00fcro|Orvane|plain"),
                               QStringLiteral("K\u00fcche:10.0.0.9")};
    EXPECT_EQ(describe(store), expected);

    // Saved over the file it came from; the old encoding is gone after one save, and the second
    // load reads UTF-8.
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileCurrent));
    const QByteArray saved = testsupport::readFile(file);
    EXPECT_TRUE(saved.contains("<Name>B\xC3\xBCro</Name>"));
    EXPECT_FALSE(saved.contains("plain")); // a plain password is stored protected at the next save
    clsVirudeUnitsManager back;
    ASSERT_EQ(loadInto(back, file), 0);
    EXPECT_EQ(describe(back), expected);
}

TEST_F(UnitsStore, HostileAndFailedFilesLoseNothing)
{
    addUnit(QStringLiteral("10.0.0.1"), QStringLiteral("Keep"), QStringLiteral("u"), QStringLiteral("p"));
    const QString file = path(QStringLiteral("Units.xml"));
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileCurrent));
    // Kept to show at the end that none of the failed steps touched this first list.
    const QByteArray before = testsupport::readFile(file);

    // Each entity names the one before it ten times, so every step makes the text ten times as
    // long. A parser that expanded them would run out of memory on a file of a few hundred bytes.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE TalunData [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY a" + QByteArray::number(i) + " \"" + ("&a" + QByteArray::number(i - 1) + ";").repeated(10)
                  + "\">";
    laughs += "]><TalunData><Units><Unit><IP>&a9;</IP></Unit></Units></TalunData>";
    store.setFileName(write(QStringLiteral("hostile.xml"), laughs));
    // Refused at its document type, before any entity is expanded (a thousand million
    // characters): the list is left as it was.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { store.GetHardwareList(); }), 1501);
    EXPECT_EQ(describe(store), QStringList{QStringLiteral("10.0.0.1|Keep|u|p")});

    // a folder the program may not write to keeps the old file byte for byte
    const QString roDir = path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(roDir));
    const QString roFile = roDir + QStringLiteral("/Units.xml");
    // The file is made while the folder can still be written, so that there is an old version to
    // lose in the save that follows.
    ASSERT_TRUE(store.SaveUnitsListToFile(roFile, manager::UnitsFileCurrent));
    const QByteArray roBefore = testsupport::readFile(roFile);
    addUnit(QStringLiteral("10.0.0.2"), QStringLiteral("New"), QStringLiteral("u"), QStringLiteral("p"));
    store.setDirtyUnitsFlag(true);
    // Read and enter, but no write, for everyone: no file can be created or renamed in the folder.
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(roDir, readOnly));
    if (::geteuid() != 0) {
        EXPECT_FALSE(store.SaveUnitsListToFile(roFile, manager::UnitsFileCurrent));
        // After a failed save the lists must still count as changed and a reason must be given, or
        // the user's edits would be dropped in silence.
        EXPECT_TRUE(store.DirtyUnitsFlag());
        EXPECT_FALSE(store.lastError().isEmpty());
    } else {
        // root ignores the folder's permissions: the save runs in a child as an ordinary user
        ASSERT_TRUE(
            QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ExeGroup));
        // the file itself may be written by that user: only the folder refuses
        ASSERT_TRUE(QFile::setPermissions(roFile, QFile::permissions(roFile) | QFile::WriteOther));
        // The child gets its own copy of the store, and the parent can't see its flag or error
        // text; that is why the child judges them itself and reports through its exit code.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group is given up first: once the user id is an ordinary one, the process may no
            // longer change its group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            // Leaving with _exit skips the destructors and exit handlers, so the child does not
            // remove the temporary folder that the parent still uses.
            const bool saved = store.SaveUnitsListToFile(roFile, manager::UnitsFileCurrent);
            ::_exit(saved ? 1 : (store.DirtyUnitsFlag() && !store.lastError().isEmpty() ? 0 : 2));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save succeeded, 2: flag or reason wrong, 3: no ordinary user";
    }
    EXPECT_EQ(testsupport::readFile(roFile), roBefore);
    // The single name shows that the failed save left no half-written helper file in the folder.
    EXPECT_EQ(QDir(roDir).entryList(QDir::Files), QStringList{QStringLiteral("Units.xml")});
    // Write permission is given back so that the temporary folder can be removed when the test
    // ends.
    QFile::setPermissions(roDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(testsupport::readFile(file), before);
}

TEST_F(UnitsStore, PasswordsUnderAnotherKeyAreLeftEmpty)
{
    addUnit(QStringLiteral("10.0.0.1"), QStringLiteral("A"), QStringLiteral("u"), QStringLiteral("secret"));
    const QString file = path(QStringLiteral("Units.xml"));
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileCurrent));
    clsVirudeUnitsManager other;
    // A key of the right length but of other bytes: the file itself reads well and only the
    // passwords fail, so the load reports no error and the other fields are filled.
    other.setPasswordCipher(manager::UnitPasswordCipher(QByteArray(32, 'x')));
    other.setFileName(file);
    ASSERT_EQ(testsupport::vbErrorNumber([&] { other.GetHardwareList(); }), 0);
    EXPECT_EQ(describe(other), QStringList{QStringLiteral("10.0.0.1|A|u|")});

    manager::UnitPasswordCipher cipher(kKey);
    const auto p = cipher.protect(QStringLiteral("p\u00e4ss"));
    ASSERT_TRUE(p);
    EXPECT_NE(*p, *cipher.protect(QStringLiteral("p\u00e4ss"))); // a fresh nonce each time
    EXPECT_EQ(cipher.unprotect(*p), QStringLiteral("p\u00e4ss"));
    QString altered = *p;
    // Five bytes of text, a nonce of 12 and a tag of 16 make 33 bytes, which is 44 Base64
    // characters without padding. The third from the end therefore lies in the tag, and the
    // altered text is still valid Base64 that must fail the authentication.
    altered[altered.size() - 3] = altered[altered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(cipher.unprotect(altered));
    EXPECT_EQ(cipher.unprotect(*p), QStringLiteral("p\u00e4ss")); // after a refusal as before
    EXPECT_FALSE(cipher.unprotect(QStringLiteral("AESGCM1:!!")));
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is checked
    const manager::UnitPasswordCipher copy = cipher;
    EXPECT_EQ(copy.unprotect(*cipher.protect(QStringLiteral("x"))), QStringLiteral("x"));
    // The right text under the wrong key gives no value at all, which callers can tell from an
    // empty password.
    EXPECT_FALSE(manager::UnitPasswordCipher(QByteArray(32, 'x')).unprotect(*p));
    // A cipher without a key refuses to protect and does not hand back the plain text.
    EXPECT_FALSE(manager::UnitPasswordCipher().protect(QStringLiteral("x")));
}

TEST(UnitPasswordCipher, Base64IsReadAsQtReadsIt)
{
    // the texts Qt's reader refuses, those it takes, and what it makes of them
    QStringList texts{QString(),
                      QStringLiteral("="),
                      QStringLiteral("=="),
                      QStringLiteral("===="),
                      QStringLiteral("A"),
                      QStringLiteral("AB"),
                      QStringLiteral("AB="),
                      QStringLiteral("AB=="),
                      QStringLiteral("A==="),
                      QStringLiteral("ABC="),
                      QStringLiteral("AB=C"),
                      QStringLiteral("AB==AB=="),
                      QStringLiteral("ABCDE"),
                      QStringLiteral("//++"),
                      QStringLiteral("-_AB"),
                      QStringLiteral("AB CD"),
                      QStringLiteral("ABC\u00e9"),
                      QStringLiteral("ABC\u0141"),
                      QStringLiteral("AB\u0000C"),
                      QStringLiteral("QUJD\nREVG")};
    // The equals sign stands twice so that padding comes up more often, in wrong places too. The
    // last two characters test the edge of Latin-1 and a code unit beyond one byte.
    const QString alphabet = QStringLiteral("AZaz09+/==-\u00ff\u0100");
    std::mt19937 random(74);
    for (int i = 0; i < 4000; ++i) {
        QString t;
        // Lengths run from 0 to 12, which covers each remainder of four several times over.
        for (int n = int(random() % 13); n > 0; --n)
            t += alphabet[int(random() % alphabet.size())];
        texts << t;
    }
    for (const QString& text : std::as_const(texts)) {
        // Qt's strict reader is the reference, both for which texts are refused and for the bytes
        // of those that are taken.
        const auto qt = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Four characters give at most three bytes, so 12 need 9; the one extra also keeps the
        // buffer from being empty when the text is.
        std::vector<unsigned char> out(size_t(text.size() * 3 / 4 + 1));
        const qsizetype size = manager::decodeBase64(text, out.data());
        // A negative size is the refusal. It must be told apart from 0, which is a proper result
        // for an empty text.
        ASSERT_EQ(size >= 0, bool(qt)) << text.toStdString();
        if (qt) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), size), qt.decoded) << text.toStdString();
        }
    }
}

TEST(UnitPasswordCipher, Utf8TextDecodesAsItsText)
{
    // The two forms of unprotect, one for a QString and one for UTF-8 bytes, must agree on every
    // text, whatever the answer is. The byte form has to follow QString::fromUtf8 even for a byte
    // order mark and for broken sequences.
    const manager::UnitPasswordCipher cipher(kKey);
    const QString good = *cipher.protect(QStringLiteral("p\u00e4ss"));
    QString altered = good;
    altered[altered.size() - 3] = altered[altered.size() - 3] == u'A' ? u'B' : u'A';
    // The prefix is eight characters long, so good.mid(8) is the bare Base64 part and good.left(8)
    // the prefix.
    const QStringList texts{good,
                            altered,
                            *manager::UnitPasswordCipher(QByteArray(32, 'x')).protect(QStringLiteral("x")),
                            QString(),
                            QStringLiteral("plain"),
                            QStringLiteral("AESGCM1:"),
                            QStringLiteral("AESGCM1:!!"),
                            QStringLiteral("aesgcm1:") + good.mid(8),
                            QStringLiteral("\ufeff") + good, // decoded: the byte order mark is dropped
                            good.left(8) + QStringLiteral("\u00e9") + good.mid(8),
                            good + QStringLiteral("\u00e9")};
    for (const QString& text : texts) {
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(cipher.unprotect(QByteArrayView(utf8)), cipher.unprotect(QString::fromUtf8(utf8)))
            << text.toStdString();
        // Without a key each of these is refused, including the text that has no prefix and the
        // empty one.
        EXPECT_FALSE(manager::UnitPasswordCipher().unprotect(QByteArrayView(utf8))) << text.toStdString();
    }
    EXPECT_EQ(cipher.unprotect(QByteArrayView(good.toUtf8())), QStringLiteral("p\u00e4ss"));
    // bytes that are no UTF-8
    for (const QByteArray& bytes : {QByteArray("AESGCM1:\xff") + good.mid(8).toLatin1(),
                                    QByteArray("\xef\xbb\xbf") + good.toLatin1(), good.toLatin1() + '\x80'})
        EXPECT_EQ(cipher.unprotect(QByteArrayView(bytes)), cipher.unprotect(QString::fromUtf8(bytes)));
}

TEST_F(UnitsStore, KeyIsMadeOnceInTheUsersSettings)
{
    // Points the settings at the temporary folder for the length of the test, so the real user's
    // key is neither read nor replaced.
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    orvanetalun::clsOrvansRegistry settings;
    settings.setAppName(QStringLiteral("UnitsStoreTest"));
    const manager::UnitPasswordCipher first = manager::UnitPasswordCipher::fromSettings(settings);
    ASSERT_TRUE(first.hasKey());
    const manager::UnitPasswordCipher second = manager::UnitPasswordCipher::fromSettings(settings);
    // A text protected by the first cipher opens with the second, which shows that the second call
    // read the stored key and did not make another. A new key each time would make every saved
    // password unreadable at the next start.
    EXPECT_EQ(second.unprotect(*first.protect(QStringLiteral("x"))), QStringLiteral("x"));
    // The folder that holds the key must give the group and other users no access to read or
    // write.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("config/Orvane"))).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(UnitsStore, SampleLookupsAndGroupEntries)
{
    store.setDirtyUnitsFlag(true);
    const QString file = path(QStringLiteral("sample.xml"));
    // Writing the sample puts fixed content into the file and leaves the store's own lists alone;
    // they are still empty until the file is loaded below.
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileSample));
    EXPECT_FALSE(store.DirtyUnitsFlag());
    EXPECT_EQ(store.GetGroupsList()->Count(), 0);
    store.setFileName(file);
    store.GetHardwareList();
    const orvanetalun::UnitLogin login = orvanetalun::defaultUnitLogin();
    EXPECT_EQ(describe(store),
              (QStringList{clsVirudeUnitsManager::kSampleUnitAddress + QStringLiteral("|Logo Inserter Unit 1|")
                               + login.userName + u'|' + login.password,
                           QStringLiteral("My Office Group:") + clsVirudeUnitsManager::kSampleUnitAddress}));

    const clsEntryInfoPtr unit = store.GetUnitInfo(clsVirudeUnitsManager::kSampleUnitAddress);
    ASSERT_TRUE(unit);
    unit->setEntryText(QStringLiteral("Renamed"));
    // GetUnitInfo hands out the entry the list itself holds, so a change made through it is seen
    // in the list. Items are counted from 1.
    EXPECT_EQ(store.HardwareList()->Item(1)->EntryText(), QStringLiteral("Renamed"));
    EXPECT_EQ(unit->EntryType(), orvanetalun::eEntryType::tHardware);
    // An unknown address gives a null pointer and raises no error.
    EXPECT_FALSE(store.GetUnitInfo(QStringLiteral("10.9.9.9")));

    const auto groups = store.GetGroupsList();
    ASSERT_EQ(groups->Count(), 1);
    // Groups are found by name in any letter case, although the name itself is kept as it was
    // written.
    EXPECT_EQ(groups->Item(QStringLiteral("my office group"))->EntryType(), orvanetalun::eEntryType::tGroup);
    // A kind of file that is neither the current list nor the sample is refused.
    EXPECT_FALSE(store.SaveUnitsListToFile(file, 3));
}

TEST_F(UnitsStore, OldListsImport)
{
    struct Case {
        const char* what;
        QByteArray units;
        QByteArray groups;
        bool ok;
        QStringList lists;
    };
    // A unit line needs four commas: each field ends with its own and the rest of the line is
    // ignored. In a group line anything but blanks after the last comma is an error. Repeats are
    // treated differently by kind: a repeated unit or group line is skipped, but a member repeated
    // within one line refuses the whole import.
    const Case cases[] = {
        {"four fields each with its comma",
         "10.0.0.1,One,op,pw,ignored\r\n10.0.0.2,Two,u,p,\n",
         "G1,10.0.0.1,10.0.0.2,\nG2,\n",
         true,
         {"10.0.0.1|One|op|pw", "10.0.0.2|Two|u|p", "G1:10.0.0.1,10.0.0.2", "G2:"}},
        {"fields as they stand", " 10.0.0.1 , A ,,,\n", "G,  \n", true, {" 10.0.0.1 | A ||", "G:"}},
        {"a repeated address and group are skipped", "1,A,u,p,\n1,B,u,p,\n", "G,1,\ng,2,\n", true, {"1|A|u|p", "G:1"}},
        {"empty files", "", "", true, {}},
        {"a missing last comma in units", "1,A,u,p\n", "G,\n", false, {}},
        {"a missing last comma in groups", "1,A,u,p,\n", "G,1,2\n", false, {}},
        {"a group line without a comma", "1,A,u,p,\n", "G\n", false, {}},
        {"a member repeated in one line", "1,A,u,p,\n", "G,1,1,\n", false, {}},
        {"Windows-1252 text",
         "1,B\xFCro,u,p,\n",
         "K\xFC"
         "che,1,\n",
         true,
         {"1|B\u00fcro|u|p", "K\u00fcche:1"}},
    };
    for (const Case& c : cases) {
        clsVirudeUnitsManager s;
        s.setPasswordCipher(manager::UnitPasswordCipher(kKey));
        const QString target = path(QStringLiteral("import.xml"));
        // Removed before each import, so that a file left by the previous case can't pass for a
        // result of this one.
        QFile::remove(target);
        const bool ok = s.ImportOldUnits(write(QStringLiteral("HardwareList.txt"), c.units),
                                         write(QStringLiteral("GroupsList.txt"), c.groups), target);
        EXPECT_EQ(ok, c.ok) << c.what;
        // A refused import must write nothing at all, so the target exists exactly when the import
        // succeeded.
        EXPECT_EQ(QFileInfo::exists(target), c.ok) << c.what;
        if (!c.ok)
            continue;
        clsVirudeUnitsManager back;
        // The result is judged by loading the written XML into another store, and not by what s
        // holds after the import.
        ASSERT_EQ(loadInto(back, target), 0) << c.what;
        EXPECT_EQ(describe(back), c.lists) << c.what;
    }

    clsVirudeUnitsManager s;
    s.setPasswordCipher(manager::UnitPasswordCipher(kKey));
    // The old units list is fine here and only the groups list is absent; the import needs both.
    EXPECT_FALSE(s.ImportOldUnits(write(QStringLiteral("HardwareList.txt"), "1,A,u,p,\n"),
                                  path(QStringLiteral("none.txt")), path(QStringLiteral("only-one.xml"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("only-one.xml"))));
}

TEST_F(UnitsStore, StartUpImportsOnlyWhenBothOldListsExist)
{
    const QString appData = path(QStringLiteral("appdata"));
    const QString program = path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(appData) && QDir().mkpath(program));
    const QString units = appData + QStringLiteral("/Units.xml");
    const QString oldUnits = program + QStringLiteral("/HardwareList.txt");
    const QString oldGroups = program + QStringLiteral("/GroupsList.txt");
    // Runs one start-up on the folders as they stand and returns the chosen path with the address
    // of the first unit in that file, which tells an imported list from the sample. An empty path
    // means no list could be settled, and then nothing is loaded.
    auto settle = [&](const QString& stored) {
        clsVirudeUnitsManager s;
        s.setPasswordCipher(manager::UnitPasswordCipher(kKey));
        const QString got = s.SettleUnitsListFile(stored, appData, program);
        clsVirudeUnitsManager back;
        if (!got.isEmpty()) {
            EXPECT_EQ(loadInto(back, got), 0);
        }
        return std::make_pair(got,
                              back.HardwareList()->Count() ? back.HardwareList()->Item(1)->IPAddress() : QString());
    };
    // The steps from here build on each other: each one leaves files behind that the next relies
    // on or removes first.
    ASSERT_TRUE(fs::writeFileAtomically(oldUnits, "10.1.1.1,A,u,p,\n"));
    // only one old list: the sample is written
    EXPECT_EQ(settle(QStringLiteral("*")), std::make_pair(units, clsVirudeUnitsManager::kSampleUnitAddress));
    ASSERT_TRUE(fs::writeFileAtomically(oldGroups, "G,10.1.1.1,\n"));
    // with no units list yet, the two old lists are imported
    ASSERT_TRUE(QFile::remove(units));
    // The stored path leads nowhere, so it is treated like no setting at all, and the new list is
    // written to the application folder and not to the stored place.
    EXPECT_EQ(settle(QStringLiteral("/missing/Units.xml")), std::make_pair(units, QStringLiteral("10.1.1.1")));
    // a stored path of an existing file is used as it is
    EXPECT_EQ(settle(units).first, units);
    // a broken old list falls back to the sample
    ASSERT_TRUE(fs::writeFileAtomically(oldGroups, "G\n"));
    // The list has to go first; while a readable one is there, the old lists are not looked at.
    ASSERT_TRUE(QFile::remove(units));
    EXPECT_EQ(settle(QStringLiteral("*")), std::make_pair(units, clsVirudeUnitsManager::kSampleUnitAddress));
    // a folder in the list's place is left alone
    ASSERT_TRUE(QFile::remove(units) && QDir().mkpath(units + QStringLiteral("/inner")));
    // An empty result, with the folder neither renamed nor emptied: only a file may be set aside
    // under the .bad name.
    EXPECT_EQ(settle(QStringLiteral("*")).first, QString());
    EXPECT_TRUE(QFileInfo(units + QStringLiteral("/inner")).isDir());
    EXPECT_FALSE(QFileInfo::exists(units + QStringLiteral(".bad")));
    // nothing can be written
    clsVirudeUnitsManager s;
    s.setPasswordCipher(manager::UnitPasswordCipher(kKey));
    EXPECT_EQ(s.SettleUnitsListFile(QStringLiteral("*"), path(QStringLiteral("no/such/folder")), program), QString());
}

TEST_F(UnitsStore, StartUpNeverWritesOverAUnitsList)
{
    const QString appData = path(QStringLiteral("appdata"));
    const QString program = path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(appData) && QDir().mkpath(program));
    const QString units = appData + QStringLiteral("/Units.xml");
    const QString bad = units + QStringLiteral(".bad");
    addUnit(QStringLiteral("10.0.0.1"), QStringLiteral("One"), QStringLiteral("u"), QStringLiteral("p"));
    addUnit(QStringLiteral("10.0.0.2"), QStringLiteral("Two"), QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(store.SaveUnitsListToFile(units, manager::UnitsFileCurrent));
    // The bytes of a good list with two units, used whole in two cases and cut in half for the
    // malformed one.
    const QByteArray list = testsupport::readFile(units);
    struct Case {
        const char* what;
        QByteArray file;
        bool oldLists;
        bool keptAsBad; // else used as it is
    };
    // A readable list wins over the old lists. One that can't be used is set aside and replaced:
    // by the import if both old lists exist, as with the empty file, and otherwise by the sample.
    const Case cases[] = {
        {"a readable list, no setting", list, false, false},
        {"a readable list beside both old lists", list, true, false},
        {"a list that is not well-formed", list.left(list.size() / 2), false, true},
        {"another document", "<?xml version=\"1.0\"?>\n<Other/>", false, true},
        {"an empty file", "", true, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a clean state. The .bad copy and old lists of an earlier case
        // would otherwise change which way the start-up goes.
        QFile::remove(bad);
        QFile::remove(program + QStringLiteral("/HardwareList.txt"));
        QFile::remove(program + QStringLiteral("/GroupsList.txt"));
        if (c.oldLists) {
            ASSERT_TRUE(fs::writeFileAtomically(program + QStringLiteral("/HardwareList.txt"), "10.9.9.9,Old,u,p,\n"));
            ASSERT_TRUE(fs::writeFileAtomically(program + QStringLiteral("/GroupsList.txt"), "G,10.9.9.9,\n"));
        }
        ASSERT_TRUE(fs::writeFileAtomically(units, c.file));
        clsVirudeUnitsManager s;
        s.setPasswordCipher(manager::UnitPasswordCipher(kKey));
        // The settled path is the same in all cases; only the content of the file and the presence
        // of the .bad copy tell them apart.
        EXPECT_EQ(s.SettleUnitsListFile(QStringLiteral("*"), appData, program), units) << c.what;
        if (c.keptAsBad) {
            // The unusable file is kept byte for byte, so its owner can still recover the units
            // from it.
            EXPECT_EQ(testsupport::readFile(bad), c.file) << c.what;
            clsVirudeUnitsManager back;
            EXPECT_EQ(loadInto(back, units), 0) << c.what;
            EXPECT_EQ(back.HardwareList()->Item(1)->IPAddress(),
                      c.oldLists ? QStringLiteral("10.9.9.9") : clsVirudeUnitsManager::kSampleUnitAddress)
                << c.what;
        } else {
            EXPECT_EQ(testsupport::readFile(units), c.file) << c.what;
            EXPECT_FALSE(QFileInfo::exists(bad)) << c.what;
        }
    }
}

TEST_F(UnitsStore, PasswordsThatDoNotDecodeAreWrittenBackAsStored)
{
    for (int i = 1; i <= 4; ++i)
        addUnit(QStringLiteral("10.0.0.%1").arg(i), QStringLiteral("U%1").arg(i), QStringLiteral("u"),
                QStringLiteral("secret%1").arg(i));
    const QString file = path(QStringLiteral("Units.xml"));
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileCurrent));

    // another user's key: nothing decodes; one unit gets a new password, one unit is added
    clsVirudeUnitsManager other;
    other.setPasswordCipher(manager::UnitPasswordCipher(QByteArray(32, 'x')));
    other.setFileName(file);
    ASSERT_EQ(testsupport::vbErrorNumber([&] { other.GetHardwareList(); }), 0);
    // The load succeeds but records which units have a password it could not open, in list order.
    EXPECT_EQ(other.UnreadablePasswords(), (QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}));
    // Setting a password replaces the stored text of that unit only. The other three keep theirs,
    // and the save has to write it back unchanged.
    other.GetUnitInfo(QStringLiteral("10.0.0.2"))->setPassword(QStringLiteral("typed"));
    other.HardwareList()->Add(manager::makeUnitEntry(QStringLiteral("10.0.0.5"), QStringLiteral("U5"),
                                                     QStringLiteral("u"), QStringLiteral("new")),
                              QStringLiteral("10.0.0.5"));
    ASSERT_TRUE(other.SaveUnitsListToFile(file, manager::UnitsFileCurrent));

    clsVirudeUnitsManager back;
    ASSERT_EQ(loadInto(back, file), 0);
    // The outcome is the other way round under the first key: units 1, 3 and 4 still open because
    // their stored text was carried over, while 2 and 5 were protected under the other key. Had
    // the save written the empty passwords it showed, three of them would have been lost.
    EXPECT_EQ(back.UnreadablePasswords(), (QStringList{"10.0.0.2", "10.0.0.5"}));
    QStringList passwords;
    for (const clsEntryInfoPtr& e : *back.HardwareList())
        passwords << e->Password();
    EXPECT_EQ(passwords, (QStringList{"secret1", "", "secret3", "secret4", ""}));
}

TEST_F(UnitsStore, AListReplacedOnDiskIsNoticed)
{
    addUnit(QStringLiteral("10.0.0.1"), QStringLiteral("One"), QStringLiteral("u"), QStringLiteral("p"));
    const QString file = path(QStringLiteral("Units.xml"));
    const QString copy = path(QStringLiteral("copy.xml"));
    ASSERT_TRUE(store.SaveUnitsListToFile(file, manager::UnitsFileCurrent));
    ASSERT_TRUE(store.SaveUnitsListToFile(copy, manager::UnitsFileCurrent));
    // One line end longer than the list, so the size differs while the XML still loads.
    const QByteArray bigger = testsupport::readFile(file) + "\n";
    struct Case {
        const char* what;
        std::function<bool()> change;
        bool noticed;
    };
    // A list that is gone doesn't count as changed, since there is nothing a save would overwrite.
    // Replacing the file and writing into it must both be noticed.
    const Case cases[] = {
        {"untouched", [] { return true; }, false},
        {"replaced by another file", [&] { return QFile::remove(file) && QFile::copy(copy, file); }, true},
        {"written in place",
         [&] {
             QFile f(file);
             return f.open(QIODevice::Append) && f.write("\n") == 1;
         },
         true},
        {"replaced through the atomic writer", [&] { return fs::writeFileAtomically(file, bigger); }, true},
        {"removed", [&] { return QFile::remove(file); }, false},
    };
    for (const Case& c : cases) {
        clsVirudeUnitsManager s;
        // Each case loads afresh, because the comparison is with the file as this store last read
        // or wrote it.
        ASSERT_EQ(loadInto(s, file), 0) << c.what;
        ASSERT_TRUE(c.change()) << c.what;
        EXPECT_EQ(s.FileChangedOnDisk(file), c.noticed) << c.what;
        EXPECT_FALSE(s.FileChangedOnDisk(copy)) << c.what; // not the file it read
        // The removed list is put back so that the following case has a file to start from.
        if (!QFileInfo::exists(file)) {
            ASSERT_TRUE(QFile::copy(copy, file));
        }
        // its own save is the file it knows
        ASSERT_TRUE(s.SaveUnitsListToFile(file, manager::UnitsFileCurrent)) << c.what;
        // A save must renew what the store remembers about the file; otherwise it would take its
        // own save for someone else's change.
        EXPECT_FALSE(s.FileChangedOnDisk(file)) << c.what;
    }
}

TEST_F(UnitsStore, ImportRefusesControlCharactersAndKeepsTheOldFile)
{
    const QString target = path(QStringLiteral("Units.xml"));
    ASSERT_TRUE(store.SaveUnitsListToFile(target, manager::UnitsFileSample));
    // The target already holds a good list, so a refused import has something it could spoil.
    const QByteArray before = testsupport::readFile(target);
    struct Case {
        const char* what;
        QByteArray units;
        QByteArray groups;
    };
    // The lengths are given so that the NUL does not end the text: the first line is 22 bytes with
    // it and the second 17. XML 1.0 can't hold these characters even as references, so a list
    // written with them could not be read back.
    const Case cases[] = {
        {"a NUL in a unit name", QByteArray("10.0.0.1,Stu\0dio,u,p,\n", 22), "G,10.0.0.1,\n"},
        {"a NUL in a group name", "10.0.0.1,Studio,u,p,\n", QByteArray("G\0roup,10.0.0.1,\n", 17)},
        {"a bell in a unit name", "10.0.0.1,Stu\adio,u,p,\n", "G,10.0.0.1,\n"},
    };
    for (const Case& c : cases) {
        clsVirudeUnitsManager s;
        s.setPasswordCipher(manager::UnitPasswordCipher(kKey));
        EXPECT_FALSE(s.ImportOldUnits(write(QStringLiteral("HardwareList.txt"), c.units),
                                      write(QStringLiteral("GroupsList.txt"), c.groups), target))
            << c.what;
        EXPECT_TRUE(s.lastError().contains(QLatin1String("control character"))) << s.lastError().toStdString();
        EXPECT_EQ(testsupport::readFile(target), before) << c.what;
    }
}

TEST_F(UnitsStore, OldGroupsListsReadAsAModelReadsThem)
{
    // The model writes random groups lists (Windows-1252 names and members in case variants,
    // repeated groups, blanks, CR, LF and CR LF, long lines, malformed lines) and reads them
    // by the rules of the format, printing what the store should make of each.
    const QByteArray model = R"(import random, re, sys
sys.stdout.reconfigure(encoding='utf-8')
LATIN = bytes(range(0xA0, 0x100)).decode('latin-1')
HIGH = {b: bytes([b]).decode('cp1252') for b in range(0x80, 0xA0) if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}
def decode(data):
    return ''.join(HIGH.get(b, chr(b)) for b in data)
def read(text):
    lines = re.split(r'\r\n|\r|\n', text)
    if lines and lines[-1] == '':
        lines.pop()
    groups, seen = [], set()
    for line in lines:
        if ',' not in line:
            return None
        name, rest = line.split(',', 1)
        if name.lower() in seen:
            continue
        members, keys = [], set()
        while rest.strip(' \t'):
            if ',' not in rest:
                return None
            member, rest = rest.split(',', 1)
            if member.lower() in keys:
                return None
            keys.add(member.lower())
            members.append(member)
        seen.add(name.lower())
        groups.append(name + ':' + ','.join(members))
    return groups
names = ['North', 'NORTH', 'north', 'S\u00fcd', 'S\u00dcD', '\u0160kola', '\u0161KOLA', '\u0152uvre', '\u0178acht', 'Studio 1']
extra = [[], ['unit-a', 'z\u017e'], ['\u0153il']]
twice = [['unit-a', 'UNIT-A'], ['\u0153il', '\u0152IL'], ['z\u017e', 'Z\u017d']]
rng = random.Random(int(sys.argv[2]))
out = b''
for n in range(rng.randint(1, 12)):
    line = rng.choice(names) + str(rng.randint(0, 3))
    pool = ['10.%d.%d.%d' % (rng.randint(0, 1), rng.randint(0, 255), i) for i in range(rng.choice([0, 3, 40, 1500]))]
    pool += rng.choice(twice) if rng.random() < 0.05 else rng.choice(extra)
    rng.shuffle(pool)
    line += ',' + ''.join(m + ',' for m in pool)
    line += rng.choice(['', '', ' ', ' \t', 'x' if rng.random() < 0.1 else ''])
    if rng.random() < 0.03:
        line = line.replace(',', ';')
    out += line.encode('cp1252') + rng.choice([b'\r\n', b'\n', b'\r'])
if rng.random() < 0.5:
    out = out.rstrip(b'\r\n')
open(sys.argv[1], 'wb').write(out)
groups = read(decode(out))
print('FAIL' if groups is None else '\n'.join(['OK'] + groups))
)";
    int failed = 0;
    for (int seed = 0; seed < 24; ++seed) {
        const QString file = path(QStringLiteral("GroupsList%1.txt").arg(seed));
        // The seed is handed to Python's generator, so each numbered file is the same in every run
        // and a reported seed can be tried alone.
        const ToolRun py = run(python(), {QStringLiteral("-c"), QString::fromUtf8(model), file, QString::number(seed)});
        ASSERT_EQ(py.exitCode, 0) << py.out.constData();
        const QStringList expected = QString::fromUtf8(py.out).split(u'\n', Qt::SkipEmptyParts);
        manager::clsGroupsPtr groups;
        const bool read = manager::readOldGroupsList(file, groups);
        // Acceptance is compared before content: a file the model refuses must be refused here as
        // well, not read in part.
        ASSERT_EQ(read, expected.value(0) == QLatin1String("OK")) << "seed " << seed;
        if (!read) {
            ++failed;
            continue;
        }
        QStringList got{QStringLiteral("OK")};
        for (const manager::clsGroupPtr& g : *groups) {
            QStringList members;
            for (const QStringView m : g->MembersList()) {
                members << m.toString();
                // reached by its address in any case
                EXPECT_TRUE(g->MembersList().ItemExists(m.toString().toUpper()));
                EXPECT_TRUE(g->MembersList().ItemExists(m.toString().toLower()));
            }
            got << g->GroupName() + u':' + members.join(u',');
            // The same object must be found by the name in capitals, not merely a group with an
            // equal name.
            EXPECT_EQ(groups->Item(g->GroupName().toUpper()), g);
        }
        EXPECT_EQ(got, expected) << "seed " << seed;
    }
    // Of the 24 files some must be refused and some read; if a change to the generator made them
    // all alike, half of the rules would go untested.
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, 24);
}

TEST_F(UnitsStore, PasswordsReadAndWrittenAsAnotherAesGcmReadsThem)
{
    // Passwords protected by Python's cryptography under the same key (ASCII, UTF-8, empty,
    // long, bytes that are no UTF-8) and one stored plain; the store reads them, and the file
    // it writes back decodes in Python to the same bytes.
    const QByteArray tool = R"(import base64, os, sys, xml.etree.ElementTree as ET
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
aes = AESGCM(b'k' * 32)
if sys.argv[1] == 'write':
    words = [b'plain', 'p\u00e4ss \u20ac'.encode(), b'', b'x' * 200, b'\xff\xfe']
    units = ''.join('<Unit><IP>10.0.0.%d</IP><Name>U</Name><UserName>u</UserName><Password>AESGCM1:%s</Password></Unit>'
                    % (i + 1, base64.b64encode(n + aes.encrypt(n, w, None)).decode())
                    for i, w, n in ((i, w, os.urandom(12)) for i, w in enumerate(words)))
    units += '<Unit><IP>10.0.0.9</IP><Name>U</Name><UserName>u</UserName><Password>legacy</Password></Unit>'
    open(sys.argv[2], 'w').write('<?xml version="1.0"?>\n<TalunData><Units>' + units + '</Units><Groups/></TalunData>\n')
else:
    for u in ET.parse(sys.argv[2]).getroot().findall('Units/Unit'):
        p = u.find('Password').text or ''
        assert p.startswith('AESGCM1:'), p
        raw = base64.b64decode(p[8:], validate=True)
        print(aes.decrypt(raw[:12], raw[12:], None).hex())
)";
    const QString file = path(QStringLiteral("Units.xml"));
    const ToolRun written =
        run(python(), {QStringLiteral("-c"), QString::fromUtf8(tool), QStringLiteral("write"), file});
    ASSERT_EQ(written.exitCode, 0) << written.out.constData();
    clsVirudeUnitsManager read;
    ASSERT_EQ(loadInto(read, file), 0);
    QStringList passwords;
    for (const clsEntryInfoPtr& e : *read.HardwareList())
        passwords << e->Password();
    // The fifth password decrypts but is not UTF-8, so it shows as empty. The third is empty by
    // right, and only the list of unreadable units tells the two apart.
    EXPECT_EQ(passwords, (QStringList{QStringLiteral("plain"), QStringLiteral("p\u00e4ss \u20ac"), QString(),
                                      QString(200, u'x'), QString(), QStringLiteral("legacy")}));
    EXPECT_EQ(read.UnreadablePasswords(), QStringList{QStringLiteral("10.0.0.5")});

    ASSERT_TRUE(read.SaveUnitsListToFile(file, manager::UnitsFileCurrent));
    const ToolRun back = run(python(), {QStringLiteral("-c"), QString::fromUtf8(tool), QStringLiteral("read"), file});
    ASSERT_EQ(back.exitCode, 0) << back.out.constData();
    // One line of hexadecimal digits a unit. The fifth comes back as fffe, the original bytes: the
    // store wrote back the text it could not show. The empty line is the empty password.
    EXPECT_EQ(back.out, QByteArray("706c61696e\n"
                                   "70c3a47373"
                                   "20e282ac\n"
                                   "\n")
                            + QByteArray(200, 'x').toHex() + "\nfffe\n" + QByteArray("legacy").toHex() + '\n');
}

// The units list and the old lists are read whole through checked reads: a FIFO named
// Units.xml (no writer) and a link to /dev/zero are refused at once, a list cut by another
// process while it is read is refused, and the list in memory is kept each time.
TEST_F(UnitsStore, WhatIsNotARegularFileOrChangesWhileReadIsRefused)
{
    addUnit(QStringLiteral("10.0.0.1"), QStringLiteral("Keep"), QStringLiteral("u"), QStringLiteral("p"));
    const QStringList kept = describe(store);
    // The FIFO gets a folder of its own, so that it can bear the usual file name beside the
    // regular list written later.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("fifo"))));
    const QString fifo = path(QStringLiteral("fifo/Units.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path(QStringLiteral("zero.xml"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));

    // A list of more than one read's piece, in the store's own form and in another.
    clsVirudeUnitsManager many;
    many.setPasswordCipher(manager::UnitPasswordCipher(kKey));
    // More than 65536 units, so the second part of the address has to count as well: unit 65536
    // gives 1, 0 and 0 for its last three parts.
    for (int i = 0; i < 70000; ++i) {
        const QString ip = QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
        many.HardwareList()->Add(
            manager::makeUnitEntry(ip, QStringLiteral("unit name %1").arg(i), QStringLiteral("u"), QStringLiteral("p")),
            ip);
    }
    const QString plain = path(QStringLiteral("Units.xml"));
    ASSERT_TRUE(many.SaveUnitsListToFile(plain, manager::UnitsFileCurrent));
    const QByteArray plainBytes = testsupport::readFile(plain);
    // The cut is made from the second piece on, so the list has to be longer than a single read;
    // this fails early if the stored form ever becomes too short for that.
    ASSERT_GT(plainBytes.size(), 8 * 1024 * 1024);
    QByteArray other = plainBytes;
    // A blank in the root tag leaves the XML well-formed and its content the same, but the bytes
    // are no longer the store's own form.
    other.replace("<TalunData>", "<TalunData >");
    const QString general = write(QStringLiteral("general.xml"), other);

    struct Case {
        const char* what;
        QString file;
        bool cut;
    };
    const Case cases[] = {
        {"a FIFO named Units.xml", fifo, false},
        {"a link to /dev/zero", zero, false},
        {"the store's form cut while read", plain, true},
        {"another form cut while read", general, true},
    };
    for (const Case& c : cases) {
        if (c.cut) {
            // Writes the list whole before the cut, since the case must begin with a file that
            // would load.
            write(QFileInfo(c.file).fileName(), c.file == plain ? plainBytes : other);
            // The hook runs while the file is being read. It lets the first piece pass and at the
            // second has another process shorten the file to 4096 bytes, once, waiting for that
            // process so that the cut is done before reading goes on.
            fs::setRegularFileReadHook([file = c.file, done = false](qint64 at, qint64) mutable {
                if (at == 0 || done)
                    return;
                done = true;
                const pid_t pid = ::fork();
                if (pid == 0)
                    ::_exit(::truncate(QFile::encodeName(file).constData(), 4096) == 0 ? 0 : 1);
                int status = 0;
                ::waitpid(pid, &status, 0);
            });
        }
        // Run in a child because a wrong implementation would hang on the FIFO or fault on the
        // shortened file, and either would take the whole test program with it. The lists are
        // compared inside the child, where the load happened.
        const int got = inChild([&] {
            store.setFileName(c.file);
            const int error = testsupport::vbErrorNumber([&] { store.GetHardwareList(); });
            return error == 1501 && describe(store) == kept ? 0 : 1;
        });
        // The hook is global to the process, so it is taken away before the next case and before
        // the whole lists are read.
        fs::setRegularFileReadHook({});
        EXPECT_EQ(got, 0) << c.what << " (-1: it waited, -2: it faulted, 1: read or the list changed)";
    }

    // Whole, the same lists are read: the refusals above are the cuts.
    for (const auto& [name, bytes] : {std::pair{"Units.xml", plainBytes}, std::pair{"general.xml", other}}) {
        clsVirudeUnitsManager fresh;
        EXPECT_EQ(loadInto(fresh, write(QLatin1String(name), bytes)), 0) << name;
        EXPECT_EQ(fresh.HardwareList()->Count(), 70000) << name;
    }

    // Neither old list is read from a FIFO or a device: the import is refused and writes nothing.
    const QString units = write(QStringLiteral("old-units.txt"), "10.0.0.9,Nine,u,p,\r\n");
    const QString groups = write(QStringLiteral("old-groups.txt"), "Group,10.0.0.9,\r\n");
    const QString target = path(QStringLiteral("imported.xml"));
    for (const QString& file : {fifo, zero}) {
        // Each odd file stands in once for the units and once for the groups, with a proper list
        // in the other place, so the refusal can only come from the one under test.
        for (const bool asUnits : {true, false}) {
            const int got = inChild([&] {
                const bool imported = store.ImportOldUnits(asUnits ? file : units, asUnits ? groups : file, target);
                return imported || QFileInfo::exists(target) ? 1 : 0;
            });
            EXPECT_EQ(got, 0) << file.toStdString() << (asUnits ? " as the old units" : " as the old groups")
                              << " (-1: it waited, -2: it faulted, 1: imported)";
        }
    }
    // The same lists as regular files are imported: the refusals above are the files' kind.
    EXPECT_TRUE(store.ImportOldUnits(units, groups, target)) << store.lastError().toStdString();
}

namespace {

// A big units list in the store's own form, written here apart from the store: units with
// plain passwords, groups whose members are units, addresses of no unit and names in either
// case, and an empty group.
QByteArray bigUnitsList(int units, int groups, int membersEach)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<TalunData><Units>";
    // Turns a running number into an address with three bytes after the 10, so 3000 becomes 0, 11
    // and 184 and each number gives a different address.
    const auto address = [](int i) {
        return "10." + QByteArray::number(i / 65536) + '.' + QByteArray::number((i / 256) % 256) + '.'
               + QByteArray::number(i % 256);
    };
    for (int i = 0; i < units; ++i)
        text += "<Unit><IP>" + address(i) + "</IP><Name>Inserter " + QByteArray::number(i) + "</Name><UserName>"
                + (i % 3 ? "Orvane" : "op") + "</UserName><Password>pw" + QByteArray::number(i) + "</Password></Unit>";
    text += "</Units><Groups>";
    for (int g = 0; g < groups; ++g) {
        text += "<Group Name=\"Group " + QByteArray::number(g) + "\">";
        for (int m = 0; m < membersEach; ++m) {
            // The number runs on through all groups and decides the kind of member: 3 gives a
            // name, 1 the address of no unit, 2 the address of unit 2. Within a group members stay
            // distinct as long as membersEach is not above units; repeated members would be
            // dropped on reading, and a byte comparison would fail.
            const int n = g * membersEach + m;
            text += "<Unit>"
                    + (n % 7 == 3   ? "Studio-" + QByteArray(n % 2 ? "North" : "south") + QByteArray::number(n)
                       : n % 5 == 1 ? address(units + n)
                                    : address(n % units))
                    + "</Unit>";
        }
        text += "</Group>";
    }
    // The last group is written self-closed, as the store writes a group without members.
    text += "<Group Name=\"Empty\"/></Groups></TalunData>";
    return text;
}

// The text with every password's value put as "P": the store writes each protected afresh.
QByteArray passwordsMasked(const QByteArray& text)
{
    // Latin-1 maps each byte to one character and back, so the text outside the passwords passes
    // through unchanged whatever it holds.
    static const QRegularExpression value(QStringLiteral("<Password>[^<]*</Password>"));
    return QString::fromLatin1(text).replace(value, QStringLiteral("<Password>P</Password>")).toLatin1();
}

using testsupport::heapInUse;

} // namespace

// A list of thousands of units and group members is written back as it was read, by both
// readers (the store's own form and, after a comment, the general parser): the same bytes but
// for the passwords, which are written protected, and which read back as they were.
TEST_F(UnitsStore, ABigListIsWrittenBackAsItWasRead)
{
    const QByteArray input = bigUnitsList(3000, 6, 2500);
    for (const QByteArray& prefix : {QByteArray(), QByteArray("<!-- -->")}) {
        // The expected output is made from input and not from bytes, since the comment put in for
        // the second reader is not written back.
        QByteArray bytes = input;
        if (!prefix.isEmpty())
            bytes.insert(bytes.indexOf("<TalunData>"), prefix);
        clsVirudeUnitsManager read;
        ASSERT_EQ(loadInto(read, write(QStringLiteral("big.xml"), bytes)), 0);
        ASSERT_EQ(read.HardwareList()->Count(), 3000);
        // Six groups with members and the empty one at the end.
        ASSERT_EQ(read.Groups()->Count(), 7);
        const QString saved = path(QStringLiteral("saved.xml"));
        ASSERT_TRUE(read.SaveUnitsListToFile(saved, manager::UnitsFileCurrent)) << read.lastError().toStdString();
        const QByteArray out = testsupport::readFile(saved);
        // Order, names, members and the form of the markup all have to match; only password values
        // are masked on both sides.
        EXPECT_EQ(passwordsMasked(out), passwordsMasked(input)) << (prefix.isEmpty() ? "own form" : "general parser");
        EXPECT_EQ(out.count("<Password>AESGCM1:"), 3000);
        clsVirudeUnitsManager back;
        ASSERT_EQ(loadInto(back, saved), 0);
        // Items count from 1 and the made-up passwords from 0, so item 2999 carries number 2998.
        EXPECT_EQ(back.HardwareList()->Item(2999)->Password(), QStringLiteral("pw2998"));
        EXPECT_EQ(describe(back), describe(read));
    }

    // The old groups list the same way: written back byte for byte (Windows-1252 names, an
    // empty field, names of either case, a line of thousands of members).
    QByteArray old;
    for (int g = 0; g < 5; ++g) {
        old += "Gruppe \xC9" + QByteArray::number(g) + ',';
        // Groups get 4000, 8000, 12000 and 16000 members and the last none. Field 7 is empty and
        // has to be kept as a member in its place, or the rewritten line would lose a comma.
        for (int m = 0; m < (g == 4 ? 0 : 4000 * (g + 1)); ++m)
            old += (m == 7 ? QByteArray() : (m % 3 ? "Host-" : "host-") + QByteArray::number(m)) + ',';
        old += "\r\n";
    }
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("old"))));
    write(QStringLiteral("old/GroupsList.txt"), old);
    manager::clsGroupsManager groups;
    // The groups manager is given the folder and finds GroupsList.txt in it.
    groups.setFileName(path(QStringLiteral("old")));
    ASSERT_TRUE(groups.GetAllGroups());
    ASSERT_EQ(groups.Groups()->Count(), 5);
    EXPECT_EQ(groups.Groups()->Item(4)->MembersList().Count(), 16000);
    // The file is removed first, so the comparison can't succeed on bytes the save never wrote.
    QFile::remove(path(QStringLiteral("old/GroupsList.txt")));
    ASSERT_TRUE(groups.SaveGroupsToFile());
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of several hundred
    // thousand bytes.
    EXPECT_TRUE(testsupport::readFile(path(QStringLiteral("old/GroupsList.txt"))) == old);
}

// A store left to the process's end stays whole: its units read afterwards as they were read,
// and the leak checker at this process's end (in the sanitizer build) finds none of their texts
// lost, those of the units in blocks of pages of their own among them.
TEST_F(UnitsStore, AStoreLeftToTheProcessEndStaysWholeAndReachable)
{
    auto left = std::make_shared<clsVirudeUnitsManager>();
    ASSERT_EQ(loadInto(*left, write(QStringLiteral("big.xml"), bigUnitsList(3000, 6, 2500))), 0);
    // A weak pointer watches the last unit without keeping it alive, so the check below shows
    // whether the store still holds it.
    const std::weak_ptr<clsEntryInfo> last = left->HardwareList()->Item(3000);
    manager::leaveToTheProcessEnd(std::move(left));
    // Ownership has passed on, and the caller's pointer is empty afterwards.
    EXPECT_FALSE(left);
    ASSERT_FALSE(last.expired());
    // Reads the texts themselves and not just the pointer, which would show an entry that outlived
    // the memory of its texts. Item 3000 has number 2999.
    EXPECT_EQ(last.lock()->EntryText(), QStringLiteral("Inserter 2999"));
    EXPECT_EQ(last.lock()->Password(), QStringLiteral("pw2999"));
}

// The old groups list's line of a few hundred thousand members is held in room the system may
// back with large pages (the members' characters, and likewise their index): a few page faults
// where each 4 KiB took one.
TEST_F(UnitsStore, AGroupsLineOfManyMembersIsHeldInLargePages)
{
    // The check rests on a system setting, so the test is skipped where the kernel does not give
    // large pages on request.
    if (!testsupport::largePagesOnAdvice())
        GTEST_SKIP() << "the system gives no large pages on advice";
    constexpr int kMembers = 200'000;
    QByteArray line = "Everything,";
    for (int i = 0; i < kMembers; ++i)
        line += "10." + QByteArray::number(i / 65536) + '.' + QByteArray::number((i / 256) % 256) + '.'
                + QByteArray::number(i % 256) + ',';
    manager::clsGroupsPtr groups;
    ASSERT_TRUE(manager::readOldGroupsList(write(QStringLiteral("GroupsList.txt"), line + "\r\n"), groups));
    const manager::clsGroupMembers& members = groups->Item(1)->MembersList();
    ASSERT_EQ(members.Count(), kMembers);
    // A member from the middle lies well inside the block of characters, away from its ends, where
    // a page could be shared with other data. Number 100000 is 1 * 65536 + 134 * 256 + 160, which
    // gives the last three parts of the expected text.
    const QStringView middle = *std::next(members.begin(), kMembers / 2);
    EXPECT_EQ(middle, QStringLiteral("10.1.134.160"));
    // The hg flag in the mapping's description marks memory advised for large pages; it shows the
    // advice was given, whether or not the pages have been joined yet.
    EXPECT_NE(testsupport::mappingFlags(middle.utf16()).find(" hg"), std::string::npos);
}

// A unit removed from the list (the explorer's Delete Unit) goes, its decoded password with it,
// as soon as nothing else holds its entry, though the entries read beside it stay: in the
// first few hundred read and in the later ones alike.
TEST_F(UnitsStore, ARemovedUnitGoesWithItsLastHolderWhileTheUnitsReadBesideItStay)
{
    constexpr int kUnits = 1500;
    ASSERT_EQ(loadInto(store, write(QStringLiteral("units.xml"), bigUnitsList(kUnits, 0, 0))), 0);
    ASSERT_EQ(store.HardwareList()->Count(), kUnits);
    // The last two parts of an address give the unit's number: 4 and 32 make 4 * 256 + 32 = 1056,
    // and 5 and 100 make 1380. Two cases lie at the start of the list and two far into it, each
    // with and without another holder.
    const struct {
        const char* address;
        bool heldElsewhere; // a row or an action still holds the entry when the unit is removed
    } cases[] = {{"10.0.0.3", false}, {"10.0.0.4", true}, {"10.0.4.32", false}, {"10.0.5.100", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.address);
        const QString address = QLatin1String(k.address);
        clsEntryInfoPtr held = store.GetUnitInfo(address);
        ASSERT_TRUE(held);
        // Made while held still keeps the entry alive. Where nobody else is to hold it, held is
        // let go, and the list is then the last owner.
        const std::weak_ptr<clsEntryInfo> entry = held;
        if (!k.heldElsewhere)
            held.reset();
        store.HardwareList()->Remove(address);
        // Removing the unit must free it at once if the list was its last owner, and must leave it
        // alone otherwise.
        EXPECT_EQ(entry.expired(), !k.heldElsewhere);
        if (held) {
            EXPECT_EQ(held->IPAddress(), address); // whoever holds it still reads it whole
            held.reset();
            // With the last holder gone the entry goes too, although the units read next to it are
            // still in use.
            EXPECT_TRUE(entry.expired());
        }
    }
    EXPECT_EQ(store.HardwareList()->Count(), kUnits - 4);
    for (const char* beside : {"10.0.0.2", "10.0.0.5", "10.0.4.31", "10.0.5.101"}) {
        const clsEntryInfoPtr unit = store.GetUnitInfo(QLatin1String(beside));
        ASSERT_TRUE(unit) << beside;
        const QStringList parts = QString::fromLatin1(beside).split(u'.');
        // Works the unit's number back out of its address: 4 and 31 give 1055, so its password
        // must still be pw1055. This shows that freeing a neighbour did not disturb the texts
        // beside it.
        const int n = parts[1].toInt() * 65536 + parts[2].toInt() * 256 + parts[3].toInt();
        EXPECT_EQ(unit->Password(), QStringLiteral("pw%1").arg(n)) << beside;
    }
}

// A unit read holds its address, name and password in one block of the heap: its name and
// password take the heap their characters take (two bytes each and one for the end) and no more
// than an allocator's rounding, where a text of its own would bring a block's head each.
TEST_F(UnitsStore, AUnitHoldsItsTextsInOneBlock)
{
    constexpr int kUnits = 5000;
    constexpr std::size_t kRounding = 16;
    // Makes the same units with and without names and passwords. Addresses and user names are in
    // both, so the difference in heap comes from the two added texts.
    const auto list = [](bool named) {
        QByteArray text = "<?xml version=\"1.0\"?>\n<TalunData><Units>";
        for (int i = 0; i < kUnits; ++i) {
            const QByteArray n = QByteArray::number(i);
            text += "<Unit><IP>10.0." + QByteArray::number(i / 256) + '.' + QByteArray::number(i % 256)
                    + "</IP><UserName>Orvane</UserName>"
                    + (named ? "<Name>Inserter " + n + "</Name><Password>pw" + n + "</Password>" : QByteArray())
                    + "</Unit>";
        }
        return text + "</Units><Groups></Groups></TalunData>";
    };
    const QString addresses = write(QStringLiteral("addresses.xml"), list(false));
    const QString named = write(QStringLiteral("named.xml"), list(true));
    heapHeldReading(named); // the allocator's own first growth, once
    std::size_t texts = 0;
    // Two bytes a character and one more character for the end of each text: unit 7 counts 2 * (9
    // + 1 + 1 + 2 + 1 + 1) = 30 bytes.
    for (int i = 0; i < kUnits; ++i) // "Inserter i" and "pw i", each with its end
        texts += 2 * (9 + QString::number(i).size() + 1 + 2 + QString::number(i).size() + 1);
    const std::size_t more = heapHeldReading(named) - heapHeldReading(addresses);
    // Sixteen bytes a unit are allowed beyond the characters themselves, which leaves no room for
    // a separate heap block for each text.
    EXPECT_LE(more, texts + kUnits * kRounding) << (more - texts) / kUnits << " bytes a unit beside the texts";
}

// A group member is held as its address and little more: no entry of its own. Bounded by
// the heap a list's members hold once read, in Units.xml and in the old groups list.
TEST_F(UnitsStore, AGroupMemberHoldsItsAddressAndLittleMore)
{
    constexpr int kMembers = 4 * 5000;
    constexpr std::size_t kBytesPerMember = 128;
    // Both files hold the same 5000 units, and only the second has groups, so subtracting the two
    // measures leaves what the members take. With 5000 members a group and 5000 units no member
    // repeats within a group.
    const QString units = write(QStringLiteral("units.xml"), bigUnitsList(5000, 0, 0));
    const QString grouped = write(QStringLiteral("grouped.xml"), bigUnitsList(5000, 4, 5000));
    heapHeldReading(grouped); // the allocator's own first growth, once
    const std::size_t unitsAlone = heapHeldReading(units);
    const std::size_t withMembers = heapHeldReading(grouped);
    EXPECT_LE(withMembers - unitsAlone, kMembers * kBytesPerMember)
        << (withMembers - unitsAlone) / kMembers << " bytes a member in Units.xml";

    QByteArray line = "Everything,";
    for (int i = 0; i < kMembers; ++i)
        line += "10." + QByteArray::number(i / 65536) + '.' + QByteArray::number((i / 256) % 256) + '.'
                + QByteArray::number(i % 256) + ',';
    const QString old = write(QStringLiteral("GroupsList.txt"), line + "\r\n");
    // Measures while groups is still alive, and gives everything back on return, so calls don't
    // add up. It reads the path afresh each time, and the last call below therefore sees the new
    // content written there.
    const auto oldHeld = [&] {
        manager::clsGroupsPtr groups;
        const std::size_t before = heapInUse();
        EXPECT_TRUE(manager::readOldGroupsList(old, groups));
        return heapInUse() - before;
    };
    // The first call is thrown away, as growth of the allocator itself would be counted with it.
    oldHeld();
    const std::size_t oldBytes = oldHeld();
    EXPECT_LE(oldBytes, kMembers * kBytesPerMember) << oldBytes / kMembers << " bytes a member in GroupsList.txt";

    // A line of empty fields alone: members that take no room in the index, which is not made
    // ahead for them (its slots would be most of it).
    constexpr int kEmpty = 4'000'000;
    constexpr std::size_t kBytesPerEmpty = 24;
    // Empty fields may repeat within a line, unlike named members, so four million commas are a
    // proper line and not a refused one. The bound of 24 bytes each comes to 96 million bytes in
    // all.
    write(QStringLiteral("GroupsList.txt"), "Commas," + QByteArray(kEmpty, ',') + "\r\n");
    const std::size_t emptyBytes = oldHeld();
    EXPECT_LE(emptyBytes, kEmpty * kBytesPerEmpty) << emptyBytes / kEmpty << " bytes an empty member";
}

// The cipher's library is loaded with the first password a process protects or reads, not with
// the program, on each road in. Each road in a process of its own; the text read is made by
// Python's own AES-GCM under the same key.
TEST(UnitPasswordCipher, ItsLibraryIsLoadedWithTheFirstPasswordOnEachRoad)
{
    const char* const marker = "ORVANE_CIPHER_FIRST_ROAD";
    const QString plain = QStringLiteral("p\u00e4ss");
    // The test runs itself again with this variable set. Without it the process is the parent,
    // which makes a text and starts one run for each road; with it the process is one of those
    // runs.
    const QByteArray given = qgetenv(marker);
    if (given.isEmpty()) {
        const ToolRun made = run(python(), {QStringLiteral("-c"), QStringLiteral(R"(
import base64, os, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
nonce = os.urandom(12)
sealed = AESGCM(b"k" * 32).encrypt(nonce, "p\u00e4ss".encode(), None)
print("AESGCM1:" + base64.b64encode(nonce + sealed).decode())
)")});
        ASSERT_EQ(made.exitCode, 0) << made.out.toStdString();
        const QString text = QString::fromLatin1(made.out.trimmed());
        // Each run gets the road's digit, a blank and the protected text. The name passed along
        // has to be this test's own name, or the new process would not come back here.
        for (int road = 0; road < 3; ++road) {
            QString out;
            EXPECT_TRUE(testsupport::passesAloneWith(
                QStringLiteral("UnitPasswordCipher.ItsLibraryIsLoadedWithTheFirstPasswordOnEachRoad"), marker,
                QStringLiteral("%1 %2").arg(road).arg(text), &out))
                << "road " << road << ":\n"
                << out.toStdString();
        }
        return;
    }
    // Takes apart what the parent put together: the first character is the road, and the text
    // starts after the blank.
    const int road = given.at(0) - '0';
    const QString text = QString::fromLatin1(given.mid(2));
    // Looks for the library among the files mapped into this process. A library once loaded
    // usually stays mapped, so the roads can't share a process.
    auto mapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libnettle.so");
    };
    const manager::UnitPasswordCipher cipher(kKey);
    // Making a cipher with a key must not load the library yet; only the first use may.
    EXPECT_FALSE(mapped());
    switch (road) {
    case 0: EXPECT_EQ(cipher.unprotect(text), plain); break;
    case 1: EXPECT_EQ(cipher.unprotect(QByteArrayView(text.toLatin1())), plain); break;
    default: {
        const auto sealed = cipher.protect(plain);
        ASSERT_TRUE(sealed);
        // Checked between the two calls, so it is protecting that loaded the library and not the
        // reading after it.
        EXPECT_TRUE(mapped());
        EXPECT_EQ(cipher.unprotect(*sealed), plain);
    }
    }
    EXPECT_TRUE(mapped());
}

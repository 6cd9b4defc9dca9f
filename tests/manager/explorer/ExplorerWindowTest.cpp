// The units explorer window: start-up and the units list file, recovery, settings, layout,
// closing, warnings, the local selection and the windows it opens for units.
#include "ExplorerWindowFixtures.h"

#include "manager/explorer/ExplorerListView.h"
#include "manager/units/UnitsViewsHost.h"
#include "platform/forms/Twips.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace manager;
using namespace explorertest;
using orvanetalun::eEntryType;
using orvanetalun::eStateIcon;

namespace {

// WriteOnly truncates an existing file, so a second call on the same path replaces its bytes. The
// file is closed when f goes out of scope, so the bytes are on disk before the window reads them.
// A failed open is a fatal failure that leaves this helper alone: the calling test runs on.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// This address doubles as the key of the tree node and of the list row, so its presence tells the
// tests that the default list was loaded and its absence that another list was.
QString sample()
{
    return clsVirudeUnitsManager::kSampleUnitAddress;
}

using ExplorerStartUp = ExplorerWindowTest;

// Neither Units.xml nor the UnitsListPath setting exists at this point, so the load has to make
// the file, store its path and show it without asking anything.
TEST_F(ExplorerStartUp, FirstStartWritesADefaultListAndShowsIt)
{
    ASSERT_TRUE(load());
    ASSERT_TRUE(QFile::exists(unitsFile()));
    // The well-formedness check depends on a tool of the machine: findExecutable gives an empty
    // string when xmllint is not on the PATH, and the rest of the test then runs without it.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), unitsFile()});
        // An exit code means something just after the process has ended, so a tool that fails to
        // start or runs too long stops the test here.
        ASSERT_TRUE(lint.waitForFinished(testsupport::kEventWaitMs));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath")), unitsFile());
    EXPECT_EQ(ftp().UnitsListPath(), unitsFile());
    EXPECT_EQ(host.caption, QStringLiteral("Orvane - TALUN Vova: Units"));
    EXPECT_TRUE(host.ftpListChecked);
    EXPECT_TRUE(node(clsFTPTree::kUnitsKey) && node(clsFTPTree::kGroupsKey) && node(clsFTPTree::kRecycleBinKey));
    EXPECT_TRUE(node(sample()));
    EXPECT_TRUE(node(clsVirudeUnitsManager::kSampleGroupName));
    // The Units root is open: the list shows the units.
    EXPECT_EQ(rowKeys(), QStringList{sample()});
    EXPECT_EQ(ftp().lblFTPList->text(), QStringLiteral(" Units"));
    EXPECT_EQ(list().FolderNode(), node(clsFTPTree::kUnitsKey));
    EXPECT_TRUE(box.calls().empty());
    EXPECT_EQ(host.closeMain, 0);
}

// An empty units list names its columns for units, and the first unit added shows its address
// under "IP Address"; a unit's folder listing is captioned for its files' sizes.
TEST_F(ExplorerStartUp, TheUnitsListIsCaptionedForUnitsAlsoWhenEmpty)
{
    // An existing file with no units differs from a missing file: it is loaded as it stands and no
    // sample unit is put into it.
    writeUnits({});
    ASSERT_TRUE(load());
    // Reads the header through the view's model, so the check covers what the user sees.
    auto caption = [&](int column) {
        return list().ListView()->model()->headerData(column, Qt::Horizontal).toString();
    };
    EXPECT_TRUE(rowKeys().isEmpty());
    EXPECT_EQ(caption(0), QStringLiteral("Name"));
    EXPECT_EQ(caption(1), QStringLiteral("IP Address"));

    const QString ip = QStringLiteral("127.0.0.61");
    auto unit = makeUnitEntry(ip, QStringLiteral("Sixty-one"), QStringLiteral("Orvane"), QStringLiteral("pw"));
    // A copy of the pointer is handed over, so unit stays set for showAddedEntry below, whatever
    // Add does with its argument.
    UnitsManager->HardwareList()->Add(orvanetalun::clsEntryInfoPtr(unit), ip);
    showAddedEntry(ftp().UnitsViews(), unit, ip);
    ASSERT_EQ(rowKeys(), QStringList{ip});
    EXPECT_EQ(caption(1), QStringLiteral("IP Address"));
    EXPECT_EQ(list().ListView()->model()->index(0, 1).data().toString(), ip);

    // The Groups root, then a unit's own folder.
    ftp().FTPTree_NodeClicked(node(clsFTPTree::kGroupsKey));
    EXPECT_EQ(caption(1), QStringLiteral("Description"));
    ftp().FTPTree_NodeClicked(node(clsFTPTree::kUnitsKey));
    EXPECT_EQ(caption(1), QStringLiteral("IP Address"));
}

TEST_F(ExplorerStartUp, OldListsAreImportedOnlyWhenBothArePresent)
{
    // The old lists are looked for in the program folder, while the new Units.xml goes to the data
    // folder. The fixture gives the two separate temporary folders.
    const QString oldUnits = QDir(program.path()).filePath(kOldHardwareListFile);
    const QString oldGroups = QDir(program.path()).filePath(kOldGroupsListFile);
    writeText(oldUnits, "10.1.1.1,Old One,user,pw,\r\n10.1.1.2,Old Two,user,pw,\r\n");
    writeText(oldGroups, "Studio,10.1.1.1,\r\n");
    ASSERT_TRUE(load());
    EXPECT_TRUE(node(QStringLiteral("10.1.1.1")) && node(QStringLiteral("10.1.1.2")) && node(QStringLiteral("Studio")));
    EXPECT_FALSE(node(sample()));
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath")), unitsFile());

    // Only one old list, and a setting naming a file that was deleted: the default list.
    ASSERT_TRUE(ftp().Form_QueryUnload());
    window.reset();
    QFile::remove(oldGroups);
    // The setting still holds this path from the first load, which gives the case of a setting
    // that names a deleted file.
    QFile::remove(unitsFile());
    ASSERT_TRUE(load());
    EXPECT_TRUE(node(sample()));
    // The old units file is still in the program folder, so this shows that one old list without
    // the other is not imported in part.
    EXPECT_FALSE(node(QStringLiteral("10.1.1.1")));
}

TEST_F(ExplorerStartUp, ADamagedDefaultListAnsweredYesIsKeptAsBadAndReplaced)
{
    // The text breaks off inside a tag, so the XML reader itself fails and gives a reason that
    // begins with a line number.
    const QByteArray damaged = "<TalunData><Units><Unit IP=\"1.2.3.4\"";
    writeText(unitsFile(), damaged);
    settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"), unitsFile());
    // The answer has to be scripted before the load, because the question comes up while Form_Load
    // is running.
    box.script({forms::vbYes});
    ASSERT_TRUE(load());
    ASSERT_EQ(box.calls().size(), 1u);
    // the question carries the reader's reason
    EXPECT_TRUE(box.last().request.text.startsWith(
        QStringLiteral("Unrecognized units file structure. Should Talun load the default settings?\n\nline 1: ")))
        << box.last().request.text.toStdString();
    EXPECT_EQ(box.last().request.buttons, forms::vbYesNo);
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    // The copy must hold the damaged bytes unchanged, since Units.xml itself is overwritten with
    // the default list.
    EXPECT_EQ(testsupport::readFile(unitsFile() + QStringLiteral(".bad")), damaged);
    EXPECT_TRUE(node(sample()));
    EXPECT_EQ(ftp().UnitsListPath(), unitsFile());
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath")), unitsFile());

    // A second damage replaces the older copy.
    ASSERT_TRUE(ftp().Form_QueryUnload());
    window.reset();
    writeText(unitsFile(), "not xml at all");
    box.script({forms::vbYes});
    ASSERT_TRUE(load());
    EXPECT_EQ(testsupport::readFile(unitsFile() + QStringLiteral(".bad")), QByteArray("not xml at all"));
}

TEST_F(ExplorerStartUp, TheQuestionSaysWhyTheListWasRefused)
{
    // This file is well-formed XML and is refused for its content, so the reason is a plain
    // sentence without a line number and the whole text can be compared.
    writeText(unitsFile(), "<?xml version=\"1.0\"?>\n<TalunData><Units><Unit><IP>10.0.0.2</IP></Unit>"
                           "<Unit><IP>10.0.0.2</IP></Unit></Units></TalunData>");
    settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"), unitsFile());
    box.script({forms::vbNo});
    EXPECT_FALSE(load());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Unrecognized units file structure. Should Talun load the default settings?\n\n"
                             "The IP address 10.0.0.2 is listed for two units"));
}

// The question says what is wrong in words a user can act on: a NUL byte is named with its
// place (the reader calls it a premature end), and the XML reader's advice to its own programmer
// is never shown.
TEST_F(ExplorerStartUp, TheQuestionNamesANulByteAndNeverTheReadersAdvice)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString shown;
    };
    const QString recovery =
        QStringLiteral("Unrecognized units file structure. Should Talun load the default settings?");
    const QByteArray head = "<?xml version=\"1.0\"?>\n<TalunData><Units>";
    // The length 21 must be given: the literal starts with a NUL, so without it the QByteArray
    // would be empty. It is 1 byte for the NUL, 8 for the first closing tag and 12 for the second.
    // The 40 bytes of head put the NUL at byte 40, counting from 0.
    const Case cases[] = {
        {"a NUL byte", head + QByteArray("\0</Units></TalunData>", 21),
         QStringLiteral("The file holds a NUL byte (code 0) at byte %1, which a units list never holds: the file "
                        "is damaged.")
             .arg(head.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(unitsFile(), c.bytes);
        settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"), unitsFile());
        // Drops the calls recorded so far, so that the count of one below belongs to this case
        // alone.
        box.clear();
        box.script({forms::vbNo});
        EXPECT_FALSE(load());
        ASSERT_EQ(box.calls().size(), 1u);
        const QString text = box.last().request.text;
        EXPECT_TRUE(text.startsWith(recovery + QStringLiteral("\n\n") + c.shown)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("XML_PARSE_HUGE"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Premature"))) << text.toStdString();
        // Destroys the window before the next pass, since load() would otherwise build its
        // successor while this one is still alive.
        window.reset();
    }
    // The reader's words, as its versions give them.
    for (const char* reason :
         {"line 2: Name too long, use XML_PARSE_HUGE option", "line 2: Name too long use XML_PARSE_HUGE option",
          "line 9: xmlSAX2Characters: huge text node (use XML_PARSE_HUGE option)"}) {
        // The wording function is called directly with the reader's messages. The advice comes
        // after a comma, after a space and inside brackets, and in all three forms it must be cut
        // out and the same explanation put at the end.
        const QString plain = manager::plainUnitsListReason(QString::fromLatin1(reason), QString());
        EXPECT_FALSE(plain.contains(QStringLiteral("XML_PARSE_HUGE"))) << plain.toStdString();
        EXPECT_TRUE(plain.endsWith(QStringLiteral(" (the file holds more in one place than a units list ever does: "
                                                  "it is damaged)")))
            << plain.toStdString();
    }
}

TEST_F(ExplorerStartUp, PasswordsThatCannotBeReadAreNamedOnce)
{
    // a list written under another user's key
    manager::clsVirudeUnitsManager other;
    // The passwords are written with a cipher keyed by 32 letters z, while the window takes its
    // cipher from the settings. The keys differ, so neither password can be read back.
    other.setPasswordCipher(manager::UnitPasswordCipher(QByteArray(32, 'z')));
    for (const char* ip : {"10.6.0.1", "10.6.0.2"})
        other.HardwareList()->Add(manager::makeUnitEntry(QString::fromLatin1(ip), QStringLiteral("U"),
                                                         QStringLiteral("Orvane"), QStringLiteral("pw")),
                                  QString::fromLatin1(ip));
    ASSERT_TRUE(other.SaveUnitsListToFile(unitsFile(), manager::UnitsFileCurrent));
    settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"), unitsFile());
    // Unreadable passwords do not make the list unusable: the load succeeds, and one warning names
    // both addresses instead of one box per unit.
    ASSERT_TRUE(load());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.contains(QLatin1String("10.6.0.1, 10.6.0.2")))
        << box.last().request.text.toStdString();
    EXPECT_EQ(box.last().request.icon, forms::vbExclamation);
}

TEST_F(ExplorerStartUp, AnOverlongUnitNameIsShownCut)
{
    // The name is 5 * 1024 * 1024 = 5242880 characters long, so the file must still load with a
    // very large text in one element.
    const QString longName(5 * 1024 * 1024, u'n');
    writeUnits({{QStringLiteral("10.7.0.1"), longName}, {QStringLiteral("10.7.0.2"), QStringLiteral("Short")}});
    ASSERT_TRUE(load());
    const int cap = clsVirudeUnitsManager::kMaxUnitNameLength;
    QStringList shown;
    // Walks the nodes at all depths, since the units sit below the Units root.
    for (QTreeWidgetItemIterator it(tree().TreeView()); *it; ++it)
        shown << (*it)->text(0);
    const QAbstractItemModel* rows = list().ListView()->model();
    for (int r = 0; r < rows->rowCount(); ++r)
        shown << rows->index(r, 0).data().toString();
    // The shown text is the first kMaxUnitNameLength characters followed by one ellipsis
    // character, so it is one longer than the cap.
    const QString cut = longName.left(cap) + QChar(0x2026);
    EXPECT_EQ(shown.count(cut), 2) << "once in the tree, once in the list";
    EXPECT_EQ(shown.count(QStringLiteral("Short")), 2);
    // The cut is made for display alone. If the entry were cut too, the next save of the list
    // would lose the rest of the name.
    EXPECT_EQ(UnitsManager->GetUnitInfo(QStringLiteral("10.7.0.1"))->EntryText(), longName); // the entry keeps it
}

TEST_F(ExplorerStartUp, ADamagedListAnsweredNoEndsTheProgram)
{
    writeText(unitsFile(), "<TalunData><Units>");
    settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"), unitsFile());
    box.script({forms::vbNo});
    EXPECT_FALSE(load());
    EXPECT_EQ(host.closeMain, 1);
    // Answering No must leave the file as it was, with no replacement and no .bad copy, so the
    // user can still repair it.
    EXPECT_EQ(testsupport::readFile(unitsFile()), QByteArray("<TalunData><Units>"));
    EXPECT_FALSE(QFile::exists(unitsFile() + QStringLiteral(".bad")));
}

TEST_F(ExplorerStartUp, ADamagedChosenListAnsweredYesLoadsTheDefaultList)
{
    // This also points UnitsListPath at Units.xml, so it has to come before the setting is changed
    // to Chosen.xml below.
    writeUnits({{QStringLiteral("10.2.2.2"), QStringLiteral("Default unit")}});
    const QString chosen = QDir(data.path()).filePath(QStringLiteral("Chosen.xml"));
    writeText(chosen, "<TalunData><Units><Unit");
    settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"), chosen);
    box.script({forms::vbYes});
    ASSERT_TRUE(load());
    EXPECT_TRUE(node(QStringLiteral("10.2.2.2")));
    EXPECT_EQ(ftp().UnitsListPath(), unitsFile());
    EXPECT_EQ(host.caption, QStringLiteral("Orvane - TALUN Vova: Units"));
    // The damaged file was the user's choice and not the default list, so it stays under its own
    // name. The default list was sound and gets no .bad copy either.
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(unitsFile() + QStringLiteral(".bad")));
}

TEST_F(ExplorerStartUp, AListThatCannotBeMadeIsFatal)
{
    auto s = setup();
    // A plain file stands where a parent folder would have to be, so the data folder below it
    // cannot be created, whatever rights the test runs with.
    writeText(QDir(data.path()).filePath(QStringLiteral("plain")), "x");
    s.appDataFolder = QDir(data.path()).filePath(QStringLiteral("plain/below"));
    EXPECT_FALSE(load(std::move(s)));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Fatal Error: Units List could not be found or created."));
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    EXPECT_EQ(host.closeMain, 1);
}

TEST_F(ExplorerStartUp, PlacementSettingsCarryTheDebugSuffix)
{
    auto s = setup();
    // Passes a copy of the setup, because s is changed and used again for the second window.
    ASSERT_TRUE(load(s));
    // Defaults: the main window's inner width, half its height.
    EXPECT_EQ(ftp().size(), QSize(14040 / 15, 6075 / 15));
    ASSERT_TRUE(ftp().Form_QueryUnload());
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("FTPWidth")), QStringLiteral("14040"));
    window.reset();

    // In debug mode the placement is read and saved under names ending in Debug, so the values
    // stored by the first window have no effect on this one.
    s.debugMode = true;
    settings->SaveSetting(QStringLiteral("Settings"), QStringLiteral("FTPLeftDebug"), QStringLiteral("300"));
    ASSERT_TRUE(load(s));
    // 300 twips / 15 = 20 pixels, read from FTPLeftDebug.
    EXPECT_EQ(ftp().pos().x(), 20);
    // In debug mode the default height is a third of the main window's and not half: 12150 / 3 =
    // 4050 twips, which is 270 pixels.
    EXPECT_EQ(ftp().height(), 12150 / 3 / 15);
    window->resize(600, 300);
    ASSERT_TRUE(ftp().Form_QueryUnload());
    // 600 pixels * 15 = 9000 twips. The name without the suffix must still hold the 14040 of the
    // first window.
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("FTPWidthDebug")),
              QStringLiteral("9000"));
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("FTPWidth")), QStringLiteral("14040"));
}

// ---- layout ----

TEST(ExplorerLayoutRules, FirstLayoutThenSplitterThenResize)
{
    // The layout is plain arithmetic in twips and needs no window, so its rules are tested
    // directly.
    ExplorerLayout l;
    // With -1 as the last argument the tree takes a third of the width: 9000 / 3 = 3000. A gap of
    // 40 puts the label and the list at 3040, which leaves them 9000 - 3040 = 5960.
    l.resize(9000, 6000, -1);
    EXPECT_EQ(l.tree, (TwipsRect{0, 0, 3000, 6000}));
    EXPECT_EQ(l.label, (TwipsRect{3040, 0, 5960, ExplorerLayout::kLabelHeight}));
    EXPECT_EQ(l.logo, (TwipsRect{9000 - ExplorerLayout::kLogoWidth - 30, 30, ExplorerLayout::kLogoWidth,
                                 ExplorerLayout::kLabelHeight}));
    EXPECT_EQ(l.list, (TwipsRect{3040, ExplorerLayout::kLabelHeight, 5960, 6000 - ExplorerLayout::kLabelHeight}));
    // Both edges are outside the gap: 3000 is the tree's right edge and 3040 the list's left edge,
    // and neither may start a drag.
    EXPECT_TRUE(l.inGap(3020));
    EXPECT_FALSE(l.inGap(3000));
    EXPECT_FALSE(l.inGap(3040));

    // After a drag the gap is 50 and not the 40 of the first layout, so the list starts at 4050
    // and keeps 9000 - 4050 = 4950.
    l.dragSplitter(4000, 9000);
    EXPECT_EQ(l.tree.width, 4000);
    EXPECT_EQ(l.label.left, 4050);
    EXPECT_EQ(l.list.left, 4050);
    EXPECT_EQ(l.list.width, 4950);
    // A drag past the left edge is skipped.
    l.dragSplitter(-100, 9000);
    EXPECT_EQ(l.tree.width, 4000);

    // The last argument counts at the first layout alone: 1234 is ignored here and the tree keeps
    // its dragged 4000. The list takes the rest, 12000 - 4050 = 7950.
    l.resize(12000, 3000, 1234);
    EXPECT_EQ(l.tree, (TwipsRect{0, 0, 4000, 3000}));
    EXPECT_EQ(l.label.left, 4050);
    EXPECT_EQ(l.list, (TwipsRect{4050, ExplorerLayout::kLabelHeight, 7950, 3000 - ExplorerLayout::kLabelHeight}));
}

TEST_F(ExplorerStartUp, TheSplitterDragsOnlyFromTheGap)
{
    // The stored width must be there before the load, since the first layout takes it in place of
    // the third: 4500 / 15 = 300 pixels.
    settings->SaveSetting(QStringLiteral("Settings"), QStringLiteral("TreeWidth"), QStringLiteral("4500"));
    ASSERT_TRUE(load());
    EXPECT_EQ(ftp().layout().tree.width, 4500);
    EXPECT_EQ(ftp().treevFTP->width(), 300);
    ftp().Form_MouseDown(Qt::LeftButton, 6000); // over the list's side
    EXPECT_FALSE(ftp().Resizing());
    // Over the gap the pointer is the sizing arrow; over a control it is the default again.
    ftp().Form_MouseMove(4520);
    EXPECT_EQ(ftp().cursor().shape(), Qt::SizeHorCursor);
    // Item views receive their mouse events on the viewport, so the event is sent there and not to
    // the tree widget itself. sendEvent delivers it before returning, so the cursor can be checked
    // at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ftp().treevFTP->viewport(), &move);
    EXPECT_EQ(ftp().cursor().shape(), Qt::ArrowCursor);
    // The tree ends at 4500 and the list starts 40 further on, so 4520 lies in the gap and the
    // press starts a drag.
    ftp().Form_MouseDown(Qt::LeftButton, 4520);
    EXPECT_TRUE(ftp().Resizing());
    // While a drag is on, a move sets the tree's width to the pointer's position: 3000 / 15 = 200
    // pixels, with the list 50 twips further right.
    ftp().Form_MouseMove(3000);
    EXPECT_EQ(ftp().treevFTP->width(), 200);
    EXPECT_EQ(ftp().listvFTP->x(), forms::twipsToPixels(3050));
    ftp().Form_MouseUp();
    EXPECT_FALSE(ftp().Resizing());
    ASSERT_TRUE(ftp().Form_QueryUnload());
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("TreeWidth")), QStringLiteral("3000"));
}

TEST_F(ExplorerStartUp, AGivenLayoutSurvivesResizes)
{
    ASSERT_TRUE(load());
    ExplorerLayout given;
    given.tree = {0, 0, 2400, 5000};
    given.label = {2450, 0, 9000, 600};
    given.logo = {11000, 30, 240, 600};
    given.list = {2450, 600, 9000, 4400};
    ftp().setLayout(given);
    // Twips become whole pixels: 2450 / 15 = 163.3 gives 163, 9000 / 15 = 600 and 600 / 15 = 40.
    EXPECT_EQ(ftp().lblFTPList->geometry(), QRect(163, 0, 600, 40));
    ftp().resize(1050, 450);
    // Delivers events that are still posted, so that the layout is read after the resize has been
    // handled.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ftp().layout().tree.width, 2400);
    // The new size is 1050 * 15 = 15750 by 450 * 15 = 6750 twips. The list keeps its top left
    // corner and grows to the window's right and bottom edges.
    EXPECT_EQ(ftp().layout().list, (TwipsRect{2450, 600, 15750 - 2450, 6750 - 600}));
}

// ---- closing ----

TEST_F(ExplorerStartUp, ClosingWithUnsavedChanges)
{
    writeUnits({{QStringLiteral("10.3.3.3"), QStringLiteral("Three")}});
    ASSERT_TRUE(load());
    const QByteArray before = testsupport::readFile(unitsFile());
    UnitsManager->setDirtyUnitsFlag(true);

    box.script({forms::vbCancel});
    // Cancel must stop the close before anything is torn down or stored: the engine objects, the
    // dirty flag, the menu check and the settings all stay as they were.
    EXPECT_FALSE(ftp().close());
    EXPECT_EQ(box.last().request.text, QStringLiteral("Do you want to save the setting?"));
    EXPECT_EQ(box.last().request.buttons, forms::vbYesNoCancel);
    EXPECT_EQ(box.last().request.icon, forms::vbQuestion);
    EXPECT_TRUE(ftp().DeviceManager() && ftp().FTPTree() && ftp().FTPList() && UnitsManager);
    EXPECT_TRUE(UnitsManager->DirtyUnitsFlag());
    EXPECT_TRUE(host.ftpListChecked);
    // The last argument is what GetSetting returns for a missing setting, so "none" shows that no
    // placement was written.
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("FTPLeft"), QStringLiteral("none")),
              QStringLiteral("none"));

    box.script({forms::vbNo});
    // No throws away the changes to the units list but still closes the window and stores its
    // placement.
    EXPECT_TRUE(ftp().close());
    EXPECT_TRUE(host.saved.isEmpty());
    EXPECT_EQ(testsupport::readFile(unitsFile()), before);
    EXPECT_NE(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("FTPLeft"), QStringLiteral("none")),
              QStringLiteral("none"));
    // The fixture still owns the window object after close(), so its accessors can be called. The
    // condition is false just when all four pointers are null.
    EXPECT_FALSE(ftp().DeviceManager() || ftp().FTPTree() || ftp().FTPList() || ftp().ThumbManager());
    EXPECT_FALSE(UnitsManager);
    EXPECT_FALSE(host.ftpListChecked);
}

TEST_F(ExplorerStartUp, ClosingAnsweredYesSavesTheListMinimisedSavesNoPlacement)
{
    writeUnits({{QStringLiteral("10.3.3.3"), QStringLiteral("Three")}});
    ASSERT_TRUE(load());
    ftp().showMinimized();
    UnitsManager->setDirtyUnitsFlag(true);
    box.script({forms::vbYes});
    EXPECT_TRUE(ftp().close());
    // RecordingHost also writes the file through UnitsManager when asked to save, so the save has
    // to come before the window releases the manager.
    EXPECT_EQ(host.saved, QStringList{unitsFile()});
    // A minimised window's geometry is not worth restoring, so neither its position nor the tree
    // width is stored.
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("FTPLeft"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("TreeWidth"), QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST_F(ExplorerStartUp, AsAnMdiChildItsFrameCarriesThePlacementAndCancelKeepsItOpen)
{
    writeUnits({{QStringLiteral("10.3.3.4"), QStringLiteral("Four")}});
    settings->SaveSetting(QStringLiteral("Settings"), QStringLiteral("FTPLeft"), QStringLiteral("150"));
    settings->SaveSetting(QStringLiteral("Settings"), QStringLiteral("FTPWidth"), QStringLiteral("9000"));
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    // Made by hand and not through load(): with WA_DeleteOnClose the window deletes itself, and
    // the fixture's unique_ptr would delete it a second time.
    auto* explorer = new frmFTP(setup());
    explorer->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = area.addSubWindow(explorer);
    QPointer<frmFTP> alive(explorer);
    // The load comes after addSubWindow, so the placement goes to the frame: 150 / 15 = 10 pixels
    // from the left and 9000 / 15 = 600 wide.
    ASSERT_TRUE(explorer->Form_Load());
    frame->show();
    EXPECT_EQ(frame->geometry().x(), 10);
    EXPECT_EQ(frame->width(), 600);
    EXPECT_EQ(explorer->windowTitle(), QStringLiteral("FTP List"));

    UnitsManager->setDirtyUnitsFlag(true);
    box.script({forms::vbCancel});
    // The frame asks the explorer inside it before closing, so Cancel in the explorer's question
    // has to keep the frame open as well.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(alive && alive->DeviceManager());
    box.script({forms::vbNo});
    EXPECT_TRUE(frame->close());
    // Deletion on close is posted as a deferred event, and no event loop runs here, so it is
    // delivered by hand. The QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(UnitsManager);
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Settings"), QStringLiteral("FTPWidth")), QStringLiteral("9000"));
}

// ---- warnings ----

TEST_F(ExplorerStartUp, ClearErrorLogosResetsOnlyWarnings)
{
    writeUnits({{QStringLiteral("10.4.0.1"), QStringLiteral("W")},
                {QStringLiteral("10.4.0.2"), QStringLiteral("E")},
                {QStringLiteral("10.4.0.3"), QStringLiteral("L")}});
    ASSERT_TRUE(load());
    const std::pair<const char*, eStateIcon> states[] = {
        {"10.4.0.1", eStateIcon::tWarning}, {"10.4.0.2", eStateIcon::tUnitError}, {"10.4.0.3", eStateIcon::tLogedOut}};
    for (const auto& [ip, state] : states) {
        // The tree node and the unit's entry each hold a state icon of their own, so both are set
        // here and both are checked after the call.
        node(QString::fromLatin1(ip))->setStateIcon(int32_t(state));
        UnitsManager->GetUnitInfo(QString::fromLatin1(ip))->setStateIcon(state);
    }
    // Holding the old row keeps its memory in use, so a rebuilt row cannot get the same address
    // and comparing the pointers shows reliably whether the list was rebuilt.
    const clsFTPListItemPtr rowBefore = list().FTPListItems().Item(QStringLiteral("10.4.0.2"));
    ftp().ClearErrorLogos();
    EXPECT_EQ(node(QStringLiteral("10.4.0.1"))->StateIcon(), 1);
    EXPECT_EQ(UnitsManager->GetUnitInfo(QStringLiteral("10.4.0.1"))->StateIcon(), eStateIcon::tConnectedUnit);
    EXPECT_EQ(node(QStringLiteral("10.4.0.2"))->StateIcon(), 2);
    EXPECT_EQ(node(QStringLiteral("10.4.0.3"))->StateIcon(), 3);
    // The list showed a unit in warning: it was rebuilt.
    EXPECT_NE(list().FTPListItems().Item(QStringLiteral("10.4.0.2")), rowBefore);

    const clsFTPListItemPtr kept = list().FTPListItems().Item(QStringLiteral("10.4.0.2"));
    // No unit is in warning any more, so the second call must leave the list alone, and the row is
    // still the same object.
    ftp().ClearErrorLogos();
    EXPECT_EQ(list().FTPListItems().Item(QStringLiteral("10.4.0.2")), kept);
}

// ---- the local selection ----

TEST_F(ExplorerStartUp, TheLocalSelectionSkipsShortcutsAndKeepsOrder)
{
    ASSERT_TRUE(load());
    QTemporaryDir local;
    const QString logo = local.filePath(QStringLiteral("A.OVL"));
    const QString text = local.filePath(QStringLiteral("b.txt"));
    const QString folder = local.filePath(QStringLiteral("sub"));
    const QString link = local.filePath(QStringLiteral("logo.lnk"));
    writeText(logo, "OVL\x1a");
    writeText(text, "text");
    QDir().mkpath(folder);
    writeText(link, "shortcut");
    pane.selected = {{logo, QStringLiteral("A.OVL")},
                     {link, QStringLiteral("logo.lnk")},
                     {text, QStringLiteral("b.txt")},
                     {folder, QStringLiteral("sub")},
                     {local.filePath(QStringLiteral("gone")), QStringLiteral("gone")}};
    orvanetalun::clsEntries entries;
    // host.pane is still null here, which stands for a closed files pane.
    ftp().GetLocalSelection(entries); // pane closed: nothing
    EXPECT_EQ(entries.Count(), 0);
    host.pane = &pane;
    const auto first = orvanetalun::clsEntryInfo::create();
    // The entry put in beforehand shows that the selection is appended and does not replace what
    // the collection holds. A copy of the pointer is added, so first can still be compared below.
    entries.Add(orvanetalun::clsEntryInfoPtr(first));
    ftp().GetLocalSelection(entries);
    // One earlier entry plus the logo, the text file and the folder make 4. The shortcut is
    // dropped, and so is the item whose path does not exist. Items count from 1.
    ASSERT_EQ(entries.Count(), 4);
    EXPECT_EQ(entries.Item(1), first);
    EXPECT_EQ(entries.Item(2)->SourceFilePath(), logo);
    EXPECT_EQ(entries.Item(2)->EntryType(), eEntryType::tFile);
    EXPECT_EQ(entries.Item(2)->FileType(), orvanetalun::eFileType::tOVL);
    EXPECT_EQ(entries.Item(2)->DestFileName(), QStringLiteral("A.OVL"));
    EXPECT_EQ(entries.Item(3)->SourceFileName(), QStringLiteral("b.txt"));
    EXPECT_EQ(entries.Item(3)->FileType(), orvanetalun::eFileType::tNotOVL);
    EXPECT_EQ(entries.Item(4)->EntryType(), eEntryType::tFolder);
    EXPECT_EQ(entries.Item(4)->SourceFilePath(), folder);
}

// ---- windows for units ----

TEST_F(ExplorerStartUp, WindowsOpenForAUnitOrAGroupsUnitsOnly)
{
    // The group's first member has blanks around its address and the second is not in the units
    // list. The openings must trim the one, drop the other and keep the order of the members.
    writeUnits({{QStringLiteral("10.5.0.1"), QStringLiteral("A")}, {QStringLiteral("10.5.0.2"), QStringLiteral("B")}},
               {{QStringLiteral("Pair"),
                 {QStringLiteral(" 10.5.0.2 "), QStringLiteral("10.5.0.9"), QStringLiteral("10.5.0.1")}}});
    ASSERT_TRUE(load());
    ftp().OpenCrawlEditorFor(QStringLiteral("10.5.0.1"), 1);
    ftp().OpenFirmwareUpgradeFor(QStringLiteral("Pair"), 4);
    ftp().OpenTextTeasersFor(QStringLiteral("Pair"), 4);
    // This call and the next name neither a unit nor a group and must open nothing, so the editor
    // and firmware counts below stay at one.
    ftp().OpenCrawlEditorFor(QStringLiteral("10.5.0.1[LOGOS]"), 2);
    ftp().OpenFirmwareUpgradeFor(QStringLiteral("A.OVL"), 3);
    ASSERT_EQ(crawls.editor.size(), 1u);
    EXPECT_EQ(crawls.editor[0], QStringList{QStringLiteral("10.5.0.1")});
    ASSERT_EQ(host.firmware.size(), 1u);
    // The member missing from the units list is left out.
    EXPECT_EQ(host.firmware[0], (QStringList{QStringLiteral("10.5.0.2"), QStringLiteral("10.5.0.1")}));
    ASSERT_EQ(crawls.teasers.size(), 1u);

    // Loading another list unloads the windows that hold units of the old one.
    const int closedBefore = crawls.closed;
    const int unitWindowsBefore = host.closeUnitWindows;
    ASSERT_TRUE(ftp().LoadUnitsList(unitsFile()));
    EXPECT_EQ(crawls.closed, closedBefore + 1);
    EXPECT_EQ(host.closeUnitWindows, unitWindowsBefore + 1);
}

} // namespace

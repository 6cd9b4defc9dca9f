// Sessions and servers as the explorer meets them, each played by pyftpdlib in a process of
// its own: a session the unit ends by itself (its idle time-out, 421), after which the explorer
// keeps the unit's node and the list and every command logs in again in the folder the list
// shows; and a server that is no unit, listing in the Unix "ls -l" form.
#include "tests/manager/explorer/ExplorerWindowFixtures.h"

#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QStandardItem>

using namespace explorertest;
using testpeers::waitUntil;

class ExplorerSessionEnd : public ExplorerOnFakeUnit {
protected:
    static QString unit() { return address_; }
    // Runs once for the suite, so its tests share one unit process. A derived fixture that
    // declares its own SetUpTestSuite() hides this one and starts only its own unit.
    static void SetUpTestSuite()
    {
        testpeers::FtpUnit u;
        u.address = QStringLiteral("127.0.0.121");
        u.idle = 2; // seconds without a command before it ends the session with 421
        startUnit(u);
    }
    void SetUp() override
    {
        ExplorerOnFakeUnit::SetUp();
        // A skip or a fatal failure in the base SetUp() returns only from that function. Without a
        // window there is no explorer to connect to, so this one has to stop as well.
        if (!window)
            return;
        host.pane = &pane;
        pane.folder = data.filePath(QStringLiteral("down"));
        // The folder is made before any download, which is expected to put its file here.
        QDir().mkpath(pane.folder);
        QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::SessionEnded,
                         [this](const QString& ip) { ended << ip; });
        QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::FTPError,
                         [this](const QString&, qint32, const QString& text) { errors << text; });
    }
    // True only while a logged-in session exists and has nothing running or queued. It is false
    // once the unit has ended the session, unlike settled() further down, which accepts a missing
    // connection. ItemExists() is asked before Item() is used.
    bool idle()
    {
        manager::clsFTPConnections& c = ftp().DeviceManager()->FTPConnections();
        return !ftp().DeviceManager()->Busy() && c.ItemExists(unit()) && !c.Item(unit())->Busy()
               && c.Item(unit())->Actions().Count() == 0;
    }
    // Waits for the unit to end its idle session, and checks that the explorer kept its place.
    void sessionEndsQuietly(const QStringList& rows, const QString& shown)
    {
        // Only a session end after this point counts: with one address already in ended, the wait
        // needs a second. Call this while the session is still open, straight after a wait on
        // idle(). If the 2 seconds had already run out, no further end would come and the wait
        // would fail.
        const qsizetype before = ended.size();
        ASSERT_TRUE(waitUntil([&] { return ended.size() > before; }, testsupport::kEventWaitMs));
        // The connection leaves the collection, while the rows, the current node and the unit's
        // folders stay. This is the state the next command starts from.
        EXPECT_FALSE(ftp().DeviceManager()->FTPConnections().ItemExists(unit()));
        EXPECT_EQ(listed(), rows);
        EXPECT_EQ(tree().CurrentNode(), node(shown));
        EXPECT_TRUE(node(unit() + QStringLiteral("[LOGOS]"))) << "the unit keeps its folders";
        // A session that ends for idleness must not reach the user as an FTP error.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
    QStringList listed()
    {
        QStringList out;
        for (const auto& r : list().FTPListItems())
            out << r->EntryText();
        // Sorted so that comparisons do not depend on the order of the list. Expected lists must
        // be written in sorted order too.
        out.sort();
        return out;
    }
    void select(const QString& name)
    {
        QItemSelectionModel* selection = ftp().listvFTP->selectionModel();
        // Rows are added one by one below, so the earlier selection has to go first. A name that
        // is not listed leaves nothing selected.
        selection->clearSelection();
        for (const auto& r : list().FTPListItems()) {
            if (r->EntryText() == name)
                selection->select(list().ListView()->model()->index(list().row(r->ControlKey()), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void click(const QString& key)
    {
        // The node becomes current before the handler runs, as with a mouse click, where the press
        // moves the current item and the click signal follows.
        tree().setCurrentNode(node(key));
        ftp().FTPTree_NodeClicked(node(key));
    }

    // Addresses of ended sessions in order of arrival. The tests compare its size before and
    // after, so it is not cleared between steps.
    QStringList ended;
    QStringList errors;
};

TEST_F(ExplorerSessionEnd, EveryCommandAfterTheUnitEndsTheSessionLogsInAgainWhereTheListIs)
{
    // The same names at the top and in [LOGOS], with other bytes: a command in the wrong
    // folder shows.
    peer_->putUnitFile(unit(), QStringLiteral("C.OVL"), "top C");
    peer_->putUnitFile(unit(), QStringLiteral("D.OVL"), "top D");
    peer_->putUnitFile(unit(), QStringLiteral("[LOGOS]/C.OVL"), "logos C");
    peer_->putUnitFile(unit(), QStringLiteral("[LOGOS]/D.OVL"), "logos D");
    const QString logos = unit() + QStringLiteral("[LOGOS]");

    click(unit());
    // The folder's node appears only when the unit's top has been listed. Waiting for idle() as
    // well keeps the next click from meeting a busy session.
    ASSERT_TRUE(waitUntil([&] { return bool(node(logos)) && idle(); }));
    click(logos);
    ASSERT_TRUE(waitUntil([&] {
        return listed() == QStringList{QStringLiteral("C.OVL"), QStringLiteral("D.OVL")} && idle();
    }));
    sessionEndsQuietly({QStringLiteral("C.OVL"), QStringLiteral("D.OVL")}, logos);

    // Download: from [LOGOS], where the list is.
    select(QStringLiteral("C.OVL"));
    manager::DownloadSelectedFiles(ftp());
    const QString got = QDir(pane.folder).filePath(QStringLiteral("C.OVL"));
    // The file can exist before its last byte has arrived, so idle() is needed too before the
    // content is read.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(got) && idle(); }));
    EXPECT_EQ(testsupport::readFile(got), QByteArray("logos C"));
    sessionEndsQuietly({QStringLiteral("C.OVL"), QStringLiteral("D.OVL")}, logos);

    // Delete: in [LOGOS] too.
    box.script({forms::vbYes});
    select(QStringLiteral("D.OVL"));
    manager::DeleteSelectedFiles(ftp());
    ASSERT_TRUE(
        waitUntil([&] { return !QFile::exists(peer_->unitPath(unit(), QStringLiteral("[LOGOS]/D.OVL"))) && idle(); }));
    // The namesake at the top must survive. It would be the one deleted if the new session stayed
    // in the folder where the login put it.
    EXPECT_TRUE(QFile::exists(peer_->unitPath(unit(), QStringLiteral("D.OVL"))));
    // Waited for separately, since the file can be gone from the unit before the list has been
    // refreshed.
    ASSERT_TRUE(waitUntil([&] { return listed() == QStringList{QStringLiteral("C.OVL")}; }));
    sessionEndsQuietly({QStringLiteral("C.OVL")}, logos);

    // A click on the folder lists it again, and one on the unit lists its top.
    peer_->putUnitFile(unit(), QStringLiteral("[LOGOS]/E.OVL"), "logos E");
    click(logos);
    ASSERT_TRUE(waitUntil([&] {
        return listed() == QStringList{QStringLiteral("C.OVL"), QStringLiteral("E.OVL")} && idle();
    }));
    sessionEndsQuietly({QStringLiteral("C.OVL"), QStringLiteral("E.OVL")}, logos);
    click(unit());
    // D.OVL is gone from [LOGOS] by now and remains only at the top, so its row proves that the
    // list shows the top.
    ASSERT_TRUE(waitUntil([&] { return listed().contains(QStringLiteral("D.OVL")) && idle(); }));
    EXPECT_EQ(testsupport::readFile(peer_->unitPath(unit(), QStringLiteral("C.OVL"))), QByteArray("top C"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A unit that goes off while its folder is listed: the next command finds it down.
class ExplorerUnitDown : public ExplorerSessionEnd {
protected:
    // Sets no idle limit of its own: here the session ends because the test removes the unit, not
    // because of a time-out.
    static void SetUpTestSuite()
    {
        testpeers::FtpUnit u;
        u.address = QStringLiteral("127.0.0.123");
        startUnit(u);
    }
};

TEST_F(ExplorerUnitDown, ADownUnitKeepsItsNodeAndTheListAndSaysSo)
{
    peer_->putUnitFile(unit(), QStringLiteral("[LOGOS]/C.OVL"), "logos C");
    const QString logos = unit() + QStringLiteral("[LOGOS]");
    click(unit());
    ASSERT_TRUE(waitUntil([&] { return bool(node(logos)) && idle(); }));
    click(logos);
    ASSERT_TRUE(waitUntil([&] { return listed() == QStringList{QStringLiteral("C.OVL")} && idle(); }));

    // The unit goes off: its session ends, and the download after it finds nobody there.
    delete peer_;
    peer_ = nullptr;
    // The end of the old session is awaited first, so the download has to open a new one and meets
    // the missing unit at login.
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }));
    select(QStringLiteral("C.OVL"));
    manager::DownloadSelectedFiles(ftp());
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty() && !ftp().DeviceManager()->Busy(); }));
    EXPECT_TRUE(errors.back().startsWith(QStringLiteral("Unit ") + unit() + QStringLiteral(" is down: ")))
        << errors.back().toStdString();
    // The unit's node carries the same text as its tool tip, so the reason can still be read there
    // after the error was reported.
    EXPECT_EQ(tree().node(manager::MakeControlKey(unit()))->toolTip(0), errors.back());
    // The user's place stands: the unit's folders, the folder shown and its rows.
    EXPECT_TRUE(node(logos)) << "the unit keeps its folders";
    EXPECT_EQ(tree().CurrentNode(), node(logos));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("C.OVL")});
}

class ExplorerUnixServer : public ExplorerOnFakeUnit {
protected:
    static QString unit() { return address_; }
    static void SetUpTestSuite()
    {
        testpeers::FtpUnit u;
        u.address = QStringLiteral("127.0.0.122");
        u.listing = QStringLiteral("normal"); // pyftpdlib's own LIST
        u.bootFolder = false;
        startUnit(u);
    }
    // Waits by itself, where idle() above only tests. A missing connection counts as settled, so a
    // session that has been dropped does not hold the test up. unit() is static and is bound here
    // to this class's version, which is no different in the derived fixtures that hide it, as they
    // return the same address_.
    bool settled()
    {
        return waitUntil([&] {
            auto& connections = ftp().DeviceManager()->FTPConnections();
            return !ftp().DeviceManager()->Busy()
                   && (!connections.ItemExists(unit())
                       || (!connections.Item(unit())->Busy() && connections.Item(unit())->Actions().Count() == 0));
        });
    }
};

TEST_F(ExplorerUnixServer, ItsFilesAndFoldersAreShownByNameAndADropAsksBeforeItReplacesOne)
{
    peer_->putUnitFile(unit(), QStringLiteral("LOGO2024"), "old logo");
    QDir().mkpath(peer_->unitPath(unit(), QStringLiteral("pub")));
    tree().setCurrentNode(node(unit()));
    ftp().FTPTree_NodeClicked(node(unit()));
    ASSERT_TRUE(waitUntil([&] { return bool(node(unit() + QStringLiteral("pub"))); }));
    ASSERT_TRUE(settled());
    const manager::clsFTPListItemPtr row = list().FTPListItems().Item(unit() + QStringLiteral("LOGO2024"));
    ASSERT_TRUE(row) << rowKeys().join(u' ').toStdString();
    EXPECT_EQ(row->EntryText(), QStringLiteral("LOGO2024"));
    // "old logo" is 8 bytes long, so the size column was read from the right field of the line.
    EXPECT_EQ(row->Size(), QStringLiteral("8"));

    const QString local = data.filePath(QStringLiteral("LOGO2024"));
    {
        // The inner block closes the file, so its bytes are on disk before the drop reads them.
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new logo bytes");
    }
    const QString question = QStringLiteral("LOGO2024 is already on unit Unit 122 (127.0.0.122). Replace it?");
    box.script({forms::vbNo});
    Dropper{ftp()}.onNode(unit(), Dropper::files({local}));
    // Checked without a wait: the question is asked while the drop is being handled, before any
    // transfer.
    ASSERT_EQ(box.texts(), QStringList{question});
    ASSERT_TRUE(settled());
    EXPECT_EQ(testsupport::readFile(peer_->unitPath(unit(), QStringLiteral("LOGO2024"))), QByteArray("old logo"));
    // After a No the unit must not even see the command. A STOR that was started and given up
    // could already have emptied the old file.
    EXPECT_FALSE(peer_->commands(unit()).contains(QStringLiteral("STOR LOGO2024")));
    // Drops the first question and its answer. Otherwise the texts after the second drop would
    // hold the question twice and the comparison would fail.
    box.clear();
    box.script({forms::vbYes});
    Dropper{ftp()}.onNode(unit(), Dropper::files({local}));
    ASSERT_EQ(box.texts(), QStringList{question});
    // Compares the whole content, so a partly written file does not end the wait.
    ASSERT_TRUE(waitUntil([&] {
        return testsupport::readFile(peer_->unitPath(unit(), QStringLiteral("LOGO2024"))) == "new logo bytes";
    }));
    ASSERT_TRUE(settled());
}

// A server that lists in IIS's DOS form: a name with a leading blank is shown as it is, and a
// command on its row names that file, not its namesake without the blank.
class ExplorerDosServer : public ExplorerUnixServer {
protected:
    static QString unit() { return address_; }
    static void SetUpTestSuite()
    {
        testpeers::FtpUnit u;
        u.address = QStringLiteral("127.0.0.186");
        u.listing = QStringLiteral("dos");
        u.bootFolder = false;
        startUnit(u);
    }
};

TEST_F(ExplorerDosServer, ANameWithALeadingBlankIsItsOwnRowAndACommandOnItNamesIt)
{
    const QString blank = QStringLiteral(" lead.ovl");
    const QString plain = QStringLiteral("lead.ovl");
    // Both names exist on the unit, so a name trimmed anywhere on the way would still find a file,
    // but the wrong one.
    peer_->putUnitFile(unit(), blank, "with its blank");
    peer_->putUnitFile(unit(), plain, "without");
    QDir().mkpath(peer_->unitPath(unit(), QStringLiteral("pub")));
    tree().setCurrentNode(node(unit()));
    ftp().FTPTree_NodeClicked(node(unit()));
    ASSERT_TRUE(waitUntil([&] { return bool(node(unit() + QStringLiteral("pub"))); }));
    ASSERT_TRUE(settled());
    const manager::clsFTPListItemPtr row = list().FTPListItems().Item(unit() + blank);
    ASSERT_TRUE(row) << rowKeys().join(u'|').toStdString();
    EXPECT_EQ(row->EntryText(), blank);
    // "with its blank" has 14 bytes and "without" has 7, so the size also shows which of the two
    // files the row stands for.
    EXPECT_EQ(row->Size(), QStringLiteral("14"));
    ASSERT_TRUE(list().FTPListItems().Item(unit() + plain));

    ftp().listvFTP->selectionModel()->select(list().ListView()->model()->index(list().row(row->ControlKey()), 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Delete works on the whole selection, so exactly one row may be selected before it runs.
    ASSERT_EQ(list().SelectedItems()->Count(), 1);
    box.script({forms::vbYes});
    manager::DeleteSelectedFiles(ftp());
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(peer_->unitPath(unit(), blank)); }))
        << peer_->commands(unit()).join(u'|').toStdString();
    ASSERT_TRUE(settled());
    EXPECT_EQ(testsupport::readFile(peer_->unitPath(unit(), plain)), QByteArray("without"));
    // The expected command has two blanks after DELE: the first separates the argument and the
    // second begins the name.
    EXPECT_TRUE(peer_->commands(unit()).contains(QStringLiteral("DELE ") + blank))
        << peer_->commands(unit()).join(u'|').toStdString();
}

// A server that does not keep its user in the login folder (a vsftpd without chroot): CDUP
// goes up from there. The session stays in the folder the login gave, whatever is clicked.
class ExplorerLoginFolder : public ExplorerUnixServer {
protected:
    static void SetUpTestSuite()
    {
        testpeers::FtpUnit u;
        u.address = QStringLiteral("127.0.0.124");
        u.listing = QStringLiteral("normal");
        u.bootFolder = false;
        u.home = QStringLiteral("home/op"); // the login lands here; the server lets it climb
        startUnit(u);
    }
    QStringList listedFiles()
    {
        QStringList out;
        for (const auto& r : list().FTPListItems())
            out << r->EntryText();
        out.sort();
        return out;
    }
    void click(const QString& key)
    {
        tree().setCurrentNode(node(key));
        ftp().FTPTree_NodeClicked(node(key));
    }
};

TEST_F(ExplorerLoginFolder, EveryClickListsTheLoginFolderAndADropStoresThere)
{
    // Each level of the server holds a file of its own, so the rows tell which folder was listed:
    // ROOT.OVL for the server's top, OTHER.OVL for home, OP.OVL for the login folder.
    peer_->putUnitFile(unit(), QStringLiteral("ROOT.OVL"), "machine top");
    peer_->putUnitFile(unit(), QStringLiteral("home/OTHER.OVL"), "another user's");
    peer_->putUnitFile(unit(), QStringLiteral("home/op/OP.OVL"), "the operator's");
    peer_->putUnitFile(unit(), QStringLiteral("home/op/pub/IN.OVL"), "in a folder");
    // In sorted order, where capitals come before small letters: "OP.OVL" precedes "pub".
    const QStringList home{QStringLiteral("OP.OVL"), QStringLiteral("pub")};
    // The login folder is two levels below the server's top, so a single step up per click would
    // show well within five clicks.
    for (int i = 1; i <= 5; ++i) {
        click(unit());
        // After the first pass the node can already be there, so from then on settled() is the
        // wait that matters.
        ASSERT_TRUE(waitUntil([&] { return bool(node(unit() + QStringLiteral("pub"))); })) << "click " << i;
        ASSERT_TRUE(settled());
        EXPECT_EQ(listedFiles(), home) << "click " << i;
    }
    // Into its folder and back: the unit's top is the login folder.
    click(unit() + QStringLiteral("pub"));
    ASSERT_TRUE(waitUntil([&] { return listedFiles() == QStringList{QStringLiteral("IN.OVL")}; }));
    ASSERT_TRUE(settled());
    click(unit());
    ASSERT_TRUE(waitUntil([&] { return listedFiles() == home; }));
    ASSERT_TRUE(settled());

    const QString local = data.filePath(QStringLiteral("NEW.OVL"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dropped");
    }
    Dropper{ftp()}.onNode(unit(), Dropper::files({local}));
    ASSERT_TRUE(waitUntil([&] {
        return testsupport::readFile(peer_->unitPath(unit(), QStringLiteral("home/op/NEW.OVL"))) == "dropped";
    }));
    ASSERT_TRUE(settled());
    // Neither folder above the login folder may have received the file. Together with the content
    // check this pins the drop to home/op.
    EXPECT_FALSE(QFile::exists(peer_->unitPath(unit(), QStringLiteral("NEW.OVL"))));
    EXPECT_FALSE(QFile::exists(peer_->unitPath(unit(), QStringLiteral("home/NEW.OVL"))));
    // The peer's record covers the whole test, so this also speaks for the return from "pub" and
    // for the drop.
    EXPECT_FALSE(peer_->commands(unit()).contains(QStringLiteral("CDUP"))) << "never a step up from the login folder";
}

// A unit whose listing trickles in, a line every 0.2 s, for far longer than the sessions'
// idle limit; then one whose listing stops.
class ExplorerTrickledListing : public ExplorerUnixServer {
protected:
    // At 0.2 s a line, 20 files take about 4 s to list, well over the 1.5 s limit set in SetUp().
    // With 7 files or fewer the listing could finish inside the limit and prove nothing.
    static constexpr int Files = 20;
    static void SetUpTestSuite() { startUnit(testpeers::tricklingUnit(QStringLiteral("127.0.0.125"))); }
    // Replaces the base SetUp() without calling it, because the connection hook has to be in the
    // setup before load() takes it.
    void SetUp() override
    {
        if (!peer_)
            GTEST_SKIP() << "the fake units did not start";
        writeUnits({{ip, QStringLiteral("Unit 125")}});
        auto s = setup();
        manager::ConnectionHooks hooks;
        // Runs for each connection the manager creates, so a session opened after a stall or a cut
        // gets the same limits as the first.
        hooks.create = [](const QString& folder) {
            auto c = manager::clsFTPConnection::create(folder);
            net::FtpTimeouts t;
            // Limits the silence between two pieces of data and not the length of the transfer:
            // gaps of 200 ms stay far below it, however many there are.
            t.transferIdleMs = 1500;
            c->FTP().setTimeouts(t);
            return c;
        };
        s.connectionHooks = hooks;
        s.ftpPort = peer_->port();
        ASSERT_TRUE(load(std::move(s)));
        QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::FTPError,
                         [this](const QString&, qint32, const QString& text) { errors << text; });
    }
    QStringList errors;
};

TEST_F(ExplorerTrickledListing, AListingThatFlowsEndsOnlyWhenItStopsAndAStallIsNoDownUnit)
{
    QStringList names;
    for (int i = 0; i < Files; ++i) {
        // Padded to two digits, F00.OVL to F19.OVL, so the order of creation is also the sorted
        // order and names can be compared with the sorted rows below.
        names << QStringLiteral("F%1.OVL").arg(i, 2, 10, QChar(u'0'));
        ASSERT_TRUE(peer_->putUnitFile(unit(), names.back(), "x"));
    }
    tree().setCurrentNode(node(unit()));
    ftp().FTPTree_NodeClicked(node(unit()));
    // An error ends the wait too, so a failure shows its text below instead of running into the
    // time limit.
    ASSERT_TRUE(waitUntil([&] { return list().FTPListItems().Count() == Files || !errors.isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    QStringList shown;
    for (const auto& r : list().FTPListItems())
        shown << r->EntryText();
    shown.sort();
    EXPECT_EQ(shown, names);

    // The next listing stops after its first line: the words say the listing stalled, and the
    // unit, which answered, is not down.
    ftp().FTPTree_NodeClicked(node(unit()));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(errors.back().startsWith(QStringLiteral("Unit 127.0.0.125: "))) << errors.back().toStdString();
    EXPECT_TRUE(errors.back().contains(QStringLiteral("The listing stalled: no data moved for 1500 ms")))
        << errors.back().toStdString();
    // A unit that cannot be reached gets the words "is down" in its error. Here the unit did
    // answer, so that wording would mislead the user.
    EXPECT_FALSE(errors.back().contains(QStringLiteral("down"))) << errors.back().toStdString();
}

// A unit that stores every byte and confirms it only after the sessions' reply limit.
class ExplorerLateConfirmation : public ExplorerTrickledListing {
protected:
    static void SetUpTestSuite()
    {
        testpeers::FtpUnit u;
        u.address = QStringLiteral("127.0.0.126");
        u.bootFolder = false;
        // The confirmation comes 6 s after the store, against a reply limit of 2 s, so the session
        // gives up waiting although the unit has all the bytes. It happens once, for this name
        // only.
        testpeers::FtpFault late;
        late.command = QStringLiteral("STOR");
        late.action = QStringLiteral("late-226");
        late.argument = QStringLiteral("UP.OVL");
        late.seconds = 6;
        late.times = 1;
        // Tied to another file name, so both faults can sit on one unit and each test meets only
        // its own.
        testpeers::FtpFault cut;
        cut.command = QStringLiteral("STOR");
        cut.argument = QStringLiteral("CUT.OVL");
        cut.action = QStringLiteral("cut"); // the session ends after this many bytes
        cut.bytes = 400000;
        u.faults = {late, cut};
        startUnit(u);
    }
    void SetUp() override
    {
        if (!peer_)
            GTEST_SKIP() << "the fake units did not start";
        writeUnits({{ip, QStringLiteral("Unit 126")}});
        auto s = setup();
        manager::ConnectionHooks hooks;
        hooks.create = [](const QString& folder) {
            auto c = manager::clsFTPConnection::create(folder);
            net::FtpTimeouts t;
            // Must stay well below the 6 seconds of the late fault, or the reply would arrive in
            // time and the test would no longer reach the check by SIZE.
            t.replyMs = 2000; // the unit's confirmation comes later than this
            c->FTP().setTimeouts(t);
            return c;
        };
        s.connectionHooks = hooks;
        s.ftpPort = peer_->port();
        s.reports = &reports;
        ASSERT_TRUE(load(std::move(s)));
        QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::FTPError,
                         [this](const QString&, qint32, const QString& text) { errors << text; });
    }
    // Stands in for the main window's status display: it keeps the texts for the tests and
    // remembers the indicator colour, and the remaining calls do nothing.
    struct : manager::ExplorerReports {
        QStringList texts;
        int indicator = Green;
        void setStatusText(const QString& text) override { texts << text; }
        int IndicatorColor() const override { return indicator; }
        void setIndicatorColor(int value) override { indicator = value; }
        void SetToReady() override { indicator = Green; }
        void StartErrorIndication() override {}
        void AddUpgradeInfo(const QString&) override {}
        void SetUpgradeNodeDone(const QString&) override {}
        void SetUpgradeNodeError(const QString&) override {}
    } reports;
};

TEST_F(ExplorerLateConfirmation, AStoreConfirmedTooLateIsAskedForAndCountedAsTheUnitHoldsIt)
{
    const QByteArray bytes = testsupport::randomBytes(300000, 31);
    const QString local = data.filePath(QStringLiteral("UP.OVL"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool uploaded = false;
    QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::UploadComplete,
                     [&](const QString& at) { uploaded = uploaded || at == unit(); });
    Dropper{ftp()}.onNode(unit(), Dropper::files({local}));
    ASSERT_TRUE(waitUntil([&] { return uploaded || !errors.isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(peer_->unitFileBytes(unit(), QStringLiteral("UP.OVL")), bytes);
    // The missed reply must not count as a failure when the unit turns out to hold all 300000
    // bytes.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(uploaded);
    EXPECT_TRUE(reports.texts.contains(QStringLiteral("Uploaded file: UP.OVL to Unit 126 (127.0.0.126).")))
        << reports.texts.join(u'\n').toStdString();
    // Shows how the outcome was settled: the unit was asked for the file's size, and the upload
    // was not simply assumed to be complete.
    EXPECT_TRUE(peer_->commands(unit()).contains(QStringLiteral("SIZE UP.OVL")));
}

TEST_F(ExplorerLateConfirmation, ACutUploadsLastFigureIsWhatTheUnitKept)
{
    // 5242880 bytes, over ten times the 400000 at which the unit cuts the session, so the upload
    // cannot finish first.
    constexpr qint64 size = 5 * 1024 * 1024;
    const QString local = data.filePath(QStringLiteral("CUT.OVL"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::randomBytes(size, 32));
    }
    std::vector<std::pair<qint32, qint32>> figures;
    QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::UploadProgress,
                     [&](const QString&, qint32 done, qint32 total) { figures.emplace_back(done, total); });
    Dropper{ftp()}.onNode(unit(), Dropper::files({local}));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    ASSERT_TRUE(settled());
    // Read from the unit's disk once all is settled, and not taken to be 400000, because the unit
    // may have written a different amount by the time the session ended.
    const qint64 kept = QFileInfo(peer_->unitPath(unit(), QStringLiteral("CUT.OVL"))).size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, size);
    ASSERT_FALSE(figures.empty());
    // The sender can have handed over more bytes than the unit stored, so the last figure has to
    // be corrected down to the unit's own count. The casts match the signal's 32-bit arguments,
    // which 5242880 fits.
    EXPECT_EQ(figures.back(), std::make_pair(qint32(kept), qint32(size)));
    EXPECT_TRUE(errors.back().contains(
        QStringLiteral("a new session finds %1 of its %2 bytes on the unit").arg(kept).arg(size)))
        << errors.back().toStdString();
}

// A unit that reads at 250 kB/s through a wide receive buffer.
class ExplorerSlowUnit : public ExplorerTrickledListing {
protected:
    static constexpr qint64 ReceiveBuffer = 208 * 1024;
    static void SetUpTestSuite()
    {
        testpeers::FtpUnit u;
        u.address = QStringLiteral("127.0.0.127");
        u.bootFolder = false;
        // At this rate the 1000000 bytes of the test take about 4 s, long enough for several
        // figures to be reported on the way.
        u.rate = 250 * 1000;
        u.rcvbuf = ReceiveBuffer;
        startUnit(u);
    }
    void SetUp() override
    {
        if (!peer_)
            GTEST_SKIP() << "the fake units did not start";
        writeUnits({{ip, QStringLiteral("Unit 127")}});
        auto s = setup();
        s.connectionHooks.reset(); // the sessions as the program makes them
        s.ftpPort = peer_->port();
        ASSERT_TRUE(load(std::move(s)));
        QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::FTPError,
                         [this](const QString&, qint32, const QString& text) { errors << text; });
    }
};

// Each figure of a dropped file's upload that the window shows is what the unit held as it came,
// within one socket buffer of the unit's (its file on disk is looked at as each figure comes),
// and the last is the whole file.
TEST_F(ExplorerSlowUnit, EveryUploadFigureIsWhatTheUnitHeldThen)
{
    constexpr qint64 size = 1000 * 1000;
    const QString local = data.filePath(QStringLiteral("SLOW.OVL"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::randomBytes(size, 33));
    }
    struct Figure {
        qint64 done, total, held;
    };
    std::vector<Figure> figures;
    const QString onUnit = peer_->unitPath(unit(), QStringLiteral("SLOW.OVL"));
    QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::UploadProgress,
                     [&](const QString&, qint32 done, qint32 total) {
                         // Runs inside the signal, so the size belongs to the moment of the
                         // figure. A new QFileInfo is made each time because an existing one may
                         // return a cached size; for a file not yet there it gives 0.
                         figures.push_back({done, total, QFileInfo(onUnit).size()});
                     });
    bool uploaded = false;
    QObject::connect(ftp().DeviceManager(), &manager::clsDeviceManager::UploadComplete,
                     [&](const QString& at) { uploaded = uploaded || at == unit(); });
    Dropper{ftp()}.onNode(unit(), Dropper::files({local}));
    ASSERT_TRUE(waitUntil([&] { return uploaded || !errors.isEmpty(); }))
        << figures.size() << " figures; the unit's commands:\n"
        << peer_->commands(unit()).join(u'\n').toStdString();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // With only a few figures the comparison below would say little about the course of the
    // upload.
    ASSERT_GT(figures.size(), 3u);
    // The buffer as the kernel keeps it (twice what was set: socket(7)), one read of the unit's
    // process and the writes it may still buffer.
    const qint64 slack = 2 * ReceiveBuffer + 64 * 1024 + 8 * 1024;
    int ahead = 0;
    qint64 worst = 0;
    for (const Figure& f : figures) {
        EXPECT_EQ(f.total, size);
        if (f.done > f.held + slack)
            ++ahead;
        // Starts at 0 and only grows, so it stays 0 when no figure runs ahead. It serves the
        // failure message and decides nothing.
        worst = std::max(worst, f.done - f.held);
    }
    EXPECT_EQ(ahead, 0) << ahead << " of " << figures.size() << " figures ahead of the unit, by up to " << worst
                        << " bytes";
    EXPECT_EQ(figures.back().done, size);
}

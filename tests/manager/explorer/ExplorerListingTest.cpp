// A unit's listing as the units explorer shows it, with the units played by fake units of
// tests/peers in another process: listings cut off on the way, names with every byte a unit
// may send, and entries that name nothing.
#include "ExplorerViewsFixtures.h"
#include "ExplorerWindowFixtures.h"

#include "common/logofile/LogoSections.h"
#include "manager/engine/ListingRelease.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/ExplorerReports.h"
#include "manager/explorer/ExplorerRows.h"
#include "platform/charset/Charset.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/EventWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace explorertest;
using testpeers::waitUntil;

namespace {

struct Reports : manager::ExplorerReports {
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
    int countOf(const QString& part) const
    {
        return int(std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); }));
    }
};

// A file whose name is the bytes given, whatever they mean as text.
bool putRawFile(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// The unit's listing of its top folder holding A.OVL (1234 bytes) and B.OVL (5 bytes), as the
// fake unit sends it: "LISTING OF \r\n" (13), "A.OVL   1234\r\n" (14), "B.OVL   5\r\n" (11).
constexpr qint64 kWholeListing = 13 + 14 + 11;

} // namespace

class ExplorerListing : public ExplorerWindowTest {
protected:
    static constexpr int kFirst = 141;
    static QString unit(int n) { return QStringLiteral("127.0.0.%1").arg(kFirst + n); }
    static constexpr int kUnits = 7;
    static constexpr int kManyFiles = 3000;
    static constexpr int kManyFolders = 200;
    // Unit 0 cuts its listing inside the last line and answers 226; unit 1 sends the last
    // line without its line end and answers 226; unit 2 holds names with bytes the code page
    // leaves undefined and folders without a name; unit 3 cuts its listing inside the header;
    // unit 4 holds many files and folders; unit 5 one file; unit 6 lists as a common FTP server
    // does ("ls -l" lines), one of its names holding a line end.
    static void SetUpTestSuite()
    {
        testpeers::FtpPeerOptions o;
        for (int n = 0; n < kUnits; ++n) {
            testpeers::FtpUnit u;
            u.address = unit(n);
            u.bootFolder = false;
            if (n == 6)
                u.listing = QStringLiteral("normal");
            const qint64 cut = n == 0 ? kWholeListing - 6 : n == 1 ? kWholeListing - 2 : n == 3 ? 5 : 0;
            if (cut > 0)
                u.faults.push_back({QStringLiteral("LIST"), {}, QStringLiteral("cut-226"), {}, 0, cut, 0, 1});
            o.units.push_back(u);
        }
        peer_ = testpeers::startedPeer(o);
        if (!peer_)
            return;
        for (int n : {0, 1, 3}) {
            peer_->putUnitFile(unit(n), QStringLiteral("A.OVL"), QByteArray(1234, 'a'));
            peer_->putUnitFile(unit(n), QStringLiteral("B.OVL"), "bbbbb");
        }
        for (int i = 0; i < kManyFiles; ++i)
            peer_->putUnitFile(unit(4), manyFile(i), QByteArray(i % 7, 'x'));
        for (int i = 0; i < kManyFolders; ++i)
            QDir().mkpath(peer_->unitPath(unit(4), manyFolder(i)));
        peer_->putUnitFile(unit(5), QStringLiteral("ONLY.OVL"), "only");
        // Listed as "-rw... X.OVL" and a second line "drwxr-xr-x %1 %4", which starts as an
        // "ls -l" line and is none.
        putRawFile(peer_->unitRoot(unit(6)), "X.OVL\ndrwxr-xr-x %1 %4", "xx");
    }
    static void TearDownTestSuite()
    {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override
    {
        if (!peer_)
            GTEST_SKIP() << "the fake units did not start";
        std::vector<UnitRow> rows;
        rows.reserve(kUnits);
        for (int n = 0; n < kUnits; ++n)
            rows.push_back({unit(n), QStringLiteral("Unit %1").arg(n)});
        writeUnits(rows);
        auto s = setup();
        s.connectionHooks.reset();
        s.ftpPort = peer_->port();
        s.reports = &reports;
        ASSERT_TRUE(load(std::move(s)));
    }
    void TearDown() override
    {
        if (peer_ && window && window->DeviceManager()) {
            manager::LogoutAllUnits(*window);
            waitUntil([&] { return window->DeviceManager()->FTPConnections().Count() == 0; },
                      testsupport::kEventWaitMs);
        }
    }
    qsizetype listings(int n) const
    {
        const QStringList log = peer_->commands(unit(n));
        return std::count_if(log.begin(), log.end(),
                             [](const QString& l) { return l == u"LIST" || l.startsWith(u"LIST "); });
    }
    // Clicks the unit's node as a user does; false when it has none.
    bool clickUnit(int n)
    {
        before_ = listings(n);
        QTreeWidgetItem* item = tree().node(manager::MakeControlKey(unit(n)));
        if (!item)
            return false;
        ftp().treevFTP->scrollToItem(item);
        click(ftp().treevFTP->viewport(), ftp().treevFTP->visualItemRect(item).center(), Qt::LeftButton);
        return true;
    }
    // The unit sent a listing since the click and its queue is worked off, its session open.
    bool listed(int n)
    {
        return waitUntil([&] {
            auto& connections = ftp().DeviceManager()->FTPConnections();
            if (!connections.ItemExists(unit(n)))
                return false;
            const manager::clsFTPConnectionPtr c = connections.Item(unit(n));
            return !ftp().DeviceManager()->Busy() && !c->Busy() && c->Actions().Count() == 0 && listings(n) > before_
                   && !list().Filling();
        });
    }
    qsizetype before_ = 0;
    QStringList shownRows()
    {
        QStringList out;
        const manager::ExplorerRows* model = ftp().FTPList()->ListView()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->at(r).text;
        return out;
    }

    static QString manyFile(int i) { return QStringLiteral("F%1.OVL").arg(i, 5, 10, QLatin1Char('0')); }
    static QString manyFolder(int i) { return QStringLiteral("[D%1]").arg(i, 3, 10, QLatin1Char('0')); }

    static inline testpeers::FtpPeer* peer_ = nullptr;
    Reports reports;
};

TEST_F(ExplorerListing, ACutListingShowsWhatCameAndSaysItWasCut)
{
    struct Case {
        int unit;
        QStringList rows; // what the list shows
    };
    for (const Case& c : {Case{0, {QStringLiteral("A.OVL")}}, Case{1, {QStringLiteral("A.OVL")}}, Case{3, {}}}) {
        SCOPED_TRACE(c.unit);
        reports.texts.clear();
        ASSERT_TRUE(clickUnit(c.unit));
        ASSERT_TRUE(listed(c.unit));
        EXPECT_EQ(shownRows(), c.rows);
        EXPECT_EQ(list().FTPListItems().Count(), c.rows.size());
        const QString cut = QStringLiteral("The listing is incomplete: its last line was cut off (%1 entries shown)")
                                .arg(c.rows.size());
        EXPECT_EQ(reports.countOf(cut), 1) << reports.texts.join(u'\n').toStdString();
        EXPECT_EQ(tree().NodePicture(unit(c.unit)), QStringLiteral("HardwareWarning"));
        // The window is still at work: the next unit's click is answered.
        EXPECT_EQ(ftp().lblFTPList->text(), QStringLiteral(" Listing of: Unit %1").arg(c.unit));
    }
    // And a whole listing after the cut ones.
    manager::QueueList(*ftp().DeviceManager(), unit(0));
    ASSERT_TRUE(waitUntil([&] { return list().FTPListItems().ItemExists(unit(0) + QStringLiteral("B.OVL")); }));
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("A.OVL"), QStringLiteral("B.OVL")}));
}

TEST_F(ExplorerListing, ALineInNoKnownFormIsQuotedAsTheUnitSentIt)
{
    ASSERT_TRUE(clickUnit(6));
    ASSERT_TRUE(listed(6));
    EXPECT_EQ(shownRows(), QStringList{QStringLiteral("X.OVL")});
    // The line's own "%1" and "%4" are text, not places for the counts.
    const QString expected = QStringLiteral("The listing could not be read: 1 of its lines is in no form known "
                                            "here (the first: \"drwxr-xr-x %1 %4\"); 1 entries shown");
    EXPECT_EQ(reports.countOf(expected), 1) << reports.texts.join(u'\n').toStdString();
}

TEST_F(ExplorerListing, EveryByteOfANameIsShownAndBlankFoldersAreNoEntries)
{
    // Each byte the code page leaves unassigned, by hand: the character of the same number.
    struct Name {
        QByteArray bytes; // on the unit
        QString entry;    // the entry's name
        QString shown;    // the row's text
    };
    const std::vector<Name> names = {
        {"U81\x81.OVL", QStringLiteral("U81\u0081.OVL"), QStringLiteral("U81\uFFFD.OVL")},
        {"U8D\x8D.OVL", QStringLiteral("U8D\u008D.OVL"), QStringLiteral("U8D\uFFFD.OVL")},
        {"U8F\x8F.OVL", QStringLiteral("U8F\u008F.OVL"), QStringLiteral("U8F\uFFFD.OVL")},
        {"U90\x90.OVL", QStringLiteral("U90\u0090.OVL"), QStringLiteral("U90\uFFFD.OVL")},
        {"U9D\x9D.OVL", QStringLiteral("U9D\u009D.OVL"), QStringLiteral("U9D\uFFFD.OVL")},
        {"Caf\xE9.OVL", QStringLiteral("Caf\u00E9.OVL"), QStringLiteral("Caf\u00E9.OVL")},
        {"Euro\x80.OVL", QStringLiteral("Euro\u20AC.OVL"), QStringLiteral("Euro\u20AC.OVL")},
        {"PLAIN.OVL", QStringLiteral("PLAIN.OVL"), QStringLiteral("PLAIN.OVL")},
    };
    const QString root = peer_->unitRoot(unit(2));
    for (const Name& n : names)
        ASSERT_TRUE(putRawFile(root, n.bytes, "1234567"));
    for (const char* blank : {"[]", "[   ]"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(blank)));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("[KEPT]")));

    ASSERT_TRUE(clickUnit(2));
    ASSERT_TRUE(listed(2));
    QStringList shown = shownRows();
    shown.sort();
    QStringList expected{QStringLiteral("[KEPT]")};
    for (const Name& n : names) {
        SCOPED_TRACE(n.bytes.toHex().toStdString());
        const QString key = unit(2) + n.entry;
        ASSERT_TRUE(list().FTPListItems().ItemExists(key));
        EXPECT_EQ(list().FTPListItems().Item(key)->EntryText(), n.entry);
        // The name goes back to the unit as the bytes it came as.
        EXPECT_EQ(charset::toAnsi(n.entry), n.bytes);
        expected << n.shown;
    }
    expected.sort();
    EXPECT_EQ(shown, expected);
    // The blank folders have no node either; the named one has.
    EXPECT_TRUE(node(unit(2) + QStringLiteral("[KEPT]")));
    const QTreeWidgetItem* unitItem = tree().node(manager::MakeControlKey(unit(2)));
    ASSERT_NE(unitItem, nullptr);
    EXPECT_EQ(unitItem->childCount(), 1);
    EXPECT_EQ(reports.countOf(QStringLiteral("incomplete")), 0);
}

TEST_F(ExplorerListing, AManyEntryListingIsShownWholeAndLeftWhole)
{
    // The unit lists its names sorted: the files (F...) before the folders ([...).
    QStringList expected;
    for (int i = 0; i < kManyFiles; ++i)
        expected << manyFile(i);
    for (int i = 0; i < kManyFolders; ++i)
        expected << manyFolder(i);
    ASSERT_TRUE(clickUnit(4));
    ASSERT_TRUE(listed(4));
    EXPECT_EQ(shownRows(), expected);
    const manager::ExplorerRows* model = ftp().FTPList()->ListView()->model();
    ASSERT_EQ(model->rowCount(), expected.size());
    EXPECT_EQ(model->at(7).second, QStringLiteral("0")); // F00007.OVL: 7 % 7 bytes
    EXPECT_EQ(model->at(8).second, QStringLiteral("1"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    const QTreeWidgetItem* unitItem = tree().node(manager::MakeControlKey(unit(4)));
    ASSERT_NE(unitItem, nullptr);
    ASSERT_EQ(unitItem->childCount(), kManyFolders);
    for (int i = 0; i < kManyFolders; ++i) {
        EXPECT_EQ(unitItem->child(i)->text(0), manyFolder(i));
        EXPECT_TRUE(node(unit(4) + manyFolder(i)));
    }
    // A row the user selects is the record's.
    ftp().listvFTP->selectionModel()->select(
        list().ListView()->model()->index(list().row(manager::MakeControlKey(unit(4) + manyFile(5))), 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const manager::clsFTPListItemsPtr selected = list().SelectedItems();
    ASSERT_TRUE(selected);
    ASSERT_EQ(selected->Count(), 1);
    EXPECT_EQ(selected->Item(1)->EntryText(), manyFile(5));

    // The next unit empties the list; the unit's logout leaves its folders in the tree.
    const int before = tree().TreeNodes().Count();
    ASSERT_TRUE(clickUnit(5));
    ASSERT_TRUE(listed(5));
    EXPECT_EQ(shownRows(), QStringList{QStringLiteral("ONLY.OVL")});
    EXPECT_EQ(list().FTPListItems().Count(), 1);
    manager::QueueLogout(*ftp().DeviceManager(), unit(4));
    ASSERT_TRUE(waitUntil([&] { return !ftp().DeviceManager()->FTPConnections().ItemExists(unit(4)); }));
    EXPECT_EQ(unitItem->childCount(), kManyFolders);
    EXPECT_EQ(tree().TreeNodes().Count(), before);
    for (int i = 0; i < kManyFolders; ++i)
        EXPECT_TRUE(node(unit(4) + manyFolder(i)));
    EXPECT_TRUE(node(unit(5)));
    EXPECT_TRUE(node(unit(4)));
}

// ---- a folder of 100,000 files ----

// Unit 0 holds 100,000 files, unit 1 one. Every step, the click on the unit and each turn of
// the window's event loop after it, through the last byte of its listing to the last row shown,
// and the click on the next unit while the listing is still read, does a bounded share of the
// work: so many lines read into entries, so many rows put in the list, so many rows, records
// and entries freed, whatever the machine's speed or load.
class ExplorerLongListing : public ExplorerWindowTest {
protected:
    static constexpr int kFiles = 100000;
    // A hundred thousand rows under the sanitizers on two busy cores take minutes of the
    // window's 20 ms slices: the bound ends a broken run only.
    static constexpr int kRoadWaitMs = 5 * testsupport::kEventWaitMs;
    static QString unit(int n) { return QStringLiteral("127.0.0.%1").arg(151 + n); }
    static QString file(int i) { return QStringLiteral("LOGO%1.OVL").arg(i, 6, 10, QLatin1Char('0')); }
    static void SetUpTestSuite()
    {
        testpeers::FtpPeerOptions o;
        for (int n = 0; n < 2; ++n) {
            testpeers::FtpUnit u;
            u.address = unit(n);
            u.bootFolder = false;
            o.units.push_back(u);
        }
        peer_ = testpeers::startedPeer(o);
        if (!peer_)
            return;
        const QString root = peer_->unitRoot(unit(0));
        for (int i = 0; i < kFiles; ++i)
            putRawFile(root, file(i).toLatin1(), {});
        peer_->putUnitFile(unit(1), QStringLiteral("ONLY.OVL"), "only");
    }
    static void TearDownTestSuite()
    {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override
    {
        if (!peer_)
            GTEST_SKIP() << "the fake units did not start";
        writeUnits({{unit(0), QStringLiteral("Many")}, {unit(1), QStringLiteral("One")}});
        auto s = setup();
        s.connectionHooks.reset();
        s.ftpPort = peer_->port();
        ASSERT_TRUE(load(std::move(s)));
    }
    void TearDown() override
    {
        if (peer_ && window && window->DeviceManager()) {
            manager::LogoutAllUnits(*window);
            waitUntil([&] { return window->DeviceManager()->FTPConnections().Count() == 0; },
                      testsupport::kEventWaitMs);
        }
    }
    manager::clsFTPConnectionPtr connection(int n)
    {
        auto& connections = ftp().DeviceManager()->FTPConnections();
        return connections.ItemExists(unit(n)) ? connections.Item(unit(n)) : nullptr;
    }
    bool idle(int n)
    {
        const manager::clsFTPConnectionPtr c = connection(n);
        return c && !c->Busy() && c->Actions().Count() == 0;
    }
    // What the window has done so far, as counts.
    struct Counts {
        qsizetype linesRead[2] = {0, 0}; // of the listing each unit's connection reads
        qsizetype rows = 0;
        qsizetype unfreedRows = 0;
        qsizetype unfreedRecords = 0;
        qsizetype unfreedEntries = 0;
    };
    Counts counts()
    {
        const manager::clsFTPConnectionPtr c0 = connection(0);
        const manager::clsFTPConnectionPtr c1 = connection(1);
        return {{c0 ? c0->ListingLinesRead() : 0, c1 ? c1->ListingLinesRead() : 0},
                list().ListView()->model()->rowCount(),
                qsizetype(list().ListView()->model()->unfreed()),
                list().UnfreedRecords(),
                qsizetype(ftp().UnfreedListingEntries())};
    }
    // The most work of one step: lines read, rows added, and rows, records and entries freed.
    struct Work {
        qsizetype lines = 0, rows = 0, freedRows = 0, freedRecords = 0, freedEntries = 0;
        void add(const Counts& a, const Counts& b)
        {
            lines = std::max({lines, b.linesRead[0] - a.linesRead[0], b.linesRead[1] - a.linesRead[1]});
            rows = std::max(rows, b.rows - a.rows);
            freedRows = std::max(freedRows, a.unfreedRows - b.unfreedRows);
            freedRecords = std::max(freedRecords, a.unfreedRecords - b.unfreedRecords);
            freedEntries = std::max(freedEntries, a.unfreedEntries - b.unfreedEntries);
        }
    };
    // Each step's work is within the slices and batches the window works in. A turn may run two
    // of a kind: a road's first slice, made at once by what came in that turn, and the next,
    // posted before the turn sends its posted events. A step that did a whole listing of
    // 100,000 at once would be far past them.
    static void expectShortSteps(const Work& w, const char* road)
    {
        EXPECT_LE(w.lines, 2 * manager::clsFTPConnection::ListingSliceLines) << road;
        EXPECT_LE(w.rows, 2 * manager::clsFTPList::FillSliceRows) << road;
        EXPECT_LE(w.freedRows, 2 * manager::ExplorerRows::FreeBatch) << road;
        EXPECT_LE(w.freedRecords, 2 * manager::clsFTPList::FreeBatch) << road;
        EXPECT_LE(w.freedEntries, 2 * manager::ListingRelease::Batch) << road;
    }
    // The click on unit n, then one pass of the event loop at a time until done (a timer wakes
    // the wait while the unit's answer is on its way).
    Work clickAndTurns(int n, const std::function<bool()>& done)
    {
        const manager::clsTreeNodePtr unitNode = node(unit(n));
        Work work;
        Counts before = counts();
        tree().setCurrentNode(unitNode);
        ftp().FTPTree_NodeClicked(unitNode);
        Counts after = counts();
        work.add(before, after);
        QTimer wake;
        wake.start(50);
        QDeadlineTimer bound(kRoadWaitMs);
        while (!done() && !bound.hasExpired()) {
            before = counts();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            work.add(before, counts());
        }
        EXPECT_TRUE(done());
        return work;
    }
    QStringList shown()
    {
        QStringList out;
        for (const auto& r : list().FTPListItems())
            out << r->EntryText();
        return out;
    }

    static inline testpeers::FtpPeer* peer_ = nullptr;
};

TEST_F(ExplorerLongListing, AHundredThousandFilesAreShownAndLeftInShortSteps)
{
    // The next unit, clicked while the long listing is still being read: its one file is all
    // the list shows, and the long listing is let go of.
    expectShortSteps(clickAndTurns(0,
                                   [&] {
                                       const manager::clsFTPConnectionPtr c = connection(0);
                                       return c && c->ReadingListing();
                                   }),
                     "up to the last byte of the listing");
    expectShortSteps(
        clickAndTurns(1, [&] { return idle(0) && idle(1) && !list().Filling() && ftp().UnfreedListingEntries() == 0; }),
        "the click on the next unit and the turns after it");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("ONLY.OVL")});
    EXPECT_EQ(list().ListView()->model()->rowCount(), 1);

    // The whole road, the unit logged in afresh: the click to its last row shown.
    manager::QueueLogout(*ftp().DeviceManager(), unit(0));
    ASSERT_TRUE(waitUntil([&] { return !connection(0); }));
    const Work showing = clickAndTurns(0, [&] {
        return idle(0) && list().FTPListItems().Count() == kFiles && !list().Filling()
               && ftp().UnfreedListingEntries() == 0;
    });
    expectShortSteps(showing, "the click to the last row shown");
    // Every name as the unit sent it, in its order: those read as they came and the rest.
    const QStringList rows = shown();
    ASSERT_EQ(rows.size(), kFiles);
    int wrong = 0;
    for (int i = 0; i < kFiles; ++i) {
        if (rows[i] != file(i) && ++wrong <= 3)
            ADD_FAILURE() << "row " << i << ": " << rows[i].toStdString();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(list().ListView()->model()->rowCount(), kFiles);

    // On to the next unit from the whole list: the rows and records let go of go in steps too.
    expectShortSteps(clickAndTurns(1,
                                   [&] {
                                       return idle(1) && !list().Filling() && list().ListView()->model()->unfreed() == 0
                                              && list().UnfreedRecords() == 0 && shown().size() == 1;
                                   }),
                     "the click on the next unit from the whole list");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("ONLY.OVL")});
}

// A user's input reaches the window between any two slices of the listing's work: a byte kept
// waiting on a socket, as the display server's events wait, is read between every two slices
// of the lines read into entries and of the rows put in the list. Between two reads of it the
// window reads at most one slice of lines or puts in one slice of rows, never a slice of each.
TEST_F(ExplorerLongListing, InputIsAnsweredBetweenAnyTwoSlicesOfTheListing)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
    const char byte = 1;
    ASSERT_EQ(::write(ends[1], &byte, 1), 1);
    QSocketNotifier input(ends[0], QSocketNotifier::Read);
    QEventLoop loop;
    const auto done = [&] { return idle(0) && list().FTPListItems().Count() == kFiles && !list().Filling(); };
    Counts last = counts();
    qsizetype mostLines = 0, mostRows = 0, answers = 0;
    QString both;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char b = 0;
        if (::read(ends[0], &b, 1) != 1)
            return;
        const Counts now = counts();
        const qsizetype lines = now.linesRead[0] - last.linesRead[0];
        const qsizetype rows = now.rows - last.rows;
        mostLines = std::max(mostLines, lines);
        mostRows = std::max(mostRows, rows);
        if (lines > 0 && rows > 0 && both.isEmpty())
            both = QStringLiteral("%1 lines and %2 rows between two answers").arg(lines).arg(rows);
        ++answers;
        last = now;
        // The next input waits at once, as long as the road goes on.
        if (done() || ::write(ends[1], &byte, 1) != 1)
            loop.quit();
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(kRoadWaitMs);

    const manager::clsTreeNodePtr unitNode = node(unit(0));
    tree().setCurrentNode(unitNode);
    ftp().FTPTree_NodeClicked(unitNode);
    last = counts();
    loop.exec();
    input.setEnabled(false);
    ::close(ends[0]);
    ::close(ends[1]);

    ASSERT_TRUE(done());
    EXPECT_GT(answers, 2);
    EXPECT_LE(mostLines, manager::clsFTPConnection::ListingSliceLines);
    EXPECT_LE(mostRows, manager::clsFTPList::FillSliceRows);
    EXPECT_TRUE(both.isEmpty()) << both.toStdString();
}

// ---- drops that would replace a listed file ----

class ExplorerDropReplace : public ExplorerOnFakeUnit {
protected:
    static void SetUpTestSuite()
    {
        startUnit(QStringLiteral("127.0.0.151"));
        if (!peer_)
            return;
        // LOGO.OVL as the unit stores it with stripped names, and a folder.
        peer_->putUnitFile(address_, QStringLiteral("LOGO"), "old logo");
        QDir().mkpath(peer_->unitPath(address_, QStringLiteral("[SUB]")));
    }
    void SetUp() override
    {
        ExplorerOnFakeUnit::SetUp();
        if (!window)
            return;
        ftp().DeviceManager()->setStripExtensionFlag(true);
        logo = data.filePath(QStringLiteral("LOGO.OVL"));
        QFile f(logo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // a logo of no sections (header, end marker), then its placement and data
        f.write(QByteArray(logofile::logoMagic().data(), logofile::logoMagic().size()) + QByteArray(12, '\0')
                + QByteArray(20, '\0') + "new logo");
    }
    qsizetype stores(const QString& name) const
    {
        const QStringList log = peer_->commands(ip);
        return std::count_if(log.begin(), log.end(),
                             [&](const QString& l) { return l == QStringLiteral("STOR ") + name; });
    }
    bool settled()
    {
        return waitUntil([&] {
            auto& connections = ftp().DeviceManager()->FTPConnections();
            return !ftp().DeviceManager()->Busy()
                   && (!connections.ItemExists(ip)
                       || (!connections.Item(ip)->Busy() && connections.Item(ip)->Actions().Count() == 0));
        });
    }
    QString logo;
};

TEST_F(ExplorerDropReplace, ADropOnTheListedFolderAsksBeforeItReplacesAFile)
{
    // The list shows the node; the drop; the file on the unit the upload would replace.
    struct Road {
        const char* name;
        QString shown;
        std::function<void()> drop;
        QString onUnit;
    };
    const QString sub = ip + QStringLiteral("[SUB]");
    auto onList = [&] {
        std::unique_ptr<QMimeData> files(Dropper::files({logo}));
        const QRect room = ftp().listvFTP->currentView()->viewport()->rect();
        list().myListView_OLEDragDrop(files.get(), Qt::NoButton, Qt::NoModifier, room.bottomRight() - QPoint(2, 2));
    };
    const std::vector<Road> roads = {
        {"on the unit's node, its top folder listed", ip, [&] { Dropper{ftp()}.onNode(ip, Dropper::files({logo})); },
         QStringLiteral("LOGO")},
        {"on the list of a folder", sub, onList, QStringLiteral("[SUB]/LOGO")},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(peer_->putUnitFile(ip, r.onUnit, "old logo"));
        ASSERT_TRUE(waitUntil([&] { return bool(node(r.shown)); }));
        tree().setCurrentNode(node(r.shown));
        ftp().FTPTree_NodeClicked(node(r.shown));
        ASSERT_TRUE(waitUntil([&] { return list().FTPListItems().ItemExists(r.shown + QStringLiteral("LOGO")); }));
        ASSERT_TRUE(settled());
        const QString question = QStringLiteral("LOGO is already on unit Unit 151 (127.0.0.151). Replace it?");
        const qsizetype stored = stores(QStringLiteral("LOGO"));
        box.clear();
        box.script({forms::vbNo});
        r.drop();
        ASSERT_EQ(box.texts(), QStringList{question});
        box.clear();
        box.script({forms::vbYes});
        r.drop();
        ASSERT_EQ(box.texts(), QStringList{question});
        ASSERT_TRUE(waitUntil([&] { return peer_->unitFileBytes(ip, r.onUnit).endsWith("new logo"); }))
            << peer_->commands(ip).join(u'\n').toStdString();
        ASSERT_TRUE(settled());
        // The drop answered No sent nothing.
        EXPECT_EQ(stores(QStringLiteral("LOGO")), stored + 1);
    }
    // A folder the list does not show: nothing is known of it, and nothing is asked.
    ASSERT_TRUE(peer_->putUnitFile(ip, QStringLiteral("[SUB]/LOGO"), "old logo"));
    tree().setCurrentNode(node(ip));
    ftp().FTPTree_NodeClicked(node(ip));
    ASSERT_TRUE(waitUntil([&] { return list().FTPListItems().ItemExists(sub); }));
    ASSERT_TRUE(settled());
    box.clear();
    Dropper{ftp()}.onNode(sub, Dropper::files({logo}));
    ASSERT_TRUE(waitUntil([&] { return peer_->unitFileBytes(ip, QStringLiteral("[SUB]/LOGO")).endsWith("new logo"); }));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'\n').toStdString();
}

// The dynamic crawl window against the crawl peer: lists, commands, refusals,
// dead units, history and settings.
#include "library/clsOrvansRegistry.h"
#include "manager/crawls/DynamicCrawlWire.h"
#include "manager/crawls/clsDynamicCrawlHistory.h"
#include "manager/crawls/frmDynamicCrawl.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/fs/CommitHook.h"
#include "tests/peers/CrawlPeer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>

using crawls::clsDynamicCrawlHistory;
using testpeers::CrawlPeer;
using testpeers::CrawlPeerOptions;
using testpeers::waitUntil;

namespace {

// The rows of a list view, through its model.
int rowCount(const QTreeView* view)
{
    return view->model()->rowCount();
}

QString cell(const QTreeView* view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

// Makes a row the current one, as a click on it would: it is the selected row.
void selectRow(QTreeView* view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
}

class DynamicCrawlWindow : public ::testing::Test {
protected:
    DynamicCrawlWindow() : config_("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))))
    {
        settings_->setAppName(QStringLiteral("Orvane TALUN Vova"));
    }

    std::unique_ptr<frmDynamicCrawl> open(const CrawlPeer& peer, int replyTimeoutMs = 0)
    {
        return open(peer.host(), peer.port(), replyTimeoutMs);
    }

    std::unique_ptr<frmDynamicCrawl> open(const QString& host, quint16 port, int replyTimeoutMs = 0,
                                          int replyStallMs = 0)
    {
        frmDynamicCrawl::Setup s = setup(port);
        s.replyTimeoutMs = replyTimeoutMs;
        s.replyStallMs = replyStallMs;
        return open(host, s);
    }

    frmDynamicCrawl::Setup setup(quint16 port) const
    {
        frmDynamicCrawl::Setup s;
        s.settings = settings_;
        s.appDataFolder = dir_.path();
        s.port = port;
        s.listSettleMs = 100; // commands after a list go sooner than the 800 ms a unit gets
        return s;
    }

    static std::unique_ptr<frmDynamicCrawl> open(const QString& host, const frmDynamicCrawl::Setup& s)
    {
        auto w = std::make_unique<frmDynamicCrawl>(s);
        w->setIPAddress(host);
        w->show();
        return w;
    }

    // Opened with a data "folder" that is a plain file: nothing can be written below it.
    std::unique_ptr<frmDynamicCrawl> openOverAPlainFile(const CrawlPeer& peer) const
    {
        const QString notAFolder = dir_.filePath(QStringLiteral("plain-file"));
        if (QFile f(notAFolder); !f.open(QIODevice::WriteOnly))
            return nullptr;
        frmDynamicCrawl::Setup s = setup(peer.port());
        s.appDataFolder = notAFolder;
        return open(peer.host(), s);
    }

    QString historyFile() const { return dir_.filePath(clsDynamicCrawlHistory::kFileName); }

    // The crawls the history file holds now.
    crawls::clsDynamicCrawlsPtr savedHistory() const
    {
        clsDynamicCrawlHistory h;
        h.setHistoryFilename(historyFile());
        h.GetHistoryCrawls();
        return h.HistoryCrawls();
    }

    static QStringList rowKeys(const QTreeView* view)
    {
        QStringList keys;
        for (int i = 0; i < rowCount(view); ++i)
            keys << view->model()->index(i, 0).data(crawls::clsDynamicCrawlList::RowKeyRole).toString();
        return keys;
    }

    static QStringList texts(const QTreeView* view)
    {
        QStringList list;
        for (int i = 0; i < rowCount(view); ++i)
            list << cell(view, i, 2);
        return list;
    }

    static void enter(frmDynamicCrawl& w, const QString& id, const QString& group, const QString& text)
    {
        w.txtID->setText(id);
        w.txtGroup->setText(group);
        w.txtMessage->setText(text);
    }

    static QByteArray xmllint(const QStringList& args, int* exitCode)
    {
        QProcess p;
        p.start(QStringLiteral("xmllint"), args);
        if (!p.waitForFinished(testsupport::kEventWaitMs)) {
            *exitCode = -1;
            return {};
        }
        *exitCode = p.exitCode();
        return p.readAllStandardOutput();
    }

    QTemporaryDir dir_;
    testsupport::ScopedEnv config_;
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings_ = std::make_shared<orvanetalun::clsOrvansRegistry>();
    forms::FakeMessageBox box_;
    forms::ServiceGuard<forms::MessageBoxService> guard_{box_};
};

CrawlPeerOptions storeOf(std::vector<testpeers::CrawlPeerEntry> store)
{
    CrawlPeerOptions o;
    o.store = std::move(store);
    return o;
}

} // namespace

TEST_F(DynamicCrawlWindow, FirstOpeningShowsTheUnitsCrawlsAndTheDefaultHistory)
{
    CrawlPeerOptions o = storeOf({{5, QStringLiteral("News"), QStringLiteral("Hello world!")},
                                  {6, QStringLiteral("News"), QStringLiteral("Second")}});
    o.host = QStringLiteral("127.0.0.9");
    o.firstLine = QStringLiteral("x");
    o.fragment = 30; // the list arrives in two parts, 50 ms apart
    o.gapMs = 50;
    CrawlPeer peer(o);
    ASSERT_TRUE(peer.start());
    auto w = open(peer);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Dynamic Crawls - 127.0.0.9"));
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->txtID->text(), QStringLiteral("1"));
    EXPECT_EQ(w->txtGroup->text(), QStringLiteral("1"));
    EXPECT_EQ(texts(w->lvHistoryCrawl), QStringList{QStringLiteral("This is Orvane Dynamic Crawl History List")});
    // Written beside the window's first painting: it comes as an event.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(historyFile()); }));
    EXPECT_EQ(savedHistory()->Item(1)->CrawlText(), QStringLiteral("This is Orvane Dynamic Crawl History List"));

    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 2; }));
    EXPECT_EQ(rowKeys(w->lvActiveCrawl), (QStringList{"I000005", "I000006"}));
    EXPECT_EQ(peer.received(), QByteArray("list \r\n"));
    EXPECT_TRUE(box_.calls().empty());
}

TEST_F(DynamicCrawlWindow, CommandsShowTheirResultAndRefreshTheList)
{
    CrawlPeer peer(storeOf({{3, QStringLiteral("Sport"), QStringLiteral("Score")}}));
    ASSERT_TRUE(peer.start());
    auto w = open(peer);
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 1; }));

    enter(*w, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("Hello world!"));
    w->cmdAdd->click();
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 2; }));
    EXPECT_EQ(w->statusText(), QStringLiteral("Command Successful: 1 Message 7 added"));
    EXPECT_EQ(rowKeys(w->lvHistoryCrawl), (QStringList{"I000001", "I000002"}));
    EXPECT_EQ(settings_->GetSetting("DynamicCrawl", "ID"), QStringLiteral("7"));
    EXPECT_EQ(settings_->GetSetting("DynamicCrawl", "Group"), QStringLiteral("News"));

    // A refusal by the unit: shown, no new list request, but kept in the history.
    w->cmdAdd->click();
    ASSERT_TRUE(waitUntil([&] { return w->statusText().startsWith(QLatin1String("Command Failed: ")); }));
    EXPECT_EQ(w->statusText(), QStringLiteral("Command Failed: 4 Message 7 already exists"));
    EXPECT_EQ(rowCount(w->lvHistoryCrawl), 3);

    enter(*w, QStringLiteral("9"), QStringLiteral("News"), QStringLiteral("nobody"));
    w->cmdChange->click();
    ASSERT_TRUE(waitUntil([&] { return w->statusText().contains(QLatin1String("No message 9")); }));
    EXPECT_EQ(w->statusText(), QStringLiteral("Command Failed: 5 No message 9"));

    // Remove the selected active crawl; the list follows the unit's reply.
    selectRow(w->lvActiveCrawl, 0);
    w->Toolbar2_ButtonClick(QStringLiteral("delete"));
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 1; }));
    EXPECT_EQ(rowKeys(w->lvActiveCrawl), QStringList{"I000007"});
    EXPECT_EQ(peer.received(), QByteArray("list \r\n"
                                          "add 7 News 12\r\nHello world!\r\nlist \r\n"
                                          "add 7 News 12\r\nHello world!\r\n"
                                          "change 9 News 6\r\nnobody\r\n"
                                          "remove 3\r\nlist \r\n"));

    // Without a selection Delete sends nothing; Edit shows the crawl.
    w->lvActiveCrawl->clearSelection();
    w->Toolbar2_ButtonClick(QStringLiteral("Delete"));
    selectRow(w->lvActiveCrawl, 0);
    enter(*w, QString(), QString(), QString());
    w->Toolbar2_ButtonClick(QStringLiteral("Edit"));
    EXPECT_EQ(w->txtID->text(), QStringLiteral("7"));
    EXPECT_EQ(w->txtMessage->text(), QStringLiteral("Hello world!"));
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(peer.received().endsWith("remove 3\r\nlist \r\n"));
}

TEST_F(DynamicCrawlWindow, RefusedInputSendsNothing)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    auto w = open(peer);
    ASSERT_TRUE(waitUntil([&] { return !w->statusText().isEmpty(); }));
    // A unit without crawls answers the list with a status line, once.
    EXPECT_EQ(w->statusText(), QStringLiteral("Command Successful: 1 No messages"));
    const int history = rowCount(w->lvHistoryCrawl);

    const struct {
        const char* id;
        const char* group;
        const char* text;
    } cases[] = {{"1", "a b", "text"}, {"1", "News", "two\r\nremove 1"}, {"x", "News", "text"}, {"40000", "N", "t"}};
    for (const auto& c : cases) {
        enter(*w, QString::fromLatin1(c.id), QString::fromLatin1(c.group), QString::fromLatin1(c.text));
        w->cmdAdd->click();
        w->cmdChange->click();
    }
    ASSERT_EQ(box_.calls().size(), 8u);
    for (const auto& call : box_.calls())
        EXPECT_EQ(call.request.icon, forms::vbCritical);
    EXPECT_TRUE(box_.texts()[4].contains(QLatin1String("-32768 to 32767")));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(peer.received(), QByteArray("list \r\n"));
    EXPECT_EQ(rowCount(w->lvHistoryCrawl), history);
    EXPECT_NE(settings_->GetSetting("DynamicCrawl", "Group"), QStringLiteral("a b"));
}

TEST_F(DynamicCrawlWindow, DeadUnitsShowAnErrorInTheStatus)
{
    CrawlPeerOptions o;
    o.mode = QStringLiteral("silent");
    CrawlPeer silent(o);
    ASSERT_TRUE(silent.start());
    auto w = open(silent, 300);
    ASSERT_TRUE(waitUntil([&] { return !w->statusText().isEmpty(); }));
    EXPECT_EQ(w->statusText(), QStringLiteral("Command Error: The unit did not answer within 1 second."));
    w->close();

    w = open(QStringLiteral("127.0.0.1"), testpeers::closedLoopbackPort());
    ASSERT_TRUE(waitUntil([&] { return !w->statusText().isEmpty(); }));
    EXPECT_TRUE(w->statusText().startsWith(QLatin1String("Command Error: "))) << w->statusText().toStdString();
    // The window stays usable: the next command tries again.
    enter(*w, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("t"));
    w->stat->clear();
    w->cmdAdd->click();
    ASSERT_TRUE(waitUntil([&] { return !w->statusText().isEmpty(); }));
    EXPECT_TRUE(w->statusText().startsWith(QLatin1String("Command Error: ")));
}

TEST_F(DynamicCrawlWindow, HistoryAndPositionSurviveClosing)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    auto w = open(peer);
    enter(*w, QStringLiteral("1"), QStringLiteral("Caf\u00e9"), QStringLiteral("Caf\u00e9 & <b>"));
    w->cmdAdd->click();
    enter(*w, QStringLiteral("-2"), QStringLiteral("News"), QStringLiteral("\u20ac 5"));
    w->cmdAdd->click();
    w->move(150, 90);
    const int rows = rowCount(w->lvHistoryCrawl);
    ASSERT_EQ(rows, 3);
    w->cmdExit->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->isLoaded());
    EXPECT_EQ(settings_->GetSetting("DynamicCrawl", "DynamicCrawlLeft"), QStringLiteral("2250"));
    EXPECT_EQ(settings_->GetSetting("DynamicCrawl", "DynamicCrawlTop"), QStringLiteral("1350"));

    int code = -1;
    xmllint({QStringLiteral("--noout"), historyFile()}, &code);
    EXPECT_EQ(code, 0);
    const QByteArray count =
        xmllint({QStringLiteral("--xpath"), QStringLiteral("count(//Crawl)"), historyFile()}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(count.trimmed().toInt(), rows);

    // Reopened: the same history, the crawls in their order, the position back.
    w->show();
    EXPECT_TRUE(w->isLoaded());
    // (kept inside the work area)
    EXPECT_EQ(w->pos(),
              forms::clampedInto(QRect(QPoint(150, 90), w->frameGeometry().size()), w->screen()->availableGeometry())
                  .topLeft());
    EXPECT_EQ(texts(w->lvHistoryCrawl), (QStringList{QStringLiteral("This is Orvane Dynamic Crawl History List"),
                                                     QStringLiteral("Caf\u00e9 & <b>"), QStringLiteral("\u20ac 5")}));
    EXPECT_EQ(cell(w->lvHistoryCrawl, 2, 0), QStringLiteral("-2"));

    // History Delete acts only on the History tab; closing minimised keeps the position.
    selectRow(w->lvHistoryCrawl, 0);
    w->SSTab1->setCurrentIndex(1);
    w->Toolbar1_ButtonClick(QStringLiteral("DELETE"));
    EXPECT_EQ(rowCount(w->lvHistoryCrawl), 3);
    w->SSTab1->setCurrentIndex(0);
    w->Toolbar1_ButtonClick(QStringLiteral("Delete"));
    EXPECT_EQ(rowCount(w->lvHistoryCrawl), 2);
    w->move(300, 300);
    w->showMinimized();
    w->close();
    EXPECT_EQ(settings_->GetSetting("DynamicCrawl", "DynamicCrawlLeft"), QStringLiteral("2250"));
    EXPECT_EQ(savedHistory()->Count(), 2);
    EXPECT_TRUE(box_.calls().empty());
}

TEST_F(DynamicCrawlWindow, HandEditedAndDamagedHistoryFiles)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    {
        QFile f(historyFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?>\n<dynamiccrawlhistorydata>\n <basic>\n"
                "  <crawl><id>4</id><group>g</group><text>lower case</text></crawl>\n </basic>\n"
                "</dynamiccrawlhistorydata>\n");
    }
    auto w = open(peer);
    EXPECT_EQ(texts(w->lvHistoryCrawl), QStringList{QStringLiteral("lower case")});
    w->close();

    const QByteArray damaged = "<?xml version=\"1.0\"?><DynamicCrawlHistoryData><Basic><Crawl><ID>1";
    {
        QFile f(historyFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
    }
    w = open(peer);
    EXPECT_EQ(rowCount(w->lvHistoryCrawl), 0);
    ASSERT_TRUE(waitUntil([&] { return !box_.calls().empty(); }));
    EXPECT_EQ(box_.calls().size(), 1u);
    EXPECT_TRUE(box_.last().request.text.contains(QLatin1String("DynamicCrawlHistory.xml.bad")));
    EXPECT_EQ(testsupport::readFile(historyFile() + QStringLiteral(".bad")), damaged);
    EXPECT_FALSE(QFile::exists(historyFile()));

    // The window goes on: a crawl added now is what the next file holds.
    enter(*w, QStringLiteral("8"), QStringLiteral("N"), QStringLiteral("fresh"));
    w->cmdAdd->click();
    w->close();
    const auto saved = savedHistory();
    ASSERT_EQ(saved->Count(), 1);
    EXPECT_EQ(saved->Item(1)->CrawlText(), QStringLiteral("fresh"));
}

TEST_F(DynamicCrawlWindow, AHistoryThatCannotBeWrittenIsReported)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    auto w = openOverAPlainFile(peer);
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitUntil([&] { return box_.calls().size() == 1; }));
    EXPECT_TRUE(box_.texts()[0].contains(QLatin1String("starts empty")));
    EXPECT_EQ(rowCount(w->lvHistoryCrawl), 0);
    w->close();
    ASSERT_EQ(box_.calls().size(), 2u);
    EXPECT_TRUE(box_.texts()[1].startsWith(QLatin1String("The crawl history could not be saved: ")));
    EXPECT_EQ(box_.last().request.icon, forms::vbCritical);
}

// The default history's write fails after the user has deleted the default and added a crawl
// of their own, which took the default's key: the failure takes the default alone.
TEST_F(DynamicCrawlWindow, AFailedDefaultWriteTakesTheDefaultAloneNotACrawlGivenItsKey)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    auto w = openOverAPlainFile(peer);
    ASSERT_TRUE(w);
    // In the same turn, before the write's end is taken: the default goes, a crawl comes.
    ASSERT_EQ(rowCount(w->lvHistoryCrawl), 1);
    selectRow(w->lvHistoryCrawl, 0);
    w->SSTab1->setCurrentIndex(0);
    w->Toolbar1_ButtonClick(QStringLiteral("Delete"));
    ASSERT_EQ(rowCount(w->lvHistoryCrawl), 0);
    enter(*w, QStringLiteral("4"), QStringLiteral("Mine"), QStringLiteral("the user's own"));
    w->cmdAdd->click();
    ASSERT_EQ(texts(w->lvHistoryCrawl), QStringList{QStringLiteral("the user's own")});
    ASSERT_TRUE(waitUntil([&] { return box_.calls().size() == 1; }));
    EXPECT_TRUE(box_.texts()[0].contains(QLatin1String("starts empty")));
    EXPECT_EQ(texts(w->lvHistoryCrawl), QStringList{QStringLiteral("the user's own")});
}

TEST_F(DynamicCrawlWindow, AWindowDestroyedWhileOpenKeepsItsHistory)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    auto w = open(peer);
    enter(*w, QStringLiteral("3"), QStringLiteral("N"), QStringLiteral("kept at the end"));
    w->cmdAdd->click();
    w.reset();
    const auto saved = savedHistory();
    ASSERT_EQ(saved->Count(), 2);
    EXPECT_EQ(saved->Item(2)->CrawlText(), QStringLiteral("kept at the end"));
}

// A disk slow to take the default history (a busy machine's sync): its write is held, off the
// window's thread, until the window is closed. The window paints and shows the default in the
// meantime, and its close waits for that write, so the crawls added come after it in the file.
namespace slowdisk {
std::atomic<bool> painted{false};
std::atomic<bool> closing{false};
std::atomic<int> heldWrites{0};
std::atomic<int> writesOnWindowThread{0};

void commit(const QString& path)
{
    if (!path.endsWith(clsDynamicCrawlHistory::kFileName))
        return; // the settings
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        ++writesOnWindowThread; // holding it here would hold the window
        return;
    }
    const QDeadlineTimer bound(testsupport::kEventWaitMs);
    while (!closing && !bound.hasExpired())
        QThread::msleep(1);
    ++heldWrites;
}

class Watch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        if (event->type() == QEvent::Close)
            closing = true;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace slowdisk

TEST_F(DynamicCrawlWindow, TheFirstPaintingWaitsForNoWriteOfTheDefaultHistory)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    fs::setCommitHook(slowdisk::commit);
    const auto unhook = qScopeGuard([] { fs::setCommitHook(nullptr); });
    slowdisk::Watch watch;
    auto w = std::make_unique<frmDynamicCrawl>(setup(peer.port()));
    w->installEventFilter(&watch);
    w->setIPAddress(peer.host());
    w->show();
    EXPECT_EQ(slowdisk::writesOnWindowThread, 0);
    EXPECT_EQ(texts(w->lvHistoryCrawl), QStringList{QStringLiteral("This is Orvane Dynamic Crawl History List")});
    ASSERT_TRUE(waitUntil([] { return slowdisk::painted.load(); }));
    EXPECT_EQ(slowdisk::heldWrites, 0);

    enter(*w, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("added while the disk was slow"));
    w->cmdAdd->click();
    w->close();
    EXPECT_EQ(slowdisk::heldWrites, 1);
    EXPECT_EQ(slowdisk::writesOnWindowThread, 1); // the crawls, as the window closed
    const auto saved = savedHistory();
    ASSERT_EQ(saved->Count(), 2);
    EXPECT_EQ(saved->Item(1)->CrawlText(), QStringLiteral("This is Orvane Dynamic Crawl History List"));
    EXPECT_EQ(saved->Item(2)->CrawlText(), QStringLiteral("added while the disk was slow"));
    EXPECT_TRUE(box_.calls().empty());
}

TEST_F(DynamicCrawlWindow, RightClicksShowACrawlAndTheAddressFollowsTheOpener)
{
    CrawlPeer peer(storeOf({{5, QStringLiteral("Sport"), QStringLiteral("on the unit")}}));
    ASSERT_TRUE(peer.start());
    auto w = open(peer);
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 1; }));

    QWidget* vp = w->lvActiveCrawl->viewport();
    const QPoint at = w->lvActiveCrawl->visualRect(w->lvActiveCrawl->model()->index(0, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    EXPECT_EQ(w->txtID->text(), QStringLiteral("5"));
    EXPECT_EQ(w->txtGroup->text(), QStringLiteral("Sport"));
    EXPECT_EQ(w->txtMessage->text(), QStringLiteral("on the unit"));

    // Another unit: its address, an empty list until it answers, its name in the title.
    w->setIPAddress(QStringLiteral("127.0.0.3"));
    EXPECT_EQ(w->TCPCrawl()->IPAddress(), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(rowCount(w->lvActiveCrawl), 0);
    EXPECT_TRUE(w->windowTitle().contains(QLatin1String("127.0.0.3"))) << w->windowTitle().toStdString();
}

TEST_F(DynamicCrawlWindow, OpenedForAnotherUnitItTalksToThatUnitOnly)
{
    CrawlPeerOptions a = storeOf({{1, QStringLiteral("A"), QStringLiteral("on A")}});
    a.host = QStringLiteral("127.0.0.2");
    CrawlPeer unitA(a);
    ASSERT_TRUE(unitA.start());
    CrawlPeerOptions b = storeOf({{2, QStringLiteral("B"), QStringLiteral("on B")}});
    b.host = QStringLiteral("127.0.0.3");
    b.port = unitA.port(); // the window has one port for every unit
    CrawlPeer unitB(b);
    ASSERT_TRUE(unitB.start());

    auto w = open(unitA);
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 1; }));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Dynamic Crawls - 127.0.0.2"));
    const QPointer<crawls::clsTCPCrawl> first = w->TCPCrawl();

    w->setIPAddress(unitB.host());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Dynamic Crawls - 127.0.0.3"));
    EXPECT_EQ(rowCount(w->lvActiveCrawl), 0);
    ASSERT_TRUE(waitUntil([&] { return texts(w->lvActiveCrawl) == QStringList{QStringLiteral("on B")}; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // released, with its connection

    enter(*w, QStringLiteral("41"), QStringLiteral("News"), QStringLiteral("for B"));
    w->cmdAdd->click();
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 2; }));
    EXPECT_EQ(w->statusText(), QStringLiteral("Command Successful: 1 Message 41 added"));
    EXPECT_EQ(rowKeys(w->lvActiveCrawl), (QStringList{"I000002", "I000041"}));
    EXPECT_EQ(unitA.received(), QByteArray("list \r\n"));
    EXPECT_EQ(unitB.received(), QByteArray("list \r\nadd 41 News 5\r\nfor B\r\nlist \r\n"));

    // Opened again for the same unit: the list and the connection stay.
    const QPointer<crawls::clsTCPCrawl> second = w->TCPCrawl();
    w->setIPAddress(unitB.host());
    EXPECT_EQ(w->TCPCrawl(), second.data());
    EXPECT_EQ(rowCount(w->lvActiveCrawl), 2);
}

namespace {

// 0.9 s, 1.5 s and 2 s against the client's 800 ms gap, at an eighth of the time.
constexpr int kListGapMs = 100;
int scaled(int ms)
{
    return ms * kListGapMs / 800;
}

std::vector<testpeers::CrawlPeerEntry> numbered(int count)
{
    std::vector<testpeers::CrawlPeerEntry> store;
    for (int i = 1; i <= count; ++i)
        store.push_back({i, QStringLiteral("News"), QStringLiteral("Crawl %1").arg(i)});
    return store;
}

// The bytes of a list reply of numbered(count) up to the end of entry n.
int bytesThroughEntry(int n)
{
    int bytes = 7; // "CRAWL\r\n"
    for (int i = 1; i <= n; ++i) {
        const QByteArray id = QByteArray::number(i);
        const int text = 6 + int(id.size());
        bytes += 1 + int(id.size()) + 6 + int(QByteArray::number(text).size()) + 2 + 1 + text + 2 + 2;
    }
    return bytes;
}

} // namespace

TEST_F(DynamicCrawlWindow, ListsThatComeSlowlyAreShownWhole)
{
    const struct {
        const char* what;
        int entries;
        int lineGapMs;
        int pauseAt;
        int pauseMs;
    } cases[] = {
        {"lines 0.9 s apart", 3, scaled(900), 0, 0},
        {"lines 1.5 s apart", 3, scaled(1500), 0, 0},
        {"2 s after entry 5,001 of 10,000", 10000, 0, bytesThroughEntry(5001), scaled(2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CrawlPeerOptions o = storeOf(numbered(c.entries));
        o.lineGapMs = c.lineGapMs;
        o.pauseAt = c.pauseAt;
        o.pauseMs = c.pauseMs;
        CrawlPeer peer(o);
        ASSERT_TRUE(peer.start());
        frmDynamicCrawl::Setup s = setup(peer.port());
        s.listGapMs = kListGapMs / 2;
        s.listSettleMs = kListGapMs;
        auto w = open(peer.host(), s);
        // A row chosen while the rest comes stays chosen.
        ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) > 0; }));
        selectRow(w->lvActiveCrawl, 0);
        ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == c.entries; }, testsupport::kEventWaitMs))
            << rowCount(w->lvActiveCrawl) << " rows; " << w->statusText().toStdString();
        EXPECT_EQ(cell(w->lvActiveCrawl, c.entries - 1, 2), QStringLiteral("Crawl %1").arg(c.entries));
        EXPECT_EQ(w->ActiveCrawlList()->SelectedCrawl()->ID(), 1);
        waitUntil([] { return false; }, 3 * kListGapMs);
        EXPECT_EQ(rowCount(w->lvActiveCrawl), c.entries);
        EXPECT_EQ(w->statusText(), QString());
        EXPECT_EQ(peer.received(), QByteArray("list \r\n"));
        w->close();
    }
}

TEST_F(DynamicCrawlWindow, CommandsBeforeTheConnectionReachTheUnitInOrder)
{
    CrawlPeer peer;
    ASSERT_TRUE(peer.start());
    frmDynamicCrawl::Setup s = setup(peer.port());
    s.listSettleMs = kListGapMs;
    auto w = open(peer.host(), s); // its list request connects
    enter(*w, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("seven"));
    w->cmdAdd->click();
    enter(*w, QStringLiteral("8"), QStringLiteral("News"), QStringLiteral("eight"));
    w->cmdAdd->click();
    EXPECT_NE(w->TCPCrawl()->State(), 2);
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 2; })) << w->statusText().toStdString();
    EXPECT_EQ(rowKeys(w->lvActiveCrawl), (QStringList{"I000007", "I000008"}));
    EXPECT_EQ(texts(w->lvHistoryCrawl), (QStringList{QStringLiteral("This is Orvane Dynamic Crawl History List"),
                                                     QStringLiteral("seven"), QStringLiteral("eight")}));
    EXPECT_TRUE(peer.received().startsWith("list \r\nadd 7 News 5\r\nseven\r\nadd 8 News 5\r\neight\r\n"))
        << peer.received().toStdString();
}

TEST_F(DynamicCrawlWindow, AnEmptyListIsShownEmpty)
{
    const struct {
        const char* what;
        const char* answer;
    } cases[] = {{"404 NO CRAWLS", "404 NO CRAWLS\r\n"}, {"only the echoed first line", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CrawlPeerOptions o;
        o.firstLine = QStringLiteral("list ");
        o.answer = QString::fromLatin1(c.answer);
        o.answerSet = true;
        CrawlPeer peer(o);
        ASSERT_TRUE(peer.start());
        auto w = open(peer.host(), peer.port(), 0, 300);
        // What the list showed before this reply.
        w->ActiveCrawlList()->AddCrawl(
            crawls::clsDynamicCrawl::create(42, QStringLiteral("Old"), QStringLiteral("gone")));
        ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 0; })) << w->statusText().toStdString();
        waitUntil([] { return false; }, 500); // past the stall limit
        EXPECT_EQ(w->statusText(), QString());
        EXPECT_TRUE(box_.calls().empty());
        w->close();
    }
}

TEST_F(DynamicCrawlWindow, TheIdColumnShowsEveryIdBesideTheIcon)
{
    auto w = open(QStringLiteral("127.0.0.1"), testpeers::closedLoopbackPort());
    for (crawls::clsDynamicCrawlList* list : {w->ActiveCrawlList(), w->HistoryCrawls()})
        for (const int id : {41, 32767, -32768})
            list->AddCrawl(crawls::clsDynamicCrawl::create(int16_t(id), QStringLiteral("G"), QString()));
    for (QTreeView* view : {w->lvActiveCrawl, w->lvHistoryCrawl}) {
        SCOPED_TRACE(view->objectName().toStdString());
        const QModelIndexList widest = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                            QStringLiteral("-32768"), -1, Qt::MatchExactly);
        ASSERT_EQ(widest.size(), 1);
        // What the view's delegate asks for the icon and the text of that cell.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
        const QSize needed = view->itemDelegate()->sizeHint(option, widest[0]);
        EXPECT_GE(view->columnWidth(0), needed.width());
    }
}

// A picture of the window with IDs of every width, for a look under a real X server:
// ORVANE_TEST_QPA=xcb ORVANE_SCREENSHOT_DIR=<folder> xvfb-run -a test_manager_crawls
TEST_F(DynamicCrawlWindow, ScreenOfTheWindow)
{
    const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "ORVANE_SCREENSHOT_DIR is not set";
    ASSERT_TRUE(QDir().mkpath(out));
    CrawlPeer peer(storeOf({{7, QStringLiteral("News"), QStringLiteral("Seven")},
                            {41, QStringLiteral("News"), QStringLiteral("Forty-one")},
                            {32767, QStringLiteral("Sport"), QStringLiteral("The largest ID")},
                            {-32768, QStringLiteral("Sport"), QStringLiteral("The smallest ID")}}));
    ASSERT_TRUE(peer.start());
    auto w = open(peer);
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 4; }));
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QString path = QDir(out).filePath(QStringLiteral("dynamic-crawls.png"));
    ASSERT_TRUE(w->grab().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";
}

namespace {

// Bytes no reader can make sense of, from a fixed seed, with a status line at their second line.
QByteArray noise(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xff);
    }
    return "5" + out;
}

} // namespace

// However long or strange a reply, the status shows its first line cut to the window's width
// (whole in its tool tip, up to a bound); a reply over the cap is refused before it is shown;
// the window keeps its width and stays usable. The list request and an Add show replies alike.
TEST_F(DynamicCrawlWindow, LongAndHugeRepliesNeitherWidenNorEndTheWindow)
{
    const QString line420 = QStringLiteral("5 ") + QString(418, u'w');
    const QString line10k = QStringLiteral("5 ") + QString(10 * 1024, u'k');
    const struct {
        const char* what;
        QByteArray answer;
        QString status; // the whole status; empty: the refusal
    } cases[] = {
        {"420 characters", line420.toLatin1() + "\r\n", QStringLiteral("Command Failed: ") + line420},
        {"10 kB", line10k.toLatin1() + "\r\nsecond line\r\n", QStringLiteral("Command Failed: ") + line10k},
        {"markup and control characters", "5 <b>bold</b>\x01\x02<img src=x>\r\n",
         QStringLiteral("Command Failed: 5 <b>bold</b>  <img src=x>")},
        {"a 1 MB line", "5 " + QByteArray(1 << 20, 'm') + "\r\n", QString()},
        {"20 MB of noise after a 5", noise(20 << 20), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CrawlPeerOptions o;
        o.answerBytes = c.answer;
        CrawlPeer peer(o);
        ASSERT_TRUE(peer.start());
        // What is checked is the caps and the widths, not the unit's silence: the reply limit
        // leaves room for a busy machine.
        auto w = open(peer.host(), peer.port(), testsupport::kEventWaitMs, 300);
        w->resize(720, 560);
        const int width = w->width();
        ASSERT_TRUE(waitUntil([&] { return !w->statusText().isEmpty(); }, testsupport::kEventWaitMs));
        for (const bool add : {false, true}) {
            SCOPED_TRACE(add ? "Add to List" : "the list");
            if (add) {
                w->stat->clear();
                enter(*w, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("seven"));
                w->cmdAdd->click();
                ASSERT_TRUE(waitUntil([&] { return !w->statusText().isEmpty(); }, testsupport::kEventWaitMs));
            }
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            if (c.status.isEmpty()) {
                EXPECT_TRUE(w->statusText().startsWith(QLatin1String("Command Error: The unit's reply is larger than")))
                    << w->statusText().left(200).toStdString();
            } else {
                EXPECT_EQ(w->statusText(), c.status);
                EXPECT_LE(w->statusToolTip().size(), frmDynamicCrawl::StatusTipChars + 64);
                EXPECT_TRUE(w->statusToolTip().contains(c.status.left(200).toHtmlEscaped()));
            }
            EXPECT_EQ(w->width(), width);
            EXPECT_LE(w->stat->fontMetrics().horizontalAdvance(w->stat->text()), w->stat->contentsRect().width());
            EXPECT_TRUE(w->stat->text().size() < 400) << w->stat->text().size();
            EXPECT_TRUE(box_.calls().empty());
        }
        EXPECT_TRUE(w->cmdExit->isVisible());
        EXPECT_TRUE(w->rect().contains(w->cmdExit->geometry()));
        w->close();
    }
}

// A refresh cut by a reset right after a whole entry is not the unit's list: the rows shown
// before stay, marked, and the status says how far the list came. A clean close there is, by
// the protocol, the list's end.
TEST_F(DynamicCrawlWindow, AListCutByAResetKeepsTheRowsShownBefore)
{
    const struct {
        const char* what;
        bool reset;
    } cases[] = {{"a reset", true}, {"a clean close", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CrawlPeerOptions o = storeOf(numbered(1000));
        // The list after the Add (the connection's third reply) ends after entry 500.
        o.cutReply = 3;
        (c.reset ? o.resetAt : o.closeAt) = bytesThroughEntry(500);
        CrawlPeer peer(o);
        ASSERT_TRUE(peer.start());
        auto w = open(peer.host(), setup(peer.port()));
        ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 1000; }, testsupport::kEventWaitMs));
        enter(*w, QStringLiteral("2000"), QStringLiteral("News"), QStringLiteral("new"));
        w->cmdAdd->click();
        if (c.reset) {
            ASSERT_TRUE(waitUntil([&] { return w->statusText().startsWith(QLatin1String("Command Error")); },
                                  testsupport::kEventWaitMs))
                << w->statusText().toStdString();
            EXPECT_EQ(w->statusText(), QStringLiteral("Command Error: The list is incomplete: the unit ended the "
                                                      "connection after 500 entries (connection reset by peer)."));
            EXPECT_EQ(rowCount(w->lvActiveCrawl), 1000);
            EXPECT_TRUE(w->activeListStale());
            EXPECT_EQ(w->Frame1->title(), QStringLiteral("Active Crawls (not refreshed)"));
            // Every row is shown greyed, the last as the first.
            const QBrush grey = w->lvActiveCrawl->palette().brush(QPalette::Disabled, QPalette::Text);
            for (const int row : {0, 999})
                for (int column = 0; column < 3; ++column)
                    EXPECT_EQ(w->lvActiveCrawl->model()->index(row, column).data(Qt::ForegroundRole).value<QBrush>(),
                              grey);
            // The next list that comes whole is shown as it is.
            w->stat->clear();
            enter(*w, QStringLiteral("2001"), QStringLiteral("News"), QStringLiteral("newer"));
            w->cmdAdd->click();
            ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 1002; }, testsupport::kEventWaitMs));
            EXPECT_FALSE(w->activeListStale());
            EXPECT_EQ(w->Frame1->title(), QStringLiteral("Active Crawls"));
            for (const int row : {0, 1001})
                EXPECT_FALSE(w->lvActiveCrawl->model()->index(row, 2).data(Qt::ForegroundRole).isValid());
        } else {
            ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 500; }, testsupport::kEventWaitMs));
            EXPECT_EQ(w->statusText(), QStringLiteral("Command Successful: 1 Message 2000 added"));
            EXPECT_FALSE(w->activeListStale());
        }
        w->close();
    }
}

// A command given while the list pauses at an entry boundary (20 crawls, a pause after entry
// 10 three times the settling time, the command at 1.5 times it) goes after the list's late
// entries; its status and the refresh after it are shown. Add, Apply Changes and Delete alike.
TEST_F(DynamicCrawlWindow, ACommandDuringAPauseInTheListComesAfterTheList)
{
    const struct {
        const char* what;
        int rows;
        const char* sent;
        const char* status;
    } cases[] = {
        {"Add to List", 21, "add 21 News 2\r\ntw\r\n", "Command Successful: 1 Message 21 added"},
        {"Apply Changes", 20, "change 5 News 2\r\ntw\r\n", "Command Successful: 1 Message 5 changed"},
        {"Delete", 19, "remove 1\r\n", "Command Successful: 1 Message 1 removed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A busy machine may let the pause end before the command goes: such a run does not
        // have the premise and is run again, three times at most.
        for (int attempt = 0; attempt < 3; ++attempt) {
            CrawlPeerOptions o = storeOf(numbered(20));
            o.pauseAt = bytesThroughEntry(10);
            o.pauseMs = scaled(2500);
            o.pauseReply = 1;
            CrawlPeer peer(o);
            ASSERT_TRUE(peer.start());
            frmDynamicCrawl::Setup s = setup(peer.port());
            s.listGapMs = kListGapMs / 2;
            s.listSettleMs = kListGapMs;
            auto w = open(peer.host(), s);
            ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) >= 10; }));
            waitUntil([] { return false; }, scaled(1200) - kListGapMs / 2);
            if (rowCount(w->lvActiveCrawl) != 10 && attempt < 2) {
                w->close();
                continue; // the pause is over already
            }
            ASSERT_EQ(rowCount(w->lvActiveCrawl), 10) << "the pause is over already";
            if (QLatin1String(c.what) == QLatin1String("Delete")) {
                selectRow(w->lvActiveCrawl, 0);
                w->Toolbar2_ButtonClick(QStringLiteral("Delete"));
            } else {
                enter(*w,
                      QLatin1String(c.what) == QLatin1String("Add to List") ? QStringLiteral("21")
                                                                            : QStringLiteral("5"),
                      QStringLiteral("News"), QStringLiteral("tw"));
                (QLatin1String(c.what) == QLatin1String("Add to List") ? w->cmdAdd : w->cmdChange)->click();
            }
            ASSERT_TRUE(waitUntil([&] { return !w->statusText().isEmpty(); }));
            EXPECT_EQ(w->statusText(), QString::fromLatin1(c.status));
            ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == c.rows; })) << rowCount(w->lvActiveCrawl);
            waitUntil([] { return false; }, 3 * kListGapMs);
            EXPECT_EQ(rowCount(w->lvActiveCrawl), c.rows);
            EXPECT_EQ(peer.received(), "list \r\n" + QByteArray(c.sent) + "list \r\n");
            if (QLatin1String(c.what) == QLatin1String("Apply Changes")) {
                EXPECT_EQ(cell(w->lvActiveCrawl, 4, 2), QStringLiteral("tw"));
            }
            EXPECT_EQ(w->statusText(), QString::fromLatin1(c.status));
            w->close();
            break;
        }
    }
}

// A command that waits for the unit when the window is opened for another unit, or closed,
// cannot reach it: the window says which, and the other unit gets none of it.
TEST_F(DynamicCrawlWindow, ACommandThatCannotBeSentIsSaid)
{
    for (const bool reopen : {true, false}) {
        SCOPED_TRACE(reopen ? "opened for another unit" : "closed");
        box_.clear();
        CrawlPeerOptions a = storeOf(numbered(20));
        a.host = QStringLiteral("127.0.0.2");
        a.pauseAt = bytesThroughEntry(10);
        a.pauseMs = 3000; // the list is still arriving
        CrawlPeer unitA(a);
        ASSERT_TRUE(unitA.start());
        CrawlPeerOptions b = storeOf({});
        b.host = QStringLiteral("127.0.0.3");
        b.port = unitA.port();
        CrawlPeer unitB(b);
        ASSERT_TRUE(unitB.start());
        frmDynamicCrawl::Setup s = setup(unitA.port());
        s.listSettleMs = 2000; // the Add waits behind the list
        auto w = open(unitA.host(), s);
        ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == 10; }));
        enter(*w, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("seven"));
        w->cmdAdd->click();
        if (reopen)
            w->setIPAddress(unitB.host());
        else
            w->close();
        ASSERT_TRUE(waitUntil([&] { return !box_.calls().empty(); }));
        ASSERT_EQ(box_.calls().size(), 1u);
        EXPECT_EQ(box_.last().request.text,
                  QStringLiteral("This command was not sent to 127.0.0.2, as the window was %1:\n\nadd 7 News 5")
                      .arg(reopen ? QStringLiteral("opened for 127.0.0.3") : QStringLiteral("closed")));
        if (reopen) {
            ASSERT_TRUE(waitUntil([&] { return !w->statusText().isEmpty(); }));
            EXPECT_EQ(w->statusText(), QStringLiteral("Command Successful: 1 No messages"));
            EXPECT_EQ(unitB.received(), QByteArray("list \r\n"));
        }
        EXPECT_EQ(unitA.received(), QByteArray("list \r\n"));
        w->close();
        EXPECT_EQ(savedHistory()->Item(savedHistory()->Count())->CrawlText(), QStringLiteral("seven"));
    }
}

namespace {

// 65,536 crawls, every ID once in a scrambled order, groups and texts of many lengths (up to
// 460 characters) with characters of the code page beyond ASCII.
std::vector<testpeers::CrawlPeerEntry> everyId()
{
    const QString letters = QStringLiteral("abcdefghij klmnopqrst uvwxyz \u00e9\u20ac\u00fc ABCDEFGHIJ 0123456789");
    // Text i is the letters at i + 3k, k = 0, 1, ...: the start of cycles[i % letters.size()].
    std::vector<QString> cycles;
    for (qsizetype from = 0; from < letters.size(); ++from) {
        QString cycle;
        for (int k = 0; k < 460; ++k)
            cycle += letters[(from + 3 * k) % letters.size()];
        cycles.push_back(cycle);
    }
    std::vector<testpeers::CrawlPeerEntry> store;
    store.reserve(65536);
    for (int i = 0; i < 65536; ++i) {
        const int id = int((qint64(i) * 40503) % 65536) - 32768; // 40503 is odd: each ID once
        const int length = i % 1000 == 0 ? 460 : 1 + (i * 7919) % 199;
        QString text = cycles[size_t(i % letters.size())].left(length);
        text[0] = u'T';
        text[length - 1] = u'.';
        store.push_back({id, QStringLiteral("G%1").arg(i % 97), text});
    }
    return store;
}

// A list request to the peer from a socket client in a process of its own, which reads the
// reply until the peer closes the connection (as it does once the client has ended its side)
// and parses it by itself: the entries in order; none when it could not.
std::vector<testpeers::CrawlPeerEntry> entriesFetchedApart(const CrawlPeer& peer)
{
    const QString script =
        QStringLiteral("import socket,sys\n"
                       "s=socket.create_connection((sys.argv[1],int(sys.argv[2])))\n"
                       "s.sendall(b'list \\r\\n')\n"
                       "s.shutdown(socket.SHUT_WR)\n"
                       "s.settimeout(120)\n"
                       "parts=[]\n"
                       "while True:\n"
                       "    d=s.recv(1<<20)\n"
                       "    if not d: break\n"
                       "    parts.append(d)\n"
                       "data=b''.join(parts)\n"
                       "assert data.startswith(b'CRAWL\\r\\n')\n"
                       "pos=7;out=[]\n"
                       "while pos<len(data):\n"
                       "    eol=data.index(b'\\r\\n',pos)\n"
                       "    blank,ident,group,size=data[pos:eol].decode('cp1252').split(' ')\n"
                       "    assert blank=='' and data[eol+2:eol+3]==b' '\n"
                       "    start=eol+3;end=start+int(size)\n"
                       "    assert data[end:end+4]==b'\\r\\n\\r\\n'\n"
                       "    text=data[start:end].decode('cp1252').encode('utf-8')\n"
                       "    out.append(b'%d %s %d\\n%s\\n'%(int(ident),group.encode('utf-8'),len(text),text))\n"
                       "    pos=end+4\n"
                       "sys.stdout.buffer.write(b''.join(out))\n");
    QProcess p;
    p.start(testpeers::pythonPath(), {QStringLiteral("-c"), script, peer.host(), QString::number(peer.port())});
    if (!p.waitForFinished(2 * testsupport::kEventWaitMs) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0)
        return {};
    // An entry a record: "<id> <group> <length of the text in UTF-8>\n<text>\n".
    const QByteArray out = p.readAllStandardOutput();
    std::vector<testpeers::CrawlPeerEntry> entries;
    for (qsizetype pos = 0; pos < out.size();) {
        const qsizetype eol = out.indexOf('\n', pos);
        const QList<QByteArray> head = out.mid(pos, eol - pos).split(' ');
        if (eol < 0 || head.size() != 3)
            return {};
        const qsizetype size = head[2].toLongLong();
        entries.push_back({head[0].toInt(), QString::fromUtf8(head[1]), QString::fromUtf8(out.mid(eol + 1, size))});
        pos = eol + 1 + size + 1;
    }
    return entries;
}

// The list key of an ID as the Parts give it: six digits, the sign before them.
QString rowKeyOf(int id)
{
    return QStringLiteral("I%1%2")
        .arg(id < 0 ? QStringLiteral("-") : QString())
        .arg(std::abs(id), 6, 10, QLatin1Char('0'));
}

// A unit's list of count crawls, as the client hands it on.
crawls::clsDynamicCrawlsPtr listOf(int count)
{
    QByteArray bytes = "CRAWL\r\n";
    for (int i = 0; i < count; ++i)
        bytes += " " + QByteArray::number(i - 30000) + " G 4\r\n t" + QByteArray::number(i) + "\r\n\r\n";
    return crawls::parseCrawlReply(bytes).crawls;
}

} // namespace

// The client hands a list on again, whole, when late entries continue it: one that comes while
// the rows of the list before are still going in ends with every row once, in its order.
TEST_F(DynamicCrawlWindow, AListThatGoesOnWhileItsRowsGoInEndsWithEveryRowOnce)
{
    CrawlPeerOptions o;
    o.mode = QStringLiteral("silent"); // the window's own list request waits
    CrawlPeer silent(o);
    ASSERT_TRUE(silent.start());
    frmDynamicCrawl::Setup s = setup(silent.port());
    s.replyTimeoutMs = 10 * testsupport::kEventWaitMs;
    auto w = open(silent.host(), s);
    const crawls::clsDynamicCrawlsPtr first = listOf(40000), more = listOf(60000);
    ASSERT_EQ(more->Count(), 60000);
    emit w->TCPCrawl()->ListRetreived(first);
    ASSERT_LT(rowCount(w->lvActiveCrawl), first->Count()) << "a turn puts at most a slice of rows in";
    emit w->TCPCrawl()->ListRetreived(more);
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) >= more->Count(); }))
        << rowCount(w->lvActiveCrawl) << " rows";
    waitUntil([] { return false; }, 300); // no more rows come
    ASSERT_EQ(rowCount(w->lvActiveCrawl), more->Count());
    for (const int r : {0, 32767, 32768, 39999, 40000, 59999}) {
        EXPECT_EQ(cell(w->lvActiveCrawl, r, 0), QString::number(r - 30000)) << r;
        EXPECT_EQ(cell(w->lvActiveCrawl, r, 2), QStringLiteral("t%1").arg(r)) << r;
    }
    selectRow(w->lvActiveCrawl, 59999);
    EXPECT_EQ(w->ActiveCrawlList()->SelectedCrawl(), more->Item(60000));
    w->close();
}

// The largest list a unit can hold (every 16-bit ID, 11 MB) ends in the active list whole: as
// many rows as entries another client read from the same peer, each with the ID, group, text,
// key and tag of its entry, in the peer's order, and the view reaches and clicks the last.
// The view lays out every row it holds at each turn that brings it rows, so a fill's turns are
// counted by its rows alone, never by how long a busy machine takes over them: a list of a
// turn's rows goes in at one turn and is laid out once, one row more takes a second turn.
TEST_F(DynamicCrawlWindow, AListIsLaidOutOnceForEachTurnOfItsRows)
{
    CrawlPeerOptions o;
    o.mode = QStringLiteral("silent"); // the window's own list request waits
    CrawlPeer silent(o);
    ASSERT_TRUE(silent.start());
    frmDynamicCrawl::Setup s = setup(silent.port());
    s.replyTimeoutMs = 10 * testsupport::kEventWaitMs;
    auto w = open(silent.host(), s);
    QTreeView* view = w->lvActiveCrawl;
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    constexpr int slice = int(frmDynamicCrawl::FillSliceRows);
    const struct {
        int rows;
        int layouts;
    } cases[] = {{slice, 1}, {slice + 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        emit w->TCPCrawl()->ListRetreived(crawls::clsDynamicCrawls::create());
        ASSERT_EQ(rowCount(view), 0);
        view->visualRect(QModelIndex()); // the empty list laid out
        // Each layout of a count of rows sets the scroll bar's range for that count.
        int layouts = 0;
        const QMetaObject::Connection counted = QObject::connect(view->verticalScrollBar(), &QScrollBar::rangeChanged,
                                                                 [&](int, int most) { layouts += most > 0; });
        emit w->TCPCrawl()->ListRetreived(listOf(c.rows));
        ASSERT_TRUE(waitUntil([&] { return rowCount(view) == c.rows; })) << rowCount(view) << " rows";
        view->visualRect(view->model()->index(c.rows - 1, 0)); // the last layout, when it waits
        QObject::disconnect(counted);
        EXPECT_EQ(layouts, c.layouts);
    }
}

TEST_F(DynamicCrawlWindow, TheLargestListEndsWithEveryRowAsThePeerSentIt)
{
    const std::vector<testpeers::CrawlPeerEntry> store = everyId();
    CrawlPeer peer(storeOf(store));
    ASSERT_TRUE(peer.start());
    const std::vector<testpeers::CrawlPeerEntry> sent = entriesFetchedApart(peer);
    ASSERT_EQ(sent.size(), store.size()) << "the other client read another list";
    for (size_t i = 0; i < store.size(); ++i) {
        ASSERT_EQ(sent[i].id, store[i].id) << i;
        ASSERT_EQ(sent[i].group, store[i].group) << i;
        ASSERT_EQ(sent[i].text, store[i].text) << i;
    }

    frmDynamicCrawl::Setup s = setup(peer.port());
    s.replyTimeoutMs = 60000; // not a test of time: the sanitizers' build parses slowly
    auto w = open(peer.host(), s);
    ASSERT_TRUE(waitUntil([&] { return rowCount(w->lvActiveCrawl) == int(sent.size()) || !w->statusText().isEmpty(); },
                          2 * testsupport::kEventWaitMs))
        << rowCount(w->lvActiveCrawl) << " rows";
    waitUntil([] { return false; }, 300); // nothing comes after
    EXPECT_EQ(w->statusText(), QString());
    EXPECT_FALSE(w->activeListStale());
    ASSERT_EQ(rowCount(w->lvActiveCrawl), int(sent.size()));
    EXPECT_EQ(w->ActiveCrawlList()->DynamicCrawls()->Count(), int(sent.size()));
    const QAbstractItemModel* rows = w->lvActiveCrawl->model();
    int wrong = 0;
    for (int r = 0; r < rows->rowCount() && wrong < 5; ++r) {
        const testpeers::CrawlPeerEntry& e = sent[size_t(r)];
        const int id = e.id;
        const QModelIndex first = rows->index(r, 0);
        const bool right = first.data().toString() == QString::number(id)
                           && rows->index(r, 1).data().toString() == e.group
                           && rows->index(r, 2).data().toString() == e.text
                           && first.data(crawls::clsDynamicCrawlList::RowKeyRole).toString() == rowKeyOf(id)
                           && first.data(crawls::clsDynamicCrawlList::RowTagRole).toInt() == id;
        if (!right) {
            ++wrong;
            ADD_FAILURE() << "row " << r << ": " << first.data().toString().toStdString() << " "
                          << rows->index(r, 1).data().toString().toStdString() << ", expected " << id << " "
                          << e.group.toStdString();
        }
    }
    EXPECT_EQ(wrong, 0);

    // The view has laid out every row: the last is reached, and a right click on it shows it.
    const QModelIndex last = rows->index(rows->rowCount() - 1, 1);
    w->lvActiveCrawl->scrollTo(last);
    QApplication::processEvents();
    const QRect at = w->lvActiveCrawl->visualRect(last);
    ASSERT_TRUE(w->lvActiveCrawl->viewport()->rect().contains(at.center()));
    EXPECT_EQ(w->lvActiveCrawl->indexAt(at.center()).row(), rows->rowCount() - 1);
    QWidget* vp = w->lvActiveCrawl->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at.center(), vp->mapToGlobal(at.center()), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at.center(), vp->mapToGlobal(at.center()), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    const testpeers::CrawlPeerEntry& lastSent = sent.back();
    EXPECT_EQ(w->txtID->text(), QString::number(lastSent.id));
    EXPECT_EQ(w->txtMessage->text(), lastSent.text);
    ASSERT_NE(w->ActiveCrawlList()->SelectedCrawl(), nullptr);
    EXPECT_EQ(w->ActiveCrawlList()->SelectedCrawl()->ID(), lastSent.id);
    EXPECT_EQ(peer.received(), QByteArray("list \r\nlist \r\n")); // the other client's and the window's
    EXPECT_TRUE(box_.calls().empty());
}

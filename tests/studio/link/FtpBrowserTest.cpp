// The unit FTP browser window against pyftpdlib answering listings as a unit.
#include "common/logofile/LogoFile.h"
#include "studio/link/SendChecks.h"
#include "studio/link/frmFTPTransfer.h"
#include "tests/common/logofile/SampleLogo.h"
#include "tests/peers/FtpPeer.h"
#include "tests/studio/link/NetLinkTestSupport.h"

#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace netlinktest;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::waitUntil;
using unitlink::frmFTPTransfer;

namespace {

FtpPeerOptions unitMode()
{
    FtpPeerOptions o;
    o.mode = QStringLiteral("unit");
    return o;
}

QStringList rowsOf(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1));
    return rows;
}

class FtpBrowserTest : public ::testing::Test {
protected:
    FtpBrowserTest() : peer(unitMode()), guard(box) { state.SettingsRegistry = privateSettings(); }

    void SetUp() override
    {
        ASSERT_TRUE(peer.putFile("LOGO1.OVL", QByteArray(20480, 'L')));
        ASSERT_TRUE(peer.putFile("notes.txt", QByteArray(77, 'n')));
        ASSERT_TRUE(peer.putFile("a\\b.ovl", "x")); // never listed: not a plain name
        ASSERT_TRUE(QDir().mkdir(peer.pathOf("[LOGOS]")));
        ASSERT_TRUE(peer.putFile("[LOGOS]/A.OVL", QByteArray(1234, 'A')));
        ASSERT_TRUE(peer.start());
    }

    std::unique_ptr<frmFTPTransfer> open(const QString& address = QStringLiteral("127.0.0.1"))
    {
        frmFTPTransfer::Hooks hooks;
        hooks.unitAddress = [address] { return address; };
        hooks.dialogFileName = [this] { return dialogFileName; };
        hooks.sendRunning = [this] { return mainSendRunning; };
        return std::make_unique<frmFTPTransfer>(state, hooks, nullptr, peer.port());
    }

    QString writeLocal(const char* name, const QByteArray& bytes)
    {
        QString path = local.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The window in the unit's [LOGOS] folder, where Send stores.
    void intoLogos(frmFTPTransfer& w)
    {
        ASSERT_TRUE(listed(w, {"LOGO1.OVL|20480", "notes.txt|77"}));
        QTreeWidgetItem* logos = w.nodeByKey("127.0.0.1[LOGOS]");
        w.TreeView1()->setCurrentItem(logos);
        w.TreeView1_NodeClick(logos);
        ASSERT_TRUE(listed(w, {"A.OVL|1234"}));
    }

    bool listed(frmFTPTransfer& w, const QStringList& rows)
    {
        return waitUntil([&] { return rowsOf(w.ListView1()) == rows; });
    }

    StudioState state;
    FtpPeer peer;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard;
    QString dialogFileName;
    bool mainSendRunning = false;
    QTemporaryDir local;
};

} // namespace

TEST_F(FtpBrowserTest, ListsChangesFolderSendsAndDeletes)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "FTP Transefer");
    ASSERT_TRUE(listed(*w, {"LOGO1.OVL|20480", "notes.txt|77"}));
    EXPECT_EQ(w->StatusText(), "Connected to 127.0.0.1");
    EXPECT_EQ(w->CurrentFolder(), "127.0.0.1");
    QTreeWidgetItem* root = w->nodeByKey("127.0.0.1");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "127.0.0.1");
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* logos = root->child(0);
    EXPECT_EQ(logos->text(0), "[LOGOS]");
    EXPECT_EQ(w->nodeByKey("127.0.0.1[LOGOS]"), logos);
    const QTreeWidgetItem* row = w->ListView1()->topLevelItem(0);
    EXPECT_EQ(row->toolTip(0), "20480 Bytes");
    EXPECT_EQ(row->data(0, Qt::UserRole + 1).toString(), "OVL");
    EXPECT_EQ(w->ListView1()->topLevelItem(1)->data(0, Qt::UserRole + 1).toString(), "NotOVL");

    // Into the folder.
    w->TreeView1()->setCurrentItem(logos);
    w->TreeView1_NodeClick(logos);
    ASSERT_TRUE(listed(*w, {"A.OVL|1234"}));
    EXPECT_EQ(w->CurrentFolder(), "[LOGOS]");

    // Send: the dialog's file (CurrentFilePath holds only its bare name),
    // stored under the name a unit stores it by, then the folder is shown again.
    const QByteArray logo = logofile::serializeLogoFile(sample::plainStill(8, 16));
    const QString path = writeLocal("NEW.OVL", logo);
    state.CurrentFilePath = QStringLiteral("NEW");
    dialogFileName = path;
    w->Toolbar1_ButtonClick("Send");
    const QString size = QString::number(logo.size());
    ASSERT_TRUE(listed(*w, {"A.OVL|1234", "NEW|" + size}));
    EXPECT_EQ(peer.fileBytes("[LOGOS]/NEW"), logo);

    // Delete the selected row.
    w->ListView1()->setCurrentItem(w->ListView1()->topLevelItem(0));
    w->Toolbar1_ButtonClick("Delete");
    ASSERT_TRUE(listed(*w, {"NEW|" + size}));
    EXPECT_FALSE(QFile::exists(peer.pathOf("[LOGOS]/A.OVL")));

    // Back to the root: the tree is rebuilt with no duplicate nodes.
    w->TreeView1()->setCurrentItem(w->nodeByKey("127.0.0.1"));
    w->TreeView1_NodeClick(w->nodeByKey("127.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return w->CurrentFolder() == "127.0.0.1"; }));
    EXPECT_EQ(w->TreeView1()->topLevelItemCount(), 1);
    EXPECT_EQ(w->nodeByKey("127.0.0.1")->childCount(), 1);

    // Send with the root selected does nothing; nothing was shown so far.
    w->TreeView1_NodeClick(w->nodeByKey("127.0.0.1"));
    w->Toolbar1_ButtonClick("Send");
    EXPECT_TRUE(box.calls().empty());

    // View cycles through four modes.
    const int first = w->ViewMode();
    for (int i = 0; i < 4; ++i)
        w->Toolbar1_ButtonClick("View");
    EXPECT_EQ(w->ViewMode(), first);

    // Disconnect empties the views; Send then says so.
    w->Toolbar1_ButtonClick("Disconnect");
    EXPECT_EQ(w->TreeView1()->topLevelItemCount(), 0);
    EXPECT_EQ(w->ListView1()->topLevelItemCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return w->Ftp1().State() == net::FtpStateClosed; }));
    w->Toolbar1_ButtonClick("Send");
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, "FTP connection is not established.");
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
}

// Send uploads nothing of a logo the reader refuses (the one Preview Select
// refused is still the dialog's), nor while a send runs, its own or the main
// window's; a file that is no logo goes as it is.
TEST_F(FtpBrowserTest, SendRefusesACutLogoAndASecondSend)
{
    auto w = open();
    ASSERT_NO_FATAL_FAILURE(intoLogos(*w));
    const QByteArray logo = logofile::serializeLogoFile(sample::plainStill(102, 200));
    dialogFileName = writeLocal("CUT.OVL", logo.left(logo.size() - 1));
    w->Toolbar1_ButtonClick("Send");
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, "Logo File CUT.OVL not sent.\nThe Logo File is cut short: its pixel data holds "
                                       "122399 bytes, but its image of 102 lines by 200 pixels needs 122400.");
    EXPECT_FALSE(w->Ftp1().Busy());
    EXPECT_FALSE(w->Uploading());

    dialogFileName = writeLocal("WHOLE.OVL", logo);
    mainSendRunning = true;
    w->Toolbar1_ButtonClick("Send");
    ASSERT_EQ(box.calls().size(), 2u);
    EXPECT_EQ(box.last().request.text, unitlink::SendBusyText);
    EXPECT_FALSE(w->Ftp1().Busy());

    mainSendRunning = false;
    w->Toolbar1_ButtonClick("Send");
    EXPECT_TRUE(w->Uploading());
    w->Toolbar1_ButtonClick("Send"); // while its own upload runs
    ASSERT_EQ(box.calls().size(), 3u);
    EXPECT_EQ(box.last().request.text, unitlink::SendBusyText);
    ASSERT_TRUE(listed(*w, {"A.OVL|1234", "WHOLE|" + QString::number(logo.size())}));
    EXPECT_FALSE(w->Uploading());
    EXPECT_EQ(peer.fileBytes("[LOGOS]/WHOLE"), logo);
    EXPECT_FALSE(QFile::exists(peer.pathOf("[LOGOS]/CUT")));

    dialogFileName = writeLocal("notes.txt", QByteArray(5, 'n'));
    w->Toolbar1_ButtonClick("Send");
    ASSERT_TRUE(listed(*w, {"A.OVL|1234", "WHOLE|" + QString::number(logo.size()), "notes.txt|5"}));
    EXPECT_EQ(box.calls().size(), 3u);
}

TEST_F(FtpBrowserTest, SendRefusesANameThatIsNoPlainFileName)
{
    auto w = open();
    ASSERT_TRUE(listed(*w, {"LOGO1.OVL|20480", "notes.txt|77"}));
    QTreeWidgetItem* logos = w->nodeByKey("127.0.0.1[LOGOS]");
    w->TreeView1()->setCurrentItem(logos);
    w->TreeView1_NodeClick(logos);
    ASSERT_TRUE(listed(*w, {"A.OVL|1234"}));
    state.CurrentFilePath = local.filePath("none");
    dialogFileName = QStringLiteral("/tmp/..");
    w->Toolbar1_ButtonClick("Send");
    dialogFileName = QStringLiteral("/tmp/dir/");
    w->Toolbar1_ButtonClick("Send");
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->Ftp1().Busy());
    EXPECT_EQ(unitlink::fileNamePart("C:\\a\\b/c.ovl"), "c.ovl");
}

TEST(FtpBrowserEmpty, AnEmptyListingClosesTheWindow)
{
    FtpPeer peer; // a plain server: an empty folder lists nothing
    ASSERT_TRUE(peer.start());
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard(box);
    StudioState state;
    frmFTPTransfer::Hooks hooks;
    hooks.unitAddress = [] { return QStringLiteral("127.0.0.1"); };
    frmFTPTransfer w(state, hooks, nullptr, peer.port());
    w.show();
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, "Hardware Problem. Please try Again.");
    EXPECT_FALSE(w.isVisible());
}

TEST(FtpBrowserEmpty, UnreachableUnitShowsTheConnectionError)
{
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard(box);
    StudioState state;
    frmFTPTransfer::Hooks hooks;
    hooks.unitAddress = [] { return QStringLiteral("127.0.0.1"); };
    // A port nothing listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    frmFTPTransfer w(state, hooks, nullptr, port);
    EXPECT_EQ(w.StatusText(), "Connecting to 127.0.0.1, wait...");
    ASSERT_TRUE(waitUntil([&] { return w.StatusText() == "Error in connection"; }));
}

// A unit whose listing trickles in, a line every 0.2 s, for far longer than the browser's idle
// limit: every line moves data, so the listing ends when the unit ends it, whole; one that
// stops after its first line ends at the limit, with the browser's one box for a unit that
// does not answer.
TEST(FtpBrowserTrickle, AListingThatFlowsEndsOnlyWhenItStops)
{
    constexpr int kFiles = 20;
    const QString address = QStringLiteral("127.0.0.187");
    FtpPeerOptions o;
    o.units.push_back(testpeers::tricklingUnit(address));
    FtpPeer peer(o);
    if (!peer.start())
        GTEST_SKIP() << "the fake unit did not start";
    QStringList rows;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("F%1.OVL").arg(i, 2, 10, QChar(u'0'));
        ASSERT_TRUE(peer.putUnitFile(address, name, "x"));
        rows << name + QStringLiteral("|1");
    }
    ASSERT_TRUE(peer.putUnitFile(address, QStringLiteral("[LOGOS]/A.OVL"), "x"));
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard(box);
    StudioState state;
    state.SettingsRegistry = privateSettings();
    frmFTPTransfer::Hooks hooks;
    hooks.unitAddress = [] { return QStringLiteral("127.0.0.187"); };
    frmFTPTransfer w(state, hooks, nullptr, peer.port());
    net::FtpTimeouts t;
    t.transferIdleMs = 1500;
    w.Ftp1().setTimeouts(t);
    w.show();
    ASSERT_TRUE(waitUntil([&] { return rowsOf(w.ListView1()).size() == kFiles || !box.calls().empty(); }))
        << w.StatusText().toStdString();
    EXPECT_TRUE(box.calls().empty()) << box.texts().join(u'|').toStdString();
    EXPECT_EQ(rowsOf(w.ListView1()), rows);

    // The next listing, of a folder, stops after its first line.
    QTreeWidgetItem* logos = w.nodeByKey(address + QStringLiteral("[LOGOS]"));
    ASSERT_NE(logos, nullptr);
    w.TreeView1()->setCurrentItem(logos);
    w.TreeView1_NodeClick(logos);
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); })) << w.StatusText().toStdString() << "\n"
                                                                 << peer.commands(address).join(u'|').toStdString();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Host failed to respond. Try to connect again?")});
}

// The main window as the program puts it together: the real units explorer and local files
// pane, options, crawl editor, firmware upgrade and playlist windows behind its menus and
// tool bar, and the explorer's reports in its status bar and firmware window.
#include "tests/manager/shell/ShellFixture.h"

#include "manager/crawls/frmAnimText.h"
#include "manager/crawls/frmCrawlEditor.h"
#include "manager/crawls/frmDynamicCrawl.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/ExplorerListView.h"
#include "manager/explorer/ExplorerRecords.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "manager/explorer/frmLocal.h"
#include "manager/shell/ExplorerAdapters.h"
#include "manager/shell/ToolWindows.h"
#include "manager/shell/WindowSettings.h"
#include "manager/shell/frmOptions.h"
#include "manager/shell/modMain.h"
#include "manager/units/UnitsViewsHost.h"
#include "manager/units/clsCheckedTree.h"
#include "manager/units/clsProgress.h"
#include "manager/units/clsStatus.h"
#include "manager/units/frmAddHardware.h"
#include "manager/units/frmCreatePlayList.h"
#include "manager/units/frmFirmwareUpgrade.h"
#include "platform/forms/Twips.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/MapWatch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UnderWindowManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <iostream>
#include <map>

using manager::ExplorerWindows;
using manager::frmFTP;
using manager::frmLocal;
using orvanetalun::eEntryType;

namespace {

const QString kDefaultUnit = QStringLiteral("192.168.0.100"); // of the default units list; never dialled here

std::string rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class ProgramFixture : public shelltest::MainFixture {
protected:
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainFixture::TearDown();
    }

    // The main window with the program's own links, loaded.
    frmMain& startProgram()
    {
        window = load(manager::programLinks());
        return *window;
    }
    ExplorerWindows& panes() { return dynamic_cast<ExplorerWindows&>(*window->explorer()); }
    frmFTP* ftp() { return panes().ftp(); }
    frmLocal* localPane() { return qobject_cast<frmLocal*>(window->explorer()->LocalPane()); }
    manager::clsDeviceManager& deviceManager() { return *window->explorer()->DeviceManager(); }
    QString panel(const char* key) const { return window->FTPStatusBar->panelText(QLatin1String(key)); }
    // A setting as the file holds it, also after the unload let the store go.
    QString stored(const QString& section, const QString& key) const
    {
        orvanetalun::clsOrvansRegistry file;
        file.setAppName(QStringLiteral("Orvane TALUN Vova"));
        return file.GetSetting(section, key);
    }
    // The children of the area that show this kind of window.
    template <class W>
    int children() const
    {
        int n = 0;
        for (QMdiSubWindow* sub : window->mdiArea->subWindowList())
            n += qobject_cast<W*>(sub->widget()) ? 1 : 0;
        return n;
    }
    static void pumpDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(ProgramFixture, TheExplorerComesUpAsAChildWithTheDefaultUnitsList)
{
    frmMain& w = startProgram();
    ASSERT_NE(ftp(), nullptr);
    EXPECT_EQ(children<frmFTP>(), 1);
    EXPECT_EQ(w.explorer()->Explorer(), ftp());
    EXPECT_TRUE(manager::IsFormLoaded(QStringLiteral("FRMFTP")));
    EXPECT_TRUE(w.mnuFTPList->isChecked());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvane - TALUN Vova: Units"));
    const QString units = state.AppDataFolder + QStringLiteral("/Units.xml");
    EXPECT_TRUE(QFileInfo(units).isFile());
    EXPECT_EQ(get(QStringLiteral("Data"), QStringLiteral("UnitsListPath")), units);
    EXPECT_TRUE(ftp()->FTPTree()->TreeNodes().ItemExists(kDefaultUnit));
    EXPECT_TRUE(ftp()->FTPList()->FTPListItems().ItemExists(kDefaultUnit));
    EXPECT_EQ(w.explorer()->ListType(), 1); // the units
    // First start: the whole width of the main window's area and half its height.
    const QSize client = w.clientSizeTwips();
    EXPECT_GT(client.height(), 1000);
    EXPECT_EQ(ftp()->parentWidget()->size(),
              QSize(forms::twipsToPixels(client.width()), forms::twipsToPixels(client.height() / 2)));
    ASSERT_NE(w.explorer()->DeviceManager(), nullptr);
    EXPECT_EQ(w.explorer()->DeviceManager(), ftp()->DeviceManager());
    EXPECT_NE(w.explorer()->UnitsViews(), nullptr);
    EXPECT_TRUE(box.calls().empty());
    // Copies between units go through the program's Temp folder, as the options set it.
    EXPECT_EQ(ftp()->TempFilesFolder(), state.TempFilesFolder);
    state.TempFilesFolder = state.AppDataFolder + QStringLiteral("/Elsewhere");
    EXPECT_EQ(ftp()->TempFilesFolder(), state.TempFilesFolder);

    // View, FTP List closes it and opens a new one with its own device manager.
    const QPointer<manager::clsDeviceManager> first = w.explorer()->DeviceManager();
    w.mnuFTPList->trigger();
    EXPECT_FALSE(w.mnuFTPList->isChecked());
    EXPECT_EQ(w.explorer()->Explorer(), nullptr);
    EXPECT_EQ(w.explorer()->DeviceManager(), nullptr);
    EXPECT_EQ(w.explorer()->UnitsViews(), nullptr);
    w.button(QStringLiteral("LogoutAll"))->click(); // nothing to reach
    pumpDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(children<frmFTP>(), 0);
    w.mnuFTPList->trigger();
    ASSERT_NE(ftp(), nullptr);
    EXPECT_TRUE(w.mnuFTPList->isChecked());
    EXPECT_EQ(children<frmFTP>(), 1);
}

TEST_F(ProgramFixture, ToolBarCommandsReachTheExplorer)
{
    frmMain& w = startProgram();
    w.button(QStringLiteral("Views"))->click(); // Details -> large icons
    EXPECT_EQ(ftp()->FTPList()->View(), 0);
    w.button(QStringLiteral("Views"))->click();
    EXPECT_EQ(ftp()->FTPList()->View(), 1);
    // The add-unit dialog gets the explorer's tree and list.
    answerModal = [](QDialog& dialog) { EXPECT_NE(qobject_cast<manager::frmAddHardware*>(&dialog), nullptr); };
    w.button(QStringLiteral("AddNew"))->click();
    EXPECT_EQ(modal, QStringList{QStringLiteral("manager::frmAddHardware")});
    // The tree's current node is the fixed Units node: no unit to log out.
    EXPECT_EQ(w.explorer()->CurrentNode().NodeType, ftp()->FTPTree()->CurrentNode()->NodeType());
    w.button(QStringLiteral("Logout"))->click();
    w.button(QStringLiteral("LogoutAll"))->click();
    EXPECT_EQ(w.explorer()->DeviceManager()->FTPConnections().Count(), 0);
}

TEST_F(ProgramFixture, DefaultLayoutIsKeptByTheExplorerOnLaterResizes)
{
    frmMain& w = startProgram();
    w.show();
    w.ArrangeDefaultLayout();
    const int W = forms::pixelsToTwips(ftp()->width());
    const int treeWidth = ftp()->layout().tree.width;
    EXPECT_NEAR(treeWidth, W / 3, 15);
    EXPECT_EQ(ftp()->treevFTP->width(), forms::twipsToPixels(treeWidth));
    // A wider frame stretches the list and keeps the tree.
    QWidget* frame = ftp()->parentWidget();
    frame->resize(frame->width() + 150, frame->height());
    EXPECT_EQ(ftp()->layout().tree.width, treeWidth);
    EXPECT_EQ(ftp()->listvFTP->geometry().right() + 1, ftp()->width());

    // The local pane below it: a third for the left column, the thumbnails over the files.
    frmLocal* pane = localPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(w.mdiArea->viewport()->rect().contains(manager::frameOf(pane)->geometry()));
    EXPECT_LT(manager::frameOf(ftp())->geometry().bottom(), manager::frameOf(pane)->geometry().top());
    const int comboWidth = forms::pixelsToTwips(pane->cmboLocal->width());
    EXPECT_NEAR(comboWidth, forms::pixelsToTwips(pane->width()) / 3, 15);
    EXPECT_EQ(pane->foldervLocal->width(), pane->cmboLocal->width());
    EXPECT_EQ(pane->LocalListView->geometry(), pane->filevLocal->geometry());
    QWidget* paneFrame = pane->parentWidget();
    paneFrame->resize(paneFrame->width() + 150, paneFrame->height());
    EXPECT_EQ(forms::pixelsToTwips(pane->cmboLocal->width()), comboWidth);
    EXPECT_EQ(pane->filevLocal->geometry().right() + 1, pane->width());
    EXPECT_EQ(pane->LocalListView->geometry(), pane->filevLocal->geometry());
}

namespace {

// A child window that refuses to close, as the explorer does when the user cancels saving.
class ChildThatStaysOpen : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

// The explorer closed alone lets its units go, and so does the main window's close that a child
// refuses after the explorer has closed; closed with the main window, which ends the program, it
// leaves them to the process's end, whose memory goes with it.
TEST_F(ProgramFixture, TheUnitsGoWithTheExplorerButAreLeftToTheProcessAtTheProgramsEnd)
{
    frmMain& w = startProgram();
    std::weak_ptr<orvanetalun::clsEntryInfo> unit = manager::UnitsManager->GetUnitInfo(kDefaultUnit);
    ASSERT_FALSE(unit.expired());
    w.mnuFTPList->trigger();
    pumpDeletes();
    EXPECT_TRUE(unit.expired());
    EXPECT_FALSE(manager::UnitsManager);

    w.show();
    w.mnuFTPList->trigger();
    ASSERT_NE(ftp(), nullptr);
    unit = manager::UnitsManager->GetUnitInfo(kDefaultUnit);
    QPointer<QWidget> stubborn = new ChildThatStaysOpen;
    w.addChildWindow(stubborn);
    w.close();
    pumpDeletes();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ftp(), nullptr);
    EXPECT_TRUE(unit.expired());
    delete stubborn->parentWidget();
    pumpDeletes();

    w.mnuFTPList->trigger();
    ASSERT_NE(ftp(), nullptr);
    unit = manager::UnitsManager->GetUnitInfo(kDefaultUnit);
    ASSERT_FALSE(unit.expired());
    w.close();
    pumpDeletes();
    EXPECT_FALSE(manager::UnitsManager);
    ASSERT_FALSE(unit.expired());
    EXPECT_EQ(unit.lock()->IPAddress(), kDefaultUnit);
}

TEST_F(ProgramFixture, LocalListOpensAndClosesTheLocalPaneOnItsFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Logos")));
    const QString logos = folder.path() + QStringLiteral("/Logos");
    put(QStringLiteral("Data"), QStringLiteral("LocalFilePath"), folder.path());
    frmMain& w = startProgram();
    ASSERT_NE(localPane(), nullptr);
    EXPECT_EQ(children<frmLocal>(), 1);
    EXPECT_EQ(localPane()->parentWidget()->windowTitle(), QStringLiteral("Local List"));
    EXPECT_TRUE(w.mnuLocalList->isChecked());
    EXPECT_EQ(localPane()->filevLocal->Path(), folder.path());
    // The explorer reads the pane: downloads go to the folder it shows.
    EXPECT_EQ(panes().host().localPane(), static_cast<manager::LocalFilesSource*>(localPane()));
    localPane()->filevLocal->setPath(logos);
    EXPECT_EQ(manager::GetLocalFolder(*ftp()), logos);

    // View, Local List closes it and keeps its folder; downloads then follow the setting.
    w.mnuLocalList->trigger();
    EXPECT_FALSE(w.mnuLocalList->isChecked());
    EXPECT_EQ(w.explorer()->LocalPane(), nullptr);
    EXPECT_EQ(panes().host().localPane(), nullptr);
    pumpDeletes();
    EXPECT_EQ(children<frmLocal>(), 0);
    EXPECT_EQ(stored(QStringLiteral("Data"), QStringLiteral("LocalFilePath")), logos);
    EXPECT_EQ(manager::GetLocalFolder(*ftp()), logos);
    emit deviceManager().DownLoadComplete(kDefaultUnit); // no pane to refresh

    // Again: a new pane on the kept folder. Its frame's close box closes it the same way.
    w.mnuLocalList->trigger();
    ASSERT_NE(localPane(), nullptr);
    EXPECT_TRUE(w.mnuLocalList->isChecked());
    EXPECT_EQ(children<frmLocal>(), 1);
    EXPECT_EQ(localPane()->filevLocal->Path(), logos);
    w.mnuLocalList->trigger();
    w.mnuLocalList->trigger(); // once open, a second opening only brings it to the front
    localPane()->parentWidget()->close();
    EXPECT_FALSE(w.mnuLocalList->isChecked());
    EXPECT_EQ(w.explorer()->LocalPane(), nullptr);
    // The pane outlives a closed explorer, and a new explorer finds it.
    w.mnuLocalList->trigger();
    w.mnuFTPList->trigger();
    pumpDeletes();
    ASSERT_NE(localPane(), nullptr);
    EXPECT_EQ(children<frmLocal>(), 1);
    w.mnuFTPList->trigger();
    ASSERT_NE(ftp(), nullptr);
    EXPECT_EQ(manager::GetLocalFolder(*ftp()), logos);
}

TEST_F(ProgramFixture, ExplorerTransfersShowInTheStatusBar)
{
    frmMain& w = startProgram();
    ASSERT_NE(w.StatusBar, nullptr);
    EXPECT_EQ(panel("sbStatus"), QStringLiteral("Ready"));
    EXPECT_EQ(w.StatusBar->IndicatorColor(), manager::ExplorerReports::Green);
    // A fake upload's progress: the 21st event lights the yellow lamp with the transfer text.
    for (int i = 1; i <= 21; ++i)
        emit deviceManager().UploadProgress(kDefaultUnit, i * 100, 2100);
    EXPECT_EQ(panel("sbStatus"), QStringLiteral("Transferring Files..."));
    EXPECT_EQ(w.StatusBar->IndicatorColor(), manager::ExplorerReports::Yellow);
    EXPECT_EQ(w.FTPStatusBar->panelPicture(QStringLiteral("sbStatus")).toImage(),
              manager::statusLamp(manager::ExplorerReports::Yellow).toImage());
    ASSERT_TRUE(ftp()->ProgressManager()->Progresses().ItemExists(kDefaultUnit));
    emit deviceManager().UploadComplete(kDefaultUnit);
    EXPECT_EQ(panel("sbStatus"), QStringLiteral("Ready"));
    EXPECT_EQ(w.StatusBar->IndicatorColor(), manager::ExplorerReports::Green);
    EXPECT_FALSE(ftp()->ProgressManager()->Progresses().ItemExists(kDefaultUnit));
    // Thumbnails blink on every event.
    emit deviceManager().ThumbnailProgress(kDefaultUnit, 1, 2);
    EXPECT_EQ(panel("sbStatus"), QStringLiteral("Preparing thumbnails, please wait..."));
    EXPECT_EQ(w.StatusBar->IndicatorColor(), manager::ExplorerReports::Yellow);
    emit deviceManager().ThumbnailComplete(kDefaultUnit);
    EXPECT_EQ(panel("sbStatus"), QStringLiteral("Ready"));
}

// A file dropped on a folder of a fake unit that the list does not show: the bar says that it
// was uploaded, with the lamp green and no progress window left.
TEST_F(ProgramFixture, ASmallUploadShowsItsOutcomeInTheStatusBar)
{
    frmMain& w = startProgram();
    w.show();
    const QString ip = QStringLiteral("127.0.0.141");
    testpeers::FtpPeerOptions o;
    testpeers::FtpUnit u;
    u.address = ip;
    o.units.push_back(u);
    testpeers::FtpPeer peer(o);
    if (!peer.start())
        GTEST_SKIP() << "the fake unit did not start";
    deviceManager().setFtpPort(peer.port());
    auto unit = manager::makeUnitEntry(ip, QStringLiteral("Studio 1"), QStringLiteral("Orvane"), QStringLiteral("pw"));
    manager::UnitsManager->HardwareList()->Add(orvanetalun::clsEntryInfoPtr(unit), ip);
    manager::showAddedEntry(w.explorer()->UnitsViews(), unit, QString());
    frmFTP& f = *ftp();
    manager::clsTreeNodePtr unitNode = f.FTPTree()->TreeNodes().Item(ip);
    ASSERT_TRUE(unitNode);
    manager::clsFTPConnections& connections = deviceManager().FTPConnections();
    auto idle = [&] {
        return !deviceManager().Busy() && connections.ItemExists(ip) && !connections.Item(ip)->Busy()
               && connections.Item(ip)->Actions().Count() == 0;
    };
    f.FTPTree()->setCurrentNode(unitNode);
    f.FTPTree_NodeClicked(unitNode);
    const QString boot = ip + QStringLiteral("[boot]");
    ASSERT_TRUE(testpeers::waitUntil([&] { return bool(f.FTPTree()->TreeNodes().Item(boot)) && idle(); },
                                     testsupport::kEventWaitMs));

    QTemporaryDir files;
    const QString local = files.filePath(QStringLiteral("SMALL.OVL"));
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // a logo of no sections (header, end marker), then its placement and data
        file.write(QByteArray("OVL\x1A", 4) + QByteArray(12, '\0') + QByteArray(188, 'x'));
    }
    EXPECT_EQ(panel("sbStatus"), QStringLiteral("Ready"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(local)});
    QTreeWidgetItem* item = f.FTPTree()->node(manager::MakeControlKey(boot));
    ASSERT_NE(item, nullptr);
    f.treevFTP->scrollToItem(item);
    f.FTPTree()->myTreeView_OLEDragDrop(&data, Qt::NoButton, Qt::NoModifier, f.treevFTP->visualItemRect(item).center());
    ASSERT_TRUE(testpeers::waitUntil(
        [&] { return QFileInfo(peer.unitPath(ip, QStringLiteral("[boot]/SMALL"))).size() == 204 && idle(); },
        testsupport::kEventWaitMs))
        << peer.commands(ip).join(u'\n').toStdString() << "\n"
        << panel("sbStatus").toStdString();
    // named as the unit holds it, its extension stripped as the program's options say
    EXPECT_EQ(panel("sbStatus"), QStringLiteral("Uploaded file: SMALL to Studio 1 (127.0.0.141)."));
    EXPECT_EQ(w.StatusBar->IndicatorColor(), manager::ExplorerReports::Green);
    EXPECT_FALSE(f.ProgressManager()->Progresses().ItemExists(ip));
    manager::QueueLogout(deviceManager(), ip);
    testpeers::waitUntil([&] { return connections.Count() == 0; }, testsupport::kEventWaitMs);
}

TEST_F(ProgramFixture, AUnitErrorFlashesTheLampUntilClearWarnings)
{
    frmMain& w = startProgram();
    EXPECT_FALSE(w.ErrTimer->isActive());
    EXPECT_FALSE(w.cmdClearError->isEnabled());
    emit deviceManager().FTPError(kDefaultUnit, 3, QStringLiteral("550 No such file."));
    EXPECT_TRUE(w.ErrTimer->isActive());
    EXPECT_TRUE(w.cmdClearError->isEnabled());
    const manager::clsTreeNodePtr node = ftp()->FTPTree()->TreeNodes().Item(kDefaultUnit);
    EXPECT_EQ(node->StateIcon(), int32_t(orvanetalun::eStateIcon::tWarning));
    w.ErrTimer_Timer();
    EXPECT_EQ(panel("sbError"), QStringLiteral("FTP Error, Check Log Files..."));
    w.ErrTimer_Timer();
    EXPECT_EQ(panel("sbError"), QString());
    w.ErrTimer_Timer();

    w.cmdClearError->click();
    EXPECT_FALSE(w.ErrTimer->isActive());
    EXPECT_FALSE(w.cmdClearError->isEnabled());
    EXPECT_EQ(panel("sbError"), QString());
    EXPECT_EQ(node->StateIcon(), int32_t(orvanetalun::eStateIcon::tConnectedUnit));

    // A unit that is down keeps its picture after the warnings are cleared.
    emit deviceManager().FTPError(kDefaultUnit, 8, QString());
    EXPECT_TRUE(w.ErrTimer->isActive());
    w.cmdClearError->click();
    EXPECT_FALSE(w.ErrTimer->isActive());
    EXPECT_EQ(node->StateIcon(), int32_t(orvanetalun::eStateIcon::tUnitError));
}

namespace {

// A fake unit in the peer's process, in the program's explorer and units list.
class ProgramOnUnits : public ProgramFixture {
protected:
    // layoutOwn: the window keeps the layout the program gives it, else 1366 by 768.
    bool startUnits(const testpeers::FtpPeerOptions& options, bool layoutOwn = false)
    {
        startProgram();
        if (!layoutOwn)
            window->resize(1366, 768);
        window->show();
        peer_ = std::make_unique<testpeers::FtpPeer>(options);
        if (!peer_->start())
            return false;
        deviceManager().setFtpPort(peer_->port());
        for (const testpeers::FtpUnit& u : options.units) {
            auto unit = manager::makeUnitEntry(u.address, QStringLiteral("Studio ") + u.address.section(u'.', 3),
                                               QStringLiteral("Orvane"), QStringLiteral("pw"));
            manager::UnitsManager->HardwareList()->Add(orvanetalun::clsEntryInfoPtr(unit), u.address);
            manager::showAddedEntry(window->explorer()->UnitsViews(), unit, QString());
        }
        return true;
    }
    void TearDown() override
    {
        if (window && peer_) {
            manager::LogoutAllUnits(*ftp());
            testpeers::waitUntil([&] { return deviceManager().FTPConnections().Count() == 0; },
                                 testsupport::kEventWaitMs);
        }
        ProgramFixture::TearDown();
        peer_.reset();
    }
    manager::clsTreeNodePtr node(const QString& key) { return ftp()->FTPTree()->TreeNodes().Item(key); }
    // No action of the unit is queued or under way.
    bool idle(const QString& ip)
    {
        manager::clsFTPConnections& connections = deviceManager().FTPConnections();
        return !deviceManager().Busy()
               && (!connections.ItemExists(ip)
                   || (!connections.Item(ip)->Busy() && connections.Item(ip)->Actions().Count() == 0));
    }
    // A click on the node, and the listing it asks for shown.
    bool open(const QString& key, const QString& ip)
    {
        const manager::clsTreeNodePtr n = node(key);
        if (!n)
            return false;
        ftp()->FTPTree()->setCurrentNode(n);
        ftp()->FTPTree_NodeClicked(n);
        return testpeers::waitUntil([&] {
            const manager::clsTreeNodePtr shown = ftp()->FTPList()->FolderNode();
            return shown && shown->Key() == key && idle(ip)
                   && (key == manager::clsFTPTree::kUnitsKey || ftp()->FTPList()->IPAddress() == ip);
        });
    }
    bool loggedOut(const QString& ip)
    {
        if (deviceManager().FTPConnections().ItemExists(ip))
            manager::QueueLogout(deviceManager(), ip);
        return testpeers::waitUntil([&] { return !deviceManager().FTPConnections().ItemExists(ip); },
                                    testsupport::kEventWaitMs);
    }
    qsizetype commandsOf(const QString& ip, const QString& word) const
    {
        const QStringList log = peer_->commands(ip);
        return std::count_if(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(word); });
    }
    // A logo file of the given size in the test's own folder: a logo of no sections (header, end
    // marker), then its placement and data.
    QString logo(const QString& name, int size = 300)
    {
        QString path = files_.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray("OVL\x1A", 4) + QByteArray(12, '\0') + QByteArray(size - 16, 'x'));
        return path;
    }
    void dropOnNode(const QString& key, const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QTreeWidgetItem* item = ftp()->FTPTree()->node(manager::MakeControlKey(key));
        ASSERT_NE(item, nullptr) << key.toStdString();
        ftp()->treevFTP->scrollToItem(item);
        ftp()->FTPTree()->myTreeView_OLEDragDrop(&data, Qt::NoButton, Qt::NoModifier,
                                                 ftp()->treevFTP->visualItemRect(item).center());
    }
    // On the list's empty room (the folder it shows), or on the row of the record keyed so.
    void dropOnList(const QString& path, const QString& rowKey = QString())
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        manager::clsFTPList& list = *ftp()->FTPList();
        QAbstractItemView* view = ftp()->listvFTP->currentView();
        QPoint at = view->viewport()->rect().bottomRight() - QPoint(2, 2);
        if (!rowKey.isEmpty()) {
            const manager::clsFTPListItemPtr record = list.FTPListItems().Item(rowKey);
            ASSERT_TRUE(record) << rowKey.toStdString();
            const QModelIndex row = view->model()->index(list.row(record->ControlKey()), 0);
            ASSERT_TRUE(row.isValid());
            view->scrollTo(row);
            at = view->visualRect(row).center();
        }
        list.myListView_OLEDragDrop(&data, Qt::NoButton, Qt::NoModifier, at);
    }
    // The main window shows a failure of the unit: its text, the red lamp, the flashing
    // panel and Clear Warnings to press.
    ::testing::AssertionResult showsFailure(const QString& part)
    {
        const QString text = panel("sbStatus");
        if (!text.contains(part))
            return ::testing::AssertionFailure() << "status text: " << text.toStdString();
        if (window->StatusBar->IndicatorColor() != manager::ExplorerReports::Red)
            return ::testing::AssertionFailure() << "lamp " << window->StatusBar->IndicatorColor();
        if (!window->ErrTimer->isActive() || !window->cmdClearError->isEnabled())
            return ::testing::AssertionFailure() << "no flashing panel, Clear Warnings greyed";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult showsReady()
    {
        if (panel("sbStatus") != QStringLiteral("Ready"))
            return ::testing::AssertionFailure() << "status text: " << panel("sbStatus").toStdString();
        if (window->StatusBar->IndicatorColor() != manager::ExplorerReports::Green)
            return ::testing::AssertionFailure() << "lamp " << window->StatusBar->IndicatorColor();
        if (window->ErrTimer->isActive() || window->cmdClearError->isEnabled())
            return ::testing::AssertionFailure() << "the panel flashes, Clear Warnings enabled";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<testpeers::FtpPeer> peer_;
    QTemporaryDir files_;
};

enum class Fault { Refused, Cut, Unreached };

struct FaultCase {
    Fault fault;
    const char* name;
    QString address;
    testpeers::FtpFault peerFault;
    QString shown; // in the failure's text
};

const FaultCase kFaults[] = {
    {Fault::Refused, "refused", QStringLiteral("127.0.0.171"),
     testpeers::FtpFault{QStringLiteral("STOR"), {}, QStringLiteral("reply"), QStringLiteral("552 Disk full.")},
     QStringLiteral("#552 Disk full.")},
    {Fault::Cut, "cut", QStringLiteral("127.0.0.172"),
     testpeers::FtpFault{QStringLiteral("STOR"), {}, QStringLiteral("cut"), {}, 0, 20000}, QStringLiteral("ALPHA")},
    {Fault::Unreached, "unreached", QStringLiteral("127.0.0.173"),
     testpeers::FtpFault{QStringLiteral("CONNECT"), {}, QStringLiteral("close"), {}},
     QStringLiteral("Unit 127.0.0.173")},
};

class ProgramDropFailures : public ProgramOnUnits, public ::testing::WithParamInterface<FaultCase> {};

} // namespace

// A drop whose upload the unit refuses (552), cuts or never answers shows its failure in the
// main window until the user clears it, on every drop target and whether or not the list
// shows where it went: the listing queued after the upload does not end it.
TEST_P(ProgramDropFailures, TheFailureStandsUntilClearWarnings)
{
    const FaultCase& f = GetParam();
    testpeers::FtpPeerOptions o;
    testpeers::FtpUnit u;
    u.address = f.address;
    o.units.push_back(u);
    o.units.back().faults.push_back(f.peerFault);
    if (!startUnits(o))
        GTEST_SKIP() << "the fake unit did not start";
    const QString& ip = f.address;
    const QString boot = ip + QStringLiteral("[boot]");
    const QString alpha = logo(QStringLiteral("ALPHA.OVL"), 100000);
    const QString units = manager::clsFTPTree::kUnitsKey;
    struct Target {
        const char* name;
        QString shown; // the node the list shows before the drop
        std::function<void()> drop;
        bool listed;
    };
    std::vector<Target> targets = {
        {"the unit's node, not listed", units, [&] { dropOnNode(ip, alpha); }, false},
        {"the unit's row of the Units list", units, [&] { dropOnList(alpha, ip); }, false},
    };
    if (f.fault != Fault::Unreached) {
        // A folder the tree shows is one the unit listed, over a session.
        targets.push_back({"the unit's node, listed", ip, [&] { dropOnNode(ip, alpha); }, true});
        targets.push_back({"a folder's node, not listed", ip, [&] { dropOnNode(boot, alpha); }, false});
        targets.push_back({"a folder's node, listed", boot, [&] { dropOnNode(boot, alpha); }, true});
        targets.push_back({"the list of a folder", boot, [&] { dropOnList(alpha); }, true});
    }
    for (const Target& t : targets) {
        SCOPED_TRACE(std::string(f.name) + ", dropped on " + t.name);
        ASSERT_TRUE(loggedOut(ip));
        if (window->cmdClearError->isEnabled())
            window->cmdClearError->click();
        ASSERT_TRUE(showsReady());
        if (t.shown != units) {
            ASSERT_TRUE(open(ip, ip));
        }
        ASSERT_TRUE(open(t.shown, ip));
        const qsizetype lists = commandsOf(ip, QStringLiteral("LIST"));
        t.drop();
        ASSERT_TRUE(testpeers::waitUntil([&] { return panel("sbStatus").contains(f.shown) && idle(ip); }))
            << panel("sbStatus").toStdString() << "\n"
            << peer_->commands(ip).join(u'\n').toStdString();
        if (t.listed && f.fault == Fault::Refused) {
            // The listing after the upload has come.
            ASSERT_TRUE(testpeers::waitUntil([&] {
                return commandsOf(ip, QStringLiteral("LIST")) > lists && idle(ip);
            })) << peer_->commands(ip).join(u'\n').toStdString();
            EXPECT_EQ(ftp()->FTPList()->IPAddress(), ip);
        }
        EXPECT_TRUE(showsFailure(f.shown));
        const int32_t state = node(ip)->StateIcon();
        EXPECT_TRUE(state == int32_t(orvanetalun::eStateIcon::tWarning)
                    || state == int32_t(orvanetalun::eStateIcon::tUnitError))
            << state;
        window->cmdClearError->click();
        EXPECT_TRUE(showsReady());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramDropFailures, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A failed upload's words, as the main window shows them, say what happened to the file: a unit
// that kept part of it says how much (its confirmation of the cut transfer is not quoted), a unit
// never reached names the upload it stopped, and a passive reply whose port was read says the
// port is refused.
TEST_F(ProgramOnUnits, AFailedUploadSaysWhatBecameOfTheFile)
{
    constexpr int kSize = 100000;
    struct Case {
        const char* name;
        QString address;
        testpeers::FtpFault fault;
        QStringList shown;  // all in the status text
        QStringList absent; // none in it
        bool keeps;         // the unit keeps part of the file: its size is in the words
    };
    const Case cases[] = {
        {"cut, then confirmed",
         QStringLiteral("127.0.0.176"),
         testpeers::FtpFault{QStringLiteral("STOR"), {}, QStringLiteral("cut-226"), {}, 0, 20000},
         {QStringLiteral("ALPHA"), QStringLiteral(" of %1 bytes were stored").arg(kSize)},
         {QStringLiteral("226"), QStringLiteral("Transfer complete")},
         true},
        {"never reached",
         QStringLiteral("127.0.0.177"),
         testpeers::FtpFault{QStringLiteral("CONNECT"), {}, QStringLiteral("close"), {}},
         {QStringLiteral("ALPHA"), QStringLiteral("0 of 1 files were stored")},
         {},
         false},
        {"passive port 0",
         QStringLiteral("127.0.0.178"),
         testpeers::FtpFault{QStringLiteral("PASV"),
                             {},
                             QStringLiteral("reply"),
                             QStringLiteral("227 Entering Passive Mode (127,0,0,178,0,0).")},
         {QStringLiteral("ALPHA"), QStringLiteral("is refused"), QStringLiteral("port 0")},
         {QStringLiteral("cannot be read")},
         false},
        {"passive port byte 300",
         QStringLiteral("127.0.0.179"),
         testpeers::FtpFault{QStringLiteral("PASV"),
                             {},
                             QStringLiteral("reply"),
                             QStringLiteral("227 Entering Passive Mode (127,0,0,179,0,300).")},
         {QStringLiteral("ALPHA"), QStringLiteral("is refused"), QStringLiteral("300")},
         {QStringLiteral("cannot be read")},
         false},
    };
    testpeers::FtpPeerOptions o;
    for (const Case& c : cases) {
        testpeers::FtpUnit u;
        u.address = c.address;
        u.faults.push_back(c.fault);
        o.units.push_back(u);
    }
    if (!startUnits(o))
        GTEST_SKIP() << "the fake units did not start";
    const QString alpha = logo(QStringLiteral("ALPHA.OVL"), kSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (window->cmdClearError->isEnabled())
            window->cmdClearError->click();
        ASSERT_TRUE(showsReady());
        dropOnNode(c.address, alpha);
        ASSERT_TRUE(testpeers::waitUntil([&] { return panel("sbStatus").contains(c.address) && idle(c.address); }))
            << panel("sbStatus").toStdString();
        const QString text = panel("sbStatus");
        QStringList shown = c.shown;
        if (c.keeps) {
            // The unit's own file (stored without its extension) says what it kept.
            const qint64 kept = QFileInfo(peer_->unitPath(c.address, QStringLiteral("ALPHA"))).size();
            EXPECT_GT(kept, 0);
            EXPECT_LT(kept, kSize);
            shown << QStringLiteral("Only %1 of %2 bytes were stored").arg(kept).arg(kSize);
        }
        for (const QString& part : shown)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in: " << text.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(text.contains(part)) << part.toStdString() << " in: " << text.toStdString();
        EXPECT_TRUE(showsFailure(c.address));
        window->cmdClearError->click();
        ASSERT_TRUE(loggedOut(c.address));
    }
}

// Set in the run the test starts on the virtual screen: the screen's height.
constexpr char kFailedUnderWm[] = "ORVANE_TEST_FAILED_UPLOAD_UNDER_WM";

TEST(ProgramUnderAWindowManager, AFailedUploadLeavesTheCrawlEditorInSight)
{
    testsupport::expectPassesUnderWindowManager(
        QStringLiteral("ProgramOnUnits.AFailedCrawlSendLeavesTheEditorClearAndTheFailureInTheMainWindow"),
        kFailedUnderWm);
}

// The Crawl Editor's Send to a unit that cuts the upload, on a real X server under a real window
// manager: once the failure is in, no window of the program lies over the editor (the progress
// window has gone with its transfer), and the main window's status text and lamp say what failed.
TEST_F(ProgramOnUnits, AFailedCrawlSendLeavesTheEditorClearAndTheFailureInTheMainWindow)
{
    if (qEnvironmentVariable(kFailedUnderWm).isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString ip = QStringLiteral("127.0.0.181");
    testpeers::FtpPeerOptions o;
    testpeers::FtpUnit u;
    u.address = ip;
    u.faults.push_back(testpeers::FtpFault{QStringLiteral("STOR"), {}, QStringLiteral("cut-226"), {}, 0, 100});
    o.units.push_back(u);
    if (!startUnits(o, true))
        GTEST_SKIP() << "the fake unit did not start";
    frmMain& w = *window;
    ASSERT_TRUE(testsupport::pumpUntil([&] { return testsupport::framed(w); }));
    ftp()->RunNodeCommand(QStringLiteral("Send Crawl"), node(ip));
    frmCrawlEditor* editor = frmCrawlEditor::Instance();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->UnitTree()->CheckedNodes()->Count(), 1);
    editor->txtFileName->setText(QStringLiteral("Crawl01"));
    editor->setEntryText(QStringLiteral("THE EVENING NEWS AT SEVEN, THEN THE WEATHER FOR THE WHOLE REGION"));
    // Every window of the program's own but the main window, shown.
    const auto others = [&] {
        QList<QWidget*> shown;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != &w && t->isVisible() && !t->testAttribute(Qt::WA_DontShowOnScreen)
                && !(t->windowFlags() & Qt::BypassWindowManagerHint) && t->windowType() != Qt::Popup
                && t->windowType() != Qt::ToolTip)
                shown << t;
        return shown;
    };
    // The upload's progress events, each of which opens or keeps its window (the window may come
    // and go within one turn).
    bool progressShown = false;
    QObject watch;
    QObject::connect(&deviceManager(), &manager::clsDeviceManager::UploadProgress, &watch,
                     [&](const QString& unit, qint32, qint32) { progressShown = progressShown || unit == ip; });
    editor->cmdSend->click();
    ASSERT_TRUE(testpeers::waitUntil([&] { return panel("sbStatus").contains(QStringLiteral("Crawl01")) && idle(ip); }))
        << panel("sbStatus").toStdString() << "\n"
        << peer_->commands(ip).join(u'\n').toStdString();
    EXPECT_TRUE(progressShown) << "the upload never showed its progress";
    // A turn for the window manager.
    testsupport::pumpUntil([] { return false; }, 300);
    if (const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !out.isEmpty())
        w.screen()->grabWindow(0).save(
            QStringLiteral("%1/manager-failed-crawl-send-wm-%2.png").arg(out, qEnvironmentVariable(kFailedUnderWm)));

    EXPECT_TRUE(showsFailure(QStringLiteral("Crawl01"))) << panel("sbStatus").toStdString() << "\n"
                                                         << peer_->commands(ip).join(u'\n').toStdString();
    // The last figure the user reads is what the unit kept.
    const qint64 kept = QFileInfo(peer_->unitPath(ip, QStringLiteral("Crawl01"))).size();
    EXPECT_EQ(kept, 100);
    EXPECT_TRUE(panel("sbStatus").contains(QStringLiteral("Only %1 of ").arg(kept))) << panel("sbStatus").toStdString();
    QMdiSubWindow* sub = nullptr;
    for (QMdiSubWindow* s : w.mdiArea->subWindowList())
        if (s->widget() == editor)
            sub = s;
    ASSERT_NE(sub, nullptr);
    const QRect editorOnScreen(mapwatch::originOnScreen(display, std::uint32_t(w.winId())) + sub->mapTo(&w, QPoint()),
                               sub->size());
    ASSERT_TRUE(editorOnScreen.isValid());
    for (QWidget* t : others()) {
        const QRect frame = mapwatch::frameOnScreen(display, std::uint32_t(t->winId()));
        EXPECT_FALSE(frame.intersects(editorOnScreen))
            << t->metaObject()->className() << " \"" << t->windowTitle().toStdString() << "\" at "
            << testsupport::rectText(frame).toStdString() << " over the editor at "
            << testsupport::rectText(editorOnScreen).toStdString();
    }
    window->cmdClearError->click();
}

// A firmware file of the given model: its 107-byte header (model, component, location, major and
// minor revision, revision, date), then a few kB of image.
QByteArray firmwareFile(const QByteArray& model)
{
    const auto field = [](QByteArray text, int size) {
        text.resize(size, '\0');
        return text;
    };
    QByteArray head = field(model, 31) + field("CORE", 31) + field("LOC", 6) + QByteArray("\x01\x06", 2)
                      + field("R2", 11) + field("Mon Jan 01 2024", 26);
    QByteArray image(4000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) % 256);
    return head + image;
}

// Every road that logs a unit out (a firmware run, the unit's Logout, Logout All, Flush Pending
// Actions, a crawl sent to a unit the explorer had no session with) leaves every unit's node as
// the user had it: expanded, with the folders the unit listed.
TEST_F(ProgramOnUnits, EveryLogoutLeavesTheUnitsNodesExpandedWithTheirFolders)
{
    const QString a = QStringLiteral("127.0.0.184");
    const QString b = QStringLiteral("127.0.0.185");
    testpeers::FtpPeerOptions o;
    for (const QString& ip : {a, b}) {
        testpeers::FtpUnit u;
        u.address = ip;
        u.model = QStringLiteral("ZU7310VOA");
        o.units.push_back(u);
    }
    if (!startUnits(o))
        GTEST_SKIP() << "the fake units did not start";
    const QString bin = files_.filePath(QStringLiteral("FW.bin"));
    {
        QFile f(bin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write(firmwareFile("zu7310voa")), 0);
    }
    const auto rebooted = [&] { return peer_->commands(a).filter(QStringLiteral("SITE reboot reboot reboot")).size(); };
    struct Road {
        const char* name;
        std::function<void()> run;
        bool loggedIn = true; // the unit has a session when the road starts
    };
    const Road roads[] = {
        {"firmware",
         [&] {
             ftp()->RunNodeCommand(QStringLiteral("Upgrade Firmware"), node(a));
             auto* tools = window->findChild<manager::frmFirmwareUpgrade*>();
             ASSERT_NE(tools, nullptr);
             dialogs.answerFile(bin);
             tools->cmdOpenFile_Click();
             const qsizetype before = rebooted();
             tools->cmdUpgrade_Click();
             ASSERT_TRUE(box.calls().empty()) << box.texts().join(u'|').toStdString();
             ASSERT_TRUE(testpeers::waitUntil([&] { return rebooted() > before; }))
                 << peer_->commands(a).join(u'|').toStdString() << "\n"
                 << tools->lstUpgradeInfo->item(0)->text().toStdString();
         }},
        {"the unit's Logout", [&] { ftp()->RunNodeCommand(QStringLiteral("Logout"), node(a)); }},
        {"Logout All", [&] { window->button(QStringLiteral("LogoutAll"))->click(); }},
        {"Flush Pending Actions", [&] { ftp()->RunNodeCommand(QStringLiteral("Flush Pending Actions"), node(a)); }},
        {"a crawl sent without a session",
         [&] {
             ftp()->RunNodeCommand(QStringLiteral("Send Crawl"), node(a));
             frmCrawlEditor* editor = frmCrawlEditor::Instance();
             ASSERT_NE(editor, nullptr);
             editor->txtFileName->setText(QStringLiteral("Crawl02"));
             editor->setEntryText(QStringLiteral("NEWS"));
             editor->cmdSend->click();
             ASSERT_TRUE(testpeers::waitUntil(
                 [&] { return !peer_->commands(a).filter(QStringLiteral("SITE FADEIN Crawl02")).isEmpty(); }));
         },
         false},
    };
    const auto item = [&](const QString& key) { return ftp()->FTPTree()->node(manager::MakeControlKey(key)); };
    // The node's folders as the tree shows them.
    const auto folders = [&](const QString& ip) {
        QStringList shown;
        if (QTreeWidgetItem* i = item(ip))
            for (int k = 0; k < i->childCount(); ++k)
                shown << i->child(k)->text(0);
        return shown;
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        for (const QString& ip : {a, b}) {
            ASSERT_TRUE(open(ip, ip));
            ASSERT_EQ(folders(ip), QStringList{QStringLiteral("[boot]")});
            item(ip)->setExpanded(true);
        }
        ASSERT_TRUE(open(a + QStringLiteral("[boot]"), a));
        if (!road.loggedIn) {
            // The list goes to another unit, and this one's session ends.
            ASSERT_TRUE(open(b, b));
            ASSERT_TRUE(loggedOut(a));
            item(a)->setExpanded(true);
        }
        road.run();
        ASSERT_TRUE(testpeers::waitUntil([&] { return !deviceManager().FTPConnections().ItemExists(a) && idle(b); }));
        QApplication::processEvents();
        for (const QString& ip : {a, b}) {
            SCOPED_TRACE(ip.toStdString());
            ASSERT_NE(item(ip), nullptr);
            EXPECT_TRUE(item(ip)->isExpanded());
            EXPECT_EQ(folders(ip), QStringList{QStringLiteral("[boot]")});
        }
        EXPECT_EQ(node(a)->StateIcon(), int32_t(orvanetalun::eStateIcon::tLogedOut));
        frmCrawlEditor::Unload();
        pumpDeletes();
    }
}

// The success that ends a unit's failure is the same work done again on the same file; a
// listing, a login, a state query, a download or an upload of another file leave it.
TEST_F(ProgramOnUnits, OnlyTheSameWorkDoneAgainEndsAFailure)
{
    const QString ip = QStringLiteral("127.0.0.174");
    testpeers::FtpPeerOptions o;
    testpeers::FtpUnit u;
    u.address = ip;
    // ALPHA's first store and the first fade in of LOGO1 are refused.
    u.faults.push_back({QStringLiteral("STOR"), QStringLiteral("ALPHA"), QStringLiteral("reply"),
                        QStringLiteral("552 Disk full."), 0, 0, 0, 1});
    u.faults.push_back(
        {QStringLiteral("SITE FADEIN"), {}, QStringLiteral("reply"), QStringLiteral("550 No such logo."), 0, 0, 0, 1});
    o.units.push_back(u);
    if (!startUnits(o))
        GTEST_SKIP() << "the fake unit did not start";
    ASSERT_TRUE(peer_->putUnitFile(ip, QStringLiteral("GAMMA"), "on the unit"));
    const QString alpha = logo(QStringLiteral("ALPHA.OVL"));
    const QString beta = logo(QStringLiteral("BETA.OVL"));
    ASSERT_TRUE(open(ip, ip));
    dropOnNode(ip, alpha);
    ASSERT_TRUE(testpeers::waitUntil([&] { return panel("sbStatus").contains(QStringLiteral("#552")) && idle(ip); }));
    const QString failure = panel("sbStatus");
    orvanetalun::clsEntries unit;
    unit.Add(manager::UnitsManager->GetUnitInfo(ip));
    auto file = [](const QString& name, const QString& folder = QString()) {
        orvanetalun::clsEntries files;
        auto e = orvanetalun::clsEntryInfo::create();
        e->setEntryType(orvanetalun::eEntryType::tFile);
        e->setSourceFileName(name);
        e->setDestFileName(name);
        e->setDestFilePath(folder);
        files.Add(e);
        return files;
    };
    const std::pair<const char*, std::function<void()>> others[] = {
        {"a listing", [&] { manager::QueueList(deviceManager(), ip); }},
        {"an upload of another file", [&] { dropOnNode(ip, beta); }},
        {"a state query", [&] { manager::QueueLogoState(deviceManager(), unit, file(QStringLiteral("BETA"))); }},
        {"a download",
         [&] { manager::QueueDownload(deviceManager(), unit, file(QStringLiteral("GAMMA"), files_.path())); }},
        {"a logout and a login",
         [&] {
             manager::QueueLogout(deviceManager(), ip);
             manager::QueueLogin(deviceManager(), ip);
             manager::QueueList(deviceManager(), ip);
         }},
    };
    for (const auto& [name, act] : others) {
        SCOPED_TRACE(name);
        const qsizetype commands = peer_->commands(ip).size();
        act();
        ASSERT_TRUE(testpeers::waitUntil([&] { return peer_->commands(ip).size() > commands && idle(ip); }));
        // The standing failure comes first; a success since may follow it, never replace it.
        EXPECT_TRUE(panel("sbStatus").startsWith(failure)) << panel("sbStatus").toStdString();
        EXPECT_TRUE(showsFailure(QStringLiteral("#552 Disk full.")));
        EXPECT_EQ(node(ip)->StateIcon(), int32_t(orvanetalun::eStateIcon::tWarning));
    }
    EXPECT_TRUE(QFileInfo::exists(files_.filePath(QStringLiteral("GAMMA"))));
    EXPECT_EQ(peer_->unitFileBytes(ip, QStringLiteral("BETA")).size(), 300);

    // ALPHA stored at last ends it.
    dropOnNode(ip, alpha);
    ASSERT_TRUE(testpeers::waitUntil(
        [&] { return peer_->unitFileBytes(ip, QStringLiteral("ALPHA")).size() == 300 && idle(ip); }));
    EXPECT_TRUE(showsReady() || panel("sbStatus").startsWith(QStringLiteral("Uploaded file: ALPHA")))
        << panel("sbStatus").toStdString();
    EXPECT_FALSE(window->cmdClearError->isEnabled());
    EXPECT_FALSE(window->ErrTimer->isActive());
    EXPECT_EQ(node(ip)->StateIcon(), int32_t(orvanetalun::eStateIcon::tConnectedUnit));

    // A refused Fade In stands past an upload, and the same Fade In done ends it.
    manager::QueueFadeIn(deviceManager(), unit, file(QStringLiteral("LOGO1")));
    ASSERT_TRUE(testpeers::waitUntil([&] { return panel("sbStatus").contains(QStringLiteral("#550")) && idle(ip); }));
    dropOnNode(ip, beta);
    ASSERT_TRUE(testpeers::waitUntil([&] { return commandsOf(ip, QStringLiteral("STOR BETA")) == 2 && idle(ip); }));
    EXPECT_TRUE(showsFailure(QStringLiteral("#550 No such logo.")));
    manager::QueueFadeIn(deviceManager(), unit, file(QStringLiteral("LOGO1")));
    ASSERT_TRUE(testpeers::waitUntil([&] {
        return panel("sbStatus").startsWith(QStringLiteral("Fade In done")) && idle(ip);
    })) << panel("sbStatus").toStdString();
    EXPECT_FALSE(window->cmdClearError->isEnabled());
    EXPECT_EQ(window->StatusBar->IndicatorColor(), manager::ExplorerReports::Green);
}

TEST_F(ProgramFixture, FirmwareResultsGoToTheFirmwareWindowMadeWhenNeeded)
{
    frmMain& w = startProgram();
    EXPECT_EQ(w.findChild<manager::frmFirmwareUpgrade*>(), nullptr);
    const QString aborted = QStringLiteral("Firmware upgrade aborted due to incompatible firmware file.");
    emit deviceManager().FirmwareUpgradeError(kDefaultUnit, 3, 32, 5, aborted);
    auto* tools = w.findChild<manager::frmFirmwareUpgrade*>();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->isVisible());
    ASSERT_EQ(tools->lstUpgradeInfo->count(), 1);
    EXPECT_EQ(tools->lstUpgradeInfo->item(0)->text(),
              QStringLiteral("Error in ") + kDefaultUnit + QStringLiteral(": ") + aborted);
    EXPECT_EQ(tools->UnitsTree()->NodeImage(kDefaultUnit), QStringLiteral("UpgradeNotDone"));
    emit deviceManager().FirmwareUpgradeDone(kDefaultUnit, 2);
    EXPECT_EQ(w.findChildren<manager::frmFirmwareUpgrade*>().size(), 1);
    ASSERT_EQ(tools->lstUpgradeInfo->count(), 2);
    EXPECT_EQ(tools->lstUpgradeInfo->item(1)->text(),
              QStringLiteral("Firmware in ") + kDefaultUnit + QStringLiteral(" was upgraded successfully. "));
    EXPECT_EQ(tools->UnitsTree()->NodeImage(kDefaultUnit), QStringLiteral("UpgradeDone"));
}

TEST_F(ProgramFixture, OptionsWorkOnTheProgramsOptionsAndTheExplorersDeviceManager)
{
    frmMain& w = startProgram();
    ASSERT_TRUE(state.StripExtensionOn);
    answerModal = [](QDialog& dialog) {
        auto* options = qobject_cast<manager::frmOptions*>(&dialog);
        ASSERT_NE(options, nullptr);
        options->chkStripEXtension->setChecked(false);
        options->cmdOK->click();
    };
    w.mnuOptions->trigger();
    EXPECT_EQ(modal, QStringList{QStringLiteral("manager::frmOptions")});
    EXPECT_FALSE(state.StripExtensionOn);
    EXPECT_FALSE(w.explorer()->DeviceManager()->StripExtensionFlag());
    EXPECT_EQ(stored(QStringLiteral("Data"), QStringLiteral("StripExtension")), QStringLiteral("0"));

    // With the explorer closed the dialog still opens.
    w.mnuFTPList->trigger();
    answerModal = [](QDialog& dialog) { qobject_cast<manager::frmOptions*>(&dialog)->cmdCancel->click(); };
    w.mnuOptions->trigger();
    EXPECT_EQ(modal.size(), 2);
}

TEST_F(ProgramFixture, CrawlEditorOpensFromTheMenuAndFromTheExplorerWithItsUnitsTicked)
{
    frmMain& w = startProgram();
    w.mnuSendCrawl->trigger();
    frmCrawlEditor* editor = frmCrawlEditor::Instance();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(children<frmCrawlEditor>(), 1);
    EXPECT_EQ(editor->UnitTree()->CheckedNodes()->Count(), 0);
    w.button(QStringLiteral("CrawlEditor"))->click(); // the same window
    EXPECT_EQ(children<frmCrawlEditor>(), 1);
    EXPECT_EQ(frmCrawlEditor::Instance(), editor);
    frmCrawlEditor::Unload();
    pumpDeletes();
    EXPECT_EQ(children<frmCrawlEditor>(), 0);

    // "Send Crawl" on the unit's node opens it with the unit ticked; on the group, its members.
    const manager::clsTreeNodePtr unit = ftp()->FTPTree()->TreeNodes().Item(kDefaultUnit);
    ftp()->RunNodeCommand(QStringLiteral("Send Crawl"), unit);
    editor = frmCrawlEditor::Instance();
    ASSERT_NE(editor, nullptr);
    auto picked = editor->UnitTree()->CheckedNodes();
    ASSERT_EQ(picked->Count(), 1);
    EXPECT_EQ(picked->Item(1)->IPAddress(), kDefaultUnit);
    EXPECT_EQ(editor->setup().crawlFilesFolder, state.CrawlFilesFolder);
    EXPECT_EQ(editor->setup().deviceManager(), w.explorer()->DeviceManager());

    // "Text Teasers" opens the animated text window.
    ftp()->OpenTextTeasersFor(kDefaultUnit, int32_t(eEntryType::tHardware));
    EXPECT_NE(qobject_cast<frmAnimText*>(w.animTextWindow()), nullptr);

    // Another units list closes the editor, whose units belonged to the old one.
    const QString copy = state.AppDataFolder + QStringLiteral("/Copy.xml");
    ASSERT_TRUE(QFile::copy(state.AppDataFolder + QStringLiteral("/Units.xml"), copy));
    w.explorer()->LoadUnitsList(copy);
    EXPECT_EQ(frmCrawlEditor::Instance(), nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvane - TALUN Vova: Copy"));
    // The editor asks for the device manager at its send: none once the explorer is closed.
    w.mnuSendCrawl->trigger();
    editor = frmCrawlEditor::Instance();
    ASSERT_NE(editor, nullptr);
    w.mnuFTPList->trigger();
    EXPECT_EQ(editor->setup().deviceManager(), nullptr);
}

TEST_F(ProgramFixture, DynamicCrawlOpensOneModelessWindowForTheChosenUnit)
{
    frmMain& w = startProgram();
    manager::ToolWindows tools;
    manager::MainCrawlWindows opener(w, tools);
    // Loopback units on the crawl port, where nothing answers: the window says so.
    opener.OpenDynamicCrawl(QStringLiteral("127.0.0.41"));
    frmDynamicCrawl* crawls = tools.DynamicCrawl();
    ASSERT_NE(crawls, nullptr);
    EXPECT_TRUE(crawls->isVisible());
    EXPECT_TRUE(crawls->isLoaded());
    EXPECT_FALSE(crawls->isModal());
    EXPECT_EQ(crawls->IPAddress(), QStringLiteral("127.0.0.41"));
    EXPECT_EQ(crawls->TCPCrawl()->IPAddress(), QStringLiteral("127.0.0.41"));
    EXPECT_EQ(crawls->HistoryFile(), QDir(w.state().AppDataFolder).filePath(QStringLiteral("DynamicCrawlHistory.xml")));

    opener.OpenDynamicCrawl(QStringLiteral("127.0.0.42"));
    EXPECT_EQ(tools.DynamicCrawl(), crawls);
    EXPECT_EQ(w.findChildren<frmDynamicCrawl*>().size(), 1);
    EXPECT_EQ(crawls->TCPCrawl()->IPAddress(), QStringLiteral("127.0.0.42"));

    // Closed, it opens again, loaded afresh, for the next unit.
    crawls->close();
    opener.OpenDynamicCrawl(QStringLiteral("127.0.0.43"));
    EXPECT_EQ(tools.DynamicCrawl(), crawls);
    EXPECT_TRUE(crawls->isLoaded());
    EXPECT_EQ(crawls->TCPCrawl()->IPAddress(), QStringLiteral("127.0.0.43"));
    crawls->close();
}

// The dynamic crawls window opens at its stored place kept inside the work area, and as a
// window of the main window it stays in front of it.
TEST_F(ProgramFixture, DynamicCrawlsOpensInsideTheWorkAreaInFrontOfTheMainWindow)
{
    frmMain& w = startProgram();
    w.show();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    manager::ToolWindows tools;
    manager::MainCrawlWindows opener(w, tools);
    struct Case {
        const char* name;
        QString left, top;
        QPoint expected; // -1: anywhere inside
    };
    const Case cases[] = {
        {"the default (over the main window)", QString(), QString(), QPoint(-1, -1)},
        {"beyond the right and bottom", QStringLiteral("400000"), QStringLiteral("400000"), QPoint(-1, -1)},
        {"above and left of the screen", QStringLiteral("-30000"), QStringLiteral("-30000"), work.topLeft()},
        {"inside", QStringLiteral("1500"), QStringLiteral("1800"), QPoint(100, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.left.isEmpty()) {
            put(QStringLiteral("DynamicCrawl"), QStringLiteral("DynamicCrawlLeft"), c.left);
            put(QStringLiteral("DynamicCrawl"), QStringLiteral("DynamicCrawlTop"), c.top);
        }
        opener.OpenDynamicCrawl(QStringLiteral("127.0.0.41"));
        frmDynamicCrawl* crawls = tools.DynamicCrawl();
        ASSERT_NE(crawls, nullptr);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(work.contains(crawls->frameGeometry())) << rectText(crawls->frameGeometry());
        if (c.expected.x() >= 0 && work.contains(QRect(c.expected, crawls->frameGeometry().size()))) {
            EXPECT_EQ(crawls->frameGeometry().topLeft(), c.expected);
        }
        ASSERT_NE(crawls->windowHandle(), nullptr);
        EXPECT_EQ(crawls->windowHandle()->transientParent(), w.windowHandle());
        crawls->close();
    }
}

// Opened for the first time, the dynamic crawls window stands over the middle of the main
// window filling the screen, inside the screen, clear of the main window's menus and tool bar,
// at the screen sizes users have.
TEST_F(ProgramFixture, DynamicCrawlsOpensOverTheMainWindowOnEveryScreenSize)
{
    frmMain& w = startProgram();
    for (const QSize& size : testsupport::screenSizes()) {
        SCOPED_TRACE(size.width());
        QScreen* screen = testsupport::screenOfSize(size);
        ASSERT_NE(screen, nullptr);
        put(QStringLiteral("DynamicCrawl"), QStringLiteral("DynamicCrawlLeft"), QString());
        put(QStringLiteral("DynamicCrawl"), QStringLiteral("DynamicCrawlTop"), QString());
        w.setScreen(screen);
        w.setGeometry(screen->availableGeometry());
        w.show();
        QApplication::processEvents();
        manager::ToolWindows tools;
        manager::MainCrawlWindows opener(w, tools);
        opener.OpenDynamicCrawl(QStringLiteral("127.0.0.41"));
        frmDynamicCrawl* crawls = tools.DynamicCrawl();
        ASSERT_NE(crawls, nullptr);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QRect frame = crawls->frameGeometry();
        EXPECT_TRUE(screen->availableGeometry().contains(frame)) << rectText(frame);
        EXPECT_LE((frame.center() - w.frameGeometry().center()).manhattanLength(), 2) << rectText(frame);
        const QRect menus(w.menuBar()->mapToGlobal(QPoint()), w.menuBar()->size());
        const QRect bar(w.Toolbar1->mapToGlobal(QPoint()), w.Toolbar1->size());
        EXPECT_FALSE(frame.intersects(menus)) << rectText(menus);
        EXPECT_FALSE(frame.intersects(bar)) << rectText(bar);
        EXPECT_EQ(testsupport::layoutFaults(*crawls), QStringList());
        crawls->close();
        crawls->deleteLater();
        pumpDeletes();
    }
}

// The window manager keeps a window in front of the main window when its X window names the
// main window in WM_TRANSIENT_FOR: read with xprop under a virtual X server (the run starts
// itself under xvfb-run; without one the case is skipped).
TEST_F(ProgramFixture, DynamicCrawlsIsTransientForTheMainWindowInX)
{
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty() || xprop.isEmpty())
            GTEST_SKIP() << "xvfb-run or xprop is not installed";
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVANE_TEST_QPA"), QStringLiteral("xcb"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1366x768x24"),
                         QCoreApplication::applicationFilePath(),
                         QStringLiteral("--gtest_filter=ProgramFixture.DynamicCrawlsIsTransientForTheMainWindowInX")});
        ASSERT_TRUE(run.waitForFinished(2 * testsupport::kEventWaitMs));
        const QByteArray out = run.readAll();
        if (!out.contains("[ RUN      ]"))
            GTEST_SKIP() << "no virtual X server came up: " << out.left(400).toStdString();
        EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    frmMain& w = startProgram();
    w.show();
    manager::ToolWindows tools;
    manager::MainCrawlWindows opener(w, tools);
    opener.OpenDynamicCrawl(QStringLiteral("127.0.0.41"));
    frmDynamicCrawl* crawls = tools.DynamicCrawl();
    ASSERT_NE(crawls, nullptr);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    QProcess p;
    p.start(xprop, {QStringLiteral("-id"), QString::number(crawls->winId()), QStringLiteral("WM_TRANSIENT_FOR")});
    ASSERT_TRUE(p.waitForFinished(testsupport::kEventWaitMs));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    EXPECT_EQ(out, QStringLiteral("WM_TRANSIENT_FOR(WINDOW): window id # 0x%1").arg(quint64(w.winId()), 0, 16));
    crawls->close();
}

TEST_F(ProgramFixture, TextTeasersExitClosesItsChildWindow)
{
    frmMain& w = startProgram();
    w.openAnimText();
    auto* teasers = qobject_cast<frmAnimText*>(w.animTextWindow());
    ASSERT_NE(teasers, nullptr);
    ASSERT_EQ(children<frmAnimText>(), 1);
    const int before = int(w.mdiArea->subWindowList().size());
    teasers->Command7->click();
    pumpDeletes();
    EXPECT_EQ(w.animTextWindow(), nullptr);
    EXPECT_EQ(int(w.mdiArea->subWindowList().size()), before - 1);
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList())
        EXPECT_NE(sub->windowTitle(), QStringLiteral("Text Teasers"));
}

TEST_F(ProgramFixture, FirmwareWindowOpensOnceAndTicksTheExplorersUnits)
{
    frmMain& w = startProgram();
    w.mnuUpgradeFirmware->trigger();
    auto* tools = w.findChild<manager::frmFirmwareUpgrade*>();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_TRUE(tools->isWindow());
    // A dialog of the main window, which it stays in front of.
    EXPECT_EQ(tools->windowType(), Qt::Dialog);
    EXPECT_EQ(tools->parentWidget(), &w);
    ASSERT_NE(tools->windowHandle(), nullptr);
    EXPECT_EQ(tools->windowHandle()->transientParent(), w.windowHandle());
    w.button(QStringLiteral("FirmwareUpgrade"))->click();
    EXPECT_EQ(w.findChildren<manager::frmFirmwareUpgrade*>().size(), 1);
    EXPECT_EQ(tools->UnitsTree()->CheckedNodes()->Count(), 0);

    const manager::clsTreeNodePtr unit = ftp()->FTPTree()->TreeNodes().Item(kDefaultUnit);
    ftp()->RunNodeCommand(QStringLiteral("Upgrade Firmware"), unit);
    EXPECT_EQ(w.findChildren<manager::frmFirmwareUpgrade*>().size(), 1);
    ASSERT_EQ(tools->UnitsTree()->CheckedNodes()->Count(), 1);
    EXPECT_EQ(tools->UnitsTree()->CheckedNodes()->Item(1)->IPAddress(), kDefaultUnit);

    // Another units list closes it, since it holds units of the old one.
    QPointer<manager::frmFirmwareUpgrade> old = tools;
    w.explorer()->LoadUnitsList(state.AppDataFolder + QStringLiteral("/Units.xml"));
    pumpDeletes();
    EXPECT_TRUE(old.isNull());

    // Closing the main window closes it too, which keeps its place.
    w.mnuUpgradeFirmware->trigger();
    tools = w.findChild<manager::frmFirmwareUpgrade*>();
    ASSERT_NE(tools, nullptr);
    tools->move(forms::twipsToPixels(600), forms::twipsToPixels(900));
    w.close();
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(stored(QStringLiteral("FirmwareUpgrade"), QStringLiteral("FirmwareUpgradeLeft")), QStringLiteral("600"));
}

// Run by FirmwareUpgradeStaysInFrontUnderX on a virtual X display: what the window manager
// reads of the firmware window.
TEST_F(ProgramFixture, FirmwareWindowAsXSeesIt)
{
    if (qEnvironmentVariable("ORVANE_TEST_X").isEmpty())
        GTEST_SKIP() << "run by FirmwareUpgradeStaysInFrontUnderX";
    frmMain& w = startProgram();
    w.show();
    w.mnuUpgradeFirmware->trigger();
    auto* tools = w.findChild<manager::frmFirmwareUpgrade*>();
    ASSERT_NE(tools, nullptr);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(tools->winId()),
                                          QStringLiteral("WM_TRANSIENT_FOR"), QStringLiteral("_NET_WM_WINDOW_TYPE")});
    ASSERT_TRUE(xprop.waitForFinished(testsupport::kEventWaitMs));
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("WM_TRANSIENT_FOR(WINDOW): window id # 0x%1").arg(w.winId(), 0, 16)))
        << out.toStdString() << " main window 0x" << QString::number(w.winId(), 16).toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG"))) << out.toStdString();
}

TEST(ProgramX11, FirmwareUpgradeStaysInFrontUnderX)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "no Xvfb or xprop";
    // A display of its own, on a local socket only.
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(testsupport::kEventWaitMs));
    QByteArray number;
    QDeadlineTimer deadline(testsupport::kEventWaitMs);
    while (!number.contains('\n') && !deadline.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(200);
        number += server.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_TEST_QPA"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ORVANE_TEST_X"), QStringLiteral("1"));
    env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=ProgramFixture.FirmwareWindowAsXSeesIt")});
    const bool finished = run.waitForFinished(2 * testsupport::kEventWaitMs);
    if (!finished)
        run.kill();
    run.waitForFinished(testsupport::kEventWaitMs);
    server.kill();
    server.waitForFinished(testsupport::kEventWaitMs);
    ASSERT_TRUE(finished);
    const QString out = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test."))) << out.toStdString();
}

TEST_F(ProgramFixture, PlaylistWindowGoesWithTheExplorersDeviceManager)
{
    frmMain& w = startProgram();
    auto unit = manager::UnitsManager->GetUnitInfo(kDefaultUnit);
    ASSERT_TRUE(unit);
    const QStringList files{QStringLiteral("logo.ovl"), QStringLiteral("sound.wav")};
    panes().host().OpenCreatePlayList(files, unit);
    QPointer<manager::frmCreatePlayList> playlist = w.findChild<manager::frmCreatePlayList*>();
    ASSERT_TRUE(playlist);
    EXPECT_TRUE(playlist->isVisible());
    EXPECT_FALSE(playlist->isModal());
    EXPECT_EQ(playlist->FTPFiles(), files);
    EXPECT_EQ(playlist->FTPUnit(), unit);
    EXPECT_EQ(playlist->txtIP->text(), kDefaultUnit);

    // The explorer's close lets the device manager go, and the window with it.
    w.mnuFTPList->trigger();
    pumpDeletes();
    pumpDeletes();
    EXPECT_TRUE(playlist.isNull());
    // No explorer, no playlist window.
    panes().host().OpenCreatePlayList(files, unit);
    EXPECT_EQ(w.findChild<manager::frmCreatePlayList*>(), nullptr);
}

TEST_F(ProgramFixture, ClosingTheMainWindowClosesTheExplorerAndSavesTheSettings)
{
    frmMain& w = startProgram();
    w.show();
    // Unsaved units: Cancel keeps everything open.
    manager::UnitsManager->setDirtyUnitsFlag(true);
    box.script({forms::vbCancel});
    w.close();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Do you want to save the setting?")});
    EXPECT_TRUE(w.isVisible());
    ASSERT_NE(ftp(), nullptr);
    EXPECT_TRUE(manager::UnitsManager);
    pumpDeletes();
    ASSERT_NE(localPane(), nullptr); // every child as it was
    EXPECT_EQ(children<frmLocal>(), 1);

    // No: closes without saving the list, and saves the windows' places.
    const QByteArray before = [&] {
        QFile f(state.AppDataFolder + QStringLiteral("/Units.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    box.script({forms::vbNo});
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.explorer(), nullptr);
    EXPECT_FALSE(manager::UnitsManager);
    EXPECT_EQ(children<frmFTP>(), 0);
    EXPECT_FALSE(state.SettingsRegistry);
    for (const char* key : {"FTPLeft", "FTPTop", "FTPWidth", "FTPHeight", "TreeWidth", "MainLeft", "MainWidth"})
        EXPECT_FALSE(stored(QStringLiteral("Settings"), QLatin1String(key)).isEmpty()) << key;
    QFile after(state.AppDataFolder + QStringLiteral("/Units.xml"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(ProgramFixture, ScreenForTheReadme)
{
    const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "ORVANE_SCREENSHOT_DIR is not set";
    ASSERT_TRUE(QDir().mkpath(out));
    frmMain& w = startProgram();
    w.show();
    w.ArrangeDefaultLayout();
    w.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    // Three fake units, logged in, in the explorer's list.
    testpeers::FtpPeer peer(testpeers::bulkUnits(3));
    if (peer.start()) {
        deviceManager().setFtpPort(peer.port());
        for (int n = 1; n <= 3; ++n) {
            const QString ip = testpeers::unitAddress(n);
            auto unit = manager::makeUnitEntry(ip, QStringLiteral("Studio %1").arg(n), QStringLiteral("Orvane"),
                                               QStringLiteral("pw"));
            manager::UnitsManager->HardwareList()->Add(orvanetalun::clsEntryInfoPtr(unit), ip);
            manager::showAddedEntry(w.explorer()->UnitsViews(), unit, QString());
            manager::QueueLogin(deviceManager(), ip);
        }
        testpeers::waitUntil([&] { return deviceManager().ActiveConnections() == 3; }, testsupport::kEventWaitMs);
    }
    w.StartErrorFlashing();
    w.ErrTimer_Timer();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QString path = QDir(out).filePath(QStringLiteral("manager-main-window.png"));
    ASSERT_TRUE(w.grab().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";
}

// Pictures of the screen with the crawl editor before and after Send, and with a transfer's
// progress window before and after its failure (ORVANE_SCREENSHOT_DIR; on the screen it runs on).
TEST_F(ProgramFixture, ScreensOfTheToolWindows)
{
    const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "ORVANE_SCREENSHOT_DIR is not set";
    ASSERT_TRUE(QDir().mkpath(out));
    frmMain& w = startProgram();
    w.show();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString size = QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height());
    auto shoot = [&](const QString& name) {
        // A moment for the preview to move.
        QElapsedTimer moment;
        moment.start();
        while (moment.elapsed() < 1500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        const QString path = QDir(out).filePath(QStringLiteral("manager-%1-%2.png").arg(name, size));
        ASSERT_TRUE(screen->grabWindow(0).save(path));
        std::cout << "screenshot: " << path.toStdString() << "\n";
    };
    // A loopback unit where nothing answers.
    const QString ip = QStringLiteral("127.0.0.71");
    auto unit = manager::makeUnitEntry(ip, QStringLiteral("Studio 71"), QStringLiteral("Orvane"), QStringLiteral("pw"));
    manager::UnitsManager->HardwareList()->Add(orvanetalun::clsEntryInfoPtr(unit), ip);
    manager::showAddedEntry(w.explorer()->UnitsViews(), unit, QString());

    w.mnuSendCrawl->trigger();
    frmCrawlEditor* editor = frmCrawlEditor::Instance();
    ASSERT_NE(editor, nullptr);
    editor->txtEnterData->setPlainText(QStringLiteral("Breaking news: the crawl editor fits the screen."));
    orvanetalun::clsEntries picked;
    picked.Add(orvanetalun::clsEntryInfoPtr(unit), ip);
    editor->AddCrawlUnits(&picked);
    shoot(QStringLiteral("crawl-editor"));
    editor->cmdSend->click();
    shoot(QStringLiteral("crawl-editor-sent"));
    editor->Command1_Click();

    emit deviceManager().UploadProgress(ip, 40, 100);
    shoot(QStringLiteral("ftp-progress"));
    emit deviceManager().FTPError(ip, 3, QStringLiteral("426 Connection closed; transfer aborted."));
    shoot(QStringLiteral("ftp-progress-failed"));
}

// The first-run layout on the screen this process was started with (ORVANE_TEST_SCREEN, as
// LayoutFitsCommonScreens starts it): controls inside their parents and apart, the lists'
// columns at least their captions wide, Cascade keeping sizes, and the unit properties and
// firmware upgrade windows centred on the main window inside the work area.
TEST_F(ProgramFixture, LayoutOnTheGivenScreen)
{
    const QString wanted = qEnvironmentVariable("ORVANE_TEST_SCREEN");
    if (wanted.isEmpty())
        GTEST_SKIP() << "run by LayoutFitsCommonScreens";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height()), wanted);
    const QRect work = screen->availableGeometry();
    frmMain& w = startProgram();
    w.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    auto inside = [](const std::vector<QWidget*>& controls) {
        for (QWidget* c : controls) {
            SCOPED_TRACE(c->objectName().toStdString());
            EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry()));
            EXPECT_GT(c->width(), 0);
            EXPECT_GT(c->height(), 0);
            for (QWidget* other : controls)
                EXPECT_TRUE(other == c || !c->geometry().intersects(other->geometry()))
                    << other->objectName().toStdString();
        }
    };
    // The main window's frame on the work area; the children's frames inside the area they
    // live in, apart, with their controls inside them.
    frmLocal* local = localPane();
    auto onTheScreen = [&] {
        EXPECT_TRUE(work.contains(w.frameGeometry())) << rectText(w.frameGeometry()) << " in " << rectText(work);
        const QRect area = w.mdiArea->viewport()->rect();
        for (QWidget* child : {static_cast<QWidget*>(ftp()), static_cast<QWidget*>(local)}) {
            const QWidget* frame = manager::frameOf(child);
            EXPECT_TRUE(area.contains(frame->geometry()))
                << child->objectName().toStdString() << " " << rectText(frame->geometry()) << " in " << rectText(area);
        }
        EXPECT_FALSE(manager::frameOf(ftp())->geometry().intersects(manager::frameOf(local)->geometry()))
            << rectText(manager::frameOf(ftp())->geometry()) << " and "
            << rectText(manager::frameOf(local)->geometry());
        inside({ftp()->treevFTP, ftp()->lblFTPList, ftp()->listvFTP});
        inside({local->cmboLocal, local->foldervLocal, local->filevLocal});
        EXPECT_EQ(local->filevLocal->geometry().right(), local->rect().right());
        EXPECT_EQ(local->filevLocal->detailsView()->geometry(), local->filevLocal->rect());
    };
    {
        SCOPED_TRACE("first run");
        onTheScreen();
    }
    const QRect area = w.mdiArea->viewport()->rect();

    // The units list: each column two fifths of the list, never narrower than its caption.
    auto* details = ftp()->listvFTP->detailsView();
    for (int column = 0; column < 2; ++column) {
        const QString caption = details->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(details->columnWidth(column), details->header()->fontMetrics().horizontalAdvance(caption)) << column;
        EXPECT_GE(details->columnWidth(column), ftp()->listvFTP->width() * 2 / 5) << column;
    }

    // Cascade moves the children and keeps their sizes, as far as the area has room.
    std::map<QMdiSubWindow*, QSize> before;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList())
        before[sub] = sub->size();
    w.mnuCascade->trigger();
    QPoint last(-1, -1);
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList(QMdiArea::StackingOrder)) {
        EXPECT_TRUE(area.contains(sub->geometry()));
        EXPECT_EQ(sub->width(), std::min(before[sub].width(), area.width() - sub->x()));
        EXPECT_EQ(sub->height(), std::min(before[sub].height(), area.height() - sub->y()));
        EXPECT_GT(sub->pos().y(), last.y());
        last = sub->pos();
    }

    // Windows with no place of their own open centred on the main window.
    auto centred = [&](QWidget* window) {
        ASSERT_NE(window, nullptr);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_TRUE(work.contains(window->frameGeometry()));
        const QPoint off = window->frameGeometry().center() - w.frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 40) << off.x() << "," << off.y();
    };
    w.mnuUpgradeFirmware->trigger();
    centred(w.findChild<manager::frmFirmwareUpgrade*>());
    ftp()->ShowUnitProperties(kDefaultUnit);
    QWidget* properties = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmHardwareProperties") && top->isVisible())
            properties = top;
    centred(properties);

    // The crawl editor: inside the main window's area, its parts apart, and every control whole
    // inside its parent, at least as large as it needs to be usable.
    w.mnuSendCrawl->trigger();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    frmCrawlEditor* editor = frmCrawlEditor::Instance();
    ASSERT_NE(editor, nullptr);
    auto usable = [](QWidget* root) {
        for (QWidget* c : root->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c)
                                 || qobject_cast<QComboBox*>(c) || qobject_cast<QSlider*>(c)
                                 || qobject_cast<QToolBar*>(c);
            if (!control || !c->isVisibleTo(root) || c->parentWidget()->inherits("QToolBar")
                || c->parentWidget()->inherits("QComboBox")) // their own parts
                continue;
            SCOPED_TRACE(
                (c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName())
                    .toStdString()
                + " " + c->property("text").toString().toStdString());
            EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << rectText(c->geometry());
            const QRect inRoot(c->mapTo(root, QPoint(0, 0)), c->size());
            EXPECT_TRUE(root->rect().contains(inRoot)) << rectText(inRoot) << " in " << rectText(root->rect());
            const QSize needed = c->minimumSizeHint().expandedTo(c->minimumSize());
            EXPECT_GE(c->width(), std::min(needed.width(), c->maximumWidth())) << rectText(c->geometry());
            EXPECT_GE(c->height(), std::min(needed.height(), c->maximumHeight())) << rectText(c->geometry());
        }
    };
    {
        SCOPED_TRACE("crawl editor");
        const QWidget* frame = manager::frameOf(editor);
        EXPECT_TRUE(area.contains(frame->geometry())) << rectText(frame->geometry()) << " in " << rectText(area);
        inside(std::vector<QWidget*>{editor->CoolBar1, editor->CoolBar2, editor->txtEnterData, editor->tvUnits,
                                     editor->PicContainer, editor->stbarCrawl});
        usable(editor);
        // The text box, at least a few lines high, and the preview beneath it.
        EXPECT_GE(editor->txtEnterData->height(), 3 * editor->txtEnterData->fontMetrics().lineSpacing());
        EXPECT_GE(editor->PicContainer->height(), 40);
    }
    editor->Command1_Click();

    // A transfer's progress window: inside the work area, clear of the menus and the tool bar,
    // in front of the main window.
    emit deviceManager().UploadProgress(kDefaultUnit, 10, 100);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    {
        SCOPED_TRACE("FTP Progress");
        ASSERT_TRUE(ftp()->ProgressManager()->Progresses().ItemExists(kDefaultUnit));
        manager::frmProgress* progress = ftp()->ProgressManager()->Progresses().Item(kDefaultUnit)->window();
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->isVisible());
        EXPECT_TRUE(work.contains(progress->frameGeometry())) << rectText(progress->frameGeometry());
        for (QWidget* bar : std::initializer_list<QWidget*>{w.menuBar(), w.Toolbar1}) {
            const QRect global(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            EXPECT_FALSE(progress->frameGeometry().intersects(global)) << rectText(global);
        }
        ASSERT_NE(progress->windowHandle(), nullptr);
        EXPECT_EQ(progress->windowHandle()->transientParent(), w.windowHandle());
        usable(progress);
    }
    emit deviceManager().UploadComplete(kDefaultUnit);

    // Windows, Default position: the same on this screen.
    properties->close();
    w.mnuDefaultPostions->trigger();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    SCOPED_TRACE("default position");
    onTheScreen();
    // Where the work area has room, the window and the frames take the layout's own sizes.
    const QSize margins = w.frameGeometry().size() - w.size();
    if (work.height() - margins.height() >= forms::twipsToPixels(13325)) {
        EXPECT_EQ(w.size(), QSize(forms::twipsToPixels(14310), forms::twipsToPixels(13325)));
        EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(0, 0));
        EXPECT_EQ(manager::frameOf(ftp())->geometry(), forms::twipsToPixels(QRect(45, 5, 14040, 6075)));
        EXPECT_EQ(manager::frameOf(local)->geometry(), forms::twipsToPixels(QRect(45, 6095, 14040, 5610)));
    }

    // A unit's failure text stays readable in the status bar while another unit's files
    // move and succeed: the panel whole in the bar, apart from the others, the text shown
    // (cut short only with its whole text in the tool tip).
    {
        SCOPED_TRACE("status");
        const QString failure = QStringLiteral("Unit 127.0.0.9: Error Uploading file: LOGO.OVL - #552 Disk full. 0 "
                                               "of 1 files were stored.");
        emit deviceManager().FTPError(QStringLiteral("127.0.0.9"), 3, failure);
        for (int i = 1; i <= 45; ++i)
            emit deviceManager().UploadProgress(kDefaultUnit, i * 100, 4500);
        emit deviceManager().UploadComplete(kDefaultUnit);
        QApplication::processEvents();
        EXPECT_EQ(panel("sbStatus"), failure);
        EXPECT_EQ(w.StatusBar->IndicatorColor(), manager::ExplorerReports::Red);
        QWidget* status = w.FTPStatusBar->panelWidget(QStringLiteral("sbStatus"));
        ASSERT_NE(status, nullptr);
        auto* text = status->findChild<QLabel*>(QStringLiteral("text"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->isVisible());
        EXPECT_TRUE(w.rect().contains(QRect(status->mapTo(&w, QPoint(0, 0)), status->size())));
        for (const QString& key : w.FTPStatusBar->keys()) {
            QWidget* other = w.FTPStatusBar->panelWidget(key);
            EXPECT_TRUE(other == status || !other->geometry().intersects(status->geometry())) << key.toStdString();
        }
        EXPECT_TRUE(text->text() == failure || (text->text().endsWith(QChar(0x2026)) && text->toolTip() == failure))
            << text->text().toStdString();
        // At 1366 pixels and up the whole failure fits.
        EXPECT_EQ(text->text().toStdString(), failure.toStdString())
            << text->width() << " of " << w.width() << " needs " << text->fontMetrics().horizontalAdvance(failure);
    }
}

TEST(ProgramLayout, LayoutFitsCommonScreens)
{
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        bool passed = false;
        const QString out =
            testsupport::runOnScreenOfSize(size, QStringLiteral("ProgramFixture.LayoutOnTheGivenScreen"), &passed);
        EXPECT_TRUE(passed) << out.toStdString();
    }
}

// The program as main() starts it: a units list that cannot be made ends it after the
// fatal message, with no window left. The main window is on the screen by then: the
// explorer loads once it is.
TEST(ProgramStartup, AUnitsListThatCannotBeMadeEndsTheProgram)
{
    QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    QDir(data).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Orvane/Blendbench/Orvane TALUN Vova/Units.xml")));
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    manager::ManagerState state;
    {
        manager::Startup startup(state, manager::programLinks());
        int ends = 0;
        startup.onEnded = [&ends] { ++ends; };
        ASSERT_TRUE(startup.Main(QString()));
        EXPECT_TRUE(box.texts().isEmpty());
        ASSERT_TRUE(testsupport::pumpUntil([&] { return startup.ended(); }, testsupport::kEventWaitMs));
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Fatal Error: Units List could not be found or created.")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(startup.MainWindow(), nullptr);
        EXPECT_EQ(startup.Splash(), nullptr);
        // The program's lock went with it.
        QLockFile next(manager::Startup::lockFilePath());
        EXPECT_TRUE(next.tryLock(0));
    }
    manager::UnitsManager.reset();
    QDir(data).removeRecursively();
}

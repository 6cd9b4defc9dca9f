#pragma once
// A units explorer window on a private data folder and settings, with recording fakes of
// the main window, the crawl windows and the local files pane, and connections that record
// the steps queued on them without going on line.
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerDrops.h"
#include "manager/explorer/ExplorerHost.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include "library/clsOrvansRegistry.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QDialog>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace explorertest {

struct RecordingHost : manager::ExplorerHost {
    QString caption;
    bool ftpListChecked = false;
    QStringList saved;
    int closeMain = 0;
    QSize client{14040, 12150};
    QStringList debug;
    manager::LocalFilesSource* pane = nullptr;
    std::vector<QStringList> firmware; // the units' addresses, a list per opening
    QStringList playlistFiles;
    orvanetalun::clsEntryInfoPtr playlistUnit;
    int closeUnitWindows = 0;

    void setMainCaption(const QString& text) override { caption = text; }
    void setFTPListChecked(bool checked) override { ftpListChecked = checked; }
    void SaveListSettings(const QString& path) override
    {
        saved << path;
        if (manager::UnitsManager)
            manager::UnitsManager->SaveUnitsListToFile(path, manager::UnitsFileCurrent);
    }
    void closeMainWindow() override { ++closeMain; }
    QSize mainClientSizeTwips() const override { return client; }
    void WriteDebug(const QString& text) override { debug << text; }
    manager::LocalFilesSource* localPane() override { return pane; }
    void OpenFirmwareUpgrade(const orvanetalun::clsEntries& units) override { firmware.push_back(addresses(units)); }
    void OpenCreatePlayList(const QStringList& files, const orvanetalun::clsEntryInfoPtr& unit) override
    {
        playlistFiles = files;
        playlistUnit = unit;
    }
    void CloseUnitWindows() override { ++closeUnitWindows; }

    static QStringList addresses(const orvanetalun::clsEntries& units)
    {
        QStringList out;
        for (const auto& u : units)
            out << u->IPAddress();
        return out;
    }
};

struct RecordingCrawls : manager::CrawlWindowsOpener {
    std::vector<QStringList> editor;
    std::vector<QStringList> teasers;
    QStringList dynamic;
    int closed = 0;
    void OpenCrawlEditor(const orvanetalun::clsEntries& units) override
    {
        editor.push_back(RecordingHost::addresses(units));
    }
    void OpenTextTeasers(const orvanetalun::clsEntries& units) override
    {
        teasers.push_back(RecordingHost::addresses(units));
    }
    void OpenDynamicCrawl(const QString& ipAddress) override { dynamic << ipAddress; }
    void CloseCrawlEditor() override { ++closed; }
};

struct FakeLocalPane : manager::LocalFilesSource {
    QString folder;
    std::vector<Item> selected;
    QString LocalFolder() override { return folder; }
    std::vector<Item> SelectedItems() override { return selected; }
};

struct Step {
    QString ip;
    qint32 code;
    manager::clsActionPtr action;
};

// Connections that record each step queued on them and never go on line. The device manager
// sees them connected unless told otherwise, so that it adds no login of its own and the steps
// are the explorer's actions one for one; their own Status stays closed.
struct StepRecorder {
    std::vector<Step> steps;
    std::map<QString, qint32> states; // by address; absent: connected
    manager::ConnectionHooks hooks()
    {
        manager::ConnectionHooks h;
        h.start = [this](manager::clsFTPConnection& c) {
            const manager::clsActionPtr last = c.Actions().Item(c.Actions().Count());
            steps.push_back({c.IPAddress(), last->Action, last});
        };
        h.state = [this](manager::clsFTPConnection& c) {
            auto it = states.find(c.IPAddress());
            return it == states.end() ? qint32(manager::ConnectionConnected) : it->second;
        };
        return h;
    }
    std::vector<qint32> codesOf(const QString& ip) const
    {
        std::vector<qint32> out;
        for (const Step& s : steps)
            if (s.ip == ip)
                out.push_back(s.code);
        return out;
    }
};

// Drops payloads on the window's views the way a drop event does.
struct Dropper {
    manager::frmFTP& ftp;
    void onNode(const QString& key, QMimeData* data, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        std::unique_ptr<QMimeData> owned(data);
        QTreeWidgetItem* item = ftp.FTPTree()->node(manager::MakeControlKey(key));
        ASSERT_NE(item, nullptr) << key.toStdString();
        ftp.treevFTP->scrollToItem(item);
        const QPoint at = ftp.treevFTP->visualItemRect(item).center();
        ftp.FTPTree()->myTreeView_OLEDragDrop(owned.get(), Qt::NoButton, modifiers, at);
    }
    static QMimeData* files(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }
    static QMimeData* remoteRows() { return manager::MakeDragData(manager::kRemoteListName); }
};

struct UnitRow {
    QString address;
    QString name;
};

// A window on a private data folder. Units and groups are written into Units.xml before the
// window loads; the window then finds the file through Data/UnitsListPath.
class ExplorerWindowTest : public ::testing::Test {
protected:
    ExplorerWindowTest()
    {
        static int run = 0;
        settings->setAppName(QStringLiteral("ExplorerTest%1").arg(++run));
        QDir(data.path()).mkpath(QStringLiteral("Logs"));
        QDir(data.path()).mkpath(QStringLiteral("DailyLogs"));
        QDir(data.path()).mkpath(QStringLiteral("Temp"));
    }
    ~ExplorerWindowTest() override
    {
        window.reset();
        manager::UnitsManager.reset();
    }

    QString unitsFile() const { return QDir(data.path()).filePath(QStringLiteral("Units.xml")); }

    // Writes Units.xml with these units and groups (name -> member addresses) and points
    // Data/UnitsListPath at it.
    void writeUnits(const std::vector<UnitRow>& units, const std::vector<std::pair<QString, QStringList>>& groups = {})
    {
        manager::clsVirudeUnitsManager store;
        store.setPasswordCipher(manager::UnitPasswordCipher::fromSettings(*settings));
        for (const UnitRow& u : units)
            store.HardwareList()->Add(
                manager::makeUnitEntry(u.address, u.name, QStringLiteral("Orvane"), QStringLiteral("pw")), u.address);
        for (const auto& [name, members] : groups) {
            auto g = std::make_shared<manager::clsGroup>();
            g->setGroupName(name);
            for (const QString& m : members)
                g->MembersList().Add(m);
            store.Groups()->Add(g, name);
        }
        ASSERT_TRUE(store.SaveUnitsListToFile(unitsFile(), manager::UnitsFileCurrent));
        settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"), unitsFile());
    }

    manager::frmFTP::Setup setup()
    {
        manager::frmFTP::Setup s;
        s.host = &host;
        s.crawlWindows = &crawls;
        s.settings = settings;
        s.appDataFolder = data.path();
        s.programFolder = program.path();
        s.connectionHooks = recorder.hooks();
        s.showModal = [this](QDialog& d) { modalShown << QString::fromLatin1(d.metaObject()->className()); };
        return s;
    }

    // Makes and loads the window; false when the load asked the program to end.
    bool load(manager::frmFTP::Setup s)
    {
        window = std::make_unique<manager::frmFTP>(std::move(s));
        window->resize(900, 500);
        const bool loaded = window->Form_Load();
        window->show();
        return loaded;
    }
    bool load() { return load(setup()); }

    manager::frmFTP& ftp() { return *window; }
    manager::clsFTPTree& tree() { return *window->FTPTree(); }
    manager::clsFTPList& list() { return *window->FTPList(); }
    manager::clsTreeNodePtr node(const QString& key) { return tree().TreeNodes().Item(key); }
    QStringList rowKeys()
    {
        QStringList out;
        for (const auto& r : list().FTPListItems())
            out << r->Key();
        return out;
    }
    // A connection stored under the address, as a login leaves one.
    manager::clsFTPConnectionPtr connect(const QString& ip)
    {
        auto c = manager::clsFTPConnection::create(window->DeviceManager()->LogFilesFolder());
        c->setIPAddress(ip);
        // Add takes the object from the variable it is given and returns it.
        return window->DeviceManager()->FTPConnections().Add(c, ip);
    }

    QTemporaryDir data;
    QTemporaryDir program;
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    RecordingHost host;
    RecordingCrawls crawls;
    FakeLocalPane pane;
    StepRecorder recorder;
    QStringList modalShown;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    std::unique_ptr<manager::frmFTP> window;
};

// A window on the live engine whose one unit is played by a fake unit of tests/peers, started
// once per suite. A suite names its unit in SetUpTestSuite: startUnit(address).
class ExplorerOnFakeUnit : public ExplorerWindowTest {
protected:
    static void startUnit(const QString& address)
    {
        testpeers::FtpUnit u;
        u.address = address;
        startUnit(u);
    }
    static void startUnit(const testpeers::FtpUnit& u)
    {
        testpeers::FtpPeerOptions o;
        o.units.push_back(u);
        peer_ = testpeers::startedPeer(o);
        address_ = u.address;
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
        writeUnits({{ip, QStringLiteral("Unit ") + ip.section(u'.', 3)}});
        auto s = setup();
        s.connectionHooks.reset();
        s.ftpPort = peer_->port();
        ASSERT_TRUE(load(std::move(s)));
    }
    void TearDown() override
    {
        if (peer_ && window && window->DeviceManager()) {
            manager::QueueLogout(*window->DeviceManager(), ip);
            testpeers::waitUntil([&] { return window->DeviceManager()->FTPConnections().Count() == 0; },
                                 testsupport::kEventWaitMs);
        }
    }

    static inline testpeers::FtpPeer* peer_ = nullptr;
    static inline QString address_;
    const QString ip = address_;
};

} // namespace explorertest

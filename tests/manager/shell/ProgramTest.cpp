// The main window as the program puts it together: the real units explorer, options,
// crawl editor, firmware upgrade and playlist windows behind its menus and tool bar.
#include "tests/manager/shell/ShellFixture.h"

#include "manager/crawls/frmAnimText.h"
#include "manager/crawls/frmCrawlEditor.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "manager/shell/ExplorerAdapters.h"
#include "manager/shell/frmOptions.h"
#include "manager/shell/modMain.h"
#include "manager/units/clsCheckedTree.h"
#include "manager/units/frmAddHardware.h"
#include "manager/units/frmCreatePlayList.h"
#include "manager/units/frmFirmwareUpgrade.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <iostream>

using manager::ExplorerWindows;
using manager::frmFTP;
using orvanetalun::eEntryType;

namespace {

const QString kDefaultUnit = QStringLiteral("192.168.0.100"); // of the default units list; never dialled here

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
    const manager::clsTreeNodePtr unit =
        ftp()->FTPTree()->TreeNodes().Item(kDefaultUnit);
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

TEST_F(ProgramFixture, FirmwareWindowOpensOnceAndTicksTheExplorersUnits)
{
    frmMain& w = startProgram();
    w.mnuUpgradeFirmware->trigger();
    auto* tools = w.findChild<manager::frmFirmwareUpgrade*>();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_TRUE(tools->isWindow());
    w.button(QStringLiteral("FirmwareUpgrade"))->click();
    EXPECT_EQ(w.findChildren<manager::frmFirmwareUpgrade*>().size(), 1);
    EXPECT_EQ(tools->UnitsTree()->CheckedNodes()->Count(), 0);

    const manager::clsTreeNodePtr unit =
        ftp()->FTPTree()->TreeNodes().Item(kDefaultUnit);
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
    w.StartErrorFlashing();
    w.ErrTimer_Timer();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QString path = QDir(out).filePath(QStringLiteral("manager-main-window.png"));
    ASSERT_TRUE(w.grab().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";
}

// The program as main() starts it: a units list that cannot be made ends it after the
// fatal message, with no window left.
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
        EXPECT_FALSE(startup.Main(QString()));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Fatal Error: Units List could not be found or created.")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(startup.MainWindow(), nullptr);
    }
    manager::UnitsManager.reset();
    QDir(data).removeRecursively();
}

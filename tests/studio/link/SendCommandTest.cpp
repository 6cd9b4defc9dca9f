// The send command's link choice, the pick of a logo file, and the link's
// share of the product-series mode.
#include "studio/link/SendCommand.h"
#include "studio/link/LinkSettings.h"
#include "studio/link/UsbDevices.h"
#include "tests/studio/link/LinkTestSupport.h"
#include "tests/studio/link/NetLinkTestSupport.h"
#include "tests/studio/link/TransferTestSupport.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace linktest;
using namespace unitlink;

namespace {

// Stands in for the main window during a pick of a logo file: it hands back the answer a test has
// set and records each request, so the test can check both what was asked and what was left alone.
class FakePick : public PickHost {
public:
    std::optional<QString> ShowOpenDialog(const QString& filter, const QString& name, const QString& title) override
    {
        asked = QStringList{filter, name, title};
        return answer;
    }
    void SetPreviewFramesVisible(bool v) override { framesVisible = v; }
    void ClearLogoDetails() override { ++cleared; }
    void CheckFileType(const QString& kind) override { checkedKind = kind; }
    void RememberLoadFolder(qint16) override { remembered = true; }
    void SetSerialSettings(const QString& s) override { serialSettings = s; }
    void LoadLogoFile() override
    {
        ++loads;
        // The flag is only ever raised here, never lowered. After a failed read it is therefore
        // false only if the pick itself cleared it before loading.
        if (state && readSucceeds)
            state->LogoFileLoaded = true;
    }
    void ResetCheckList() override { ++checkListResets; }

    StudioState* state = nullptr;
    // Empty stands for a cancelled dialog, which is also the state before a test sets a path.
    std::optional<QString> answer;
    bool readSucceeds = true;
    QStringList asked;
    bool framesVisible = true;
    int cleared = 0;
    QString checkedKind;
    bool remembered = false;
    QString serialSettings;
    int loads = 0;
    int checkListResets = 0;
};

// Joins the send command to fakes for the dialogs, the remote menus and the progress window, with
// a readable file on disk. LogoFileLoaded is not set here, so each test that wants a real send has
// to set it.
class SendFixture : public LinkFixture {
protected:
    SendFixture()
        : transfer(state, *link, timers, view, remote, host, progress, nullptr),
          send(state, *link, view, remote, transfer)
    {
        EXPECT_TRUE(dir.isValid());
        state.AppDataFolder = dir.path();
        pick.state = &state;
        send.setPickHost(&pick);
        // A send opens its file at the press: the dialog names one that can be read.
        remote.dialogFileName = dir.filePath(QStringLiteral("LOGO1.BIN"));
        QFile f(remote.dialogFileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a logo, sent as it is");
    }
    QTemporaryDir dir;
    netlinktest::FakeRemoteView remote;
    transfertest::FakeHost host;
    transfertest::FakeProgress progress;
    LogoTransfer transfer;
    SendCommand send;
    FakePick pick;
};

} // namespace

TEST_F(SendFixture, SendWithNoLogoLeavesThePacketLogAsItWas)
{
    // The log holds the last send's record; a send with nothing to send, over
    // any link, touches no file.
    const QString log = dir.filePath(QStringLiteral("Out.bin"));
    struct Case {
        const char* link;
        bool remoteOn, ftpOn, usbOn;
    };
    // One row for each link the command can choose. Serial has no switch of its own: it is what
    // remains when the other three are off.
    const Case cases[] = {{"serial", false, false, false},
                          {"usb", false, false, true},
                          {"tcp", true, false, false},
                          {"ftp", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // A known filler of 100 bytes: a log that was truncated, appended to or rewritten
            // would no longer read back the same.
            f.write(QByteArray(100, 'x'));
        }
        remote.remoteChecked[RemoteMenu::Remote] = c.remoteOn;
        remote.remoteChecked[RemoteMenu::FTP] = c.ftpOn;
        view.SetMenuChecked(LinkMenu::OverDrive, c.usbOn);
        send.btnSendCommand_Click();
        EXPECT_EQ(view.StatusText(3), QStringLiteral("Logo Not Selected"));
        // The log has to be closed as well as unchanged, since an open one could still be written
        // to later.
        EXPECT_FALSE(link->packetLog().isOpen());
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(100, 'x'));
        EXPECT_FALSE(comm.PortOpen());
        EXPECT_TRUE(view.sendEnabled);
    }

    // A serial send of a logo starts a new record in the data folder's log.
    remote.remoteChecked[RemoteMenu::Remote] = false;
    // The last case left FTP ticked, and the command would choose it over serial, so all three
    // switches are cleared before the serial part.
    remote.remoteChecked[RemoteMenu::FTP] = false;
    view.SetMenuChecked(LinkMenu::OverDrive, false);
    state.LogoFileLoaded = true;
    // Port 0 is no valid port, so the send stops before any packet goes out. What can still be
    // seen is its preparation: the error count of 3 back at 0, and the log emptied of the 100
    // bytes from the last case.
    state.CurrentComPort = 0;
    link->protocol().ErrorCount = 3;
    send.btnSendCommand_Click();
    EXPECT_EQ(link->protocol().ErrorCount, 0);
    EXPECT_EQ(QFileInfo(log).size(), 0);
    EXPECT_EQ(SendCommand::PacketLogPath(state), log);
}

// A refused serial send has to undo its own start: the log closed again, Send enabled for another
// try, and the connection timer not running.
TEST_F(SendFixture, SerialWithoutAValidPortSaysOpenComPortFirst)
{
    state.LogoFileLoaded = true;
    state.CurrentComPort = 0;
    send.btnSendCommand_Click();
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Open Com Port First"));
    EXPECT_FALSE(link->packetLog().isOpen());
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_FALSE(timers.timeComCon->isActive());
}

TEST_F(SendFixture, UsbModeLeavesTheSerialPortAlone)
{
    state.LogoFileLoaded = true;
    view.checked[LinkMenu::OverDrive] = true;
    send.btnSendCommand_Click();
    EXPECT_FALSE(comm.PortOpen());
    // No USB library: the start ends with the USB close, and Send can be pressed again.
    EXPECT_EQ(view.StatusText(1), QStringLiteral("USB Port Closed 17"));
    EXPECT_TRUE(view.sendEnabled);
}

// With both menus ticked only one link may run. Send staying disabled tells this outcome from the
// serial and USB starts above that fail, as both of those end with it enabled.
TEST_F(SendFixture, RemoteWinsOverFtp)
{
    remote.remoteChecked[RemoteMenu::Remote] = true;
    remote.remoteChecked[RemoteMenu::FTP] = true;
    state.LogoFileLoaded = true;
    send.btnSendCommand_Click();
    EXPECT_FALSE(view.sendEnabled);
    EXPECT_FALSE(link->packetLog().isOpen());
}

TEST_F(SendFixture, PickEnablesSendOnlyAfterAFullReadBack)
{
    pick.answer = dir.filePath(QStringLiteral("LOGO.OVL"));
    send.bPreSel_Click();
    EXPECT_EQ(pick.asked, QStringList({QStringLiteral("Orvane Logo(OVL)|*.ovl"), dir.path() + QStringLiteral("//*.ovl"),
                                       QStringLiteral("Load OVL")})
                              .replaceInStrings("//", "/"));
    EXPECT_EQ(pick.checkedKind, QStringLiteral("OVL"));
    EXPECT_EQ(pick.serialSettings, QStringLiteral("9600,n,8,2"));
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_EQ(remote.elapsed, QStringLiteral("Elapsed Time = 00:00:00"));
    EXPECT_EQ(pick.checkListResets, 1);

    // A failed read-back afterwards leaves nothing ready to send.
    pick.readSucceeds = false;
    // The first pick left LogoFileLoaded true, so this one must drop the old logo before it reads.
    // Otherwise the earlier success would keep Send enabled for a file that failed.
    send.bPreSel_Click();
    EXPECT_FALSE(state.LogoFileLoaded);
    EXPECT_FALSE(view.sendEnabled);

    // Cancelled: send disabled, preview emptied, check list untouched.
    pick.answer.reset();
    // The failed read has already disabled Send. It is raised by hand so that the cancelled pick
    // can be seen to lower it.
    view.sendEnabled = true;
    send.bPreSel_Click();
    EXPECT_FALSE(view.sendEnabled);
    EXPECT_FALSE(pick.framesVisible);
    EXPECT_EQ(pick.cleared, 1);
    // One reset came from the good pick and one from the failed read. The cancelled pick adds
    // none, so the count stays at 2.
    EXPECT_EQ(pick.checkListResets, 2);
}

// ---- product series ----

namespace {

// Holds the USB menu entries and the caption of the switch. The caption names what a click would
// do next, so DisableCaption means that USB is on and EnableCaption that it is off.
class FakeUsbMenus : public UsbMenuView {
public:
    QList<UsbMenuEntry> UsbEntries() const override { return entries; }
    void SetUsbEntries(const QList<UsbMenuEntry>& e) override { entries = e; }
    QString DisUsbCaption() const override { return caption; }
    void SetDisUsbCaption(const QString& c) override { caption = c; }
    QList<UsbMenuEntry> entries{UsbMenuEntry{QStringLiteral("USB"), {}, false, false}};
    QString caption = UsbDevices::DisableCaption;
};

// Runs the series switch over the real settings and USB device code, with only the views and the
// USB backend faked. Members are built in the order they are declared, so backend, settings and
// menus must stay above devices, and devices above series, which take references to them.
class SeriesFixture : public LinkFixture {
protected:
    SeriesFixture()
        : settings(state, comm, view, remote), devices(state, *link, view, menus, settings, &backend),
          series(state, settings, remote, devices)
    {
        // One unit on the first device path, in place before a series change turns USB on.
        backend.devices[UsbDevices::DevicePath(1)] = QStringLiteral("Unit");
    }
    QString setting(const char* section, const char* key)
    {
        return state.SettingsRegistry->GetSetting(QString::fromLatin1(section), QString::fromLatin1(key));
    }
    usb::FakeUsbBackend backend;
    netlinktest::FakeRemoteView remote;
    LinkSettings settings;
    FakeUsbMenus menus;
    UsbDevices devices;
    SeriesModeLink series;
};

} // namespace

TEST_F(SeriesFixture, SwitchesFtpAndUsbWithTheSeries)
{
    // 7200 with FTP on: FTP off and remembered, USB on again.
    remote.remoteChecked[RemoteMenu::FTP] = true;
    menus.caption = UsbDevices::EnableCaption;
    // The first argument is the series, 1 for 7200 and 0 for 7300. The second is true for a choice
    // from the menu and false at start-up.
    series.Apply(1, true);
    EXPECT_FALSE(remote.IsRemoteMenuChecked(RemoteMenu::FTP));
    EXPECT_EQ(setting("File", "FTP"), QStringLiteral("0"));
    // The second half of the test rests on this stored "1": it is what tells the later change to
    // 7300 to bring FTP back.
    EXPECT_EQ(setting("Settings", "FTPWasOn"), QStringLiteral("1"));
    EXPECT_EQ(menus.caption, UsbDevices::DisableCaption);
    EXPECT_TRUE(view.IsMenuChecked(LinkMenu::OverDrive));

    // 7300 from the menu: FTP back on, USB off.
    series.Apply(0, true);
    EXPECT_TRUE(remote.IsRemoteMenuChecked(RemoteMenu::FTP));
    EXPECT_EQ(setting("File", "FTP"), QStringLiteral("1"));
    EXPECT_EQ(menus.caption, UsbDevices::EnableCaption);
    EXPECT_FALSE(view.IsMenuChecked(LinkMenu::OverDrive));
}

TEST_F(SeriesFixture, StartUpNeverTurnsFtpOn)
{
    // The same stored "1" that brings FTP back after a choice from the menu. Only the false passed
    // to Apply differs, so it alone must hold FTP off, while USB is still switched off as usual.
    state.SettingsRegistry->SaveSetting(QStringLiteral("Settings"), QStringLiteral("FTPWasOn"), QStringLiteral("1"));
    series.Apply(0, false);
    EXPECT_FALSE(remote.IsRemoteMenuChecked(RemoteMenu::FTP));
    EXPECT_EQ(menus.caption, UsbDevices::EnableCaption);
}

// The main window's messages say what happened: an FTP unit that does not
// answer, a TCP unit that refuses the connection, a slate that cannot be
// printed; and status panel 4 holds nothing of the link used before.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/link/FtpRemoteSend.h"
#include "studio/link/NetworkDiagnostics.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/shell/StatusPanels.h"

#include "common/logofile/LogoFile.h"
#include "tests/common/logofile/SampleLogo.h"
#include "tests/emulator/UnitEmulator.h"
#include "tests/peers/FtpPeer.h"
#include "tests/peers/SinkPeer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

const QString UsbDevice = QStringLiteral("\\\\.\\KtUSB1-003");

class LinkMessages : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        put("Settings", "NetworkDiagnosis", "0");
        usb->devices.insert(UsbDevice, QStringLiteral("Unit A"));
    }
    std::unique_ptr<frmStart> startWindow()
    {
        auto w = std::make_unique<frmStart>();
        w->setUsbLibrary(std::move(usbOwned));
        w->Form_Load();
        w->show();
        w->finishStart();
        return w;
    }
    void useAddress(frmStart& w, const QString& address)
    {
        const QStringList parts = address.split(u'.');
        for (int i = 0; i < 4; ++i)
            w.tIP[size_t(i)]->setText(parts[i]);
    }
    void pickLogo(frmStart& w)
    {
        const QString path = dir.filePath(QStringLiteral("LOGO1.OVL"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(logofile::serializeLogoFile(sample::plainStill(8, 16)));
        f.close();
        dialogs.answerFile(path);
        w.bPreSel->click();
        ASSERT_TRUE(w.state().LogoFileLoaded);
    }
    static quint16 freePort()
    {
        QTcpServer s;
        EXPECT_TRUE(s.listen(QHostAddress::LocalHost));
        return s.serverPort(); // closed again: nothing listens there
    }

    std::unique_ptr<usb::FakeUsbBackend> usbOwned = std::make_unique<usb::FakeUsbBackend>();
    usb::FakeUsbBackend* usb = usbOwned.get();
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    QTemporaryDir dir;
};

} // namespace

// An FTP send to a unit that never greets and to an address where nothing
// listens: the message, the network status text and the log line name the
// address and say that no unit answered.
TEST_F(LinkMessages, AnFtpSendThatNobodyAnswersSaysSo)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent unit" : "nothing listening");
        box_.clear();
        testpeers::FtpPeerOptions o;
        o.mode = QStringLiteral("silent");
        testpeers::FtpPeer peer(o);
        auto w = startWindow();
        if (!w->mnuFTP->isChecked())
            w->mnuFTP->trigger();
        useAddress(*w, QStringLiteral("127.0.0.1"));
        if (silent) {
            ASSERT_TRUE(peer.start());
            w->ftpRemoteSend().setFtpPort(peer.port());
        } else {
            w->ftpRemoteSend().setFtpPort(freePort());
        }
        w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
        ASSERT_NO_FATAL_FAILURE(pickLogo(*w));
        w->btnSendCommand->click();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !box_.calls().empty(); }, testsupport::kEventWaitMs));
        const QString expected =
            QStringLiteral("Unknown hardware detected at IP address 127.0.0.1. No unit answered at 127.0.0.1.");
        EXPECT_EQ(box_.last().request.text, expected) << box_.texts().join(u'|').toStdString();
        EXPECT_EQ(w->txtNetworkStatus->text(), expected) << w->txtNetworkStatus->text().toStdString();
        EXPECT_TRUE(w->btnSendCommand->isEnabled());
    }
}

// The network panel's check asks the unit as the chosen link talks to it: a
// unit in another process that takes TCP connections and speaks no FTP is
// ready for the TCP link, and unknown hardware for the FTP link; with nothing
// at the TCP link's port, no unit answered. The unit sees no block.
TEST_F(LinkMessages, TheNetworkCheckAsksTheUnitOverTheChosenLink)
{
    const QString unknown =
        QStringLiteral("Unknown hardware detected at IP address 127.0.0.1. No unit answered at 127.0.0.1.");
    struct Case {
        const char* name;
        bool tcpLink;
        bool unitListens;
        QString status;
        const char* icon;
    };
    const Case cases[] = {
        {"TCP link, a TCP unit", true, true, QStringLiteral("Orvane Hardware Status: Ready"), "Network OK"},
        {"TCP link, nothing at its port", true, false, unknown, "No Network"},
        {"FTP link, a TCP unit", false, true, unknown, "No Network"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("Settings", "NetworkDiagnosis", "0");
        testpeers::SinkPeer unit;
        ASSERT_TRUE(unit.startWith(1000, {QStringLiteral("--no-progress")}));
        auto w = startWindow();
        QAction* link = c.tcpLink ? w->mnuRemote : w->mnuFTP;
        if (!link->isChecked())
            link->trigger();
        ASSERT_EQ(w->mnuRemote->isChecked(), c.tcpLink);
        w->tcpRemoteSend().setRemotePort(c.unitListens ? unit.port() : freePort());
        w->ftpRemoteSend().setFtpPort(unit.port());
        useAddress(*w, QStringLiteral("127.0.0.1"));
        put("Settings", "NetworkDiagnosis", "1");
        w->cmdOK[2]->click();
        ASSERT_TRUE(
            testsupport::pumpUntil([&] { return !w->networkDiagnostics().Running(); }, testsupport::kEventWaitMs));
        EXPECT_EQ(w->txtNetworkStatus->text(), c.status) << w->txtNetworkStatus->text().toStdString();
        EXPECT_EQ(w->imgNetwork->toolTip(), QLatin1String(c.icon));
        if (c.tcpLink && c.unitListens) {
            ASSERT_TRUE(testsupport::pumpUntil([&] { return unit.done(); }, testsupport::kEventWaitMs));
            EXPECT_EQ(unit.result().bytes, 0);
        }
    }
}

// A TCP unit that refuses: the state message without a doubled blank, then
// the reason the connection gave.
TEST_F(LinkMessages, ARefusedTcpConnectionSaysWhy)
{
    auto w = startWindow();
    w->mnuRemote->trigger();
    useAddress(*w, QStringLiteral("127.0.0.1"));
    w->tcpRemoteSend().setRemotePort(freePort());
    ASSERT_NO_FATAL_FAILURE(pickLogo(*w));
    w->btnSendCommand->click();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !box_.calls().empty(); }, testsupport::kEventWaitMs));
    EXPECT_EQ(box_.last().request.text, QStringLiteral("TCP State Error  9. Please try again!\n\nConnection refused"));
    EXPECT_TRUE(w->btnSendCommand->isEnabled());
}

// Print Slate to a print file that cannot be made, and to the default printer
// of a machine without one: the message, then why.
TEST_F(LinkMessages, PrintSlateThatFailsSaysWhy)
{
    auto w = startWindow();
    w->selectView(1);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString target = dir.filePath(QStringLiteral("no/such/folder/slate.pdf"));
    printer.setOutputFileName(target);
    w->slatePrinter = &printer;
    w->mnuPrtS->trigger();
    ASSERT_EQ(box_.calls().size(), 1u);
    EXPECT_EQ(box_.last().request.text, QStringLiteral("The slate could not be printed.\n\nThe print file ") + target
                                            + QStringLiteral(" could not be opened."));
    EXPECT_FALSE(QFile::exists(target));

    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    box_.clear();
    w->slatePrinter = nullptr;
    w->mnuPrtS->trigger();
    ASSERT_EQ(box_.calls().size(), 1u);
    EXPECT_EQ(box_.last().request.text, QStringLiteral("The slate could not be printed.\n\nNo printer is installed."))
        << box_.last().request.text.toStdString();
}

// An FTP send leaves "Store Sent ..." in panel 4; switching to the TCP link clears it.
TEST_F(LinkMessages, PanelFourIsClearedWhenTheLinkChangesAfterAnFtpSend)
{
    testpeers::FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    testpeers::FtpPeer peer(o);
    ASSERT_TRUE(peer.start());
    auto w = startWindow();
    w->mnuFTP->trigger();
    useAddress(*w, QStringLiteral("127.0.0.1"));
    w->ftpRemoteSend().setFtpPort(peer.port());
    holdUnitCheck(*w);
    w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
    ASSERT_NO_FATAL_FAILURE(pickLogo(*w));
    w->btnSendCommand->click();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !box_.calls().empty(); }, testsupport::kEventWaitMs));
    ASSERT_TRUE(w->sbStatus->panelText(4).startsWith(QStringLiteral("Store Sent ")))
        << w->sbStatus->panelText(4).toStdString();
    w->mnuRemote->trigger();
    ASSERT_TRUE(w->mnuRemote->isChecked());
    EXPECT_EQ(w->sbStatus->panelText(4), QString());
}

// Every menu item that chooses a link clears panel 4; the handshake item does not.
TEST_F(LinkMessages, EveryLinkChoiceClearsPanelFour)
{
    // Two serial ports the start-up finds, on unit emulators.
    emu::UnitEmulator units[2];
    for (int n = 0; n < 2; ++n) {
        QString error;
        ASSERT_TRUE(units[n].open(&error)) << error.toStdString();
        store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM%1").arg(n + 1), units[n].slavePath());
    }
    for (const char* series : {"7300", "7200"}) {
        SCOPED_TRACE(series);
        put("Settings", "Platform", series);
        usbOwned = std::make_unique<usb::FakeUsbBackend>();
        usbOwned->devices.insert(UsbDevice, QStringLiteral("Unit A"));
        auto w = startWindow();
        std::vector<std::pair<const char*, QAction*>> roads{
            {"Com2", w->mnuCom[1]}, {"Com1", w->mnuCom[0]}, {"Remote", w->mnuRemote}};
        if (w->mnuFTP->isEnabled())
            roads.emplace_back("FTP", w->mnuFTP);
        if (!w->mnuUSB.empty() && w->mnuUSB[0]->isEnabled())
            roads.emplace_back("USB1", w->mnuUSB[0]);
        roads.emplace_back("Remote again", w->mnuRemote);
        EXPECT_EQ(roads.size(), 5u); // FTP in the 7300 series, USB in the 7200 series
        for (const auto& [name, item] : roads) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(item->isEnabled());
            w->SetStatusText(4, QStringLiteral("Store Sent /earlier/LOGO1.OVL"));
            item->trigger();
            EXPECT_EQ(w->sbStatus->panelText(4), QString());
        }
        w->SetStatusText(4, QStringLiteral("Error Count: 3"));
        box_.clear();
        w->mnuFlow->trigger();
        EXPECT_EQ(w->sbStatus->panelText(4), QStringLiteral("Error Count: 3"));
    }
}

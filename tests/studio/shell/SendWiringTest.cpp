// The main window sends logos and fills its network panel: the pick and send
// buttons against the unit emulator on a pseudo-terminal and against the fake
// USB backend, the product-series switch, and the network diagnostics.
#include "studio/link/FtpRemoteSend.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/link/UnitLink.h"
#include "tests/studio/shell/ShellFixture.h"

#include "common/logofile/LogoFile.h"
#include "platform/net/NetworkInfo.h"
#include "platform/serial/SerialComm.h"
#include "studio/link/frmProgress.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/frmCheckList.h"
#include "tests/common/logofile/LargeLogo.h"
#include "tests/common/logofile/SampleLogo.h"
#include "tests/emulator/UnitPeer.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

const QString UsbDevice = QStringLiteral("\\\\.\\KtUSB1-003");

bool pump(const std::function<bool()>& done)
{
    return testsupport::pumpUntil(done);
}

class SendWiring : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        put("Settings", "NetworkDiagnosis", "0");
        usb->devices.insert(UsbDevice, QStringLiteral("Unit A"));
    }

    // The window on a fake USB backend, started.
    std::unique_ptr<frmStart> startWindow()
    {
        auto w = std::make_unique<frmStart>();
        w->setUsbLibrary(std::move(usbOwned));
        w->Form_Load();
        w->show();
        w->finishStart();
        return w;
    }

    // A logo file as the writers make it, chosen with the pick button.
    void pickLogo(frmStart& w)
    {
        path = dir.filePath(QStringLiteral("LOGO1.OVL"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(logofile::serializeLogoFile(sample::plainStill(8, 16)));
        f.close();
        dialogs.answerFile(path);
        w.bPreSel->click();
        ASSERT_TRUE(w.state().LogoFileLoaded);
        logo = testsupport::readFile(path);
    }

    std::unique_ptr<usb::FakeUsbBackend> usbOwned = std::make_unique<usb::FakeUsbBackend>();
    usb::FakeUsbBackend* usb = usbOwned.get();
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    QTemporaryDir dir;
    QString path;
    QByteArray logo;
    QByteArray received; // the logo data the fake USB unit took
};

} // namespace

TEST_F(SendWiring, PickAndSendOverTheSerialLinkToTheUnit)
{
    // The unit answers in a process of its own, within the link's real time limits however
    // busy the window's thread is.
    emu::UnitPeer unit;
    ASSERT_TRUE(unit.start());
    store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
    auto w = startWindow();
    holdPortCheck(*w);
    // The start-up found the port and ticked it.
    EXPECT_TRUE(w->mnuCom[0]->isChecked());
    EXPECT_FALSE(w->mnuCom[1]->isEnabled());

    pickLogo(*w);
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].title, QStringLiteral("Load OVL"));
    EXPECT_EQ(dialogs.fileRequests()[0].filter, QStringLiteral("Orvane Logo(OVL)|*.ovl"));
    EXPECT_EQ(w->state().CurrentFilePath, QStringLiteral("LOGO1"));
    EXPECT_TRUE(w->btnSendCommand->isEnabled());
    EXPECT_EQ(w->checkList().value(6), 1);

    w->btnSendCommand->click();
    EXPECT_FALSE(w->btnSendCommand->isEnabled());
    unit.startSession();
    ASSERT_TRUE(pump([&] { return !box_.calls().empty(); }));
    EXPECT_EQ(box_.last().request.text, QStringLiteral("Logo File LOGO1 Transferred."));

    QByteArray request(1, char(22));
    request += QByteArray("LOGO1") + QByteArray(1, '\0') + QByteArray(10, char(0xFF));
    for (int shift = 24; shift >= 0; shift -= 8)
        request += char((logo.size() >> shift) & 0xFF);
    request += '\0';
    const std::optional<emu::UnitReport> got = unit.report();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->transferRequest.toHex(' '), request.toHex(' '));
    EXPECT_EQ(got->logoBytes, logo.size());
    EXPECT_EQ(got->logoSha256, QCryptographicHash::hash(logo, QCryptographicHash::Sha256));
    EXPECT_EQ(got->packs, (logo.size() + 255) / 256);
    // The link closed; the progress window is down and the window takes input again.
    EXPECT_FALSE(w->MSComm1().PortOpen());
    EXPECT_FALSE(w->progressWindow().isVisible());
    EXPECT_TRUE(w->centralWidget()->isEnabled());
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Logo Sent"));
}

TEST_F(SendWiring, SendOverUsbInTheSeventyTwoHundredSeries)
{
    put("Settings", "Platform", "7200");
    usb->onSend = [this](const QByteArray& data) {
        if (data.startsWith(char(22))) {
            // The transfer start (block 256, no window), then the unit is ready.
            usb->reads.push_back(QByteArray::fromHex("1A01000000000000"));
            usb->reads.push_back(QByteArray::fromHex("1B00"));
        }
        if (data.startsWith(char(24)) && received.append(data.mid(1)).size() >= logo.size())
            usb->reads.push_back(QByteArray::fromHex("1900"));
    };
    auto w = startWindow();
    ASSERT_EQ(w->mnuUSB.size(), 1u);
    EXPECT_EQ(w->mnuUSB[0]->text(), QStringLiteral("USB1: Unit A"));
    EXPECT_TRUE(w->mnuUSB[0]->isChecked());
    EXPECT_TRUE(w->mnuOverDrive->isChecked());
    EXPECT_EQ(w->mnuDisUSB->text(), QStringLiteral("Disable USB"));

    pickLogo(*w);
    w->btnSendCommand->click();
    ASSERT_TRUE(pump([&] { return !box_.calls().empty(); }));
    EXPECT_EQ(box_.last().request.text, QStringLiteral("Logo File LOGO1 Transferred."));
    ASSERT_FALSE(usb->sent.isEmpty());
    EXPECT_EQ(usb->sent.front(), w->unitLink().protocol().LogoPacket);
    EXPECT_EQ(quint8(usb->sent[1].back()), 2); // the request names the USB medium
    EXPECT_EQ(received, logo);
    EXPECT_FALSE(w->MSComm1().PortOpen()); // the serial port was never opened
    EXPECT_EQ(usb->openHandle, 0);
}

TEST_F(SendWiring, SeriesSwitchRebuildsTheLinksAndIsStored)
{
    auto w = startWindow();
    // The 7300 series turns USB off.
    EXPECT_EQ(w->mnuDisUSB->text(), QStringLiteral("Enable USB"));
    EXPECT_FALSE(w->mnuOverDrive->isChecked());
    EXPECT_FALSE(w->mnuOverDrive->isEnabled());
    w->mnuFTP->trigger();
    ASSERT_TRUE(w->mnuFTP->isChecked());
    w->selectView(4);

    w->mnuSeries[1]->trigger();
    EXPECT_TRUE(w->oView[0]->isChecked());
    EXPECT_FALSE(w->oView[4]->isEnabled());
    EXPECT_FALSE(w->mnuFTP->isChecked());
    EXPECT_FALSE(w->mnuFTP->isEnabled());
    EXPECT_EQ(get("Settings", "FTPWasOn"), QStringLiteral("1"));
    EXPECT_EQ(get("File", "FTP"), QStringLiteral("0"));
    EXPECT_EQ(get("Settings", "Platform"), QStringLiteral("7200"));
    EXPECT_EQ(w->sbStatus->panelText(5), QStringLiteral("7200 Series Mode"));
    // USB is searched again and on.
    EXPECT_EQ(w->mnuDisUSB->text(), QStringLiteral("Disable USB"));
    EXPECT_TRUE(w->mnuOverDrive->isChecked());
    EXPECT_EQ(w->mnuUSB[0]->text(), QStringLiteral("USB1: Unit A"));

    // Back to the 7300 series from the menu: FTP comes back, USB goes off.
    w->mnuSeries[0]->trigger();
    EXPECT_TRUE(w->oView[4]->isEnabled());
    EXPECT_TRUE(w->mnuFTP->isEnabled());
    EXPECT_TRUE(w->mnuFTP->isChecked());
    EXPECT_EQ(w->mnuDisUSB->text(), QStringLiteral("Enable USB"));
    EXPECT_FALSE(w->mnuOverDrive->isChecked());
    EXPECT_EQ(get("Settings", "Platform"), QStringLiteral("7300"));
    EXPECT_EQ(w->sbStatus->panelText(5), QStringLiteral("7300 Series Mode"));
}

TEST_F(SendWiring, NetworkPanelFollowsTheDiagnostics)
{
    auto w = startWindow();
    const QString log = w->state().AppDataFolder + QStringLiteral("/Tessaline.log");
    // The start-up filled the panel; the diagnostics are switched off.
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(0), QStringLiteral("Network Diagnostics Disabled."));
    EXPECT_EQ(w->ListView1->headerItem()->text(3), QStringLiteral("DHCP Status"));
    EXPECT_EQ(w->txtNetworkStatus->text(), QStringLiteral("Network Diagnostics Disabled."));
    EXPECT_EQ(w->imgNetwork->toolTip(), QStringLiteral("No Network"));
    EXPECT_FALSE(w->imgNetwork->pixmap().isNull());

    // Switched on, Update writes the report and lists this machine's adapters.
    put("Settings", "NetworkDiagnosis", "1");
    QFile::remove(log);
    w->cmdOK[2]->click();
    std::vector<net::AdapterInfo> adapters;
    ASSERT_EQ(net::GetAdaptersInfo(adapters), 0);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), int(adapters.size()));
    EXPECT_TRUE(testsupport::readFile(log).contains("End of Log File"));
    EXPECT_EQ(w->txtNetworkStatus->text(), QStringLiteral("Enter a valid remote server IP address."));
    EXPECT_TRUE(w->cmdOK[2]->isEnabled());
    EXPECT_TRUE(w->mnuUpdateNetworkInfo->isEnabled());

    // The menu item runs the same; the browser opens once from the Tools menu.
    QFile::remove(log);
    w->mnuUpdateNetworkInfo->trigger();
    EXPECT_TRUE(QFile::exists(log));
    ASSERT_NE(w->mnuFTPTransfer, nullptr);
    w->mnuFTPTransfer->trigger();
    QWidget* browser = w->windows[QStringLiteral("frmFTPTransfer")];
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("FTP Transefer"));
    w->mnuFTPTransfer->trigger();
    EXPECT_EQ(w->windows[QStringLiteral("frmFTPTransfer")], browser);
}

namespace {

// Every way a send can end, over every link.
enum class SendEnd {
    SerialDelivered,
    SerialRefused,
    SerialGivenUp,
    UsbDelivered,
    UsbRefused,
    TcpDelivered,
    TcpConnectRefused,
    TcpTimedOut,
    FtpDelivered,
    FtpRefused,
};

class SendButtonAfterASend : public SendWiring, public ::testing::WithParamInterface<SendEnd> {
protected:
    void useAddress(frmStart& w)
    {
        const QStringList parts{QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        for (int i = 0; i < 4; ++i)
            w.tIP[size_t(i)]->setText(parts[i]);
    }
};

} // namespace

TEST_P(SendButtonAfterASend, IsUsableAgainWithTheLogoLoaded)
{
    const SendEnd end = GetParam();
    const bool serial =
        end == SendEnd::SerialDelivered || end == SendEnd::SerialRefused || end == SendEnd::SerialGivenUp;
    const bool overUsb = end == SendEnd::UsbDelivered || end == SendEnd::UsbRefused;
    emu::UnitPeer unit; // in a process of its own, as in PickAndSendOverTheSerialLinkToTheUnit
    if (serial) {
        emu::UnitPeer::Options o;
        o.result = end == SendEnd::SerialRefused ? 1 : 0;
        o.hangUpAtPack = end == SendEnd::SerialGivenUp;
        ASSERT_TRUE(unit.start(o));
        store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
    }
    if (overUsb) {
        put("Settings", "Platform", "7200");
        const QByteArray result = QByteArray::fromHex(end == SendEnd::UsbRefused ? "1901" : "1900");
        usb->onSend = [this, result](const QByteArray& data) {
            if (data.startsWith(char(22))) {
                usb->reads.push_back(QByteArray::fromHex("1A01000000000000"));
                usb->reads.push_back(QByteArray::fromHex("1B00"));
            }
            if (data.startsWith(char(24)) && received.append(data.mid(1)).size() >= logo.size())
                usb->reads.push_back(result);
        };
    }
    auto w = startWindow();
    holdPortCheck(*w);

    QTcpServer tcpUnit;
    QTcpSocket* tcpPeer = nullptr;
    QByteArray tcpIn;
    if (end == SendEnd::TcpDelivered || end == SendEnd::TcpConnectRefused || end == SendEnd::TcpTimedOut) {
        w->mnuRemote->trigger();
        useAddress(*w);
        ASSERT_TRUE(tcpUnit.listen(QHostAddress::LocalHost));
        w->tcpRemoteSend().setRemotePort(tcpUnit.serverPort());
        w->tcpRemoteSend().setReplyTimeoutMs(300);
        if (end == SendEnd::TcpConnectRefused)
            tcpUnit.close();
        QObject::connect(&tcpUnit, &QTcpServer::newConnection, [&] {
            tcpPeer = tcpUnit.nextPendingConnection();
            QObject::connect(tcpPeer, &QTcpSocket::readyRead, [&] {
                tcpIn += tcpPeer->readAll();
                if (end == SendEnd::TcpDelivered && tcpIn.size() >= logo.size() + 16)
                    tcpPeer->write("Logo Stored");
            });
        });
    }
    testpeers::FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    testpeers::FtpPeer ftpUnit(o);
    if (end == SendEnd::FtpDelivered || end == SendEnd::FtpRefused) {
        w->mnuFTP->trigger();
        useAddress(*w);
        ASSERT_TRUE(ftpUnit.start());
        w->ftpRemoteSend().setFtpPort(ftpUnit.port());
        holdUnitCheck(*w);
        w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
        if (end == SendEnd::FtpRefused)
            QDir(ftpUnit.root()).mkdir(QStringLiteral("LOGO1.OVL")); // a folder in the way: 550
    }

    pickLogo(*w);
    ASSERT_TRUE(w->btnSendCommand->isEnabled());
    w->btnSendCommand->click();
    if (serial)
        unit.startSession();
    if (end == SendEnd::TcpDelivered)
        ASSERT_TRUE(pump([&] { return w->sbStatus->panelText(3) == QStringLiteral("Stored"); }));
    else
        ASSERT_TRUE(pump([&] { return !box_.calls().empty(); }));
    testsupport::pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(w->btnSendCommand->isEnabled());
    EXPECT_TRUE(w->centralWidget()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ways, SendButtonAfterASend,
                         ::testing::Values(SendEnd::SerialDelivered, SendEnd::SerialRefused, SendEnd::SerialGivenUp,
                                           SendEnd::UsbDelivered, SendEnd::UsbRefused, SendEnd::TcpDelivered,
                                           SendEnd::TcpConnectRefused, SendEnd::TcpTimedOut, SendEnd::FtpDelivered,
                                           SendEnd::FtpRefused));

// An animation of eleven 1080i full frames (over 64 MiB) is picked, its details are shown,
// and the send hands the unit every byte of it, over TCP and over FTP.
TEST_F(SendWiring, LargeAnimationIsPickedShownAndSentOverTheNetwork)
{
    const QString anim = dir.filePath(QStringLiteral("ANIM11.OVL"));
    const qint64 size = sample::writeLargeLogo(anim, sample::hdAnimationHead(11), 11);
    ASSERT_GT(size, 64 * 1024 * 1024);
    const QByteArray fileHash = sample::fileHash(anim);
    for (const bool overTcp : {true, false}) {
        SCOPED_TRACE(overTcp ? "TCP" : "FTP");
        box_.clear();
        auto w = startWindow();
        const QStringList parts{QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        for (int i = 0; i < 4; ++i)
            w->tIP[size_t(i)]->setText(parts[i]);

        QTcpServer tcpUnit;
        QTcpSocket* tcpPeer = nullptr;
        QCryptographicHash tcpHash(QCryptographicHash::Sha256);
        qint64 tcpBytes = 0;
        testpeers::FtpPeerOptions o;
        o.banner = QStringLiteral("Orvane unit");
        testpeers::FtpPeer ftpUnit(o);
        if (overTcp) {
            w->mnuRemote->trigger();
            ASSERT_TRUE(tcpUnit.listen(QHostAddress::LocalHost));
            w->tcpRemoteSend().setRemotePort(tcpUnit.serverPort());
            QObject::connect(&tcpUnit, &QTcpServer::newConnection, [&] {
                tcpPeer = tcpUnit.nextPendingConnection();
                tcpPeer->setReadBufferSize(256 * 1024);
                QObject::connect(tcpPeer, &QTcpSocket::readyRead, [&] {
                    const QByteArray part = tcpPeer->readAll();
                    // The file's bytes; the name field after them is the send's own.
                    const qint64 file = std::min<qint64>(part.size(), std::max<qint64>(0, size - tcpBytes));
                    tcpHash.addData(QByteArrayView(part).first(file));
                    tcpBytes += part.size();
                    if (tcpBytes >= size + 16)
                        tcpPeer->write("Logo Stored");
                });
            });
        } else {
            w->mnuFTP->trigger();
            ASSERT_TRUE(ftpUnit.start());
            w->ftpRemoteSend().setFtpPort(ftpUnit.port());
            holdUnitCheck(*w);
            w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
        }

        dialogs.answerFile(anim);
        w->bPreSel->click();
        ASSERT_TRUE(w->state().LogoFileLoaded) << box_.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(w->lPrevInfo[4]->text(), QStringLiteral(" 1920"));
        const QCheckBox* animation = w->fdisplay[0]->findChild<QCheckBox*>(QStringLiteral("cAnimation"));
        ASSERT_TRUE(animation);
        EXPECT_TRUE(animation->isChecked());
        ASSERT_TRUE(w->btnSendCommand->isEnabled());
        w->btnSendCommand->click();
        if (overTcp) {
            ASSERT_TRUE(pump([&] { return w->sbStatus->panelText(3) == QStringLiteral("Stored"); }))
                << box_.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(tcpBytes, size + 16);
            EXPECT_EQ(tcpHash.result(), fileHash);
        } else {
            ASSERT_TRUE(pump([&] { return !box_.calls().empty(); }));
            EXPECT_EQ(box_.last().request.text, QStringLiteral("Logo File ANIM11 Transferred."));
            EXPECT_EQ(sample::fileHash(ftpUnit.root() + QStringLiteral("/ANIM11")),
                      fileHash); // stored without its .OVL
        }
        EXPECT_EQ(sample::fileHash(anim), fileHash);
    }
}

TEST_F(SendWiring, SendWithNoLogoSaysSoAndLeavesSendUsable)
{
    auto w = startWindow();
    w->mnuFTP->trigger();
    const bool enabledBefore = w->btnSendCommand->isEnabled();
    w->btnSendCommand->click();
    testsupport::pumpUntil([] { return false; }, 50);
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Logo Not Selected"));
    EXPECT_EQ(w->btnSendCommand->isEnabled(), enabledBefore);
    EXPECT_EQ(w->ftpRemoteSend().Ftp1().State(), net::FtpStateClosed);
    EXPECT_FALSE(w->ftpRemoteSend().UnitCheckRunning());
    EXPECT_TRUE(box_.calls().empty());
}

// Sends on a real main window, one at a time: every road that starts a send,
// taken while a send runs to a unit in a process of its own, is refused with a
// message and leaves the running send whole; and no logo cut short leaves for
// a unit on any road out.
#include "tests/studio/shell/PictureShellFixture.h"

#include "common/logofile/LogoFile.h"
#include "platform/net/FtpClient.h"
#include "platform/serial/SerialComm.h"
#include "studio/formatting/SaveLogo.h"
#include "studio/link/FtpRemoteSend.h"
#include "studio/link/LinkSettings.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/SendChecks.h"
#include "studio/link/SendCommand.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/link/frmFTPTransfer.h"
#include "studio/shell/PressButton.h"
#include "studio/shell/StatusPanels.h"
#include "studio/slatewizard/frmSaveSlate.h"
#include "tests/common/logofile/SampleLogo.h"
#include "tests/emulator/UnitPeer.h"
#include "tests/peers/FtpPeer.h"
#include "tests/peers/SinkPeer.h"
#include "tests/studio/slatewizard/SlateSample.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

namespace {

bool pump(const std::function<bool()>& done)
{
    return testsupport::pumpUntil(done, testsupport::kEventWaitMs);
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

class OneSendAtATime : public PictureShellTest {
protected:
    void SetUp() override
    {
        PictureShellTest::SetUp();
        put("Settings", "NetworkDiagnosis", "0");
        put("File", "Standard", "0");
        put("File", "load", dir.path().toLocal8Bit().constData());
        box_.setDefaultAnswer(forms::vbYes); // "Would you like to send this Logo now?"
    }

    std::unique_ptr<frmStart> startWindow()
    {
        auto w = std::make_unique<frmStart>();
        w->setUsbLibrary(std::make_unique<usb::FakeUsbBackend>());
        w->Form_Load();
        w->show();
        w->finishStart();
        const QStringList parts{QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        for (int i = 0; i < 4; ++i)
            w->tIP[size_t(i)]->setText(parts[i]);
        return w;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // LOGO1.OVL of lines by pixels, chosen with the pick button.
    void pickLogo(frmStart& w, int lines = 102, int pixels = 200)
    {
        logo = logofile::serializeLogoFile(sample::plainStill(lines, pixels));
        path = writeFile(QStringLiteral("LOGO1.OVL"), logo);
        dialogs_.answerFile(path);
        w.bPreSel->click();
        ASSERT_TRUE(w.state().LogoFileLoaded) << box_.texts().join(u'|').toStdString();
    }

    int busyRefusals() const { return int(box_.texts().count(unitlink::SendBusyText)); }

    // Two 16 x 8 frames in one segment, box 0 ticked: ready for Save Animation.
    void animationOfTwoFrames(frmStart& w)
    {
        StudioState& s = w.state();
        s.ThumbnailsOn = false;
        s.AnimFillFiles = {AnimFileEntry{}};
        s.AnimSegments = {AnimSegment{}};
        for (int i = 1; i <= 2; ++i) {
            QImage frame(16, 8, QImage::Format_RGB888);
            frame.fill(QColor(200, 200, 200));
            frame.setPixelColor(0, 0, QColor(7, 8, 9));
            frame.setPixelColor(3, 2, QColor(i * 20, 0, 0));
            const QString name = QStringLiteral("f%1.bmp").arg(i);
            ASSERT_TRUE(frame.save(dir.filePath(name), "BMP"));
            s.AnimFillFiles.push_back(AnimFileEntry{name, dir.path() + u'/', 7, 8, 9});
            s.AnimSegments[0].push_back(AnimFrame{qint16(s.AnimFillFiles.size() - 1), 1, 1});
        }
        s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
        s.MaskColor = {7, 8, 9};
        w.sGrabHand[0]->setChecked(true);
    }

    // A picture formatted into segment 0: ready for Save.
    void formattedPicture(frmStart& w)
    {
        ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(w));
        w.sGrabHand[0]->setChecked(true);
        w.cbTrim->click();
        ASSERT_TRUE(w.state().LogoFormatted);
        w.state().ThumbnailsOn = false;
    }

    // The slate dialog's Send of one text slate named Promo.
    void sendSlate(frmStart& w)
    {
        w.state().SlateObjects.push_back(sampleSlateText(24, 65535));
        w.state().CurrentFilePath = QStringLiteral("Promo");
        w.bSendSlate->click();
        auto* dialog = qobject_cast<frmSaveSlate*>(w.windows[QStringLiteral("frmSaveSlate")].data());
        ASSERT_TRUE(dialog);
        dialog->bSaveSlateOK->click();
    }

    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
    QString path;
    QByteArray logo;
};

} // namespace

// A TCP send waits for the unit's last word; every road that starts a send is
// taken meanwhile. Each is refused with the message, the send keeps its one
// connection, and when the unit answers it ends as it would have: the unit has
// LOGO1 whole, under its own name, and nothing was said to be cut.
TEST_F(OneSendAtATime, EveryRoadIsRefusedWhileATcpSendRuns)
{
    auto w = startWindow();
    w->mnuRemote->trigger();
    pickLogo(*w);
    testpeers::SinkPeer unit;
    ASSERT_TRUE(unit.startHeld(logo.size() + 16, QStringLiteral("Logo Stored")));
    w->tcpRemoteSend().setRemotePort(unit.port());
    w->btnSendCommand->click();
    ASSERT_TRUE(pump([&] { return unit.done(); }));
    ASSERT_TRUE(w->tcpRemoteSend().Sending());

    // The browser, on a unit of its own address, in a folder it may send to.
    testpeers::FtpPeerOptions unitListing;
    unitListing.mode = QStringLiteral("unit");
    testpeers::FtpPeer ftpUnit(unitListing);
    ASSERT_TRUE(QDir().mkdir(ftpUnit.pathOf(QStringLiteral("[LOGOS]"))));
    ASSERT_TRUE(ftpUnit.start());
    w->ftpRemoteSend().setFtpPort(ftpUnit.port());

    const QString saved = dir.filePath(QStringLiteral("SAVED.ovl"));
    const QString animation = dir.filePath(QStringLiteral("ANIM1.OVL"));
    const std::vector<std::pair<const char*, std::function<void()>>> roads{
        {"the Send button", [&] { pressButton(w->btnSendCommand); }},
        {"the link's Send", [&] { w->linkSettings().mnuSend_Click(); }},
        {"Save Animation's question",
         [&] {
             animationOfTwoFrames(*w);
             dialogs_.answerFile(animation);
             w->btnSAnniL->click();
             EXPECT_TRUE(QFile::exists(animation));
         }},
        {"Save's question",
         [&] {
             formattedPicture(*w);
             dialogs_.answerFile(saved);
             w->cbSave->click();
             EXPECT_TRUE(QFile::exists(saved));
         }},
        {"the slate's Send",
         [&] {
             sendSlate(*w);
             EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Promo.ovl"))));
         }},
        {"the Unit FTP Browser's Send",
         [&] {
             w->mnuFTPTransfer->trigger();
             auto* browser = qobject_cast<unitlink::frmFTPTransfer*>(w->windows[QStringLiteral("frmFTPTransfer")]);
             ASSERT_TRUE(browser);
             ASSERT_TRUE(pump([&] { return browser->nodeByKey(QStringLiteral("127.0.0.1[LOGOS]")); }));
             QTreeWidgetItem* logos = browser->nodeByKey(QStringLiteral("127.0.0.1[LOGOS]"));
             browser->TreeView1()->setCurrentItem(logos);
             browser->TreeView1_NodeClick(logos);
             ASSERT_TRUE(pump([&] { return browser->CurrentFolder() == QStringLiteral("[LOGOS]"); }));
             w->CD1.setFileName(path);
             browser->Toolbar1_ButtonClick(QStringLiteral("Send"));
             EXPECT_FALSE(browser->Ftp1().Busy());
             EXPECT_TRUE(QDir(ftpUnit.pathOf(QStringLiteral("[LOGOS]"))).isEmpty());
             browser->close();
         }},
    };
    int refusals = 0;
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        road();
        EXPECT_EQ(busyRefusals(), ++refusals) << box_.texts().join(u'|').toStdString();
        EXPECT_EQ(box_.last().request.text, unitlink::SendBusyText);
        EXPECT_TRUE(w->tcpRemoteSend().Sending());
        EXPECT_EQ(w->tcpRemoteSend().tcpClient().State(), net::sckConnected);
        EXPECT_NE(w->sbStatus->panelText(3), QStringLiteral("Logo not Sent"));
    }

    unit.tell();
    ASSERT_TRUE(pump([&] { return w->sbStatus->panelText(3) == QStringLiteral("Stored"); }))
        << box_.texts().join(u'|').toStdString();
    EXPECT_FALSE(w->tcpRemoteSend().Sending());
    EXPECT_EQ(unit.result().bytes, logo.size() + 16);
    EXPECT_EQ(unit.result().sha256, sha256(logo + QByteArray(11, '\0') + "LOGO1"));
    EXPECT_EQ(busyRefusals(), int(roads.size()));
    for (const QString& text : box_.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("not Transferred"))) << text.toStdString();
}

// The serial link: a send asked for while the transfer waits for the unit and
// while its packs go is refused; the unit gets LOGO1 once and whole.
TEST_F(OneSendAtATime, ASerialTransferIsNeverJoinedByAnother)
{
    emu::UnitPeer unit;
    ASSERT_TRUE(unit.start());
    store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
    auto w = startWindow();
    pickLogo(*w, 8, 48); // a few packs: the serial line is slow
    w->btnSendCommand->click();
    ASSERT_TRUE(w->logoTransfer().Sending());
    pressButton(w->btnSendCommand); // while it waits for the unit
    EXPECT_EQ(busyRefusals(), 1);
    unit.startSession();
    ASSERT_TRUE(pump([&] { return w->logoTransfer().Running(); }));
    // A later file in the dialog changes nothing of the running send.
    w->CD1.setFileName(writeFile(QStringLiteral("OTHER.OVL"), logofile::serializeLogoFile(sample::plainStill(8, 16))));
    w->linkSettings().mnuSend_Click(); // while its packs go
    EXPECT_EQ(busyRefusals(), 2);
    ASSERT_TRUE(pump([&] { return box_.texts().contains(QStringLiteral("Logo File LOGO1 Transferred.")); }))
        << box_.texts().join(u'|').toStdString();
    const std::optional<emu::UnitReport> got = unit.report();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->logoBytes, logo.size());
    EXPECT_EQ(got->logoSha256, sha256(logo));
    EXPECT_TRUE(got->transferRequest.mid(1, 6) == QByteArray("LOGO1\0", 6));
    EXPECT_FALSE(w->logoTransfer().Sending());
}

// The FTP link: a send asked for during the send's unit check and during its
// upload is refused; the unit stores LOGO1, and status panel 4 names it as the
// unit stores it once the unit has confirmed it.
TEST_F(OneSendAtATime, AnFtpSendIsNeverJoinedByAnother)
{
    testpeers::FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    testpeers::FtpPeer ftpUnit(o);
    ASSERT_TRUE(ftpUnit.start());
    auto w = startWindow();
    w->mnuFTP->trigger();
    w->ftpRemoteSend().setFtpPort(ftpUnit.port());
    w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
    pickLogo(*w);
    w->btnSendCommand->click();
    ASSERT_TRUE(w->ftpRemoteSend().SendRunning());
    pressButton(w->btnSendCommand); // during its unit check
    EXPECT_EQ(busyRefusals(), 1);
    ASSERT_TRUE(pump([&] { return w->ftpRemoteSend().Uploading(); }));
    w->CD1.setFileName(writeFile(QStringLiteral("OTHER.OVL"), logofile::serializeLogoFile(sample::plainStill(8, 16))));
    w->state().CurrentFilePath = QStringLiteral("OTHER");
    w->linkSettings().mnuSend_Click(); // during its upload
    EXPECT_EQ(busyRefusals(), 2);
    EXPECT_FALSE(w->sbStatus->panelText(4).startsWith(QStringLiteral("Store Sent")));
    ASSERT_TRUE(pump([&] { return box_.texts().contains(QStringLiteral("Logo File LOGO1 Transferred.")); }))
        << box_.texts().join(u'|').toStdString();
    EXPECT_EQ(testsupport::readFile(ftpUnit.pathOf(QStringLiteral("LOGO1"))), logo);
    EXPECT_FALSE(QFile::exists(ftpUnit.pathOf(QStringLiteral("OTHER"))));
    EXPECT_EQ(w->sbStatus->panelText(4), QStringLiteral("Store Sent LOGO1"));
}

// A logo picked whole and cut short on disk before Send does not leave on any
// link: the reader's reason is shown and no link starts.
TEST_F(OneSendAtATime, ALogoCutAfterItsPickLeavesOnNoLink)
{
    for (const char* link : {"serial", "TCP", "FTP"}) {
        SCOPED_TRACE(link);
        box_.clear();
        auto w = startWindow();
        if (QLatin1String(link) == QLatin1String("TCP"))
            w->mnuRemote->trigger();
        if (QLatin1String(link) == QLatin1String("FTP"))
            w->mnuFTP->trigger();
        pickLogo(*w);
        writeFile(QStringLiteral("LOGO1.OVL"), logo.left(logo.size() - 1));
        w->btnSendCommand->click();
        ASSERT_EQ(box_.texts().size(), 1);
        EXPECT_EQ(box_.texts()[0], QStringLiteral("Logo File LOGO1.OVL not sent.\nThe Logo File is cut short: its "
                                                  "pixel data holds 122399 bytes, but its image of 102 lines by 200 "
                                                  "pixels needs 122400."));
        EXPECT_FALSE(w->sendCommand().SendRunning());
        EXPECT_EQ(w->tcpRemoteSend().tcpClient().State(), net::sckClosed);
        EXPECT_EQ(w->ftpRemoteSend().Ftp1().State(), net::FtpStateClosed);
        EXPECT_FALSE(w->MSComm1().PortOpen());
        EXPECT_FALSE(w->btnSendCommand->isEnabled());
        EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Logo not Sent"));
    }
}

// The Save's and the slate's sends write a file and read it back: a file their
// writer leaves cut short is refused there, and nothing is sent.
TEST_F(OneSendAtATime, ASavedFileCutShortIsNotSent)
{
    for (const bool slate : {false, true}) {
        SCOPED_TRACE(slate ? "slate" : "Save");
        box_.clear();
        auto w = startWindow();
        w->mnuRemote->trigger();
        formatting::LogoWriter sd = w->saveLogo().writers().WriteSdLogo;
        w->saveLogo().writers().WriteSdLogo = [sd](const QString& target) {
            formatting::WrittenLogo written = sd(target);
            written.logo.chop(8); // short of its pixel data whatever the padding adds
            return written;
        };
        if (slate) {
            ASSERT_NO_FATAL_FAILURE(sendSlate(*w));
        } else {
            ASSERT_NO_FATAL_FAILURE(formattedPicture(*w));
            dialogs_.answerFile(dir.filePath(QStringLiteral("SAVED.ovl")));
            w->cbSave->click();
        }
        EXPECT_FALSE(w->state().LogoFileLoaded);
        EXPECT_FALSE(w->sendCommand().SendRunning());
        EXPECT_EQ(w->tcpRemoteSend().tcpClient().State(), net::sckClosed);
        const QStringList texts = box_.texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
            return t.contains(QStringLiteral("The Logo File is cut short"));
        })) << texts.join(u'|').toStdString();
    }
}

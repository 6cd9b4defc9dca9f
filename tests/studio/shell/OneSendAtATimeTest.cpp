// Sends on a real main window, one at a time: every road that starts a send,
// taken while a send runs to a unit in a process of its own, is refused with a
// message and leaves the running send whole; and no logo cut short leaves for
// a unit on any road out.
#include "tests/studio/shell/PictureShellFixture.h"

#include "common/logofile/LogoFile.h"
#include "common/logofile/LogoSections.h"
#include "platform/net/FtpClient.h"
#include "platform/serial/SerialComm.h"
#include "studio/formatting/SaveLogo.h"
#include "studio/formatting/frmAudioProcess.h"
#include "studio/link/FtpRemoteSend.h"
#include "studio/link/LinkSettings.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/SendChecks.h"
#include "studio/link/SendCommand.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/link/frmFTPTransfer.h"
#include "studio/link/frmProgress.h"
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
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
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
public:
    void answerFile(const QString& file) { dialogs_.answerFile(file); }
    using PictureShellTest::dir;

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

public:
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

protected:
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
    holdPortCheck(*w);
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
// unit stores it once the unit has confirmed it. A unit in another process may
// greet later than the check's time on a busy machine: the test holds the
// check, so that only the unit's greeting ends it.
TEST_F(OneSendAtATime, AnFtpSendIsNeverJoinedByAnother)
{
    for (const double greetingDelay : {0.0, 2.0}) {
        SCOPED_TRACE(greetingDelay > 0 ? "a greeting past the check's time" : "a prompt greeting");
        box_.clear();
        testpeers::FtpPeerOptions o;
        o.banner = QStringLiteral("Orvane unit");
        testpeers::FtpUnit unit;
        unit.address = testpeers::unitAddress(1);
        unit.bootFolder = false;
        if (greetingDelay > 0) {
            testpeers::FtpFault late;
            late.command = QStringLiteral("CONNECT");
            late.action = QStringLiteral("delay");
            late.seconds = greetingDelay;
            late.times = 1; // the check's login; the upload's is greeted at once
            unit.faults = {late};
        }
        o.units = {unit};
        testpeers::FtpPeer ftpUnit(o);
        ASSERT_TRUE(ftpUnit.start());
        auto w = startWindow();
        if (!w->mnuFTP->isChecked()) // the link chosen in the case before is kept
            w->mnuFTP->trigger();
        w->ftpRemoteSend().setFtpPort(ftpUnit.port());
        holdUnitCheck(*w);
        w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
        pickLogo(*w);
        // During the upload: at the unit's first word to it, which the upload's end cannot outrun
        // as a poll of the send's state between turns may be outrun by a quick unit.
        const QString other =
            writeFile(QStringLiteral("OTHER.OVL"), logofile::serializeLogoFile(sample::plainStill(8, 16)));
        bool duringUpload = false;
        QObject::connect(&w->ftpRemoteSend().Ftp1(), &net::FtpClient::Progress, w.get(), [&] {
            if (!w->ftpRemoteSend().Uploading() || std::exchange(duringUpload, true))
                return;
            w->CD1.setFileName(other);
            w->state().CurrentFilePath = QStringLiteral("OTHER");
            w->linkSettings().mnuSend_Click();
            EXPECT_EQ(busyRefusals(), 2);
            EXPECT_FALSE(w->sbStatus->panelText(4).startsWith(QStringLiteral("Store Sent")));
        });
        w->btnSendCommand->click();
        ASSERT_TRUE(w->ftpRemoteSend().SendRunning()) << box_.texts().join(u'|').toStdString();
        pressButton(w->btnSendCommand); // during its unit check
        EXPECT_EQ(busyRefusals(), 1);
        ASSERT_TRUE(pump([&] { return box_.texts().contains(QStringLiteral("Logo File LOGO1 Transferred.")); }))
            << box_.texts().join(u'|').toStdString();
        EXPECT_TRUE(duringUpload);
        EXPECT_EQ(busyRefusals(), 2);
        EXPECT_EQ(ftpUnit.unitFileBytes(unit.address, QStringLiteral("LOGO1")), logo);
        EXPECT_FALSE(QFile::exists(ftpUnit.unitPath(unit.address, QStringLiteral("OTHER"))));
        EXPECT_EQ(w->sbStatus->panelText(4), QStringLiteral("Store Sent LOGO1"));
    }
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

namespace {

// The roads into a send, taken while one runs: each is refused before it sets
// a file, a name or the port.
std::vector<std::pair<const char*, std::function<void()>>> roadsWhileSending(OneSendAtATime& t, frmStart& w,
                                                                             const QString& other)
{
    return {
        {"Preview Select of another file",
         [&t, &w, other] {
             t.answerFile(other);
             w.bPreSel->click();
         }},
        {"Save's question",
         [&t, &w] {
             t.formattedPicture(w);
             t.answerFile(t.dir.filePath(QStringLiteral("SAVED.ovl")));
             w.cbSave->click();
         }},
        {"Save Animation's question",
         [&t, &w] {
             t.animationOfTwoFrames(w);
             t.answerFile(t.dir.filePath(QStringLiteral("ANIM1.OVL")));
             w.btnSAnniL->click();
         }},
        {"the slate's Send", [&t, &w] { t.sendSlate(w); }},
        {"the Send button", [&w] { pressButton(w.btnSendCommand); }},
    };
}

bool anyText(const QStringList& texts, const QString& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); });
}

} // namespace

// A serial send runs until the unit's result: between its last pack and the
// result every road is refused and leaves the port's settings as they were;
// the unit stores LOGO1 whole under its own name, and the result names LOGO1.
TEST_F(OneSendAtATime, ASerialSendOwnsItsFileAndPortUntilTheUnitsResult)
{
    emu::UnitPeer::Options o;
    o.holdResult = true;
    emu::UnitPeer unit;
    ASSERT_TRUE(unit.start(o));
    store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
    auto w = startWindow();
    holdPortCheck(*w);
    pickLogo(*w, 8, 48);
    const QString other =
        writeFile(QStringLiteral("LOGOB.OVL"), logofile::serializeLogoFile(sample::plainStill(8, 16)));
    w->btnSendCommand->click();
    unit.startSession();
    ASSERT_TRUE(pump([&] {
        const std::optional<emu::UnitReport> r = unit.report();
        return r && r->logoBytes == logo.size();
    }));
    ASSERT_TRUE(pump([&] { return !w->logoTransfer().Running(); }));
    EXPECT_TRUE(w->logoTransfer().Sending());
    const QString settings = w->MSComm1().Settings();
    int refusals = busyRefusals();
    for (const auto& [name, road] : roadsWhileSending(*this, *w, other)) {
        SCOPED_TRACE(name);
        road();
        EXPECT_EQ(busyRefusals(), ++refusals) << box_.texts().join(u'|').toStdString();
        EXPECT_EQ(w->MSComm1().Settings(), settings);
        EXPECT_TRUE(w->sendCommand().SendRunning());
    }
    ASSERT_TRUE(unit.sendResult());
    ASSERT_TRUE(pump([&] { return anyText(box_.texts(), QStringLiteral(" Transferred.")); }))
        << box_.texts().join(u'|').toStdString();
    EXPECT_TRUE(box_.texts().contains(QStringLiteral("Logo File LOGO1 Transferred.")))
        << box_.texts().join(u'|').toStdString();
    EXPECT_FALSE(w->sendCommand().SendRunning());
    const std::optional<emu::UnitReport> got = unit.report();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->logoBytes, logo.size());
    EXPECT_EQ(got->logoSha256, sha256(logo));
    EXPECT_TRUE(got->transferRequest.mid(1, 6) == QByteArray("LOGO1\0", 6));
}

// Close Port during the packs, and during the wait for the result: the send
// ends, and says so once.
TEST_F(OneSendAtATime, ClosePortDuringASerialSendEndsItWithOneMessage)
{
    for (const bool afterLastPack : {false, true}) {
        SCOPED_TRACE(afterLastPack ? "between the last pack and the result" : "during the packs");
        emu::UnitPeer::Options o;
        o.holdResult = true;
        o.paced = true;
        emu::UnitPeer unit;
        ASSERT_TRUE(unit.start(o));
        store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
        auto w = startWindow();
        holdPortCheck(*w);
        pickLogo(*w, 16, 96);
        box_.clear();
        w->btnSendCommand->click();
        unit.startSession();
        ASSERT_TRUE(pump([&] { return w->logoTransfer().Running(); }));
        if (afterLastPack) {
            ASSERT_TRUE(pump([&] { return !w->logoTransfer().Running(); }));
        }
        // The button's own handler: the window is disabled while the packs go.
        emit w->cmdOK[1]->clicked();
        ASSERT_TRUE(pump([&] { return !w->sendCommand().SendRunning(); }));
        testsupport::pumpUntil([] { return false; }, 300); // nothing more comes
        ASSERT_EQ(box_.texts().size(), 1) << box_.texts().join(u'|').toStdString();
        EXPECT_TRUE(box_.texts()[0].startsWith(QStringLiteral("Logo File LOGO1 not Transferred: ")))
            << box_.texts()[0].toStdString();
    }
}

// A serial unit that sends line noise and no valid frame before its session:
// the send ends and says so in one message box. Noise during the packs at the
// slow speed: the send ends with one message, and a message that says the
// logo arrived is true. The next send may start after either.
TEST_F(OneSendAtATime, SerialNoiseEndsTheSendWithOneMessage)
{
    struct Case {
        const char* name;
        const char* speed; // File/Speed: "0" Snail Slow, "1" Turbo
        bool duringPacks;
        int noiseBytes; // also the noise's seed
        bool framed;    // the noise opens and closes broken frames
    };
    const Case cases[] = {
        {"before the session, 3 bytes", "1", false, 3, false},
        {"before the session, 64 bytes", "1", false, 64, false},
        {"before the session, 1000 bytes", "0", false, 1000, false},
        {"during the packs at 9600", "0", true, 64, false},
        {"broken frames before the session, 64 bytes", "1", false, 64, true},
        {"broken frames before the session, 1000 bytes", "0", false, 1000, true},
        {"broken frames during the packs at 9600", "0", true, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("File", "Speed", c.speed);
        emu::UnitPeer::Options o;
        o.paced = c.duringPacks;
        emu::UnitPeer unit;
        ASSERT_TRUE(unit.start(o));
        store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
        auto w = startWindow();
        holdPortCheck(*w);
        pickLogo(*w, 16, 96);
        box_.clear();
        w->btnSendCommand->click();
        ASSERT_TRUE(w->sendCommand().SendRunning());
        if (c.duringPacks) {
            unit.startSession();
            ASSERT_TRUE(pump([&] { return w->logoTransfer().Running(); }));
        }
        if (c.framed)
            unit.sendGarbage(c.noiseBytes);
        else
            unit.sendNoise(c.noiseBytes);
        ASSERT_TRUE(pump([&] { return !w->sendCommand().SendRunning(); })) << box_.texts().join(u'|').toStdString();
        testsupport::pumpUntil([] { return false; }, 300); // nothing more comes
        EXPECT_EQ(box_.texts().size(), 1) << box_.texts().join(u'|').toStdString();
        EXPECT_TRUE(w->btnSendCommand->isEnabled());
        const std::optional<emu::UnitReport> got = unit.report();
        ASSERT_TRUE(got);
        if (box_.texts().contains(QStringLiteral("Logo File LOGO1 Transferred."))) {
            EXPECT_TRUE(c.duringPacks);
            EXPECT_EQ(got->logoSha256, sha256(logo));
        } else {
            EXPECT_LT(got->logoBytes, logo.size());
        }
    }
}

// The FTP send takes its file at the press: Preview Select of another file
// during the unit check is refused, the unit stores LOGO1 whole, and the
// outcome stays in status panel 3 once the session has closed.
TEST_F(OneSendAtATime, AnFtpSendUploadsTheFileOfItsPressAndKeepsItsOutcomeShown)
{
    testpeers::FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    testpeers::FtpPeer ftpUnit(o);
    ASSERT_TRUE(ftpUnit.start());
    auto w = startWindow();
    w->mnuFTP->trigger();
    w->ftpRemoteSend().setFtpPort(ftpUnit.port());
    holdUnitCheck(*w);
    w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
    pickLogo(*w);
    const QString other =
        writeFile(QStringLiteral("LOGOB.OVL"), logofile::serializeLogoFile(sample::plainStill(8, 16)));
    w->btnSendCommand->click();
    dialogs_.answerFile(other);
    w->bPreSel->click(); // during the unit check
    EXPECT_EQ(busyRefusals(), 1);
    ASSERT_TRUE(pump([&] { return anyText(box_.texts(), QStringLiteral("Transferred")); }))
        << box_.texts().join(u'|').toStdString();
    EXPECT_TRUE(box_.texts().contains(QStringLiteral("Logo File LOGO1 Transferred.")))
        << box_.texts().join(u'|').toStdString();
    EXPECT_EQ(testsupport::readFile(ftpUnit.pathOf(QStringLiteral("LOGO1"))), logo);
    EXPECT_FALSE(QFile::exists(ftpUnit.pathOf(QStringLiteral("LOGOB"))));
    ASSERT_TRUE(pump([&] { return w->ftpRemoteSend().Ftp1().State() == net::FtpStateClosed; }));
    testsupport::pumpUntil([] { return false; }, 300);
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Logo Sent"));
    EXPECT_EQ(w->sbStatus->panelText(4), QStringLiteral("Store Sent LOGO1"));
}

// A logo cut by another program after the press, while the send checks its
// unit or waits for it, is not sent whole and not called sent, on every link.
TEST_F(OneSendAtATime, ALogoCutAfterThePressIsNeverCalledTransferred)
{
    for (const char* link : {"serial", "FTP"}) {
        SCOPED_TRACE(link);
        const bool ftp = QLatin1String(link) == QLatin1String("FTP");
        box_.clear();
        testpeers::FtpPeerOptions o;
        o.banner = QStringLiteral("Orvane unit");
        testpeers::FtpPeer ftpUnit(o);
        emu::UnitPeer unit;
        auto w = std::unique_ptr<frmStart>();
        if (ftp) {
            ASSERT_TRUE(ftpUnit.start());
            w = startWindow();
            holdPortCheck(*w);
            w->mnuFTP->trigger();
            w->ftpRemoteSend().setFtpPort(ftpUnit.port());
            holdUnitCheck(*w);
            w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
        } else {
            ASSERT_TRUE(unit.start());
            store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
            w = startWindow();
        }
        pickLogo(*w);
        w->btnSendCommand->click();
        ASSERT_TRUE(w->sendCommand().SendRunning());
        // Another program cuts it by 1,000 bytes.
        ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"),
                                    {QStringLiteral("-s"), QString::number(logo.size() - 1000), path}),
                  0);
        if (!ftp)
            unit.startSession();
        ASSERT_TRUE(pump([&] { return !w->sendCommand().SendRunning() && !box_.texts().isEmpty(); }))
            << box_.texts().join(u'|').toStdString();
        testsupport::pumpUntil([] { return false; }, 300);
        ASSERT_EQ(box_.texts().size(), 1) << box_.texts().join(u'|').toStdString();
        EXPECT_TRUE(box_.texts()[0].startsWith(QStringLiteral("Logo File LOGO1 not Transferred: ")))
            << box_.texts()[0].toStdString();
        if (ftp) {
            EXPECT_NE(testsupport::readFile(ftpUnit.pathOf(QStringLiteral("LOGO1"))), logo.left(logo.size() - 1000));
        } else {
            const std::optional<emu::UnitReport> got = unit.report();
            ASSERT_TRUE(got);
            EXPECT_LT(got->logoBytes, logo.size());
        }
        EXPECT_NE(w->sbStatus->panelText(4), QStringLiteral("Store Sent LOGO1"));
    }
}

// A TCP unit that says "PVal:1" again and again shows no progress: the send
// ends with one message, and the next send may start.
TEST_F(OneSendAtATime, ATcpUnitRepeatingOneProgressValueEndsTheSend)
{
    auto w = startWindow();
    w->mnuRemote->trigger();
    pickLogo(*w);
    testpeers::SinkPeer unit;
    ASSERT_TRUE(unit.startWith(logo.size() + 16, {QStringLiteral("--repeat"), QStringLiteral("PVal:1"),
                                                  QStringLiteral("--every-ms"), QStringLiteral("100")}));
    w->tcpRemoteSend().setRemotePort(unit.port());
    w->tcpRemoteSend().setReplyTimeoutMs(2000);
    w->btnSendCommand->click();
    ASSERT_TRUE(pump([&] { return !w->tcpRemoteSend().Sending(); }));
    ASSERT_EQ(box_.texts().size(), 1) << box_.texts().join(u'|').toStdString();
    EXPECT_EQ(box_.texts()[0], QStringLiteral("Logo File LOGO1 not Transferred: The unit did not answer in time. "
                                              "Please resend logo."));
    EXPECT_TRUE(w->btnSendCommand->isEnabled());
}

// A TCP unit that stops reading near the end: "Send Complete!" is never
// shown, and the send ends with one message.
TEST_F(OneSendAtATime, SendCompleteOnlyOnceTheTcpUnitHasTakenTheBlock)
{
    auto w = startWindow();
    w->mnuRemote->trigger();
    pickLogo(*w, 600, 720); // well beyond what the sockets hold
    testpeers::SinkPeer unit;
    ASSERT_TRUE(
        unit.startWith(logo.size() + 16, {QStringLiteral("--stop-at"), QString::number(logo.size() + 16 - 100000)}));
    w->tcpRemoteSend().setRemotePort(unit.port());
    w->tcpRemoteSend().setReplyTimeoutMs(3000);
    bool complete = false;
    w->btnSendCommand->click();
    ASSERT_TRUE(pump([&] {
        complete = complete || w->sbStatus->panelText(3) == QStringLiteral("Send Complete!");
        return !w->tcpRemoteSend().Sending();
    }));
    EXPECT_FALSE(complete);
    ASSERT_EQ(box_.texts().size(), 1) << box_.texts().join(u'|').toStdString();
    EXPECT_TRUE(box_.texts()[0].startsWith(QStringLiteral("Logo File LOGO1 not Transferred: ")));
}

// A TCP unit that has read the whole block and not yet counted it: "Send
// Complete!" waits for the unit's count, whatever the sockets have carried;
// the unit's last word then ends the send, with no message box.
TEST_F(OneSendAtATime, SendCompleteFollowsTheTcpUnitsCount)
{
    auto w = startWindow();
    w->mnuRemote->trigger();
    pickLogo(*w);
    testpeers::SinkPeer unit;
    ASSERT_TRUE(unit.startWith(logo.size() + 16, {QStringLiteral("--hold-count"), QStringLiteral("--reply"),
                                                  QStringLiteral("Logo Stored"), QStringLiteral("--reply-when-told")}));
    w->tcpRemoteSend().setRemotePort(unit.port());
    bool early = false;
    const auto watch = [&] { early = early || w->sbStatus->panelText(3) == QStringLiteral("Send Complete!"); };
    w->btnSendCommand->click();
    ASSERT_TRUE(pump([&] {
        watch();
        return unit.done();
    }));
    ASSERT_EQ(unit.result().bytes, logo.size() + 16);
    testsupport::pumpUntil(
        [&] {
            watch();
            return false;
        },
        300); // the sockets have carried it all
    EXPECT_FALSE(early) << "complete before the unit counted the whole block";
    EXPECT_TRUE(w->tcpRemoteSend().Sending());

    unit.tell(); // its count reaches its maximum
    ASSERT_TRUE(pump([&] { return w->sbStatus->panelText(3) == QStringLiteral("Send Complete!"); }))
        << w->sbStatus->panelText(3).toStdString();
    EXPECT_TRUE(w->tcpRemoteSend().Sending()); // its last word is still to come
    unit.tell();
    ASSERT_TRUE(pump([&] { return w->sbStatus->panelText(3) == QStringLiteral("Stored"); }))
        << w->sbStatus->panelText(3).toStdString();
    EXPECT_FALSE(w->tcpRemoteSend().Sending());
    EXPECT_TRUE(box_.texts().isEmpty()) << box_.texts().join(u'|').toStdString();
    EXPECT_EQ(unit.result().sha256, sha256(logo + QByteArray(11, '\0') + "LOGO1"));
}

// The progress window's Cancel ends a TCP send as it ends a serial one.
TEST_F(OneSendAtATime, ATcpSendCanBeCancelled)
{
    auto w = startWindow();
    w->mnuRemote->trigger();
    pickLogo(*w);
    testpeers::SinkPeer unit;
    ASSERT_TRUE(unit.startWith(logo.size() + 16, {QStringLiteral("--repeat"), QStringLiteral("PMax:1000"),
                                                  QStringLiteral("--every-ms"), QStringLiteral("100")}));
    w->tcpRemoteSend().setRemotePort(unit.port());
    w->btnSendCommand->click();
    ASSERT_TRUE(pump([&] { return w->progressWindow().isVisible(); }));
    ASSERT_TRUE(w->progressWindow().btnCancel->isVisible());
    w->progressWindow().btnCancel->click();
    EXPECT_FALSE(w->tcpRemoteSend().Sending());
    EXPECT_EQ(w->tcpRemoteSend().tcpClient().State(), net::sckClosed);
    EXPECT_EQ(box_.texts().size(), 1) << box_.texts().join(u'|').toStdString();
    EXPECT_TRUE(w->btnSendCommand->isEnabled());
}

// The audio window's Send on a fresh start sends the audio logo it has just
// written, whole, under its own name.
TEST_F(OneSendAtATime, TheAudioWindowsSendSendsTheFileItWrote)
{
    auto w = startWindow();
    w->mnuRemote->trigger();
    const QByteArray audio = logofile::audioLogoFileBytes();
    testpeers::SinkPeer unit;
    ASSERT_TRUE(unit.start(audio.size() + 16));
    w->tcpRemoteSend().setRemotePort(unit.port());
    QByteArray wav = QByteArray("RIFF") + QByteArray(4, '\0') + "WAVEfmt " + QByteArray("\x10\0\0\0", 4)
                     + QByteArray("\x01\0\x02\0\x22\x56\0\0\x88\x58\x01\0\x04\0\x10\0", 16) + "data"
                     + QByteArray("\x28\0\0\0", 4) + QByteArray(40, '\x10');
    const quint32 riff = quint32(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = char((riff >> (8 * i)) & 0xFF);
    w->CD1.setFileName(writeFile(QStringLiteral("voice.wav"), wav));
    const QString written = dir.filePath(QStringLiteral("AUDIO1.OVL"));
    dialogs_.answerFile(written);
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* audioWindow = qobject_cast<formatting::frmAudioProcess*>(top)) {
                audioWindow->CmdSend->click();
                audioWindow->close();
            }
    });
    w->showAudioLogoWindow();
    ASSERT_TRUE(QFile::exists(written));
    ASSERT_TRUE(pump([&] { return unit.done() || !box_.texts().isEmpty(); })) << box_.texts().join(u'|').toStdString();
    ASSERT_TRUE(unit.done()) << box_.texts().join(u'|').toStdString();
    const QByteArray stored = testsupport::readFile(written);
    EXPECT_EQ(unit.result().bytes, stored.size() + 16);
    EXPECT_EQ(unit.result().sha256, sha256(stored + QByteArray(10, '\0') + "AUDIO1"));
}

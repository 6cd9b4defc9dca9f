// One logo file is one name on the unit: every link (the unit emulator on a
// pseudo-terminal, the fake USB backend, a loopback FTP unit, a loopback TCP
// unit) stores the file under its name without folder and logo extension,
// whichever road led to the send (Preview Select, Save then send, the slate's
// Send). The name is dotted, so that a cut at the first dot shows too.
#include "tests/studio/shell/PictureShellFixture.h"

#include "studio/link/FtpRemoteSend.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/shell/StatusPanels.h"
#include "studio/slatewizard/frmSaveSlate.h"

#include "common/logofile/LogoFile.h"
#include "tests/common/logofile/SampleLogo.h"
#include "tests/emulator/UnitEmulator.h"
#include "tests/peers/FtpPeer.h"
#include "tests/studio/slatewizard/SlateSample.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Link picks the fake unit a case sets up and the checks made at the end. Road picks the clicks in
// between that lead to the send. The two vary independently.
enum class Link { Serial, Usb, Ftp, Tcp };
enum class Road { PreviewSelect, SaveThenSend, SlateSend };

// At 12 characters the name fits the 16-byte name field with room for zeros, so the checks see
// both the name and its padding.
const QString Base = QStringLiteral("Station.Logo"); // the name every unit must store
const QString UsbDevice = QStringLiteral("\\\\.\\KtUSB1-003");

std::string linkName(Link l)
{
    switch (l) {
    case Link::Serial: return "Serial";
    case Link::Usb: return "Usb";
    case Link::Ftp: return "Ftp";
    case Link::Tcp: return "Tcp";
    }
    return "";
}

std::string roadName(Road r)
{
    switch (r) {
    case Road::PreviewSelect: return "PreviewSelect";
    case Road::SaveThenSend: return "SaveThenSend";
    case Road::SlateSend: return "SlateSend";
    }
    return "";
}

// The name field of a transfer request (command 22): bytes 1 to 16 up to the first zero.
QString requestName(const QByteArray& request)
{
    // Byte 0 is the command, so the field starts at 1. A name that fills all 16 bytes has no zero,
    // indexOf gives -1 and the whole field is taken.
    const QByteArray field = request.mid(1, 16);
    const qsizetype end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.left(end));
}

// Reads bytes 17 to 20, right after the name field, as a number with the highest byte first: 00 00
// 01 2C gives 300. An empty request gives 0.
quint32 requestLength(const QByteArray& request)
{
    quint32 n = 0;
    for (int i = 17; i <= 20 && i < request.size(); ++i)
        n = n << 8 | quint8(request[i]);
    return n;
}

class StoredNameRoads : public PictureShellTest, public ::testing::WithParamInterface<std::tuple<Link, Road>> {
protected:
    void SetUp() override
    {
        PictureShellTest::SetUp();
        put("Settings", "NetworkDiagnosis", "0");
        put("File", "Standard", "0");
        // The slate road types a bare name with no folder, yet its file is looked for in dir, so
        // the load folder has to point there.
        store_.SaveSetting(QStringLiteral("File"), QStringLiteral("load"), dir.path());
        usb->devices.insert(UsbDevice, QStringLiteral("Unit A"));
    }

    // The file the road sends, found by the name it was given.
    QString sentPath() const { return dir.filePath(Base + QStringLiteral(".ovl")); }

    void useLoopback(frmStart& w)
    {
        const QStringList parts{QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        for (int i = 0; i < 4; ++i)
            w.tIP[size_t(i)]->setText(parts[i]);
    }

    // usb is initialised from usbOwned and must stay declared after it. The test moves usbOwned
    // into the window, and from then on usb is the only handle here, usable while the new owner
    // keeps the backend alive.
    std::unique_ptr<usb::FakeUsbBackend> usbOwned = std::make_unique<usb::FakeUsbBackend>();
    usb::FakeUsbBackend* usb = usbOwned.get();
    forms::FakeCommonDialogs dialogs;
    // Declared after dialogs, so the guard is destroyed before the object it refers to.
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
};

} // namespace

TEST_P(StoredNameRoads, TheUnitStoresTheFileUnderItsNameWithoutExtension)
{
    const auto [link, road] = GetParam();
    if (link == Link::Usb)
        put("Settings", "Platform", "7200");
    // Declared before the window, so the emulator and its pseudo-terminal outlive it.
    emu::UnitEmulator unit;
    if (link == Link::Serial) {
        QString error;
        ASSERT_TRUE(unit.open(&error)) << error.toStdString();
        store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.slavePath());
    }
    // The USB unit: the transfer start with its length, then the data, then the result.
    QByteArray usbRequest;
    // The handler below captures these locals by reference and the window takes over the backend
    // that holds it, so they are declared before the window.
    qint64 usbReceived = 0;
    usb->onSend = [&](const QByteArray& data) {
        if (data.startsWith(char(22))) {
            usbRequest = data;
            usb->reads.push_back(QByteArray::fromHex("1A01000000000000"));
            usb->reads.push_back(QByteArray::fromHex("1B00"));
        }
        // The sum stands behind the &&, so only data packets (command 24) count, each without its
        // command byte. For a length of 1000, packets of 601 and 401 bytes add 600 and 400, and
        // the second one queues the result.
        if (data.startsWith(char(24)) && (usbReceived += data.size() - 1) >= requestLength(usbRequest))
            usb->reads.push_back(QByteArray::fromHex("1900"));
    };

    auto w = std::make_unique<frmStart>();
    // Handed over before Form_Load, so the fake backend is in place when the start-up code runs.
    // usbOwned is null afterwards.
    w->setUsbLibrary(std::move(usbOwned));
    w->Form_Load();
    w->show();
    w->finishStart();
    w->state().ThumbnailsOn = false;

    QTcpServer tcpUnit;
    QByteArray tcpIn;
    if (link == Link::Tcp) {
        w->mnuRemote->trigger();
        useLoopback(*w);
        ASSERT_TRUE(tcpUnit.listen(QHostAddress::LocalHost));
        // listen was given no port, so the system picks a free one, which is known only once
        // listening has begun.
        w->tcpRemoteSend().setRemotePort(tcpUnit.serverPort());
        QObject::connect(&tcpUnit, &QTcpServer::newConnection, [&] {
            QTcpSocket* peer = tcpUnit.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [&, peer] {
                // TCP may deliver the stream in any pieces, so they are gathered, and the answer
                // goes out only when the file and the 16-byte name field are in: 1016 bytes for a
                // file of 1000. The size is read here because the road writes the file later.
                tcpIn += peer->readAll();
                if (tcpIn.size() >= QFileInfo(sentPath()).size() + 16)
                    peer->write("Logo Stored");
            });
        });
    }
    testpeers::FtpPeerOptions o;
    o.banner = QStringLiteral("Orvane unit");
    testpeers::FtpPeer ftpUnit(o);
    if (link == Link::Ftp) {
        w->mnuFTP->trigger();
        useLoopback(*w);
        ASSERT_TRUE(ftpUnit.start());
        w->ftpRemoteSend().setFtpPort(ftpUnit.port());
        holdUnitCheck(*w);
        w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
    }

    switch (road) {
    case Road::PreviewSelect: {
        QFile f(sentPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(logofile::serializeLogoFile(sample::plainStill(8, 16)));
        // Closed before the click, so the whole file is on disk when the program opens it.
        f.close();
        dialogs.answerFile(sentPath());
        w->bPreSel->click();
        ASSERT_TRUE(w->state().LogoFileLoaded);
        // A click on a disabled button does nothing, so without this check the failure would show
        // only as a timeout further down.
        ASSERT_TRUE(w->btnSendCommand->isEnabled());
        w->btnSendCommand->click();
        break;
    }
    case Road::SaveThenSend:
        // A fatal failure inside the helper only leaves the helper; the wrapper makes it end this
        // test too.
        ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
        w->sGrabHand[0]->setChecked(true);
        w->cbTrim->click();
        ASSERT_TRUE(w->state().LogoFormatted);
        dialogs.answerFile(sentPath());
        // The question comes up during the click on Save, so its answer must be scripted first.
        box_.script({forms::vbYes}); // "Would you like to send this Logo now?"
        w->cbSave->click();
        ASSERT_TRUE(QFile::exists(sentPath())) << box_.texts().join(QLatin1Char('|')).toStdString();
        break;
    case Road::SlateSend: {
        w->selectStandard(0);
        w->selectView(1);
        w->state().SlateObjects.push_back(sampleSlateText(24, 65535));
        w->state().CurrentFilePath = Base;
        w->bSendSlate->click();
        auto* dialog = qobject_cast<frmSaveSlate*>(w->windows[QStringLiteral("frmSaveSlate")].data());
        ASSERT_TRUE(dialog);
        // Typed without .ovl, while the file is expected with it: the save has to append the
        // extension although the name already holds a dot.
        dialog->tSlateName->setText(Base);
        dialog->bSaveSlateOK->click();
        ASSERT_TRUE(QFile::exists(sentPath())) << box_.texts().join(QLatin1Char('|')).toStdString();
        break;
    }
    }
    // The save road has already shown its question by now, so the wait below looks for boxes
    // beyond this count.
    const auto asked = box_.calls().size();
    if (link == Link::Serial)
        unit.startSession();
    // A new message box ends the wait as well as "Stored" does, so an error box leads straight to
    // the checks below instead of using up the time.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return box_.calls().size() > asked || w->sbStatus->panelText(3) == QStringLiteral("Stored"); },
        testsupport::kEventWaitMs))
        << box_.texts().join(QLatin1Char('|')).toStdString();
    // The condition never holds, so this simply runs the event loop for 50 ms more and lets late
    // events arrive before the results are read.
    testsupport::pumpUntil([] { return false; }, 50);

    const QByteArray file = testsupport::readFile(sentPath());
    // An empty file would make the comparisons below meaningless.
    ASSERT_FALSE(file.isEmpty());
    switch (link) {
    case Link::Serial:
        EXPECT_EQ(requestName(unit.transferRequest), Base);
        EXPECT_EQ(unit.logo, file);
        break;
    case Link::Usb:
        EXPECT_EQ(requestName(usbRequest), Base);
        EXPECT_EQ(qint64(requestLength(usbRequest)), file.size());
        break;
    case Link::Ftp:
        // The list must hold exactly this one entry, so a second file or one still carrying .ovl
        // fails.
        EXPECT_EQ(QDir(ftpUnit.root()).entryList(QDir::Files), QStringList{Base});
        EXPECT_EQ(testsupport::readFile(ftpUnit.root() + u'/' + Base), file);
        break;
    case Link::Tcp:
        // The file, then its name at the end of a 16-byte field.
        ASSERT_EQ(tcpIn.size(), file.size() + 16);
        EXPECT_EQ(tcpIn.left(file.size()), file);
        // Here the padding comes first: 4 zeros, then the 12 characters of the name. In the serial
        // and USB request the name starts the field instead.
        EXPECT_EQ(tcpIn.right(16), QByteArray(16 - Base.size(), '\0') + Base.toLatin1());
        break;
    }
}

// Four links times three roads give 12 cases, with names such as Serial_PreviewSelect. GoogleTest
// needs these suffixes unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(LinksAndRoads, StoredNameRoads,
                         ::testing::Combine(::testing::Values(Link::Serial, Link::Usb, Link::Ftp, Link::Tcp),
                                            ::testing::Values(Road::PreviewSelect, Road::SaveThenSend,
                                                              Road::SlateSend)),
                         [](const ::testing::TestParamInfo<std::tuple<Link, Road>>& info) {
                             return linkName(std::get<0>(info.param)) + "_" + roadName(std::get<1>(info.param));
                         });

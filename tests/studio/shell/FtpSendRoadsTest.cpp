// The FTP send on a real main window against a loopback FTP unit, with message
// boxes that stay up a while as a user's do (a nested event loop), along the
// roads a user takes: Save and send now, and a send pressed while the unit
// check of the network panel runs.
#include "studio/link/FtpRemoteSend.h"
#include "tests/studio/shell/PictureShellFixture.h"

#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QString UnitIp = QStringLiteral("127.0.0.2");

// Answers as the fake does, but only after holdMs of events, as a modal box
// does while the user reads it. Counts the watched connected sockets freed
// while it was up: a box shown from a socket's handler must find that socket
// alive when it closes. (A freed one is touched again only inside the toolkit,
// where the sanitizer does not look.)
class ModalMessageBox : public forms::FakeMessageBox {
public:
    int show(const forms::MsgBoxRequest& request) override
    {
        const int answer = FakeMessageBox::show(request);
        QList<QPointer<QTcpSocket>> live;
        if (watched)
            for (QTcpSocket* s : watched->findChildren<QTcpSocket*>())
                if (s->state() == QAbstractSocket::ConnectedState)
                    live.append(s);
        QEventLoop loop;
        QTimer::singleShot(holdMs, &loop, &QEventLoop::quit);
        loop.exec();
        for (const QPointer<QTcpSocket>& s : live)
            freedUnderBox += s.isNull();
        return answer;
    }
    int holdMs = 800;
    QObject* watched = nullptr;
    int freedUnderBox = 0;
};

bool pump(const std::function<bool()>& done, int ms = testsupport::kEventWaitMs)
{
    return testsupport::pumpUntil(done, ms);
}

class FtpSendRoads : public PictureShellTest {
protected:
    void SetUp() override
    {
        PictureShellTest::SetUp();
        put("Settings", "NetworkDiagnosis", "0");
        put("File", "Standard", "0");
        testpeers::FtpPeerOptions o;
        o.banner = QStringLiteral("Orvane unit ready");
        testpeers::FtpUnit u;
        u.address = UnitIp;
        u.bootFolder = false;
        o.units.push_back(u);
        peer = std::make_unique<testpeers::FtpPeer>(o);
        ASSERT_TRUE(peer->start());
    }

    std::unique_ptr<frmStart> startFtp()
    {
        auto w = start();
        w->state().ThumbnailsOn = false;
        w->mnuFTP->trigger();
        const QStringList parts = UnitIp.split(u'.');
        for (int i = 0; i < 4; ++i)
            w->tIP[size_t(i)]->setText(parts[i]);
        w->ftpRemoteSend().setFtpPort(peer->port());
        holdUnitCheck(*w);
        w->ftpRemoteSend().setPingAndLog([](const QString&, bool) { return 0; });
        modal.watched = &w->ftpRemoteSend().Ftp1();
        return w;
    }

    QStringList stores() const
    {
        QStringList s;
        for (const QString& line : peer->commands(UnitIp))
            if (line.startsWith(QLatin1String("STOR ")))
                s.append(line);
        return s;
    }

    ModalMessageBox modal;
    forms::ServiceGuard<forms::MessageBoxService> modalGuard{modal};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    std::unique_ptr<testpeers::FtpPeer> peer;
};

} // namespace

TEST_F(FtpSendRoads, SaveSendNowThenAnotherPageWhileTheSessionCloses)
{
    auto w = startFtp();
    ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
    w->sGrabHand[0]->setChecked(true);
    w->cbTrim->click();
    ASSERT_TRUE(w->state().LogoFormatted);
    modal.clear();

    const QString target = dir.filePath(QStringLiteral("fresh3.ovl"));
    dialogs.answerFile(target);
    modal.script({forms::vbYes});
    w->cbSave->click();
    ASSERT_TRUE(pump([&] {
        return modal.texts().contains(QStringLiteral("Logo File fresh3 Transferred.")) || modal.calls().size() > 1;
    }));
    // The user reads the box, presses OK and goes to another page while the
    // session with the unit ends.
    w->oView[4]->setChecked(true);
    pump([] { return false; }, 1500);
    w->oView[0]->setChecked(true);
    pump([] { return false; }, 300);

    EXPECT_EQ(modal.texts(), (QStringList{QStringLiteral("Would you like to send this Logo now?"),
                                          QStringLiteral("Logo File fresh3 Transferred.")}));
    EXPECT_EQ(stores(), QStringList{QStringLiteral("STOR fresh3")});
    EXPECT_EQ(peer->unitFileBytes(UnitIp, QStringLiteral("fresh3")), testsupport::readFile(target));
    EXPECT_EQ(modal.freedUnderBox, 0);
    EXPECT_TRUE(w->btnSendCommand->isEnabled());
    modal.watched = nullptr;
}

TEST_F(FtpSendRoads, SendPressedWhileTheUnitCheckRunsIsSentAfterIt)
{
    auto w = startFtp();
    const QString path = dir.filePath(QStringLiteral("fresh3.ovl"));
    ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
    w->sGrabHand[0]->setChecked(true);
    w->cbTrim->click();
    dialogs.answerFile(path);
    modal.script({forms::vbNo});
    w->cbSave->click();
    ASSERT_TRUE(QFile::exists(path));
    dialogs.answerFile(path);
    w->bPreSel->click();
    ASSERT_TRUE(w->btnSendCommand->isEnabled());
    modal.clear();

    // The network panel's check of the unit (as a change of the address starts it).
    bool checked = false;
    ASSERT_TRUE(w->ftpRemoteSend().StartUnitCheck(UnitIp, [&] { checked = true; }));
    w->btnSendCommand->click();
    ASSERT_TRUE(pump([&] { return !modal.calls().empty(); }));
    pump([] { return false; }, 300);

    EXPECT_TRUE(checked);
    // The message and the unit name the file alike.
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("Logo File fresh3 Transferred.")});
    EXPECT_EQ(stores(), QStringList{QStringLiteral("STOR fresh3")});
    EXPECT_EQ(modal.freedUnderBox, 0);
    EXPECT_TRUE(w->btnSendCommand->isEnabled());
    modal.watched = nullptr;
}

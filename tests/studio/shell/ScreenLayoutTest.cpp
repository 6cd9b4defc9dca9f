// The main window filling a user's screen, 1366x768 and 1920x1080: the
// Options > FTP address frame.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/BandContainer.h"
#include "studio/shell/StatusPanels.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>

namespace {

class ScreenLayoutTest : public ShellTest {
protected:
    // The main window maximised on the test screen of that size.
    std::unique_ptr<frmStart> startOn(const QSize& size)
    {
        QScreen* screen = testsupport::screenOfSize(size);
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        auto w = std::make_unique<frmStart>();
        w->Form_Load();
        w->setScreen(screen);
        w->move(screen->availableGeometry().topLeft() + QPoint(20, 20));
        w->show();
        QApplication::processEvents();
        // The frame filling the work area, as a maximised window.
        const QMargins frame(
            w->geometry().left() - w->frameGeometry().left(), w->geometry().top() - w->frameGeometry().top(),
            w->frameGeometry().right() - w->geometry().right(), w->frameGeometry().bottom() - w->geometry().bottom());
        w->setGeometry(screen->availableGeometry() - frame);
        QApplication::processEvents();
        return w;
    }
};

} // namespace

TEST_F(ScreenLayoutTest, FtpAddressFrameNamesTheServerAndDotsTheParts)
{
    put("Settings", "NetworkDiagnosis", "0");
    for (const QSize& size : testsupport::screenSizes()) {
        SCOPED_TRACE(size.height());
        auto w = startOn(size);
        ASSERT_TRUE(w);
        w->selectView(3);
        if (!w->mnuFTP->isChecked())
            w->mnuFTP->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(w->fRemote->isVisible());
        const QList<QLabel*> labels = w->fRemote->findChildren<QLabel*>();
        int dots = 0;
        bool server = false;
        for (const QLabel* l : labels) {
            dots += l->text() == QStringLiteral(".") && l->isVisible();
            server = server || (l->text() == QStringLiteral("Server IP Address") && l->isVisible());
        }
        EXPECT_EQ(dots, 3);
        EXPECT_TRUE(server);
        // Each dot between two parts of the address.
        for (int i = 0; i < 3 && w->lDot[std::size_t(i)]; ++i) {
            const QRect d = w->lDot[std::size_t(i)]->geometry();
            EXPECT_GT(d.left(), w->tIP[std::size_t(i)]->geometry().right());
            EXPECT_LT(d.right(), w->tIP[std::size_t(i) + 1]->geometry().left());
        }
        EXPECT_EQ(testsupport::layoutFaults(*w->fRemote).join(QLatin1Char('\n')).toStdString(), "");
    }
}

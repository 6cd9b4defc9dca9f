// The unit FTP browser as a window: its columns, and a connection that has no
// address or no answer always ends with one message.
#include "studio/link/frmFTPTransfer.h"
#include "tests/peers/FtpPeer.h"

#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QTcpServer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using testpeers::waitUntil;
using unitlink::frmFTPTransfer;

namespace {

// Gives each test a fresh studio state and a message box double, so that a test can read what the
// user was told and script the answers.
class FtpBrowserWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<frmFTPTransfer> open(quint16 port)
    {
        frmFTPTransfer::Hooks hooks;
        // The hook reads the fixture's address at each call, so a test can fill it in after the
        // window is open.
        hooks.unitAddress = [this] { return address; };
        return std::make_unique<frmFTPTransfer>(state, hooks, nullptr, port);
    }

    QString address;
    StudioState state;
    forms::FakeMessageBox box;
    // Members go in reverse order, so the guard is gone before the box it refers to.
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
};

} // namespace

TEST_F(FtpBrowserWindowTest, ColumnsShareTheListAndNoAddressSaysSoAtOnce)
{
    auto w = open(net::FtpClient::DefaultPort);
    EXPECT_EQ(w->StatusText(), frmFTPTransfer::NoAddressText);
    EXPECT_EQ(w->Ftp1().State(), net::FtpStateClosed);
    EXPECT_FALSE(w->Ftp1().Busy());

    // A second width shows that the columns are worked out again on a resize; processEvents lets
    // the new layout settle before the viewport is measured.
    for (const QSize size : {QSize(640, 420), QSize(900, 500)}) {
        w->resize(size);
        w->show();
        QCoreApplication::processEvents();
        QTreeWidget* list = w->ListView1();
        const int third = list->viewport()->width() / 3;
        ASSERT_GT(third, 60);
        EXPECT_EQ(list->columnWidth(0), third);
        EXPECT_EQ(list->columnWidth(1), third);
    }
    // A missing address is told in the status text alone, without a box.
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(FtpBrowserWindowTest, ConnectTakesTheAddressTypedSinceAndASilentUnitEndsTheWait)
{
    auto w = open(net::FtpClient::DefaultPort);
    ASSERT_EQ(w->StatusText(), frmFTPTransfer::NoAddressText);

    // A unit that takes the connection and never greets.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    w->Ftp1().setPort(silent.serverPort());
    // Short limits, in milliseconds, end the wait for a greeting quickly.
    w->Ftp1().setTimeouts({300, 300, 300});
    address = QStringLiteral("127.0.0.1");
    // Cancel declines the retry the box offers; another attempt would ask again and break the
    // count of one below.
    box.script({forms::vbCancel});
    w->Toolbar1_ButtonClick(QStringLiteral("Connect"));
    EXPECT_EQ(w->StatusText(), "Connecting to 127.0.0.1, wait...");
    ASSERT_TRUE(waitUntil([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Host failed to respond. Try to connect again?"));
    ASSERT_TRUE(waitUntil([&] { return w->Ftp1().State() == net::FtpStateClosed && !w->Ftp1().Busy(); }));
    EXPECT_NE(w->StatusText(), "Connecting to 127.0.0.1, wait...");
    EXPECT_EQ(box.calls().size(), 1u);
}

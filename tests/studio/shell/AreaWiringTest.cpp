// The main window carries the link, the picture hosts and the logo file reader.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/imaging/ImagingHost.h"
#include "studio/imaging/ImportHost.h"
#include "studio/link/LinkSettings.h"
#include "studio/link/UnitLink.h"
#include "studio/link/frmProgress.h"
#include "studio/logofile/LogoDetailsPanel.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/frmCheckList.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

// Starts the real main window and writes a value on one side of a connection, then reads it back
// on the other. The link, remote link, imaging and import interfaces are driven as their own
// callers would drive them, while the checks look at the window's widgets, dialog object and
// shared state. Menu actions are triggered directly, and the last case feeds the logo reader a bad
// file and reads the resulting message from the fixture's box_.
TEST_F(ShellTest, LinkMenusAndAddressBoxesReachTheLinkSettings)
{
    auto w = start();
    // The address boxes keep to digits and save each part.
    w->tIP[0]->setText(QStringLiteral("1a9"));
    // setText() is not held back by a line edit's validator, so the filtering has to act on text
    // set by code too. The setting must receive the filtered text, not the raw 1a9.
    EXPECT_EQ(w->tIP[0]->text(), QStringLiteral("19"));
    EXPECT_EQ(get("File", "IP1"), QStringLiteral("19"));
    // Remote and FTP exclude each other and show the address frames.
    ASSERT_FALSE(w->mnuRemote->isChecked());
    w->mnuRemote->trigger();
    EXPECT_TRUE(w->mnuRemote->isChecked());
    EXPECT_FALSE(w->mnuFTP->isChecked());
    // isHidden() reads the frame's own hide flag, so the result doesn't depend on its parents
    // being on screen, as isVisible() would.
    EXPECT_FALSE(w->fRemote->isHidden());
    w->mnuFTP->trigger();
    EXPECT_TRUE(w->mnuFTP->isChecked());
    EXPECT_FALSE(w->mnuRemote->isChecked());
    // The link's view: status panels, labels and menu ticks are the window's.
    unitlink::LinkView& view = *w;
    view.SetStatusText(3, QStringLiteral("Sending"));
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Sending"));
    view.SetCommInfo(1, QStringLiteral("Protocol"));
    EXPECT_EQ(w->Label13[1]->text(), QStringLiteral("Protocol"));
    view.SetMenuChecked(unitlink::LinkMenu::Com2, true);
    EXPECT_TRUE(w->mnuCom[1]->isChecked());
    view.SetSendButtonEnabled(false);
    EXPECT_FALSE(w->btnSendCommand->isEnabled());
    unitlink::RemoteLinkView& remote = *w;
    w->CD1.setFileName(QStringLiteral("/tmp/logo.ovl"));
    EXPECT_EQ(remote.DialogFileName(), QStringLiteral("/tmp/logo.ovl"));
    remote.SetProgressMaximum(200);
    remote.SetProgressValue(50);
    remote.ShowTransferProgress(QStringLiteral("Sending logo"));
    EXPECT_TRUE(w->progressWindow().isVisible());
    // The bar shows a share scaled to 1000, not the raw value: 50 of 200 is a quarter, hence 250.
    EXPECT_EQ(w->progressWindow().pBar->value(), 250);
    // A TCP send can be cancelled as a serial one can.
    EXPECT_FALSE(w->progressWindow().btnCancel->isHidden());
    // Shown through the remote view, hidden through the link view: both must act on the same
    // progress window.
    view.HideProgressWindow();
    EXPECT_FALSE(w->progressWindow().isVisible());
    // The start-up left the link closed with its fixed packets.
    EXPECT_EQ(w->unitLink().protocol().LinkState, 4);
    // The \x04 escape ends at the L, which is no hex digit, so the literal is five bytes. The
    // explicit length states that size, and what follows the prefix is not compared.
    EXPECT_EQ(w->unitLink().protocol().LogoPacket.left(5), QByteArray("\x04LOGO", 5));
    EXPECT_EQ(w->unitLink().protocol().IdentPacket.size(), 6);
}

TEST_F(ShellTest, CheckListStartsWithTheStoredStepsTickedAndTakesTheProgramsTicks)
{
    auto w = start();
    frmCheckList& list = w->checkList();
    EXPECT_FALSE(list.isVisible());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(list.value(i), (i == 7 || i == 9) ? 1 : 0) << i;
        EXPECT_FALSE(list.Check1[static_cast<size_t>(i)]->isEnabled());
    }
    EXPECT_EQ(list.Check1[1]->text(), QStringLiteral("Check boxe(s) and press Format "));
    // GPI and quick select picks tick their steps; the link ticks the send step.
    w->mnuGPIA[2]->trigger();
    // Menu items and steps are numbered separately: GPI item 2 ticks step 3.
    EXPECT_TRUE(w->mnuGPIA[2]->isChecked());
    EXPECT_EQ(list.value(3), 1);
    w->mnuQS[4]->trigger();
    EXPECT_TRUE(w->mnuQS[4]->isChecked());
    EXPECT_EQ(list.value(4), 1);
    w->TickSendLogoCheck();
    EXPECT_EQ(list.value(8), 1);
    // Shown from the menu: one window, the ticks kept.
    w->mnuCheckList->trigger();
    w->mnuCheckList->trigger();
    EXPECT_TRUE(list.isVisible());
    // findChildren() searches by type through all descendants, so a second list parented under the
    // window by the second trigger would make this 2.
    EXPECT_EQ(w->findChildren<frmCheckList*>().size(), 1);
    EXPECT_EQ(list.value(8), 1);
}

TEST_F(ShellTest, ImagingHostsShareTheStudioState)
{
    auto w = start();
    imaging::ImagingHost& host = w->imagingHost();
    host.setCurrentFilePath(QStringLiteral("logo1"));
    EXPECT_EQ(w->state().CurrentFilePath, QStringLiteral("logo1"));
    w->state().CurrentLogo = 1;
    EXPECT_EQ(host.CurrentLogo(), 1);
    // Addresses are compared because the host must hand out the window's own surface; drawing on
    // an equal copy would never reach the screen.
    EXPECT_EQ(&host.Picture5(1), &w->Picture5[1]->surface());
    host.setCD1FileName(QStringLiteral("/x/y.bmp"));
    EXPECT_EQ(w->CD1.fileName(), QStringLiteral("/x/y.bmp"));
    host.setPick(12, 34);
    EXPECT_FLOAT_EQ(w->state().MouseStartX, 12);
    EXPECT_FLOAT_EQ(w->state().MouseStartY, 34);
    w->state().SlatePictureLeft = 40;
    w->state().SlatePictureTop = 50;
    // The position was changed after the host was obtained, so a copy taken earlier would fail
    // here.
    EXPECT_EQ(host.slatePictureTarget().SlateDrawX, 40);
    EXPECT_EQ(host.slatePictureTarget().SlateDrawY, 50);
    host.setSizeReadouts(QStringLiteral("Height: 10"), QStringLiteral("Width: 20"));
    EXPECT_EQ(w->lIH->text(), QStringLiteral("Height: 10"));
    imaging::ImportHost& import = w->importHost();
    w->selectStandard(0);
    EXPECT_TRUE(import.standard525Selected());
    import.showLoadingStatus(QStringLiteral("Loading"));
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Loading"));
    EXPECT_EQ(w->sbStatus->panelPicture(2), 1);
}

TEST_F(ShellTest, ALogoFileThatIsNotALogoResetsTheDetails)
{
    auto w = start();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.ovl"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a logo at all");
    // QFile buffers its writes; closing puts the bytes on disk before the loader opens the same
    // path.
    f.close();
    w->CD1.setFileName(path);
    w->state().LogoFileLoaded = true;
    w->LoadLogoFile();
    EXPECT_FALSE(w->logoFileReader().errorString().isEmpty());
    EXPECT_EQ(w->lPrevInfo[0]->text(), QStringLiteral("Logo Not Selected"));
    // An assertion, since last() below needs at least one recorded box.
    ASSERT_FALSE(box_.calls().empty());
    EXPECT_TRUE(box_.last().request.text.startsWith(QStringLiteral("Unable to read the Logo File bad.ovl")));
    // Reading the file again shows that the failed load left its contents unchanged.
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not a logo at all"));
}

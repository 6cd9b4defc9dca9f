// Where the main window's start-up, menus and shut-down meet the unit link:
// its start-up state, the product-series mode, the network panel, the serial
// port and the progress window.
#include "studio/shell/frmStart_Areas.h"
#include "library/SettingsAccess.h"
#include "platform/vb/VbError.h"
#include "studio/animation/AnimationController.h"
#include "studio/link/frmProgress.h"
#include "studio/shell/StatusPanels.h"

#include "library/clsOrvansRegistry.h"
#include "studio/model/StudioLogging.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>

void frmStart::linkStartup()
{
    // The link's state as the start-up leaves it: the fixed packets, no frame
    // under way, the check table, the serial link closed; then the working
    // ports, the stored link choices and the USB devices.
    areas_->link->InitLink();
    sendStartup();
}

void frmStart::linkNetworkInfo()
{
    // The network panel, from the link's network diagnostics when they are there.
    if (areas_->hooks.UpdateNetworkInfo)
        areas_->hooks.UpdateNetworkInfo();
}

void frmStart::linkSeriesMode(int index, bool userAction)
{
    // The product-series mode: the menu ticks, the product series, the pages
    // the series offers, the stored choice, a new animation playlist and the
    // status text. The FTP and USB links follow the mode (userAction lets FTP
    // come back on from Settings/FTPWasOn).
    StudioState& s = state_;
    if (index < 0 || index > 1 || mnuSeries[static_cast<size_t>(index)]->isChecked())
        return;
    mnuSeries[static_cast<size_t>(index)]->setChecked(true);
    mnuSeries[static_cast<size_t>(1 - index)]->setChecked(false);
    if (index == 0) {
        s.Platform = 2;
        oView[4]->setEnabled(true);
        mnuFTP->setEnabled(true);
        sendSeriesMode(index, userAction);
    } else {
        s.Platform = 1;
        if (oView[4]->isChecked())
            selectView(0);
        oView[4]->setEnabled(false);
        sendSeriesMode(index, userAction);
        mnuFTP->setEnabled(false);
    }
    orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"), QStringLiteral("Platform"),
                              index == 0 ? QStringLiteral("7300") : QStringLiteral("7200"));
    AnimationController(state(), *this).NewPlaylist();
    sbStatus->setPanelText(5, index == 0 ? QStringLiteral("7300 Series Mode") : QStringLiteral("7200 Series Mode"));
    if (oView[2]->isChecked())
        oView_Click(2);
}

void frmStart::linkClosePort()
{
    // Closes the link's serial port; a port that is not open is no error.
    serial::SerialComm& comm = *areas_->comm;
    try {
        if (comm.PortOpen())
            comm.SetPortOpen(false);
    } catch (const vb::VbError& e) {
        qCDebug(lcStudioShell) << "frmStart::linkClosePort: PortOpen failed:" << e.what();
    }
}

void frmStart::showProgress(const QString& text)
{
    // The progress window while the font lists fill; nothing to cancel there.
    unitlink::frmProgress& p = progressWindow();
    p.SetCancelVisible(false);
    p.SetActivityText(text);
    p.setValue(0);
    p.ShowProgress();
}

void frmStart::hideProgress()
{
    HideProgressWindow();
}

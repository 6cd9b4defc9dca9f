// The main window's network panel: the adapter list, the status text and
// picture, the Update button and menu item over the network diagnostics, the
// program log and the unit ping; and the unit FTP browser from the Tools menu.
#include "studio/shell/frmStart_Areas.h"

#include "studio/link/NetworkDiagnostics.h"
#include "studio/link/ProgramLog.h"
#include "studio/link/UnitPing.h"
#include "studio/link/frmFTPTransfer.h"
#include "studio/shell/AppInfo.h"
#include "common/HandlerGuard.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class NetworkPanel : public unitlink::NetworkPanelView {
public:
    explicit NetworkPanel(frmStart& window) : w(window) {}

    void SetUpdateNetworkInfoEnabled(bool enabled) override
    {
        w.mnuUpdateNetworkInfo->setEnabled(enabled);
        if (w.cmdOK[2])
            w.cmdOK[2]->setEnabled(enabled);
    }

    void ResetAdapterList(const QStringList& columns) override
    {
        QTreeWidget* list = w.ListView1;
        list->clear();
        list->setColumnCount(int(columns.size()));
        list->setHeaderLabels(columns);
        const int width = std::max(1, list->width() / 5);
        for (int i = 0; i < columns.size(); ++i)
            list->setColumnWidth(i, width);
    }

    void AddAdapterRow(const QStringList& cells) override { new QTreeWidgetItem(w.ListView1, cells); }

    void HideNetworkIcons() override
    {
        w.imgNetwork->clear();
        w.imgNetwork->hide();
    }

private:
    frmStart& w;
};

} // namespace

struct frmStart::NetworkArea {
    NetworkArea(frmStart& w, Areas& a)
        : ping(log), panel(w),
          diagnostics(w.state(), log, panel, w,
                      unitlink::NetworkDiagnostics::Sources{
                          {},
                          {},
                          [this, &w](const QString& address, bool toLog) { return pingAndLog(w, address, toLog); },
                          [&a] { return a.settings->GetUnitIPAddress(); },
                          [&a](const QString& address, std::function<void()> done) {
                              return a.ftp->StartUnitCheck(address, std::move(done));
                          }})
    {
    }

    // The log lives in the data folder the start-up found.
    qint32 pingAndLog(const frmStart& w, const QString& address, bool toLog)
    {
        log.setFolder(w.state().AppDataFolder);
        return ping.PingAndLog(address, toLog);
    }

    unitlink::ProgramLog log;
    unitlink::UnitPing ping;
    NetworkPanel panel;
    unitlink::NetworkDiagnostics diagnostics;
};

void frmStart::AreaDeleter::operator()(NetworkArea* area) const { delete area; }

void frmStart::wireNetwork()
{
    network_.reset(new NetworkArea(*this, *areas_));

    unitlink::LinkHooks hooks = areas_->hooks;
    hooks.UpdateNetworkInfo = [this] { UpdateNetworkInfo(); };
    setLinkHooks(hooks);
    areas_->ftp->setPingAndLog(
        [this](const QString& address, bool toLog) { return network_->pingAndLog(*this, address, toLog); });

    // The adapter list and the Update button in the local network frame.
    if (fLocalIP) {
        ListView1 = new QTreeWidget(fLocalIP);
        ListView1->setObjectName(QStringLiteral("ListView1"));
        ListView1->setRootIsDecorated(false);
        ListView1->setMinimumHeight(90);
        cmdOK[2] = new QPushButton(QStringLiteral("Update"), fLocalIP);
        cmdOK[2]->setObjectName(QStringLiteral("cmdOK(2)"));
        if (auto* grid = qobject_cast<QGridLayout*>(fLocalIP->layout())) {
            const int row = grid->rowCount();
            grid->addWidget(ListView1, row, 0, 1, 2);
            grid->addWidget(cmdOK[2], row + 1, 0);
        }
        connect(cmdOK[2], &QPushButton::clicked, this,
                [this] { guardedHandler(studio::kAppTitle, [&] { areas_->link->cmdOK_Click(2); }); });
    }
    connect(mnuUpdateNetworkInfo, &QAction::triggered, this, [this] { UpdateNetworkInfo(); });

    // The unit FTP browser, below "Update Network Info".
    if (auto* tools = menuBar()->findChild<QMenu*>(QStringLiteral("mnuTools"))) {
        mnuFTPTransfer = tools->addAction(QStringLiteral("Unit FTP Browser..."));
        mnuFTPTransfer->setObjectName(QStringLiteral("mnuFTPTransfer"));
        connect(mnuFTPTransfer, &QAction::triggered, this, [this] { guardedHandler(studio::kAppTitle, [&] { mnuFTPTransfer_Click(); }); });
    }
}

unitlink::NetworkDiagnostics& frmStart::networkDiagnostics() { return network_->diagnostics; }

void frmStart::UpdateNetworkInfo()
{
    guardedHandler(studio::kAppTitle, [&] {
        network_->log.setFolder(state_.AppDataFolder);
        network_->diagnostics.UpdateNetworkInfo();
    });
}

void frmStart::mnuFTPTransfer_Click()
{
    // One browser; it connects to the unit of the address boxes as it opens.
    QPointer<QWidget>& slot = windows[QStringLiteral("frmFTPTransfer")];
    if (!slot) {
        unitlink::frmFTPTransfer::Hooks hooks;
        hooks.unitAddress = [this] { return areas_->settings->GetUnitIPAddress(); };
        hooks.dialogFileName = [this] { return CD1.fileName(); };
        slot = new unitlink::frmFTPTransfer(state_, std::move(hooks), this, areas_->ftp->Ftp1().port());
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
}

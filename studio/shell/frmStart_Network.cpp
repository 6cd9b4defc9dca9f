// The main window's network panel: the adapter list, the status text and
// picture, the Update button and menu item over the network diagnostics, the
// program log and the unit ping; and the unit FTP browser from the Tools menu.
#include "studio/shell/frmStart_Areas.h"

#include "common/HandlerGuard.h"
#include "platform/forms/WindowPlacement.h"
#include "studio/link/NetworkDiagnostics.h"
#include "studio/link/ProgramLog.h"
#include "studio/link/SendCommand.h"
#include "studio/link/UnitPing.h"
#include "studio/link/frmFTPTransfer.h"
#include "studio/shell/AppInfo.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kAddressSettleMs = 700;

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
        fitColumns();
    }

    void AddAdapterRow(const QStringList& cells) override
    {
        new QTreeWidgetItem(w.ListView1, cells);
        fitColumns();
    }

    void HideNetworkIcons() override
    {
        w.imgNetwork->clear();
        w.imgNetwork->hide();
    }

private:
    // Each column as wide as its header and its cells, so every text can be read.
    void fitColumns()
    {
        QTreeWidget* list = w.ListView1;
        for (int i = 0; i < list->columnCount(); ++i)
            list->resizeColumnToContents(i);
    }

    frmStart& w;
};

// A complete address or none: what the diagnostics can report on.
bool addressSettled(const QString& address)
{
    if (address.isEmpty())
        return true;
    const QStringList parts = address.split(u'.');
    return parts.size() == 4 && std::none_of(parts.begin(), parts.end(), [](const QString& p) { return p.isEmpty(); });
}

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
                          // The unit is asked as the chosen link talks to it.
                          [&a, &w](const QString& address, std::function<void()> done) {
                              if (w.mnuRemote && w.mnuRemote->isChecked())
                                  return a.tcp->StartUnitCheck(address, std::move(done));
                              return a.ftp->StartUnitCheck(address, std::move(done));
                          }})
    {}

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
    // The unit address of the last run, and the wait after a change of the
    // address boxes before the panel is brought up to date.
    QString diagnosedAddress;
    QTimer addressSettle;
};

void frmStart::AreaDeleter::operator()(NetworkArea* area) const
{
    delete area;
}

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

    // A new unit address refreshes the panel once the boxes hold a whole
    // address (or none), so its status never speaks of another address.
    QTimer& settle = network_->addressSettle;
    settle.setSingleShot(true);
    settle.setInterval(kAddressSettleMs);
    for (QLineEdit* box : tIP)
        connect(box, &QLineEdit::textChanged, &settle, qOverload<>(&QTimer::start));
    connect(&settle, &QTimer::timeout, this, [this] {
        const QString address = areas_->settings->GetUnitIPAddress();
        if (address != network_->diagnosedAddress && addressSettled(address) && !network_->diagnostics.Running())
            UpdateNetworkInfo();
    });

    // The unit FTP browser, below "Update Network Info".
    if (auto* tools = menuBar()->findChild<QMenu*>(QStringLiteral("mnuTools"))) {
        mnuFTPTransfer = tools->addAction(QStringLiteral("Unit FTP Browser..."));
        mnuFTPTransfer->setObjectName(QStringLiteral("mnuFTPTransfer"));
        connect(mnuFTPTransfer, &QAction::triggered, this,
                [this] { guardedHandler(studio::kAppTitle, [&] { mnuFTPTransfer_Click(); }); });
    }
}

unitlink::NetworkDiagnostics& frmStart::networkDiagnostics()
{
    return network_->diagnostics;
}

void frmStart::UpdateNetworkInfo()
{
    guardedHandler(studio::kAppTitle, [&] {
        network_->diagnosedAddress = areas_->settings->GetUnitIPAddress();
        network_->log.setFolder(state_.AppDataFolder);
        network_->diagnostics.UpdateNetworkInfo();
    });
}

void frmStart::mnuFTPTransfer_Click()
{
    // One browser, centred on the main window; it connects to the unit of the
    // address boxes as it opens.
    QPointer<QWidget>& slot = windows[QStringLiteral("frmFTPTransfer")];
    if (!slot) {
        unitlink::frmFTPTransfer::Hooks hooks;
        hooks.unitAddress = [this] { return areas_->settings->GetUnitIPAddress(); };
        hooks.dialogFileName = [this] { return CD1.fileName(); };
        hooks.sendRunning = [this] { return sendCommand().SendRunning(); };
        slot = new unitlink::frmFTPTransfer(state_, std::move(hooks), this, areas_->ftp->Ftp1().port());
    }
    if (!slot->isVisible())
        forms::centreOnOwner(*slot, *this);
    slot->show();
    slot->raise();
    slot->activateWindow();
}

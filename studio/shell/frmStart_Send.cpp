// The main window sends logos: the send and pick buttons, the transfer
// driver with the progress window, the USB devices and their menu entries,
// the device watcher and the link's share of the product-series mode.
#include "studio/shell/frmStart_Areas.h"

#include "common/HandlerGuard.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/usb/UsbLibrary.h"
#include "platform/vb/VbError.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/SendCommand.h"
#include "studio/link/UsbDevices.h"
#include "studio/link/frmFTPTransfer.h"
#include "studio/link/frmProgress.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/frmCheckList.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The USB library the link, the transfer and the search share; what it
// stands for is chosen at start-up (or by a test) after they were made.
class UsbLibrarySlot : public usb::UsbLibrary {
public:
    std::unique_ptr<usb::UsbLibrary> library;

    qint32 DeviceExists(const QString& devicePath, QString& description) override
    {
        if (!library)
            vb::raise(48); // the library could not be loaded
        return library->DeviceExists(devicePath, description);
    }
    QList<Found> PresentDevices(const QStringList& paths) override
    {
        if (!library)
            vb::raise(48);
        return library->PresentDevices(paths);
    }
    qint32 OpenUSB(const QString& devicePath) override { return library ? library->OpenUSB(devicePath) : 0; }
    qint32 CloseUSB(qint32 handle) override { return library ? library->CloseUSB(handle) : -1; }
    qint32 SendToUSB(qint32 handle, const QByteArray& data) override
    {
        return library ? library->SendToUSB(handle, data) : 0;
    }
    qint32 AsyncReadUSB(qint32 handle, QByteArray& buffer) override
    {
        return library ? library->AsyncReadUSB(handle, buffer) : usb::ReadBadHandle;
    }
};

// mnuUSB(0) to (u) in the Options menu: entry 0 is the window's own, the
// others are made and removed by the device search.
class UsbMenus : public unitlink::UsbMenuView {
public:
    explicit UsbMenus(frmStart& window) : w(window) {}

    QList<unitlink::UsbMenuEntry> UsbEntries() const override
    {
        QList<unitlink::UsbMenuEntry> entries;
        for (const QAction* a : w.mnuUSB)
            entries.append({a->text(), a->data().toString(), a->isEnabled(), a->isChecked()});
        return entries;
    }

    void SetUsbEntries(const QList<unitlink::UsbMenuEntry>& entries) override
    {
        const size_t wanted = std::max<size_t>(1, size_t(entries.size()));
        while (w.mnuUSB.size() > wanted) {
            QAction* a = w.mnuUSB.back();
            w.mnuUSB.pop_back();
            w.mnuOption->removeAction(a);
            a->deleteLater();
        }
        while (w.mnuUSB.size() < wanted)
            w.mnuUSB.push_back(makeEntry(int(w.mnuUSB.size())));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QAction* a = w.mnuUSB[size_t(i)];
            a->setText(entries[i].caption);
            a->setData(entries[i].tag);
            a->setEnabled(entries[i].enabled);
            a->setChecked(entries[i].checked);
        }
    }

    QString DisUsbCaption() const override { return w.mnuDisUSB->text(); }
    void SetDisUsbCaption(const QString& caption) override { w.mnuDisUSB->setText(caption); }

    std::function<void(int)> onClick;

private:
    QAction* makeEntry(int index)
    {
        auto* a = new QAction(QStringLiteral("USB"), w.mnuOption);
        a->setObjectName(QStringLiteral("mnuUSB(%1)").arg(index));
        a->setCheckable(true);
        // Below the entries before it, above the Speed submenu.
        w.mnuOption->insertAction(w.mnuSpeed->menuAction(), a);
        // As every item of the window: the tick stays until the handler changes it.
        QObject::connect(a, &QAction::triggered, &w, [this, a, index](bool on) {
            a->setChecked(!on);
            if (onClick)
                onClick(index);
        });
        return a;
    }

    frmStart& w;
};

// What the transfer driver and the pick need of the window's preview and detail labels.
class SendHost : public unitlink::TransferHost, public unitlink::PickHost {
public:
    explicit SendHost(frmStart& window) : w(window) {}

    // TransferHost
    void SetLogoPreview() override { w.SetLogoPreview(); }
    void ClearLogoDetails() override
    {
        w.logoDetails().clearMainValues();
        w.showLogoDetails();
    }
    void BringMainWindowToFront() override
    {
        w.raise();
        if (w.isVisible())
            w.activateWindow();
    }
    QString FirstUsbDevicePath() const override
    {
        return w.mnuUSB.empty() ? QString() : w.mnuUSB[0]->data().toString();
    }

    // PickHost
    std::optional<QString> ShowOpenDialog(const QString& filter, const QString& fileName, const QString& title) override
    {
        forms::CommonDialog& cd = w.CD1;
        const bool cancelError = cd.cancelError();
        cd.setFilter(filter);
        cd.setFilterIndex(1);
        cd.setFileName(fileName);
        cd.setFlags(forms::cdlOFNHideReadOnly);
        cd.setDialogTitle(title);
        cd.setCancelError(true);
        try {
            cd.showOpen();
        } catch (const vb::VbError& e) {
            cd.setCancelError(cancelError);
            if (e.number() == forms::cdlCancel)
                return std::nullopt;
            throw;
        }
        cd.setCancelError(cancelError);
        return cd.fileName();
    }
    // Hides the temperature, digital clock and analog clock frames; a read shows those its file has.
    void SetPreviewFramesVisible(bool visible) override
    {
        if (!visible)
            w.logoDetails().hideElementFrames();
        w.showLogoDetails();
    }
    void CheckFileType(const QString& kind) override { w.CheckFileType(kind); }
    void RememberLoadFolder(qint16 kind) override { w.pictures().RememberLoadFolder(kind); }
    void SetSerialSettings(const QString& settings) override { w.MSComm1().SetSettings(settings); }
    void LoadLogoFile() override { w.LoadLogoFile(); }
    void ResetCheckList() override
    {
        frmCheckList& list = w.checkList();
        list.setValue(6, 1);
        list.setValue(8, 0);
    }

private:
    frmStart& w;
};

// The progress window as the driver drives it: always the window's current
// one, with the driver's Cancel.
class ProgressView : public unitlink::TransferProgressView {
public:
    explicit ProgressView(frmStart& window) : w(window) {}

    void SetBarMaximum(int maximum) override { window().SetBarMaximum(maximum); }
    void SetBarValue(int value) override { window().SetBarValue(value); }
    void SetActivityText(const QString& text) override { window().SetActivityText(text); }
    void SetPercentText(const QString& text) override { window().SetPercentText(text); }
    void SetPackText(const QString& text) override { window().SetPackText(text); }
    void SetCancelVisible(bool visible) override { window().SetCancelVisible(visible); }
    void ShowProgress() override { window().ShowProgress(); }
    void HideProgress() override { w.HideProgressWindow(); }
    void SetCancelHandler(std::function<void()> handler) override
    {
        cancel_ = std::move(handler);
        // A window not made yet gets the handler when it is.
        auto it = w.windows.find(QStringLiteral("frmProgress"));
        if (it != w.windows.end())
            if (auto* p = qobject_cast<unitlink::frmProgress*>(it->second.data()))
                p->SetCancelHandler(cancel_);
    }

private:
    unitlink::frmProgress& window()
    {
        unitlink::frmProgress& p = w.progressWindow();
        p.SetCancelHandler(cancel_);
        return p;
    }

    frmStart& w;
    std::function<void()> cancel_;
};

} // namespace

struct frmStart::SendArea {
    SendArea(frmStart& w, Areas& a)
        : areas(a), usbCalls(usb), menus(w), host(w), progress(w),
          transfer(w.state(), *a.link, a.timers, w, w, host, progress, &usb),
          devices(w.state(), *a.link, w, menus, *a.settings, &usb), series(w.state(), *a.settings, w, devices),
          send(w.state(), *a.link, w, w, transfer)
    {
        send.setTcp(a.tcp.get());
        send.setFtp(a.ftp.get());
        send.setPickHost(&host);
        send.setUnitAddress([settings = a.settings.get()] { return settings->GetUnitIPAddress(); });
        a.link->setUsbCalls(&usbCalls);
    }
    ~SendArea() { areas.link->setUsbCalls(nullptr); }

    Areas& areas;
    UsbLibrarySlot usb;
    unitlink::UsbLibraryCalls usbCalls;
    UsbMenus menus;
    SendHost host;
    ProgressView progress;
    unitlink::LogoTransfer transfer;
    unitlink::UsbDevices devices;
    unitlink::SeriesModeLink series;
    unitlink::SendCommand send;
    std::unique_ptr<usb::UsbDeviceWatcher> watcher;
};

void frmStart::AreaDeleter::operator()(SendArea* area) const
{
    delete area;
}

void frmStart::wireSend()
{
    send_.reset(new SendArea(*this, *areas_));
    SendArea& a = *send_;
    // The Unit FTP Browser's upload counts as a send as the links' do.
    a.send.setOtherSend([this] {
        const auto it = windows.find(QStringLiteral("frmFTPTransfer"));
        const auto* browser =
            it == windows.end() ? nullptr : qobject_cast<const unitlink::frmFTPTransfer*>(it->second.data());
        return browser && browser->Uploading();
    });

    unitlink::LinkHooks hooks = areas_->hooks;
    hooks.TransferLogo = [this](quint8 high, quint8 low, quint8 window) {
        send_->transfer.TransferLogo(high, low, window);
    };
    setLinkHooks(hooks);

    // The port buttons of the Comm Info frame.
    if (auto* comm = findChild<QGroupBox*>(QStringLiteral("fComm"))) {
        for (int i = 0; i < 2; ++i) {
            cmdOK[size_t(i)] =
                new QPushButton(i == 0 ? QStringLiteral("Open Port") : QStringLiteral("Close Port"), comm);
            cmdOK[size_t(i)]->setObjectName(QStringLiteral("cmdOK(%1)").arg(i));
            if (comm->layout())
                comm->layout()->addWidget(cmdOK[size_t(i)]);
            connect(cmdOK[size_t(i)], &QPushButton::clicked, this,
                    [this, i] { guardedHandler(studio::kAppTitle, [&] { areas_->link->cmdOK_Click(i); }); });
        }
    }

    connect(btnSendCommand, &QPushButton::clicked, this, [this] { btnSendCommand_Click(); });
    connect(bPreSel, &QPushButton::clicked, this, [this] { bPreSel_Click(); });
    a.menus.onClick = [this](int index) {
        guardedHandler(studio::kAppTitle, [&] { send_->devices.mnuUSB_Click(index); });
    };
    if (!mnuUSB.empty()) {
        QAction* first = mnuUSB[0];
        connect(first, &QAction::triggered, this, [this] { send_->menus.onClick(0); });
    }
    connect(mnuDisUSB, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { send_->devices.mnuDisUSB_Click(); }); });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { SysInfo1_DisplayChanged(); });
}

void frmStart::sendStartup()
{
    // The ports that work, the stored link choices, then the USB devices and
    // the watcher that reports their arrival and removal.
    SendArea& a = *send_;
    guardedHandler(studio::kAppTitle, [&] { areas_->link->ListComPorts(); });
    guardedHandler(studio::kAppTitle, [&] { areas_->settings->portreset(); });
    if (!a.usb.library)
        a.usb.library = unitlink::UsbDevices::MakeLibrary(state_);
    guardedHandler(studio::kAppTitle, [&] { a.devices.CheckUsbSupport(); });
    a.watcher = std::make_unique<usb::UsbDeviceWatcher>(a.usb, unitlink::UsbDevices::AllDevicePaths());
    connect(a.watcher.get(), &usb::UsbDeviceWatcher::DeviceArrival, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { send_->devices.SysInfo1_DeviceArrival(); }); });
    connect(a.watcher.get(), &usb::UsbDeviceWatcher::DeviceRemoval, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { send_->devices.SysInfo1_DeviceRemoval(); }); });
}

void frmStart::sendSeriesMode(int index, bool restoreFtp)
{
    send_->series.Apply(index, restoreFtp);
}

void frmStart::setUsbLibrary(std::unique_ptr<usb::UsbLibrary> library)
{
    send_->watcher.reset();
    send_->usb.library = std::move(library);
}

unitlink::LogoTransfer& frmStart::logoTransfer()
{
    return send_->transfer;
}
unitlink::UsbDevices& frmStart::usbDevices()
{
    return send_->devices;
}
unitlink::SendCommand& frmStart::sendCommand()
{
    return send_->send;
}

void frmStart::btnSendCommand_Click()
{
    guardedHandler(studio::kAppTitle, [&] { send_->send.btnSendCommand_Click(); });
}

void frmStart::bPreSel_Click()
{
    guardedHandler(studio::kAppTitle, [&] { send_->send.bPreSel_Click(); });
}

void frmStart::SysInfo1_DisplayChanged()
{
    // The active window made smaller and moved where its frame no longer fits the work area;
    // one that fits stays where the user put it (partly off an edge, on two screens).
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->screen())
        return;
    const QSize frame = forms::frameNow(*active).size();
    const QSize work = active->screen()->availableGeometry().size();
    if (frame.width() > work.width() || frame.height() > work.height())
        forms::fitInsideWorkArea(*active);
}

// The main window carries the unit link, its settings, the port check and the
// network sends, and is their LinkView and RemoteLinkView.
#include "studio/shell/frmStart_Areas.h"

#include "common/HandlerGuard.h"
#include "studio/link/frmProgress.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/PressButton.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/StudioIcons.h"
#include "studio/shell/frmCheckList.h"

#include "platform/vb/VbError.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

// Builds the objects that talk to the unit and makes the main window the view they report to. A
// menu click or address edit goes through a guarded handler into the link, settings or logo
// control object, which answers through the window's setters here. The Areas object owns those
// objects, the serial port, the timers and the current hook set, and the accessors hand out
// references into it. Nothing here tests areas_ for null, so wireAreas must have created it before
// an accessor or view-driven action runs.
frmStart::Areas::Areas(frmStart& w)
    : comm(std::make_unique<serial::SerialComm>()), timers(unitlink::LinkTimers::qt()), host(w),
      pictures(w.state(), host), importer(w.state(), pictures, host, host), reader(w.state(), details, w)
{
    // The order matters: the port check takes *link and the FTP send takes *settings, so both must
    // exist before those two are built.
    link = std::make_unique<unitlink::UnitLink>(w.state(), *comm, timers, w);
    settings = std::make_unique<unitlink::LinkSettings>(w.state(), *comm, w, w);
    portCheck = std::make_unique<unitlink::PortCheck>(w.state(), *link, timers, w);
    tcp = std::make_unique<unitlink::TcpRemoteSend>(w.state(), w, w);
    ftp = std::make_unique<unitlink::FtpRemoteSend>(w.state(), *settings, w, w);
    logoControl = std::make_unique<unitlink::LogoControlMenus>(w);
    // The hook comes from the settings object, so it can be filled in only now. The set stays in
    // hooks as well, where wireNetwork later copies it to add its own entry.
    hooks.SetComMenu = settings->SetComMenuHook();
    link->setHooks(hooks);
    // The button is looked up when the hook runs, not when it is set here.
    settings->setPressSendButton([&w] { pressButton(w.btnSendCommand); });
}

frmStart::Areas::~Areas()
{
    // A destructor's body runs before its members are destroyed, so the timers stop while the link
    // and the port check that were given them still exist.
    for (unitlink::LinkTimer* t : timers.all())
        t->stop();
}

void frmStart::wireAreas()
{
    // This comes first because the wiring below reads through areas_; wireLinkMenus takes
    // references out of it at once.
    areas_ = std::make_unique<Areas>(*this);
    wireLinkMenus();
    wirePointer();
    wireTextElements();
    wireSave();        // saving and audio logos (frmStart_Save.cpp)
    wireFormatting();  // formatting (frmStart_Format.cpp)
    wireKeys();        // keying (frmStart_Keys.cpp)
    wireSend();        // sending (frmStart_Send.cpp)
    wireNetwork();     // network panel (frmStart_Network.cpp)
    wireSlate();       // slate editor (frmStart_Slate.cpp)
    wireSlateWizard(); // slate menu, save dialog and wizard (frmStart_SlateWizard.cpp)
}

serial::SerialComm& frmStart::MSComm1()
{
    return *areas_->comm;
}
unitlink::LinkTimers& frmStart::linkTimers()
{
    return areas_->timers;
}
unitlink::UnitLink& frmStart::unitLink()
{
    return *areas_->link;
}
unitlink::LinkSettings& frmStart::linkSettings()
{
    return *areas_->settings;
}
unitlink::PortCheck& frmStart::portCheck()
{
    return *areas_->portCheck;
}
unitlink::TcpRemoteSend& frmStart::tcpRemoteSend()
{
    return *areas_->tcp;
}
unitlink::FtpRemoteSend& frmStart::ftpRemoteSend()
{
    return *areas_->ftp;
}
unitlink::LogoControlMenus& frmStart::logoControlMenus()
{
    return *areas_->logoControl;
}

// Replaces the whole hook set. A caller that wants to keep the earlier hooks starts from a copy of
// areas_->hooks, as wireNetwork does.
void frmStart::setLinkHooks(unitlink::LinkHooks hooks)
{
    // A set that arrives without SetComMenu gets the settings' own hook, so replacing the others
    // cannot lose it.
    if (!hooks.SetComMenu)
        hooks.SetComMenu = areas_->settings->SetComMenuHook();
    // The copy is taken before the next line moves the set away; the other way round, a moved-from
    // set would be stored.
    areas_->hooks = hooks;
    areas_->link->setHooks(std::move(hooks));
}

void frmStart::wireLinkMenus()
{
    // The items' own tick flip is undone before these run (buildMenus), so
    // each handler sees the tick as it stood before the click.
    unitlink::UnitLink& link = *areas_->link;
    unitlink::LinkSettings& settings = *areas_->settings;
    // Slots count from 0 and ports from 1, so mnuCom[2] calls mnuCom_Click(3).
    for (int i = 0; i < 4; ++i)
        connect(mnuCom[static_cast<size_t>(i)], &QAction::triggered, this,
                [this, i] { guardedHandler(studio::kAppTitle, [&] { areas_->link->mnuCom_Click(i + 1); }); });
    connect(mnuFlow, &QAction::triggered, this,
            [&link] { guardedHandler(studio::kAppTitle, [&] { link.mnuFlow_Click(); }); });
    connect(mnuSlow, &QAction::triggered, this,
            [&link] { guardedHandler(studio::kAppTitle, [&] { link.mnuSlow_Click(); }); });
    connect(mnuTurbo, &QAction::triggered, this,
            [&link] { guardedHandler(studio::kAppTitle, [&] { link.mnuTurbo_Click(); }); });
    connect(mnuRemote, &QAction::triggered, this,
            [&settings] { guardedHandler(studio::kAppTitle, [&] { settings.mnuRemote_Click(); }); });
    connect(mnuFTP, &QAction::triggered, this,
            [&settings] { guardedHandler(studio::kAppTitle, [&] { settings.mnuFTP_Click(); }); });
    for (int i = 0; i < 4; ++i) {
        // A slot may be empty; it is skipped here, and the LogoControlView methods below test for
        // the same case.
        QAction* a = mnuGPIA[static_cast<size_t>(i)];
        if (!a)
            continue;
        // The index becomes a letter from A to D: i = 2 passes "C".
        connect(a, &QAction::triggered, this, [this, a, i] {
            guardedHandler(studio::kAppTitle,
                           [&] { areas_->logoControl->setgpimenu(QString(QChar(u'A' + i)), a->isChecked()); });
        });
    }
    // Quick select items are numbered 1 to 10 but stored from 0, so item 10 sits in slot 9 and is
    // passed as the text "10".
    for (int n = 1; n <= 10; ++n) {
        QAction* a = mnuQS[static_cast<size_t>(n - 1)];
        if (!a)
            continue;
        connect(a, &QAction::triggered, this, [this, a, n] {
            guardedHandler(studio::kAppTitle,
                           [&] { areas_->logoControl->setselectmenu(QString::number(n), a->isChecked()); });
        });
    }
    // Qt emits textChanged for text set by code as well as for typing, so SetAddressText reaches
    // tIP_Change too when the text differs.
    for (int i = 0; i < 4; ++i) {
        connect(tIP[static_cast<size_t>(i)], &QLineEdit::textChanged, this,
                [this, i] { guardedHandler(studio::kAppTitle, [&] { areas_->settings->tIP_Change(i); }); });
    }
}

// --- LinkView ---

void frmStart::SetStatusText(int panel, const QString& text)
{
    sbStatus->setPanelText(panel, text);
}
QString frmStart::StatusText(int panel) const
{
    return sbStatus->panelText(panel);
}
void frmStart::SetStatusImage(int image)
{
    // The picture always goes to panel 2, whereas the texts can go to the panel the caller names.
    sbStatus->setPanelPicture(2, image);
}
void frmStart::RefreshStatusBar()
{
    sbStatus->Refresh();
}

void frmStart::SetCommInfo(int index, const QString& text)
{
    // An index outside 0 to 2 is ignored rather than read past the labels.
    if (index >= 0 && index < 3)
        Label13[static_cast<size_t>(index)]->setText(text);
}

void frmStart::SetSerialLabel(const QString& text)
{
    lDPSerial->setText(text);
}

namespace {
// Maps a link menu item to its action. The four callers below use the result without a null test,
// so an item added to LinkMenu needs a case here.
QAction* linkMenuAction(const frmStart& w, unitlink::LinkMenu item)
{
    using unitlink::LinkMenu;
    switch (item) {
    case LinkMenu::Com1: return w.mnuCom[0];
    case LinkMenu::Com2: return w.mnuCom[1];
    case LinkMenu::Com3: return w.mnuCom[2];
    case LinkMenu::Com4: return w.mnuCom[3];
    case LinkMenu::Slow: return w.mnuSlow;
    case LinkMenu::Turbo: return w.mnuTurbo;
    case LinkMenu::OverDrive: return w.mnuOverDrive;
    case LinkMenu::Flow: return w.mnuFlow;
    }
    return nullptr;
}
} // namespace

bool frmStart::IsMenuChecked(unitlink::LinkMenu item) const
{
    return linkMenuAction(*this, item)->isChecked();
}
void frmStart::SetMenuChecked(unitlink::LinkMenu item, bool checked)
{
    // setChecked does not emit triggered, so ticking an item from the link does not run the click
    // handler wired in wireLinkMenus.
    linkMenuAction(*this, item)->setChecked(checked);
}
bool frmStart::IsMenuEnabled(unitlink::LinkMenu item) const
{
    return linkMenuAction(*this, item)->isEnabled();
}
void frmStart::SetMenuEnabled(unitlink::LinkMenu item, bool enabled)
{
    linkMenuAction(*this, item)->setEnabled(enabled);
}
void frmStart::SetSendButtonEnabled(bool enabled)
{
    btnSendCommand->setEnabled(enabled);
}
void frmStart::SetMainWindowEnabled(bool enabled)
{
    // The contents and the menu bar are switched separately; the window itself stays enabled.
    interior_->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
}

void frmStart::FocusMainWindow()
{
    // A hidden window is left alone, so a focus request before it is shown does nothing.
    if (isVisible())
        activateWindow();
}

void frmStart::RedrawMainWindow()
{
    // update() only queues the paint, and Qt merges several requests into one.
    update();
}

void frmStart::HideProgressWindow()
{
    // A window that was never made need not be made to be hidden.
    auto it = windows.find(QStringLiteral("frmProgress"));
    // The entry can outlive its window: the map holds guarded pointers that turn null when the
    // window is destroyed.
    if (it != windows.end() && it->second)
        it->second->hide();
}

void frmStart::TickSendLogoCheck()
{
    // Item 8 is fixed here; TickCheckListItem does the same for an index chosen by the caller.
    checkList().setValue(8, 1);
}

// --- RemoteLinkView ---

bool frmStart::IsRemoteMenuChecked(unitlink::RemoteMenu item) const
{
    // A value other than Remote is taken as FTP, here and in the setter.
    return (item == unitlink::RemoteMenu::Remote ? mnuRemote : mnuFTP)->isChecked();
}

void frmStart::SetRemoteMenuChecked(unitlink::RemoteMenu item, bool checked)
{
    (item == unitlink::RemoteMenu::Remote ? mnuRemote : mnuFTP)->setChecked(checked);
}

void frmStart::SetFlowCaption(const QString& caption)
{
    mnuFlow->setText(caption);
}

void frmStart::SetRemoteFramesVisible(bool visible)
{
    fRemote->setVisible(visible);
    // The adapter list and its Update button are children of fLocalIP, so they appear and vanish
    // with it.
    fLocalIP->setVisible(visible);
}

QString frmStart::AddressText(int index) const
{
    // An index outside 0 to 3 reads as empty text.
    if (index < 0 || index > 3)
        return {};
    return tIP[static_cast<size_t>(index)]->text();
}

void frmStart::SetAddressText(int index, const QString& text)
{
    // Changed text also restarts the settle timer from wireNetwork, so filling four boxes in a row
    // leads to one check after the last.
    if (index >= 0 && index <= 3)
        tIP[static_cast<size_t>(index)]->setText(text);
}

QString frmStart::DialogFileName() const
{
    return CD1.fileName();
}
void frmStart::SetProgressMaximum(float maximum)
{
    progressWindow().setMaximum(maximum);
}
void frmStart::SetProgressValue(float value)
{
    progressWindow().setValue(value);
}

void frmStart::ShowTransferProgress(const QString& caption)
{
    unitlink::frmProgress& p = progressWindow();
    // A TCP send is cancelled as a serial one is: its Cancel ends the send.
    p.SetCancelHandler([this] { guardedHandler(studio::kAppTitle, [&] { tcpRemoteSend().Cancel(); }); });
    p.btnCancel->show();
    p.pLabel2->hide();
    p.pLabel3->hide();
    p.pLabel->setText(caption);
    // Shown last, so the window appears with its caption, labels and Cancel handler already in
    // place.
    p.ShowProgress();
}

void frmStart::SetElapsedCaption(const QString& caption)
{
    lPCSerial->setText(caption);
}
void frmStart::SetNetworkStatusText(const QString& text)
{
    txtNetworkStatus->setText(text);
}
void frmStart::ShowGoodNetworkIcon()
{
    imgNetwork->setPixmap(studio::networkPictures()[0].pixmap(16, 16));
    imgNetwork->setToolTip(QStringLiteral("Network OK"));
    // HideNetworkIcons clears and hides the label, so a new picture has to show it again.
    imgNetwork->show();
}

void frmStart::ShowBadNetworkIcon()
{
    imgNetwork->setPixmap(studio::networkPictures()[1].pixmap(16, 16));
    imgNetwork->setToolTip(QStringLiteral("No Network"));
    imgNetwork->show();
}

// --- LogoControlView ---

bool frmStart::IsGpiChecked(int index) const
{
    // The slot is tested before it is read; a missing item counts as unticked.
    return index >= 0 && index < 4 && mnuGPIA[static_cast<size_t>(index)]
           && mnuGPIA[static_cast<size_t>(index)]->isChecked();
}

void frmStart::SetGpiChecked(int index, bool checked)
{
    if (index >= 0 && index < 4 && mnuGPIA[static_cast<size_t>(index)])
        mnuGPIA[static_cast<size_t>(index)]->setChecked(checked);
}

bool frmStart::IsQuickSelectChecked(int number) const
{
    return number >= 1 && number <= 10 && mnuQS[static_cast<size_t>(number - 1)]
           && mnuQS[static_cast<size_t>(number - 1)]->isChecked();
}

void frmStart::SetQuickSelectChecked(int number, bool checked)
{
    // A number outside 1 to 10 or a missing item is ignored.
    if (number >= 1 && number <= 10 && mnuQS[static_cast<size_t>(number - 1)])
        mnuQS[static_cast<size_t>(number - 1)]->setChecked(checked);
}

void frmStart::TickCheckListItem(int index)
{
    checkList().setValue(index, 1);
}

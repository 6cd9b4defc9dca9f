#include "studio/link/SendCommand.h"

#include "library/SettingsAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/serial/SerialComm.h"
#include "studio/link/ElapsedTime.h"
#include "studio/link/FtpRemoteSend.h"
#include "studio/link/LogoSend.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/SendChecks.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/link/UnitLink.h"
#include "studio/model/StudioLogging.h"

#include <QDir>

namespace unitlink {

SendCommand::SendCommand(StudioState& state, UnitLink& link, LinkView& view, RemoteLinkView& remote,
                         LogoTransfer& transfer)
    : s_(state), link_(link), view_(view), remote_(remote), transfer_(transfer)
{}

QString SendCommand::PacketLogPath(const StudioState& state)
{
    const QString folder = state.AppDataFolder.isEmpty() ? QDir::homePath() : state.AppDataFolder;
    return QDir(folder).filePath(QStringLiteral("Out.bin"));
}

bool SendCommand::SendRunning() const
{
    return (tcp_ && tcp_->Sending()) || (ftp_ && ftp_->SendRunning()) || transfer_.Sending()
           || (otherSend_ && otherSend_());
}

bool SendCommand::MaySendStart() const
{
    return !RefuseWhileSending(SendRunning());
}

void SendCommand::btnSendCommand_Click()
{
    try {
        // Before anything of the running send (its status, its packet log) is touched.
        if (!MaySendStart())
            return;
        // Nothing to send: no link and no file is opened (the packet log keeps
        // the last send's record) and Send stays as it is.
        if (!s_.LogoFileLoaded) {
            view_.SetStatusText(3, QStringLiteral("Logo Not Selected"));
            return;
        }
        SendFile(remote_.DialogFileName());
    } catch (...) {
        qCDebug(lcStudioLink) << "SendCommand::btnSendCommand_Click failed";
        // every failure is reported where it happened
    }
}

void SendCommand::SendFile(const QString& path)
{
    try {
        if (!MaySendStart())
            return;
        const bool tcp = remote_.IsRemoteMenuChecked(RemoteMenu::Remote);
        const bool ftp = !tcp && remote_.IsRemoteMenuChecked(RemoteMenu::FTP);
        LogoSend::Fixed fixed;
        fixed.logoName = s_.CurrentFilePath;
        if (tcp) {
            fixed.link = SendLink::Tcp;
            QStringList parts;
            for (int i = 0; i < 4; ++i)
                parts.append(remote_.AddressText(i));
            fixed.unitAddress = parts.join(u'.');
        } else if (ftp) {
            fixed.link = SendLink::Ftp;
            fixed.unitAddress = unitAddress_ ? unitAddress_() : QString();
        } else {
            fixed.link = view_.IsMenuEnabled(LinkMenu::OverDrive) && view_.IsMenuChecked(LinkMenu::OverDrive)
                             ? SendLink::Usb
                             : SendLink::Serial;
            fixed.portSettings = link_.comm().Settings();
        }
        // The file is opened and checked once, here; the send reads those bytes.
        QString refusal;
        std::shared_ptr<LogoSend> send = LogoSend::open(path, fixed, &refusal);
        if (!send) {
            s_.LogoFileLoaded = false;
            view_.SetStatusText(3, QStringLiteral("Logo not Sent"));
            view_.SendEnded(false);
            forms::MsgBox(refusal, forms::vbOKOnly | forms::vbExclamation);
            return;
        }
        if (!tcp && !ftp) {
            link_.protocol().ErrorCount = 0;
            // A log that cannot be opened costs the diagnosis only, not the transfer.
            link_.packetLog().open(PacketLogPath(s_));
        }
        if (tcp) {
            // Disabled while it runs; the send's own end enables it again.
            view_.SetSendButtonEnabled(false);
            if (tcp_)
                tcp_->SendFileTcp(std::move(send));
            return;
        }
        if (ftp) {
            if (ftp_)
                ftp_->SendFileFtp(std::move(send));
            return;
        }
        if (!view_.IsMenuChecked(LinkMenu::OverDrive)) {
            link_.cmdOK_Click(0);
            if (link_.protocol().LinkState == 4) {
                view_.SetStatusText(1, QStringLiteral("Open Com Port First"));
                link_.packetLog().close();
                return;
            }
        }
        view_.SetSendButtonEnabled(false);
        transfer_.StartTransfer(std::move(send));
    } catch (...) {
        qCDebug(lcStudioLink) << "SendCommand::SendFile failed";
        // every failure is reported where it happened
    }
}

void SendCommand::bPreSel_Click()
{
    if (!pick_)
        return;
    try {
        // A pick sets the file, the port and Send: none of them while a send runs.
        if (!MaySendStart())
            return;
        QString folder = orvanetalun::readSetting(s_.SettingsRegistry.get(), QStringLiteral("File"),
                                                  QStringLiteral("Load"), s_.AppDataFolder + u'/');
        if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
            folder += u'/';
        const std::optional<QString> chosen = pick_->ShowOpenDialog(
            QStringLiteral("Orvane Logo(OVL)|*.ovl"), folder + QStringLiteral("*.ovl"), QStringLiteral("Load OVL"));
        if (!chosen) {
            view_.SetSendButtonEnabled(false);
            pick_->SetPreviewFramesVisible(false);
            pick_->ClearLogoDetails();
            return;
        }
        pick_->SetPreviewFramesVisible(false);
        pick_->CheckFileType(QStringLiteral("OVL"));
        s_.CurrentFilePath = *chosen;
        pick_->RememberLoadFolder(1);
        pick_->SetSerialSettings(QStringLiteral("9600,n,8,2"));
        // A read-back that fails must not leave an earlier file ready to send.
        s_.LogoFileLoaded = false;
        pick_->LoadLogoFile();
        if (s_.LogoFileLoaded) {
            view_.SetSendButtonEnabled(true);
            remote_.SetElapsedCaption(ElapsedTimeText(0));
        } else {
            view_.SetSendButtonEnabled(false);
        }
        pick_->ResetCheckList();
    } catch (...) {
        qCDebug(lcStudioLink) << "SendCommand::bPreSel_Click failed";
        // any other failure ends the pick without a message
    }
}

} // namespace unitlink

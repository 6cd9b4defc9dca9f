#pragma once
// The send button btnSendCommand and the pick button bPreSel of the main
// window: the link the Options menu chose (TCP remote, FTP, or the packet
// link over the serial port or USB) and the choice of the logo file to send.
//
// The packet log is "Out.bin" in the per-user data folder.
#include "studio/link/LinkView.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/model/StudioState.h"

#include <QString>

#include <functional>
#include <optional>

namespace unitlink {

class UnitLink;
class LogoTransfer;
class TcpRemoteSend;
class FtpRemoteSend;

// What the pick needs of the main window.
class PickHost {
public:
    virtual ~PickHost() = default;
    // The open-file dialog CD1 (filter, initial name, title); the full path, or nothing when cancelled.
    virtual std::optional<QString> ShowOpenDialog(const QString& filter, const QString& fileName,
                                                  const QString& title) = 0;
    // fPreview(1), (3) and (4).
    virtual void SetPreviewFramesVisible(bool visible) = 0;
    // Captions of lPrevInfo(0) to (10) cleared, pLogo hidden.
    virtual void ClearLogoDetails() = 0;
    // CheckFileType("OVL"): the extension message for a name that is not .ovl.
    virtual void CheckFileType(const QString& kind) = 0;
    // RememberLoadFolder(1): CurrentFilePath cut to its name, the folder saved, the caption set.
    virtual void RememberLoadFolder(qint16 kind) = 0;
    // The serial control's settings text.
    virtual void SetSerialSettings(const QString& settings) = 0;
    // LoadLogoFile: reads the chosen file back; sets LogoFileLoaded when complete.
    virtual void LoadLogoFile() = 0;
    // frmCheckList: Check1(6) "Preview File for Transfer" ticked, Check1(8) "Send Logo to Hardware" unticked.
    virtual void ResetCheckList() = 0;
};

class SendCommand {
public:
    SendCommand(StudioState& state, UnitLink& link, LinkView& view, RemoteLinkView& remote, LogoTransfer& transfer);

    void setTcp(TcpRemoteSend* tcp) { tcp_ = tcp; }
    void setFtp(FtpRemoteSend* ftp) { ftp_ = ftp; }
    void setPickHost(PickHost* pick) { pick_ = pick; }
    // The FTP unit's address as the link settings give it.
    void setUnitAddress(std::function<QString()> address) { unitAddress_ = std::move(address); }
    // A send of the window's own beside these links (the Unit FTP Browser's upload).
    void setOtherSend(std::function<bool()> running) { otherSend_ = std::move(running); }

    // A send runs on any link: its press is past and its end (the unit's
    // result, the link's end) has not come.
    bool SendRunning() const;
    // Every road into a send asks this first, before it sets a file, a name or
    // a port: false (and SendBusyText shown) while a send runs.
    bool MaySendStart() const;

    static QString PacketLogPath(const StudioState& state);

    // Every send of the main window starts here: refused while another send
    // runs and for a logo file the reader refuses (SendChecks.h).
    void btnSendCommand_Click();
    // The send of path, made here at the press (a LogoSend: the file opened and
    // checked once, its name, the chosen link, the unit's address and the
    // port's settings); the road that wrote path calls it (the audio logo's Send).
    void SendFile(const QString& path);
    void bPreSel_Click();

private:
    StudioState& s_;
    UnitLink& link_;
    LinkView& view_;
    RemoteLinkView& remote_;
    LogoTransfer& transfer_;
    TcpRemoteSend* tcp_ = nullptr;
    FtpRemoteSend* ftp_ = nullptr;
    PickHost* pick_ = nullptr;
    std::function<bool()> otherSend_;
    std::function<QString()> unitAddress_;
};

} // namespace unitlink

#pragma once
// The "FTP" link: the unit check (a first login whose only use is the unit's
// FTP greeting, which must carry the units' identification word), the upload
// login with the store of the logo file, and the progress, completion and
// failure display. Also the FTP branch of the send command, which pings the
// unit, runs the check and, for a unit that passed it, uploads.
//
// The check's wait is a state: StartUnitCheck returns at once and its
// continuation runs, from the event loop, once CheckHWTimer has been switched
// off by the greeting or by its own tick; the tick takes a greeting that has
// arrived unread before it gives up on the unit. The check and the upload share one
// session: a send pressed while a check runs (the network panel's) follows
// that check, and a check asked for while an upload runs follows the upload.
// A send asked for while a send runs (SendRunning: its check, its wait for a
// check, its upload) is refused and leaves the running one as it was. The
// upload stores the send made at the press (LogoSend: the file opened and
// checked there, its name, the unit's address), read from that open file,
// under the name a unit stores it by; a file cut meanwhile fails the store
// before the server takes it for whole. Status panel 4 names it only once the
// unit has confirmed the store. The outcome ("Logo Sent", "Logo not Sent") stays
// in status panel 3: the session's logout after it does not overwrite it.
//
// Settings (section "File"): FTPPassword (default "plom"), the password of
// the guest login; UnitGreetingMark (default "Orvane"), the identification
// word, compared without regard to case. The password is never shown or logged.
#include "platform/net/FtpClient.h"
#include "studio/link/LinkTimer.h"
#include "studio/link/LinkView.h"
#include "studio/link/LogoSend.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/model/StudioState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace unitlink {

class LinkSettings;

class FtpRemoteSend : public QObject {
    Q_OBJECT
public:
    static constexpr int CheckInterval = 1500;
    // The guest user name of public FTP access (RFC 1635).
    static inline const QString GuestUser = QStringLiteral("anonymous");
    static inline const QString PasswordKey = QStringLiteral("FTPPassword");
    static inline const QString PasswordDefault = QStringLiteral("plom");
    static inline const QString MarkKey = QStringLiteral("UnitGreetingMark");
    static inline const QString MarkDefault = QStringLiteral("Orvane");

    // Without a timer, CheckHWTimer is a Qt timer of 1500 ms.
    FtpRemoteSend(StudioState& state, LinkSettings& settings, LinkView& view, RemoteLinkView& remote,
                  std::unique_ptr<LinkTimer> checkTimer = {}, QObject* parent = nullptr);
    ~FtpRemoteSend() override;

    net::FtpClient& Ftp1() { return ftp_; }
    LinkTimer& CheckHWTimer() { return *checkTimer_; }
    // Puts timer in CheckHWTimer's place while no check runs (false otherwise): a test through the
    // main window holds the check so that a unit in another process ends it by its greeting alone.
    bool setCheckTimer(std::unique_ptr<LinkTimer> timer);
    // The units' FTP port; tests point it at a server of their own.
    void setFtpPort(quint16 port) { ftp_.setPort(port); }
    // PingAndLog(address, log) of the network diagnostics: 0 when the unit
    // answered. Without it the unit counts as answering.
    void setPingAndLog(std::function<qint32(const QString&, bool)> ping) { ping_ = std::move(ping); }

    // The FTP branch of the send command, for the dialog's file.
    void SendFileFtp();
    // The same for send, made at the press.
    void SendFileFtp(std::shared_ptr<LogoSend> send);

    // The unit check: sets HardwareCheckPending, logs in to the address and
    // starts CheckHWTimer; done runs after the timer has been switched off,
    // with HardwareCheckResult set. While an upload runs the check waits for
    // its end. False (and no check) while another check runs or waits.
    bool StartUnitCheck(const QString& address, std::function<void()> done);
    bool UnitCheckRunning() const { return bool(checkDone_) || queuedCheck_.has_value(); }
    // A send pressed during a check waits for the check's end.
    bool SendWaiting() const { return sendAfterCheck_; }
    // A send runs: its unit check, its wait for another check, or its upload.
    bool SendRunning() const { return sendChecking_ || sendAfterCheck_ || uploading_; }

    // The upload login; the store follows the server's request for the password.
    void LoginFtpRemote();
    // An upload runs (from LoginFtpRemote to its end).
    bool Uploading() const { return uploading_; }

    // Events of Ftp1 and the tick of CheckHWTimer.
    void Ftp1_Progress(qint32 operation, qint32 status, const QString& reply, qint64 count, qint64 size);
    void Ftp1_Error(qint32 code, const QString& text);
    void Ftp1_State();
    void CheckHWTimer_Timer();
    // Status panel 3 for a state of Ftp1: "State = " and its number, then what it means
    // ("State = 0 (FTP session closed)"), so that the text left after a check reads plainly.
    static QString StateText(qint32 state);

    QString ftpPassword() const;
    QString greetingMark() const;

private:
    struct QueuedCheck {
        QString address;
        std::function<void()> done;
    };

    void closeFtp();
    void wireCheckTimer();
    void stopCheckTimer();
    void startCheck(const QString& address, std::function<void()> done);
    void afterUnitCheck(const QString& address);
    // After a check: the send that waited for it starts, unless the check's
    // own send is uploading the file already.
    void resumeWaitingSend();
    // The upload is over (sent, refused or failed): a check that waited starts.
    void uploadEnded();
    void requestStore();
    QString elapsedText() const;

    StudioState& s_;
    LinkSettings& settings_;
    LinkView& view_;
    RemoteLinkView& remote_;
    std::unique_ptr<LinkTimer> checkTimer_;
    net::FtpClient ftp_;
    std::function<qint32(const QString&, bool)> ping_;
    std::function<void()> checkDone_;
    bool uploading_ = false;
    bool storeRequested_ = false;
    bool sendAfterCheck_ = false;
    bool sendChecking_ = false; // the check is the send's own
    // The send asked for, from the press to its end.
    std::shared_ptr<LogoSend> send_;
    // The outcome is in status panel 3: the session's states after it are not shown there.
    bool outcomeShown_ = false;
    std::optional<QueuedCheck> queuedCheck_;
};

} // namespace unitlink

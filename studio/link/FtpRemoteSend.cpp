/*
 * Sends a logo to a unit by FTP, after a check that the right kind of unit answers. The check logs
 * in and waits for the greeting or the timer, whichever comes first; its result goes through the
 * shared state to afterUnitCheck, which opens a fresh session for the upload. Client signals then
 * drive the store and its outcome. Check and upload share one FTP client, so they take turns: a
 * send waits for a running check, and a check asked for during an upload is queued. Follow-up
 * steps are posted to the event loop, so the handler that caused them finishes first.
 */
#include "studio/link/FtpRemoteSend.h"

#include "common/UnitFileName.h"
#include "library/SettingsAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/net/FtpReply.h"
#include "platform/vb/Vb.h"
#include "studio/link/ElapsedTime.h"
#include "studio/link/LinkSettings.h"
#include "studio/link/SendChecks.h"
#include "studio/model/StudioLogging.h"

#include <QDateTime>

namespace unitlink {

namespace {

const QString kFile = QStringLiteral("File");

// Trimmed first, because a line break or space at the end would hide the stop: "Disk full.." with
// a line break after it becomes "Disk full".
QString withoutFinalStop(QString text)
{
    text = text.trimmed();
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

// Takes ownership of checkTimer; without one, a QtLinkTimer with CheckInterval is used.
FtpRemoteSend::FtpRemoteSend(StudioState& state, LinkSettings& settings, LinkView& view, RemoteLinkView& remote,
                             std::unique_ptr<LinkTimer> checkTimer, QObject* parent)
    : QObject(parent), s_(state), settings_(settings), view_(view), remote_(remote),
      checkTimer_(checkTimer ? std::move(checkTimer) : std::make_unique<QtLinkTimer>(CheckInterval))
{
    wireCheckTimer();
    connect(&ftp_, &net::FtpClient::Progress, this, &FtpRemoteSend::Ftp1_Progress);
    connect(&ftp_, &net::FtpClient::Error, this, &FtpRemoteSend::Ftp1_Error);
    connect(&ftp_, &net::FtpClient::StateChanged, this, &FtpRemoteSend::Ftp1_State);
}

// The timer callbacks hold this object, so they are emptied before the timer stops. The client is
// a member and outlives this body; disconnecting it keeps signals from its own closing away from a
// half-destroyed object.
FtpRemoteSend::~FtpRemoteSend()
{
    checkTimer_->setHandler({});
    checkTimer_->setTake({});
    checkTimer_->stop();
    ftp_.disconnect(this);
}

void FtpRemoteSend::wireCheckTimer()
{
    checkTimer_->setHandler([this] { CheckHWTimer_Timer(); });
    // A greeting that has arrived counts, however late the thread reads it.
    checkTimer_->setTake([this] { ftp_.TakeWaiting(); });
}

// Refused while a check runs, since the timer being replaced is what ends a check that gets no
// greeting. After a refusal the timer passed in is destroyed with the parameter.
bool FtpRemoteSend::setCheckTimer(std::unique_ptr<LinkTimer> timer)
{
    if (!timer || UnitCheckRunning() || checkTimer_->isActive())
        return false;
    checkTimer_->setHandler({});
    checkTimer_->setTake({});
    checkTimer_ = std::move(timer);
    wireCheckTimer();
    return true;
}

// Read from the settings at each login, so a changed password counts from the next one.
QString FtpRemoteSend::ftpPassword() const
{
    return orvanetalun::readSetting(s_.SettingsRegistry.get(), kFile, PasswordKey, PasswordDefault);
}

QString FtpRemoteSend::greetingMark() const
{
    const QString mark = orvanetalun::readSetting(s_.SettingsRegistry.get(), kFile, MarkKey, MarkDefault);
    // An empty mark would be found in any greeting, and every FTP server would pass for a unit.
    return mark.isEmpty() ? MarkDefault : mark;
}

// "Close the connection": a session that is busy (logging in, transferring)
// ends at once; an idle one logs out.
void FtpRemoteSend::closeFtp()
{
    if (ftp_.Busy())
        ftp_.Abort();
    else if (ftp_.State() != net::FtpStateClosed)
        ftp_.Logout();
}

// Ends the check for both the greeting and the timeout, so HardwareCheckResult must be set before
// the call. checkDone_ is emptied as it is posted, which keeps a second call from running it
// twice.
void FtpRemoteSend::stopCheckTimer()
{
    checkTimer_->stop();
    if (checkDone_) {
        // The starter's wait ends; it goes on once this handler has returned.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::exchange(checkDone_, {})] {
                done();
                resumeWaitingSend();
            },
            Qt::QueuedConnection);
    }
}

void FtpRemoteSend::resumeWaitingSend()
{
    // The flag is cleared even when an upload is running, so a waiting send is resumed at most
    // once.
    if (!std::exchange(sendAfterCheck_, false) || uploading_)
        return;
    // Send as it was before the wait; the send disables it again where it starts an upload.
    view_.SendEnded(s_.LogoFileLoaded);
    // The send starts over with its own ping and check, because the check it waited for may have
    // been for another address.
    SendFileFtp(std::exchange(send_, {}));
}

void FtpRemoteSend::uploadEnded()
{
    uploading_ = false;
    if (!queuedCheck_)
        return;
    // Posted, so that the caller can close the session and show the outcome before the check takes
    // over the client.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested again because things may have changed before this runs. If a new upload has
            // begun, the check stays queued and the end of that upload posts it again.
            if (!queuedCheck_ || uploading_)
                return;
            QueuedCheck check = std::move(*queuedCheck_);
            queuedCheck_.reset();
            startCheck(check.address, std::move(check.done));
        },
        Qt::QueuedConnection);
}

// ---- the send command's FTP branch and the unit check ------------------------

void FtpRemoteSend::SendFileFtp()
{
    if (RefuseWhileSending(SendRunning()))
        return;
    QString refusal;
    // The address is fixed in the send here. The ping, check and upload all read it from there, so
    // a settings change midway cannot split them between two units.
    std::shared_ptr<LogoSend> send =
        LogoSend::open(remote_.DialogFileName(),
                       {SendLink::Ftp, settings_.GetUnitIPAddress(), QString(), s_.CurrentFilePath}, &refusal);
    if (!send) {
        forms::MsgBox(refusal, forms::vbOKOnly);
        return;
    }
    SendFileFtp(std::move(send));
}

// Takes over a send that is already open. It may end up waiting for a check, refused for a missing
// or unreachable address, or handed to a check of its own; send_ is emptied again on refusal.
void FtpRemoteSend::SendFileFtp(std::shared_ptr<LogoSend> send)
{
    if (!send || RefuseWhileSending(SendRunning()))
        return;
    send_ = std::move(send);
    outcomeShown_ = false;
    if (UnitCheckRunning()) {
        sendAfterCheck_ = true;
        view_.SetSendButtonEnabled(false);
        return;
    }
    const QString ip = send_->fixed().unitAddress;
    if (ip.isEmpty()) {
        send_.reset();
        remote_.ShowBadNetworkIcon();
        remote_.SetNetworkStatusText(QStringLiteral("Enter a valid remote server IP address."));
        return;
    }
    // Without a ping function this test is skipped and the check alone decides. ip is a copy, so
    // it stays valid after send_ is reset.
    if (ping_ && ping_(ip, false) != 0) {
        const QString text = QStringLiteral("Hardware at address ") + ip + QStringLiteral(" is not reachable");
        send_.reset();
        remote_.ShowBadNetworkIcon();
        remote_.SetNetworkStatusText(text);
        forms::MsgBox(text, forms::vbOKOnly);
        return;
    }
    // The callback is posted rather than called directly, so sendChecking_ has its value before
    // afterUnitCheck clears it.
    sendChecking_ = StartUnitCheck(ip, [this, ip] { afterUnitCheck(ip); });
}

// False means that a check is already running and done will not be called. True means accepted,
// though the check may start only after the current upload.
bool FtpRemoteSend::StartUnitCheck(const QString& address, std::function<void()> done)
{
    if (UnitCheckRunning())
        return false;
    if (uploading_) {
        queuedCheck_ = QueuedCheck{address, done ? std::move(done) : [] {}};
        return true;
    }
    startCheck(address, std::move(done));
    return true;
}

void FtpRemoteSend::startCheck(const QString& address, std::function<void()> done)
{
    s_.HardwareCheckPending = true;
    // An empty done is replaced by a function that does nothing, because stopCheckTimer tests
    // checkDone_ before it posts anything. Left empty, a send waiting for this check would not be
    // resumed.
    checkDone_ = done ? std::move(done) : [] {};
    // Nothing of an earlier send (its session, its queued steps) reaches this one.
    uploading_ = false;
    storeRequested_ = false;
    try {
        ftp_.Abort();
        ftp_.Login(address, GuestUser, ftpPassword());
    } catch (...) {
        qCDebug(lcStudioLink) << "FtpRemoteSend::StartUnitCheck: Login failed";
        // An address the client refuses gets no greeting: the timer decides.
    }
    checkTimer_->start();
}

// The result is 0 for a greeting with the mark, 1 for another greeting and 2 for none in time.
// Only 0 leads to the upload.
void FtpRemoteSend::afterUnitCheck(const QString& ip)
{
    sendChecking_ = false;
    const qint32 result = s_.HardwareCheckResult;
    const QString text = ShowUnitCheckVerdict(remote_, result, ip);
    if (result == 0) {
        // Disabled while the upload runs; its end (or a login that cannot start) enables it again.
        view_.SetSendButtonEnabled(false);
        LoginFtpRemote();
        // LoginFtpRemote catches its own failures, so uploading_ is how it tells that no upload
        // began.
        if (!uploading_) {
            send_.reset();
            view_.SendEnded(s_.LogoFileLoaded);
        }
    } else {
        send_.reset();
        if (!text.isEmpty())
            forms::MsgBox(text, forms::vbOKOnly | forms::vbCritical);
    }
}

// ---- the upload ---------------------------------------------------------------

void FtpRemoteSend::LoginFtpRemote()
{
    // uploading_ is set only with a send in place; requestStore and the signal handlers use send_
    // without testing it.
    if (!send_)
        return;
    try {
        // A fresh session: whatever the check or an earlier upload left is dropped.
        ftp_.Abort();
        // Set after Abort, so an error from the dropped session is not reported as a failed
        // upload, and before Login, so an early reply already counts for this one.
        uploading_ = true;
        storeRequested_ = false;
        ftp_.Login(send_->fixed().unitAddress, GuestUser, ftpPassword());
        s_.TransferStartTime = QDateTime::currentDateTime();
        view_.SetStatusText(4, QStringLiteral("FTP Login Sent to Remote "));
    } catch (...) {
        qCDebug(lcStudioLink) << "FtpRemoteSend::LoginFtpRemote: Login failed";
        uploadEnded();
    }
}

void FtpRemoteSend::requestStore()
{
    // Set before the call, since both the 331 reply and the finished login can ask for the store
    // and the file must go once.
    storeRequested_ = true;
    ftp_.Store(send_->storedName(), send_);
}

// Without a valid start time the caption reads 00:00:00.
QString FtpRemoteSend::elapsedText() const
{
    return ElapsedTimeText(s_.TransferStartTime.isValid() ? s_.TransferStartTime.msecsTo(QDateTime::currentDateTime())
                                                          : 0);
}

void FtpRemoteSend::Ftp1_Progress(qint32 operation, qint32 status, const QString& reply, qint64 count, qint64 size)
{
    try {
        const int code = net::ftpReplyCode(reply);
        // A 5xx reply is a permanent refusal in FTP, so the session is closed. The send itself is
        // left for Ftp1_Error to end.
        if (code > 499 && code < 600)
            closeFtp();
        if (code == 220) {
            s_.HardwareCheckResult = reply.contains(greetingMark(), Qt::CaseInsensitive) ? 0 : 1;
            const bool pending = s_.HardwareCheckPending;
            stopCheckTimer();
            // The upload's login brings a 220 greeting too. Only the check's session is closed
            // here; closing the other would break off the upload.
            if (pending) {
                closeFtp();
                s_.HardwareCheckPending = false;
            }
        }
        if (code == 331 && uploading_ && !storeRequested_)
            requestStore();
        // A server that takes the guest without asking for a password.
        if (operation == net::FtpOpLogin && status == net::FtpStatusFinished && uploading_ && !storeRequested_)
            requestStore();
        // An unknown size of 0 is left out, as it would be divided by. With 512 of 2048 bytes the
        // pane shows 25.00%.
        if (status == net::FtpStatusProgress && size != 0 && operation == net::FtpOpStore) {
            const double p = double(count) / double(size) * 100.0;
            view_.SetStatusText(3, QStringLiteral("FTP Transfer = ")
                                       + vb::Format(vb::Round(p, 2), QStringLiteral("###.00"))
                                       + QStringLiteral("% done..."));
            remote_.SetElapsedCaption(elapsedText());
        }
        // The logo counts as sent only when the unit confirms the store.
        if (operation == net::FtpOpStore && status == net::FtpStatusFinished && uploading_
            && (code == 226 || code == 250)) {
            // The send is taken out and uploading_ cleared before the session closes, so an error
            // while closing cannot report a finished upload as failed.
            const std::shared_ptr<LogoSend> sent = std::exchange(send_, {});
            uploadEnded();
            // Set before closeFtp, whose state changes would otherwise write over the outcome in
            // pane 3.
            outcomeShown_ = true;
            closeFtp();
            view_.SendEnded(s_.LogoFileLoaded);
            view_.SetStatusText(4, QStringLiteral("Store Sent ") + sent->storedName());
            view_.SetStatusText(3, QStringLiteral("Logo Sent"));
            view_.RedrawMainWindow();
            forms::MsgBox(QStringLiteral("Logo File ") + sent->logoName() + QStringLiteral(" Transferred."),
                          forms::vbOKOnly);
        }
    } catch (...) {
        qCDebug(lcStudioLink) << "FtpRemoteSend::Ftp1_Progress failed";
        // The rest of the handler is skipped.
    }
}

void FtpRemoteSend::Ftp1_Error(qint32 code, const QString& text)
{
    try {
        // A code from 100 to 999 is taken as the FTP reply itself; for one outside that range,
        // such as 0, the reply is looked for in the text.
        const int reply = code >= 100 && code < 1000 ? code : net::ftpReplyCode(text);
        if (reply > 499 && reply < 600 && ftp_.State() == net::FtpStateConnected)
            closeFtp();
        // An error during a unit check shows nothing here. The check runs on until its timer gives
        // result 2.
        if (uploading_) {
            // A refused or broken upload is reported, never taken for a success.
            const std::shared_ptr<LogoSend> failed = std::exchange(send_, {});
            uploadEnded();
            outcomeShown_ = true;
            closeFtp();
            view_.SendEnded(s_.LogoFileLoaded);
            view_.SetStatusText(3, QStringLiteral("Logo not Sent"));
            view_.SetStatusText(4, QStringLiteral("Store Failed ") + failed->storedName());
            forms::MsgBox(failed->notTransferredText(withoutFinalStop(text)), forms::vbOKOnly);
        }
    } catch (...) {
        qCDebug(lcStudioLink) << "FtpRemoteSend::Ftp1_Error failed";
    }
}

// A state without a meaning shows its number alone, as in "State = 9".
QString FtpRemoteSend::StateText(qint32 state)
{
    QString meaning;
    switch (state) {
    case net::FtpStateClosed: meaning = QStringLiteral("FTP session closed"); break;
    case net::FtpStateConnecting: meaning = QStringLiteral("FTP login under way"); break;
    case net::FtpStateConnected: meaning = QStringLiteral("FTP logged in"); break;
    case net::FtpStateClosing: meaning = QStringLiteral("FTP logging out"); break;
    default: break;
    }
    const QString text = QStringLiteral("State = ") + QString::number(state);
    return meaning.isEmpty() ? text : text + QStringLiteral(" (") + meaning + u')';
}

void FtpRemoteSend::Ftp1_State()
{
    try {
        // The outcome of the last upload stays where the user reads it.
        if (!outcomeShown_)
            view_.SetStatusText(3, StateText(ftp_.State()));
    } catch (...) {
        qCDebug(lcStudioLink) << "FtpRemoteSend::Ftp1_State: SetStatusText failed";
    }
}

void FtpRemoteSend::CheckHWTimer_Timer()
{
    try {
        s_.HardwareCheckResult = 2;
        s_.HardwareCheckPending = false;
        closeFtp();
    } catch (...) {
        qCDebug(lcStudioLink) << "FtpRemoteSend::CheckHWTimer_Timer failed";
    }
    // Outside the try block, so whoever waits for the check goes on even when closing the session
    // fails.
    stopCheckTimer();
}

} // namespace unitlink

#include "studio/link/TcpRemoteSend.h"

#include "common/UnitFileName.h"
#include "platform/charset/Charset.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Vb.h"
#include "studio/link/SendChecks.h"
#include "studio/model/StudioLogging.h"

#include <QFile>

#include <algorithm>

#include <sys/socket.h>

namespace unitlink {

TcpRemoteSend::TcpRemoteSend(StudioState& state, LinkView& view, RemoteLinkView& remote, QObject* parent)
    : QObject(parent), s_(state), view_(view), remote_(remote)
{
    tcpClient_.SetConnectTimeout(ConnectTimeoutMs);
    tcpClient_.SetSendBufferBytes(SendBufferBytes);
    connect(&tcpClient_, &net::TcpClient::BytesSent, this, &TcpRemoteSend::onBytesSent);
    connect(&tcpClient_, &net::TcpClient::DataArrival, this, &TcpRemoteSend::tcpClient_DataArrival);
    connect(&tcpClient_, &net::TcpClient::SendComplete, this, &TcpRemoteSend::tcpClient_SendComplete);
    connect(&tcpClient_, &net::TcpClient::Error, this, &TcpRemoteSend::tcpClient_Error);
    connect(&tcpClient_, &net::TcpClient::Connected, this, &TcpRemoteSend::onConnected);
    connect(&tcpClient_, &net::TcpClient::Error, this, &TcpRemoteSend::onConnectFailed);
    connect(&tcpClient_, &net::TcpClient::Closed, this, &TcpRemoteSend::onClosed);
    probeTimer_.setSingleShot(true);
    probeTimer_.setInterval(UnitCheckMs);
    connect(&probeTimer_, &QTimer::timeout, this, [this] {
        // A connection the socket has not reported yet still counts.
        endUnitCheck(probe_ && probe_->waitForConnected(0) ? 0 : 2);
    });
    replyTimer_.setInterval(ReplyTimeoutMs);
    replyTimer_.setTake([this] { tcpClient_.TakeWaiting(); });
    replyTimer_.setExpired([this] {
        if (awaiting_)
            failSend(QStringLiteral("The unit did not answer in time"));
    });
}

std::optional<QByteArray> TcpRemoteSend::NameField(const QString& name)
{
    const QByteArray nameBytes = charset::toAnsi(name);
    if (nameBytes.size() > NameFieldBytes)
        return std::nullopt;
    return QByteArray(NameFieldBytes - nameBytes.size(), '\0') + nameBytes;
}

std::optional<QByteArray> TcpRemoteSend::BuildTransferBlock(const QByteArray& file, const QString& name)
{
    const auto field = NameField(name);
    if (!field)
        return std::nullopt;
    return file + *field;
}

void TcpRemoteSend::SendFileTcp()
{
    if (RefuseWhileSending(Sending()))
        return;
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(remote_.AddressText(i));
    QString refusal;
    std::shared_ptr<LogoSend> send = LogoSend::open(
        remote_.DialogFileName(), {SendLink::Tcp, parts.join(u'.'), QString(), s_.CurrentFilePath}, &refusal);
    if (!send) {
        view_.SendEnded(s_.LogoFileLoaded);
        forms::MsgBox(refusal, forms::vbOKOnly);
        return;
    }
    SendFileTcp(std::move(send));
}

void TcpRemoteSend::SendFileTcp(std::shared_ptr<LogoSend> send)
{
    if (!send || RefuseWhileSending(Sending()))
        return;
    try {
        if (tcpClient_.State() != net::sckClosed)
            tcpClient_.Close();
        dropBlock();
        replyText_.clear();
        awaiting_ = false;
        replyTimer_.stop();
        progressValue_ = 0;
        progressMaxSeen_ = false;
        completeShown_ = false;
        unitMax_ = 0;
        unitCount_ = 0;
        tcpClient_.SetRemoteHost(send->fixed().unitAddress);
        tcpClient_.SetRemotePort(port_);

        // Named as a unit stores the file (as an FTP send and the manager name it).
        const auto field = NameField(send->storedName());
        if (!field) {
            // The name would cover the end of the logo data in the block.
            view_.SendEnded(s_.LogoFileLoaded);
            forms::MsgBox(
                QStringLiteral("The logo file name ") + send->logoName()
                    + QStringLiteral(" is too long for a remote transfer. Please use a file name of at most 16 "
                                     "characters."),
                forms::vbOKOnly);
            return;
        }
        send->seek(0);
        fileBytesLeft_ = send->length();
        sendingName_ = send->logoName();
        send_ = std::move(send);
        nameField_ = *field;
        connecting_ = true;
        tcpClient_.Connect();
    } catch (const std::exception&) {
        dropBlock();
        stateMessage();
    }
}

void TcpRemoteSend::Cancel()
{
    if (connecting_) {
        dropBlock();
        try {
            if (tcpClient_.State() != net::sckClosed)
                tcpClient_.Close();
        } catch (...) {
            qCDebug(lcStudioLink) << "TcpRemoteSend::Cancel: closing the socket failed";
        }
        view_.HideProgressWindow();
        view_.SetStatusText(3, QStringLiteral("Logo not Sent"));
        view_.SendEnded(s_.LogoFileLoaded);
        forms::MsgBox(QStringLiteral("Logo File ") + sendingName_
                          + QStringLiteral(" not Transferred: The transfer was cancelled. Please resend logo."),
                      forms::vbOKOnly);
        return;
    }
    if (awaiting_)
        failSend(QStringLiteral("The transfer was cancelled"));
}

bool TcpRemoteSend::StartUnitCheck(const QString& address, std::function<void()> done)
{
    if (probe_)
        return false;
    probeDone_ = done ? std::move(done) : [] {};
    probe_ = new QTcpSocket(this);
    if (Sending() && tcpClient_.State() == net::sckConnected) {
        // The unit took the send's connection: a second one would only stand in its way.
        QTimer::singleShot(0, this, [this] { endUnitCheck(0); });
        return true;
    }
    const quint64 run = ++probeRun_;
    connect(probe_, &QTcpSocket::connected, this, [this] { endUnitCheck(0); });
    connect(
        probe_, &QTcpSocket::errorOccurred, this,
        [this, run] {
            if (run == probeRun_)
                endUnitCheck(2);
        },
        Qt::QueuedConnection);
    probeTimer_.start();
    probe_->connectToHost(address, port_);
    return true;
}

void TcpRemoteSend::endUnitCheck(qint32 result)
{
    if (!probe_)
        return;
    probeTimer_.stop();
    QTcpSocket* probe = std::exchange(probe_, nullptr);
    probe->disconnect(this);
    probe->abort(); // nothing was sent: the unit sees no block
    probe->deleteLater();
    s_.HardwareCheckResult = qint16(result);
    std::exchange(probeDone_, {})();
}

void TcpRemoteSend::dropBlock()
{
    send_.reset();
    fileBytesLeft_ = 0;
    nameField_.clear();
    connecting_ = false;
}

void TcpRemoteSend::sendNextParts()
{
    while (!nameField_.isEmpty() && tcpClient_.BytesToSend() < SendBlockBytes) {
        if (fileBytesLeft_ == 0) {
            // The file is as long as it was checked, to its last byte: its name ends the block.
            if (!send_->readWhole()) {
                failSend(QStringLiteral("The logo file changed while it was sent"));
                return;
            }
            tcpClient_.SendData(std::exchange(nameField_, {}));
            send_.reset();
            return;
        }
        const QByteArray part = send_->read(std::min(fileBytesLeft_, SendBlockBytes));
        if (part.isEmpty() || send_->failed()) {
            failSend(send_->failed() ? QStringLiteral("The logo file changed while it was sent")
                                     : QStringLiteral("The logo file could not be read"));
            return;
        }
        fileBytesLeft_ -= part.size();
        tcpClient_.SendData(part);
    }
}

void TcpRemoteSend::stateMessage(const QString& reason)
{
    view_.SendEnded(s_.LogoFileLoaded);
    QString text =
        QStringLiteral("TCP State Error ") + vb::Str(tcpClient_.State()) + QStringLiteral(". Please try again!");
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    forms::MsgBox(text, forms::vbOKOnly);
    if (tcpClient_.State() != net::sckClosed)
        tcpClient_.Close();
}

void TcpRemoteSend::onConnected()
{
    if (!connecting_)
        return;
    connecting_ = false;
    try {
        awaiting_ = true;
        replyTimer_.start();
        sendNextParts();
        if (awaiting_)
            view_.SetStatusText(3, QStringLiteral("Data Sent to Remote "));
    } catch (const std::exception&) {
        awaiting_ = false;
        replyTimer_.stop();
        dropBlock();
        stateMessage();
    }
}

void TcpRemoteSend::onBytesSent()
{
    // The unit is taking the block in: it is not silent.
    if (awaiting_)
        replyTimer_.start();
    if (!nameField_.isEmpty() && !connecting_) {
        try {
            sendNextParts();
        } catch (const std::exception&) {
            failSend(QStringLiteral("The connection to the unit failed"));
        }
    }
}

void TcpRemoteSend::onConnectFailed(qint32 number, const QString& description)
{
    Q_UNUSED(number);
    if (awaiting_) {
        failSend(tcpClient_.State() == net::sckError ? QStringLiteral("The connection to the unit failed")
                                                     : QStringLiteral("The unit closed the connection"));
        return;
    }
    if (!connecting_)
        return;
    dropBlock();
    stateMessage(description);
}

void TcpRemoteSend::onClosed()
{
    if (awaiting_)
        failSend(QStringLiteral("The unit closed the connection"));
}

void TcpRemoteSend::failSend(const QString& reason)
{
    dropBlock();
    awaiting_ = false;
    replyTimer_.stop();
    replyText_.clear();
    try {
        // A block cut short must not reach the unit as a whole one: the connection is reset, not ended.
        if (const qintptr fd = tcpClient_.SocketDescriptor(); fd >= 0) {
            const linger reset{1, 0};
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        if (tcpClient_.State() != net::sckClosed)
            tcpClient_.Close();
    } catch (...) {
        qCDebug(lcStudioLink) << "TcpRemoteSend::failSend: closing the socket failed";
    }
    view_.HideProgressWindow();
    view_.SetStatusText(3, QStringLiteral("Logo not Sent"));
    view_.SendEnded(s_.LogoFileLoaded);
    forms::MsgBox(QStringLiteral("Logo File ") + sendingName_ + QStringLiteral(" not Transferred: ") + reason
                      + QStringLiteral(". Please resend logo."),
                  forms::vbOKOnly);
}

void TcpRemoteSend::tcpClient_DataArrival(qint32 bytesTotal)
{
    if (bytesTotal == 0)
        return;
    try {
        TakeReplyText(tcpClient_.GetData(MaxReplyBytes));
    } catch (...) {
        qCDebug(lcStudioLink) << "TcpRemoteSend::tcpClient_DataArrival: TakeReplyText failed";
    }
}

void TcpRemoteSend::TakeReplyText(const QByteArray& bytes)
{
    // Only progress restarts the limit: a value that grows, the first maximum.
    // Text alone, and the same value again, show none.
    replyText_.append(bytes);
    progressed_ = false;
    bool last = false;
    for (;;) {
        // The earliest marker after the reply's own start ends the reply.
        qsizetype end = -1;
        for (const char* marker : {"PMax", "PVal", "Logo"}) {
            const qsizetype at = replyText_.indexOf(marker, 1);
            if (at > 0 && (end < 0 || at < end))
                end = at;
        }
        if (end < 0)
            break;
        last = ShowReply(charset::fromAnsi(replyText_.left(std::min<qsizetype>(end, MaxReplyBytes)))) || last;
        replyText_.remove(0, end);
    }
    if (replyText_.size() >= MaxReplyBytes) {
        replyText_.truncate(MaxReplyBytes);
        last = ShowReply(charset::fromAnsi(replyText_)) || last;
        replyText_.clear();
    } else if (!replyText_.isEmpty()) {
        last = ShowReply(charset::fromAnsi(replyText_)) || last;
    }
    if (progressed_ && awaiting_ && !last)
        replyTimer_.start();
    if (awaiting_ && !last)
        checkUnitHasAll();
    if (last && awaiting_) {
        awaiting_ = false;
        replyTimer_.stop();
        view_.SendEnded(s_.LogoFileLoaded);
    }
}

double TcpRemoteSend::ProgressCount(const QString& text, qsizetype marker)
{
    const double value = vb::Val(text.mid(marker + 5, 15));
    if (!(value > 0)) // negative, or no number at all
        return 0;
    return std::min(value, double(MaxProgressValue));
}

float TcpRemoteSend::ProgressNumber(const QString& text, qsizetype marker)
{
    return float(ProgressCount(text, marker));
}

bool TcpRemoteSend::ShowReply(const QString& text)
{
    bool last = false;
    try {
        view_.SetStatusText(3, text);
        if (text.startsWith(QLatin1String("Remo")))
            view_.SetStatusText(1, view_.StatusText(3));
        const qsizetype pmax = text.indexOf(QLatin1String("PMax"));
        if (pmax >= 0) {
            progressed_ = progressed_ || !progressMaxSeen_;
            progressMaxSeen_ = true;
            unitMax_ = ProgressCount(text, pmax);
            remote_.SetProgressMaximum(float(unitMax_));
            view_.SetStatusText(1, view_.StatusText(3));
            remote_.SetProgressValue(0);
            remote_.ShowTransferProgress(QStringLiteral("Transferring Logo"));
        }
        const qsizetype pval = text.indexOf(QLatin1String("PVal"));
        if (pval >= 0) {
            const float value = ProgressNumber(text, pval);
            unitCount_ = std::max(unitCount_, ProgressCount(text, pval));
            if (value > progressValue_) {
                progressValue_ = value;
                progressed_ = true;
            }
            remote_.SetProgressValue(value);
        }
        const qsizetype logo = text.indexOf(QLatin1String("Logo"));
        if (logo >= 0) {
            view_.SetStatusText(3, text.mid(logo + 5, 40));
            view_.SetStatusImage(2);
            view_.RefreshStatusBar();
            view_.HideProgressWindow();
            last = true;
        }
    } catch (...) {
        qCDebug(lcStudioLink) << "TcpRemoteSend::ShowReply failed";
        // A reply that cannot be read changes nothing more.
    }
    return last;
}

void TcpRemoteSend::tcpClient_SendComplete()
{
    // The connection's buffer also runs dry between the block's parts; the unit's count may have come first.
    checkUnitHasAll();
}

void TcpRemoteSend::checkUnitHasAll()
{
    if (!awaiting_ || completeShown_ || send_ || !nameField_.isEmpty())
        return;
    if (!progressMaxSeen_ || !(unitMax_ > 0) || unitCount_ < unitMax_)
        return;
    completeShown_ = true;
    // The unit has the whole block: the wait for its last word starts from here.
    replyTimer_.start();
    view_.SetStatusText(3, QStringLiteral("Send Complete!"));
}

void TcpRemoteSend::tcpClient_Error(qint32 number, const QString& description)
{
    Q_UNUSED(number);
    Q_UNUSED(description);
}

} // namespace unitlink

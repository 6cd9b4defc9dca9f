// The transfer driver and the progress of one logo transfer.
#include "studio/link/LogoTransfer.h"

#include "platform/charset/Charset.h"
#include "platform/forms/MsgBox.h"
#include "platform/serial/SerialComm.h"
#include "platform/vb/Vb.h"
#include "studio/link/ElapsedTime.h"
#include "studio/link/UnitLink.h"
#include "studio/model/StudioLogging.h"

#include <QDateTime>
#include <QFile>

namespace unitlink {

LogoTransfer::LogoTransfer(StudioState& state, UnitLink& link, LinkTimers& timers, LinkView& view,
                           RemoteLinkView& remote, TransferHost& host, TransferProgressView& progress,
                           usb::UsbLibrary* usb, QObject* parent)
    : QObject(parent), s_(state), link_(link), timers_(timers), view_(view), remote_(remote), host_(host),
      progress_(progress), usb_(usb), clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    usbWindowPoll_.setInterval(UsbWindowPollMs);
    connect(&usbWindowPoll_, &QTimer::timeout, this, &LogoTransfer::onWait);
    connect(&link_, &UnitLink::stateChanged, this, &LogoTransfer::scheduleCheck);
    connect(&link_, &UnitLink::linkClosed, this, &LogoTransfer::onLinkClosed);
    timers_.ReadUSBTimer->setHandler([this] { PollUsb(); });
    progress_.SetCancelHandler([this] { btnCancel_Click(); });
}

LogoTransfer::~LogoTransfer()
{
    timers_.ReadUSBTimer->setHandler({});
    progress_.SetCancelHandler({});
}

bool LogoTransfer::usbMode() const
{
    return view_.IsMenuEnabled(LinkMenu::OverDrive) && view_.IsMenuChecked(LinkMenu::OverDrive);
}

bool LogoTransfer::portOpen() const
{
    try {
        return link_.comm().PortOpen();
    } catch (...) {
        qCDebug(lcStudioLink) << "LogoTransfer::portOpen: PortOpen failed";
        return false;
    }
}

void LogoTransfer::message(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

void LogoTransfer::startWait(Wait w)
{
    waiting_ = w;
    if (w == Wait::UsbWindow)
        usbWindowPoll_.start();
    else
        usbWindowPoll_.stop();
    onWait();
}

void LogoTransfer::stopWait()
{
    waiting_ = Wait::None;
    usbWindowPoll_.stop();
}

void LogoTransfer::scheduleCheck()
{
    if (waiting_ == Wait::None || checkScheduled_)
        return;
    checkScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            checkScheduled_ = false;
            onWait();
        },
        Qt::QueuedConnection);
}

QString LogoTransfer::ElapsedText(qint64 ms)
{
    return ElapsedTimeText(ms);
}

int LogoTransfer::PackSizeFor(quint8 sizeHigh, quint8 sizeLow, bool usb)
{
    // The request is a 16-bit signed number.
    if (sizeHigh >= 0x80)
        return -1;
    const int r = sizeHigh * 256 + sizeLow;
    const int q = 4 * (r / 4);
    if (usb)
        return q;
    return r > 256 ? 256 : q;
}

void LogoTransfer::TransferLogo(quint8 sizeHigh, quint8 sizeLow, quint8 window)
{
    if (run_ || !send_ || lastPackSent_)
        return; // a repeated start, or one no send asked for, changes nothing
    view_.SetStatusImage(2);
    view_.RefreshStatusBar();
    view_.SetStatusText(3, QStringLiteral("File Transfer Enabled"));

    const int size = PackSizeFor(sizeHigh, sizeLow, usbMode());
    if (size < 0) {
        failRun(FailBlockSize);
        return;
    }
    if (size == 0) {
        failRun(FailPackSize);
        return;
    }
    packSize_ = size;

    // The bytes sent are those of the file opened and checked at the press.
    if (!send_->isOpen() || !send_->seek(0)) {
        failRun(FailFileOpen);
        return;
    }
    run_ = std::make_unique<Run>();
    run_->window = window;
    run_->file = send_;
    link_.protocol().SharedFileNumber = send_;
    run_->started = clock_();
    run_->total = send_->length();
    run_->remaining = run_->total;
    run_->packTotal = int((run_->total + packSize_ - 1) / packSize_);

    progress_.SetBarMaximum(100);
    progress_.SetBarValue(0);
    progress_.SetCancelVisible(true);
    progress_.SetPercentText(QStringLiteral("0%"));
    progress_.SetPackText(vb::Str(run_->packNumber) + QStringLiteral(" of ") + vb::Str(run_->packTotal));
    progress_.SetActivityText(QStringLiteral("Transferring Logo"));
    progress_.ShowProgress();
    view_.SetStatusImage(1);
    view_.RefreshStatusBar();
    view_.SetMainWindowEnabled(false);

    // The first pack goes out from the event loop, as every later one does.
    QTimer::singleShot(0, this, [this, r = run_.get()] {
        if (run_.get() == r)
            nextPack();
    });
}

void LogoTransfer::nextPack()
{
    if (!run_)
        return;
    Run& r = *run_;
    if (r.offset >= r.total) {
        finishRun();
        return;
    }
    const qint64 n = std::min<qint64>(r.remaining, packSize_);
    if (!send_ || !r.file || !r.file->isOpen() || link_.protocol().SharedFileNumber != r.file) {
        failRun(FailFileRead);
        return;
    }
    const QByteArray bytes = r.file->read(n);
    // Short of the checked length, or the file's length changed: the last pack never leaves.
    if (bytes.size() != n || send_->failed() || (r.offset + n >= r.total && !send_->readWhole())) {
        failRun(FailFileRead);
        return;
    }
    r.pack = QByteArray(1, char(24)) + bytes;
    startWait(Wait::Link);
}

void LogoTransfer::onWait()
{
    switch (waiting_) {
    case Wait::None: usbWindowPoll_.stop(); return;
    case Wait::UnitRequest:
        if (link_.protocol().LinkUp) {
            stopWait();
            sendRequest();
            return;
        }
        if (!portOpen()) {
            stopWait();
            timers_.timeComCon->stop();
            timers_.RetranTimer->stop();
            endSend(send_ ? send_->notTransferredText(QStringLiteral("The port was closed")) : QString());
            return;
        }
        if (link_.protocol().ConnectAttempts > 4) {
            stopWait();
            link_.protocol().ConnectAttempts = 0;
            timers_.timeComCon->stop();
            timers_.RetranTimer->stop();
            closeWith(CloseReason::ConnectFailed,
                      QStringLiteral("Error establishing communications, Please check connections"));
        }
        return;
    case Wait::Link: {
        if (!run_) {
            stopWait();
            return;
        }
        if (link_.protocol().LinkUp) {
            stopWait();
            if (usbMode()) {
                Run& r = *run_;
                ++r.windowCounter;
                if (r.windowCounter == r.window) {
                    link_.protocol().UsbReady = false;
                    link_.protocol().UsbTimedOut = false;
                    r.windowCounter = 0;
                    timers_.USBTimer->start();
                    startWait(Wait::UsbWindow);
                    return;
                }
            }
            sendPack();
            return;
        }
        if (usbMode()) {
            if (link_.protocol().UsbHandle == 0) {
                stopWait();
                run_.reset();
                closeWith(CloseReason::UsbBadHandle,
                          QStringLiteral("Error maintaining USB Communications, file transfer aborted."));
            }
            return;
        }
        if (!portOpen()) {
            stopWait();
            dropRun();
            timers_.timeComCon->stop();
            timers_.RetranTimer->stop();
            progress_.HideProgress();
            view_.SetMainWindowEnabled(true);
            endSend(send_ ? send_->notTransferredText(QStringLiteral("The port was closed during the transfer"))
                          : QString());
            return;
        }
        if (link_.protocol().SnCount > 4) {
            stopWait();
            run_.reset();
            link_.protocol().SnCount = 0;
            timers_.timeComCon->stop();
            closeWith(CloseReason::LinkLost,
                      QStringLiteral("Error establishing communications, Please check connections"));
        }
        return;
    }
    case Wait::UsbWindow:
        if (!run_ || !link_.protocol().LinkUp) {
            stopWait();
            dropRun();
            endSend(send_ ? send_->notTransferredText(QStringLiteral("The link to the unit ended")) : QString());
            return;
        }
        if (link_.protocol().UsbReady) {
            stopWait();
            sendPack();
            return;
        }
        if (link_.protocol().UsbTimedOut) {
            // The unit never said it was ready for the next window.
            stopWait();
            run_.reset();
            closeWith(CloseReason::UsbNoAnswer,
                      QStringLiteral("Error maintaining USB Communications, file transfer aborted."));
            view_.SetStatusText(1, QStringLiteral("USB Port Closed 17"));
            return;
        }
        PollUsb();
        if (run_ && waiting_ == Wait::UsbWindow && link_.protocol().UsbReady && link_.protocol().LinkUp) {
            stopWait();
            sendPack();
        }
        return;
    }
}

void LogoTransfer::sendPack()
{
    if (!run_)
        return;
    Run* r = run_.get();
    ++r->packNumber;
    link_.SendPacket(r->pack, PacketKindData, [this, r](SendOutcome o) {
        if (run_.get() != r)
            return;
        if (o == SendOutcome::GivenUp || o == SendOutcome::Cancelled) {
            // The link was closed under the pack and has said why.
            abandonRun();
            return;
        }
        if (!SendWentOut(o)) {
            // The pack never went out: the link check says why.
            startWait(Wait::Link);
            return;
        }
        packSent();
    });
}

void LogoTransfer::packSent()
{
    Run& r = *run_;
    // The share of the file before the pack just sent.
    const PackShown shown{r.total > 0 ? int(r.offset * 100 / r.total) : 0, r.packNumber};
    r.remaining -= std::min<qint64>(r.remaining, packSize_);
    r.offset += packSize_;
    if (r.offset >= r.total) {
        showPack(shown);
        // The unit's result may follow the last acknowledgement at once.
        finishRun();
        return;
    }
    // Each pack leaves from the event loop, once what the line brought with the
    // acknowledgement has been taken (a USB write, which ends at once, does not nest
    // either). It leaves before the window shows the pack before it: the window's work
    // is done while the next pack is on the line, not between the unit's
    // acknowledgement and the next pack.
    // A posted call: it runs before whatever the frame that brought the acknowledgement
    // posts after it (the status bar's redraw).
    QMetaObject::invokeMethod(
        this,
        [this, p = run_.get(), shown] {
            if (run_.get() != p)
                return;
            nextPack();
            if (run_.get() == p)
                showPack(shown);
        },
        Qt::QueuedConnection);
}

void LogoTransfer::showPack(const PackShown& shown)
{
    const Run& r = *run_;
    progress_.SetBarValue(shown.value);
    progress_.SetPackText(vb::Str(shown.packNumber) + QStringLiteral(" of ") + vb::Str(r.packTotal));
    progress_.SetPercentText(vb::Str(shown.value) + QStringLiteral("%"));
    view_.SetStatusImage(1);
    view_.RefreshStatusBar();
    view_.SetStatusText(3, QStringLiteral("Logo Data Pack Sent"));
    // No redraw of the whole main window for a pack: what a pack changes there (the status
    // bar, the elapsed time) draws itself, and a whole window's paint for every pack kept the
    // unit's acknowledgement waiting whenever it came during one.
    remote_.SetElapsedCaption(ElapsedText(clock_() - r.started));
}

void LogoTransfer::finishRun()
{
    std::unique_ptr<Run> r = std::move(run_);
    // The send goes on until the unit's result (or the link's end).
    lastPackSent_ = send_ != nullptr;
    if (link_.protocol().SharedFileNumber == r->file)
        link_.protocol().SharedFileNumber.reset();
    progress_.HideProgress();
    view_.SetMainWindowEnabled(true);
    view_.SetStatusImage(2);
    view_.RefreshStatusBar();
    view_.SetStatusText(3, QStringLiteral("Logo Sent"));
    view_.RedrawMainWindow();
    host_.SetLogoPreview();
    // Over USB the port is closed by the unit's result; say how the close went once it has happened.
    if (usbMode() && link_.protocol().UsbHandle == 0) {
        if (link_.protocol().UsbBytesWritten == 0) {
            view_.SetStatusText(1, QStringLiteral("USB Port Closed"));
        } else {
            view_.SetStatusText(1, QStringLiteral("USB Port Closed Failed"));
            view_.SetStatusImage(3);
            view_.RefreshStatusBar();
        }
    }
    if (portOpen())
        timers_.WaitTime->start();
    host_.BringMainWindowToFront();
    remote_.SetElapsedCaption(ElapsedText(clock_() - r->started));
    emit transferFinished();
}

void LogoTransfer::dropRun()
{
    stopWait();
    if (run_) {
        if (link_.protocol().SharedFileNumber == run_->file)
            link_.protocol().SharedFileNumber.reset();
        run_.reset();
    }
}

void LogoTransfer::failRun(int failure)
{
    dropRun();
    view_.SetStatusText(4, view_.StatusText(4) + u' ' + QString::number(failure));
    QString why;
    switch (failure) {
    case FailBlockSize: why = QStringLiteral("The unit asked for blocks of more than 32767 bytes"); break;
    case FailPackSize: why = QStringLiteral("The unit asked for blocks of no bytes"); break;
    case FailFileOpen: why = QStringLiteral("The logo file could not be read"); break;
    default: why = QStringLiteral("The logo file changed while it was sent"); break;
    }
    closeWith(CloseReason::DriverFailure, send_ ? send_->notTransferredText(why) : QString());
}

void LogoTransfer::closeWith(CloseReason reason, const QString& text)
{
    closeText_ = text;
    link_.CloseLink(reason);
    closeText_.reset();
    // A link closed already says nothing of its close: the send still ends, once.
    endSend(text);
}

void LogoTransfer::endSend(const QString& text)
{
    if (!send_)
        return;
    send_.reset();
    lastPackSent_ = false;
    link_.protocol().SentLogoName.clear();
    if (!text.isEmpty())
        message(text);
}

void LogoTransfer::onLinkClosed(CloseReason reason)
{
    const std::optional<QString> own = std::exchange(closeText_, std::nullopt);
    if (run_)
        abandonRun();
    stopWait();
    if (!send_)
        return;
    if (own) {
        endSend(*own);
        return;
    }
    switch (reason) {
    // The unit's result, and closes whose closer says why (or the user's own Cancel).
    case CloseReason::TransferResult:
    case CloseReason::RetransmissionFailed:
    case CloseReason::ProtocolReset:
    case CloseReason::UnknownDevice:
    case CloseReason::ConnectFailed:
    case CloseReason::LinkLost:
    case CloseReason::Cancelled:
    case CloseReason::CtsTimeout:
    case CloseReason::NotConfirmed:
    case CloseReason::UsbShortWrite:
    case CloseReason::UsbNoAnswer:
    case CloseReason::DeviceRemoved: endSend(QString()); return;
    case CloseReason::PortClosed:
        endSend(send_->notTransferredText(QStringLiteral("The port was closed during the transfer")));
        return;
    default: endSend(send_->notTransferredText(QStringLiteral("The link to the unit failed"))); return;
    }
}

void LogoTransfer::abandonRun()
{
    dropRun();
    progress_.HideProgress();
    view_.SetMainWindowEnabled(true);
}

void LogoTransfer::btnCancel_Click()
{
    link_.CloseLink(CloseReason::Cancelled);
    progress_.HideProgress();
    if (link_.protocol().SharedFileNumber) {
        link_.protocol().SharedFileNumber->close();
        link_.protocol().SharedFileNumber.reset();
    }
    stopWait();
    run_.reset();
    progress_.SetCancelVisible(false);
    view_.FocusMainWindow();
    host_.ClearLogoDetails();
}

} // namespace unitlink

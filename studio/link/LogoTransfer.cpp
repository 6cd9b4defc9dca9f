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
    if (run_)
        return; // a repeated start while a transfer runs changes nothing
    const QString path = std::exchange(requestedPath_, {});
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

    auto file = std::make_shared<QFile>(path.isEmpty() ? remote_.DialogFileName() : path);
    if (!file->open(QIODevice::ReadOnly)) {
        failRun(FailFileOpen);
        return;
    }
    run_ = std::make_unique<Run>();
    run_->window = window;
    run_->file = file;
    link_.protocol().SharedFileNumber = file;
    run_->started = clock_();
    run_->total = file->size();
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
    if (!r.file || !r.file->isOpen() || link_.protocol().SharedFileNumber != r.file) {
        failRun(FailFileRead);
        return;
    }
    const QByteArray bytes = r.file->read(n);
    if (bytes.size() != n) {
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
            requestedPath_.clear();
            timers_.timeComCon->stop();
            timers_.RetranTimer->stop();
            return;
        }
        if (link_.protocol().ConnectAttempts > 4) {
            stopWait();
            requestedPath_.clear();
            link_.protocol().ConnectAttempts = 0;
            timers_.timeComCon->stop();
            timers_.RetranTimer->stop();
            link_.CloseLink(CloseReason::ConnectFailed);
            message(QStringLiteral("Error establishing communications, Please check connections"));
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
                link_.CloseLink(CloseReason::UsbBadHandle);
                message(QStringLiteral("Error maintaining USB Communications, file transfer aborted."));
            }
            return;
        }
        if (!portOpen()) {
            stopWait();
            run_.reset();
            timers_.timeComCon->stop();
            timers_.RetranTimer->stop();
            message(QStringLiteral("Error maintaining communications, file transfer aborted."));
            return;
        }
        if (link_.protocol().SnCount > 4) {
            stopWait();
            run_.reset();
            link_.protocol().SnCount = 0;
            timers_.timeComCon->stop();
            link_.CloseLink(CloseReason::LinkLost);
            message(QStringLiteral("Error establishing communications, Please check connections"));
        }
        return;
    }
    case Wait::UsbWindow:
        if (!run_ || !link_.protocol().LinkUp) {
            stopWait();
            run_.reset();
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
            link_.CloseLink(CloseReason::UsbNoAnswer);
            view_.SetStatusText(1, QStringLiteral("USB Port Closed 17"));
            message(QStringLiteral("Error maintaining USB Communications, file transfer aborted."));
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
    const int value = r.total > 0 ? int(r.offset * 100 / r.total) : 0;
    progress_.SetBarValue(value);
    progress_.SetPackText(vb::Str(r.packNumber) + QStringLiteral(" of ") + vb::Str(r.packTotal));
    progress_.SetPercentText(vb::Str(value) + QStringLiteral("%"));
    view_.SetStatusImage(1);
    view_.RefreshStatusBar();
    view_.SetStatusText(3, QStringLiteral("Logo Data Pack Sent"));
    view_.RedrawMainWindow();
    r.remaining -= std::min<qint64>(r.remaining, packSize_);
    r.offset += packSize_;
    remote_.SetElapsedCaption(ElapsedText(clock_() - r.started));
    if (r.offset >= r.total) {
        // The unit's result may follow the last acknowledgement at once.
        finishRun();
        return;
    }
    // Each pack leaves from the event loop: the window stays responsive and
    // a USB transfer (whose writes finish at once) does not nest.
    QTimer::singleShot(0, this, [this, p = run_.get()] {
        if (run_.get() == p)
            nextPack();
    });
}

void LogoTransfer::finishRun()
{
    std::unique_ptr<Run> r = std::move(run_);
    if (r->file)
        r->file->close();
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
        if (run_->file)
            run_->file->close();
        if (link_.protocol().SharedFileNumber == run_->file)
            link_.protocol().SharedFileNumber.reset();
        run_.reset();
    }
}

void LogoTransfer::failRun(int failure)
{
    dropRun();
    view_.SetStatusText(4, view_.StatusText(4) + u' ' + QString::number(failure));
    link_.CloseLink(CloseReason::DriverFailure);
}

void LogoTransfer::onLinkClosed(CloseReason reason)
{
    requestedPath_.clear();
    if (!run_)
        return;
    // A closed port and a failed USB read are met (and reported) by the link
    // check before the next pack; every other close has been reported by the
    // code that closed the link, and ends the run here without a second message.
    if (reason == CloseReason::PortClosed || reason == CloseReason::UsbReadFailed
        || reason == CloseReason::UsbBadHandle)
        return;
    abandonRun();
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

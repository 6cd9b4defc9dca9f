#pragma once
// One logo file sent over the packet link: the transfer start (the wait for
// the unit and the transfer request), the transfer driver that sends the file
// in packs with progress and Cancel, and the USB receive polling.
//
// Nothing here runs a nested event loop. Each wait (the unit's logo request,
// the link coming back, a USB window) is a state that is looked at again,
// from the event loop, whenever the link reports a change (stateChanged,
// linkClosed); the USB window also reads the USB device on a short timer, as
// the USB library has no read signal. Each pack goes out when the one before
// it has been sent (acknowledged on the sequenced serial link), from the event
// loop after SendPacket's continuation, and before the window shows the progress
// of the one before it: nothing is drawn between the unit's acknowledgement and
// the next pack.
//
// One transfer at a time: a start asked for while one runs (Sending, from the
// start to the unit's result or the link's close, the wait for the result
// after the last pack included) is refused and leaves it as it was. The send
// is a LogoSend made at the press: its file (opened and checked there, every
// pack read from it), its stored name and its length go into the request, and
// the result names it. A read that comes short of the checked length ends the
// transfer before its last pack. Every end of a send says one thing: the
// unit's result, the message of the code that closed the link, or, for a
// close no one reports (Close Port, a failed driver, line noise that ended
// the link), "Logo File <name> not Transferred: <why>. Please resend logo.".
#include "platform/usb/UsbLibrary.h"
#include "studio/link/LinkTimer.h"
#include "studio/link/LinkView.h"
#include "studio/link/LogoSend.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/model/StudioState.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace unitlink {

class UnitLink;
enum class CloseReason : qint16;

// The progress window as the driver uses it (frmProgress implements it).
class TransferProgressView {
public:
    virtual ~TransferProgressView() = default;
    virtual void SetBarMaximum(int maximum) = 0; // pBar
    virtual void SetBarValue(int value) = 0;
    virtual void SetActivityText(const QString& text) = 0; // pLabel
    virtual void SetPercentText(const QString& text) = 0;  // pLabel2, shown
    virtual void SetPackText(const QString& text) = 0;     // pLabel3, shown
    virtual void SetCancelVisible(bool visible) = 0;       // btnCancel
    virtual void ShowProgress() = 0;                       // modeless, repainted
    virtual void HideProgress() = 0;
    // The click of btnCancel runs this.
    virtual void SetCancelHandler(std::function<void()> handler) = 0;
};

// What the driver needs of the main window beyond LinkView and RemoteLinkView.
class TransferHost {
public:
    virtual ~TransferHost() = default;
    // SetLogoPreview: the logo picture hidden, the detail labels "Logo Not Selected".
    virtual void SetLogoPreview() = 0;
    // Clears the captions of lPrevInfo(0) to (10) and hides pLogo.
    virtual void ClearLogoDetails() = 0;
    virtual void BringMainWindowToFront() = 0;
    // Tag of the first USB device entry of the Options menu (mnuUSB(0)); empty without one.
    virtual QString FirstUsbDevicePath() const = 0;
};

// The link's USB writes and close through the USB library.
class UsbLibraryCalls : public UsbLinkCalls {
public:
    explicit UsbLibraryCalls(usb::UsbLibrary& usb) : usb_(usb) {}
    qint32 SendToUSB(qint32 handle, const QByteArray& data) override { return usb_.SendToUSB(handle, data); }
    qint32 CloseUSB(qint32 handle) override { return usb_.CloseUSB(handle); }

private:
    usb::UsbLibrary& usb_;
};

class LogoTransfer : public QObject {
    Q_OBJECT
public:
    // How often the USB window wait reads the USB device.
    static constexpr int UsbWindowPollMs = 10;
    static constexpr int UsbReadBytes = 50;

    // Failure numbers appended to status panel 4.
    enum Failure : int {
        FailBlockSize = 1, // the requested block size is above 32767
        FailPackSize = 2,  // the block size gives packs of 0 bytes
        FailFileOpen = 3,  // the logo file cannot be opened
        FailFileRead = 4,  // the logo file ended early or cannot be read
    };

    // Installs the ReadUSBTimer tick; the owner routes LinkHooks::TransferLogo here.
    LogoTransfer(StudioState& state, UnitLink& link, LinkTimers& timers, LinkView& view, RemoteLinkView& remote,
                 TransferHost& host, TransferProgressView& progress, usb::UsbLibrary* usb, QObject* parent = nullptr);
    ~LogoTransfer() override;

    // A clock in milliseconds for the elapsed time (tests set their own).
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    // ---- transfer start ----
    // For the dialog's file.
    void StartTransfer();
    // For send, made at the press.
    void StartTransfer(std::shared_ptr<LogoSend> send);
    // The request: 22, the name field, the length most significant byte first, the medium.
    static QByteArray BuildTransferRequest(const QString& fileName, quint32 length, bool usb);

    // ---- transfer driver ----
    void TransferLogo(quint8 sizeHigh, quint8 sizeLow, quint8 window);
    void btnCancel_Click();
    // Pack size for a block size request, or nullopt-like -1 when the request is out of range.
    static int PackSizeFor(quint8 sizeHigh, quint8 sizeLow, bool usb);
    bool Running() const { return run_ != nullptr; }
    // A transfer runs: it waits for the unit, has asked for the transfer, or sends.
    bool Sending() const { return run_ != nullptr || waiting_ != Wait::None || send_ != nullptr; }
    // The running send's last pack has gone; the unit's result has not come.
    bool AwaitingResult() const { return send_ && !run_ && lastPackSent_; }
    int PackSize() const { return packSize_; }

    // ---- USB receive polling ----
    void PollUsb();
    // The complete packets of one read in order; a truncated tail and a read
    // after an unknown command byte are dropped.
    static QList<QByteArray> SplitUsbPackets(const QByteArray& read);

    // The elapsed-time text "Elapsed Time = hh:mm:ss" (ElapsedTimeText).
    static QString ElapsedText(qint64 ms);

signals:
    // After the driver's last step (a normal end; not after an early one).
    void transferFinished();

private:
    enum class Wait { None, UnitRequest, Link, UsbWindow };
    struct Run {
        std::shared_ptr<QIODevice> file;
        qint64 total = 0;
        qint64 remaining = 0;
        qint64 offset = 0;
        int packNumber = 0;
        int packTotal = 0;
        int windowCounter = -1;
        int window = 0;
        qint64 started = 0;
        QByteArray pack;
        bool lastSent = false;
    };
    // The progress of one pack sent, as the window shows it.
    struct PackShown {
        int value = 0; // percent of the file before the pack
        int packNumber = 0;
    };

    bool usbMode() const;
    void sendRequest();
    void onWait();
    void startWait(Wait w);
    void stopWait();
    // The wait is looked at again from the event loop (once however many changes came).
    void scheduleCheck();
    void nextPack();
    void sendPack();
    void packSent();
    void showPack(const PackShown& shown);
    void finishRun();
    void failRun(int failure);
    void dropRun();    // the run and its file end, nothing said
    void abandonRun(); // the same after a close that has been reported
    void onLinkClosed(CloseReason reason);
    void message(const QString& text);
    bool portOpen() const;
    // Closes the link for the running send and says text as its one message.
    void closeWith(CloseReason reason, const QString& text);
    // The send is over; text (when not empty) is its one message.
    void endSend(const QString& text);

    StudioState& s_;
    UnitLink& link_;
    LinkTimers& timers_;
    LinkView& view_;
    RemoteLinkView& remote_;
    TransferHost& host_;
    TransferProgressView& progress_;
    usb::UsbLibrary* usb_;
    std::function<qint64()> clock_;
    QTimer usbWindowPoll_;
    Wait waiting_ = Wait::None;
    bool checkScheduled_ = false;
    std::unique_ptr<Run> run_;
    // The send, from the press to the unit's result or the link's close.
    std::shared_ptr<LogoSend> send_;
    bool lastPackSent_ = false;
    // What the next close of the link says for the send (empty: the closer's own word or a plain end).
    std::optional<QString> closeText_;
    int packSize_ = 0;
};

} // namespace unitlink

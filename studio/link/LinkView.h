#pragma once
// What the link needs of the main window and of the other parts of the studio.
// The main window implements LinkView over its controls; tests use a fake.
#include <QByteArray>
#include <QString>

#include <functional>

namespace unitlink {

// Menu items of the Options menu that the link reads or sets.
enum class LinkMenu { Com1, Com2, Com3, Com4, Slow, Turbo, OverDrive, Flow };

class LinkView {
public:
    virtual ~LinkView() = default;

    // Status bar sbStatus: texts of panels 1 to 5.
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual QString StatusText(int panel) const = 0;
    // Panel 2: picture number of ImageList1.
    virtual void SetStatusImage(int image) = 0;
    virtual void RefreshStatusBar() {}

    // The "Comm Info" labels Label13(0..2): check mode, protocol flag, packet text.
    virtual void SetCommInfo(int index, const QString& text) = 0;
    // Label lDPSerial.
    virtual void SetSerialLabel(const QString& text) = 0;

    virtual bool IsMenuChecked(LinkMenu item) const = 0;
    virtual void SetMenuChecked(LinkMenu item, bool checked) = 0;
    virtual bool IsMenuEnabled(LinkMenu item) const = 0;
    virtual void SetMenuEnabled(LinkMenu item, bool enabled) = 0;

    // Send button btnSendCommand.
    virtual void SetSendButtonEnabled(bool enabled) = 0;
    // However a send ended (serial, USB, TCP or FTP; delivered, refused, timed
    // out, cancelled): Send is usable again whenever a logo is loaded.
    void SendEnded(bool logoLoaded) { SetSendButtonEnabled(logoLoaded); }
    // The main window's controls (a transfer disables them).
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    virtual void FocusMainWindow() = 0;
    virtual void RedrawMainWindow() {}
    // Progress window frmProgress.
    virtual void HideProgressWindow() = 0;
    // Check list window: Check1(8) "Send Logo to Hardware" ticked.
    virtual void TickSendLogoCheck() = 0;
};

// Procedures of other parts of the studio that the link calls. Unset hooks do nothing.
struct LinkHooks {
    // Options menu choice (item, tick before the click, extra).
    std::function<void(int item, bool ticked, int extra)> SetComMenu;
    // Network diagnostics of the remote link.
    std::function<void()> UpdateNetworkInfo;
    // Transfer driver: block size high byte, low byte, USB window.
    std::function<void(quint8 sizeHigh, quint8 sizeLow, quint8 window)> TransferLogo;
};

// The USB link library calls the sender and CloseLink make.
class UsbLinkCalls {
public:
    virtual ~UsbLinkCalls() = default;
    // Bytes written, as SendToUSB returns them.
    virtual qint32 SendToUSB(qint32 handle, const QByteArray& data) = 0;
    virtual qint32 CloseUSB(qint32 handle) = 0;
};

} // namespace unitlink

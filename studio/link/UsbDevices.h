#pragma once
// The USB side of the link's choices: the search for the logo inserter's USB
// devices, their entries in the Options menu, the USB mode ("Over Drive"),
// "Disable USB" / "Enable USB", and the device arrival and removal events.
//
// Setting "USB"/"DevicePrefix" (default "/dev/ktusb1-"): the character
// device a device path names is the prefix followed by its three digits.
#include "platform/usb/UsbLibrary.h"
#include "studio/link/LinkView.h"
#include "studio/model/StudioState.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace unitlink {

class UnitLink;
class LinkSettings;

// One entry of mnuUSB.
struct UsbMenuEntry {
    QString caption;
    QString tag; // the device path
    bool enabled = false;
    bool checked = false;
};

// What the search needs of the main window's menus.
class UsbMenuView {
public:
    virtual ~UsbMenuView() = default;
    // mnuUSB(0) to (u); entry 0 always exists.
    virtual QList<UsbMenuEntry> UsbEntries() const = 0;
    virtual void SetUsbEntries(const QList<UsbMenuEntry>& entries) = 0;
    // Caption of mnuDisUSB: "Disable USB" or "Enable USB".
    virtual QString DisUsbCaption() const = 0;
    virtual void SetDisUsbCaption(const QString& caption) = 0;
};

class UsbDevices {
public:
    static constexpr int FirstDevice = 1;
    static constexpr int LastDevice = 999;
    static inline const QString DisableCaption = QStringLiteral("Disable USB");
    static inline const QString EnableCaption = QStringLiteral("Enable USB");

    // usb may be null: the library is missing and every search says so.
    UsbDevices(StudioState& state, UnitLink& link, LinkView& view, UsbMenuView& menus, LinkSettings& settings,
               usb::UsbLibrary* usb);

    // The character-device library with the prefix from the settings.
    static std::unique_ptr<usb::UsbLibrary> MakeLibrary(const StudioState& state);
    // "\\.\KtUSB1-" and n in three digits.
    static QString DevicePath(int n);
    static QStringList AllDevicePaths();

    // Runs the search: on Linux every system has the USB link.
    void CheckUsbSupport();
    qint32 FindUsbDevice();
    void mnuDisUSB_Click();
    void mnuUSB_Click(int index);
    // Events of the device watcher (SysInfo1).
    void SysInfo1_DeviceArrival();
    void SysInfo1_DeviceRemoval();

    QString FirstDevicePath() const;
    // Upper bound of UsbDeviceSlots: the index of the last USB entry.
    int UsbDeviceSlots() const;
    UsbMenuView& menus() { return menus_; }

private:
    StudioState& s_;
    UnitLink& link_;
    LinkView& view_;
    UsbMenuView& menus_;
    LinkSettings& settings_;
    usb::UsbLibrary* usb_;
};

// The link's share of the product-series mode: FTP and USB follow the series.
// The main window calls Apply from its series change after the menu ticks and
// mnuFTP's enabling for the 7300 series, before mnuFTP is disabled for the 7200 series.
class SeriesModeLink {
public:
    SeriesModeLink(StudioState& state, LinkSettings& settings, class RemoteLinkView& remote, UsbDevices& usb);
    // index 0: the 7300 series, 1: the 7200 series; restoreFtp lets FTP come back from Settings/FTPWasOn.
    void Apply(int index, bool restoreFtp);

private:
    StudioState& s_;
    LinkSettings& settings_;
    RemoteLinkView& remote_;
    UsbDevices& usb_;
};

} // namespace unitlink

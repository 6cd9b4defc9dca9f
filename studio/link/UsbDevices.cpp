#include "studio/link/UsbDevices.h"

#include "library/SettingsAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"
#include "studio/link/LinkSettings.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/link/UnitLink.h"

namespace unitlink {

UsbDevices::UsbDevices(StudioState& state, UnitLink& link, LinkView& view, UsbMenuView& menus, LinkSettings& settings,
                       usb::UsbLibrary* usb)
    : s_(state), link_(link), view_(view), menus_(menus), settings_(settings), usb_(usb)
{}

std::unique_ptr<usb::UsbLibrary> UsbDevices::MakeLibrary(const StudioState& state)
{
    const QString prefix = orvanetalun::readSetting(state.SettingsRegistry.get(), QStringLiteral("USB"),
                                                    QStringLiteral("DevicePrefix"), usb::CharDeviceUsb::DefaultPrefix);
    return std::make_unique<usb::CharDeviceUsb>(prefix);
}

QString UsbDevices::DevicePath(int n)
{
    // Made a thousand times at each device check: the digits are put in by hand.
    QString path = QStringLiteral("\\\\.\\KtUSB1-000");
    if (n >= 0 && n <= 999) {
        const qsizetype end = path.size();
        path[end - 3] = QChar(u'0' + n / 100);
        path[end - 2] = QChar(u'0' + n / 10 % 10);
        path[end - 1] = QChar(u'0' + n % 10);
    } else {
        path = QStringLiteral("\\\\.\\KtUSB1-") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    }
    return path;
}

QStringList UsbDevices::AllDevicePaths()
{
    QStringList paths;
    for (int n = FirstDevice; n <= LastDevice; ++n)
        paths.append(DevicePath(n));
    return paths;
}

void UsbDevices::CheckUsbSupport()
{
    FindUsbDevice();
}

int UsbDevices::UsbDeviceSlots() const
{
    return std::max<int>(0, int(menus_.UsbEntries().size()) - 1);
}

QString UsbDevices::FirstDevicePath() const
{
    const QList<UsbMenuEntry> entries = menus_.UsbEntries();
    return entries.isEmpty() ? QString() : entries.front().tag;
}

qint32 UsbDevices::FindUsbDevice()
{
    QList<UsbMenuEntry> entries{UsbMenuEntry{QStringLiteral("USB"), QString(), false, false}};
    view_.SetMenuEnabled(LinkMenu::OverDrive, false);
    view_.SetMenuChecked(LinkMenu::OverDrive, false);
    menus_.SetUsbEntries(entries);
    settings_.portreset();

    qint32 count = 0;
    try {
        if (!usb_)
            vb::raise(48);
        for (const usb::UsbLibrary::Found& found : usb_->PresentDevices(AllDevicePaths())) {
            const QString& path = found.path;
            const qint32 r = found.length;
            const QString& description = found.description;
            ++count;
            const QString text = description.left(std::max(0, r)).trimmed();
            if (count > 1)
                entries.append(UsbMenuEntry{});
            UsbMenuEntry& e = entries.back();
            e.caption = QStringLiteral("USB") + QString::number(count) + QStringLiteral(": ") + text;
            e.tag = path;
            e.enabled = true;
            e.checked = count == 1;
            if (count == 1) {
                view_.SetMenuEnabled(LinkMenu::OverDrive, true);
                view_.SetMenuChecked(LinkMenu::OverDrive, true);
            }
        }
    } catch (const vb::VbError& e) {
        menus_.SetUsbEntries(entries);
        forms::MsgBox(QStringLiteral("Required DLL not found, USB Disabled. ") + QString::number(e.number()),
                      forms::vbOKOnly);
        return 0;
    } catch (...) {
        menus_.SetUsbEntries(entries);
        forms::MsgBox(QStringLiteral("Required DLL not found, USB Disabled. 48"), forms::vbOKOnly);
        return 0;
    }
    menus_.SetUsbEntries(entries);
    return count;
}

void UsbDevices::mnuDisUSB_Click()
{
    if (menus_.DisUsbCaption() == EnableCaption) {
        FindUsbDevice();
        menus_.SetDisUsbCaption(DisableCaption);
        return;
    }
    view_.SetMenuEnabled(LinkMenu::OverDrive, false);
    view_.SetMenuChecked(LinkMenu::OverDrive, false);
    QList<UsbMenuEntry> entries = menus_.UsbEntries();
    for (UsbMenuEntry& e : entries) {
        e.enabled = false;
        e.checked = false;
    }
    menus_.SetUsbEntries(entries);
    menus_.SetDisUsbCaption(EnableCaption);
}

void UsbDevices::mnuUSB_Click(int index)
{
    const QList<UsbMenuEntry> entries = menus_.UsbEntries();
    const bool ticked = index >= 0 && index < entries.size() && entries[index].checked;
    settings_.SetComMenu(LinkSettings::EntryUsb, ticked, qint16(index));
}

void UsbDevices::SysInfo1_DeviceArrival()
{
    CheckUsbSupport();
}

void UsbDevices::SysInfo1_DeviceRemoval()
{
    CheckUsbSupport();
    if (view_.IsMenuChecked(LinkMenu::OverDrive) && link_.protocol().LinkUp) {
        link_.CloseLink(CloseReason::DeviceRemoved);
        forms::MsgBox(QStringLiteral("Device change detected, Transfer aborted"), forms::vbOKOnly);
    }
}

// ---- product series ----

SeriesModeLink::SeriesModeLink(StudioState& state, LinkSettings& settings, RemoteLinkView& remote, UsbDevices& usb)
    : s_(state), settings_(settings), remote_(remote), usb_(usb)
{}

void SeriesModeLink::Apply(int index, bool restoreFtp)
{
    auto* reg = s_.SettingsRegistry.get();
    if (index == 0) {
        const QString wasOn =
            orvanetalun::readSetting(reg, QStringLiteral("Settings"), QStringLiteral("FTPWasOn"), QStringLiteral("0"));
        if (wasOn.trimmed().toDouble() == 1 && restoreFtp && !remote_.IsRemoteMenuChecked(RemoteMenu::FTP))
            settings_.mnuFTP_Click();
        // The caption reads "Disable USB" while USB is on.
        if (usb_.menus().DisUsbCaption() == UsbDevices::DisableCaption)
            usb_.mnuDisUSB_Click();
    } else if (index == 1) {
        if (remote_.IsRemoteMenuChecked(RemoteMenu::FTP)) {
            settings_.SetComMenu(LinkSettings::EntryFtp, true, 0);
            orvanetalun::writeSetting(reg, QStringLiteral("Settings"), QStringLiteral("FTPWasOn"), QStringLiteral("1"));
        }
        if (usb_.menus().DisUsbCaption() == UsbDevices::EnableCaption)
            usb_.mnuDisUSB_Click();
    }
}

} // namespace unitlink

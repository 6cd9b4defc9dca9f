// The USB side of the link against the fake USB backend: the transfer start,
// the receive polling, windowed packs, the window time-out, device search.
#include "studio/link/LinkSettings.h"
#include "studio/link/PortCheck.h"
#include "studio/link/UsbDevices.h"
#include "tests/studio/link/LinkTestSupport.h"
#include "tests/studio/link/NetLinkTestSupport.h"
#include "tests/studio/link/TransferTestSupport.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QFile>
#include <QTemporaryDir>

using namespace linktest;
using namespace unitlink;

namespace {

const QString Device3 = QStringLiteral("\\\\.\\KtUSB1-003");

// The cases fix the packet lengths the splitter has to know: 1 byte for command 03, 2 for 1B and
// 19, 8 for 1A. It works from the front and stops at the first packet it cannot complete or
// recognise, so in 1B 00 44 19 00 the intact 19 00 behind the 44 is lost.
TEST(UsbPackets, CompletePacketsInOrderAndTruncatedTailDropped)
{
    struct Case {
        const char* read;
        QList<QByteArray> expected;
    } cases[] = {
        {"1B 00 19 00", {hex("1B 00"), hex("19 00")}},
        {"1A 02 00 08 00 00 00 00", {hex("1A 02 00 08 00 00 00 00")}},
        {"03 1B 00", {hex("03"), hex("1B 00")}},
        {"1B 00 19", {hex("1B 00")}},       // truncated result dropped
        {"1A 02 00 08", {}},                // a transfer start cut short
        {"1B 00 44 19 00", {hex("1B 00")}}, // nothing after an unknown command byte
        {"00 00", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogoTransfer::SplitUsbPackets(hex(c.read)), c.expected) << c.read;
}

// Runs transfers without hardware. Replies queued in backend.reads reach the link when
// ReadUSBTimer fires or PollUsb is called, and what the transfer sends lands in backend.sent.
// Tests that need an open link call start() first and then feed in the unit's packets.
class UsbTransfer : public LinkFixture {
protected:
    UsbTransfer()
        : calls(backend), portCheck(state, *link, timers, view),
          transfer(state, *link, timers, view, remote, host, progress, &backend)
    {
        link->setUsbCalls(&calls);
        // The unit's 1A packet arrives through the link, while sending the packs is the transfer's
        // work; this hook joins the two. For 1A 01 00 02 the block is 0x0100 = 256 bytes and the
        // window 2 packs.
        link->setHooks(
            LinkHooks{nullptr, nullptr, [this](quint8 h, quint8 l, quint8 w) { transfer.TransferLogo(h, l, w); }});
        view.checked[LinkMenu::OverDrive] = true;
        backend.devices[Device3] = QStringLiteral("Logo Inserter");
        host.usbPath = Device3;
        EXPECT_TRUE(dir.isValid());
        QFile f(dir.filePath(QStringLiteral("LOGO1.OVL")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // 1000 bytes do not divide evenly into blocks of 256: three are full and 232 bytes remain,
        // so the last pack is a short one.
        for (int i = 0; i < 1000; ++i)
            file.append(char(i * 7));
        f.write(file);
        f.close();
        remote.dialogFileName = f.fileName();
        state.CurrentFilePath = QStringLiteral("LOGO1.OVL");
    }

    bool pump(const std::function<bool()>& cond) { return pumpUntil(timers, cond); }
    // A data pack is known by its first byte, 24 (0x18), and the rest of it is file data. Empty
    // sends are skipped first, because s[0] would be out of range on them.
    QList<QByteArray> packs() const
    {
        QList<QByteArray> out;
        for (const QByteArray& s : backend.sent)
            if (!s.isEmpty() && quint8(s[0]) == 24)
                out.append(s);
        return out;
    }
    // Expects exactly two sends, so backend.sent has to be empty beforehand. A failed ASSERT
    // leaves just this helper, not the test that called it.
    void start()
    {
        transfer.StartTransfer();
        ASSERT_EQ(backend.sent.size(), 2);
    }

    // Members are constructed in the order of declaration, so backend stands before calls, and
    // remote, host and progress before transfer, whose constructors receive them.
    usb::FakeUsbBackend backend;
    UsbLibraryCalls calls;
    PortCheck portCheck;
    netlinktest::FakeRemoteView remote;
    transfertest::FakeHost host;
    transfertest::FakeProgress progress;
    LogoTransfer transfer;
    QTemporaryDir dir;
    QByteArray file;
};

} // namespace

TEST_F(UsbTransfer, StartOpensAnnouncesAndRequests)
{
    start();
    EXPECT_NE(link->protocol().UsbHandle, 0);
    EXPECT_EQ(backend.sent[0], link->protocol().LogoPacket);
    // In order: command 16, the name LOGO1 in ASCII without its extension, a zero, ten FF bytes,
    // the file length 1000 as big-endian 000003E8, and 02. Comparing hex text makes a mismatch
    // readable.
    EXPECT_EQ(backend.sent[1].toHex(' '), hex("16 4C4F474F31 00 FFFFFFFFFFFFFFFFFFFF 000003E8 02").toHex(' '));
    EXPECT_TRUE(link->protocol().LinkUp);
    // The reply poll must run from here on, or the unit's 1A would not be read. USBTimer belongs
    // to the wait for the next window and stays idle until then.
    EXPECT_TRUE(timers.ReadUSBTimer->isActive());
    EXPECT_FALSE(timers.USBTimer->isActive());
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("USB Port Opened")));
}

TEST_F(UsbTransfer, DeviceThatCannotBeOpenedEndsTheStart)
{
    backend.openFails = true;
    transfer.StartTransfer();
    EXPECT_TRUE(backend.sent.isEmpty());
    EXPECT_EQ(view.StatusText(1), QStringLiteral("USB Port Closed 17"));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_FALSE(link->protocol().LinkUp);
}

TEST_F(UsbTransfer, WindowedPacksAndTheResult)
{
    start();
    // The unit's transfer start: block 256, window 2.
    backend.reads.push_back(hex("1A 01 00 02 00 00 00 00"));
    timer(timers.ReadUSBTimer).fire();
    EXPECT_TRUE(transfer.Running());
    // Two packs, then the wait for the unit's window-ready packet.
    ASSERT_TRUE(pump([&] { return timers.USBTimer->isActive(); }));
    EXPECT_EQ(packs().size(), 2);
    EXPECT_FALSE(link->protocol().UsbReady);
    EXPECT_EQ(view.StatusText(1), QStringLiteral("No USB Read"));
    backend.reads.push_back(hex("1B 00"));
    ASSERT_TRUE(pump([&] { return view.statusLog.contains(QStringLiteral("Logo Sent")); }));
    ASSERT_EQ(packs().size(), 4);
    QByteArray joined;
    for (const QByteArray& p : packs())
        joined += p.mid(1);
    EXPECT_EQ(joined, file);
    EXPECT_EQ(packs()[3].size(), 1 + 1000 - 768);
    // The second window is used up as well, but no data remains, so no new wait may begin; what is
    // still due is the result packet.
    EXPECT_FALSE(timers.USBTimer->isActive());

    backend.reads.push_back(hex("19 00"));
    timer(timers.ReadUSBTimer).fire();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
    EXPECT_EQ(link->protocol().UsbHandle, 0);
    EXPECT_EQ(backend.openHandle, 0); // closed exactly once
    EXPECT_EQ(backend.closed.size(), 1);
    EXPECT_FALSE(timers.ReadUSBTimer->isActive());
}

// With a window of 1 the wait begins after the first pack. The nonzero result 02 ends the transfer
// although the file's four packs have not all been sent.
TEST_F(UsbTransfer, ResultInTheSameReadAsTheWindowReady)
{
    start();
    backend.reads.push_back(hex("1A 01 00 01 00 00 00 00"));
    timer(timers.ReadUSBTimer).fire();
    ASSERT_TRUE(pump([&] { return timers.USBTimer->isActive(); }));
    // Window ready and the result arrive together: both are handled, in order.
    backend.reads.push_back(hex("1B 00 19 02"));
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Error writing LOGO1.OVL to flash. Error 02."));
    EXPECT_EQ(link->protocol().UsbHandle, 0);
    EXPECT_FALSE(transfer.Running());
}

TEST_F(UsbTransfer, TruncatedTailIsDroppedAndTheLinkStaysUp)
{
    start();
    // Forced to false, so that the check below shows the complete 1B 00 was acted on. The lone 19
    // must not pass for a result.
    link->protocol().UsbReady = false;
    backend.reads.push_back(hex("1B 00 19"));
    transfer.PollUsb();
    EXPECT_TRUE(link->protocol().UsbReady);
    EXPECT_TRUE(link->protocol().LinkUp);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(UsbTransfer, WindowWaitEndsOnTheReplyTimeout)
{
    start();
    backend.reads.push_back(hex("1A 01 00 00 00 00 00 00")); // window 0: a wait before the first pack
    timer(timers.ReadUSBTimer).fire();
    ASSERT_TRUE(pump([&] { return timers.USBTimer->isActive(); }));
    EXPECT_TRUE(packs().isEmpty());
    // Firing the timer by hand stands for the reply time running out. No 1B was queued, so nothing
    // else could end the wait.
    ASSERT_TRUE(timer(timers.USBTimer).fire());
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Error maintaining USB Communications, file transfer aborted."));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("USB Port Closed 17"));
    EXPECT_FALSE(link->protocol().LinkUp);
    EXPECT_EQ(link->protocol().UsbHandle, 0);
    EXPECT_FALSE(transfer.Running());
    EXPECT_TRUE(packs().isEmpty());
}

TEST_F(UsbTransfer, ReadFailuresCloseTheLink)
{
    struct Case {
        qint32 result;
        const char* status;
    } cases[] = {{usb::ReadFailed, "USB Closed 18"}, {usb::ReadBadHandle, "USB Closed 19"}};
    for (const Case& c : cases) {
        // start() insists on exactly two sends, and the case before left its own in the list.
        backend.sent.clear();
        start();
        backend.readResults.push_back(c.result);
        transfer.PollUsb();
        EXPECT_EQ(view.StatusText(1), QString::fromLatin1(c.status));
        EXPECT_FALSE(link->protocol().LinkUp);
        EXPECT_EQ(link->protocol().UsbHandle, 0);
    }
    // With the link down a poll reads nothing and stops the timers.
    timers.ReadUSBTimer->start();
    backend.readResults.push_back(usb::ReadFailed);
    transfer.PollUsb();
    EXPECT_FALSE(timers.ReadUSBTimer->isActive());
    // LinkUp is still false from the last case. The queued result is untouched, which shows that
    // the poll returned before reading.
    EXPECT_EQ(backend.readResults.size(), 1u);
}

// ---- device search ----

namespace {

// Keeps the menu in plain fields. UsbEntries returns a copy, so a changed list has to be handed
// back through SetUsbEntries to show up here.
class FakeUsbMenus : public UsbMenuView {
public:
    QList<UsbMenuEntry> UsbEntries() const override { return entries; }
    void SetUsbEntries(const QList<UsbMenuEntry>& e) override { entries = e; }
    QString DisUsbCaption() const override { return caption; }
    void SetDisUsbCaption(const QString& c) override { caption = c; }
    QList<UsbMenuEntry> entries{UsbMenuEntry{QStringLiteral("USB"), {}, false, false}};
    QString caption = UsbDevices::DisableCaption;
};

class UsbSearch : public LinkFixture {
protected:
    UsbSearch() : settings(state, comm, view, remote), devices(state, *link, view, menus, settings, &backend) {}
    usb::FakeUsbBackend backend;
    netlinktest::FakeRemoteView remote;
    LinkSettings settings;
    FakeUsbMenus menus;
    UsbDevices devices;
};

} // namespace

TEST_F(UsbSearch, DevicesBecomeMenuEntriesAndUsbMode)
{
    backend.devices[UsbDevices::DevicePath(3)] = QStringLiteral("  First ");
    backend.devices[UsbDevices::DevicePath(17)] = QStringLiteral("Second");
    EXPECT_EQ(devices.FindUsbDevice(), 2);
    EXPECT_EQ(backend.probes, 999);
    ASSERT_EQ(menus.entries.size(), 2);
    // Captions number the hits, not the devices: device 17 becomes USB2. Blanks around the
    // device's name are trimmed.
    EXPECT_EQ(menus.entries[0].caption, QStringLiteral("USB1: First"));
    EXPECT_TRUE(menus.entries[0].tag.endsWith(QStringLiteral("KtUSB1-003")));
    EXPECT_TRUE(menus.entries[0].checked);
    EXPECT_EQ(menus.entries[1].caption, QStringLiteral("USB2: Second"));
    EXPECT_FALSE(menus.entries[1].checked);
    EXPECT_TRUE(view.IsMenuChecked(LinkMenu::OverDrive));
    EXPECT_EQ(devices.UsbDeviceSlots(), 1);
    EXPECT_EQ(devices.FirstDevicePath(), UsbDevices::DevicePath(3));

    // Disable, then enable with no device left: only entry 0, USB mode off.
    devices.mnuDisUSB_Click();
    // The caption names what the next click will do, so it changes once USB is disabled. The
    // entries stay in the list, greyed and unticked.
    EXPECT_EQ(menus.caption, UsbDevices::EnableCaption);
    EXPECT_FALSE(view.IsMenuChecked(LinkMenu::OverDrive));
    for (const UsbMenuEntry& e : menus.entries)
        EXPECT_FALSE(e.enabled || e.checked);
    backend.devices.clear();
    devices.mnuDisUSB_Click();
    EXPECT_EQ(menus.caption, UsbDevices::DisableCaption);
    ASSERT_EQ(menus.entries.size(), 1);
    EXPECT_EQ(menus.entries[0].caption, QStringLiteral("USB"));
    EXPECT_FALSE(menus.entries[0].enabled);
    EXPECT_FALSE(view.IsMenuEnabled(LinkMenu::OverDrive));
}

TEST_F(UsbSearch, RemovalDuringATransferAbortsOnlyWhileAnotherDeviceStays)
{
    backend.devices[UsbDevices::DevicePath(3)] = QStringLiteral("A");
    backend.devices[UsbDevices::DevicePath(4)] = QStringLiteral("B");
    devices.FindUsbDevice();
    // No transfer runs here; raising LinkUp is enough for the removal handler to treat one as in
    // progress. It is raised again below because the abort drops out of that state.
    link->protocol().LinkUp = true;
    backend.devices.remove(UsbDevices::DevicePath(3));
    devices.SysInfo1_DeviceRemoval();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Device change detected, Transfer aborted"));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 21"));

    link->protocol().LinkUp = true;
    backend.devices.clear();
    devices.SysInfo1_DeviceRemoval();
    EXPECT_EQ(box.calls().size(), 1u);
}

TEST_F(UsbSearch, MissingLibrarySaysSo)
{
    // A null backend represents a library that could not be loaded. The search has to report no
    // devices and show one message.
    UsbDevices none(state, *link, view, menus, settings, nullptr);
    EXPECT_EQ(none.FindUsbDevice(), 0);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Required DLL not found, USB Disabled. 48"));
    EXPECT_FALSE(view.IsMenuChecked(LinkMenu::OverDrive));
}

// The device paths are the thousand numbered names, each as its number written in three digits.
TEST(UsbDevicePaths, EachNumberHasItsThreeDigitName)
{
    const QStringList paths = unitlink::UsbDevices::AllDevicePaths();
    // An ASSERT, because the loop below indexes the list by n - FirstDevice and would run past the
    // end of a short one.
    ASSERT_EQ(paths.size(), unitlink::UsbDevices::LastDevice - unitlink::UsbDevices::FirstDevice + 1);
    for (int n = unitlink::UsbDevices::FirstDevice; n <= unitlink::UsbDevices::LastDevice; ++n)
        ASSERT_EQ(paths[n - unitlink::UsbDevices::FirstDevice], QString::asprintf("\\\\.\\KtUSB1-%03d", n)) << n;
}

// libFuzzer target of the serial link's receive path: any bytes from the unit, in any reads,
// with the link's timers expiring in between and the port opened again after a close, must
// be handled without a crash, an exception leaving a handler or a frame growing without end.
//
// The input is a script: the first byte picks the link's check mode and state, then each
// control byte either delivers the next 1 to 32 bytes as one read (below 0xF0), fires one of
// the link's timers (0xF0 to 0xF5) or opens the port again (0xF6 and up).
#include "studio/link/UnitLink.h"

#include "fuzz/QuietLinkView.h"
#include "platform/serial/SerialComm.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/serial/FakeSerialDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace unitlink;

namespace {

class NoUsb : public UsbLinkCalls {
public:
    qint32 SendToUSB(qint32, const QByteArray& data) override { return qint32(data.size()); }
    qint32 CloseUSB(qint32) override { return 0; }
};

QCoreApplication* g_app = nullptr;
QTemporaryDir* g_config = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Anything that still reaches for a settings file finds a private one.
    g_config = new QTemporaryDir();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_config->path()));
    qputenv("ORVANE_MACHINE_CONFIG_DIR", QFile::encodeName(g_config->path() + QStringLiteral("/machine")));
    g_app = new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto owned = std::make_unique<serial::FakeSerialDevice>();
    serial::FakeSerialDevice* device = owned.get();
    serial::SerialComm comm(std::move(owned));
    // No settings store: the link then takes every setting's default and saves nothing, so
    // that no run leaves anything for the next one.
    StudioState state;
    LinkTimers timers = LinkTimers::manual();
    fuzzing::QuietLinkView view;
    NoUsb usb;
    forms::FakeMessageBox box;
    forms::ServiceGuard guard(box);

    UnitLink link(state, comm, timers, view);
    link.setUsbCalls(&usb);
    link.InitLink();
    auto openPort = [&] {
        state.ComPortAvailable[1] = true;
        state.CurrentComPort = 1;
        state.SerialBaud = 9600;
        state.SerialParityPart = QStringLiteral(",N,");
        state.SerialBitsPart = QStringLiteral("8,2");
        link.cmdOK_Click(0);
    };
    openPort();

    // The check mode and protocol state the unit finds the link in.
    const uint8_t mode = data[0];
    static const char* const checkModes[] = {"None", "8bit", "16bit", "16bit"};
    link.protocol().CheckMode = QString::fromLatin1(checkModes[mode & 3]);
    link.protocol().ProtocolFlag = mode & 4;
    link.protocol().CrcSwitchDone = mode & 8;
    link.protocol().IdentSent = mode & 16;
    link.protocol().LinkUp = mode & 32;
    if (mode & 64)
        link.SendPacket(QByteArray("\x41", 1), PacketKindData);

    LinkTimer* const timerList[] = {timers.RetranTimer.get(), timers.AckPause.get(), timers.timeComCon.get(),
                                    timers.WaitTime.get(),    timers.USBTimer.get(), timers.ReadUSBTimer.get()};
    for (size_t at = 1; at < size;) {
        const uint8_t control = data[at++];
        if (control < 0xF0) {
            const size_t n = std::min<size_t>(1 + control % 32, size - at);
            device->inject(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(n)));
            at += n;
        } else if (control < 0xF6) {
            static_cast<ManualLinkTimer*>(timerList[control - 0xF0])->fire();
        } else {
            openPort();
        }
        if (link.UnstuffedPacket().size() > UnitLink::MaxFrameBytes || link.StrayByteCount() > 2)
            __builtin_trap();
        device->takeWritten();
    }
    return 0;
}

// libFuzzer target of the USB receive split: any bytes of one read give only
// whole packets of the known commands, each of its command's length, taken in
// order from the start of the read.
#include "studio/link/UsbReceive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray read(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> packets = unitlink::SplitUsbPackets(read);
    qsizetype at = 0;
    for (const QByteArray& packet : packets) {
        if (packet.isEmpty() || packet.size() != unitlink::UsbPacketLength(quint8(packet[0])))
            __builtin_trap();
        if (read.mid(at, packet.size()) != packet)
            __builtin_trap();
        at += packet.size();
    }
    if (at > read.size())
        __builtin_trap();
    return 0;
}

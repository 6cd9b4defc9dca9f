#include "studio/link/UsbReceive.h"

namespace unitlink {

int UsbPacketLength(quint8 command)
{
    switch (command) {
    case 3: return 1;
    case 25: return 2;
    case 26: return 8;
    case 27: return 2;
    default: return 0;
    }
}

QList<QByteArray> SplitUsbPackets(const QByteArray& read)
{
    QList<QByteArray> packets;
    qsizetype pos = 0;
    while (pos < read.size()) {
        const int length = UsbPacketLength(quint8(read[pos]));
        if (length == 0)
            return packets; // unknown: the rest cannot be told apart
        if (pos + length > read.size())
            return packets; // truncated tail
        packets.append(read.mid(pos, length));
        pos += length;
    }
    return packets;
}

} // namespace unitlink

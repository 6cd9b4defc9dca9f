#pragma once
// The unit's packets in one USB read: USB packets have no framing, stuffing or
// check; the first byte of each is its command, which fixes its length.
#include <QByteArray>
#include <QList>

namespace unitlink {

// The length of a USB packet by its command byte (3: 1, 25: 2, 26: 8, 27: 2);
// 0 for a byte that starts no packet.
int UsbPacketLength(quint8 command);

// The packets at the start of a read, in order, each of its command's length:
// the split stops at the first byte that starts no packet and at a packet cut
// short by the read's end.
QList<QByteArray> SplitUsbPackets(const QByteArray& read);

} // namespace unitlink

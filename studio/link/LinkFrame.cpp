/*
 * Converts link bytes to and from their escaped form and computes the check values. Nothing here
 * keeps state between calls but the shared CRC table. StuffBytes and UnstuffBytes are inverses;
 * CrcOver folds UpdateCrc over a whole array with the table its caller passes.
 */
#include "studio/link/LinkFrame.h"

namespace unitlink {

bool IsSpecialByte(quint8 b)
{
    // DLE has to be in the set: a plain data byte 0x10 would otherwise be read as an escape by
    // UnstuffBytes.
    switch (b) {
    case STX:
    case ETX:
    case ACK:
    case LF:
    case CR:
    case DLE:
    case SYN:
    case CAN: return true;
    default: return false;
    }
}

QByteArray StuffBytes(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8 + 2);
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        if (IsSpecialByte(b)) {
            // The XOR moves the byte out of the special set, so 0x02 travels as 0x10 0xA2 and
            // cannot pass for a frame start.
            out.append(char(DLE));
            out.append(char(b ^ EscapeXor));
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray UnstuffBytes(const QByteArray& bytes, bool* danglingEscape)
{
    QByteArray out;
    out.reserve(bytes.size());
    bool escape = false;
    for (const char c : bytes) {
        // Tested before DLE, so the byte after an escape is data whatever its value.
        if (escape) {
            out.append(char(quint8(c) ^ EscapeXor));
            escape = false;
        } else if (quint8(c) == DLE) {
            escape = true;
        } else {
            out.append(c);
        }
    }
    if (danglingEscape)
        *danglingEscape = escape;
    return out;
}

void InitCrcTable(CrcTableType& table)
{
    for (int i = 0; i < 256; ++i) {
        qint32 c = i * 256;
        for (int k = 0; k < 8; ++k) {
            if (c & 0x8000)
                c = (c * 2) ^ 0x1021;
            else
                c = c * 2;
            // Cuts the register back to 16 bits after each shift. For i = 1, seven shifts give
            // 0x8000 and the eighth 0x11021, stored as 0x1021.
            while (c > 0xFFFF)
                c -= 0x10000;
        }
        table[size_t(i)] = c;
    }
    table[256] = 0;
}

const CrcTableType& DefaultCrcTable()
{
    static const CrcTableType table = [] {
        CrcTableType t{};
        InitCrcTable(t);
        return t;
    }();
    return table;
}

qint32 UpdateCrc(const CrcTableType& table, qint32 crc, quint8 b)
{
    // The byte enters at the low end and reaches the table index two calls later.
    return ((((crc & 0xFF) * 256) ^ b) ^ table[size_t((crc >> 8) & 0xFF)]);
}

qint32 CrcOver(const CrcTableType& table, const QByteArray& bytes)
{
    qint32 crc = 0xFFFF;
    for (const char c : bytes)
        crc = UpdateCrc(table, crc, quint8(c));
    return crc;
}

quint8 SenderCheckByte8(const QByteArray& typeAndBody)
{
    unsigned sum = 0;
    for (const char c : typeAndBody)
        sum += quint8(c);
    return quint8((sum % 256) ^ 0xFF);
}

bool ReceiverCheckSum8(const QByteArray& packet)
{
    if (packet.isEmpty())
        return false;
    int s = 0;
    for (qsizetype i = 0; i + 1 < packet.size(); ++i) {
        s += quint8(packet[i]);
        // Whole multiples of 256 go, so the remainder is kept: 32800 becomes 288.
        if (s > 32767) // the sum is a 16-bit integer; fold before it would overflow
            s -= 256 * ((s - 256) / 256);
    }
    // A sum of exactly 256 stays and matches a last byte of 0.
    while (s > 256)
        s -= 256;
    return 256 - s == quint8(packet.back());
}

} // namespace unitlink

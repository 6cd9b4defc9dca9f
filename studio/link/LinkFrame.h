#pragma once
// The bytes of the unit link: the frame STX, type, escaped body, escaped check
// bytes, ETX; the escaping of control characters; the 8-bit checks and the
// 16-bit CRC (augmented table form of the CCITT polynomial 0x1021).
#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace unitlink {

constexpr quint8 STX = 0x02;
constexpr quint8 ETX = 0x03;
constexpr quint8 ACK = 0x06;
constexpr quint8 LF = 0x0A;
constexpr quint8 CR = 0x0D;
constexpr quint8 DLE = 0x10; // the escape byte
constexpr quint8 SYN = 0x16;
constexpr quint8 CAN = 0x18;
constexpr quint8 EscapeXor = 0xA0;

// Type bytes.
constexpr quint8 TypeNoMode = 0x00;    // data, no check mode chosen yet
constexpr quint8 TypeResetNone = 0x04; // received only: back to no check
constexpr quint8 TypeNone = 0xC4;      // data, no check
constexpr quint8 Type8Bit = 0xC5;      // data, 8-bit check byte
constexpr quint8 Type16Bit = 0xC6;     // data, 16-bit CRC, unsequenced
constexpr quint8 TypeSequenced = 0xC2; // data, 16-bit CRC, sequenced
constexpr quint8 TypeAck = 0x42;
constexpr quint8 TypeNak = 0x82;

// CheckMode texts.
inline constexpr const char* CheckModeNone = "None";
inline constexpr const char* CheckMode8Bit = "8bit";
inline constexpr const char* CheckMode16Bit = "16bit";

// Indexes 0 to 256; entry 256 is never used.
using CrcTableType = std::array<qint32, 257>;

bool IsSpecialByte(quint8 b);

// The escaped copy of bytes: each special byte b becomes 0x10, b XOR 0xA0.
QByteArray StuffBytes(const QByteArray& bytes);

// Unescapes the bytes collected between STX and ETX: a 0x10 is dropped and the
// byte after it XORed with 0xA0. danglingEscape is set when the last byte is 0x10.
QByteArray UnstuffBytes(const QByteArray& bytes, bool* danglingEscape = nullptr);

void InitCrcTable(CrcTableType& table);
// A table filled once, for code that has no link state of its own.
const CrcTableType& DefaultCrcTable();

// new = (((crc AND 0xFF) * 256) XOR b) XOR table(crc \ 256)
qint32 UpdateCrc(const CrcTableType& table, qint32 crc, quint8 b);
// The register after 0xFFFF took every byte of bytes.
qint32 CrcOver(const CrcTableType& table, const QByteArray& bytes);

// The check byte the PC sends in "8bit" mode: (sum of type and body) mod 256, XOR 0xFF.
quint8 SenderCheckByte8(const QByteArray& typeAndBody);
// The receiving computation over a received packet: the bytes but the last summed
// into s, 256 subtracted while s > 256; true when 256 - s equals the last byte.
bool ReceiverCheckSum8(const QByteArray& packet);

} // namespace unitlink

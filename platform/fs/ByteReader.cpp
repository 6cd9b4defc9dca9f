#include "platform/fs/ByteReader.h"

#include <cstring>
#include <string>

namespace fs {

ShortRead::ShortRead(qsizetype offset, qsizetype wanted, qsizetype size)
    : std::runtime_error("read of " + std::to_string(wanted) + " bytes at offset " + std::to_string(offset)
                         + " passes the end of " + std::to_string(size) + " bytes"),
      offset_(offset), wanted_(wanted)
{}

void ByteReader::seek(qsizetype pos)
{
    if (pos < 0 || pos > data_.size())
        throw ShortRead(pos, 0, data_.size());
    pos_ = pos;
}

void ByteReader::skip(qsizetype n)
{
    take(n);
}

const uint8_t* ByteReader::take(qsizetype n)
{
    if (!canRead(n))
        throw ShortRead(pos_, n, data_.size());
    const auto* p = reinterpret_cast<const uint8_t*>(data_.data()) + pos_;
    pos_ += n;
    return p;
}

uint8_t ByteReader::u8()
{
    return *take(1);
}

uint16_t ByteReader::u16le()
{
    const uint8_t* p = take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint16_t ByteReader::u16be()
{
    const uint8_t* p = take(2);
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ByteReader::u24le()
{
    const uint8_t* p = take(3);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

uint32_t ByteReader::u24be()
{
    const uint8_t* p = take(3);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
}

uint32_t ByteReader::u32le()
{
    const uint8_t* p = take(4);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t ByteReader::u32be()
{
    const uint8_t* p = take(4);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

float ByteReader::f32le()
{
    const uint32_t bits = u32le();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double ByteReader::f64le()
{
    const uint8_t* p = take(8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QByteArray ByteReader::bytes(qsizetype n)
{
    const uint8_t* p = take(n);
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

QByteArrayView ByteReader::view(qsizetype n)
{
    const uint8_t* p = take(n);
    return QByteArrayView(reinterpret_cast<const char*>(p), n);
}

QByteArrayView ByteReader::peek(qsizetype n) const
{
    if (!canRead(n))
        throw ShortRead(pos_, n, data_.size());
    return data_.sliced(pos_, n);
}

} // namespace fs

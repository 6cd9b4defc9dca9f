#include "platform/fs/ByteWriter.h"

#include <cstring>
#include <stdexcept>

namespace fs {

uint8_t* ByteWriter::grow(qsizetype n)
{
    const qsizetype at = data_.size();
    data_.resize(at + n);
    return reinterpret_cast<uint8_t*>(data_.data()) + at;
}

ByteWriter& ByteWriter::u8(uint8_t v)
{
    data_.append(static_cast<char>(v));
    return *this;
}

ByteWriter& ByteWriter::u16le(uint16_t v)
{
    return u8(v & 0xFF).u8(v >> 8);
}

ByteWriter& ByteWriter::u16be(uint16_t v)
{
    return u8(v >> 8).u8(v & 0xFF);
}

ByteWriter& ByteWriter::u24le(uint32_t v)
{
    return u8(v & 0xFF).u8((v >> 8) & 0xFF).u8((v >> 16) & 0xFF);
}

ByteWriter& ByteWriter::u24be(uint32_t v)
{
    return u8((v >> 16) & 0xFF).u8((v >> 8) & 0xFF).u8(v & 0xFF);
}

ByteWriter& ByteWriter::u32le(uint32_t v)
{
    return u16le(v & 0xFFFF).u16le(v >> 16);
}

ByteWriter& ByteWriter::u32be(uint32_t v)
{
    return u16be(v >> 16).u16be(v & 0xFFFF);
}

ByteWriter& ByteWriter::f32le(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32le(bits);
}

ByteWriter& ByteWriter::f64le(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32le(static_cast<uint32_t>(bits));
    return u32le(static_cast<uint32_t>(bits >> 32));
}

ByteWriter& ByteWriter::bytes(QByteArrayView b)
{
    data_.append(b.data(), b.size());
    return *this;
}

ByteWriter& ByteWriter::zeros(qsizetype n)
{
    if (n > 0)
        data_.append(n, '\0');
    return *this;
}

static void checkPatch(const QByteArray& data, qsizetype offset, qsizetype width)
{
    if (offset < 0 || offset + width > data.size())
        throw std::out_of_range("patch outside the written bytes");
}

void ByteWriter::patchU16le(qsizetype offset, uint16_t v)
{
    checkPatch(data_, offset, 2);
    data_[offset] = char(v & 0xFF);
    data_[offset + 1] = char(v >> 8);
}

void ByteWriter::patchU16be(qsizetype offset, uint16_t v)
{
    checkPatch(data_, offset, 2);
    data_[offset] = char(v >> 8);
    data_[offset + 1] = char(v & 0xFF);
}

void ByteWriter::patchU32le(qsizetype offset, uint32_t v)
{
    checkPatch(data_, offset, 4);
    for (int i = 0; i < 4; ++i)
        data_[offset + i] = char((v >> (8 * i)) & 0xFF);
}

void ByteWriter::patchU32be(qsizetype offset, uint32_t v)
{
    checkPatch(data_, offset, 4);
    for (int i = 0; i < 4; ++i)
        data_[offset + i] = char((v >> (8 * (3 - i))) & 0xFF);
}

} // namespace fs

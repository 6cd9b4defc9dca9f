#pragma once
// Builds a byte buffer with explicit little- and big-endian fields.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace fs {

class ByteWriter {
public:
    ByteWriter() = default;

    const QByteArray& data() const noexcept { return data_; }
    QByteArray take() { return std::move(data_); }
    qsizetype size() const noexcept { return data_.size(); }
    // Empties the buffer and keeps its storage, for a writer filled again and again.
    void clear() { data_.resize(0); }

    ByteWriter& u8(uint8_t v);
    ByteWriter& u16le(uint16_t v);
    ByteWriter& u16be(uint16_t v);
    ByteWriter& u24le(uint32_t v);
    ByteWriter& u24be(uint32_t v);
    ByteWriter& u32le(uint32_t v);
    ByteWriter& u32be(uint32_t v);
    ByteWriter& i16le(int16_t v) { return u16le(static_cast<uint16_t>(v)); }
    ByteWriter& i16be(int16_t v) { return u16be(static_cast<uint16_t>(v)); }
    ByteWriter& i32le(int32_t v) { return u32le(static_cast<uint32_t>(v)); }
    ByteWriter& i32be(int32_t v) { return u32be(static_cast<uint32_t>(v)); }
    ByteWriter& f32le(float v);
    ByteWriter& f64le(double v);
    ByteWriter& bytes(QByteArrayView b);
    ByteWriter& zeros(qsizetype n);

    // Room for n more bytes without growing again.
    void reserve(qsizetype n) { data_.reserve(data_.size() + n); }
    // Appends n bytes left for the caller to write and returns the first of them.
    uint8_t* grow(qsizetype n);

    // Overwrite a field already written (lengths known only later). The field must lie inside the buffer.
    void patchU16le(qsizetype offset, uint16_t v);
    void patchU16be(qsizetype offset, uint16_t v);
    void patchU32le(qsizetype offset, uint32_t v);
    void patchU32be(qsizetype offset, uint32_t v);

private:
    QByteArray data_;
};

} // namespace fs

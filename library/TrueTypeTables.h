#pragma once
// Reading the tables of a TrueType font file that the font reader needs: the table directory,
// the "head" table's magic number, the "name" table's records and strings and the "OS/2"
// table's fsSelection. Every offset, count and length is checked against the size of the file;
// reading stops at the first part that does not fit, keeping what was read before it, and
// never throws. The work is linear in the size of the file, whatever its directory holds.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QFile;

namespace orvanetalun {

inline constexpr uint32_t kTrueTypeMagic = 0x5F0F3CF5;

struct TrueTypeNameRecord {
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t languageID = 0;
    uint16_t nameID = 0;
    uint16_t length = 0;
    uint16_t offset = 0;
};

struct TrueTypeTables {
    // Whether the "head" table carries the TrueType magic number (false without a "head").
    bool validTrueTypeFile = false;
    // Whether a "name" table was found and its record list set up (then records and strings
    // have one element per record, strings empty where they could not be read).
    bool namesRead = false;
    std::vector<TrueTypeNameRecord> records;
    std::vector<QString> strings;
    uint16_t fsSelection = 0;
};

// Random access to the bytes of a font file.
class TrueTypeSource {
public:
    virtual ~TrueTypeSource() = default;
    virtual int64_t size() const = 0;
    // Exactly length bytes at offset; false when they are not all there.
    virtual bool read(int64_t offset, int64_t length, QByteArray& out) = 0;
};

class TrueTypeBufferSource : public TrueTypeSource {
public:
    explicit TrueTypeBufferSource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    int64_t size() const override { return bytes_.size(); }
    bool read(int64_t offset, int64_t length, QByteArray& out) override;

private:
    QByteArray bytes_;
};

class TrueTypeFileSource : public TrueTypeSource {
public:
    explicit TrueTypeFileSource(QFile& file) : file_(file) {}
    int64_t size() const override;
    bool read(int64_t offset, int64_t length, QByteArray& out) override;

private:
    QFile& file_;
};

// Decodes a name string: UTF-16 big-endian for the Unicode and Microsoft platforms (0 and 3)
// and for any string whose first byte is 0; otherwise 8-bit text in the ANSI code page. An odd
// last byte of UTF-16 text is dropped.
QString decodeTrueTypeName(uint16_t platformID, const QByteArray& bytes);

// Reads the tables of one file; nothing of an earlier file carries over.
TrueTypeTables readTrueTypeTables(TrueTypeSource& source);

// The string for name identifier nameID: Microsoft-platform records win over others, the one in
// language localeId first, else the last Microsoft record; a record of another platform only
// while nothing was found. Empty when no record has that identifier.
QString selectTrueTypeName(const TrueTypeTables& tables, uint16_t nameID, uint32_t localeId);

} // namespace orvanetalun

#include "library/TrueTypeTables.h"

#include "platform/charset/Charset.h"
#include "platform/fs/ByteReader.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>

namespace orvanetalun {
namespace {

constexpr int64_t kOffsetTableSize = 12;
constexpr int64_t kDirectoryEntrySize = 16;
constexpr int64_t kHeadSize = 54;
constexpr int64_t kNameHeaderSize = 6;
constexpr int64_t kNameRecordSize = 12;
// fsSelection is the 16 bits at byte 62; every version of the table holds them.
constexpr int64_t kOs2Needed = 64;

struct DirectoryEntry {
    QByteArray tag;
    uint32_t offset = 0;
};

struct NameHeader {
    uint16_t count = 0;
    uint16_t storage = 0;
};

bool readNameHeader(TrueTypeSource& source, uint32_t offset, NameHeader& h)
{
    QByteArray bytes;
    if (!source.read(offset, kNameHeaderSize, bytes))
        return false;
    fs::ByteReader header(bytes);
    header.u16be(); // format
    h.count = header.u16be();
    h.storage = header.u16be();
    return true;
}

// Reads the name table at `offset`: the records in one read, then the strings from one read of
// the storage they lie in. False when a part did not fit; what was read before it stays.
bool readNameTable(TrueTypeSource& source, uint32_t offset, TrueTypeTables& t)
{
    t.records.clear();
    t.strings.clear();
    t.namesRead = false;

    NameHeader h;
    if (!readNameHeader(source, offset, h))
        return false;
    t.namesRead = true;

    const int64_t recordsAt = int64_t(offset) + kNameHeaderSize;
    const int64_t fitting = std::clamp<int64_t>((source.size() - recordsAt) / kNameRecordSize, 0, h.count);
    QByteArray bytes;
    if (fitting > 0 && !source.read(recordsAt, fitting * kNameRecordSize, bytes))
        return false;
    fs::ByteReader r(bytes);
    t.records.resize(std::size_t(fitting));
    for (TrueTypeNameRecord& rec : t.records) {
        rec.platformID = r.u16be();
        rec.encodingID = r.u16be();
        rec.languageID = r.u16be();
        rec.nameID = r.u16be();
        rec.length = r.u16be();
        rec.offset = r.u16be();
    }
    t.strings.assign(t.records.size(), QString());
    if (fitting < h.count)
        return false;

    const int64_t storageAt = int64_t(offset) + h.storage;
    int64_t needed = 0;
    for (const TrueTypeNameRecord& rec : t.records)
        if (rec.length != 0)
            needed = std::max<int64_t>(needed, int64_t(rec.offset) + rec.length);
    const int64_t present = std::clamp<int64_t>(source.size() - storageAt, 0, needed);
    QByteArray storage;
    if (present > 0 && !source.read(storageAt, present, storage))
        return false;
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        const TrueTypeNameRecord& rec = t.records[i];
        if (rec.length == 0)
            continue;
        if (int64_t(rec.offset) + rec.length > present)
            return false;
        t.strings[i] = decodeTrueTypeName(rec.platformID, storage.mid(rec.offset, rec.length));
    }
    return true;
}

// Tells whether a name table would read completely, without reading its strings, so that a file
// with many "name" entries costs no more than its size. The strings of a table lie at most
// kStringReach bytes past its start; only tables that close to the end of the file need their
// records looked at, and those records all lie in the file's last kStringReach bytes. For them
// a range-maximum tree over that tail answers "how far does the furthest string reach" for any
// run of records in O(log n).
class NameTableCheck {
public:
    explicit NameTableCheck(TrueTypeSource& source) : source_(source), size_(source.size()) {}

    bool reads(uint32_t offset)
    {
        NameHeader h;
        if (!readNameHeader(source_, offset, h))
            return false;
        const int64_t recordsAt = int64_t(offset) + kNameHeaderSize;
        if (recordsAt + int64_t(h.count) * kNameRecordSize > size_)
            return false;
        // Room for the strings past the storage offset; may be negative.
        const int64_t room = size_ - offset - h.storage;
        if (room >= kRecordReach || h.count == 0)
            return true;
        const int64_t furthest = furthestString(recordsAt, h.count);
        return furthest == 0 || furthest <= room;
    }

private:
    static constexpr int64_t kRecordReach = 2 * 0xFFFF;            // record offset + length
    static constexpr int64_t kStringReach = 0xFFFF + kRecordReach; // + storage offset

    // The largest offset + length over the `count` records at `at` that have a length; 0 if none.
    int64_t furthestString(int64_t at, int count)
    {
        if (!built_)
            build();
        if (at < base_ || at + int64_t(count) * kNameRecordSize > size_ || tree_.empty())
            return std::numeric_limits<int64_t>::max();
        const int64_t q = at - base_;
        std::size_t lo = std::size_t((q % kNameRecordSize) * stride_ + q / kNameRecordSize) + leaves_;
        std::size_t hi = lo + std::size_t(count);
        uint32_t best = 0;
        for (; lo < hi; lo >>= 1, hi >>= 1) {
            if (lo & 1)
                best = std::max(best, tree_[lo++]);
            if (hi & 1)
                best = std::max(best, tree_[--hi]);
        }
        return best;
    }

    // One leaf per byte position of the tail where a record could start, grouped by position
    // modulo the record size so that consecutive records are consecutive leaves.
    void build()
    {
        built_ = true;
        base_ = std::max<int64_t>(0, size_ - kStringReach);
        QByteArray tail;
        if (!source_.read(base_, size_ - base_, tail))
            return;
        const int64_t length = tail.size();
        stride_ = (length + kNameRecordSize - 1) / kNameRecordSize;
        leaves_ = std::size_t(stride_ * kNameRecordSize);
        tree_.assign(2 * leaves_, 0);
        const auto* p = reinterpret_cast<const uint8_t*>(tail.constData());
        for (int64_t q = 0; q + kNameRecordSize <= length; ++q) {
            const uint32_t len = (uint32_t(p[q + 8]) << 8) | p[q + 9];
            const uint32_t off = (uint32_t(p[q + 10]) << 8) | p[q + 11];
            tree_[leaves_ + std::size_t((q % kNameRecordSize) * stride_ + q / kNameRecordSize)] = len ? off + len : 0;
        }
        for (std::size_t i = leaves_ - 1; i > 0; --i)
            tree_[i] = std::max(tree_[2 * i], tree_[2 * i + 1]);
    }

    TrueTypeSource& source_;
    const int64_t size_;
    bool built_ = false;
    int64_t base_ = 0;
    int64_t stride_ = 0;
    std::size_t leaves_ = 0;
    std::vector<uint32_t> tree_;
};

} // namespace

bool TrueTypeBufferSource::read(int64_t offset, int64_t length, QByteArray& out)
{
    if (offset < 0 || length < 0 || offset > bytes_.size() || length > bytes_.size() - offset)
        return false;
    out = bytes_.mid(offset, length);
    return true;
}

int64_t TrueTypeFileSource::size() const
{
    return file_.size();
}

bool TrueTypeFileSource::read(int64_t offset, int64_t length, QByteArray& out)
{
    const int64_t total = file_.size();
    if (offset < 0 || length < 0 || offset > total || length > total - offset)
        return false;
    if (!file_.seek(offset))
        return false;
    out = file_.read(length);
    return out.size() == length;
}

QString decodeTrueTypeName(uint16_t platformID, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const bool utf16 = platformID == 0 || platformID == 3 || bytes.at(0) == '\0';
    if (!utf16)
        return charset::fromAnsi(bytes);
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(char16_t((p[2 * i] << 8) | p[2 * i + 1]));
    return text;
}

TrueTypeTables readTrueTypeTables(TrueTypeSource& source)
{
    TrueTypeTables t;
    QByteArray bytes;
    if (!source.read(0, kOffsetTableSize, bytes))
        return t;
    fs::ByteReader offsetTable(bytes);
    offsetTable.skip(4); // version
    const uint16_t numTables = offsetTable.u16be();
    if (!source.read(kOffsetTableSize, int64_t(numTables) * kDirectoryEntrySize, bytes))
        return t;
    std::vector<DirectoryEntry> directory;
    directory.reserve(numTables);
    fs::ByteReader dir(bytes);
    for (int i = 0; i < numTables; ++i) {
        DirectoryEntry e;
        e.tag = dir.bytes(4);
        dir.u32be(); // checksum
        e.offset = dir.u32be();
        dir.u32be(); // length
        directory.push_back(std::move(e));
    }

    for (const DirectoryEntry& e : directory) {
        if (e.tag == "head") {
            if (!source.read(e.offset, kHeadSize, bytes))
                return t;
            fs::ByteReader head(bytes);
            head.seek(12);
            t.validTrueTypeFile = head.u32be() == kTrueTypeMagic;
            break;
        }
    }
    if (!t.validTrueTypeFile)
        return t;

    // A later "name" entry replaces what an earlier one gave, so only the last one is read in
    // full; an earlier one is only checked (once per offset), since a table that does not read
    // ends the walk there with what it gave. The table that ends up holding is read at the end.
    std::size_t lastName = directory.size();
    for (std::size_t i = 0; i < directory.size(); ++i)
        if (directory[i].tag == "name")
            lastName = i;
    NameTableCheck check(source);
    std::unordered_set<uint32_t> readable;
    std::optional<uint32_t> holding;
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const DirectoryEntry& e = directory[i];
        if (e.tag == "name") {
            if (i == lastName) {
                holding.reset();
                if (!readNameTable(source, e.offset, t))
                    return t;
            } else if (readable.contains(e.offset) || check.reads(e.offset)) {
                readable.insert(e.offset);
                holding = e.offset;
            } else {
                readNameTable(source, e.offset, t);
                return t;
            }
        } else if (e.tag == "OS/2") {
            if (!source.read(e.offset, kOs2Needed, bytes))
                break;
            fs::ByteReader os2(bytes);
            os2.seek(62);
            t.fsSelection = os2.u16be();
        }
    }
    if (holding)
        readNameTable(source, *holding, t);
    return t;
}

QString selectTrueTypeName(const TrueTypeTables& tables, uint16_t nameID, uint32_t localeId)
{
    QString result;
    for (std::size_t i = 0; i < tables.records.size(); ++i) {
        const TrueTypeNameRecord& rec = tables.records[i];
        if (rec.nameID != nameID)
            continue;
        const QString& text = i < tables.strings.size() ? tables.strings[i] : QString();
        if (rec.platformID == 3) {
            result = text;
            if (rec.languageID == localeId)
                break;
        } else if (result.isEmpty()) {
            result = text;
        }
    }
    return result;
}

} // namespace orvanetalun

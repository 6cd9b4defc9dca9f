/*
 * Keeps a group's addresses as spans of one shared text, with an order list of record numbers and
 * a hash index that finds an address without regard to case. Additions make room in the index
 * first, then probe it and append, so a failed addition leaves the members as they were. Removal
 * frees the index slot and the place in the order at once, but leaves the text and record behind
 * until enough have gathered to be compacted. Record numbers tie the order list and the index
 * together, so whatever renumbers records must rebuild the index.
 */
#include "manager/model/clsGroup.h"

#include "platform/gdi/LargePages.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace manager {

namespace {

// The address as a look-up compares it: vb::collectionKeyFold's form. Text with nothing to
// fold is its own view; other text is folded into scratch.
QStringView folded(QStringView address, QString& scratch)
{
    // The view returned points into address or into scratch, so scratch must stay alive and
    // unchanged for as long as the view is used.
    if (vb::collectionKeyFoldsFrom(address) == address.size())
        return address;
    scratch = vb::collectionKeyFold(address.toString());
    return scratch;
}

// The seed must stay the same while an index exists: slots keep part of the hash, and look-ups
// work it out anew.
std::size_t hashOf(QStringView key)
{
    return qHash(key, QHashSeed::globalSeed());
}

// A power of two, as every index size must be: slots are found with size - 1 as a mask.
constexpr std::size_t kFewestSlots = 8;

} // namespace

QString clsGroupMembers::Item(int position) const
{
    if (position < 1 || static_cast<std::size_t>(position) > order_.size())
        vb::raise(vb::ErrSubscript);
    // A copy, which outlives later changes to the members, unlike the views the iterator gives.
    return view(order_[static_cast<std::size_t>(position) - 1]).toString();
}

// Needs an index that is not empty and has a free slot, since only a match or a free slot ends the
// loop. The low bits of the hash choose the first slot and the search wraps round: with 8 slots
// and a first slot of 6 it tries 6, 7, 0 and so on.
std::size_t clsGroupMembers::slotOf(QStringView address, std::size_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    const uint64_t tag = hash >> 32;
    QString scratch;
    QString addressScratch;
    QStringView key;
    bool keyMade = false;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t slot = slots_[i];
        if (slot == 0)
            return i;
        if ((slot >> 32) != tag)
            continue;
        if (!keyMade) {
            key = folded(address, addressScratch);
            keyMade = true;
        }
        // Different addresses can share the high half of a hash, so the folded text has the last
        // word.
        if (folded(view(recordOf(slot)), scratch) == key)
            return i;
    }
}

bool clsGroupMembers::ItemExists(QStringView address) const
{
    // An empty address has no slot, so it is reported absent even when the group holds some.
    // Without the second test the mask would be made from a size of 0.
    if (address.isEmpty() || slots_.empty())
        return false;
    QString scratch;
    const QStringView key = folded(address, scratch);
    return slots_[slotOf(key, hashOf(key))] != 0;
}

bool clsGroupMembers::TryAdd(QStringView address)
{
    if (address.isEmpty())
        return insert(address, 0);
    // Room comes before the insertion, which neither grows the index nor checks that a slot is
    // free.
    roomFor(1);
    QString scratch;
    return insert(address, hashOf(folded(address, scratch)));
}

bool clsGroupMembers::TryAddEach(std::span<const QStringView> addresses)
{
    // A batch's hashes first, each slot fetched ahead while the others are worked out, then
    // the batch itself: the look-ups find their slots in the cache.
    constexpr std::size_t kBatch = 64;
    std::size_t hashes[kBatch];
    QString scratch;
    for (std::size_t at = 0; at < addresses.size(); at += kBatch) {
        const std::size_t n = std::min(kBatch, addresses.size() - at);
        // Must come before the mask is taken: growing the index changes both the mask and the
        // slots to fetch. It also makes at least 8 slots, so the mask holds even for a first batch
        // of empty addresses.
        roomFor(n);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = 0; i < n; ++i) {
            const QStringView address = addresses[at + i];
            hashes[i] = address.isEmpty() ? 0 : hashOf(folded(address, scratch));
            __builtin_prefetch(&slots_[hashes[i] & mask]);
        }
        // One at a time, so an address repeated within the batch is found on its second turn.
        for (std::size_t i = 0; i < n; ++i)
            if (!insert(addresses[at + i], hashes[i]))
                return false;
    }
    return true;
}

bool clsGroupMembers::insert(QStringView address, std::size_t hash)
{
    const auto from = qsizetype(text_.size());
    // Offsets and sizes are kept in 32 bits, and a slot stores the record number plus 1, so both
    // limits are tested before anything changes. Text and records of removed members count until
    // compacted.
    if (qsizetype(std::numeric_limits<uint32_t>::max()) - from <= address.size()
        || records_.size() >= std::numeric_limits<uint32_t>::max() - 1)
        vb::raise(vb::ErrOutOfMemory);
    const auto record = uint32_t(records_.size());
    if (address.isEmpty()) {
        records_.push_back({uint32_t(from), 0});
        order_.push_back(record);
        return true;
    }
    const std::size_t slot = slotOf(address, hash);
    if (slots_[slot] != 0)
        return false;
    records_.push_back({uint32_t(from), uint32_t(address.size())});
    order_.push_back(record);
    // The address goes in as given, not folded, so listings show its own case.
    text_.append(address.utf16(), std::size_t(address.size()));
    slots_[slot] = slotFor(hash, record);
    ++keyed_;
    return true;
}

void clsGroupMembers::roomFor(std::size_t count)
{
    std::size_t room = std::max(kFewestSlots, slots_.size());
    // At most half the slots are ever taken, which keeps runs short and leaves slotOf a free slot
    // to stop at. With 8 slots a fourth address still fits (4 * 2 = 8); a fifth gives 10 and
    // doubles the index to 16.
    while ((keyed_ + count) * 2 > room)
        room *= 2;
    if (room > slots_.size())
        rebuildIndex(room);
}

void clsGroupMembers::Add(QStringView address)
{
    if (!TryAdd(address))
        vb::raise(vb::ErrKeyExists);
}

void clsGroupMembers::Remove(QStringView address)
{
    // From here on the index is known to exist and slotOf to return a taken slot.
    if (!ItemExists(address))
        vb::raise(vb::ErrInvalidCall);
    QString scratch;
    const QStringView key = folded(address, scratch);
    std::size_t hole = slotOf(key, hashOf(key));
    const uint32_t record = recordOf(slots_[hole]);
    order_.erase(std::find(order_.begin(), order_.end(), record));
    --keyed_;
    // The slot is freed; a slot after it in the same run moves up into it when its own place
    // is not between the two (linear probing).
    const std::size_t mask = slots_.size() - 1;
    slots_[hole] = 0;
    QString other;
    for (std::size_t i = (hole + 1) & mask; slots_[i] != 0; i = (i + 1) & mask) {
        const std::size_t home = hashOf(folded(view(recordOf(slots_[i])), other)) & mask;
        // Left behind a free slot, a member would be missed by slotOf, which stops there. With 8
        // slots, a hole at 6 and a member at 0: a first slot of 6 gives 2 >= 2 and it moves; a
        // first slot of 7 gives 1 >= 2, false, and it stays.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            slots_[hole] = slots_[i];
            slots_[i] = 0;
            hole = i;
        }
    }
    // With 10 members left, compacting waits until there are more than 28 records, so its cost is
    // spread over many removals.
    if (records_.size() > 2 * order_.size() + kFewestSlots)
        compact();
}

void clsGroupMembers::Reserve(int32_t count, qsizetype characters)
{
    if (count > 0) {
        records_.reserve(static_cast<std::size_t>(count));
        order_.reserve(static_cast<std::size_t>(count));
        // The index is made whole (its slots written) at once, so its room made ahead has a
        // bound: a line of commas alone asks for millions of members that take no slot.
        constexpr std::size_t kIndexAhead = std::size_t(1) << 19;
        std::size_t room = kFewestSlots;
        while (room < std::min(static_cast<std::size_t>(count), kIndexAhead) * 2)
            room *= 2;
        if (room > slots_.size())
            rebuildIndex(room);
    }
    if (characters > 0) {
        text_.reserve(std::size_t(characters));
        gdi::adviseLargePages(text_.data(), text_.capacity() * sizeof(char16_t)); // as the index
    }
}

void clsGroupMembers::Clear()
{
    text_.clear();
    records_.clear();
    order_.clear();
    keyed_ = 0;
    constexpr std::size_t kKeptSlots = 4096; // more would cost every later clear
    // The size kept is a power of two too, so the mask still works on the emptied index.
    if (slots_.size() > kKeptSlots)
        slots_.assign(kKeptSlots, 0);
    else
        std::fill(slots_.begin(), slots_.end(), 0);
}

void clsGroupMembers::assignTight(const clsGroupMembers& other)
{
    if (&other == this)
        return;
    text_ = std::u16string(other.text_); // room to its measure
    records_.assign(other.records_.begin(), other.records_.end());
    order_.assign(other.order_.begin(), other.order_.end());
    keyed_ = other.keyed_;
    std::size_t room = kFewestSlots;
    while (room < keyed_ * 2)
        room *= 2;
    // Equal sizes mean equal masks, and the record numbers were copied unchanged, so the slots can
    // be copied as they are. Otherwise each address may belong elsewhere and is placed anew.
    if (room == other.slots_.size())
        slots_.assign(other.slots_.begin(), other.slots_.end());
    else
        rebuildIndex(room);
}

// Room must be a power of two greater than the number of keyed members. Addresses are hashed again
// because a slot holds only the high half, while the low bits choose the place.
void clsGroupMembers::rebuildIndex(std::size_t room)
{
    // A large index (a line of thousands of members) is zeroed into room advised large pages.
    std::vector<uint64_t> fresh;
    fresh.reserve(room);
    gdi::adviseLargePages(fresh.data(), room * sizeof(uint64_t));
    fresh.assign(room, 0);
    slots_.swap(fresh);
    const std::size_t mask = room - 1;
    QString scratch;
    for (const uint32_t record : order_) {
        if (records_[record].size == 0)
            continue;
        const std::size_t hash = hashOf(folded(view(record), scratch));
        std::size_t i = hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = slotFor(hash, record);
    }
}

void clsGroupMembers::compact()
{
    std::u16string text;
    std::vector<Span> records;
    records.reserve(order_.size());
    // Walks the members in order, so the new records follow that order and removed ones drop out.
    // The old text and records are still read here and are replaced only after the loop.
    for (uint32_t& record : order_) {
        const QStringView address = view(record);
        records.push_back({uint32_t(text.size()), uint32_t(address.size())});
        text.append(address.utf16(), std::size_t(address.size()));
        record = uint32_t(records.size() - 1);
    }
    text_ = std::move(text);
    records_ = std::move(records);
    // The slots still hold the old record numbers.
    if (!slots_.empty())
        rebuildIndex(slots_.size());
}

clsGroupPtr clsGroups::Add(clsGroupPtr& group, const QString& sKey)
{
    if (!group)
        vb::raise(vb::ErrObjectNotSet);
    clsGroupPtr added = group;
    items_.Add(added, sKey);
    // Last, so that an error raised by the collection leaves the caller's pointer set.
    group.reset();
    return added;
}

} // namespace manager

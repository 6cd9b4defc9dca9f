#pragma once
// A group of units and the keyed collection of groups.
//
// A member is the address of a unit and nothing more (no entry): the name and login of a
// member are those of the unit with the same address in the store. Membership is not checked
// against the units. Readers of MembersList: the explorer's group listings and uploads to a
// group (GetGroupUnits), drops of units on a group and removal from it (AddRowsToGroup,
// RemoveFromGroup, the list's Remove Unit), a unit's deletion (DeleteHardware), the units
// list's reader and writer, the old groups list's reader and writer.
#include "platform/vb/Collection.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace manager {

// The members of a group: addresses in order of addition, each once without regard to case
// (an empty address is kept without a key, as often as it is added). A member is its address
// alone, held in the group's one text beside the others: no object, no string of its own.
// Errors are those of vb::Collection: position outside 1..Count -> 9, address present on
// Add -> 457, address absent on Remove -> 5.
class clsGroupMembers {
public:
    // Iteration in order, as views of the addresses (valid until the members change).
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QStringView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QStringView;

        const_iterator() = default;
        const_iterator(const clsGroupMembers* owner, std::vector<uint32_t>::const_iterator it) : owner_(owner), it_(it)
        {}
        QStringView operator*() const { return owner_->view(*it_); }
        const_iterator& operator++()
        {
            ++it_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++it_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }

    private:
        const clsGroupMembers* owner_ = nullptr;
        std::vector<uint32_t>::const_iterator it_{};
    };

    int32_t Count() const { return static_cast<int32_t>(order_.size()); }
    bool isEmpty() const { return order_.empty(); }

    // The address at a position, from 1.
    QString Item(int position) const;

    // True when the address is a member (without regard to case). Never raises.
    bool ItemExists(QStringView address) const;

    // Appends the address unless it is a member already: then false, and nothing changes.
    bool TryAdd(QStringView address);
    // Appends each address in turn as TryAdd does; false at the first that is a member already
    // (those before it stay). Quicker than one at a time for many.
    bool TryAddEach(std::span<const QStringView> addresses);
    // Appends the address; 457 when it is a member already.
    void Add(QStringView address);
    // Takes the member off; 5 when the address is no member.
    void Remove(QStringView address);

    // Room for count members of characters in all.
    void Reserve(int32_t count, qsizetype characters = 0);

    // No members; the room made stays for the next.
    void Clear();
    // The members of other, in room made to their measure.
    void assignTight(const clsGroupMembers& other);

    const_iterator begin() const { return {this, order_.begin()}; }
    const_iterator end() const { return {this, order_.end()}; }

private:
    struct Span {
        uint32_t from;
        uint32_t size;
    };
    QStringView view(uint32_t record) const
    {
        return QStringView(text_.data() + records_[record].from, qsizetype(records_[record].size));
    }
    static uint64_t slotFor(std::size_t hash, uint32_t record) { return (uint64_t(hash) >> 32 << 32) | (record + 1u); }
    static uint32_t recordOf(uint64_t slot) { return uint32_t(slot) - 1; }
    // The slot of the address (folded or not; hash is that of its folded form) in the index:
    // where it stands, else the free slot where it would go. The address is folded only when
    // a slot's hash agrees.
    std::size_t slotOf(QStringView address, std::size_t hash) const;
    // TryAdd of an address with an address and the hash of its folded form.
    bool insert(QStringView address, std::size_t hash);
    // Room in the index for count more addresses.
    void roomFor(std::size_t count);
    void rebuildIndex(std::size_t room);
    void compact();

    std::u16string text_;         // the addresses one after another, and those taken off till compacted
    std::vector<Span> records_;   // each address added, where it stands in text_; never moved
    std::vector<uint32_t> order_; // the members, as records, in order
    // Open addressing on the folded address: 0 free, else the address's hash in the high half
    // (so that most slots are passed over without reading their text) and 1 + its record.
    std::vector<uint64_t> slots_;
    std::size_t keyed_ = 0; // members with an address
};

class clsGroup {
public:
    const QString& GroupName() const { return groupName_; }
    void setGroupName(const QString& value) { groupName_ = value; }

    // The members, keyed by address.
    clsGroupMembers& MembersList() { return members_; }
    const clsGroupMembers& MembersList() const { return members_; }

private:
    QString groupName_;
    clsGroupMembers members_;
};

using clsGroupPtr = std::shared_ptr<clsGroup>;

// The groups, keyed by name (without regard to case), in order of addition. Errors are
// those of vb::Collection: key present -> 457, position outside 1..Count -> 9, key absent -> 5;
// adding no group -> 91.
class clsGroups {
public:
    using Storage = vb::Collection<clsGroupPtr>;
    using const_iterator = Storage::const_iterator;

    // Appends the group, under sKey when it is not empty; returns it and clears the caller's
    // variable. On an error nothing is added and the variable keeps the group.
    clsGroupPtr Add(clsGroupPtr& group, const QString& sKey = QString());
    clsGroupPtr Add(clsGroupPtr&& group, const QString& sKey = QString()) { return Add(group, sKey); }

    clsGroupPtr Item(int position) const { return items_.Item(position); }
    clsGroupPtr Item(const QString& key) const { return items_.Item(key); }
    int32_t Count() const { return items_.Count(); }
    void Remove(int position) { items_.Remove(position); }
    void Remove(const QString& key) { items_.Remove(key); }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // False exactly when looking the key up fails with error 5.
    bool ItemExists(const QString& key) const { return items_.Exists(key); }

private:
    Storage items_;
};

using clsGroupsPtr = std::shared_ptr<clsGroups>;

} // namespace manager

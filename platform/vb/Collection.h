#pragma once
// The run-time's keyed collection: an ordered list counted from 1 whose members may carry a
// text key, unique in the list and compared without regard to case.
//
// Errors, raised as vb::VbError with the run-time's descriptions:
//   a key that is already present -> 457, a position below 1 or above Count -> 9,
//   a key that is not present -> 5, both a before and an after position -> 5.
// An empty key means "no key": such members are reached by position or by iteration only.
// Members live in a double-ended queue of nodes, so that taking the first one off (as the
// action queues do all the time) moves nothing. The key index is one open-addressed table of
// (hash of the folded key, node): a look-up folds the key it is given on the stack, not into a
// text of its own, and compares a member's key only when the hashes agree.
#include "platform/gdi/LargePages.h"
#include "platform/vb/VbError.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vb {

// A position (from 1) or a key, as the run-time takes an index-or-key argument.
class IndexKey {
public:
    IndexKey(int position) : value_(position) {}
    IndexKey(const QString& key) : value_(key) {}
    IndexKey(const char* key) : value_(QString::fromUtf8(key)) {}

    bool isPosition() const { return std::holds_alternative<int>(value_); }
    int position() const { return std::get<int>(value_); }
    const QString& key() const { return std::get<QString>(value_); }

private:
    std::variant<int, QString> value_;
};

// Case-insensitive form of a key, used for look-ups: QString::toCaseFolded(). ASCII text is
// folded here (A-Z to a-z, the rest as it stands), and a key with nothing to fold is the same
// string, not a copy.
// How many characters up front fold to themselves (ASCII but A-Z): four at a time, then one by
// one.
inline qsizetype collectionKeyFoldsFrom(QStringView key)
{
    const char16_t* const text = key.utf16();
    const qsizetype size = key.size();
    qsizetype plain = 0;
    for (; plain + 4 <= size; plain += 4) {
        std::uint64_t w = 0;
        std::memcpy(&w, text + plain, sizeof w);
        // Past ASCII in any lane, or a lane of A-Z: c + 0x3F reaches 0x80 from 'A' on, c + 0x25
        // from past 'Z' on; neither carries into the next lane for c below 0x80.
        if ((w & 0xFF80FF80FF80FF80U) != 0
            || ((w + 0x003F003F003F003FU) & ~(w + 0x0025002500250025U) & 0x0080008000800080U) != 0)
            break;
    }
    while (plain < size && text[plain] < 0x80 && char16_t(text[plain] - u'A') >= 26)
        ++plain;
    return plain;
}

inline QString collectionKeyFold(const QString& key)
{
    const char16_t* const text = reinterpret_cast<const char16_t*>(key.constData());
    const qsizetype size = key.size();
    const qsizetype plain = collectionKeyFoldsFrom(key); // characters up front that fold to themselves
    if (plain == size)
        return key;
    for (qsizetype i = plain; i < size; ++i)
        if (text[i] >= 0x80)
            return key.toCaseFolded();
    QString folded(size, Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i];
        out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    return folded;
}

namespace detail {

// A key in collectionKeyFold's form, held on the stack when it is short plain ASCII.
class FoldedKey {
public:
    explicit FoldedKey(QStringView key)
    {
        const char16_t* const text = key.utf16();
        const qsizetype size = key.size();
        if (size <= kShort) {
            qsizetype i = 0;
            for (; i < size && text[i] < 0x80; ++i)
                short_[i] = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] + 32) : text[i];
            if (i == size) {
                view_ = QStringView(short_, size);
                return;
            }
        }
        long_ = collectionKeyFold(key.toString());
        view_ = long_;
    }
    FoldedKey(const FoldedKey&) = delete;
    FoldedKey& operator=(const FoldedKey&) = delete;

    QStringView view() const { return view_; }
    // Worked out once, for the look-up and the insert after it.
    std::size_t hash() const
    {
        if (!hashed_) {
            hash_ = qHash(view_, QHashSeed::globalSeed());
            hashed_ = true;
        }
        return hash_;
    }
    // True when key folds to this one.
    bool matches(QStringView key) const
    {
        const char16_t* const text = key.utf16();
        const qsizetype size = key.size();
        bool plain = true;
        for (qsizetype i = 0; i < size && plain; ++i)
            plain = text[i] < 0x80;
        if (!plain)
            return collectionKeyFold(key.toString()) == view_;
        if (size != view_.size())
            return false;
        const char16_t* const folded = view_.utf16();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] + 32) : text[i];
            if (c != folded[i])
                return false;
        }
        return true;
    }

private:
    static constexpr qsizetype kShort = 128;
    char16_t short_[kShort];
    QString long_;
    QStringView view_;
    mutable std::size_t hash_ = 0;
    mutable bool hashed_ = false;
};

// Nodes (each with a QString key) by folded key: linear probing in a power-of-two table kept
// at most half full, removal by shifting back (no tombstones).
template <class NodeT>
class FoldedIndex {
public:
    FoldedIndex() = default;
    FoldedIndex(const FoldedIndex&) = delete;
    FoldedIndex& operator=(const FoldedIndex&) = delete;
    // A moved-from index is an empty one.
    FoldedIndex(FoldedIndex&& other) noexcept { swap(other); }
    FoldedIndex& operator=(FoldedIndex&& other) noexcept
    {
        FoldedIndex moved(std::move(other));
        swap(moved);
        return *this;
    }
    std::size_t size() const { return count_; }
    // Lets go of the table too.
    void clear()
    {
        std::vector<Slot>().swap(slots_);
        count_ = 0;
    }
    void swap(FoldedIndex& other) noexcept
    {
        slots_.swap(other.slots_);
        std::swap(count_, other.count_);
    }
    // Room for count keys in all without a rebuild.
    void reserve(std::size_t count)
    {
        if (needsRoomFor(count))
            rebuild(capacityFor(count));
    }
    // Fetches the first slot of the key into the cache (a hint, nothing more).
    void prefetch(const FoldedKey& key) const
    {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[key.hash() & (slots_.size() - 1)]);
    }
    NodeT* find(const FoldedKey& key) const
    {
        if (count_ == 0)
            return nullptr;
        const std::size_t hash = key.hash();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (!slot.node)
                return nullptr;
            if (slot.hash == hash && key.matches(slot.node->key))
                return slot.node;
        }
    }
    // True when count keys in all need a larger table.
    bool needsRoomFor(std::size_t count) const { return slots_.empty() || count * 2 > slots_.size(); }
    // Where the key stands: its node and slot, else no node and the free slot where it would
    // go. The table must have room (not needsRoomFor(size())).
    std::pair<NodeT*, std::size_t> locate(const FoldedKey& key) const
    {
        const std::size_t hash = key.hash();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (!slot.node || (slot.hash == hash && key.matches(slot.node->key)))
                return {slot.node, i};
        }
    }
    // Puts node under the key in the free slot locate gave, the table unchanged since and with
    // room for one more (not needsRoomFor(size() + 1)).
    void put(const FoldedKey& key, std::size_t slot, NodeT* node)
    {
        slots_[slot] = Slot{key.hash(), node};
        ++count_;
    }
    // The node under the key, or node put there; second is true when it was put there.
    std::pair<NodeT*, bool> insert(const FoldedKey& key, NodeT* node)
    {
        reserve(count_ + 1);
        const std::size_t hash = key.hash();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.node) {
                slot = Slot{hash, node};
                ++count_;
                return {node, true};
            }
            if (slot.hash == hash && key.matches(slot.node->key))
                return {slot.node, false};
        }
    }
    // Takes the node out; its key tells where it is.
    void erase(const NodeT* node)
    {
        if (count_ == 0)
            return;
        const FoldedKey key(node->key);
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = key.hash() & mask;
        while (slots_[i].node != node) {
            if (!slots_[i].node)
                return;
            i = (i + 1) & mask;
        }
        // Each later slot of the run moves back into the hole unless its home lies between.
        for (std::size_t j = (i + 1) & mask; slots_[j].node; j = (j + 1) & mask) {
            const std::size_t home = slots_[j].hash & mask;
            if (((j - home) & mask) >= ((j - i) & mask)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --count_;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        NodeT* node = nullptr;
    };
    static std::size_t capacityFor(std::size_t count)
    {
        std::size_t capacity = 8;
        while (capacity < 2 * count)
            capacity *= 2;
        return capacity;
    }
    void rebuild(std::size_t capacity)
    {
        // A large table (a units list of thousands) is zeroed into room advised large pages.
        std::vector<Slot> old;
        old.reserve(capacity);
        gdi::adviseLargePages(old.data(), capacity * sizeof(Slot));
        old.resize(capacity);
        old.swap(slots_);
        const std::size_t mask = capacity - 1;
        for (const Slot& slot : old) {
            if (!slot.node)
                continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].node)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace detail

template <class T>
class Collection {
    struct Node {
        T value;
        QString key; // as given; empty when the member has no key
    };

public:
    Collection() = default;
    Collection(const Collection& other) { copyFrom(other); }
    Collection& operator=(const Collection& other)
    {
        if (this != &other) {
            Collection copy(other);
            swap(copy);
        }
        return *this;
    }
    Collection(Collection&&) noexcept = default;
    Collection& operator=(Collection&&) noexcept = default;

    void swap(Collection& other) noexcept
    {
        nodes_.swap(other.nodes_);
        index_.swap(other.index_);
    }

    // Appends the item, or puts it before or after the member named by `before` / `after`.
    // Nothing changes when an error is raised.
    void Add(T item, const QString& key = QString(), const std::optional<IndexKey>& before = std::nullopt,
             const std::optional<IndexKey>& after = std::nullopt)
    {
        if (before && after) {
            raise(ErrInvalidCall);
        }
        std::optional<detail::FoldedKey> folded;
        if (!key.isEmpty()) {
            folded.emplace(key);
            if (index_.find(*folded)) {
                raise(ErrKeyExists);
            }
        }
        std::size_t at = nodes_.size();
        if (before) {
            at = positionOf(*before) - 1;
        } else if (after) {
            at = positionOf(*after);
        }
        if (folded) {
            index_.reserve(index_.size() + 1);
        }
        auto node = std::make_unique<Node>(Node{std::move(item), key});
        Node* raw = node.get();
        nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
        if (folded) {
            index_.insert(*folded, raw);
        }
    }

    // Appends the item under the key unless a member is stored under it (without regard to
    // case): then false, and nothing changes. An empty key appends it without one. One look-up
    // where Exists and Add take three.
    bool TryAdd(T item, const QString& key)
    {
        if (key.isEmpty()) {
            Add(std::move(item));
            return true;
        }
        const detail::FoldedKey folded(key);
        // One probe finds the key or its free slot; the table grows (and the slot is found
        // afresh) before any change, so that a failure leaves the collection as it was.
        std::size_t slot = 0;
        if (!index_.needsRoomFor(index_.size())) {
            const auto [found, free] = index_.locate(folded);
            if (found) {
                return false;
            }
            slot = free;
        } else if (index_.find(folded)) {
            return false;
        }
        if (index_.needsRoomFor(index_.size() + 1)) {
            index_.reserve(index_.size() + 1);
            slot = index_.locate(folded).second;
        }
        nodes_.push_back(std::make_unique<Node>(Node{std::move(item), key}));
        index_.put(folded, slot, nodes_.back().get());
        return true;
    }

    int32_t Count() const { return static_cast<int32_t>(nodes_.size()); }

    // A hint that key is added or looked up soon: its place in the index is fetched into the
    // cache meanwhile. Changes nothing.
    void Prefetch(const QString& key) const
    {
        if (!key.isEmpty()) {
            index_.prefetch(detail::FoldedKey(key));
        }
    }

    // Room in the key index for count members in all, so that adding up to that many keyed
    // members never rebuilds it; at most kMostReserved ahead (past that the index doubles as
    // members come), so that a count guessed from a file makes no large table before any key.
    void Reserve(int32_t count)
    {
        if (count > 0) {
            index_.reserve(std::min(static_cast<std::size_t>(count), kMostReserved));
        }
    }
    static constexpr std::size_t kMostReserved = std::size_t(1) << 19;

    T& Item(int position) { return nodes_[positionOf(position) - 1]->value; }
    const T& Item(int position) const { return nodes_[positionOf(position) - 1]->value; }
    T& Item(const QString& key) { return nodeOf(key)->value; }
    const T& Item(const QString& key) const { return nodeOf(key)->value; }
    T& Item(const char* key) { return Item(QString::fromUtf8(key)); }
    const T& Item(const char* key) const { return Item(QString::fromUtf8(key)); }
    T& Item(const IndexKey& ik) { return ik.isPosition() ? Item(ik.position()) : Item(ik.key()); }
    const T& Item(const IndexKey& ik) const { return ik.isPosition() ? Item(ik.position()) : Item(ik.key()); }

    void Remove(int position) { eraseAt(positionOf(position) - 1); }
    void Remove(const QString& key) { eraseAt(positionOf(IndexKey(key)) - 1); }
    void Remove(const char* key) { Remove(QString::fromUtf8(key)); }
    void Remove(const IndexKey& ik) { eraseAt(positionOf(ik) - 1); }

    // True when a member is stored under the key (without regard to case). Never raises.
    bool Exists(const QString& key) const { return !key.isEmpty() && index_.find(detail::FoldedKey(key)); }

    // The key as stored of the member under key (without regard to case); none when absent.
    // Never raises.
    const QString* KeyOf(const QString& key) const
    {
        if (key.isEmpty())
            return nullptr;
        const Node* node = index_.find(detail::FoldedKey(key));
        return node ? &node->key : nullptr;
    }

    // The key of the member at a position (empty when it has none); error 9 outside 1..Count.
    QString KeyAt(int position) const { return nodes_[positionOf(position) - 1]->key; }

    void Clear()
    {
        nodes_.clear();
        index_.clear();
    }

    bool isEmpty() const { return nodes_.empty(); }

    // Iteration in order, from position 1 on.
    template <class V, class It>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        Iter() = default;
        explicit Iter(It it) : it_(it) {}
        reference operator*() const { return (*it_)->value; }
        pointer operator->() const { return &(*it_)->value; }
        Iter& operator++()
        {
            ++it_;
            return *this;
        }
        Iter operator++(int)
        {
            Iter old = *this;
            ++it_;
            return old;
        }
        bool operator==(const Iter& o) const { return it_ == o.it_; }
        bool operator!=(const Iter& o) const { return it_ != o.it_; }

    private:
        It it_{};
    };
    using iterator = Iter<T, typename std::deque<std::unique_ptr<Node>>::iterator>;
    using const_iterator = Iter<const T, typename std::deque<std::unique_ptr<Node>>::const_iterator>;

    iterator begin() { return iterator(nodes_.begin()); }
    iterator end() { return iterator(nodes_.end()); }
    const_iterator begin() const { return const_iterator(nodes_.begin()); }
    const_iterator end() const { return const_iterator(nodes_.end()); }

private:
    // 1-based position of an index-or-key argument; raises 9 or 5.
    std::size_t positionOf(int position) const
    {
        if (position < 1 || static_cast<std::size_t>(position) > nodes_.size()) {
            raise(ErrSubscript);
        }
        return static_cast<std::size_t>(position);
    }
    std::size_t positionOf(const IndexKey& ik) const
    {
        if (ik.isPosition()) {
            return positionOf(ik.position());
        }
        const Node* node = nodeOf(ik.key());
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].get() == node) {
                return i + 1;
            }
        }
        raise(ErrInvalidCall);
    }

    Node* nodeOf(const QString& key) const
    {
        if (!key.isEmpty()) {
            if (Node* node = index_.find(detail::FoldedKey(key))) {
                return node;
            }
        }
        raise(ErrInvalidCall);
    }

    void eraseAt(std::size_t i)
    {
        if (!nodes_[i]->key.isEmpty()) {
            index_.erase(nodes_[i].get());
        }
        if (i == 0) {
            nodes_.pop_front();
        } else {
            nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    void copyFrom(const Collection& other)
    {
        index_.reserve(other.index_.size());
        for (const auto& n : other.nodes_) {
            auto node = std::make_unique<Node>(*n);
            Node* raw = node.get();
            nodes_.push_back(std::move(node));
            if (!raw->key.isEmpty()) {
                index_.insert(detail::FoldedKey(raw->key), raw);
            }
        }
    }

    std::deque<std::unique_ptr<Node>> nodes_;
    detail::FoldedIndex<Node> index_;
};

// The Add of the system's collections of shared objects: appends the object
// (under the key when it is not empty), returns it and clears the caller's
// variable. An empty variable raises 91; on an error the variable keeps it.
template <class T>
std::shared_ptr<T> addTaking(Collection<std::shared_ptr<T>>& collection, std::shared_ptr<T>& item,
                             const QString& key = QString())
{
    if (!item) {
        raise(ErrObjectNotSet);
    }
    std::shared_ptr<T> added = item;
    collection.Add(added, key);
    item.reset();
    return added;
}

} // namespace vb

#pragma once
// Large pages for large blocks.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace gdi {

// Blocks of at least this size are worth large pages.
inline constexpr std::size_t kLargePageSize = 2 * 1024 * 1024;

// Asks the system to back the pages of a large block (a picture's pixels, a
// file's bytes) with large pages where it can, before they are first
// touched: a fresh 1080i picture then costs a few page faults, not
// thousands. Only advice: small blocks and systems without it are left as
// they are, and no byte changes.
void adviseLargePages(void* block, std::size_t size);

// A zeroed block of size bytes (at least kLargePageSize) of pages of its own,
// starting on a large-page boundary and advised large pages, handed back to
// the system when the last owner lets it go; empty when the system has no
// room for it.
std::shared_ptr<std::uint8_t[]> mapLargeBlock(std::size_t size);

// Room for the rows of one table, carved one after another from one block of
// large pages (mapLargeBlock): a 1080i table of 1,080 rows then costs a few
// page faults, not one for every 4 KiB of it. The block goes back to the
// system when the last row carved from it is gone. Under AddressSanitizer the
// room not handed out is poisoned, and each row is followed by a poisoned gap.
class RowArena {
public:
    // Room for `rows` rows of `rowBytes` bytes each; empty when that is below
    // kLargePageSize or the system has no room (rows then come from the heap).
    static std::shared_ptr<RowArena> make(std::size_t rows, std::size_t rowBytes);
    ~RowArena();
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // `bytes` bytes aligned to `alignment` (a power of two) from the room
    // left; null when it is not enough.
    void* take(std::size_t bytes, std::size_t alignment) noexcept;
    // A block handed back: its room is not reused.
    void giveBack(void* block, std::size_t bytes) noexcept;
    bool holds(const void* p) const noexcept;

private:
    RowArena(std::shared_ptr<std::uint8_t[]> block, std::size_t size);
    std::shared_ptr<std::uint8_t[]> block_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};

// The allocator of the rows of a pixel table. A row given an arena is carved
// from it, a row without one (or beyond its room) from the heap. Elements made
// without a value are value-initialised, as std::allocator makes them, unless
// the allocator is made `unfilled`: for rows written whole before they are
// read, they are then left as the memory holds them. A row made whole by
// unfilledRow costs nothing per element; one a vector grows element by
// element still looks at the allocator for each. A copy of a row takes the
// heap and is filled; a move or a swap takes its storage, arena and all, along.
// What unfilledRow makes each element from: nothing, so no element is touched.
struct UnfilledElement {};

// Positions 0, 1, ... of a row whose elements are made from nothing.
class UnfilledElements {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = UnfilledElement;
    using difference_type = std::ptrdiff_t;
    using pointer = const UnfilledElement*;
    using reference = UnfilledElement;

    constexpr UnfilledElements() noexcept = default;
    constexpr explicit UnfilledElements(std::size_t at) noexcept : at_(difference_type(at)) {}
    constexpr UnfilledElement operator*() const noexcept { return {}; }
    constexpr UnfilledElement operator[](difference_type) const noexcept { return {}; }
    constexpr UnfilledElements& operator++() noexcept { return ++at_, *this; }
    constexpr UnfilledElements operator++(int) noexcept { return UnfilledElements(std::size_t(at_++)); }
    constexpr UnfilledElements& operator--() noexcept { return --at_, *this; }
    constexpr UnfilledElements operator--(int) noexcept { return UnfilledElements(std::size_t(at_--)); }
    constexpr UnfilledElements& operator+=(difference_type n) noexcept { return at_ += n, *this; }
    constexpr UnfilledElements& operator-=(difference_type n) noexcept { return at_ -= n, *this; }
    friend constexpr UnfilledElements operator+(UnfilledElements i, difference_type n) noexcept { return i += n; }
    friend constexpr UnfilledElements operator+(difference_type n, UnfilledElements i) noexcept { return i += n; }
    friend constexpr UnfilledElements operator-(UnfilledElements i, difference_type n) noexcept { return i -= n; }
    friend constexpr difference_type operator-(UnfilledElements a, UnfilledElements b) noexcept
    {
        return a.at_ - b.at_;
    }
    friend constexpr bool operator==(UnfilledElements a, UnfilledElements b) noexcept { return a.at_ == b.at_; }
    friend constexpr bool operator!=(UnfilledElements a, UnfilledElements b) noexcept { return a.at_ != b.at_; }
    friend constexpr bool operator<(UnfilledElements a, UnfilledElements b) noexcept { return a.at_ < b.at_; }
    friend constexpr bool operator>(UnfilledElements a, UnfilledElements b) noexcept { return a.at_ > b.at_; }
    friend constexpr bool operator<=(UnfilledElements a, UnfilledElements b) noexcept { return a.at_ <= b.at_; }
    friend constexpr bool operator>=(UnfilledElements a, UnfilledElements b) noexcept { return a.at_ >= b.at_; }

private:
    difference_type at_ = 0;
};

template <class T>
class RowAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    struct Unfilled {};
    static constexpr Unfilled unfilled{};

    RowAllocator() noexcept = default;
    RowAllocator(std::shared_ptr<RowArena> arena, Unfilled) noexcept : arena_(std::move(arena)), unfilled_(true) {}
    template <class U>
    RowAllocator(const RowAllocator<U>& other) noexcept : arena_(other.arena()), unfilled_(other.leavesUnfilled())
    {}

    T* allocate(std::size_t n)
    {
        if (arena_ && n <= SIZE_MAX / sizeof(T))
            if (void* p = arena_->take(n * sizeof(T), alignof(T)))
                return static_cast<T*>(p);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (arena_ && arena_->holds(p))
            arena_->giveBack(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    // An element made in a row of unfilledRow: nothing to do.
    template <class U>
    void construct(U*, UnfilledElement) noexcept
    {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        if constexpr (std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>)
            if (unfilled_)
                return;
        ::new (static_cast<void*>(p)) U();
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    RowAllocator select_on_container_copy_construction() const noexcept { return {}; }

    const std::shared_ptr<RowArena>& arena() const noexcept { return arena_; }
    bool leavesUnfilled() const noexcept { return unfilled_; }
    friend bool operator==(const RowAllocator& a, const RowAllocator& b) noexcept { return a.arena_ == b.arena_; }

private:
    std::shared_ptr<RowArena> arena_;
    bool unfilled_ = false;
};

// Bytes of picture rows. Those made by unfilledBytes are left as the memory
// holds them, for rows written whole next, and come from large pages when
// large; a vector that takes them over keeps leaving elements it makes
// without a value unfilled, so give those a value (assign, resize with one).
// Other bytes are the heap's and zeroed as std::vector's are.
using RowBytes = std::vector<std::uint8_t, RowAllocator<std::uint8_t>>;
RowBytes unfilledBytes(std::size_t size);

// A row of n elements of `rows`: when it is `unfilled`, left as the memory
// holds them and made in one step, with no element visited; else value-initialised.
template <class T>
std::vector<T, RowAllocator<T>> unfilledRow(std::size_t n, const RowAllocator<T>& rows)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (!rows.leavesUnfilled())
        return std::vector<T, RowAllocator<T>>(n, rows);
    return std::vector<T, RowAllocator<T>>(UnfilledElements(0), UnfilledElements(n), rows);
}

// Empties a byte vector and hands its memory back.
template <class Bytes>
void releaseBytes(Bytes& bytes) noexcept
{
    Bytes().swap(bytes);
}

} // namespace gdi

#include "platform/gdi/LargePages.h"
#include "platform/Sanitizers.h"

#include <algorithm>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if ORVANE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace gdi {

void adviseLargePages(void* block, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!block || size < kLargePageSize)
        return;
    // Advice covers whole small pages: those that lie inside the block.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t lead = (page - at % page) % page;
    if (size > lead) {
        const std::size_t whole = (size - lead) / page * page;
        if (whole > 0)
            madvise(static_cast<char*>(block) + lead, whole, MADV_HUGEPAGE); // a refusal changes nothing
    }
#else
    (void)block;
    (void)size;
#endif
}

std::shared_ptr<std::uint8_t[]> mapLargeBlock(std::size_t size)
{
#if defined(__linux__)
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    // A last large page that would be half used or more is mapped whole: the
    // system backs only a whole large page with one, and the small pages of
    // a 1080i picture's last 1.9 MiB would cost some 500 page faults.
    const std::size_t tail = size % kLargePageSize;
    const std::size_t unit = tail >= kLargePageSize / 2 ? kLargePageSize : page;
    const std::size_t length = (size + unit - 1) & ~(unit - 1);
    if (size == 0 || length < size || length > SIZE_MAX - kLargePageSize)
        return {};
    // Room to start on a large-page boundary; what lies outside is unmapped at once.
    void* mapped = mmap(nullptr, length + kLargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {};
    auto* const base = static_cast<std::uint8_t*>(mapped);
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::size_t lead = (kLargePageSize - at % kLargePageSize) % kLargePageSize;
    if (lead > 0)
        munmap(base, lead);
    if (const std::size_t tail = kLargePageSize - lead; tail > 0)
        munmap(base + lead + length, tail);
    std::uint8_t* const block = base + lead;
    adviseLargePages(block, length);
    return std::shared_ptr<std::uint8_t[]>(block, [length](std::uint8_t* p) { munmap(p, length); });
#else
    (void)size;
    return {};
#endif
}

namespace {

#if ORVANE_ADDRESS_SANITIZER
// The gap after each row, where a row that runs over its end is caught.
constexpr std::size_t kRowGap = 32;
void poison(const void* p, std::size_t size)
{
    ASAN_POISON_MEMORY_REGION(p, size);
}
void unpoison(const void* p, std::size_t size)
{
    ASAN_UNPOISON_MEMORY_REGION(p, size);
}
#else
constexpr std::size_t kRowGap = 0;
void poison(const void*, std::size_t) {}
void unpoison(const void*, std::size_t) {}
#endif

} // namespace

std::shared_ptr<RowArena> RowArena::make(std::size_t rows, std::size_t rowBytes)
{
    // Each row's own room, with its gap and its alignment.
    constexpr std::size_t kRowSlack = kRowGap + alignof(std::max_align_t);
    const std::size_t perRow = rowBytes + kRowSlack;
    if (rows == 0 || perRow < rowBytes || perRow > (SIZE_MAX - kLargePageSize) / rows
        || rows * rowBytes < kLargePageSize)
        return {};
    const std::size_t size = rows * perRow;
    std::shared_ptr<std::uint8_t[]> block = mapLargeBlock(size);
    if (!block)
        return {};
    return std::shared_ptr<RowArena>(new RowArena(std::move(block), size));
}

RowArena::RowArena(std::shared_ptr<std::uint8_t[]> block, std::size_t size) : block_(std::move(block)), size_(size)
{
    poison(block_.get(), size_);
}

RowArena::~RowArena()
{
    unpoison(block_.get(), size_);
}

void* RowArena::take(std::size_t bytes, std::size_t alignment) noexcept
{
    const std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
    if (at < used_ || at > size_ || bytes > size_ - at)
        return nullptr;
    used_ = std::min(size_, at + bytes + kRowGap);
    unpoison(block_.get() + at, bytes);
    return block_.get() + at;
}

void RowArena::giveBack(void* block, std::size_t bytes) noexcept
{
    poison(block, bytes);
}

bool RowArena::holds(const void* p) const noexcept
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto first = reinterpret_cast<std::uintptr_t>(block_.get());
    return at >= first && at - first < size_;
}

RowBytes unfilledBytes(std::size_t size)
{
    return unfilledRow(size, RowAllocator<std::uint8_t>(RowArena::make(1, size), RowAllocator<std::uint8_t>::unfilled));
}

} // namespace gdi

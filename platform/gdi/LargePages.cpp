#include "platform/gdi/LargePages.h"

#include <climits>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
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
    const std::size_t length = (size + page - 1) & ~(page - 1);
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
// glibc's default top pad, restored after a table is built.
constexpr int kDefaultTopPad = 128 * 1024;
} // namespace

LargePageHeap::LargePageHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
    if (bytes < 2 * kLargePageSize || bytes > kLargestHeapGrowth)
        return;
    // One block of the table's size, taken from the heap for a moment, makes
    // the heap grow by that much at once; the fresh room it lies in is
    // advised before anything touches it. The block then goes back, the pad
    // keeps the room in the heap, and the table's rows are cut from it.
    padded_ = true;
    mallopt(M_MMAP_THRESHOLD, int(bytes + kLargePageSize));
    void* probe = std::malloc(bytes);
    if (probe) {
        const auto start = reinterpret_cast<std::uintptr_t>(probe);
        const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
        if (end > start && end - start <= bytes + 2 * kLargePageSize)
            adviseLargePages(probe, std::size_t(end - start));
        mallopt(M_TOP_PAD, int(bytes + kLargePageSize));
        std::free(probe);
    }
    mallopt(M_MMAP_THRESHOLD, int(kOwnPagesFrom));
#else
    (void)bytes;
#endif
}

LargePageHeap::~LargePageHeap()
{
#if defined(__GLIBC__)
    if (padded_)
        mallopt(M_TOP_PAD, kDefaultTopPad);
#endif
}

} // namespace gdi

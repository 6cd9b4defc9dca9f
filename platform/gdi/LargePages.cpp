#include "platform/gdi/LargePages.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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

} // namespace gdi

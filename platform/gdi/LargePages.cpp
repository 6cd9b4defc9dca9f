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
    const auto first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE); // a refusal changes nothing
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
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (base + kLargePageSize - 1) & ~std::uintptr_t(kLargePageSize - 1);
    if (start > base)
        munmap(mapped, start - base);
    if (const std::uintptr_t tail = base + length + kLargePageSize - (start + length); tail > 0)
        munmap(reinterpret_cast<void*>(start + length), tail);
    auto* block = reinterpret_cast<std::uint8_t*>(start);
    adviseLargePages(block, length);
    return std::shared_ptr<std::uint8_t[]>(block, [length](std::uint8_t* p) { munmap(p, length); });
#else
    (void)size;
    return {};
#endif
}

} // namespace gdi

#pragma once
// Large pages for large blocks.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

// Blocks of at least this size are worth large pages.
inline constexpr std::size_t kLargePageSize = 2 * 1024 * 1024;
// Blocks of at least this size get pages of their own from the C allocator
// (returnLargeBlocksToTheSystem).
inline constexpr std::size_t kOwnPagesFrom = 256 * 1024;
// The most a LargePageHeap grows the heap by (the C allocator's limit for
// the size that gets pages of their own, less a large page).
inline constexpr std::size_t kLargestHeapGrowth = 30 * 1024 * 1024;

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

// While it lives, the C heap holds `bytes` (at most kLargestHeapGrowth) of
// fresh room advised large pages, from which the next small blocks are cut:
// for the many rows of a large table, which each stay below the size that
// gets pages of its own. Only advice: where the heap does not grow as
// expected nothing changes.
class LargePageHeap {
public:
    explicit LargePageHeap(std::size_t bytes);
    ~LargePageHeap();
    LargePageHeap(const LargePageHeap&) = delete;
    LargePageHeap& operator=(const LargePageHeap&) = delete;

private:
    bool padded_ = false;
};

} // namespace gdi

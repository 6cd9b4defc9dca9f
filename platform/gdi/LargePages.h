#pragma once
// Large pages for large blocks.
#include <cstddef>
#include <cstdint>
#include <memory>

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

} // namespace gdi

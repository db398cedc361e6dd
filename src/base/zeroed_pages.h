// Memory taken from the system a page at a time. The pages come zeroed and are touched only where
// they are written, and nothing is written in them to keep account of them, so a big buffer that
// stays mostly zeros costs no more than the pages that hold what was written.
#pragma once

#include <cstddef>

namespace tova {

// Below this a buffer is left to the allocator, which hands out the rest of a page to others.
inline constexpr size_t kZeroedPagesFrom = size_t{64} << 10;

// Null when the system has no room. `bytes` is rounded up to whole pages.
void* take_zeroed_pages(size_t bytes);
// `bytes` as given to `take_zeroed_pages`.
void give_back_pages(void* pages, size_t bytes) noexcept;

}  // namespace tova

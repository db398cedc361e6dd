#include "allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> all = 0;
std::atomic<size_t> picture_sized = 0;
}  // namespace

// Kept out of line, or GCC would pair an inlined malloc with the free of a delete that it cannot
// see was replaced too.
[[gnu::noinline]] void* operator new(size_t size) {
  all.fetch_add(1, std::memory_order_relaxed);
  if (size >= tova::bench::kPictureSized) picture_sized.fetch_add(1, std::memory_order_relaxed);
  if (void* const block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t /*size*/) noexcept { std::free(block); }

namespace tova::bench {

size_t allocations() { return all; }
size_t picture_sized_allocations() { return picture_sized; }

}  // namespace tova::bench

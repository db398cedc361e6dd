/*
 * Maps private read-write memory straight from the system, through one pair of functions for
 * Windows and one for POSIX.
 */
#include "base/zeroed_pages.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace tova {

#ifdef _WIN32

void* take_zeroed_pages(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// `MEM_RELEASE` demands a size of 0 and frees the whole reservation.
void give_back_pages(void* pages, size_t /*bytes*/) noexcept { VirtualFree(pages, 0, MEM_RELEASE); }

#else

void* take_zeroed_pages(size_t bytes) {
  void* const pages =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // `mmap` reports failure as `MAP_FAILED`, not null.
  return pages == MAP_FAILED ? nullptr : pages;
}

void give_back_pages(void* pages, size_t bytes) noexcept { munmap(pages, bytes); }

#endif

}  // namespace tova

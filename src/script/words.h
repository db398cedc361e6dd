// The script's words: its memories, variables and stacks. A memory is 64 Ki words that a game may
// never write, so new words come zeroed from the system, and a page of them is touched only when
// the script writes there: a start makes its four memories without filling a mebibyte with zeros.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/types.h"

namespace tova {

// Storage that the system hands out zeroed, where a word made without a value is left as it is
// there. Only `Words` uses it, which zeroes itself the words that it takes back into use.
template <typename T>
struct ZeroedAllocator {
  static_assert(std::is_trivial_v<T>);
  using value_type = T;

  ZeroedAllocator() = default;
  template <typename U>
  constexpr ZeroedAllocator(const ZeroedAllocator<U>& /*other*/) noexcept {}  // NOLINT: rebinding

  T* allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    void* const storage = std::calloc(count, sizeof(T));
    if (storage == nullptr) throw std::bad_alloc();
    return static_cast<T*>(storage);
  }
  void deallocate(T* storage, size_t /*count*/) noexcept { std::free(storage); }

  template <typename U>
  void construct(U* /*zeroed*/) noexcept {}
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    std::construct_at(place, std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const ZeroedAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

// A vector of words whose new words read 0. Those beyond the old capacity are in storage fresh
// from the system, and stay untouched; those within it may hold what was there before the vector
// last shrank, and are zeroed.
class Words : public std::vector<u32, ZeroedAllocator<u32>> {
  using Base = std::vector<u32, ZeroedAllocator<u32>>;

 public:
  using Base::Base;

  void resize(size_type count) {
    const size_type old_size = size();
    const size_type old_capacity = capacity();
    Base::resize(count);
    if (count > old_size && count <= old_capacity) std::fill(begin() + old_size, end(), 0);
  }
  void resize(size_type count, u32 value) { Base::resize(count, value); }

  // These would take back a word that the vector once held without zeroing it.
  using Base::emplace;
  using Base::emplace_back;
  reference emplace_back() = delete;
  iterator emplace(const_iterator place) = delete;
};

}  // namespace tova

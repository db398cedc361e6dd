// Counts the allocations of a benchmark program that is built with allocations.cpp, which replaces
// the global operator new.
#pragma once

#include <cstddef>

namespace tova::bench {

// A picture of the screen is megabytes, and the script's memories a quarter of one each: whatever
// allocates as much as a picture has copied one.
inline constexpr size_t kPictureSized = size_t{1} << 20;

size_t allocations();
size_t picture_sized_allocations();

}  // namespace tova::bench

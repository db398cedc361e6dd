// The script's random numbers: a table made once and then cycled, so that a save can carry it.
#pragma once

#include <vector>

#include "base/types.h"

namespace tova {

struct RandomTable {
  static RandomTable from_seed(u32 seed);

  // Seeded with the seconds since 1970.
  static RandomTable from_clock();

  // The entry at the cursor, 0 to 32767 in a fresh table; moves the cursor on.
  u32 next();

  // A number from the smaller bound to the larger, both included.
  i32 next_between(i32 a, i32 b);

  bool operator==(const RandomTable&) const = default;

  std::vector<u32> entries;
  u32 cursor = 0;
  u32 state = 0;  // the generator's, after the last entry
};

}  // namespace tova

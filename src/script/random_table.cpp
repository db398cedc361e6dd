/*
 * Fills a table from a linear congruential generator and hands its entries out in a circle, so the
 * seed alone decides the sequence.
 */
#include "script/random_table.h"

#include <chrono>

#include "base/arithmetic.h"

namespace tova {

RandomTable RandomTable::from_seed(u32 seed) {
  constexpr size_t kEntries = 2048;
  RandomTable table{.entries = std::vector<u32>(kEntries), .state = seed};
  for (u32& entry : table.entries) {
    table.state = table.state * 214013 + 2531011;
    // Bits 16 to 30 of the state: seed 1 makes the state 2745024 and the first entry 41.
    entry = table.state >> 16 & 0x7FFF;
  }
  return table;
}

RandomTable RandomTable::from_clock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const i64 seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return from_seed(static_cast<u32>(std::max<i64>(seconds, 0)));
}

u32 RandomTable::next() {
  if (entries.empty()) return 0;
  const u32 entry = entries[cursor % entries.size()];
  cursor = static_cast<u32>((cursor + 1) % entries.size());
  return entry;
}

i32 RandomTable::next_between(i32 a, i32 b) {
  const auto [low, high] = std::minmax(a, b);
  // Taken in 64 bits and capped, the span is at least 1: bounds 6 and 1 give 6, and an entry of 41
  // then yields 6.
  const auto span = static_cast<u32>(saturate<i32>(i64{high} - low + 1));
  return saturating_add(low, static_cast<i32>(next() % span));
}

}  // namespace tova

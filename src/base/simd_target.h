// The instruction set that the vector code runs in, chosen as the program first needs it from what
// the processor and its system can run. The vector code is compiled once for each instruction set
// from the SIMD library's headers, which give each exported function a table with one entry for
// each; the program finds its entry itself, so that nothing of that library is loaded at start, and
// the C++ runtime that it would need can be linked into the program.
//
// A file of vector code exports its functions with `TOVA_SIMD_EXPORT(name)` and calls them with
// `TOVA_SIMD_CALL(name)(...)`. The table has the library's own layout: the first entry is never
// chosen, then one for each instruction set, best first, and the portable code last, which every
// processor runs.
#pragma once

#include <hwy/targets.h>

#include <cstddef>
#include <vector>

#include "base/types.h"

namespace tova::simd {

// The entry of a table for a file whose compiled instruction sets are `compiled`, in the form of
// `HWY_CHOSEN_TARGET_MASK_TARGETS`: the best of them that the processor runs.
std::size_t table_entry(i64 compiled);

// The instruction sets that the vector code was compiled for and this processor and its system run,
// as the library's target bits (`HWY_AVX2`, ...), best first and the portable code last, for tests
// that compare them all.
std::vector<i64> targets_to_compare();

// Chooses among `targets` alone from now on, such as one of `targets_to_compare()`; 0 gives the
// choice back to the processor. For tests; nothing must be running vector code meanwhile.
void limit_targets_for_test(i64 targets);

}  // namespace tova::simd

#define TOVA_SIMD_EXPORT(name)                                                     \
  static decltype(&HWY_STATIC_DISPATCH(name)) const HWY_DISPATCH_TABLE(            \
      name)[HWY_MAX_DYNAMIC_TARGETS + 2] = {nullptr, HWY_CHOOSE_TARGET_LIST(name), \
                                            HWY_CHOOSE_FALLBACK(name)}

#define TOVA_SIMD_CALL(name) \
  (*(HWY_DISPATCH_TABLE(name)[::tova::simd::table_entry(HWY_CHOSEN_TARGET_MASK_TARGETS)]))

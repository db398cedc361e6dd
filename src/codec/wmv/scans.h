// The orders in which coefficients are sent, as positions 8 * row + column of a block. The scans of
// halves and quarters address the top left one.
#pragma once

#include <array>

#include "base/types.h"

namespace tova::wmv {

using Scan = std::span<const u8>;

// True when the scan names each position in the top left `width` by `height` corner of an 8x8
// block exactly once. The assertions below run it at compile time, so a mistyped scan stops the
// build.
constexpr bool visits_each_once(Scan scan, int width, int height) {
  u64 visited = 0;
  for (const u8 position : scan) {
    // The range tests come first: a position of 64 or more has a row of at least 8 and is rejected
    // before it could shift `visited` too far.
    if (position % 8 >= width || position / 8 >= height || (visited >> position & 1)) return false;
    visited |= u64{1} << position;
  }
  // With no position repeated and none outside, the right count means that none is missing.
  return std::ssize(scan) == width * height;
}

// clang-format off
inline constexpr std::array<u8, 64> kInterScan8x8 = {
    0, 8, 1, 2, 9, 16, 24, 17, 10, 3, 4, 11, 18, 25, 32, 40, 48, 56, 41, 33, 26, 19, 12, 5, 6, 13,
    20, 27, 34, 49, 57, 58, 50, 42, 35, 28, 21, 14, 7, 15, 22, 29, 36, 43, 51, 59, 60, 52, 44, 37,
    30, 23, 31, 38, 45, 53, 61, 62, 54, 46, 39, 47, 55, 63,
};
static_assert(visits_each_once(kInterScan8x8, 8, 8));

inline constexpr std::array<u8, 64> kZigzagScan = {
    0, 8, 1, 2, 9, 16, 24, 17, 10, 3, 4, 11, 18, 25, 32, 40, 33, 48, 26, 19, 12, 5, 6, 13, 20, 27,
    34, 41, 56, 49, 57, 42, 35, 28, 21, 14, 7, 15, 22, 29, 36, 43, 50, 58, 51, 59, 44, 37, 30, 23,
    31, 38, 45, 52, 60, 53, 61, 46, 39, 47, 54, 62, 55, 63,
};
static_assert(visits_each_once(kZigzagScan, 8, 8));

// Brings the first row forward: position 3 comes fifth here and tenth in kZigzagScan.
inline constexpr std::array<u8, 64> kScanPredAbove = {
    0, 1, 8, 2, 3, 9, 16, 24, 17, 10, 4, 5, 11, 18, 25, 32, 40, 48, 33, 26, 19, 12, 6, 7, 13, 20,
    27, 34, 41, 56, 49, 57, 42, 35, 28, 21, 14, 15, 22, 29, 36, 43, 50, 58, 51, 44, 37, 30, 23, 31,
    38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63,
};
static_assert(visits_each_once(kScanPredAbove, 8, 8));

// Brings the first column forward: position 32 comes sixth here and fifteenth in kZigzagScan.
inline constexpr std::array<u8, 64> kScanPredLeft = {
    0, 8, 16, 1, 24, 32, 40, 9, 2, 3, 10, 17, 25, 48, 56, 41, 33, 26, 18, 11, 4, 5, 12, 19, 27, 34,
    49, 57, 50, 42, 35, 28, 20, 13, 6, 7, 14, 21, 29, 36, 43, 51, 58, 59, 52, 44, 37, 30, 22, 15,
    23, 31, 38, 45, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63,
};
static_assert(visits_each_once(kScanPredLeft, 8, 8));

inline constexpr std::array<u8, 32> kAbtScan8x4 = {
    0, 1, 2, 8, 3, 9, 10, 16, 4, 11, 17, 24, 18, 12, 5, 19, 25, 13, 20, 26, 27, 6, 21, 28, 14, 22,
    29, 7, 30, 15, 23, 31,
};
static_assert(visits_each_once(kAbtScan8x4, 8, 4));

// Only the first twelve entries are ordered differently from kAbtScan8x4.
inline constexpr std::array<u8, 32> kAdvancedScan8x4 = {
    0, 8, 1, 16, 2, 9, 10, 3, 24, 17, 4, 11, 18, 12, 5, 19, 25, 13, 20, 26, 27, 6, 21, 28, 14, 22,
    29, 7, 30, 15, 23, 31,
};
static_assert(visits_each_once(kAdvancedScan8x4, 8, 4));

// Four columns wide, but rows are still 8 apart, so the positions reach 59, which is row 7 and
// column 3.
inline constexpr std::array<u8, 32> kAbtScan4x8 = {
    0, 8, 1, 16, 9, 24, 17, 2, 32, 10, 25, 40, 18, 48, 33, 26, 56, 41, 34, 3, 49, 57, 11, 42, 19,
    50, 27, 58, 35, 43, 51, 59,
};
static_assert(visits_each_once(kAbtScan4x8, 4, 8));

inline constexpr std::array<u8, 32> kAdvancedScan4x8 = {
    0, 1, 8, 2, 9, 16, 17, 24, 10, 32, 25, 18, 40, 3, 33, 26, 48, 11, 56, 41, 34, 49, 57, 42, 19,
    50, 27, 58, 35, 43, 51, 59,
};
static_assert(visits_each_once(kAdvancedScan4x8, 4, 8));

// One scan serves all four quarters, since the decoder adds the offset of the part: at offset 36,
// entry 27 lands on 63.
inline constexpr std::array<u8, 16> kScan4x4 = {
    0, 8, 16, 1, 9, 24, 17, 2, 10, 18, 25, 3, 11, 26, 19, 27,
};
static_assert(visits_each_once(kScan4x4, 4, 4));
// clang-format on

}  // namespace tova::wmv

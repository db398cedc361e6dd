// The orders in which a block's coefficients are sent, and the quantiser's fixed numbers.
#pragma once

#include <algorithm>
#include <array>

#include "base/types.h"

namespace tova::mpeg {

using BlockTable = std::array<u8, 64>;

// Entry n is the place, row * 8 + column, of the nth coefficient sent: the third entry, 8, is row
// 1, column 0.
inline constexpr BlockTable kZigzagScan = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Runs down the columns sooner than the zigzag, so high vertical frequencies, which interlaced
// lines make strong, come early.
inline constexpr BlockTable kAlternateScan = {
    0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
    4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
    52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63};

// A place doubled or left out in one table alone stops the build; the order itself is not checked.
static_assert(std::ranges::is_permutation(kZigzagScan, kAlternateScan));

// Stored row by row, not in scan order. It is not symmetric (row 0, column 4 holds 26, row 4,
// column 0 holds 22), so transposing it would change the picture.
inline constexpr BlockTable kDefaultIntraMatrix = {8,  16, 19, 22, 26, 27, 29, 34,  //
                                                   16, 16, 22, 24, 27, 29, 34, 37,  //
                                                   19, 22, 26, 27, 29, 34, 34, 38,  //
                                                   22, 22, 26, 27, 29, 34, 37, 40,  //
                                                   22, 26, 27, 29, 32, 35, 40, 48,  //
                                                   26, 27, 29, 32, 35, 40, 48, 58,  //
                                                   26, 27, 29, 34, 38, 46, 56, 69,  //
                                                   27, 29, 35, 38, 46, 56, 69, 83};

// Indexed by the five-bit quantiser code. Steps grow from 1 to 2, 4 and 8 after codes 8, 16 and
// 24: code 17 gives 28.
inline constexpr std::array<u8, 32> kNonLinearScale = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10, 12,
                                                       14, 16, 18, 20, 22, 24, 28, 32, 36,  40, 44,
                                                       48, 52, 56, 64, 72, 80, 88, 96, 104, 112};

}  // namespace tova::mpeg

/*
 * Holds the constants of the exponent and noise gain codes and turns them into decoders on first
 * use. The exponent code is given as codewords with matching lengths, the noise gain code as
 * lengths alone, from which its codewords are worked out. Both carry steps between neighbouring
 * bands: exponent symbols are offset by 60, while noise gain symbols are signed as they stand.
 */
#include "codec/wma/v12/code_tables.h"

namespace tova::wma12 {
namespace {

// The scale-factor codebook of ISO/IEC 14496-3.
constexpr u32 kExponentCodewords[] = {
    0x3FFE8, 0x3FFE6, 0x3FFE7, 0x3FFE5, 0x7FFF5, 0x7FFF1, 0x7FFED, 0x7FFF6, 0x7FFEE, 0x7FFEF,
    0x7FFF0, 0x7FFFC, 0x7FFFD, 0x7FFFF, 0x7FFFE, 0x7FFF7, 0x7FFF8, 0x7FFFB, 0x7FFF9, 0x3FFE4,
    0x7FFFA, 0x3FFE3, 0x1FFEF, 0x1FFF0, 0x0FFF5, 0x1FFEE, 0x0FFF2, 0x0FFF3, 0x0FFF4, 0x0FFF1,
    0x07FF6, 0x07FF7, 0x03FF9, 0x03FF5, 0x03FF7, 0x03FF3, 0x03FF6, 0x03FF2, 0x01FF7, 0x01FF5,
    0x00FF9, 0x00FF7, 0x00FF6, 0x007F9, 0x00FF4, 0x007F8, 0x003F9, 0x003F7, 0x003F5, 0x001F8,
    0x001F7, 0x000FA, 0x000F8, 0x000F6, 0x00079, 0x0003A, 0x00038, 0x0001A, 0x0000B, 0x00004,
    0x00000, 0x0000A, 0x0000C, 0x0001B, 0x00039, 0x0003B, 0x00078, 0x0007A, 0x000F7, 0x000F9,
    0x001F6, 0x001F9, 0x003F4, 0x003F6, 0x003F8, 0x007F5, 0x007F4, 0x007F6, 0x007F7, 0x00FF5,
    0x00FF8, 0x01FF4, 0x01FF6, 0x01FF8, 0x03FF8, 0x03FF4, 0x0FFF0, 0x07FF4, 0x0FFF6, 0x07FF5,
    0x3FFE2, 0x7FFD9, 0x7FFDA, 0x7FFDB, 0x7FFDC, 0x7FFDD, 0x7FFDE, 0x7FFD8, 0x7FFD2, 0x7FFD3,
    0x7FFD4, 0x7FFD5, 0x7FFD6, 0x7FFF2, 0x7FFDF, 0x7FFE7, 0x7FFE8, 0x7FFE9, 0x7FFEA, 0x7FFEB,
    0x7FFE6, 0x7FFE0, 0x7FFE1, 0x7FFE2, 0x7FFE3, 0x7FFE4, 0x7FFE5, 0x7FFD7, 0x7FFEC, 0x7FFF4,
    0x7FFF3};
// Entry n is the length in bits of codeword n, so the two arrays must stay in step. Symbol 60, no
// change, has the one-bit code; symbol 63 means three up.
constexpr u8 kExponentLengths[] = {
    18, 18, 18, 18, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 18, 19,
    18, 17, 17, 16, 17, 16, 16, 16, 16, 15, 15, 14, 14, 14, 14, 14, 14, 13, 13, 12, 12,
    12, 11, 12, 11, 10, 10, 10, 9,  9,  8,  8,  8,  7,  6,  6,  5,  4,  3,  1,  4,  4,
    5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 10, 11, 11, 11, 11, 12, 12, 13, 13, 13,
    14, 14, 16, 15, 16, 15, 18, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19};
static_assert(std::size(kExponentCodewords) == 121 && std::size(kExponentLengths) == 121);

// Pairs of step and code length, for the steps from -18 to 18. The codewords follow from the
// lengths and the order of the entries, so reordering the list changes the code. The lengths fill
// the code space exactly: lengthening one code leaves a gap.
constexpr SymbolLength kNoiseGainSteps[] = {
    {7, 10},  {-16, 10}, {9, 10},   {-18, 10}, {13, 9},  {12, 9},  {5, 8},    {-11, 8},
    {11, 8},  {8, 8},    {6, 7},    {-8, 5},   {-6, 4},  {2, 5},   {4, 6},    {-10, 7},
    {15, 10}, {14, 13},  {-13, 13}, {16, 13},  {17, 13}, {18, 13}, {-15, 13}, {-17, 12},
    {-14, 9}, {-12, 9},  {10, 9},   {0, 4},    {-2, 4},  {3, 5},   {-9, 5},   {-7, 4},
    {1, 4},   {-4, 3},   {-3, 3},   {-5, 3},   {-1, 3}};
static_assert(std::size(kNoiseGainSteps) == 37);

}  // namespace

// The six spectral codes are absent: we know of no published source for them, and a guessed code
// would decode no real file.
const CodeTables& built_in_tables() {
  static const CodeTables tables{
      .exponent = WmaVlc::build(kExponentCodewords, kExponentLengths).value(),
      .noise_gain = WmaVlc::build_canonical(kNoiseGainSteps).value()};
  return tables;
}

}  // namespace tova::wma12

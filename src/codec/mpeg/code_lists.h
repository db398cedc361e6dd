// The variable-length codes of ISO/IEC 13818-2 annex B, which include those of MPEG-1. Sign bits
// are not part of a codeword.
#pragma once

#include <string_view>

#include "base/prefix_code.h"

namespace tova::mpeg {

// Turns a codeword written as text into its value and length. The leftmost digit is the one that
// comes first in the stream. Being constexpr, it lets the lists below be built at compile time,
// where the asserts at the end can test them. For example, code("0001 1", 5) gives bits 3, length
// 5 and symbol 5. The symbol is stored untouched, as its meaning belongs to the list it stands in:
// 1 is a count in kAddressCodes but kIntra in kITypeCodes.
constexpr Codeword code(std::string_view digits, i32 symbol) {
  // Only the symbol is given here. The loop builds up the other two members step by step, so it
  // counts on both bits and length starting at 0.
  Codeword codeword{.symbol = symbol};
  for (const char digit : digits) {
    // Spaces only group the digits in fours, as the printed tables do, and must not reach the
    // lines below, where they would be taken for a 0 and counted. "0000 0101 1" is thus a codeword
    // of 9 bits, not 11.
    if (digit == ' ') continue;
    // Each digit moves the earlier ones up by one place and takes the lowest, so the first digit
    // ends as the highest bit. For "0101" the value goes 0, 1, 2, 5. The comparison yields 0 or 1,
    // which is just the bit to add.
    codeword.bits = codeword.bits << 1 | (digit == '1');
    // The length has to be kept beside the value because leading zeros leave no trace in it. In
    // kMotionCodes "1", "01", "001" and "0001" all have the value 1 and differ in length alone.
    // Zeros therefore count here like any other digit.
    ++codeword.length;
  }
  // The value is aligned to the right, with the last digit in bit 0. The longest codewords in
  // these lists have 16 digits: "0000 0000 0001 1011" comes out as bits 27 and length 16.
  return codeword;
}

// What an address increment may be besides a count of macroblocks left out.
inline constexpr i32 kAddressEscape = 33;
// Stuffing is filler that an MPEG-1 encoder may put before an address increment; it adds nothing
// to the address, and another code follows it. The plain counts in kAddressCodes run from 0 to 32,
// so the special symbols start at 33 to stay clear of them. A reader has to test for these before
// it uses a symbol as a count.
inline constexpr i32 kStuffing = 34;
// Not an increment at all: a start code opens with 23 zeros, so eight zeros in the place of an
// address mean that the slice has no more macroblocks. The codeword can stand in the same list
// because no other one there starts with more than seven zeros. Patterns such as 0000 0010 remain
// unassigned, so a lookup among the address codes can still fail.
inline constexpr i32 kSliceEnd = 35;

// The bits of a macroblock type.
inline constexpr i32 kIntra = 1;
// Set when a code from kPatternCodes follows to tell which blocks have coefficients. It does not
// occur together with kIntra in the three type lists, since an intra macroblock needs no pattern
// to announce its blocks. A type with neither bit, such as plain kForward, has no coefficients and
// is prediction alone. The flags are separate powers of two so that they combine: kForward |
// kPattern | kQuant is 4 + 2 + 16 = 22.
inline constexpr i32 kPattern = 2;
// Set when the macroblock carries motion vectors for prediction from the earlier reference
// picture. Its absence does not always mean that there is no such prediction: "01" in kPTypeCodes
// is kPattern alone, and in a P picture that stands for prediction with a zero vector. Only kIntra
// rules prediction out.
inline constexpr i32 kForward = 4;
// The same for the later reference picture, so it appears only in kBTypeCodes. There each type
// that is not intra has this bit, kForward or both. With both, 4 + 8 = 12, the two predictions are
// averaged.
inline constexpr i32 kBackward = 8;
// Set when the macroblock brings a quantiser scale of its own, a five-bit index as
// BlockReader::read_quantiser_scale takes it. That scale then holds for later macroblocks too,
// until another replaces it, so missing it would spoil more than one macroblock. In the lists the
// bit comes only with kPattern or kIntra, because without coefficients there is nothing to scale.
inline constexpr i32 kQuant = 16;

// The symbols of the coefficient codes.
constexpr i32 run_level(i32 run, i32 level) { return run << 8 | level; }
// The special symbols are negative so that they cannot meet a pair from run_level, which is at
// least run_level(0, 1) = 1. BlockReader::read_coefficients relies on this: it takes a symbol of 0
// or more apart as a pair, so that run_level(3, 2) = 770 gives back 770 >> 8 = 3 and 770 & 0xFF =
// 2, and compares the others one by one. They must also differ from kNoCode, its fallback for bits
// that match no codeword.
inline constexpr i32 kEndOfBlock = -2;
// Introduces a pair written out in plain bits, for those without a codeword. Six bits of run
// follow, then a signed level, so there is no separate sign bit as after the other codes. The
// level has 12 bits in MPEG-2. In MPEG-1 it has 8, and 0 or -128 there asks for 8 more: 0 then 200
// gives 200, and -128 then 56 gives 56 - 256 = -200. The run can reach 63, which is why the reader
// checks its index after adding it.
inline constexpr i32 kEscape = -3;

// Table B.1, as the increment less one.
inline constexpr Codeword kAddressCodes[] = {code("1", 0),
                                             code("011", 1),
                                             code("010", 2),
                                             code("0011", 3),
                                             code("0010", 4),
                                             code("0001 1", 5),
                                             code("0001 0", 6),
                                             code("0000 111", 7),
                                             code("0000 110", 8),
                                             code("0000 1011", 9),
                                             code("0000 1010", 10),
                                             code("0000 1001", 11),
                                             code("0000 1000", 12),
                                             code("0000 0111", 13),
                                             code("0000 0110", 14),
                                             code("0000 0101 11", 15),
                                             code("0000 0101 10", 16),
                                             code("0000 0101 01", 17),
                                             code("0000 0101 00", 18),
                                             code("0000 0100 11", 19),
                                             code("0000 0100 10", 20),
                                             code("0000 0100 011", 21),
                                             code("0000 0100 010", 22),
                                             code("0000 0100 001", 23),
                                             code("0000 0100 000", 24),
                                             code("0000 0011 111", 25),
                                             code("0000 0011 110", 26),
                                             code("0000 0011 101", 27),
                                             code("0000 0011 100", 28),
                                             code("0000 0011 011", 29),
                                             code("0000 0011 010", 30),
                                             code("0000 0011 001", 31),
                                             code("0000 0011 000", 32),
                                             code("0000 0001 000", kAddressEscape),
                                             code("0000 0001 111", kStuffing),
                                             code("0000 0000", kSliceEnd)};

// Table B.2.
inline constexpr Codeword kITypeCodes[] = {code("1", kIntra), code("01", kIntra | kQuant)};

// Table B.3.
inline constexpr Codeword kPTypeCodes[] = {code("1", kForward | kPattern),
                                           code("01", kPattern),
                                           code("001", kForward),
                                           code("0001 1", kIntra),
                                           code("0001 0", kForward | kPattern | kQuant),
                                           code("0000 1", kPattern | kQuant),
                                           code("0000 01", kIntra | kQuant)};

// Table B.4.
inline constexpr Codeword kBTypeCodes[] = {code("10", kForward | kBackward),
                                           code("11", kForward | kBackward | kPattern),
                                           code("010", kBackward),
                                           code("011", kBackward | kPattern),
                                           code("0010", kForward),
                                           code("0011", kForward | kPattern),
                                           code("0001 1", kIntra),
                                           code("0001 0", kForward | kBackward | kPattern | kQuant),
                                           code("0000 11", kForward | kPattern | kQuant),
                                           code("0000 10", kBackward | kPattern | kQuant),
                                           code("0000 01", kIntra | kQuant)};

// Table B.9.
inline constexpr Codeword kPatternCodes[] = {
    code("111", 60),         code("1101", 4),         code("1100", 8),
    code("1011", 16),        code("1010", 32),        code("1001 1", 12),
    code("1001 0", 48),      code("1000 1", 20),      code("1000 0", 40),
    code("0111 1", 28),      code("0111 0", 44),      code("0110 1", 52),
    code("0110 0", 56),      code("0101 1", 1),       code("0101 0", 61),
    code("0100 1", 2),       code("0100 0", 62),      code("0011 11", 24),
    code("0011 10", 36),     code("0011 01", 3),      code("0011 00", 63),
    code("0010 111", 5),     code("0010 110", 9),     code("0010 101", 17),
    code("0010 100", 33),    code("0010 011", 6),     code("0010 010", 10),
    code("0010 001", 18),    code("0010 000", 34),    code("0001 1111", 7),
    code("0001 1110", 11),   code("0001 1101", 19),   code("0001 1100", 35),
    code("0001 1011", 13),   code("0001 1010", 49),   code("0001 1001", 21),
    code("0001 1000", 41),   code("0001 0111", 14),   code("0001 0110", 50),
    code("0001 0101", 22),   code("0001 0100", 42),   code("0001 0011", 15),
    code("0001 0010", 51),   code("0001 0001", 23),   code("0001 0000", 43),
    code("0000 1111", 25),   code("0000 1110", 37),   code("0000 1101", 26),
    code("0000 1100", 38),   code("0000 1011", 29),   code("0000 1010", 45),
    code("0000 1001", 53),   code("0000 1000", 57),   code("0000 0111", 30),
    code("0000 0110", 46),   code("0000 0101", 54),   code("0000 0100", 58),
    code("0000 0011 1", 31), code("0000 0011 0", 47), code("0000 0010 1", 55),
    code("0000 0010 0", 59), code("0000 0001 1", 27), code("0000 0001 0", 39),
    code("0000 0000 1", 0)};

// Table B.10.
inline constexpr Codeword kMotionCodes[] = {code("1", 0),
                                            code("01", 1),
                                            code("001", 2),
                                            code("0001", 3),
                                            code("0000 11", 4),
                                            code("0000 101", 5),
                                            code("0000 100", 6),
                                            code("0000 011", 7),
                                            code("0000 0101 1", 8),
                                            code("0000 0101 0", 9),
                                            code("0000 0100 1", 10),
                                            code("0000 0100 01", 11),
                                            code("0000 0100 00", 12),
                                            code("0000 0011 11", 13),
                                            code("0000 0011 10", 14),
                                            code("0000 0011 01", 15),
                                            code("0000 0011 00", 16)};

// Table B.12.
inline constexpr Codeword kLumaDcSizeCodes[] = {
    code("100", 0),      code("00", 1),        code("01", 2),           code("101", 3),
    code("110", 4),      code("1110", 5),      code("1111 0", 6),       code("1111 10", 7),
    code("1111 110", 8), code("1111 1110", 9), code("1111 1111 0", 10), code("1111 1111 1", 11)};

// Table B.13.
inline constexpr Codeword kChromaDcSizeCodes[] = {code("00", 0),
                                                  code("01", 1),
                                                  code("10", 2),
                                                  code("110", 3),
                                                  code("1110", 4),
                                                  code("1111 0", 5),
                                                  code("1111 10", 6),
                                                  code("1111 110", 7),
                                                  code("1111 1110", 8),
                                                  code("1111 1111 0", 9),
                                                  code("1111 1111 10", 10),
                                                  code("1111 1111 11", 11)};

// What tables B.14 and B.15 have in common.
inline constexpr Codeword kSharedCoefficientCodes[] = {
    code("0000 01", kEscape),
    code("0000 0000 0111 11", run_level(0, 16)),
    code("0000 0000 0111 10", run_level(0, 17)),
    code("0000 0000 0111 01", run_level(0, 18)),
    code("0000 0000 0111 00", run_level(0, 19)),
    code("0000 0000 0110 11", run_level(0, 20)),
    code("0000 0000 0110 10", run_level(0, 21)),
    code("0000 0000 0110 01", run_level(0, 22)),
    code("0000 0000 0110 00", run_level(0, 23)),
    code("0000 0000 0101 11", run_level(0, 24)),
    code("0000 0000 0101 10", run_level(0, 25)),
    code("0000 0000 0101 01", run_level(0, 26)),
    code("0000 0000 0101 00", run_level(0, 27)),
    code("0000 0000 0100 11", run_level(0, 28)),
    code("0000 0000 0100 10", run_level(0, 29)),
    code("0000 0000 0100 01", run_level(0, 30)),
    code("0000 0000 0100 00", run_level(0, 31)),
    code("0000 0000 0011 000", run_level(0, 32)),
    code("0000 0000 0010 111", run_level(0, 33)),
    code("0000 0000 0010 110", run_level(0, 34)),
    code("0000 0000 0010 101", run_level(0, 35)),
    code("0000 0000 0010 100", run_level(0, 36)),
    code("0000 0000 0010 011", run_level(0, 37)),
    code("0000 0000 0010 010", run_level(0, 38)),
    code("0000 0000 0010 001", run_level(0, 39)),
    code("0000 0000 0010 000", run_level(0, 40)),
    code("0000 0000 1011 0", run_level(1, 6)),
    code("0000 0000 1010 1", run_level(1, 7)),
    code("0000 0000 0011 111", run_level(1, 8)),
    code("0000 0000 0011 110", run_level(1, 9)),
    code("0000 0000 0011 101", run_level(1, 10)),
    code("0000 0000 0011 100", run_level(1, 11)),
    code("0000 0000 0011 011", run_level(1, 12)),
    code("0000 0000 0011 010", run_level(1, 13)),
    code("0000 0000 0011 001", run_level(1, 14)),
    code("0000 0000 0001 0011", run_level(1, 15)),
    code("0000 0000 0001 0010", run_level(1, 16)),
    code("0000 0000 0001 0001", run_level(1, 17)),
    code("0000 0000 0001 0000", run_level(1, 18)),
    code("0000 0000 1010 0", run_level(2, 5)),
    code("0011 1", run_level(3, 1)),
    code("0000 0001 1100", run_level(3, 3)),
    code("0000 0000 1001 1", run_level(3, 4)),
    code("0000 0001 0010", run_level(4, 3)),
    code("0001 11", run_level(5, 1)),
    code("0000 0000 1001 0", run_level(5, 3)),
    code("0000 0001 1110", run_level(6, 2)),
    code("0000 0000 0001 0100", run_level(6, 3)),
    code("0000 0001 0101", run_level(7, 2)),
    code("0000 0001 0001", run_level(8, 2)),
    code("0000 0000 1000 1", run_level(9, 2)),
    code("0000 0000 1000 0", run_level(10, 2)),
    code("0000 0000 0001 1010", run_level(11, 2)),
    code("0000 0000 0001 1001", run_level(12, 2)),
    code("0000 0000 0001 1000", run_level(13, 2)),
    code("0000 0000 0001 0111", run_level(14, 2)),
    code("0000 0000 0001 0110", run_level(15, 2)),
    code("0000 0000 0001 0101", run_level(16, 2)),
    code("0000 0001 1111", run_level(17, 1)),
    code("0000 0001 1010", run_level(18, 1)),
    code("0000 0001 1001", run_level(19, 1)),
    code("0000 0001 0111", run_level(20, 1)),
    code("0000 0001 0110", run_level(21, 1)),
    code("0000 0000 1111 1", run_level(22, 1)),
    code("0000 0000 1111 0", run_level(23, 1)),
    code("0000 0000 1110 1", run_level(24, 1)),
    code("0000 0000 1110 0", run_level(25, 1)),
    code("0000 0000 1101 1", run_level(26, 1)),
    code("0000 0000 0001 1111", run_level(27, 1)),
    code("0000 0000 0001 1110", run_level(28, 1)),
    code("0000 0000 0001 1101", run_level(29, 1)),
    code("0000 0000 0001 1100", run_level(30, 1)),
    code("0000 0000 0001 1011", run_level(31, 1))};

// The rest of table B.14.
inline constexpr Codeword kCoefficientCodesZero[] = {code("10", kEndOfBlock),
                                                     code("11", run_level(0, 1)),
                                                     code("0100", run_level(0, 2)),
                                                     code("0010 1", run_level(0, 3)),
                                                     code("0000 110", run_level(0, 4)),
                                                     code("0010 0110", run_level(0, 5)),
                                                     code("0010 0001", run_level(0, 6)),
                                                     code("0000 0010 10", run_level(0, 7)),
                                                     code("0000 0001 1101", run_level(0, 8)),
                                                     code("0000 0001 1000", run_level(0, 9)),
                                                     code("0000 0001 0011", run_level(0, 10)),
                                                     code("0000 0001 0000", run_level(0, 11)),
                                                     code("0000 0000 1101 0", run_level(0, 12)),
                                                     code("0000 0000 1100 1", run_level(0, 13)),
                                                     code("0000 0000 1100 0", run_level(0, 14)),
                                                     code("0000 0000 1011 1", run_level(0, 15)),
                                                     code("011", run_level(1, 1)),
                                                     code("0001 10", run_level(1, 2)),
                                                     code("0010 0101", run_level(1, 3)),
                                                     code("0000 0011 00", run_level(1, 4)),
                                                     code("0000 0001 1011", run_level(1, 5)),
                                                     code("0101", run_level(2, 1)),
                                                     code("0000 100", run_level(2, 2)),
                                                     code("0000 0010 11", run_level(2, 3)),
                                                     code("0000 0001 0100", run_level(2, 4)),
                                                     code("0010 0100", run_level(3, 2)),
                                                     code("0011 0", run_level(4, 1)),
                                                     code("0000 0011 11", run_level(4, 2)),
                                                     code("0000 0010 01", run_level(5, 2)),
                                                     code("0001 01", run_level(6, 1)),
                                                     code("0001 00", run_level(7, 1)),
                                                     code("0000 111", run_level(8, 1)),
                                                     code("0000 101", run_level(9, 1)),
                                                     code("0010 0111", run_level(10, 1)),
                                                     code("0010 0011", run_level(11, 1)),
                                                     code("0010 0010", run_level(12, 1)),
                                                     code("0010 0000", run_level(13, 1)),
                                                     code("0000 0011 10", run_level(14, 1)),
                                                     code("0000 0011 01", run_level(15, 1)),
                                                     code("0000 0010 00", run_level(16, 1))};

// The rest of table B.15.
inline constexpr Codeword kCoefficientCodesOne[] = {code("0110", kEndOfBlock),
                                                    code("10", run_level(0, 1)),
                                                    code("110", run_level(0, 2)),
                                                    code("0111", run_level(0, 3)),
                                                    code("1110 0", run_level(0, 4)),
                                                    code("1110 1", run_level(0, 5)),
                                                    code("0001 01", run_level(0, 6)),
                                                    code("0001 00", run_level(0, 7)),
                                                    code("1111 011", run_level(0, 8)),
                                                    code("1111 100", run_level(0, 9)),
                                                    code("0010 0011", run_level(0, 10)),
                                                    code("0010 0010", run_level(0, 11)),
                                                    code("1111 1010", run_level(0, 12)),
                                                    code("1111 1011", run_level(0, 13)),
                                                    code("1111 1110", run_level(0, 14)),
                                                    code("1111 1111", run_level(0, 15)),
                                                    code("010", run_level(1, 1)),
                                                    code("0011 0", run_level(1, 2)),
                                                    code("1111 001", run_level(1, 3)),
                                                    code("0010 0111", run_level(1, 4)),
                                                    code("0010 0000", run_level(1, 5)),
                                                    code("0010 1", run_level(2, 1)),
                                                    code("0000 111", run_level(2, 2)),
                                                    code("1111 1100", run_level(2, 3)),
                                                    code("0000 0011 00", run_level(2, 4)),
                                                    code("0010 0110", run_level(3, 2)),
                                                    code("0001 10", run_level(4, 1)),
                                                    code("1111 1101", run_level(4, 2)),
                                                    code("0000 0010 0", run_level(5, 2)),
                                                    code("0000 110", run_level(6, 1)),
                                                    code("0000 100", run_level(7, 1)),
                                                    code("0000 101", run_level(8, 1)),
                                                    code("1111 000", run_level(9, 1)),
                                                    code("1111 010", run_level(10, 1)),
                                                    code("0010 0001", run_level(11, 1)),
                                                    code("0010 0101", run_level(12, 1)),
                                                    code("0010 0100", run_level(13, 1)),
                                                    code("0000 0010 1", run_level(14, 1)),
                                                    code("0000 0011 1", run_level(15, 1)),
                                                    code("0000 0011 01", run_level(16, 1))};

// In a complete code each run of bits starts with some codeword, so a lookup cannot miss.
// BlockReader::read_intra depends on that: it passes 0 as the fallback for the size, and a gap in
// these lists would pass unnoticed as a difference of 0. For luma the shares add up as 2/4 + 3/8 +
// 1/16 + 1/32 + 1/64 + 1/128 + 1/256 + 2/512 = 1. A codeword dropped or given a wrong length
// breaks the sum.
static_assert(is_complete_code(kLumaDcSizeCodes) && is_complete_code(kChromaDcSizeCodes));
// The 113 are 111 pairs of run and level, the end of block and the escape: 73 entries in the
// shared list and 40 here. This catches a line lost or entered twice. It counts entries and does
// not look at digits or symbols, so an edit to those has to be compared with the printed table.
static_assert(std::size(kSharedCoefficientCodes) + std::size(kCoefficientCodesZero) == 113);
// Both tables code the same 111 pairs, so a pair moved into or out of the shared list has to move
// in both of the others. Only the codewords differ, and they clash: "10" ends a block in
// kCoefficientCodesZero but stands for run_level(0, 1) in kCoefficientCodesOne, where the end is
// "0110". A block read with the wrong table therefore goes astray without any need for damaged
// bits. The second table is for MPEG-2 intra blocks of pictures that set intra_vlc_format.
static_assert(std::size(kSharedCoefficientCodes) + std::size(kCoefficientCodesOne) == 113);

}  // namespace tova::mpeg

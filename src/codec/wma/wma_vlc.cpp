/*
 * Both builders turn their input into a list of codewords with symbols, rejecting malformed
 * entries, and `of_codewords` makes the lookup table from it.
 */
#include "codec/wma/wma_vlc.h"

namespace tova {
namespace {

constexpr unsigned kRootBits = 9;
constexpr u8 kLongestCodeword = 3 * kRootBits;
// A codeword of length n takes up 2^(32 - n) of this space, so a full code uses exactly 2^32.
constexpr u64 kCodeSpace = u64{1} << 32;

}  // namespace

WmvResult<WmaVlc> WmaVlc::build(std::span<const u32> codewords, std::span<const u8> lengths) {
  std::vector<Codeword> list;
  for (size_t i = 0; i < codewords.size(); ++i) {
    if (lengths[i] == 0) continue;
    if (lengths[i] > kLongestCodeword) return invalid_data("Too long VLC ({})", lengths[i]);
    // The codeword must fit its length: 4 with length 2 leaves 4 >> 2 = 1 and is refused.
    if (codewords[i] >> lengths[i] != 0) {
      return invalid_data("Invalid code {:x} for {}", codewords[i], i);
    }
    list.push_back({codewords[i], lengths[i], static_cast<i32>(i)});
  }
  return of_codewords(list);
}

WmvResult<WmaVlc> WmaVlc::build_canonical(std::span<const SymbolLength> entries, i32 offset) {
  std::vector<Codeword> list;
  u64 used = 0;
  for (const auto [symbol, length] : entries) {
    if (length == 0) continue;
    // A codeword can only start at a multiple of its own share. Lengths 1, 2, 2 give 0, 10 and 11,
    // but 2 followed by 1 fails, as 2^30 is no multiple of 2^31.
    if (length > kLongestCodeword || used % (kCodeSpace >> length) != 0) {
      return invalid_data("Invalid VLC (length {})", length);
    }
    list.push_back({static_cast<u32>(used >> (32 - length)), length, symbol + offset});
    used += kCodeSpace >> length;
    if (used > kCodeSpace) return invalid_data("Overdetermined VLC tree");
  }
  return of_codewords(list);
}

WmvResult<WmaVlc> WmaVlc::of_codewords(std::span<const Codeword> codewords) {
  auto code = PrefixCode::build(codewords, kRootBits);
  if (!code) return invalid_data("incorrect VLC codes");
  WmaVlc vlc;
  vlc.code_ = std::move(*code);
  return vlc;
}

std::vector<RunLevel> run_levels_by_symbol(std::span<const u16> runs_per_level) {
  // Starts with empty pairs for the escape and end symbols, so that a symbol indexes the list
  // directly. Runs per level of {3, 1} make symbols 2 to 4 level 1 with runs 0 to 2, and symbol 5
  // level 2 with run 0.
  std::vector<RunLevel> pairs(kEndSymbol + 1);
  for (u32 level = 1; level <= runs_per_level.size(); ++level) {
    for (u32 run = 0; run < runs_per_level[level - 1]; ++run) pairs.push_back({run, level});
  }
  return pairs;
}

}  // namespace tova

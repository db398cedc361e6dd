// The variable-length codes of the WMA formats, which the decoders are handed as data. A code that
// we do not have is absent, and a stream is refused at the point where it first needs one.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/prefix_code.h"
#include "codec/wmv_error.h"

namespace tova {

struct SymbolLength {
  i32 symbol;
  u8 length;
};

class WmaVlc {
 public:
  WmaVlc() = default;

  // Codeword i stands for symbol i.
  static WmvResult<WmaVlc> build(std::span<const u32> codewords, std::span<const u8> lengths);

  // Hands out ascending codewords in the order of the list, and adds `offset` to every symbol.
  static WmvResult<WmaVlc> build_canonical(std::span<const SymbolLength> entries, i32 offset = 0);

  // `Unsupported`, naming the code, when it is absent. Only then may `read` not be called.
  WmvResult<> require(std::string_view name) const {
    if (!code_) return unsupported("this build lacks the {} code table", name);
    return {};
  }

  // -1, with nothing consumed, when the bits begin no codeword.
  i32 read(BitReader& bits) const { return code_->read_or(bits, -1); }

 private:
  static WmvResult<WmaVlc> of_codewords(std::span<const Codeword> codewords);

  std::optional<PrefixCode> code_;
};

// The symbols of a run/level code: these two, and then the pairs.
inline constexpr i32 kEscapeSymbol = 0;
inline constexpr i32 kEndSymbol = 1;

// `run` zeros, and then a value of magnitude `level`.
struct RunLevel {
  u32 run = 0;
  u32 level = 0;
};

// The pair of each symbol, given how many runs (from 0 up) each level (from 1 up) has.
std::vector<RunLevel> run_levels_by_symbol(std::span<const u16> runs_per_level);

// Reads the sign that follows a magnitude; 1 is positive. It is a coin toss, hence no branch.
inline float read_sign(BitReader& bits, u32 magnitude) {
  return static_cast<float>(magnitude) * static_cast<float>(2 * static_cast<i32>(bits.read(1)) - 1);
}

}  // namespace tova

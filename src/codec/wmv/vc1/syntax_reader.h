// Reads VC-1 syntax elements and remembers the first that failed. After a failure reads go on
// giving harmless values, so a caller checks once per header or macroblock.
#pragma once

#include "base/prefix_code.h"
#include "codec/wmv_error.h"

namespace tova::wmv::vc1 {

// What to say when the data ends inside an element. Headers give a bare name; the layers below them
// have always said "WMV3", whatever the profile.
struct Element {
  constexpr Element(const char* element, const char* family = "VC-1")
      : name(element), codec(family) {}

  const char* name;
  const char* codec;
};

constexpr Element wmv3(const char* name) { return {name, "WMV3"}; }

class SyntaxReader {
 public:
  explicit SyntaxReader(ByteSpan data) : bits_(data) {}

  // `count` is 1 to 31.
  i32 read_bits(unsigned count, Element element) {
    const u32 value = bits_.read(count);
    if (bits_.overrun()) [[unlikely]]
      fail_truncated(element);
    return static_cast<i32>(value);
  }

  bool read_flag(Element element) { return read_bits(1, element) != 0; }

  // The codes 0, 10 and 11.
  int read_012(Element element) { return read_unary(false, 2, element); }

  // How many bits come before one equal to `stop`, or `limit` if that many do.
  int read_unary(bool stop, int limit, Element element) {
    int count = 0;
    while (count < limit && read_flag(element) != stop) ++count;
    return count;
  }

  // A code that must lie wholly inside the data. Gives 0 on failure.
  i32 read_code(const PrefixCode& code, const char* name) {
    const i32 symbol = code.read_or(bits_, -1);
    if (symbol >= 0 && !bits_.overrun()) [[likely]]
      return symbol;
    fail_invalid(name);
    return 0;
  }

  // A code of a complete table, which cannot fail: bits past the end count as zeros.
  i32 read_padded_code(const PrefixCode& code) { return code.read_or(bits_, 0); }

  void fail(tl::unexpected<WmvError> error);
  bool failed() const { return error_.has_value(); }
  WmvResult<> status() const;

  BitReader& bits() { return bits_; }

 private:
  [[gnu::cold]] void fail_truncated(Element element);
  [[gnu::cold]] void fail_invalid(const char* name);

  BitReader bits_;
  std::optional<WmvError> error_;
};

}  // namespace tova::wmv::vc1

// Builds a bit stream, most significant bit first.
#pragma once

#include <string_view>

#include "base/types.h"

namespace tova {

class BitWriter {
 public:
  BitWriter& put(u64 value, unsigned count) {
    while (count-- > 0) {
      if (size_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() |= static_cast<u8>((value >> count & 1) << (7 - size_++ % 8));
    }
    return *this;
  }

  // Zeros and ones; anything else is there for the reader's eye: put("0010 1").
  BitWriter& put(std::string_view digits) {
    for (const char digit : digits) {
      if (digit == '0' || digit == '1') put(digit == '1', 1);
    }
    return *this;
  }

  BitWriter& align() { return put(0, (8 - size_ % 8) % 8); }

  size_t size() const { return size_; }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  size_t size_ = 0;
};

}  // namespace tova

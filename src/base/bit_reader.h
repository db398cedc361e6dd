// Reads a bit stream, most significant bit first. Past the end the stream reads as zeros and the
// position keeps counting, so a decoder checks `overrun` once per unit instead of once per field.
#pragma once

#include <algorithm>

#include "base/byte_io.h"
#include "base/types.h"

namespace tova {

class BitReader {
 public:
  BitReader() = default;
  explicit BitReader(ByteSpan bytes) : bytes_(bytes), size_(bytes.size() * 8) {}

  // A stream that ends inside a byte. The rest of that byte can be seen, but counts as overrun.
  BitReader(ByteSpan bytes, size_t bit_count)
      : bytes_(bytes), size_(std::min(bit_count, bytes.size() * 8)) {}

  // At least the next 57 bits, at the top of the word.
  u64 window() const {
    const size_t byte = position_ / 8;
    const u64 word = byte + 8 <= bytes_.size() ? __builtin_bswap64(load_le<u64>(&bytes_[byte]))
                                               : word_at_end(byte);
    return word << (position_ % 8);
  }

  // `count` is 0 to 32.
  u32 peek(unsigned count) const { return static_cast<u32>(window() >> 32 >> (32 - count)); }

  u32 read(unsigned count) {
    const u32 value = peek(count);
    position_ += count;
    return value;
  }

  // A two's complement field of 1 to 32 bits.
  i32 read_signed(unsigned count) {
    return static_cast<i32>(read(count) << (32 - count)) >> (32 - count);
  }

  bool read_flag() { return read(1) != 0; }

  void skip(size_t count) { position_ += count; }
  void seek(size_t position) { position_ = position; }
  void align_to_byte() { position_ = (position_ + 7) / 8 * 8; }

  size_t position() const { return position_; }
  size_t size() const { return size_; }
  size_t remaining() const { return size_ - std::min(position_, size_); }
  bool overrun() const { return position_ > size_; }
  ByteSpan bytes() const { return bytes_; }

 private:
  u64 word_at_end(size_t byte) const {
    u64 word = 0;
    for (size_t i = byte; i < byte + 8; ++i) word = word << 8 | (i < bytes_.size() ? bytes_[i] : 0);
    return word;
  }

  ByteSpan bytes_;
  size_t size_ = 0;
  size_t position_ = 0;
};

}  // namespace tova

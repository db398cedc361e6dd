// Collects the bits of a frame that does not lie within one packet.
#pragma once

#include <algorithm>

#include "base/bit_reader.h"
#include "base/types.h"

namespace tova {

class BitReservoir {
 public:
  // Moves the next `count` bits of `source` to the end.
  void append(BitReader& source, size_t count) {
    const auto spare = static_cast<unsigned>(bytes_.size() * 8 - size_);
    size_ += count;
    if (spare != 0) bytes_.back() |= take(source, count, spare);
    while (count > 0) bytes_.push_back(take(source, count, 8));
  }

  void clear() {
    bytes_.clear();
    size_ = 0;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Sees only zeros past the last bit.
  BitReader reader() const { return {bytes_, size_}; }

 private:
  // As many of the `left` bits as fit into `width`, at the top of that width.
  static u8 take(BitReader& source, size_t& left, unsigned width) {
    const auto count = static_cast<unsigned>(std::min<size_t>(left, width));
    left -= count;
    return static_cast<u8>(source.read(count) << (width - count));
  }

  Bytes bytes_;
  size_t size_ = 0;
};

}  // namespace tova

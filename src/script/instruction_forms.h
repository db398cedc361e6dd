// What the executor's quick path has found of the script's instructions, so that it reads each
// one's operand kinds once rather than at every run: a byte for each word of the script, 0 until an
// instruction that begins there has first run, then naming its operation and whether its source is
// a variable or a constant. Words are read, never changed, through it.
#pragma once

#include <span>
#include <vector>

#include "base/types.h"

namespace tova {

inline constexpr u8 kFormUnknown = 0;

class InstructionForms {
 public:
  // The forms of `script`'s words, all unknown when the last asked for were of another script. A
  // script replaced in place by another of the same size is only told apart by `forget`.
  std::span<u8> of(ByteSpan script) {
    if (script.data() != script_ || script.size() != size_) {
      script_ = script.data();
      size_ = script.size();
      forms_.assign(size_ / sizeof(u32), kFormUnknown);
    }
    return forms_;
  }

  // For whoever replaces the script's bytes.
  void forget() { *this = {}; }

 private:
  const u8* script_ = nullptr;
  size_t size_ = 0;
  std::vector<u8> forms_;
};

}  // namespace tova

// What the executor's quick path has found of the script's instructions, so that it decodes each
// one once rather than at every run: an entry for each word of the script, unknown until an
// instruction that begins there has first run, then its form with the variables, the constant or
// the address of a jump that it takes. Words are read, never changed, through it.
//
// The entries are taken from the system zeroed and untouched, so that a long script costs memory
// only for the parts of it that run.
#pragma once

#include <cstdlib>
#include <memory>
#include <span>

#include "base/types.h"

namespace tova {

inline constexpr u8 kFormUnknown = 0;

struct DecodedInstruction {
  u8 form;
  u16 first;   // the variable that it writes or tests, or the one that holds a jump's point
  u32 second;  // the variable or the constant that it reads, or where it jumps, as a word's index
};
static_assert(sizeof(DecodedInstruction) == 8);

class InstructionForms {
 public:
  InstructionForms() = default;
  // What a copy of the machine has found it finds again.
  InstructionForms(const InstructionForms& /*other*/) {}
  InstructionForms& operator=(const InstructionForms& other) {
    if (this != &other) forget();
    return *this;
  }
  InstructionForms(InstructionForms&&) = default;
  InstructionForms& operator=(InstructionForms&&) = default;
  ~InstructionForms() = default;

  // The entries of `script`'s words, one more than there are, all unknown when the last asked for
  // were of another script or point table. A script replaced in place by another of the same size
  // is only told apart by `forget`. Empty when there is no memory for them.
  std::span<DecodedInstruction> of(ByteSpan script, std::span<const u32> points) {
    if (script.data() != script_ || script.size() != size_ || points.data() != points_ ||
        points.size() != point_count_) {
      forget();
      const size_t count = script.size() / sizeof(u32) + 1;
      entries_.reset(
          static_cast<DecodedInstruction*>(std::calloc(count, sizeof(DecodedInstruction))));
      if (!entries_) return {};
      script_ = script.data();
      size_ = script.size();
      points_ = points.data();
      point_count_ = points.size();
      count_ = count;
    }
    return {entries_.get(), count_};
  }

  // For whoever replaces the script's bytes.
  void forget() {
    entries_.reset();
    script_ = nullptr;
    size_ = 0;
    points_ = nullptr;
    point_count_ = 0;
    count_ = 0;
  }

 private:
  struct Free {
    void operator()(DecodedInstruction* entries) const { std::free(entries); }
  };

  const u8* script_ = nullptr;
  size_t size_ = 0;
  const u32* points_ = nullptr;
  size_t point_count_ = 0;
  std::unique_ptr<DecodedInstruction[], Free> entries_;
  size_t count_ = 0;
};

}  // namespace tova

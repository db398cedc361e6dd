// What the script has done to its own view of the input: masks that hide keys, and the latches of
// `input_clear`. A mask set during a slice acts on the rest of it and on the whole next frame.
#pragma once

#include "ui/input/input_state.h"
#include "ui/input/skip_state.h"

namespace tova {

struct InputControl {
  u32 effective_key_mask() const { return key_mask | key_mask_acc; }
  u32 effective_extended_mask() const { return extended_mask | extended_mask_acc; }

  u32 key_mask = 0;
  u32 extended_mask = 0;
  u32 key_mask_acc = 0;  // every mask set during this slice
  u32 extended_mask_acc = 0;
  bool clear_queries = false;     // the rest of this slice sees no keys
  bool clear_next_frame = false;  // nor does the next frame
};

// The frame step's third act, after `update_repeat`.
void mask_input_state(InputControl& control, InputState& input);

// The input as system calls see it.
InputState masked_view(const InputControl& control, InputState input);

// The input's part of the skip word: skip mode, Ctrl held, or an advance in this frame.
i32 skip_bits_of_input(const SkipState& skip, const InputState& input, bool release_mode);

}  // namespace tova

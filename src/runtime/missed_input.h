// A script that polls the input waits one frame between looks, but such a wait keeps it away for
// four, and a press shows for only one. What it would miss is kept here for its next slice.
#pragma once

#include "ui/input/input_state.h"

namespace tova {

class MissedInput {
 public:
  void keep(const InputState& input) {
    key_push_ |= input.key_push;
    key_pull_ |= input.key_pull;
    if (input.wheel != 0) wheel_ = input.wheel;
  }

  InputState added_to(InputState input) const {
    input.key_push |= key_push_;
    input.key_pull |= key_pull_;
    if (input.wheel == 0) input.wheel = wheel_;
    return input;
  }

 private:
  u32 key_push_ = 0;
  u32 key_pull_ = 0;
  float wheel_ = 0;
};

}  // namespace tova

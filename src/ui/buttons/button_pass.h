// Turns a frame's input into button events. A click is first taken, then waits for its sound, and
// is then delivered: its point is queued, and input is locked for a moment.
#pragma once

#include "ui/buttons/button_context.h"
#include "ui/input/input_state.h"

namespace tova {

struct ButtonPassResult {
  bool base_bar_toggled = false;
  bool consumed = false;          // a mouse shortcut fired on its push
  bool release_shortcut = false;  // or on its release
  bool click_delivered = false;   // or any other shortcut fired
  bool click_held = false;        // a click is on its way to a button
};

// While `skipping`, input is never locked.
ButtonPassResult update_buttons_input(const ButtonContext& context, const InputState& input,
                                      bool skipping);

// The same for one group of a script that polls its buttons. True when a click is delivered; no
// points are queued.
bool poll_button_group(const ButtonContext& context, const InputState& input, i32 group);

}  // namespace tova

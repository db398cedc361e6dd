// System buttons: numbered slots, each of which stands for one key, mouse button or wheel
// direction, and which the script binds to jump points.
#pragma once

#include "ui/buttons/button_context.h"
#include "ui/input/input_state.h"

namespace tova {

struct FiredShortcut {
  enum class Trigger { MousePush, MouseRelease, Other };

  i32 slot = 0;
  i32 point = 0;
  Trigger trigger = Trigger::Other;
};

// The lowest enabled slot whose input has come, unless it has no point. A held input blocks all
// slots, and a press that went to a button blocks the left mouse button's.
std::optional<FiredShortcut> find_shortcut_slot(const ButtonContext& context,
                                                const InputState& input, bool pressed_on_button);

}  // namespace tova
